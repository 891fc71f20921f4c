/*
 * Turns the pieces of two operands into flat faces, cuts those faces along each other, sorts the
 * parts by where they lie against the other body, and builds result bodies from the parts that
 * stay. A run needs its sets opened and filled before load_bodies, and load_bodies before
 * cut_and_classify, whose output feeds collect_result, test_result or section. Section lines can
 * instead come straight from the piece records through section_by_pieces, which needs no flat
 * faces. The working tolerance is read on entry to these steps, so it has to be set before them.
 * On the way out the kept parts become a shared-vertex mesh, the mesh falls into shells, and
 * shells turned inwards join the outer shell around them.
 */
#include "geom/solid/bool_driver.h"
#include "geom/solid/bool_pair.h"

#include <algorithm>
#include <cmath>

#include "core/app/break_check.h"
#include "core/msg/msg.h"
#include "geom/kernel/geo_progress.h"
#include "geom/kernel/lines.h"
#include "geom/solid/bool_resplit.h"

namespace {

// Non-null exactly while a BoolRun owns the shared state: the constructor sets it on success and
// the destructor of that same object clears it. It is a plain pointer without a lock.
const BoolRun* bool_active_run = nullptr;
// Written only when a run that opened its sets ends, so a run that stopped earlier leaves the
// previous figure standing.
std::int64_t bool_file_bytes = 0;

// Takes the furthest end of the slots, not the sum of their sizes, so gaps between slots count as
// well: slots at 0 with size 100 and at 300 with size 50 give 350. The offset is widened before
// the addition so that the sum is made in 64 bits.
std::int64_t bool_set_file_bytes(const CNTR_SET* s) {
  std::int64_t end = 0;
  for (int n = 1; n <= s->store.slots.count; ++n) {
    const CNTR_SLOT* slot = cntr_set_slot(s, n);
    if (slot) end = std::max<std::int64_t>(end, static_cast<std::int64_t>(slot->offset) + slot->size);
  }
  return end;
}

// Element 0 is the low corner and element 1 the high one. A gap wider than g on a single axis is
// enough; a gap of exactly g still counts as meeting. With g = 1, a high x of 10 and a low x of
// 10.5 are not apart, since 10 < 9.5 fails.
bool bool_boxes_apart(const D_POINT a[2], const D_POINT b[2], double g) {
  return a[1].x < b[0].x - g || b[1].x < a[0].x - g || a[1].y < b[0].y - g || b[1].y < a[0].y - g ||
         a[1].z < b[0].z - g || b[1].z < a[0].z - g;
}

// Ring direction and plane normal have to turn together, or the rings would run the wrong way
// round their own normal. Negating d with a, b and c keeps the same points on the plane.
void bool_reverse(BOOL_FACE* f) {
  for (auto& ring : f->rings) std::reverse(ring.begin(), ring.end());
  f->plane = CNTR_PLANE{-f->plane.a, -f->plane.b, -f->plane.c, -f->plane.d};
}

// Equal in either direction, because the same line found from two faces may run opposite ways.
bool bool_same_segment(const BOOL_SEG& x, const BOOL_SEG& y, double tol) {
  return (vec3_equal_tol(&x.p0, &y.p0, tol) && vec3_equal_tol(&x.p1, &y.p1, tol)) ||
         (vec3_equal_tol(&x.p0, &y.p1, tol) && vec3_equal_tol(&x.p1, &y.p0, tol));
}

}  // namespace

// Appends the faces of one piece to the body and widens the body's box by each face's box, so
// calls for several pieces add up. On a failure the faces read before it stay in the body.
int bool_read_faces(const CNTR* r, BOOL_BODY* body) {
  std::vector<int> uses;
  for (int f = 1; f <= r->nf; ++f) {
    if (r->faces[f].ring == 0) continue;
    BOOL_FACE face;
    face.material = r->faces[f].material;
    // The guard ends the walk when the chain of rings loops back on itself, which the test for k >
    // 0 alone would never do.
    for (int k = r->faces[f].ring, guard = 0; k > 0 && guard <= r->nr; k = r->rings[k].next, ++guard) {
      if (!cntr_loop_uses(r, r->rings[k].edge, &uses)) return 0;
      std::vector<D_POINT> ring;
      // Only the start of each use is taken, so the edge from the last point back to the first is
      // implied.
      for (int u : uses) ring.push_back(r->verts[cntr_use_start(r, u)]);
      face.rings.push_back(std::move(ring));
    }
    if (!bool_face_finish(&face)) continue;  // a face without area adds nothing
    vec3_bbox_extend(&face.box[0], &body->box[0], &body->box[1]);
    vec3_bbox_extend(&face.box[1], &body->box[0], &body->box[1]);
    body->faces.push_back(std::move(face));
  }
  return 1;
}

