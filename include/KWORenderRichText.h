/*
 * KWORenderRichText.h: builds a rich text string for KWO_Render_RTF_String at run time, in a
 * buffer the caller owns. Header only: the functions are static (inline where the language
 * has it), so nothing here is exported and any C or C++ host can use it.
 *
 *     char buffer[128];
 *     kwo_rich_text rt;
 *     kwo_rt_init(&rt, buffer, (int)sizeof buffer);
 *     kwo_rt_code(&rt, KWO_RT_ATTRIBUTE, KWO_ATTR_NORMAL);
 *     kwo_rt_code(&rt, KWO_RT_LINE, 1);
 *     kwo_rt_text(&rt, "Name: ");
 *     kwo_rt_code(&rt, KWO_RT_ATTRIBUTE, KWO_ATTR_BOLD);
 *     kwo_rt_text(&rt, name);
 *     KWO_Render_RTF_String(KWO_PLAIN, out, kwo_rt_length(&rt), x, y, 0, 0, 1,
 *                           KWO_SIZE_NORMAL, KWO_SIZE_SWITCH_OFF, 0, buffer);
 *
 * The string is a list of blocks (see "Rich text" in KWORenderMgmt.h). The codes added with
 * kwo_rt_code and kwo_rt_tab_stops go into the block being built; kwo_rt_text or
 * kwo_rt_text_tab ends that block with its text. A block without codes keeps the codes of the
 * blocks before it in force. The bytes are those `kworender richtext` prints for the same
 * block lines.
 *
 * Mistakes are kept, not written: a call with invalid input makes the whole string invalid,
 * later calls add nothing, and kwo_rt_length returns -1, which KWO_Render_RTF_String takes
 * as "write nothing". Invalid are: a code letter that takes no operand byte (any but a, b,
 * e, f, l, p, t; tab stops have their own call), an operand outside 0..255, a stop count
 * outside 0..KWO_RT_MAX_TAB_STOPS, a stop outside 0..65535, a text holding KWO_RT_FRAME
 * (0x0C), and a string longer than INT_MAX bytes. A string that outgrows the buffer is not
 * written past its end; kwo_rt_length is then -1 too, and kwo_rt_needed tells how large a
 * buffer it needs (build once with a null buffer and capacity 0 to measure).
 */
#ifndef KWORENDERRICHTEXT_H
#define KWORENDERRICHTEXT_H

#include "KWORenderMgmt.h"

#include <limits.h>
#include <stddef.h>

#if defined(__cplusplus) || (defined(__STDC_VERSION__) && __STDC_VERSION__ >= 199901L)
#define KWO_RT_FUNCTION static inline
#elif defined(__GNUC__)
#define KWO_RT_FUNCTION static __inline__
#elif defined(_MSC_VER)
#define KWO_RT_FUNCTION static __inline
#else
#define KWO_RT_FUNCTION static
#endif

/* C casts, spelled as C++ casts in C++ so hosts built with -Wold-style-cast stay quiet. */
#ifdef __cplusplus
#define KWO_RT_CAST(type, value) static_cast<type>(value)
#else
#define KWO_RT_CAST(type, value) ((type)(value))
#endif

/* The builder's state; declare it on the stack and start it with kwo_rt_init. Its fields are
 * the builder's own: read the string through kwo_rt_length and kwo_rt_needed. */
typedef struct kwo_rich_text {
    char* buffer;
    int capacity;   /* bytes of buffer that may be written */
    int size;       /* bytes the string takes so far, written or not */
    int block_open; /* codes were added since the last text */
    int invalid;    /* a call was refused */
} kwo_rich_text;

/* Starts an empty string in buffer, of which at most capacity bytes are ever written. A null
 * buffer or a capacity below 0 counts as capacity 0. */
KWO_RT_FUNCTION void kwo_rt_init(kwo_rich_text* rt, char* buffer, int capacity) {
    rt->buffer = buffer;
    rt->capacity = buffer && capacity > 0 ? capacity : 0;
    rt->size = 0;
    rt->block_open = 0;
    rt->invalid = 0;
}

/* Appends one byte; past the capacity it is counted but not written. The callers make sure
 * size stays below INT_MAX. */
KWO_RT_FUNCTION void kwo_rt_put_byte(kwo_rich_text* rt, int byte) {
    if (rt->size < rt->capacity) {
        rt->buffer[rt->size] = KWO_RT_CAST(char, KWO_RT_CAST(unsigned char, byte));
    }
    ++rt->size;
}

/* Whether `count` more bytes can be counted: refuses the string when its size would pass
 * INT_MAX, and does nothing for one already refused. */
KWO_RT_FUNCTION int kwo_rt_room_for(kwo_rich_text* rt, size_t count) {
    if (rt->invalid) {
        return 0;
    }
    if (count > KWO_RT_CAST(size_t, INT_MAX - rt->size)) {
        rt->invalid = 1;
        return 0;
    }
    return 1;
}

/* The block's opening KWO_RT_FRAME, written before its first code or its text. */
KWO_RT_FUNCTION void kwo_rt_open_block(kwo_rich_text* rt) {
    if (!rt->block_open) {
        kwo_rt_put_byte(rt, KWO_RT_FRAME);
        rt->block_open = 1;
    }
}

