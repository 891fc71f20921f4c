/*
 * Keeps the scene's cameras and turns them into lines and markers for the views. The central step
 * is camera_figure: it gets world points from camera_clip_points and camera_frustum_points,
 * projects them into one view and fills a CAMERA_FIGURE, which both the drawing functions and
 * camera_extents_in_view read. The table functions carry the records to and from bytes, and the
 * last two functions hide one view and bring it back through camera_store.set_aside. Loops go over
 * the slots and test CAMERA_IN_USE, as the cameras in use need not be the first ones.
 */
#include "render/views/camera_store.h"

#include <algorithm>
#include <cmath>

#include "geom/kernel/vec.h"
#include "render/aux/aux_draw.h"
#include "render/redraw/redraw.h"
#include "render/views/camera_settings.h"
#include "render/views/view_rec.h"

CAMERA_STORE camera_store;

namespace {

// A 3D view that is shown (the cameras are drawn there).
bool camera_view_shown(int view) {
  if (view < 0 || view >= VIEW_COUNT) return false;
  const std::uint8_t f = views_state.view_array[view].flags;
  return (f & VIEW_OPEN) && !(f & VIEW_HIDDEN);
}

// The point at view coordinates (x, y, z) of a set-up view, in the world.
D_POINT camstore_world_of(const VIEW_PROJ& v, double x, double y, double z) {
  const D_POINT p = {x, y, z};
  D_POINT out;
  mat4_xform_point(&v.to_world, &p, &out);
  return out;
}

// The window's rectangle seen at view depth z from the eye at distance d.
void camstore_rect_at(const VIEW_PROJ& v, double d, double z, D_POINT out[4]) {
  // Similar triangles: the window lies at depth 0 and the eye at depth d, so the rectangle at
  // depth z is the window scaled by (d - z) / d. With d = 100, z = 50 gives half the window and z
  // = -100 twice the window. d must not be zero, which camera_frustum_points checks first.
  const double s = (d - z) / d;
  const VP2_MAP& w = v.window;
  out[0] = camstore_world_of(v, s * w.wx0, s * w.wy0, z);
  out[1] = camstore_world_of(v, s * w.wx1, s * w.wy0, z);
  out[2] = camstore_world_of(v, s * w.wx1, s * w.wy1, z);
  out[3] = camstore_world_of(v, s * w.wx0, s * w.wy1, z);
}

// The points of the figure: the clip points, and the frustum when it is drawn.
int camstore_points(const VIEW_CAMERA* c, int frustum_view, D_POINT clip[4], D_POINT frustum[CAMERA_FRUSTUM_POINTS]) {
  // Filled in before any return, as camera_figure draws the eye-target line without a frustum too.
  camera_clip_points(c, clip, nullptr);
  if (!camera_settings.camera_cone_shown || (c->flags & VIEWDEF_PARALLEL)) return 0;
  // An index outside the views, such as the -1 from camstore_frustum_view, gives null, and
  // camera_frustum_points then starts from a fresh projection.
  const VIEW_PROJ* own =
      frustum_view >= 0 && frustum_view < VIEW_COUNT ? &views_state.view_array[frustum_view].proj : nullptr;
  return camera_frustum_points(c, own, frustum);
}

// A camera read from a file: its numbers finite and the setters accepting
// its points, lens and clipping in order (on a scratch copy).
bool camstore_record_sound(const VIEW_CAMERA& c) {
  // Tested before the setters, since a NaN makes every ordered comparison false and could slip
  // past a plain range test.
  const double numbers[] = {c.eye.x,  c.eye.y, c.eye.z, c.target.x, c.target.y,
                            c.target.z, c.lens,  c.twist, c.front,    c.back};
  for (double n : numbers)
    if (!std::isfinite(n)) return false;
  const bool parallel = (c.flags & VIEWDEF_PARALLEL) != 0;
  VIEW_CAMERA t{};
  if (!viewdef_init(&t, &c.eye, &c.target, parallel ? 1 : 0)) return false;
  if (!parallel && !viewdef_set_lens(&t, c.lens)) return false;
  if ((c.flags & VIEWDEF_FRONT) && !viewdef_set_front_clip(&t, c.front)) return false;
  if ((c.flags & VIEWDEF_BACK) && !viewdef_set_back_clip(&t, c.back)) return false;
  return true;
}

}  // namespace

