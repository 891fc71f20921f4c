/*
 * Runs a modal dialog that turns a camera record by elevation, azimuth and twist, and paints the
 * three axes as seen along the chosen direction. The angles in ReperRun are the master values: a
 * scroll changes one of them, then view_refresh rebuilds the working record, the number fields and
 * the picture from them. The caller's record is written on OK alone, while Apply sends the working
 * record to the current view. Drawing passes its surface and rectangle to the pixel writer through
 * g_picture, which is set around each line.
 */
#include "ui/dialogs/reper_dlg.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/text/resfield.h"
#include "frame/help.h"
#include "geom/kernel/vec.h"
#include "platform/ui/dlg_template.h"
#include "ui/prompts/cam_preview.h"
#include "render/raster/raster.h"
#include "render/views/view_gl.h"
#include "render/views/view_hist.h"
#include "render/views/view_rec.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;
// An axis lying in the screen plane can get a depth just below zero from rounding; this margin
// keeps it among the near axes.
constexpr double kDepthLimit = -0.0001;
constexpr std::uint32_t kBackground = 0xFFFFFF;
constexpr std::uint32_t kFarColour = 0x808080;
constexpr std::uint32_t kNearColour = 0x000000;
constexpr std::uint32_t kAxisColours[3] = {0x0000C0, 0x00A000, 0xC00000};  // 0x00BBGGRR
constexpr int kHelpTopic = 12102;
constexpr int kCaptionText = 16126;

// Adds or removes one turn at most, so the input must lie within a turn of [0, 2π). The second
// test has to follow the first: a tiny negative such as -1e-20 plus 2π rounds to 2π itself and
// then becomes 0.
double into_turn(double a) {
  if (a < 0) a += kTwoPi;
  if (a >= kTwoPi) a -= kTwoPi;
  return a;
}

// The preview picture the pixel writer draws into while the axes are drawn.
struct ReperPicture {
  plat::Surface2D* surface = nullptr;
  plat::UiRect rect{};
};
// The line's pixel callback gets just x, y and a colour, so the target travels in this variable.
// With no surface set, pixels are dropped.
ReperPicture g_picture;

struct ReperRun {
  VIEW_CAMERA* caller = nullptr;
  ReperRecord kind = ReperRecord::camera;
  VIEW_CAMERA working{}, saved{};
  REPER_ANGLES angles;
  int mode = 0;
  int elevation_pos = 0, second_pos = 0;
  bool applied = false;
};

// The unit vector of an axis carried into the preview's view: x and y on
// the screen, z its depth (towards the viewer positive).
D_POINT axis_in_view(int axis, const REPER_ANGLES& a) {
  // World to view: about z by -π/2 - azimuth, about x by elevation - π/2, about z by the twist.
  D_POINT v{axis == 0 ? 1.0 : 0.0, axis == 1 ? 1.0 : 0.0, axis == 2 ? 1.0 : 0.0};
  const auto about_z = [](D_POINT p, double t) {
    return D_POINT{p.x * std::cos(t) - p.y * std::sin(t), p.x * std::sin(t) + p.y * std::cos(t), p.z};
  };
  const auto about_x = [](D_POINT p, double t) {
    return D_POINT{p.x, p.y * std::cos(t) - p.z * std::sin(t), p.y * std::sin(t) + p.z * std::cos(t)};
  };
  // With all angles 0 the viewer stands on +x: the x axis turns to (0, -1, 0), then to (0, 0, 1),
  // straight at the viewer, while y ends as (1, 0, 0), to the right, and z as (0, 1, 0), up. The
  // twist comes last because it turns the finished picture in the screen plane.
  v = about_z(v, -kPi / 2 - a.azimuth);
  v = about_x(v, a.elevation - kPi / 2);
  return about_z(v, a.twist);
}

void set_working(ReperRun& run) {
  const D_POINT dir = reper_direction(run.angles.elevation, run.angles.azimuth);
  const D_POINT origin{0, 0, 0};
  // Taken before seg_init, so that the flag outlasts whatever that call writes to the flags.
  const std::uint8_t keep = run.working.flags & REPER_NOT_APPLIED;
  if (seg_init(&run.working, &dir, &origin, 1)) {
    run.working.flags |= keep;
    seg_set_angle(&run.working, run.angles.twist);
  }
}

