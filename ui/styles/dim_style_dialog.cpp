/*
 * Edits the graphic style of one dimension on a working copy and hands it back on OK. The dialog
 * procedure keeps its state in a DIM_GRAPHIC_EDIT; a control's handler alters the record there,
 * then changed rebuilds the dimension and repaints the samples. Number boxes are read when they
 * lose the focus or the dialog is accepted, through dim_graphic_take. Samples are drawn by running
 * the geometry generator twice, once to measure and once to draw. dim_graphic_style_dialog wraps
 * this in a loop, so the text dialog can run in between and the user returns to the same edits.
 */
#include "ui/styles/dim_style_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/text/numbers/numtext.h"
#include "core/text/textutil.h"
#include "frame/commands/cmdreg.h"
#include "frame/help.h"
#include "geom/kernel/vec.h"
#include "geom/kernel/vp2.h"
#include "macro/eval.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/messages.h"
#include "render/palette/palette.h"
#include "scene/drafting/dim_layout.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/drafting.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/dialogs/wndplace.h"
#include "ui/dialogs/zwarn.h"
#include "ui/styles/draft_codes.h"
#include "ui/styles/hatch_dialog.h"

DIM_STYLE_DIALOG_SEAMS dim_style_dialog_seams;

namespace dim_g_style {

constexpr const char* kTemplate = "Dim_G_Style";
// These four ids must stay consecutive: is_box tests them as a range and edited is indexed by the
// distance from kArrowSize.
constexpr int kArrowSize = 1001, kArrowGap = 1002, kOvershoot = 1003, kGap = 1004;
constexpr int kOk = 1202, kText = 1201, kCancelButton = 1203, kHelp = 1100, kHelpTopic = 12023;
// The second turn box must follow the first, and the line boxes must form a run, since both are
// addressed by offset.
constexpr int kAutoArrows = 1220, kTurn1 = 1221, kTurn2 = 1222, kLine1 = 1223, kLine3 = 1225;
constexpr int kPick1 = 1209, kPick2 = 1210, kModes = 1450, kSample = 1400, kArrow1 = 1401, kArrow2 = 1402;
constexpr int kModeKeywords[4] = {17117, 17589, 17587, 17588};
constexpr int kExtraModeKeyword = 17683;
constexpr int kArrowList = 2;
constexpr unsigned kSelEndCancel = 10, kSelEndOk = 9;
constexpr std::uint16_t kModeAuto = DIM_FLAG_AUTO_TEXT;
// A set bit means the line is left out, so the check boxes show the opposite of these bits.
constexpr std::uint16_t kLineBits[3] = {0x1, 0x2, 0x4};

// By member, not by reference: the record is packed, its doubles unaligned.
double value_of(const DIM_REC& d, int box) {
  switch (box) {
    case kArrowSize: return d.d.arrow_size;
    case kArrowGap: return d.d.arrow_gap;
    case kOvershoot: return d.d.ext_overshoot;
    default: return d.d.ext_gap;
  }
}

void set_value_of(DIM_REC& d, int box, double v) {
  switch (box) {
    case kArrowSize: d.d.arrow_size = v; break;
    case kArrowGap: d.d.arrow_gap = v; break;
    case kOvershoot: d.d.ext_overshoot = v; break;
    default: d.d.ext_gap = v; break;
  }
}

bool is_box(int id) { return id >= kArrowSize && id <= kGap; }

// An arrowhead definition of list 2; empty when there is none.
std::vector<std::uint8_t> arrow_definition(int kind) {
  // The item is read into a buffer of the full work size, then cut to the length reported.
  std::vector<std::uint8_t> def(DRAFT_WORK_SIZE);
  std::int32_t length = 0;
  if (!drafting_state.draft_info || !draft_get_item(kArrowList, kind, def.data(), &length) || length <= 0)
    return {};
  def.resize(static_cast<std::size_t>(length));
  return def;
}

bool may_turn(int kind) {
  const std::vector<std::uint8_t> def = arrow_definition(kind);
  // The size is tested first, so a short or missing definition counts as one that cannot turn.
  return def.size() >= sizeof(ARROW_DEF_HEAD) && reinterpret_cast<const ARROW_DEF_HEAD*>(def.data())->may_turn;
}

struct EXTENT {
  // Starts inside out, so an extent that received no segment still has x0 > x1; fit_and_draw uses
  // this to spot an empty drawing.
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  static int grow(const D_POINT* a, const D_POINT* b, void* user) {
    auto* e = static_cast<EXTENT*>(user);
    for (const D_POINT* p : {a, b}) {
      e->x0 = std::min(e->x0, p->x), e->x1 = std::max(e->x1, p->x);
      e->y0 = std::min(e->y0, p->y), e->y1 = std::max(e->y1, p->y);
    }
    return 1;
  }
};

// Draws each segment after mapping both its ends from world to device coordinates. It has the same
// callback form as EXTENT::grow, so either can be handed to a generator.
struct PEN {
  plat::Surface2D* surface;
  VP2_MAP map;
  static int line(const D_POINT* a, const D_POINT* b, void* user) {
    auto* p = static_cast<PEN*>(user);
    std::int16_t ax, ay, bx, by;
    vp2_world_to_device(&p->map, a->x, a->y, &ax, &ay);
    vp2_world_to_device(&p->map, b->x, b->y, &bx, &by);
    p->surface->draw_line(ax, ay, bx, by, pal_rgb_of_index(0), 1);
    return 1;
  }
};

// Draws what `draw` hands over into the rectangle less 2 pixels, with 5 per
// cent of its size as margin on each side.
template <class Draw>
void fit_and_draw(plat::Surface2D& s, const plat::UiRect& rect, const Draw& draw) {
  style_sample_paint(s, rect);
  EXTENT e;
  // The first run only measures. draw is called again below with the pen and must produce the same
  // segments both times.
  draw(&EXTENT::grow, &e);
  if (e.x0 > e.x1 || e.y0 > e.y1) return;
  // A purely horizontal drawing has no height, so the smallest margin of 1e-6 keeps the world
  // window from collapsing.
  const double mx = std::max((e.x1 - e.x0) * 0.05, 1e-6), my = std::max((e.y1 - e.y0) * 0.05, 1e-6);
  PEN pen{&s, {}};
  vp2_init(&pen.map);
  pen.map.dx0 = static_cast<std::int16_t>(rect.left + 2), pen.map.dy0 = static_cast<std::int16_t>(rect.top + 2);
  // Device bounds name the last pixel used, hence 3 here against the 2 of the exclusive clip
  // rectangle below.
  pen.map.dx1 = static_cast<std::int16_t>(rect.right - 3), pen.map.dy1 = static_cast<std::int16_t>(rect.bottom - 3);
  if (vp2_set_world_window(&pen.map, e.x0 - mx, e.y0 - my, e.x1 + mx, e.y1 + my) != 0) return;
  const plat::UiRect area{rect.left + 2, rect.top + 2, rect.right - 2, rect.bottom - 2};
  s.set_clip(&area);
  draw(&PEN::line, &pen);
  s.set_clip(nullptr);
}

void paint_dimension(plat::Surface2D& s, const plat::UiRect& rect, DIM_REC& d) {
  std::int32_t n = 0;
  const std::uint8_t* font = d.style.font ? draft_font_bytes(d.style.font, &n) : nullptr;
  // The template is copied to the heap and freed at the end of this function; the font bytes are
  // not freed here.
  char* text = d.style.text_template ? reinterpret_cast<char*>(draft_block_copy(d.style.text_template, &n)) : nullptr;
  if (font && text) {
    // The generator takes a pointer it may write through, so painting works on a copy and leaves
    // the edited record as it was.
    DIM_REC shown = d;
    fit_and_draw(s, rect, [&](DraftSegmentFn fn, void* user) { dim_generate_geometry(&shown, font, text, fn, user); });
  } else {
    style_sample_paint(s, rect);
  }
  std::free(text);
}

void paint_arrow(plat::Surface2D& s, const plat::UiRect& rect, const DIM_REC& d, int end) {
  // The flag may remain set for an arrowhead that cannot turn, so the kind is asked too.
  const bool turned = (d.d.flags & (end ? DIM_FLAG_OUT2 : DIM_FLAG_OUT1)) && may_turn(d.d.arrow_kind[end]);
  dim_arrow_sample_paint(s, rect, d.d.arrow_kind[end], turned ? 1 : 0, end);
}

void rebuild(DIM_GRAPHIC_EDIT& e) {
  std::int32_t n = 0;
  const std::uint8_t* font = e.dim.style.font ? draft_font_bytes(e.dim.style.font, &n) : nullptr;
  char* text =
      e.dim.style.text_template ? reinterpret_cast<char*>(draft_block_copy(e.dim.style.text_template, &n)) : nullptr;
  // A dimension without its blocks keeps its values; the sample stays empty.
  if (font && text) dim_build(&e.dim, font, text);
  std::free(text);
}

// The common end of an edit: the rebuild must come before the repaint, or the samples would show
// the former geometry.
void changed(plat::TmplDialog& d, DIM_GRAPHIC_EDIT& e) {
  e.modified = 1;
  rebuild(e);
  d.invalidate();
}

void show_box(plat::TmplDialog& d, DIM_GRAPHIC_EDIT& e, int box) {
  d.set_text(box, dim_graphic_number(value_of(e.dim, box)).c_str());
  // Cleared after the text is written, so a change notice raised by that write does not count as
  // typing.
  e.edited[box - kArrowSize] = 0;
}

void show_turns(plat::TmplDialog& d, const DIM_GRAPHIC_EDIT& e) {
  for (int end = 0; end < 2; ++end) {
    const bool can = may_turn(e.dim.d.arrow_kind[end]);
    const std::uint16_t bit = end ? DIM_FLAG_OUT2 : DIM_FLAG_OUT1;
    // A kind that cannot turn shows an unticked, disabled box, while its bit in the record is left
    // alone.
    d.set_check(kTurn1 + end, can && (e.dim.d.flags & bit) ? 1 : 0);
    d.enable(kTurn1 + end, can);
  }
  d.set_check(kAutoArrows, e.dim.d.flags & DIM_FLAG_AUTO_ARROWS ? 1 : 0);
}

void init(plat::TmplDialog& d, DIM_GRAPHIC_EDIT& e) {
  for (int box = kArrowSize; box <= kGap; ++box) show_box(d, e, box);
  for (int i = 0; i < 3; ++i) d.set_check(kLine1 + i, e.dim.d.flags & kLineBits[i] ? 0 : 1);
  d.list_reset(kModes);
  for (int id : kModeKeywords) d.list_add(kModes, keyword_text(id));
  // Comes after the four fixed entries and so becomes item 4, the number dim_graphic_mode_item and
  // dim_graphic_choose_mode use for it.
  if (e.extra_mode) d.list_add(kModes, keyword_text(kExtraModeKeyword));
  d.list_select(kModes, dim_graphic_mode_item(e));
  show_turns(d, e);
  wnd_center_on_desktop(d.handle());
}

void take_box(plat::TmplDialog& d, DIM_GRAPHIC_EDIT& e, int box) {
  // A box nobody typed in is not read back, so its stored value cannot shift through its text
  // form.
  if (!e.edited[box - kArrowSize]) return;
  const double before = value_of(e.dim, box);
  dim_graphic_take(&e, box, d.text(box).c_str());
  // Writes the stored value back, so refused input such as a letter is replaced by the last
  // accepted number.
  show_box(d, e, box);
  if (value_of(e.dim, box) != before) changed(d, e);
}

// An arrowhead chosen by picture for one end.
void pick_arrow(plat::TmplDialog& d, DIM_GRAPHIC_EDIT& e, int end) {
  // Starts as the present kind, which the picker receives as its initial choice.
  int chosen = e.dim.d.arrow_kind[end];
  if (!draft_code_seams.item_pick || !draft_code_seams.item_pick(d.handle(), kArrowList, chosen, &chosen)) return;
  // The kind is stored in one byte, so values outside 0 to 255 are refused before the cast.
  if (chosen < 0 || chosen > 255) return;
  e.dim.d.arrow_kind[end] = static_cast<std::uint8_t>(chosen);
  // Choosing an arrowhead by hand ends automatic arrows. show_turns must follow, as the new kind
  // may not be able to turn.
  e.dim.d.flags = static_cast<std::uint16_t>(e.dim.d.flags & ~DIM_FLAG_AUTO_ARROWS);
  show_turns(d, e);
  changed(d, e);
}

void command(plat::TmplDialog& d, DIM_GRAPHIC_EDIT& e, int id, unsigned code) {
  switch (id) {
    // Enter moves to the next control; the dialog is accepted by kOk instead.
    case plat::IDOK: d.focus_next(false); return;
    case plat::IDCANCEL:
      if (!e.modified) {
        d.end(0);
        return;
      }
      switch (zwarn_ask_default(d.handle())) {
        // Answer 0 accepts through the normal OK path, which also reads the boxes; 1 discards, and
        // anything else keeps the dialog open.
        case 0: d.post(plat::WM_COMMAND, kOk, 0); break;
        case 1: d.end(0); break;
        default: break;
      }
      return;
    case kCancelButton: d.end(0); return;
    case kOk:
    case kText:
      // The box being typed in may not have lost the focus yet, so all four are taken before
      // closing.
      for (int box = kArrowSize; box <= kGap; ++box) take_box(d, e, box);
      // Both buttons end the dialog with 1; this flag tells the caller's loop that the text dialog
      // was asked for.
      e.text_request = id == kText;
      d.end(1);
      return;
    case kHelp: help_show_topic(kHelpTopic); return;
    case kAutoArrows: {
      const bool on = d.check(kAutoArrows) != 0;
      e.dim.d.flags = static_cast<std::uint16_t>(on ? e.dim.d.flags | DIM_FLAG_AUTO_ARROWS
                                                    : e.dim.d.flags & ~DIM_FLAG_AUTO_ARROWS);
      changed(d, e);
      return;
    }
    case kTurn1:
    case kTurn2: {
      const std::uint16_t bit = id == kTurn1 ? DIM_FLAG_OUT1 : DIM_FLAG_OUT2;
      // Turning an arrow by hand also drops automatic arrows, in the record here and in the check
      // box below.
      std::uint16_t f = static_cast<std::uint16_t>(e.dim.d.flags & ~DIM_FLAG_AUTO_ARROWS);
      e.dim.d.flags = static_cast<std::uint16_t>(d.check(id) ? f | bit : f & ~bit);
      d.set_check(kAutoArrows, 0);
      changed(d, e);
      return;
    }
    case kPick1:
    case kPick2: pick_arrow(d, e, id == kPick1 ? 0 : 1); return;
    case kModes:
      if (code == plat::CBN_SELCHANGE || code == kSelEndOk || code == kSelEndCancel) {
        const int item = d.list_selection(kModes);
        // One choice may arrive under several notification codes; a repeat finds the item already
        // current and stops here.
        if (item < 0 || item == dim_graphic_mode_item(e)) return;
        dim_graphic_choose_mode(&e, item);
        changed(d, e);
      }
      return;
    default:
      if (id >= kLine1 && id <= kLine3) {
        const std::uint16_t bit = kLineBits[id - kLine1];
        // Ticking shows the line and so clears its bit; unticking sets it.
        e.dim.d.flags = static_cast<std::uint16_t>(d.check(id) ? e.dim.d.flags & ~bit : e.dim.d.flags | bit);
        changed(d, e);
      }
      return;
  }
}

std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                   void* context) {
  DIM_GRAPHIC_EDIT& e = *static_cast<DIM_GRAPHIC_EDIT*>(context);
  switch (message) {
    case plat::WM_INITDIALOG: init(d, e); return 1;
    case plat::WM_PAINT:
      if (auto* s = reinterpret_cast<plat::Surface2D*>(lparam)) {
        paint_dimension(*s, d.rect(kSample), e.dim);
        paint_arrow(*s, d.rect(kArrow1), e.dim, 0);
        paint_arrow(*s, d.rect(kArrow2), e.dim, 1);
      }
      return 0;
    case plat::WM_CLOSE: d.post(plat::WM_COMMAND, plat::IDCANCEL, 0); return 1;
    case plat::WM_COMMAND: {
      const int id = static_cast<int>(plat::lo_word(wparam));
      const unsigned code = plat::hi_word(wparam);
      if (is_box(id)) {
        // Typing merely marks the box. Its value is taken on leaving it, so half-typed numbers do
        // not rebuild the dimension.
        if (code == plat::EN_CHANGE) e.edited[id - kArrowSize] = 1;
        else if (code == plat::EN_KILLFOCUS) take_box(d, e, id);
        return 1;
      }
      command(d, e, id, code);
      return 1;
    }
    default: return 0;
  }
}

}  // namespace dim_g_style

