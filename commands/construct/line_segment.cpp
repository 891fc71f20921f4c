#include "commands/construct/line_segment.h"

#include "geom/kernel/lines.h"
#include "geom/kernel/vec.h"
#include "render/views/view_coords.h"

LINE_SEGMENT_CONTEXT line_segment_context{};
LINE_SEGMENT_SEAMS line_segment_seams;

namespace {

LINE_SEGMENT_CONTEXT& ctx() { return line_segment_context; }
std::int16_t& word(int i) { return ctx().words[i]; }
std::uint16_t context_flags() { return static_cast<std::uint16_t>(word(LSEG_WORD_FLAGS)); }

// The constraint checks and projections run over the context's items.
class ItemsOfContext {
 public:
  ItemsOfContext() : saved_(cons_items) {
    cons_items = {ctx().items, 2, ctx().plane, &ctx().to_plane, ctx().words};
  }
  ~ItemsOfContext() { cons_items = saved_; }
  ItemsOfContext(const ItemsOfContext&) = delete;
  ItemsOfContext& operator=(const ItemsOfContext&) = delete;

 private:
  CONS_ITEMS saved_;
};

// The plane's centre and axis from constraint k: a circle's or an arc's
// centre and normal; a point or a line has no axis of its own and lends its
// point to the work plane's normal.
void plane_of(const CONS_ITEM& item, D_POINT* centre, D_POINT* normal) {
  switch (item.kind) {
    case CONS_ITEM_CIRCLE:
    case CONS_ITEM_ARC:
      *centre = item.record.circle.centre;
      *normal = item.record.circle.normal;
      if (vec3_normalize(normal)) return;
      break;
    case CONS_ITEM_SEGMENT: *centre = item.record.segment.start; break;
    default: *centre = item.point; break;
  }
  inp_work_plane_normal(normal);
  vec3_normalize(normal);
}

// Sets the plane up from constraint k and checks and projects the
// constraints before it; 0 with the state not set up when one leaves it.
int set_plane_up(int k) {
  D_POINT centre, normal;
  plane_of(ctx().items[k], &centre, &normal);
  ctx().plane[0] = normal.x;
  ctx().plane[1] = normal.y;
  ctx().plane[2] = normal.z;
  ctx().plane[3] = plane_offset(&normal, &centre);
  word(LSEG_WORD_STATE) = LSEG_STATE_PLANE;
  for (int j = 0; j < k; ++j)
    if (!pctx_item_on_plane(j)) {
      word(LSEG_WORD_STATE) = LSEG_STATE_NONE;
      return 0;
    }
  mat4_identity(&ctx().to_plane);
  const D_POINT minus{-centre.x, -centre.y, -centre.z};
  mat4_translate(&ctx().to_plane, &minus);
  // An upright axis keeps the plane frame unturned.
  mat4_align_z_to_dir(&ctx().to_plane, &normal, 1);
  if (!mat4_invert(&ctx().to_plane, &ctx().from_plane)) mat4_identity(&ctx().from_plane);
  for (int j = 0; j < k; ++j) pctx_item_to_2d(j, ctx().projections, ctx().constraints);
  return 1;
}

int ends_apart(const D_POINT segment[2]) {
  if (vec3_distance(&segment[0], &segment[1]) < geo_tolerance) {
    geo_error = LSEG_ERR_SAME_ENDS;
    return 0;
  }
  return 1;
}

}  // namespace

void line_segment_side(const D_POINT constraints[2], D_POINT projections[2]) {
  const D_POINT& c = constraints[0];
  const double ax = projections[0].x - c.x, ay = projections[0].y - c.y;
  const double bx = projections[1].x - projections[0].x, by = projections[1].y - projections[0].y;
  projections[0].z = ax * by - ay * bx;
}

int line_segment_step(const D_POINT* p, int* status, D_POINT segment[2]) {
  const int k = word(LSEG_WORD_COUNT);
  if (k < 0 || k > 1) return 0;
  *status = 1;
  if (k == 0) word(LSEG_WORD_STATE) = LSEG_STATE_NONE;
  CONS_ITEM* items = ctx().items;
  if (items[k].flags & LSEG_POINT_TAKEN) items[k].point = *p;
  const bool in_plane = (context_flags() & LSEG_IN_PLANE) != 0;
  ItemsOfContext over_context;
  if (in_plane) {
    if (k == 0 || word(LSEG_WORD_STATE) == LSEG_STATE_NONE) {
      if (!set_plane_up(k)) return 0;
    } else if (!pctx_item_on_plane(k)) {
      return 0;
    }
    pctx_item_to_2d(k, ctx().projections, ctx().constraints);
  }
  if (k == 1) {
    *status = 2;
    if (items[1].flags & LSEG_POINT_GIVEN) {
      if (in_plane) {
        D_POINT solved[2];
        if (!line_segment_seams.solve) {
          geo_error = LSEG_ERR_NO_SOLUTION;
          return 0;
        }
        if (!line_segment_seams.solve(context_flags() & LSEG_SOLVER_B, ctx().constraints, ctx().projections, solved))
          return 0;
        for (int i = 0; i < 2; ++i) mat4_xform_point(&ctx().from_plane, &solved[i], &segment[i]);
        return 1;
      }
      segment[0] = items[0].point;
      segment[1] = items[1].point;
      return ends_apart(segment);
    }
    // A length along constraint 0's line from the first point.
    D_POINT dir;
    vec3_sub(&items[0].record.segment.end, &items[0].record.segment.start, &dir);
    vec3_normalize(&dir);
    segment[0] = items[0].point;
    segment[1] = {segment[0].x + dir.x * ctx().length, segment[0].y + dir.y * ctx().length,
                  segment[0].z + dir.z * ctx().length};
    return ends_apart(segment);
  }
  if (items[0].flags == LSEG_POINT_TRACKS) {
    mat4_xform_point(&ctx().to_plane, &items[1].point, &ctx().projections[1]);
    line_segment_side(ctx().constraints, ctx().projections);
  }
  return 1;
}
