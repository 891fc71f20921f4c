/*
 * Makes closed Paths of Lines with a rectangle or polygon record attached, either for a caller
 * (rect_path_build, polygon_path_build) or through two interactive commands, which add the Path to
 * the scene. Both routes work out the corners, join them with rp_outline, wrap the Lines with
 * rp_make_path and attach the record last. Where a shape is drawn along the axes, the corners are
 * worked out in the current coordinate mode and then turned to world. Buffers for the shape
 * previews are handed over through the shared cons_state.cons_ctx, which must be set before the
 * point is asked for.
 */
#include "commands/modelling/rect_polygon.h"

#include <cmath>

#include "commands/modelling/cons_preview.h"
#include "core/alloc/alloc.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/path_joints.h"
#include "input/anchors.h"
#include "input/cursor_filter.h"
#include "input/point_state.h"
#include "macro/cmdloop.h"
#include "macro/obj_refs.h"
#include "macro/scanner.h"
#include "render/views/ucs_frames.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"
#include "ui/prompts/number_ask.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/rubber_draw.h"

namespace {

constexpr std::int32_t rp_kRectangle = 1037, rp_kPolygon = 1047;
constexpr std::int32_t rp_kKwThreePoints = 17108, rp_kKwSides = 17308, rp_kKwSideMiddle = 17309, rp_kKwVertex = 17310;
constexpr std::int32_t rp_kListEnd = 32767;
constexpr int rp_kMsgBare = 13001, rp_kTextSamePlace = 5114, rp_kTextOnCentre = 12607, rp_kMsgNoMemory = 13012;
// The upper limit also sizes the corner arrays on the stack, so a larger one costs stack: 1024
// points of three doubles take 24 KB. Without the limit those arrays could be overrun.
constexpr int rp_kSidesMin = 3, rp_kSidesMax = 1024;

// Lets the two axes in the drawing plane be addressed by index, whichever axis is square to it; k
// must be 0, 1 or 2.
double& rp_coord(D_POINT& p, int k) { return k == 0 ? p.x : k == 1 ? p.y : p.z; }

D_POINT rp_answer() { return {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]}; }

D_POINT rp_world(const D_POINT& in_mode) {
  D_POINT w;
  ucs_point_by_mode(&in_mode, &w);
  return w;
}

// The Lines of a closed outline through the corners, in order.
bool rp_outline(const D_POINT* corners, int count, ENT_LIST* lines) {
  lst_init(lines);
  // The modulo joins the last corner to the first: with 4 corners the Lines run 0-1, 1-2, 2-3,
  // 3-0. Taking the very same corner leaves no gap from rounding.
  for (int i = 0; i < count; ++i)
    if (!path_add_line(&corners[i], &corners[(i + 1) % count], lines)) {
      obj_destroy_list(lines);
      return false;
    }
  return true;
}

// The Path around the Lines; in_scene: marked, added and noted in the open
// undo step (a failure then leaves the Path to the step's cancelling), else
// the Lines take the colour and a failure destroys the Path. Null on failure.
ENT_HEADER* rp_make_path(ENT_LIST* lines, std::uint8_t trailing, bool in_scene, std::uint8_t colour) {
  ENT_HEADER* path = obj_alloc(OT_PATH);
  if (!path) {
    obj_destroy_list(lines);
    return nullptr;
  }
  omod_set_default_attrs(path);
  if (in_scene) obj_set_modified(path);
  auto* d = ent_data_as<PATH_DATA>(path);
  mat4_identity(&d->placement);
  // The Path takes over the Lines, and the caller's list is emptied so that they have one owner.
  // Hence a caller must not destroy the Lines after this call, whether it succeeds or fails.
  d->members = *lines;
  lst_init(lines);
  d->path_flags = trailing;
  for (ENT_HEADER* e = d->members.first; e; e = e->links[0].next) {
    e->owner = path;
    if (!in_scene) e->colour = colour;
  }
  if (in_scene) {
    obj_add_to_scene(path);
    undo_note_added(path);
  }
  if (!obj_extents(path, &d->box[0], &d->box[1]) || !path_check_contour(path)) {
    if (!in_scene) obj_destroy(path, nullptr);
    return nullptr;
  }
  return path;
}

// The made Path into the macro's output; 3.
int rp_finish(ModcmdDialogue& dialogue, ENT_HEADER* path) {
  dialogue.commit();
  obj_store_output(path);
  return 3;
}

