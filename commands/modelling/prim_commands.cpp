/*
 * Each command is a dialogue that gathers points, then sizes as typed values, picked points or a
 * table dialog, and then builds one body and hands it to a shared routine that puts it in the
 * scene. Result 3 means success throughout, and other results are passed up unchanged so that a
 * cancelled prompt ends the command before anything is built. Refused input shows a message and
 * repeats the question unless a break is pending. The previews depend on shared state, a rubber
 * band anchor and the circle input record, which must be filled before the prompt that draws from
 * them.
 */
#include "commands/modelling/prim_commands.h"

#include <algorithm>
#include <cmath>

#include "commands/construct/point_commands.h"
#include "commands/modelling/circle_input.h"
#include "commands/modelling/prim_frame.h"
#include "commands/modelling/solid_dialogs.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "geom/model/o_record.h"
#include "geom/surface/prim_make.h"
#include "geom/surface/surf_state.h"
#include "input/cons_preview.h"
#include "input/point_state.h"
#include "macro/cmdloop.h"
#include "macro/obj_refs.h"
#include "macro/scanner.h"
#include "render/views/ucs_frames.h"
#include "render/views/view_coords.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/point_value.h"

// Copies from the shared answer record, so call it straight after the prompt whose point is
// wanted.
D_POINT prim_answer_point() { return {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]}; }

// Enter counts as a point only when empty_is_last is set, and it then yields the stored last
// point. On any result but 3, out is left untouched, so callers must not read it.
int prim_ask_point(int prompt, const std::int32_t* keys, int empty_is_last, ReqPointFn draw, D_POINT* out) {
  const int r = inp_get_point(0, empty_is_last, keys, nullptr, txt_load(prompt), draw);
  if (r == 3) {
    *out = prim_answer_point();
    return 3;
  }
  if (r == REQ_EMPTY && empty_is_last) {
    *out = inp_point_state.last_point;
    return 3;
  }
  return r;
}

// The scene change and its undo note sit between begin and commit, so they form one step. The body
// is used without a null test; callers check it first. A null last leaves the stored last point as
// it was.
int prim_add_body(ENT_HEADER* body, std::int32_t command, const D_POINT* last) {
  undo_begin_step(command);
  obj_set_modified(body);
  obj_add_to_scene(body);
  undo_note_added(body);
  undo_commit_step();
  obj_store_output(body);
  if (last) inp_set_last_point(last);
  return 3;
}

