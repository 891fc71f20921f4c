// Draws the language library's simple pictures: the toolbar strips (16 by 15
// pictures side by side, magenta where nothing is drawn), the cursors (32 by
// 32 with alpha, and their hot spots), the window kinds' icons, the camera
// icon, the logo picture and the library trees' pictures.
//   glyphgen LANGUAGE_FOLDER
// writes bitmaps/*.png, cursors/*.png and *.hot, and icons/*.png below it.
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A pixel buffer stored row by row from the top left. The shapes below all draw through set, which
// drops points outside the picture, so a shape may run over an edge.
struct Canvas {
  int w, h;
  std::vector<std::uint32_t> px;  // 0xAARRGGBB
  Canvas(int width, int height, std::uint32_t fill) : w(width), h(height), px(std::size_t(width) * height, fill) {}
  void set(int x, int y, std::uint32_t c) {
    if (x >= 0 && y >= 0 && x < w && y < h) px[std::size_t(y) * w + x] = c;
  }
  // Both corners belong to the rectangle: 2 to 13 covers 12 pixels. Corners given in the wrong
  // order draw nothing.
  void rect(int x0, int y0, int x1, int y1, std::uint32_t c) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) set(x, y, c);
  }
  // Takes one step per pixel along the longer axis and includes both ends. From (0, 0) to (4, 2)
  // there are five points, with y at 0, 0, 1, 1, 2. When both ends are the same point n is 0, and
  // the tests on n avoid a division by zero.
  void line(int x0, int y0, int x1, int y1, std::uint32_t c) {
    const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= n; ++i)
      set(x0 + (n ? (x1 - x0) * i / n : 0), y0 + (n ? (y1 - y0) * i / n : 0), c);
  }
  void frame(int x0, int y0, int x1, int y1, std::uint32_t c) {
    line(x0, y0, x1, y0, c), line(x1, y0, x1, y1, c), line(x1, y1, x0, y1, c), line(x0, y1, x0, y0, c);
  }
  // The disc is 2 * r + 1 pixels across, centred on the pixel (cx, cy).
  void disc(int cx, int cy, int r, std::uint32_t c) {
    for (int y = -r; y <= r; ++y)
      for (int x = -r; x <= r; ++x)
        if (x * x + y * y <= r * r) set(cx + x, cy + y, c);
  }
};