// The number of sides (prompt 15614), from 3 to 1024 (else 12669 and asked
// again); Enter keeps it. 3, else the question's result.
int rp_ask_sides(std::int16_t* sides) {
  std::int16_t n = *sides;
  const int r = req_ask_short_simple(0, &n, txt_load(15614), &chk_segments);
  if (r == REQ_EMPTY) return 3;
  if (r == 3) *sides = n;
  return r;
}

// The polygon preview's buffers and the context pointed at them; freed on every way out.
struct PolygonPreview {
  D_POINT* points = nullptr;
  std::uint16_t* words = nullptr;
  double doubles[2] = {};

  ~PolygonPreview() { release(); }
  // Freed, and the context no longer points at them.
  void release() {
    // The comparisons must come before the blocks are freed, as freeing sets points and words to
    // null. They clear the context only where it still points at this preview, so buffers set by
    // others stay.
    if (cons_state.cons_ctx.direction == points) cons_state.cons_ctx.direction = nullptr;
    if (cons_state.cons_ctx.mode == words) cons_state.cons_ctx.mode = nullptr;
    if (cons_state.cons_ctx.measure == doubles) cons_state.cons_ctx.measure = nullptr;
    polygon_preview_free(&points, &words);
  }
  bool make(int n) {
    // Old buffers go first, since their size depends on n. The new ones are zeroed, so the caller
    // has to write the centre into points[0] and the mode into words[4] again.
    release();
    if (!polygon_preview_alloc(n, &points, &words)) return false;
    cons_state.cons_ctx.mode = words;
    cons_state.cons_ctx.direction = points;
    cons_state.cons_ctx.measure = doubles;
    words[3] = static_cast<std::uint16_t>(n);
    cons_state.cons_first_draw = 1;
    return true;
  }
};

}  // namespace

ENT_HEADER* path_add_line(const D_POINT* a, const D_POINT* b, ENT_LIST* list) {
  ENT_HEADER* line = obj_alloc(OT_LINE);
  if (!line) return nullptr;
  *ent_data_as<LINE_DATA>(line) = LINE_DATA{*a, *b};
  lst_append(list, line);
  return line;
}

RECT_PARAM* param_rect_attach(ENT_HEADER* path, double a, double b) {
  // The new record is made before the old blob is freed, so running out of memory leaves the
  // Path's record unchanged.
  auto* record = static_cast<RECT_PARAM*>(VMalloc(sizeof(RECT_PARAM)));
  if (!record) return nullptr;
  *record = RECT_PARAM{PATH_PARAM_LENGTH, PATH_PARAM_RECT, a, b};
  mem_free_null(&path->blob);
  path->blob = reinterpret_cast<std::uint8_t*>(record);
  return record;
}

POLYGON_PARAM* param_polygon_attach(ENT_HEADER* path, std::int16_t n, double radius) {
  // The size of the rectangle's form: the blob's length word says 18.
  void* block = VMalloc(sizeof(RECT_PARAM));
  if (!block) return nullptr;
  *static_cast<RECT_PARAM*>(block) = RECT_PARAM{};
  auto* record = static_cast<POLYGON_PARAM*>(block);
  *record = POLYGON_PARAM{PATH_PARAM_LENGTH, PATH_PARAM_POLYGON, n, radius};
  mem_free_null(&path->blob);
  path->blob = static_cast<std::uint8_t*>(block);
  return record;
}

int polygon_preview_alloc(int n, D_POINT** points, std::uint16_t** words) {
  *points = nullptr;
  *words = nullptr;
  // For n = 6 this makes 13 points and 41 words. A count outside the limits allocates nothing and
  // takes the same way out as a failed allocation, where both pointers end as null.
  if (n >= rp_kSidesMin && n <= rp_kSidesMax) {
    *points = static_cast<D_POINT*>(VMalloc(static_cast<std::int32_t>(sizeof(D_POINT)) * (2 * n + 1)));
    *words = static_cast<std::uint16_t*>(VMalloc(static_cast<std::int32_t>(sizeof(std::uint16_t)) * (6 * n + 5)));
  }
  if (!*points || !*words) {
    polygon_preview_free(points, words);
    msg_show(rp_kMsgNoMemory, nullptr, 0);
    return 0;
  }
  for (int i = 0; i < 2 * n + 1; ++i) (*points)[i] = D_POINT{0, 0, 0};
  for (int i = 0; i < 6 * n + 5; ++i) (*words)[i] = 0;
  return 1;
}

void polygon_preview_free(D_POINT** points, std::uint16_t** words) {
  mem_free_null(points);
  mem_free_null(words);
}

