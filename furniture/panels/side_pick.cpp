/*
 * Prompts, hover callbacks and macro picks share one module-level record: reading a panel or
 * profile fills it, the hit tests, previews and texts work from it, and clearing it ends the pick.
 * The hover callbacks are given only a cursor position, so the record must be loaded before the
 * request runs. Both prompts use the same ask loop, which installs the callback, takes a point and
 * applies a hit test to it. The macro picks load the record themselves, test one view point, draw
 * if asked and clear it again.
 */
#include "furniture/panels/side_pick.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "core/app/break_check.h"
#include "core/msg/msg.h"
#include "core/settings/opt.h"
#include "core/text/resfield.h"
#include "furniture/catalogue/memory/backend.h"
#include "furniture/panels/fixing_tables.h"
#include "furniture/panels/panel_desc.h"
#include "furniture/panels/section_bodies.h"
#include "furniture/panels/side_geometry.h"
#include "geom/curves/contour.h"
#include "geom/model/o_types.h"
#include "input/pick.h"
#include "input/rubber.h"
#include "macro/scanner.h"
#include "render/aux/aux_draw.h"
#include "render/redraw/redraw.h"
#include "render/views/view_coords.h"
#include "scene/panel/pnl_build.h"
#include "scene/panel/pnl_codes.h"
#include "ui/prompts/rubber_draw.h"

PANEL_SIDE_SWITCHES panel_side_switches;