// A refused run returns before it changes anything; owner_ stays false, and the destructor then
// leaves the state of the other run alone.
BoolRun::BoolRun(int op) : op_(op) {
  // The pieces of both operands go through the shared work record: not while
  // another run or a walk holds it.
  if (bool_active_run || cntr_work_users() > 0) return;
  owner_ = true;
  bool_active_run = this;
  saved_dedupe_ = solid_state.cntr_edge_dedupe;
  solid_state.cntr_edge_dedupe = 1;
  saved_break_ = geo_progress.user_break;
  // A break check that the caller has already installed stays in force; the default one only fills
  // an empty slot.
  if (!geo_progress.user_break) geo_progress.user_break = &user_break_check;
}

// The file sizes have to be read before the sets are freed. The hooks and the tolerance scope are
// members, so they are destroyed after this body has run, and the sets are still freed with the
// hooks in place.
BoolRun::~BoolRun() {
  if (!owner_) return;
  cntr_free(&record_);
  cntr_free(&record_b_);
  if (sets_open_) {
    bool_file_bytes = bool_set_file_bytes(&set_a_) + bool_set_file_bytes(&set_b_);
    cntr_set_free(&set_a_);
    cntr_set_free(&set_b_);
  }
  cntr_free_global_index();
  solid_state.cntr_edge_dedupe = saved_dedupe_;
  geo_progress.user_break = saved_break_;
  bool_active_run = nullptr;
}

bool BoolRun::running() { return bool_active_run != nullptr; }

std::int64_t BoolRun::last_file_bytes() { return bool_file_bytes; }

// The scope has to be made before the new tolerance is set, since it is what holds the old value
// to put back.
void BoolRun::set_tolerance(const D_POINT box_a[2], const D_POINT box_b[2]) {
  D_POINT lo = box_a[0], hi = box_a[1];
  vec3_bbox_extend(&box_b[0], &lo, &hi);
  vec3_bbox_extend(&box_b[1], &lo, &hi);
  tolerance_.emplace(geo_tolerance);
  geo_set_tolerance_by_extents(&lo, &hi);
}

void BoolRun::install_hooks() {
  if (!owner_) return;
  // A second call must not install again, or the hooks taken as the earlier ones would be the
  // run's own.
  if (!hooks_)
    hooks_.emplace(cntr_hooks, CNTR_HOOKS{&cntr_nbr_grow_hook, &cntr_nbr_file_put_hook, &cntr_nbr_file_get_hook,
                                          &cntr_nbr_size_hook, nullptr, nullptr});
}

// Both sets are open or neither is: when the second fails, the first is freed again, so sets_open_
// alone tells the destructor what to free. A repeated call answers 1 without touching the sets.
int BoolRun::open_sets() {
  if (!owner_) return 0;
  if (sets_open_) return 1;
  if (!cntr_set_init(&set_a_)) return 0;
  if (!cntr_set_init(&set_b_)) {
    cntr_set_free(&set_a_);
    return 0;
  }
  sets_open_ = true;
  return 1;
}

// One record, sized to the piece limits, is loaded anew for each piece of both sets. Faces and
// boxes are reset first, so a repeated call does not double them.
int BoolRun::load_bodies() {
  if (!sets_open_) return 0;
  if (!record_) record_ = cntr_new(CNTR_TYPE_FULL, CNTR_PIECE_VERTS, CNTR_PIECE_EDGES, CNTR_PIECE_RINGS,
                                   CNTR_PIECE_FACES, 1);
  if (!record_) return 0;
  for (int operand = 1; operand <= 2; ++operand) {
    CNTR_SET* s = set(operand);
    BOOL_BODY& b = body(operand);
    b.faces.clear();
    b.box[0] = {GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN};
    b.box[1] = {GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX};
    for (int n = 1; n <= s->sums.count; ++n) {
      const CNTR_SUMMARY* sum = cntr_set_summary(s, n);
      if (!cntr_set_load(s, sum->slot, record_)) return 0;
      if (!bool_read_faces(record_, &b)) {
        cntr_report_error(1001);
        return 0;
      }
    }
  }
  return 1;
}

