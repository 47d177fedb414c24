/* Every function of KWORenderRichText.h, checked against literal strings and against what
 * the library lays them out to. Written in C89 that is also C++98, since the header test
 * compiles this file in every C and C++ mode; built as a program it runs the checks.
 * Usage: kwo_rich_text_use (prints one line per failure and a summary). */
#include "KWORenderRichText.h"
#include "scratch_file.h"

#include <stdio.h>
#include <string.h>

/* Casts that -Wold-style-cast lets pass when this file is compiled as C++. */
#ifdef __cplusplus
#define AS(type, value) static_cast<type>(value)
#else
#define AS(type, value) ((type)(value))
#endif

/* A null pointer that -Wzero-as-null-pointer-constant lets pass in C++11 and later. */
#if defined(__cplusplus) && __cplusplus >= 201103L
#define NO_POINTER nullptr
#else
#define NO_POINTER 0
#endif

/* Carried across the four check functions: main prints both counts and turns failures into the
   exit status. */
static int failures = 0;
static int checks = 0;

/* A failed check is printed and counted but does not stop the run, so one run reports later
   failures too. */
static void expect(int ok, const char* what) {
    ++checks;
    if (!ok) {
        ++failures;
        printf("FAILED: %s\n", what);
    }
}

/* The signature line of a form: "Signed by " at a stop, the name bold, a tab, the date. */
static const char signed_literal[] = "\x0C"
                                     "l\x01"
                                     "a\x40"
                                     "s\x01\x02\xBC\x0C"
                                     "Signed by \0"
                                     "\x0C"
                                     "a\x41\x0C"
                                     "Jane\0"
                                     "\x0C"
                                     "a\x40\x0C"
                                     " Doe\t\0"
                                     "\x0C\x0C"
                                     "Date: 15 April, 2002";

/* Repeats signed_literal through the builder. Codes gather between two framing bytes, and the text
   call that follows closes them and ends its text with a NUL. The stop 700 is 0x02BC, hence the
   bytes 02 BC after the count 1 in the literal. The callers vary only the buffer and capacity:
   ample, null or too short. */
static void build_signed(kwo_rich_text* rt, char* buffer, int capacity) {
    static const int stops[1] = {700};
    kwo_rt_init(rt, buffer, capacity);
    kwo_rt_code(rt, KWO_RT_LINE, 1);
    kwo_rt_code(rt, KWO_RT_ATTRIBUTE, KWO_ATTR_NORMAL);
    kwo_rt_tab_stops(rt, 1, stops);
    kwo_rt_text(rt, "Signed by ");
    kwo_rt_code(rt, KWO_RT_ATTRIBUTE, KWO_ATTR_BOLD);
    kwo_rt_text(rt, "Jane");
    kwo_rt_code(rt, KWO_RT_ATTRIBUTE, KWO_ATTR_NORMAL);
    kwo_rt_text_tab(rt, " Doe");
    kwo_rt_text(rt, "Date: 15 April, 2002");
}

/* What one rich text call writes, with the field number at 0 before it; "" when the stream
 * cannot be opened (which the comparison then reports). */
static void lay_out(const char* text, int length, char* written, size_t capacity) {
    FILE* out = kwo_open_scratch_file();
    size_t size = 0;
    written[0] = '\0';
    if (!out) {
        return;
    }
    /* The counter lives in the library between calls. Without the reset, two layouts of equal
       strings would carry different field numbers and the strcmp in check_signed_line would fail. */
    KWO_Render_InitFieldNum(0);
    KWO_Render_RTF_String(KWO_PLAIN, out, length, 1000, 2000, 0, 0, 1, KWO_SIZE_NORMAL,
                          KWO_SIZE_SWITCH_OFF, 0, text);
    /* The stream is written and then read, and C requires a flush or a repositioning between the
       two. */
    fflush(out);
    rewind(out);
    /* One byte of the capacity is kept for the terminator, so longer output is cut rather than
       written past the array. */
    size = fread(written, 1, capacity - 1, out);
    written[size] = '\0';
    fclose(out);
}

