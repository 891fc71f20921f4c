/*
 * Four pages that show stored display, approximation, camera and switch values in controls and
 * write them back in ApplyPage. OnInitDialog fills the controls; leaving an edit makes OnMessage
 * show or hide a tip but rejects nothing, so ApplyPage evaluates the text again and leaves a field
 * alone when its edit cannot be used. An edited number is written, and the page marked changed,
 * only when it differs from the stored one. The standard display page works on a local copy that
 * it hands back as a whole, while the other pages write straight into the shared settings.
 */
#include "settings/options/opts_scene_pages.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "core/app/app_state.h"
#include "core/text/typedval.h"
#include "furniture/elements/proto_options.h"
#include "geom/kernel/vec.h"
#include "geom/model/approx_settings.h"
#include "render/views/camera_settings.h"
#include "render/views/display_switches.h"
#include "settings/options/opts_exp_pages.h"

namespace {

constexpr double kDegrees = 180 / std::numbers::pi;

// Drops the evaluator's message: ApplyPage takes false as "keep the stored value", and the
// messages are shown by the focus handlers instead.
bool read_number(COptsPage& page, int id, double* value) {
  std::string message;
  return opts_eval_edit(page.window()->text(id), value, &message) != 0;
}

// T is deduced from the field and from the value, so both types must match exactly; this is why
// callers cast, as with std::uint8_t for the count. An equal value returns early and leaves the
// page unmarked.
template <typename T>
void store_value(COptsPage& page, T& field, T value) {
  if (field == value) return;
  field = value;
  page.mark_changed();
}

// A tip when the edit's number lies below `low` (unit type, low as the range's one end).
void tip_below(COptsPage& page, int id, double low, unsigned unit_type, double shown_low) {
  double v = 0;
  std::string message;
  // Text that cannot be evaluated shows the evaluator's message and skips the range test, as v
  // holds no usable number then.
  if (!opts_eval_edit(page.window()->text(id), &v, &message)) return page.ShowTip(id, message);
  if (v >= low) return page.HideTip(id);
  std::string tip;
  value_format_by_unit(tip, unit_type, shown_low, 0);
  page.ShowTip(id, tip);
}

}  // namespace

// ---------------------------------------------------------------- standard display

namespace {
constexpr int kSwitches[3] = {431, 432, 433};
constexpr int kSize = 101, kPercent = 102, kCount = 103, kScale = 104, kRedraw = 440;
constexpr int kFirstFlag = 434, kAllFlag = 439;
// Entry i belongs to box 434 + i. The boxes do not follow the order of the bits: box 435 stands
// for 0x10 and box 436 for 2.
constexpr std::uint8_t kFlagBits[6] = {1, 0x10, 2, 4, 8, 64};

// While box 439 is checked the five boxes before it are disabled but not unchecked, so ApplyPage
// still stores their bits beside 64.
void enable_flags(plat::TmplDialog& w) {
  const bool all = w.check(kAllFlag) == 1;
  for (int id = kFirstFlag; id < kAllFlag; ++id) w.enable(id, !all);
}
}  // namespace

bool COptsStDisplayPage::OnInitDialog() {
  plat::TmplDialog& w = *window();
  const STDISPLAY_VALUES s = stdisplay_values_get();
  for (int i = 0; i < 3; ++i) w.set_check(kSwitches[i], s.switches[i] ? 1 : 0);
  w.set_text(kSize, opts_number_text(s.size).c_str());
  w.set_text(kPercent, std::to_string(std::lround(s.fraction * 100)).c_str());
  w.set_text(kCount, std::to_string(s.count).c_str());
  w.set_text(kScale, opts_number_text(s.draft_scale_factor).c_str());
  for (int i = 0; i < 6; ++i) w.set_check(kFirstFlag + i, (s.flags & kFlagBits[i]) ? 1 : 0);
  w.set_check(kRedraw, s.redraw_switch ? 1 : 0);
  enable_flags(w);
  return true;
}

void COptsStDisplayPage::PageHide() {
  for (int id : {kSize, kPercent, kCount, kScale}) HideTip(id);
}

