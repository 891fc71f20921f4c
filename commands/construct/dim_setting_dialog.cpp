// "Dim_Setting": the fields 1001..1008 (view scale pair, general scale pair,
// outer and inner extension, arrow length and extension), the text placement
// (combo 1450), the whole dimension line (1220), the display switch (1221),
// the default arrow style's sample (1400) chosen by picture (1209), the scale
// from a frame (1204) and the text style (1201).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "commands/construct/dim_settings.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/numbers/numtext.h"
#include "frame/commands/cmdreg.h"
#include "frame/help.h"
#include "geom/kernel/mat4.h"
#include "geom/kernel/vec.h"
#include "input/anchors.h"
#include "input/point_state.h"
#include "macro/cmdloop.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/messages.h"
#include "render/views/view_coords.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/drafting.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/dialogs/wndplace.h"
#include "ui/dialogs/zwarn.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/rubber_draw.h"
#include "ui/styles/dim_style_dialog.h"
#include "ui/styles/draft_codes.h"

namespace {

constexpr const char* kTemplate = "Dim_Setting";
constexpr int kFirstField = 1001, kLastField = 1008;
constexpr int kOk = 1202, kClose = 1203, kHelp = 1100, kTextStyle = 1201, kFrame = 1204, kPick = 1209;
constexpr int kWholeLine = 1220, kDisplay = 1221, kPlaces = 1450, kSample = 1400, kHelpTopic = 12024;
constexpr int kPlaceKeywords[4] = {17117, 17589, 17587, 17588};
constexpr int kArrowList = 2;
constexpr std::int32_t kExact = 17685, kRounded = 17686;
constexpr int kPromptFirst = 16284, kPromptSecond = 16285, kMsgNoExtent = 13146;

std::string shown(double v) {
  char out[TEXT_NUMBER_SIZE];
  return text_format_number_trim(v, 0, 3, 1, 0, out);
}

// The modified mark is cleared after the text is set, because setting an edit field's text can
// itself raise a change message that would look like typing.
void show_field(plat::TmplDialog& d, DIMSET_EDIT& e, int field) {
  d.set_text(field, shown(e.values[field - kFirstField]).c_str());
  e.modified[field - kFirstField] = 0;
}

// Gives the combo row for the current placement: row 0 is automatic, rows 1 to 3 are placements 0
// to 2. A stored placement above 2 falls back to row 1.
int place_item(const DIMSET_EDIT& e) {
  if (e.flags & DIM_FLAG_AUTO_TEXT) return 0;
  return e.placement <= 2 ? e.placement + 1 : 1;
}

// Runs again each time dim_setting_run reopens the dialog, so it shows the values kept in the edit
// record and not those in the drawing's settings.
void init(plat::TmplDialog& d, DIMSET_EDIT& e) {
  for (int f = kFirstField; f <= kLastField; ++f) show_field(d, e, f);
  d.list_reset(kPlaces);
  for (int id : kPlaceKeywords) d.list_add(kPlaces, keyword_text(id));
  d.list_select(kPlaces, place_item(e));
  d.set_check(kWholeLine, e.flags & DIM_FLAG_SPLIT ? 0 : 1);
  d.set_check(kDisplay, e.display_switch ? 1 : 0);
  wnd_center_on_desktop(d.handle());
}

// Commits a field the user has typed in and shows it again. If dim_field_commit refuses the text,
// the record still holds the old value, and that is what reappears.
void take_field(plat::TmplDialog& d, DIMSET_EDIT& e, int field) {
  if (!e.modified[field - kFirstField]) return;
  dim_field_commit(&e, field, d.text(field).c_str());
  show_field(d, e, field);
}

// Closes the dialog with 1 and leaves in request what dim_setting_run does next: 0 stores, 1
// measures a frame, 2 opens the text styles. The fields are taken first because the one being
// typed in may not have lost the focus yet.
void confirm(plat::TmplDialog& d, DIMSET_EDIT& e, int request) {
  for (int f = kFirstField; f <= kLastField; ++f) take_field(d, e, f);
  e.request = static_cast<std::uint8_t>(request);
  d.end(1);
}

void command(plat::TmplDialog& d, DIMSET_EDIT& e, int id, unsigned code) {
  switch (id) {
    // Enter moves on to the next field; it does not close the dialog.
    case plat::IDOK: d.focus_next(false); return;
    case plat::IDCANCEL:
      if (!e.changed) {
        d.end(0);
        return;
      }
      // Answer 0 keeps the edits as OK does, 1 drops them, and other answers leave the dialog
      // open.
      switch (zwarn_ask_default(d.handle())) {
        case 0: confirm(d, e, 0); break;
        case 1: d.end(0); break;
        default: break;
      }
      return;
    case kClose: d.end(0); return;
    case kOk: confirm(d, e, 0); return;
    case kFrame: confirm(d, e, 1); return;
    case kTextStyle: confirm(d, e, 2); return;
    case kHelp: help_show_topic(kHelpTopic); return;
    case kPick: {
      int chosen = e.arrow_style;
      if (!draft_code_seams.item_pick || !draft_code_seams.item_pick(d.handle(), kArrowList, chosen, &chosen)) return;
      // The style is kept in one byte, so a choice outside 0 to 255 is ignored, as is picking the
      // current style again.
      if (chosen < 0 || chosen > 255 || chosen == e.arrow_style) return;
      e.arrow_style = static_cast<std::uint8_t>(chosen);
      e.changed = 1;
      d.invalidate();
      return;
    }
    case kDisplay: e.display_switch = static_cast<std::uint8_t>(d.check(kDisplay) ? 1 : 0); return;
    case kWholeLine:
      e.flags = static_cast<std::uint16_t>(d.check(kWholeLine) ? e.flags & ~DIM_FLAG_SPLIT : e.flags | DIM_FLAG_SPLIT);
      e.changed = 1;
      return;
    case kPlaces: {
      if (code != plat::CBN_SELCHANGE) return;
      const int item = d.list_selection(kPlaces);
      // Choosing the row already shown is no change. Row 0 sets the automatic flag and leaves the
      // placement as it was; row 3, for example, clears the flag and stores placement 2.
      if (item < 0 || item > 3 || item == place_item(e)) return;
      if (item == 0) {
        e.flags = static_cast<std::uint16_t>(e.flags | DIM_FLAG_AUTO_TEXT);
      } else {
        e.flags = static_cast<std::uint16_t>(e.flags & ~DIM_FLAG_AUTO_TEXT);
        e.placement = static_cast<std::uint8_t>(item - 1);
      }
      e.changed = 1;
      return;
    }
    default: return;
  }
}

std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                   void* context) {
  DIMSET_EDIT& e = *static_cast<DIMSET_EDIT*>(context);
  switch (message) {
    case plat::WM_INITDIALOG: init(d, e); return 1;
    case plat::WM_PAINT:
      if (auto* s = reinterpret_cast<plat::Surface2D*>(lparam)) dim_arrow_sample_paint(*s, d.rect(kSample), e.arrow_style, 0, 0);
      return 0;
    // Closing the window goes the way of Cancel, so changed values bring up the same question.
    case plat::WM_CLOSE: d.post(plat::WM_COMMAND, plat::IDCANCEL, 0); return 1;
    case plat::WM_COMMAND: {
      const int id = static_cast<int>(plat::lo_word(wparam));
      const unsigned code = plat::hi_word(wparam);
      if (id >= kFirstField && id <= kLastField) {
        // Typing just marks the field; its text is evaluated when the focus leaves, so a
        // half-typed number is not judged.
        if (code == plat::EN_CHANGE) e.modified[id - kFirstField] = 1;
        else if (code == plat::EN_KILLFOCUS) take_field(d, e, id);
        return 1;
      }
      command(d, e, id, code);
      return 1;
    }
    default: return 0;
  }
}

}  // namespace