void dim_arrow_sample_paint(plat::Surface2D& s, const plat::UiRect& rect, int kind, int turned, int end) {
  const std::vector<std::uint8_t> def = dim_g_style::arrow_definition(kind);
  // Without a definition the plain sample background is all that is painted.
  if (def.empty()) {
    style_sample_paint(s, rect);
    return;
  }
  const D_POINT origin{0, 0, 0};
  dim_g_style::fit_and_draw(s, rect, [&](DraftSegmentFn fn, void* user) {
    // The second end is turned by half a circle, so its arrowhead points the other way and its
    // shaft runs to +15 instead of -15.
    draft_draw_arrowhead_sized(5, 0, 0, end ? 3.141592653589793 : 0, &origin, turned, def.data(),
                               static_cast<std::int32_t>(def.size()), fn, user);
    const D_POINT tail{end ? 15.0 : -15.0, 0, 0};
    // The shaft goes through the same callback, so it counts towards the measured extent as well.
    fn(&origin, &tail, user);
  });
}

std::string dim_graphic_number(double value) {
  char out[TEXT_NUMBER_SIZE];
  return text_format_number_trim(value, 0, 3, 1, 0, out);
}

// Checks and stores one typed value: 1 when it is accepted, even if unchanged, 0 when refused with
// the record left as it was. Text beyond 63 characters is cut before trimming.
int dim_graphic_take(DIM_GRAPHIC_EDIT* e, int box, const char* text) {
  if (!dim_g_style::is_box(box)) return 0;
  e->edited[box - dim_g_style::kArrowSize] = 0;
  char trimmed[64];
  std::snprintf(trimmed, sizeof trimmed, "%s", text ? text : "");
  text_trim(trimmed);
  double v = 0;
  // The text goes through the macro evaluator. Empty text, a failed evaluation and an infinite or
  // undefined result are refused.
  if (!trimmed[0] || !mac_eval_number(trimmed, &v, 1) || !std::isfinite(v)) return 0;
  // An arrow size must be at least 1, the other three at least 0: typing 0.5 is refused for the
  // size but accepted for a gap.
  if (v < (box == dim_g_style::kArrowSize ? 1.0 : 0.0)) return 0;
  if (dim_g_style::value_of(e->dim, box) != v) {
    dim_g_style::set_value_of(e->dim, box, v);
    e->modified = 1;
  }
  return 1;
}

