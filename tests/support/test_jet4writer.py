#!/usr/bin/env python3
"""The Jet 4 test writer's files, read back by mdbtools' own programs."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import jet4writer  # noqa: E402

LETTERS = "".join(chr(ord("a") + i % 26) for i in range(5000))
BLOB = bytes((i * 37 + 11) & 0xFF for i in range(9000))

COLUMNS = [
    {"name": "Id", "type": "long"},
    {"name": "Name", "type": "text", "size": 50},
    {"name": "Flag", "type": "boolean"},
    {"name": "B", "type": "byte"},
    {"name": "I", "type": "integer"},
    {"name": "S", "type": "single"},
    {"name": "D", "type": "double"},
    {"name": "When", "type": "datetime"},
    {"name": "Notes", "type": "memo"},
    {"name": "Curve", "type": "ole"},
]

# Rows with the line mdb-export gives for each (-b hex, -T "%Y-%m-%d %H:%M:%S").
ROWS = [
    (
        [1, "Smith, Jo", True, 255, -32768, 1.5, -8.5, "2024-03-05 07:30:15", "short", "0102ff00"],
        '1,"Smith, Jo",1,255,-32768,1.5,-8.5,"2024-03-05 07:30:15","short","0102FF00"',
    ),
    ([2, None, False, None, None, None, None, None, None, None], "2,,0,,,,,,,"),
    (
        [3, "Ünïcödé €", True, 0, 32767, -0.25, 510, 45000.5, "x" * 1500, "00" * 1000],
        '3,"Ünïcödé €",1,0,32767,-0.25,510,"2023-03-15 12:00:00","%s","%s"' % ("x" * 1500, "00" * 1000),
    ),
    (
        [4, "Doe", False, 7, 0, 0, 0, "1899-12-30 00:00:00", LETTERS, BLOB.hex()],
        '4,"Doe",0,7,0,0,0,"1899-12-30 00:00:00","%s","%s"' % (LETTERS, BLOB.hex().upper()),
    ),
]


def run(*args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout


class Jet4WriterTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def write(self, tables):
        source = os.path.join(self.folder.name, "db.json")
        target = os.path.join(self.folder.name, "db.mdb")
        with open(source, "w", encoding="utf-8") as out:
            json.dump({"tables": tables}, out)
        self.assertEqual(jet4writer.main(["jet4writer", source, target]), 0)
        return target

    def test_every_type_with_nulls_and_long_values(self):
        many = [[i, "row %d" % i] for i in range(500)]
        path = self.write(
            [
                {"name": "AllTypes", "columns": COLUMNS, "rows": [row for row, _ in ROWS]},
                {"name": "Many", "columns": COLUMNS[:2], "rows": many},
                {"name": "None", "columns": COLUMNS[:1], "rows": []},
            ]
        )
        self.assertEqual(os.path.getsize(path) % 4096, 0)
        self.assertEqual(run("mdb-tables", "-1", path).split(), ["AllTypes", "Many", "None"])

        schema = run("mdb-schema", "-T", "AllTypes", path, "access")
        for text in (
            "[Id]\t\t\tLong Integer",
            "[Name]\t\t\tText (50)",
            "[Flag]\t\t\tBoolean NOT NULL",
            "[B]\t\t\tByte",
            "[I]\t\t\tInteger",
            "[S]\t\t\tSingle",
            "[D]\t\t\tDouble",
            "[When]\t\t\tDateTime",
            "[Notes]\t\t\tMemo/Hyperlink",
            "[Curve]\t\t\tOLE",
        ):
            self.assertIn(text, schema)

        export = run("mdb-export", "-b", "hex", "-T", "%Y-%m-%d %H:%M:%S", path, "AllTypes").splitlines()
        self.assertEqual(export[0], ",".join(c["name"] for c in COLUMNS))
        self.assertEqual(export[1:], [line for _, line in ROWS])

        export = run("mdb-export", "-H", path, "Many").splitlines()
        self.assertEqual(export, ['%d,"row %d"' % (i, i) for i in range(500)])
        self.assertEqual(run("mdb-export", "-H", path, "None"), "")

    def test_refuses_what_it_cannot_write(self):
        cases = [
            ({"name": "T", "columns": [{"name": "A", "type": "currency"}], "rows": []}, "unknown column type"),
            ({"name": "T", "columns": [{"name": "A", "type": "text", "size": 2}], "rows": [["abc"]]}, "too long"),
            ({"name": "T", "columns": [{"name": "A", "type": "long"}], "rows": [[1, 2]]}, "2 values for 1"),
        ]
        for table, message in cases:
            with self.subTest(message=message):
                with self.assertRaisesRegex(ValueError, message):
                    self.write([table])


if __name__ == "__main__":
    unittest.main()
