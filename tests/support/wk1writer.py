#!/usr/bin/env python3
"""Writes a small Lotus 1-2-3 worksheet (.WK1) from a JSON description, for test fixtures.

    wk1writer.py DESCRIPTION.json OUT.WK1

The description:

    {"cells": [{"row": 1, "column": 1, "label": "Unit ID: 42"},
               {"row": 6, "column": 1, "number": 45000, "format": "date"},
               {"row": 6, "column": 2, "number": 0.5, "format": "time"},
               {"row": 6, "column": 4, "integer": 3},
               {"row": 6, "column": 5, "formula": 4.5}, ...]}

Rows and columns count from 1. A cell holds one of: "label" (text, written with the left-aligned
prefix "'" unless "prefix" names another), "number" (a double), "integer" (-32768 to 32767) or
"formula" (its value, behind a formula that is that constant). "format" is "general" (the default),
"date" (day-month-year) or "time" (hours, minutes, seconds).

The file holds what a reader needs: the start record, the sheet's range, the cells in the order given
and the end record.
"""

import json
import struct
import sys

BOF, EOF, RANGE = 0x00, 0x01, 0x06
INTEGER, NUMBER, LABEL, FORMULA = 0x0D, 0x0E, 0x0F, 0x10
FORMATS = {"general": 0xF1, "date": 0xF2, "time": 0xF7}


def record(opcode, body):
    return struct.pack("<HH", opcode, len(body)) + body


def cell_record(cell):
    column, row = cell["column"] - 1, cell["row"] - 1
    fmt = FORMATS[cell.get("format", "general")]
    head = struct.pack("<BHH", fmt, column, row)
    if "label" in cell:
        text = cell.get("prefix", "'") + cell["label"]
        return record(LABEL, head + text.encode("cp437") + b"\0")
    if "integer" in cell:
        return record(INTEGER, head + struct.pack("<h", cell["integer"]))
    if "number" in cell:
        return record(NUMBER, head + struct.pack("<d", cell["number"]))
    if "formula" in cell:
        # The formula is the constant itself: a number token, then the end token.
        code = b"\x00" + struct.pack("<d", cell["formula"]) + b"\x03"
        return record(FORMULA, head + struct.pack("<dH", cell["formula"], len(code)) + code)
    raise ValueError("a cell without a value: %r" % cell)


def worksheet(description):
    cells = description.get("cells", [])
    last_column = max([c["column"] for c in cells], default=1) - 1
    last_row = max([c["row"] for c in cells], default=1) - 1
    out = record(BOF, struct.pack("<H", 0x0406))
    out += record(RANGE, struct.pack("<HHHH", 0, 0, last_column, last_row))
    for cell in cells:
        out += cell_record(cell)
    return out + record(EOF, b"")


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    with open(argv[1], encoding="utf-8") as f:
        description = json.load(f)
    with open(argv[2], "wb") as f:
        f.write(worksheet(description))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
