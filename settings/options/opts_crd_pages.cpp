/*
 * Three pages of the options dialog are filled, run and stored here: coordinate input, view
 * coordinate systems and object snap. Each loads its controls from shared program state in
 * OnInitDialog, and its ApplyPage takes nothing from the controls unless the page was shown. The
 * first two hold edits in their controls, or in modes_, until then. The object snap page instead
 * writes its marker settings as they are edited, so that its owner-drawn list repaints with them;
 * it therefore keeps copies, which OnPageClose puts back unless ApplyPage ran first.
 */
#include "settings/options/opts_crd_pages.h"

#include <algorithm>
#include <cstring>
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
#include "render/palette/palette.h"
#include "render/views/view_coords.h"
#include "render/views/view_hist_block.h"
#include "render/views/view_rec.h"
#include "scene/model/scene_model.h"
#include "scene/select/select.h"
#include "ui/values/pval.h"

namespace {

constexpr int kRelative = 431, kPolar = 432, kOrtho = 433, kSnapOn = 434, kGridOn = 435, kUnbounded = 436;
constexpr int kSnapMode = 231, kUnboundedSwitch = 17048, kCoordSystem = 232;
// The coordinate systems points are typed in, as the list shows them: world,
// UCS, view, the view's own; each by its keyword's name.
constexpr std::int32_t kCoordModes[4] = {3, 2, 1, 0};
// Runs parallel to kCoordModes: the list row indexes both arrays, so their order and length must
// stay the same.
constexpr int kCoordNames[4] = {17100, 17101, 17119, 17100};
constexpr int kGridStep = 234, kSnapStep = 235, kAngleStep = 236, kUnit = 233, kUnitLabel = 473;
// OnInitDialog passes the lengths of these two lists as plain numbers, 9 and 6, so adding or
// removing a step means changing those calls too.
constexpr double kGridSteps[] = {0.1, 0.5, 1, 5, 10, 50, 100, 500, 1000};
constexpr double kSnapSteps[] = {0, 0.1, 0.5, 1, 5, 10};
// Degrees per radian: multiply to show an angle, divide to store it.
constexpr double kDegrees = 180 / std::numbers::pi;

// A switch kept as the prompt's working value and its default.
void store_switch(COptsPage& page, int control, std::int32_t INP_POINT_STATE::*working,
                  std::int32_t INP_POINT_STATE::*remembered) {
  // Anything but a plain check mark counts as off. The page is marked if either value differs:
  // with the default on but the working value switched off since, a checked box still sets the
  // working value on again.
  const std::int32_t on = page.window()->check(control) == 1 ? 1 : 0;
  if (inp_point_state.*remembered == on && inp_point_state.*working == on) return;
  inp_point_state.*working = on;
  inp_point_state.*remembered = on;
  page.mark_changed();
}

// The step's text as a number from 0 up (below `limit` when one is given).
bool read_step(COptsPage& page, int id, double limit, double* value) {
  // The range is tested only after the text was read, and a limit of 0 or less means no upper
  // bound. The limit itself is refused: with 360, 359.5 passes and 360 does not. On false, *value
  // must not be used, and the message is dropped, so the user is told nothing.
  std::string message;
  return opts_eval_edit(page.window()->text(id), value, &message) && *value >= 0 && (limit <= 0 || *value < limit);
}

}  // namespace

// Entry i of the list is taken to be row i, so the rows must stay in the order they are added. A
// current grid step of 2.5 matches none of the nine entries, so it is added as its own row and
// that row is selected; the value in use is thus shown even when it is not a standard step.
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

