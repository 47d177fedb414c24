"""A description document written through the library: the header when it opens, pages and
elements in between, the end when it ends."""

from __future__ import annotations

import ctypes
import gc
import os
import re
import stat
import sys
import weakref
from types import TracebackType
from typing import List, NoReturn, Optional, Tuple, Type, Union

from . import _checks, _form_file, _text_forms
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
from ._form_file import FormFileError
from ._library import LOCK, element_calls, library
from ._memory_stream import MemoryStream
from ._richtext import RichText, text_spans
from ._target import Destination, Target, open_target

_DIRECTIONS = {
    ARROW_RIGHT: "ARROW_RIGHT",
    ARROW_LEFT: "ARROW_LEFT",
    ARROW_DOWN: "ARROW_DOWN",
    ARROW_UP: "ARROW_UP",
}
_KINDS = {VALUE_PLAIN: "VALUE_PLAIN", VALUE_BOLD: "VALUE_BOLD", VALUE_SHIFTED: "VALUE_SHIFTED"}
_FIELD_NUMBER_LINE = re.compile(rb"\n\.N (-?[0-9]+)\n")
_UINT32_MAX = 0xFFFFFFFF
# About how many bytes each call adds to what a document holds back (beyond a text's own),
# so that pieces stay near the target's piece size.
_VALUE_SIZE, _RECT_SIZE, _ARROW_SIZE, _RICH_TEXT_SIZE = 64, 56, 40, 48


def set_field_number(number: int) -> int:
    """Sets the library's field number (process-wide); the next element is number + 1.
    Returns number."""
    value = _checks.int32(number, "number")
    with LOCK:
        return int(library.KWO_Render_InitFieldNum(value))


def _current_field_number(stream: MemoryStream) -> int:
    # The library keeps the number to itself: an arrow written into the empty stream shows
    # it on its ".N" line, and setting it back undoes the arrow's step.
    library.KWO_Render_Triangle(stream.handle, 0, 0, 0, 0, ARROW_RIGHT, 0, 0, 0, 0)
    match = _FIELD_NUMBER_LINE.search(stream.take())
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


def _check_form_file(path: str, form_name: bytes) -> os.stat_result:
    """Raises what page() raises for a form the library would not render whole from path;
    returns what the file it reads is."""
    # The name as the file system takes the library's bytes, so that the same file is read.
    if sys.platform == "win32":
        name = form_name.decode("mbcs", "replace")
    else:
        name = os.fsdecode(form_name)
    chosen = _form_file_chosen(path, name)
    try:
        info = os.stat(chosen)
        if not stat.S_ISREG(info.st_mode):
            raise FormFileError(f"{chosen}: not a regular file")
        with open(chosen, "rb") as file:
            _form_file.check_form(file, chosen, form_name)
        return info
    except FileNotFoundError:
        tried = path if chosen == path else f"{path} (nor {chosen})"
        raise FileNotFoundError(2, f"no form file {tried}", path) from None
    except PermissionError:
        raise PermissionError(13, "cannot read the form file", chosen) from None


# The open document, if any: held weakly, so a document that nobody holds any more can be
# collected, which ends it.
_open_document: Optional["weakref.ReferenceType[Document]"] = None


def _another_is_open() -> bool:
    holder = _open_document() if _open_document is not None else None
    return holder is not None and not holder.ended


def _claim_the_field_number(document: "Document") -> None:
    global _open_document
    if _another_is_open():
        # The open one may be garbage in a reference cycle: collecting it closes it.
        gc.collect()
        if _another_is_open():
            raise RuntimeError(
                "kworendermgmt: another Document is open; end it first (the field number is "
                "one per process, so their numbers would interleave)"
            )
    _open_document = weakref.ref(document)


