# Writes the files the import case reads: an R12 DXF (ezdxf), an IGES file of
# two lines and an arc, a binary STL of two facets (numpy-stl) and a text file
# of two point grids.
import sys
import warnings

warnings.filterwarnings("ignore")
import ezdxf
import numpy
import stl
from stl import mesh

folder = sys.argv[1]

doc = ezdxf.new("R12")
doc.layers.new("WALLS", dxfattribs={"color": 1})
msp = doc.modelspace()
msp.add_line((0, 0, 0), (100, 0, 0), dxfattribs={"layer": "WALLS"})
msp.add_circle((50, 50), 20)
msp.add_arc((0, 0), 10, 0, 90, dxfattribs={"color": 3})
msp.add_point((5, 5, 5))
msp.add_polyline2d([(0, 0), (10, 0), (10, 10)])
doc.saveas(folder + "/t.dxf")
doc.saveas(folder + "/b.dxf", fmt="bin")


def iges_lines(section, texts):
    return ["%-72s%s%07d" % (t, section, i + 1) for i, t in enumerate(texts)]


entities = [(110, "110,0.,0.,0.,10.,0.,0.;"), (110, "110,10.,0.,0.,10.,10.,0.;"),
            (100, "100,0.,0.,0.,5.,0.,0.,5.;")]
d, p = [], []
for k, (kind, params) in enumerate(entities):
    seq = 2 * k + 1
    d.append("%8d%8d%8d%8d%8d%8d%8d%8d%8s" % (kind, len(p) + 1, 0, 0, 0, 0, 0, 0, "00000000"))
    d.append("%8d%8d%8d%8d%8d%8s%8s%8s%8d" % (kind, 0, 2, 1, 0, "", "", "", 0))
    p.append("%-64s %7d" % (params, seq))
s = iges_lines("S", ["import case"])
g = iges_lines("G", ["1H,,1H;,4Hcase,5Ht.igs,4Hcase,4Hcase,32,308,15,308,15,4Hcase,1.,2,2HMM,",
                     "1,0.01,15H20261216.120000,1.E-08,100.,4Hcase,4Hcase,11,0;"])
dl = iges_lines("D", d)
pl = ["%s%s%07d" % (line, "P", i + 1) for i, line in enumerate(p)]
t = "S%07dG%07dD%07dP%07d" % (len(s), len(g), len(dl), len(pl))
t = "%-72s%s%07d" % (t, "T", 1)
with open(folder + "/t.igs", "w", newline="") as f:
    f.write("\r\n".join(s + g + dl + pl) + "\r\n" + t)

m = mesh.Mesh(numpy.zeros(2, dtype=mesh.Mesh.dtype))
m.vectors[0] = [[10, 0, 0], [20, 0, 0], [20, 10, 0]]
m.vectors[1] = [[10, 0, 0], [20, 10, 0], [10, 10, 0]]
m.save(folder + "/t.stl", mode=stl.Mode.BINARY)

with open(folder + "/t.txt", "w") as f:
    f.write("3 3 5\n")
    for y in range(3):
        for x in range(3):
            f.write("%d %d %d\n" % (x * 10, y * 10, (x + y) % 2))
    f.write("\n2,2,300\n0 0 50\n10 0 50\n0 10 50\n10 10 50\n")
