"""The Python hosts write, byte for byte, what their C twins write: examples/host.py and
host.c, the README's program, the host guide's examples (the Python forms the guide shows and
the rest of its examples redone here)."""

from __future__ import annotations

import io
import re
import sys
from pathlib import Path
from typing import Callable, Dict, List, Tuple

import pytest

import kworendermgmt as kwo

from conftest import document, on_blank_page, run

# A Python example in a document: a marker line, then a fenced python block.
_PYTHON_EXAMPLE = re.compile(r"<!-- python example: ([a-z0-9_]+) -->\n```python\n(.*?)\n```\n",
                             re.DOTALL)


def _python_examples(path: Path) -> Dict[str, str]:
    examples = dict(_PYTHON_EXAMPLE.findall(path.read_text(encoding="utf-8")))
    assert examples, f"no python examples in {path}"
    return examples


def _guide(source_dir: Path) -> Dict[str, str]:
    return _python_examples(source_dir / "docs" / "host-guide.md")


def _python_program(code: str) -> List[str]:
    return [sys.executable, "-c", "import sys\nimport kworendermgmt as kwo\n" + code]


# examples/host.py and examples/host.c ----------------------------------------------------


def _host_module(source_dir: Path) -> Callable[[str, object], None]:
    namespace: Dict[str, object] = {"__name__": "host"}
    path = source_dir / "python" / "examples" / "host.py"
    exec(compile(path.read_text(encoding="utf-8"), str(path), "exec"), namespace)
    write = namespace["write_document"]
    assert callable(write)
    return write


def test_host_py_prints_what_host_c_prints(
    source_dir: Path, example_host: Path, form_file: Path
) -> None:
    expected = run([str(example_host), str(form_file)])
    host = source_dir / "python" / "examples" / "host.py"
    assert run([sys.executable, str(host), str(form_file)]) == expected


@pytest.mark.parametrize("to_path", [True, False], ids=["path", "BytesIO"])
def test_host_py_writes_what_host_c_prints(
    source_dir: Path, example_host: Path, form_file: Path, tmp_path: Path, to_path: bool
) -> None:
    expected = run([str(example_host), str(form_file)])
    write = _host_module(source_dir)
    if to_path:
        write(str(form_file), tmp_path / "host.txt")
        assert (tmp_path / "host.txt").read_bytes() == expected
    else:
        target = io.BytesIO()
        write(str(form_file), target)
        assert target.getvalue() == expected


# The README's program --------------------------------------------------------------------


def test_the_readme_program_writes_what_the_c_program_writes(
    source_dir: Path, readme_programs: Path, form_file: Path, tmp_path: Path,
    monkeypatch: pytest.MonkeyPatch,
) -> None:
    c_dir, python_dir = tmp_path / "c", tmp_path / "python"
    for folder in (c_dir, python_dir):
        folder.mkdir()
        (folder / "tax_return.vxo").symlink_to(form_file)
    run([str(readme_programs / "readme_calling_it")], cwd=c_dir)
    expected = (c_dir / "form.txt").read_bytes()
    assert expected.endswith(b"END\n")

    code = _python_examples(source_dir / "README.md")["calling_it"]
    monkeypatch.chdir(python_dir)
    namespace: Dict[str, object] = {"__name__": "readme"}
    exec(compile(code, "README.md", "exec"), namespace)
    assert (python_dir / "form.txt").read_bytes() == expected

    target = io.BytesIO()
    write_return = namespace["write_return"]
    assert callable(write_return)
    write_return(target)
    assert target.getvalue() == expected


# The host guide --------------------------------------------------------------------------


def _guide_output(guide_programs: Path, name: str, cwd: Path, *args: str) -> bytes:
    return run([str(guide_programs / f"guide_{name}"), *args], cwd=cwd)


def test_the_guide_shows_python_forms(source_dir: Path) -> None:
    assert {"rich_lines", "rich_tabs", "form_page", "envelope", "complete_host"} <= set(
        _guide(source_dir)
    )


@pytest.mark.parametrize("name", ["rich_lines", "rich_tabs", "form_page"])
def test_a_python_form_in_the_guide_writes_what_its_c_example_writes(
    source_dir: Path, guide_programs: Path, work_dir: Path, blank_form: Path,
    monkeypatch: pytest.MonkeyPatch, name: str,
) -> None:
    code = _guide(source_dir)[name]
    monkeypatch.chdir(work_dir)

    def body(doc: kwo.Document) -> None:
        exec(compile(code, f"host-guide.md ({name})", "exec"), {"kwo": kwo, "doc": doc})

    # form_page writes its own page; the others' elements lie on the blank form's page,
    # without which their C twins write them.
    if name == "form_page":
        written = document(body, pages=1, title="Guide example", language="EN")
    else:
        written = on_blank_page(blank_form, body, pages=1, title="Guide example", language="EN")
    assert written == _guide_output(guide_programs, name, work_dir, "--document")


