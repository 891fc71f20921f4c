// Hidden-line preparation: pieces into view coordinates, clipped, back faces
// removed, face boxes in depth order beside each piece, the box tests, the
// candidate edge lists and the pass that owns the record hooks.
#include "geom/solid/hidden_lines.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/msg/msg.h"
#include "geom/solid/bool_driver.h"
#include "geom/solid/cntr_topo.h"
#include "geom/solid/hl_occlusion.h"
#include "geom/solid/plane_clip.h"
#include "geom/solid/serial_bytes.h"

// Turns solid pieces into lists of the edges a viewer can see. HlRun::add_piece brings a piece
// into view coordinates, clips it, drops the faces that look away, sorts the rest by depth and
// stores it in the run's set; build_neighbours then works out which pieces may hide which, and
// visible_edges hides a piece's edges first by its own faces and then by its neighbours'. The
// calls must come in that order. The depth data hangs on the record's nbrs pointer and travels
// with a stored piece through the global record hooks, which one run at a time may hold.
static const HL_FACE_BOX* hl_sort_boxes = nullptr;

namespace {

// Points to the run that owns the hooks and the work record, and is null between runs, so a second
// run is refused while one is alive.
const HlRun* hl_active_run = nullptr;

// Written afresh on each face before the compaction, so a mark left from earlier work has no
// effect.
constexpr std::uint8_t kFaceKept = 0x80;
constexpr std::uint8_t kFaceClassified = 0x40;

// The side record's block: the record, then boxes and order 0..cap.
std::size_t hl_header_bytes() { return (sizeof(HL_DEPTH) + 7) & ~std::size_t{7}; }

// One allocation holds the record, the boxes and the order, so a single VFree releases all three
// and the inner pointers must not outlive the block. Both arrays have cap + 1 entries because
// faces count from 1; the boxes come first so that the floats stay aligned whatever cap is.
HL_DEPTH* hl_depth_block(int cap) {
  const std::size_t bytes = hl_header_bytes() + (cap + 1) * (sizeof(HL_FACE_BOX) + sizeof(std::int16_t));
  auto* base = static_cast<std::uint8_t*>(VMalloc(static_cast<std::int32_t>(bytes)));
  std::memset(base, 0, bytes);
  auto* d = reinterpret_cast<HL_DEPTH*>(base);
  d->boxes = reinterpret_cast<HL_FACE_BOX*>(base + hl_header_bytes());
  d->order = reinterpret_cast<std::int16_t*>(base + hl_header_bytes() + (cap + 1) * sizeof(HL_FACE_BOX));
  d->cap = static_cast<std::int16_t>(cap);
  return d;
}

// Leaves out boxes, order and cap, which describe the block itself; copying them would make one
// block point into another.
void hl_copy_values(HL_DEPTH* to, const HL_DEPTH* from) {
  to->driver_key = from->driver_key;
  to->driver_count = from->driver_count;
  to->walk_object = from->walk_object;
  to->walk_value = from->walk_value;
  to->colour = from->colour;
  to->line_width = from->line_width;
}

// With no vertices the box stays at its starting values, which the min and max steps are meant to
// replace.
void hl_recompute_box(CNTR* r) {
  for (int i = 0; i < 3; ++i) {
    r->box[i] = GEO_BOX_EMPTY_MIN;
    r->box[i + 3] = GEO_BOX_EMPTY_MAX;
  }
  for (int v = 1; v <= r->nv; ++v)
    for (int i = 0; i < 3; ++i) {
      const double c = vec3_coord(&r->verts[v], i);
      r->box[i] = std::min(r->box[i], c);
      r->box[i + 3] = std::max(r->box[i + 3], c);
    }
}

// The bytes the write hook puts after a piece.
std::int32_t hl_depth_bytes(const CNTR* r) {
  // A head of 22 bytes, then 22 for each slot 0..nf: a box of five floats (20) and an order number
  // (2). With nf = 3 that is 22 + 4 * 22 = 110, the same as 22 * 3 + 44. The put and get hooks
  // must keep to this sum.
  return r->type == CNTR_TYPE_WIRE ? HL_DEPTH_FILE_HEAD : 22 * r->nf + 44;
}

// An empty result and a failed one both reach the caller as null, so this flag is what tells them
// apart.
void hl_edges_fail(HL_EDGES** e) {
  solid_state.hl_pass_ok = 0;
  hl_edges_free(e);
}

// Loads summary n's piece; the planes that look away are turned round.
int hl_load_occluder(CNTR_SET* set, int n, CNTR* piece) {
  const CNTR_SUMMARY* s = cntr_set_summary(set, n);
  if (!s || !cntr_set_load(set, s->slot, piece)) return 0;
  if (piece->type != CNTR_TYPE_WIRE && piece->planes)
    for (int f = 1; f <= piece->nf; ++f) {
      CNTR_PLANE& p = piece->planes[f];
      if (p.c < 0) p = CNTR_PLANE{-p.a, -p.b, -p.c, -p.d};
    }
  return 1;
}

// Hides the list's edges by the record's faces, then compacts. 1 or 0.
int hl_occlude(HL_EDGES* e, CNTR* occluder) {
  if (!hl_hide_edges_by_faces(e, occluder)) return 0;
  // Hidden edges go first, so that vertices only they used can be dropped after them.
  hl_drop_hidden_edges(e);
  hl_compact_vertices(e);
  return 1;
}

}  // namespace

