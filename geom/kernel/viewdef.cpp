/*
 * Turns a compact view definition into a working projection and then uses that projection. The
 * setters check a VIEW_DEF field by field; view_setup or view_setup_parallel builds from it the
 * matrices, the box in view coordinates, the clip planes and the window. The window operations
 * afterwards change only the viewport mapping, and end by holding a perspective window within the
 * widest lens. Points and segments go through to_view, then the clip planes, then the perspective
 * division, in that order. The set-ups also read the process-wide scene extents, reference matrix
 * and hooks, so these must be in place before a view is built.
 */
#include "geom/kernel/viewdef.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "geom/kernel/lines.h"

VIEWDEF_STATE viewdef_state{};
VIEWDEF_SEAMS viewdef_seams{};
// Gates view_mark_changed_box alone; view_extra_planes is called whatever this says.
static int view_report_changes = 0;

// The former state is returned so that a caller can switch the reports off for a while and put
// back what it found.
int viewdef_change_reports(int on) {
  const int was = view_report_changes;
  view_report_changes = on ? 1 : 0;
  return was;
}

namespace {

constexpr D_POINT kOrigin = {0, 0, 0};

// Shifts the bit pattern out lowest byte first, so the stored bytes do not depend on the host's
// byte order.
void put_f64(std::uint8_t* p, double v) {
  std::uint64_t u;
  std::memcpy(&u, &v, 8);
  for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(u >> (8 * i));
}
double get_f64(const std::uint8_t* p) {
  std::uint64_t u = 0;
  for (int i = 0; i < 8; ++i) u |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  double v;
  std::memcpy(&v, &u, 8);
  return v;
}
void put_point(std::uint8_t* p, const D_POINT& v) {
  put_f64(p, v.x);
  put_f64(p + 8, v.y);
  put_f64(p + 16, v.z);
}
D_POINT get_point(const std::uint8_t* p) { return {get_f64(p), get_f64(p + 8), get_f64(p + 16)}; }

int is_parallel(const VIEW_DEF* def) { return (def->flags & VIEWDEF_PARALLEL) != 0; }
// The same thresholds by which the set-ups refuse a short line of sight: fixed at 1e-6 for a
// parallel view, following the model's size for a perspective one.
double kind_tolerance(const VIEW_DEF* def) { return is_parallel(def) ? geo_angle_tolerance : geo_tolerance; }
int points_differ(const D_POINT* a, const D_POINT* b, double tol) { return !vec3_equal_tol(a, b, tol); }

// Wanted angle and the screen direction u of the reference's z axis (or x
// axis when z looks along the line of sight) under m.
double reference_direction(const MAT4* m, D_POINT* u) {
  static constexpr D_POINT Z = {0, 0, 1}, X = {1, 0, 0};
  D_POINT o, a;
  mat4_xform_point(m, &kOrigin, &o);
  mat4_xform_point(m, &Z, &a);
  vec3_sub(&a, &o, u);
  // The transformed origin has been subtracted, so u is a pure direction. When z is seen end-on
  // its screen part has no usable angle, and the x axis takes over with its own wanted angle.
  if (std::hypot(u->x, u->y) >= geo_angle_tolerance) return GEO_HALF_PI;
  mat4_xform_point(m, &X, &a);
  vec3_sub(&a, &o, u);
  return GEO_PI;
}

// The matrices of a view looking from eye at target; the twist field gets
// the definition's twist plus the reference correction.
int build_matrices(VIEW_PROJ* v, const VIEW_DEF* def) {
  // The target is moved to the origin before the alignment, so the rotation turns about the target
  // and leaves the eye on +z.
  MAT4 m;
  mat4_identity(&m);
  D_POINT t, dir;
  vec3_negate(&def->target, &t);
  mat4_translate(&m, &t);
  vec3_sub(&def->eye, &def->target, &dir);
  // Flag 1: a view straight down keeps world x to the right.
  if (!mat4_align_z_to_dir(&m, &dir, 1)) return 0;
  double correction = 0;
  if (viewdef_state.view_reference_matrix &&
      view_twist_correction(viewdef_state.view_reference_matrix, &m, &correction))
    mat4_rotate_axis(&m, -3, correction);
  // Applied after the correction, so the definition's twist counts from the upright position of
  // the reference and not from the raw alignment.
  const double twist = (def->flags & VIEWDEF_TWIST) ? def->twist : 0.0;
  if (def->flags & VIEWDEF_TWIST) mat4_rotate_axis(&m, -3, twist);
  MAT4 inv;
  // The projection is written only once the inverse exists; a failure here leaves its old pair of
  // matrices together.
  if (!mat4_invert(&m, &inv)) return 0;
  v->to_view = m;
  v->to_world = inv;
  v->twist = twist + correction;
  return 1;
}

void reset_depth(VIEW_PROJ* v) {
  v->render_state = 0;
  v->depth_near = VIEW_DEPTH_UNSET;
  v->depth_far = VIEW_DEPTH_UNSET;
}

// Solves n·p + d = 0 for the given point. The normal (0, 0, -1) through z = 5 gives d = 5, which
// keeps every z up to 5.
void set_plane(VIEW_PLANE* p, D_POINT n, D_POINT through) { *p = {n, -vec3_dot(&n, &through)}; }

// Called once the view's own planes and counts are set, because the second hook appends behind
// them.
void report(VIEW_PROJ* v) {
  if (view_report_changes && viewdef_seams.view_mark_changed_box) viewdef_seams.view_mark_changed_box(v);
  if (viewdef_seams.view_extra_planes) viewdef_seams.view_extra_planes(v);
}

void box_corner(const D_POINT* a, const D_POINT* b, int i, D_POINT* out) { pt3_pick_coords(a, b, i, out); }

// Bits for the window operations: the limit, then whether the window moved.
int finish_window(VIEW_PROJ* v, const VP2_MAP* before, int* bits) {
  // The limit runs before the comparison, so VIEW_WIN_CHANGED describes the window finally left in
  // place. A request that is trimmed back to the old window reports VIEW_WIN_LIMITED alone.
  int b = 0;
  if (view_perspective_limit_window(v)) b |= VIEW_WIN_LIMITED;
  if (!vp2_window_equal(before, &v->window)) b |= VIEW_WIN_CHANGED;
  if (bits) *bits = b;
  return 1;
}

}  // namespace

