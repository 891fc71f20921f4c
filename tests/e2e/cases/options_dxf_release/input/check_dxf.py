# Reads the exported DXF files with ezdxf and prints each one's release and
# the most decimals any of its coordinates has.
import re
import sys
import warnings

warnings.filterwarnings("ignore")
import ezdxf

for path in sys.argv[1:]:
    doc = ezdxf.readfile(path)
    with open(path, encoding="cp1251") as f:
        lines = [l.strip() for l in f]
    most = 0
    for code, value in zip(lines[0::2], lines[1::2]):
        if code.isdigit() and 10 <= int(code) <= 39 and re.fullmatch(r"-?\d+\.\d+", value):
            most = max(most, len(value.split(".")[1]))
    kinds = sorted(set(e.dxftype() for e in doc.modelspace()))
    print(path.split("/")[-1], doc.dxfversion, "decimals", most, " ".join(kinds))
