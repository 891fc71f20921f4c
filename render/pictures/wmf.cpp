/*
 * Reads Windows metafiles and either replays their records onto a 2D surface or turns their line
 * records into segments for an import hook. wmf_open has to run first: it checks the header and
 * leaves the bytes and flags in the shared wmf_state, which wmf_play and wmf_import then walk
 * through for_each_record. Playing passes the allowed records to a Player, which keeps the current
 * point, the selected objects and the text settings, maps logical coordinates to device pixels and
 * draws. The bytes of a placeable file stay in wmf_state after use, while those of a plain file
 * are dropped, so a plain file must be opened again before another play.
 */
#include "render/pictures/wmf.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/files/fileio.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "geom/kernel/geo_progress.h"
#include "render/palette/palette.h"
#include "render/pictures/dib.h"

WMF_STATE wmf_state;
WMF_SEAMS wmf_seams;

namespace {

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
// The functions wmf_play passes on; any other record is left out and noted in wmf_state.skipped.
// Some entries, such as 259, have no case in Player::play and change nothing.
constexpr int kAllowed[] = {513,  258,  259,  260,  261,  262,  263,  264,  521,  522,  523,  524,  525,  526, 527,
                            1024, 529,  1042, 531,  532,  1045, 1046, 2071, 1048, 1049, 2074, 1051, 1564, 1565, 30,
                            1055, 544,  1313, 2338, 2851, 804,  805,  1574, 295,  552,  1065, 298,  299,  300,  301,
                            302,  1583, 2096, 561,  2610, 3379, 564,  53,   1078, 55,   1336, 313,  2368, 2881, 322,
                            3907, 496,  247,  248,  505,  762,  763,  764,  765,  1790, 1791};
static_assert(sizeof kAllowed / sizeof kAllowed[0] == 71);

// Put together byte by byte, so the value is read as little-endian on any host and p needs no
// alignment.
std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::int16_t s16(const std::uint8_t* p) { return static_cast<std::int16_t>(u16(p)); }
std::uint32_t u32(const std::uint8_t* p) { return u16(p) | std::uint32_t{u16(p + 2)} << 16; }

void warn(int id) { msg_show_boxed(id, nullptr, 1); }

// One record: its function and its parameter words.
struct Record {
  int function;
  // Points into the walked byte vector, so a Record must not outlive that vector or a resize of
  // it.
  const std::uint8_t* params;
  std::size_t words;
  // A parameter beyond the record reads as 0, so play can ask for fixed positions without checking
  // the length first.
  std::int16_t p(std::size_t i) const { return i < words ? s16(params + 2 * i) : 0; }
};

// Walks the records after the header; a record whose size points outside the
// bytes ends the walk.
template <typename Fn>
void for_each_record(const std::vector<std::uint8_t>& b, Fn&& fn) {
  if (b.size() < 18) return;
  std::size_t at = static_cast<std::size_t>(u16(b.data() + 2)) * 2;  // header size in words
  // A smaller claimed size is raised to the 18 bytes of the standard header, so the walk cannot
  // start inside it.
  if (at < 18) at = 18;
  while (at + 6 <= b.size()) {
    const std::uint32_t size = u32(&b[at]);
    const int function = u16(&b[at + 4]);
    // Function 0 is the end record. A size under 3 would not cover the size and function fields
    // themselves, and size - 3 would wrap around. With 20 bytes left, a size of up to 10 words is
    // accepted.
    if (function == 0 || size < 3 || size > (b.size() - at) / 2) break;
    fn(Record{function, &b[at + 6], size - 3});
    at += static_cast<std::size_t>(size) * 2;
  }
}

// The player: the map of MM_ANISOTROPIC and the objects made by the records.
struct GdiObject {
  // Kind None marks a free slot in the object table, left by a delete and filled again by a later
  // add.
  enum Kind { None, Pen, Brush, Font, Other } kind = None;
  std::uint32_t colour = 0;
  int style = 0, width = 0;
  plat::LogFont font{};  // Font: its logical record, heights in logical units
};

// A CreateFontIndirect record's font: five words, eight bytes, then the face
// (at most 31 characters, ended by a zero or the record).
plat::LogFont font_of(const Record& r) {
  plat::LogFont f{};
  f.height = r.p(0), f.width = r.p(1), f.escapement = r.p(2), f.orientation = r.p(3), f.weight = r.p(4);
  const std::size_t bytes = r.words * 2;
  const auto byte = [&](std::size_t i) -> std::uint8_t { return i < bytes ? r.params[i] : 0; };
  f.italic = byte(10), f.underline = byte(11), f.strike_out = byte(12), f.char_set = byte(13);
  f.out_precision = byte(14), f.clip_precision = byte(15), f.quality = byte(16), f.pitch_and_family = byte(17);
  // Stopping one short of the array leaves its last character at the zero set by the initialiser,
  // so the name is always ended.
  for (std::size_t i = 0; i + 1 < sizeof f.face_name && 18 + i < bytes && r.params[18 + i]; ++i)
    f.face_name[i] = static_cast<char>(r.params[18 + i]);
  return f;
}

// Holds the drawing state between records, so they must be played in file order. The window's
// origin and extent map logical coordinates onto the rectangle vx, vy, vw, vh; curved shapes are
// worked out in device points.
class Player {
 public:
  Player(plat::Surface2D* s, int vx, int vy, int vw, int vh) : s_(s), vx_(vx), vy_(vy), vw_(vw), vh_(vh) {}
  void window(int ox, int oy, int ex, int ey) { wox_ = ox, woy_ = oy, wex_ = ex, wey_ = ey; }
  // While set, records 523 and 524 are ignored and the window given by wmf_play stays in force for
  // the whole file.
  bool window_fixed = false;
  int wex() const { return wex_; }
  int wey() const { return wey_; }

