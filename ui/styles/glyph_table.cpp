/*
 * Shows a font's glyphs in a modal cell picker and returns the code of the one chosen.
 * glyph_table_run fetches the font block, makes one item for each code from glyph_table_codes and
 * has the cells painted by glyph_cell_paint. The painter runs the same text routine twice: first
 * into BOUNDS to measure the strokes, then into PICTURE to draw them through a map fitted to that
 * box. glyph_table_install connects the table to the copy routine for glyphs.
 */
#include "ui/styles/glyph_table.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/msg/txt.h"
#include "geom/kernel/vec.h"
#include "geom/kernel/vp2.h"
#include "render/palette/palette.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/drafting.h"
#include "scene/drafting/shape_font.h"
#include "ui/styles/cell_picker.h"
#include "ui/styles/draft_codes.h"
#include "ui/styles/text_style_dialog.h"

namespace glyph_tab {

constexpr int kCaption = 16243;
constexpr int kColumns = 16, kRows = 6;
constexpr int kButtonWidth = 90, kButtonHeight = 28;

std::string three_digits(int code) {
  char text[16];
  std::snprintf(text, sizeof text, "%03d", code);
  return text;
}

// Starts inside out, so the first point taken sets all four sides and a box that took none still
// reads as empty.
struct BOUNDS {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  void take(double x, double y) {
    x0 = std::min(x0, x), x1 = std::max(x1, x);
    y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
  bool empty() const { return x0 > x1 || y0 > y1; }
  static int grow(const D_POINT* a, const D_POINT* b, void* user) {
    auto* box = static_cast<BOUNDS*>(user);
    box->take(a->x, a->y);
    box->take(b->x, b->y);
    return 1;
  }
};

struct PICTURE {
  plat::Surface2D* surface;
  VP2_MAP map;
  std::uint32_t colour;
  int segments = 0;
  static int line(const D_POINT* a, const D_POINT* b, void* user) {
    auto* p = static_cast<PICTURE*>(user);
    std::int16_t ax, ay, bx, by;
    vp2_world_to_device(&p->map, a->x, a->y, &ax, &ay);
    vp2_world_to_device(&p->map, b->x, b->y, &bx, &by);
    p->surface->draw_line(ax, ay, bx, by, p->colour, 1);
    ++p->segments;
    return 1;
  }
};

int seam_pick(plat::WindowHandle owner, std::int32_t font, int* code) { return glyph_table_run(owner, font, code); }

}  // namespace glyph_tab

std::vector<int> glyph_table_codes(const std::uint8_t* font) {
  std::vector<int> codes;
  if (!font) return codes;
  const SHAPE_FONT_HEAD head = shape_font_head(font);
  if (!head.above || head.count < 1) return codes;
  const std::uint8_t* index = font + SHAPE_HEAD_SIZE;
  for (int i = 0; i < head.count; ++i) {
    // Index entries lie four bytes apart and start with the code, low byte first: the bytes 0x41
    // 0x00 give 65.
    const int code = index[4 * i] | index[4 * i + 1] << 8;
    if (i == 0 && code == 0) continue;
    codes.push_back(code);
  }
  return codes;
}

int glyph_cell_paint(plat::Surface2D& surface, const plat::UiRect& rect, const std::uint8_t* font, int code) {
  if (!font) return 0;
  char text[16];
  std::snprintf(text, sizeof text, "%%%%%03d", code);
  const TEXT_STYLE& style = font_sample_style();
  glyph_tab::BOUNDS box;
  draft_draw_styled_text(font, &style, text, &glyph_tab::BOUNDS::grow, &box);
  if (box.empty()) return 0;
  const SHAPE_FONT_HEAD head = shape_font_head(font);
  if (head.above) {
    // The font's full height from its lowest descender to a square cell:
    // every glyph of the font at one scale.
    const double height = style.height * draft_text_height();
    // With height 10, above 20 and below 5 the two points are (0, -2.5) and (10, 10). Strokes that
    // reach beyond them still enlarge the box.
    box.take(0, -head.below * height / head.above);
    box.take(height, height);
  }
  // A stroke along one axis still needs a window with some breadth.
  const double breadth = std::max({box.x1 - box.x0, box.y1 - box.y0, 1e-6});
  // A vertical stroke 10 high gets 5 added on each side. The floor of 1e-6 gives even a single
  // point a window of some size.
  if (box.x1 - box.x0 < 1e-9) box.x0 -= breadth / 2, box.x1 += breadth / 2;
  if (box.y1 - box.y0 < 1e-9) box.y0 -= breadth / 2, box.y1 += breadth / 2;
  glyph_tab::PICTURE p{&surface, {}, pal_rgb_of_index(0)};
  vp2_init(&p.map);
  p.map.dx0 = static_cast<std::int16_t>(rect.left + 1), p.map.dy0 = static_cast<std::int16_t>(rect.top + 1);
  // The map's right and bottom are the last pixels it reaches.
  p.map.dx1 = static_cast<std::int16_t>(rect.right - 2), p.map.dy1 = static_cast<std::int16_t>(rect.bottom - 2);
  // Leaves before the clip is set, so there is none to undo on this path.
  if (vp2_set_world_window(&p.map, box.x0, box.y0, box.x1, box.y1) != 0) return 0;
  surface.set_clip(&rect);
  draft_draw_styled_text(font, &style, text, &glyph_tab::PICTURE::line, &p);
  surface.set_clip(nullptr);
  return p.segments;
}

int glyph_table_run(plat::WindowHandle owner, std::int32_t font, int* code) {
  if (code) *code = 0;
  std::int32_t length = 0;
  const std::uint8_t* bytes = draft_font_bytes(font, &length);
  if (!bytes) return 0;
  CELL_PICKER p;
  p.caption = std::string(txt_load(glyph_tab::kCaption)) + " " + draft_font_file_name(font);
  int nine_w = 0, nine_h = 0;
  plat::ui().text_size(plat::ui().dialog_font(), "9", &nine_w, &nine_h);
  p.label_height = std::max(1, nine_h);
  // Three digits and some room: a 9 that is 7 pixels wide gives a cell 31 wide. Adding the label
  // height to the cell's height leaves a square of 31 for the picture.
  p.cell_width = 4 * std::max(1, nine_w) + 3;
  p.cell_height = p.cell_width + p.label_height;
  p.columns = glyph_tab::kColumns, p.rows = glyph_tab::kRows;
  p.button_width = glyph_tab::kButtonWidth, p.button_height = glyph_tab::kButtonHeight;
  p.centre_label = true;
  for (const int c : glyph_table_codes(bytes)) p.items.push_back({glyph_tab::three_digits(c), c});
  // The lambda keeps only the pointer to the font block, so the block must stay in place until
  // cell_picker_run returns.
  p.paint = [bytes](plat::Surface2D& s, const plat::UiRect& r, std::intptr_t c) {
    glyph_cell_paint(s, r, bytes, static_cast<int>(c));
  };
  if (!cell_picker_run(owner, p)) return 0;
  if (code) *code = static_cast<int>(p.chosen);
  return 1;
}

int glyph_table_pick(plat::WindowHandle owner, std::int32_t font) {
  int code = 0;
  return glyph_table_run(owner, font, &code) ? code & 0xFFFF : 0;
}

void glyph_table_install() { draft_code_seams.glyph_pick = &glyph_tab::seam_pick; }
