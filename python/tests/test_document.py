"""A document's target (a path or a binary file object), when its bytes reach it, how it
ends, its lifetime, and the rules for call order, open documents and threads."""

from __future__ import annotations

import gc
import io
import os
import re
import stat
import subprocess
import sys
import threading
from pathlib import Path
from typing import Callable, List, Union

import pytest

import kworendermgmt as kwo

from conftest import BLANK_PAGE, document


def _three_values(doc: kwo.Document) -> None:
    doc.value(400, 800, "48,250")
    doc.rect(100, 200, 500, 600, line_width=10)
    doc.arrow(100, 200, 300, kwo.ARROW_RIGHT)


EXPECTED_ELEMENTS = (
    b"TEXT\n.X 158\n.Y 376\n.H 8\n.B 0\n.A 0\n.N 0001\n.S 10CN\n.E 48\x0f250\n"
    b"BOX\n.X 83\n.Y 202\n.W 100\n.H 100\n.S 0\n.T 1\n.N 0002\n"
    b"ARROW\n.X 83\n.Y 229\n.T 0\n.O R\n.N 0003\n"
)
END = b"ASCIIDATAAPPR\nEND\n"


class _Recorder(io.RawIOBase):
    """A binary file that records what each write got, to see when the bytes arrive."""

    def __init__(self) -> None:
        self.writes: List[bytes] = []

    def writable(self) -> bool:
        return True

    def write(self, data: object) -> int:
        assert isinstance(data, (bytes, bytearray, memoryview))
        self.writes.append(bytes(data))
        return len(self.writes[-1])

    def taken(self) -> bytes:
        return b"".join(self.writes)


# Targets ---------------------------------------------------------------------------------


def _write(target: object, blank_form: Path) -> None:
    kwo.set_field_number(0)
    with kwo.Document(target, title="T", language="EN") as doc:  # type: ignore[arg-type]
        doc.page(blank_form, "BLANK")
        _three_values(doc)


def _to_str_path(tmp_path: Path, blank_form: Path) -> bytes:
    _write(str(tmp_path / "form.txt"), blank_form)
    return (tmp_path / "form.txt").read_bytes()


def _to_path_object(tmp_path: Path, blank_form: Path) -> bytes:
    _write(tmp_path / "form.txt", blank_form)
    return (tmp_path / "form.txt").read_bytes()


def _to_bytes_io(tmp_path: Path, blank_form: Path) -> bytes:
    target = io.BytesIO()
    _write(target, blank_form)
    return target.getvalue()


def _to_open_file(tmp_path: Path, blank_form: Path) -> bytes:
    path = tmp_path / "form.txt"
    with open(path, "wb") as file:
        file.write(b"kept\n")
        _write(file, blank_form)
    data = path.read_bytes()
    assert data.startswith(b"kept\n")
    return data[len(b"kept\n") :]


def _to_standard_output(tmp_path: Path, blank_form: Path) -> bytes:
    program = (
        "import sys, kworendermgmt as kwo\n"
        "kwo.set_field_number(0)\n"
        "with kwo.Document(sys.stdout.buffer, title='T', language='EN') as doc:\n"
        "    doc.page(sys.argv[1], 'BLANK')\n"
        "    doc.value(400, 800, '48,250')\n"
        "    doc.rect(100, 200, 500, 600, line_width=10)\n"
        "    doc.arrow(100, 200, 300, kwo.ARROW_RIGHT)\n"
    )
    done = subprocess.run([sys.executable, "-c", program, str(blank_form)],
                          capture_output=True, check=True)
    return done.stdout


@pytest.mark.parametrize(
    "write",
    [_to_str_path, _to_path_object, _to_bytes_io, _to_open_file, _to_standard_output],
    ids=["str path", "Path", "BytesIO", "open file", "stdout.buffer"],
)
def test_every_target_gets_the_same_document(
    write: Callable[[Path, Path], bytes], tmp_path: Path, blank_form: Path
) -> None:
    data = write(tmp_path, blank_form)
    assert data.startswith(b"FORMINFORMATION\n.S T\n.L EN\n")
    assert data.endswith(b".P 1\n" + BLANK_PAGE + EXPECTED_ELEMENTS + END)