int camera_store_table(std::uint8_t out[CAMERA_TABLE_SIZE]) {
  for (int i = 0; i < CAMERA_MAX; ++i) {
    // A copy, so that dropping the bound flag for the file leaves the live camera bound.
    VIEW_CAMERA c = camera_store.cameras[i];
    // An unused slot is still written, as a default record, so camera i starts at byte i *
    // VIEW_DEF_SIZE whatever the others hold.
    if (!(c.flags & CAMERA_IN_USE)) c = VIEW_CAMERA{};
    c.flags = static_cast<std::uint8_t>(c.flags & ~CAMERA_BOUND);
    viewdef_write(&c, out + i * VIEW_DEF_SIZE);
  }
  return camera_store.camera_count;
}

void camera_store_take_table(const std::uint8_t table[CAMERA_TABLE_SIZE]) {
  // Kept cameras stay at their own index and a dropped one leaves its slot empty: if only records
  // 0 and 2 pass, the count is 2 and slot 1 is unused.
  camera_store_clear();
  for (int i = 0; i < CAMERA_MAX; ++i) {
    VIEW_CAMERA c{};
    viewdef_read(table + i * VIEW_DEF_SIZE, &c);
    if (!(c.flags & CAMERA_IN_USE) || !camstore_record_sound(c)) continue;
    // The clear has zeroed camera_views, so a bound flag left in the bytes would tie the camera to
    // view 0.
    c.flags = static_cast<std::uint8_t>(c.flags & ~CAMERA_BOUND);
    camera_store.cameras[i] = c;
    ++camera_store.camera_count;
  }
}

// Leaves the colours, the marker size, set_aside and the edit marks as they are, so a view hidden
// at this moment still needs view_unhide_temporary.
void camera_store_clear() {
  for (VIEW_CAMERA& c : camera_store.cameras) c = VIEW_CAMERA{};
  for (std::int16_t& v : camera_store.camera_views) v = 0;
  camera_store.camera_count = 0;
}

void camera_clip_points(const VIEW_CAMERA* camera, D_POINT points[4], D_POINT handles[2]) {
  const bool reversed = (camera->flags & VIEWDEF_PARALLEL) != 0;
  const D_POINT eye = reversed ? camera->target : camera->eye;
  const D_POINT target = reversed ? camera->eye : camera->target;
  points[0] = eye;
  points[1] = target;
  const double length = vec3_distance(&eye, &target);
  D_POINT dir;
  vec3_sub(&target, &eye, &dir);
  // The interpolation takes a fraction of the line, not a distance: with eye and target 100 apart,
  // a front distance of 25 gives 0.25. When the points coincide, the fraction is 0 in place of a
  // division by zero.
  const double near_t = length > 0 ? camera->front / length : 0;
  const double far_t = length > 0 ? camera->back / length : 0;
  vec3_lerp(&eye, &target, near_t, &points[2]);
  vec3_lerp(&eye, &target, far_t, &points[3]);
  if (!handles) return;
  // dir is the whole eye-target vector, not a unit one, so each handle lies one camera length from
  // its clip point.
  vec3_add(&points[2], &dir, &handles[0]);
  vec3_sub(&points[3], &dir, &handles[1]);
}

int camera_frustum_points(const VIEW_CAMERA* camera, const VIEW_PROJ* view, D_POINT out[CAMERA_FRUSTUM_POINTS]) {
  if (camera->flags & VIEWDEF_PARALLEL) return 0;
  // The set-up runs on this local copy, so the bound view's projection is not changed by drawing a
  // camera.
  VIEW_PROJ v{};
  if (view) v = *view;
  else vp2_init(&v.window);
  if (!view_setup(&v, camera, nullptr, nullptr)) return 0;
  const double d = vec3_distance(&camera->eye, &camera->target);
  // Written this way round, the test refuses a NaN distance as well as zero.
  if (!(d > 0)) return 0;
  out[0] = camera->target;
  out[1] = camera->eye;
  // Without far clipping the frustum ends at the scene's far side (behind
  // the target plane when the scene reaches beyond it).
  const double z0 = std::min(v.box_min.z, 0.0);
  camstore_rect_at(v, d, z0, &out[2]);
  // Clip distances count from the eye, which is at depth d: with d = 100, a front distance of 30
  // gives depth 70 and a scale of 0.3. Points of a clip that is off are not written, so
  // camera_frustum_edges must choose its indices by the same flags.
  if (camera->flags & VIEWDEF_FRONT) camstore_rect_at(v, d, d - camera->front, &out[6]);
  if (camera->flags & VIEWDEF_BACK) camstore_rect_at(v, d, d - camera->back, &out[10]);
  return 1;
}