// Packed without padding: 1 flag byte, two points of 24 and four doubles of 8 make 81.
// viewdef_read uses the same offsets, so the two must change together.
void viewdef_write(const VIEW_DEF* def, std::uint8_t out[VIEW_DEF_SIZE]) {
  out[0] = def->flags;
  put_point(out + 1, def->eye);
  put_point(out + 25, def->target);
  put_f64(out + 49, def->lens);
  put_f64(out + 57, def->twist);
  put_f64(out + 65, def->front);
  put_f64(out + 73, def->back);
}

void viewdef_read(const std::uint8_t in[VIEW_DEF_SIZE], VIEW_DEF* def) {
  def->flags = in[0];
  def->eye = get_point(in + 1);
  def->target = get_point(in + 25);
  def->lens = get_f64(in + 49);
  def->twist = get_f64(in + 57);
  def->front = get_f64(in + 65);
  def->back = get_f64(in + 73);
}

// The definition is filled even when the answer is 0 for coinciding points. A parallel definition
// keeps a lens of 0.
int viewdef_init(VIEW_DEF* def, const D_POINT* eye, const D_POINT* target, int parallel) {
  *def = {};
  def->eye = *eye;
  def->target = *target;
  if (parallel)
    def->flags = VIEWDEF_PARALLEL;
  else
    def->lens = VIEW_LENS_DEFAULT;
  return points_differ(eye, target, kind_tolerance(def));
}

