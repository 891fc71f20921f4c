/*
 * Edits the raster export record and the rendered picture's quality values. On the first page,
 * PageShow copies raster1_settings into the controls and into background_, border_ and
 * follows_view_, and PageHide writes them back after the page was shown. Picture mode and colours
 * do not wait for that: OnMessage stores them at the click. The second page hands its quality
 * controls to quality_ and shares the keep value with the first. opts_store_raster_records passes
 * values of the record on to ray_prefs_store.
 */
#include "settings/options/opts_rst_pages.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "commands/ray_prefs.h"
#include "core/msg/txt.h"
#include "exchange/commands/export_commands.h"
#include "exchange/draft2d/export2d_settings.h"
#include "render/views/view_rec.h"
#include "settings/options/opts_exp_pages.h"

int opts_rst2_flag = 0;

namespace {

bool read_edit(plat::TmplDialog& w, int id, double* value) {
  std::string message;
  return opts_eval_edit(w.text(id), value, &message) != 0;
}

void show_colour_button(plat::TmplDialog& w, int id, int index) {
  w.set_text(id, std::to_string(index).c_str());
  w.invalidate();
}

}  // namespace

// ---------------------------------------------------------------- the raster record

namespace {
constexpr int kViewLabel = 471, kViewCombo = 231, kFirstMode = 501;
constexpr int kWidth = 101, kHeight = 102, kJpeg = 103, kBorderWidth = 104;
constexpr int kFull = 431, kUseViewSize = 432, kShading = 433, kKeep = 435;
constexpr int kBackground = 202, kBorderColour = 203;
// The JPEG spin counts in steps of 5, so position 17 stands for quality 85.
constexpr int kJpegSpin = 331, kBorderSpin = 332, kJpegStep = 5;
// This colour index picked for the background means following the view, and the button shows it
// for as long as that lasts.
constexpr int kFollowView = 242;
// What the view export dialog leaves to itself while it is open.
constexpr int kBusyDisabled[] = {231, 472, 503, 504, 304, 432, 433, 434};
}  // namespace

bool COptsExpRST1Page::OnInitDialog() {
  plat::TmplDialog& w = *window();
  w.list_reset(kViewCombo);
  for (const char* v : {"1", "2", "3", "4"}) w.list_add(kViewCombo, v);
  return true;
}

int COptsExpRST1Page::view() const {
  const int chosen = window()->list_selection(kViewCombo);
  return chosen >= 0 ? chosen : views_state.view_current_index;
}

void COptsExpRST1Page::show_size() {
  plat::TmplDialog& w = *window();
  const bool from_view = w.check(kUseViewSize) == 1;
  std::int32_t width = raster1_settings.width, height = raster1_settings.height;
  if (from_view) export2d_view_size(view(), &width, &height);
  w.set_text(kWidth, std::to_string(width).c_str());
  w.set_text(kHeight, std::to_string(height).c_str());
  w.enable(kWidth, !from_view);
  w.enable(kHeight, !from_view);
}

void COptsExpRST1Page::show_colours() {
  plat::TmplDialog& w = *window();
  show_colour_button(w, kBackground, follows_view_ ? kFollowView : background_);
  show_colour_button(w, kBorderColour, border_);
}

void COptsExpRST1Page::follow_view_background() {
  // Resolves the colour while following, so background_ holds the view's real index although the
  // button shows 242.
  if (follows_view_) background_ = export2d_view_background(view());
}

