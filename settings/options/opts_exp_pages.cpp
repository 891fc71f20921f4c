/*
 * Moves the export settings between their stores and the controls of the export pages, and makes
 * the dialog's pages by id. An export page loads in PageShow and stores in PageHide, so a value
 * passes through its store each time the user changes pages. The 2D pages share COptsExp2DPage,
 * which handles the view chooser and the common boxes and leaves the rest to load_own and
 * store_own. Checking an edit is separate from storing it: the check only shows or hides a tip,
 * and PageHide evaluates the text again for itself.
 */
#include "settings/options/opts_exp_pages.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/settings/setblocks.h"
#include "core/text/typedval.h"
#include "exchange/commands/export_commands.h"
#include "exchange/export3d/dxf_writer.h"
#include "exchange/export3d/export_walk.h"
#include "exchange/export3d/polydump.h"
#include "geom/kernel/vec.h"
#include "settings/options/opts_colour_pages.h"
#include "settings/options/opts_crd_pages.h"
#include "settings/options/opts_env_pages.h"
#include "settings/options/opts_imp_pages.h"
#include "settings/options/opts_journal_page.h"
#include "settings/options/opts_lang_page.h"
#include "settings/options/opts_rst_pages.h"
#include "settings/options/opts_scene_pages.h"
#include "settings/options/opts_switch_page.h"
#include "settings/options/opts_undo_page.h"
#include "settings/options/opts_window_pages.h"

namespace {

constexpr int kViewLabel = 471, kViewCombo = 231;
constexpr int kFullExtents = 431, kMonochrome = 432, kExact = 433;
// The five switches are boxes 435 to 439 on the DXF page, in the order in which they lie in the
// settings block.
constexpr int kFirstMatch = 435, kMatchCount = 5;

// The edit's value as an expression; false leaves the stored value.
bool edit_value(plat::TmplDialog& w, int id, double* value) {
  // The failure's words are dropped here; showing them is the work of the checks that run when an
  // edit loses focus.
  std::string message;
  return opts_eval_edit(w.text(id), value, &message) != 0;
}

// The matching switches lie unaligned in their settings block: read and
// written by bytes.
void* matching_flags() { return settings_block_variable(EXP2D_MATCHING); }
// Switch i is the four bytes at offset 4 * i, so switch 3 starts at byte 12. Reading through an
// int32 pointer at an unaligned address would be undefined, hence memcpy. A null block reads as 0.
std::int32_t matching_flag(const void* flags, int i) {
  std::int32_t v = 0;
  if (flags) std::memcpy(&v, static_cast<const char*>(flags) + 4 * i, 4);
  return v;
}
// Stores the switch; true when it changed.
bool set_matching_flag(void* flags, int i, std::int32_t on) {
  // Unlike the reading side, this needs a block that is not null; both callers test it first.
  if (matching_flag(flags, i) == on) return false;
  std::memcpy(static_cast<char*>(flags) + 4 * i, &on, 4);
  return true;
}

// The export view's chooser, shown only for one start node while the view
// export dialog is closed.
void fill_views(plat::TmplDialog& w) {
  w.list_reset(kViewCombo);
  for (const char* view : {"1", "2", "3", "4"}) w.list_add(kViewCombo, view);
}

// raster_view counts from 1 and the list from 0, so view 3 selects row 2. A value outside 1 to 4,
// such as the 0 of the active view, clears the selection.
void load_export_view(COptsPage& page) {
  plat::TmplDialog& w = *page.window();
  const bool view_shown = (page.m_nFlags & OPTS_FLAG_ONE_NODE) && !tvi_export_busy;
  w.show(kViewLabel, view_shown);
  w.show(kViewCombo, view_shown);
  const int view = export_command_state.raster_view;
  w.list_select(kViewCombo, view >= 1 && view <= 4 ? view - 1 : -1);
}

// The chosen view, or the active one (0) when the chooser is hidden or empty.
void store_export_view(COptsPage& page) {
  // The reverse of load_export_view: row 2 is stored as view 3, and the -1 of a hidden or empty
  // chooser becomes 0.
  plat::TmplDialog& w = *page.window();
  const int chosen = w.visible(kViewCombo) ? w.list_selection(kViewCombo) : -1;
  const std::int32_t view = chosen >= 0 ? chosen + 1 : 0;
  if (view != export_command_state.raster_view) export_command_state.raster_view = view, page.mark_changed();
}

}  // namespace

