# The tables of a model database and their columns (name, declared type, NOT NULL), as Python's sqlite3 reads them.
import sqlite3
import sys

db = sqlite3.connect(sys.argv[1])
names = [r[0] for r in db.execute("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")]
for name in names:
    if name.startswith("MSysDbx") or name.startswith("sqlite_"):
        continue
    rows = db.execute("SELECT COUNT(*) FROM \"%s\"" % name).fetchone()[0]
    print("%s (%d rows)" % (name, rows))
    for col in db.execute("SELECT name, type, \"notnull\" FROM pragma_table_info(?)", (name,)):
        print("  %s %s%s" % (col[0], col[1], " NOT NULL" if col[2] else ""))
