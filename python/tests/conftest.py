"""What the package's tests share: where the build put the C programs they compare with, and
small helpers to run them and to read C string literals."""

from __future__ import annotations

import io
import os
import re
import subprocess
from pathlib import Path
from typing import Callable, Dict, List, Optional

import pytest

import kworendermgmt as kwo

# The C header's string macros that literals are built from.
_STRING_MACROS: Dict[str, bytes] = {
    "KWO_RT_FRAME_S": b"\x0c",
    "KWO_RT_END_S": b"\x00",
    "KWO_RT_TAB_S": b"\t",
}
_SIMPLE_ESCAPES = {"n": 10, "t": 9, "r": 13, "0": 0, "\\": 92, '"': 34, "'": 39}


def c_literal_bytes(source: str) -> bytes:
    """The bytes of a C string literal made of quoted pieces and the header's _S macros,
    with the final NUL the compiler adds."""
    data = bytearray()
    position = 0
    token = re.compile(r'\s+|"((?:[^"\\]|\\.)*)"|([A-Z_]+)')
    while position < len(source):
        match = token.match(source, position)
        if match is None:
            raise ValueError(f"not a string literal at {source[position:position + 20]!r}")
        position = match.end()
        if match.group(2):
            data += _STRING_MACROS[match.group(2)]
        elif match.group(1) is not None:
            piece = match.group(1)
            index = 0
            while index < len(piece):
                character = piece[index]
                if character != "\\":
                    data += character.encode("latin-1")
                    index += 1
                elif piece[index + 1] == "x":
                    digits = re.match(r"[0-9A-Fa-f]+", piece[index + 2 :])
                    assert digits is not None
                    data.append(int(digits.group(0), 16))
                    index += 2 + len(digits.group(0))
                else:
                    data.append(_SIMPLE_ESCAPES[piece[index + 1]])
                    index += 2
    return bytes(data) + b"\x00"


def _built(name: str) -> Path:
    value = os.environ.get(name)
    if not value:
        pytest.skip(f"{name} is not set: run these tests through CTest (./tests/run.sh)")
    return Path(value)


@pytest.fixture(scope="session")
def form_file() -> Path:
    """tax_return.vxo, the example form file the build makes."""
    return _built("KWO_FORM_FILE")


@pytest.fixture(scope="session")
def source_dir() -> Path:
    return _built("KWO_SOURCE_DIR")


@pytest.fixture(scope="session")
def kworender() -> Path:
    return _built("KWORENDER")


@pytest.fixture(scope="session")
def example_host() -> Path:
    return _built("KWO_EXAMPLE_HOST")


@pytest.fixture(scope="session")
def guide_programs() -> Path:
    return _built("KWO_GUIDE_PROGRAMS")


@pytest.fixture(scope="session")
def readme_programs() -> Path:
    return _built("KWO_README_PROGRAMS")


@pytest.fixture(scope="session")
def calls_c() -> Path:
    """The C host that makes the library calls read from its standard input."""
    return _built("KWO_CALLS_C")


@pytest.fixture
def work_dir(tmp_path: Path, form_file: Path) -> Path:
    """A folder of the test's own holding tax_return.vxo, for programs that read it by its
    plain name and write files beside it."""
    (tmp_path / "tax_return.vxo").symlink_to(form_file)
    return tmp_path


def record(
    type_: int, body: bytes = b"", *, revision: int = 0, length: Optional[int] = None
) -> bytes:
    """One form file record: its type, revision and length (the whole record's, unless
    given), then body."""
    size = 4 + len(body) if length is None else length
    return bytes((type_, revision)) + size.to_bytes(2, "little") + body


def form_file_bytes(forms: Dict[str, bytes]) -> bytes:
    """A form file holding each form, by name, with its record stream, in that order."""
    directory_end = 6 + 40 * len(forms)
    header = record(0, len(forms).to_bytes(2, "little"), revision=1)
    entries, streams = b"", b""
    for name, stream in forms.items():
        offset = directory_end + len(streams)
        entries += record(1, name.encode().ljust(32, b"\0") + offset.to_bytes(4, "little"),
                          revision=1)
        streams += stream
    return header + entries + streams


END_OF_FORM = record(4)
# What page() of the blank form writes: a PAGE block and no element.
BLANK_PAGE = b"PAGE\n.P 01\n.O 0\n.M 0\n.F L\n.2 0\n"


@pytest.fixture(scope="session")
def blank_form(tmp_path_factory: pytest.TempPathFactory) -> Path:
    """A form file whose one form, BLANK, holds no element: its page is a PAGE block."""
    path = tmp_path_factory.mktemp("forms") / "blank.vxo"
    path.write_bytes(form_file_bytes({"BLANK": END_OF_FORM}))
    return path


def run(command: List[str], cwd: Optional[Path] = None, stdin: bytes = b"") -> bytes:
    """A program's standard output; it must exit 0."""
    done = subprocess.run(command, cwd=cwd, input=stdin, capture_output=True, check=False)
    assert done.returncode == 0, (command, done.stderr.decode(errors="replace"))
    return done.stdout


def document(body: Callable[[kwo.Document], None], **options: object) -> bytes:
    """The bytes of a document to io.BytesIO whose pages and elements body writes."""
    target = io.BytesIO()
    kwo.set_field_number(0)
    with kwo.Document(target, **options) as doc:  # type: ignore[arg-type]
        body(doc)
    return target.getvalue()


def on_blank_page(blank_form: Path, body: Callable[[kwo.Document], None],
                  **options: object) -> bytes:
    """The bytes of a one-page document whose elements body writes on the blank form's
    page, without that page's PAGE block: what a C host writes with the same element calls
    and no page."""
    def write(doc: kwo.Document) -> None:
        doc.page(blank_form, "BLANK")
        body(doc)

    written = document(write, **options)
    assert written.count(BLANK_PAGE) == 1
    return written.replace(BLANK_PAGE, b"")