namespace {

// These command numbers serve twice: handlers are registered under them, and they label the undo
// step of the body made.
constexpr std::int32_t kCylinder = 15, kBox = 14, kCone = 16, kTorus = 18, kPrism = 1048, kPyramid = 1049;
constexpr std::int32_t kKwFourPoints = 17107, kKwHeight = 17111, kKwTable = 17312, kKwSides = 17308;
constexpr std::int32_t kKwInside = 17309, kKwOutside = 17310, kKwNormal = 17335;
constexpr int kMsgPositive = 12528, kMsgTwoZero = 12547, kMsgNoOffset = 12548, kMsgNoHeight = 12549;
constexpr int kMsgSamePoint = 12608, kMsgBothZero = 12612, kMsgNegative = 13202, kMsgNullAxis = 12662;


// A message; true when the command must stop.
bool prim_refused(int id) {
  msg_show(id, nullptr, 0);
  return cmd_check_break() != 0;
}

// A value or a point: 3 with the value, 4 with the point, else the result.
int prim_ask_value(int prompt, const std::int32_t* keys, ReqPointFn draw, double* value, D_POINT* point) {
  // Callers must tell 3 from 4, because the answer lies in value for the first and in point for
  // the second.
  return req_get_point_ex(0, keys, keys, txt_load(prompt), 0, nullptr, draw, point, value);
}

// The drawing callbacks receive only cursor coordinates, so the fixed end of the band reaches them
// through this variable. Set it before starting a prompt that uses band_line or band_box.
D_POINT g_band_from{};
int band_line(int x, int y) {
  D_POINT p;
  cursor_model_point(x, y, &p);
  return draw_line_preview(&g_band_from, &p);
}
int band_box(int x, int y) {
  D_POINT p;
  cursor_model_point(x, y, &p);
  return draw_box_preview(&g_band_from, &p, nullptr);
}

// The whole number of sides (prompt 15614), at least 3; 3 when it was taken.
int ask_sides(std::int16_t* sides) {
  // Enter keeps the count already in sides, which is also the default text shown.
  for (;;) {
    req_reset();
    req_set_flags(REQ_F_NUMBER | REQ_F_LINE_EMPTY | REQ_F_COMMA_EMPTY);
    req_set_prompt(txt_load(15614));
    char text[16];
    std::snprintf(text, sizeof text, "%d", *sides);
    req_set_default_text(text);
    const int r = req_run();
    if (r == REQ_EMPTY) return 3;
    if (r != REQ_INTEGER && r != REQ_REAL) return r;
    const double v = r == REQ_REAL ? req_answer_number() : req_answer_short();
    // Accepts whole numbers from 3 to 32766, also when typed as a real: 6.0 passes, while 2 and
    // 6.5 are refused. The upper limit keeps the cast to 16 bits in range.
    if (v == std::floor(v) && v > 2 && v <= 32766) {
      *sides = static_cast<std::int16_t>(v);
      return 3;
    }
    if (prim_refused(12561)) return 0;
  }
}

// The axis height as a value (prompt 15533): moves the top point. 3, or the result.
int ask_height(const D_POINT* base, D_POINT* top) {
  for (;;) {
    // Starts from the present axis length. A picked point counts only by its distance from the
    // base; the axis keeps its direction wherever the point lies.
    double h = vec3_distance(base, top);
    D_POINT picked;
    const int r = prim_ask_value(15533, nullptr, nullptr, &h, &picked);
    if (r == 4) h = vec3_distance(base, &picked);
    if (r != 3 && r != 4) return r;
    // Written as a negated comparison so that NaN is refused along with zero, tiny and negative
    // heights.
    if (!(h >= geo_tolerance) || !std::isfinite(h)) {
      if (prim_refused(kMsgSamePoint)) return 0;
      continue;
    }
    // Moves the top along the old axis: base (0, 0, 0), top (0, 0, 2) and height 5 give top (0, 0,
    // 5). This needs base and top to be distinct, which ask_axis has ensured.
    D_POINT dir;
    vec3_sub(top, base, &dir);
    if (!vec3_normalize(&dir)) return 0;
    *top = {base->x + dir.x * h, base->y + dir.y * h, base->z + dir.z * h};
    return 3;
  }
}

// Base point (prompt 15531; keyword 17308 for the side count) and top point
// (15532), refused while they coincide. 3, or the prompt's result.
int ask_axis(D_POINT* base, D_POINT* top, std::int16_t* sides) {
  // A null sides withdraws the side count keyword, which suits the round bodies. After a side
  // count is taken, the base point is asked again.
  const std::int32_t side_keys[] = {kKwSides, IDLIST_END};
  for (;;) {
    const int r = prim_ask_point(15531, sides ? side_keys : nullptr, 1, nullptr, base);
    if (r == REQ_KEYWORD && sides && inp_answer.chosen_id == kKwSides) {
      const int s = ask_sides(sides);
      if (s != 3) return s;
      continue;
    }
    if (r != 3) return r;
    break;
  }
  // The band to the top point starts at the base, so the anchor is set between the two prompts.
  g_band_from = *base;
  for (;;) {
    const int r = prim_ask_point(15532, nullptr, 0, &band_line, top);
    if (r != 3) return r;
    // Everything after this derives a direction from base to top, so coinciding points must not
    // get through.
    if (!vec3_equal_tol(base, top, geo_tolerance)) return 3;
    if (prim_refused(kMsgSamePoint)) return 0;
  }
}

void start_circle_input(std::int16_t kind, const D_POINT& base, const D_POINT& top, int sides, int no_rotate) {
  // Replacing the whole record drops what an earlier stage left in it. Callers must therefore set
  // mode and first after this call, not before.
  modelling_state.circle_input = CIRCLE_INPUT{};
  modelling_state.circle_input.body_kind = kind;
  modelling_state.circle_input.p0 = base;
  modelling_state.circle_input.p1 = top;
  modelling_state.circle_input.sides = static_cast<std::int16_t>(sides);
  modelling_state.circle_input.no_rotate = static_cast<std::int16_t>(no_rotate);
  circle_input_frame();
}

// A radius from a value or a point (through the radius stage); the point's
// corner when one was picked. 3 with it, 6 a keyword, else the result. The
// options may show fewer keywords than are taken.
int ask_radius(int prompt, const std::int32_t* keys, double* radius, D_POINT* corner, bool* picked,
               const std::int32_t* options = nullptr) {
  // Works on a copy, so the caller's radius changes only on success and a keyword answer leaves it
  // alone.
  double v = *radius;
  D_POINT p;
  const int r = req_get_point_ex(0, keys, options ? options : keys, txt_load(prompt), 0, nullptr,
                                 &circle_input_preview, &p, &v);
  if (r == 4) {
    // A picked point is turned into a radius through the circle input record, after its frame is
    // set up again. picked is only ever raised here, so the caller has to clear it first.
    circle_input_frame();
    if (!circle_input_radius(&p, &v, corner)) return 0;
    *picked = true;
  } else if (r != 3) {
    return r;
  }
  *radius = v;
  return 3;
}

}  // namespace

