"""Form files read as the library reads them: the header and directory checks, the lookup of
a form by name and the walk of its record stream, each failure said in the words
kworender uses, so that page() refuses what the library would render wrongly or not at
all. The format is small and fixed; the suite compares this reading with kworender's."""

from __future__ import annotations

from dataclasses import dataclass
from typing import BinaryIO, Dict, List, NamedTuple, Optional, Tuple

RECORD_HEADER = 4  # type (1 byte), revision (1 byte), length (2 bytes), in every record
REVISION = 1  # the only revision a header or directory entry may have
HEADER = ("header", 0, 6)  # word, type, length: the header record, with its entry count
ENTRY = ("entry", 1, 40)  # a directory entry: its name (32 bytes), its stream's offset
NAME_OFFSET, NAME_WIDTH, STREAM_OFFSET = 4, 32, 36

# What each record type does to a form's walk: drawn (with the word for it and the length
# its fields need), passed over, or the end of the walk. Types not listed end the walk.
ELEMENT, SKIPPED, END_OF_FORM, ENDS_WALK = "element", "skipped", "end of form", "ends walk"
STREAM_TYPES: Dict[int, Tuple[str, str, int]] = {
    2: (ELEMENT, "rect", 32),
    3: (ELEMENT, "text", 20),
    4: (END_OF_FORM, "end", RECORD_HEADER),
    5: (ELEMENT, "arrow", 28),
    6: (SKIPPED, "", RECORD_HEADER),
    7: (SKIPPED, "", RECORD_HEADER),
    8: (SKIPPED, "", RECORD_HEADER),
}
_ENDS_WALK = (ENDS_WALK, "", RECORD_HEADER)

_READ_SIZE = 128 * 1024  # more than any record (at most 65535 bytes), so one read holds it


class FormFileError(Exception):
    """A form file the library cannot render as asked: its header or directory fails the
    library's checks, it holds no form of the name given, or that form's records cannot all
    be read. The message says what is wrong, as kworender says it."""


def escape_bytes(data: bytes) -> str:
    """Printable ASCII as it is, \\\\, \\" and \\t escaped, every other byte as \\xHH."""
    out = []
    for byte in data:
        if byte in (0x5C, 0x22):
            out.append("\\" + chr(byte))
        elif byte == 0x09:
            out.append("\\t")
        elif 0x20 <= byte <= 0x7E:
            out.append(chr(byte))
        else:
            out.append(f"\\x{byte:02X}")
    return "".join(out)


# The bytes Windows-1252 leaves undefined, shown as the code points of the same number.
_UNDEFINED = frozenset((0x81, 0x8D, 0x8F, 0x90, 0x9D))


def _exact_text(data: bytes) -> str:
    return "".join(chr(b) if b in _UNDEFINED else bytes((b,)).decode("cp1252") for b in data)


def _byte_count(n: int) -> str:
    return f"{n} byte" if n == 1 else f"{n} bytes"


def _u16(data: bytes, at: int) -> int:
    return data[at] | data[at + 1] << 8


def _u32(data: bytes, at: int) -> int:
    return data[at] | data[at + 1] << 8 | data[at + 2] << 16 | data[at + 3] << 24


class _FormBytes:
    """A form file's bytes, read on demand through a buffer from the offsets a walk needs."""

    def __init__(self, file: BinaryIO) -> None:
        self._file = file
        self._window = b""
        self._window_offset = 0
        self._size: Optional[int] = None

    def read(self, offset: int, length: int) -> bytes:
        """Up to length bytes from offset, fewer only where the file ends."""
        start = offset - self._window_offset
        if 0 <= start and start + length <= len(self._window):
            return self._window[start : start + length]
        self._file.seek(offset)
        self._window = self._file.read(max(length, _READ_SIZE))
        self._window_offset = offset
        return self._window[:length]

    def size(self) -> int:
        if self._size is None:
            self._size = self._file.seek(0, 2)
        return self._size


@dataclass(frozen=True)
class Entry:
    index: int
    name: bytes  # up to the first NUL, as the library compares it
    offset: int


# How kworender list --json says a walk ended: at an end-of-form record, at a record of a type
# that is not part of a form, where the file ends before the stream does, or at a record the
# library cannot use.
END, OTHER, CUT, ERROR = "end", "other", "cut", "error"


class Walk(NamedTuple):
    """How one stream's walk went, as kworender list --json reports it."""

    rects: int
    texts: int
    arrows: int
    skipped: int
    ends_with: str  # END, OTHER, CUT or ERROR
    end_offset: int  # of the record that ended the walk, or of the problem
    end_type: Optional[int]  # the type of the record that ended the walk
    problem: Optional[str]  # what is wrong, for CUT and ERROR

    @property
    def records(self) -> int:
        """The records read before the one that ended the walk, or before the problem."""
        return self.rects + self.texts + self.arrows + self.skipped


def _check_fixed_record(record: bytes, what: str, layout: Tuple[str, int, int]) -> None:
    _, type_, length = layout
    for field, actual, expected in (
        ("type", record[0], type_),
        ("revision", record[1], REVISION),
        ("length", _u16(record, 2), length),
    ):
        if actual != expected:
            raise FormFileError(f"{what} {field} is {actual}, expected {expected}")