// Asks for two corners and derives the general scale from the frame between them. It answers 3
// with the scale written; another result means that the prompt ended early or the user broke off,
// and the scale is then untouched.
int dim_scale_from_frame(double* scale) {
  int r = inp_get_point(0, 1, nullptr, nullptr, txt_load(kPromptFirst), nullptr);
  if (r != 3) return r;
  const D_POINT first{inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
  static const std::int32_t kWords[] = {kExact, kRounded, IDLIST_END};
  int round = 0;
  for (;;) {
    // The frame follows the cursor from the first corner.
    view_slot_set(0, &first);
    anchors_state.inp_first_draw = 1;
    r = inp_point_prompt_loop(0x40, kWords, kWords, txt_load(kPromptSecond), nullptr, &rubber_cb_rect);
    if (r == REQ_KEYWORD) {
      // A keyword just switches between the exact and the rounded scale, and the second corner is
      // asked for again.
      round = inp_answer.chosen_id == kRounded;
      continue;
    }
    if (r != 3 && r != REQ_EMPTY) return r;
    // An empty answer takes the last point as the second corner. If that is the first corner
    // again, the extent is zero and the question is repeated after a message.
    const D_POINT second = r == REQ_EMPTY ? inp_point_state.last_point
                                          : D_POINT{inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
    // Measured in the working plane, not along the world axes.
    D_POINT a, b;
    mat4_xform_point(&view_coords_state.ucs_pair[0], &first, &a);
    mat4_xform_point(&view_coords_state.ucs_pair[0], &second, &b);
    const double dx = b.x - a.x, dy = b.y - a.y;
    if (scale_from_frame_extent(dx, dy, round, scale)) {
      // The sheet at that scale, lying as the frame does, is the frame's other corner.
      const bool across = std::fabs(dx) >= std::fabs(dy);
      const double w = (across ? 297 : 210) * *scale, h = (across ? 210 : 297) * *scale;
      const D_POINT corner_ucs{a.x + (dx < 0 ? -w : w), a.y + (dy < 0 ? -h : h), a.z};
      D_POINT corner;
      mat4_xform_point(&view_coords_state.ucs_pair[1], &corner_ucs, &corner);
      inp_set_last_point(&corner);
      return 3;
    }
    msg_show(kMsgNoExtent, nullptr, 0);
    if (cmd_check_break()) return 0;
  }
}

// Runs the dialog on one edit record, closing it while a frame is measured or the text styles are
// edited and then opening it again. The drawing's settings are written after the loop, so leaving
// with Cancel at a later opening also drops a scale measured earlier.
int dim_setting_run() {
  DIMSET_EDIT e;
  dimset_fill(&e);
  for (;;) {
    const int r = dlg_run_template(kTemplate, plat::ui().main_window(), &proc, &e, 1);
    if (r != 1) return 2;
    if (e.request == 1) {
      double g = 0;
      // A measurement broken off leaves the pair as it was. The scale must be above zero because
      // making the pair may divide by it.
      if (dim_scale_from_frame(&g) == 3 && g > 0) {
        dimset_pair_of_general_scale(g, &e.values[2], &e.values[3]);
        e.changed = 1;
      }
    } else if (e.request == 2) {
      if (dimset_seams.text_style_dialog) dimset_seams.text_style_dialog();
    } else {
      break;
    }
    // Cleared so that the next opening starts without a pending request.
    e.request = 0;
  }
  dimset_store(e);
  if (dimset_seams.display_switch_set) dimset_seams.display_switch_set(e.display_switch);
  if (e.display_switch && dimset_seams.redraw_all) dimset_seams.redraw_all();
  return 3;
}