ENT_HEADER* rect_path_build(double a, double b, const D_POINT* p0, const D_POINT* p1, const D_POINT* p2,
                            std::uint8_t colour) {
  MAT4 frame;
  // Written as negated comparisons so that a NaN size is refused too, along with negative and tiny
  // ones.
  if (!(a >= geo_tolerance) || !(b >= geo_tolerance) || !ucs_from_three_points(p0, p1, p2, &frame)) return nullptr;
  // a runs along the frame's y axis and b along x: a = 2, b = 5 gives (0, 0), (0, 2), (5, 2), (5,
  // 0). The first Line thus has length a, in the order the record stores them.
  const D_POINT local[4] = {{0, 0, 0}, {0, a, 0}, {b, a, 0}, {b, 0, 0}};
  D_POINT corners[4];
  for (int i = 0; i < 4; ++i) mat4_xform_point(&frame, &local[i], &corners[i]);
  ENT_LIST lines;
  if (!rp_outline(corners, 4, &lines)) return nullptr;
  ENT_HEADER* path = rp_make_path(&lines, 1, false, colour);
  if (path && !param_rect_attach(path, a, b)) {
    obj_destroy(path, nullptr);
    return nullptr;
  }
  return path;
}

ENT_HEADER* polygon_path_build(std::int16_t n, double radius, const D_POINT* p0, const D_POINT* p1,
                               const D_POINT* p2, std::uint8_t colour) {
  MAT4 frame;
  // The range test guards both the division by n and the size of the corners array below.
  if (n < rp_kSidesMin || n > rp_kSidesMax || !(radius >= geo_tolerance) || !ucs_from_three_points(p0, p1, p2, &frame))
    return nullptr;
  MAT4 step;
  mat4_identity(&step);
  mat4_rotate_axis(&step, 3, 360.0 / n);
  D_POINT r{radius, 0, 0};
  D_POINT corners[rp_kSidesMax];
  // The arm is turned in the frame's own coordinates and only then placed, so the turn is about
  // local z however the frame lies. With n = 4 each step is 90 degrees.
  for (int i = 0; i < n; ++i) {
    mat4_xform_point(&frame, &r, &corners[i]);
    D_POINT next;
    mat4_xform_vector(&step, &r, &next);
    r = next;
  }
  ENT_LIST lines;
  if (!rp_outline(corners, n, &lines)) return nullptr;
  ENT_HEADER* path = rp_make_path(&lines, 1, false, colour);
  if (path && !param_polygon_attach(path, n, radius)) {
    obj_destroy(path, nullptr);
    return nullptr;
  }
  return path;
}

