/*
 * Writes planar faces of bodies and groups as plain numbers, one a line. For each object the model
 * walk calls polydump_before, which picks the colour and checks for a user break, and
 * polydump_piece, which adds points and faces to a DumpObject reached through walk->user[0]. Only
 * after the walk has succeeded does polydump_write_object put the gathered object out through
 * Lines. Pieces are read from the shared solid_state.cntr_work, whose vertices, faces and rings
 * count from 1.
 */
#include "exchange/export3d/polydump.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/files/bfs.h"
#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "exchange/export3d/export_walk.h"
#include "geom/kernel/geo_progress.h"
#include "geom/kernel/vec.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_model.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "geom/model/scene_state.h"
#include "geom/solid/cntr.h"
#include "geom/solid/solid_state.h"
#include "platform/text/numfmt.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_values.h"

POLYDUMP_OPTIONS polydump_options{};

namespace {

struct DumpFace {
  CNTR_PLANE plane;
  std::vector<std::vector<std::int32_t>> loops;  // point indices; the outer loop first
};

// One object gathered in memory, since the point and face counts are written ahead of the faces
// and can't be known until the last piece has been walked.
struct DumpObject {
  std::vector<D_POINT> points;
  std::vector<DumpFace> faces;
  std::int32_t colour = 0;
  bool broken = false;
};

// The index of the first point within the length tolerance, the point
// appended when there is none.
std::int32_t polydump_point_index(std::vector<D_POINT>* points, const D_POINT& p) {
  // The tolerance holds per axis and against the stored point, so near points don't chain: with
  // 0.01 and x values 0, 0.008 and 0.016, the second becomes point 0 and the third a new point,
  // being 0.016 away from it.
  const double tol = geo_tolerance;
  for (std::size_t i = 0; i < points->size(); ++i) {
    const D_POINT& q = (*points)[i];
    if (std::fabs(q.x - p.x) <= tol && std::fabs(q.y - p.y) <= tol && std::fabs(q.z - p.z) <= tol)
      return static_cast<std::int32_t>(i);
  }
  points->push_back(p);
  return static_cast<std::int32_t>(points->size() - 1);
}

// Twice the loop's area seen along the face normal (positive counter-clockwise).
double loop_measure(const CNTR* r, const std::vector<int>& uses, const CNTR_PLANE& n) {
  // A fan of triangles from the first vertex, each cross product taken along the normal. A unit
  // square running counter-clockwise gives 1 + 1 = 2, the same square clockwise gives -2. The list
  // must hold at least one use.
  double s = 0;
  const D_POINT& o = r->verts[cntr_use_start(r, uses[0])];
  for (std::size_t i = 1; i + 1 < uses.size(); ++i) {
    const D_POINT& a = r->verts[cntr_use_start(r, uses[i])];
    const D_POINT& b = r->verts[cntr_use_start(r, uses[i + 1])];
    const D_POINT u{a.x - o.x, a.y - o.y, a.z - o.z}, v{b.x - o.x, b.y - o.y, b.z - o.z};
    s += n.a * (u.y * v.z - u.z * v.y) + n.b * (u.z * v.x - u.x * v.z) + n.c * (u.x * v.y - u.y * v.x);
  }
  return s;
}

int polydump_before(ENT_HEADER* object, OMOD_WALK* walk) {
  auto* d = reinterpret_cast<DumpObject*>(walk->user[0]);
  if (geo_user_break()) {
    msg_show(13003, nullptr, 0);
    d->broken = true;
    return 0;
  }
  if (object->type != OT_BREP && object->type != OT_GROUP) return 3;
  d->colour = polydump_options.colours[obj_type_attr_class(object)];
  return 1;
}

// One body piece: its points into the table (the map grows with the piece)
// and its faces with their loops.
int polydump_piece(ENT_HEADER*, OMOD_WALK* walk) {
  CNTR* r = solid_state.cntr_work;
  if (walk->type != OT_BREP || !r || !r->faces) return 3;
  auto* d = reinterpret_cast<DumpObject*>(walk->user[0]);
  // Done in place and before the points are merged, so that pieces with different placements share
  // one coordinate system in the table.
  if (walk->transform)
    for (int i = 1; i <= r->nv; ++i) mat4_xform_point(walk->transform, &r->verts[i], &r->verts[i]);
  // One slot more than there are vertices, because they are numbered from 1.
  std::vector<std::int32_t> map(static_cast<std::size_t>(r->nv) + 1, 0);
  for (int i = 1; i <= r->nv; ++i) map[i] = polydump_point_index(&d->points, r->verts[i]);
  if (!cntr_check(r)) return 0;
  std::vector<int> uses;
  for (int f = 1; f <= r->nf; ++f) {
    if (r->faces[f].ring <= 0) continue;
    DumpFace face{r->planes[f], {}};
    std::vector<std::vector<int>> rings;
    for (int k = r->faces[f].ring; k > 0 && k <= r->nr; k = r->rings[k].next) {
      if (!cntr_loop_uses(r, r->rings[k].edge, &uses)) return 0;
      rings.push_back(uses);
    }
    if (rings.empty()) continue;
    // A single ring is the outer one without measuring. Among several, the first with a positive
    // measure is taken: -2, 8, -3 picks the second. If none is positive, the last ring stays the
    // choice.
    std::size_t outer = rings.size() - 1;
    if (rings.size() > 1)
      for (std::size_t i = 0; i < rings.size(); ++i)
        if (loop_measure(r, rings[i], face.plane) > 0) {
          outer = i;
          break;
        }
    auto points_of = [&](const std::vector<int>& ring) {
      std::vector<std::int32_t> out;
      // Only the start of each edge use is taken, so the first point is not repeated at the end.
      for (int e : ring) out.push_back(map[cntr_use_start(r, e)]);
      return out;
    };
    face.loops.push_back(points_of(rings[outer]));
    for (std::size_t i = 0; i < rings.size(); ++i)
      if (i != outer) face.loops.push_back(points_of(rings[i]));
    d->faces.push_back(std::move(face));
  }
  return 1;
}

class Lines {
 public:
  explicit Lines(BFS* s) : s_(s) {}
  bool line(const char* text) {
    // Once a write has failed, ok_ stays false and later calls write nothing. Callers can
    // therefore ignore the single results and ask ok() at the end.
    return ok_ = ok_ && bfs_write(s_, static_cast<std::uint32_t>(std::strlen(text)), text) && bfs_write(s_, 2, "\r\n");
  }
  bool integer(long long v) {
    char t[32];
    plat::c_snprintf(t, sizeof t, "%lli", v);
    return line(t);
  }
  bool real(double v) {
    // Room for the longest double: 309 digits before the point, with sign, point, six decimals and
    // terminator, make 318.
    char t[400];
    plat::c_snprintf(t, sizeof t, "%.6lf", v);
    return line(t);
  }
  bool ok() const { return ok_; }

