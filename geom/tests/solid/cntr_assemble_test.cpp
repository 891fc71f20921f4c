/*
 * Checks how a set of boundary pieces is assembled into bodies, welded across gaps, or turned into
 * one object. The fixture opens a set, add_faces fills it with single-face pieces, and one call
 * under test consumes it and ends it. Bodies land in out_, and their pieces are read back from the
 * stream to check links, edge flags and volume. Since each such call ends the set, a test that
 * assembles again first calls cntr_set_init.
 */
#include "geom/solid/cntr_assemble.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "geom/kernel/geo_progress.h"
#include "geom/model/o_group.h"
#include "geom/model/o_handlers.h"
#include "geom/model/o_list.h"
#include "geom/tests/model/model_fixture.h"
#include "geom/tests/solid/cntr_build.h"
#include "geom/tests/solid/set_folder.h"

namespace {

using Face = std::vector<D_POINT>;

// The directory iterator's own descriptor is counted too. It adds the same to each call, so a
// count means something only when compared with another one.
int open_descriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// The six faces of an axis-parallel box, each counter-clockwise seen from outside.
std::vector<Face> box_faces(D_POINT o, double s = 1) {
  // Maps a corner of the unit cube to o + s * corner: with o = {5, 0, 0} and s = 2, p(1, 1, 1) is
  // (7, 2, 2).
  auto p = [&](double x, double y, double z) { return D_POINT{o.x + x * s, o.y + y * s, o.z + z * s}; };
  return {{p(0, 0, 0), p(0, 1, 0), p(1, 1, 0), p(1, 0, 0)}, {p(0, 0, 1), p(1, 0, 1), p(1, 1, 1), p(0, 1, 1)},
          {p(0, 0, 0), p(1, 0, 0), p(1, 0, 1), p(0, 0, 1)}, {p(0, 1, 0), p(0, 1, 1), p(1, 1, 1), p(1, 1, 0)},
          {p(0, 0, 0), p(0, 0, 1), p(0, 1, 1), p(0, 1, 0)}, {p(1, 0, 0), p(1, 1, 0), p(1, 1, 1), p(1, 0, 1)}};
}

// The same corners in the opposite order turn the face's normal round, so an outward box face
// becomes an inward one.
Face reversed(Face f) { return Face(f.rbegin(), f.rend()); }

class CntrAssembleTest : public model_test::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    // Counted before the set is opened, so that a descriptor the set opens and fails to close
    // shows up as a difference in expect_set_ended.
    descriptors_ = open_descriptors();
    ASSERT_TRUE(cntr_set_init(&set_));
    lst_init(&out_);
  }
  void TearDown() override {
    // The progress hooks are global. Without this reset a user_break left by a test that stopped
    // early would break assemblies in the tests after it.
    geo_progress = GEO_PROGRESS{};
    cntr_set_free(&set_);
    obj_destroy_list(&out_);
    ModelTest::TearDown();
  }
  // A single-face piece per face, ids from 1 on.
  void add_faces(const std::vector<Face>& faces) {
    for (const Face& f : faces) {
      std::vector<int> loop;
      // Vertex numbers start at 1, not 0: a face of four corners gives the loop {1, 2, 3, 4}.
      for (std::size_t i = 1; i <= f.size(); ++i) loop.push_back(static_cast<int>(i));
      CNTR* r = cntr_build::from_faces(f, {loop});
      // Ids run on over several calls within a test, so a second set starts where the first
      // stopped unless the test resets next_id_.
      r->id = next_id_++;
      ASSERT_TRUE(cntr_set_add(r, &set_));
      cntr_free(&r);
    }
  }
  // The set ended: no set file, no descriptor left open.
  void expect_set_ended() {
    EXPECT_EQ(set_.store.file.handle, -1);
    EXPECT_EQ(dir_.set_files(), 0);
    EXPECT_EQ(open_descriptors(), descriptors_);
    EXPECT_EQ(solid_state.cntr_work, nullptr);
  }
  // The pieces of a stream, read back.
  static std::vector<CNTR*> pieces(const LST_HEAD& chunks, int count) {
    // The pieces lie one after another in the chunks, and each cntr_stream_get goes on where the
    // last one stopped. So count must match what was written, and the result keeps stream order.
    // The caller owns the records and releases them with free_all.
    std::vector<CNTR*> out;
    bstream_reader_open(BSTREAM_POS{chunks.first, static_cast<std::uint16_t>(BSTREAM_HEAD)});
    for (int i = 0; i < count; ++i) {
      CNTR* r = cntr_new(CNTR_TYPE_FULL, 250, 400, 222, 202, 1);
      EXPECT_TRUE(cntr_stream_get(r));
      out.push_back(r);
    }
    return out;
  }
  static std::vector<CNTR*> body_pieces(ENT_HEADER* e) {
    // The body holds only an index into the stream table. An empty entry fails the check and gives
    // an empty vector, so the test goes on to its size check instead of reading through null.
    const BREP_STREAM* s = brep_stream_at(ent_data_as<BREP_DATA>(e)->stream);
    EXPECT_NE(s, nullptr);
    return s ? pieces(s->chunks, s->pieces) : std::vector<CNTR*>{};
  }
  static void free_all(std::vector<CNTR*>* v) {
    for (CNTR*& r : *v) cntr_free(&r);
  }
  static double volume(const std::vector<CNTR*>& v) {
    // One piece need not be closed, so its share alone is no volume. The signed shares of all the
    // pieces add up in sum, at six times the volume, and are divided once at the end.
    double sum = 0;
    for (const CNTR* r : v) cntr_volume6(r, &sum);
    return sum / 6;
  }
  // Every side of every edge has a face, and a link names a piece of the body.
  static void expect_linked(const std::vector<CNTR*>& v) {
    std::vector<int> ids;
    for (const CNTR* r : v) ids.push_back(r->id);
    for (const CNTR* r : v)
      for (int k = 1; k <= r->ne; ++k) {
        // A side of 0 has no face, which makes the edge free there. A negative side is a link to
        // another piece, whose id stands in next_a or next_b.
        const CNTR_SIDES& s = r->sides[k];
        EXPECT_NE(s.face_a, 0) << r->id << ":" << k;
        EXPECT_NE(s.face_b, 0) << r->id << ":" << k;
        if (s.face_a < 0) {
          EXPECT_NE(std::find(ids.begin(), ids.end(), s.next_a), ids.end());
        }
        if (s.face_b < 0) {
          EXPECT_NE(std::find(ids.begin(), ids.end(), s.next_b), ids.end());
        }
      }
  }

  CNTR_SET set_{};
  // Collects the finished bodies over the whole test. TearDown destroys them, so a test that gets
  // an object by another way appends it here.
  ENT_LIST out_{};
  std::int16_t next_id_ = 1;

 private:
  // As a member it is constructed before SetUp runs, so the folder is in place before the set is
  // opened.
  cntr_test::SetFolder dir_{"assemble"};
  int descriptors_ = 0;
};