def read_directory(data: _FormBytes) -> List[Entry]:
    """The directory, after the header and every entry passed the library's checks."""
    header = data.read(0, HEADER[2])
    if len(header) < RECORD_HEADER:
        raise FormFileError(f"too short for a header record ({_byte_count(len(header))})")
    _check_fixed_record(header, "header", HEADER)
    if len(header) < HEADER[2]:
        raise FormFileError(
            f"the file ends inside the header record ({_byte_count(len(header))})"
        )
    count = _u16(header, 4)
    if count == 0:
        raise FormFileError("header entry count is 0: the directory is empty")
    needed = HEADER[2] + count * ENTRY[2]
    if not data.read(needed - 1, 1):
        entries = "entry needs" if count == 1 else "entries needs"
        raise FormFileError(
            f"the directory of {count} {entries} {_byte_count(needed)}, the file has "
            f"{_byte_count(data.size())}"
        )
    directory = []
    for index in range(count):
        record = data.read(HEADER[2] + index * ENTRY[2], ENTRY[2])
        _check_fixed_record(record, f"directory entry {index}", ENTRY)
        name = record[NAME_OFFSET : NAME_OFFSET + NAME_WIDTH].split(b"\0", 1)[0]
        directory.append(Entry(index, name, _u32(record, STREAM_OFFSET)))
    return directory


class _StreamRecord(NamedTuple):
    """A stream record read as the library reads it: its type and length, or what is wrong
    with it and whether that is a file cut short (CUT) or a record it cannot use (ERROR)."""

    type: int
    length: int
    problem: Optional[str] = None
    problem_kind: str = ""


def _read_record(data: _FormBytes, offset: int) -> _StreamRecord:
    at = f" at offset {offset}"
    head = data.read(offset, RECORD_HEADER)
    if not head:
        return _StreamRecord(0, 0, f"no record{at}: the file ends at {data.size()}", CUT)
    if len(head) < RECORD_HEADER:
        return _StreamRecord(
            0,
            0,
            f"record{at} is cut short: {_byte_count(len(head))} left, less than a record header",
            CUT,
        )
    type_, length = head[0], _u16(head, 2)
    if length == 0:
        return _StreamRecord(type_, length, f"record{at} has length 0", ERROR)
    left = len(data.read(offset, length))
    if length > left:
        return _StreamRecord(
            type_,
            length,
            f"record{at} is cut short: its length is {length}, the file has "
            f"{_byte_count(left)} left",
            CUT,
        )
    if length < RECORD_HEADER:
        return _StreamRecord(
            type_, length, f"record{at} has length {length}, shorter than its 4-byte header", ERROR
        )
    _, word, smallest = STREAM_TYPES.get(type_, _ENDS_WALK)
    if length < smallest:
        return _StreamRecord(
            type_,
            length,
            f"{word} record{at} has length {length}, expected at least {smallest}",
            ERROR,
        )
    return _StreamRecord(type_, length)


def walk_stream(data: _FormBytes, offset: int) -> Walk:
    """Walks the stream at offset as the library walks it."""
    counts = {"rect": 0, "text": 0, "arrow": 0, SKIPPED: 0}

    def stopped(ends_with: str, end_type: Optional[int], problem: Optional[str]) -> Walk:
        return Walk(counts["rect"], counts["text"], counts["arrow"], counts[SKIPPED],
                    ends_with, offset, end_type, problem)

    while True:
        record = _read_record(data, offset)
        if record.problem is not None:
            if sum(counts.values()) > 0 and offset == data.size():
                return stopped(record.problem_kind, None,
                               f"the stream reaches the end of the file at offset {offset} "
                               "without an end-of-form record")
            return stopped(record.problem_kind, None, record.problem)
        role, word, _ = STREAM_TYPES.get(record.type, _ENDS_WALK)
        if role == ELEMENT:
            counts[word] += 1
        elif role == SKIPPED:
            counts[SKIPPED] += 1
        else:
            return stopped(END if role == END_OF_FORM else OTHER, record.type, None)
        offset += record.length


def _lower_ascii(name: bytes) -> bytes:
    return name.lower()  # bytes.lower() changes A to Z alone, as the library compares


def check_form(file: BinaryIO, shown_path: str, form_name: bytes) -> None:
    """Raises FormFileError, its message prefixed with shown_path, unless the library
    renders the form form_name of file whole."""
    data = _FormBytes(file)
    try:
        directory = read_directory(data)
        wanted = _lower_ascii(form_name)
        entry = next((e for e in directory if _lower_ascii(e.name) == wanted), None)
        if entry is None:
            held = ", ".join(escape_bytes(e.name) for e in directory)
            raise FormFileError(
                f'no form named "{escape_bytes(form_name)}" (the file holds {held})'
            )
        walk = walk_stream(data, entry.offset)
        if walk.problem is not None:
            raise FormFileError(f"form {escape_bytes(entry.name)}: {walk.problem}")
    except FormFileError as error:
        raise FormFileError(f"{shown_path}: {error}") from None


def list_forms(file: BinaryIO) -> List[Dict[str, object]]:
    """Each entry with its stream's walk: what kworender list --json says of the file."""
    data = _FormBytes(file)
    walks: Dict[int, Walk] = {}
    forms: List[Dict[str, object]] = []
    for entry in read_directory(data):
        walk = walks.get(entry.offset)
        if walk is None:
            walk = walks[entry.offset] = walk_stream(data, entry.offset)
        form: Dict[str, object] = {
            "index": entry.index,
            "name": _exact_text(entry.name),
            "offset": entry.offset,
            "records": walk.records,
            "rects": walk.rects,
            "texts": walk.texts,
            "arrows": walk.arrows,
            "skipped": walk.skipped,
            "ends_with": walk.ends_with,
            "end_offset": walk.end_offset,
        }
        if walk.ends_with == OTHER:
            form["end_type"] = walk.end_type
        if walk.problem is not None:
            form["message"] = walk.problem
        forms.append(form)
    return forms