namespace {

constexpr int kEdgeNames = 29388, kPanelTexts = 29495, kEndTexts = 29494, kButtKinds = 29392;
constexpr int kButtLabel = 28539, kEdgingLabel = 28540, kFixingLabel = 28538;
constexpr int kStraightCut = 29396, kAngleCut = 29397, kBevelCut = 29398;
constexpr int kNothingThere = 13115, kPicked = 3;
constexpr std::uint32_t kAskFlags = REQ_F_POINT | REQ_F_KEYWORD | REQ_F_NO_BLOCK;
// Fields of 29388 naming a rectangle's sides 1..8.
constexpr int kRectField[8] = {3, 6, 2, 7, 4, 8, 1, 5};

// What one prompt's hover works on.
struct Hover {
  PanelDesc panel;
  // Set only once the description has been read; it tells hover_clear whether there is a
  // description to free and SideHover whether there is a panel to test.
  bool panel_read = false;
  CONTOUR outline{};
  double thickness = 0;
  // hover_clear leaves this as it was and read_profile does not set it, so a profile pick must
  // store its matrix here before mark_end or ProfileEndHover runs.
  MAT4 placement{};
  ProfileDesc profile{};
  RailPath path;
  std::int32_t last = 0;
};
Hover hover;

// Releases what the record owns and resets it, so a second call finds nothing left to free. The
// thickness, placement and profile keep old values; panel_read and the length of the path say
// whether the record may be used.
void hover_clear() {
  if (hover.panel_read) PanelDescFree(&hover.panel);
  hover.panel_read = false;
  cnt_free_points(&hover.outline);
  hover.outline = CONTOUR{};
  hover.path = RailPath{};
  hover.last = 0;
}

// A label of the menus without its accelerator mark.
std::string label(int id) {
  std::string s = txt_res_field(id, 0);
  std::erase(s, '&');
  return s;
}

std::string field(int id, int n) { return txt_res_field(id, n); }

std::string formatted(const std::string& format, std::int32_t value) {
  // The format comes from the text resources and must take exactly one int; a result over 255
  // characters is cut.
  char t[256];
  std::snprintf(t, sizeof t, format.c_str(), static_cast<int>(value));
  return t;
}

std::string material_name(std::int32_t id) {
  // A material whose name is not found, or is empty, is shown by its number.
  char name[256] = {};
  if (MaterialNameByCode(name, id) && name[0]) return name;
  return std::to_string(id);
}

// Half the marker size plus 3 pixels: a marker size of 10 puts the text 8 pixels right of and
// below the point.
int text_offset() { return reg_settings.reg_osnap_marker_size / 2 + 3; }

// The view point of a cursor position.
D_POINT view_point_of(int x, int y) {
  // The cursor goes through world coordinates into the view's, because SideHitTest expects a view
  // point.
  D_POINT world, v;
  cursor_model_point(x, y, &world);
  view_world_to_view(&world, &v);
  return v;
}

// Drops the previous object first. When only the outline fails, the result is false with the
// description still loaded, so callers clear the record on failure too.
bool read_panel(ENT_HEADER* panel) {
  hover_clear();
  if (!panel || !PanelDescFromObject(panel, &hover.panel, 1)) {
    // panel_read is still false here, so hover_clear would not release what a failed read left in
    // the description.
    PanelDescFree(&hover.panel);
    return false;
  }
  hover.panel_read = true;
  if (!pnl_outline_build_simple(&hover.panel.section, &hover.outline)) return false;
  hover.thickness = hover.panel.thickness;
  hover.placement = hover.panel.placement;
  return true;
}

int side_at(const D_POINT& view_point, std::int32_t* code, std::int32_t* list) {
  return SideHitTest(&view_point, &hover.outline, hover.thickness, &hover.panel.bent, code, &hover.placement, list);
}

// Accepts only a group whose path has at least two points, so both ends and one segment exist for
// the callers. The matrix is written on success only.
bool read_profile(ENT_HEADER* profile, MAT4* matrix) {
  hover_clear();
  if (!profile || !ObjBlob62Read(profile, &hover.profile) || !ProfilePath(&hover.profile, &hover.path)) return false;
  if (profile->type != OT_GROUP || hover.path.points.size() < 2) return false;
  MAT4 m;
  mat4_identity(&m);
  // Paths of every kind but 3 are turned by minus a quarter turn about the y axis (acos(-1) is pi,
  // so -pi/2) before the object's placement is applied.
  if (hover.profile.path_kind != 3) {
    const D_POINT origin{0, 0, 0}, y{0, 1, 0};
    mat4_rotate_about_line(&m, &origin, &y, -std::acos(-1.0) / 2);
  }
  mat4_premultiply(&m, &ent_data_as<PLACED_DATA>(profile)->placement);
  *matrix = m;
  return true;
}

// Any non-zero end means the last point. The path must not be empty, and hover.placement must
// already hold the profile's matrix.
void mark_end(std::int32_t end) {
  D_POINT p;
  mat4_xform_point(&hover.placement, end ? &hover.path.points.back() : &hover.path.points.front(), &p);
  view_mark_point_all(-1, &p, 1, 4, nullptr);
}

// The request run with the input layer's pick flag up, so that cursor
// callbacks see a part pick waiting.
int run_picking() {
  // The destructor puts the flag back however the request is left, and to its former value rather
  // than 0, so a request run inside another does not lower the outer one's flag.
  struct Running {
    int kept = inp_pick_state.inp_pick_running;
    Running() { inp_pick_state.inp_pick_running = 1; }
    ~Running() { inp_pick_state.inp_pick_running = kept; }
  } running;
  return req_run();
}

// The first candidate of a hover pass over one object, else null.
ENT_HEADER* hovered(void* candidates, int kind) {
  return kind == 1 && candidates ? static_cast<ENT_HEADER* const*>(candidates)[0] : nullptr;
}

// Asks until the answer's point hits (3), another answer comes or a break
// ends it; a miss says 13115.
template <class Hit>
int ask_until_hit(const char* prompt, const std::int32_t* options, ReqPointFn draw, Hit hit) {
  // Every round sets the request up again from a reset, so nothing set for the previous question
  // carries over.
  for (;;) {
    req_reset();
    req_set_cursor(0);
    req_set_prompt(prompt ? prompt : "");
    req_set_keyword_list(options);
    req_set_option_list(options);
    req_set_flags(kAskFlags);
    req_set_draw_callback(draw);
    const int result = run_picking();
    // Removed before the answer is examined: the callback draws from the hover record, which the
    // prompts clear soon after this loop.
    req_set_draw_callback(nullptr);
    if (result != REQ_POINT) return result;
    const D_POINT at{inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
    if (hit(at)) return kPicked;
    msg_show(kNothingThere, nullptr, 0);
    if (user_break_check()) return 0;
  }
}

}  // namespace

// With code 3002 the kind is 3 and the number 2. If item 2 is the outline of a rectangle,
// kRectField[2] selects field 2 of the edge names; on another item the text is field 0, the number
// 2 and the edge text for kind 3.
std::string SideNameText(const PanelDesc* panel, std::int32_t code) {
  const std::int32_t kind = code_high(code), number = code_low3(code);
  const std::string edge = formatted(field(kPanelTexts, 7), kind);
  if (number == panel->outline_item) {
    if (panel->shape == PANEL_RECT) return kind >= 1 && kind <= 8 ? field(kEdgeNames, kRectField[kind - 1]) : edge;
    return field(kPanelTexts, 8) + ", " + edge;
  }
  return field(kEdgeNames, 0) + " " + std::to_string(number) + ", " + edge;
}

std::string SideInfoText(PanelDesc* panel, std::int32_t code) {
  const std::int32_t kind = code_high(code), number = code_low3(code);
  std::string out;
  // Butt types count from 1 and the resource fields from 0, so type 1 reads field 0.
  if (panel_side_switches.butts)
    for (const PanelButt& b : panel->butts)
      if (b.element == number && b.part == kind) out += "\r\n" + label(kButtLabel) + ": " + field(kButtKinds, b.type - 1);
  if (panel_side_switches.edging) {
    std::int32_t first = 0, second = 0, flags = 0;
    double length = 0;
    panel_edge_info(panel, number, kind, &first, &second, &flags, &length);
    // One material is enough for the line. Both are then printed, so a code of 0 appears as its
    // name or as "0".
    if (first || second) out += "\r\n" + label(kEdgingLabel) + ": " + material_name(first) + ", " + material_name(second);
  }
  if (panel_side_switches.fixings)
    for (const PanelFixing& f : panel->fixings) {
      if (f.contour != number || f.element != kind) continue;
      std::string name;
      if (!FixingKindName(f.kind, &name)) name = std::to_string(f.kind);
      out += "\r\n" + label(kFixingLabel) + ": " + name;
    }
  return out;
}

int SideOverlayText(int x, int y, PanelDesc* panel, std::int32_t code) {
  const std::string text = SideNameText(panel, code) + SideInfoText(panel, code);
  return view_draw_overlay_text(x + text_offset(), y + text_offset(), 10, text.c_str());
}

// Without a loaded panel, or with no side under the cursor, nothing is drawn and only the redraw's
// own verdict is returned.
int SideHover(int x, int y) {
  if (!hover.panel_read) return wnd_redraw_may_continue();
  std::int32_t code = 0, list = 0;
  if (side_at(view_point_of(x, y), &code, &list)) {
    hover.last = code;
    PreviewSidesWithCode(&hover.outline, hover.thickness, code, &hover.placement, list, &hover.panel.bent);
    SideOverlayText(x, y, &hover.panel, code);
  }
  return wnd_redraw_may_continue();
}

// The placement, outline and thickness are written only when the result is 3; on any other result
// the outline is freed here and the caller's variables stay untouched.
int SidePickPrompt(const char* prompt, ENT_HEADER* panel, const std::int32_t* options, MAT4* placement,
                   CONTOUR* outline, double* thickness, std::int32_t* code) {
  if (!read_panel(panel)) {
    hover_clear();
    return 0;
  }
  const int result = ask_until_hit(prompt, options, &SideHover, [&](const D_POINT& at) {
    // The answered point is in world coordinates, so it is converted to the view before the same
    // test the hover uses.
    D_POINT v;
    view_world_to_view(&at, &v);
    std::int32_t list = 0;
    return side_at(v, code, &list) != 0;
  });
  if (result == kPicked) {
    *placement = hover.placement;
    *thickness = hover.thickness;
    *outline = hover.outline;  // handed over
    // The outline's points now belong to the caller; blanking the record keeps hover_clear from
    // freeing them.
    hover.outline = CONTOUR{};
  }
  hover_clear();
  return result;
}

// Takes a point already in view coordinates. It loads and clears the shared record, so a panel or
// profile loaded there before does not survive the call.
int SideHitForMacro(double x, double y, ENT_HEADER* panel, std::int32_t* code, int highlight) {
  if (!read_panel(panel)) {
    hover_clear();
    return 0;
  }
  std::int32_t list = 0;
  const int hit = side_at(D_POINT{x, y, 0}, code, &list);
  if (hit && highlight) {
    PreviewSidesWithCode(&hover.outline, hover.thickness, *code, &hover.placement, list, &hover.panel.bent);
    // The overlay text is placed in screen pixels, so the view point is carried back to the world
    // and projected.
    std::int16_t sx = 0, sy = 0;
    const D_POINT v{x, y, 0};
    D_POINT world;
    view_view_to_world(&v, &world);
    view_project_point(&world, &sx, &sy);
    SideOverlayText(sx, sy, &hover.panel, *code);
  }
  hover_clear();
  return hit ? 1 : 0;
}

int SideMacroHover(int x, int y, void* candidates, int kind) {
  if (ENT_HEADER* panel = hovered(candidates, kind)) {
    D_POINT v{};
    // The candidate pass gives pixels while the hit function wants view coordinates. The code
    // found is dropped, since only the highlight matters here.
    view_unproject_point(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), &v);
    std::int32_t code = 0;
    SideHitForMacro(v.x, v.y, panel, &code, 1);
  }
  return 1;
}

