// Writes the sample form of the tests to a file, for the tool's own tests and for the
// picture in docs/.
#include "sample_form.hpp"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.vxo\n", argv[0]);
        return 2;
    }
    const std::string bytes = kworender_test::sample_form_file();
    std::ofstream out(argv[1], std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return out ? 0 : 1;
}