// --- Preparation ------------------------------------------------------------------

int hl_piece_to_view(const MAT4* extra, const VIEW_PROJ* view, CNTR* piece) {
  // Answers 1 when something is left to draw, 2 when the piece is empty or clipped away, and 0 on
  // failure. The piece is changed in place. With an extra matrix the two are combined first, so
  // each vertex is transformed once.
  MAT4 m = view->to_view;
  if (extra) {
    m = *extra;
    mat4_premultiply(&m, &view->to_view);
  }
  for (int i = 1; i <= piece->nv; ++i) mat4_xform_point(&m, &piece->verts[i], &piece->verts[i]);
  const int count = view_clip_plane_count(view);
  if (count <= 0) return 1;
  // The transform has moved the vertices, so the box is rebuilt from them before the clipping.
  hl_recompute_box(piece);
  CNTR_PLANE planes[VIEW_PLANES_MAX];
  for (int i = 0; i < count && i < VIEW_PLANES_MAX; ++i)
    planes[i] = CNTR_PLANE{view->planes[i].n.x, view->planes[i].n.y, view->planes[i].n.z, view->planes[i].d};
  const int n = std::min(count, VIEW_PLANES_MAX);
  if (piece->type == CNTR_TYPE_FULL) {
    if (piece->nf == 0) return 2;
    if (!cntr_check(piece) || !cntr_clip_faces_by_planes(piece, planes, n)) return 0;
    if (piece->nf == 0) return 2;
  } else {
    if (!cntr_clip_edges_by_planes(piece, planes, n)) return 0;
    if (piece->ne == 0) return 2;
  }
  // The divide comes after the clipping because the planes are given in undivided view
  // coordinates.
  if (view->kind == 1)
    for (int i = 1; i <= piece->nv; ++i) view_perspective_divide(view, &piece->verts[i], &piece->verts[i]);
  return 1;
}

// A face is kept when its normal's z reaches the tolerance, so one seen edge-on goes too: with a
// tolerance of 0.001, normals of z 0.8, 0 and -0.6 leave only the first face.
int hl_mark_back_faces(CNTR* piece) {
  int back = 0;
  for (int f = 1; f <= piece->nf; ++f) {
    CNTR_FACE& face = piece->faces[f];
    face.flags |= kFaceClassified;
    if (piece->planes[f].c < geo_angle_tolerance) {
      face.flags &= static_cast<std::uint8_t>(~kFaceKept);
      ++back;
    } else {
      face.flags |= kFaceKept;
    }
  }
  // With no face left only the count is cleared and the edges and vertices stay as they were, so
  // callers must test nf before using the piece.
  if (back == piece->nf) {
    piece->nf = 0;
    return 1;
  }
  if (!cntr_keep_marked_faces(piece) || !cntr_compact_edges(piece)) return 0;
  cntr_compact_vertices(piece);
  cntr_compact_rings(piece);
  return 1;
}