TEST_F(CntrAssembleTest, CubeFacesBecomeOneClosedOutwardBodyEitherWayTheyWereBuilt) {
  for (bool inward : {false, true}) {
    SCOPED_TRACE(inward ? "inward" : "outward");
    if (inward) {
      // The outward round ended the set, so the inward round needs a fresh one, with ids from 1
      // again for the next_id check below.
      ASSERT_TRUE(cntr_set_init(&set_));
      next_id_ = 1;
    }
    std::vector<Face> faces = box_faces({0, 0, 0});
    if (inward)
      for (Face& f : faces) f = reversed(f);
    add_faces(faces);
    // The body of the first round is still in the list, so the count is checked as a growth by
    // one.
    const std::int32_t before = out_.count;
    ASSERT_EQ(cntr_set_make_bodies(&set_, 1, 0.1, &out_, nullptr), 1);
    expect_set_ended();
    ASSERT_EQ(out_.count, before + 1);
    ENT_HEADER* body = out_.last;
    const auto* d = ent_data_as<BREP_DATA>(body);
    EXPECT_EQ(d->open, 0);
    // The six pieces have ids 1 to 6, so 7 is the next free one.
    EXPECT_EQ(d->next_id, 7);
    EXPECT_EQ(d->box[0].x, 0);
    EXPECT_EQ(d->box[1].z, 1);
    MAT4 id;
    mat4_identity(&id);
    // Compared byte by byte: the transform must be exactly the identity, without rounding.
    EXPECT_EQ(std::memcmp(&d->xform, &id, sizeof id), 0);
    std::vector<CNTR*> v = body_pieces(body);
    ASSERT_EQ(v.size(), 6u);
    // The sign matters as well: a shell left facing inward would give -1.
    EXPECT_NEAR(volume(v), 1.0, 1e-12);
    expect_linked(v);
    free_all(&v);
  }
}

