#!/usr/bin/env python3
"""The WK1 test writer's files, read back by libwps' own converter."""

import csv
import io
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import wk1writer  # noqa: E402


def read_back(description):
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "sheet.WK1")
        with open(path, "wb") as f:
            f.write(wk1writer.worksheet(description))
        out = subprocess.run(["wks2csv", path], check=True, capture_output=True).stdout
    rows = list(csv.reader(io.StringIO(out.decode("utf-8"))))
    return [r for r in rows if r][1:]  # without the converter's header of column names


class Wk1WriterTest(unittest.TestCase):
    def test_every_kind_of_cell_at_its_place(self):
        rows = read_back(
            {
                "cells": [
                    {"row": 1, "column": 1, "label": "Unit ID: 42"},
                    {"row": 2, "column": 3, "label": "centred", "prefix": "^"},
                    {"row": 3, "column": 1, "number": 45000, "format": "date"},
                    {"row": 3, "column": 2, "number": 0.75, "format": "time"},
                    {"row": 3, "column": 4, "integer": -7},
                    {"row": 3, "column": 5, "formula": 4.5},
                    {"row": 3, "column": 6, "number": 8.25},
                ]
            }
        )
        self.assertEqual(len(rows), 3)
        self.assertEqual(rows[0][0], "Unit ID: 42")
        self.assertEqual(rows[1][2], "centred")
        self.assertEqual(rows[2][:6], ["03/15/23", "18:00:00", "", "-7", "4.5", "8.25"])

    def test_a_cell_without_a_value_is_refused(self):
        with self.assertRaises(ValueError):
            wk1writer.worksheet({"cells": [{"row": 1, "column": 1}]})


if __name__ == "__main__":
    unittest.main()