// Gives each face its box in x and y with its greatest z, then orders the face numbers by falling
// zmax. Faces 1, 2, 3 with zmax 2, 5, 3 give the order 2, 3, 1. Faces of equal zmax may come out
// in either order.
int hl_sort_faces_by_depth(CNTR* piece) {
  if (!hl_depth_reserve(piece, piece->nf)) return 0;
  HL_DEPTH* d = hl_depth_of(piece);
  std::vector<int> uses;
  for (int f = 1; f <= piece->nf; ++f) {
    HL_FACE_BOX& b = d->boxes[f];
    // The box starts inside out so the first vertex sets it. A face whose loops cannot be walked
    // keeps zmax -1e35 and sorts to the end.
    b = HL_FACE_BOX{1e35f, 1e35f, -1e35f, -1e35f, -1e35f};
    // The guard ends the walk when a damaged ring chain runs in a circle.
    for (int k = piece->faces[f].ring, guard = 0; k > 0 && k <= piece->nr && guard <= piece->nr;
         k = piece->rings[k].next, ++guard) {
      if (!cntr_loop_uses(piece, piece->rings[k].edge, &uses)) continue;
      for (int u : uses) {
        const D_POINT& p = piece->verts[cntr_use_start(piece, u)];
        b.xmin = std::min(b.xmin, static_cast<float>(p.x));
        b.ymin = std::min(b.ymin, static_cast<float>(p.y));
        b.xmax = std::max(b.xmax, static_cast<float>(p.x));
        b.ymax = std::max(b.ymax, static_cast<float>(p.y));
        b.zmax = std::max(b.zmax, static_cast<float>(p.z));
      }
    }
    d->order[f] = static_cast<std::int16_t>(f);
  }
  // The comparison gets only two face numbers and finds their boxes through this pointer, so it
  // may be called only while the pointer is set. Two sorts cannot run at the same time.
  hl_sort_boxes = d->boxes;
  std::sort(d->order + 1, d->order + 1 + piece->nf, [](int p, int q) { return hl_face_depth_compare(p, q) < 0; });
  hl_sort_boxes = nullptr;
  return 1;
}

// --- The side record ------------------------------------------------------------------

int hl_depth_alloc(CNTR* piece) {
  // Any block already on nbrs is freed first, so the old values are lost; hl_depth_reserve is the
  // call that keeps them.
  hl_depth_free(piece);
  piece->nbrs = hl_depth_block(std::max<int>(piece->cap_f, 0));
  return 1;
}

void hl_depth_free(CNTR* piece) {
  if (piece->nbrs) VFree(piece->nbrs);
  piece->nbrs = nullptr;
}

// Keeps the block and its capacity and zeroes only the contents; a piece without a side record
// counts as done.
int hl_depth_clear(CNTR* piece) {
  HL_DEPTH* d = hl_depth_of(piece);
  if (!d) return 1;
  const HL_DEPTH zero{};
  hl_copy_values(d, &zero);
  std::memset(d->boxes, 0, (d->cap + 1) * sizeof(HL_FACE_BOX));
  std::memset(d->order, 0, (d->cap + 1) * sizeof(std::int16_t));
  return 1;
}

// Makes room for faces 0..n and keeps what is there. Pointers into the old arrays are invalid
// after growth, so callers fetch the record again. The count limit also keeps cap within its
// 16-bit field.
int hl_depth_reserve(CNTR* piece, int n) {
  HL_DEPTH* d = hl_depth_of(piece);
  if (d && d->cap >= n) return 1;
  if (n > CNTR_COUNT_MAX) return 0;
  HL_DEPTH* grown = hl_depth_block(std::max<int>(n, piece->cap_f));
  if (d) {
    hl_copy_values(grown, d);
    std::memcpy(grown->boxes, d->boxes, (d->cap + 1) * sizeof(HL_FACE_BOX));
    std::memcpy(grown->order, d->order, (d->cap + 1) * sizeof(std::int16_t));
    VFree(d);
  }
  piece->nbrs = grown;
  return 1;
}

