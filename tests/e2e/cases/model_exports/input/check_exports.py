# Reads the exported files back with outside readers and prints what they hold.
import re
import subprocess
import sys
import warnings

warnings.filterwarnings("ignore")
import ezdxf
from ezdxf import recover
from stl import mesh

folder = sys.argv[1]


def dxf_summary(doc, label):
    msp = doc.modelspace()
    kinds = sorted(e.dxftype() for e in msp)
    print(label, doc.dxfversion, " ".join(kinds))
    for e in msp:
        if e.dxftype() == "POLYLINE":
            vertices = [v for v in e.vertices if v.dxf.flags & 192 == 192]
            faces = [v for v in e.vertices if v.dxf.flags & 192 == 128]
            normals = set()
            for f in faces:
                idx = [abs(f.dxf.get(k, 0)) for k in ("vtx0", "vtx1", "vtx2") if f.dxf.get(k, 0)]
                a, b, c = (vertices[i - 1].dxf.location for i in idx)
                n = (b - a).cross(c - a).normalize()
                normals.add(tuple(round(x) for x in n))
            print("  polyface", e.dxf.flags, len(vertices), "vertices", len(faces), "faces", len(normals), "sides")
        if e.dxftype() == "CIRCLE":
            print("  circle", round(e.dxf.radius, 3))


doc, auditor = recover.readfile(folder + "/r12.dxf")
dxf_summary(doc, "r12.dxf")
print("  audit errors", len(auditor.errors))
dxf_summary(ezdxf.readfile(folder + "/bin.dxf"), "bin.dxf")

m = mesh.Mesh.from_file(folder + "/box.stl")
print("box.stl", "facets" if len(m.vectors) > 12 else "too few facets",
      [round(float(v), 3) for v in (m.x.min(), m.y.min(), m.z.min(), m.x.max(), m.y.max(), m.z.max())])
admesh = subprocess.run(["admesh", folder + "/box.stl"], capture_output=True, text=True)
out = admesh.stdout
facets = re.search(r"Number of facets\s*:\s*(\d+)", out)
size = re.findall(r"(Min|Max) ([XYZ]) =\s*(-?[\d.]+)", out)
fixed = [re.search(k + r"\s*:\s*(\d+)", out) for k in ("Facets reversed", "Normals fixed")]
print("admesh", admesh.returncode,
      "facets equal" if facets and int(facets.group(1)) == len(m.vectors) else "facets differ",
      " ".join(f"{a}{b}={float(v):g}" for a, b, v in size),
      "reversed", fixed[0].group(1) if fixed[0] else "?", "normals fixed", fixed[1].group(1) if fixed[1] else "?")

vrml = subprocess.run(["tovrmlx3d", folder + "/box.wrl"], capture_output=True, text=True)
print("box.wrl", vrml.returncode, "silent" if not vrml.stderr.strip() else vrml.stderr.strip(),
      "Cube" if "Cube" in vrml.stdout else "no Cube")