def test_the_guides_complete_host_in_python_prints_what_its_c_example_prints(
    source_dir: Path, guide_programs: Path, work_dir: Path
) -> None:
    code = _guide(source_dir)["complete_host"]
    expected = _guide_output(guide_programs, "complete_host", work_dir)
    assert run(_python_program(code), cwd=work_dir) == expected


def test_the_guides_envelope_in_python_prints_what_c_writes_for_its_calls(
    source_dir: Path, guide_programs: Path, calls_c: Path, work_dir: Path
) -> None:
    # The C example writes its value with no page, which a Document refuses: the Python
    # one puts it on a page of the schedule, and C makes the same calls.
    def hexed(text: str) -> str:
        return text.encode("cp1252").hex()

    calls = [
        f"header 1 1 {hexed('Tom & Jerry')} {hexed('EN')} {hexed('{1}')} {hexed('{2}')}",
        f"page 1 1 {hexed('tax_return.vxo')} {hexed('SCHEDULE')}",
        f"value 1 400 800 0 0 {hexed('× 1,5')}",
        "end 1",
    ]
    expected = run([str(calls_c)], cwd=work_dir, stdin="\n".join(calls).encode() + b"\n")
    c_example = _guide_output(guide_programs, "envelope", work_dir)
    # The C example's value element is the last element of the Python one's page.
    value = c_example[c_example.index(b"TEXT\n") : c_example.index(b"ASCIIDATAAPPR")]
    assert expected.count(value.replace(b".N 0001", b".N 0009")) == 1
    assert run(_python_program(_guide(source_dir)["envelope"]), cwd=work_dir) == expected


def _field_number(doc: kwo.Document) -> None:
    kwo.set_field_number(41)
    doc.value(400, 800, "")
    doc.value(400, 800, "48,250")


def _rectangles(doc: kwo.Document) -> None:
    for x2, y2, width, fill, colour in [
        (500, 600, 10, kwo.FILL_NONE, kwo.COLOUR_BLACK),
        (500, 600, 25, kwo.FILL_SOLID, kwo.COLOUR_SILVER),
        (500, 600, 10, kwo.FILL_SOLID, 0x808080),
        (500, 205, 10, kwo.FILL_NONE, kwo.COLOUR_BLACK),
        (104, 600, 10, kwo.FILL_NONE, kwo.COLOUR_BLACK),
        (105, 205, 10, kwo.FILL_NONE, kwo.COLOUR_BLACK),
        (500, 600, 10, kwo.FILL_SOLID, kwo.COLOUR_WHITE),
    ]:
        doc.rect(100, 200, x2, y2, line_width=width, fill=fill, colour=colour)


def _arrows(doc: kwo.Document) -> None:
    doc.arrow(100, 200, 300, kwo.ARROW_RIGHT)
    doc.arrow(100, 200, 401, kwo.ARROW_UP)


def _rich_later_stops(doc: kwo.Document) -> None:
    row = (
        kwo.RichText()
        .code(kwo.RT_ATTRIBUTE, kwo.ATTR_NORMAL).code(kwo.RT_LINE, 1).text("Name", tab=True)
        .tab_stops([5000, 8000]).text("Amount", tab=True)
        .text("Date")
    )
    doc.rich_text(1000, 400, row)


def _rich_sizes(doc: kwo.Document) -> None:
    title = kwo.RichText().code("a", 0x41).code("l", 1).code("p", 18).text("Annual Return")
    small = (
        kwo.RichText()
        .code("a", 0x40).code("l", 0).text("Schedule")
        .code("l", 2).text("Interest and dividends")
    )
    doc.rich_text(1000, 100, title)
    doc.rich_text(1000, 900, small, size=kwo.SIZE_SWITCHED, size_switch=kwo.SIZE_SWITCH_ON)


def _rich_runtime(doc: kwo.Document) -> None:
    name, amount = "Jane Doe", "48,250.50"
    rich_text = (
        kwo.RichText()
        .code(kwo.RT_ATTRIBUTE, kwo.ATTR_NORMAL).code(kwo.RT_LINE, 1).tab_stops([7000])
        .text("Paid to ")
        .code(kwo.RT_ATTRIBUTE, kwo.ATTR_BOLD).text(name, tab=True)
        .code(kwo.RT_ATTRIBUTE, kwo.ATTR_NORMAL).text(amount)
    )
    doc.rich_text(1000, 400, rich_text, font=1, size=kwo.SIZE_NORMAL,
                  size_switch=kwo.SIZE_SWITCH_OFF)