int camera_frustum_edges(const VIEW_CAMERA* camera, int first[CAMERA_FRUSTUM_EDGES],
                         int second[CAMERA_FRUSTUM_EDGES]) {
  if (camera->flags & VIEWDEF_PARALLEL) return 0;
  const int far_at = (camera->flags & VIEWDEF_BACK) ? 10 : 2;
  int n = 0;
  auto edge = [&](int a, int b) {
    first[n] = a;
    second[n] = b;
    ++n;
  };
  const bool near_on = (camera->flags & VIEWDEF_FRONT) != 0;
  // Side edges: each far corner joins the near corner of the same number, or the eye at index 1
  // when there is no near rectangle.
  for (int k = 0; k < 4; ++k) edge(far_at + k, near_on ? 6 + k : 1);
  // The remainder closes the rectangle, joining corner 3 back to corner 0.
  for (int k = 0; k < 4; ++k) edge(far_at + k, far_at + (k + 1) % 4);
  if (near_on)
    for (int k = 0; k < 4; ++k) edge(6 + k, 6 + (k + 1) % 4);
  return n;
}

int camera_figure(const VIEW_CAMERA* camera, int frustum_view, int view, CAMERA_FIGURE* out) {
  *out = CAMERA_FIGURE{};
  // The figure is already reset here, so a caller that gets 0 finds both counts at zero.
  if (!camera_view_shown(view)) return 0;
  const VIEW_PROJ& v = views_state.view_array[view].proj;
  D_POINT clip[4];
  D_POINT frustum[CAMERA_FRUSTUM_POINTS];
  const int with_frustum = camstore_points(camera, frustum_view, clip, frustum);
  // A segment clipped away takes no slot, so positions in the array do not tell which edge is
  // which. At most 1 + 12 = 13 are added, the array's size.
  auto segment = [&](const D_POINT& a, const D_POINT& b) {
    D_POINT pa, pb;
    int flags = 0;
    if (!view_project_segment(&v, &a, &b, &pa, &pb, &flags)) return false;
    // The divide comes after clipping, because a point at or behind the eye has no meaningful
    // divided position.
    if (v.kind == 1) {
      view_perspective_divide(&v, &pa, &pa);
      view_perspective_divide(&v, &pb, &pb);
    }
    double* s = out->segments[out->segment_count++];
    s[0] = pa.x, s[1] = pa.y, s[2] = pb.x, s[3] = pb.y;
    return true;
  };
  auto marker = [&](const D_POINT& p, int kind) {
    D_POINT q;
    if (!viewdef_project_point(&v, &p, &q)) return;
    out->marker_kinds[out->marker_count] = kind;
    out->markers[out->marker_count][0] = q.x;
    out->markers[out->marker_count][1] = q.y;
    // The world point is kept beside the projected one: drawing a marker starts from the world,
    // while the extents use view coordinates.
    out->marker_points[out->marker_count] = p;
    ++out->marker_count;
  };
  // The eye and target markers are tried only when some of the line between them is seen; the near
  // and far markers do not depend on it.
  if (segment(clip[0], clip[1])) {
    marker(clip[0], CAMERA_MARK_EYE);
    marker(clip[1], CAMERA_MARK_TARGET);
  }
  if (camera->flags & VIEWDEF_FRONT) marker(clip[2], CAMERA_MARK_NEAR);
  if (camera->flags & VIEWDEF_BACK) marker(clip[3], CAMERA_MARK_FAR);
  if (with_frustum) {
    int a[CAMERA_FRUSTUM_EDGES], b[CAMERA_FRUSTUM_EDGES];
    const int n = camera_frustum_edges(camera, a, b);
    for (int i = 0; i < n; ++i) segment(frustum[a[i]], frustum[b[i]]);
  }
  return out->segment_count + out->marker_count > 0;
}

namespace {

int camstore_colour(const VIEW_CAMERA* camera, int highlighted) {
  return highlighted ? CAMERA_HIGHLIGHT
         : (camera->flags & CAMERA_BOUND) ? camera_store.colour_bound
                                          : camera_store.colour;
}

// The camera in one view; 1 when nothing was refused.
int camstore_draw_in_view(const VIEW_CAMERA* camera, int frustum_view, int view, int colour) {
  CAMERA_FIGURE f;
  // A camera that this view does not show counts as drawn, so the callers' loops go on.
  if (!camera_figure(camera, frustum_view, view, &f)) return 1;
  // The highlight takes the camera off: the view's own background.
  const int c = colour == CAMERA_HIGHLIGHT ? (view == views_state.view_current_index ? 245 : 246) : colour;
  const std::uint8_t colours[2] = {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c)};
  const VIEW_PROJ& v = views_state.view_array[view].proj;
  for (int i = 0; i < f.segment_count; ++i)
    if (!view_draw_view_segment(&v.window, f.segments[i][0], f.segments[i][1], f.segments[i][2], f.segments[i][3],
                                c))
      return 0;
  for (int i = 0; i < f.marker_count; ++i)
    if (!view_mark_point_all(view, &f.marker_points[i], f.marker_kinds[i], camera_store.marker_size, colours))
      return 0;
  return 1;
}

