#include "settings/options/opts_crd_pages.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <numbers>

#include "geom/kernel/vec.h"
#include "core/msg/txt.h"
#include "core/settings/switches.h"
#include "input/numtext.h"
#include "input/osnap_seams.h"
#include "input/snap/osnap.h"
#include "core/settings/opt.h"
#include "input/point_state.h"
#include "macro/macro_state.h"

namespace {

constexpr int kRelative = 431, kPolar = 432, kOrtho = 433, kSnapOn = 434, kGridOn = 435, kUnbounded = 436;
constexpr int kSnapMode = 231, kUnboundedSwitch = 17048, kCoordSystem = 232;
// The coordinate systems points are typed in, as the list shows them: world,
// UCS, view, the view's own; each by its keyword's name.
constexpr std::int32_t kCoordModes[4] = {3, 2, 1, 0};
constexpr int kCoordNames[4] = {17100, 17101, 17119, 17100};
constexpr int kGridStep = 234, kSnapStep = 235, kAngleStep = 236;
constexpr double kGridSteps[] = {0.1, 0.5, 1, 5, 10, 50, 100, 500, 1000};
constexpr double kSnapSteps[] = {0, 0.1, 0.5, 1, 5, 10};
constexpr double kDegrees = 180 / std::numbers::pi;

// A switch kept as the prompt's working value and its default.
void store_switch(COptsPage& page, int control, std::int32_t INP_POINT_STATE::*working,
                  std::int32_t INP_POINT_STATE::*remembered) {
  const std::int32_t on = page.window()->check(control) == 1 ? 1 : 0;
  if (inp_point_state.*remembered == on && inp_point_state.*working == on) return;
  inp_point_state.*working = on;
  inp_point_state.*remembered = on;
  page.mark_changed();
}

// The step's text as a number from 0 up (below `limit` when one is given).
bool read_step(COptsPage& page, int id, double limit, double* value) {
  std::string message;
  return opts_eval_edit(page.window()->text(id), value, &message) && *value >= 0 && (limit <= 0 || *value < limit);
}

}  // namespace

void opts_fill_step_combo(plat::TmplDialog& w, int id, const double* list, int count, double current,
                          double tolerance) {
  w.list_reset(id);
  int chosen = -1;
  char text[64];
  for (int i = 0; i < count; ++i) {
    w.list_add(id, num_text_auto(list[i], text));
    if (std::fabs(list[i] - current) < tolerance) chosen = i;
  }
  if (chosen < 0) chosen = w.list_add(id, num_text_auto(current, text));
  w.list_select(id, chosen);
}

bool COptsCrdPage::OnInitDialog() {
  plat::TmplDialog& w = *window();
  const INP_POINT_STATE& s = inp_point_state;
  const SNAP_GRID& g = macro_state.snap_grid;
  w.set_check(kRelative, s.relative_default ? 1 : 0);
  w.set_check(kPolar, s.polar_default ? 1 : 0);
  w.set_check(kOrtho, s.ortho_default ? 1 : 0);
  w.set_check(kSnapOn, g.snap_on ? 1 : 0);
  w.set_check(kGridOn, g.grid_on ? 1 : 0);
  const std::int32_t* unbounded = switch_flag(kUnboundedSwitch);
  w.set_check(kUnbounded, unbounded && *unbounded ? 1 : 0);
  w.list_reset(kSnapMode);
  w.list_reset(kCoordSystem);
  for (int i = 0; i < 4; ++i) {
    w.list_add(kCoordSystem, txt_load(kCoordNames[i]));
    if (kCoordModes[i] == s.coord_mode_default) w.list_select(kCoordSystem, i);
  }
  snap_mode_list();  // the table loads on its first use
  for (int i = 0, n = snap_mode_count(); i < n; ++i) {
    char name[128] = "";
    snap_mode_name(i, name, sizeof name);
    w.list_add(kSnapMode, name);
  }
  w.list_select(kSnapMode, snap_mode_index(macro_state.osnap_default_mode));
  opts_fill_step_combo(w, kGridStep, kGridSteps, 9, g.grid_step, geo_tolerance);
  opts_fill_step_combo(w, kSnapStep, kSnapSteps, 6, g.snap_step[0], geo_tolerance);
  opts_fill_step_combo(w, kAngleStep, kSnapSteps, 6, g.snap_step[1] * kDegrees, geo_angle_tolerance);
  return true;
}

bool COptsCrdPage::ApplyPage() {
  if (!was_shown()) return true;
  store_switch(*this, kRelative, &INP_POINT_STATE::relative, &INP_POINT_STATE::relative_default);
  store_switch(*this, kPolar, &INP_POINT_STATE::polar, &INP_POINT_STATE::polar_default);
  store_switch(*this, kOrtho, &INP_POINT_STATE::ortho, &INP_POINT_STATE::ortho_default);
  SNAP_GRID& g = macro_state.snap_grid;
  store_flag(kSnapOn, g.snap_on);
  store_flag(kGridOn, g.grid_on);
  if (std::int32_t* unbounded = switch_flag(kUnboundedSwitch)) store_flag(kUnbounded, *unbounded);
  if (const int cs = window()->list_selection(kCoordSystem); cs >= 0 && cs < 4) {
    // The value and its working copy together.
    const std::int32_t mode = kCoordModes[cs];
    if (mode != inp_point_state.coord_mode_default || mode != inp_point_state.coord_mode)
      inp_point_state.coord_mode_default = inp_point_state.coord_mode = mode, mark_changed();
  }
  if (const int mode = window()->list_selection(kSnapMode); mode >= 0) {
    const std::int32_t id = snap_mode_id(mode);
    if (id != macro_state.osnap_default_mode) macro_state.osnap_default_mode = id, mark_changed();
  }
  // The steps change what the status shows nowhere: they leave the page unmarked.
  double v = 0;
  if (read_step(*this, kGridStep, 0, &v)) g.grid_step = v;
  if (read_step(*this, kSnapStep, 0, &v)) g.snap_step[0] = v;
  if (read_step(*this, kAngleStep, 360, &v)) g.snap_step[1] = v / kDegrees;
  return true;
}