TEST_F(CntrAssembleTest, TwoCubesApartGiveTwoBodies) {
  std::vector<Face> faces = box_faces({0, 0, 0});
  // The second cube has side 2 and faces inward while the first faces outward, so each shell has
  // to be oriented by itself. Its volume must come out as +8.
  for (const Face& f : box_faces({5, 0, 0}, 2)) faces.push_back(reversed(f));
  add_faces(faces);
  ASSERT_EQ(cntr_set_make_bodies(&set_, 1, 0.1, &out_, nullptr), 2);
  expect_set_ended();
  ASSERT_EQ(out_.count, 2);
  const double expected[] = {1, 8};
  int k = 0;
  for (ENT_HEADER* e = out_.first; e; e = e->links[0].next, ++k) {
    EXPECT_EQ(ent_data_as<BREP_DATA>(e)->open, 0);
    std::vector<CNTR*> v = body_pieces(e);
    EXPECT_EQ(v.size(), 6u);
    EXPECT_NEAR(volume(v), expected[k], 1e-12);
    free_all(&v);
  }
}

TEST_F(CntrAssembleTest, KnifeEdgeFoldLeavesBothEdgesFreeAndSharp) {
  // Both faces lie in z = 0 and share the edge from (0, 0, 0) to (1, 0, 0), but the second has
  // normal -z and lies folded back over the first. The two pieces still form one body, an open
  // one, since the shared edge is not linked.
  add_faces({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 0}, {0, 0.5, 0}, {1, 0.5, 0}}});
  ASSERT_EQ(cntr_set_make_bodies(&set_, 1, 0.1, &out_, nullptr), 1);
  ASSERT_EQ(out_.count, 1);
  EXPECT_EQ(ent_data_as<BREP_DATA>(out_.first)->open, 1);
  std::vector<CNTR*> v = body_pieces(out_.first);
  ASSERT_EQ(v.size(), 2u);
  for (const CNTR* r : v) {
    // Vertices 1 and 2 are the ends of the shared edge in both pieces, though in opposite order.
    const int k = cntr_find_edge(r, 1, 2);
    ASSERT_NE(k, 0);
    EXPECT_EQ(r->edges[k].flags, CNTR_EDGE_SHARP);
    EXPECT_TRUE(r->sides[k].face_a == 0 || r->sides[k].face_b == 0);
  }
  free_all(&v);
}

TEST_F(CntrAssembleTest, ClassifyingTurnsEdgesSmoothSharpAndFlatByTheirAngle) {
  // A strip along x: flat, coplanar, bent down by 10 degrees, then by 90 more.
  const double c = std::cos(GEO_PI / 18), s = std::sin(GEO_PI / 18);
  // One unit on from x = 2, tilted down by 10 degrees: about (2.985, 0, -0.174).
  const D_POINT b{2 + c, 0, -s};
  const D_POINT d{b.x - s, 0, b.z - c};  // 90 degrees further round
  add_faces({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
             {{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}},
             {{2, 0, 0}, b, {b.x, 1, b.z}, {2, 1, 0}},
             {b, d, {d.x, 1, d.z}, {b.x, 1, b.z}}});
  set_.classify = 1;
  // The angle limit is 30 degrees: the bend of 10 at x = 2 stays below it and is smooth, the one
  // of 90 at b.x is above it and sharp, and the coplanar joint at x = 1 is flat.
  ASSERT_EQ(cntr_set_make_bodies(&set_, 1, GEO_PI / 6, &out_, nullptr), 1);
  std::vector<CNTR*> v = body_pieces(out_.first);
  ASSERT_EQ(v.size(), 4u);
  // Finds an edge running across the strip at the given x, with both ends there and at one height.
  // A joint occurs in both neighbouring pieces and the first match is taken; 0xffff reports that
  // none was found.
  auto flags_at = [&](double x) {
    for (const CNTR* r : v)
      for (int k = 1; k <= r->ne; ++k) {
        const D_POINT& p = r->verts[r->edges[k].vstart];
        const D_POINT& q = r->verts[r->edges[k].vend];
        if (std::fabs(p.x - x) < 1e-9 && std::fabs(q.x - x) < 1e-9 && p.z == q.z) return r->edges[k].flags;
      }
    return std::uint16_t{0xffff};
  };
  EXPECT_EQ(flags_at(1), CNTR_EDGE_FLAT);
  EXPECT_EQ(flags_at(2), CNTR_EDGE_SMOOTH);
  EXPECT_EQ(flags_at(b.x), CNTR_EDGE_SHARP);
  free_all(&v);
}