// The length and the two end cuts that ProfileDescPath also reports are not needed here and are
// dropped.
int ProfilePath(const ProfileDesc* d, RailPath* path) {
  double length = 0;
  const ElemEnd *start = nullptr, *finish = nullptr;
  return ProfileDescPath(d, path, &length, &start, &finish);
}

// The path is handed back unplaced, to be used together with the matrix, as NearerProfileEnd
// expects. The hover record stays loaded afterwards.
int ProfilePreview(ENT_HEADER* profile, RailPath* path, MAT4* matrix) {
  inp_marker_redraw(1);
  if (!read_profile(profile, matrix)) return 0;
  for (std::size_t i = 0; i + 1 < hover.path.points.size(); ++i) {
    D_POINT a, b;
    mat4_xform_point(matrix, &hover.path.points[i], &a);
    mat4_xform_point(matrix, &hover.path.points[i + 1], &b);
    inp_rubber_segment(1, &a, &b);
  }
  *path = hover.path;
  return 1;
}

int NearerProfileEnd(const MAT4* matrix, const RailPath& path, const D_POINT* world, std::int32_t* end) {
  *end = -1;
  if (path.points.size() < 2) return 0;
  D_POINT ends[2], p;
  for (int i = 0; i < 2; ++i) {
    D_POINT placed;
    mat4_xform_point(matrix, i ? &path.points.back() : &path.points.front(), &placed);
    view_world_to_view(&placed, &ends[i]);
  }
  view_world_to_view(world, &p);
  // Only x and y of the view count, not depth. With ends at (0,0) and (10,0) and the point at
  // (7,0), the distances are 7 and 3, so the end is 1.
  const double d0 = std::hypot(ends[0].x - p.x, ends[0].y - p.y);
  const double d1 = std::hypot(ends[1].x - p.x, ends[1].y - p.y);
  // Equal distances name no end, as happens when both ends fall on one spot in the view, for
  // instance on a closed path.
  if (d0 == d1) return 0;
  *end = d1 < d0 ? 1 : 0;
  return 1;
}

