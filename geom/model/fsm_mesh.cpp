/*
 * Turns one piece of a solid, given as faces, rings and edges, into float arrays and hands them to
 * the writer in model_seams that suits the render mode. The vertices are first moved to world
 * coordinates in place, then each face gets a plane. The mesh mode goes on to gather faces joined
 * by smooth edges into groups, give each group its own render vertices, triangulate it and set
 * texture coordinates. The steps share one static work area, piece, mesh and set of counters, so
 * one piece is drawn at a time. Record indices start at 1, mesh indices at 0.
 */
#include "geom/model/fsm_mesh.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>

#include "geom/kernel/vec.h"
#include "geom/model/o_seams.h"
#include "geom/solid/cntr.h"

namespace fsm_mesh_detail {
namespace {

constexpr double kTiny = 2.2250738585072014e-305;
constexpr int kFaces = FSM_MAX_FACES + 1;  // 203
constexpr int kVerts = FSM_MAX_VERTS + 1;  // 251
constexpr int kEdges = FSM_MAX_EDGES + 1;  // 401

// The low four bits hold one kind and are compared whole, since ST_FLAT (6) contains the ST_SMOOTH
// bit. The higher bits are flags for faces that have a plane; a degenerate face gets none, so its
// whole state can be compared with ST_DEGENERATE. The ST_CYL bits must stay consecutive because
// they are picked by shifting ST_CYL_X.
enum : int {
  ST_PENDING = 1,
  ST_SMOOTH = 2,
  ST_FLAT = 6,
  ST_DEGENERATE = 8,
  ST_TRIANGLE = 16,
  ST_CYL_X = 0x40,
  ST_CYL_Y = 0x80,
  ST_CYL_Z = 0x100,
};

struct Work {
  // Per face (index = face number).
  int state[kFaces];
  int group[kFaces];
  int side[kFaces];
  std::uint8_t material[kFaces];
  int flat_normal[kFaces];
  int tri_verts[kFaces][4];
  D_POINT normal[kFaces];
  std::vector<int> uses[kFaces];  // the face's rings, each ended by 0
  // Per group (1-based).
  int g_first[kFaces], g_last[kFaces], g_map[kFaces];
  int groups;
  // Per vertex.
  D_POINT own[kVerts];
  D_POINT acc[kVerts];
  int acc_group[kVerts];
  int first_face[kVerts];
  int out_index[kVerts];
  // Per edge.
  bool edge_ok[kEdges];
  bool has_border[kEdges];
  D_POINT border[kEdges];
};

// The work area is kept between pieces without being cleared, so a pass must reset the entries it
// relies on. The counters in g_errors add up until fsm_errors_clear, while g_mesh.error speaks for
// the current piece.
std::unique_ptr<Work> g_work;
FSM_MESH g_mesh;
FSM_ERRORS g_errors{};
GLUtesselator* g_tess = nullptr;

// Per piece.
struct Piece {
  CNTR* r;
  const FSM_CONTEXT* ctx;
  int nv, ne, nf, nr;
  bool smoothing;
  int current_group;
  bool has_back;
  MAT4 back;
  std::vector<std::uint8_t> marks;  // per render vertex: the side code given, or kUnfolded
};
Piece g_p;
constexpr std::uint8_t kUnfolded = 0xFF;

void piece_error() { g_mesh.error = 1; }
void bad_index() {
  ++g_errors.bad_index;
  piece_error();
}

D_POINT sub(const D_POINT& a, const D_POINT& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D_POINT cross(const D_POINT& a, const D_POINT& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double dot(const D_POINT& a, const D_POINT& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double norm(const D_POINT& a) { return std::sqrt(dot(a, a)); }

void push3(std::vector<float>& out, const D_POINT& p) {
  out.insert(out.end(), {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
}

int add_normal(const D_POINT& n) {
  push3(g_mesh.normals, n);
  return static_cast<int>(g_mesh.normals.size() / 3 - 1);
}
D_POINT normal_at(int i) {
  return {g_mesh.normals[3 * i], g_mesh.normals[3 * i + 1], g_mesh.normals[3 * i + 2]};
}
D_POINT own_at(int position) {
  return {g_mesh.own_positions[3 * position], g_mesh.own_positions[3 * position + 1],
          g_mesh.own_positions[3 * position + 2]};
}
// A world face normal taken back into the piece's own coordinates, as a unit
// normal: the side and axis tests compare its components with the angle
// tolerance.
D_POINT back_dir(const D_POINT& n) {
  if (!g_p.has_back) return n;
  D_POINT out;
  mat4_xform_normal(&g_p.back, &n, &out);
  if (!vec3_normalize(&out)) return n;
  return out;
}

void box_add(double box[6], const D_POINT& p) {
  box[0] = std::min(box[0], p.x), box[1] = std::min(box[1], p.y), box[2] = std::min(box[2], p.z);
  box[3] = std::max(box[3], p.x), box[4] = std::max(box[4], p.y), box[5] = std::max(box[5], p.z);
}
void box_clear(double box[6]) {
  for (int i = 0; i < 3; ++i) box[i] = 1e300, box[i + 3] = -1e300;
}

// Takes the record's counts; 0 when the piece cannot be drawn at all.
int fsm_prepare() {
  CNTR* r = g_p.r;
  g_p.nv = r->nv, g_p.ne = r->ne;
  const bool wire = r->type == CNTR_TYPE_WIRE || !r->sides || !r->faces || !r->rings;
  g_p.nf = wire ? 0 : r->nf;
  g_p.nr = wire ? 0 : r->nr;
  if (g_p.nv > FSM_MAX_VERTS || g_p.ne > FSM_MAX_EDGES || g_p.nv <= 0 || g_p.ne <= 0) {
    ++g_errors.bad_length;
    piece_error();
    return 0;
  }
  // Too many faces or rings cost the piece its faces but not its edges: with both counts at 0 it
  // is drawn as wire.
  if (g_p.nf > FSM_MAX_FACES || g_p.nr > FSM_MAX_RINGS || g_p.nf < 0 || g_p.nr < 0) {
    ++g_errors.bad_length;
    piece_error();
    g_p.nf = g_p.nr = 0;
  }
  return 1;
}

void fsm_check_edges() {
  Work& w = *g_work;
  for (int e = 1; e <= g_p.ne; ++e) {
    CNTR_EDGE& ed = g_p.r->edges[e];
    w.edge_ok[e] = ed.vstart >= 1 && ed.vstart <= g_p.nv && ed.vend >= 1 && ed.vend <= g_p.nv;
    if (!w.edge_ok[e]) {
      ed.flags = 0;
      bad_index();
    }
  }
}

void fsm_transform_vertices() {
  Work& w = *g_work;
  box_clear(g_mesh.box_own);
  box_clear(g_mesh.box_world);
  for (int v = 1; v <= g_p.nv; ++v) {
    D_POINT& p = g_p.r->verts[v];
    w.own[v] = p;
    box_add(g_mesh.box_own, p);
    if (g_p.ctx->matrix) {
      D_POINT t;
      mat4_xform_point(g_p.ctx->matrix, &p, &t);
      // From here on the record is in world coordinates, and so are the planes made from it. The
      // untransformed point survives in w.own, which the texture mapping needs.
      p = t;
    }
    box_add(g_mesh.box_world, p);
  }
}

// Vertex v lands at index v - 1, the numbering that render vertices and silhouettes count on.
// Points added by the tessellator go after these.
void copy_positions() {
  Work& w = *g_work;
  g_mesh.positions.clear();
  g_mesh.own_positions.clear();
  for (int v = 1; v <= g_p.nv; ++v) {
    const D_POINT& p = g_p.r->verts[v];
    push3(g_mesh.positions, p);
    push3(g_mesh.own_positions, w.own[v]);
  }
}

// The other side's face of use e of face f; false when neither side names f.
bool other_side(int f, int e, int* other) {
  const CNTR_SIDES& s = g_p.r->sides[e > 0 ? e : -e];
  if (s.face_a == f) *other = s.face_b;
  else if (s.face_b == f) *other = s.face_a;
  else return false;
  return true;
}

// Walks the rings of face f, stores its edge uses and works out its normal, plane and state. While
// smoothing is on, it also marks untouched neighbours across non-sharp edges as pending members of
// the group. Returns 0 with the face degenerate when an index is bad or the area is close to zero.
int fsm_face_plane(int f) {
  Work& w = *g_work;
  CNTR* r = g_p.r;
  std::vector<int>& uses = w.uses[f];
  uses.clear();
  auto fail = [&] {
    uses.clear();
    w.state[f] = ST_DEGENERATE;
    bad_index();
    return 0;
  };
  if (f < 1 || f > g_p.nf) return fail();
  int ring = r->faces[f].ring, rings = 0, ring_edges = 0;
  bool not_flat = false;
  D_POINT p0{}, n{};
  bool have_p0 = false;
  while (ring) {
    // The walk is bounded by nr rings and ne steps per ring, so links that circle without reaching
    // the start end in fail() instead of looping forever.
    if (ring < 1 || ring > g_p.nr || ++rings > g_p.nr) return fail();
    const int e0 = r->rings[ring].edge;
    int e = e0, steps = 0;
    const std::size_t ring_start = uses.size();
    do {
      const int k = e > 0 ? e : -e;
      if (k < 1 || k > g_p.ne || !w.edge_ok[k] || ++steps > g_p.ne) return fail();
      int o = 0;
      if (!other_side(f, e, &o)) return fail();
      const bool sharp = r->edges[k].flags & CNTR_EDGE_SHARP;
      if (g_p.smoothing && !sharp) {
        if (o >= 1 && o <= g_p.nf) {
          if (w.state[o] == 0) {
            w.state[o] = ST_PENDING;
            w.group[o] = w.group[f];
            w.g_last[w.group[f]] = std::max(w.g_last[w.group[f]], o);
          }
          if (w.group[o] == w.group[f] && o != f) not_flat = true;
        } else if (o < 0) {
          not_flat = true;  // smooth across the piece border
        }
      }
      uses.push_back(e);
      e = cntr_use_next(r, e);
    } while (e != e0);
    if (rings == 1) ring_edges = steps;
    // Normal: the sum of the cross products along the ring about p0.
    const int first_v = cntr_use_start(r, uses[ring_start]);
    if (!have_p0) p0 = r->verts[first_v], have_p0 = true;
    // Every ring is summed about the same p0, giving twice the area along the normal, and a hole
    // running the other way subtracts. For the unit square (0,0), (1,0), (1,1), (0,1) the products
    // are 0, 1, 1 and 0 in z, so n is (0,0,2) before scaling.
    for (std::size_t i = ring_start; i < uses.size(); ++i) {
      const D_POINT a = sub(r->verts[cntr_use_start(r, uses[i])], p0);
      const D_POINT b = sub(r->verts[cntr_use_end(r, uses[i])], p0);
      const D_POINT c = cross(a, b);
      n.x += c.x, n.y += c.y, n.z += c.z;
    }
    uses.push_back(0);
    ring = r->rings[ring].next;
  }
  for (int i = 0, j = 0; i < static_cast<int>(uses.size()) && j < 4; ++i)
    if (uses[i]) w.tri_verts[f][j++] = cntr_use_start(r, uses[i]);
  const double len = norm(n);
  if (len < kTiny) {
    w.state[f] = ST_DEGENERATE;
    ++g_errors.bad_plane;
    piece_error();
    if (g_mesh.two_sided == 0) g_mesh.two_sided = 1;
    return 0;
  }
  n = {n.x / len, n.y / len, n.z / len};
  w.normal[f] = n;
  // The plane has the form n.p + d = 0: a face in z = 5 with normal (0,0,1) stores d = -5.
  if (r->planes) r->planes[f] = CNTR_PLANE{n.x, n.y, n.z, -dot(n, p0)};
  w.state[f] = not_flat ? ST_SMOOTH : ST_FLAT;
  if (rings == 1 && ring_edges == 3) w.state[f] |= ST_TRIANGLE;
  return 1;
}

void clear_faces() {
  Work& w = *g_work;
  for (int f = 0; f < kFaces; ++f) w.state[f] = 0, w.group[f] = 0, w.flat_normal[f] = -1, w.side[f] = 0;
  w.groups = 0;
}

void fsm_planes_flat() {
  clear_faces();
  g_p.smoothing = false;
  for (int f = 1; f <= g_p.nf; ++f) fsm_face_plane(f);
}

// Floods outward from the lowest face not yet reached, rescanning until nothing is pending. The
// scan can start at f + 1 because lower faces already have a state, and g_last may grow while it
// runs. If faces 1 and 3 are joined and 2 stands alone, group 1 spans 1 to 3, so code that walks a
// group's range must also test in_group.
int fsm_smooth_groups() {
  Work& w = *g_work;
  clear_faces();
  g_p.smoothing = true;
  for (int f = 1; f <= g_p.nf; ++f) {
    if (w.state[f] != 0) continue;
    const int g = ++w.groups;
    w.g_first[g] = w.g_last[g] = f, w.g_map[g] = 0;
    w.group[f] = g;
    fsm_face_plane(f);
    for (bool pending = true; pending;) {
      pending = false;
      for (int o = f + 1; o <= w.g_last[g]; ++o)
        if (w.state[o] == ST_PENDING) fsm_face_plane(o), pending = true;
    }
  }
  int ok = 1;
  for (int f = 1; f <= g_p.nf; ++f) {
    if (w.group[f] < 1) {
      bad_index();
      ok = 0;
    } else if (w.state[f] != ST_DEGENERATE) {
      w.flat_normal[f] = add_normal(w.normal[f]);
    }
  }
  return ok;
}

bool real_face(int f) { return f >= 1 && f <= g_p.nf && g_work->state[f] != ST_DEGENERATE; }

// For an edge where the piece ends, marked by a negative number on one side, this works out the
// normal of the face beyond from the edge's angle, so that shading and silhouettes can treat that
// face as present.
void fsm_border_normals() {
  Work& w = *g_work;
  CNTR* r = g_p.r;
  for (int e = 1; e <= g_p.ne; ++e) {
    w.has_border[e] = false;
    if (!w.edge_ok[e]) continue;
    const CNTR_SIDES& s = r->sides[e];
    int face = 0;
    D_POINT dir{};
    const D_POINT along = sub(r->verts[r->edges[e].vend], r->verts[r->edges[e].vstart]);
    if (s.face_b < 0 && real_face(s.face_a)) face = s.face_a, dir = along;
    else if (s.face_a < 0 && real_face(s.face_b)) face = s.face_b, dir = {-along.x, -along.y, -along.z};
    if (!face) continue;
    const D_POINT n = w.normal[face];
    D_POINT t = cross(n, dir);
    const double len = norm(t);
    if (len < kTiny) continue;
    t = {t.x / len, t.y / len, t.z / len};
    // An angle not computed (0) counts as a flat continuation.
    const double angle = r->angles && r->angles[e] != 0 ? r->angles[e] : GEO_PI;
    const double th = angle - GEO_PI;
    // This turns n about the edge by angle - pi. An angle of pi gives n itself, pi/2 gives -t and
    // 3pi/2 gives +t; the length stays 1 because t and n are unit vectors at right angles.
    w.border[e] = {std::sin(th) * t.x + std::cos(th) * n.x, std::sin(th) * t.y + std::cos(th) * n.y,
                   std::sin(th) * t.z + std::cos(th) * n.z};
    w.has_border[e] = true;
  }
}

bool in_group(int f, int g) { return g_work->group[f] == g && g_work->state[f] != ST_DEGENERATE; }

// Sums the face normals at each vertex the group touches. acc_group tells whose sum a vertex
// holds, so the first touch by a new group restarts the sum and notes first_face, with no clearing
// between groups.
void fsm_group_vertex_normals(int g) {
  Work& w = *g_work;
  CNTR* r = g_p.r;
  for (int f = w.g_first[g]; f <= w.g_last[g]; ++f) {
    if (!in_group(f, g)) continue;
    const bool flat = (w.state[f] & 0xF) == ST_FLAT;
    auto add = [&](int v, const D_POINT& n) {
      if (w.acc_group[v] != g) w.acc_group[v] = g, w.acc[v] = {}, w.first_face[v] = f;
      w.acc[v].x += n.x, w.acc[v].y += n.y, w.acc[v].z += n.z;
    };
    for (int e : w.uses[f]) {
      if (!e) continue;
      add(cntr_use_start(r, e), w.normal[f]);
      const int k = e > 0 ? e : -e;
      // A smooth edge on the piece border adds the normal from beyond it at both ends, as if the
      // neighbouring face belonged to the group.
      if (!flat && w.has_border[k] && !(r->edges[k].flags & CNTR_EDGE_SHARP)) {
        add(cntr_use_start(r, e), w.border[k]);
        add(cntr_use_end(r, e), w.border[k]);
      }
    }
  }
}

int add_rvert(int position, int normal) {
  g_mesh.verts.push_back(FSM_RVERT{static_cast<std::uint16_t>(position), static_cast<std::uint16_t>(normal), 0, 0, 0});
  g_p.marks.push_back(0);
  return static_cast<int>(g_mesh.verts.size() - 1);
}

// Gives each vertex of the group one render vertex, so a point shared by two groups gets two, each
// with its own normal. out_index is overwritten by the next group, which is why a group must be
// triangulated before another one emits.
void fsm_group_emit_vertices(int g) {
  Work& w = *g_work;
  for (int v = 1; v <= g_p.nv; ++v) {
    if (w.acc_group[v] != g) continue;
    const int f = w.first_face[v];
    int normal;
    if ((w.state[f] & 0xF) == ST_FLAT) {
      normal = w.flat_normal[f];
    } else {
      D_POINT n = w.acc[v];
      const double len = norm(n);
      // Opposing normals can cancel out; the first face's normal then stands in.
      n = len < kTiny ? w.normal[f] : D_POINT{n.x / len, n.y / len, n.z / len};
      normal = add_normal(n);
    }
    w.out_index[v] = add_rvert(v - 1, normal);
  }
}

// The tessellation of one face.
struct TessVert {
  double xyz[3];
  int rv;
};
struct TessFace {
  int face;
  bool failed;
  GLenum type;
  int n, first, prev;
  bool odd;
  // A deque leaves its elements in place on push_back, so the pointers handed to GLU stay valid
  // while the combine callback adds more; a vector could move them.
  std::deque<TessVert> pool;  // outlives gluTessEndPolygon; emptied after each face
};
TessFace g_tf;

void emit_tri(int a, int b, int c, int f) {
  const Work& w = *g_work;
  auto u16 = [](int i) { return static_cast<std::uint16_t>(i); };
  g_mesh.tris.push_back(FSM_TRI{{u16(a), u16(b), u16(c)}, w.material[f], static_cast<std::int16_t>(w.flat_normal[f])});
}

void GLAPIENTRY cb_begin(GLenum type, void* data) {
  auto* tf = static_cast<TessFace*>(data);
  tf->type = type, tf->n = 0, tf->odd = false;
}

// Breaks the fans, strips and triangle lists that GLU sends into single triangles, with cb_begin
// restarting the count. A fan 0,1,2,3 gives (0,1,2) and (0,2,3); a strip gives (0,1,2) and
// (2,1,3), where the swap on odd steps keeps the winding.
void GLAPIENTRY cb_vertex(void* vertex, void* data) {
  auto* tf = static_cast<TessFace*>(data);
  const int v = static_cast<TessVert*>(vertex)->rv;
  const int i = tf->n++;
  if (tf->type == GL_TRIANGLES) {
    if (i % 3 == 0) tf->first = v;
    else if (i % 3 == 1) tf->prev = v;
    else emit_tri(tf->first, tf->prev, v, tf->face);
    return;
  }
  if (i == 0) { tf->first = v; return; }
  if (i == 1) { tf->prev = v; return; }
  if (tf->type == GL_TRIANGLE_FAN) {
    emit_tri(tf->first, tf->prev, v, tf->face);
    tf->prev = v;
  } else {  // strip: first is the older, prev the newer vertex
    if (!tf->odd) emit_tri(tf->first, tf->prev, v, tf->face);
    else emit_tri(tf->prev, tf->first, v, tf->face);
    tf->odd = !tf->odd;
    tf->first = tf->prev, tf->prev = v;
  }
}

void GLAPIENTRY cb_error(GLenum, void* data) { static_cast<TessFace*>(data)->failed = true; }

// GLU calls this when it needs a new vertex, for example where contours cross. The point arrives
// in world coordinates, so its own position comes from the inverse matrix. In a smooth face the
// normal is the weighted sum of the source normals, scaled to length 1.
void GLAPIENTRY cb_combine(GLdouble coords[3], void* in[4], GLfloat weight[4], void** out, void* data) {
  auto* tf = static_cast<TessFace*>(data);
  const Work& w = *g_work;
  const int f = tf->face;
  const D_POINT p{coords[0], coords[1], coords[2]};
  D_POINT own = p;
  if (g_p.has_back) mat4_xform_point(&g_p.back, &p, &own);
  push3(g_mesh.positions, p);
  push3(g_mesh.own_positions, own);
  const int position = static_cast<int>(g_mesh.positions.size() / 3 - 1);
  int normal;
  if ((w.state[f] & 0xF) == ST_FLAT) {
    normal = w.flat_normal[f];
  } else {
    D_POINT n{};
    for (int i = 0; i < 4; ++i) {
      if (!in[i]) continue;
      const D_POINT m = normal_at(g_mesh.verts[static_cast<TessVert*>(in[i])->rv].normal);
      n.x += weight[i] * m.x, n.y += weight[i] * m.y, n.z += weight[i] * m.z;
    }
    const double len = norm(n);
    n = len < kTiny ? w.normal[f] : D_POINT{n.x / len, n.y / len, n.z / len};
    normal = add_normal(n);
  }
  tf->pool.push_back(TessVert{{p.x, p.y, p.z}, add_rvert(position, normal)});
  *out = &tf->pool.back();
}

// Triangles of face f appended to the mesh; false when the tessellator failed.
bool fsm_triangulate_face(int f) {
  Work& w = *g_work;
  CNTR* r = g_p.r;
  // A single ring of three edges is already a triangle and skips GLU, so such faces are drawn even
  // when no tessellator could be made.
  if (w.state[f] & ST_TRIANGLE) {
    emit_tri(w.out_index[w.tri_verts[f][0]], w.out_index[w.tri_verts[f][1]], w.out_index[w.tri_verts[f][2]], f);
    return true;
  }
  if (!g_tess) return false;
  const std::size_t start = g_mesh.tris.size();
  g_tf.face = f, g_tf.failed = false;
  // Passing the normal makes the triangles wind counter-clockwise about it, instead of leaving GLU
  // to estimate a direction from the points.
  gluTessNormal(g_tess, w.normal[f].x, w.normal[f].y, w.normal[f].z);
  gluTessBeginPolygon(g_tess, &g_tf);
  bool open = false;
  for (int e : w.uses[f]) {
    if (!e) {
      if (open) gluTessEndContour(g_tess), open = false;
      continue;
    }
    if (!open) gluTessBeginContour(g_tess), open = true;
    const int v = cntr_use_start(r, e);
    const D_POINT& p = r->verts[v];
    g_tf.pool.push_back(TessVert{{p.x, p.y, p.z}, w.out_index[v]});
    gluTessVertex(g_tess, g_tf.pool.back().xyz, &g_tf.pool.back());
  }
  if (open) gluTessEndContour(g_tess);
  gluTessEndPolygon(g_tess);
  g_tf.pool.clear();
  if (g_tf.failed) {
    // Drops the triangles of a half-finished face, so the mesh holds a face's triangles in full or
    // not at all.
    g_mesh.tris.resize(start);
    ++g_errors.bad_tri;
    piece_error();
    return false;
  }
  return true;
}

// Takes u and v from two of the point's own coordinates, chosen by side. A render vertex holds one
// pair, so a vertex already filled for another side is split: one marked 1 with (x, z) gets a copy
// when a face of side 5 needs (x, y).
void face_uv_corner(FSM_TRI& t, int c, int side) {
  int rv = t.corner[c];
  if (g_p.marks[rv] && g_p.marks[rv] != side) {
    const FSM_RVERT copy = g_mesh.verts[rv];
    rv = add_rvert(copy.position, copy.normal);
    t.corner[c] = static_cast<std::uint16_t>(rv);
  }
  if (g_p.marks[rv] == side) return;
  g_p.marks[rv] = static_cast<std::uint8_t>(side);
  const D_POINT p = own_at(g_mesh.verts[rv].position);
  float u = 0, v = 0;
  if (side == 1 || side == 2) u = float(p.x), v = float(p.z);
  else if (side == 3 || side == 4) u = float(p.y), v = float(p.z);
  else if (side == 5 || side == 6) u = float(p.x), v = float(p.y);
  g_mesh.verts[rv].u = u, g_mesh.verts[rv].v = v;
}

void fsm_face_uv(int f, std::size_t first_tri) {
  for (std::size_t t = first_tri; t < g_mesh.tris.size(); ++t)
    for (int c = 0; c < 3; ++c) face_uv_corner(g_mesh.tris[t], c, g_work->side[f]);
}

// Rolls the group's triangles out flat, u running around the axis and v along it. The first corner
// sits at (0, 0); each pass places triangles relative to a vertex already placed, until a pass
// places nothing. Triangles with no link to that corner keep u and v at 0.
void fsm_unfold_group(int map, std::size_t t0, std::size_t t1) {
  if (t0 >= t1) return;
  const int axis = map - 7;  // 0 x, 1 y, 2 z
  auto& verts = g_mesh.verts;
  // Unrolled in doubles so that float rounding never reads as a seam.
  std::vector<double> us(verts.size(), 0.0), vs(verts.size(), 0.0);
  auto duplicate = [&](int rv) {
    const FSM_RVERT copy = verts[rv];
    us.push_back(0), vs.push_back(0);
    return add_rvert(copy.position, copy.normal);
  };
  std::vector<bool> taken(t1 - t0, false);
  const int seed = g_mesh.tris[t0].corner[0];
  g_p.marks[seed] = kUnfolded;
  double u_min = 0, v_min = 0;
  std::size_t left = t1 - t0;
  for (bool progress = true; progress && left;) {
    progress = false;
    for (std::size_t t = t0; t < t1; ++t) {
      if (taken[t - t0]) continue;
      FSM_TRI& tri = g_mesh.tris[t];
      int anchor = -1;
      for (int c = 0; c < 3 && anchor < 0; ++c)
        if (g_p.marks[tri.corner[c]] == kUnfolded) anchor = c;
      if (anchor < 0) continue;
      taken[t - t0] = true, --left, progress = true;
      const D_POINT n = tri.flat_normal >= 0 ? back_dir(normal_at(tri.flat_normal)) : D_POINT{0, 0, 1};
      const D_POINT p0 = own_at(verts[tri.corner[0]].position);
      double a[3], b[3];
      for (int j = 0; j < 3; ++j) {
        const D_POINT d = sub(own_at(verts[tri.corner[j]].position), p0);
        // b is the distance along the axis and a the one across it, measured in the triangle's
        // plane so that lengths are kept. About z with n = (1,0,0), the offset d = (0,2,3) gives a
        // = 2 and b = 3.
        if (axis == 0) a[j] = d.y * n.z - d.z * n.y, b[j] = d.x;
        else if (axis == 1) a[j] = d.z * n.x - d.x * n.z, b[j] = d.y;
        else a[j] = d.y * n.x - d.x * n.y, b[j] = d.z;
      }
      const double ua = us[tri.corner[anchor]], va = vs[tri.corner[anchor]];
      for (int s = 1; s <= 2; ++s) {
        const int k = (anchor + s) % 3;
        const double u = ua + a[k] - a[anchor], v = va + b[k] - b[anchor];
        int rv = tri.corner[k];
        // A vertex reached again at another place marks a seam and needs a second render vertex.
        // Going once round a tube of four sides, each 1 wide, the vertex placed at u = 0 comes
        // back at u = 4.
        const bool moved = std::fabs(us[rv] - u) > geo_tolerance || std::fabs(vs[rv] - v) > geo_tolerance;
        if (g_p.marks[rv] == kUnfolded && moved) {
          rv = duplicate(rv);
          tri.corner[k] = static_cast<std::uint16_t>(rv);
        }
        us[rv] = u, vs[rv] = v;
        g_p.marks[rv] = kUnfolded;
        u_min = std::min(u_min, u), v_min = std::min(v_min, v);
      }
    }
  }
  for (std::size_t t = t0; t < t1; ++t)
    for (int c = 0; c < 3; ++c) {
      const int rv = g_mesh.tris[t].corner[c];
      if (g_p.marks[rv] != kUnfolded) continue;
      // With the mark cleared, other corners on the same vertex pass by. Subtracting the minima
      // makes the smallest u and v 0.
      g_p.marks[rv] = 0;
      verts[rv].u = float(us[rv] - u_min), verts[rv].v = float(vs[rv] - v_min);
    }
}

// Returns 1 or 2 for +y or -y, 3 or 4 for x, 5 or 6 for z. Rules 2 to 10 favour certain axes as
// soon as their component passes the tolerance; the default takes the largest, ties going to z,
// then y. For (0.1, 0.99, 0) and a tolerance below 0.1, rule 3 returns 3 where the default returns
// 1.
int side_code(const D_POINT& n, int rule) {
  const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z), t = geo_angle_tolerance;
  int axis;  // 0 x, 1 y, 2 z
  switch (rule) {
    case 2: axis = ax > t ? 0 : ay > az ? 1 : 2; break;
    case 3: axis = ax > t ? 0 : ay > t ? 1 : 2; break;
    case 4: axis = ax > t ? 0 : az > t ? 2 : 1; break;
    case 5: axis = ay > t ? 1 : ax > az ? 0 : 2; break;
    case 6: axis = ay > t ? 1 : ax > t ? 0 : 2; break;
    case 7: axis = ay > t ? 1 : az > t ? 2 : 0; break;
    case 8: axis = az > t ? 2 : ax > ay ? 0 : 1; break;
    case 9: axis = az > t ? 2 : ax > t ? 0 : 1; break;
    case 10: axis = az > t ? 2 : ay > t ? 1 : 0; break;
    default: axis = az >= ax && az >= ay ? 2 : ay >= ax ? 1 : 0; break;
  }
  if (axis == 0) return n.x >= 0 ? 3 : 4;
  if (axis == 1) return n.y >= 0 ? 1 : 2;
  return n.z >= 0 ? 5 : 6;
}

void face_sides_and_materials() {
  Work& w = *g_work;
  const FSM_CONTEXT& ctx = *g_p.ctx;
  const int rule = ctx.side_rule >= 1 && ctx.side_rule <= 10 ? ctx.side_rule : 1;
  for (int f = 1; f <= g_p.nf; ++f) {
    w.material[f] = g_p.r->faces[f].material;
    if (w.state[f] == ST_DEGENERATE) continue;
    const D_POINT n = back_dir(w.normal[f]);
    w.side[f] = side_code(n, rule);
    const double t = geo_angle_tolerance;
    if (std::fabs(n.x) <= t) w.state[f] |= ST_CYL_X;
    if (std::fabs(n.y) <= t) w.state[f] |= ST_CYL_Y;
    if (std::fabs(n.z) <= t) w.state[f] |= ST_CYL_Z;
  }
  // A group is unrolled when all its sound faces run parallel to the axis of a listed code; the
  // first code that fits wins and a 0 ends the list. Codes 1 to 3 become maps 7 to 9, which
  // replace the side codes and so also steer the material lookup below.
  for (int g = 1; g <= w.groups; ++g) {
    w.g_map[g] = 0;
    for (int i = 0; i < 6 && ctx.cylinder_codes[i] && !w.g_map[g]; ++i) {
      const int c = ctx.cylinder_codes[i];
      if (c < 1 || c > 3) continue;
      const int flag = ST_CYL_X << (c - 1);
      bool all = true, any = false;
      for (int f = w.g_first[g]; f <= w.g_last[g]; ++f)
        if (in_group(f, g)) any = true, all = all && (w.state[f] & flag);
      if (any && all) w.g_map[g] = 6 + c;
    }
    if (w.g_map[g])
      for (int f = w.g_first[g]; f <= w.g_last[g]; ++f)
        if (in_group(f, g)) w.side[f] = w.g_map[g];
  }
  for (int f = 1; f <= g_p.nf; ++f)
    if (!w.material[f] && w.side[f])
      w.material[f] = ctx.side_material ? ctx.side_material[w.side[f]] : static_cast<std::uint8_t>(w.side[f]);
}

// A counting sort by material that keeps the order within each one. Three triangles of material 2
// and two of material 5 give runs of 3 from index 0 and 2 from index 3. Materials 0 and 255 get no
// run and go behind the rest.
void sort_and_bounds() {
  auto& tris = g_mesh.tris;
  // Each render vertex takes the material of the last triangle using it.
  for (const FSM_TRI& t : tris)
    for (int c = 0; c < 3; ++c) g_mesh.verts[t.corner[c]].material = t.material;
  std::int32_t count[256] = {};
  for (const FSM_TRI& t : tris) ++count[t.material];
  std::int32_t at[256] = {};
  std::int32_t next = 0;
  for (int m = 1; m <= 254; ++m) {
    if (!count[m]) continue;
    g_mesh.runs.push_back(FSM_RUN{static_cast<std::uint8_t>(m), count[m], next});
    at[m] = next, next += count[m];
  }
  std::vector<FSM_TRI> sorted(tris.size());
  for (const FSM_TRI& t : tris)
    if (t.material >= 1 && t.material <= 254) sorted[at[t.material]++] = t;
  for (const FSM_TRI& t : tris)
    if (t.material == 0 || t.material == 255) sorted[next++] = t;
  tris.swap(sorted);
  float bounds[256][4];
  bool seen[256] = {};
  for (FSM_RVERT& v : g_mesh.verts) {
    // Material 0 means that no triangle uses the vertex, or that the last one using it has no
    // material; such vertices stay out of the bounds.
    if (!v.material) {
      v.u = v.v = 0;
      continue;
    }
    float* b = bounds[v.material];
    if (!seen[v.material]) seen[v.material] = true, b[0] = b[2] = v.u, b[1] = b[3] = v.v;
    b[0] = std::min(b[0], v.u), b[1] = std::min(b[1], v.v), b[2] = std::max(b[2], v.u), b[3] = std::max(b[3], v.v);
  }
  for (int m = 1; m <= 255; ++m)
    if (seen[m])
      g_mesh.bounds.push_back(
          FSM_UV_BOUNDS{static_cast<std::uint8_t>(m), bounds[m][0], bounds[m][1], bounds[m][2], bounds[m][3]});
}

void fsm_build_mesh() {
  Work& w = *g_work;
  g_p.marks.assign(g_mesh.verts.size(), 0);
  // This comes first because emit_tri copies the material into each triangle and g_map decides how
  // the coordinates are made.
  face_sides_and_materials();
  for (int v = 0; v < kVerts; ++v) w.acc_group[v] = 0;
  for (int g = 1; g <= w.groups; ++g) {
    fsm_group_vertex_normals(g);
    fsm_group_emit_vertices(g);
    const std::size_t group_start = g_mesh.tris.size();
    for (int f = w.g_first[g]; f <= w.g_last[g]; ++f) {
      if (!in_group(f, g)) continue;
      const std::size_t start = g_mesh.tris.size();
      if (fsm_triangulate_face(f) && !w.g_map[g]) fsm_face_uv(f, start);
    }
    // Unfolding waits for the whole group, since it steps from triangle to triangle through shared
    // vertices.
    if (w.g_map[g]) fsm_unfold_group(w.g_map[g], group_start, g_mesh.tris.size());
  }
  sort_and_bounds();
}

// Lists the edges that carry a draw flag as index pairs. With dedupe the positions are rebuilt
// from the vertices those edges use: edges 5-9 and 9-2 give positions 5, 9, 2 and indices 0, 1, 1,
// 2. Without it, copy_positions must have run.
void visible_edges(bool dedupe) {
  const Work& w = *g_work;
  CNTR* r = g_p.r;
  std::vector<int> index(g_p.nv + 1, -1);
  if (dedupe) g_mesh.positions.clear(), g_mesh.own_positions.clear();
  for (int e = 1; e <= g_p.ne; ++e) {
    if (!w.edge_ok[e] || !(r->edges[e].flags & g_p.ctx->draw_flags)) continue;
    for (int v : {int(r->edges[e].vstart), int(r->edges[e].vend)}) {
      if (!dedupe) {
        g_mesh.edges.push_back(static_cast<std::uint16_t>(v - 1));
        continue;
      }
      if (index[v] < 0) {
        index[v] = static_cast<int>(g_mesh.positions.size() / 3);
        const D_POINT& p = r->verts[v];
        push3(g_mesh.positions, p);
        push3(g_mesh.own_positions, w.own[v]);
      }
      g_mesh.edges.push_back(static_cast<std::uint16_t>(index[v]));
    }
  }
}

void fsm_edges_and_silhouettes() {
  Work& w = *g_work;
  CNTR* r = g_p.r;
  visible_edges(false);
  for (int e = 1; e <= g_p.ne; ++e) {
    if (!w.edge_ok[e] || (r->edges[e].flags & g_p.ctx->draw_flags)) continue;
    const CNTR_SIDES& s = r->sides[e];
    int na = -1, nb = -1;
    if (real_face(s.face_a)) na = w.flat_normal[s.face_a];
    if (real_face(s.face_b)) nb = w.flat_normal[s.face_b];
    // On the piece border one side has no face here, so the normal worked out beyond the border
    // fills the empty slot. An edge that still lacks a normal is left out.
    if (w.has_border[e]) (na < 0 ? na : nb) = add_normal(w.border[e]);
    if (na < 0 || nb < 0) continue;
    g_mesh.silhouettes.push_back(FSM_SILHOUETTE{{static_cast<std::int16_t>(na), static_cast<std::int16_t>(nb)},
                                                {static_cast<std::uint16_t>(r->edges[e].vstart - 1),
                                                 static_cast<std::uint16_t>(r->edges[e].vend - 1)}});
  }
}

void face_planes_out() {
  const Work& w = *g_work;
  for (int f = 1; f <= g_p.nf; ++f) {
    if (!real_face(f)) continue;
    const CNTR_PLANE& pl = g_p.r->planes ? g_p.r->planes[f] : CNTR_PLANE{};
    push3(g_mesh.planes, w.normal[f]);
    g_mesh.planes.push_back(static_cast<float>(pl.d));
  }
}

int write(int (*slot)(const FSM_MESH*)) { return slot ? slot(&g_mesh) : 1; }

void clear_mesh() {
  FSM_MESH& m = g_mesh;
  m.positions.clear(), m.own_positions.clear(), m.normals.clear(), m.verts.clear(), m.tris.clear();
  m.edges.clear(), m.silhouettes.clear(), m.planes.clear(), m.runs.clear(), m.bounds.clear();
  m.error = 0;
}

// Steps 2-5 of a piece; 0 when a writer failed.
int draw_body(const FSM_CONTEXT& ctx) {
  fsm_check_edges();
  fsm_transform_vertices();
  // This must be set before the planes are made, because a face without area raises a 0 here to 1.
  g_mesh.two_sided = ctx.closure;
  const int mode = ctx.render_mode;
  if (g_p.nf == 0) {
    if (mode == 1 || mode == 2) {
      copy_positions();
      visible_edges(false);
      return write(model_seams.fsm_write_edges);
    }
  } else if (mode == 1) {
    fsm_planes_flat();
    fsm_border_normals();
    visible_edges(true);
    face_planes_out();
    return write(model_seams.fsm_write_edges_planes);
  } else if (mode == 2) {
    if (!fsm_smooth_groups()) return 1;
    // The inverse must be ready before fsm_build_mesh, which takes normals and added points back
    // to the piece's own coordinates.
    g_p.has_back = ctx.matrix && mat4_invert(ctx.matrix, &g_p.back);
    copy_positions();
    fsm_border_normals();
    if (!fsm_tess_create()) {
      ++g_errors.bad_tri;
      piece_error();
    }
    fsm_build_mesh();
    fsm_edges_and_silhouettes();
    return write(model_seams.fsm_write_mesh);
  } else {
    fsm_planes_flat();
    fsm_border_normals();
  }
  // Mode 0 arrives here with or without faces and draws edges alone; a mode outside 0 to 2 writes
  // nothing and still counts as success.
  if (mode != 0) return 1;
  visible_edges(true);
  return write(model_seams.fsm_view_edges);
}

}  // namespace
}  // namespace fsm_mesh_detail

int fsm_alloc() {
  using namespace fsm_mesh_detail;
  if (!g_work) g_work.reset(new (std::nothrow) Work());
  return g_work != nullptr;
}

void fsm_free() {
  using namespace fsm_mesh_detail;
  g_work.reset();
}

int fsm_tess_create() {
  using namespace fsm_mesh_detail;
  if (g_tess) return 1;
  g_tess = gluNewTess();
  if (!g_tess) return 0;
  // The _DATA forms pass on the pointer given to gluTessBeginPolygon, which is how the callbacks
  // find the face being cut.
  gluTessCallback(g_tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(cb_begin));
  gluTessCallback(g_tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(cb_vertex));
  gluTessCallback(g_tess, GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(cb_error));
  gluTessCallback(g_tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(cb_combine));
  // The odd rule cuts holes whichever way their rings run.
  gluTessProperty(g_tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
  return 1;
}

void fsm_tess_delete() {
  using namespace fsm_mesh_detail;
  if (g_tess) gluDeleteTess(g_tess);
  g_tess = nullptr;
}

void fsm_errors_clear() {
  using namespace fsm_mesh_detail;
  g_errors = FSM_ERRORS{};
}
FSM_ERRORS fsm_errors_get() {
  using namespace fsm_mesh_detail;
  return g_errors;
}
const FSM_MESH& fsm_last_mesh() {
  using namespace fsm_mesh_detail;
  return g_mesh;
}

// Returns 0 when there is no record, no memory or the writer failed. A piece refused for its
// counts still returns 1; the trouble shows in the mesh's error field and the counters.
int fsm_draw_piece(const FSM_CONTEXT* ctx) {
  using namespace fsm_mesh_detail;
  CNTR* r = ctx->piece ? ctx->piece : solid_state.cntr_work;
  if (!r || !fsm_alloc()) return 0;
  g_p = Piece{};
  g_p.r = r, g_p.ctx = ctx;
  clear_mesh();
  int ok = 1;
  if (fsm_prepare()) ok = draw_body(*ctx);
  if (g_mesh.error) g_errors.redraw_error = 1;
  cntr_reset(r);
  return ok;
}
