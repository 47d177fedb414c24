"""A description document written through the library: the header when it opens, pages and
elements in between, the end when it closes."""

from __future__ import annotations

import os
import re
import stat
import sys
from types import TracebackType
from typing import Callable, Optional, Tuple, Type, Union

from . import _checks
from ._constants import (
    ARROW_DOWN,
    ARROW_LEFT,
    ARROW_RIGHT,
    ARROW_UP,
    COLOUR_BLACK,
    ENVELOPE,
    FILL_NONE,
    PLAIN,
    SIZE_NORMAL,
    SIZE_SWITCH_OFF,
    VALUE_BOLD,
    VALUE_PLAIN,
    VALUE_SHIFTED,
)
from ._library import LOCK, library
from ._richtext import RichText
from ._scratch import ScratchStream
from ._target import Destination, Target, open_target

_DIRECTIONS = {
    ARROW_RIGHT: "ARROW_RIGHT",
    ARROW_LEFT: "ARROW_LEFT",
    ARROW_DOWN: "ARROW_DOWN",
    ARROW_UP: "ARROW_UP",
}
_KINDS = {VALUE_PLAIN: "VALUE_PLAIN", VALUE_BOLD: "VALUE_BOLD", VALUE_SHIFTED: "VALUE_SHIFTED"}
_FIELD_NUMBER_LINE = re.compile(rb"\n\.N (-?[0-9]+)\n")


class FormFileError(Exception):
    """The library could not render a form file: its header or directory fails the checks,
    or its form holds a record that cannot be used. Nothing of the page was written."""


def set_field_number(number: int) -> int:
    """Sets the library's field number (process-wide); the next element is number + 1.
    Returns number."""
    value = _checks.int32(number, "number")
    with LOCK:
        return int(library.KWO_Render_InitFieldNum(value))


def _current_field_number(scratch: ScratchStream) -> int:
    # The library keeps the number to itself: an arrow written into the scratch stream shows
    # it on its ".N" line, and setting it back undoes the arrow's step.
    library.KWO_Render_Triangle(scratch.handle, 0, 0, 0, 0, ARROW_RIGHT, 0, 0, 0, 0)
    match = _FIELD_NUMBER_LINE.search(scratch.take())
    if match is None:
        raise OSError("kworendermgmt: cannot read the field number back")
    shown = int(match.group(1))
    before = shown - 1 if shown != _checks.INT32_MIN else _checks.INT32_MAX
    library.KWO_Render_InitFieldNum(before)
    return before


def _form_file_chosen(path: str, form_name: str) -> str:
    """The file the library opens: path when it exists, else FORM_NAME.vxo in path's
    directory."""
    if os.path.exists(path):
        return path
    separators = "/\\" if sys.platform == "win32" else "/"
    cut = max(path.rfind(separator) for separator in separators) + 1
    if cut == 0 and sys.platform == "win32" and path[1:2] == ":":
        cut = 2
    return path[:cut] + form_name + ".vxo"


def _form_file_error(path: str, form_name: str) -> Exception:
    chosen = _form_file_chosen(path, form_name)
    try:
        info = os.stat(chosen)
    except FileNotFoundError:
        tried = path if chosen == path else f"{path} (nor {chosen})"
        return FileNotFoundError(2, f"no form file {tried}", path)
    except OSError as error:
        return error
    if not stat.S_ISREG(info.st_mode):
        return FormFileError(f"{chosen}: not a regular file")
    if not os.access(chosen, os.R_OK):
        return PermissionError(13, "cannot read the form file", chosen)
    return FormFileError(
        f"{chosen}: the library cannot render form {form_name!r} from it (it fails the "
        "header or directory checks, or the form holds a record that cannot be used)"
    )


_open_document: Optional["Document"] = None


