"""The numeric constants of KWORenderMgmt.h, each under its name without the KWO_ prefix and
with the same value (a test compares them with the header)."""

from typing import Final

VERSION_MAJOR: Final = 1
VERSION_MINOR: Final = 0
VERSION_PATCH: Final = 0
VERSION_STRING: Final = "1.0.0"

# Document mode.
PLAIN: Final = 0
ENVELOPE: Final = 1

# Units per inch: layout units are passed in, page units are written.
LAYOUT_UNITS_PER_INCH: Final = 1440
PAGE_UNITS_PER_INCH: Final = 360

# Value string kinds and the variants of VALUE_SHIFTED.
VALUE_PLAIN: Final = 0
VALUE_BOLD: Final = 266
VALUE_SHIFTED: Final = 0x2001010A
SHIFT_RIGHT_120: Final = 0
SHIFT_RIGHT_50: Final = 2
SHIFT_LEFT_50: Final = 3
SHIFT_LEFT_200: Final = 5

# Arrow directions, written ".O R", "L", "D" and "U".
ARROW_RIGHT: Final = 0
ARROW_LEFT: Final = 1
ARROW_DOWN: Final = 2
ARROW_UP: Final = 3

# Rectangle fill modes and colours.
FILL_NONE: Final = 0
FILL_SOLID: Final = 1
COLOUR_BLACK: Final = 0x000000
COLOUR_WHITE: Final = 0xFFFFFF
COLOUR_SILVER: Final = 0xC0C0C0
COLOUR_SHADE_0A: Final = 0x0A0A0A
COLOUR_SHADE_A0: Final = 0xA0A0A0
COLOUR_SHADE_CE: Final = 0xCECECE
COLOUR_SHADE_DF: Final = 0xDFDFDF
RECT_MAX_LEFT: Final = 10800

# Rich text bytes, code letters (as their byte values, like the C character constants),
# attributes.
RT_FRAME: Final = 0x0C
RT_END: Final = 0x00
RT_TAB: Final = 0x09
RT_TOGGLE: Final = 0x0E
RT_ATTRIBUTE: Final = ord("a")
RT_LINE: Final = ord("l")
RT_SIZE: Final = ord("p")
RT_TAB_STOPS: Final = ord("s")
RT_FONT: Final = ord("f")
RT_T_VALUE: Final = ord("t")
RT_SKIP_B: Final = ord("b")
RT_SKIP_E: Final = ord("e")
RT_MAX_TAB_STOPS: Final = 32
ATTR_NORMAL: Final = 0x40
ATTR_BOLD: Final = 0x41

# Size codes and the size switch.
SIZE_SMALL: Final = 6
SIZE_SWITCHED: Final = 7
SIZE_NORMAL: Final = 8
SIZE_NINE: Final = 9
SIZE_SPACED: Final = 10
SIZE_TITLE: Final = 18
SIZE_SWITCH_OFF: Final = 0
SIZE_SWITCH_ON: Final = 3
