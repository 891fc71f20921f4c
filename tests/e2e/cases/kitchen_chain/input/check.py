# What the kitchen's exports hold, one fact a line: the ".cut2" records by
# material and cut size, the DBF rows (read with struct) with the sheet area
# and the edge-band metres, the XML's parts, the model database's rows.
import sqlite3
import struct
import sys
import xml.etree.ElementTree as ET
from collections import Counter

work = sys.argv[1]


def cut2(path):
    b = open(path, "rb").read()
    print("cut2 bytes", len(b), "details", (len(b) - 312) // 156)
    sizes = Counter()
    for at in range(312, len(b), 156):
        r = b[at:at + 156]
        material = r[1:1 + r[0]].decode("cp1251")
        length, width = struct.unpack_from("<ff", r, 52)
        quantity = struct.unpack_from("<H", r, 60)[0]
        sizes[(material, round(length, 1), round(width, 1))] += quantity
    for (material, length, width), n in sorted(sizes.items()):
        print(f"cut2 {material} {length:g} x {width:g}: {n}")


def dbf_rows(path):
    b = open(path, "rb").read()
    count, header, size = struct.unpack_from("<IHH", b, 4)
    fields, at = [], 32
    while b[at] != 0x0D:
        fields.append((b[at:at + 11].split(b"\0")[0].decode(), b[at + 16]))
        at += 32
    rows = []
    for i in range(count):
        r, p, row = b[header + size * i:header + size * (i + 1)], 1, {}
        for name, width in fields:
            row[name] = r[p:p + width].decode("cp866").strip()
            p += width
        rows.append(row)
    return rows


def dbf(path):
    rows = dbf_rows(path)
    sheets = [r for r in rows if float(r["G3"]) > 0]
    longs = [r for r in rows if float(r["G3"]) == 0]
    print("dbf rows", len(rows), "sheets", len(sheets), "long", len(longs))
    for r in longs:
        print(f"dbf long {r['MAT']}: length {float(r['G1']):g}")
    area = Counter()
    bands = Counter()
    for r in sheets:
        l, w, n = float(r["G1"]), float(r["G2"]), float(r["COUNT"])
        area[f"{r['MAT']} {float(r['G3']):g}"] += l * w * n / 1e6
        # B and C close the length, D and E run along it.
        for side, along in (("KB", w), ("KC", w), ("KD", l), ("KE", l)):
            if float(r[side]) > 0:
                bands[float(r[side])] += along * n / 1000
    for name, a in sorted(area.items()):
        print(f"dbf area {name}: {a:.4f} m2")
    print(f"dbf sheet area: {sum(area.values()):.4f} m2")
    for t, m in sorted(bands.items()):
        print(f"dbf band {t:g} mm: {m:.3f} m")


def xml(path):
    root = ET.parse(path).getroot()
    for m in root.iter("material"):
        parts = m.findall(".//part")
        n = sum(int(p.get("quantity")) for p in parts)
        print(f"xml {m.get('name')}: {n} parts")


def jet(a, b):
    return (a > b) - (a < b)


def mdb(path):
    db = sqlite3.connect(path)
    db.create_collation("JETTEXT", jet)
    kinds = Counter(t for (t,) in db.execute("select FurnType from TElems"))
    for t, n in sorted(kinds.items()):
        print(f"mdb elements {t}: {n}")
    rows = db.execute("select Length, Width, Thickness from TPanels").fetchall()
    area = sum(l * w for l, w, t in rows) / 1e6
    print(f"mdb panels {len(rows)}, area {area:.4f} m2")


cut2(f"{work}/kitchen.cut2")
dbf(f"{work}/kitchen.dbf")
xml(f"{work}/kitchen.xml")
mdb(f"{work}/kitchen.mdb")