int viewdef_set_eye(VIEW_DEF* def, const D_POINT* eye) {
  if (!points_differ(eye, &def->target, kind_tolerance(def))) return 0;
  def->eye = *eye;
  return 1;
}

int viewdef_set_target(VIEW_DEF* def, const D_POINT* target) {
  if (!points_differ(target, &def->eye, kind_tolerance(def))) return 0;
  def->target = *target;
  return 1;
}

int viewdef_set_lens(VIEW_DEF* def, double angle) {
  const double a = std::fabs(angle);
  // Written as a negated test so that NaN is refused too.
  if (!(a <= VIEW_LENS_MAX)) return 0;
  def->lens = a;
  return 1;
}

int viewdef_set_twist(VIEW_DEF* def, double angle) {
  // fmod keeps the sign, so -π/2 becomes 3π/2 by the next step. A tiny negative angle such as
  // -1e-20 rounds to exactly 2π when 2π is added, and the second correction brings it back to 0.
  double a = std::isfinite(angle) ? std::fmod(angle, GEO_TWO_PI) : 0.0;
  if (a < 0) a += GEO_TWO_PI;
  if (a >= GEO_TWO_PI) a -= GEO_TWO_PI;
  if (a < geo_angle_tolerance) {
    def->twist = 0;
    def->flags &= static_cast<std::uint8_t>(~VIEWDEF_TWIST);
  } else {
    def->twist = a;
    def->flags |= VIEWDEF_TWIST;
  }
  return 1;
}

// The order of the clips depends on the kind. In a parallel view they are view z values, which
// grow towards the eye, so front must exceed back. In a perspective view they are distances from
// the eye, so front must be positive and smaller than back. Either way a gap of at least
// geo_tolerance is kept, and only against a clip whose flag is set.
int viewdef_set_front_clip(VIEW_DEF* def, double value) {
  const double t = geo_tolerance;
  const int back = (def->flags & VIEWDEF_BACK) != 0;
  if (is_parallel(def)) {
    if (back && value - def->back < t) return 0;
  } else if (value < t || (back && def->back - value < t)) {
    return 0;
  }
  def->front = value;
  def->flags |= VIEWDEF_FRONT;
  return 1;
}

int viewdef_set_back_clip(VIEW_DEF* def, double value) {
  const double t = geo_tolerance;
  const int front = (def->flags & VIEWDEF_FRONT) != 0;
  if (is_parallel(def)) {
    if (front && def->front - value < t) return 0;
  } else if (value < t || (front && value - def->front < t)) {
    return 0;
  }
  def->back = value;
  def->flags |= VIEWDEF_BACK;
  return 1;
}

void viewdef_clear_front_clip(VIEW_DEF* def) {
  def->flags &= static_cast<std::uint8_t>(~VIEWDEF_FRONT);
  def->front = 0;
}

void viewdef_clear_back_clip(VIEW_DEF* def) {
  def->flags &= static_cast<std::uint8_t>(~VIEWDEF_BACK);
  def->back = 0;
}

int viewdef_from_view(const VIEW_PROJ* v, VIEW_DEF* def) {
  const int ok = viewdef_init(def, &v->eye, &v->target, v->kind != 1);
  if (v->kind == 1) {
    viewdef_set_lens(def, v->half_angle);
    viewdef_set_twist(def, v->twist);
    // The projection holds view z, the definition a distance from the eye: with distance 10 and
    // near_z 7 the front clip is 3. The two flag sets use different bits for front and back, so
    // they are translated and not copied.
    if (v->clip_flags & VIEW_CLIP_FRONT) viewdef_set_front_clip(def, v->distance - v->near_z);
    if (v->clip_flags & VIEW_CLIP_BACK) viewdef_set_back_clip(def, v->distance - v->far_z);
  } else {
    viewdef_set_twist(def, v->twist);
    if (v->clip_flags & VIEW_CLIP_FRONT) viewdef_set_front_clip(def, v->near_z);
    if (v->clip_flags & VIEW_CLIP_BACK) viewdef_set_back_clip(def, v->far_z);
  }
  return ok;
}