// Shows the remembered defaults rather than the prompt's working values, which may have been
// switched since; ApplyPage sets both to what the controls say.
bool COptsCrdPage::OnInitDialog() {
  plat::TmplDialog& w = *window();
  const INP_POINT_STATE& s = inp_point_state;
  const SNAP_GRID& g = macro_state.snap_grid;
  w.set_check(kRelative, s.relative_default ? 1 : 0);
  w.set_check(kPolar, s.polar_default ? 1 : 0);
  w.set_check(kOrtho, s.ortho_default ? 1 : 0);
  w.set_check(kSnapOn, g.snap_on ? 1 : 0);
  w.set_check(kGridOn, g.grid_on ? 1 : 0);
  // The switch may be missing (null); the box is then shown unchecked, and ApplyPage skips it.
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
  // The setting holds a mode's id while the list works by row; ApplyPage turns the row back with
  // snap_mode_id.
  w.list_select(kSnapMode, snap_mode_index(macro_state.osnap_default_mode));
  // The drawing unit changes only while nothing is drawn in the old one.
  w.list_reset(kUnit);
  for (int i = 0; i < STYLE_UNIT_COUNT; ++i) {
    w.list_add(kUnit, txt_load(style_unit_texts[i]));
    // The tolerance is relative, a billionth of the unit's own size, so one test suits small and
    // large units: for a size of 1000 it is 0.000001.
    if (std::fabs(style_unit_mm[i] - scene_unit_mm_get()) <= 1e-9 * style_unit_mm[i]) w.list_select(kUnit, i);
  }
  const bool empty = scene_is_empty_after() != 0;
  w.enable(kUnit, empty);
  w.enable(kUnitLabel, empty);
  opts_fill_step_combo(w, kGridStep, kGridSteps, 9, g.grid_step, geo_tolerance);
  opts_fill_step_combo(w, kSnapStep, kSnapSteps, 6, g.snap_step[0], geo_tolerance);
  // snap_step[1] is kept in radians but shown and typed in degrees; 10 degrees is stored as about
  // 0.1745.
  opts_fill_step_combo(w, kAngleStep, kSnapSteps, 6, g.snap_step[1] * kDegrees, geo_angle_tolerance);
  return true;
}

// Returns true in every case: a step that can't be read or is out of range keeps its old value and
// does not hold the dialog open.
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
    // The comma makes the assignment and mark_changed() one statement, so both depend on the if;
    // splitting them needs braces.
    if (mode != inp_point_state.coord_mode_default || mode != inp_point_state.coord_mode)
      inp_point_state.coord_mode_default = inp_point_state.coord_mode = mode, mark_changed();
  }
  if (const int mode = window()->list_selection(kSnapMode); mode >= 0) {
    const std::int32_t id = snap_mode_id(mode);
    if (id != macro_state.osnap_default_mode) macro_state.osnap_default_mode = id, mark_changed();
  }
  // A disabled unit list still has a selected row, so the enabled test is what keeps the unit
  // unchanged once something is drawn.
  if (const int unit = window()->list_selection(kUnit); window()->enabled(kUnit) && unit >= 0 && unit < STYLE_UNIT_COUNT)
    if (style_unit_mm[unit] != scene_unit_mm_get()) scene_unit_mm_set(style_unit_mm[unit]), mark_changed();
  // The steps change what the status shows nowhere: they leave the page unmarked.
  double v = 0;
  // v is shared by the three reads, and each result is used only when its own read succeeded.
  if (read_step(*this, kGridStep, 0, &v)) g.grid_step = v;
  if (read_step(*this, kSnapStep, 0, &v)) g.snap_step[0] = v;
  if (read_step(*this, kAngleStep, 360, &v)) g.snap_step[1] = v / kDegrees;
  return true;
}

// ---------------------------------------------------------------- view coordinate systems

namespace {
constexpr int kFirstViewCs = 201, kFirstModeRadio = 501;
// In the order of the radios: 501 gives mode 3, 502 mode 2, 503 mode 1.
constexpr std::int32_t kRadioModes[3] = {3, 2, 1};
}  // namespace

// Modes 0 and 3, and any value not known here, share text 17100.
const char* opts_view_mode_name(std::int32_t mode) {
  return txt_load(mode == 1 ? 17119 : mode == 2 ? 17101 : 17100);
}