def test_a_file_object_gets_the_bytes_in_pieces_and_whole_at_page_flush_and_end(
    blank_form: Path,
) -> None:
    recorder = _Recorder()
    kwo.set_field_number(0)
    with kwo.Document(recorder, pages=2) as doc:
        # The header waits for the first page, which could name the target as its form file.
        assert recorder.writes == []
        doc.page(blank_form, "BLANK")
        assert recorder.taken().startswith(b"FORMINFORMATION\n")
        assert recorder.taken().endswith(BLANK_PAGE)
        written = len(recorder.writes)
        doc.value(400, 800, "48,250")
        assert len(recorder.writes) == written  # held back
        doc.flush()
        assert recorder.taken().endswith(b".E 48\x0f250\n")
        # Many calls reach the file in pieces of a few KiB, each of whole elements.
        written = len(recorder.writes)
        for _ in range(1000):
            doc.arrow(100, 200, 300, kwo.ARROW_RIGHT)
        pieces = recorder.writes[written:]
        assert len(pieces) >= 5
        assert all(piece.startswith(b"ARROW\n") and piece.endswith(b"\n") for piece in pieces)
        assert all(1024 <= len(piece) <= 8192 for piece in pieces)
        doc.page(blank_form, "BLANK")
        assert recorder.taken().count(b"ARROW\n") == 1000
    assert recorder.taken().endswith(BLANK_PAGE.replace(b"01", b"02") + END)


def test_a_crash_after_flush_keeps_what_was_flushed(tmp_path: Path, blank_form: Path) -> None:
    path = tmp_path / "form.txt"
    program = (
        "import os, signal, sys, kworendermgmt as kwo\n"
        "file = open(sys.argv[1], 'wb')\n"
        "doc = kwo.Document(file)\n"
        "doc.page(sys.argv[2], 'BLANK')\n"
        "doc.value(400, 800, 'flushed')\n"
        "doc.flush()\n"
        "doc.value(400, 800, 'lost')\n"
        "os.kill(os.getpid(), signal.SIGKILL)\n"
    )
    done = subprocess.run([sys.executable, "-c", program, str(path), str(blank_form)],
                          capture_output=True, check=False)
    assert done.returncode == -9, done.stderr
    data = path.read_bytes()
    assert BLANK_PAGE in data and data.endswith(b".E flushed\n")


def test_a_path_target_appears_only_when_the_document_ends(
    tmp_path: Path, blank_form: Path
) -> None:
    path = tmp_path / "form.txt"
    path.write_bytes(b"old\n")
    os.chmod(path, 0o640)
    with kwo.Document(path) as doc:
        doc.page(blank_form, "BLANK")
        doc.value(400, 800, "1")
        doc.flush()
        assert path.read_bytes() == b"old\n"
        # The document is written beside the path, in the same folder.
        assert len(list(tmp_path.iterdir())) == 2
    assert path.read_bytes().endswith(b".E 1\n" + END)
    assert stat.S_IMODE(path.stat().st_mode) == 0o640
    assert [entry.name for entry in tmp_path.iterdir()] == ["form.txt"]


def test_a_symlink_target_has_its_file_replaced(tmp_path: Path) -> None:
    real = tmp_path / "real.txt"
    real.write_bytes(b"old\n")
    link = tmp_path / "link.txt"
    link.symlink_to(real)
    with kwo.Document(link, pages=0):
        pass
    assert link.is_symlink()
    assert real.read_bytes().endswith(END)


def test_errors_about_a_path_name_the_callers_path(tmp_path: Path, blank_form: Path) -> None:
    missing = tmp_path / "missing" / "form.txt"
    with pytest.raises(FileNotFoundError) as opening:
        kwo.Document(missing)
    assert opening.value.filename == str(missing)
    # The path turns into a folder before the end: the rename fails.
    path = tmp_path / "form.txt"
    doc = kwo.Document(path)
    doc.page(blank_form, "BLANK")
    path.mkdir()
    (path / "inside").write_bytes(b"")
    with pytest.raises(OSError) as ending:
        doc.end()
    assert ending.value.filename == str(path)
    assert ".tmp" not in str(ending.value)
    assert sorted(entry.name for entry in tmp_path.iterdir()) == ["form.txt"]


