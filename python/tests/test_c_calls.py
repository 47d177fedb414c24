"""A Document writes, byte for byte, what the library writes when C makes the same calls
(calls_c.c, given the calls on its standard input): a value of every kind and shift, and
whole documents with pages of the example form file and rich text, plain and in the
envelope."""

from __future__ import annotations

import os
from dataclasses import dataclass
from pathlib import Path
from typing import List, Optional, Sequence, Tuple, Union

import pytest

import kworendermgmt as kwo

from conftest import document, run

Envelope = Optional[Tuple[str, str]]

_MODES: List[Tuple[str, Envelope]] = [
    ("plain", None),
    ("envelope", ("{user & co}", "{<password>}")),
]


def _hex(data: bytes) -> str:
    return data.hex() if data else "-"


def _text(text: str) -> str:
    return _hex(text.encode("cp1252"))


# The calls, each as the Document method and as the line calls_c reads -------------------


@dataclass(frozen=True)
class Page:
    number: int
    form_name: str

    def write(self, doc: kwo.Document, form_file: Path) -> None:
        doc.page(form_file, self.form_name, number=self.number)

    def c_line(self, mode: int, form_file: Path) -> str:
        return f"page {mode} {self.number} {_hex(os.fsencode(form_file))} {_text(self.form_name)}"


@dataclass(frozen=True)
class Value:
    x: int
    y: int
    text: str
    kind: int = kwo.VALUE_PLAIN
    variant: int = 0

    def write(self, doc: kwo.Document, form_file: Path) -> None:
        doc.value(self.x, self.y, self.text, self.kind, self.variant)

    def c_line(self, mode: int, form_file: Path) -> str:
        return f"value {mode} {self.x} {self.y} {self.kind} {self.variant} {_text(self.text)}"


@dataclass(frozen=True)
class Rich:
    x: int
    y: int
    text: kwo.RichText
    font: int = 1
    size: int = kwo.SIZE_NORMAL
    size_switch: int = kwo.SIZE_SWITCH_OFF

    def write(self, doc: kwo.Document, form_file: Path) -> None:
        doc.rich_text(self.x, self.y, self.text, font=self.font, size=self.size,
                      size_switch=self.size_switch)

    def c_line(self, mode: int, form_file: Path) -> str:
        return (f"rich {mode} {self.x} {self.y} {self.font} {self.size} {self.size_switch} "
                f"{_hex(bytes(self.text))}")


Call = Union[Page, Value, Rich]


@dataclass(frozen=True)
class Header:
    pages: int = 1
    title: str = "Annual Return"
    language: str = "EN"


def _python_bytes(header: Header, envelope: Envelope, calls: Sequence[Call],
                  form_file: Path) -> bytes:
    def body(doc: kwo.Document) -> None:
        for call in calls:
            call.write(doc, form_file)

    return document(body, pages=header.pages, title=header.title, language=header.language,
                    envelope=envelope)


def _c_bytes(calls_c: Path, header: Header, envelope: Envelope, calls: Sequence[Call],
             form_file: Path) -> bytes:
    mode = kwo.PLAIN if envelope is None else kwo.ENVELOPE
    user, password = ("", "") if envelope is None else envelope
    lines = [
        f"header {mode} {header.pages} {_text(header.title)} {_text(header.language)} "
        f"{_text(user)} {_text(password)}",
        *(call.c_line(mode, form_file) for call in calls),
        f"end {mode}",
    ]
    return run([str(calls_c)], stdin="".join(line + "\n" for line in lines).encode())


# A value of every kind and variant -------------------------------------------------------

