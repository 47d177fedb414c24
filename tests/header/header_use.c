/* Every export and every constant of KWORenderMgmt.h, checked against what the library
 * writes. Written in C89 that is also C++98, since the header test compiles this file in
 * every C and C++ mode; built as a program it runs the checks.
 * Usage: kwo_header_use (prints one line per failure and a summary). */
#include "KWORenderMgmt.h"
#include "scratch_file.h"

#include <stdio.h>
#include <string.h>

static int failures = 0;
static int checks = 0;
/* Shared by all checks and overwritten by each capture, so a returned pointer is good only until
   the next one. Output beyond 8191 bytes is cut, as the last byte is kept for the terminator. */
static char written[8192];

/* What a call wrote: the stream is rewound and read back into written. */
static const char* capture(FILE* out) {
    size_t size;
    /* C requires a flush or a repositioning between writing to a stream and reading from it. */
    fflush(out);
    rewind(out);
    size = fread(written, 1, sizeof written - 1, out);
    written[size] = '\0';
    /* Output written after this overlays the text just read instead of following it. check_frame
       does write on after a capture, but checks only return values from then on. */
    rewind(out);
    return written;
}

static FILE* fresh_stream(void) {
    FILE* out = kwo_open_scratch_file();
    if (!out) {
        fprintf(stderr, "cannot open a temporary file\n");
    }
    return out;
}

static void expect(int ok, const char* what, const char* text) {
    ++checks;
    if (!ok) {
        ++failures;
        printf("FAILED: %s, written:\n%s\n", what, text);
    }
}

/* Each check writes into its own fresh stream, so written holds that call's lines alone. */
static void expect_contains(const char* text, const char* part, const char* what) {
    expect(strstr(text, part) != NULL, what, text);
}

static void check_arrows(void) {
    /* directions and letters are paired by index, so their order must stay the same. */
    static const int directions[4] = {KWO_ARROW_RIGHT, KWO_ARROW_LEFT, KWO_ARROW_DOWN,
                                      KWO_ARROW_UP};
    static const char* const letters[4] = {".O R\n", ".O L\n", ".O D\n", ".O U\n"};
    int i;
    for (i = 0; i < 4; ++i) {
        FILE* out = fresh_stream();
        if (!out) {
            return;
        }
        KWO_Render_Triangle(out, 100, 200, 0, 300, directions[i], 0, 0, 0, 0);
        expect_contains(capture(out), letters[i], "arrow direction letter");
        fclose(out);
    }
}

struct ShadeCase {
    kwo_uint32_t colour;
    int fill_mode;
    const char* written; /* the ".S" line, or "" for nothing written */
};

static void check_shades(void) {
    /* SHADE_0A and SHADE_CE give .S 5 even with KWO_FILL_NONE, while SILVER is shaded only with
       KWO_FILL_SOLID and is .S 0 without it. */
    static const struct ShadeCase cases[] = {
        {KWO_COLOUR_SHADE_0A, KWO_FILL_NONE, ".S 5\n"},
        {KWO_COLOUR_SHADE_A0, KWO_FILL_SOLID, ".S 5\n"},
        {KWO_COLOUR_SHADE_CE, KWO_FILL_NONE, ".S 5\n"},
        {KWO_COLOUR_SHADE_DF, KWO_FILL_SOLID, ".S 5\n"},
        {KWO_COLOUR_SILVER, KWO_FILL_SOLID, ".S 5\n"},
        {KWO_COLOUR_SILVER, KWO_FILL_NONE, ".S 0\n"},
        {KWO_COLOUR_BLACK, KWO_FILL_SOLID, ".S 0\n"},
        {KWO_COLOUR_WHITE, KWO_FILL_NONE, ".S 0\n"},
        {KWO_COLOUR_WHITE, KWO_FILL_SOLID, ""},
    };
    size_t i;
    for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        FILE* out = fresh_stream();
        const char* text;
        if (!out) {
            return;
        }
        KWO_Render_Rect(out, 100, 200, 500, 600, 0, 0, 10, 0, cases[i].fill_mode, cases[i].colour);
        text = capture(out);
        /* The empty case needs its own branch: strstr finds an empty string in any text, so
           expect_contains would pass whatever was written. */
        if (cases[i].written[0] == '\0') {
            expect(text[0] == '\0', "a box filled white writes nothing", text);
        } else {
            expect_contains(text, cases[i].written, "box shade");
        }
        fclose(out);
    }
}

