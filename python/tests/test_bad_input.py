"""Bad input gets a clear error before the library is called: nothing is written and no field
number is taken, so the next element carries the number it would have had."""

from __future__ import annotations

import io
import os
import re
import subprocess
from pathlib import Path
from typing import Any, Callable, Type

import pytest

import kworendermgmt as kwo

# The document is Any here: the calls pass what the annotations forbid, on purpose.
_CASES: list[tuple[str, Callable[[Any, Path], Any], Type[Exception], str]] = [
    # Wrong types.
    ("x None", lambda d, p: d.value(None, 800, "1"), TypeError, "x must be an int"),
    ("x str", lambda d, p: d.value("400", 800, "1"), TypeError, "x must be an int, not str"),
    ("x float", lambda d, p: d.arrow(1.5, 0, 0, 0), TypeError, "x must be an int"),
    ("y bool", lambda d, p: d.value(400, True, "1"), TypeError, "y must be an int, not bool"),
    ("text None", lambda d, p: d.value(400, 800, None), TypeError, "text must be a str or bytes"),
    ("text int", lambda d, p: d.value(400, 800, 12), TypeError, "text must be a str or bytes"),
    ("rich text str", lambda d, p: d.rich_text(0, 0, "Total"), TypeError, "RichText or bytes"),
    ("form_file None", lambda d, p: d.page(None, "RETURN"), TypeError, "form_file must be"),
    ("form_name None", lambda d, p: d.page(p, None), TypeError, "form_name must be"),
    # 16-bit values beyond 16 bits: the library would read 2**40 as 0.
    ("x 2**40", lambda d, p: d.value(2**40, 800, "1"), ValueError, "x must be from -32768 to 32767"),
    ("x 32768", lambda d, p: d.value(32768, 800, "1"), ValueError, "not 32768"),
    ("y -32769", lambda d, p: d.value(400, -32769, "1"), ValueError, "y must be from"),
    ("x1 40000", lambda d, p: d.rect(40000, 0, 0, 0, line_width=10), ValueError, "x1 must be"),
    ("y2 -40000", lambda d, p: d.rect(0, 0, 0, -40000, line_width=10), ValueError, "y2 must be"),
    ("line_width", lambda d, p: d.rect(0, 0, 9, 9, line_width=2**16), ValueError, "line_width"),
    ("fill", lambda d, p: d.rect(0, 0, 9, 9, line_width=1, fill=2**16), ValueError, "fill must"),
    ("arrow y1", lambda d, p: d.arrow(0, 2**20, 0, 0), ValueError, "y1 must be from"),
    ("font", lambda d, p: d.rich_text(0, 0, b"", font=2**15), ValueError, "font must be"),
    ("size", lambda d, p: d.rich_text(0, 0, b"", size=-2**15 - 1), ValueError, "size must be"),
    ("size_switch", lambda d, p: d.rich_text(0, 0, b"", size_switch=2**31), ValueError, "size_switch"),
    # Colours, kinds, directions, variants.
    ("colour 2**24", lambda d, p: d.rect(0, 0, 9, 9, line_width=1, colour=2**24), ValueError,
     "colour must be from 0 to 16777215"),
    ("colour -1", lambda d, p: d.rect(0, 0, 9, 9, line_width=1, colour=-1), ValueError, "colour"),
    ("direction 4", lambda d, p: d.arrow(0, 0, 0, 4), ValueError, "direction must be one of"),
    ("direction -1", lambda d, p: d.arrow(0, 0, 0, -1), ValueError, r"ARROW_UP \(3\), not -1"),
    ("kind 5", lambda d, p: d.value(0, 0, "1", kind=5), ValueError, "kind must be one of"),
    ("variant -1", lambda d, p: d.value(0, 0, "1", variant=-1), ValueError, "variant must be"),
    ("variant 2**32", lambda d, p: d.value(0, 0, "1", variant=2**32), ValueError, "variant"),
    # Text the library cannot take as it is.
    ("no Windows-1252 form", lambda d, p: d.value(0, 0, "Łódź"), ValueError,
     r"text: the character 'Ł' \(U\+0141\) at position 0 has no Windows-1252 form"),
    ("later in the text", lambda d, p: d.value(0, 0, "Total €5 → 6"), ValueError,
     "'→' \\(U\\+2192\\) at position 9"),
    ("undefined byte", lambda d, p: d.value(0, 0, "a\x81"), ValueError, "position 1"),
    ("NUL", lambda d, p: d.value(0, 0, "48\x00250"), ValueError, "text: the NUL at position 2"),
    ("NUL in bytes", lambda d, p: d.value(0, 0, b"48\x00"), ValueError, "NUL at position 2"),
    ("form name", lambda d, p: d.page(p, "RETURN\x00"), ValueError, "form_name: the NUL"),
    ("form name letter", lambda d, p: d.page(p, "Łód"), ValueError, "form_name: the character"),
    ("path NUL", lambda d, p: d.page("tax\x00.vxo", "RETURN"), ValueError, "form_file: the NUL"),
    ("open rich text", lambda d, p: d.rich_text(0, 0, kwo.RichText().code("a", 0x40)),
     ValueError, "codes but no text"),
    # Rich text bytes the library would read otherwise than written: nothing, or a part.
    ("no block", lambda d, p: d.rich_text(0, 0, b"Total"), ValueError,
     r"text: rich text starts with a block's 0x0C, not b'T'"),
    ("empty", lambda d, p: d.rich_text(0, 0, b""), ValueError, "starts with a block"),
    ("codes cut short", lambda d, p: d.rich_text(0, 0, b"\x0ca\x40l"), ValueError,
     "the codes of the block at byte 0 are cut short"),
    ("stops cut short", lambda d, p: d.rich_text(0, 0, b"\x0cs\x02\x01\x00\x0c\x0cx\x00"),
     ValueError, "cut short"),
    ("no terminator", lambda d, p: d.rich_text(0, 0, b"\x0c\x0cab\x00\x0ca\x41\x0cTotal"),
     ValueError, "the block at byte 5 has no terminating NUL"),
    ("after the last block", lambda d, p: d.rich_text(0, 0, b"\x0c\x0cab\x00x"), ValueError,
     "byte 5 follows the last block's end but starts no block"),
    # Form files.
    ("no form file", lambda d, p: d.page(p.parent / "missing.vxo", "NOTHERE"),
     FileNotFoundError, "no form file"),
    ("misspelt form name", lambda d, p: d.page(p, "RETRUN"), kwo.FormFileError,
     r'tax_return.vxo: no form named "RETRUN" \(the file holds RETURN, SCHEDULE\)$'),
    ("unprintable form name", lambda d, p: d.page(p, b"RE\tTURN\x9a"), kwo.FormFileError,
     r'no form named "RE\\tTURN\\x9A"'),
    ("page number", lambda d, p: d.page(p, "RETURN", number=2**31), ValueError, "number"),
]