// The direction frame's outline for the working record in the current view.
void frame_outline(const ReperRun& run) {
  if (run.kind != ReperRecord::frame || !views_state.view_current) return;
  VIEW_PROJ copy = views_state.view_current->proj;
  cam_draw_glyph_in(&run.working, &copy, views_state.view_current_index);
}

void view_refresh(plat::TmplDialog& d, ReperRun& run) {
  d.set_pos(REPER_ELEVATION_BAR, run.elevation_pos);
  d.set_pos(REPER_SECOND_BAR, run.second_pos);
  set_working(run);
  frame_outline(run);
  const D_POINT dir = reper_direction(run.angles.elevation, run.angles.azimuth);
  d.set_text(REPER_X, reper_number_text(dir.x).c_str());
  d.set_text(REPER_Y, reper_number_text(dir.y).c_str());
  d.set_text(REPER_Z, reper_number_text(dir.z).c_str());
  d.set_text(REPER_TWIST, reper_number_text(run.angles.twist * 180 / kPi).c_str());
  d.invalidate();
}

void mode_refresh(plat::TmplDialog& d, ReperRun& run) {
  // The positions are cut to whole steps but the angles stay exact, so switching the mode back and
  // forth loses nothing.
  run.elevation_pos = reper_elevation_position(run.angles.elevation);
  run.second_pos = reper_second_position(run.angles, run.mode);
  for (int id : {471, int(REPER_X), 472, int(REPER_Y)}) d.enable(id, run.mode == 0);
  for (int id : {474, int(REPER_TWIST)}) d.enable(id, run.mode == 1);
  view_refresh(d, run);
}

void apply(const ReperRun& run, const VIEW_CAMERA& record) {
  reper_apply_to_view(&record);
  (void)run;
}

// The starting angles come from the current view's camera, not from the caller's record, whose
// copy is then turned to them. Without a view or its camera the direction is +z with twist 0,
// which gives elevation π/2 and azimuth π/2, positions 180 and 270.
void init(plat::TmplDialog& d, ReperRun& run) {
  if (const char* caption = txt_res_field(kCaptionText, 0); caption && *caption) d.set_caption(caption);
  run.working = *run.caller;
  VIEW_CAMERA current{};
  D_POINT dir{0, 0, 1};
  double twist = 0;
  if (views_state.view_current && view_get_camera(views_state.view_current, &current)) {
    dir = {current.eye.x - current.target.x, current.eye.y - current.target.y, current.eye.z - current.target.z};
    twist = current.twist;
  }
  run.angles = reper_angles_from(dir, twist);
  set_working(run);
  // Saved after set_working, so Cancel on a frame goes back to the opening direction rather than
  // to the caller's record.
  run.saved = run.working;
  run.mode = 0;
  d.set_range(REPER_SECOND_BAR, 0, 360);
  d.set_range(REPER_ELEVATION_BAR, 0, 180);
  mode_refresh(d, run);
}

void on_scroll(plat::TmplDialog& d, ReperRun& run, std::uintptr_t wparam, std::intptr_t bar) {
  const bool elevation = bar == REPER_ELEVATION_BAR;
  if (!elevation && bar != REPER_SECOND_BAR) return;
  int& pos = elevation ? run.elevation_pos : run.second_pos;
  bool beep = false;
  pos = reper_scroll(plat::lo_word(wparam), pos, int(plat::hi_word(wparam)), elevation ? 180 : 360, &beep);
  if (beep) plat::ui().beep(0);
  // Position 135 gives 135 / 180 * π - π/2 = π/4. In mode 0 the second bar runs backwards:
  // position 90 gives an azimuth of 0.75 * 2π, and position 0 gives 2π rather than 0, which
  // reper_second_position maps back to 0.
  if (elevation) run.angles.elevation = pos / 180.0 * kPi - kPi / 2;
  else if (run.mode == 1) run.angles.twist = pos / 360.0 * kTwoPi;
  else run.angles.azimuth = (1 - pos / 360.0) * kTwoPi;
  run.applied = false;
  view_refresh(d, run);
}

