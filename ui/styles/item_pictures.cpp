/*
 * Draws drafting items as small pictures and lets the user pick one by sight. Painting starts in
 * item_picture_paint, which fetches the item's bytes, sets a clip and hands over to the painter of
 * that kind; the painter sets a world window on a PICTURE_PEN and passes its line callback to the
 * drafting code. The picker cells and the combo box lists both go through that one function, so
 * they show the same picture. The item data comes from the global drafting_state at each call, and
 * nothing is cached here. item_pictures_install has to run before other dialogs can reach the
 * picker through their seams.
 */
#include "ui/styles/item_pictures.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/msg/txt.h"
#include "geom/curves/dash/dash_walk.h"
#include "geom/kernel/vec.h"
#include "geom/kernel/vp2.h"
#include "render/palette/palette.h"
#include "scene/drafting/dim_layout.h"
#include "scene/drafting/draft_dash.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/drafting.h"
#include "scene/drafting/shape_font.h"
#include "ui/prompts/value_prompts.h"
#include "ui/styles/cell_picker.h"
#include "ui/styles/draft_codes.h"
#include "ui/styles/hatch_dialog.h"
#include "ui/styles/hatch_pattern.h"

namespace item_pic {

// The picker's caption is the base plus the kind: 16252 for list 2 up to 16255 for list 5.
constexpr int kCaptionBase = 16250, kTooDense = 13350;
constexpr int kHighlight = 13, kHighlightText = 14;
constexpr std::uint32_t kSampleBackground = 0x00FFFFFF;
// Any of selected, focused and checked marks a combo item.
constexpr unsigned kMarkedStates = 0x31;

// The kinds are consecutive, and font_style_get relies on this test before it uses kind -
// DRAFT_LIST_ARROWS as an array index.
bool kind_ok(int kind) { return kind >= DRAFT_LIST_ARROWS && kind <= DRAFT_LIST_HATCHES; }

// Without a drafting record, or for a foreign kind, the count is 0, so index checks and loops
// built on it need no test of their own.
int item_count(int kind) {
  const DRAFT_INFO* info = drafting_state.draft_info;
  return info && kind_ok(kind) ? info->lists[kind].count : 0;
}

// Item `index` of the kind; empty when it is outside the list or cannot be read.
std::vector<std::uint8_t> item_block(int kind, int index) {
  if (index < 0 || index >= item_count(kind)) return {};
  // The buffer has the full work size while the item is fetched, and is then cut to the length
  // reported, so the painters can check size() before they read a field.
  std::vector<std::uint8_t> block(DRAFT_WORK_SIZE);
  std::int32_t length = 0;
  if (!draft_get_item(kind, index, block.data(), &length) || length <= 0) return {};
  block.resize(static_cast<std::size_t>(length));
  return block;
}

// The name occupies the first DRAFT_NAME_SIZE bytes and may fill them without a terminator, hence
// the bounded search. An empty block gives an empty name.
std::string item_name(const std::vector<std::uint8_t>& block) {
  const std::size_t n = std::min<std::size_t>(block.size(), DRAFT_NAME_SIZE);
  std::size_t end = 0;
  while (end < n && block[end]) ++end;
  return std::string(reinterpret_cast<const char*>(block.data()), end);
}

std::uint32_t sys(int index) { return plat::ui().system_color(index); }

// The box starts inside out, so the first point taken sets all four sides, and empty() stays true
// until then.
struct WORLD_BOX {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  void take(double x, double y) {
    x0 = std::min(x0, x), x1 = std::max(x1, x);
    y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
  bool empty() const { return x0 > x1 || y0 > y1; }
  // Has the same signature as PICTURE_PEN::line, so one drawing call can first measure and then
  // paint.
  static int grow(const D_POINT* a, const D_POINT* b, void* user) {
    auto* box = static_cast<WORLD_BOX*>(user);
    box->take(a->x, a->y);
    box->take(b->x, b->y);
    return 1;
  }
};

// A world window mapped onto the picture area less 1 pixel; every segment a line.
struct PICTURE_PEN {
  plat::Surface2D* surface = nullptr;
  VP2_MAP map{};
  std::uint32_t colour = 0;
  bool set(const plat::UiRect& r, double x0, double y0, double x1, double y1) {
    vp2_init(&map);
    // The map's right and bottom are the last pixels it reaches.
    map.dx0 = static_cast<std::int16_t>(r.left + 1), map.dy0 = static_cast<std::int16_t>(r.top + 1);
    // Right and bottom are exclusive, so the last pixel is right - 1 and one more is left as
    // margin. A rectangle from 0 to 100 is drawn on pixels 1 to 98.
    map.dx1 = static_cast<std::int16_t>(r.right - 2), map.dy1 = static_cast<std::int16_t>(r.bottom - 2);
    return vp2_set_world_window(&map, x0, y0, x1, y1) == 0;
  }
  static int line(const D_POINT* a, const D_POINT* b, void* user) {
    auto* p = static_cast<PICTURE_PEN*>(user);
    std::int16_t ax, ay, bx, by;
    vp2_world_to_device(&p->map, a->x, a->y, &ax, &ay);
    vp2_world_to_device(&p->map, b->x, b->y, &bx, &by);
    p->surface->draw_line(ax, ay, bx, by, p->colour, 1);
    return 1;
  }
};

// Bytes 9 to 13 of the record are signed. Byte 9 is scaled to 5 units, and 10 to 13 give the
// extents in x and y at that same scale. With byte 9 at 10 and byte 11 at 20, d is 0.5 and the
// head reaches x = 10; the window still runs to 15.5, because 15 is the least right edge.
void paint_arrow(PICTURE_PEN& pen, const plat::UiRect& r, const std::vector<std::uint8_t>& def) {
  if (def.size() < sizeof(ARROW_DEF_HEAD)) return;
  const auto b = [&def](int at) { return static_cast<double>(static_cast<std::int8_t>(def[at])); };
  const double s = b(9);
  // A zero here would make the division below infinite and the window useless.
  if (s == 0) return;
  const double d = 5 / s;
  if (!pen.set(r, d * b(10) - 0.5, d * b(12) - 0.5, std::max(d * b(11), 15.0) + 0.5, d * b(13) + 0.5)) return;
  const D_POINT origin{0, 0, 0};
  draft_draw_arrowhead_sized(5, 15, 0, 0, &origin, 0, def.data(), static_cast<std::int32_t>(def.size()),
                             &PICTURE_PEN::line, &pen);
}

void paint_symbol(PICTURE_PEN& pen, const plat::UiRect& r, int index, const std::vector<std::uint8_t>& def) {
  // Makes sure that the base size byte, which follows the name, exists before it is read below.
  if (def.size() <= DRAFT_NAME_SIZE) return;
  WORLD_BOX box;
  D_POINT at{0, 0, 0};
  // First pass: nothing is painted, the segments only widen the box. A symbol without segments
  // leaves it empty and the cell blank.
  symbol_draw(nullptr, 0, 1, 1, 0, &at, &WORLD_BOX::grow, &box, index);
  if (box.empty()) return;
  const double s = static_cast<std::int8_t>(def[DRAFT_NAME_SIZE]);  // the base size
  // The window covers at least the base square with a tenth around it: for a base size of 10 it
  // spans -1 to 11 both ways. A small symbol therefore looks small instead of being blown up to
  // fill the cell.
  box.take(-0.1 * s, -0.1 * s);
  box.take(1.1 * s, 1.1 * s);
  if (!pen.set(r, box.x0, box.y0, box.x1, box.y1)) return;
  // The second pass must start from the same origin as the measuring one, whatever the first call
  // left in the point.
  at = {0, 0, 0};
  symbol_draw(nullptr, 0, 1, 1, 0, &at, &PICTURE_PEN::line, &pen, index);
}

void paint_line_type(PICTURE_PEN& pen, const plat::UiRect& r, int index) {
  // The sample line runs from 2 to 52, so it is 50 long, the length given to dash_fit_linetype,
  // with 2 units free at each end.
  if (!pen.set(r, 0, -0.5, 54, 0.5)) return;
  const D_POINT p{2, 0, 0}, q{52, 0, 0};
  // The pattern at its own size, whatever the drawing's size factor.
  DRAFT_SETTINGS* settings = drafting_state.draft_settings;
  // size_factor belongs to the shared drawing settings. It is put back at the end, so an early
  // return added in between would leave the drawing with the wrong factor.
  const double kept = settings ? settings->size_factor : 1.0;
  if (settings) settings->size_factor = 1.0;
  DASH_WALKER walker;
  if (dash_fit_linetype(&walker, index, 1.0, 0, 50) == 1) {
    D_POINT a = p, b = q;
    while (dash_next_piece(&walker, &a, &b)) {
      PICTURE_PEN::line(&a, &b, &pen);
      // The walker takes the full line in a and b and leaves the next piece there, so both ends
      // are set again before each call.
      a = p, b = q;
    }
  } else {
    // A line type that cannot be fitted is shown as one solid line.
    PICTURE_PEN::line(&p, &q, &pen);
  }
  if (settings) settings->size_factor = kept;
}

void paint_hatch(PICTURE_PEN& pen, const plat::UiRect& r, const std::vector<std::uint8_t>& pattern) {
  if (!pen.set(r, 0, 0, 50, 40)) return;
  bool whole = hatch_pattern_extent(pattern, 0.0001, 1, nullptr, nullptr) != 0;
  if (whole) {
    const D_POINT a{0, 0, 0}, b{50, 40, 0};
    whole = hatch_fill_rect(&a, &b, pattern, 0, 1, &PICTURE_PEN::line, &pen) != 0;
  }
  // Reached when the extent test or the fill returns 0; the message goes over any lines that the
  // fill has already drawn.
  if (!whole) {
    const std::string text = txt_load(kTooDense);
    pen.surface->draw_text_centred(r, text.c_str(), static_cast<int>(text.size()), pal_rgb_of_index(0));
  }
}

// Cell sizes of a kind from the width w and height h of the text "w".
void measure_cells(CELL_PICKER& p, int kind, int w, int h) {
  struct SHAPE {
    int width_w, width_add, height_w, height_add, columns, rows;
  };
  // One row per kind, from arrows to hatches. With w = 7 and h = 16 an arrow cell is 11 * 7 + 3 =
  // 80 wide and 3 * 7 + 3 + 16 = 40 high, the last 16 being the label.
  static constexpr SHAPE kShapes[4] = {{11, 3, 3, 3, 5, 2}, {6, 3, 3, 3, 6, 6}, {19, 3, 2, 3, 2, 5}, {15, 0, 8, 3, 5, 4}};
  const SHAPE& s = kShapes[kind - DRAFT_LIST_ARROWS];
  p.label_height = h;
  p.cell_width = s.width_w * w + s.width_add;
  p.cell_height = s.height_w * w + s.height_add + h;
  p.columns = s.columns;
  p.rows = s.rows;
}

// The seams of the callers, each the picker from their current item.
int pick(plat::WindowHandle owner, int kind, int current, int* chosen) {
  // The picker works on 16 bits. A current item outside 0 to 32767, such as -1 or 40000, starts at
  // item 0 instead of wrapping to another number.
  std::int16_t index = static_cast<std::int16_t>(current >= 0 && current <= 32767 ? current : 0);
  if (!font_style_get(owner, kind, &index)) return 0;
  *chosen = index;
  return 1;
}
int pick_for_hatch(int kind, int current, int* chosen) { return pick(nullptr, kind, current, chosen); }
int pick_line_type(int current, int* chosen) { return pick(nullptr, DRAFT_LIST_LINETYPES, current, chosen); }

}  // namespace item_pic

int item_picture_paint(plat::Surface2D& surface, const plat::UiRect& rect, int kind, int index, std::uint32_t colour) {
  if (!item_pic::kind_ok(kind)) return 0;
  const std::vector<std::uint8_t> block = item_pic::item_block(kind, index);
  if (block.empty()) return 0;
  item_pic::PICTURE_PEN pen;
  pen.surface = &surface;
  pen.colour = colour;
  // The clip keeps the picture inside its cell and is lifted after the switch, so the painters may
  // return early but must not end the call themselves.
  surface.set_clip(&rect);
  switch (kind) {
    case DRAFT_LIST_ARROWS: item_pic::paint_arrow(pen, rect, block); break;
    case DRAFT_LIST_SYMBOLS: item_pic::paint_symbol(pen, rect, index, block); break;
    case DRAFT_LIST_LINETYPES: item_pic::paint_line_type(pen, rect, index); break;
    default: item_pic::paint_hatch(pen, rect, block); break;
  }
  surface.set_clip(nullptr);
  return 1;
}

// An item that cannot be read has an empty name: outside the symbols its label is then "4: ", for
// symbols just "4".
std::string item_picture_label(int kind, int index) {
  const std::string name = item_pic::item_name(item_pic::item_block(kind, index));
  std::string label = std::to_string(index);
  if (kind == DRAFT_LIST_SYMBOLS && name.rfind("%%", 0) != 0) return label;
  return label + ": " + name;
}

// The pointer leads to the list's one value_ member, which the next call overwrites; a caller has
// to use the value before asking for another item.
const void* FT_LIST::GetItemPtr(int i) {
  value_ = i;
  return &value_;
}

int FT_LIST::GetCount() { return item_pic::item_count(kind_); }

// The items have no text form; the buffer is still terminated so that a caller can read it.
int FT_LIST::GetItemText(int, char* buffer, int size) {
  if (buffer && size > 0) buffer[0] = '\0';
  return 0;
}

void FT_LIST::MeasureItem(plat::FontHandle, int* width, int* height) {
  switch (kind_) {
    case DRAFT_LIST_SYMBOLS: *width = 30, *height = 30; break;
    case DRAFT_LIST_LINETYPES: *width = 150, *height = 15; break;
    case DRAFT_LIST_HATCHES: *width = 100, *height = 40; break;
    default: *width = 100, *height = 20; break;
  }
}

int FT_LIST::DrawItem(int i, plat::Surface2D* surface, const plat::UiRect* rect, unsigned, unsigned state) {
  // The item is tested before the background is filled, so a refused item leaves the surface
  // untouched.
  if (!surface || !rect || i < 0 || i >= GetCount() || item_pic::item_block(kind_, i).empty()) return 0;
  const bool marked = (state & item_pic::kMarkedStates) != 0;
  surface->fill_rect(*rect, marked ? item_pic::sys(item_pic::kHighlight) : item_pic::kSampleBackground);
  item_picture_paint(*surface, *rect, kind_, i,
                     marked ? item_pic::sys(item_pic::kHighlightText) : pal_rgb_of_index(0));
  return 1;
}

FT_LIST* ft_list_for_kind(int kind) {
  // Built on first use and kept until the program ends, which lets the pointers stay registered
  // with the style dialogs.
  static FT_LIST arrows(DRAFT_LIST_ARROWS), symbols(DRAFT_LIST_SYMBOLS), line_types(DRAFT_LIST_LINETYPES),
      hatches(DRAFT_LIST_HATCHES);
  switch (kind) {
    case DRAFT_LIST_ARROWS: return &arrows;
    case DRAFT_LIST_SYMBOLS: return &symbols;
    case DRAFT_LIST_LINETYPES: return &line_types;
    default: return &hatches;
  }
}

int font_style_get(plat::WindowHandle owner, int kind, std::int16_t* index) {
  const DRAFT_INFO* info = drafting_state.draft_info;
  if (!info || !info->work || !item_pic::kind_ok(kind) || !info->indexes[kind - DRAFT_LIST_ARROWS]) {
    *index = 0;
    return 1;
  }
  CELL_PICKER p;
  p.caption = txt_load(item_pic::kCaptionBase + kind);
  int w = 0, h = 0;
  plat::ui().text_size(plat::ui().dialog_font(), "w", &w, &h);
  // At least 1 each, so that a failed text measurement cannot give cells without size.
  item_pic::measure_cells(p, kind, std::max(1, w), std::max(1, h));
  const int count = item_pic::item_count(kind);
  for (int i = 0; i < count; ++i) p.items.push_back({item_picture_label(kind, i), i});
  // -1 means that no cell is marked, when the caller's index lies outside the list.
  p.selected = *index >= 0 && *index < count ? *index : -1;
  p.paint = [kind](plat::Surface2D& s, const plat::UiRect& r, std::intptr_t i) {
    item_picture_paint(s, r, kind, static_cast<int>(i), pal_rgb_of_index(0));
  };
  if (!cell_picker_run(owner, p)) return 0;
  *index = static_cast<std::int16_t>(p.chosen);
  return 1;
}

void item_pictures_install() {
  draft_code_seams.item_pick = &item_pic::pick;
  hatch_dialog_seams.picture_pick = &item_pic::pick_for_hatch;
  value_prompt_seams.line_type_pick = &item_pic::pick_line_type;
  // Slot 0 gets line types, 1 arrowheads and 2 hatches; the order of this list decides the slot.
  // Symbols are not registered here.
  int n = 0;
  for (int kind : {DRAFT_LIST_LINETYPES, DRAFT_LIST_ARROWS, DRAFT_LIST_HATCHES})
    style_picture_list_set(n++, ft_list_for_kind(kind));
}