  // Coordinate arguments are stored last one first, so y comes before x and bottom before top.
  void play(const Record& r) {
    switch (r.function) {
      case 523: if (!window_fixed) wox_ = r.p(1), woy_ = r.p(0); break;  // SetWindowOrg
      case 524: if (!window_fixed) wex_ = r.p(1), wey_ = r.p(0); break;  // SetWindowExt
      case 532: cx_ = r.p(1), cy_ = r.p(0); break;                        // MoveTo
      case 531: line(cx_, cy_, r.p(1), r.p(0)); cx_ = r.p(1), cy_ = r.p(0); break;
      case 805: case 804: {  // Polyline, Polygon
        // Limited by the words really present: 7 words hold the count and at most 3 points,
        // whatever the count says.
        const int n = std::max<int>(0, std::min<int>(r.p(0), static_cast<int>((r.words - 1) / 2)));
        std::vector<std::pair<int, int>> pts;
        for (int i = 0; i < n; ++i) pts.emplace_back(r.p(1 + 2 * i), r.p(2 + 2 * i));
        // Filled before the lines are drawn, so the outline lies on top of the fill.
        if (r.function == 804) fill(pts);
        for (int i = 1; i < n; ++i) line(pts[i - 1].first, pts[i - 1].second, pts[i].first, pts[i].second);
        if (r.function == 804 && n > 2) line(pts[n - 1].first, pts[n - 1].second, pts[0].first, pts[0].second);
        break;
      }
      case 1051: {  // Rectangle: bottom, right, top, left
        const int l = r.p(3), t = r.p(2), rr = r.p(1), b = r.p(0);
        fill({{l, t}, {rr, t}, {rr, b}, {l, b}});
        line(l, t, rr, t), line(rr, t, rr, b), line(rr, b, l, b), line(l, b, l, t);
        break;
      }
      case 1048: {  // Ellipse: bottom, right, top, left
        const auto pts = ellipse_points(r.p(3), r.p(2), r.p(1), r.p(0));
        fill_device(pts);
        outline_device(pts, true);
        break;
      }
      case 1564: {  // RoundRect: corner height, corner width, bottom, right, top, left
        const auto pts = round_rect_points(r.p(5), r.p(4), r.p(3), r.p(2), r.p(1), r.p(0));
        fill_device(pts);
        outline_device(pts, true);
        break;
      }
      case 2071: case 2074: case 2096: {  // Arc, Pie, Chord: end, start, bottom, right, top, left
        auto pts = arc_points(r.p(7), r.p(6), r.p(5), r.p(4), r.p(3), r.p(2), r.p(1), r.p(0));
        if (pts.empty()) break;
        // centre_ was set by the arc_points call just above; adding it joins both ends of the arc
        // to the middle.
        if (r.function == 2074) pts.push_back(centre_);
        // An arc, 2071, is neither filled nor closed; the pie and the chord are both.
        if (r.function != 2071) fill_device(pts);
        outline_device(pts, r.function != 2071);
        break;
      }
      case 1336: {  // PolyPolygon: count, the counts, then all points
        const int polygons = std::max<int>(0, r.p(0));
        if (static_cast<std::size_t>(polygons) + 1 > r.words) break;
        std::size_t at = 1 + static_cast<std::size_t>(polygons);
        std::vector<std::pair<double, double>> all;
        std::vector<std::vector<std::pair<double, double>>> rings;
        for (int i = 0; i < polygons; ++i) {
          const int n = std::max<int>(0, r.p(1 + static_cast<std::size_t>(i)));
          // A ring that runs past the record ends the reading, but the rings before it are still
          // drawn.
          if (at + 2 * static_cast<std::size_t>(n) > r.words) break;
          std::vector<std::pair<double, double>> ring;
          for (int k = 0; k < n; ++k, at += 2) ring.emplace_back(dx(r.p(at)), dy(r.p(at + 1)));
          rings.push_back(ring);
        }
        // Filled in one call, so even-odd counting across the rings leaves a hole where one
        // polygon lies inside another.
        fill_rings(rings);
        for (const auto& ring : rings) outline_device(ring, true);
        break;
      }
      case 258: bk_mode_ = r.p(0); break;             // SetBkMode
      case 513: bk_colour_ = colour(r, 0); break;     // SetBkColor
      case 302: text_align_ = static_cast<std::uint16_t>(r.p(0)); break;  // SetTextAlign
      case 2610: {  // ExtTextOut: y, x, count, options, [rectangle], text
        const int n = std::max<int>(0, r.p(2));
        // Either of these option bits means that a rectangle of four words sits between the
        // options and the text.
        const std::size_t first = (r.p(3) & 0x06) ? 8 : 4;
        // The text is padded to whole words: 5 characters take 3.
        if (first + (static_cast<std::size_t>(n) + 1) / 2 > r.words) break;
        text(r.p(1), r.p(0), std::string(reinterpret_cast<const char*>(r.params + 2 * first), static_cast<std::size_t>(n)));
        break;
      }
      case 3907: {  // StretchDIB: rop, usage, source h, w, y, x, destination h, w, y, x, the bitmap
        blit(r, 11, r.p(10), r.p(9), r.p(8), r.p(7), r.p(6), r.p(5), r.p(4), r.p(3), r.p(2));
        break;
      }
      case 2881:  // DIBStretchBlt: rop, source h, w, y, x, destination h, w, y, x, the bitmap
        blit(r, 10, r.p(9), r.p(8), r.p(7), r.p(6), r.p(5), r.p(4), r.p(3), r.p(2), DIB_RGB_COLORS, 0, true);
        break;
      case 2368:  // DIBBitBlt: rop, source y, x, height, width, destination y, x, the bitmap
        // The record carries a single size, which serves as both the source and the destination
        // size.
        blit(r, 8, r.p(7), r.p(6), r.p(5), r.p(4), r.p(3), r.p(2), r.p(5), r.p(4), DIB_RGB_COLORS, 0, true);
        break;
      case 3379:  // SetDIBitsToDevice: usage, scans, first scan, source y, x, height, width, destination y, x
        // This record has no raster operation, so a plain copy is passed in; with 0, blit would
        // take the record's first two words for one.
        blit(r, 9, r.p(8), r.p(7), r.p(4), r.p(3), r.p(6), r.p(5), r.p(6), r.p(5), r.p(0), 0x00CC0020u);
        break;
      case 762: add({GdiObject::Pen, colour(r, 3), r.p(0), r.p(1)}); break;  // CreatePenIndirect
      case 764: add({GdiObject::Brush, colour(r, 1), r.p(0), 0}); break;      // CreateBrushIndirect
      case 763: {  // CreateFontIndirect
        GdiObject font{GdiObject::Font, 0, 0, 0};
        font.font = font_of(r);
        add(font);
        break;
      }
      // Nothing is drawn with these, but each takes a slot, so the numbers of objects created
      // later still match the file.
      case 247: case 1791: case 322: case 505: add({GdiObject::Other, 0, 0, 0}); break;  // palettes, regions
      case 301: {  // SelectObject
        const int i = r.p(0);
        if (i >= 0 && i < static_cast<int>(objects_.size())) {
          // Selecting copies the object, so deleting it or reusing its slot afterwards leaves the
          // current pen, brush or font as it was.
          if (objects_[i].kind == GdiObject::Pen) pen_ = objects_[i];
          else if (objects_[i].kind == GdiObject::Brush) brush_ = objects_[i];
          else if (objects_[i].kind == GdiObject::Font) font_ = objects_[i], has_font_ = true;
        }
        break;
      }
      case 496: {  // DeleteObject
        const int i = r.p(0);
        if (i >= 0 && i < static_cast<int>(objects_.size())) objects_[i] = GdiObject{};
        break;
      }
      case 521: text_colour_ = colour(r, 0); break;  // SetTextColor
      case 1313: {  // TextOut: count, text, y, x
        const int n = std::max<int>(0, r.p(0));
        const std::size_t text_words = (static_cast<std::size_t>(n) + 1) / 2;
        if (1 + text_words + 2 > r.words) break;
        const std::string shown(reinterpret_cast<const char*>(r.params + 2), static_cast<std::size_t>(n));
        // y and x follow the padded text: 5 characters fill words 1 to 3, so y is word 4 and x is
        // word 5.
        text(r.p(2 + text_words), r.p(1 + text_words), shown);
        break;
      }
      default: break;
    }
  }