// An empty result means the value is in range. Both ends belong to the range: with 1 and 840, 840
// passes and 841 gives a tip. A high that is not above low switches the upper test off.
std::string opts_range_tip(unsigned unit_type, double value, double low, double high) {
  std::string text;
  if (value < low || (high > low && value > high)) value_format_by_unit(text, unit_type, low, high);
  return text;
}

// The limit scales with the kernel's tolerance: a tolerance of 0.001 would give a chord limit of
// 0.1.
double opts_stl_chord_limit() { return 100.0 * geo_tolerance; }

// ---------------------------------------------------------------- the 2D family

bool COptsExp2DPage::OnInitDialog() {
  fill_views(*window());
  return true;
}

// The base call sets the shown bit that PageHide tests. The common boxes must be loaded before
// load_own, because the DXF page reads the kExact box there to enable its matching switches.
void COptsExp2DPage::PageShow() {
  COptsPage::PageShow();
  plat::TmplDialog& w = *window();
  load_export_view(*this);
  w.set_check(kFullExtents, exp3d_option(EXP2D_FULL_EXTENTS) ? 1 : 0);
  w.set_check(kMonochrome, exp3d_option(EXP2D_MONOCHROME) ? 1 : 0);
  w.set_check(kExact, exp3d_option(EXP2D_EXACT) ? 1 : 0);
  load_own();
}

// close_pages calls this for every created page. On one that was never shown the controls were
// never loaded, and without this test their state would be stored over the options.
void COptsExp2DPage::PageHide() {
  if (!was_shown()) return;
  store_export_view(*this);
  store_check(kFullExtents, EXP2D_FULL_EXTENTS);
  store_check(kMonochrome, EXP2D_MONOCHROME);
  store_check(kExact, EXP2D_EXACT);
  store_own();
}

// Every edit that loses focus comes through here; check_edit then picks out the ids its own page
// checks.
std::intptr_t COptsExp2DPage::OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t) {
  if (message == plat::WM_COMMAND && plat::hi_word(wparam) == plat::EN_KILLFOCUS) {
    check_edit(int(plat::lo_word(wparam)));
    return 1;
  }
  return 0;
}

// ---------------------------------------------------------------- DXF

namespace {
constexpr int kBinary = 434, kLabel = 440, kDecimals = 101, kRelease = 232;

// Only greys the boxes. Their checks stay, and store_own writes them whether or not they are
// enabled.
void enable_matching(plat::TmplDialog& w) {
  const bool exact = w.check(kExact) == 1;
  for (int i = 0; i < kMatchCount; ++i) w.enable(kFirstMatch + i, exact);
}

void fill_releases(plat::TmplDialog& w, int id) {
  w.list_reset(id);
  for (const char* release : {" 10 ", " 11 ", " 12 "}) w.list_add(id, release);
}

// Releases 10 to 12 are rows 0 to 2 of the list. Another stored value selects row 2, release 12,
// and hiding the page then stores that.
void select_release(plat::TmplDialog& w, int id) {
  const int release = exp3d_option(EXP_DXF_RELEASE);
  w.list_select(id, release >= 10 && release <= 12 ? release - 10 : 2);
}

// The decimals tip: a negative count (or no number) is flagged, not changed.
void check_decimals(COptsPage& page) {
  double v = 0;
  std::string message;
  if (!opts_eval_edit(page.window()->text(kDecimals), &v, &message)) return page.ShowTip(kDecimals, message);
  // With low and high both 0 there is no upper limit: 20 passes, -1 gives a tip.
  const std::string tip = opts_range_tip(5, v, 0, 0);
  if (tip.empty()) page.HideTip(kDecimals);
  else page.ShowTip(kDecimals, tip);
}

// The count is cut toward zero, so 3.7 is stored as 3; a text that does not evaluate keeps the old
// count. Row 1 is stored as release 11, and a list without a selection leaves the release alone.
// The tip goes in each case.
void store_decimals_and_release(COptsPage& page, int release_combo) {
  plat::TmplDialog& w = *page.window();
  double v = 0;
  if (edit_value(w, kDecimals, &v)) page.store_int(EXP_DECIMALS, std::int32_t(std::trunc(v)));
  const int chosen = w.list_selection(release_combo);
  if (chosen >= 0 && chosen <= 2) page.store_int(EXP_DXF_RELEASE, chosen + 10);
  page.HideTip(kDecimals);
}
}  // namespace