// Writes eye, target and twist only. The flags, lens and clips stay as the caller left them, and
// setting the twist edits the flags, so the definition must be initialised beforehand.
int viewdef_from_placement(const MAT4* reference, const MAT4* placement, double distance, VIEW_DEF* def) {
  if (distance < geo_angle_tolerance) return 0;
  const D_POINT z = {0, 0, distance};
  mat4_xform_point(placement, &kOrigin, &def->target);
  mat4_xform_point(placement, &z, &def->eye);
  D_POINT u;
  const double wanted = reference_direction(reference, &u);
  viewdef_set_twist(def, angle_of_xy(u.x, u.y) - wanted);
  return 1;
}

// Chains the reference with to_view to see where its axis lands on screen. If z lies at angle 0,
// pointing right, the correction is π/2. The answer 0 means no turn is needed, with *angle set to
// 0; it is not a failure.
int view_twist_correction(const MAT4* reference, const MAT4* to_view, double* angle) {
  MAT4 r = *reference;
  mat4_premultiply(&r, to_view);
  D_POINT u;
  const double wanted = reference_direction(&r, &u);
  double a = wanted - angle_of_xy(u.x, u.y);
  if (std::fabs(a) < geo_angle_tolerance) a = 0;
  *angle = a;
  return a != 0;
}

int view_setup_parallel(VIEW_PROJ* v, const VIEW_DEF* def, const D_POINT* box_min, const D_POINT* box_max,
                        int mode) {
  const double distance = vec3_distance(&def->eye, &def->target);
  // The negated form also refuses a NaN distance.
  if (!(distance >= geo_angle_tolerance)) return 0;
  v->eye = def->eye;
  v->target = def->target;
  v->kind = 0;
  v->distance = distance;
  // Must come before the box is handled: mode 1 carries the corners through the new to_view.
  if (!build_matrices(v, def)) return 0;
  v->plane_count = v->plane_count_all = 0;
  v->clip_flags = 0;
  const D_POINT* a = box_min ? box_min : &viewdef_state.view_scene_extents[0];
  const D_POINT* b = box_max ? box_max : &viewdef_state.view_scene_extents[1];
  if (mode == 0 || mode == 1) {
    if (mode == 0) {
      v->box_min = *a;
      v->box_max = *b;
    } else {
      box_transform_bounds(&v->to_view, a, b, &v->box_min, &v->box_max);
    }
    // The eye is on +z, so the largest z is nearest to it. These are the limits used when a clip
    // is not set; the clips below replace them without touching the box.
    v->far_z = v->box_min.z;
    v->near_z = v->box_max.z;
    if (vp2_set_world_window(&v->window, v->box_min.x, v->box_min.y, v->box_max.x, v->box_max.y) & 0xFFFF)
      return 0;
  }
  reset_depth(v);
  int n = 0;
  if (def->flags & VIEWDEF_FRONT) {
    v->clip_flags |= VIEW_CLIP_ACTIVE | VIEW_CLIP_FRONT;
    // Keeps z <= front; the back plane below keeps z >= back. With only a back clip set, that
    // plane takes index 0.
    set_plane(&v->planes[n++], {0, 0, -1}, {0, 0, def->front});
    v->near_z = def->front;
  }
  if (def->flags & VIEWDEF_BACK) {
    v->clip_flags |= VIEW_CLIP_ACTIVE | VIEW_CLIP_BACK;
    set_plane(&v->planes[n++], {0, 0, 1}, {0, 0, def->back});
    v->far_z = def->back;
  }
  v->plane_count = v->plane_count_all = static_cast<std::int16_t>(n);
  report(v);
  return 1;
}