static void check_signed_line(void) {
    char buffer[128];
    char from_builder[1024];
    char from_literal[1024];
    kwo_rich_text rt;
    build_signed(&rt, buffer, AS(int, sizeof buffer));
    expect(kwo_rt_length(&rt) == AS(int, sizeof signed_literal), "the length counts the last NUL");
    expect(kwo_rt_length(&rt) == 63, "the signature line is 63 bytes");
    expect(memcmp(buffer, signed_literal, sizeof signed_literal) == 0,
           "the builder writes the literal's bytes");
    lay_out(buffer, kwo_rt_length(&rt), from_builder, sizeof from_builder);
    lay_out(signed_literal, AS(int, sizeof signed_literal), from_literal, sizeof from_literal);
    expect(strcmp(from_builder, from_literal) == 0 &&
               strstr(from_builder, "Signed by \x0E"
                                    "Jane\x0E Doe") != NO_POINTER,
           "the builder's string lays out as the literal does");

    build_signed(&rt, NO_POINTER, 0);
    expect(kwo_rt_needed(&rt) == 63 && kwo_rt_length(&rt) == -1,
           "a null buffer measures the string");
}

/* Every capacity short of the string: nothing written past it, and length -1. */
static void check_capacity(void) {
    char buffer[80];
    int capacity;
    size_t i;
    /* The last round, 63, is the exact fit and the one that must succeed. The 80-byte buffer
       leaves at least 17 bytes behind the capacity in which an overrun would show. */
    for (capacity = 0; capacity <= 63; ++capacity) {
        kwo_rich_text rt;
        int untouched = 1;
        /* '#' does not occur in the signature line, so a byte that still holds it was not written. */
        memset(buffer, '#', sizeof buffer);
        build_signed(&rt, buffer, capacity);
        for (i = AS(size_t, capacity); i < sizeof buffer; ++i) {
            untouched = untouched && buffer[i] == '#';
        }
        expect(untouched, "nothing is written past the capacity");
        expect(memcmp(buffer, signed_literal, AS(size_t, capacity)) == 0,
               "what fits is the string's beginning");
        expect(kwo_rt_needed(&rt) == 63, "the size needed is known however short the buffer");
        expect(kwo_rt_length(&rt) == (capacity == 63 ? 63 : -1),
               "a string that did not fit has length -1");
    }
}

/* One call that the builder must refuse. When letter is 0, operand is passed as the stop count and
   stop fills the whole array; otherwise stop plays no part. */
struct Refusal {
    int letter;  /* a code letter, or 0 for a tab stop call */
    int operand; /* the operand, or the stop count */
    int stop;    /* each stop's value */
    const char* what;
};