# Ending ----------------------------------------------------------------------------------


class _Stop(Exception):
    pass


@pytest.mark.parametrize("existing", [None, b"old\n"], ids=["new path", "existing path"])
def test_an_exception_inside_with_leaves_a_path_as_it_was(
    tmp_path: Path, blank_form: Path, existing: Union[bytes, None]
) -> None:
    path = tmp_path / "form.txt"
    if existing is not None:
        path.write_bytes(existing)
    with pytest.raises(_Stop):
        with kwo.Document(path) as doc:
            doc.page(blank_form, "BLANK")
            doc.value(400, 800, "1")
            raise _Stop()
    if existing is None:
        assert not path.exists()
    else:
        assert path.read_bytes() == existing
    assert len(list(tmp_path.iterdir())) == (0 if existing is None else 1)


def test_an_exception_inside_with_gives_a_file_object_every_call_but_no_end(
    blank_form: Path,
) -> None:
    target = io.BytesIO()
    with pytest.raises(_Stop):
        with kwo.Document(target) as doc:
            doc.page(blank_form, "BLANK")
            doc.value(400, 800, "1")
            raise _Stop()
    assert target.getvalue().endswith(b".E 1\n")
    assert b"END" not in target.getvalue()


def test_close_ends_without_the_end_and_end_writes_it(tmp_path: Path, blank_form: Path) -> None:
    closed, ended = tmp_path / "closed.txt", io.BytesIO()
    doc = kwo.Document(closed)
    doc.page(blank_form, "BLANK")
    doc.close()
    assert doc.ended and not closed.exists()
    doc.close()  # a second close does nothing
    doc = kwo.Document(ended, pages=0)
    doc.end()
    assert doc.ended and ended.getvalue().endswith(END)


def test_leaving_with_pages_missing_raises_and_leaves_a_path_as_it_was(
    tmp_path: Path, blank_form: Path
) -> None:
    path = tmp_path / "form.txt"
    path.write_bytes(b"old\n")
    with pytest.raises(ValueError, match="opened with pages=2 and 1 was written"):
        with kwo.Document(path, pages=2) as doc:
            doc.page(blank_form, "BLANK")
    assert doc.ended
    assert path.read_bytes() == b"old\n"
    assert [entry.name for entry in tmp_path.iterdir()] == ["form.txt"]


_ELEMENT_CALLS: List[Callable[[kwo.Document], None]] = [
    lambda doc: doc.value(400, 800, "1"),
    lambda doc: doc.rect(100, 200, 500, 600, line_width=10),
    lambda doc: doc.arrow(100, 200, 300, kwo.ARROW_RIGHT),
    lambda doc: doc.rich_text(1000, 2000, kwo.RichText().text("x")),
]
_ELEMENT_NAMES = ["value", "rect", "arrow", "rich_text"]


@pytest.mark.parametrize("call", _ELEMENT_CALLS, ids=_ELEMENT_NAMES)
def test_an_element_before_the_first_page_is_refused(
    call: Callable[[kwo.Document], None], blank_form: Path
) -> None:
    target = io.BytesIO()
    kwo.set_field_number(0)
    with kwo.Document(target) as doc:
        with pytest.raises(ValueError, match=r"an element comes before the first page\(\)"):
            call(doc)
        doc.page(blank_form, "BLANK")
        call(doc)
    assert b"\n.N 0001\n" in target.getvalue()  # the refused call took no number


# Lifetime, open documents, pages ---------------------------------------------------------


def _leftovers(folder: Path) -> List[str]:
    return sorted(entry.name for entry in folder.iterdir())


