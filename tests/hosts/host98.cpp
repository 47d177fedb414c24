// The complete host of docs/host-guide.md in C++98: a one-page document, the schedule of the
// tax return signed by a checker, written to standard output.
#include <KWORenderMgmt.h>

#include <cstdio>

namespace {

// Bold "Checked by", a tab to the stop 1400 (0x0578), then the name in normal type.
const char note[] =
    KWO_RT_FRAME_S "a\x41"
                   "l\x01"
                   "s\x01\x05\x78" KWO_RT_FRAME_S "Checked by\t" KWO_RT_END_S KWO_RT_FRAME_S
                   "a\x40" KWO_RT_FRAME_S "J. Smith";

class Document {
  public:
    explicit Document(std::FILE* out) : out_(out) {
        KWO_WriteHeader(KWO_PLAIN, out_, 1, "Schedule", "EN", "", "");
    }
    bool form_page(int page, const char* path, const char* form) {
        KWO_Render_InitFieldNum(0);
        return KWO_VOXL_Render(KWO_PLAIN, out_, page, path, form) == 0;
    }
    void value(int x, int y, const char* text) {
        KWO_Render_ValueString(KWO_PLAIN, out_, x, y, KWO_VALUE_PLAIN, 0, 0, text);
    }
    void rich_text(int x, int y, const char* text, int length) {
        KWO_Render_RTF_String(KWO_PLAIN, out_, length, x, y, 0, 0, 1, KWO_SIZE_NORMAL,
                              KWO_SIZE_SWITCH_OFF, 0, text);
    }
    void arrow(int x, int y1, int y2, int direction) {
        KWO_Render_Triangle(out_, x, y1, 0, y2, direction, 0, 0, 0, 0);
    }
    bool finish() { return KWO_WriteEnd(KWO_PLAIN, out_) >= 0; }

  private:
    std::FILE* out_;
};

} // namespace

int main() {
    Document document(stdout);
    if (!document.form_page(1, "tax_return.vxo", "SCHEDULE")) {
        std::fprintf(stderr, "cannot render SCHEDULE from tax_return.vxo\n");
        return 1;
    }
    document.value(8800, 1500, "2,040.00");
    document.rich_text(6400, 13300, note, static_cast<int>(sizeof note));
    document.arrow(6000, 13200, 13300, KWO_ARROW_RIGHT);
    return document.finish() ? 0 : 1;
}