// The arrays follow the face count when they are filled or read.
int hl_depth_grow_hook(CNTR*, int, int) { return 1; }

int hl_depth_file_put_hook(BFS* stream, const CNTR* piece) {
  const HL_DEPTH zero{};
  // A piece without a side record is written as zeros, so the byte count still matches what
  // hl_depth_size_hook reports.
  const HL_DEPTH* d = hl_depth_of(piece) ? hl_depth_of(piece) : &zero;
  ByteWriter w;
  // Long values go as two 16-bit halves, the low one first: 0x00012345 is written as 0x2345, then
  // 0x0001.
  w.i16(static_cast<int>(d->driver_key & 0xFFFF));
  w.i16(static_cast<int>(d->driver_key >> 16));
  w.i16(d->driver_count);
  w.i16(static_cast<int>(static_cast<std::uint32_t>(d->walk_object) & 0xFFFF));
  w.i16(static_cast<int>(static_cast<std::uint32_t>(d->walk_object) >> 16));
  w.i16(d->walk_value);
  w.u8(d->colour);
  w.u8(d->line_width);
  for (int i = 0; i < 4; ++i) w.i16(0);  // where the array pointers stand in memory
  if (piece->type != CNTR_TYPE_WIRE) {
    for (int f = 0; f <= piece->nf; ++f) {
      // Slots past the capacity are written as zeros, because the length depends on nf and not on
      // cap.
      const HL_FACE_BOX b = f <= d->cap && d->boxes ? d->boxes[f] : HL_FACE_BOX{};
      w.f32(b.xmin);
      w.f32(b.ymin);
      w.f32(b.xmax);
      w.f32(b.ymax);
      w.f32(b.zmax);
    }
    for (int f = 0; f <= piece->nf; ++f) w.i16(f <= d->cap && d->order ? d->order[f] : 0);
  }
  const auto& bytes = w.bytes();
  return bfs_write(stream, static_cast<std::uint32_t>(bytes.size()), bytes.data());
}

int hl_depth_file_get_hook(CNTR* piece, BFS* stream) {
  // The length comes from the piece's type and nf, so both must be set before this hook runs.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(hl_depth_bytes(piece)));
  if (!bfs_read_exact(stream, static_cast<std::uint32_t>(bytes.size()), bytes.data())) return 0;
  if (!hl_depth_of(piece) && !hl_depth_alloc(piece)) return 0;
  if (!hl_depth_reserve(piece, piece->nf)) return 0;
  HL_DEPTH* d = hl_depth_of(piece);
  ByteReader rd(bytes.data());
  // The low half is read in a statement of its own because C++ does not fix the order of two reads
  // within one expression.
  const auto lo = static_cast<std::uint32_t>(rd.u16());
  d->driver_key = lo | static_cast<std::uint32_t>(rd.u16()) << 16;
  d->driver_count = static_cast<std::int16_t>(rd.i16());
  const auto olo = static_cast<std::uint32_t>(rd.u16());
  d->walk_object = static_cast<std::int32_t>(olo | static_cast<std::uint32_t>(rd.u16()) << 16);
  d->walk_value = static_cast<std::int16_t>(rd.i16());
  d->colour = rd.u8();
  d->line_width = rd.u8();
  // Steps over the eight bytes in the pointers' place; boxes and order keep pointing into this
  // record's own block.
  rd.skip(8);
  if (piece->type != CNTR_TYPE_WIRE) {
    for (int f = 0; f <= piece->nf; ++f) {
      HL_FACE_BOX& b = d->boxes[f];
      b.xmin = rd.f32();
      b.ymin = rd.f32();
      b.xmax = rd.f32();
      b.ymax = rd.f32();
      b.zmax = rd.f32();
    }
    for (int f = 0; f <= piece->nf; ++f) d->order[f] = static_cast<std::int16_t>(rd.i16());
  }
  return 1;
}

std::int32_t hl_depth_size_hook(const CNTR* piece) { return hl_depth_bytes(piece); }

// --- Box tests -------------------------------------------------------------------------