static void check_refusals(void) {
    static const struct Refusal refusals[] = {
        {KWO_RT_ATTRIBUTE, -1, 0, "an operand below 0"},
        {KWO_RT_LINE, 256, 0, "an operand above 255"},
        {KWO_RT_TAB_STOPS, 1, 0, "tab stops through kwo_rt_code"},
        {'q', 1, 0, "a code letter without an operand"},
        {KWO_RT_FRAME, 1, 0, "the framing byte as a code letter"},
        {0, KWO_RT_MAX_TAB_STOPS + 1, 100, "more stops than are kept"},
        {0, -1, 100, "a stop count below 0"},
        {0, 2, -1, "a stop below 0"},
        {0, 2, 65536, "a stop above 65535"},
    };
    /* One element more than the builder keeps, so the case with too many stops passes a count that
       the array really holds. */
    int stops[KWO_RT_MAX_TAB_STOPS + 1];
    char buffer[256];
    char written[256];
    size_t i;
    int k;
    for (i = 0; i < sizeof refusals / sizeof refusals[0]; ++i) {
        const struct Refusal* refusal = &refusals[i];
        kwo_rich_text rt;
        int length;
        for (k = 0; k <= KWO_RT_MAX_TAB_STOPS; ++k) {
            stops[k] = refusal->stop;
        }
        memset(buffer, '#', sizeof buffer);
        kwo_rt_init(&rt, buffer, AS(int, sizeof buffer));
        /* A valid block comes first: frame, 'a', operand, frame, "kept" and NUL make 9 bytes, at
           indexes 0 to 8. buffer[9] is therefore the first byte a refused call could spoil. */
        kwo_rt_code(&rt, KWO_RT_ATTRIBUTE, KWO_ATTR_NORMAL);
        kwo_rt_text(&rt, "kept");
        if (refusal->letter != 0) {
            kwo_rt_code(&rt, refusal->letter, refusal->operand);
        } else {
            kwo_rt_tab_stops(&rt, refusal->operand, stops);
        }
        length = kwo_rt_length(&rt);
        /* A valid call after the refusal must not revive the string: the length stays -1 and this
           text is not stored at buffer[9] either. The needed size is -1 as well, unlike with a
           short buffer, where it remains known. */
        kwo_rt_text(&rt, "after");
        expect(length == -1 && kwo_rt_length(&rt) == -1 && kwo_rt_needed(&rt) == -1, refusal->what);
        expect(buffer[9] == '#', "a refused call writes nothing");
        /* The length handed on here is the -1 of the refused string, so a caller that passes it on
           unchecked prints nothing instead of half a line. */
        lay_out(buffer, kwo_rt_length(&rt), written, sizeof written);
        expect(written[0] == '\0', "a refused string lays out to nothing");
    }
}

/* The edges of what is accepted, and a text with the framing byte. */
static void check_limits(void) {
    int stops[KWO_RT_MAX_TAB_STOPS];
    char buffer[256];
    kwo_rich_text rt;
    int k;
    for (k = 0; k < KWO_RT_MAX_TAB_STOPS; ++k) {
        stops[k] = k % 2 == 0 ? 0 : 65535;
    }
    kwo_rt_init(&rt, buffer, AS(int, sizeof buffer));
    kwo_rt_tab_stops(&rt, KWO_RT_MAX_TAB_STOPS, stops);
    kwo_rt_code(&rt, KWO_RT_SIZE, 0);
    kwo_rt_code(&rt, KWO_RT_FONT, 255);
    kwo_rt_text(&rt, NO_POINTER);
    expect(kwo_rt_length(&rt) == 1 + 2 + 2 * KWO_RT_MAX_TAB_STOPS + 4 + 1 + 1,
           "32 stops, operands 0 and 255 and a null text are taken");
    expect(buffer[2] == KWO_RT_MAX_TAB_STOPS && AS(unsigned char, buffer[5]) == 0xFF &&
               AS(unsigned char, buffer[6]) == 0xFF && buffer[3] == 0 && buffer[4] == 0,
           "stops are written high byte first");

    memset(buffer, '#', sizeof buffer);
    kwo_rt_init(&rt, buffer, AS(int, sizeof buffer));
    expect(kwo_rt_length(&rt) == 0, "a string without blocks has length 0");
    kwo_rt_code(&rt, KWO_RT_LINE, 2);
    expect(kwo_rt_length(&rt) == -1, "codes no text has ended yet are not a string");
    kwo_rt_text(&rt, "x\x0C");
    expect(kwo_rt_length(&rt) == -1, "a text with the framing byte is refused");
    expect(buffer[3] == '#', "a refused text writes nothing");

    kwo_rt_init(&rt, buffer, AS(int, sizeof buffer));
    kwo_rt_text_tab(&rt, "");
    kwo_rt_text(&rt, "\x0E"
                     "bold");
    expect(kwo_rt_length(&rt) == 12 && memcmp(buffer,
                                              "\x0C\x0C\t\0\x0C\x0C\x0E"
                                              "bold",
                                              12) == 0,
           "blocks without codes are two frames, a tab alone is a text");
}

int main(void) {
    check_signed_line();
    check_capacity();
    check_refusals();
    check_limits();
    printf("%d passed, %d failed\n", checks - failures, failures);
    return failures == 0 ? 0 : 1;
}