@pytest.mark.parametrize(
    "call, error, message",
    [case[1:] for case in _CASES],
    ids=[case[0] for case in _CASES],
)
def test_bad_input_writes_nothing_and_takes_no_number(
    form_file: Path, blank_form: Path, call: Callable[[Any, Path], Any],
    error: Type[Exception], message: str,
) -> None:
    target = io.BytesIO()
    kwo.set_field_number(0)
    with kwo.Document(target, pages=2) as doc:
        doc.page(blank_form, "BLANK")
        doc.value(400, 800, "first")
        doc.flush()
        before = target.getvalue()
        with pytest.raises(error, match=message):
            call(doc, form_file)
        doc.flush()
        assert target.getvalue() == before
        doc.value(400, 800, "next")
        doc.flush()
        assert target.getvalue()[len(before) :].startswith(
            b"TEXT\n.X 158\n.Y 376\n.H 8\n.B 0\n.A 0\n.N 0002\n"
        )
        doc.page(blank_form, "BLANK")  # the second page


def _built_form_file(kworender: Path, source_dir: Path, tmp_path: Path, name: str) -> Path:
    source = source_dir / "tools" / "kworender" / "tests" / "data" / f"{name}.src"
    built = tmp_path / f"{name}.vxo"
    subprocess.run([str(kworender), "build", str(source), "-o", str(built)],
                   check=True, capture_output=True)
    return built


@pytest.mark.parametrize(
    "make, form_name",
    [
        (lambda k, s, t: _built_form_file(k, s, t, "bad_revision"), "FORMA"),
        # FormB's arrow takes a number, then its cut-short record makes the library give up.
        (lambda k, s, t: _built_form_file(k, s, t, "cut_short"), "FormB"),
        (lambda k, s, t: t, "FORMA"),
    ],
    ids=["header revision 2", "record cut short", "a folder"],
)
def test_a_form_file_the_library_refuses_leaves_nothing_of_its_page(
    kworender: Path, source_dir: Path, tmp_path: Path, blank_form: Path,
    make: Callable[[Path, Path, Path], Path], form_name: str,
) -> None:
    bad = make(kworender, source_dir, tmp_path)
    target = io.BytesIO()
    kwo.set_field_number(0)
    with kwo.Document(target, pages=2) as doc:
        doc.page(blank_form, "BLANK")
        doc.value(400, 800, "first")
        doc.flush()
        before = target.getvalue()
        with pytest.raises(kwo.FormFileError):
            doc.page(bad, form_name)
        assert target.getvalue() == before
        doc.value(400, 800, "next")
        doc.flush()
        assert b"\n.N 0002\n" in target.getvalue()[len(before) :]
        doc.page(blank_form, "BLANK")


def test_a_missing_path_falls_back_to_the_form_name_beside_it(
    form_file: Path, tmp_path: Path
) -> None:
    (tmp_path / "RETURN.vxo").symlink_to(form_file)
    target = io.BytesIO()
    with kwo.Document(target) as doc:
        doc.page(tmp_path / "missing.xyz", "RETURN")
    assert target.getvalue().count(b"\nBOX\n") > 0