std::string ProfileEndText(const ProfileDesc* d, std::int32_t end) {
  std::string out = field(kEndTexts, end == 1 ? 7 : 6);
  if (!panel_side_switches.end_data) return out;
  const double trim = end == 1 ? d->trim_end : d->trim_start;
  const ElemEnd& e = end == 1 ? d->finish : d->start;
  // The test is on the exact trim but the text is rounded: 12.6 shows as 13, and 0.3 still gets a
  // line, showing 0.
  if (trim != 0) out += "\r\n" + field(kEndTexts, 8) + ": " + std::to_string(static_cast<int>(std::lround(trim)));
  // The angle is held in radians, so pi/4 shows as 45. A mitre value other than 0, 1 or 2 adds no
  // cut line.
  const int degrees = static_cast<int>(std::lround(e.angle * 180 / std::acos(-1.0)));
  if (e.mitre == 0) out += "\r\n" + field(kStraightCut, 1);
  else if (e.mitre == 1) out += "\r\n" + field(kAngleCut, 3) + ": " + std::to_string(degrees);
  else if (e.mitre == 2) out += "\r\n" + field(kBevelCut, 3) + ": " + std::to_string(degrees);
  return out;
}

int ProfileEndOverlay(int x, int y, const ProfileDesc* d, std::int32_t end) {
  const std::string text = ProfileEndText(d, end);
  return view_draw_overlay_text(x + text_offset(), y + text_offset(), 10, text.c_str());
}

