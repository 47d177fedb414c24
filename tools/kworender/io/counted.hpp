// A count and what it counts, as every message of the tool writes one: "1 element",
// "2 elements".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kworender::io {

inline std::string counted(std::uint64_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + ' ' + std::string(count == 1 ? one : many);
}

} // namespace kworender::io
