/*
 * Builds an arc from given points and draws the lines and arcs of Frames as a preview.
 * arc_set_by_point works in stages on one ARC_DATA: mode 0 sets the centre, mode 1 the normal,
 * radius and start, mode 2 the end and sweep, each later stage relying on the fields set before
 * it, and the outcome comes back as a number. Separately, frame_preview_items walks an object, and
 * its visitor reads each Frame's packed item stream.
 */
#include "ui/prompts/curve_pick.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/containers/bstream.h"
#include "geom/curves/curve_eval.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "render/aux/aux_draw.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"

namespace {

constexpr int kArcDone = 13001, kArcOffPlane = 12546, kArcNoRadius = 12537, kArcEndAtCentre = 12538;
constexpr int kCpColour = 240;
// The walk's mirror flag: the Frame is seen through a mirroring placement.
constexpr std::uint16_t kWalkMirror = 0x100;
// Item head: kind (i32), i16, u8, f32, u8; the kind's type data follows.
constexpr std::int32_t kCpItemHead = 12;

bool off_plane(const ARC_DATA* arc, const D_POINT* p) {
  // The distance is measured along a unit copy, so arc->normal keeps its length; a normal that
  // cannot be normalised counts as off the plane.
  D_POINT n = arc->normal;
  if (!vec3_normalize(&n)) return true;
  const D_POINT d = {p->x - arc->centre.x, p->y - arc->centre.y, p->z - arc->centre.z};
  return std::fabs(vec3_dot(&n, &d)) > geo_tolerance;
}

int frame_preview_visit(ENT_HEADER* object, OMOD_WALK* walk) {
  if (walk->type != OT_FRAME) return 1;
  const auto* frame = static_cast<const FRAME_DATA*>(ent_data(object));
  // The walk's transform already places the Frame's own coordinates.
  MAT4 m;
  if (walk->transform)
    m = *walk->transform;
  else
    mat4_identity(&m);
  const BSTREAM& items = frame->items;
  if (!items.chunks.first || items.total <= 0) return 1;
  const BstreamReaderScope scope;
  bstream_reader_open(BSTREAM_POS{items.chunks.first, static_cast<std::uint16_t>(BSTREAM_HEAD)});
  alignas(std::max_align_t) std::uint8_t payload[BSTREAM_RECORD_PAYLOAD];
  for (std::int32_t read = 0; read < items.total;) {
    std::uint8_t head[kCpItemHead];
    bstream_read(kCpItemHead, head);
    std::int32_t code;
    std::memcpy(&code, head, sizeof code);
    const int type = omod_type_by_code(code);
    const std::int32_t size = std::min<std::int32_t>(omod_type_data_size_of_code(code), BSTREAM_RECORD_PAYLOAD - 1);
    // Stops at an item that would run past the stream before its data is read: with total 100,
    // read 80 and size 16, 80 + 12 + 16 is 108.
    if (type < 0 || size < 0 || read + kCpItemHead + size > items.total) return 0;
    // LINE_DATA and ARC_DATA are copied out at full size, so an item with less data must find
    // zeros behind it, not the previous item's bytes.
    std::memset(payload, 0, sizeof payload);
    bstream_read(size, payload);
    read += kCpItemHead + size;
    if (type == OT_LINE) {
      LINE_DATA l;
      std::memcpy(&l, payload, sizeof l);
      D_POINT a, b;
      mat4_xform_point(&m, &l.start, &a);
      mat4_xform_point(&m, &l.end, &b);
      if (!view_mark_segment_all(-1, &a, &b, kCpColour)) return 0;
    } else if (type == OT_ARC) {
      ARC_DATA arc;
      std::memcpy(&arc, payload, sizeof arc);
      // The read count is already past this item, so an arc that cannot be transformed is skipped
      // and the rest are still drawn.
      if (!arc_record_transform(&arc, &m, 1)) continue;
      if (walk->flag_word & kWalkMirror) arc.sweep = -arc.sweep;
      arc_prepare_eval(&arc, 1);
      if (!inp_rubber_arc(-1, &curves_state.arc_shared_eval.to_world, &curves_state.arc_shared_eval.local, 0,
                          kCpColour))
        return 0;
    }
  }
  return 1;
}

}  // namespace

int arc_set_by_point(int mode, const D_POINT* point, ARC_DATA* arc) {
  switch (mode) {
    case 0:
      arc->centre = *point;
      return kArcDone;
    case 1: {
      inp_work_plane_normal(&arc->normal);
      // Cleared first, so a refused point leaves radius 0 and not that of an earlier try.
      arc->radius = 0;
      if (off_plane(arc, point)) return kArcOffPlane;
      const double r = vec3_distance(point, &arc->centre);
      if (r < geo_tolerance) return kArcNoRadius;
      arc->radius = r;
      arc->start = *point;
      return kArcDone;
    }
    case 2: {
      if (off_plane(arc, point)) return kArcOffPlane;
      const double b = vec3_distance(point, &arc->centre);
      if (b < geo_tolerance) return kArcEndAtCentre;
      // Pulls the point along its ray onto the circle: radius 5 and distance 10 give k 0.5, and an
      // offset of (10,0,0) becomes (5,0,0).
      const double k = arc->radius / b;
      arc->end = {arc->centre.x + (point->x - arc->centre.x) * k, arc->centre.y + (point->y - arc->centre.y) * k,
                  arc->centre.z + (point->z - arc->centre.z) * k};
      arc_update_end_angle(arc);
      // Seen from behind, the arc turns the other way round.
      if (views_state.view_current) {
        const D_POINT& e = views_state.view_current->proj.eye;
        const D_POINT& t = views_state.view_current->proj.target;
        const D_POINT towards = {e.x - t.x, e.y - t.y, e.z - t.z};
        // A sweep of pi/2 becomes -3pi/2, which ends at the same point. The small margin leaves
        // the sweep alone when the view is edge-on.
        if (vec3_dot(&arc->normal, &towards) < -1e-6) arc->sweep -= GEO_TWO_PI;
      }
      return kArcDone;
    }
    default:
      return kArcDone;
  }
}

int frame_preview_items(ENT_HEADER* object) {
  if (!object) return 1;
  OMOD_WALK w;
  omod_walk_init(&w);
  w.element = &frame_preview_visit;
  const int r = omod_walk_object(object, &w);
  // Both 1 and 3 from the walk count as success; other results become 0.
  return r == 1 || r == 3 ? 1 : 0;
}