int dim_graphic_mode_item(const DIM_GRAPHIC_EDIT& e) {
  // The automatic flag outranks the placement, which stays stored behind it. Otherwise placements
  // 0 to 2 map to items 1 to 3, and a higher one to item 4 if the extra entry exists.
  if (e.dim.d.flags & dim_g_style::kModeAuto) return 0;
  if (e.dim.d.placement <= 2) return e.dim.d.placement + 1;
  return e.extra_mode ? 4 : 0;
}

void dim_graphic_choose_mode(DIM_GRAPHIC_EDIT* e, int item) {
  if (item == 0) {
    // Automatic leaves the placement untouched.
    e->dim.d.flags = static_cast<std::uint16_t>(e->dim.d.flags | dim_g_style::kModeAuto);
    return;
  }
  e->dim.d.flags = static_cast<std::uint16_t>(e->dim.d.flags & ~dim_g_style::kModeAuto);
  // The inverse of dim_graphic_mode_item: item 2 stores placement 1.
  if (item >= 1 && item <= 3) e->dim.d.placement = static_cast<std::uint8_t>(item - 1);
  else if (item == 4 && e->extra_mode) e->dim.d.placement = e->extra_mode;
  e->mode_changed = 1;
}

int dim_graphic_style_dialog(DIM_REC* dim) {
  DIM_GRAPHIC_EDIT e;
  // Edits go to a copy; *dim is written once, after the dialog was accepted.
  e.dim = *dim;
  // A placement of 3 to 5 is remembered as the extra list entry, so the user can return to it
  // after trying another mode.
  if (e.dim.d.placement >= 3 && e.dim.d.placement <= 5) e.extra_mode = e.dim.d.placement;
  for (;;) {
    const int r = dlg_run_template(dim_g_style::kTemplate, plat::ui().main_window(), &dim_g_style::proc, &e, 1);
    // Covers cancelling and a dialog that could not run: 2 is returned and *dim stays as it was.
    if (r != 1) return 2;
    if (!e.text_request) break;
    // Cleared before the next round; otherwise a plain OK there would open the text dialog again.
    e.text_request = 0;
    // If no text dialog is connected, or it returns something other than 3, the style dialog opens
    // again without a rebuild.
    if (dim_style_dialog_seams.text_dialog &&
        dim_style_dialog_seams.text_dialog(e.dim.kind, dim_measured_value(&e.dim), &e.dim.style) == 3) {
      e.modified = 1;
      dim_g_style::rebuild(e);
    }
  }
  *dim = e.dim;
  return 3;
}
