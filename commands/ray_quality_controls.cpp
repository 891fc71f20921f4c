/*
 * Links the quality edits, spins, list, slider and preset check to one record. A change of value
 * goes from the controls into the record and is then matched against the presets; a preset chosen
 * by slider or check goes the other way, from the table into the record and out to the controls.
 * Show has to run first for a window, since it fills the list and sets the ranges.
 */
#include "commands/ray_quality_controls.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "core/msg/lang_text.h"
#include "core/text/typedval.h"
#include "platform/text/numfmt.h"

namespace {

// Edit k is 101 + k and its spin 331 + k, so the ids must stay consecutive and in the order of
// ray_quality_edits.
constexpr int kRqFirstEdit = 101, kRqFirstSpin = 331, kRqQ4 = 231;
constexpr int kRqPresetMode = 432, kRqSlider = 371, kRqSliderLabels[] = {479, 480};
constexpr int kRqQ4Texts[] = {6282, 6283, 6284};

// A plain number needs no interpreter; anything else is an expression.
bool rq_read_number(const std::string& text, double* value) {
  const std::size_t from = text.find_first_not_of(' '), to = text.find_last_not_of(' ');
  if (from == std::string::npos) return false;
  const char* first = text.data() + from;
  const char* last = text.data() + to + 1;
  // from_chars does not accept a leading plus sign.
  if (*first == '+') ++first;
  double v = 0;
  const auto [end, error] = std::from_chars(first, last, v);
  // The number must use up the whole text: "2*3" stops at the asterisk and goes on to the
  // evaluator.
  if (error == std::errc() && end == last) return *value = v, true;
  std::string as_text, message;
  return value_from_text_typed(value, as_text, text.c_str(), 5, nullptr, &message) == 5;
}

std::string rq_number_text(double value) {
  char text[64];
  plat::c_snprintf(text, sizeof text, "%.10g", value);
  return text;
}

}  // namespace

void RayQualityControls::show_preset_mode(plat::TmplDialog& w, bool on) {
  w.set_check(kRqPresetMode, on ? 1 : 0);
  // The check is disabled while on, so a click can only turn preset mode on; it goes off when a
  // changed value matches no preset.
  w.enable(kRqPresetMode, !on);
  w.enable(kRqSlider, on);
  for (int id : kRqSliderLabels) w.enable(id, on);
}

void RayQualityControls::show_values(plat::TmplDialog& w) {
  for (int k = 0; k < RAY_QUALITY_EDITS; ++k) {
    const double v = ray_quality_edit_value(*prefs_, k);
    w.set_text(kRqFirstEdit + k, rq_number_text(v).c_str());
    // Spins count steps, not values: 30 with step 5 is position 6.
    w.set_pos(kRqFirstSpin + k, int(std::lround(v / ray_quality_edits[k].step)));
  }
  w.list_select(kRqQ4, std::clamp(prefs_->p[3], 0, 2));
}

void RayQualityControls::Read(plat::TmplDialog& w) {
  for (int k = 0; k < RAY_QUALITY_EDITS; ++k) {
    double v = 0;
    // A text that cannot be read leaves the record's value as it was.
    if (rq_read_number(w.text(kRqFirstEdit + k), &v)) ray_quality_edit_set(prefs_, k, v);
  }
  const int q4 = w.list_selection(kRqQ4);
  if (q4 >= 0 && q4 <= 2) prefs_->p[3] = q4;
}

void RayQualityControls::rematch(plat::TmplDialog& w) {
  Read(w);
  const int preset = ray_prefs_match_preset(prefs_);
  if (preset >= 0) w.set_pos(kRqSlider, preset);
  show_preset_mode(w, preset >= 0);
}

void RayQualityControls::Show(plat::TmplDialog& w) {
  // Emptied first, so showing the page again does not double the entries.
  w.list_reset(kRqQ4);
  for (int text : kRqQ4Texts) w.list_add(kRqQ4, txt_load(text));
  if (ranged_ != &w) {
    for (int k = 0; k < RAY_QUALITY_EDITS; ++k) {
      const RAY_QUALITY_EDIT& e = ray_quality_edits[k];
      // Limits are in steps too: 0..100 by 5 becomes 0..20.
      w.set_range(kRqFirstSpin + k, int(e.low / e.step), int(e.high / e.step));
    }
    w.set_range(kRqSlider, 0, RAY_PRESET_COUNT - 1, 1);
    ranged_ = &w;
  }
  show_values(w);
  w.set_pos(kRqSlider, ray_prefs_preset_index(*prefs_));
  show_preset_mode(w, prefs_->p20 >= 0);
}

std::intptr_t RayQualityControls::OnMessage(plat::TmplDialog& w, unsigned message, std::uintptr_t wparam,
                                            std::intptr_t lparam) {
  if (message == plat::WM_VSCROLL || message == plat::WM_HSCROLL) {
    if (lparam == kRqSlider) {
      ray_prefs_take_preset(prefs_, std::clamp(w.pos(kRqSlider), 0, RAY_PRESET_COUNT - 1));
      // The copy leaves p20 unchanged; matching right after it sets the new position.
      ray_prefs_match_preset(prefs_);
      show_values(w);
      return 1;
    }
    const int k = int(lparam) - kRqFirstSpin;
    if (k < 0 || k >= RAY_QUALITY_EDITS) return 0;
    // The text is written before rematch, which reads the values back from the edits: position 7
    // with step 5 puts 35 there.
    w.set_text(kRqFirstEdit + k, rq_number_text(w.pos(int(lparam)) * ray_quality_edits[k].step).c_str());
    rematch(w);
    return 1;
  }
  if (message != plat::WM_COMMAND) return 0;
  const int id = int(plat::lo_word(wparam)), code = int(plat::hi_word(wparam));
  // Edits are taken when they lose the focus, so a half-typed number is not matched.
  if ((code == plat::EN_KILLFOCUS && id >= kRqFirstEdit && id < kRqFirstEdit + RAY_QUALITY_EDITS) ||
      (id == kRqQ4 && code == plat::CBN_SELCHANGE)) {
    rematch(w);
    return 1;
  }
  if (id == kRqPresetMode && code == plat::BN_CLICKED) {
    if (w.check(kRqPresetMode) != 1) return 1;
    // Returns to the last matched preset: p20 = -1.333 leads back to preset 3, whose values
    // replace the changed ones.
    const int preset = ray_prefs_preset_index(*prefs_);
    ray_prefs_take_preset(prefs_, preset);
    prefs_->p20 = preset / 9.0;
    show_values(w);
    w.set_pos(kRqSlider, preset);
    show_preset_mode(w, true);
    return 1;
  }
  return 0;
}
