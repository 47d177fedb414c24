"""Text that a reader of the document would get back otherwise is refused, in each mode and
wherever it lands: the characters refused are exactly those that the host guide's reader
(its read_back recipe) does not get back, and strict=False turns the refusal into a
UnicodeWarning."""

from __future__ import annotations

import io
import re
import warnings
from pathlib import Path
from types import ModuleType
from typing import Any, Callable, List, Optional, Tuple

import pytest

import kworendermgmt as kwo

# Every character Windows-1252 has, but NUL (refused everywhere, as it ends the string).
CHARACTERS = [c for c in (bytes((b,)).decode("cp1252", "ignore") for b in range(1, 256)) if c]
MODES: List[Tuple[str, Optional[Tuple[str, str]]]] = [("plain", None), ("envelope", ("{1}", "{2}"))]
SEE = "; see the host guide's \"What cannot be told apart\""


@pytest.fixture(scope="module")
def reader(source_dir: Path) -> ModuleType:
    """The host guide's reader of documents, plain or in the envelope."""
    guide = (source_dir / "docs" / "host-guide.md").read_text(encoding="utf-8")
    code = re.search(r"<!-- example: read_back < envelope -->\n```python\n(.*?)\n```\n", guide,
                     re.DOTALL)
    assert code is not None
    module = ModuleType("read_back")
    exec(compile(code.group(1), "host-guide.md (read_back)", "exec"), module.__dict__)
    return module


def _open(envelope: Optional[Tuple[str, str]], strict: bool = True, **options: Any) -> Any:
    return kwo.Document(io.BytesIO(), envelope=envelope, strict=strict, **options)


@pytest.mark.parametrize("mode, envelope", MODES, ids=[mode for mode, _ in MODES])
def test_a_value_is_refused_when_it_would_read_back_otherwise(
    reader: ModuleType, blank_form: Path, mode: str, envelope: Optional[Tuple[str, str]]
) -> None:
    refused = set()
    with _open(envelope) as strict:
        strict.page(blank_form, "BLANK")
        for c in CHARACTERS:
            try:
                strict.value(400, 800, f"A{c}Z")
            except ValueError:
                refused.add(c)
    target = io.BytesIO()
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", UnicodeWarning)
        with kwo.Document(target, envelope=envelope, strict=False) as doc:
            doc.page(blank_form, "BLANK")
            for c in CHARACTERS:
                doc.value(400, 800, f"A{c}Z")
    texts = [p["E"] for keyword, p in reader.read_document(target.getvalue())[1]
             if keyword == "TEXT"]
    assert len(texts) == len(CHARACTERS)
    not_back = {c for c, runs in zip(CHARACTERS, texts) if runs != [(False, f"A{c}Z")]}
    # The toggle mark is the one character that reads back as what it stands for.
    assert texts[CHARACTERS.index("\x0e")] == [(False, "A"), (True, "Z")]
    assert refused == not_back - {"\x0e"}
    assert refused  # each mode has some


@pytest.mark.parametrize("mode, envelope", MODES, ids=[mode for mode, _ in MODES])
def test_a_header_string_or_guid_is_refused_when_it_would_read_back_otherwise(
    reader: ModuleType, mode: str, envelope: Optional[Tuple[str, str]]
) -> None:
    for c in CHARACTERS:
        given = f"A{c}Z"
        guids = None if envelope is None else (given, "{2}")
        try:
            _open(guids, title=given, pages=0).close()
            refused = False
        except ValueError:
            refused = True
        target = io.BytesIO()
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", UnicodeWarning)
            with kwo.Document(target, title=given, pages=0, envelope=guids, strict=False):
                pass
        read_guids, blocks = reader.read_document(target.getvalue())
        title = blocks[0][1]["S"]
        back = title == given and (read_guids is None or read_guids[0] == given)
        assert refused == (not back), repr(c)


_ENVELOPE = ("{1}", "{2}")