int camstore_frustum_view(int index) {
  const VIEW_CAMERA& c = camera_store.cameras[index];
  return (c.flags & CAMERA_BOUND) ? camera_store.camera_views[index] : -1;
}

}  // namespace

int camera_draw_in_views(const VIEW_CAMERA* camera, int frustum_view, int highlighted) {
  if (!camera_settings.camera_shown) return 1;
  const int colour = camstore_colour(camera, highlighted);
  // Stops at the first view that refuses, so later views may be left without the camera.
  for (int view = 0; view < VIEW_COUNT; ++view)
    if (!camstore_draw_in_view(camera, frustum_view, view, colour)) return 0;
  return 1;
}

int camera_draw_view(int view) {
  if (!camera_settings.camera_shown) return 1;
  for (int i = 0; i < CAMERA_MAX; ++i) {
    const VIEW_CAMERA& c = camera_store.cameras[i];
    if (!(c.flags & CAMERA_IN_USE)) continue;
    if (!camstore_draw_in_view(&c, camstore_frustum_view(i), view, camstore_colour(&c, 0))) return 0;
  }
  return 1;
}

int camera_draw_one(int index, int highlighted) {
  // A bad index or an empty slot answers 1, which lets camera_draw_all pass every slot and stop
  // only when a drawing is refused.
  if (index < 0 || index >= CAMERA_MAX) return 1;
  const VIEW_CAMERA& c = camera_store.cameras[index];
  if (!(c.flags & CAMERA_IN_USE)) return 1;
  return camera_draw_in_views(&c, camstore_frustum_view(index), highlighted);
}

int camera_draw_all(int highlighted) {
  if (!camera_settings.camera_shown) return 1;
  for (int i = 0; i < CAMERA_MAX; ++i)
    if (!camera_draw_one(i, highlighted)) return 0;
  return 1;
}

void camera_extents_in_view(int view, double low[2], double high[2]) {
  if (!camera_settings.camera_shown) return;
  for (int i = 0; i < CAMERA_MAX; ++i) {
    const VIEW_CAMERA& c = camera_store.cameras[i];
    if (!(c.flags & CAMERA_IN_USE)) continue;
    CAMERA_FIGURE f;
    if (!camera_figure(&c, camstore_frustum_view(i), view, &f)) continue;
    // The box only grows, so the caller's start matters: low x 0 and high x 100 with a camera from
    // 250 to 300 become 0 and 300. To fit cameras alone, the box has to start reversed, with low
    // above high.
    auto widen = [&](double x, double y) {
      low[0] = std::min(low[0], x), low[1] = std::min(low[1], y);
      high[0] = std::max(high[0], x), high[1] = std::max(high[1], y);
    };
    for (int k = 0; k < f.segment_count; ++k) {
      widen(f.segments[k][0], f.segments[k][1]);
      widen(f.segments[k][2], f.segments[k][3]);
    }
    // A clip marker can lie beyond the target, outside the eye-target segment, so the segments
    // alone could miss it.
    for (int k = 0; k < f.marker_count; ++k) widen(f.markers[k][0], f.markers[k][1]);
  }
}

void view_hide_temporary(int view) {
  if (view < 0 || view >= VIEW_COUNT || views_state.view_layout_current == 0) return;
  if (views_state.view_current && (views_state.view_current->flags & VIEW_EXCLUSIVE)) return;
  std::uint8_t& f = views_state.view_array[view].flags;
  // A view already hidden is not recorded, so unhiding does not open a view that was hidden for
  // another reason.
  if (f & VIEW_HIDDEN) return;
  f = static_cast<std::uint8_t>((f | VIEW_HIDDEN) & ~VIEW_OPEN);
  // There is room for one view, so view_unhide_temporary has to run before another view is hidden.
  camera_store.set_aside = view;
}

void view_unhide_temporary() {
  const int view = camera_store.set_aside;
  if (view >= 0 && view < VIEW_COUNT) {
    std::uint8_t& f = views_state.view_array[view].flags;
    // Only a view that is still hidden is reopened; flags changed in the meantime stand.
    if (f & VIEW_HIDDEN) f = static_cast<std::uint8_t>((f & ~VIEW_HIDDEN) | VIEW_OPEN);
  }
  // With CAMERA_NO_VIEW stored, a second call changes no view's flags.
  camera_store.set_aside = CAMERA_NO_VIEW;
  camera_store.edit_pending = 0;
  camera_store.preview_drawn = 0;
}
