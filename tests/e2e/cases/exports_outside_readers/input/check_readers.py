# Reads the exports back with outside readers and prints what they found.
import re
import subprocess
import sys
import warnings

warnings.filterwarnings("ignore")
import ezdxf

folder = sys.argv[1]

for name in ("sphere", "cylinder", "cone", "torus"):
    run = subprocess.run(["admesh", f"{folder}/{name}.stl"], capture_output=True, text=True)
    out = run.stdout

    def number(label):
        m = re.search(label + r"\s*:\s*(\d+)", out)
        return int(m.group(1)) if m else -1

    loose = sum(number(f"Facets with {k} disconnected edges?") for k in (1, 2, 3))
    print(name, run.returncode, "facets", "many" if number("Number of facets") > 12 else "few",
          "disconnected edges", loose, "parts", number("Number of parts"))

for name in ("texts3d", "texts2d"):
    doc = ezdxf.readfile(f"{folder}/{name}.dxf")
    print(name, doc.header.get("$DWGCODEPAGE", "?"), doc.encoding)
    print("  layers", " ".join(sorted(layer.dxf.name for layer in doc.layers)))
    for e in doc.modelspace():
        if e.dxftype() == "TEXT":
            print("  text", e.dxf.text, "on", e.dxf.layer)