// ---- box ----

namespace {

// A box being asked: its frame, its size in the frame, and the side still
// missing (-1 none).
struct BoxShape {
  MAT4 frame;
  D_POINT size{0, 0, 0};
  // An axis index into size: 0 for x, 1 for y, 2 for z.
  int missing = -1;
};

// The first corner; the keyword switches to three points. 3, or the prompt's result.
int box_ask_first(D_POINT* first, bool* three_points) {
  // Once three points are chosen the keyword is no longer offered or accepted, so the switch works
  // one way and the first corner is simply asked again.
  const std::int32_t first_keys[] = {kKwFourPoints, IDLIST_END};
  for (;;) {
    const int r = prim_ask_point(15516, *three_points ? nullptr : first_keys, 0, nullptr, first);
    if (r == REQ_KEYWORD && !*three_points && inp_answer.chosen_id == kKwFourPoints) {
      *three_points = true;
      continue;
    }
    return r;
  }
}

// The opposite corner in the user coordinates: a side of nothing at most
// (then asked for), the frame the user coordinates at the first corner.
int box_by_corners(const D_POINT& first, BoxShape* box) {
  // Both corners are compared in user coordinates, so the box's sides run along the user axes and
  // not the world's. The differences keep their sign: a second corner to the left gives a negative
  // x size.
  MAT4 to_ucs, to_world;
  ucs_get_matrix_second(&to_ucs);
  ucs_get_matrix_first(&to_world);
  D_POINT a;
  mat4_xform_point(&to_ucs, &first, &a);
  for (;;) {
    D_POINT second, b;
    const int r = prim_ask_point(15517, nullptr, 0, &band_box, &second);
    if (r != 3) return r;
    mat4_xform_point(&to_ucs, &second, &b);
    box->size = {b.x - a.x, b.y - a.y, b.z - a.z};
    // Counts the flat directions. A difference of (4, 0, 3) has one, so y is recorded as missing
    // and asked for later; (4, 0, 0) has two and is refused, as a single further number could not
    // complete it.
    int zeros = 0;
    for (int k = 0; k < 3; ++k)
      if (std::fabs(vec3_coord(&box->size, k)) < geo_tolerance) ++zeros, box->missing = k;
    // Clears the index a refused earlier try may have left, or a complete box would still be asked
    // for a side.
    if (zeros == 0) box->missing = -1;
    if (zeros <= 1) break;
    if (prim_refused(kMsgTwoZero)) return 0;
  }
  // The frame: the user coordinates moved to the first corner.
  MAT4 shift;
  // The shift is expressed in user coordinates, so it has to act before the change to world
  // coordinates.
  mat4_identity(&shift);
  mat4_translate(&shift, &a);
  box->frame = shift;
  mat4_premultiply(&box->frame, &to_world);
  return 3;
}

// The base by three points: the first edge, then a point off it; the height
// is asked for.
int box_by_three_points(const D_POINT& first, BoxShape* box) {
  D_POINT second, third;
  for (;;) {
    const int r = prim_ask_point(15517, nullptr, 0, &band_line, &second);
    if (r != 3) return r;
    // The first edge gives the frame its x direction, so it needs a length.
    if (!vec3_equal_tol(&first, &second, geo_tolerance)) break;
    if (prim_refused(kMsgTwoZero)) return 0;
  }
  for (;;) {
    const int r = prim_ask_point(15518, nullptr, 0, &band_line, &third);
    if (r != 3) return r;
    MAT4 f;
    ucs_from_three_points(&first, &second, &third, &f);
    MAT4 inverse;
    if (!mat4_invert(&f, &inverse)) return 0;
    D_POINT l;
    mat4_xform_point(&inverse, &third, &l);
    // In the frame, y is the third point's offset from the first edge. Near zero the three points
    // lie on one line and span no base.
    if (std::fabs(l.y) >= geo_tolerance) {
      box->frame = f;
      // The depth keeps its sign, so the base may extend to either side of the first edge. The
      // zero height is a placeholder until the missing side, index 2, is answered.
      box->size = {vec3_distance(&first, &second), l.y, 0};
      box->missing = 2;
      return 3;
    }
    if (prim_refused(kMsgNoOffset)) return 0;
  }
}

// The missing side: a value, a height, a point measured in the frame, or
// all three sides in the table.
int box_ask_missing(bool three_points, BoxShape* box) {
  const std::int32_t size_keys[] = {kKwHeight, kKwTable, IDLIST_END};
  D_POINT& size = box->size;
  // Repeats until one answer fills the missing side; keywords, typed values and picked points all
  // meet at the test near the end.
  for (;;) {
    double value = 0;
    D_POINT point;
    const int prompt = three_points ? 15519 : 15518;
    const int r = prim_ask_value(prompt, size_keys, nullptr, &value, &point);
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kKwHeight) {
      double h = 0;
      D_POINT p;
      const int s = prim_ask_value(15533, nullptr, nullptr, &h, &p);
      if (s != 3) return s;
      if (std::fabs(h) < geo_tolerance || !std::isfinite(h)) {
        if (prim_refused(kMsgSamePoint)) return 0;
        continue;
      }
      // Joins the common path below, where the value is stored in the missing side.
      value = h;
    } else if (r == REQ_KEYWORD && inp_answer.chosen_id == kKwTable) {
      // The table works on copies, so leaving it by any result but 3 keeps the sizes unchanged. On
      // success it replaces all three sides, not just the missing one.
      double x = size.x, y = size.y, z = size.z;
      const int s = box_dialog(&x, &y, &z, 1);
      if (s != 3) return s;
      size = {x, y, z};
      return 3;
    } else if (r == 4) {
      // The point is taken into the box's frame and only its coordinate along the missing axis
      // counts: with z missing, a local point (1, 2, 5) gives 5.
      MAT4 inverse;
      if (!mat4_invert(&box->frame, &inverse)) return 0;
      D_POINT l;
      mat4_xform_point(&inverse, &point, &l);
      value = vec3_coord(&l, box->missing);
    } else if (r != 3) {
      return r;
    }
    // Only the magnitude is tested, so a negative value is kept and sends the side the other way.
    if (std::fabs(value) < geo_tolerance || !std::isfinite(value)) {
      if (prim_refused(three_points ? kMsgNoHeight : kMsgNoOffset)) return 0;
      continue;
    }
    (box->missing == 0 ? size.x : box->missing == 1 ? size.y : size.z) = value;
    return 3;
  }
}

}  // namespace