int cmd_rectangle() {
  ModcmdDialogue dialogue;
  std::uint16_t words[8] = {};
  D_POINT points[5] = {};
  cons_state.cons_ctx.mode = words;
  cons_state.cons_ctx.direction = points;
  dialogue.begin(rp_kRectangle);

  const std::int32_t keys[] = {rp_kKwThreePoints, rp_kListEnd};
  bool three = false;
  int r = inp_get_point(0, 1, keys, keys, txt_load(15744), nullptr);
  if (r == REQ_KEYWORD) {
    three = true;
    r = inp_get_point(0, 1, nullptr, nullptr, txt_load(15744), nullptr);
  }
  if (r != 3 && r != REQ_EMPTY) return dialogue.cancel(r);
  const D_POINT p = r == 3 ? rp_answer() : inp_point_state.last_point;

  D_POINT corners[4];
  if (!three) {
    D_POINT pm;
    ucs_convert_by_mode(&p, &pm);
    points[0] = pm;
    D_POINT wm;
    for (;;) {
      cons_state.cons_first_draw = 1;
      r = inp_get_point(0, 0, nullptr, nullptr, txt_load(15745), &rect_preview);
      if (r != 3) return dialogue.cancel(r);
      const D_POINT w = rp_answer();
      ucs_convert_by_mode(&w, &wm);
      const int k = ucs_check_axes_square(), i = (k + 1) % 3, j = (k + 2) % 3;
      // The opposite corner is moved to the first one's level along k, the axis square to the
      // drawing plane. With k = 2, (1, 2, 0) and (4, 6, 3) the outline is (1, 2), (4, 2), (4, 6),
      // (1, 6) at height 0, with sides 3 and 4.
      rp_coord(wm, k) = rp_coord(pm, k);
      if (!vec3_equal_tol(&pm, &wm, geo_tolerance) && std::fabs(rp_coord(wm, i) - rp_coord(pm, i)) >= geo_tolerance &&
          std::fabs(rp_coord(wm, j) - rp_coord(pm, j)) >= geo_tolerance) {
        D_POINT c = pm, d = pm;
        rp_coord(c, i) = rp_coord(wm, i);
        rp_coord(d, j) = rp_coord(wm, j);
        corners[0] = rp_world(pm);
        corners[1] = rp_world(c);
        corners[2] = rp_world(wm);
        corners[3] = rp_world(d);
        break;
      }
      if (ModcmdDialogue::refused(rp_kMsgBare, txt_load(rp_kTextSamePlace))) return dialogue.cancel(0);
    }
  } else {
    view_slot_set(0, &p);
    D_POINT w;
    for (;;) {
      r = inp_get_point(0, 0, nullptr, nullptr, txt_load(15745), &rubber_cb_line);
      if (r != 3) return dialogue.cancel(r);
      w = rp_answer();
      // Two equal points give no side to measure the width from.
      if (!vec3_equal_tol(&p, &w, geo_tolerance)) break;
      if (ModcmdDialogue::refused(rp_kMsgBare, txt_load(rp_kTextSamePlace))) return dialogue.cancel(0);
    }
    view_slot_set(1, &w);
    const std::int16_t outer_kind = anchors_state.preview_frame.kind;
    D_POINT a2, b2;
    for (;;) {
      // The kind is changed just for the request and put back before its result is looked at, so
      // that no way out leaves it at 4.
      anchors_state.preview_frame.kind = 4;
      cons_state.cons_first_draw = 1;
      r = inp_get_point(1, 0, nullptr, nullptr, txt_load(15518), &box_preview);
      anchors_state.preview_frame.kind = outer_kind;
      if (r != 3) return dialogue.cancel(r);
      const D_POINT t = rp_answer();
      // A third point on the side's line leaves no width.
      if (segment_through_point(&p, &w, &t, &a2, &b2) && !vec3_equal_tol(&p, &a2, geo_tolerance)) break;
      if (ModcmdDialogue::refused(rp_kMsgBare, txt_load(rp_kTextSamePlace))) return dialogue.cancel(0);
    }
    // b2 stands next to w and a2 next to p, so this order goes round the outline; swapping the two
    // would cross its sides.
    corners[0] = p;
    corners[1] = w;
    corners[2] = b2;
    corners[3] = a2;
  }

  ENT_LIST lines;
  if (!rp_outline(corners, 4, &lines)) return dialogue.cancel(0);
  ENT_HEADER* path = rp_make_path(&lines, 1, true, 0);
  // The sides are measured from the corners, so the record agrees with the Lines in either way of
  // input. The Path is in the scene by now, so a failure cancels the step rather than destroying
  // the Path here.
  if (!path ||
      !param_rect_attach(path, vec3_distance(&corners[0], &corners[1]), vec3_distance(&corners[1], &corners[2])))
    return dialogue.cancel(0);
  return rp_finish(dialogue, path);
}

