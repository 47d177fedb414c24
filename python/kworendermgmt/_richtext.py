"""Rich text built at run time: the operations and the bytes of the C builder in
KWORenderRichText.h, with a mistake raised at the call that makes it."""

from __future__ import annotations

from typing import List, Optional, Sequence, Set, Tuple, Union

from . import _checks
from ._constants import (
    RT_ATTRIBUTE,
    RT_END,
    RT_FONT,
    RT_FRAME,
    RT_LINE,
    RT_MAX_TAB_STOPS,
    RT_SIZE,
    RT_SKIP_B,
    RT_SKIP_E,
    RT_T_VALUE,
    RT_TAB,
    RT_TAB_STOPS,
)

# The codes that take one operand byte; tab stops have their own call.
_ONE_OPERAND_CODES = {
    RT_ATTRIBUTE: "RT_ATTRIBUTE",
    RT_LINE: "RT_LINE",
    RT_SIZE: "RT_SIZE",
    RT_FONT: "RT_FONT",
    RT_T_VALUE: "RT_T_VALUE",
    RT_SKIP_B: "RT_SKIP_B",
    RT_SKIP_E: "RT_SKIP_E",
}


def _letter(value: object) -> int:
    if isinstance(value, str):
        if len(value) != 1:
            raise ValueError(f"letter must be one character, not {value!r}")
        letter = ord(value)
    else:
        letter = _checks.integer(value, "letter")
    if letter == RT_TAB_STOPS:
        raise ValueError("letter: tab stops are added with tab_stops()")
    if letter not in _ONE_OPERAND_CODES:
        allowed = ", ".join(f"{name} ({chr(code)!r})" for code, name in _ONE_OPERAND_CODES.items())
        shown = repr(chr(letter)) if 0 <= letter < 0x110000 else str(letter)
        raise ValueError(f"letter must be one of {allowed}, not {shown}")
    return letter


class RichText:
    """A rich text string for Document.rich_text, built block by block: code() and
    tab_stops() add codes to the block being built, text() ends it with its text.
    bytes(rich_text) is the string, the last block's end included. Each method returns the
    builder, so calls can be chained; a refused call changes nothing."""

    def __init__(self) -> None:
        self._blocks = bytearray()
        self._codes = bytearray()
        # Each block's text, as bytes and as given: checked against the document's mode,
        # first all at once, joined by tabs (which no mode changes). The forms it passed
        # are kept until the next block, as a string is often laid out many times.
        self._texts: List[Tuple[bytes, Union[str, bytes]]] = []
        self._joined_texts = bytearray()
        self._sound_in: Set[object] = set()
        self._string: Optional[bytes] = None

    def code(self, letter: Union[int, str], operand: int) -> RichText:
        """Adds a code with its operand byte (0 to 255): RT_ATTRIBUTE, RT_LINE, RT_SIZE,
        RT_FONT, RT_T_VALUE, RT_SKIP_B or RT_SKIP_E, or the letter itself ("a")."""
        code = _letter(letter)
        value = _checks.in_range(operand, "operand", 0, 255)
        self._codes += bytes((code, value))
        return self

    def tab_stops(self, offsets: Sequence[int]) -> RichText:
        """Adds an 's' code: at most RT_MAX_TAB_STOPS stops, offsets from the string's x in
        layout units (0 to 65535). Only the first block's count is used."""
        if isinstance(offsets, (str, bytes, bytearray)) or not isinstance(offsets, Sequence):
            raise TypeError(f"offsets must be a sequence of ints, not {type(offsets).__name__}")
        if len(offsets) > RT_MAX_TAB_STOPS:
            raise ValueError(
                f"offsets: at most {RT_MAX_TAB_STOPS} tab stops, not {len(offsets)}"
            )
        code = bytearray((RT_TAB_STOPS, len(offsets)))
        for index, offset in enumerate(offsets):
            value = _checks.in_range(offset, f"offsets[{index}]", 0, 65535)
            code += bytes((value >> 8, value & 0xFF))
        self._codes += code
        return self

    def text(self, text: Union[str, bytes], *, tab: bool = False) -> RichText:
        """Ends the block with its text; tab=True adds the tab that moves the rest of the
        line to the next tab stop."""
        data = _checks.text(text, "text", rich=True)
        if not isinstance(tab, bool):
            raise TypeError(f"tab must be a bool, not {type(tab).__name__}")
        block = bytearray((RT_FRAME,)) + self._codes + bytes((RT_FRAME,)) + data
        if tab:
            block.append(RT_TAB)
        block.append(RT_END)
        self._blocks += block
        self._codes = bytearray()
        self._texts.append((data, text if isinstance(text, str) else data))
        self._joined_texts += data + b"\t"
        self._string = None
        self._sound_in.clear()
        return self

    def _block_texts(self) -> List[Tuple[str, bytes, Union[str, bytes]]]:
        """Each block's text: its name in messages, its bytes and the text as given."""
        return [(f"text (block {block})", data, given)
                for block, (data, given) in enumerate(self._texts, 1)]

    def __bytes__(self) -> bytes:
        if self._codes:
            raise ValueError("the last block has codes but no text: end it with text()")
        # Kept until the next block: a string is often laid out many times.
        if self._string is None:
            self._string = bytes(self._blocks)
        return self._string

    def __repr__(self) -> str:
        pending = f", codes without text {bytes(self._codes)!r}" if self._codes else ""
        return f"RichText({bytes(self._blocks)!r}{pending})"


# The codes whose operand is one byte, and the one with a count of 16-bit stops.
_OPERAND_CODES = frozenset(b"abeflpt")
_STOPS_CODE = RT_TAB_STOPS


def text_spans(data: bytes, name: str) -> List[Tuple[int, int]]:
    """Where each block's text lies in a rich text string of whole blocks, read as the
    library reads its codes (an operand is never the end of a code section). A string that
    does not start with a block, a block cut short and bytes after the last block, all of
    which the library would read otherwise than written, raise ValueError."""
    if not data or data[0] != RT_FRAME:
        raise ValueError(f"{name}: rich text starts with a block's 0x0C, not {data[:1]!r}")
    spans = []
    end = len(data)
    position = 0
    while position < end:
        if data[position] != RT_FRAME:
            raise ValueError(
                f"{name}: byte {position} follows the last block's end but starts no block"
            )
        block = position
        position += 1
        if position < end and data[position] == RT_FRAME:
            position += 1
        else:
            while True:
                if position >= end:
                    raise ValueError(
                        f"{name}: the codes of the block at byte {block} are cut short"
                    )
                code = data[position]
                if code == _STOPS_CODE and position + 1 < end:
                    position += 1 + 2 * data[position + 1]
                elif code in _OPERAND_CODES:
                    position += 1
                position += 1
                if position < end and data[position] == RT_FRAME:
                    position += 1
                    break
        terminator = data.find(RT_END, position)
        if terminator < 0:
            raise ValueError(f"{name}: the block at byte {block} has no terminating NUL")
        spans.append((position, terminator))
        position = terminator + 1
    return spans
