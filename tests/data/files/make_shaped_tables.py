#!/usr/bin/env python3
"""Makes table files of other shapes than the program writes, from small.cds (6 records written
by the program: bench/make_schedule DIR 6), each as another SQLite writer may leave it. The
program and vqcal must read every one with the rows the sqlite3 shell reads.

    python3 make_shaped_tables.py        # in this folder
"""
import os
import shutil
import sqlite3
import subprocess
import sys

FIELDS = ["激活", "主题", "内容", "开始日期", "结束日期", "时间", "当时", "每年", "每月", "每天",
          "每周", "声音地址", "已提醒日期时间", "标记"]
NEW_ROW = ["√", "后加的一条", "", "2026-03-01", "2026-03-01", "09:30:00", "", "", "", "", "", "",
           "", "后加　－－(99)"]


def fresh(name):
    for suffix in ("", "-wal", "-shm", "-journal"):
        if os.path.exists(name + suffix):
            os.remove(name + suffix)
    shutil.copyfile("small.cds", name)


def insert_sql():
    cols = ",".join('"%s"' % f for f in FIELDS)
    return "INSERT INTO schedule(%s) VALUES(%s)" % (cols, ",".join("?" * len(FIELDS)))


def wal():
    # A row committed in the -wal file that no checkpoint has moved into the file: the files
    # are copied while the writer still holds them open.
    fresh("wal.cds")
    con = sqlite3.connect("wal.cds", isolation_level=None)
    con.execute("PRAGMA journal_mode=WAL")
    con.execute("PRAGMA wal_autocheckpoint=0")
    con.execute(insert_sql(), NEW_ROW)
    shutil.copyfile("wal.cds", "wal.tmp")
    shutil.copyfile("wal.cds-wal", "wal.tmp-wal")
    con.close()
    os.replace("wal.tmp", "wal.cds")
    os.replace("wal.tmp-wal", "wal.cds-wal")
    if os.path.exists("wal.cds-shm"):
        os.remove("wal.cds-shm")


def rebuilt(name, pragmas, schedule_columns, extra=""):
    # The same rows in a new file made with other settings.
    if os.path.exists(name):
        os.remove(name)
    src = sqlite3.connect("file:small.cds?mode=ro", uri=True)
    src_sql = {n: s for n, s in src.execute("SELECT name, sql FROM sqlite_master "
                                            "WHERE type='table'")}
    con = sqlite3.connect(name, isolation_level=None)
    for p in pragmas:
        con.execute(p)
    con.execute("BEGIN")
    con.execute(src_sql["fields"])
    con.executemany("INSERT INTO fields VALUES(?,?,?)", src.execute("SELECT * FROM fields"))
    cols = ", ".join('"%s" TEXT NOT NULL DEFAULT \'\'' % f for f in schedule_columns)
    con.execute("CREATE TABLE schedule(%s)" % cols)
    names = ",".join('"%s"' % f for f in schedule_columns)
    con.executemany("INSERT INTO schedule(%s) VALUES(%s)" % (names, ",".join("?" * len(FIELDS))),
                    src.execute("SELECT %s FROM schedule ORDER BY rowid" % names))
    for table in ("made_days", "imported_events"):
        if table in src_sql:
            con.execute(src_sql[table])
            width = len(src.execute("SELECT * FROM %s LIMIT 0" % table).description)
            con.executemany("INSERT INTO %s VALUES(%s)" % (table, ",".join("?" * width)),
                            src.execute("SELECT * FROM %s" % table))
    if extra:
        con.execute(extra)
    con.execute("COMMIT")
    con.close()
    src.close()


def hot_journal():
    # A save cut short: the journal is on disk and the file already holds part of the change.
    fresh("hot-journal.cds")
    code = (
        "import sqlite3, os\n"
        "con = sqlite3.connect('hot-journal.cds', isolation_level=None)\n"
        "con.execute('PRAGMA cache_size=1')\n"
        "con.execute('BEGIN')\n"
        "con.execute(\"UPDATE schedule SET \\\"主题\\\" = '没保存完' || rowid\")\n"
        "con.execute(\"DELETE FROM schedule WHERE rowid > 2\")\n"
        "os._exit(0)\n")
    subprocess.run([sys.executable, "-c", code], check=True)
    assert os.path.exists("hot-journal.cds-journal")


def main():
    wal()
    rebuilt("utf16.cds", ["PRAGMA encoding='UTF-16le'"], FIELDS)
    rebuilt("page-512.cds", ["PRAGMA page_size=512"], FIELDS)
    rebuilt("page-65536.cds", ["PRAGMA page_size=65536"], FIELDS)
    rebuilt("extra-index.cds", [], FIELDS, 'CREATE INDEX by_subject ON schedule("主题")')
    rebuilt("column-order.cds", [], list(reversed(FIELDS)))
    hot_journal()


if __name__ == "__main__":
    main()