 private:
  BFS* s_;
  bool ok_ = true;
};

void polydump_write_loop(Lines* out, const std::vector<std::int32_t>& loop, int flag) {
  out->integer(flag);
  out->integer(static_cast<long long>(loop.size()));
  // Point numbers in the file start at 1: the loop 0, 2, 1 is written as 1, 3, 2.
  for (std::int32_t p : loop) out->integer(p + 1LL);
}

int polydump_write_object(ENT_HEADER* object, void* user) {
  DumpObject d;
  OMOD_WALK walk;
  omod_walk_init(&walk);
  walk.user[0] = reinterpret_cast<std::intptr_t>(&d);
  walk.pre = polydump_before;
  walk.element = polydump_piece;
  const int r = omod_walk_object(object, &walk);
  if (r == 3) return 1;  // neither a body nor a group
  // Leaving here keeps a half-gathered object out of the stream.
  if (r != 1 || d.broken) return 0;
  Lines out(static_cast<BFS*>(user));
  out.integer(1);
  out.integer(static_cast<long long>(d.points.size()));
  out.integer(static_cast<long long>(d.faces.size()));
  out.integer(d.colour);
  for (const DumpFace& f : d.faces) {
    out.real(f.plane.a), out.real(f.plane.b), out.real(f.plane.c), out.real(f.plane.d);
    out.integer(d.colour);
    out.integer(0);
    polydump_write_loop(&out, f.loops[0], 0);
    for (std::size_t i = 1; i < f.loops.size(); ++i) {
      // No loop count is written; a 1 stands before each further loop and a 0 after the last one.
      out.integer(1);
      polydump_write_loop(&out, f.loops[i], 1);
    }
    out.integer(0);
  }
  for (const D_POINT& p : d.points) out.real(p.x), out.real(p.y), out.real(p.z);
  return out.ok();
}

std::int32_t count_tree(const ENT_HEADER* e) {
  if (e->type == OT_BREP) return 1;
  if (e->type != OT_GROUP) return 0;
  // A group counts itself as well as its members: a group of two bodies gives 3.
  std::int32_t n = 1;
  const ENT_LIST* members = omod_member_list(const_cast<ENT_HEADER*>(e));
  for (const ENT_HEADER* m = members ? members->first : nullptr; m; m = m->links[0].next) n += count_tree(m);
  return n;
}

}  // namespace

int obj_type_attr_class(const ENT_HEADER* object) {
  const std::int32_t def = blk_find_by_name("Type");
  if (!def || !object) return 0;
  ATTR_DEF d{};
  blk_get(def, &d);
  if (d.type != ATTR_NUMBER) return 0;
  const std::int32_t id = obj_attr_find0(def, object);
  std::uint8_t type = 0;
  std::int32_t size = 0;
  void* value = id ? attr_value_copy(id, &type, &size) : nullptr;
  if (!value) return 0;
  double v = 0;
  if (type == ATTR_NUMBER && size >= static_cast<std::int32_t>(sizeof v)) std::memcpy(&v, value, sizeof v);
  VFree(value);
  // Compared exactly, so 1.5 falls into class 0, as does a missing or non-numeric value.
  return v == 1 ? 1 : v == 2 ? 2 : 0;
}

std::int32_t polydump_count_objects(int whole_scene) {
  std::int32_t n = 0;
  const ENT_LIST& list = whole_scene ? scene_state.scene_objects : scene_state.scene_selection;
  const int slot = whole_scene ? 0 : 1;
  for (const ENT_HEADER* e = list.first; e; e = e->links[slot].next) n += count_tree(e);
  return n;
}

int polygon_dump_write(BFS* stream, int whole_scene) {
  Lines out(stream);
  // The count has to come before the walk, which unmarks the selection as it goes.
  if (!out.integer(polydump_count_objects(whole_scene))) return 0;
  return exp3d_write_list(whole_scene, txt_load(5045), polydump_write_object, stream);
}