def test_a_form_name_is_looked_up_without_regard_to_ascii_case(form_file: Path) -> None:
    def page_of(name: str) -> bytes:
        target = io.BytesIO()
        kwo.set_field_number(0)
        with kwo.Document(target) as doc:
            doc.page(form_file, name)
        return target.getvalue()

    assert page_of("schedule") == page_of("SCHEDULE") != page_of("RETURN")


def test_the_form_file_beside_a_missing_path_must_hold_the_name(
    form_file: Path, tmp_path: Path
) -> None:
    # The library reads FORM_NAME.vxo beside a path that does not exist: that file too
    # must hold the form by name.
    (tmp_path / "OTHER.vxo").symlink_to(form_file)
    doc = kwo.Document(io.BytesIO())
    try:
        with pytest.raises(kwo.FormFileError, match=r"OTHER\.vxo: no form named \"OTHER\""):
            doc.page(tmp_path / "missing.xyz", "OTHER")
    finally:
        doc.close()


def test_bad_document_arguments_create_no_file(tmp_path: Path) -> None:
    path = tmp_path / "form.txt"
    closed = io.BytesIO()
    closed.close()
    readable = tmp_path.parent / f"{tmp_path.name}.readable"
    readable.write_bytes(b"kept\n")
    cases: list[tuple[Callable[[], object], Type[Exception], str]] = [
        (lambda: kwo.Document(path, title="Łódź"), ValueError, "title: the character"),
        (lambda: kwo.Document(path, language=None), TypeError, "language must be"),  # type: ignore[arg-type]
        (lambda: kwo.Document(path, pages=-1), ValueError, "pages must be from 0"),
        (lambda: kwo.Document(path, envelope="{1}"), TypeError, "envelope must be a tuple"),  # type: ignore[arg-type]
        (lambda: kwo.Document(path, envelope=("{1}", "a\x00")), ValueError, "password_guid"),
        (lambda: kwo.Document(path, envelope=("{1}", "{2}", "{3}")), TypeError,  # type: ignore[arg-type]
         r"envelope must be a tuple \(user_guid, password_guid\) or None, not a tuple of 3"),
        # A GUID is a secret: a message says where the fault is, never what it holds.
        (lambda: kwo.Document(path, envelope=("{1}", "{sec\u0141t}")), ValueError,
         r"^envelope password_guid: a character at position 4 has no Windows-1252 form$"),
        (lambda: kwo.Document(path, envelope=("{s\x01}", "{2}")), ValueError,
         r"^envelope user_guid: the character at position 2 reads back as a space in envelope "
         r"mode; see the host guide's \"What cannot be told apart\"$"),
        (lambda: kwo.Document(closed), ValueError, "^kworendermgmt: the target file is closed$"),
        (lambda: kwo.Document(None), TypeError, "target must be"),  # type: ignore[arg-type]
        (lambda: kwo.Document(io.StringIO()), TypeError, "not a text file"),  # type: ignore[arg-type]
        (lambda: kwo.Document(tmp_path), IsADirectoryError, "directory"),
    ]
    for make, error, message in cases:
        with pytest.raises(error, match=message):
            make()
        assert list(tmp_path.iterdir()) == []
    with open(readable, "rb") as file:
        with pytest.raises(io.UnsupportedOperation,
                           match="^kworendermgmt: the target file is not open for writing$"):
            kwo.Document(file)
    assert readable.read_bytes() == b"kept\n"
    with kwo.Document(io.BytesIO(), pages=0):
        pass  # none of them was left open


@pytest.mark.parametrize(
    "number, error",
    [(None, TypeError), ("1", TypeError), (2**31, ValueError), (-(2**31) - 1, ValueError)],
)
def test_set_field_number_refuses_what_an_int_cannot_hold(
    blank_form: Path, number: object, error: Type[Exception]
) -> None:
    kwo.set_field_number(5)
    with pytest.raises(error, match="number"):
        kwo.set_field_number(number)  # type: ignore[arg-type]
    data = _one_value(blank_form)
    assert re.search(rb"\n\.N 0006\n", data)


def test_set_field_number_takes_the_ends_of_the_range(blank_form: Path) -> None:
    assert kwo.set_field_number(2**31 - 1) == 2**31 - 1
    assert b"\n.N -2147483648\n" in _one_value(blank_form)
    assert kwo.set_field_number(-5) == -5
    assert b"\n.N -004\n" in _one_value(blank_form)


def _one_value(blank_form: Path) -> bytes:
    target = io.BytesIO()
    with kwo.Document(target) as doc:
        doc.page(blank_form, "BLANK")
        doc.value(400, 800, "x")
    return target.getvalue()


def test_the_file_beside_a_missing_path_is_named_by_the_form_names_bytes(
    form_file: Path, tmp_path: Path
) -> None:
    # The library joins the form name's bytes into the path: é is the byte 0xE9 there.
    (tmp_path / os.fsdecode(b"R\xe9SUM\xc9.vxo")).write_bytes(form_file.read_bytes())
    with kwo.Document(io.BytesIO()) as doc:
        with pytest.raises(kwo.FormFileError, match=r'no form named "R\\xE9SUM\\xC9"'):
            doc.page(tmp_path / "missing.xyz", "RéSUMÉ")
        doc.page(form_file, "RETURN")