// Works in two passes: first the bounds around all laid-out member views, then this view's
// rectangle scaled from those bounds into the area. The rectangles are ordered left, top, right,
// bottom.
plat::UiRect opts_view_button_place(const plat::UiRect& area, int view) {
  const int w = area.right - area.left, h = area.bottom - area.top;
  // The views' bounds on the screen, every member view counted.
  int left = 0, top = 0, right = 0, bottom = 0;
  // The first usable view sets the bounds outright; merging it with the zeros above would stretch
  // them to the screen's origin.
  bool any = false;
  for (int i = 0; i < VIEW_COUNT; ++i) {
    const std::int16_t* r = views_state.view_screen_rects[i];
    if (!(views_state.view_array[i].flags & VIEW_MEMBER) || r[2] <= r[0] || r[3] <= r[1]) continue;
    left = any ? std::min(left, int(r[0])) : r[0];
    top = any ? std::min(top, int(r[1])) : r[1];
    right = any ? std::max(right, int(r[2])) : r[2];
    bottom = any ? std::max(bottom, int(r[3])) : r[3];
    any = true;
  }
  const std::int16_t* r = views_state.view_screen_rects[view];
  // A view with an empty rectangle gets a quarter even when others are laid out. In a 200 by 100
  // area at the origin, view 3 is column 1, row 1, and gets 100,50 to 200,100. Past this point the
  // bounds have a width and height above zero, so the divisions below are sound.
  if (!any || r[2] <= r[0] || r[3] <= r[1]) {
    const int col = view % 2, row = view / 2;
    return {area.left + col * w / 2, area.top + row * h / 2, area.left + (col + 1) * w / 2, area.top + (row + 1) * h / 2};
  }
  // With bounds from 0 to 800 and an area 200 wide starting at 10, x = 400 lands at 110. Equal
  // screen edges round to equal places, so neighbouring buttons meet without a gap or overlap.
  const auto sx = [&](int x) { return area.left + int(std::lround(double(x - left) * w / (right - left))); };
  const auto sy = [&](int y) { return area.top + int(std::lround(double(y - top) * h / (bottom - top))); };
  return {sx(r[0]), sy(r[1]), sx(r[2]), sy(r[3])};
}

void COptsCCSPage::show_mode(int view) {
  // The text is copied first, so dropping the '&' shortcut marks does not touch the loaded
  // keyword.
  std::string name = opts_view_mode_name(modes_[view]);
  name.erase(std::remove(name.begin(), name.end(), '&'), name.end());
  window()->set_text(kFirstViewCs + view, name.c_str());
}

bool COptsCCSPage::OnInitDialog() {
  plat::TmplDialog& w = *window();
  giving_ = 3;
  for (int i = 0; i < 3; ++i) w.set_check(kFirstModeRadio + i, i == 0 ? 1 : 0);
  // The first button's rectangle stands for the whole area and must be read before the loop, which
  // moves that very button.
  const plat::UiRect area = w.rect(kFirstViewCs);
  for (int i = 0; i < VIEW_COUNT; ++i) {
    modes_[i] = view_coords_state.coord_state[i].mode;
    const plat::UiRect place = opts_view_button_place(area, i);
    // A pixel apart, as the views are.
    w.move(kFirstViewCs + i, {place.left + 1, place.top + 1, place.right - 1, place.bottom - 1});
    // Views outside the layout still get their mode loaded and a place worked out; only their
    // buttons are hidden.
    w.show(kFirstViewCs + i, (views_state.view_array[i].flags & VIEW_MEMBER) != 0);
    show_mode(i);
  }
  return true;
}

std::intptr_t COptsCCSPage::OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t) {
  if (message != plat::WM_COMMAND || plat::hi_word(wparam) != plat::BN_CLICKED) return 0;
  const int id = int(plat::lo_word(wparam));
  if (id >= kFirstModeRadio && id < kFirstModeRadio + 3) {
    giving_ = kRadioModes[id - kFirstModeRadio];
    // The radios are set by hand, so exactly the clicked one stays checked.
    for (int i = 0; i < 3; ++i) window()->set_check(kFirstModeRadio + i, kFirstModeRadio + i == id ? 1 : 0);
    return 1;
  }
  if (id < kFirstViewCs || id >= kFirstViewCs + VIEW_COUNT) return 0;
  // Only the page's copy changes; the view itself keeps its mode until ApplyPage.
  modes_[id - kFirstViewCs] = giving_;
  show_mode(id - kFirstViewCs);
  return 1;
}

