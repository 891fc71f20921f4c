/*
 * Edits a hatch style in a modal dialog and draws a live sample of it. hatch_style_dialog copies
 * the caller's values into a HATCH_STYLE_EDIT, points g_edit at it and runs the template; proc and
 * its helpers change that record alone. The caller's values are written only after a confirmed
 * end. Asking for the picture picker also ends the dialog, and the loop then opens it again with
 * the same record, so earlier edits survive. Typed numbers go through hatch_style_take, which
 * keeps both spacings and the scale in proportion.
 */
#include "ui/styles/hatch_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/msg/txt.h"
#include "core/text/numbers/numtext.h"
#include "core/text/textutil.h"
#include "frame/help.h"
#include "geom/kernel/vec.h"
#include "macro/eval.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/messages.h"
#include "render/palette/palette.h"
#include "scene/drafting/draft_info.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/dialogs/wndplace.h"
#include "ui/dialogs/zwarn.h"
#include "ui/styles/hatch_pattern.h"

HATCH_DIALOG_SEAMS hatch_dialog_seams;

namespace {

constexpr const char* kTemplate = "Hatch_G_Style";
constexpr int kAngle = 1001, kMinSpacing = 1002, kMaxSpacing = 1003, kScale = 1004;
constexpr int kOk = 1202, kCancelButton = 1203, kHelp = 1100, kPictures = 1201, kScaleFlag = 1220, kPatterns = 1450;
constexpr int kSample = 1400;
// A combo box's list closed with a choice, and without one.
constexpr unsigned kSelEndOk = 9, kSelEndCancel = 10;
constexpr int kHelpTopic = 12025, kTooDense = 13350;
constexpr int kHatchList = 5;
constexpr double kSampleSize = 70, kSampleMargin = 0.2;
constexpr double kToDegrees = 57.29577951308232, kToRadians = 0.017453292519943295;
constexpr std::uint32_t kSampleBackground = 0x00FFFFFF;

// The record of the running dialog.
HATCH_STYLE_EDIT* g_edit = nullptr;

// The limit for a spacing with the scale already applied. It governs typed values, patterns chosen
// from the list and the sample; hatch_style_dialog checks against 0 instead, so a denser style can
// still be opened and corrected here.
double smallest_allowed() { return 10 * geo_tolerance; }

int pattern_count() {
  const DRAFT_INFO* info = drafting_state.draft_info;
  return info ? info->lists[DRAFT_LIST_HATCHES].count : 0;
}

// The three proportional boxes, none of them typed into since.
void show_values(plat::TmplDialog& d, HATCH_STYLE_EDIT& e) {
  // Starts at entry 1 because entry 0 belongs to the angle: an angle typed but not yet taken stays
  // pending while the other three are rewritten.
  std::fill(std::begin(e.edited) + 1, std::end(e.edited), 0);
  d.set_text(kMinSpacing, hatch_style_number(e.min_spacing).c_str());
  d.set_text(kMaxSpacing, hatch_style_number(e.max_spacing).c_str());
  d.set_text(kScale, hatch_style_number(e.scale).c_str());
}

void take_box(plat::TmplDialog& d, HATCH_STYLE_EDIT& e, int box) {
  // An untouched box is not read back, because its text is rounded: a scale of 0.12345 shows as
  // 0.123 and would lose its last digits. After a typed value the record is shown again even when
  // it was refused, which brings the old number back.
  if (!e.edited[box - kAngle]) return;
  const std::string text = d.text(box);
  hatch_style_take(&e, box, text.c_str());
  e.edited[box - kAngle] = 0;
  if (box == kAngle) d.set_text(kAngle, hatch_style_number(e.angle).c_str());
  else show_values(d, e);
  d.invalidate();
}

void init(plat::TmplDialog& d, HATCH_STYLE_EDIT& e) {
  d.set_text(kAngle, hatch_style_number(e.angle).c_str());
  show_values(d, e);
  d.set_check(kScaleFlag, e.scale_flag ? 1 : 0);
  d.list_reset(kPatterns);
  const int count = pattern_count();
  std::vector<std::uint8_t> p;
  for (int i = 0; i < count; ++i) {
    hatch_pattern_default(i, &p);
    d.list_add(kPatterns, hatch_pattern_name(p).c_str());
  }
  if (count == 0) {
    d.list_add(kPatterns, hatch_pattern_name(hatch_pattern_default_block()).c_str());
    d.enable(kPatterns, false);
    d.enable(kPictures, false);
  }
  // With no patterns the list still has the default's one row, so the limit is at least 1 and
  // index 0 stays valid.
  if (e.index >= std::max(count, 1)) e.index = 0;
  d.list_select(kPatterns, e.index);
  wnd_center_on_desktop(d.handle());
}

void pattern_chosen(plat::TmplDialog& d, HATCH_STYLE_EDIT& e) {
  e.list_changed = 1;
  const int chosen = d.list_selection(kPatterns);
  std::vector<std::uint8_t> p;
  double lo = 0, hi = 0;
  // hatch_pattern_default answers 0 when it falls back to the default pattern, so a different
  // answer means that the chosen entry could not be read. An unreadable or too dense choice leaves
  // the record's pattern as it was, and the list is set back to it.
  if (chosen >= 0 && chosen == hatch_pattern_default(chosen, &p) &&
      hatch_pattern_extent(p, smallest_allowed(), e.scale, &lo, &hi)) {
    e.index = static_cast<std::uint16_t>(chosen);
    e.pattern = p;
    e.min_spacing = lo * e.scale;
    e.max_spacing = hi * e.scale;
    show_values(d, e);
  } else {
    d.list_select(kPatterns, e.index);
  }
  e.modified = 1;
  d.invalidate();
}

std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam, void*) {
  // g_edit must be set before the dialog runs, since every message, the first included, reads the
  // record through it.
  HATCH_STYLE_EDIT& e = *g_edit;
  switch (message) {
    case plat::WM_INITDIALOG: init(d, e); return 1;
    case plat::WM_PAINT:
      if (auto* s = reinterpret_cast<plat::Surface2D*>(lparam)) {
        const plat::UiRect r = d.rect(kSample);
        style_sample_paint(*s, r);
        hatch_sample_paint(*s, r, e.pattern, e.angle, e.scale);
      }
      return 0;
    case plat::WM_CLOSE: d.post(plat::WM_COMMAND, plat::IDCANCEL, 0); return 1;
    case plat::WM_COMMAND: {
      const int id = static_cast<int>(plat::lo_word(wparam));
      const unsigned code = plat::hi_word(wparam);
      switch (id) {
        case plat::IDOK: d.focus_next(false); return 1;
        case plat::IDCANCEL:
          if (!e.modified) {
            d.end(0);
            return 1;
          }
          // Answer 0 goes through the OK button's command, so boxes still being typed in are taken
          // as well. Answer 1 drops the changes, and any other answer leaves the dialog open.
          switch (zwarn_ask_default(d.handle())) {
            case 0: d.post(plat::WM_COMMAND, kOk, 0); break;
            case 1: d.end(0); break;
            default: break;
          }
          return 1;
        case kCancelButton: d.end(0); return 1;
        // Both buttons end with 1, and picture_request tells them apart. The boxes are taken in
        // order of their ids; once a spacing or the scale is taken, the other two are rewritten
        // from the new ratio, so of several pending ones the first decides.
        case kOk:
        case kPictures:
          // A value typed and not yet left counts, as the user sees it.
          for (int box = kAngle; box <= kScale; ++box) take_box(d, e, box);
          if (id == kPictures) e.picture_request = 1;
          d.end(1);
          return 1;
        case kHelp: help_show_topic(kHelpTopic); return 1;
        case kAngle:
        case kMinSpacing:
        case kMaxSpacing:
        case kScale:
          if (code == plat::EN_CHANGE) e.edited[id - kAngle] = 1;
          else if (code == plat::EN_KILLFOCUS) take_box(d, e, id);
          return 1;
        case kScaleFlag:
          e.scale_flag = d.check(kScaleFlag) ? 1 : 0;
          e.modified = 1;
          return 1;
        case kPatterns:
          // Selection change, selection ended with OK or with cancel.
          if (code == plat::CBN_SELCHANGE || code == kSelEndOk || code == kSelEndCancel) pattern_chosen(d, e);
          return 1;
        default: return 0;
      }
    }
    default: return 0;
  }
}

}  // namespace