 private:
  // Two words, the low one first; the top byte is masked off where pen and brush colours are used.
  static std::uint32_t colour(const Record& r, std::size_t word) {
    return static_cast<std::uint16_t>(r.p(word)) | std::uint32_t{static_cast<std::uint16_t>(r.p(word + 1))} << 16;
  }
  void add(const GdiObject& o) {
    // The lowest free slot, as the format numbers its objects.
    for (auto& slot : objects_)
      if (slot.kind == GdiObject::None) {
        slot = o;
        return;
      }
    objects_.push_back(o);
  }
  // With vx_ 10, vw_ 200, origin 0 and extent 100, x 50 gives 110. A zero extent counts as 1 to
  // avoid dividing by zero, and a negative one mirrors the axis.
  int dx(int x) const { return vx_ + static_cast<int>(std::lround(static_cast<double>(x - wox_) * vw_ / (wex_ ? wex_ : 1))); }
  int dy(int y) const { return vy_ + static_cast<int>(std::lround(static_cast<double>(y - woy_) * vh_ / (wey_ ? wey_ : 1))); }
  void line(int x0, int y0, int x1, int y1) {
    if (pen_.style == 5) return;  // the null pen
    s_->draw_line(dx(x0), dy(y0), dx(x1), dy(y1), pen_.colour & 0xFFFFFF, pen_width());
  }
  // Even-odd scan lines of the polygons (device points) in the brush's colour
  // (a hollow brush: none).
  void fill_rings(const std::vector<std::vector<std::pair<double, double>>>& rings) {
    if (brush_.style == 1) return;
    // Without points these limits stay crossed, and the function returns before it scans.
    double top = 1e300, bottom = -1e300;
    for (const auto& d : rings)
      for (auto& p : d) top = std::min(top, p.second), bottom = std::max(bottom, p.second);
    if (top > bottom) return;
    const int y0 = std::max(0, static_cast<int>(std::ceil(top))), y1 = std::min(s_->height() - 1, static_cast<int>(bottom));
    for (int y = y0; y <= y1; ++y) {
      // Rows are sampled at the middle of the pixel, not at its upper edge.
      const double sy = y + 0.5;
      std::vector<double> xs;
      for (const auto& d : rings) {
        if (d.size() < 3) continue;
        for (std::size_t i = 0; i < d.size(); ++i) {
          const auto& a = d[i];
          const auto& b = d[(i + 1) % d.size()];
          // A point exactly on the scan line counts as above it, so an outline passing through a
          // shared vertex crosses once, not twice. A horizontal edge has both ends on the same
          // side and is left out, which keeps the divisor from being zero.
          if ((a.second <= sy) != (b.second <= sy)) xs.push_back(a.first + (sy - a.second) * (b.first - a.first) / (b.second - a.second));
        }
      }
      std::sort(xs.begin(), xs.end());
      // Sorted crossings are taken in pairs: 2, 5, 9, 12 fill 2 to 5 and 9 to 12, and the gap
      // between them stays open.
      for (std::size_t i = 0; i + 1 < xs.size(); i += 2)
        s_->fill_rect({static_cast<int>(std::lround(xs[i])), y, static_cast<int>(std::lround(xs[i + 1])), y + 1},
                      brush_.colour & 0xFFFFFF);
    }
  }
  void fill(const std::vector<std::pair<int, int>>& pts) {
    std::vector<std::pair<double, double>> d;
    for (auto [x, y] : pts) d.emplace_back(dx(x), dy(y));
    fill_rings({d});
  }