int view_setup(VIEW_PROJ* v, const VIEW_DEF* def, const D_POINT* box_min, const D_POINT* box_max) {
  if (def->flags & VIEWDEF_PARALLEL) return view_setup_parallel(v, def, box_min, box_max, 1);
  const double A = vec3_distance(&def->eye, &def->target);
  if (!(A >= geo_tolerance)) return 0;
  v->eye = def->eye;
  v->target = def->target;
  v->kind = 1;
  v->distance = A;
  // Active even without front and back clips, because a perspective view needs its near and side
  // planes before any division.
  v->clip_flags = VIEW_CLIP_ACTIVE;
  if (!build_matrices(v, def)) return 0;
  // No box given: the scene's, as the parallel set-up takes it.
  box_transform_bounds(&v->to_view, box_min ? box_min : &viewdef_state.view_scene_extents[0],
                       box_max ? box_max : &viewdef_state.view_scene_extents[1], &v->box_min, &v->box_max);
  v->far_z = v->box_min.z;
  v->near_z = v->box_max.z;
  reset_depth(v);
  v->half_angle = def->lens;
  // A thousandth of the box's depth serves as the least distance between the eye and the near
  // plane, so the divisor 1 - z / A stays above 0. A box from z = -50 to 50 gives 0.1; with A =
  // 200 the near plane is then at most at 199.9.
  const double C = (v->near_z - v->far_z) * 0.001;
  if (def->flags & VIEWDEF_FRONT) {
    v->near_z = A - std::max(C, def->front);
    v->clip_flags |= VIEW_CLIP_FRONT;
  } else {
    v->near_z = A - C;
  }
  double back_point;
  if (def->flags & VIEWDEF_BACK) {
    v->far_z = A - std::max(C, def->back);
    v->clip_flags |= VIEW_CLIP_BACK;
    back_point = v->far_z;
  } else {
    // Without a back clip this plane lies just behind the box. It is stored in the last slot, but
    // the count of 5 leaves it out.
    back_point = v->far_z - C;
  }
  const D_POINT eye_v = {0, 0, A};
  // Cosine and sine of π/3, about 0.5 and 0.866. The first side plane keeps x <= tan(π/3) * (A -
  // z), and the other three mirror it. They follow the widest lens and not the definition's own,
  // so the window can be panned or widened up to that limit without building the planes again.
  const double c = 1 / std::sqrt(1 + std::tan(VIEW_LENS_MAX) * std::tan(VIEW_LENS_MAX));
  const double s = std::tan(VIEW_LENS_MAX) * c;
  set_plane(&v->planes[0], {0, 0, -1}, {0, 0, v->near_z});
  set_plane(&v->planes[1], {-c, 0, -s}, eye_v);
  set_plane(&v->planes[2], {c, 0, -s}, eye_v);
  set_plane(&v->planes[3], {0, -c, -s}, eye_v);
  set_plane(&v->planes[4], {0, c, -s}, eye_v);
  set_plane(&v->planes[5], {0, 0, 1}, {0, 0, back_point});
  v->plane_count = v->plane_count_all = (def->flags & VIEWDEF_BACK) ? 6 : 5;
  report(v);
  // Half the window's size on the plane z = 0: a lens of π/10 at distance 100 gives about 32.5.
  const double h = std::tan(def->lens) * A;
  if (vp2_set_world_window(&v->window, -h, -h, h, h) & 0xFFFF) return 0;
  view_perspective_limit_window(v);
  return 1;
}

// A null eye or target means the view's present one, so the projection must already hold valid
// points in that case.
int view_setup_parallel_by_points(VIEW_PROJ* v, const D_POINT* eye, const D_POINT* target, const D_POINT* box_min,
                                  const D_POINT* box_max, int mode) {
  VIEW_DEF def;
  viewdef_init(&def, eye ? eye : &v->eye, target ? target : &v->target, 1);
  return view_setup_parallel(v, &def, box_min, box_max, mode);
}

