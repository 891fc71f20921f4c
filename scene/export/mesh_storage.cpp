/*
 * Writes a model's bodies and curves as numbered binary mesh files, with a text index that names
 * them. mesh_storage_export walks the list twice, bodies first and the other objects after, and
 * the visitor hands each object as a contour to one of two hooks, which append vertices and
 * elements to the pending streams in g_store. Vertex indices count from the start of the current
 * chunk, so room for a whole mesh is made before its first vertex. mesh_chunk_write empties the
 * streams into the next file. The index comes last, when the number of chunks is final. As the
 * state is global, only one export can run at a time.
 */
#include "scene/export/mesh_storage.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/app/seam_override.h"
#include "core/containers/barr.h"
#include "core/containers/bstream.h"
#include "core/files/bfs.h"
#include "core/text/ftype.h"
#include "geom/curves/contour.h"
#include "geom/kernel/mat4.h"
#include "geom/kernel/vec.h"
#include "geom/model/o_list.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "geom/model/path_joints.h"
#include "geom/solid/cntr.h"
#include "geom/solid/face_loops.h"
#include "geom/solid/tri_cut.h"

MESH_STORAGE_SEAMS mesh_storage_seams{};

namespace {

constexpr int kChunkKind = 44;  // ".obn"
// Loops with this many corners or more are cut into smaller polygons instead of being written as
// one element.
constexpr int kBigFace = 128;
// Added to the corner count in an element's header when the contour is not of the full type: a
// triangle then has 0x4003 instead of 3.
constexpr std::uint16_t kFaceBit = 0x4000;
// The number of indices that follow, as in the headers of faces.
constexpr std::uint16_t kEdgeHeader = 2;

// The export's state while it runs.
struct MeshStorage {
  std::string folder;
  BSTREAM vertices{};
  BSTREAM elements{};
  // Both counts cover only what is pending in the streams; writing a chunk sets them back to 0.
  std::int32_t vertex_count = 0;
  std::int32_t element_count = 0;
  // Chunks written so far, which is also the number in the next file's name.
  std::int32_t chunk_count = 0;
};
MeshStorage g_store;

// Low byte first, so 0x4003 goes out as 03 40; bits above the sixteenth are dropped.
void put_u16(std::vector<std::uint8_t>* out, std::uint32_t v) {
  out->push_back(static_cast<std::uint8_t>(v));
  out->push_back(static_cast<std::uint8_t>(v >> 8));
}

// Header, colour and indices take two bytes each, so a triangle has 10. The count rises only after
// the write succeeded.
int put_element(std::uint16_t header, int colour, const std::vector<int>& indices) {
  std::vector<std::uint8_t> e;
  put_u16(&e, header);
  put_u16(&e, static_cast<std::uint32_t>(colour));
  for (int i : indices) put_u16(&e, static_cast<std::uint32_t>(i));
  if (!bstream_write(&g_store.elements, static_cast<std::int32_t>(e.size()), e.data())) return 0;
  ++g_store.element_count;
  return 1;
}

int put_vertex(const D_POINT& p) {
  const float xyz[3] = {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
  std::uint8_t b[12];
  std::memcpy(b, xyz, 12);  // little-endian IEEE singles on every supported host
  if (!bstream_write(&g_store.vertices, 12, b)) return 0;
  ++g_store.vertex_count;
  return 1;
}

void streams_restart() {
  bstream_free(&g_store.vertices);
  bstream_free(&g_store.elements);
  bstream_init(&g_store.vertices);
  bstream_init(&g_store.elements);
}

// Room for a mesh of v vertices and e elements: the pending data written
// first when it would reach 32,767. 0 when writing fails or the mesh alone
// is too large for a chunk.
int make_room(std::int32_t v, std::int32_t e) {
  // Splitting a mesh over two chunks is not possible, because its elements refer to vertices of
  // their own chunk.
  if (v > MESH_CHUNK_LIMIT || e > MESH_CHUNK_LIMIT) return 0;
  // Writing the chunk sets vertex_count back to 0, so callers must read their base after this
  // call, not before.
  if (g_store.vertex_count + v > MESH_CHUNK_LIMIT || g_store.element_count + e > MESH_CHUNK_LIMIT)
    return mesh_chunk_write();
  return 1;
}

// Contour vertices count from 1 and file indices from 0: with base 10, vertex 1 becomes index 10.
int put_edges(const CNTR* r, int base, int colour) {
  for (int k = 1; k <= r->ne; ++k)
    if (!put_element(kEdgeHeader, colour, {base + r->edges[k].vstart - 1, base + r->edges[k].vend - 1})) return 0;
  return 1;
}

// The polygons of the large faces, cut here while no splitter is installed.
struct BigFaceCut {
  const std::vector<char>* big;
  int base;
  int colour;
  std::uint16_t face_bit;
  int failed;
};
// The cutter's callbacks get no user pointer and reach their data here. It is set only while
// tri_cut_contour runs, and they use it without a null test.
BigFaceCut* g_cut = nullptr;

// Only faces marked big answer 1; mesh_hook_faces has written the small ones itself.
int cut_before_face(const CNTR*, int, int face) { return (*g_cut->big)[static_cast<std::size_t>(face)] ? 1 : 0; }
// Points are vertex numbers from 1. A failed write is noted in failed as well as answered with 0,
// so cut_big_faces can tell it whatever the cutter returns.
int cut_polygon(const CNTR*, int, int count, const int* points, const int*) {
  std::vector<int> idx;
  for (int i = 0; i < count; ++i) idx.push_back(g_cut->base + points[i] - 1);
  if (put_element(static_cast<std::uint16_t>(g_cut->face_bit + count), g_cut->colour, idx)) return 1;
  g_cut->failed = 1;
  return 0;
}
// A result of 0 is turned into 1 unless a write has failed.
int cut_after_face(int result, const CNTR*, int) { return g_cut->failed ? 0 : (result ? result : 1); }

int cut_big_faces(const CNTR* r, const std::vector<char>& big, int base, int colour, std::uint16_t face_bit) {
  BigFaceCut cut{&big, base, colour, face_bit, 0};
  TRI_CUT_OPS ops{};
  ops.before_face = &cut_before_face;
  ops.polygon = &cut_polygon;
  ops.after_face = &cut_after_face;
  const SeamOverride<TRI_CUT_STATE> cutting(tri_cut_state, TRI_CUT_STATE{ops, 0});
  g_cut = &cut;
  const int ok = tri_cut_contour(r, 0, 4);
  g_cut = nullptr;
  return ok && !cut.failed ? 1 : 0;
}

// The vertex where the first corner of the loop turning with the face's
// normal starts; -1 when none does.
int first_convex_corner(const CNTR* r, const std::vector<int>& uses, const D_POINT& normal) {
  // Corner i is the turn from use i into the next one, and the last use wraps round to the first.
  const std::size_t n = uses.size();
  for (std::size_t i = 0; i < n; ++i) {
    const int a = cntr_use_start(r, uses[i]);
    const int b = cntr_use_end(r, uses[i]);
    const int c = cntr_use_end(r, uses[(i + 1) % n]);
    D_POINT nv;
    // Three points without a plane normal, such as points in one line, decide nothing and are
    // passed over.
    if (!vec3_plane_normal(&r->verts[a], &r->verts[b], &r->verts[c], &nv)) continue;
    // The answer is a position in uses, by which the caller rotates the loop, not a vertex number.
    // The element's first three vertices then turn with the face's normal.
    if (vec3_dot(&nv, &normal) > 1e-6) return static_cast<int>(i);
  }
  return -1;
}

struct MeshWalk {
  int pass;  // 1 bodies, 2 the others
  int stopped;
};

// Only a hook's 0 stops the walk; any other answer, such as the 3 of mesh_hook_lines, lets it go
// on.
int add_mesh(CNTR* r, int colour, int (*hook)(CNTR*, int), MeshWalk* mw) {
  const int result = hook(r, colour);
  if (result == 0) mw->stopped = 1;
  return result == 0 ? 0 : 1;
}

// The walk's element visitor of both passes.
int mesh_visit(ENT_HEADER* object, OMOD_WALK* walk) {
  auto* mw = reinterpret_cast<MeshWalk*>(walk->user[0]);
  // A walk colour below 240 wins over the object's own: 7 stays 7, while 255 gives way to
  // object->colour.
  const int colour = walk->colour < 240 ? walk->colour : object->colour;
  int ok = 1;
  if (mw->pass == 1) {
    // The body is read from the solid state's work contour, and its vertices are transformed in
    // place, so the contour itself is changed here.
    CNTR* r = solid_state.cntr_work;
    if (walk->type != OT_BREP || !r || !r->faces) return 1;
    if (walk->transform)
      for (int i = 1; i <= r->nv; ++i) mat4_xform_point(walk->transform, &r->verts[i], &r->verts[i]);
    if (!cntr_check(r)) {
      mw->stopped = 1;
      return 0;
    }
    ok = add_mesh(r, colour, &mesh_hook_faces, mw);
  } else {
    if (walk->type == OT_BREP) return 1;
    BARR chain{};
    int closed = 0;
    if (!curve_collect_points(object, &chain, &closed)) return 1;
    const std::int32_t n = chain.count;
    // One edge for each point leaves room for the closing one; an open chain uses n - 1. A chain
    // with fewer than 2 points or too many is skipped without stopping the walk.
    CNTR* r = n >= 2 && n < CNTR_COUNT_MAX ? cntr_new(CNTR_TYPE_WIRE, n, n, 0, 0, 0) : nullptr;
    bool built = r != nullptr;
    for (std::int32_t i = 0; built && i < n; ++i) {
      D_POINT p;
      chain_point_at(&chain, i, &p);
      if (walk->transform) mat4_xform_point(walk->transform, &p, &p);
      // Each vertex after the first is joined to the one before it: at i = 3 vertex 4 has just
      // been added and the edge runs from 3 to 4.
      built = cntr_add_vertex(r, &p) > 0 && (i == 0 || cntr_add_edge(r, i, i + 1) > 0);
    }
    barr_free(&chain);
    // With two points the closing edge would only repeat the first one backwards.
    if (built && closed && n > 2) built = cntr_add_edge(r, n, 1) > 0;
    if (built) ok = add_mesh(r, colour, &mesh_hook_lines, mw);
    // The hook does not keep the contour, so it is freed here whether or not it was written.
    if (r) cntr_free(&r);
  }
  // Meshes inside an inserted block go out at once, object by object.
  if (ok && walk->level > 0 && g_store.element_count > 0 && !mesh_chunk_write()) {
    mw->stopped = 1;
    ok = 0;
  }
  return ok;
}

void walk_pass(const ENT_LIST* list, int pass) {
  MeshWalk mw{pass, 0};
  for (ENT_HEADER* e = list->first; e && !mw.stopped; e = e->links[0].next) {
    const int take = pass == 1 ? mesh_filter_bodies(e->type) : mesh_filter_others(e->type);
    if (take != 1) continue;
    OMOD_WALK walk;
    omod_walk_init(&walk);
    // The visitor reaches mw through this pointer, so mw has to outlive the walk of the object.
    walk.user[0] = reinterpret_cast<std::intptr_t>(&mw);
    walk.element = &mesh_visit;
    if (!omod_walk_object(e, &walk)) break;
  }
}

int mesh_faces_single_loops(CNTR* r) { return face_loops_simplify(r, kBigFace); }

int write_line(BFS* s, const char* text) {
  return txtstg_write_line(text, static_cast<std::int32_t>(std::strlen(text)), s);
}

}  // namespace

void mesh_storage_install() { mesh_storage_seams.mesh_split_faces = &mesh_faces_single_loops; }

// Takes out only the splitter installed above; one set by somebody else stays.
void mesh_storage_remove() {
  if (mesh_storage_seams.mesh_split_faces == &mesh_faces_single_loops) mesh_storage_seams.mesh_split_faces = nullptr;
}

// Ends the line with CR LF on every platform; a failure of either write gives 0.
int txtstg_write_line(const char* text, std::int32_t length, BFS* stream) {
  return bfs_write(stream, static_cast<std::uint32_t>(length), text) && bfs_write(stream, 2, "\r\n") ? 1 : 0;
}

// The two filters are opposites, so each type is taken in exactly one of the passes.
int mesh_filter_bodies(int type) { return type == OT_BREP ? 1 : 3; }
int mesh_filter_others(int type) { return type == OT_BREP ? 3 : 1; }

// Splitting comes first because it may change the loops that are counted below. Then follow room,
// vertices, small faces and last the large ones, all against the same base.
int mesh_hook_faces(CNTR* r, int colour) {
  if (r->type != CNTR_TYPE_WIRE && mesh_storage_seams.mesh_split_faces && !mesh_storage_seams.mesh_split_faces(r))
    return 0;
  if (r->type == CNTR_TYPE_WIRE) {
    if (!make_room(r->nv, r->ne)) return 0;
    const int base = g_store.vertex_count;
    for (int i = 1; i <= r->nv; ++i)
      if (!put_vertex(r->verts[i])) return 0;
    return put_edges(r, base, colour);
  }
  // The first loop of each face; the large ones are cut into small polygons.
  std::vector<std::vector<int>> loops(static_cast<std::size_t>(r->nf) + 1);
  // Faces count from 1, so entry 0 is unused here and in loops.
  std::vector<char> big(static_cast<std::size_t>(r->nf) + 1, 0);
  std::int32_t elements = 0;
  bool any_big = false;
  for (int f = 1; f <= r->nf; ++f) {
    const int ring = r->faces[f].ring;
    if (ring <= 0 || !cntr_loop_uses(r, r->rings[ring].edge, &loops[static_cast<std::size_t>(f)])) continue;
    if (loops[static_cast<std::size_t>(f)].size() >= kBigFace) {
      big[static_cast<std::size_t>(f)] = 1;
      any_big = true;
      // Reserves at least what cutting into triangles can need. An outer loop of 130 corners with
      // a hole of 10 reserves 132 + 12 = 144, while 140 corners and one hole make 140 triangles.
      for (int k = ring; k > 0; k = r->rings[k].next) {
        std::vector<int> uses;
        if (cntr_loop_uses(r, r->rings[k].edge, &uses)) elements += static_cast<std::int32_t>(uses.size()) + 2;
      }
    } else {
      ++elements;
    }
  }
  if (!make_room(r->nv, elements)) return 0;
  const int base = g_store.vertex_count;
  for (int i = 1; i <= r->nv; ++i)
    if (!put_vertex(r->verts[i])) return 0;
  const std::uint16_t face_bit = r->type == CNTR_TYPE_FULL ? 0 : kFaceBit;
  for (int f = 1; f <= r->nf; ++f) {
    const std::vector<int>& uses = loops[static_cast<std::size_t>(f)];
    // Large faces wait for the cutter below; fewer than three corners make no polygon, and without
    // planes there is no normal to start by.
    if (big[static_cast<std::size_t>(f)] || uses.size() < 3 || !r->planes) continue;
    const CNTR_PLANE& pl = r->planes[f];
    const D_POINT normal{pl.a, pl.b, pl.c};
    const int start = first_convex_corner(r, uses, normal);
    // A face on which no corner turns with its normal is left out.
    if (start < 0) continue;
    std::vector<int> idx;
    // Walks the whole loop from the chosen corner: start 2 of 5 uses gives 2, 3, 4, 0, 1.
    for (std::size_t k = 0; k < uses.size(); ++k)
      idx.push_back(base - 1 + cntr_use_start(r, uses[(static_cast<std::size_t>(start) + k) % uses.size()]));
    if (!put_element(static_cast<std::uint16_t>(face_bit + idx.size()), colour, idx)) return 0;
  }
  if (any_big && !cut_big_faces(r, big, base, colour, face_bit)) return 0;
  return 1;
}

int mesh_hook_lines(CNTR* r, int colour) {
  // Not an error: a contour that is no wire is passed over, and a 3 does not stop the walk.
  if (r->type != CNTR_TYPE_WIRE) return 3;
  if (!make_room(r->nv, r->ne)) return 0;
  const int base = g_store.vertex_count;
  for (int i = 1; i <= r->nv; ++i)
    if (!put_vertex(r->verts[i])) return 0;
  return put_edges(r, base, colour) ? 1 : 0;
}

int mesh_chunk_write() {
  // The number is appended straight to the folder text, so that must already end in its separator.
  const std::string path = g_store.folder + std::to_string(g_store.chunk_count) + ftype_ext(kChunkKind);
  std::vector<std::uint8_t> head;
  // The file is an 8-byte head, 12 bytes a vertex, the elements and 4 zero bytes: three vertices
  // and one triangle take 8 + 36 + 10 + 4 = 58.
  put_u16(&head, static_cast<std::uint32_t>(g_store.vertex_count));
  put_u16(&head, static_cast<std::uint32_t>(g_store.element_count));
  head.insert(head.end(), 4, 0);
  std::vector<std::uint8_t> vertices(static_cast<std::size_t>(g_store.vertices.total));
  std::vector<std::uint8_t> elements(static_cast<std::size_t>(g_store.elements.total));
  if (!vertices.empty() &&
      !bstream_read_at({g_store.vertices.chunks.first, BSTREAM_HEAD}, g_store.vertices.total, vertices.data()))
    return 0;
  if (!elements.empty() &&
      !bstream_read_at({g_store.elements.chunks.first, BSTREAM_HEAD}, g_store.elements.total, elements.data()))
    return 0;
  const std::uint8_t tail[4] = {0, 0, 0, 0};
  BFS s{};
  s.handle = -1;
  if (!bfs_open_replace(&s, path.c_str())) return 0;
  if (!bfs_write(&s, static_cast<std::uint32_t>(head.size()), head.data()) ||
      (!vertices.empty() && !bfs_write(&s, static_cast<std::uint32_t>(vertices.size()), vertices.data())) ||
      (!elements.empty() && !bfs_write(&s, static_cast<std::uint32_t>(elements.size()), elements.data())) ||
      !bfs_write(&s, 4, tail)) {
    bfs_abandon(&s);
    return 0;
  }
  if (!bfs_close(&s)) return 0;
  // Reached only after the file has closed well. On any failure before this the counts and the
  // streams stay as they were.
  ++g_store.chunk_count;
  g_store.vertex_count = 0;
  g_store.element_count = 0;
  streams_restart();
  return 1;
}

// Writes one block for each chunk. NAME is the chunk's number, the same as its file name without
// the extension.
int txtstg_write(const char* path) {
  BFS s{};
  s.handle = -1;
  if (!bfs_open_replace(&s, path)) return 0;
  bool ok = write_line(&s, "TXT_STG_VER:002");
  for (std::int32_t k = 0; ok && k < g_store.chunk_count; ++k) {
    const std::string name = std::to_string(k);
    // The first failed line keeps the remaining ones from being written.
    for (const char* line : {"{", "TYPE", "1", "LAYER", "0 0 0 0", "NAME", name.c_str(), "OSNAP", "1. 1. 1.",
                             "0. 0. 0.", "0. 0. 0.", "}"})
      if (ok) ok = write_line(&s, line);
  }
  if (ok) ok = write_line(&s, "END");
  if (!ok) {
    bfs_abandon(&s);
    return 0;
  }
  return bfs_close(&s);
}

int mesh_storage_export(const ENT_LIST* list, const char* index_path) {
  // Clears what an earlier export left in the shared state, so numbering starts again at 0.
  g_store.chunk_count = 0;
  g_store.vertex_count = 0;
  g_store.element_count = 0;
  streams_restart();
  char folder[260] = "";
  path_folder_of(index_path, folder);
  g_store.folder = folder;
  walk_pass(list, 1);
  walk_pass(list, 2);
  int ok = 1;
  // The last chunk must go out before the index, which lists as many blocks as chunk_count says.
  // Without pending elements no file is written.
  if (g_store.element_count > 0 && !mesh_chunk_write()) ok = 0;
  if (ok) ok = txtstg_write(index_path);
  bstream_free(&g_store.vertices);
  bstream_free(&g_store.elements);
  return ok;
}
