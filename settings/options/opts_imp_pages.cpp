/*
 * Moves the import settings between one process-wide record and two dialog pages. The DXF page
 * loads its controls at each show, greys out those the current file kind does not use, and writes
 * back on hide; the IGES page loads once in OnInitDialog and writes back in ApplyPage. Both store
 * only after the page was shown, and an edit whose text cannot be evaluated leaves its setting as
 * it was. Leaving an edit checks its lower limit and only shows or hides a tip.
 */
#include "settings/options/opts_imp_pages.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "core/text/typedval.h"
#include "geom/kernel/vec.h"
#include "scene/import/frg/import_buffer.h"

namespace {

constexpr int kGroup = 431, kRounding = 432, kIgnoreLayers = 433;
constexpr int kAngle = 101, kScaleX = 102, kImpDecimals = 105;
constexpr int kFirstCaption = 471;

enum : unsigned {
  C_GROUP = 1, C_ANGLE = 2, C_X = 4, C_Y = 8, C_Z = 16, C_ROUND = 32, C_DECIMALS = 64, C_LAYERS = 128,
};

bool read_edit(COptsPage& page, int id, double* value) {
  std::string message;
  return opts_eval_edit(page.window()->text(id), value, &message) != 0;
}

// The tip of an edit whose value must not be below `low`.
void check_low(COptsPage& page, int id, unsigned unit_type, double low) {
  // Text that gives no number shows the evaluator's message; a number below low shows the limit
  // itself, and the empty tip of a good value hides whatever was there.
  double v = 0;
  std::string message;
  if (!opts_eval_edit(page.window()->text(id), &v, &message)) return page.ShowTip(id, message);
  std::string tip;
  if (v < low) value_format_by_unit(tip, unit_type, low, 0);
  if (tip.empty()) page.HideTip(id);
  else page.ShowTip(id, tip);
}

}  // namespace

unsigned opts_import_controls(int kind) {
  switch (kind) {
    case 46: case 40: case 39: return C_GROUP;                          // .frg .plt .pic
    case 52: return C_ANGLE | C_X | C_Y | C_Z | C_ROUND | C_DECIMALS | C_LAYERS;  // .stl
    case 23: return C_ANGLE | C_ROUND | C_DECIMALS;                     // .txt
    case 38: return C_GROUP | C_ANGLE | C_X | C_Y | C_Z;                // .wmf
    default: return C_ANGLE | C_X | C_Y | C_Z | C_ROUND | C_DECIMALS | C_LAYERS;  // .dxf
  }
}

void COptsImpDXFPage::PageShow() {
  COptsPage::PageShow();
  plat::TmplDialog& w = *window();
  const IMPORT_SETTINGS& s = import_settings;
  w.set_check(kGroup, s.collect ? 1 : 0);
  w.set_text(kAngle, opts_number_text(s.angle / std::numbers::pi * 180).c_str());
  for (int i = 0; i < 3; ++i) w.set_text(kScaleX + i, opts_number_text(s.scale[i]).c_str());
  w.set_check(kRounding, s.round ? 1 : 0);
  w.set_text(kImpDecimals, std::to_string(s.decimals).c_str());
  w.set_check(kIgnoreLayers, s.into_current_layer ? 1 : 0);
  // The kind must have arrived through OnPageShowArg by now; until then it is 0, which enables the
  // same controls as .dxf.
  const unsigned on = opts_import_controls(m_nKind);
  w.enable(kGroup, on & C_GROUP);
  for (int i = 0; i < 5; ++i) {  // the five edits and their captions
    // The angle and scale bits follow the order of edits 101 to 104, but C_ROUND sits before
    // C_DECIMALS, so the fifth edit shifts by 5: 2 << 5 is 64, where 2 << 4 would pick 32, the
    // rounding bit.
    const bool enabled = on & (C_ANGLE << (i < 4 ? i : 5));
    w.enable(kAngle + i, enabled);
    w.enable(kFirstCaption + i, enabled);
  }
  w.enable(kRounding, on & C_ROUND);
  w.enable(kIgnoreLayers, on & C_LAYERS);
}

void COptsImpDXFPage::PageHide() {
  if (!was_shown()) return;
  IMPORT_SETTINGS& s = import_settings;
  store_flag(kGroup, s.collect);
  double v = 0;
  if (read_edit(*this, kAngle, &v)) {
    // The page shows degrees but the record holds radians: 180 typed is stored as pi.
    const double radians = v / 180 * std::numbers::pi;
    if (radians != s.angle) s.angle = radians, mark_changed();
  }
  for (int i = 0; i < 3; ++i)
    if (read_edit(*this, kScaleX + i, &v) && v != s.scale[i]) s.scale[i] = v, mark_changed();
  store_flag(kRounding, s.round);
  if (read_edit(*this, kImpDecimals, &v)) {
    // The fraction is cut off, so 2.9 becomes 2 decimals.
    const auto d = static_cast<std::int16_t>(std::trunc(v));
    if (d != s.decimals) s.decimals = d, mark_changed();
  }
  store_flag(kIgnoreLayers, s.into_current_layer);
  for (int i = 0; i < 5; ++i) HideTip(kAngle + i);
}

std::intptr_t COptsImpDXFPage::OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t) {
  if (message != plat::WM_COMMAND || plat::hi_word(wparam) != plat::EN_KILLFOCUS) return 0;
  const int id = int(plat::lo_word(wparam));
  if (id >= kScaleX && id < kScaleX + 3) check_low(*this, id, 6, geo_tolerance);
  else if (id == kImpDecimals) check_low(*this, id, 5, 0);
  return 1;
}

bool COptsImpIGSPage::OnInitDialog() {
  plat::TmplDialog& w = *window();
  w.set_check(kGroup, import_settings.collect ? 1 : 0);
  for (int i = 0; i < 2; ++i) w.set_text(101 + i, std::to_string(import_settings.surface_values[i]).c_str());
  return true;
}

bool COptsImpIGSPage::ApplyPage() {
  if (!was_shown()) return true;
  store_flag(kGroup, import_settings.collect);
  for (int i = 0; i < 2; ++i) {
    double v = 0;
    // One unreadable edit is skipped and the other is still stored.
    if (!read_edit(*this, 101 + i, &v)) continue;
    const auto value = static_cast<std::int32_t>(std::trunc(v));
    if (value != import_settings.surface_values[i]) import_settings.surface_values[i] = value, mark_changed();
  }
  return true;
}

// Stores nothing: the typed values stay in the controls until ApplyPage reads them.
void COptsImpIGSPage::PageHide() {
  HideTip(101);
  HideTip(102);
}

std::intptr_t COptsImpIGSPage::OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t) {
  if (message != plat::WM_COMMAND || plat::hi_word(wparam) != plat::EN_KILLFOCUS) return 0;
  const int id = int(plat::lo_word(wparam));
  if (id == 101 || id == 102) check_low(*this, id, 5, 0);
  return 1;
}