// The frame and size are written only on success, but first is filled as soon as the first corner
// is answered.
int prim_box_prompt(MAT4* frame, D_POINT* size, D_POINT* first) {
  bool three_points = false;
  int r = box_ask_first(first, &three_points);
  if (r != 3) return r;
  BoxShape box;
  // Both ways of giving the base draw their band from the first corner, so one assignment covers
  // them.
  g_band_from = *first;
  r = three_points ? box_by_three_points(*first, &box) : box_by_corners(*first, &box);
  if (r != 3) return r;
  if (box.missing >= 0) {
    r = box_ask_missing(three_points, &box);
    if (r != 3) return r;
  }
  *frame = box.frame;
  *size = box.size;
  return 3;
}

int cmd_box() {
  MAT4 frame;
  D_POINT size{}, first{};
  const int r = prim_box_prompt(&frame, &size, &first);
  if (r != 3) return r;
  // The frame already carries the position, so the box itself starts at the frame's origin.
  const D_POINT origin{0, 0, 0};
  ENT_HEADER* body = solid_make_box(&size, &origin, &frame);
  if (!body) return 0;
  return prim_add_body(body, kBox, &first);
}

// ---- cone ----

int cmd_cone() {
  D_POINT base, top;
  int r = ask_axis(&base, &top, nullptr);
  if (r != 3) return r;
  const std::int32_t keys[] = {kKwHeight, kKwTable, IDLIST_END};
  double radii[2] = {0, 0};
  int segments = surf_state.segment_count_setting;
  // which moves on only after an accepted radius. A keyword or refusal comes back with the same
  // index and repeats that question.
  for (int which = 0; which < 2;) {
    // Rebuilt on each pass, because the height keyword may have moved the top since the last one.
    start_circle_input(4, base, top, 0, 1);
    modelling_state.circle_input.mode = static_cast<std::int16_t>(which ? 2 : 0);
    // Gives the second stage the radius already accepted in the first.
    modelling_state.circle_input.first = radii[0];
    D_POINT corner;
    bool picked = false;
    r = ask_radius(which ? 15621 : 15620, keys, &radii[which], &corner, &picked);
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kKwHeight) {
      r = ask_height(&base, &top);
      if (r != 3) return r;
      continue;
    }
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kKwTable) {
      double h = vec3_distance(&base, &top);
      std::int16_t n = static_cast<std::int16_t>(segments);
      const int s = cone_dialog(&h, &radii[0], &radii[1], &n, 1);
      if (s != 3) return s;
      // One radius may be zero, giving a pointed end, but with both at zero there is no body.
      if (radii[0] < geo_tolerance && radii[1] < geo_tolerance) {
        if (prim_refused(kMsgBothZero)) return 0;
        continue;
      }
      D_POINT dir;
      vec3_sub(&top, &base, &dir);
      vec3_normalize(&dir);
      // Carries the table's height over to the top point, keeping the direction of the axis.
      top = {base.x + dir.x * h, base.y + dir.y * h, base.z + dir.z * h};
      segments = static_cast<int>(n);
      // The table supplied both radii, so the remaining radius question is skipped.
      break;
    }
    if (r != 3) return r;
    // Values clearly below zero are refused, while a negative within the tolerance is rounding
    // noise and becomes exactly 0 just below.
    if (radii[which] < -geo_tolerance) {
      if (prim_refused(kMsgNegative)) return 0;
      continue;
    }
    radii[which] = std::fmax(radii[which], 0.0);
    // Tested only at the second radius, since a zero first radius is fine until the other is
    // known. After a refusal only the second is asked again.
    if (which == 1 && radii[0] < geo_tolerance && radii[1] < geo_tolerance) {
      if (prim_refused(kMsgBothZero)) return 0;
      continue;
    }
    ++which;
  }
  const double height = vec3_distance(&base, &top);
  // Points that are finite but very far apart can still overflow the distance to infinity.
  if (!std::isfinite(height)) {
    msg_show(kMsgSamePoint, nullptr, 0);
    return 0;
  }
  ENT_HEADER* body = solid_make_cone(radii[0], radii[1], &base, &top, height, segments);
  if (!body) return 0;
  return prim_add_body(body, kCone, &base);
}