static void check_rectangle_limits(void) {
    FILE* out = fresh_stream();
    if (!out) {
        return;
    }
    /* One inch from the left edge: 1440 layout units are 360 page units, plus the origin. */
    KWO_Render_Rect(out, KWO_LAYOUT_UNITS_PER_INCH, 200, 2 * KWO_LAYOUT_UNITS_PER_INCH, 600, 0, 0,
                    10, 0, KWO_FILL_NONE, KWO_COLOUR_BLACK);
    /* x is 1440 / 4 + 58 = 418, with 58 as the origin, and y is 200 / 4 + 152 = 202. The width
       takes no origin: 1440 / 4 = 360. */
    expect_contains(capture(out), ".X 418\n.Y 202\n.W 360\n",
                    "a layout inch is a page inch in page units");
    fclose(out);

    out = fresh_stream();
    if (!out) {
        return;
    }
    KWO_Render_Rect(out, KWO_RECT_MAX_LEFT, 200, KWO_RECT_MAX_LEFT + 100, 205, 0, 0, 10, 0,
                    KWO_FILL_NONE, KWO_COLOUR_BLACK);
    /* Undoing the conversion gives the limit in layout units: (2758 - 58) * 4 = 10800. */
    expect_contains(capture(out), "LINE\n.X 2758\n", "x1 at the right limit is written");
    fclose(out);

    out = fresh_stream();
    if (!out) {
        return;
    }
    KWO_Render_Rect(out, KWO_RECT_MAX_LEFT + 1, 200, KWO_RECT_MAX_LEFT + 100, 205, 0, 0, 10, 0,
                    KWO_FILL_NONE, KWO_COLOUR_BLACK);
    /* written is passed as an address and read only inside expect, after capture has run, so the
       order in which the arguments are evaluated does not matter. */
    expect(capture(out)[0] == '\0', "x1 beyond the right limit writes nothing", written);
    fclose(out);
}

struct ValueCase {
    kwo_int32_t kind;
    kwo_uint32_t variant;
    const char* lines;
};

static void check_value_kinds(void) {
    /* A shift is added in layout units before the division by 4, which drops the fraction. From x
       = 400, right 120 gives 520 / 4 + 58 = 188, right 50 gives 112 + 58 = 170 and left 50 gives
       87 + 58 = 145. The variant 99 ends up at the same place as the left shift by 200. */
    static const struct ValueCase cases[] = {
        {KWO_VALUE_PLAIN, 0, ".X 158\n.Y 376\n.H 8\n.B 0\n.A 0\n.N 0001\n.S 10CN\n.E Total\n"},
        {KWO_VALUE_BOLD, 0, ".X 158\n.Y 361\n.H 8\n.B 1\n.A 0\n.N 0001\n.E Total\n"},
        {KWO_VALUE_SHIFTED, KWO_SHIFT_RIGHT_120, ".X 188\n.Y 376\n.H 8\n.B 0\n"},
        {KWO_VALUE_SHIFTED, 1, ".X 188\n"},
        {KWO_VALUE_SHIFTED, KWO_SHIFT_RIGHT_50, ".X 170\n"},
        {KWO_VALUE_SHIFTED, KWO_SHIFT_LEFT_50, ".X 145\n"},
        {KWO_VALUE_SHIFTED, 4, ".X 145\n"},
        {KWO_VALUE_SHIFTED, KWO_SHIFT_LEFT_200, ".X 108\n"},
        {KWO_VALUE_SHIFTED, 99, ".X 108\n"},
    };
    size_t i;
    for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        FILE* out = fresh_stream();
        if (!out) {
            return;
        }
        /* Each call must be the first after a reset, since the expected lines contain .N 0001. */
        KWO_Render_InitFieldNum(0);
        KWO_Render_ValueString(KWO_PLAIN, out, 400, 800, cases[i].kind, cases[i].variant, 0,
                               "Total");
        expect_contains(capture(out), cases[i].lines, "value kind and variant");
        fclose(out);
    }
}

