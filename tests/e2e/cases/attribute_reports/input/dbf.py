# Prints the records of a dBase table read as DOS text, one field a line
# (texts beyond ASCII as escapes).
import sys

try:
    from dbfread import DBF
except ImportError:
    sys.path.append("/usr/lib/python3/dist-packages")
    from dbfread import DBF

table = DBF(sys.argv[1], encoding="cp866")
print(" ".join(f"{f.name}:{f.type}{f.length}.{f.decimal_count}" for f in table.fields))
for n, record in enumerate(table, 1):
    print(f"record {n}")
    for name, value in record.items():
        print(f"  {name} = {value!a}")
