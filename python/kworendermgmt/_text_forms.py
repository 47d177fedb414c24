"""The bytes of a text that a reader of the document cannot get back, by where the text lands
and the document's mode: the library writes them as something else (a line break as a
space, in the envelope every control byte too), or as a byte that stands for something
else there (in the envelope's TEXT content 0x9A is the bold toggle, 0x9B the comma). A
text holding one is refused, or, for a document made with strict=False, warned about."""

from __future__ import annotations

import os
import re
import sys
import warnings
from dataclasses import dataclass
from typing import Dict, Optional, Union

_SPACE = "reads back as a space"
_LINE_BREAKS = {0x0A: _SPACE, 0x0D: _SPACE}
# Every control byte but tab, which XML refuses and the envelope writes as a space.
_CONTROLS = {byte: _SPACE for byte in range(0x01, 0x20) if byte != 0x09}


@dataclass(frozen=True, eq=False)  # one of each: compared and hashed by identity
class TextForm:
    """Where a text lands in one mode: the bytes that read back otherwise, and what as."""

    where: str
    changed: Dict[int, str]
    # NUL, which ends the string early, and every byte of changed: one search finds either.
    pattern: "re.Pattern[bytes]"


def _form(where: str, changed: Dict[int, str]) -> TextForm:
    members = b"".join(re.escape(bytes((byte,))) for byte in sorted({0, *changed}))
    return TextForm(where, changed, re.compile(b"[" + members + b"]"))


# The header's strings and the GUIDs.
CALLER_PLAIN = _form("plain mode", _LINE_BREAKS)
CALLER_ENVELOPE = _form("envelope mode", _CONTROLS)
# TEXT content: value strings and the text of rich text. 0x0E is the bold toggle itself in
# both modes (the envelope writes it as 0x9A), so it reads back as what it stands for.
TEXT_PLAIN = _form("plain mode", {**_LINE_BREAKS, 0x0F: "reads back as a comma"})
TEXT_ENVELOPE = _form(
    "envelope mode",
    {
        **{byte: what for byte, what in _CONTROLS.items() if byte != 0x0E},
        0x95: "is dropped",
        0x96: "reads back as '-'",
        0x97: "reads back as '-'",
        0x9A: "reads back as a toggle of bold",
        0x9B: "reads back as a comma",
        0x9C: "reads back as the sign '\u00d7'",
    },
)

_SEE = "see the host guide's \"What cannot be told apart\""


def _shown(given: Union[str, bytes], position: int, secret: bool) -> str:
    if secret:
        return f"the character at position {position}"
    if isinstance(given, str):
        return f"{given[position]!r} (position {position})"
    return f"the byte 0x{given[position]:02X} (position {position})"


def check(
    data: bytes, given: Union[str, bytes], name: str, form: TextForm, *, strict: bool,
    offset: int = 0, secret: bool = False,
) -> None:
    """Refuses data (the bytes of given, which starts at data[offset]) when it holds a NUL or,
    unless strict is off, a byte of form that reads back otherwise; with strict off the
    latter is a UnicodeWarning. A secret's characters are never shown."""
    match: Optional["re.Match[bytes]"] = form.pattern.search(data, offset, offset + len(given))
    if match is None:
        return
    nul = data.find(0, offset, offset + len(given))
    if nul >= 0:
        raise ValueError(f"{name}: the NUL at position {nul - offset} is not allowed in text")
    position = match.start() - offset
    message = (
        f"{name}: {_shown(given, position, secret)} {form.changed[data[match.start()]]} in "
        f"{form.where}; {_SEE}"
    )
    if strict:
        raise ValueError(message)
    warnings.warn(message, UnicodeWarning, stacklevel=_outside_the_package())


_PACKAGE = os.path.dirname(os.path.abspath(__file__))


def _outside_the_package() -> int:
    """The stack level of the first caller outside this package, for warnings.warn here."""
    level, frame = 1, sys._getframe(1)
    while frame.f_back is not None and os.path.dirname(frame.f_code.co_filename) == _PACKAGE:
        level, frame = level + 1, frame.f_back
    return level