def test_a_dropped_document_is_closed_and_the_next_one_opens(
    tmp_path: Path, blank_form: Path
) -> None:
    target = io.BytesIO()
    doc = kwo.Document(target)
    doc.page(blank_form, "BLANK")
    doc.value(400, 800, "1")
    del doc
    assert target.getvalue().endswith(b".E 1\n")  # every call, no end
    doc = kwo.Document(tmp_path / "form.txt")
    doc.page(blank_form, "BLANK")
    del doc
    assert _leftovers(tmp_path) == []
    with kwo.Document(io.BytesIO(), pages=0):
        pass


def test_documents_left_to_the_collector_leave_nothing_behind(
    tmp_path: Path, blank_form: Path
) -> None:
    class Holder:
        pass

    for index in range(10_000):
        doc = kwo.Document(tmp_path / "form.txt")
        doc.page(blank_form, "BLANK")
        if index % 1000 == 0:
            # A document in a reference cycle outlives its last name until the collector
            # runs: the next Document runs it.
            holder = Holder()
            holder.doc = doc  # type: ignore[attr-defined]
            holder.me = holder  # type: ignore[attr-defined]
            del holder
        del doc
    gc.collect()
    assert _leftovers(tmp_path) == []


def test_a_second_open_document_is_refused_until_the_first_ends(blank_form: Path) -> None:
    first_target = io.BytesIO()
    with kwo.Document(first_target) as first:
        second_target = io.BytesIO()
        with pytest.raises(RuntimeError, match="another Document is open"):
            kwo.Document(second_target)
        assert second_target.getvalue() == b""
        first.page(blank_form, "BLANK")
    with kwo.Document(io.BytesIO(), pages=0):
        pass


@pytest.mark.parametrize(
    "call",
    _ELEMENT_CALLS + [
        lambda doc: doc.page("tax_return.vxo", "RETURN"),
        lambda doc: doc.flush(),
        lambda doc: doc.end(),
    ],
    ids=_ELEMENT_NAMES + ["page", "flush", "end"],
)
def test_a_call_on_an_ended_document_is_refused(call: Callable[[kwo.Document], None]) -> None:
    target = io.BytesIO()
    with kwo.Document(target, pages=0) as doc:
        pass
    ended = target.getvalue()
    with pytest.raises(ValueError, match="ended"):
        call(doc)
    assert target.getvalue() == ended


def test_pages_are_numbered_on_and_no_more_than_declared(form_file: Path) -> None:
    target = io.BytesIO()
    with kwo.Document(target, pages=2) as doc:
        doc.page(form_file, "RETURN")
        doc.page(form_file, "SCHEDULE", number=7)
        written = target.getvalue()
        with pytest.raises(ValueError, match="pages=2"):
            doc.page(form_file, "RETURN")
        assert target.getvalue() == written
    pages = re.findall(rb"PAGE\n\.P (\d+)\n", target.getvalue())
    assert pages == [b"01", b"07"]


def test_a_page_leaves_the_field_number_alone(form_file: Path) -> None:
    def body(doc: kwo.Document) -> None:
        kwo.set_field_number(41)
        doc.page(form_file, "SCHEDULE")
        doc.value(400, 800, "x")

    numbers = re.findall(rb"\n\.N (\d{4,})\n", document(body))
    # The schedule's eight elements carry 0042 to 0049, the value after them 0050.
    assert numbers[0] == b"0042" and numbers[-1] == b"0050"


# Threads ---------------------------------------------------------------------------------


def test_calls_from_several_threads_do_not_interleave(blank_form: Path) -> None:
    def body(doc: kwo.Document) -> None:
        doc.page(blank_form, "BLANK")

        def write() -> None:
            for _ in range(200):
                doc.value(400, 800, "x")

        threads = [threading.Thread(target=write) for _ in range(4)]
        # Switching threads as often as the interpreter can makes an unlocked call overlap.
        interval = sys.getswitchinterval()
        sys.setswitchinterval(1e-6)
        try:
            for thread in threads:
                thread.start()
            for thread in threads:
                thread.join()
        finally:
            sys.setswitchinterval(interval)

    data = document(body)
    numbers = re.findall(rb"\n\.N (\d{4,})\n", data)
    assert numbers == [b"%04d" % n for n in range(1, 801)]
    assert data.count(b"TEXT\n.X 158\n.Y 376\n.H 8\n.B 0\n.A 0\n.N ") == 800