def _rich_literal(doc: kwo.Document) -> None:
    text = (b"\x0c" b"a\x40" b"l\x01" b"s\x01\x1b\x58" b"\x0c" b"Paid to " b"\x00"
            b"\x0c" b"a\x41" b"\x0c" b"Jane Doe\t" b"\x00"
            b"\x0c" b"a\x40" b"\x0c" b"48,250.50" b"\x00")
    doc.rich_text(1000, 400, text, font=1, size=kwo.SIZE_NORMAL,
                  size_switch=kwo.SIZE_SWITCH_OFF)


def _place_value(doc: kwo.Document) -> None:
    caption = (
        kwo.RichText().code(kwo.RT_ATTRIBUTE, kwo.ATTR_NORMAL).code(kwo.RT_LINE, 1)
        .text("Wages, salaries, tips")
    )
    doc.rich_text(1000, 600, caption)
    doc.rect(8000, 520, 10400, 740, line_width=10)
    doc.value(8100, 600, "48,250", kwo.VALUE_PLAIN)
    doc.arrow(600, 470, 570, kwo.ARROW_RIGHT)
    # The mistake: y2 - 40 taken as the value's y.
    doc.rect(8000, 1020, 10400, 1240, line_width=10)
    doc.value(8100, 1200, "48,250", kwo.VALUE_PLAIN)


def _right_align(doc: kwo.Document) -> None:
    doc.value(10300 - 495, 600, "48,250", kwo.VALUE_PLAIN)
    doc.value(10300 - 405, 900, "1,315", kwo.VALUE_PLAIN)
    doc.value(10300 - 495 + 200, 1200, "49,565", kwo.VALUE_SHIFTED, kwo.SHIFT_LEFT_200)
    doc.rect(10300, 400, 10305, 1300, line_width=10)


_REDONE: List[Tuple[str, Callable[[kwo.Document], None]]] = [
    ("field_number", _field_number),
    ("rectangles", _rectangles),
    ("arrows", _arrows),
    ("rich_later_stops", _rich_later_stops),
    ("rich_sizes", _rich_sizes),
    ("rich_runtime", _rich_runtime),
    ("rich_literal", _rich_literal),
    ("place_value", _place_value),
    ("right_align", _right_align),
]


@pytest.mark.parametrize(
    "name, body", _REDONE, ids=[name for name, _ in _REDONE]
)
def test_the_guides_other_examples_redone_in_python(
    guide_programs: Path, work_dir: Path, blank_form: Path, name: str,
    body: Callable[[kwo.Document], None],
) -> None:
    written = on_blank_page(blank_form, body, pages=1, title="Guide example", language="EN")
    assert written == _guide_output(guide_programs, name, work_dir, "--document")


def _value_strings_plain(doc: kwo.Document) -> None:
    doc.value(400, 800, "Total", kwo.VALUE_BOLD, 0)
    doc.value(400, 800, "Total", kwo.VALUE_SHIFTED, kwo.SHIFT_LEFT_200)
    doc.value(400, 800, "48250", kwo.VALUE_PLAIN, 0)


def _value_strings_envelope(doc: kwo.Document) -> None:
    kwo.set_field_number(3)
    doc.value(400, 800, "48,250 & <x>", kwo.VALUE_PLAIN, 0)


def _text_elements(written: bytes) -> List[bytes]:
    """The TEXT elements of a document, plain or in its envelope, each up to its .E line."""
    return re.findall(rb"^TEXT\n(?:\.[A-Z] [^\n]*\n)*?\.E [^\n]*\n", written, re.MULTILINE)


def test_the_guides_value_strings_redone_in_python_a_document_per_mode(
    guide_programs: Path, work_dir: Path, blank_form: Path
) -> None:
    # The example mixes modes in one plain document; a Document has one mode. So its plain
    # calls are a plain document, and its envelope call, the fourth element, an envelope
    # document's only element: together they are what the C example writes.
    plain = on_blank_page(blank_form, _value_strings_plain, pages=1, title="Guide example",
                          language="EN")
    envelope = on_blank_page(blank_form, _value_strings_envelope, envelope=("", ""))
    (envelope_element,) = _text_elements(envelope)
    end = b"ASCIIDATAAPPR\nEND\n"
    assert plain.endswith(end)
    written = plain[: -len(end)] + envelope_element + end
    assert written == _guide_output(guide_programs, "value_strings", work_dir, "--document")