  using Point = std::pair<double, double>;
  // The ellipse of a logical box as device points, counter-clockwise as the
  // screen shows it from angle a0 over the sweep (radians).
  std::vector<Point> ellipse_arc(int l, int t, int rr, int b, double a0, double sweep) const {
    const double x0 = dx(l), y0 = dy(t), x1 = dx(rr), y1 = dy(b);
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, rx = std::fabs(x1 - x0) / 2, ry = std::fabs(y1 - y0) / 2;
    // Longer arcs get more steps: a full circle of radius 100 takes 314 + 8 = 322, within the
    // limits of 8 and 720.
    const int steps = std::clamp(static_cast<int>(std::fabs(sweep) * std::max(rx, ry) / 2) + 8, 8, 720);
    std::vector<Point> pts;
    for (int i = 0; i <= steps; ++i) {
      const double a = a0 + sweep * i / steps;
      // The sine is subtracted because device y grows downward.
      pts.emplace_back(cx + rx * std::cos(a), cy - ry * std::sin(a));
    }
    return pts;
  }
  std::vector<Point> ellipse_points(int l, int t, int rr, int b) const {
    auto pts = ellipse_arc(l, t, rr, b, 0, 2 * M_PI);
    // After a full turn the last point repeats the first; the fill and the closed outline join the
    // ends themselves.
    pts.pop_back();
    return pts;
  }
  // From the radial through the start point counter-clockwise to the radial
  // through the end point (the whole ellipse when they are one).
  std::vector<Point> arc_points(int l, int t, int rr, int b, int xs, int ys, int xe, int ye) {
    const double cx = (dx(l) + dx(rr)) / 2.0, cy = (dy(t) + dy(b)) / 2.0;
    // A box that collapses in device pixels has no arc, and its zero radius would be a divisor
    // below.
    if (dx(l) == dx(rr) || dy(t) == dy(b)) return {};
    const double rx = std::fabs(dx(rr) - dx(l)) / 2.0, ry = std::fabs(dy(b) - dy(t)) / 2.0;
    // Dividing the offsets by the radii gives the angle on a unit circle, which is the parameter
    // ellipse_arc steps through; the start and end points need not lie on the ellipse.
    const auto angle = [&](int x, int y) { return std::atan2(-(dy(y) - cy) / ry, (dx(x) - cx) / rx); };
    const double a0 = angle(xs, ys);
    // From 90 to 0 degrees the difference is -90, which the loop raises to 270; equal angles end
    // up as a full turn.
    double sweep = angle(xe, ye) - a0;
    while (sweep <= 0) sweep += 2 * M_PI;
    centre_ = {cx, cy};
    return ellipse_arc(l, t, rr, b, a0, sweep);
  }
  std::vector<Point> round_rect_points(int l, int t, int rr, int b, int w, int h) const {
    if (l > rr) std::swap(l, rr);
    if (t > b) std::swap(t, b);
    // Corners larger than the box are cut to it: a corner width of 140 on a box 100 wide becomes
    // 100.
    w = std::min(std::abs(w), rr - l), h = std::min(std::abs(h), b - t);
    std::vector<Point> pts;
    const auto corner = [&](int cl, int ct, double a0) {
      const auto q = ellipse_arc(cl, ct, cl + w, ct + h, a0, M_PI / 2);
      pts.insert(pts.end(), q.begin(), q.end());
    };
    // The quarters run counter-clockwise from the top right, so joining the end of one to the
    // start of the next makes the straight sides.
    corner(rr - w, t, 0);
    corner(l, t, M_PI / 2);
    corner(l, b - h, M_PI);
    corner(rr - w, b - h, 1.5 * M_PI);
    return pts;
  }
  void outline_device(const std::vector<Point>& pts, bool closed) {
    if (pen_.style == 5 || pts.size() < 2) return;
    const int width = pen_width();
    const auto seg = [&](const Point& a, const Point& b) {
      s_->draw_line(static_cast<int>(std::lround(a.first)), static_cast<int>(std::lround(a.second)),
                    static_cast<int>(std::lround(b.first)), static_cast<int>(std::lround(b.second)),
                    pen_.colour & 0xFFFFFF, width);
    };
    for (std::size_t i = 1; i < pts.size(); ++i) seg(pts[i - 1], pts[i]);
    if (closed) seg(pts.back(), pts.front());
  }
  void fill_device(const std::vector<Point>& pts) { fill_rings({pts}); }
  // The selected font with its sizes mapped to device pixels.
  void select_font() {
    // Until the file selects a font, the surface keeps the one it has.
    if (!has_font_) return;
    plat::LogFont f = font_.font;
    const double sy = std::abs(static_cast<double>(vh_) / (wey_ ? wey_ : 1));
    const double sx = std::abs(static_cast<double>(vw_) / (wex_ ? wex_ : 1));
    const auto mapped = [](double v) {
      return static_cast<std::int32_t>(std::clamp(std::lround(v), -32767L, 32767L));
    };
    f.height = mapped(f.height * sy);
    // Height 0 asks for a default size in a logical font, so a small height that rounds to 0
    // becomes 1 instead. The sign is kept because it tells character height from cell height.
    if (font_.font.height != 0 && f.height == 0) f.height = font_.font.height < 0 ? -1 : 1;
    f.width = mapped(f.width * sx);
    s_->select_font(f);
  }
  void text(int x, int y, const std::string& t) {
    // Has to come before the measuring below, which uses the surface's current font.
    select_font();
    int w = 0, h = 0, ascent = 0, descent = 0;
    s_->text_extent(t.c_str(), static_cast<int>(t.size()), &w, &h);
    s_->font_metrics(&ascent, &descent);
    // The reference point's offset along the line and down from its top.
    int along = 0, down = 0;
    // Centring sets both bits of 6 and right alignment just 2, so the two-bit test must come
    // first; the same holds for 24 and 8 below.
    if ((text_align_ & 6) == 6) along = -w / 2;       // centred
    else if (text_align_ & 2) along = -w;             // right
    if ((text_align_ & 24) == 24) down = -ascent;     // on the baseline
    else if (text_align_ & 8) down = -h;              // bottom
    const int escapement = has_font_ ? font_.font.escapement % 3600 : 0;
    int px = dx(x) + along, py = dy(y) + down;
    if (escapement) {
      // The escapement is in tenths of a degree, counter-clockwise. At 900 an along of -10 moves
      // the start 10 pixels down instead of 10 to the left.
      const double a = escapement * M_PI / 1800.0;
      px = dx(x) + static_cast<int>(std::lround(along * std::cos(a) + down * std::sin(a)));
      py = dy(y) + static_cast<int>(std::lround(-along * std::sin(a) + down * std::cos(a)));
    } else if (bk_mode_ == 2) {
      // Mode 2 is the opaque background; the box is upright, so it is painted just for text that
      // is not turned.
      s_->fill_rect({px, py, px + w, py + h}, bk_colour_ & 0xFFFFFF);
    }
    s_->draw_text(px, py, t.data(), static_cast<int>(t.size()), text_colour_);
  }
  // The packed bitmap after `first` parameter words, bounded by the record.
  // The source's y counts from the bitmap's top for the blits of a bitmap
  // selected into a device, from its bottom for the bitmaps drawn straight.
  void blit(const Record& r, std::size_t first, int x, int y, int w, int h, int sx, int sy, int sw, int sh, int usage,
            std::uint32_t rop = 0, bool from_top = false) {
    // The 40-byte header must lie inside the record before its fields are read.
    if (first * 2 + 40 > r.words * 2) return;
    const std::uint8_t* p = r.params + first * 2;
    const std::size_t have = r.words * 2 - first * 2;
    if (u32(p) != 40) return;
    // Copied into 32-bit words, since the record's bytes need not be aligned for the DIB structure
    // it is then used as.
    std::vector<std::uint32_t> block((have + 3) / 4 + 1, 0);
    std::memcpy(block.data(), p, have);
    auto* dib = reinterpret_cast<DIB*>(block.data());
    DIB header{};  // field by field, little-endian
    header.biSize = u32(p), header.biWidth = static_cast<std::int32_t>(u32(p + 4));
    header.biHeight = static_cast<std::int32_t>(u32(p + 8)), header.biPlanes = u16(p + 12);
    header.biBitCount = u16(p + 14), header.biCompression = u32(p + 16), header.biSizeImage = u32(p + 20);
    header.biClrUsed = u32(p + 32);
    // Rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, which take 32 bytes.
    const long long row = ((static_cast<long long>(std::abs(header.biWidth)) * header.biBitCount + 31) / 32) * 4;
    const long long image = header.biCompression == DIB_BI_RGB ? row * std::abs(header.biHeight) : header.biSizeImage;
    // Header, colour table and image together must fit in the record, or nothing is drawn;
    // otherwise dib_draw would be given a bitmap shorter than its header claims.
    if (header.biWidth == 0 || header.biHeight == 0 || row <= 0 ||
        40 + static_cast<long long>(dib_colour_table_size(&header)) + image > static_cast<long long>(have))
      return;
    *dib = header;
    // An operation of 0 means the record has its own, in its first two words.
    const std::uint32_t op = rop ? rop : u32(r.params);
    const int x0 = dx(x), y0 = dy(y), x1 = dx(x + w), y1 = dy(y + h);
    // In a bitmap 100 high, 30 rows starting 10 from the top start 60 from the bottom.
    const int source_y = from_top ? std::abs(header.biHeight) - sy - std::abs(sh) : sy;
    dib_draw(s_, std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0), dib, sx, source_y,
             std::abs(sw), std::abs(sh), op, usage == 1 ? 1 : 0);
  }
  int pen_width() const {
    const double scale = std::abs(static_cast<double>(vw_) / (wex_ ? wex_ : 1));
    // Scaled by the horizontal ratio alone; a width of 0, or one that rounds to 0, still draws one
    // pixel.
    return pen_.width > 0 ? std::max(1, static_cast<int>(std::lround(pen_.width * scale))) : 1;
  }

