# Reads the 2D outputs back with outside readers and prints what they hold.
import struct
import subprocess
import sys
import warnings

warnings.filterwarnings("ignore")
import ezdxf

folder = sys.argv[1]


def path(name):
    return folder + "/" + name


for name in ("plain.dxf", "exact.dxf"):
    doc = ezdxf.readfile(path(name))
    kinds = {}
    for e in doc.modelspace():
        kinds[e.dxftype()] = kinds.get(e.dxftype(), 0) + 1
    print(name, " ".join(f"{k} {n}" for k, n in sorted(kinds.items())), "blocks" if "*D0" in doc.blocks else "")
    for e in doc.modelspace():
        if e.dxftype() == "CIRCLE":
            print("  circle", round(e.dxf.center.x, 3), round(e.dxf.center.y, 3), round(e.dxf.radius, 3))

svg = subprocess.run(["wmf2svg", path("d.wmf")], capture_output=True, text=True)
print("d.wmf", "converted" if svg.returncode == 0 else "refused", svg.stdout.count("<line") + svg.stdout.count("<polyline"), "lines")

plot = open(path("d.plt"), "rb").read()
print("d.plt", plot.startswith(b"\x1b.(;") and plot.endswith(b"PU0,0;SP;\x1b.);"), plot.count(b"PD"), "draws", plot.count(b"PU") - 1, "moves")

# hp2xx draws the plot as a bitmap on its standard output.
hp = subprocess.run(["hp2xx", "-q", "-m", "pbm", "-f", "-", path("d.plt")], capture_output=True)
print("d.plt", "drawn by hp2xx" if hp.returncode == 0 and hp.stdout.startswith(b"P4") else "refused by hp2xx")

pic = open(path("d.pic"), "rb").read()
records = [pic[i : i + 9] for i in range(109, len(pic), 9)]
print("d.pic", len(records), "records", sum(1 for r in records if r[0] == 2), "draws", "window", struct.unpack("<4f", pic[89:105]))

frg = open(path("d.frg"), "rb").read()
print("d.frg", len(frg) // 28, "records", len(frg) % 28, "left over")