// ---- prism and pyramid ----

namespace {

// The prism (two_radii false) or the pyramid dialogue.
int polygon_body(bool pyramid) {
  // These are references into the stored defaults, so a new side count or switch is remembered
  // from the moment it is answered, even if the command is cancelled later.
  std::int16_t& sides =
      pyramid ? modelling_state.prim_defaults.pyramid_sides : modelling_state.prim_defaults.prism_sides;
  std::int16_t& circumscribed =
      pyramid ? modelling_state.prim_defaults.pyramid_circumscribed : modelling_state.prim_defaults.prism_circumscribed;
  D_POINT base, top;
  int r = ask_axis(&base, &top, &sides);
  if (r != 3) return r;
  double radii[2] = {0, 0};
  D_POINT vertex{};
  bool have_vertex = false;
  bool from_dialog = false;
  // A prism has one radius and a pyramid two, so the loop below serves both.
  const int count = pyramid ? 2 : 1;
  for (int which = 0; which < count;) {
    // Both switches are taken; the option list shows the one not current.
    const std::int32_t keys[] = {kKwHeight, kKwInside, kKwOutside, kKwTable, IDLIST_END};
    const std::int32_t options[] = {kKwHeight, circumscribed ? kKwInside : kKwOutside, kKwTable, IDLIST_END};
    // Passes the current side count, so the preview follows a change made during the dialogue.
    start_circle_input(pyramid ? 7 : 6, base, top, sides, 0);
    modelling_state.circle_input.mode = static_cast<std::int16_t>(which ? 2 : 0);
    modelling_state.circle_input.first = radii[0];
    const int prompt = pyramid ? (which ? (circumscribed ? 15636 : 15635) : (circumscribed ? 15634 : 15633))
                               : (circumscribed ? 15619 : 15618);
    D_POINT corner;
    bool picked = false;
    r = ask_radius(prompt, keys, &radii[which], &corner, &picked, options);
    if (r == REQ_KEYWORD) {
      const std::int32_t id = inp_answer.chosen_id;
      if (id == kKwHeight) {
        r = ask_height(&base, &top);
        if (r != 3) return r;
      } else if (id == kKwInside || id == kKwOutside) {
        // Flips the stored switch and asks the same radius again, now with the other prompt and
        // option.
        circumscribed = static_cast<std::int16_t>(id == kKwOutside);
      } else if (id == kKwTable) {
        double h = vec3_distance(&base, &top);
        std::int16_t n = sides;
        // The dialogs show circumradii; an inscribed radius is carried over and back.
        const double c = std::cos(3.14159265358979323846 / std::max<int>(n, 3));
        // With the switch off, six sides and radius 10, the table shows 10 / cos(30°), about
        // 11.547. Treating the count as at least 3 keeps the cosine at 0.5 or more, so the
        // division cannot blow up.
        double outer[2] = {circumscribed ? radii[0] : radii[0] / c, circumscribed ? radii[1] : radii[1] / c};
        double inner = c * outer[0];
        const int s = pyramid ? pyramid_dialog(&h, &outer[0], &outer[1], &n, 1) : prism_dialog(&h, &outer[0], &inner, &n, 1);
        if (s != 3) return s;
        const double c2 = std::cos(3.14159265358979323846 / std::max<int>(n, 3));
        radii[0] = circumscribed ? outer[0] : outer[0] * c2;
        radii[1] = circumscribed ? outer[1] : outer[1] * c2;
        if (pyramid && radii[0] < geo_tolerance && radii[1] < geo_tolerance) {
          if (prim_refused(kMsgBothZero)) return 0;
          continue;
        }
        D_POINT dir;
        vec3_sub(&top, &base, &dir);
        vec3_normalize(&dir);
        top = {base.x + dir.x * h, base.y + dir.y * h, base.z + dir.z * h};
        sides = static_cast<std::int16_t>(n);
        from_dialog = true;
        break;
      }
      continue;
    }
    if (r != 3) return r;
    // Only a corner picked with the first radius is kept as the vertex; one picked with the second
    // supplies just its radius.
    if (picked && which == 0) {
      vertex = corner;
      have_vertex = true;
    }
    if (pyramid) {
      if (radii[which] < -geo_tolerance) {
        if (prim_refused(kMsgNegative)) return 0;
        continue;
      }
      radii[which] = std::fmax(radii[which], 0.0);
      if (which == 1 && radii[0] < geo_tolerance && radii[1] < geo_tolerance) {
        if (prim_refused(kMsgBothZero)) return 0;
        continue;
      }
    } else if (std::fabs(radii[0]) < geo_tolerance) {
      if (prim_refused(kMsgPositive)) return 0;
      continue;
    }
    ++which;
  }
  const double height = vec3_distance(&base, &top);
  if (!std::isfinite(height)) {
    msg_show(kMsgSamePoint, nullptr, 0);
    return 0;
  }
  // A null vertex tells the builder that no corner was picked.
  const D_POINT* v = have_vertex ? &vertex : nullptr;
  // The dialog's radii are circumradii.
  const int circ = from_dialog ? 1 : circumscribed;
  ENT_HEADER* body = pyramid ? solid_make_pyramid(radii[0], radii[1], &base, &top, v, height, circ, sides)
                             : solid_make_prism(radii[0], &base, &top, v, height, circ, sides);
  if (!body) return 0;
  return prim_add_body(body, pyramid ? kPyramid : kPrism, &base);
}

}  // namespace

