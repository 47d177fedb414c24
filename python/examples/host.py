"""A minimal host, the Python form of examples/host.c: writes a two-page document to standard
output. Each page is a form of a form file, filled in with values and marks placed by element
calls after it.
Usage: host.py FORM_FILE, a file with the forms RETURN and SCHEDULE (tax_return.vxo)."""

from __future__ import annotations

import sys
from typing import BinaryIO, List, Union

import kworendermgmt as kwo


def write_document(form_file: str, target: Union[str, BinaryIO]) -> None:
    """Writes the document to target, a path or a binary file object."""
    # Bold "Checked by", a tab to the stop 1400 from x, then the name in normal type.
    note = (
        kwo.RichText()
        .code(kwo.RT_ATTRIBUTE, kwo.ATTR_BOLD)
        .code(kwo.RT_LINE, 1)
        .tab_stops([1400])
        .text("Checked by", tab=True)
        .code(kwo.RT_ATTRIBUTE, kwo.ATTR_NORMAL)
        .text("J. Smith")
    )
    with kwo.Document(target, pages=2, title="Annual Return", language="EN") as doc:
        # Page 1: the return, with the three amounts in the form's empty boxes and the first
        # filing status ticked with a shaded box.
        kwo.set_field_number(0)
        doc.page(form_file, "RETURN")
        doc.value(8700, 2400, "48,250")
        doc.value(8700, 2700, "1,315")
        doc.value(8700, 3000, "49,565")
        doc.rect(2980, 3550, 3100, 3670, line_width=10, fill=kwo.FILL_SOLID,
                 colour=kwo.COLOUR_SHADE_0A)

        # Page 2: the schedule, with a note in rich text and an arrow pointing at it.
        kwo.set_field_number(0)
        doc.page(form_file, "SCHEDULE")
        doc.rich_text(6400, 13300, note, font=1, size=kwo.SIZE_NORMAL,
                      size_switch=kwo.SIZE_SWITCH_OFF)
        doc.arrow(6000, 13200, 13300, kwo.ARROW_RIGHT)


def main(argv: List[str]) -> int:
    if len(argv) != 2:
        print(f"usage: {argv[0]} FORM_FILE", file=sys.stderr)
        return 2
    try:
        write_document(argv[1], sys.stdout.buffer)
    except (OSError, kwo.FormFileError) as error:
        print(f"host: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