bool COptsExpDXFPage::OnInitDialog() {
  COptsExp2DPage::OnInitDialog();
  fill_releases(*window(), kRelease);
  return true;
}

void COptsExpDXFPage::load_own() {
  plat::TmplDialog& w = *window();
  w.set_check(kBinary, exp3d_option(EXP_DXF_BINARY) ? 1 : 0);
  const void* flags = matching_flags();
  for (int i = 0; i < kMatchCount; ++i) w.set_check(kFirstMatch + i, matching_flag(flags, i) ? 1 : 0);
  w.set_check(kLabel, exp3d_option(EXP2D_LABEL) ? 1 : 0);
  enable_matching(w);
  w.set_text(kDecimals, std::to_string(exp3d_option(EXP_DECIMALS)).c_str());
  select_release(w, kRelease);
}

void COptsExpDXFPage::store_own() {
  plat::TmplDialog& w = *window();
  store_check(kBinary, EXP_DXF_BINARY);
  // Without the settings block there is nowhere to write, so the switches are passed over;
  // load_own shows them unchecked in the same case.
  if (void* flags = matching_flags())
    for (int i = 0; i < kMatchCount; ++i)
      if (set_matching_flag(flags, i, w.check(kFirstMatch + i) == 1 ? 1 : 0)) mark_changed();
  store_check(kLabel, EXP2D_LABEL);
  store_decimals_and_release(*this, kRelease);
}

void COptsExpDXFPage::check_edit(int id) {
  if (id == kDecimals) check_decimals(*this);
}

// Takes the click on the exact box for itself and hands the rest to the base, whose handling of
// lost focus leads back to check_edit.
std::intptr_t COptsExpDXFPage::OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
  if (message == plat::WM_COMMAND && plat::lo_word(wparam) == kExact && plat::hi_word(wparam) == plat::BN_CLICKED) {
    enable_matching(*window());
    return 1;
  }
  return COptsExp2DPage::OnMessage(message, wparam, lparam);
}

// ---------------------------------------------------------------- plotter and metafile

namespace {
constexpr int kWidth = 101, kHeight = 102;
}  // namespace

// Has three outcomes: a text that does not evaluate shows the evaluator's words, a value outside
// the limits shows the allowed range, and a good value takes an earlier tip away.
void opts_check_range(COptsPage& page, int id, double low, double high, unsigned unit_type) {
  double v = 0;
  std::string message;
  if (!opts_eval_edit(page.window()->text(id), &v, &message)) return page.ShowTip(id, message);
  const std::string tip = opts_range_tip(unit_type, v, low, high);
  if (tip.empty()) page.HideTip(id);
  else page.ShowTip(id, tip);
}

void COptsExpPLTPage::load_own() {
  window()->set_text(kWidth, opts_number_text(export_command_state.plot_size[0]).c_str());
  window()->set_text(kHeight, opts_number_text(export_command_state.plot_size[1]).c_str());
}

// The value is narrowed to float before it is compared, just as when it is stored. Compared as a
// double, 0.1 would differ from its own stored float and mark the page changed at every hide.
// Edits 101 and 102 match plot_size[0] and plot_size[1].
void COptsExpPLTPage::store_own() {
  for (int i = 0; i < 2; ++i) {
    double v = 0;
    // Out of range is only flagged: the plot itself refuses an impossible size.
    if (edit_value(*window(), kWidth + i, &v) && float(v) != export_command_state.plot_size[i])
      export_command_state.plot_size[i] = float(v), mark_changed();
    HideTip(kWidth + i);
  }
}

void COptsExpPLTPage::check_edit(int id) {
  if (id == kWidth || id == kHeight) opts_check_range(*this, id, 1, 840);
}

// Control ids count within one page only: 434 and 435 are the metafile boxes here, but the binary
// box and the first matching switch on the DXF page.
void COptsExpWMFPage::load_own() {
  plat::TmplDialog& w = *window();
  w.set_check(434, exp3d_option(EXP2D_METAFILE_FRAME) ? 1 : 0);
  w.set_check(435, exp3d_option(EXP2D_METAFILE_PLACEABLE) ? 1 : 0);
  w.set_text(kWidth, std::to_string(exp3d_option(EXP2D_METAFILE_WIDTH)).c_str());
  w.set_text(kHeight, std::to_string(exp3d_option(EXP2D_METAFILE_HEIGHT)).c_str());
}