int cmd_prism() { return polygon_body(false); }
int cmd_pyramid() { return polygon_body(true); }

// ---- torus ----

int cmd_torus() {
  D_POINT centre;
  int r = prim_ask_point(15526, nullptr, 1, nullptr, &centre);
  if (r != 3) return r;
  D_POINT axis;
  // The axis starts as the work plane's normal and stays so unless the keyword replaces it.
  inp_work_plane_normal(&axis);
  bool axis_given = false;
  double ring = 0, tube = 0;
  double segments[2] = {static_cast<double>(surf_state.segment_count_setting),
                        static_cast<double>(surf_state.segment_count_setting)};
  for (int which = 0; which < 2;) {
    const std::int32_t keys[] = {axis_given ? -kKwNormal : kKwNormal, kKwTable, IDLIST_END};
    // Lies one axis vector from the centre, since the preview wants two points; its distance is
    // not a height.
    const D_POINT top{centre.x + axis.x, centre.y + axis.y, centre.z + axis.z};
    start_circle_input(5, centre, top, 0, 1);
    modelling_state.circle_input.first = which ? ring : 0;
    double v = which ? tube : ring;
    D_POINT picked;
    r = prim_ask_value(which ? 15528 : 15527, keys, &circle_input_preview, &v, &picked);
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kKwNormal) {
      D_POINT a;
      const int s = inp_get_point(0, 0, nullptr, nullptr, txt_load(15790), nullptr);
      if (s != 3) return s;
      // The point is read as a vector from the origin, not from the centre: (3, 0, 4) becomes the
      // axis (0.6, 0, 0.8). The origin itself has no direction and is refused.
      a = prim_answer_point();
      if (!vec3_normalize(&a)) {
        if (prim_refused(kMsgNullAxis)) return 0;
        continue;
      }
      axis = a;
      axis_given = true;
      continue;
    }
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kKwTable) {
      std::int16_t n1 = static_cast<std::int16_t>(segments[0]), n2 = static_cast<std::int16_t>(segments[1]);
      const int s = torus_dialog(&ring, &tube, &n1, &n2, 1);
      if (s != 3) return s;
      segments[0] = n1, segments[1] = n2;
      // Equal radii would close the hole to a single point, so values within ten tolerances of
      // each other are refused.
      if (std::fabs(ring - tube) < 10 * geo_tolerance) {
        msg_show(13001, txt_load(5158), 0);
        if (cmd_check_break()) return 0;
        continue;
      }
      break;
    }
    if (r == 4) {
      // Projected along the axis onto the plane through the centre.
      D_POINT d;
      vec3_sub(&picked, &centre, &d);
      // Removing the part along the axis leaves the distance from the axis, which relies on the
      // axis having unit length. With centre (0, 0, 0), axis z and a point (3, 4, 9), the rest is
      // (3, 4, 0) and v is 5.
      const double along = vec3_dot(&d, &axis);
      d = {d.x - along * axis.x, d.y - along * axis.y, d.z - along * axis.z};
      v = std::sqrt(vec3_dot(&d, &d));
    } else if (r != 3) {
      return r;
    }
    if (!(std::fabs(v) >= geo_tolerance) || !std::isfinite(v)) {
      if (prim_refused(kMsgPositive)) return 0;
      continue;
    }
    // A negative typed radius counts by its magnitude, so the comparison and the builder both see
    // a positive one.
    v = std::fabs(v);
    // The same closeness test as after the table; ring is already fixed here, so only the tube is
    // asked again.
    if (which == 1 && std::fabs(ring - v) < 10 * geo_tolerance) {
      msg_show(13001, txt_load(5158), 0);
      if (cmd_check_break()) return 0;
      continue;
    }
    (which ? tube : ring) = v;
    ++which;
  }
  ENT_HEADER* body = solid_make_torus(ring, tube, &centre, &axis, static_cast<int>(segments[0]),
                                      static_cast<int>(segments[1]));
  if (!body) return 0;
  return prim_add_body(body, kTorus, &centre);
}