// The set process lists for each piece of A the pieces of B it may meet, and the loop then loads
// only listed pairs, A's piece in record_ and B's in record_b_. Both must be held at once, hence
// the second record.
int BoolRun::section_by_pieces() {
  if (!sets_open_) return 0;
  const double tol = geo_tolerance;
  for (CNTR** r : {&record_, &record_b_})
    if (!*r) *r = cntr_new(CNTR_TYPE_FULL, CNTR_PIECE_VERTS, CNTR_PIECE_EDGES, CNTR_PIECE_RINGS, CNTR_PIECE_FACES, 1);
  if (!record_ || !record_b_) return 0;
  const int listed = cntr_set_process(&bbox_disjoint, &set_a_, &set_b_);
  // Any answer but 1 is either a break or a failure; asking the break check again tells the two
  // apart.
  if (listed != 1) return geo_user_break() ? 2 : 0;
  std::vector<BOOL_SEG> segs;
  GeoProgressRun progress(5033, set_a_.sums.count);
  for (int n = 1; n <= set_a_.sums.count; ++n) {
    if (geo_user_break()) return 2;
    const CNTR_SUMMARY* a = cntr_set_summary(&set_a_, n);
    // A piece of A without neighbours is not even loaded. Pieces are numbered from 1, their
    // neighbours from 0.
    if (a->nbr_count > 0) {
      if (!cntr_set_load(&set_a_, a->slot, record_)) return 0;
      for (int k = 0; k < a->nbr_count; ++k) {
        const CNTR_SUMMARY* b = cntr_set_summary(&set_b_, cntr_set_neighbour(&set_a_, n, k));
        if (!b || !cntr_set_load(&set_b_, b->slot, record_b_)) return 0;
        segs.clear();
        if (!bool_pair_intersect(record_, record_b_, &segs)) return 0;
        // A line along the edge two faces share comes from both.
        for (const BOOL_SEG& g : segs)
          if (std::none_of(section_.begin(), section_.end(),
                           [&](const BOOL_SEG& h) { return bool_same_segment(g, h, tol); }))
            section_.push_back(g);
      }
      contact_ = contact_ || !section_.empty();
    }
    progress.advance();
  }
  return 1;
}