  plat::Surface2D* s_;
  int vx_, vy_, vw_, vh_;
  // Carries the middle of the last arc, in device points, from arc_points to the pie case.
  Point centre_{0, 0};
  int bk_mode_ = 2;
  std::uint32_t bk_colour_ = 0xFFFFFF;
  std::uint16_t text_align_ = 0;
  int wox_ = 0, woy_ = 0, wex_ = 1, wey_ = 1;
  int cx_ = 0, cy_ = 0;
  // In force until a record selects something else: a black pen and a white brush, both of style
  // 0.
  GdiObject pen_{GdiObject::Pen, 0, 0, 0}, brush_{GdiObject::Brush, 0xFFFFFF, 0, 0}, font_{};
  bool has_font_ = false;
  std::uint32_t text_colour_ = 0;
  // The index is the object's number in the file, so a deleted object is blanked in place and not
  // erased, which would shift the others.
  std::vector<GdiObject> objects_;
};

// Reads up to n bytes at an offset; the count read.
std::int64_t read_at(int handle, void* out, std::int64_t n, std::int64_t offset) {
  const std::int32_t got = file_read_at(handle, out, static_cast<std::int32_t>(n), offset);
  // A failed read counts as 0 bytes, so callers test one count for both errors and short files.
  return got < 0 ? 0 : got;
}

}  // namespace

