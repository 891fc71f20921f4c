# What the kitchen's exports hold, one fact a line: the ".cut2" records by
# material and cut size, the DBF rows (read with struct) with the sheet area
# and the edge-band metres, the XML's parts, the model database's rows.
import os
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
    # CODEIZD 3 marks a long detail; its G3 is its section's thickness.
    sheets = [r for r in rows if r["CODEIZD"] != "3"]
    longs = [r for r in rows if r["CODEIZD"] == "3"]
    print("dbf rows", len(rows), "sheets", len(sheets), "long", len(longs))
    for r in longs:
        size = " x ".join(f"{float(r[g]):g}" for g in ("G1", "G2", "G3"))
        print(f"dbf long {r['MAT']}: {size}, material {r['MATID']}")
    area = Counter()
    bands = Counter()
    for r in sheets:
        l, w, n = float(r["G1"]), float(r["G2"]), float(r["COUNT"])
        area[f"{r['MAT']} {float(r['G3']):g}"] += l * w * n / 1e6
        # B and C close the length, D and E run along it; a band names its edge.
        for side, along in (("B", w), ("C", w), ("D", l), ("E", l)):
            if float(r["K" + side]) > 0:
                bands[(float(r["K" + side]), r["KN" + side])] += along * n / 1000
    for name, a in sorted(area.items()):
        print(f"dbf area {name}: {a:.4f} m2")
    print(f"dbf sheet area: {sum(area.values()):.4f} m2")
    for (t, name), m in sorted(bands.items()):
        print(f"dbf band {t:g} mm {name!r}: {m:.3f} m")


def xml(path):
    root = ET.parse(path).getroot()
    edges = Counter()
    for m in root.iter("material"):
        parts = m.findall(".//part")
        n = sum(int(p.get("quantity")) for p in parts)
        print(f"xml {m.get('name')}: {n} parts")
        for p in parts:
            for e in p.iter("edge"):
                edges[e.get("name")] += int(p.get("quantity"))
    for name, n in sorted(edges.items()):
        print(f"xml edges {name!r}: {n}")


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
    print("mdb works", db.execute("select count(*) from TWorks").fetchone()[0])
    for length, width, work in db.execute("select Length, Width, WorkID from TBands order by UnitPos"):
        print(f"mdb band {length:g} x {width:g}, work {work}")
    prices = {}
    for pid, kind, name, units, price in db.execute(
            "select PriceID, MatTypeName, MatName, UnitsName, Price from TPrice order by PriceID"):
        prices[pid] = price
        print(f"mdb price {pid} {kind or '-'} {name}: {price:g} per {units or '-'}")
    # The sheet's cost by the price of a square metre of each material.
    cost = 0
    for pid, a in db.execute("select e.PriceID, sum(p.Length * p.Width) / 1e6 from TPanels p"
                             " join TElems e on e.UnitPos = p.UnitPos group by e.PriceID"):
        cost += a * prices[pid]
    print(f"mdb sheet cost {cost:.2f}")


def units(path):
    # The production export's units table: the report's rows (cabinets and
    # long elements) and under each cabinet its set's details from the catalogue.
    from dbfread import DBF
    rows = list(DBF(path, encoding="cp866"))
    tops = [r for r in rows if r["ULayers"] == 0]
    parts = [r for r in rows if r["ULayers"] != 0]
    print("units rows", len(rows), "units", len(tops), "parts", len(parts))
    for r in tops:
        size = " x ".join(f"{r[k]:g}" for k in ("XUnit", "YUnit", "ZUnit"))
        name = r["ElemName"] if r["ObjType"] == 1 else r["Article"]
        print(f"units {name} ObjType {r['ObjType']}: {size}")
    sheets = [r for r in parts if r["ObjType"] == 0]
    area = sum(r["YUnit"] * r["ZUnit"] * r["Kolvo"] for r in sheets) / 1e6
    print(f"units sheet rows {len(sheets)}, pieces {sum(r['Kolvo'] for r in sheets):g}, area {area:.4f} m2")
    fittings = Counter()
    for r in parts:
        if r["ObjType"] == 2:
            fittings[r["ElemName"]] += r["Kolvo"]
    for name, n in sorted(fittings.items()):
        print(f"units fitting {name}: {n:g}")


cut2(f"{work}/kitchen.cut2")
dbf(f"{work}/kitchen.dbf")
xml(f"{work}/kitchen.xml")
mdb(f"{work}/kitchen.mdb")
if os.path.exists(f"{work}/CUSTOM.dst"):
    units(f"{work}/CUSTOM.dst")
