# The cutting list's details, one a line: material, cut size, count, name.
import struct
import sys

b = open(sys.argv[1], "rb").read()
print("details", (len(b) - 312) // 156)
for at in range(312, len(b), 156):
    r = b[at:at + 156]
    material = r[1:1 + r[0]].decode("cp1251")
    length, width = struct.unpack_from("<ff", r, 52)
    quantity = struct.unpack_from("<H", r, 60)[0]
    name = r[105:105 + r[104]].decode("cp1251")
    print(f"{material} {length:g} x {width:g}: {quantity} {name}")