// Works in two passes. The first gathers the cut segments of each face of both operands, the
// second splits the faces and classifies the parts. They can't be merged, because a face of B may
// get segments from several faces of A and is only ready to split once A has been gone through.
int BoolRun::cut_and_classify() {
  const double tol = geo_tolerance;
  std::vector<std::vector<BOOL_SEG>> segs_a(a_.faces.size()), segs_b(b_.faces.size());
  {
    GeoProgressRun progress(5033, static_cast<std::int64_t>(a_.faces.size()));
    for (std::size_t i = 0; i < a_.faces.size(); ++i) {
      if (geo_user_break()) return 2;
      const BOOL_FACE& fa = a_.faces[i];
      if (!bool_boxes_apart(fa.box, b_.box, tol))
        for (std::size_t j = 0; j < b_.faces.size(); ++j) {
          const BOOL_FACE& fb = b_.faces[j];
          if (bool_boxes_apart(fa.box, fb.box, tol)) continue;
          // Marks where this pair's segments start in the list, so that only the new ones are
          // compared with the section below.
          const std::size_t before = segs_a[i].size();
          section_face_pair(fa, fb, tol, &segs_a[i]);
          section_face_pair(fb, fa, tol, &segs_b[j]);
          if (op_ != BOOL_OP_SECTION) continue;
          // Section lines: where the surfaces cross, not where they lie on each other.
          const D_POINT na{fa.plane.a, fa.plane.b, fa.plane.c}, nb{fb.plane.a, fb.plane.b, fb.plane.c};
          D_POINT c;
          vec3_cross(&na, &nb, &c);
          // For unit normals the length of the cross product is the sine of the angle between
          // them. Normals (0,0,1) and (0,0,-1) give 0 and are skipped as parallel, while (0,0,1)
          // and (1,0,0) give 1 and their line is kept.
          if (std::sqrt(vec3_dot(&c, &c)) <= geo_angle_tolerance) continue;
          for (std::size_t k = before; k < segs_a[i].size(); ++k) {
            const BOOL_SEG& g = segs_a[i][k];
            if (std::none_of(section_.begin(), section_.end(),
                             [&](const BOOL_SEG& h) { return bool_same_segment(g, h, tol); }))
              section_.push_back(g);
          }
        }
      if (!segs_a[i].empty()) contact_ = true;
      progress.advance();
    }
  }
  // A section ends here: its segments are complete, and no part is classified or kept.
  if (op_ == BOOL_OP_SECTION) return 1;
  std::vector<BOOL_FACE> parts;
  // One snap store serves both operands, so that a corner on a cut comes out as the same point in
  // A's part and in B's.
  snap_.emplace(tol);
  GeoProgressRun progress(5035, static_cast<std::int64_t>(a_.faces.size() + b_.faces.size()));
  for (int operand = 1; operand <= 2; ++operand) {
    const BOOL_BODY& x = body(operand);
    // 3 - operand names the other body: 1 gives 2 and 2 gives 1.
    const BOOL_BODY& y = body(3 - operand);
    const auto& segs = operand == 1 ? segs_a : segs_b;
    // B's parts belong to a result only around a closed A.
    const bool keep_any = op_ <= BOOL_OP_DIFFERENCE && (operand == 1 || a_.closed);
    for (std::size_t i = 0; i < x.faces.size(); ++i) {
      if (geo_user_break()) return 2;
      parts.clear();
      if (!segs[i].empty()) ++cut_faces_;
      if (!face_insert_section(x.faces[i], segs[i], tol, &parts, &*snap_)) {
        // Cut but split into nothing: whole, the face would be kept or dropped wrongly.
        D_POINT inner;
        // The failure ends the run only if the face is wide enough to have an inner point at the
        // full tolerance; a thinner one doesn't stop it.
        if (bool_face_inner_point(x.faces[i], tol, &inner)) {
          msg_show(13004, "face_insert_section", 0);
          return 0;
        }
      }
      for (BOOL_FACE& part : parts) {
        D_POINT inner;
        // A part a small fraction of the tolerance thin is rounding along an
        // edge, which the mesh closes up. A thicker one is classified however
        // thin: its corners are the run's points, its neighbours have its
        // edges, and dropping it would leave them open.
        if (!bool_face_inner_point(part, tol / 16, &inner)) continue;
        const int c = bool_face_side_class(part, inner, y, tol);
        // Has to come before the count and the keep test, both of which need a settled class.
        if (c == BOOL_SIDE_UNDECIDED) return 0;
        // Counted before the keep test, because the touch test keeps no parts and answers from
        // these counts alone.
        ++classes_[operand - 1][c];
        if (!keep_any || !bool_side_keep(op_, operand, c)) continue;
        // In A minus B the material lies outside B, so the outward side of a wall cut by B is the
        // side that faced into B.
        if (op_ == BOOL_OP_DIFFERENCE && operand == 2) bool_reverse(&part);
        kept_.push_back(std::move(part));
      }
      progress.advance();
    }
  }
  return 1;
}

// Reads what cut_and_classify left in classes_ and contact_, so it must run after it. Shared
// volume is tested first, since penetrating bodies also have contact lines. The 2 from
// bool_test_touch means only that nothing penetrates, so touching still has to be shown by the
// steps below.
int BoolRun::test_result() const {
  const int t = bool_test_touch(classes_);
  if (t == 3) return 3;
  if (contact_ || classes_[0][BOOL_SIDE_ON_OPPOSITE] || classes_[1][BOOL_SIDE_ON_OPPOSITE]) return 2;
  // No face met the other body along a line: they may still touch at a corner.
  const double tol = geo_tolerance;
  // Both directions are needed: a corner of B resting in the middle of a face of A is not near any
  // corner of A.
  for (int operand = 1; operand <= 2; ++operand) {
    const BOOL_BODY& x = operand == 1 ? a_ : b_;
    const BOOL_BODY& y = operand == 1 ? b_ : a_;
    for (const BOOL_FACE& f : x.faces) {
      if (bool_boxes_apart(f.box, y.box, tol)) continue;
      for (const auto& ring : f.rings)
        for (const D_POINT& p : ring)
          if (body_point_class(p, y, tol, nullptr) == BOOL_POINT_ON) return 2;
    }
  }
  return 1;
}

