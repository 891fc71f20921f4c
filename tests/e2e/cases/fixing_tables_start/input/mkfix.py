# Writes the fixing tables into the catalogue folder given: dBase III files,
# every text plain ASCII.
import struct
import sys


def table(path, fields, rows):
    width = 1 + sum(w for _, _, w, _ in fields)
    head = struct.pack("<B3BIHH", 3, 126, 1, 1, len(rows), 32 + 32 * len(fields) + 1, width)
    head += bytes(17) + b"\x26" + bytes(2)
    for name, kind, w, d in fields:
        head += name.encode().ljust(11, b"\0") + kind.encode() + bytes(4) + bytes([w, d]) + bytes(14)
    body = b""
    for row in rows:
        body += b" "
        for (name, kind, w, d), value in zip(fields, row):
            text = str(value) if kind == "C" else ("%.*f" % (d, value))
            body += (text.ljust(w) if kind == "C" else text.rjust(w)).encode()
    with open(path, "wb") as f:
        f.write(head + b"\r" + body + b"\x1a")


def n(name, w=10, d=0):
    return (name, "N", w, d)


def c(name, w=20):
    return (name, "C", w, 0)


folder = sys.argv[1] + "/"
table(folder + "HLFIX.dbf", [n("HFID"), c("HFNAME"), n("HFIDH"), n("HFX", 10, 2), n("HFY", 10, 2), n("HFZ", 10, 2),
                             n("HFB"), n("HFC"), n("HFD"), n("HFE")],
      [[1, "", 1, 0, 0, 0, 1, 0, 0, 0], [2, "", 1, 0, 0, 0, 2, 0, 0, 0]])
table(folder + "HLHOLE.dbf", [n("HLID"), c("HLNAME"), n("HLD1", 10, 2), n("HLH1", 10, 2), n("HLD2", 10, 2),
                              n("HLH2", 10, 2), n("HLKY", 10, 2), n("HLY", 10, 2), n("HLKZ", 10, 2), n("HLZ", 10, 2),
                              n("HLALF", 10, 2), n("HLFIX")],
      [[1, "", 8, 30, 0, 0, 0.5, 0, 0, 0, 0, 7]])
table(folder + "HLORDER.dbf", [n("HOID"), c("HONAME"), n("HOTYPE"), n("HOLLEFT", 10, 2), n("HOLRIGHT", 10, 2),
                               n("HOLSTEP", 10, 2), n("HONUMB", 10, 2), n("HOMARG"), c("HOTABLE")],
      [[1, "", 1, 40, 40, 32, 2, 0, ""], [2, "", 3, 0, 0, 0, 0, 0, "P;1"], [3, "", 3, 0, 0, 0, 0, 0, "POS3"]])
table(folder + "PTM_Demo.dbf", [n("COD"), c("MATNAME"), c("S3")], [[7, "Dowel", "dowel.j7"]])
table(folder + "PTS_Demo.dbf", [n("PARID"), n("VALUE"), c("TVALUE", 30)], [[-19, 1, "Dowels"], [-19, 2, "Table"]])
positions = [n("TLENGTH", 10, 2), n("KOTV")]
for k in range(1, 7):
    positions += [n("NOTV%d" % k), n("X%d" % k, 10, 2), n("Y%d" % k, 10, 2), n("Z%d" % k, 10, 2)]
table(folder + "POS3.dbf", positions, [[100, 1, 1, 50] + [0] * 22, [300, 9, 1, 50] + [0] * 22])