bool wmf_record_allowed(int function) { return std::find(std::begin(kAllowed), std::end(kAllowed), function) != std::end(kAllowed); }

// The bytes are taken from offset 22, where the standard header starts, so they have the layout of
// a plain file and for_each_record serves both.
int wmf_read_placeable(int handle) {
  wmf_state.bytes.clear();
  wmf_state.loaded = false;
  if (read_at(handle, wmf_state.placeable_header, 22, 0) != 22) {
    warn(4274);
    return 0;
  }
  if (read_at(handle, wmf_state.header, 18, 22) != 18) {
    warn(4275);
    return 0;
  }
  // The size field counts words: 100 gives 218 bytes before the limit below.
  const std::int64_t size = static_cast<std::int64_t>(u32(wmf_state.header + 6)) * 2 + 18;
  const std::int64_t have = static_cast<std::int64_t>(file_size64(handle)) - 22;
  // Never more than the file holds, whatever the header claims.
  const std::int64_t take = std::max<std::int64_t>(0, std::min(size, have));
  wmf_state.bytes.resize(static_cast<std::size_t>(take));
  // Shrunk to the count really read, so the walk does not run over zeros after a short read.
  wmf_state.bytes.resize(static_cast<std::size_t>(read_at(handle, wmf_state.bytes.data(), take, 22)));
  return 1;
}

