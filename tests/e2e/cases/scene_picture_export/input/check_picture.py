# Opens the rendered picture with the imaging library of Debian's python3:
# its size and depth, and whether its middle differs from its corner.
import sys

from PIL import Image

try:
    with Image.open(sys.argv[1]) as picture:
        picture.load()
        rgb = picture.convert("RGB")
        w, h = picture.size
        corner, middle = rgb.getpixel((0, 0)), rgb.getpixel((w // 2, h // 2))
        print(picture.format, picture.mode, "%dx%d" % picture.size, "corner %02X%02X%02X" % corner,
              "box over the background" if middle != corner else "blank")
except OSError as e:
    print("unreadable", e)