// Looks down on the origin from z = 1. Mode 0 takes the scene extents as view coordinates, and
// they replace the provisional window of 0 to 100.
int view_init_plan(VIEW_PROJ* v, std::int16_t x0, std::int16_t y0, std::int16_t x1, std::int16_t y1) {
  if (x1 < x0 || y1 < y0) return 0;
  vp2_set_device_rect(&v->window, x0, y0, x1, y1);
  vp2_set_world_window(&v->window, 0, 0, 100, 100);
  const D_POINT eye = {0, 0, 1};
  return view_setup_parallel_by_points(v, &eye, &kOrigin, &viewdef_state.view_scene_extents[0],
                                       &viewdef_state.view_scene_extents[1], 0);
}

int view_set_window(VIEW_PROJ* v, int* bits, double x0, double y0, double x1, double y1) {
  // The whole mapping is copied, both to undo a refused change and to tell afterwards whether the
  // window moved.
  const VP2_MAP before = v->window;
  if (vp2_set_world_window(&v->window, x0, y0, x1, y1) & 0xFFFF) {
    v->window = before;
    return 0;
  }
  return finish_window(v, &before, bits);
}

int view_pan(VIEW_PROJ* v, int* bits, double dx, double dy) {
  const VP2_MAP before = v->window;
  if (vp2_pan(&v->window, dx, dy) & 0xFFFF) {
    v->window = before;
    return 0;
  }
  return finish_window(v, &before, bits);
}

int view_zoom_about(VIEW_PROJ* v, int* bits, double factor, const D_POINT* fixed) {
  const VP2_MAP before = v->window;
  // The device position kept unrounded, so a factor of 1 moves nothing.
  double dx = 0, dy = 0;
  if (fixed) {
    // Scale is world units per device unit, and device y runs downwards. Say origin_x 0, scale 1
    // and fixed x 10 give dx = 10. If the zoom leaves scale 0.5 and origin_x 25, that device
    // position now shows x = 30, and a pan by 10 - 30 = -20 brings the point back under it.
    dx = (fixed->x - v->window.origin_x) / v->window.scale;
    dy = (v->window.origin_y - fixed->y) / v->window.scale;
  }
  if (vp2_zoom(&v->window, factor) & 0xFFFF) return 0;
  if (fixed) {
    double wx, wy;
    wx = dx * v->window.scale + v->window.origin_x;
    wy = v->window.origin_y - dy * v->window.scale;
    if (vp2_pan(&v->window, fixed->x - wx, fixed->y - wy) & 0xFFFF) {
      v->window = before;
      return 0;
    }
  }
  return finish_window(v, &before, bits);
}

int view_set_device_rect(VIEW_PROJ* v, std::int16_t x0, std::int16_t y0, std::int16_t x1, std::int16_t y1) {
  if (!vp2_resize_device_fit(&v->window, x0, y0, x1, y1)) return 0;
  // Fitting the mapping to another device rectangle can alter the world window, so the perspective
  // limit is applied again.
  view_perspective_limit_window(v);
  return 1;
}

int view_set_device_rect_keep_scale(VIEW_PROJ* v, std::int16_t x0, std::int16_t y0, std::int16_t x1,
                                    std::int16_t y1) {
  if (vp2_set_device_rect_keep_scale(&v->window, x0, y0, x1, y1) & 0xFFFF) return 0;
  view_perspective_limit_window(v);
  return 1;
}

int view_set_device_rect_plain(VIEW_PROJ* v, std::int16_t x0, std::int16_t y0, std::int16_t x1, std::int16_t y1) {
  if (vp2_set_device_rect(&v->window, x0, y0, x1, y1) & 0xFFFF) return 0;
  view_perspective_limit_window(v);
  return 1;
}

// Answers whether the window was altered, so 0 covers both a parallel view and a window already
// within bounds. The limit is where the side planes of view_setup cut z = 0.
int view_perspective_limit_window(VIEW_PROJ* v) {
  if (v->kind != 1) return 0;
  const double h = v->distance * std::tan(VIEW_LENS_MAX);
  const double limits[4] = {-h, -h, h, h};
  double w[4] = {v->window.wx0, v->window.wy0, v->window.wx1, v->window.wy1};
  if (!win_fit_into_limits(limits, w)) return 0;
  vp2_set_world_window(&v->window, w[0], w[1], w[2], w[3]);
  return 1;
}

