#include "ui/styles/glyph_table.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/msg/txt.h"
#include "geom/kernel/vec.h"
#include "geom/kernel/vp2.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/messages.h"
#include "render/palette/palette.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/drafting.h"
#include "scene/drafting/shape_font.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/dialogs/wndplace.h"
#include "ui/styles/draft_codes.h"
#include "ui/styles/text_style_dialog.h"

namespace glyph_tab {

constexpr const char* kTemplate = "FontPic";
constexpr int kList = 1300, kHidden[2] = {471, 101};
constexpr int kCaption = 16243;
constexpr int kColumns = 16, kRows = 6;
constexpr int kButtonWidth = 90, kButtonHeight = 28;
// The horizontal scroll bar under the list: the toolkits' usual height.
constexpr int kScrollBarHeight = 17;
constexpr int kHighlight = 13, kHighlightText = 14;

// The table's working record.
struct GLYPH_TABLE {
  std::string caption;
  int label_height = 0;  // the strip under a glyph that shows its code
  int cell_height = 0;
  int cell_width = 0;
  const std::uint8_t* font = nullptr;
  std::vector<int> codes;
  int code = 0;  // out: the code chosen
};

std::uint32_t sys(int index) { return plat::ui().system_color(index); }

std::string three_digits(int code) {
  char text[16];
  std::snprintf(text, sizeof text, "%03d", code);
  return text;
}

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

void frame_rect(plat::Surface2D& s, const plat::UiRect& r, std::uint32_t colour) {
  s.fill_rect({r.left, r.top, r.right, r.top + 1}, colour);
  s.fill_rect({r.left, r.bottom - 1, r.right, r.bottom}, colour);
  s.fill_rect({r.left, r.top, r.left + 1, r.bottom}, colour);
  s.fill_rect({r.right - 1, r.top, r.right, r.bottom}, colour);
}

void init(plat::TmplDialog& d, GLYPH_TABLE& t) {
  d.set_caption(t.caption.c_str());
  const plat::FontHandle font = plat::ui().dialog_font();
  int nine_w = 0, nine_h = 0;
  plat::ui().text_size(font, "9", &nine_w, &nine_h);
  t.label_height = std::max(1, nine_h);
  const int picture = 4 * std::max(1, nine_w) + 3;
  t.cell_width = picture;
  t.cell_height = picture + t.label_height;
  const int list_w = kColumns * t.cell_width + 3;
  const int list_h = kRows * t.cell_height + 5 + kScrollBarHeight;
  d.move(kList, {8, 8, 8 + list_w, 8 + list_h});
  const int e = (list_w - 2 * kButtonWidth) / 3, y = list_h + 16;
  d.move(plat::IDOK, {e + 8, y, e + 8 + kButtonWidth, y + kButtonHeight});
  d.move(plat::IDCANCEL, {2 * e + 8 + kButtonWidth, y, 2 * e + 8 + 2 * kButtonWidth, y + kButtonHeight});
  for (int id : kHidden) d.show(id, false);
  for (int id : {kList, int(plat::IDOK), int(plat::IDCANCEL)}) d.set_font(id, font);
  d.move(0, {0, 0, list_w + 16, list_h + 52});
  d.list_reset(kList);
  for (int code : t.codes) {
    const int at = d.list_add(kList, three_digits(code).c_str());
    if (at >= 0) d.list_set_data(kList, at, code);
  }
  wnd_center_on_desktop(d.handle());
}

void draw_cell(const GLYPH_TABLE& t, const plat::DrawItem& it) {
  if (!it.surface || it.item_id < 0) return;
  plat::Surface2D& s = *it.surface;
  const bool selected = (it.state & plat::ODS_SELECTED) != 0;
  const plat::UiRect& r = it.rect;
  const plat::UiRect label{r.left + 1, std::max(r.top + 1, r.bottom - 1 - t.label_height), r.right - 1, r.bottom - 1};
  if (it.action & plat::ODA_DRAWENTIRE) {
    s.fill_rect({r.left + 1, r.top + 1, r.right - 1, label.top}, sys(plat::COLOR_WINDOW));
    glyph_cell_paint(s, {r.left + 1, r.top + 1, r.right - 1, label.top}, t.font, static_cast<int>(it.item_data));
  }
  frame_rect(s, r, selected ? sys(kHighlight) : sys(plat::COLOR_BTNSHADOW));
  s.fill_rect(label, selected ? sys(kHighlight) : sys(plat::COLOR_BTNFACE));
  const std::string text = three_digits(static_cast<int>(it.item_data));
  int w = 0, h = 0;
  s.text_extent(text.c_str(), static_cast<int>(text.size()), &w, &h);
  s.draw_text(label.left + std::max(0, (label.right - label.left - w) / 2), label.top, text.c_str(),
              static_cast<int>(text.size()), selected ? sys(kHighlightText) : 0);
}

void take_choice(plat::TmplDialog& d, GLYPH_TABLE& t) {
  const int at = d.list_selection(kList);
  t.code = at >= 0 ? static_cast<int>(d.list_data(kList, at)) : 0;
  d.end(1);
}

std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                   void* context) {
  GLYPH_TABLE& t = *static_cast<GLYPH_TABLE*>(context);
  switch (message) {
    case plat::WM_INITDIALOG: init(d, t); return 1;
    case plat::WM_MEASUREITEM:
      if (auto* m = reinterpret_cast<plat::MeasureItem*>(lparam)) {
        m->item_width = t.cell_width;
        m->item_height = t.cell_height;
      }
      return 1;
    case plat::WM_DRAWITEM:
      if (lparam) draw_cell(t, *reinterpret_cast<const plat::DrawItem*>(lparam));
      return 1;
    case plat::WM_CLOSE: d.post(plat::WM_COMMAND, plat::IDCANCEL, 0); return 1;
    case plat::WM_COMMAND:
      switch (static_cast<int>(plat::lo_word(wparam))) {
        case plat::IDOK: take_choice(d, t); return 1;
        case plat::IDCANCEL: d.end(0); return 1;
        case kList:
          if (plat::hi_word(wparam) == plat::LBN_DBLCLK && d.list_selection(kList) >= 0) take_choice(d, t);
          return 1;
        default: return 0;
      }
    default: return 0;
  }
}

