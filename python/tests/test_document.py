"""A document's target (a path or a binary file object), how it ends, and the rules for open
documents and threads."""

from __future__ import annotations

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

from conftest import document


def _three_values(doc: kwo.Document) -> None:
    doc.value(400, 800, "48,250")
    doc.rect(100, 200, 500, 600, line_width=10)
    doc.arrow(100, 200, 300, kwo.ARROW_RIGHT)


EXPECTED_ELEMENTS = (
    b"TEXT\n.X 158\n.Y 376\n.H 8\n.B 0\n.A 0\n.N 0001\n.S 10CN\n.E 48\x0f250\n"
    b"BOX\n.X 83\n.Y 202\n.W 100\n.H 100\n.S 0\n.T 1\n.N 0002\n"
    b"ARROW\n.X 83\n.Y 229\n.T 0\n.O R\n.N 0003\n"
)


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


# Targets ---------------------------------------------------------------------------------


def _to_str_path(tmp_path: Path) -> bytes:
    path = tmp_path / "form.txt"
    kwo.set_field_number(0)
    with kwo.Document(str(path), title="T", language="EN") as doc:
        _three_values(doc)
    return path.read_bytes()


def _to_path_object(tmp_path: Path) -> bytes:
    path = tmp_path / "form.txt"
    kwo.set_field_number(0)
    with kwo.Document(path, title="T", language="EN") as doc:
        _three_values(doc)
    return path.read_bytes()


def _to_bytes_io(tmp_path: Path) -> bytes:
    return document(_three_values, title="T", language="EN")


def _to_open_file(tmp_path: Path) -> bytes:
    path = tmp_path / "form.txt"
    with open(path, "wb") as file:
        file.write(b"kept\n")
        kwo.set_field_number(0)
        with kwo.Document(file, title="T", language="EN") as doc:
            _three_values(doc)
    data = path.read_bytes()
    assert data.startswith(b"kept\n")
    return data[len(b"kept\n") :]


def _to_standard_output(tmp_path: Path) -> bytes:
    program = (
        "import sys, kworendermgmt as kwo\n"
        "kwo.set_field_number(0)\n"
        "with kwo.Document(sys.stdout.buffer, title='T', language='EN') as doc:\n"
        "    doc.value(400, 800, '48,250')\n"
        "    doc.rect(100, 200, 500, 600, line_width=10)\n"
        "    doc.arrow(100, 200, 300, kwo.ARROW_RIGHT)\n"
    )
    done = subprocess.run([sys.executable, "-c", program], capture_output=True, check=True)
    return done.stdout


@pytest.mark.parametrize(
    "write",
    [_to_str_path, _to_path_object, _to_bytes_io, _to_open_file, _to_standard_output],
    ids=["str path", "Path", "BytesIO", "open file", "stdout.buffer"],
)
def test_every_target_gets_the_same_document(
    write: Callable[[Path], bytes], tmp_path: Path
) -> None:
    data = write(tmp_path)
    assert data.startswith(b"FORMINFORMATION\n.S T\n.L EN\n")
    assert data.endswith(b".P 1\n" + EXPECTED_ELEMENTS + b"ASCIIDATAAPPR\nEND\n")


def test_a_file_object_gets_each_calls_bytes_before_the_call_returns() -> None:
    recorder = _Recorder()
    kwo.set_field_number(0)
    with kwo.Document(recorder) as doc:
        header = len(recorder.writes)
        doc.value(400, 800, "48,250")
        assert b"".join(recorder.writes[header:]).startswith(b"TEXT\n")
        written = len(recorder.writes)
        doc.arrow(100, 200, 300, kwo.ARROW_RIGHT)
        assert b"".join(recorder.writes[written:]).startswith(b"ARROW\n")
    assert b"".join(recorder.writes).endswith(b"END\n")