// ---- cylinder ----

int cmd_cylinder() {
  D_POINT base, top;
  int r = ask_axis(&base, &top, nullptr);
  if (r != 3) return r;
  // Set before the radius is asked, so the base remains the last point even when the command ends
  // without a body.
  inp_set_last_point(&base);
  double h = vec3_distance(&base, &top), radius = 0;
  std::int16_t segments = surf_state.segment_count_setting;
  const std::int32_t keys[] = {kKwHeight, kKwTable, IDLIST_END};
  for (;;) {
    start_circle_input(2, base, top, 0, 1);
    D_POINT corner;
    bool picked = false;
    r = ask_radius(16056, keys, &radius, &corner, &picked);
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kKwHeight) {
      r = ask_height(&base, &top);
      if (r != 3) return r;
      // h is passed to the builder next to the two points, so it must be brought in line whenever
      // the top moves.
      h = vec3_distance(&base, &top);
      continue;
    }
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kKwTable) {
      r = cylinder_dialog(&h, &radius, &segments, 1);
      if (r != 3) return r;
      D_POINT dir;
      vec3_sub(&top, &base, &dir);
      if (!vec3_normalize(&dir)) return 0;
      // The reverse case: the table changed h, so the top is moved to match it.
      top = {base.x + dir.x * h, base.y + dir.y * h, base.z + dir.z * h};
      break;
    }
    if (r != 3) return r;
    // A negative radius makes the cylinder of its magnitude.
    if (!(std::fabs(radius) >= geo_tolerance) || !std::isfinite(radius)) {
      if (prim_refused(kMsgPositive)) return 0;
      continue;
    }
    break;
  }
  ENT_HEADER* body = geo_make_arc_object(radius, &base, &top, h, segments);
  // The builder's result is tested before it is handed on, so a failure leaves the scene and the
  // undo history alone.
  if (!body) return 0;
  return prim_add_body(body, kCylinder, &base);
}

// Ties each number to its dialogue; the same number must be passed to prim_add_body for the undo
// step to match the command.
void prim_commands_set_handlers() {
  cmd_set_handler(kCylinder, &cmd_cylinder);
  cmd_set_handler(kBox, &cmd_box);
  cmd_set_handler(kCone, &cmd_cone);
  cmd_set_handler(kTorus, &cmd_torus);
  cmd_set_handler(kPrism, &cmd_prism);
  cmd_set_handler(kPyramid, &cmd_pyramid);
}