bool COptsCCSPage::ApplyPage() {
  if (!was_shown()) return true;
  // The layout number is clamped because it indexes view_layout_count. Only as many views as that
  // layout has are stored.
  const int layout = std::clamp(int(views_state.view_layout_current), 0, VIEW_LAYOUTS - 1);
  for (int i = 0; i < view_layout_count[layout] && i < VIEW_COUNT; ++i)
    if (view_coords_state.coord_state[i].mode != modes_[i]) {
      view_coords_state.coord_state[i].mode = modes_[i];
      mark_changed();
    }
  return true;
}

// ---------------------------------------------------------------- object snap

namespace {
// Control numbers hold only within their own page: 431 and 432 are different boxes on the
// coordinate input page.
constexpr int kModes = 401, kAllOn = 202, kAllOff = 203, kMarker = 431, kMarkerLabel = 432;
constexpr int kSize = 101, kSizeSpin = 331, kColour = 201;

// Drops the fraction, then clamps: 9.8 gives 9, 2 gives 3 and 25 gives 20. Clamping before the
// cast keeps large typed numbers within 16 bits.
std::int16_t marker_size_of(double v) { return std::int16_t(std::clamp(std::trunc(v), 3.0, 20.0)); }
}  // namespace

namespace {
// Where the marker of a row goes while it is drawn (the marker routine draws
// through a plain line function).
plat::Surface2D* g_marker_surface = nullptr;
std::uint32_t g_marker_colour = 0;
// Usable only during the marker call in opts_draw_snap_row, which sets the surface just before and
// clears it just after; a later call would go through a null pointer.
int marker_line(int x0, int y0, int x1, int y1) {
  g_marker_surface->draw_line(x0, y0, x1, y1, g_marker_colour, 1);
  return 1;
}
constexpr int kRowHeight = 24, kBoxSide = 12, kMarkerColumn = 24;
constexpr std::uint32_t kRowBack = 0x00FFFFFF, kRowChosen = 0x00FFE8D0, kRowInk = 0x00000000, kBoxEdge = 0x00808080;
}  // namespace

// For a row from 0,0 and 24 high, mid is 12, the box spans 3 to 15 across and 6 to 18 down, the
// marker is centred at x = 29 and the name starts at x = 45. A null mode draws just the background
// and the box.
void opts_draw_snap_row(plat::Surface2D& s, const plat::UiRect& r, const OSNAP_MODE* mode, bool checked, bool selected) {
  s.fill_rect(r, selected ? kRowChosen : kRowBack);
  const int mid = (r.top + r.bottom) / 2;
  const plat::UiRect box{r.left + 3, mid - kBoxSide / 2, r.left + 3 + kBoxSide, mid + kBoxSide / 2};
  s.fill_rect(box, kBoxEdge);
  s.fill_rect({box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}, kRowBack);
  if (checked) {
    s.draw_line(box.left + 3, mid, box.left + 5, box.bottom - 4, kRowInk, 2);
    s.draw_line(box.left + 5, box.bottom - 4, box.right - 3, box.top + 3, kRowInk, 2);
  }
  // Colour and size are read from the live settings at each draw, so a repaint is enough to show
  // an edit. A mode without a marker routine of its own uses osnap_marker.
  if (mode && reg_settings.reg_osnap_show_marker) {
    g_marker_surface = &s;
    g_marker_colour = pal_rgb_of_index(reg_settings.reg_osnap_marker_colour);
    (mode->marker ? mode->marker : &osnap_marker)(mode->id, box.right + kMarkerColumn / 2 + 2, mid,
                                                  reg_settings.reg_osnap_marker_size, &marker_line);
    g_marker_surface = nullptr;
  }
  if (mode) {
    const char* name = txt_load(mode->name_text);
    s.draw_text(box.right + kMarkerColumn + 6, mid - 7, name, int(std::strlen(name)), kRowInk);
  }
}