void COptsExpRST1Page::PageShow() {
  COptsPage::PageShow();
  plat::TmplDialog& w = *window();
  RASTER1_SETTINGS& r = raster1_settings;
  const bool busy = tvi_export_busy != 0;
  const bool view_shown = (m_nFlags & OPTS_FLAG_ONE_NODE) && !busy;
  w.show(kViewLabel, view_shown);
  w.show(kViewCombo, view_shown);
  w.set_check(kFull, r.full_extents ? 1 : 0);
  // Each show starts with a size of the page's own; the switch is cleared in the record as well,
  // before show_size reads the check box.
  r.use_view_size = 0;
  w.set_check(kUseViewSize, 0);
  w.set_check(kShading, (r.shading & 1) ? 1 : 0);
  w.set_check(kShading + 1, (r.shading & 2) ? 1 : 0);
  if (busy) {
    // Set before the mode boxes below are filled, so they show mode 1.
    r.mode = 1;
    for (int id : kBusyDisabled) w.enable(id, false);
  }
  const int v = r.view >= 0 && r.view < 4 ? r.view : views_state.view_current_index;
  // The selection has to be in place before follow_view_background, which asks view() for it.
  w.list_select(kViewCombo, v);
  for (int i = 0; i < 4; ++i) w.set_check(kFirstMode + i, r.mode == i ? 1 : 0);
  show_size();
  follows_view_ = !r.background_chosen;
  background_ = r.background;
  border_ = r.border_colour;
  follow_view_background();
  show_colours();
  if (!spins_ready_) {
    w.set_range(kJpegSpin, 0, 100 / kJpegStep);
    w.set_range(kBorderSpin, -50, 50);
    spins_ready_ = true;
  }
  w.set_text(kJpeg, std::to_string(export_command_state.jpeg_quality).c_str());
  // Integer division: quality 87 puts the spin at 17 while the edit still shows 87; a spin step
  // then writes a multiple of 5.
  w.set_pos(kJpegSpin, export_command_state.jpeg_quality / kJpegStep);
  w.set_text(kBorderWidth, std::to_string(r.border_width).c_str());
  w.set_pos(kBorderSpin, r.border_width);
  w.set_check(kKeep, r.keep ? 1 : 0);
}

void COptsExpRST1Page::PageHide() {
  if (!was_shown()) return;
  plat::TmplDialog& w = *window();
  RASTER1_SETTINGS& r = raster1_settings;
  r.view = view();
  r.full_extents = w.check(kFull) == 1 ? 1 : 0;
  r.use_view_size = w.check(kUseViewSize) == 1 ? 1 : 0;
  // With the switch on, the view's size goes straight into the record; the edits are read when it
  // is off or when the view gives no size.
  if (!r.use_view_size || !export2d_view_size(r.view, &r.width, &r.height)) {
    double v = 0;
    // Clamped first so a huge number still fits an int before export2d_picture_side turns it into
    // a side.
    if (read_edit(w, kWidth, &v)) r.width = export2d_picture_side(int(std::clamp(v, -1e6, 1e6)));
    if (read_edit(w, kHeight, &v)) r.height = export2d_picture_side(int(std::clamp(v, -1e6, 1e6)));
  }
  follow_view_background();
  r.background_chosen = follows_view_ ? 0 : 1;
  r.background = std::uint8_t(background_);
  r.border_colour = std::uint8_t(border_);
  // Two independent bits: the first box gives 1, the second 2, both 3.
  r.shading = (w.check(kShading) == 1 ? 1 : 0) | (w.check(kShading + 1) == 1 ? 2 : 0);
  double v = 0;
  if (read_edit(w, kJpeg, &v)) export_command_state.jpeg_quality = int(std::clamp(v, 0.0, 100.0));
  if (read_edit(w, kBorderWidth, &v)) r.border_width = int(std::clamp(v, -50.0, 50.0));
  r.keep = w.check(kKeep) == 1 ? 1 : 0;
  for (int id : {kWidth, kHeight, kJpeg, kBorderWidth}) HideTip(id);
  mark_changed();
}

