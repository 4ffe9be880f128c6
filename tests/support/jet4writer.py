#!/usr/bin/env python3
"""Writes a small Jet 4 (.mdb) database from a JSON description, for test fixtures.

    jet4writer.py DESCRIPTION.json OUT.mdb

The description:

    {"tables": [{"name": "Trial",
                 "columns": [{"name": "SerNr", "type": "long"},
                             {"name": "Name", "type": "text", "size": 50}, ...],
                 "rows": [[1, "Smith"], [2, null], ...]}]}

Column types: text (size in characters, at most 255), memo, byte, integer, long, single, double,
boolean, datetime, ole. Values: null for none; datetime as days since 1899-12-30 (a number) or as
"YYYY-MM-DD HH:MM:SS.zzz"; ole as a text of hex digits. A boolean is never null (null writes No).

Only what a reader needs is written: the database page, the MSysObjects catalog, one definition page
per table (no indexes), the table's usage maps and data pages in row order, and long values (memo,
ole) inline in the row when short or on pages of their own (one page, or a chain of pages).
"""

import datetime
import json
import struct
import sys

PAGE = 4096
DATA_HEADER = 14
INLINE_LIMIT = 64  # long values up to this many bytes stay inside their row
MAP_SIZE = 64  # bytes of a table's usage map (type byte, start page, bitmap)

TYPES = {
    "boolean": (0x01, 0),
    "byte": (0x02, 1),
    "integer": (0x03, 2),
    "long": (0x04, 4),
    "single": (0x06, 4),
    "double": (0x07, 8),
    "datetime": (0x08, 8),
    "text": (0x0A, None),
    "ole": (0x0B, None),
    "memo": (0x0C, None),
}
FIXED = {"boolean", "byte", "integer", "long", "single", "double", "datetime"}
LONG_VALUES = {"memo", "ole"}


def rc4(key, data):
    s = list(range(256))
    j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) & 0xFF
        s[i], s[j] = s[j], s[i]
    out = bytearray()
    i = j = 0
    for byte in data:
        i = (i + 1) & 0xFF
        j = (j + s[i]) & 0xFF
        s[i], s[j] = s[j], s[i]
        out.append(byte ^ s[(s[i] + s[j]) & 0xFF])
    return bytes(out)


def ucs2(text):
    return text.encode("utf-16-le")