std::string hatch_style_number(double value) {
  char out[TEXT_NUMBER_SIZE];
  return text_skip_blanks(text_format_number_trim(value, TEXT_NUMBER_WIDTH, 3, 1, 0, out));
}

int hatch_style_take(HATCH_STYLE_EDIT* e, int box, const char* text) {
  char trimmed[256];
  std::snprintf(trimmed, sizeof trimmed, "%s", text ? text : "");
  text_trim(trimmed);
  double v = 0;
  // An infinite or NaN result is refused here, since the ratio below would carry it into all three
  // values.
  if (!trimmed[0] || !mac_eval_number(trimmed, &v, 1) || !std::isfinite(v)) return 0;
  e->modified = 1;
  if (box == kAngle) {
    e->angle = v;
    return 1;
  }
  double old = 0;
  bool accepted = false;
  switch (box) {
    case kMinSpacing:
      old = e->min_spacing;
      accepted = v >= smallest_allowed();
      break;
    case kMaxSpacing:
      old = e->max_spacing;
      // The quotient is the smallest spacing that would result. With spacings 2 and 6, typing 3
      // for the largest gives 3 * 2 / 6 = 1, and that is what must reach the limit. Testing old
      // first avoids a division by zero.
      accepted = old > 0 && v * e->min_spacing / old >= smallest_allowed();
      break;
    case kScale:
      old = e->scale;
      accepted = old > 0 && v * e->min_spacing / old >= smallest_allowed();
      break;
    default: return 0;
  }
  if (!accepted || !(old > 0)) return 0;
  // Continuing with spacings 2 and 6 at scale 1: a largest spacing of 3 gives ratio 0.5, so the
  // record becomes 1, 3 and 0.5. One shared ratio keeps each spacing equal to the pattern's own
  // spacing times the scale.
  const double ratio = v / old;
  e->min_spacing *= ratio;
  e->max_spacing *= ratio;
  e->scale *= ratio;
  return 1;
}

