// Local frames from points and from objects.
#include "render/views/local_frames.h"

#include <cmath>
#include <cstring>

#include "core/alloc/alloc.h"
#include "geom/kernel/lines.h"
#include "geom/model/curve_ends.h"
#include "geom/model/curve_plane.h"
#include "geom/model/o_model.h"
#include "geom/model/o_types.h"
#include "render/views/ucs_frames.h"

namespace {

constexpr std::int32_t kBuildByMembers = 400;
constexpr std::int32_t kBuildAtDistance = 401;
constexpr std::uint16_t kElementReversed = 0x20;

double frame_coord(const D_POINT& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

}  // namespace

// Collects in out the steps that carry UCS coordinates into the local frame, inverts the result,
// then puts the UCS-to-world matrix in front. A single point needs no inverse, since the frame is
// then the UCS shifted to that point.
void geo_frame_from_points(std::int16_t count, const D_POINT* p1, const D_POINT* p2, const D_POINT* p3, MAT4* out,
                           std::int16_t axis, std::int16_t plane_axis) {
  MAT4 to_world, to_ucs;
  ucs_get_matrix_first(&to_world);
  ucs_get_matrix_second(&to_ucs);
  D_POINT q[3]{};
  const D_POINT* given[3] = {p1, p2, p3};
  const int n = count < 1 ? 1 : count > 3 ? 3 : count;
  for (int i = 0; i < n; ++i) mat4_xform_point(&to_ucs, given[i], &q[i]);
  mat4_identity(out);
  if (n == 1) {
    mat4_translate(out, &q[0]);
  } else {
    const D_POINT back{-q[0].x, -q[0].y, -q[0].z};
    mat4_translate(out, &back);
    D_POINT dir;
    vec3_sub(&q[1], &q[0], &dir);
    // Coincident points leave a translation only, the axes parallel to the UCS.
    const bool null_dir = !(vec3_length(&dir) > geo_tolerance);
    if (!null_dir) mat4_align_z_to_dir(out, &dir, 1);
    // The alignment has put the direction on z. Two quarter turns pass it on to x here, or to y in
    // the next branch; a z axis needs none.
    if (!null_dir && axis == 0) {
      mat4_rotate_axis(out, -2, GEO_HALF_PI);
      mat4_rotate_axis(out, -1, GEO_HALF_PI);
    } else if (!null_dir && axis == 1) {
      mat4_rotate_axis(out, -1, -GEO_HALF_PI);
      mat4_rotate_axis(out, -2, -GEO_HALF_PI);
    }
    if (n == 3 && !null_dir) {
      const int a = axis == 0 || axis == 1 ? axis : 2;
      // A plane_axis outside 0..2 becomes the axis after this one in the cycle x, y, z. It must
      // differ from axis, because other is what remains of 0 + 1 + 2 = 3: axis 0 and plane axis 1
      // leave 2.
      const int pa = plane_axis < 0 || plane_axis > 2 ? (a + 1) % 3 : plane_axis;
      D_POINT r;
      mat4_xform_point(out, &q[2], &r);
      const int other = 3 - a - pa;
      // How far p3, seen in the frame so far, is turned away from the plane axis. With axis 0,
      // plane axis 1 and r = (5, 0, 2) it is atan2(2, 0), a quarter turn, negated because y
      // follows x; for plane axis 2 the measure runs the other way round and keeps its sign.
      double angle = std::atan2(frame_coord(r, other), frame_coord(r, pa));
      if (pa == (a + 1) % 3) angle = -angle;
      mat4_rotate_axis(out, -(a + 1), angle);
    }
    MAT4 local_to_ucs;
    if (mat4_invert(out, &local_to_ucs)) *out = local_to_ucs;
  }
  mat4_premultiply(out, &to_world);
}

std::int32_t path_build_record_get(const ENT_HEADER* object, std::uint8_t** out_buffer_ptr, std::uint8_t* buffer,
                                   std::int32_t buffer_size) {
  if (!object || object->type != OT_PATH || !object->blob) return -1;
  const std::uint8_t* b = object->blob;
  // The length, low byte first, counts the kind word but not itself: 12 means 2 bytes of kind and
  // 10 of data, which start at b + 4.
  const std::int32_t length = b[0] | b[1] << 8;
  // A length that cannot hold its kind word would copy a negative count.
  if (length < 2) return -1;
  const std::int32_t kind = b[2] | b[3] << 8;
  if (kind != kBuildByMembers && kind != kBuildAtDistance) return -1;
  const std::int32_t size = length - 2;
  std::uint8_t* to = buffer;
  // out_buffer_ptr is written only when a block is allocated, so a caller sets its pointer to null
  // first and frees it if it has changed. Empty data without a buffer still gets a block of 1
  // byte.
  if (!to || buffer_size < size) {
    if (!out_buffer_ptr) return -1;
    to = static_cast<std::uint8_t*>(VMalloc(size > 0 ? size : 1));
    if (!to) return -1;
    *out_buffer_ptr = to;
  }
  if (size > 0) std::memcpy(to, b + 4, static_cast<std::size_t>(size));
  return kind;
}

namespace {

// Origin at the first element's start (its end, walked backwards, when it
// is reversed), x along its tangent, z along a flat curve's normal.
int frame_on_first_element(ENT_HEADER* object, MAT4* out) {
  int which = 0;
  ENT_HEADER* leaf = path_end_member(object, &which);
  if (!leaf) return 0;
  D_POINT points[2], dirs[2];
  if (!get_geo_endpoints_and_vectors(leaf->type, ent_data(leaf), points, dirs)) return 0;
  D_POINT a, b;
  if (which & kElementReversed) {
    a = points[1];
    // Walked backwards, the curve leaves the element's end against the tangent there.
    b = {a.x - dirs[1].x, a.y - dirs[1].y, a.z - dirs[1].z};
  } else {
    a = points[0];
    b = {a.x + dirs[0].x, a.y + dirs[0].y, a.z + dirs[0].z};
  }
  double plane[4], line[6];
  if ((object->flags2 & CURVE_FLAT) && obj_plane_get(object, plane, line) == 1) {
    const D_POINT n{plane[0], plane[1], plane[2]};
    D_POINT ab, x;
    vec3_sub(&b, &a, &ab);
    // The cross product gives the y direction, and x × y then falls on the normal: tangent (1, 0,
    // 0) and normal (0, 0, 1) put c at a + (0, 1, 0).
    vec3_cross(&n, &ab, &x);
    const D_POINT c{a.x + x.x, a.y + x.y, a.z + x.z};
    geo_frame_from_points(3, &a, &b, &c, out, 0, 1);
  } else {
    geo_frame_from_points(2, &a, &b, nullptr, out, 0, 1);
  }
  return 1;
}

// The points the build record of kind 400 names: the first member's two
// points and the last member's first.
int frame_by_members(ENT_HEADER* path, MAT4* out) {
  ENT_LIST* members = omod_member_list(path);
  if (!members || !members->first) return 0;
  D_POINT p1{}, p2{}, p3{};
  geo_curve_end_point(members->first, &p1, 0);
  geo_curve_end_point(members->first, &p3, 1);
  geo_curve_end_point(members->last, &p2, 0);
  // x runs from the first member's start point to the last member's, and the first member's other
  // end picks the y side. If the two starts coincide, as with a single member, only a translation
  // is left.
  geo_frame_from_points(3, &p1, &p2, &p3, out, 0, 1);
  return 1;
}

}  // namespace

int obj_frame_get(ENT_HEADER* object, MAT4* out, int use_path_matrix, int keep_mirror) {
  if (!object) return 0;
  int mirror = 0;
  if (use_path_matrix && object->type == OT_PATH) {
    *out = ent_data_as<PATH_DATA>(object)->placement;
    mirror = mat4_is_mirror(out);
  } else if (!omod_object_frame(object, out, &mirror)) {
    // Curves without a placement of their own take the frame on their first element.
    const bool curve = object->type == OT_PATH || object->type == OT_SPLINE;
    if (use_path_matrix || !curve) return 0;
    mirror = 0;
  }
  // For curves this replaces what omod_object_frame left in out, and a failure here fails the
  // whole call even if a placement was found.
  if (!use_path_matrix && (object->type == OT_PATH || object->type == OT_SPLINE)) {
    std::uint8_t data[16];
    std::uint8_t* big = nullptr;
    const std::int32_t kind =
        object->type == OT_PATH ? path_build_record_get(object, &big, data, sizeof data) : -1;
    int ok = 0;
    if (kind == kBuildByMembers) {
      ok = frame_by_members(object, out);
    } else if (kind == kBuildAtDistance) {
      const std::uint8_t* d = big ? big : data;
      double t = 0;
      std::memcpy(&t, d + 2, sizeof t);
      D_POINT origin, first, second;
      std::uint8_t colour = 0;
      ok = geo_curve_frame_at(object, t, &origin, &first, &second, &colour);
      if (ok) geo_frame_from_points(3, &origin, &first, &second, out, 0, 1);
    } else {
      ok = frame_on_first_element(object, out);
    }
    // Freed before ok is tested, so both outcomes release it.
    if (big) VFree(big);
    if (!ok) return 0;
  }
  if (mirror && !keep_mirror) {
    MAT4 flip;
    mat4_identity(&flip);
    flip[5] = -1;
    MAT4 m = flip;
    mat4_premultiply(&m, out);  // out := out · flip
    *out = m;
  }
  const D_POINT o{0, 0, 0}, x{1, 0, 0};
  D_POINT p0, p1;
  mat4_xform_point(out, &o, &p0);
  mat4_xform_point(out, &x, &p1);
  // The world length of the local x axis. A placement enlarged by 2.5 gives a scale of 0.4,
  // applied to all three axes about the local origin, so the origin stays put and unequal axes
  // stay unequal. A collapsed x axis, d = 0, is left alone.
  const double d = vec3_distance(&p0, &p1);
  if (std::fabs(d - 1) > geo_tolerance && d > 0) {
    MAT4 scale;
    mat4_identity(&scale);
    mat4_scale_uniform(&scale, 1 / d);
    mat4_premultiply(&scale, out);  // out := out · scale
    *out = scale;
  }
  return 1;
}

int obj_frame_get_simple(ENT_HEADER* object, MAT4* out) { return obj_frame_get(object, out, 0, 0); }