void COptsExpWMFPage::store_own() {
  store_check(434, EXP2D_METAFILE_FRAME);
  store_check(435, EXP2D_METAFILE_PLACEABLE);
  // The blocks stand in the order of the edits 101 and 102, so i picks both. Sizes are whole
  // numbers cut toward zero: 640.9 is stored as 640.
  const std::int16_t blocks[2] = {EXP2D_METAFILE_WIDTH, EXP2D_METAFILE_HEIGHT};
  for (int i = 0; i < 2; ++i) {
    double v = 0;
    if (edit_value(*window(), kWidth + i, &v)) store_int(blocks[i], std::int32_t(std::trunc(v)));
    HideTip(kWidth + i);
  }
}

void COptsExpWMFPage::check_edit(int id) {
  if (id == kWidth || id == kHeight) opts_check_range(*this, id, 10, 32766);
}

// ---------------------------------------------------------------- scene file

namespace {
// The scene-file page's boxes: monochrome, then the five matching switches.
constexpr int kJ7Monochrome = 437, kJ7FirstMatch = 432;
}  // namespace

bool COptsExpJ7Page::OnInitDialog() {
  fill_views(*window());
  return true;
}

// Loads the same options as the 2D pages through other ids. Here 432 to 436 are the matching
// switches, whereas COptsExp2DPage has monochrome at 432 and exact at 433, so its PageShow would
// fill the wrong boxes. EXP2D_EXACT is neither loaded nor stored here, and the switches are not
// greyed by it.
void COptsExpJ7Page::PageShow() {
  COptsPage::PageShow();
  plat::TmplDialog& w = *window();
  load_export_view(*this);
  w.set_check(kFullExtents, exp3d_option(EXP2D_FULL_EXTENTS) ? 1 : 0);
  w.set_check(kJ7Monochrome, exp3d_option(EXP2D_MONOCHROME) ? 1 : 0);
  const void* flags = matching_flags();
  for (int i = 0; i < kMatchCount; ++i) w.set_check(kJ7FirstMatch + i, matching_flag(flags, i) ? 1 : 0);
}

void COptsExpJ7Page::PageHide() {
  if (!was_shown()) return;
  plat::TmplDialog& w = *window();
  store_export_view(*this);
  store_check(kFullExtents, EXP2D_FULL_EXTENTS);
  store_check(kJ7Monochrome, EXP2D_MONOCHROME);
  if (void* flags = matching_flags())
    for (int i = 0; i < kMatchCount; ++i)
      if (set_matching_flag(flags, i, w.check(kJ7FirstMatch + i) == 1 ? 1 : 0)) mark_changed();
}

// ---------------------------------------------------------------- 3D DXF

namespace {
// On the 2D pages 231 is the view chooser and the DXF release list is 232; here 231 is the release
// list.
constexpr int k3dRelease = 231;
}  // namespace

bool COptsExp3DDXFPage::OnInitDialog() {
  fill_releases(*window(), k3dRelease);
  return true;
}

// The binary box, the decimals and the release are the same options as on the 2D DXF page, so a
// change stored by one page appears on the other when that is next shown.
void COptsExp3DDXFPage::PageShow() {
  COptsPage::PageShow();
  plat::TmplDialog& w = *window();
  w.set_check(431, exp3d_option(EXP_DXF_BINARY) ? 1 : 0);
  w.set_check(432, exp3d_option(EXP_DXF_ALL) ? 1 : 0);
  w.set_check(433, exp3d_option(EXP_DXF_NORMALS_UP) ? 1 : 0);
  w.set_check(434, dxf_include_hidden ? 1 : 0);
  w.set_text(kDecimals, std::to_string(exp3d_option(EXP_DECIMALS)).c_str());
  select_release(w, k3dRelease);
}

void COptsExp3DDXFPage::PageHide() {
  if (!was_shown()) return;
  plat::TmplDialog& w = *window();
  store_check(431, EXP_DXF_BINARY);
  store_check(432, EXP_DXF_ALL);
  store_check(433, EXP_DXF_NORMALS_UP);
  // dxf_include_hidden is a variable and not an option block, so it is compared and marked here by
  // hand instead of through store_check.
  const int hidden = w.check(434) == 1 ? 1 : 0;
  if (hidden != dxf_include_hidden) dxf_include_hidden = hidden, mark_changed();
  store_decimals_and_release(*this, k3dRelease);
}