void style_sample_paint(plat::Surface2D& surface, const plat::UiRect& rect) {
  surface.fill_rect({rect.left + 2, rect.top + 2, rect.right - 2, rect.bottom - 2}, kSampleBackground);
}

namespace {

struct SAMPLE_MAP {
  plat::Surface2D* surface;
  plat::UiRect area;
  std::uint32_t colour;
};

// Maps the 70 by 70 world onto the area with y turned upwards. In an area 140 pixels square, the
// point (35, 0) lands 70 pixels from the left on the bottom edge.
int sample_segment(const D_POINT* p, const D_POINT* q, void* user) {
  const auto* m = static_cast<SAMPLE_MAP*>(user);
  const double w = m->area.right - m->area.left, h = m->area.bottom - m->area.top;
  const auto sx = [&](double x) { return m->area.left + static_cast<int>(std::lround(x / kSampleSize * w)); };
  const auto sy = [&](double y) { return m->area.bottom - static_cast<int>(std::lround(y / kSampleSize * h)); };
  m->surface->draw_line(sx(p->x), sy(p->y), sx(q->x), sy(q->y), m->colour, 1);
  return 1;
}

}  // namespace

int hatch_sample_paint(plat::Surface2D& surface, const plat::UiRect& rect, const std::vector<std::uint8_t>& pattern,
                       double angle, double scale) {
  const plat::UiRect area{rect.left + 2, rect.top + 2, rect.right - 2, rect.bottom - 2};
  SAMPLE_MAP map{&surface, area, pal_rgb_of_index(0)};
  // The scale matters for this check only; the fill below runs at scale 1, so changing the scale
  // does not change the lines drawn. The fill can still fail by exceeding its segment limit, and
  // then the message goes over the lines already there.
  bool whole = hatch_pattern_extent(pattern, smallest_allowed(), scale, nullptr, nullptr) != 0;
  if (whole) {
    const D_POINT a{kSampleMargin, kSampleMargin, 0}, b{kSampleSize - kSampleMargin, kSampleSize - kSampleMargin, 0};
    surface.set_clip(&area);
    whole = hatch_fill_rect(&a, &b, pattern, angle, 1, &sample_segment, &map) != 0;
    surface.set_clip(nullptr);
  }
  if (!whole) {
    const std::string text = txt_load(kTooDense);
    surface.draw_text_centred(area, text.c_str(), static_cast<int>(text.size()), pal_rgb_of_index(0));
  }
  return whole ? 1 : 0;
}

int hatch_style_dialog(double* angle, double* scale, std::uint16_t* index, std::uint8_t* scale_flag) {
  HATCH_STYLE_EDIT e;
  e.angle = *angle * kToDegrees;
  e.scale = *scale;
  e.index = *index;
  e.scale_flag = *scale_flag;
  for (;;) {
    // An index that cannot be read becomes 0 along with the default pattern, so index and pattern
    // agree each time the dialog opens.
    e.index = hatch_pattern_default(e.index, &e.pattern);
    double lo = 0, hi = 0;
    if (!hatch_pattern_extent(e.pattern, 0, e.scale, &lo, &hi)) return 0;
    e.min_spacing = lo * e.scale;
    e.max_spacing = hi * e.scale;
    // The previous pointer is put back afterwards, so a dialog started while another one is
    // running does not leave the outer one without its record.
    HATCH_STYLE_EDIT* const outer = g_edit;
    g_edit = &e;
    const int r = dlg_run_template(kTemplate, plat::ui().main_window(), &proc, nullptr, 1);
    g_edit = outer;
    // Leaves with the caller's four values untouched, also when earlier rounds through the picture
    // picker had changed the record.
    if (r != 1) return 2;
    if (!e.picture_request) break;
    e.picture_request = 0;
    int chosen = 0;
    if (!hatch_dialog_seams.picture_pick || !hatch_dialog_seams.picture_pick(kHatchList, e.index, &chosen)) continue;
    // A pattern the dialog could not show at the scale leaves the one it had.
    std::vector<std::uint8_t> p;
    // The range test comes first because the index is kept in 16 bits: 65536 would otherwise turn
    // into 0. A refused choice just reopens the dialog with the old index.
    if (chosen >= 0 && chosen <= 0xFFFF && hatch_pattern_default(chosen, &p) == chosen &&
        hatch_pattern_extent(p, 0, e.scale, nullptr, nullptr))
      e.index = static_cast<std::uint16_t>(chosen);
  }
  *angle = e.angle * kToRadians;
  *scale = e.scale;
  *index = e.index;
  *scale_flag = e.scale_flag;
  return 3;
}