# Each a document's options and a call on its page, with the error it must raise.
_REFUSALS: List[Tuple[str, Any, Callable[[Any], object], str]] = [
    ("envelope š", _ENVELOPE, lambda d: d.value(0, 0, "Kašpar"),
     r"^text: 'š' \(position 2\) reads back as a toggle of bold in envelope mode"
     + re.escape(SEE)),
    ("envelope œ", _ENVELOPE, lambda d: d.value(0, 0, "Cœur"),
     r"^text: 'œ' \(position 1\) reads back as the sign '×' in envelope mode"),
    ("envelope ›", _ENVELOPE, lambda d: d.value(0, 0, "Jean‹›Luc"),
     r"^text: '›' \(position 5\) reads back as a comma in envelope mode"),
    ("envelope •", _ENVELOPE, lambda d: d.value(0, 0, "Ann•Lee"),
     r"^text: '•' \(position 3\) is dropped in envelope mode"),
    ("envelope bytes", _ENVELOPE, lambda d: d.value(0, 0, b"1\x96"),
     r"^text: the byte 0x96 \(position 1\) reads back as '-' in envelope mode"),
    ("plain 0x0F", None, lambda d: d.value(0, 0, "1\x0f5"),
     r"^text: '\\x0f' \(position 1\) reads back as a comma in plain mode"),
    ("plain line feed", None, lambda d: d.value(0, 0, "a\nb"),
     r"^text: '\\n' \(position 1\) reads back as a space in plain mode"),
    ("rich text", _ENVELOPE, lambda d: d.rich_text(0, 0, kwo.RichText().text("x").text("Kašpar")),
     r"^text \(block 2\): 'š' \(position 2\) reads back as a toggle of bold in envelope mode"),
    ("rich text bytes", _ENVELOPE, lambda d: d.rich_text(0, 0, b"\x0ca\x41\x0cKa\x9apar\x00"),
     r"^text \(block 1\): the byte 0x9A \(position 2\) reads back as a toggle of bold"),
    ("rich text plain", None, lambda d: d.rich_text(0, 0, kwo.RichText().text("1\x0f5")),
     r"^text \(block 1\): '\\x0f' \(position 1\) reads back as a comma in plain mode"),
]


@pytest.mark.parametrize(
    "envelope, call, message", [case[1:] for case in _REFUSALS], ids=[c[0] for c in _REFUSALS]
)
def test_the_refusal_names_the_character_its_position_and_what_it_reads_back_as(
    blank_form: Path, envelope: Any, call: Callable[[Any], object], message: str
) -> None:
    target = io.BytesIO()
    with kwo.Document(target, envelope=envelope) as doc:
        doc.page(blank_form, "BLANK")
        doc.flush()
        written = target.getvalue()
        with pytest.raises(ValueError, match=message):
            call(doc)
        doc.flush()
        assert target.getvalue() == written
    if envelope is not None:
        # The envelope's own marks read back as written in a plain document. (The control
        # bytes plain mode refuses, the envelope refuses too.)
        with kwo.Document(io.BytesIO()) as doc:
            doc.page(blank_form, "BLANK")
            call(doc)


def test_strict_false_warns_at_the_callers_line_and_writes_what_the_library_writes(
    blank_form: Path,
) -> None:
    target = io.BytesIO()
    with kwo.Document(target, envelope=_ENVELOPE, strict=False) as doc:
        doc.page(blank_form, "BLANK")
        with pytest.warns(UnicodeWarning, match="reads back as a toggle of bold") as caught:
            doc.value(0, 0, "Kašpar")
        with pytest.warns(UnicodeWarning, match=r"text \(block 1\)"):
            doc.rich_text(0, 0, kwo.RichText().text("Kašpar"))
        with pytest.raises(ValueError, match="NUL"):
            doc.value(0, 0, b"Ka\x9a\x00")  # a NUL is refused whatever strict says
    assert caught[0].filename == __file__
    assert target.getvalue().count(b".E Ka\x9apar\n") == 2
