# Prints POutTbl a record a line as dbfread reads it (texts beyond ASCII as escapes).
import sys

try:
    from dbfread import DBF
except ImportError:
    sys.path.append("/usr/lib/python3/dist-packages")
    from dbfread import DBF

table = DBF(sys.argv[1], encoding="cp866")
print(" ".join(table.field_names))
for record in table:
    print(" ".join("~" if v is None else ascii(v.rstrip()) if isinstance(v, str) else "%g" % v
                   for v in record.values()))