// ---------------------------------------------------------------- object snap

namespace {
constexpr int kModes = 401, kAllOn = 202, kAllOff = 203, kMarker = 431, kMarkerLabel = 432;
constexpr int kSize = 101, kSizeSpin = 331, kColour = 201;

std::int16_t marker_size_of(double v) { return std::int16_t(std::clamp(std::trunc(v), 3.0, 20.0)); }
}  // namespace

void COptsAutoSnapPage::show_colour() {
  window()->set_text(kColour, std::to_string(reg_settings.reg_osnap_marker_colour).c_str());
  window()->invalidate();
}

bool COptsAutoSnapPage::OnInitDialog() {
  plat::TmplDialog& w = *window();
  kept_marker_ = reg_settings.reg_osnap_show_marker;
  kept_colour_ = reg_settings.reg_osnap_marker_colour;
  kept_size_ = reg_settings.reg_osnap_marker_size;
  w.set_check(kMarker, kept_marker_ ? 1 : 0);
  w.set_check(kMarkerLabel, reg_settings.reg_osnap_show_caption ? 1 : 0);
  show_colour();
  w.set_range(kSizeSpin, 0, 20);
  w.set_pos(kSizeSpin, kept_size_);
  w.set_text(kSize, std::to_string(kept_size_).c_str());
  snap_mode_list();  // the table loads on its first use
  w.list_reset(kModes);
  for (int i = 0; i < osnap_state.count; ++i) {
    const OSNAP_MODE& m = osnap_state.modes[i];
    w.list_add(kModes, txt_load(m.name_text));
    w.list_set_checked(kModes, i, !m.off);
  }
  return true;
}

std::intptr_t COptsAutoSnapPage::OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
  plat::TmplDialog& w = *window();
  if ((message == plat::WM_VSCROLL || message == plat::WM_HSCROLL) && lparam == kSizeSpin) {
    reg_settings.reg_osnap_marker_size = marker_size_of(w.pos(kSizeSpin));
    w.set_text(kSize, std::to_string(reg_settings.reg_osnap_marker_size).c_str());
    return 1;
  }
  if (message != plat::WM_COMMAND) return 0;
  const int id = int(plat::lo_word(wparam)), code = int(plat::hi_word(wparam));
  if (id == kSize && code == plat::EN_KILLFOCUS) {
    double v = 0;
    std::string message_text;
    // Unreadable: the size in use is put back; else brought into 3..20 at once.
    if (opts_eval_edit(w.text(kSize), &v, &message_text)) reg_settings.reg_osnap_marker_size = marker_size_of(v);
    w.set_text(kSize, std::to_string(reg_settings.reg_osnap_marker_size).c_str());
    w.set_pos(kSizeSpin, reg_settings.reg_osnap_marker_size);
    return 1;
  }
  if (code != plat::BN_CLICKED) return 0;
  if (id == kAllOn || id == kAllOff) {
    for (int i = 0; i < w.list_count(kModes); ++i) w.list_set_checked(kModes, i, id == kAllOn);
  } else if (id == kMarker) {
    reg_settings.reg_osnap_show_marker = w.check(kMarker) == 1 ? 1 : 0;
  } else if (id == kColour) {
    int index = reg_settings.reg_osnap_marker_colour;
    if (opts_pick_colour_index(&index) && index >= 0 && index <= 255) {
      reg_settings.reg_osnap_marker_colour = std::uint8_t(index);
      show_colour();
    }
  } else {
    return 0;
  }
  return 1;
}

bool COptsAutoSnapPage::ApplyPage() {
  applied_ = true;
  if (!was_shown()) return true;
  plat::TmplDialog& w = *window();
  mark_changed();
  for (int i = 0; i < osnap_state.count && i < w.list_count(kModes); ++i)
    osnap_state.modes[i].off = w.list_checked(kModes, i) ? 0 : 1;
  osnap_store();
  store_flag(kMarker, reg_settings.reg_osnap_show_marker);
  store_flag(kMarkerLabel, reg_settings.reg_osnap_show_caption);
  double v = 0;
  std::string message;
  if (opts_eval_edit(w.text(kSize), &v, &message) && v == std::trunc(v))
    reg_settings.reg_osnap_marker_size = marker_size_of(v);
  return true;
}

void COptsAutoSnapPage::OnPageClose() {
  if (applied_) return;
  // Cancelled: the marker as it was.
  reg_settings.reg_osnap_show_marker = kept_marker_;
  reg_settings.reg_osnap_marker_colour = kept_colour_;
  reg_settings.reg_osnap_marker_size = kept_size_;
}