// A body wholly inside the other has no contact line, yet its parts are classed inside and give 3.
// Two boxes stacked face on face have opposite faces there and give 2.
int bool_test_touch(const int classes[2][4]) {
  for (int k = 0; k < 2; ++k)
    if (classes[k][BOOL_SIDE_INSIDE] || classes[k][BOOL_SIDE_ON_SAME]) return 3;
  return 2;
}

namespace {

// A face of the mesh as a face of its own: its rings, plane and material.
bool mesh_flat_face(const BOOL_MESH& mesh, int f, BOOL_FACE* face) {
  for (const auto& ring : mesh.faces[f].rings) {
    std::vector<D_POINT> pts;
    for (int v : ring) pts.push_back(mesh.verts[v]);
    face->rings.push_back(std::move(pts));
  }
  // False leaves the rings already added in the face, so callers pass a fresh one and skip it on
  // false.
  if (!bool_face_finish(face)) return false;
  // Set after the finish step, so that the mesh's own plane is the one that stays.
  face->plane = mesh.faces[f].plane;
  face->material = mesh.faces[f].material;
  return true;
}

// The mesh of the faces. The mesh puts other faces' corners into a face's
// edges; a face that this takes past the piece limits is halved again and
// the mesh made anew. False when that does not settle.
bool mesh_within_limits(std::vector<BOOL_FACE>& faces, double tol, BOOL_MESH* mesh) {
  // The mesh is built at most four times, in passes 0 to 3, with a division after each of the
  // first three.
  for (int pass = 0;; ++pass) {
    if (!bool_mesh_build(faces, tol, mesh)) return false;
    std::vector<char> over(mesh->faces.size(), 0);
    bool any = false;
    for (std::size_t f = 0; f < mesh->faces.size(); ++f) {
      std::size_t n = 0;
      for (const auto& ring : mesh->faces[f].rings) n += ring.size();
      over[f] = n > CNTR_PIECE_VERTS || mesh->faces[f].rings.size() > CNTR_PIECE_RINGS - 1;
      any = any || over[f];
    }
    if (!any) return true;
    if (pass == 3) {
      cntr_report_error(1014);
      return false;
    }
    // The list is rebuilt from the mesh, so the faces now carry the corners the mesh inserted.
    // Those within the limits go back undivided.
    faces.clear();
    for (std::size_t f = 0; f < mesh->faces.size(); ++f) {
      BOOL_FACE face;
      if (!mesh_flat_face(*mesh, static_cast<int>(f), &face)) continue;
      if (!over[f])
        faces.push_back(std::move(face));
      else if (!bool_divide_face(face, tol, CNTR_PIECE_VERTS - 50, &faces))
        return false;
    }
  }
}

// The smallest closed outward shell around the inward shell i; -1 for none.
int cavity_owner(const BOOL_MESH& mesh, const std::vector<std::vector<int>>& shells,
                 const std::vector<double>& volume, const std::vector<char>& closed, std::size_t i, double tol) {
  // A point inside one of its faces: a vertex may lie on the shell around.
  D_POINT p;
  // If no face yields a point, the search below is skipped and the answer is -1, the same as for
  // no shell around.
  bool have_point = false;
  for (int f : shells[i]) {
    BOOL_FACE face;
    if (mesh_flat_face(mesh, f, &face) && bool_face_inner_point(face, tol, &p)) {
      have_point = true;
      break;
    }
  }
  int best = -1;
  for (std::size_t j = 0; have_point && j < shells.size(); ++j) {
    // Only a shell smaller than the best so far is worth the test. With shells of volume 1000 and
    // 200 both around the point, 200 wins in either order: it replaces 1000, or 1000 is passed
    // over untested.
    if (volume[j] <= 0 || !closed[j] || (best >= 0 && volume[j] >= volume[best])) continue;
    BOOL_BODY around;
    around.box[0] = {GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN};
    around.box[1] = {GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX};
    for (int f : shells[j]) {
      BOOL_FACE face;
      if (!mesh_flat_face(mesh, f, &face)) continue;
      vec3_bbox_extend(&face.box[0], &around.box[0], &around.box[1]);
      vec3_bbox_extend(&face.box[1], &around.box[0], &around.box[1]);
      around.faces.push_back(std::move(face));
    }
    if (body_point_class(p, around, tol, nullptr) == BOOL_POINT_INSIDE) best = static_cast<int>(j);
  }
  return best;
}

// One body of a shell and its cavities, written in pieces and handed to the
// body maker.
bool make_body(const BOOL_MESH& mesh, const std::vector<int>& group, std::int16_t first_id, ENT_LIST* list) {
  // The stream belongs to this function until the body maker succeeds; from then on its chunks go
  // with the shell. Each failing path frees it here.
  BSTREAM stream{};
  std::int16_t next_id = first_id, pieces = 0;
  double box[6] = {GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN,
                   GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX};
  if (!bool_resplit_pieces(mesh, group, &next_id, &stream, &pieces, box)) {
    bstream_free(&stream);
    return false;
  }
  CNTR_SHELL shell{};
  std::copy(box, box + 6, shell.box);
  // Counted over the whole group, so a free edge in one of its shells marks the body open.
  shell.open = bool_mesh_free_edges(mesh, group) ? 1 : 0;
  shell.next_id = next_id;
  shell.pieces = pieces;
  shell.chunks = stream.chunks;
  if (!solid_seams.cntr_body_maker || !solid_seams.cntr_body_maker(&shell, list)) {
    bstream_free(&stream);
    return false;
  }
  return true;
}

}  // namespace