/* Adds a code with its operand byte to the block being built:
 *  letter    KWO_RT_ATTRIBUTE, KWO_RT_LINE, KWO_RT_SIZE, KWO_RT_FONT, KWO_RT_T_VALUE,
 *            KWO_RT_SKIP_B or KWO_RT_SKIP_E.
 *  operand   0 to 255 (KWO_ATTR_NORMAL, a line number, KWO_SIZE_NORMAL, ...). */
KWO_RT_FUNCTION void kwo_rt_code(kwo_rich_text* rt, int letter, int operand) {
    switch (letter) {
    case KWO_RT_ATTRIBUTE:
    case KWO_RT_LINE:
    case KWO_RT_SIZE:
    case KWO_RT_FONT:
    case KWO_RT_T_VALUE:
    case KWO_RT_SKIP_B:
    case KWO_RT_SKIP_E:
        break;
    default:
        rt->invalid = 1;
        return;
    }
    if (operand < 0 || operand > 255) {
        rt->invalid = 1;
        return;
    }
    if (!kwo_rt_room_for(rt, 3)) {
        return;
    }
    kwo_rt_open_block(rt);
    kwo_rt_put_byte(rt, letter);
    kwo_rt_put_byte(rt, operand);
}

/* Adds an 's' code to the block being built: count tab stops (0 to KWO_RT_MAX_TAB_STOPS),
 * offsets from the string's x in layout units (0 to 65535), each written as two bytes, high
 * byte first. offsets may be null when count is 0. Only the first block's count bounds the
 * stops used: give the stops in the first block. */
KWO_RT_FUNCTION void kwo_rt_tab_stops(kwo_rich_text* rt, int count, const int* offsets) {
    int k;
    if (count < 0 || count > KWO_RT_MAX_TAB_STOPS || (count > 0 && !offsets)) {
        rt->invalid = 1;
        return;
    }
    for (k = 0; k < count; ++k) {
        if (offsets[k] < 0 || offsets[k] > 65535) {
            rt->invalid = 1;
            return;
        }
    }
    if (!kwo_rt_room_for(rt, 3 + 2 * KWO_RT_CAST(size_t, count))) {
        return;
    }
    kwo_rt_open_block(rt);
    kwo_rt_put_byte(rt, KWO_RT_TAB_STOPS);
    kwo_rt_put_byte(rt, count);
    for (k = 0; k < count; ++k) {
        kwo_rt_put_byte(rt, offsets[k] >> 8);
        kwo_rt_put_byte(rt, offsets[k] & 0xFF);
    }
}

/* Ends the block being built (one without codes when none were added) with text, followed
 * by KWO_RT_TAB when with_tab is set. */
KWO_RT_FUNCTION void kwo_rt_end_block(kwo_rich_text* rt, const char* text, int with_tab) {
    size_t length = 0;
    size_t i;
    if (text) {
        while (text[length] != '\0') {
            if (text[length] == KWO_RT_FRAME) {
                rt->invalid = 1;
                return;
            }
            ++length;
        }
    }
    /* The frames on both sides, the tab and the terminating KWO_RT_END. */
    if (!kwo_rt_room_for(rt, length + 4)) {
        return;
    }
    kwo_rt_open_block(rt);
    kwo_rt_put_byte(rt, KWO_RT_FRAME);
    for (i = 0; i < length; ++i) {
        kwo_rt_put_byte(rt, KWO_RT_CAST(unsigned char, text[i]));
    }
    if (with_tab) {
        kwo_rt_put_byte(rt, KWO_RT_TAB);
    }
    kwo_rt_put_byte(rt, KWO_RT_END);
    rt->block_open = 0;
}

/* Ends the block being built with its text (NUL-terminated; null counts as empty). The text
 * is single-byte Windows-1252 and must not hold KWO_RT_FRAME. A KWO_RT_TOGGLE in it switches
 * bold from there, as an attribute change does. */
KWO_RT_FUNCTION void kwo_rt_text(kwo_rich_text* rt, const char* text) {
    kwo_rt_end_block(rt, text, 0);
}

/* The same, with KWO_RT_TAB after the text: what follows on the line starts at the next tab
 * stop. */
KWO_RT_FUNCTION void kwo_rt_text_tab(kwo_rich_text* rt, const char* text) {
    kwo_rt_end_block(rt, text, 1);
}

/* The length to pass to KWO_Render_RTF_String with the buffer: the bytes of every block,
 * the last block's KWO_RT_END included (0 for a string without blocks). -1 when the string
 * is invalid, did not fit the buffer, or has codes that no text has ended yet. */
KWO_RT_FUNCTION int kwo_rt_length(const kwo_rich_text* rt) {
    if (rt->invalid || rt->block_open || rt->size > rt->capacity) {
        return -1;
    }
    return rt->size;
}

/* The capacity the string built so far needs, whether or not it fit; -1 when it is invalid. */
KWO_RT_FUNCTION int kwo_rt_needed(const kwo_rich_text* rt) {
    return rt->invalid ? -1 : rt->size;
}

#endif /* KWORENDERRICHTEXT_H */