int hl_face_depth_compare(int p, int q) {
  const float zp = hl_sort_boxes[p].zmax, zq = hl_sort_boxes[q].zmax;
  return zp > zq ? -1 : zp < zq ? 1 : 0;
}

// --- Edge lists -----------------------------------------------------------------------------

namespace {

// The normal z of the faces on both sides of edge i, the one across a link
// from the stored angle; false when a side has no face to read.
bool hl_side_normals(CNTR* piece, int i, double* own, double* across) {
  // A negative face number marks a link to another piece, and zero means no face on that side.
  const int fa = piece->sides[i].face_a, fb = piece->sides[i].face_b;
  if (fa < 0 || fb < 0) {
    const int f = fa < 0 ? fb : fa;
    if (!piece->angles || f < 1 || f > piece->nf) return false;
    // The plane across the link is left in planes[0], so each call overwrites the one before, and
    // its z is read at once.
    cntr_plane_across_edge(piece, i);
    *own = piece->planes[f].c;
    *across = piece->planes[0].c;
    return true;
  }
  if (fa < 1 || fb < 1 || fa > piece->nf || fb > piece->nf) return false;
  *own = piece->planes[fa].c;
  *across = piece->planes[fb].c;
  return true;
}

// A link edge whose faces both look at the viewer is drawn by the piece of
// the lower id only; where the face across looks away, that piece lost the
// edge with its face, and this one draws it.
bool hl_drawn_across(CNTR* piece, int i) {
  const CNTR_SIDES& s = piece->sides[i];
  if (s.face_a >= 0 && s.face_b >= 0) return false;
  // On a link side the next field holds the id of the piece across. If pieces 3 and 7 share an
  // edge and both faces look at the viewer, piece 7 sees 3 < 7 and leaves it out, while piece 3
  // sees 7 >= 3 and draws it.
  const int other = s.face_a < 0 ? s.next_a : s.next_b;
  if (other >= piece->id) return false;
  double own = 0, across = 0;
  return hl_side_normals(piece, i, &own, &across) && own > geo_angle_tolerance && across > geo_angle_tolerance;
}

}  // namespace

void hl_mark_silhouette_edges(CNTR* piece) {
  if (!piece->sides || !piece->planes) return;
  const double tol = geo_angle_tolerance;
  for (int i = 1; i <= piece->ne; ++i) {
    const int fa = piece->sides[i].face_a, fb = piece->sides[i].face_b;
    // An edge with no face on one side bounds the surface, so it is an outline whatever the
    // normals are.
    if (fa == 0 || fb == 0) {
      piece->edges[i].flags |= HL_EDGE_SILHOUETTE;
      continue;
    }
    double ca = 0, cb = 0;
    if (!hl_side_normals(piece, i, &ca, &cb)) continue;
    // The edge is an outline when one face looks at the viewer and the other looks away. A z
    // exactly at the tolerance counts as neither.
    if ((ca > tol && cb < tol) || (cb > tol && ca < tol)) piece->edges[i].flags |= HL_EDGE_SILHOUETTE;
  }
}