/* One rich text call's output, with the field number at 0 before it. */
static const char* lay_out(const char* text, int length, int size, int size_switch) {
    FILE* out = fresh_stream();
    if (!out) {
        return "";
    }
    KWO_Render_InitFieldNum(0);
    KWO_Render_RTF_String(KWO_PLAIN, out, length, 1000, 2000, 0, 0, 1, size, size_switch, 0, text);
    capture(out);
    fclose(out);
    /* The buffer is static, so the text outlives the closed stream, but only until the next call.
       check_rich_text therefore finishes with one text before it lays out another. */
    return written;
}

static void check_rich_text(void) {
    /* Two lines with the size code of the first block: how far apart they stand. */
    static const char sized[] = {
        KWO_RT_FRAME, KWO_RT_ATTRIBUTE, KWO_ATTR_NORMAL, KWO_RT_LINE, 1, KWO_RT_FRAME, 'o', 'n',
        'e',          KWO_RT_END,       KWO_RT_FRAME,    KWO_RT_LINE, 2, KWO_RT_FRAME, 't', 'w',
        'o',          KWO_RT_END};
    /* These arrays are plain byte lists without a closing NUL, so sizeof is exactly the length to
       pass. */
    static const char bold_title[] = {KWO_RT_FRAME,   KWO_RT_ATTRIBUTE, KWO_ATTR_BOLD, KWO_RT_SIZE,
                                      KWO_SIZE_TITLE, KWO_RT_FRAME,     'T',           KWO_RT_END};
    /* The stop's low byte is 0, so strlen would end in the middle of the codes; the length has to
       come from sizeof, which here also counts the literal's own closing NUL. */
    static const char tabbed[] = KWO_RT_FRAME_S
        "a\x40"
        "s\x01\x01\x00" KWO_RT_FRAME_S "1a" KWO_RT_TAB_S KWO_RT_END_S KWO_RT_FRAME_S KWO_RT_FRAME_S
        "Wages" KWO_RT_TAB_S;
    static const char toggled[] = {
        KWO_RT_FRAME, KWO_RT_ATTRIBUTE, KWO_ATTR_NORMAL, KWO_RT_FRAME, 'x', KWO_RT_END,
        KWO_RT_FRAME, KWO_RT_ATTRIBUTE, KWO_ATTR_BOLD,   KWO_RT_FRAME, 'y', KWO_RT_END};
    /* A code that takes one operand swallows the 'a' after it: the attribute stays unset. */
    static const char operand_codes[4] = {KWO_RT_FONT, KWO_RT_T_VALUE, KWO_RT_SKIP_B,
                                          KWO_RT_SKIP_E};
    size_t i;
    const char* text;

    text = lay_out(sized, (int)sizeof sized, KWO_SIZE_SMALL, KWO_SIZE_SWITCH_OFF);
    /* The messages give line distances in layout units, while .Y is in page units, a quarter of
       that: 676 + 100 / 4 = 701, 676 + 140 / 4 = 711 and 676 + 200 / 4 = 726. */
    expect_contains(text, ".Y 676\n.H 6\n", "size 6 is written 6");
    expect_contains(text, ".Y 701\n.H 6\n", "size 6 lines are 100 apart");
    text = lay_out(sized, (int)sizeof sized, KWO_SIZE_SWITCHED, KWO_SIZE_SWITCH_OFF);
    expect_contains(text, ".Y 711\n.H 8\n", "size 7 is written 8, lines 140 apart");
    text = lay_out(sized, (int)sizeof sized, KWO_SIZE_SWITCHED, KWO_SIZE_SWITCH_ON);
    expect_contains(text, ".Y 701\n.H 6\n", "size 7 switched is written 6, lines 100 apart");
    text = lay_out(sized, (int)sizeof sized, KWO_SIZE_NORMAL, KWO_SIZE_SWITCH_ON);
    expect_contains(text, ".Y 711\n.H 8\n", "size 8 lines are 140 apart");
    text = lay_out(sized, (int)sizeof sized, KWO_SIZE_NINE, KWO_SIZE_SWITCH_OFF);
    expect_contains(text, ".Y 711\n.H 8\n", "size 9 is written 8, lines 140 apart");
    text = lay_out(sized, (int)sizeof sized, KWO_SIZE_SPACED, KWO_SIZE_SWITCH_OFF);
    expect_contains(text, ".Y 726\n.H 8\n", "size 10 is written 8, lines 200 apart");

    text = lay_out(bold_title, (int)sizeof bold_title, KWO_SIZE_NORMAL, KWO_SIZE_SWITCH_OFF);
    expect_contains(text, ".Y 726\n.H 18\n.B 1\n", "size 18 moves the block down 200");

    text = lay_out(tabbed, (int)sizeof tabbed, KWO_SIZE_NORMAL, KWO_SIZE_SWITCH_OFF);
    /* Both elements carry .N 0001: a rich text call takes one number, however many elements it
       writes. */
    expect_contains(text, ".X 308\n.Y 676\n.H 8\n.B 1\n.A 0\n.N 0001\n.E 1a\n",
                    "a label before a tab");
    /* The stop is counted from the text's x: (1000 + 256) / 4 + 58 = 372. */
    expect_contains(text, ".X 372\n.Y 676\n.H 8\n.B 0\n.A 0\n.N 0001\n.E Wages\n",
                    "the text after a tab at the stop 0x0100");

    text = lay_out(toggled, (int)sizeof toggled, KWO_SIZE_NORMAL, KWO_SIZE_SWITCH_OFF);
    /* No second element is needed for the bold part: .B holds the attribute the line began with,
       and the toggle mark inside the text shows the change. */
    expect(strchr(text, KWO_RT_TOGGLE) != NULL && strstr(text, ".B 0\n") != NULL,
           "an attribute change inside a line is a toggle mark", text);

    for (i = 0; i < sizeof operand_codes; ++i) {
        char codes[8];
        codes[0] = KWO_RT_FRAME;
        codes[1] = operand_codes[i];
        codes[2] = KWO_RT_ATTRIBUTE;
        codes[3] = KWO_ATTR_NORMAL;
        codes[4] = KWO_RT_FRAME;
        codes[5] = 'z';
        codes[6] = KWO_RT_END;
        codes[7] = KWO_RT_END;
        text = lay_out(codes, (int)sizeof codes, KWO_SIZE_NORMAL, KWO_SIZE_SWITCH_OFF);
        /* .B is the attribute less 0x40, so normal gives 0 and bold gives 1. With the attribute
           never set, the value is 0 - 64 = -64, which shows that the code before it took the
           letter as its operand. */
        expect_contains(text, ".B -64\n", "a code with one operand");
    }
}

