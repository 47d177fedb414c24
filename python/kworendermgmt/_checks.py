"""Checks of the arguments a host passes, made before any call into the library: a value the
library would read differently from what the caller meant (cut to 16 bits, ended at a NUL,
a character it has no byte for) is refused with an error that names the parameter."""

from __future__ import annotations

import operator
import os
import sys
from typing import Mapping, SupportsIndex, Union, cast

Text = Union[str, bytes]
PathArgument = Union[str, "os.PathLike[str]"]

INT16_MIN = -32768
INT16_MAX = 32767
INT32_MIN = -(2**31)
INT32_MAX = 2**31 - 1


def integer(value: object, name: str) -> int:
    """value as an int; bool and non-integers are a TypeError."""
    if isinstance(value, bool) or not hasattr(type(value), "__index__"):
        raise TypeError(f"{name} must be an int, not {type(value).__name__}")
    return operator.index(cast(SupportsIndex, value))


def in_range(value: object, name: str, low: int, high: int) -> int:
    number = integer(value, name)
    if not low <= number <= high:
        raise ValueError(f"{name} must be from {low} to {high}, not {number}")
    return number


def int16(value: object, name: str) -> int:
    """A coordinate, width or flag: the library reads 16 bits of it."""
    if type(value) is int and INT16_MIN <= value <= INT16_MAX:
        return value
    return in_range(value, name, INT16_MIN, INT16_MAX)


def int32(value: object, name: str) -> int:
    return in_range(value, name, INT32_MIN, INT32_MAX)


def one_of(value: object, name: str, names: Mapping[int, str]) -> int:
    number = integer(value, name)
    if number not in names:
        allowed = ", ".join(f"{names[key]} ({key})" for key in names)
        raise ValueError(f"{name} must be one of {allowed}, not {number}")
    return number


def _describe(character: str) -> str:
    return f"{character!r} (U+{ord(character):04X})"


def text(value: object, name: str, *, rich: bool = False, secret: bool = False) -> bytes:
    """value as the Windows-1252 bytes the library reads: a str is encoded, bytes are taken
    as they are. A NUL would end the string early and, in rich text, 0x0C would end the
    block's codes; both are refused, as is a character Windows-1252 lacks. A secret's
    characters are not shown in the message."""
    if isinstance(value, str):
        try:
            data = value.encode("ascii") if value.isascii() else value.encode("cp1252")
        except UnicodeEncodeError as error:
            character = (
                "a character" if secret else f"the character {_describe(value[error.start])}"
            )
            raise ValueError(
                f"{name}: {character} at position {error.start} has no Windows-1252 form"
            ) from None
    elif isinstance(value, (bytes, bytearray)):
        data = bytes(value)
    else:
        raise TypeError(f"{name} must be a str or bytes, not {type(value).__name__}")
    forbidden = b"\x00\x0c" if rich else b"\x00"
    for position, byte in enumerate(data):
        if byte in forbidden:
            what = "NUL" if byte == 0 else "framing byte 0x0C"
            raise ValueError(f"{name}: the {what} at position {position} is not allowed in text")
    return data


def path(value: object, name: str) -> bytes:
    """A file path as the bytes the library's runtime opens: the file system's encoding on
    POSIX, the ANSI code page on Windows (the DLL calls the runtime's narrow functions)."""
    if not isinstance(value, (str, os.PathLike)):
        raise TypeError(f"{name} must be a str or path-like, not {type(value).__name__}")
    given = os.fspath(value)
    if not isinstance(given, str):
        raise TypeError(f"{name} must be a str path, not {type(given).__name__}")
    if "\0" in given:
        raise ValueError(f"{name}: the NUL at position {given.index(chr(0))} is not allowed")
    if sys.platform == "win32":
        try:
            return given.encode("mbcs", "strict")
        except UnicodeEncodeError as error:
            raise ValueError(
                f"{name}: the character {_describe(given[error.start])} at position "
                f"{error.start} has no form in the ANSI code page"
            ) from None
    return os.fsencode(given)