// A header of the wrong type still returns 1, with bad set and ok cleared, so callers have to look
// at bad as well as at the result.
int wmf_open(const char* path) {
  wmf_state.bad = false;
  const int fd = path ? file_open_raw(path, 0, 0, FILE_SHARE_READ) : FILE_INVALID;
  std::uint8_t key[4];
  if (fd == FILE_INVALID || read_at(fd, key, 4, 0) < 4) {
    if (fd != FILE_INVALID) file_close_raw(fd);
    warn(4271);
    return 0;
  }
  const bool placeable = u32(key) == kPlaceableKey;
  // Cleared because a plain file passes with as few as 4 header bytes, and the rest would still
  // hold the previous file's values.
  std::memset(wmf_state.header, 0, sizeof wmf_state.header);
  if (placeable) {
    if (!wmf_read_placeable(fd)) {
      file_close_raw(fd);
      return 0;
    }
  } else if (read_at(fd, wmf_state.header, 18, 0) < 4) {
    file_close_raw(fd);
    warn(4272);
    return 0;
  }
  const int type = u16(wmf_state.header);
  if (type == 1 || type == 2) {
    wmf_state.ok = true;
    wmf_state.skipped = false;
    wmf_state.placeable = placeable;
    wmf_state.loaded = placeable;
    if (!placeable) {
      // The metafile by name: its whole bytes, bounded by the file.
      const std::int64_t size = static_cast<std::int64_t>(file_size64(fd));
      wmf_state.bytes.resize(static_cast<std::size_t>(std::min<std::int64_t>(size, 0x7FFFFFFF)));
      wmf_state.bytes.resize(static_cast<std::size_t>(read_at(fd, wmf_state.bytes.data(), size, 0)));
    }
  } else {
    wmf_state.bad = true;
    wmf_state.ok = false;
    warn(4273);
  }
  file_close_raw(fd);
  return 1;
}

int wmf_play(const plat::UiRect* rect, plat::Surface2D* surface, const char* path) {
  (void)path;
  if (!wmf_state.ok || !surface || !rect) return 0;
  const int rw = rect->right - rect->left, rh = rect->bottom - rect->top;
  int vx = rect->left, vy = rect->top, vw = rw, vh = rh;
  int ex = 1, ey = 1;
  if (wmf_state.placeable) {
    int right = s16(wmf_state.placeable_header + 10), bottom = s16(wmf_state.placeable_header + 12);
    // A right or bottom edge that is zero or negative gives no usable extent, so 31999 stands in.
    if (right <= 0) right = 31999;
    if (bottom <= 0) bottom = 31999;
    ex = std::abs(right), ey = std::abs(bottom);
    // The largest rectangle of the window's aspect inside the target, centred.
    if (static_cast<double>(rw) / ex < static_cast<double>(rh) / ey) vh = static_cast<int>(static_cast<double>(rw) * ey / ex);
    else vw = static_cast<int>(static_cast<double>(rh) * ex / ey);
    // A square window in a 200 by 100 target gets vw 100 and moves 50 to the right.
    vx += (rw - vw) / 2, vy += (rh - vh) / 2;
  }
  // A plain file starts with an extent of 1 and takes its window from its own records.
  Player player(surface, vx, vy, vw, vh);
  if (wmf_state.placeable) {
    player.window(0, 0, ex, ey);
    player.window_fixed = true;
  }
  // The window's right and bottom edges map onto the rectangle's right and
  // bottom: the clip takes them in, so a drawing's frame is not cut away.
  const plat::UiRect clip{rect->left, rect->top, rect->right + 1, rect->bottom + 1};
  surface->set_clip(&clip);
  for_each_record(wmf_state.bytes, [&](const Record& r) {
    if (!wmf_record_allowed(r.function)) {
      wmf_state.skipped = true;
      return;
    }
    player.play(r);
  });
  // The surface belongs to the caller, so the clip and the font selected by the records are
  // undone.
  surface->set_clip(nullptr);
  surface->select_default_font();
  // For a plain file these are the last extents its records set; for a placeable one, the extents
  // fixed above.
  wmf_state.window_ext_x = player.wex();
  wmf_state.window_ext_y = player.wey();
  if (!wmf_state.loaded) wmf_state.bytes.clear();
  return 1;
}

