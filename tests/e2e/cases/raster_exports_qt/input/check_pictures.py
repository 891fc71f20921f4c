# Opens the raster exports with the imaging library of Debian's python3.
import sys

from PIL import Image

folder = sys.argv[1]
for name in ("p.bmp", "p.jpg", "p.gif", "p.tga"):
    try:
        with Image.open(f"{folder}/{name}") as picture:
            picture.load()
            colours = picture.convert("RGB").getcolors(1 << 16)
            print(name, picture.format, "%dx%d" % picture.size, "drawn" if colours and len(colours) > 1 else "blank")
    except OSError as e:
        print(name, "unreadable", e)
