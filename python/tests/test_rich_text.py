"""RichText builds the bytes kworender richtext prints for the same blocks, lays out to the
same TEXT elements, and refuses what the C builder refuses, leaving itself unchanged."""

from __future__ import annotations

import io
import os
import re
import subprocess
from pathlib import Path
from typing import Any, Callable, List, Sequence, Tuple, Union

import pytest

import kworendermgmt as kwo

from conftest import c_literal_bytes, run

# A block: its codes in order, ("s", [stops]) for tab stops, then its text and whether a tab
# ends it.
Code = Tuple[str, Union[int, Sequence[int]]]
Block = Tuple[List[Code], str, bool]

_BLOCKS: List[Tuple[str, List[Block]]] = [
    ("signed by", [
        ([("l", 1), ("a", 0x40), ("s", [700])], "Signed by ", False),
        ([("a", 0x41)], "Jane", False),
        ([("a", 0x40)], " Doe", True),
        ([], "Date: 15 April, 2002", False),
    ]),
    ("one block", [([("a", 0x41), ("l", 1)], "Total", False)]),
    ("no codes", [([], "plain", False)]),
    ("empty text", [([("a", 0x40)], "", False), ([("a", 0x41)], "", True)]),
    ("every code", [
        ([("a", 0x40), ("l", 0), ("p", kwo.SIZE_SWITCHED), ("f", 3), ("t", 1), ("b", 7),
          ("e", 255)], "all", False),
    ]),
    ("operand bytes that frame", [([("p", 0x0C), ("l", 0x00)], "twelve", False)]),
    ("stops at the edges", [
        ([("a", 0x40), ("s", [0, 255, 256, 65535])], "a", True),
        ([], "b", True),
        ([], "c", False),
    ]),
    ("no stops", [([("s", [])], "x", True), ([], "y", False)]),
    ("32 stops", [([("a", 0x40), ("s", list(range(100, 3300, 100)))], "wide", True)]),
    ("windows-1252 and marks", [
        ([("a", 0x40), ("l", 1)], "Ærø \x0e12\x0e × “q” ‰", False),
        ([("l", 2)], "tab\tinside", False),
    ]),
    ("quotes and backslash", [([("a", 0x40)], 'say "x" \\ y', False)]),
]


def _build(blocks: List[Block]) -> kwo.RichText:
    rich_text = kwo.RichText()
    for codes, text, tab in blocks:
        for letter, operand in codes:
            if letter == "s":
                assert not isinstance(operand, int)
                rich_text.tab_stops(operand)
            else:
                assert isinstance(operand, int)
                rich_text.code(letter, operand)
        rich_text.text(text, tab=tab)
    return rich_text


def _block_lines(blocks: List[Block]) -> bytes:
    """The blocks as form source block lines, for kworender richtext."""
    lines = []
    for codes, text, tab in blocks:
        fields = []
        for letter, operand in codes:
            if letter == "s":
                assert not isinstance(operand, int)
                fields.append("s=[" + ",".join(str(stop) for stop in operand) + "]")
            else:
                fields.append(f"{letter}={operand}")
        quoted = "".join(
            "\\\\" if byte == 0x5C else '\\"' if byte == 0x22
            else chr(byte) if 0x20 <= byte < 0x7F else f"\\x{byte:02X}"
            for byte in (text + ("\t" if tab else "")).encode("cp1252")
        )
        lines.append(" ".join(["block"] + fields + [f'"{quoted}"']))
    return ("\n".join(lines) + "\n").encode("ascii")


@pytest.mark.parametrize(
    "blocks", [case[1] for case in _BLOCKS], ids=[case[0] for case in _BLOCKS]
)
def test_the_bytes_and_elements_are_those_of_kworender_richtext(
    kworender: Path, blank_form: Path, blocks: List[Block]
) -> None:
    printed = run([str(kworender), "richtext", "--elements", "-x", "1000", "-y", "2000",
                   "--size", "7", "--size-switch", "3", "-"], stdin=_block_lines(blocks))
    literal, length, elements = re.fullmatch(
        rb"(.*?)\nlength ([0-9]+)\n(.*)", printed, re.DOTALL
    ).groups()  # type: ignore[union-attr]
    rich_text = _build(blocks)
    assert bytes(rich_text) == c_literal_bytes(literal.decode("ascii"))
    assert len(bytes(rich_text)) == int(length)

    target = io.BytesIO()
    with kwo.Document(target) as doc:
        doc.page(blank_form, "BLANK")
        page = len(target.getvalue())
        kwo.set_field_number(0)
        doc.rich_text(1000, 2000, rich_text, size=7, size_switch=3)
        doc.flush()
        assert target.getvalue()[page:] == elements


def _c_builder_script(blocks: List[Block]) -> bytes:
    """The blocks as the operations rich_text_c reads: the C builder's calls."""
    lines = []
    for codes, text, tab in blocks:
        for letter, operand in codes:
            if letter == "s":
                assert not isinstance(operand, int)
                lines.append(" ".join(["stops", str(len(operand))] + [str(o) for o in operand]))
            else:
                lines.append(f"code {ord(letter)} {operand}")
        lines.append(f"{'text_tab' if tab else 'text'} {text.encode('cp1252').hex() or '-'}")
    return ("\n".join(lines) + "\n").encode("ascii")


@pytest.fixture
def rich_text_c() -> Path:
    value = os.environ.get("KWO_RICH_TEXT_C")
    if not value:
        pytest.skip("KWO_RICH_TEXT_C is not set: the build has no KWORenderRichText.h")
    return Path(value)


@pytest.mark.parametrize(
    "blocks", [case[1] for case in _BLOCKS], ids=[case[0] for case in _BLOCKS]
)
def test_the_bytes_are_those_of_the_c_builder(rich_text_c: Path, blocks: List[Block]) -> None:
    assert bytes(_build(blocks)) == run([str(rich_text_c)], stdin=_c_builder_script(blocks))


