// The rendered picture's quality controls as the options dialog's page and
// the ray tracer's settings dialog both lay them out: edits 101..108 with
// their spins 331..338, the list 231 of the fourth value, the preset slider
// 371 with its labels 479 and 480, and the preset check 432. Any value
// changed matches the values against the presets: a match checks 432 and
// moves the slider, none clears it (the slider stays). The record is the
// caller's and is written as the controls change.
#pragma once

#include <cstdint>

#include "commands/ray_prefs.h"
#include "platform/ui/dlg_template.h"

class RayQualityControls {
 public:
  explicit RayQualityControls(RAY_PREFS* prefs) : prefs_(prefs) {}

  // The list, the ranges (once a window), the values, the slider at the
  // record's preset and the preset check from the preset position's sign.
  void Show(plat::TmplDialog& w);
  // The edits and the list into the record, each value clamped.
  void Read(plat::TmplDialog& w);
  // Spins, slider, edits leaving their field, the list and check 432; 1 when
  // the message was theirs.
  std::intptr_t OnMessage(plat::TmplDialog& w, unsigned message, std::uintptr_t wparam, std::intptr_t lparam);

 private:
  void show_values(plat::TmplDialog& w);
  void show_preset_mode(plat::TmplDialog& w, bool on);
  void rematch(plat::TmplDialog& w);

  RAY_PREFS* prefs_;
  plat::TmplDialog* ranged_ = nullptr;
};