int ProfileEndHover(int x, int y) {
  // A cleared record has an empty path, so this also covers a call with no profile loaded.
  if (hover.path.points.size() < 2) return wnd_redraw_may_continue();
  D_POINT world;
  cursor_model_point(x, y, &world);
  std::int32_t end = -1;
  if (NearerProfileEnd(&hover.placement, hover.path, &world, &end)) {
    hover.last = end;
    mark_end(end);
    ProfileEndOverlay(x, y, &hover.profile, end);
  }
  return wnd_redraw_may_continue();
}

int ProfileEndPickPrompt(const char* prompt, ENT_HEADER* profile, const std::int32_t* options, std::int32_t* end) {
  MAT4 m;
  if (!read_profile(profile, &m)) {
    hover_clear();
    return 0;
  }
  // The hover and mark_end take the matrix from the record, so it must be the one the hit test
  // below uses.
  hover.placement = m;
  const int result = ask_until_hit(prompt, options, &ProfileEndHover, [&](const D_POINT& at) {
    return NearerProfileEnd(&m, hover.path, &at, end) != 0;
  });
  hover_clear();
  return result;
}

int ProfileEndHitForMacro(double x, double y, ENT_HEADER* profile, std::int32_t* end, int highlight) {
  MAT4 m;
  if (!read_profile(profile, &m)) {
    hover_clear();
    return 0;
  }
  hover.placement = m;
  D_POINT world;
  const D_POINT v{x, y, 0};
  // NearerProfileEnd takes a world point and projects it itself, so the view point is converted
  // first.
  view_view_to_world(&v, &world);
  const int hit = NearerProfileEnd(&m, hover.path, &world, end);
  if (hit && highlight) {
    mark_end(*end);
    std::int16_t sx = 0, sy = 0;
    view_project_point(&world, &sx, &sy);
    ProfileEndOverlay(sx, sy, &hover.profile, *end);
  }
  hover_clear();
  return hit;
}

int ProfileEndMacroHover(int x, int y, void* candidates, int kind) {
  if (ENT_HEADER* profile = hovered(candidates, kind)) {
    D_POINT v{};
    view_unproject_point(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), &v);
    std::int32_t end = -1;
    ProfileEndHitForMacro(v.x, v.y, profile, &end, 1);
  }
  return 1;
}
