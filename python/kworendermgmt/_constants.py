"""The numeric constants of KWORenderMgmt.h, each under its name without the KWO_ prefix and
with the same value (a test compares them with the header)."""

from typing import Final as _Final

VERSION_MAJOR: _Final = 1
VERSION_MINOR: _Final = 0
VERSION_PATCH: _Final = 0
VERSION_STRING: _Final = "1.0.0"

# Document mode.
PLAIN: _Final = 0
ENVELOPE: _Final = 1

# Units per inch: layout units are passed in, page units are written.
LAYOUT_UNITS_PER_INCH: _Final = 1440
PAGE_UNITS_PER_INCH: _Final = 360

# Value string kinds and the variants of VALUE_SHIFTED.
VALUE_PLAIN: _Final = 0
VALUE_BOLD: _Final = 266
VALUE_SHIFTED: _Final = 0x2001010A
SHIFT_RIGHT_120: _Final = 0
SHIFT_RIGHT_50: _Final = 2
SHIFT_LEFT_50: _Final = 3
SHIFT_LEFT_200: _Final = 5

# Arrow directions, written ".O R", "L", "D" and "U".
ARROW_RIGHT: _Final = 0
ARROW_LEFT: _Final = 1
ARROW_DOWN: _Final = 2
ARROW_UP: _Final = 3

# Rectangle fill modes and colours.
FILL_NONE: _Final = 0
FILL_SOLID: _Final = 1
COLOUR_BLACK: _Final = 0x000000
COLOUR_WHITE: _Final = 0xFFFFFF
COLOUR_SILVER: _Final = 0xC0C0C0
COLOUR_SHADE_0A: _Final = 0x0A0A0A
COLOUR_SHADE_A0: _Final = 0xA0A0A0
COLOUR_SHADE_CE: _Final = 0xCECECE
COLOUR_SHADE_DF: _Final = 0xDFDFDF
RECT_MAX_LEFT: _Final = 10800

# Rich text bytes, code letters (as their byte values, like the C character constants),
# attributes.
RT_FRAME: _Final = 0x0C
RT_END: _Final = 0x00
RT_TAB: _Final = 0x09
RT_TOGGLE: _Final = 0x0E
RT_ATTRIBUTE: _Final = ord("a")
RT_LINE: _Final = ord("l")
RT_SIZE: _Final = ord("p")
RT_TAB_STOPS: _Final = ord("s")
RT_FONT: _Final = ord("f")
RT_T_VALUE: _Final = ord("t")
RT_SKIP_B: _Final = ord("b")
RT_SKIP_E: _Final = ord("e")
RT_MAX_TAB_STOPS: _Final = 32
ATTR_NORMAL: _Final = 0x40
ATTR_BOLD: _Final = 0x41

# Size codes and the size switch.
SIZE_SMALL: _Final = 6
SIZE_SWITCHED: _Final = 7
SIZE_NORMAL: _Final = 8
SIZE_NINE: _Final = 9
SIZE_SPACED: _Final = 10
SIZE_TITLE: _Final = 18
SIZE_SWITCH_OFF: _Final = 0
SIZE_SWITCH_ON: _Final = 3