std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam, void* context) {
  auto* run = static_cast<ReperRun*>(context);
  switch (message) {
    case plat::WM_INITDIALOG: init(d, *run); return 1;
    case plat::WM_VSCROLL:
    case plat::WM_HSCROLL: on_scroll(d, *run, wparam, lparam); return 1;
    case plat::WM_PAINT:
      if (auto* s = reinterpret_cast<plat::Surface2D*>(lparam)) {
        plat::UiRect r = d.rect(REPER_PREVIEW);
        // The axes are drawn up to and including right and bottom, so 3 there and 2 at left and
        // top leave the same 2 pixel border on each side.
        r = {r.left + 2, r.top + 2, r.right - 3, r.bottom - 3};
        reper_draw_axes(*s, r, run->angles);
      }
      return 0;
    // Closing goes through the Cancel command, so that a frame gets its opening direction back
    // this way too.
    case plat::WM_CLOSE: d.post(plat::WM_COMMAND, plat::IDCANCEL, 0); return 1;
    case plat::WM_COMMAND:
      switch (plat::lo_word(wparam)) {
        case plat::IDOK:
          *run->caller = run->working;
          d.end(3);
          return 1;
        case plat::IDCANCEL:
          // The direction frame shows the frame the dialog started with again.
          if (run->kind == ReperRecord::frame) apply(*run, run->saved);
          d.end(0);
          return 1;
        case REPER_HELP: help_show_topic(kHelpTopic); return 1;
        case REPER_APPLY:
          apply(*run, run->working);
          run->applied = !(run->working.flags & REPER_NOT_APPLIED);
          return 1;
        case REPER_SWITCH:
          run->mode = !run->mode;
          run->applied = false;
          mode_refresh(d, *run);
          return 1;
        default: return 0;
      }
    default: return 0;
  }
}

}  // namespace

// A direction whose horizontal length is under the tolerance has no usable azimuth, so the twist
// is folded into the azimuth and cleared. From above, twist 0 becomes azimuth π/2; from below,
// -3π/2, which into_turn brings to π/2 as well.
REPER_ANGLES reper_angles_from(const D_POINT& d, double twist) {
  REPER_ANGLES a;
  const double h = std::sqrt(d.x * d.x + d.y * d.y);
  if (h >= geo_angle_tolerance) {
    a.azimuth = angle_of_xy(d.x, d.y);
    a.twist = twist;
  } else {
    a.azimuth = d.z > 0 ? kPi / 2 - twist : twist - 3 * kPi / 2;
    a.twist = 0;
  }
  a.elevation = std::clamp(std::atan2(d.z, h), -kPi / 2, kPi / 2);
  a.azimuth = std::clamp(into_turn(a.azimuth), 0.0, kTwoPi);
  a.twist = std::clamp(into_turn(a.twist), 0.0, kTwoPi);
  return a;
}

int reper_elevation_position(double elevation) { return int((elevation + kPi / 2) / kPi * 180); }

int reper_second_position(const REPER_ANGLES& a, int mode) {
  return mode == 1 ? int(a.twist / kTwoPi * 360) : int((1 - a.azimuth / kTwoPi) * 360);
}

int reper_scroll(unsigned code, int pos, int thumb, int maximum, bool* beep) {
  *beep = false;
  const auto step = [&](int delta) {
    // The beep is judged by the position before the move: a page up from 5 stops at 0 silently,
    // and the next one beeps.
    if ((delta < 0 && pos <= 0) || (delta > 0 && pos >= maximum)) *beep = true;
    return std::clamp(pos + delta, 0, maximum);
  };
  switch (code) {
    case plat::SB_LINEUP: return step(-1);
    case plat::SB_LINEDOWN: return step(1);
    case plat::SB_PAGEUP: return step(-10);
    case plat::SB_PAGEDOWN: return step(10);
    case plat::SB_THUMBPOSITION:
    case plat::SB_THUMBTRACK: return std::clamp(thumb, 0, maximum);
    case plat::SB_TOP: *beep = pos <= 0; return 0;
    case plat::SB_BOTTOM: *beep = pos >= maximum; return maximum;
    default: return pos;
  }
}

