#include "settings/options/opts_crd_pages.h"

#include <cmath>
#include <numbers>

#include "geom/kernel/vec.h"
#include "core/msg/txt.h"
#include "core/settings/switches.h"
#include "input/numtext.h"
#include "input/osnap_seams.h"
#include "input/point_state.h"
#include "macro/macro_state.h"

namespace {

constexpr int kRelative = 431, kPolar = 432, kOrtho = 433, kSnapOn = 434, kGridOn = 435, kUnbounded = 436;
constexpr int kSnapMode = 231, kUnboundedSwitch = 17048, kListEnd = 0x7fff;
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
  for (const std::int32_t* id = snap_mode_list(); id && *id && *id != kListEnd; ++id) w.list_add(kSnapMode, txt_load(*id));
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