std::intptr_t COptsExp3DDXFPage::OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t) {
  if (message == plat::WM_COMMAND && plat::lo_word(wparam) == kDecimals &&
      plat::hi_word(wparam) == plat::EN_KILLFOCUS) {
    check_decimals(*this);
    return 1;
  }
  return 0;
}

// ---------------------------------------------------------------- STL

namespace {
constexpr int kMeshing = 432, kMeshFlag = 433, kStlValue = 101, kChord = 102;

// The flag box and the chord apply only to meshing by tolerance, so both follow its box.
void enable_meshing(plat::TmplDialog& w) {
  const bool on = w.check(kMeshing) == 1;
  w.enable(kMeshFlag, on);
  w.enable(kChord, on);
}
}  // namespace

void COptsExp3DSTLPage::PageShow() {
  COptsPage::PageShow();
  plat::TmplDialog& w = *window();
  w.set_check(431, exp3d_option(EXP_STL_ALL) ? 1 : 0);
  w.set_check(kMeshing, exp3d_option(EXP_STL_TOLERANCE_MESH) ? 1 : 0);
  w.set_check(kMeshFlag, exp3d_option(EXP_STL_MESH_FLAG) ? 1 : 0);
  w.set_text(kStlValue, opts_number_text(exp3d_option(EXP_STL_VALUE)).c_str());
  w.set_text(kChord, opts_number_text(exp3d_option_real(EXP_STL_CHORD)).c_str());
  enable_meshing(w);
}

void COptsExp3DSTLPage::PageHide() {
  if (!was_shown()) return;
  plat::TmplDialog& w = *window();
  store_check(431, EXP_STL_ALL);
  store_check(kMeshing, EXP_STL_TOLERANCE_MESH);
  store_check(kMeshFlag, EXP_STL_MESH_FLAG);
  // v serves both edits. edit_value stands first in the chord's condition, so a chord that does
  // not evaluate ends the test there and the number left from the edit before is not stored as a
  // chord.
  double v = 0;
  if (edit_value(w, kStlValue, &v)) store_int(EXP_STL_VALUE, std::int32_t(std::trunc(v)));
  // While meshing by tolerance a chord below the limit would never end the meshing.
  if (edit_value(w, kChord, &v) && (w.check(kMeshing) != 1 || v > opts_stl_chord_limit()) &&
      v != exp3d_option_real(EXP_STL_CHORD)) {
    exp3d_option_real_set(EXP_STL_CHORD, v);
    mark_changed();
  }
  // The next show loads the stored values again, so a tip about the old text must not outlast the
  // page.
  HideTip(kStlValue);
  HideTip(kChord);
}

// The limit matters only while meshing by tolerance; with that box off PageHide takes a chord of
// any size, so the tip is removed without looking at the text.
void COptsExp3DSTLPage::check_chord() {
  double v = 0;
  std::string message;
  if (window()->check(kMeshing) != 1) return HideTip(kChord);
  if (!opts_eval_edit(window()->text(kChord), &v, &message)) return ShowTip(kChord, message);
  const double limit = opts_stl_chord_limit();
  if (v < limit) {
    std::string tip;
    value_format_by_unit(tip, 12, limit, 0);
    ShowTip(kChord, tip);
  } else {
    HideTip(kChord);
  }
}

// A click on the meshing box also changes whether the chord limit applies, so the chord is checked
// again at once and not only when its edit loses focus.
std::intptr_t COptsExp3DSTLPage::OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t) {
  if (message != plat::WM_COMMAND) return 0;
  if (plat::lo_word(wparam) == kMeshing && plat::hi_word(wparam) == plat::BN_CLICKED) {
    enable_meshing(*window());
    check_chord();
    return 1;
  }
  if (plat::lo_word(wparam) == kChord && plat::hi_word(wparam) == plat::EN_KILLFOCUS) {
    check_chord();
    return 1;
  }
  return 0;
}

// ---------------------------------------------------------------- polygon dump