D_POINT reper_direction(double elevation, double azimuth) {
  return {std::cos(elevation) * std::cos(azimuth), std::cos(elevation) * std::sin(azimuth), std::sin(elevation)};
}

std::string reper_number_text(double value) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 3);
  std::string text(buf, r.ptr);
  // A small negative such as -0.0004 is rounded to "-0.000"; the sign is dropped.
  if (text == "-0.000") text = "0.000";
  return text;
}

int reper_dialog_run(VIEW_CAMERA* record, ReperRecord kind) {
  if (!record) return 0;
  ReperRun run;
  run.caller = record;
  run.kind = kind;
  const int result = plat::tmpl_host().run_modal(plat::ui().main_window(), "Reper", &proc, &run, 0);
  return result == 3 ? 3 : 0;
}

int reper_draw_axis(plat::Surface2D& s, const plat::UiRect& rect, int pass, int axis, const REPER_ANGLES& angles) {
  D_POINT v = axis_in_view(axis, angles);
  const bool far = v.z <= kDepthLimit;
  if (far != (pass == 1)) return 0;
  if (std::fabs(v.x) < geo_angle_tolerance) v.x = 0;
  if (std::fabs(v.y) < geo_angle_tolerance) v.y = 0;
  const int cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
  // In a rectangle of 100 by 80 a full-length axis reaches 80 / 2 - 8 = 32 pixels from the centre.
  const int reach = std::max(std::min(rect.right - rect.left, rect.bottom - rect.top) / 2 - 8, 1);
  const int x = cx + int(std::lround(v.x * reach)), y = cy - int(std::lround(v.y * reach));
  if (x == cx && y == cy) return 0;
  {
    const ReperPicture kept = g_picture;
    g_picture = {&s, rect};
    raster_line_solid(cx, cy, x, y, int(far ? kFarColour : kAxisColours[axis]), &reper_axes_pixel);
    g_picture = kept;
  }
  static const char* const kLetters[3] = {"x", "y", "z"};
  int w = 0, h = 0;
  s.text_extent("y", 1, &w, &h);
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
  // not allow, when the letter is wider than the rectangle.
  const int tx = std::clamp(x - w / 2, rect.left, std::max(rect.left, rect.right - w));
  const int ty = std::clamp(y - h / 2, rect.top, std::max(rect.top, rect.bottom - h));
  s.fill_rect({tx, ty, tx + w, ty + h}, kBackground);
  s.draw_text(tx, ty, kLetters[axis], 1, far ? kFarColour : kNearColour);
  return 1;
}

void reper_draw_axes(plat::Surface2D& s, const plat::UiRect& rect, const REPER_ANGLES& angles) {
  // fill_rect leaves out its right and bottom edge, hence the 1 added to the inclusive bounds.
  s.fill_rect({rect.left, rect.top, rect.right + 1, rect.bottom + 1}, kBackground);
  for (int pass : {1, 0})
    for (int axis = 0; axis < 3; ++axis) reper_draw_axis(s, rect, pass, axis, angles);
}

int reper_axes_pixel(int x, int y, int colour) {
  const plat::UiRect& r = g_picture.rect;
  if (g_picture.surface && x >= r.left && x <= r.right && y >= r.top && y <= r.bottom)
    g_picture.surface->fill_rect({x, y, x + 1, y + 1}, std::uint32_t(colour));
  return 1;
}

int reper_apply_to_view(const VIEW_CAMERA* record) {
  VIEW_REC* view = views_state.view_current;
  if (!record || !view || (record->flags & REPER_NOT_APPLIED)) return 0;
  const int index = views_state.view_current_index;
  // The history is pushed while the view still has its old direction and saved once it has been
  // turned, so these calls must stay on either side of out2d_segment.
  view_hist_push(index, 0);
  const int r = out2d_segment(view, record, &viewdef_state.view_scene_extents[0], &viewdef_state.view_scene_extents[1]);
  view_hist_save(index);
  view_redraw_all(nullptr);
  return r;
}