int view_fit_box(VIEW_PROJ* v, const D_POINT* box_min, const D_POINT* box_max, int* eye_moved) {
  if (eye_moved) *eye_moved = 0;
  box_transform_bounds(&v->to_view, box_min, box_max, &v->box_min, &v->box_max);
  v->far_z = v->box_min.z;
  v->near_z = v->box_max.z;
  reset_depth(v);
  if (v->kind != 1)
    return (vp2_set_world_window(&v->window, v->box_min.x, v->box_min.y, v->box_max.x, v->box_max.y) & 0xFFFF)
               ? 0
               : 1;
  const int count = view_clip_plane_count(v);
  // The first corner outside the clip planes is enough to move the eye; the loop then ends, since
  // the new position is computed from the whole box.
  for (int i = 0; i < 8; ++i) {
    D_POINT corner;
    box_corner(&v->box_min, &v->box_max, i, &corner);
    if (view_point_in_clip(v, &corner, count)) continue;
    const double m = std::max({v->box_max.x, -v->box_min.x, v->box_max.y, -v->box_min.y}) + geo_tolerance;
    // The new eye distance as a multiple of the old, chosen so that the box's front face fits the
    // default lens. With m = 10, box_max.z = 5 and distance 20: 10 / 0.325 + 5 is about 35.8, so t
    // is about 1.79. The eye slides along the same line of sight.
    const double t = (m / std::tan(VIEW_LENS_DEFAULT) + v->box_max.z) / v->distance;
    D_POINT d, eye;
    vec3_sub(&v->eye, &v->target, &d);
    eye = {v->target.x + t * d.x, v->target.y + t * d.y, v->target.z + t * d.z};
    VIEW_DEF def;
    viewdef_from_view(v, &def);
    if (!viewdef_set_eye(&def, &eye)) return 0;
    // Perspective clips are distances from the eye and would cut elsewhere once it has moved.
    viewdef_clear_front_clip(&def);
    viewdef_clear_back_clip(&def);
    if (!view_setup(v, &def, box_min, box_max)) return 0;
    if (eye_moved) *eye_moved = 1;
    break;
  }
  // The window set by view_setup comes from the lens, so the box is measured again and its own x
  // and y range is used instead.
  box_transform_bounds(&v->to_view, box_min, box_max, &v->box_min, &v->box_max);
  if (vp2_set_world_window(&v->window, v->box_min.x, v->box_min.y, v->box_max.x, v->box_max.y) & 0xFFFF) return 0;
  view_perspective_limit_window(v);
  return 1;
}

int view_clip_plane_count(const VIEW_PROJ* v) { return v->clip_flags ? v->plane_count_all : 0; }

// A point up to geo_tolerance outside a plane still counts as inside. A count of 0 keeps every
// point.
int view_point_in_clip(const VIEW_PROJ* v, const D_POINT* p, int count) {
  for (int i = 0; i < count; ++i)
    if (vec3_dot(&v->planes[i].n, p) + v->planes[i].d < -geo_tolerance) return 0;
  return 1;
}

void view_perspective_divide(const VIEW_PROJ* v, const D_POINT* p, D_POINT* out) {
  // The divisor falls to 0 at the eye, so points must be clipped first. With distance 10, a point
  // at z = 5 has w = 0.5 and its x of 2 lands at 4.
  const double w = 1 - p->z / v->distance;
  *out = {p->x / w, p->y / w, p->z / w};
}

// The output is overwritten with view coordinates even when the point is then clipped and the
// answer is 0.
int viewdef_project_point(const VIEW_PROJ* v, const D_POINT* world, D_POINT* out) {
  mat4_xform_point(&v->to_view, world, out);
  const int count = view_clip_plane_count(v);
  if (count == 0) return 1;
  if (!view_point_in_clip(v, out, count)) return 0;
  if (v->kind == 1) view_perspective_divide(v, out, out);
  return 1;
}