int BoolRun::collect_result(ENT_LIST* list, std::int16_t first_id) { return bool_collect_result(kept_, list, first_id); }

// An empty result answers 0, which differs from the -1 of a failure. The order matters: divide,
// mesh, find shells, give each cavity its owner, and only then make bodies, since a cavity may be
// numbered before its outer shell.
int bool_collect_result(const std::vector<BOOL_FACE>& kept, ENT_LIST* list, std::int16_t first_id) {
  const double tol = geo_tolerance;
  std::vector<BOOL_FACE> faces;
  // Room below the piece limits for the vertices the mesh may still insert.
  for (const BOOL_FACE& f : kept)
    if (!bool_divide_face(f, tol, CNTR_PIECE_VERTS - 50, &faces)) return -1;
  if (faces.empty()) return 0;
  BOOL_MESH mesh;
  if (!mesh_within_limits(faces, tol, &mesh)) return -1;
  const auto shells = bool_mesh_shells(mesh);
  std::vector<double> volume(shells.size());
  for (std::size_t i = 0; i < shells.size(); ++i) volume[i] = bool_mesh_volume(mesh, shells[i]);
  // A shell turned inwards is a cavity of the smallest outward shell around it.
  std::vector<std::vector<int>> owner(shells.size());
  std::vector<char> taken(shells.size(), 0);
  std::vector<char> closed(shells.size());
  for (std::size_t i = 0; i < shells.size(); ++i) closed[i] = bool_mesh_free_edges(mesh, shells[i]) == 0;
  for (std::size_t i = 0; i < shells.size(); ++i) {
    // The sign of a volume tells inwards from outwards only for a closed shell, so an open one is
    // neither a cavity nor an owner and becomes a body of its own.
    if (volume[i] >= 0 || !closed[i]) continue;
    const int best = cavity_owner(mesh, shells, volume, closed, i, tol);
    // A closed shell turned inwards with nothing around it is no body.
    if (best < 0) {
      msg_show(13004, "collect_result", 0);
      return -1;
    }
    owner[best].push_back(static_cast<int>(i));
    taken[i] = 1;
  }
  int bodies = 0;
  for (std::size_t i = 0; i < shells.size(); ++i) {
    if (taken[i]) continue;
    // With shell 0 of volume 1000 around shell 1 of volume -50, owner[0] holds 1: the group is the
    // faces of both, shell 1 is skipped as taken, and the count is 1.
    std::vector<int> group = shells[i];
    for (int c : owner[i]) group.insert(group.end(), shells[c].begin(), shells[c].end());
    if (!make_body(mesh, group, first_id, list)) return -1;
    ++bodies;
  }
  return bodies;
}