// Without ask_centre the centre must come in already in mode coordinates; point goes out in them
// too, while a result other than 3 leaves point unset.
int polygon_point_input(int prompt, std::int16_t* sides, D_POINT* centre, D_POINT* point, int ask_centre,
                        int allow_coincident) {
  const std::int32_t centre_keys[] = {rp_kKwSides, rp_kListEnd};
  if (ask_centre) {
    for (;;) {
      const int r = inp_get_point(0, 1, centre_keys, centre_keys, txt_load(prompt), nullptr);
      if (r == REQ_KEYWORD) {
        const int rs = rp_ask_sides(sides);
        if (rs != 3) return rs;
        continue;
      }
      if (r != 3 && r != REQ_EMPTY) return r;
      const D_POINT c = r == 3 ? rp_answer() : inp_point_state.last_point;
      ucs_convert_by_mode(&c, centre);
      break;
    }
  }

  PolygonPreview preview;
  if (!preview.make(*sides)) return 0;
  preview.points[0] = *centre;
  mac_block_counter(1);
  const std::int32_t accepted[] = {rp_kKwSides, rp_kKwSideMiddle, rp_kKwVertex, rp_kListEnd};
  const std::int32_t shown_vertex[] = {rp_kKwSides, rp_kKwSideMiddle, rp_kListEnd};
  const std::int32_t shown_middle[] = {rp_kKwSides, rp_kKwVertex, rp_kListEnd};
  D_POINT q{};
  int result = 3;
  for (;;) {
    preview.words[4] = static_cast<std::uint16_t>(modelling_state.polygon_mode ? 2 : 1);
    const int r = inp_get_point(1, 0, accepted, modelling_state.polygon_mode ? shown_middle : shown_vertex,
                                txt_load(modelling_state.polygon_mode ? 15615 : 15616), &polygon_preview);
    if (r == REQ_KEYWORD) {
      const std::int32_t chosen = inp_answer.chosen_id;
      if (chosen == rp_kKwSideMiddle || chosen == rp_kKwVertex) {
        modelling_state.polygon_mode = chosen == rp_kKwSideMiddle ? 1 : 0;
        cons_state.cons_first_draw = 1;
        continue;
      }
      const std::int16_t before = *sides;
      const int rs = rp_ask_sides(sides);
      if (rs != 3) {
        result = rs;
        break;
      }
      if (*sides == before) continue;
      if (!preview.make(*sides)) {
        result = 0;
        break;
      }
      preview.points[0] = *centre;
      continue;
    }
    if (r != 3 && r != REQ_EMPTY) {
      result = r;
      break;
    }
    const D_POINT given = r == 3 ? rp_answer() : inp_point_state.last_point;
    ucs_convert_by_mode(&given, &q);
    const int k = ucs_check_axes_square();
    // The point is brought to the centre's level, so the polygon lies flat; a point straight above
    // the centre therefore counts as on it.
    rp_coord(q, k) = rp_coord(*centre, k);
    if (allow_coincident || !vec3_equal_tol(&q, centre, geo_tolerance)) break;
    if (ModcmdDialogue::refused(rp_kMsgBare, txt_load(rp_kTextOnCentre))) {
      result = 0;
      break;
    }
  }
  // A stop leaves the block to the macro's unwinding.
  if (result != 0) mac_block_counter(0);
  if (result != 3) return result;

  D_POINT v;
  vec3_sub(&q, centre, &v);
  if (modelling_state.polygon_mode) {
    const int k = ucs_check_axes_square(), i = (k + 1) % 3, j = (k + 2) % 3;
    // The point given is a side's middle, so the arm is turned by half a side's angle and
    // lengthened by 1 / cos(half) to reach a vertex. For 4 sides t = 1 and the arm (1, 0) becomes
    // (1, 1), of length 1.414. Both results need the old vi and vj.
    const double half = GEO_PI / *sides;
    const double t = std::sin(half) / std::cos(half);
    const double vi = rp_coord(v, i), vj = rp_coord(v, j);
    rp_coord(v, i) = vi - t * vj;
    rp_coord(v, j) = t * vi + vj;
  }
  vec3_add(centre, &v, point);
  return 3;
}

int cmd_polygon() {
  ModcmdDialogue dialogue;
  D_POINT centre{}, vertex{};
  const int r = polygon_point_input(15613, &modelling_state.polygon_sides, &centre, &vertex, 1, 0);
  if (r != 3) return r;
  const D_POINT centre_world = rp_world(centre);
  inp_set_last_point(&centre_world);
  dialogue.begin(rp_kPolygon);

  const int n = modelling_state.polygon_sides;
  const int k = ucs_check_axes_square();
  MAT4 step;
  mat4_identity(&step);
  // mat4_rotate_axis counts axes from 1 and k from 0, hence k + 1. The turn takes place in mode
  // coordinates, and each corner is turned to world afterwards.
  mat4_rotate_axis(&step, k + 1, 360.0 / n);
  D_POINT arm;
  vec3_sub(&vertex, &centre, &arm);
  // polygon_point_input fails for a count outside 3 to 1024, so n cannot overrun this array.
  D_POINT corners[rp_kSidesMax];
  for (int i = 0; i < n; ++i) {
    D_POINT at;
    vec3_add(&centre, &arm, &at);
    corners[i] = rp_world(at);
    D_POINT next;
    mat4_xform_vector(&step, &arm, &next);
    arm = next;
  }
  ENT_LIST lines;
  if (!rp_outline(corners, n, &lines)) return dialogue.cancel(0);
  ENT_HEADER* path = rp_make_path(&lines, 2, true, 0);
  // vertex is a corner even when a side's middle was given, so the distance is the radius through
  // the vertices.
  if (!path || !param_polygon_attach(path, static_cast<std::int16_t>(n), vec3_distance(&centre, &vertex)))
    return dialogue.cancel(0);
  return rp_finish(dialogue, path);
}

void rect_polygon_set_handlers() {
  cmd_set_handler(rp_kRectangle, &cmd_rectangle);
  cmd_set_handler(rp_kPolygon, &cmd_polygon);
}