int viewdef_project_point_f(const VIEW_PROJ* v, const D_POINT* world, float out[2]) {
  D_POINT p;
  if (!viewdef_project_point(v, world, &p)) return 0;
  out[0] = static_cast<float>(p.x);
  out[1] = static_cast<float>(p.y);
  return 1;
}

int view_clip_segment(const VIEW_PROJ* v, const D_POINT* a, const D_POINT* b, D_POINT* a_out, D_POINT* b_out,
                      int* flags) {
  D_POINT A = *a, B = *b;
  int f = 0;
  const double tol = geo_tolerance;
  const int count = view_clip_plane_count(v);
  // Each plane cuts what the earlier ones left of the segment, on local copies, so the outputs
  // stay untouched when the answer is 0; the flags are written even then.
  for (int i = 0; i < count; ++i) {
    const VIEW_PLANE& p = v->planes[i];
    const double da = vec3_dot(&p.n, &A) + p.d, db = vec3_dot(&p.n, &B) + p.d;
    if (da < -tol && db < -tol) {
      if (flags) *flags = f;
      return 0;
    }
    if (da < -tol) {
      // The crossing lies at da / (da - db): distances of -2 and 6 give -2 / -8 = 0.25 of the way
      // from A to B.
      vec3_lerp(&A, &B, da / (da - db), &A);
      f |= 1;
    } else if (db < -tol) {
      vec3_lerp(&A, &B, da / (da - db), &B);
      f |= 2;
    }
  }
  // Done after clipping, when both ends are in front of the eye. The division maps straight lines
  // to straight lines, so the two ends are enough.
  if (v->kind == 1) {
    view_perspective_divide(v, &A, &A);
    view_perspective_divide(v, &B, &B);
  }
  *a_out = A;
  *b_out = B;
  if (flags) *flags = f;
  return 1;
}

int view_project_segment(const VIEW_PROJ* v, const D_POINT* a, const D_POINT* b, D_POINT* a_out, D_POINT* b_out,
                         int* flags) {
  D_POINT A, B;
  mat4_xform_point(&v->to_view, a, &A);
  mat4_xform_point(&v->to_view, b, &B);
  return view_clip_segment(v, &A, &B, a_out, b_out, flags);
}

int view_project_segment_f(const VIEW_PROJ* v, const D_POINT* a, const D_POINT* b, float a_out[2], float b_out[2]) {
  D_POINT A, B;
  int flags;
  if (!view_project_segment(v, a, b, &A, &B, &flags)) return 0;
  a_out[0] = static_cast<float>(A.x);
  a_out[1] = static_cast<float>(A.y);
  b_out[0] = static_cast<float>(B.x);
  b_out[1] = static_cast<float>(B.y);
  return 1;
}

// Takes a unit step along the axis in a's view through world space into b's view. Its component on
// the same axis is the cosine between the two axes, so opposite directions fail. The offset is
// where a's view origin lies on that axis in b; for parallel views and a valid axis it is written
// even when the answer is 0.
int view_axis_aligned(const VIEW_PROJ* a, const VIEW_PROJ* b, int axis, double* offset) {
  if (a->kind != 0 || b->kind != 0 || axis < 0 || axis > 2) return 0;
  D_POINT e = {0, 0, 0};
  (axis == 0 ? e.x : axis == 1 ? e.y : e.z) = 1;
  D_POINT o, u, ob, ub, d;
  mat4_xform_point(&a->to_world, &kOrigin, &o);
  mat4_xform_point(&a->to_world, &e, &u);
  mat4_xform_point(&b->to_view, &o, &ob);
  mat4_xform_point(&b->to_view, &u, &ub);
  vec3_sub(&ub, &ob, &d);
  if (offset) *offset = vec3_coord(&ob, axis);
  return std::fabs(vec3_coord(&d, axis) - 1) <= geo_angle_tolerance;
}
