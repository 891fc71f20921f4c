# Prints a dBase table's field names, then its records a line each (texts
# as DOS text, blanks at their ends dropped), read with the struct module.
import struct
import sys

data = open(sys.argv[1], "rb").read()
count, header, size = struct.unpack("<IHH", data[4:12])
fields = []
at = 32
while data[at] != 0x0D:
    name = data[at:at + 11].split(b"\0")[0].decode("ascii")
    fields.append((name, data[at + 16]))
    at += 32
print(" ".join(name for name, _ in fields))
for r in range(count):
    record = data[header + r * size:header + (r + 1) * size]
    at = 1
    values = []
    for _, width in fields:
        values.append(record[at:at + width].decode("cp866").strip() or "~")
        at += width
    print(" | ".join(values))