# Failing streams -------------------------------------------------------------------------


class _FullDisk(io.RawIOBase):
    """A binary file whose writes fail after the first `room` bytes, as a full disk's do."""

    def __init__(self, room: int) -> None:
        self.room = room

    def writable(self) -> bool:
        return True

    def write(self, data: object) -> int:
        assert isinstance(data, (bytes, bytearray, memoryview))
        if len(data) > self.room:
            raise OSError(28, "No space left on device")
        self.room -= len(data)
        return len(data)


@pytest.mark.parametrize("room", [0, 400], ids=["at the header", "at an element"])
def test_a_failing_file_object_raises_oserror(room: int, blank_form: Path) -> None:
    with pytest.raises(OSError, match="No space left"):
        with kwo.Document(_FullDisk(room)) as doc:
            doc.page(blank_form, "BLANK")
            for _ in range(10):
                doc.value(400, 800, "48,250")
    with kwo.Document(io.BytesIO(), pages=0):
        pass  # the failed document is not left open


@pytest.mark.skipif(not os.path.exists("/dev/full"), reason="no /dev/full")
def test_a_device_that_fails_raises_oserror(blank_form: Path) -> None:
    with pytest.raises(OSError, match="No space left on device"):
        with kwo.Document("/dev/full") as doc:
            doc.page(blank_form, "BLANK")
    with kwo.Document(io.BytesIO(), pages=0):
        pass


class _CountlessWriter:
    """A file-like object whose write returns nothing, as many simple writers do."""

    def __init__(self) -> None:
        self.data = b""

    def write(self, data: bytes) -> None:
        self.data += bytes(data)


class _WouldBlock(io.RawIOBase):
    """A non-blocking raw file: takes `room` bytes, then returns None (it would block), or
    0 once full when `zero` is set."""

    def __init__(self, room: int, zero: bool = False) -> None:
        self.room, self.zero = room, zero

    def writable(self) -> bool:
        return True

    def write(self, data: object) -> Union[int, None]:
        assert isinstance(data, (bytes, bytearray, memoryview))
        if self.room == 0:
            return 0 if self.zero else None
        taken = min(self.room, len(data))
        self.room -= taken
        return taken


def test_a_writer_without_a_count_gets_the_whole_document(blank_form: Path) -> None:
    writer = _CountlessWriter()
    _write(writer, blank_form)
    assert writer.data.endswith(BLANK_PAGE + EXPECTED_ELEMENTS + END)


@pytest.mark.parametrize(
    "zero, error, message",
    [(False, BlockingIOError, "would block; 100 bytes of the document got through"),
     (True, OSError, "took no bytes; 100 bytes of the document got through")],
    ids=["None", "0"],
)
def test_a_raw_file_that_takes_no_more_fails_the_document(
    blank_form: Path, zero: bool, error: type, message: str
) -> None:
    with pytest.raises(error, match=message):
        with kwo.Document(_WouldBlock(100, zero)) as doc:
            doc.page(blank_form, "BLANK")
    with kwo.Document(io.BytesIO(), pages=0):
        pass  # the failed document is not left open


def test_a_forked_child_leaves_the_parents_document_alone(
    tmp_path: Path, blank_form: Path
) -> None:
    path = tmp_path / "form.txt"
    program = (
        "import os, sys, kworendermgmt as kwo\n"
        "doc = kwo.Document(sys.argv[1])\n"
        "doc.page(sys.argv[2], 'BLANK')\n"
        "child = os.fork()\n"
        "if child == 0:\n"
        "    sys.exit(0)  # a normal exit, which collects the child's copy of the document\n"
        "os.waitpid(child, 0)\n"
        "doc.end()\n"
    )
    subprocess.run([sys.executable, "-c", program, str(path), str(blank_form)], check=True)
    assert path.read_bytes().endswith(BLANK_PAGE + END)
    assert _leftovers(tmp_path) == ["form.txt"]