/* 33 tab stops 100 apart in one code, and 33 tabs: the 33rd tab finds no 33rd stop kept. */
static void check_tab_stop_limit(void) {
    /* The text needs 239 of these bytes. Each further stop costs 7 more, 2 for the stop and 5 for
       its block, so a larger KWO_RT_MAX_TAB_STOPS may call for a larger buffer. */
    char text[256];
    size_t size = 0;
    int k;
    text[size++] = KWO_RT_FRAME;
    text[size++] = KWO_RT_ATTRIBUTE;
    text[size++] = KWO_ATTR_NORMAL;
    text[size++] = KWO_RT_TAB_STOPS;
    text[size++] = (char)(KWO_RT_MAX_TAB_STOPS + 1);
    for (k = 1; k <= KWO_RT_MAX_TAB_STOPS + 1; ++k) {
        /* A stop is stored with its high byte first: the third one, 300, becomes 0x01 0x2C. */
        text[size++] = (char)((k * 100) >> 8);
        text[size++] = (char)((k * 100) & 0xFF);
    }
    text[size++] = KWO_RT_FRAME;
    for (k = 0; k <= KWO_RT_MAX_TAB_STOPS; ++k) {
        /* The first block already has its frame and codes from above. Later blocks have no codes,
           so their two frame bytes stand side by side. */
        if (k > 0) {
            text[size++] = KWO_RT_FRAME;
            text[size++] = KWO_RT_FRAME;
        }
        text[size++] = 'x';
        text[size++] = KWO_RT_TAB;
        text[size++] = KWO_RT_END;
    }
    text[size++] = KWO_RT_FRAME;
    text[size++] = KWO_RT_FRAME;
    text[size++] = 'e';
    text[size++] = KWO_RT_END;
    lay_out(text, (int)size, KWO_SIZE_NORMAL, KWO_SIZE_SWITCH_OFF);
    /* The 32nd stop, 3200 from x, and the 33rd tab at the 32nd stop plus 200. */
    expect_contains(written, ".X 1108\n", "the last stop kept");
    /* The last stop gives (1000 + 3200) / 4 + 58 = 1108, and 200 layout units further on is 1158. */
    expect_contains(written, ".X 1158\n.Y 676\n.H 8\n.B 0\n.A 0\n.N 0001\n.E e\n",
                    "a tab beyond the stops kept");
}