def test_a_path_target_appears_only_when_the_document_ends(tmp_path: Path) -> None:
    path = tmp_path / "form.txt"
    path.write_bytes(b"old\n")
    os.chmod(path, 0o640)
    with kwo.Document(path) as doc:
        doc.value(400, 800, "1")
        assert path.read_bytes() == b"old\n"
        # The document is written beside the path, in the same folder.
        assert len(list(tmp_path.iterdir())) == 2
    assert path.read_bytes().endswith(b"END\n")
    assert stat.S_IMODE(path.stat().st_mode) == 0o640
    assert [entry.name for entry in tmp_path.iterdir()] == ["form.txt"]


def test_a_symlink_target_has_its_file_replaced(tmp_path: Path) -> None:
    real = tmp_path / "real.txt"
    real.write_bytes(b"old\n")
    link = tmp_path / "link.txt"
    link.symlink_to(real)
    with kwo.Document(link):
        pass
    assert link.is_symlink()
    assert real.read_bytes().endswith(b"END\n")


# Ending by an exception ------------------------------------------------------------------


class _Stop(Exception):
    pass


@pytest.mark.parametrize("existing", [None, b"old\n"], ids=["new path", "existing path"])
def test_an_exception_inside_with_leaves_a_path_as_it_was(
    tmp_path: Path, existing: Union[bytes, None]
) -> None:
    path = tmp_path / "form.txt"
    if existing is not None:
        path.write_bytes(existing)
    with pytest.raises(_Stop):
        with kwo.Document(path) as doc:
            doc.value(400, 800, "1")
            raise _Stop()
    if existing is None:
        assert not path.exists()
    else:
        assert path.read_bytes() == existing
    assert len(list(tmp_path.iterdir())) == (0 if existing is None else 1)


def test_an_exception_inside_with_writes_no_end_to_a_file_object() -> None:
    target = io.BytesIO()
    with pytest.raises(_Stop):
        with kwo.Document(target) as doc:
            doc.value(400, 800, "1")
            raise _Stop()
    assert target.getvalue().endswith(b".E 1\n")
    assert b"END" not in target.getvalue()


# One open document, ended documents, pages -----------------------------------------------


def test_a_second_open_document_is_refused_until_the_first_ends() -> None:
    first_target = io.BytesIO()
    with kwo.Document(first_target) as first:
        second_target = io.BytesIO()
        with pytest.raises(RuntimeError, match="another Document is open"):
            kwo.Document(second_target)
        assert second_target.getvalue() == b""
        first.value(400, 800, "1")
    with kwo.Document(io.BytesIO()):
        pass


def test_a_discarded_document_frees_its_place() -> None:
    doc = kwo.Document(io.BytesIO())
    doc.discard()
    assert doc.ended
    with kwo.Document(io.BytesIO()):
        pass


@pytest.mark.parametrize(
    "call",
    [
        lambda doc: doc.value(400, 800, "1"),
        lambda doc: doc.rect(100, 200, 500, 600, line_width=10),
        lambda doc: doc.arrow(100, 200, 300, kwo.ARROW_RIGHT),
        lambda doc: doc.rich_text(1000, 2000, kwo.RichText().text("x")),
        lambda doc: doc.page("tax_return.vxo", "RETURN"),
        lambda doc: doc.end(),
    ],
    ids=["value", "rect", "arrow", "rich_text", "page", "end"],
)
def test_a_call_on_an_ended_document_is_refused(call: Callable[[kwo.Document], None]) -> None:
    target = io.BytesIO()
    with kwo.Document(target) as doc:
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


def test_calls_from_several_threads_do_not_interleave() -> None:
    def body(doc: kwo.Document) -> None:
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
def test_a_failing_file_object_raises_oserror(room: int) -> None:
    with pytest.raises(OSError, match="No space left"):
        with kwo.Document(_FullDisk(room)) as doc:
            for _ in range(10):
                doc.value(400, 800, "48,250")
    with kwo.Document(io.BytesIO()):
        pass  # the failed document is not left open


@pytest.mark.skipif(not os.path.exists("/dev/full"), reason="no /dev/full")
def test_a_device_that_fails_raises_oserror() -> None:
    with pytest.raises(OSError):
        kwo.Document("/dev/full")
    with kwo.Document(io.BytesIO()):
        pass