TEST_F(CntrAssembleTest, ModeZeroHandsOverTheFirstShellAndModeTwoOnlyEndsTheSet) {
  std::vector<Face> faces = box_faces({0, 0, 0});
  for (const Face& f : box_faces({5, 0, 0})) faces.push_back(f);
  add_faces(faces);
  LST_HEAD raw{};
  // In mode 0 the result is the number of pieces, not of bodies: six for the first cube. They go
  // to raw, and out_ stays empty.
  ASSERT_EQ(cntr_set_make_bodies(&set_, 0, 0.1, &out_, &raw), 6);
  expect_set_ended();
  EXPECT_EQ(out_.count, 0);
  std::vector<CNTR*> v = pieces(raw, 6);
  EXPECT_NEAR(volume(v), 1.0, 1e-12);
  // The first cube was added with ids 1 to 6 and the second with 7 to 12, so this shows which
  // shell was handed over.
  for (const CNTR* r : v) EXPECT_LE(r->id, 6);
  expect_linked(v);
  free_all(&v);
  // The chunks handed over now belong to the test. They are wrapped in a stream because
  // bstream_free takes one.
  BSTREAM s{};
  s.chunks = raw;
  bstream_free(&s);

  ASSERT_TRUE(cntr_set_init(&set_));
  add_faces(box_faces({0, 0, 0}));
  EXPECT_EQ(cntr_set_make_bodies(&set_, 2, 0.1, &out_, nullptr), 0);
  expect_set_ended();
  EXPECT_EQ(out_.count, 0);
}

TEST_F(CntrAssembleTest, HalvesOfABoxWithinTheGapWeldIntoOneClosedBody) {
  // Two open halves of a 2 x 1 x 1 box facing each other across a slit of
  // 1e-4; the left half's bottom rim has a vertex at its middle, which the
  // right half's one long edge meets in a T.
  const double a = 1 + 1e-4;
  // Each half lacks the face towards the slit, at x = 1 on the left and x = a on the right, so
  // their rims are free edges. Vertex 9 sits only in the left half's bottom loop, between corners
  // 3 and 2.
  auto add_halves = [&] {
    CNTR* left = cntr_build::from_faces(
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {1, 0.5, 0}},
        {{1, 4, 3, 9, 2}, {5, 6, 7, 8}, {1, 2, 6, 5}, {4, 8, 7, 3}, {1, 5, 8, 4}});
    CNTR* right = cntr_build::from_faces(
        {{a, 0, 0}, {2, 0, 0}, {2, 1, 0}, {a, 1, 0}, {a, 0, 1}, {2, 0, 1}, {2, 1, 1}, {a, 1, 1}},
        {{1, 4, 3, 2}, {5, 6, 7, 8}, {1, 2, 6, 5}, {4, 8, 7, 3}, {2, 3, 7, 6}});
    left->id = 1;
    right->id = 2;
    EXPECT_TRUE(cntr_set_add(left, &set_));
    EXPECT_TRUE(cntr_set_add(right, &set_));
    cntr_free(&left);
    cntr_free(&right);
  };
  add_halves();
  // The gap of 1e-3 is wider than the slit of 1e-4, so the rims are joined.
  ASSERT_EQ(cntr_set_weld_bodies(&set_, 1, 0.1, &out_, nullptr, 1e-3), 1);
  expect_set_ended();
  ASSERT_EQ(out_.count, 1);
  EXPECT_EQ(ent_data_as<BREP_DATA>(out_.first)->open, 0);
  std::vector<CNTR*> v = body_pieces(out_.first);
  ASSERT_EQ(v.size(), 2u);
  expect_linked(v);
  // Closing the slit may shift a rim of area 1 by about 1e-4, so the volume is only checked to
  // 1e-3.
  EXPECT_NEAR(volume(v), 2.0, 1e-3);
  // The long edge was split at the T: the right half has a vertex there.
  bool split = false;
  // The right half was built with corners at y = 0 and y = 1 only, so a bottom vertex at y = 0.5
  // can only come from the split.
  for (int i = 1; i <= v[1]->nv; ++i) {
    const D_POINT& q = v[1]->verts[i];
    split = split || (std::fabs(q.y - 0.5) < 1e-3 && q.z == 0);
  }
  EXPECT_TRUE(split);
  free_all(&v);

  // A gap below the slit: two open bodies.
  ASSERT_TRUE(cntr_set_init(&set_));
  add_halves();
  ASSERT_EQ(cntr_set_weld_bodies(&set_, 1, 0.1, &out_, nullptr, 1e-5), 2);
  expect_set_ended();
  // Starts at the second entry, because the first is the closed body from the welding above.
  for (ENT_HEADER* e = out_.first->links[0].next; e; e = e->links[0].next) {
    EXPECT_EQ(ent_data_as<BREP_DATA>(e)->open, 1);
  }
}