static void check_frame(void) {
    FILE* out = fresh_stream();
    int result;
    char units[16];
    if (!out) {
        return;
    }
    result = KWO_WriteHeader(KWO_ENVELOPE, out, 3, "Title", "EN", "{u}", "{p}");
    expect(result == 5, "the header returns the length of its .P line", "");
    /* 16 bytes hold the longest case of a 32-bit int: 3 characters before it, 11 for the number,
       the newline and the terminator. */
    sprintf(units, ".U %d\n", KWO_PAGE_UNITS_PER_INCH);
    expect_contains(capture(out), units, "page units per inch");
    expect(strncmp(written, "<KWOFILE>\n", 10) == 0, "the envelope opens the document", written);
    /* The directory does not exist either, so the fallback to a file named after the form beside
       the path finds nothing. */
    expect(KWO_VOXL_Render(KWO_ENVELOPE, out, 1, "no such dir/none.vxo", "NONE") == 1,
           "a missing form file renders nothing", "");
    KWO_VOXL_File_Close();
    expect(KWO_WriteEnd(KWO_ENVELOPE, out) == 20, "the envelope's end returns 20", "");
    fclose(out);

    out = fresh_stream();
    if (!out) {
        return;
    }
    KWO_WriteHeader(KWO_PLAIN, out, 1, "", "", NULL, NULL);
    expect(strncmp(capture(out), "FORMINFORMATION\n", 16) == 0, "plain mode has no envelope",
           written);
    expect(KWO_WriteEnd(KWO_PLAIN, out) == 18, "the plain end returns 18", "");
    fclose(out);
    expect(KWO_Render_InitFieldNum(41) == 41, "the field number is set", "");
}

int main(void) {
    check_arrows();
    check_shades();
    check_rectangle_limits();
    check_value_kinds();
    check_rich_text();
    check_tab_stop_limit();
    check_frame();
    printf("%d passed, %d failed\n", checks - failures, failures);
    /* The exit status tells a test runner about failures without reading the output. */
    return failures == 0 ? 0 : 1;
}