# (kind, variant) by the constants' names, and the variants no constant names (1, 4, above
# 5) by their numbers. A kind other than VALUE_SHIFTED is given a variant too, which the
# library does not read.
_KINDS: List[Tuple[str, Union[str, int]]] = [
    ("VALUE_PLAIN", 0),
    ("VALUE_PLAIN", "SHIFT_LEFT_200"),
    ("VALUE_BOLD", 0),
    ("VALUE_BOLD", "SHIFT_RIGHT_50"),
    ("VALUE_SHIFTED", "SHIFT_RIGHT_120"),
    ("VALUE_SHIFTED", 1),
    ("VALUE_SHIFTED", "SHIFT_RIGHT_50"),
    ("VALUE_SHIFTED", "SHIFT_LEFT_50"),
    ("VALUE_SHIFTED", 4),
    ("VALUE_SHIFTED", "SHIFT_LEFT_200"),
    ("VALUE_SHIFTED", 6),
    ("VALUE_SHIFTED", 0xFFFFFFFF),
]


def _variant(variant: Union[str, int]) -> int:
    value = getattr(kwo, variant) if isinstance(variant, str) else variant
    assert isinstance(value, int)
    return value


def test_the_kind_table_has_every_kind_and_every_shift() -> None:
    constants = {name for name in dir(kwo) if name.startswith(("VALUE_", "SHIFT_"))}
    in_table = {kind for kind, _ in _KINDS} | {v for _, v in _KINDS if isinstance(v, str)}
    assert constants == in_table


@pytest.mark.parametrize("envelope", [envelope for _, envelope in _MODES],
                         ids=[mode for mode, _ in _MODES])
@pytest.mark.parametrize(
    "kind, variant", _KINDS, ids=[f"{kind}-{variant}" for kind, variant in _KINDS]
)
def test_a_value_of_each_kind_is_what_c_writes(
    calls_c: Path, blank_form: Path, envelope: Envelope, kind: str, variant: Union[str, int],
) -> None:
    # Not a line label (which is bold whatever the kind), and with a comma, which each mode
    # writes in its own way.
    calls: List[Call] = [
        Page(1, "BLANK"), Value(2000, 600, "1,315.00", getattr(kwo, kind), _variant(variant))
    ]
    expected = _c_bytes(calls_c, Header(), envelope, calls, blank_form)
    assert expected.count(b"\nTEXT\n") == 1
    assert _python_bytes(Header(), envelope, calls, blank_form) == expected


# Whole documents -------------------------------------------------------------------------


def _paid_to() -> kwo.RichText:
    return (
        kwo.RichText()
        .code(kwo.RT_ATTRIBUTE, kwo.ATTR_NORMAL).code(kwo.RT_LINE, 1).tab_stops([7000])
        .text("Paid to ")
        .code(kwo.RT_ATTRIBUTE, kwo.ATTR_BOLD).text("Tom & Jerry, <Ltd>", tab=True)
        .code(kwo.RT_ATTRIBUTE, kwo.ATTR_NORMAL).text("48,250.50")
        .code(kwo.RT_LINE, 2).text("\"Paid\" in full")
    )


# Two pages of the example form file with rich text and values on them. The forms' TEXT
# records have commas and bold switched inside a line, the rich text has those and
# characters XML escapes too: plain and envelope content differ in each.
_PAGES = Header(pages=2, title="Tom & Jerry's return")
_PAGE_CALLS: List[Call] = [
    Page(1, "RETURN"),
    Rich(1000, 12000, _paid_to()),
    Value(8700, 2400, "48,250", kwo.VALUE_SHIFTED, kwo.SHIFT_LEFT_50),
    Page(2, "schedule"),
    Rich(1000, 300, _paid_to(), size=kwo.SIZE_SWITCHED, size_switch=kwo.SIZE_SWITCH_ON),
    Value(8700, 2400, "1b", kwo.VALUE_BOLD),
]


@pytest.mark.parametrize("envelope", [envelope for _, envelope in _MODES],
                         ids=[mode for mode, _ in _MODES])
def test_a_document_with_pages_and_rich_text_is_what_c_writes(
    calls_c: Path, form_file: Path, envelope: Envelope
) -> None:
    expected = _c_bytes(calls_c, _PAGES, envelope, _PAGE_CALLS, form_file)
    assert expected.count(b"\nPAGE\n") == 2
    assert _python_bytes(_PAGES, envelope, _PAGE_CALLS, form_file) == expected