std::intptr_t COptsStDisplayPage::OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t) {
  if (message != plat::WM_COMMAND) return 0;
  const int id = int(plat::lo_word(wparam)), code = int(plat::hi_word(wparam));
  if (code == plat::EN_KILLFOCUS) {
    if (id == kSize || id == kScale) tip_below(*this, id, geo_tolerance, 6, geo_tolerance);
    else if (id == kPercent || id == kCount) opts_check_range(*this, id, 0, 0, 5);
    return 1;
  }
  if (id == kAllFlag && code == plat::BN_CLICKED) {
    enable_flags(*window());
    return 1;
  }
  return 0;
}

bool COptsStDisplayPage::ApplyPage() {
  if (!was_shown()) return true;
  plat::TmplDialog& w = *window();
  // The edits below go into this copy, which has no effect until stdisplay_values_set; an
  // unreadable edit leaves the current value in it.
  STDISPLAY_VALUES s = stdisplay_values_get();
  for (int i = 0; i < 3; ++i) store_flag(kSwitches[i], s.switches[i]);
  double v = 0;
  if (read_number(*this, kSize, &v)) store_value(*this, s.size, v);
  if (read_number(*this, kPercent, &v)) {
    // The fraction is replaced only when the whole percent differs from the one shown. A stored
    // 0.333 shows as 33, and reading 33 back keeps 0.333 instead of rounding it to 0.33. Typing
    // 40.8 is cut to 40 and stores 0.4.
    const long whole = std::lround(std::trunc(v));
    if (whole != std::lround(s.fraction * 100)) store_value(*this, s.fraction, whole / 100.0);
  }
  if (read_number(*this, kCount, &v)) store_value(*this, s.count, std::uint8_t(std::trunc(v)));
  if (read_number(*this, kScale, &v)) store_value(*this, s.draft_scale_factor, v);
  // Rebuilt from zero out of the six boxes, disabled ones included, so only bits listed in
  // kFlagBits can be set afterwards.
  std::uint8_t flags = 0;
  for (int i = 0; i < 6; ++i)
    if (w.check(kFirstFlag + i) == 1) flags |= kFlagBits[i];
  store_value(*this, s.flags, flags);
  store_flag(kRedraw, s.redraw_switch);
  stdisplay_values_set(s);
  // Checked, every view is drawn again on OK, even when it was checked before.
  if (s.redraw_switch) m_nFlags |= OPTS_FLAG_REDRAW | OPTS_FLAG_CHANGED;
  return true;
}

// ---------------------------------------------------------------- approximation

namespace {
constexpr int kBody = 101, kCircle = 102, kChord = 103, kAngle = 104, kLinesU = 105, kLinesV = 106;

// A whole count above 2, else false.
bool read_count(COptsPage& page, int id, std::int16_t* count) {
  // Accepts 3 up to 32767, the largest std::int16_t, so the cast cannot overflow; 2, 12.5 and
  // 40000 give false and leave *count untouched.
  double v = 0;
  if (!read_number(page, id, &v) || v != std::trunc(v) || v <= 2 || v > 32767) return false;
  *count = std::int16_t(v);
  return true;
}

void check_count(COptsPage& page, int id) {
  double v = 0;
  std::string message;
  if (!opts_eval_edit(page.window()->text(id), &v, &message)) return page.ShowTip(id, message);
  if (v == std::trunc(v) && v > 2) return page.HideTip(id);
  std::string tip;
  // The tip gives 3, the smallest count that read_count takes.
  value_format_by_unit(tip, 12, 3, 0);
  page.ShowTip(id, tip);
}
}  // namespace

bool COptsApproximationPage::OnInitDialog() {
  plat::TmplDialog& w = *window();
  const APPROX_SETTINGS& a = approx_settings;
  w.set_text(kBody, std::to_string(a.approx_body_segments).c_str());
  w.set_text(kCircle, std::to_string(a.approx_circle_segments).c_str());
  w.set_text(kChord, opts_number_text(a.approx_chord_deviation).c_str());
  // The step is stored in radians and shown in degrees: 0.5 appears as about 28.65.
  w.set_text(kAngle, opts_number_text(a.approx_angle_step * kDegrees).c_str());
  w.set_text(kLinesU, std::to_string(a.surf_lines_u).c_str());
  w.set_text(kLinesV, std::to_string(a.surf_lines_v).c_str());
  return true;
}

void COptsApproximationPage::PageHide() {
  // Relies on the six edit ids running from 101 to 106 without a gap, as does the range test in
  // OnMessage.
  for (int id = kBody; id <= kLinesV; ++id) HideTip(id);
}

