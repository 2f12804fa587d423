#!/usr/bin/env python3
"""Makes the damaged table files of this folder from healthy.cds (a table of 120 records
written by the program: bench/make_schedule DIR 120). Each copy has one kind of damage on
the path to the schedule table's first or last row, or in its middle. The pages are found
through SQLite's own dbstat table; only the damage itself is written by hand.

    python3 make_damaged_tables.py        # in this folder
"""
import shutil
import sqlite3
import struct

PAGE = 4096


def pages():
    con = sqlite3.connect("file:healthy.cds?mode=ro", uri=True)
    rows = con.execute(
        "SELECT pageno, pagetype FROM dbstat WHERE name = 'schedule' ORDER BY path").fetchall()
    con.close()
    interior = [p for p, t in rows if t == "internal"]
    leaves = [p for p, t in rows if t == "leaf"]
    return interior[0], leaves


def damaged(name, page, offset, data):
    shutil.copyfile("healthy.cds", name)
    with open(name, "r+b") as f:
        f.seek((page - 1) * PAGE + offset)
        f.write(data)


def main():
    root, leaves = pages()
    middle = leaves[len(leaves) // 2]
    damaged("first-leaf-zeroed.cds", leaves[0], 0, bytes(PAGE))
    damaged("last-leaf-zeroed.cds", leaves[-1], 0, bytes(PAGE))
    # The root's right-most child pointer (bytes 8..11 of an interior page) back to the root.
    damaged("child-loop.cds", root, 8, struct.pack(">I", root))
    # A leaf's cell count (bytes 3..4) far past what the page holds.
    damaged("cell-count.cds", middle, 3, struct.pack(">H", 0xFFFF))
    # A leaf's first cell pointer (bytes 8..9) past the end of the page.
    damaged("cell-pointer.cds", middle, 8, struct.pack(">H", 0xFFF0))


if __name__ == "__main__":
    main()