class Document:
    """One description document, written to target: a path (str or path-like), written
    through a temporary file beside it that replaces it when the document ends, or a binary
    file object. The calls' bytes reach the target in pieces of a few KiB, and whole at
    page(), flush(), end() and close(): a file object holds every call's bytes once one of
    them returns, the path only once end() does.

    Use it in a with block: leaving the block normally writes the end, leaving it by an
    exception writes no end and leaves a path target as it was. Only one document may be open
    in a process at a time, since the field number is the library's, process-wide; one that
    nobody holds any more is closed when it is collected.

    Text that would read back otherwise in the document's mode (see the host guide's "What
    cannot be told apart") raises ValueError; with strict=False it gives a UnicodeWarning and
    is written as the library writes it."""

    def __init__(
        self,
        target: Destination,
        *,
        pages: int = 1,
        title: Union[str, bytes] = "",
        language: Union[str, bytes] = "",
        envelope: Optional[Tuple[Union[str, bytes], Union[str, bytes]]] = None,
        strict: bool = True,
    ) -> None:
        self._target: Optional[Target] = None
        self._stream: Optional[MemoryStream] = None
        # The stream element calls write into: set by the first page, cleared at the end.
        self._element_handle: Optional[ctypes.c_void_p] = None
        self._pages = _checks.in_range(pages, "pages", 0, _checks.INT32_MAX)
        if not isinstance(strict, bool):
            raise TypeError(f"strict must be a bool, not {type(strict).__name__}")
        self._strict = strict
        if envelope is None:
            self._mode = PLAIN
            caller_form, self._text_form = _text_forms.CALLER_PLAIN, _text_forms.TEXT_PLAIN
        elif not isinstance(envelope, tuple) or len(envelope) != 2:
            shape = (
                f"a tuple of {len(envelope)}" if isinstance(envelope, tuple)
                else type(envelope).__name__
            )
            raise TypeError(
                f"envelope must be a tuple (user_guid, password_guid) or None, not {shape}"
            )
        else:
            self._mode = ENVELOPE
            caller_form, self._text_form = _text_forms.CALLER_ENVELOPE, _text_forms.TEXT_ENVELOPE
        strings = [("title", title, False), ("language", language, False)]
        if envelope is not None:
            strings += [("envelope user_guid", envelope[0], True),
                        ("envelope password_guid", envelope[1], True)]
        encoded = []
        for name, given, secret in strings:
            data = _checks.text(given, name, secret=secret)
            _text_forms.check(data, given, name, caller_form, strict=strict, secret=secret)
            encoded.append(data)
        guids = encoded[2:] if envelope is not None else [b"", b""]
        self._pages_written = 0
        self._held = 0  # about how many bytes the stream holds that the target has not had
        self._pid = os.getpid()  # a process forked from this one leaves the target alone
        self._target_name = (
            os.fspath(target) if isinstance(target, (str, os.PathLike))
            else str(getattr(target, "name", "the target file"))
        )
        with LOCK:
            _claim_the_field_number(self)
            try:
                self._target = open_target(target)
                self._piece_size = self._target.piece_size
                self._stream = MemoryStream()
                result = library.KWO_WriteHeader(
                    self._mode, self._stream.handle, self._pages, encoded[0], encoded[1],
                    guids[0], guids[1],
                )
                if result < 0:
                    raise OSError("kworendermgmt: cannot write the header")
                # The header is held until the first page: should the target be that page's
                # form file, it gets nothing at all.
            except BaseException:
                self._close(commit=False)
                raise

    # Calls -----------------------------------------------------------------------------

    def _refuse_element(self) -> NoReturn:
        """Raises for an element call out of order: after the end, before the first page."""
        if self._stream is None:
            raise ValueError("kworendermgmt: the document has ended")
        raise ValueError(
            "kworendermgmt: an element comes before the first page(); every element belongs "
            "to the page of the page() call before it"
        )

    def _hand_on(self) -> None:
        """Gives the target what the stream holds; a failing target ends the document."""
        assert self._stream is not None and self._target is not None
        try:
            self._target.write(self._stream.take())
        except BaseException:
            self._close(commit=False, hand_on=False)
            raise
        self._held = 0

    def _check_block_texts(self, blocks: List[Tuple[str, bytes, Union[str, bytes]]]) -> None:
        for name, data, given in blocks:
            _text_forms.check(data, given, name, self._text_form, strict=self._strict)

    def page(
        self, form_file: Union[str, "os.PathLike[str]"], form_name: Union[str, bytes], *,
        number: Optional[int] = None,
    ) -> None:
        """Writes a page: the PAGE block, then the form form_name of the form file as its
        elements, numbered on from the field number. Pages are numbered 1, 2, ... unless
        number is given. Raises FileNotFoundError when there is no such file (nor
        FORM_NAME.vxo beside it, the file the library then reads), and FormFileError when
        the file holds no form of that name (compared without regard to ASCII case) or the
        library cannot render that form whole; nothing of the page is written then, and the
        field number is as it was."""
        path_bytes = _checks.path(form_file, "form_file")
        name_bytes = _checks.text(form_name, "form_name")
        page_number = (
            self._pages_written + 1 if number is None else _checks.int32(number, "number")
        )
        path = os.fspath(form_file)
        with LOCK:
            if self._stream is None:
                raise ValueError("kworendermgmt: the document has ended")
            if self._pages_written >= self._pages:
                raise ValueError(
                    f"pages: the document was opened with pages={self._pages}, and they "
                    "are all written"
                )
            form_file_info = _check_form_file(path, name_bytes)
            assert self._target is not None
            if self._target.holds(form_file_info):
                raise ValueError(
                    f"{self._target_name}: is the input {path} itself; not writing over it"
                )
            self._hand_on()
            stream = self._stream
            before = _current_field_number(stream)
            if library.KWO_VOXL_Render(
                self._mode, stream.handle, page_number, path_bytes, name_bytes
            ) != 0:
                # The file changed since it was checked.
                stream.discard()
                library.KWO_Render_InitFieldNum(before)
                raise FormFileError(f"{path}: the library cannot render form "
                                    f"{name_bytes.decode('cp1252', 'replace')!r} from it")
            self._hand_on()
            self._pages_written += 1
            self._element_handle = stream.handle

    def value(
        self, x: int, y: int, text: Union[str, bytes], kind: int = VALUE_PLAIN,
        variant: int = 0,
    ) -> None:
        """Writes text as one TEXT element of size 8 at (x, y); kind is VALUE_PLAIN,
        VALUE_BOLD or VALUE_SHIFTED, variant a SHIFT_ value for VALUE_SHIFTED."""
        # The common case checked inline (a call costs little more than the library's
        # own), anything else by the checks that name the fault.
        if not (type(x) is type(y) is type(variant) is int and -32768 <= x <= 32767
                and -32768 <= y <= 32767 and 0 <= variant <= 0xFFFFFFFF):
            x, y = _checks.int16(x, "x"), _checks.int16(y, "y")
            variant = _checks.in_range(variant, "variant", 0, _UINT32_MAX)
        if type(kind) is not int or kind not in _KINDS:
            kind = _checks.one_of(kind, "kind", _KINDS)
        if type(text) is str and text.isascii():
            data = text.encode("ascii")
        else:
            data = _checks.text(text, "text")
        if self._text_form.pattern.search(data) is not None:
            _text_forms.check(data, text, "text", self._text_form, strict=self._strict)
        with LOCK:
            handle = self._element_handle
            if handle is None:
                self._refuse_element()
            element_calls.value_string(self._mode, handle, x, y, kind, variant, 0, data)
            self._held += _VALUE_SIZE + len(data)
            if self._held >= self._piece_size:
                self._hand_on()

    def rect(
        self, x1: int, y1: int, x2: int, y2: int, *, line_width: int, fill: int = FILL_NONE,
        colour: int = COLOUR_BLACK,
    ) -> None:
        """Writes the rectangle from (x1, y1) to (x2, y2) as a BOX, a LINE or nothing (see
        KWO_Render_Rect); line_width in layout units, fill FILL_NONE or FILL_SOLID, colour
        0xRRGGBB."""
        if not (type(x1) is type(y1) is type(x2) is type(y2) is type(line_width) is type(fill)
                is type(colour) is int and -32768 <= x1 <= 32767 and -32768 <= y1 <= 32767
                and -32768 <= x2 <= 32767 and -32768 <= y2 <= 32767
                and -32768 <= line_width <= 32767 and -32768 <= fill <= 32767
                and 0 <= colour <= 0xFFFFFF):
            int16 = _checks.int16
            x1, y1, x2, y2 = int16(x1, "x1"), int16(y1, "y1"), int16(x2, "x2"), int16(y2, "y2")
            line_width, fill = int16(line_width, "line_width"), int16(fill, "fill")
            colour = _checks.in_range(colour, "colour", 0, 0xFFFFFF)
        with LOCK:
            handle = self._element_handle
            if handle is None:
                self._refuse_element()
            element_calls.rect(handle, x1, y1, x2, y2, 0, 0, line_width, 0, fill, colour)
            self._held += _RECT_SIZE
            if self._held >= self._piece_size:
                self._hand_on()

    def arrow(self, x: int, y1: int, y2: int, direction: int) -> None:
        """Writes an ARROW at x marking the span from y1 to y2; direction is ARROW_RIGHT,
        ARROW_LEFT, ARROW_DOWN or ARROW_UP."""
        if not (type(x) is type(y1) is type(y2) is int and -32768 <= x <= 32767
                and -32768 <= y1 <= 32767 and -32768 <= y2 <= 32767):
            x, y1, y2 = _checks.int16(x, "x"), _checks.int16(y1, "y1"), _checks.int16(y2, "y2")
        if type(direction) is not int or direction not in _DIRECTIONS:
            direction = _checks.one_of(direction, "direction", _DIRECTIONS)
        with LOCK:
            handle = self._element_handle
            if handle is None:
                self._refuse_element()
            element_calls.triangle(handle, x, y1, 0, y2, direction, 0, 0, 0, 0)
            self._held += _ARROW_SIZE
            if self._held >= self._piece_size:
                self._hand_on()

    def rich_text(
        self, x: int, y: int, text: Union[RichText, bytes], *, font: int = 1,
        size: int = SIZE_NORMAL, size_switch: int = SIZE_SWITCH_OFF,
    ) -> None:
        """Lays out a rich text string (a RichText, or its bytes: whole blocks) at (x, y) as
        TEXT elements that share one field number."""
        if not (type(x) is type(y) is type(font) is type(size) is type(size_switch) is int
                and -32768 <= x <= 32767 and -32768 <= y <= 32767 and -32768 <= font <= 32767
                and -32768 <= size <= 32767 and -32768 <= size_switch <= 32767):
            int16 = _checks.int16
            x, y, font = int16(x, "x"), int16(y, "y"), int16(font, "font")
            size, size_switch = int16(size, "size"), int16(size_switch, "size_switch")
        pattern = self._text_form.pattern
        if isinstance(text, RichText):
            data = bytes(text)
            if self._text_form not in text._sound_in:
                if pattern.search(text._joined_texts) is not None:
                    self._check_block_texts(text._block_texts())
                elif self._strict:
                    text._sound_in.add(self._text_form)
        elif isinstance(text, (bytes, bytearray)):
            data = bytes(text)
            if len(data) > _checks.INT32_MAX:
                raise ValueError(f"text: {len(data)} bytes is more than the library can take")
            blocks = text_spans(data, "text")
            if any(pattern.search(data, start, end) for start, end in blocks):
                self._check_block_texts([
                    (f"text (block {block})", data[start:end], data[start:end])
                    for block, (start, end) in enumerate(blocks, 1)
                ])
        else:
            raise TypeError(f"text must be a RichText or bytes, not {type(text).__name__}")
        with LOCK:
            handle = self._element_handle
            if handle is None:
                self._refuse_element()
            element_calls.rich_text(
                self._mode, handle, len(data), x, y, 0, 0, font, size, size_switch, 0, data
            )
            self._held += _RICH_TEXT_SIZE + 2 * len(data)
            if self._held >= self._piece_size:
                self._hand_on()

    # Ending ----------------------------------------------------------------------------

    @property
    def ended(self) -> bool:
        return self._stream is None

    def flush(self) -> None:
        """Hands every call's bytes on to the target now, and flushes a file object (for a
        path, they go to its temporary file; the path changes only at end())."""
        with LOCK:
            if self._stream is None:
                raise ValueError("kworendermgmt: the document has ended")
            self._hand_on()
            assert self._target is not None
            try:
                self._target.flush()
            except BaseException:
                self._close(commit=False, hand_on=False)
                raise

    def end(self) -> None:
        """Writes the end of the document and, for a path, puts the file in place. Raises
        ValueError, and ends the document as close() does, when fewer pages were written
        than the document was opened with."""
        with LOCK:
            stream = self._stream
            if stream is None:
                raise ValueError("kworendermgmt: the document has ended")
            if self._pages_written < self._pages:
                self._close(commit=False)
                raise ValueError(
                    f"pages: the document was opened with pages={self._pages} and "
                    f"{self._pages_written} {'was' if self._pages_written == 1 else 'were'} "
                    "written; it is closed without its end"
                )
            try:
                if library.KWO_WriteEnd(self._mode, stream.handle) < 0:
                    raise OSError("kworendermgmt: cannot write the end of the document")
                self._hand_on()
            except BaseException:
                self._close(commit=False, hand_on=False)
                raise
            self._close(commit=True, hand_on=False)

    def close(self) -> None:
        """Ends the document without its end: a path target is left as it was, a file object
        keeps what the calls wrote. Does nothing on an ended document."""
        with LOCK:
            if self._stream is not None:
                self._close(commit=False)

    discard = close  # its name before close()

    def _close(self, *, commit: bool, hand_on: bool = True) -> None:
        stream, target = self._stream, self._target
        self._stream = None
        self._target = None
        self._element_handle = None
        try:
            if target is not None and os.getpid() != self._pid:
                target.abandon()  # which leaves what another process made to it
            elif target is not None:
                if commit:
                    target.commit()
                else:
                    if hand_on and stream is not None and target.keeps_unfinished:
                        target.write(stream.take())
                    target.abandon()
        finally:
            if stream is not None:
                stream.close()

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
            self.close()

    def __del__(self) -> None:
        # A document nobody holds any more is closed, not completed.
        if getattr(self, "_stream", None) is not None:
            try:
                self.close()
            except Exception:
                pass
