# Prints the units table's linking and part columns, a record a line, as DOS
# text read by dbfread (null as ~, texts beyond ASCII as escapes).
import sys

try:
    from dbfread import DBF
except ImportError:
    sys.path.append("/usr/lib/python3/dist-packages")
    from dbfread import DBF

names = ["NUnit", "ULayers", "Uzel", "UpUnit", "Article", "UnitCode", "ElemName",
         "XUnit", "YUnit", "ZUnit", "Kolvo", "UnitID", "Prim", "GroupID", "ObjType"]
print(" ".join(names))
for record in DBF(sys.argv[1], encoding="cp866"):
    print(" ".join("~" if record[n] is None else ascii(record[n].rstrip()) if isinstance(record[n], str)
                   else "%g" % record[n] for n in names))