int g_makes = 0;
// Fails on the second call only and otherwise makes a real body. The seam holds a plain function
// pointer, so the call count has to be global, and a test sets it to 0 before use.
int fail_second(const CNTR_SHELL* shell, ENT_LIST* list) { return ++g_makes == 2 ? 0 : omod_make_brep(shell, list); }

TEST_F(CntrAssembleTest, AFailureEndsTheSetAndLeavesNoEntryWithoutItsObject) {
  std::vector<Face> faces = box_faces({0, 0, 0});
  for (const Face& f : box_faces({5, 0, 0})) faces.push_back(f);
  add_faces(faces);
  g_makes = 0;
  solid_seams.cntr_body_maker = &fail_second;
  EXPECT_EQ(cntr_set_make_bodies(&set_, 1, 0.1, &out_, nullptr), 0);
  // Put back before the checks that can leave the test, since the seam is global and later tests
  // need the real maker.
  solid_seams.cntr_body_maker = &omod_make_brep;
  expect_set_ended();
  ASSERT_EQ(out_.count, 1);  // the body made before the failure stays
  std::int32_t live = 0;
  // Entries of the table can be null, so the live ones are counted rather than the table's length.
  // One live entry for one body means the failed body left none behind.
  for (std::int32_t i = 0; i < solid_state.brep_streams.count; ++i) live += brep_stream_at(i) != nullptr;
  EXPECT_EQ(live, 1);

  // No maker at all: nothing is made, nothing enters the table.
  ASSERT_TRUE(cntr_set_init(&set_));
  add_faces(box_faces({0, 0, 0}));
  solid_seams.cntr_body_maker = nullptr;
  EXPECT_EQ(cntr_set_make_bodies(&set_, 1, 0.1, &out_, nullptr), 0);
  solid_seams.cntr_body_maker = &omod_make_brep;
  expect_set_ended();
  EXPECT_EQ(out_.count, 1);

  // A break while the neighbours are listed, in every mode that assembles.
  for (int mode : {0, 1}) {
    ASSERT_TRUE(cntr_set_init(&set_));
    add_faces(box_faces({0, 0, 0}));
    // Asks for a break at the first query, so the assembly must give up, return 0 and still end
    // the set.
    geo_progress.user_break = [] { return 1; };
    LST_HEAD raw{};
    EXPECT_EQ(cntr_set_make_bodies(&set_, mode, 0.1, &out_, &raw), 0);
    geo_progress = GEO_PROGRESS{};
    expect_set_ended();
    // Mode 0 must not hand over a partly written stream; in mode 1 raw is simply left empty.
    EXPECT_EQ(raw.first, nullptr);
    EXPECT_EQ(out_.count, 1);
  }
}

TEST_F(CntrAssembleTest, BodiesOfASetBecomeOneObjectGroupedWhenSeveral) {
  // Two cubes: a Group owning both bodies.
  std::vector<Face> faces = box_faces({0, 0, 0});
  for (const Face& f : box_faces({5, 0, 0})) faces.push_back(f);
  add_faces(faces);
  ENT_HEADER* group = nullptr;
  ASSERT_EQ(obj_pick_and_group(&set_, &group), 2);
  expect_set_ended();
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->type, OT_GROUP);
  const ENT_LIST& members = ent_data_as<COMPOSITE_DATA>(group)->members;
  ASSERT_EQ(members.count, 2);
  for (ENT_HEADER* e = members.first; e; e = e->links[0].next) {
    EXPECT_EQ(e->type, OT_BREP);
    EXPECT_EQ(e->owner, group);
  }
  // Only the group goes into the list, as it owns both bodies; TearDown then destroys them through
  // it.
  lst_append(&out_, group);

  // One cube: the body itself.
  ASSERT_TRUE(cntr_set_init(&set_));
  add_faces(box_faces({0, 0, 0}));
  ENT_HEADER* body = nullptr;
  ASSERT_EQ(obj_pick_and_group(&set_, &body), 1);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->type, OT_BREP);
  // A single body is returned without a group around it, so it has no owner.
  EXPECT_EQ(body->owner, nullptr);
  lst_append(&out_, body);

  // No maker: nothing, and no object left behind.
  ASSERT_TRUE(cntr_set_init(&set_));
  add_faces(box_faces({0, 0, 0}));
  solid_seams.cntr_body_maker = nullptr;
  EXPECT_EQ(obj_pick_and_group(&set_, &body), 0);
  solid_seams.cntr_body_maker = &omod_make_brep;
  // The variable still held the cube from the previous step, so null here shows that a failed call
  // clears the result.
  EXPECT_EQ(body, nullptr);
  expect_set_ended();
}

}  // namespace