void COptsAutoSnapPage::show_colour() {
  window()->set_text(kColour, std::to_string(reg_settings.reg_osnap_marker_colour).c_str());
  window()->invalidate();
}

bool COptsAutoSnapPage::OnInitDialog() {
  plat::TmplDialog& w = *window();
  // Taken before any message can edit the settings. The caption switch needs no copy, as only
  // ApplyPage writes it.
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
  // Row i is mode i of osnap_state, and ApplyPage reads the check marks back by the same index.
  // The stored flag is the reverse of the mark: off means unchecked.
  for (int i = 0; i < osnap_state.count; ++i) {
    const OSNAP_MODE& m = osnap_state.modes[i];
    w.list_add(kModes, txt_load(m.name_text));
    w.list_set_checked(kModes, i, !m.off);
  }
  return true;
}

// Returns 1 for a message handled here and 0 for the rest. Marker edits go straight into
// reg_settings and then invalidate the window, so the list redraws its markers.
std::intptr_t COptsAutoSnapPage::OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
  plat::TmplDialog& w = *window();
  if (message == plat::WM_MEASUREITEM && int(wparam) == kModes) {
    // Room for the largest marker.
    if (auto* m = reinterpret_cast<plat::MeasureItem*>(lparam)) m->item_height = kRowHeight;
    return 1;
  }
  if (message == plat::WM_DRAWITEM && int(wparam) == kModes) {
    const auto* d = reinterpret_cast<const plat::DrawItem*>(lparam);
    if (d && d->surface)
      opts_draw_snap_row(*d->surface, d->rect,
                         d->item_id >= 0 && d->item_id < osnap_state.count ? &osnap_state.modes[d->item_id] : nullptr,
                         w.list_checked(kModes, d->item_id),
                         (d->state & plat::ODS_SELECTED) != 0);
    return 1;
  }
  // Here lparam is compared with the spin's control number, not with a window handle.
  if ((message == plat::WM_VSCROLL || message == plat::WM_HSCROLL) && lparam == kSizeSpin) {
    reg_settings.reg_osnap_marker_size = marker_size_of(w.pos(kSizeSpin));
    w.set_text(kSize, std::to_string(reg_settings.reg_osnap_marker_size).c_str());
    w.invalidate();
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
    w.invalidate();
    return 1;
  }
  if (code != plat::BN_CLICKED) return 0;
  if (id == kAllOn || id == kAllOff) {
    // Changes the check marks only; the modes follow in ApplyPage, so cancelling leaves them as
    // they were.
    for (int i = 0; i < w.list_count(kModes); ++i) w.list_set_checked(kModes, i, id == kAllOn);
  } else if (id == kMarker) {
    reg_settings.reg_osnap_show_marker = w.check(kMarker) == 1 ? 1 : 0;
    w.invalidate();
  } else if (id == kColour) {
    int index = reg_settings.reg_osnap_marker_colour;
    // Nothing changes if the chooser returns false; the range test guards the cast to a byte.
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
  // Set before the early return, so that OnPageClose leaves the settings alone even if this page
  // was never shown.
  applied_ = true;
  if (!was_shown()) return true;
  plat::TmplDialog& w = *window();
  // Marked without comparing: the marker settings may already hold the edits, so a comparison with
  // the controls would miss them.
  mark_changed();
  for (int i = 0; i < osnap_state.count && i < w.list_count(kModes); ++i)
    osnap_state.modes[i].off = w.list_checked(kModes, i) ? 0 : 1;
  // Follows the loop so that the off flags are already the new ones.
  osnap_store();
  store_flag(kMarker, reg_settings.reg_osnap_show_marker);
  store_flag(kMarkerLabel, reg_settings.reg_osnap_show_caption);
  double v = 0;
  std::string message;
  // Only a whole number is taken here: 12 is stored and 25 becomes 20, while 9.5 leaves the size
  // in use.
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