class Document:
    """One description document, written to target: a path (str or path-like), written
    through a temporary file beside it that replaces it when the document ends, or a binary
    file object, which gets each call's bytes before the call returns.

    Use it in a with block: leaving the block normally writes the end, leaving it by an
    exception writes no end and leaves a path target as it was. Only one document may be open
    in a process at a time, since the field number is the library's, process-wide."""

    def __init__(
        self,
        target: Destination,
        *,
        pages: int = 1,
        title: Union[str, bytes] = "",
        language: Union[str, bytes] = "",
        envelope: Optional[Tuple[Union[str, bytes], Union[str, bytes]]] = None,
    ) -> None:
        global _open_document
        self._target: Optional[Target] = None
        self._scratch: Optional[ScratchStream] = None
        self._pages = _checks.in_range(pages, "pages", 0, _checks.INT32_MAX)
        title_bytes = _checks.text(title, "title")
        language_bytes = _checks.text(language, "language")
        if envelope is None:
            self._mode = PLAIN
            guids = (b"", b"")
        else:
            if not isinstance(envelope, tuple) or len(envelope) != 2:
                raise TypeError(
                    "envelope must be a tuple (user_guid, password_guid) or None, not "
                    f"{type(envelope).__name__}"
                )
            self._mode = ENVELOPE
            guids = (
                _checks.text(envelope[0], "envelope user_guid"),
                _checks.text(envelope[1], "envelope password_guid"),
            )
        self._pages_written = 0
        with LOCK:
            if _open_document is not None:
                raise RuntimeError(
                    "kworendermgmt: another Document is open; end it first (the field "
                    "number is one per process, so their numbers would interleave)"
                )
            self._target = open_target(target)
            try:
                self._scratch = ScratchStream()
                result = library.KWO_WriteHeader(
                    self._mode, self._scratch.handle, self._pages, title_bytes,
                    language_bytes, guids[0], guids[1],
                )
                if result < 0:
                    raise OSError("kworendermgmt: cannot write the header")
                self._target.write(self._scratch.take())
            except BaseException:
                self._close(commit=False)
                raise
            _open_document = self

    # Calls -----------------------------------------------------------------------------

    def _call(self, write: Callable[[int], object]) -> None:
        """Runs one library call on the scratch stream and hands its bytes to the target."""
        scratch = self._open_scratch()
        write(scratch.handle)
        assert self._target is not None
        self._target.write(scratch.take())

    def _open_scratch(self) -> ScratchStream:
        if self._scratch is None:
            raise ValueError("kworendermgmt: the document has ended")
        return self._scratch

    def page(
        self, form_file: Union[str, "os.PathLike[str]"], form_name: Union[str, bytes], *,
        number: Optional[int] = None,
    ) -> None:
        """Writes a page: the PAGE block, then the form form_name of the form file as its
        elements, numbered on from the field number. Pages are numbered 1, 2, ... unless
        number is given. A name the file does not hold renders its first form. Raises
        FileNotFoundError when there is no such file (nor FORM_NAME.vxo beside it) and
        FormFileError when the library cannot render it; nothing of the page is written
        then, and the field number is as it was."""
        path_bytes = _checks.path(form_file, "form_file")
        name_bytes = _checks.text(form_name, "form_name")
        page_number = (
            self._pages_written + 1 if number is None else _checks.int32(number, "number")
        )
        with LOCK:
            scratch = self._open_scratch()
            if self._pages_written >= self._pages:
                raise ValueError(
                    f"pages: the document was opened with pages={self._pages}, and they "
                    "are all written"
                )
            before = _current_field_number(scratch)
            if library.KWO_VOXL_Render(
                self._mode, scratch.handle, page_number, path_bytes, name_bytes
            ) != 0:
                scratch.discard()
                library.KWO_Render_InitFieldNum(before)
                raise _form_file_error(os.fspath(form_file), name_bytes.decode("cp1252", "replace"))
            assert self._target is not None
            self._target.write(scratch.take())
            self._pages_written += 1

    def value(
        self, x: int, y: int, text: Union[str, bytes], kind: int = VALUE_PLAIN,
        variant: int = 0,
    ) -> None:
        """Writes text as one TEXT element of size 8 at (x, y); kind is VALUE_PLAIN,
        VALUE_BOLD or VALUE_SHIFTED, variant a SHIFT_ value for VALUE_SHIFTED."""
        args = (
            _checks.int16(x, "x"),
            _checks.int16(y, "y"),
            _checks.one_of(kind, "kind", _KINDS),
            _checks.in_range(variant, "variant", 0, 0xFFFFFFFF),
            _checks.text(text, "text"),
        )
        with LOCK:
            self._call(
                lambda out: library.KWO_Render_ValueString(
                    self._mode, out, args[0], args[1], args[2], args[3], 0, args[4]
                )
            )

    def rect(
        self, x1: int, y1: int, x2: int, y2: int, *, line_width: int, fill: int = FILL_NONE,
        colour: int = COLOUR_BLACK,
    ) -> None:
        """Writes the rectangle from (x1, y1) to (x2, y2) as a BOX, a LINE or nothing (see
        KWO_Render_Rect); line_width in layout units, fill FILL_NONE or FILL_SOLID, colour
        0xRRGGBB."""
        args = (
            _checks.int16(x1, "x1"),
            _checks.int16(y1, "y1"),
            _checks.int16(x2, "x2"),
            _checks.int16(y2, "y2"),
            _checks.int16(line_width, "line_width"),
            _checks.int16(fill, "fill"),
            _checks.in_range(colour, "colour", 0, 0xFFFFFF),
        )
        with LOCK:
            self._call(
                lambda out: library.KWO_Render_Rect(
                    out, args[0], args[1], args[2], args[3], 0, 0, args[4], 0, args[5], args[6]
                )
            )

    def arrow(self, x: int, y1: int, y2: int, direction: int) -> None:
        """Writes an ARROW at x marking the span from y1 to y2; direction is ARROW_RIGHT,
        ARROW_LEFT, ARROW_DOWN or ARROW_UP."""
        args = (
            _checks.int16(x, "x"),
            _checks.int16(y1, "y1"),
            _checks.int16(y2, "y2"),
            _checks.one_of(direction, "direction", _DIRECTIONS),
        )
        with LOCK:
            self._call(
                lambda out: library.KWO_Render_Triangle(
                    out, args[0], args[1], 0, args[2], args[3], 0, 0, 0, 0
                )
            )

    def rich_text(
        self, x: int, y: int, text: Union[RichText, bytes], *, font: int = 1,
        size: int = SIZE_NORMAL, size_switch: int = SIZE_SWITCH_OFF,
    ) -> None:
        """Lays out a rich text string (a RichText, or its bytes) at (x, y) as TEXT
        elements that share one field number."""
        if isinstance(text, RichText):
            data = bytes(text)
        elif isinstance(text, (bytes, bytearray)):
            data = bytes(text)
        else:
            raise TypeError(f"text must be a RichText or bytes, not {type(text).__name__}")
        if len(data) > _checks.INT32_MAX:
            raise ValueError(f"text: {len(data)} bytes is more than the library can take")
        args = (
            _checks.int16(x, "x"),
            _checks.int16(y, "y"),
            _checks.int16(font, "font"),
            _checks.int16(size, "size"),
            _checks.int16(size_switch, "size_switch"),
        )
        with LOCK:
            self._call(
                lambda out: library.KWO_Render_RTF_String(
                    self._mode, out, len(data), args[0], args[1], 0, 0, args[2], args[3],
                    args[4], 0, data,
                )
            )

    # Ending ----------------------------------------------------------------------------

    @property
    def ended(self) -> bool:
        return self._scratch is None

    def end(self) -> None:
        """Writes the end of the document and, for a path, puts the file in place."""
        with LOCK:
            scratch = self._open_scratch()
            try:
                if library.KWO_WriteEnd(self._mode, scratch.handle) < 0:
                    raise OSError("kworendermgmt: cannot write the end of the document")
                assert self._target is not None
                self._target.write(scratch.take())
            except BaseException:
                self._close(commit=False)
                raise
            self._close(commit=True)

    def discard(self) -> None:
        """Ends the document without its end: a path target is left as it was. What a file
        object was given stays there."""
        with LOCK:
            if self._scratch is not None:
                self._close(commit=False)

    def _close(self, *, commit: bool) -> None:
        global _open_document
        scratch, target = self._scratch, self._target
        self._scratch = None
        self._target = None
        if _open_document is self:
            _open_document = None
        try:
            if target is not None:
                if commit:
                    target.commit()
                else:
                    target.abandon()
        finally:
            if scratch is not None:
                scratch.close()

    def __enter__(self) -> Document:
        return self

    def __exit__(
        self,
        exc_type: Optional[Type[BaseException]],
        exc: Optional[BaseException],
        traceback: Optional[TracebackType],
    ) -> None:
        if exc_type is None:
            if not self.ended:
                self.end()
        else:
            self.discard()

    def __del__(self) -> None:
        # A document dropped without end() or a with block is discarded, not completed.
        if getattr(self, "_scratch", None) is not None:
            try:
                self.discard()
            except Exception:
                pass