// Answers a new list that the caller must free, or null when the piece with its spare room would
// pass the count limit. The piece is changed too: silhouette flags are added and its planes may be
// turned.
HL_EDGES* hl_edges_from_piece(CNTR* piece, int mask) {
  auto* e = static_cast<HL_EDGES*>(VMalloc(sizeof(HL_EDGES)));
  std::memset(e, 0, sizeof *e);
  e->self = e;
  const int cap_v = piece->nv + HL_EDGES_SPARE, cap_e = piece->ne + HL_EDGES_SPARE;
  if (cap_v > CNTR_COUNT_MAX || cap_e > CNTR_COUNT_MAX) {
    VFree(e);
    return nullptr;
  }
  e->cap_v = e->vtop = static_cast<std::int16_t>(cap_v);
  e->cap_e = static_cast<std::int16_t>(cap_e);
  e->verts_block = VMalloc(static_cast<std::int32_t>((cap_v + 1) * sizeof(D_POINT)));
  e->verts = static_cast<D_POINT*>(e->verts_block);
  std::memset(e->verts, 0, (cap_v + 1) * sizeof(D_POINT));
  e->edges_block = VMalloc(static_cast<std::int32_t>((cap_e + 1) * sizeof(HL_EDGE)));
  e->edges = static_cast<HL_EDGE*>(e->edges_block);
  std::memset(e->edges, 0, (cap_e + 1) * sizeof(HL_EDGE));
  std::memcpy(e->verts, piece->verts, (piece->nv + 1) * sizeof(D_POINT));
  // Must come before the selection, which reads the silhouette bit, and before the planes are
  // turned below, since the test needs their true signs.
  if (piece->type != CNTR_TYPE_WIRE) hl_mark_silhouette_edges(piece);
  // Bits 6-15 of the flags carry the edge's source, so only the class and
  // silhouette bits take part in the selection.
  int select = mask | HL_EDGE_SILHOUETTE;
  if (mask & HL_MASK_ALL_CLASSES) select |= 0xF;
  // Removes the all-classes bit, which is a request and not a class, and keeps the selection clear
  // of the source bits.
  select &= 0x3F & ~HL_MASK_ALL_CLASSES;
  int ne = 0;
  const bool links = piece->type != CNTR_TYPE_WIRE && piece->sides && piece->planes;
  for (int i = 1; i <= piece->ne; ++i) {
    const CNTR_EDGE& x = piece->edges[i];
    if (!(x.flags & select) || (links && hl_drawn_across(piece, i))) continue;
    // The source number moves down to bit 0: flags 0xC8 hold class bit 8 and source 3.
    e->edges[++ne] = HL_EDGE{x.vstart, x.vend, static_cast<std::int16_t>(x.flags >> 6), 0};
  }
  e->nv = piece->nv;
  e->ne = static_cast<std::int16_t>(ne);
  hl_compact_vertices(e);
  // Turned only now, after the silhouette and link tests have used the signs, so the piece can
  // hide its own edges in the form hl_load_occluder gives its neighbours.
  if (piece->type != CNTR_TYPE_WIRE && piece->planes)
    for (int f = 1; f <= piece->nf; ++f) {
      CNTR_PLANE& p = piece->planes[f];
      if (p.c < 0) p = CNTR_PLANE{-p.a, -p.b, -p.c, -p.d};
    }
  return e;
}

// The one record serves first for the piece and then for each neighbour in turn, so its contents
// are replaced on the way. A null answer with hl_pass_ok still set means nothing is visible.
HL_EDGES* hl_piece_visible_edges(CNTR_SET* set, int n, CNTR* piece, int mask) {
  const CNTR_SUMMARY* s = cntr_set_summary(set, n);
  if (!s || !cntr_set_load(set, s->slot, piece)) {
    solid_state.hl_pass_ok = 0;
    return nullptr;
  }
  if (piece->ne == 0) return nullptr;
  HL_EDGES* e = hl_edges_from_piece(piece, mask);
  if (!e) {
    solid_state.hl_pass_ok = 0;
    return nullptr;
  }
  // The piece's own faces come first, while it is still loaded; later loads overwrite it.
  if (piece->type != CNTR_TYPE_WIRE && !hl_occlude(e, piece)) {
    hl_edges_fail(&e);
    return nullptr;
  }
  const int count = s->nbr_count;
  // Stops as soon as no edge is left, which spares loading the remaining neighbours.
  for (int k = 0; k < count && e->ne > 0; ++k) {
    const int m = cntr_set_neighbour(set, n, k);
    // The edges left may lie clear of a neighbour the whole piece could not.
    D_POINT left[2] = {{GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN},
                       {GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX}};
    // The box is built again for each neighbour, because the edges shrink as earlier ones hide
    // them and more neighbours can then be passed over.
    for (int v = 1; v <= e->nv; ++v) vec3_bbox_extend(&e->verts[v], &left[0], &left[1]);
    const CNTR_SUMMARY* other = cntr_set_summary(set, m);
    if (other && hl_box_cannot_hide(left, other->box)) continue;
    if (!hl_load_occluder(set, m, piece) || !hl_occlude(e, piece)) {
      hl_edges_fail(&e);
      return nullptr;
    }
  }
  if (e->ne == 0) hl_edges_free(&e);
  return e;
}