// Writes the canvas as an 8-bit PNG, with an alpha channel or without. Without it the top byte of
// each pixel is dropped, so pictures saved that way mark their clear parts by colour.
bool write(const std::string& path, const Canvas& c, bool alpha) {
  // The file is created but its folder is not, so the folder must exist already.
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to this point, where setjmp then returns nonzero; the
  // file is closed and the failure passed on.
  if (setjmp(png_jmpbuf(png))) {
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, png_uint_32(c.w), png_uint_32(c.h), 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const int step = alpha ? 4 : 3;
  std::vector<png_byte> row(std::size_t(c.w) * step);
  for (int y = 0; y < c.h; ++y) {
    for (int x = 0; x < c.w; ++x) {
      const std::uint32_t p = c.px[std::size_t(y) * c.w + x];
      png_byte* o = &row[std::size_t(x) * step];
      // PNG wants the bytes in the order red, green, blue, alpha, whatever the machine's byte
      // order, so they are shifted out one by one. kClear becomes FF, 00, FF.
      o[0] = png_byte(p >> 16), o[1] = png_byte(p >> 8), o[2] = png_byte(p);
      if (alpha) o[3] = png_byte(p >> 24);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered data may reach the disk only on closing, so a failed close counts as a failed write.
  return std::fclose(f) == 0;
}

constexpr std::uint32_t kClear = 0xFFFF00FF;  // the strips' transparent colour
constexpr std::uint32_t kBlack = 0xFF000000, kWhite = 0xFFFFFFFF, kGrey = 0xFF808080;
// glyph picks a colour with "% 6", so that number has to follow the size of this table.
constexpr std::uint32_t kColours[] = {0xFF0000C0, 0xFF008000, 0xFFC00000, 0xFF806000, 0xFF008080, 0xFF800080};

// Picture n of a strip: one of eight plain shapes in a colour of the strip, so
// that neighbouring pictures differ.
void glyph(Canvas& c, int ox, int n, int strip) {
  // The shape changes with each picture and the colour after every eight. Picture 17 of strip 3 is
  // shape 1, the disc, in colour (2 + 3) % 6 = 5, and gets two dots.
  const std::uint32_t col = kColours[(n / 8 + strip) % 6];
  switch (n % 8) {
    case 0: c.frame(ox + 2, 2, ox + 13, 12, col), c.rect(ox + 4, 4, ox + 11, 10, kWhite); break;
    case 1: c.disc(ox + 7, 7, 5, col); break;
    // A triangle that gains two pixels every second row, from 2 wide at the top to 10 at the
    // bottom.
    case 2: for (int i = 0; i < 10; ++i) c.line(ox + 7 - i / 2, 2 + i, ox + 8 + i / 2, 2 + i, col); break;
    case 3: c.line(ox + 3, 3, ox + 12, 12, col), c.line(ox + 12, 3, ox + 3, 12, col); break;
    case 4: for (int y = 3; y <= 11; y += 4) c.rect(ox + 2, y, ox + 13, y + 1, col); break;
    // A diamond drawn as two halves that meet in row 7, its widest with 12 pixels.
    case 5: for (int i = 0; i <= 5; ++i) c.line(ox + 7 - i, 2 + i, ox + 8 + i, 2 + i, col), c.line(ox + 7 - i, 12 - i, ox + 8 + i, 12 - i, col); break;
    case 6: c.rect(ox + 2, 6, ox + 10, 8, col), c.line(ox + 10, 3, ox + 14, 7, col), c.line(ox + 14, 7, ox + 10, 11, col); break;
    default: c.frame(ox + 1, 1, ox + 14, 13, col), c.disc(ox + 7, 7, 2, col); break;
  }
  // A mark of the picture's number in the corner: n / 8 dots.
  for (int d = 0; d < n / 8 && d < 5; ++d) c.set(ox + 1 + 2 * d, 14, kBlack);
}

// The menus' marks: a tick, the checked background, the pressed mark, the
// empty-answer arrow.
void own_draw_strip(Canvas& c) {
  // The tick falls from (3, 7) to (6, 10) and rises to (12, 5); each step is two pixels high,
  // which gives the stroke its thickness.
  for (int i = 0; i < 4; ++i) c.line(3 + i, 7 + i, 3 + i, 8 + i, kBlack);
  for (int i = 0; i < 6; ++i) c.line(7 + i, 10 - i, 7 + i, 11 - i, kBlack);
  // The second picture is a chequer of white and light grey that fills all its 16 by 15 pixels,
  // leaving no clear colour.
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 16; ++x) c.set(16 + x, y, (x + y) % 2 ? kWhite : 0xFFC0C0C0);
  c.frame(32 + 1, 1, 32 + 14, 13, kGrey), c.disc(32 + 7, 7, 3, kBlack);
  // The fourth picture starts at x 48: a stem going down, a shaft to the left from its foot, and
  // two short strokes for the head.
  c.line(48 + 12, 3, 48 + 12, 9, kBlack), c.line(48 + 3, 9, 48 + 12, 9, kBlack);
  c.line(48 + 3, 9, 48 + 6, 6, kBlack), c.line(48 + 3, 9, 48 + 6, 12, kBlack);
}

// The name becomes the file name and the count sets the width, 16 pixels a picture.
struct Strip {
  const char* name;
  int count;
};
// A strip's place in this table is the strip number that shifts its colours in glyph, so an entry
// put in the middle recolours the strips after it. ForOwnDr does not use glyph; its count of 4
// must match what own_draw_strip draws.
constexpr Strip kStrips[] = {
    {"ForOwnDr", 4},  {"FileBtns", 26}, {"EditBtns", 7},  {"ViewBtns", 42}, {"ViewLD", 2},    {"ForLook", 4},
    {"OptBtns", 4},   {"WnHlBtns", 22}, {"MedtBtns", 14}, {"StdGlips", 5},  {"Snaps", 14},    {"Lines", 14},
    {"Probas", 12},   {"Edit_Bo", 11},  {"Primitiv", 22}, {"Cinema", 10},   {"Graphix", 12},  {"RPreview", 7},
    {"GrdBm", 4},     {"LookBtns", 23}, {"SelVPBtns", 4}, {"TemplateBtns", 1},
    // The furniture module's strips: two pictures a command (plain, then pressed).
    {"OrderPics", 26}, {"RoomPics", 34}, {"ObjectPics", 32}, {"LongsPics", 30}, {"LightPics", 8}, {"ZUD", 10},
    {"ZUD2", 18}, {"ZUD3", 26}, {"ZUD4", 10}, {"ProjectPics", 18}, {"KarkasPics", 18}, {"PanelPics", 32},
    {"BoxPics", 8}, {"DoorPics", 20}, {"DoorSysPics", 24}, {"SotPics", 4}, {"RackPics", 4}, {"ComplectPics", 6},
    {"ProfilePics", 20}, {"FillPics", 12}, {"MovePics", 26}, {"CalcPics", 28}, {"DimPics", 12}, {"DrawPics", 20},
    {"DestructPics", 8}, {"ServicePics", 20}, {"EditPics", 44}, {"ReportPics", 18}};

// The cursors: name, hot spot, and the shape drawn.
enum Shape { Hand, Magnifier, ArrowUp, ArrowDown, ArrowLeft, ArrowRight, Point, WideH, WideV, Rotate, Grid,
             CamHand, CamArrows, Cross };
// The hot spot is a pixel of the 32 by 32 picture, counted from the top left; main writes it to a
// file of its own beside the picture.
struct CursorDef {
  const char* name;
  int hot_x, hot_y;
  Shape shape;
};
// The hot spots follow the shapes in cursor_shape: TBTCur has (15, 2), where ArrowUp has its tip,
// and ZoomCur has the centre of the lens. Moving a shape there means changing its hot spot here.
constexpr CursorDef kCursors[] = {
    {"PanCur", 15, 15, Hand},      {"ZoomCur", 12, 12, Magnifier}, {"TBTCur", 15, 2, ArrowUp},
    {"TBBCur", 15, 29, ArrowDown}, {"TBLCur", 2, 15, ArrowLeft},   {"TBRCur", 29, 15, ArrowRight},
    {"PointCur", 15, 15, Point},   {"HWideCur", 15, 15, WideH},    {"VWideCur", 15, 15, WideV},
    {"ViewRot", 15, 15, Rotate},   {"GridSort", 15, 15, Grid},     {"CamPan", 15, 15, CamHand},
    {"CamMove", 15, 15, CamArrows}, {"Cross", 15, 15, Cross},
    {"MswRB", 15, 15, WideV},      {"MswBottom", 15, 15, WideV},   {"MswLB", 15, 15, WideV},
    {"MswRight", 15, 15, WideH},   {"MswLeft", 15, 15, WideH},     {"MswRT", 15, 15, WideV},
    {"MswTop", 15, 15, WideV},     {"MswLT", 15, 15, WideV}};

// A black shape with a white rim, on a clear background.
void cursor_shape(Canvas& c, Shape s) {
  // Draws the stroke in white, shifted by one pixel to each side and up and down, and then in
  // black on top. The black must come last, or the rim would cover it.
  auto thick = [&](int x0, int y0, int x1, int y1) {
    for (int d = -1; d <= 1; ++d) c.line(x0 + d, y0, x1 + d, y1, kWhite), c.line(x0, y0 + d, x1, y1 + d, kWhite);
    c.line(x0, y0, x1, y1, kBlack);
  };
  // dx and dy are the signs of the direction, and the two strokes of the head end 5 pixels back
  // and 5 to either side. For ArrowUp, with its tip at (15, 2), dx is 0 and dy is -1, so they end
  // at (20, 7) and (10, 7).
  auto arrow = [&](int x0, int y0, int x1, int y1) {
    thick(x0, y0, x1, y1);
    const int dx = (x1 > x0) - (x1 < x0), dy = (y1 > y0) - (y1 < y0);
    thick(x1, y1, x1 - 5 * dx - 5 * dy, y1 - 5 * dy + 5 * dx);
    thick(x1, y1, x1 - 5 * dx + 5 * dy, y1 - 5 * dy - 5 * dx);
  };
  switch (s) {
    // The white disc is one pixel larger than the black one and leaves the rim. The fingers stand
    // 3 pixels apart, so two white columns separate their black lines.
    case Hand: case CamHand: c.disc(15, 17, 7, kWhite), c.disc(15, 17, 6, kBlack); for (int f = 0; f < 4; ++f) thick(10 + 3 * f, 4, 10 + 3 * f, 12); break;
    // The smaller white disc turns the black one into a ring. The lens is therefore solid white,
    // not see-through.
    case Magnifier: c.disc(12, 12, 8, kBlack), c.disc(12, 12, 6, kWhite), thick(18, 18, 28, 28); break;
    case ArrowUp: arrow(15, 28, 15, 2); break;
    case ArrowDown: arrow(15, 2, 15, 29); break;
    case ArrowLeft: arrow(28, 15, 2, 15); break;
    case ArrowRight: arrow(2, 15, 29, 15); break;
    case Point: c.disc(15, 15, 3, kBlack), thick(15, 4, 15, 10), thick(15, 20, 15, 26), thick(4, 15, 10, 15), thick(20, 15, 26, 15); break;
    // The two bars are drawn after the arrows, so they and their rims cross over the shafts.
    case WideH: arrow(15, 15, 4, 15), arrow(15, 15, 27, 15), thick(13, 8, 13, 22), thick(17, 8, 17, 22); break;
    case WideV: arrow(15, 15, 15, 4), arrow(15, 15, 15, 27), thick(8, 13, 22, 13), thick(8, 17, 22, 17); break;
    // Small 2 by 2 dots every 6 degrees form a circle of radius 9 that is left open on the right.
    // The arrow there points up, beside the end of the arc.
    case Rotate: for (int a = 30; a < 330; a += 6) { const double r = a * 3.14159265 / 180; c.rect(15 + int(9 * std::cos(r)), 15 + int(9 * std::sin(r)), 16 + int(9 * std::cos(r)), 16 + int(9 * std::sin(r)), kBlack); } arrow(24, 10, 24, 4); break;
    case Grid: for (int i = 6; i <= 24; i += 6) thick(i, 4, i, 26), thick(4, i, 26, i); break;
    case CamArrows: arrow(15, 15, 15, 3), arrow(15, 15, 15, 28), arrow(15, 15, 3, 15), arrow(15, 15, 28, 15); break;
    case Cross: thick(15, 2, 15, 29), thick(2, 15, 29, 15); break;
  }
  // The camera shapes reuse the common drawing and get a small camera in the lower right corner,
  // painted last so that it covers what is below it.
  if (s == CamHand || s == CamArrows) c.rect(22, 22, 29, 27, kBlack), c.disc(25, 24, 2, kWhite);
}

// A window whose blue title bar is painted over the top edge of the frame, with three axes in red,
// green and blue that start from (8, 24).
void icon_scene(Canvas& c) {
  c.rect(2, 6, 29, 27, 0xFFE0E0E0), c.frame(2, 6, 29, 27, kBlack), c.rect(2, 6, 29, 9, 0xFF0000C0);
  c.line(8, 24, 8, 13, 0xFFC00000), c.line(8, 24, 19, 24, 0xFF008000), c.line(8, 24, 14, 18, 0xFF0000C0);
}

// The editors' and the preview's windows: a sheet with lines, a mark in a colour of its own.
void icon_sheet(Canvas& c, std::uint32_t mark) {
  c.rect(6, 3, 25, 28, kWhite), c.frame(6, 3, 25, 28, kBlack);
  for (int y = 8; y <= 23; y += 5) c.line(9, y, 22, y, kGrey);
  // Painted last: the mark covers the end of the lowest line and reaches two pixels past the
  // sheet's right edge.
  c.rect(18, 19, 27, 28, mark);
}

void icon_camera(Canvas& c) {
  const std::uint32_t body = 0xFF404040;
  c.rect(6, 16, 34, 36, body), c.rect(14, 12, 24, 16, body), c.disc(20, 26, 8, 0xFFE0E0E0), c.disc(20, 26, 5, body);
  // Eight pairs of lines from one point at the body fan out to x 44, from y 18 to 34, and make the
  // horn in front. The drawing needs the 48 by 48 canvas that main gives it.
  for (int i = 0; i < 8; ++i) c.line(34, 26, 44, 18 + i, body), c.line(34, 26, 44, 34 - i, body);
}

}  // namespace

// Answers 2 for a wrong call, 1 when a file could not be written and 0 otherwise. A failed write
// does not stop the run: ok remembers it and the remaining pictures are still tried.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: glyphgen LANGUAGE_FOLDER\n");
    return 2;
  }
  const std::string dir = argv[1];
  bool ok = true;
  int strip_number = 0;
  for (const Strip& s : kStrips) {
    Canvas c(16 * s.count, 15, kClear);
    // The name is made a std::string so that the characters are compared, not two pointers.
    if (std::string(s.name) == "ForOwnDr")
      own_draw_strip(c);
    else
      for (int n = 0; n < s.count; ++n) glyph(c, 16 * n, n, strip_number);
    c.set(0, 0, kClear);  // the top-left pixel names the transparent colour
    ok &= write(dir + "/bitmaps/" + s.name + ".png", c, false);
    ++strip_number;
  }
  for (const CursorDef& d : kCursors) {
    // Cursors and icons start fully transparent and are saved with alpha, unlike the strips with
    // their clear colour.
    Canvas c(32, 32, 0x00000000);
    cursor_shape(c, d.shape);
    ok &= write(dir + "/cursors/" + d.name + ".png", c, true);
    // The hot spot is one line of text, x and y as decimal numbers, such as "15 2" for TBTCur.
    if (std::FILE* f = std::fopen((dir + "/cursors/" + d.name + ".hot").c_str(), "w")) {
      std::fprintf(f, "%d %d\n", d.hot_x, d.hot_y);
      ok &= std::fclose(f) == 0;
    } else {
      ok = false;
    }
  }
  Canvas scene(32, 32, 0x00000000), camera(48, 48, 0x00000000);
  icon_scene(scene);
  icon_camera(camera);
  ok &= write(dir + "/icons/SceneIcon.png", scene, true);
  ok &= write(dir + "/icons/CameraIcon.png", camera, true);
  const struct {
    const char* name;
    std::uint32_t mark;
  } kSheets[] = {{"MenuEditorIcon", 0xFF008000}, {"TextEditorIcon", 0xFF0000C0}, {"PreViewerIcon", 0xFFC00000}};
  for (const auto& sheet : kSheets) {
    Canvas icon(32, 32, 0x00000000);
    icon_sheet(icon, sheet.mark);
    ok &= write(dir + "/icons/" + sheet.name + ".png", icon, true);
  }
  // The check states of owner-drawn lists: none, clear box, ticked box (18 by 18 each).
  Canvas checks(54, 18, kClear);
  // State 0 is left as clear colour, so the loop starts at 1; the boxes begin at x 18 and 36, and
  // just the second gets the tick.
  for (int n = 1; n <= 2; ++n) {
    const int x = 18 * n;
    checks.rect(x + 2, 2, x + 15, 15, kWhite), checks.frame(x + 2, 2, x + 15, 15, kGrey);
    if (n == 2)
      for (int d = 0; d < 2; ++d) checks.line(x + 5, 8 + d, x + 8, 11 + d, kBlack), checks.line(x + 8, 11 + d, x + 13, 5 + d, kBlack);
  }
  ok &= write(dir + "/bitmaps/CHECKSTATE.png", checks, false);
  // The logo: a band of the program's colours with a cabinet's outline.
  Canvas logo(400, 240, 0xFFF0F0F0);
  logo.rect(0, 0, 399, 59, 0xFF203060);
  // The outline is split by a line at x 200, and the two handles lie at equal distances on either
  // side of it.
  logo.frame(150, 90, 250, 220, 0xFF604020), logo.line(200, 90, 200, 220, 0xFF604020);
  logo.rect(185, 150, 188, 160, 0xFF604020), logo.rect(212, 150, 215, 160, 0xFF604020);
  ok &= write(dir + "/bitmaps/Logo.png", logo, false);
  // The small button icons by number (8511 on): a coloured mark on a clear
  // ground, 16 by 16, which the buttons gray themselves.
  const std::uint32_t kButtonMarks[] = {0xFF2060C0, 0xFFC03020, 0xFF20A040, 0xFFD0A020};
  // The index joins colour, shape and file number: 2 is the green tick in 8513.png. A new mark
  // needs an entry in the table, a branch here and a higher loop bound.
  for (int i = 0; i < 4; ++i) {
    Canvas icon(16, 16, 0x00000000);
    const std::uint32_t mark = kButtonMarks[i];
    if (i == 0) icon.rect(3, 3, 12, 12, mark), icon.frame(2, 2, 13, 13, 0xFF000000);  // a square
    if (i == 1) icon.disc(8, 8, 5, mark);                                            // a disc
    if (i == 2)                                                                        // a tick
      for (int d = 0; d < 3; ++d) icon.line(2, 8 + d, 6, 12 + d, mark), icon.line(6, 12 + d, 13, 4 + d, mark);
    if (i == 3)                                                                        // a cross
      for (int d = 0; d < 2; ++d) icon.line(3 + d, 3, 12 + d, 12, mark), icon.line(12 + d, 3, 3 + d, 12, mark);
    ok &= write(dir + "/icons/" + std::to_string(8511 + i) + ".png", icon, true);
  }
  // The layer grids' pictures (16 by 16): the row marks (an ordinary layer,
  // the current one), on, off, locked, unlocked, used and not used.
  Canvas marks(32, 16, kWhite);
  // Two pictures side by side: the grey frame lies in the left one, and the disc at x 24 is the
  // centre of the right one.
  marks.frame(4, 4, 11, 11, kGrey);
  marks.disc(24, 8, 4, 0xFF20A040), marks.frame(19, 3, 28, 12, kBlack);
  ok &= write(dir + "/bitmaps/4002.png", marks, false);
  // Gives draw a fresh white 16 by 16 canvas and saves the result under the number. It holds ok by
  // reference, so a failed write here also reaches the exit status.
  const auto layer_pic = [&](int id, auto draw) {
    Canvas pic(16, 16, kWhite);
    draw(pic);
    ok &= write(dir + "/bitmaps/" + std::to_string(id) + ".png", pic, false);
  };
  // On and off have the same shape and differ only in the colour of the glass, bright yellow for
  // 4004 and dark for 4005.
  const auto bulb = [](Canvas& c, std::uint32_t glass) {
    c.disc(8, 6, 5, glass), c.rect(6, 11, 10, 14, kGrey);
  };
  const auto lock = [](Canvas& c, bool closed) {
    c.rect(3, 8, 12, 14, 0xFFD0A020), c.frame(3, 8, 12, 14, kBlack);
    c.frame(5, 2, 10, 8, kBlack);
    // To open the lock, white is drawn over the right leg of the shackle and a short hook is added
    // further to the right. This works because layer_pic's ground is white.
    if (!closed) c.line(10, 4, 10, 8, kWhite), c.line(10, 2, 13, 2, kBlack), c.line(13, 2, 13, 5, kBlack);
  };
  layer_pic(4004, [&](Canvas& c) { bulb(c, 0xFFF0E040); });
  layer_pic(4005, [&](Canvas& c) { bulb(c, 0xFF505060); });
  layer_pic(4006, [&](Canvas& c) { lock(c, true); });
  layer_pic(4007, [&](Canvas& c) { lock(c, false); });
  layer_pic(4008, [&](Canvas& c) {
    for (int d = 0; d < 2; ++d) c.line(3, 8 + d, 6, 11 + d, kBlack), c.line(6, 11 + d, 12, 4 + d, kBlack);
  });
  layer_pic(4009, [&](Canvas& c) { c.frame(4, 4, 11, 11, 0xFFC0C0C0); });
  // The library trees' pictures (16 by 16 on the strips' clear colour): a folder, an item.
  Canvas tree(32, 16, kClear);
  // The folder's body and tab are filled first and outlined afterwards, as the fills would
  // otherwise cover parts of the outline.
  tree.rect(1, 4, 14, 13, 0xFFE8C050), tree.rect(1, 2, 6, 4, 0xFFE8C050);
  tree.frame(1, 4, 14, 13, 0xFF806020), tree.line(1, 2, 6, 2, 0xFF806020), tree.line(1, 2, 1, 4, 0xFF806020),
      tree.line(6, 2, 7, 4, 0xFF806020);
  // The item lies in the right half, from x 16 on: a sheet with a slanted line at its upper right
  // corner and four lines of text at y 4, 6, 8 and 10.
  tree.rect(19, 1, 28, 14, kWhite), tree.frame(19, 1, 28, 14, kGrey), tree.line(26, 1, 28, 3, kGrey);
  for (int y = 4; y <= 11; y += 2) tree.line(21, y, 26, y, 0xFF4060A0);
  ok &= write(dir + "/bitmaps/Tree16c24.png", tree, false);
  if (!ok) std::fprintf(stderr, "glyphgen: a file could not be written below %s\n", dir.c_str());
  return ok ? 0 : 1;
}