def days(value):
    if isinstance(value, (int, float)):
        return float(value)
    when = datetime.datetime.fromisoformat(value)
    delta = when - datetime.datetime(1899, 12, 30)
    whole = delta.days
    fraction = (delta.seconds * 1000 + delta.microseconds // 1000) / 86400000.0
    # Before the epoch the fraction counts forward from the day's start, as Jet stores it.
    return whole - fraction if whole < 0 else whole + fraction


class Column:
    def __init__(self, definition, number):
        self.name = definition["name"]
        self.kind = definition["type"]
        if self.kind not in TYPES:
            raise ValueError("unknown column type %r" % self.kind)
        self.code, size = TYPES[self.kind]
        self.number = number
        self.fixed = self.kind in FIXED
        if self.kind == "text":
            size = 2 * int(definition.get("size", 50))
            if not 0 < size <= 510:
                raise ValueError("text size of %s out of range" % self.name)
        elif size is None:
            size = 0
        self.size = size
        self.fixed_offset = 0
        self.var_number = 0


class Database:
    def __init__(self, description):
        self.pages = [bytearray(PAGE)]  # page 0: the database page
        self.tables = description["tables"]

    def new_page(self):
        self.pages.append(bytearray(PAGE))
        return len(self.pages) - 1

    def write(self, path):
        self.write_header()
        self.maps_page = self.new_page()  # holds every table's usage maps
        self.maps = []
        catalog_page = self.new_page()  # MSysObjects is always on page 2
        assert catalog_page == 2
        definitions = [self.new_page() for _ in self.tables]
        catalog_columns = [
            {"name": "Id", "type": "long"},
            {"name": "ParentId", "type": "long"},
            {"name": "Name", "type": "text", "size": 128},
            {"name": "Type", "type": "integer"},
            {"name": "Flags", "type": "long"},
            {"name": "LvProp", "type": "ole"},
        ]
        catalog_rows = [[2, 0x0F000001, "MSysObjects", 1, struct.unpack("<i", struct.pack("<I", 0x80000002))[0], None]]
        for table, page in zip(self.tables, definitions):
            catalog_rows.append([page, 0x0F000001, table["name"], 1, 0, None])
        self.write_table(catalog_page, catalog_columns, catalog_rows, system=True)
        for table, page in zip(self.tables, definitions):
            self.write_table(page, table["columns"], table.get("rows", []), system=False)
        self.finish_maps_page()
        with open(path, "wb") as out:
            for page in self.pages:
                out.write(page)

    def write_header(self):
        page = self.pages[0]
        page[0:4] = b"\x00\x01\x00\x00"
        page[4:20] = b"Standard Jet DB\x00"
        struct.pack_into("<I", page, 0x14, 1)
        block = bytearray(128)
        struct.pack_into("<H", block, 0x3C - 0x18, 1252)
        struct.pack_into("<I", block, 0x3E - 0x18, 0)  # no database key: pages are not enciphered
        struct.pack_into("<I", block, 0x6E - 0x18, 0x0409)
        page[0x18 : 0x18 + 128] = rc4(struct.pack("<I", 0x6B39DAC7), bytes(block))

    # -- rows -------------------------------------------------------------------------------------

    def encode_value(self, column, value):
        kind = column.kind
        if kind == "byte":
            return struct.pack("<B", value)
        if kind == "integer":
            return struct.pack("<h", value)
        if kind == "long":
            return struct.pack("<i", value)
        if kind == "single":
            return struct.pack("<f", value)
        if kind == "double":
            return struct.pack("<d", value)
        if kind == "datetime":
            return struct.pack("<d", days(value))
        if kind == "text":
            data = ucs2(value)
            if len(data) > column.size:
                raise ValueError("text too long for %s" % column.name)
            return data
        if kind == "memo":
            return self.long_value(ucs2(value))
        if kind == "ole":
            return self.long_value(bytes.fromhex(value))
        raise ValueError(kind)

    def long_value(self, data):
        if len(data) <= INLINE_LIMIT:
            return struct.pack("<III", len(data) | 0x80000000, 0, 0) + data
        room = PAGE - DATA_HEADER - 2
        if len(data) <= room:
            return struct.pack("<III", len(data) | 0x40000000, self.lval_rows([data])[0], 0)
        chunk = room - 4
        parts = [data[i : i + chunk] for i in range(0, len(data), chunk)]
        pointers = self.lval_rows([b"\x00\x00\x00\x00" + part for part in parts])
        for index in range(len(parts) - 1):
            self.patch_lval_next(pointers[index], pointers[index + 1])
        return struct.pack("<III", len(data), pointers[0], 0)

    def lval_rows(self, rows):
        # One row per page keeps the chain easy to follow.
        pointers = []
        for row in rows:
            page = self.new_page()
            self.fill_data_page(page, b"LVAL", [row])
            pointers.append(page << 8)
        return pointers

    def patch_lval_next(self, pointer, next_pointer):
        page = self.pages[pointer >> 8]
        start = struct.unpack_from("<H", page, 12 + 2)[0]
        struct.pack_into("<I", page, start, next_pointer)

    def encode_row(self, columns, values):
        if len(values) != len(columns):
            raise ValueError("a row has %d values for %d columns" % (len(values), len(columns)))
        fixed_length = sum(c.size for c in columns if c.fixed)
        fixed = bytearray(fixed_length)
        var_columns = [c for c in columns if not c.fixed]
        var_data = [b""] * len(var_columns)
        null_mask = bytearray((len(columns) + 7) // 8)
        for column, value in zip(columns, values):
            present = value is not None
            if column.kind == "boolean":
                present = bool(value)
            elif present:
                data = self.encode_value(column, value)
                if column.fixed:
                    fixed[column.fixed_offset : column.fixed_offset + column.size] = data
                else:
                    var_data[column.var_number] = data
            if present:
                null_mask[column.number // 8] |= 1 << (column.number % 8)
        row = bytearray(struct.pack("<H", len(columns)))
        row += fixed
        offsets = []
        for data in var_data:
            offsets.append(len(row))
            row += data
        if var_columns:
            offsets.append(len(row))  # the end of the variable data
            for offset in reversed(offsets):
                row += struct.pack("<H", offset)
            row += struct.pack("<H", len(var_columns))
        row += null_mask
        return bytes(row)

    # -- pages ------------------------------------------------------------------------------------

    def fill_data_page(self, number, owner, rows):
        page = self.pages[number]
        page[0] = 0x01
        page[1] = 0x01
        page[4:8] = owner
        struct.pack_into("<H", page, 12, len(rows))
        end = PAGE
        for index, row in enumerate(rows):
            start = end - len(row)
            page[start:end] = row
            struct.pack_into("<H", page, 14 + 2 * index, start)
            end = start
        free = end - (14 + 2 * len(rows))
        if free < 0:
            raise ValueError("rows do not fit on a page")
        struct.pack_into("<H", page, 2, free)

    def write_table(self, tdef, definitions, rows, system):
        columns = [Column(definition, number) for number, definition in enumerate(definitions)]
        offset = 0
        var_number = 0
        for column in columns:
            if column.fixed:
                column.fixed_offset = offset
                offset += column.size
            else:
                column.var_number = var_number
                var_number += 1

        data_pages = []
        current = []
        used = 0
        for values in rows:
            row = self.encode_row(columns, values)
            if len(row) + 2 > PAGE - DATA_HEADER:
                raise ValueError("a row of %d bytes does not fit on a page" % len(row))
            if current and used + len(row) + 2 > PAGE - DATA_HEADER:
                data_pages.append(current)
                current, used = [], 0
            current.append(row)
            used += len(row) + 2
        if current:
            data_pages.append(current)
        numbers = []
        owner = struct.pack("<I", tdef)
        for page_rows in data_pages:
            number = self.new_page()
            self.fill_data_page(number, owner, page_rows)
            numbers.append(number)

        used_map = self.add_map(numbers)
        free_map = self.add_map([])

        page = self.pages[tdef]
        page[0] = 0x02
        page[1] = 0x01
        struct.pack_into("<I", page, 4, 0)
        struct.pack_into("<I", page, 16, len(rows))
        page[40] = 0x53 if system else 0x4E
        struct.pack_into("<H", page, 41, len(columns))
        struct.pack_into("<H", page, 43, var_number)
        struct.pack_into("<H", page, 45, len(columns))
        struct.pack_into("<I", page, 47, 0)
        struct.pack_into("<I", page, 51, 0)
        struct.pack_into("<I", page, 55, used_map)
        struct.pack_into("<I", page, 59, free_map)
        position = 63
        for column in columns:
            entry = bytearray(25)
            entry[0] = column.code
            struct.pack_into("<H", entry, 5, column.number)
            struct.pack_into("<H", entry, 7, column.var_number if not column.fixed else 0)
            struct.pack_into("<H", entry, 9, column.number)
            if column.kind in ("text", "memo"):
                struct.pack_into("<H", entry, 11, 0x0409)
            entry[15] = 0x03 if column.fixed else 0x02
            struct.pack_into("<H", entry, 21, column.fixed_offset if column.fixed else 0)
            struct.pack_into("<H", entry, 23, column.size)
            page[position : position + 25] = entry
            position += 25
        for column in columns:
            name = ucs2(column.name)
            struct.pack_into("<H", page, position, len(name))
            page[position + 2 : position + 2 + len(name)] = name
            position += 2 + len(name)
        struct.pack_into("<H", page, position, 0xFFFF)
        position += 2
        if position > PAGE:
            raise ValueError("the definition of a table does not fit on a page")
        struct.pack_into("<I", page, 8, position - 8)
        struct.pack_into("<H", page, 2, PAGE - position)

    def add_map(self, pages):
        start = pages[0] if pages else 0
        bitmap = bytearray(MAP_SIZE - 5)
        for number in pages:
            bit = number - start
            if bit >= len(bitmap) * 8:
                raise ValueError("a table's pages are too far apart for its usage map")
            bitmap[bit // 8] |= 1 << (bit % 8)
        self.maps.append(struct.pack("<BI", 0, start) + bytes(bitmap))
        return (self.maps_page << 8) | (len(self.maps) - 1)

    def finish_maps_page(self):
        self.fill_data_page(self.maps_page, struct.pack("<I", 0), self.maps)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    with open(argv[1], encoding="utf-8") as source:
        description = json.load(source)
    Database(description).write(argv[2])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