// --- The pass ---------------------------------------------------------------------------------

HlRun::HlRun() {
  const bool hooks_held = cntr_hooks.grow || cntr_hooks.file_write || cntr_hooks.file_read ||
                          cntr_hooks.file_size || cntr_hooks.stream_write || cntr_hooks.stream_read;
  // The work record is acquired last, so a run refused for one of the other reasons has nothing to
  // release. A refused run has owner_ false, and its methods then do no work.
  if (hl_active_run || BoolRun::running() || hooks_held || !cntr_work_acquire()) {
    msg_show(13004, "hl_run", 0);
    return;
  }
  owner_ = true;
  hl_active_run = this;
  cntr_hooks = CNTR_HOOKS{&hl_depth_grow_hook, &hl_depth_file_put_hook, &hl_depth_file_get_hook,
                          &hl_depth_size_hook, nullptr, nullptr};
  solid_state.hl_pass_ok = 1;
}

// The side record in the work record is freed before that record is released, and the hooks are
// cleared so that the next run finds them unheld.
HlRun::~HlRun() {
  if (!owner_) return;
  if (set_open_) cntr_set_free(&set_);
  if (solid_state.cntr_work) hl_depth_free(solid_state.cntr_work);
  cntr_free_global_index();
  cntr_hooks = CNTR_HOOKS{};
  cntr_work_release();
  hl_active_run = nullptr;
}

bool HlRun::running() { return hl_active_run != nullptr; }

// Answers 1 when the piece was stored, 2 when nothing of it is left to draw, and 0 on failure. The
// piece is altered in place, so the caller cannot use it again as its original.
int HlRun::add_piece(const MAT4* extra, const VIEW_PROJ* view, CNTR* piece, const HL_DEPTH* values) {
  if (!owner_) return 0;
  // A side record left in the slot (the work record after visible_edges)
  // would be taken for a neighbour array by the clipping and compaction.
  hl_depth_free(piece);
  // Bodies keep their pieces without planes; read into a record that has
  // room for them, such a piece is a face set like any other.
  if (piece->type == CNTR_TYPE_NO_PLANES) {
    if (!piece->planes) return 0;
    piece->type = CNTR_TYPE_FULL;
  }
  if (!set_open_) {
    if (!cntr_set_init(&set_)) return 0;
    set_open_ = true;
  }
  const int k = hl_piece_to_view(extra, view, piece);
  if (k != 1) return k;
  if (piece->type == CNTR_TYPE_FULL) {
    if (piece->nf == 0) return 2;
    if (!cntr_check(piece) || !hl_mark_back_faces(piece)) return 0;
    if (piece->nf == 0) return 2;
  } else if (piece->ne == 0) {
    return 2;
  }
  // The side record is attached only after clipping and compaction are done, which would misread
  // it on nbrs.
  if (!hl_depth_alloc(piece)) return 0;
  if (values) hl_copy_values(hl_depth_of(piece), values);
  // A wire has no faces to sort and is stored with its values alone.
  int ok = piece->type != CNTR_TYPE_FULL || hl_sort_faces_by_depth(piece);
  ok = ok && cntr_set_add(piece, &set_);
  // Freed whether or not the store worked, so nbrs is empty when the piece returns to the caller.
  hl_depth_free(piece);
  return ok ? 1 : 0;
}

// Call it after the last add_piece and before visible_edges, which reads the neighbour lists made
// here. With no set open there is nothing to do, and the answer is still 1.
int HlRun::build_neighbours() {
  if (!owner_ || !set_open_) return 1;
  return cntr_set_process(&hl_box_cannot_hide, &set_, &set_);
}

// Loads into the shared work record, so whatever that held before is lost, and a side record may
// remain there until the next add_piece on it or the end of the run.
HL_EDGES* HlRun::visible_edges(int n, int mask) {
  if (!owner_ || !set_open_) return nullptr;
  return hl_piece_visible_edges(&set_, n, solid_state.cntr_work, mask);
}