// The result is 1 even when the file could not be opened or drawn.
int wmf_file_draw(int, const char* path, plat::Surface2D* surface, const plat::UiRect* rect, double) {
  plat::UiBackend& ui = plat::ui();
  plat::CursorHandle old = ui.set_cursor(ui.wait_cursor());
  if (wmf_open(path) && !wmf_state.bad) wmf_play(rect, surface, path);
  ui.set_cursor(old);
  return 1;
}

int wmf_file_preview(plat::WindowHandle preview, plat::WindowHandle info, plat::WindowHandle, int, const char* path,
                     int, int) {
  plat::UiBackend& ui = plat::ui();
  // A bad flag left by an earlier open skips the drawing, and the text below then reports the file
  // as bad.
  if (!wmf_state.bad) {
    plat::Surface2D* surface = preview ? ui.window_surface(preview) : nullptr;
    if (surface) {
      const plat::UiRect area{3, 3, surface->width() - 3, surface->height() - 3};
      plat::CursorHandle old = ui.set_cursor(ui.wait_cursor());
      if (wmf_open(path)) wmf_play(&area, surface, path);
      ui.set_cursor(old);
    }
  }
  // Chosen after the drawing because playing is what sets skipped; within each pair the higher
  // number tells of records left out.
  const int id = wmf_state.bad ? 4266 : wmf_state.placeable ? (wmf_state.skipped ? 4268 : 4267)
                                                            : (wmf_state.skipped ? 4270 : 4269);
  if (info) ui.window_set_text(info, txt_load(id));
  return wmf_state.bad ? 0 : 1;
}

// Returns the number of segments the hook accepted, so 0 covers both a file that cannot be opened
// and one without lines. stream and arg are passed through to the hook untouched.
int wmf_import(const char* path, void*, BFS* stream, void* arg) {
  if (!wmf_open(path) || wmf_state.bad) return 0;
  wmf_state.importing = true;
  // The colour of lines that come before the first pen record.
  wmf_state.import_colour = 15;
  wmf_state.import_x = wmf_state.import_y = 0;
  wmf_state.import_count = 0;
  const std::int32_t words = static_cast<std::int32_t>(std::min<std::uint32_t>(u32(wmf_state.header + 6), 0x7FFFFFFF));
  const int level = geo_progress.begin ? geo_progress.begin("Import WMF", words, nullptr) : -1;
  std::int64_t done = 9;  // the header's words
  for_each_record(wmf_state.bytes, [&](const Record& r) {
    // The 3 words are the record's size and function fields. The step is capped at the header's
    // total, which the records may exceed.
    done += static_cast<std::int64_t>(r.words) + 3;
    if (geo_progress.step && level >= 0) geo_progress.step(level, static_cast<std::int32_t>(std::min<std::int64_t>(done, words)));
    if (r.function == 532 || r.function == 531) {
      // x changes sign and y is kept, so a move to x 30, y 20 becomes -30, 20.
      const int x = -r.p(1), y = r.p(0);
      // Without a hook no segment is made, but the current point below still follows the records.
      if (r.function == 531 && wmf_seams.import_segment) {
        const double from[3] = {static_cast<double>(wmf_state.import_x), static_cast<double>(wmf_state.import_y), 0};
        const double to[3] = {static_cast<double>(x), static_cast<double>(y), 0};
        if (wmf_seams.import_segment(stream, arg, from, to, wmf_state.import_colour)) ++wmf_state.import_count;
      }
      wmf_state.import_x = x, wmf_state.import_y = y;
    } else if (r.function == 762) {
      // The colour changes when a pen is created, not when it is selected, so the latest pen
      // record decides it.
      const std::uint32_t c = static_cast<std::uint16_t>(r.p(3)) | std::uint32_t{static_cast<std::uint16_t>(r.p(4))} << 16;
      wmf_state.import_colour = pal_nearest_index_240(c & 0xFFFFFF);
    }
  });
  if (geo_progress.end && level >= 0) geo_progress.end(level, 0);
  wmf_state.importing = false;
  if (!wmf_state.loaded) wmf_state.bytes.clear();
  return wmf_state.import_count;
}

// The palette's own search: every colour is within its starting distance.
int pal_nearest_index_240(std::uint32_t rgb) { return pal_nearest_index(rgb); }