namespace {
// Boxes 432..434 and buttons 202..204 for the classes 1, 2 and the others (0).
constexpr int kDumpAll = 431, kFirstClassBox = 432, kFirstClassColour = 202;
// Turns a row of the page into an index of pick and colours: row 0, box 432 and button 202, is
// entry 1, while row 2, box 434 and button 204, is entry 0.
constexpr int kClassOf[3] = {1, 2, 0};

void show_class_colours(plat::TmplDialog& w) {
  for (int i = 0; i < 3; ++i)
    w.set_text(kFirstClassColour + i, std::to_string(polydump_options.colours[kClassOf[i]]).c_str());
  w.invalidate();
}
}  // namespace

void COptsExp3DD_APage::PageShow() {
  COptsPage::PageShow();
  plat::TmplDialog& w = *window();
  w.set_check(kDumpAll, polydump_options.all_objects ? 1 : 0);
  for (int i = 0; i < 3; ++i) w.set_check(kFirstClassBox + i, polydump_options.pick[kClassOf[i]] ? 1 : 0);
  show_class_colours(w);
}

// Only the boxes are stored here. The colours were already written by OnMessage when they were
// chosen.
void COptsExp3DD_APage::PageHide() {
  if (!was_shown()) return;
  store_flag(kDumpAll, polydump_options.all_objects);
  for (int i = 0; i < 3; ++i) store_flag(kFirstClassBox + i, polydump_options.pick[kClassOf[i]]);
}

std::intptr_t COptsExp3DD_APage::OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t) {
  if (message != plat::WM_COMMAND || plat::hi_word(wparam) != plat::BN_CLICKED) return 0;
  // Button 203 gives row 1, class 2. The boxes send clicks too, but 431 gives 229 and is turned
  // away by the range test.
  const int i = int(plat::lo_word(wparam)) - kFirstClassColour;
  if (i < 0 || i > 2) return 0;
  // The chooser works on a copy, so the option changes only after a choice was made, lies within 0
  // to 255 and differs from the old one.
  int index = polydump_options.colours[kClassOf[i]];
  // A cancelled chooser changes nothing; Cancel of the dialog takes a choice back.
  if (opts_pick_colour_index(&index) && index >= 0 && index <= 255 && index != polydump_options.colours[kClassOf[i]]) {
    polydump_options.colours[kClassOf[i]] = index;
    mark_changed();
    show_class_colours(*window());
  }
  return 1;
}

// ---------------------------------------------------------------- the factory

COptsPage* opts_make_page(int id, COptsStackedDlg* owner) {
  // An id without a case gives null, which OnInitDialog allows for by testing pPage after AddPage.
  // A node added to the tree with a new page id needs its case here, or it has no page to show.
  switch (id) {
    case 10057: return new COptsExpFRGPage(owner);
    case 10058: return new COptsExpDXFPage(owner);
    case 10059: return new COptsExpPICPage(owner);
    case 10060: return new COptsExpPLTPage(owner);
    case 10061: return new COptsExpWMFPage(owner);
    case 10035: return new COptsLanguagePage(owner);
    case 10037: return new COptsCmdWindowPage(owner);
    case 10038: return new COptsWorkWindowPage(owner);
    case 10039: return new COptsHonouredPage(owner);
    case 10040: return new COptsColorsPage(owner);
    case 10054: return new COptsDialogBoxPage(owner);
    case 10036: return new COptsJournalPage(owner);
    case 10041: return new COptsAutosavePage(owner);
    case 10042: return new COptsMousePage(owner);
    case 10044: return new COptsUndoPage(owner);
    case 10043: return new COptsTrickPage(owner);
    case 10045: return new COptsCameraPage(owner);
    case 10046: return new COptsApproximationPage(owner);
    case 10047: return new COptsStDisplayPage(owner);
    case 10048: return new COptsSwitchPage(owner);
    case 10049: return new COptsCrdPage(owner);
    case 10050: return new COptsCCSPage(owner);
    case 10051: return new COptsAutoSnapPage(owner);
    case 10055: return new COptsImpDXFPage(owner);
    case 10056: return new COptsImpIGSPage(owner);
    case 48: return new COptsExpJ7Page(owner);
    case 10064: return new COptsExp3DDXFPage(owner);
    case 10065: return new COptsExp3DSTLPage(owner);
    case 10066: return new COptsExp3DD_APage(owner);
    case 10062: return new COptsExpRST1Page(owner);
    case 10063: return new COptsExpRST2Page(owner);
    default: return nullptr;
  }
}