std::intptr_t COptsApproximationPage::OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t) {
  if (message != plat::WM_COMMAND || plat::hi_word(wparam) != plat::EN_KILLFOCUS) return 0;
  const int id = int(plat::lo_word(wparam));
  if (id == kChord || id == kAngle) tip_below(*this, id, geo_tolerance, 12, geo_tolerance);
  else if (id >= kBody && id <= kLinesV) check_count(*this, id);
  else return 0;
  return 1;
}

bool COptsApproximationPage::ApplyPage() {
  if (!was_shown()) return true;
  APPROX_SETTINGS& a = approx_settings;
  std::int16_t n = 0;
  if (read_count(*this, kBody, &n)) store_value(*this, a.approx_body_segments, n);
  if (read_count(*this, kCircle, &n)) store_value(*this, a.approx_circle_segments, n);
  double v = 0;
  if (read_number(*this, kChord, &v) && v >= geo_tolerance) store_value(*this, a.approx_chord_deviation, v);
  // The edit holds degrees, but the field and this lower limit are in radians: 15 typed is
  // compared and stored as about 0.262.
  if (read_number(*this, kAngle, &v) && v / kDegrees >= geo_tolerance)
    store_value(*this, a.approx_angle_step, v / kDegrees);
  if (read_count(*this, kLinesU, &n)) store_value(*this, a.surf_lines_u, n);
  if (read_count(*this, kLinesV, &n)) store_value(*this, a.surf_lines_v, n);
  return true;
}

// ---------------------------------------------------------------- camera

namespace {
constexpr int kShown = 201, kCone = 202, kViewAngle = 101;
}  // namespace

bool COptsCameraPage::OnInitDialog() {
  plat::TmplDialog& w = *window();
  w.set_check(kShown, camera_settings.camera_shown ? 1 : 0);
  w.set_check(kCone, camera_settings.camera_cone_shown ? 1 : 0);
  // The setting keeps half the view angle in radians; the edit shows the whole angle in degrees.
  w.set_text(kViewAngle, opts_number_text(2 * camera_settings.camera_half_angle * kDegrees).c_str());
  return true;
}

std::intptr_t COptsCameraPage::OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t) {
  if (message != plat::WM_COMMAND || plat::hi_word(wparam) != plat::EN_KILLFOCUS ||
      plat::lo_word(wparam) != kViewAngle)
    return 0;
  opts_check_range(*this, kViewAngle, 10, 120);
  return 1;
}

bool COptsCameraPage::ApplyPage() {
  if (!was_shown()) return true;
  store_flag(kShown, camera_settings.camera_shown);
  store_flag(kCone, camera_settings.camera_cone_shown);
  double v = 0;
  if (read_number(*this, kViewAngle, &v)) {
    // Typing 50 gives a half angle of 25 degrees, about 0.436 radians. A number out of range is
    // not refused here but stored as the nearer limit.
    const double half = std::clamp(v / 2 / kDegrees, CAMERA_HALF_ANGLE_MIN, CAMERA_HALF_ANGLE_MAX);
    // The trip through text and degrees can shift the last digits, so a difference within
    // geo_tolerance does not count as a change.
    if (std::fabs(half - camera_settings.camera_half_angle) > geo_tolerance) {
      camera_settings.camera_half_angle = half;
      mark_changed();
    }
  }
  return true;
}

// ---------------------------------------------------------------- further switches

namespace {
struct TrickBox {
  int control;
  std::int32_t* variable;
};
// Filling and storing both walk this table, so a box and its variable are paired in one place; the
// loops' count of 3 has to follow its length.
TrickBox trick_boxes(int i) {
  const TrickBox boxes[3] = {{448, &proto_update_after_insert},
                             {443, &proto_write_all_params},
                             {450, &app_state.dbf_dos_code_page}};
  return boxes[i];
}
}  // namespace

bool COptsTrickPage::OnInitDialog() {
  for (int i = 0; i < 3; ++i) window()->set_check(trick_boxes(i).control, *trick_boxes(i).variable ? 1 : 0);
  return true;
}

bool COptsTrickPage::ApplyPage() {
  for (int i = 0; i < 3; ++i) store_flag(trick_boxes(i).control, *trick_boxes(i).variable);
  return true;
}