@pytest.mark.parametrize(
    "script",
    ["code 97 256\n", "code 97 -1\n", "code 115 1\n", "code 122 1\n", "code 12 1\n",
     "stops 33" + " 100" * 33 + "\n", "stops 1 65536\n", "stops 1 -1\n", "text 610c62\n"],
    ids=["operand 256", "operand -1", "letter s", "letter z", "letter frame", "33 stops",
         "stop 65536", "stop -1", "text frame"],
)
def test_what_the_c_builder_refuses_the_python_builder_refuses(
    rich_text_c: Path, script: str
) -> None:
    done = subprocess.run([str(rich_text_c)], input=script.encode() + b"text 78\n",
                          capture_output=True, check=False)
    assert (done.returncode, done.stdout) == (3, b"invalid\n")
    words = script.split()
    rich_text = kwo.RichText()
    with pytest.raises(ValueError):
        if words[0] == "code":
            rich_text.code(int(words[1]), int(words[2]))
        elif words[0] == "stops":
            rich_text.tab_stops([int(word) for word in words[2:]])
        else:
            rich_text.text(bytes.fromhex(words[1]))


def test_the_example_hosts_note_is_its_c_literal_with_the_final_nul(source_dir: Path) -> None:
    host = (source_dir / "examples" / "host.c").read_text(encoding="utf-8")
    match = re.search(r"static const char note\[\] =(.*?);", host, re.DOTALL)
    assert match is not None
    note = (
        kwo.RichText()
        .code(kwo.RT_ATTRIBUTE, kwo.ATTR_BOLD)
        .code(kwo.RT_LINE, 1)
        .tab_stops([1400])
        .text("Checked by", tab=True)
        .code(kwo.RT_ATTRIBUTE, kwo.ATTR_NORMAL)
        .text("J. Smith")
    )
    assert bytes(note) == c_literal_bytes(match.group(1))
    assert bytes(note).endswith(b"J. Smith\x00")


def test_letters_are_taken_as_constants_or_characters() -> None:
    as_constants = kwo.RichText().code(kwo.RT_SIZE, 8).code(kwo.RT_SKIP_E, 1).text("x")
    as_letters = kwo.RichText().code("p", 8).code("e", 1).text("x")
    assert bytes(as_constants) == bytes(as_letters) == b"\x0cp\x08e\x01\x0cx\x00"


def test_a_new_builder_is_the_empty_string() -> None:
    assert bytes(kwo.RichText()) == b""


# The builder is Any here: the calls pass what the annotations forbid, on purpose.
_REFUSED: List[Tuple[str, Callable[[Any], Any], type, str]] = [
    ("letter s", lambda rt: rt.code("s", 1), ValueError, "tab_stops"),
    ("letter z", lambda rt: rt.code("z", 1), ValueError, "letter must be one of"),
    ("letter frame", lambda rt: rt.code(kwo.RT_FRAME, 1), ValueError, "letter must be one of"),
    ("letter two characters", lambda rt: rt.code("ab", 1), ValueError, "one character"),
    ("letter None", lambda rt: rt.code(None, 1), TypeError, "letter must be an int"),
    ("operand 256", lambda rt: rt.code("a", 256), ValueError, "operand must be from 0 to 255"),
    ("operand -1", lambda rt: rt.code("l", -1), ValueError, "operand must be from 0 to 255"),
    ("operand str", lambda rt: rt.code("l", "1"), TypeError, "operand must be an int"),
    ("33 stops", lambda rt: rt.tab_stops([100] * 33), ValueError, "at most 32 tab stops"),
    ("stop 65536", lambda rt: rt.tab_stops([700, 65536]), ValueError, r"offsets\[1\] must be"),
    ("stop -1", lambda rt: rt.tab_stops([-1]), ValueError, r"offsets\[0\] must be"),
    ("stops int", lambda rt: rt.tab_stops(700), TypeError, "offsets must be a sequence"),
    ("stops str", lambda rt: rt.tab_stops("700"), TypeError, "offsets must be a sequence"),
    ("text frame", lambda rt: rt.text("a\x0cb"), ValueError,
     "text: the framing byte 0x0C at position 1"),
    ("text frame bytes", lambda rt: rt.text(b"\x0c"), ValueError, "framing byte 0x0C at position 0"),
    ("text NUL", lambda rt: rt.text("Jane\x00"), ValueError, "text: the NUL at position 4"),
    ("text letter", lambda rt: rt.text("Jürgen Łukasz"), ValueError, "'Ł' \\(U\\+0141\\) at position 7"),
    ("text None", lambda rt: rt.text(None), TypeError, "text must be a str or bytes"),
    ("tab 1", lambda rt: rt.text("x", tab=1), TypeError, "tab must be a bool"),
]


@pytest.mark.parametrize(
    "call, error, message", [case[1:] for case in _REFUSED], ids=[case[0] for case in _REFUSED]
)
def test_a_refused_call_leaves_the_builder_as_it_was(
    call: Callable[[Any], Any], error: type, message: str
) -> None:
    rich_text = kwo.RichText().code("a", 0x40).tab_stops([700]).text("kept", tab=True).code("l", 2)
    with pytest.raises(error, match=message):
        call(rich_text)
    rich_text.text("end")
    assert bytes(rich_text) == b"\x0ca@s\x01\x02\xbc\x0ckept\t\x00\x0cl\x02\x0cend\x00"


def test_codes_without_text_are_not_a_string() -> None:
    rich_text = kwo.RichText().text("a").code("a", 0x41)
    with pytest.raises(ValueError, match="codes but no text"):
        bytes(rich_text)