int seam_pick(plat::WindowHandle owner, std::int32_t font, int* code) { return glyph_table_run(owner, font, code); }

}  // namespace glyph_tab

std::vector<int> glyph_table_codes(const std::uint8_t* font) {
  std::vector<int> codes;
  if (!font) return codes;
  const SHAPE_FONT_HEAD head = shape_font_head(font);
  if (!head.above || head.count < 1) return codes;
  const std::uint8_t* index = font + SHAPE_HEAD_SIZE;
  for (int i = 0; i < head.count; ++i) {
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
    box.take(0, -head.below * height / head.above);
    box.take(height, height);
  }
  // A stroke along one axis still needs a window with some breadth.
  const double breadth = std::max({box.x1 - box.x0, box.y1 - box.y0, 1e-6});
  if (box.x1 - box.x0 < 1e-9) box.x0 -= breadth / 2, box.x1 += breadth / 2;
  if (box.y1 - box.y0 < 1e-9) box.y0 -= breadth / 2, box.y1 += breadth / 2;
  glyph_tab::PICTURE p{&surface, {}, pal_rgb_of_index(0)};
  vp2_init(&p.map);
  p.map.dx0 = static_cast<std::int16_t>(rect.left + 1), p.map.dy0 = static_cast<std::int16_t>(rect.top + 1);
  // The map's right and bottom are the last pixels it reaches.
  p.map.dx1 = static_cast<std::int16_t>(rect.right - 2), p.map.dy1 = static_cast<std::int16_t>(rect.bottom - 2);
  if (vp2_set_world_window(&p.map, box.x0, box.y0, box.x1, box.y1) != 0) return 0;
  surface.set_clip(&rect);
  draft_draw_styled_text(font, &style, text, &glyph_tab::PICTURE::line, &p);
  surface.set_clip(nullptr);
  return p.segments;
}

int glyph_table_run(plat::WindowHandle owner, std::int32_t font, int* code) {
  if (code) *code = 0;
  std::int32_t length = 0;
  glyph_tab::GLYPH_TABLE t;
  t.font = draft_font_bytes(font, &length);
  if (!t.font) return 0;
  t.codes = glyph_table_codes(t.font);
  t.caption = std::string(txt_load(glyph_tab::kCaption)) + " " + draft_font_file_name(font);
  const int r = dlg_run_template(glyph_tab::kTemplate, owner ? owner : plat::ui().main_window(), &glyph_tab::proc,
                                 &t, 1);
  if (r != 1) return 0;
  if (code) *code = t.code;
  return 1;
}

int glyph_table_pick(plat::WindowHandle owner, std::int32_t font) {
  int code = 0;
  return glyph_table_run(owner, font, &code) ? code & 0xFFFF : 0;
}

void glyph_table_install() { draft_code_seams.glyph_pick = &glyph_tab::seam_pick; }