std::intptr_t COptsExpRST1Page::OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
  plat::TmplDialog& w = *window();
  if (message == plat::WM_VSCROLL || message == plat::WM_HSCROLL) {
    // For scroll messages lparam is compared with the spin's control id, not a window handle.
    if (lparam == kJpegSpin) {
      w.set_text(kJpeg, std::to_string(w.pos(kJpegSpin) * kJpegStep).c_str());
      HideTip(kJpeg);
    } else if (lparam == kBorderSpin) {
      w.set_text(kBorderWidth, std::to_string(w.pos(kBorderSpin)).c_str());
      HideTip(kBorderWidth);
    }
    return 1;
  }
  if (message != plat::WM_COMMAND) return 0;
  const int id = int(plat::lo_word(wparam)), code = int(plat::hi_word(wparam));
  if (code == plat::EN_KILLFOCUS) {
    if (id == kWidth || id == kHeight) opts_check_range(*this, id, 2, 5000);
    else if (id == kJpeg) opts_check_range(*this, id, 1, 100);
    else if (id == kBorderWidth) opts_check_range(*this, id, -50, 50);
    return 1;
  }
  if (id == kViewCombo && code == plat::CBN_SELCHANGE) {
    // A typed size does not depend on the view, so it is left alone unless the switch is on.
    if (w.check(kUseViewSize) == 1) show_size();
    follow_view_background();
    show_colours();
    return 1;
  }
  if (code != plat::BN_CLICKED) return 0;
  if (id >= kFirstMode && id < kFirstMode + 4) {
    // The four boxes act as one choice. The mode is stored here, and PageHide does not read the
    // boxes.
    raster1_settings.mode = id - kFirstMode;
    for (int i = 0; i < 4; ++i) w.set_check(kFirstMode + i, i == id - kFirstMode ? 1 : 0);
    mark_changed();
  } else if (id == kUseViewSize) {
    show_size();
  } else if (id == kBackground || id == kBorderColour) {
    // A choice is stored at once, as the buttons show it.
    int index = id == kBackground ? (follows_view_ ? kFollowView : background_) : border_;
    // A failed pick changes nothing; the limit of 255 keeps the index within the byte the record
    // stores.
    if (!opts_pick_colour_index(&index) || index < 0 || index > 255) return 1;
    if (id == kBorderColour) {
      border_ = index;
      raster1_settings.border_colour = std::uint8_t(index);
    } else {
      // Picking 242 puts 242 into background_ for a moment; follow_view_background then replaces
      // it with the view's colour. Any other index ends the following.
      follows_view_ = index == kFollowView;
      background_ = index;
      follow_view_background();
      raster1_settings.background_chosen = follows_view_ ? 0 : 1;
      raster1_settings.background = std::uint8_t(background_);
    }
    mark_changed();
    show_colours();
  } else {
    return 0;
  }
  return 1;
}

// ---------------------------------------------------------------- the quality values

namespace {
constexpr int kFlag = 431;
}  // namespace

void COptsExpRST2Page::PageShow() {
  COptsPage::PageShow();
  plat::TmplDialog& w = *window();
  quality_.Show(w);
  w.set_check(kFlag, opts_rst2_flag ? 1 : 0);
  w.set_check(kKeep, raster1_settings.keep ? 1 : 0);
}

void COptsExpRST2Page::PageHide() {
  if (!was_shown()) return;
  quality_.Read(*window());
  opts_rst2_flag = window()->check(kFlag) == 1 ? 1 : 0;
  // The first page reads and writes the same field, so the later of the two pages to hide decides
  // it.
  raster1_settings.keep = window()->check(kKeep) == 1 ? 1 : 0;
  mark_changed();
}

std::intptr_t COptsExpRST2Page::OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
  return quality_.OnMessage(*window(), message, wparam, lparam);
}

void opts_store_raster_records() {
  const RASTER1_SETTINGS& r = raster1_settings;
  RAY_EXPORT_VALUES x;
  // View and keep are not copied; the JPEG quality goes as an argument of its own because it lives
  // outside the record.
  x.mode = r.mode, x.width = r.width, x.height = r.height, x.full_extents = r.full_extents;
  x.use_view_size = r.use_view_size, x.background_chosen = r.background_chosen, x.shading = r.shading;
  x.background = r.background, x.border_colour = r.border_colour, x.border_width = r.border_width;
  ray_prefs_store(ray_prefs, &x, export_command_state.jpeg_quality);
}
