/*
 * Checks how a body is searched for faces that cross and how it is repaired on request. Bodies are
 * made from plain boxes and spheres, cut into pieces of a chosen number of faces, and passed to
 * body_check. Replaced hooks count the overlaps shown and the questions asked and supply the
 * reply, so no user is needed. Return value, clean flag and output body are judged separately,
 * since a check can succeed on a body that is not clean.
 */
#include "geom/model/body_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/msg/txt.h"
#include "geom/kernel/geo_progress.h"
#include "geom/model/o_list.h"
#include "geom/model/o_walk.h"
#include "geom/solid/cntr_assemble.h"
#include "geom/tests/model/facet_body.h"
#include "geom/tests/model/model_fixture.h"
#include "geom/tests/solid/set_folder.h"

namespace {

using facet_body::Faces;

// Appends an axis-parallel box with corners of its own. Boxes never share points, even where they
// touch, so two of them stay separate shells until a repair joins them.
void add_box(Faces* f, D_POINT lo, D_POINT hi) {
  const int base = static_cast<int>(f->points.size());
  for (int i = 0; i < 8; ++i)
    f->points.push_back({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
  // The corners run anticlockwise seen from outside, which makes the volume of a box positive.
  const int loops[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& l : loops) f->loops.push_back({base + l[0], base + l[1], base + l[2], base + l[3]});
}

// Shared with the hooks, which are lambdas without captures and can reach only globals. SetUp
// clears the three counters for each test.
int g_answer = 0;
int g_asked = 0;
int g_overlaps = 0;

int collect_volume(ENT_HEADER*, OMOD_WALK* walk) {
  if (walk->type == OT_BREP) cntr_volume6(omod_walk_piece_record(), reinterpret_cast<double*>(walk->user[0]));
  return 1;
}

// Each piece adds six times its volume share to v6 through the address in user[0], so the division
// by 6 waits until the walk is over.
double volume(ENT_HEADER* e) {
  double v6 = 0;
  OMOD_WALK w;
  omod_walk_init(&w);
  w.element = &collect_volume;
  w.user[0] = reinterpret_cast<std::intptr_t>(&v6);
  EXPECT_EQ(omod_walk_object(e, &w), 1);
  return v6 / 6;
}

class BodyCheckTest : public model_test::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    saved_ = body_check_seams;
    // Replaces two of the hooks; the others keep the values they had.
    body_check_seams.ask_repair = [] {
      ++g_asked;
      return g_answer;
    };
    body_check_seams.show_overlap = [](const D_POINT*, const D_POINT*) { ++g_overlaps; };
    g_answer = g_asked = g_overlaps = 0;
  }
  void TearDown() override {
    // Bodies are freed here and not in the tests, so one that stops early at a failed ASSERT still
    // releases them.
    for (ENT_HEADER* e : made_) obj_destroy(e, nullptr);
    body_check_seams = saved_;
    // The check must have marked itself idle again on each way out, including refusal and break.
    EXPECT_EQ(body_check_state.idle, 1);
    EXPECT_EQ(folder_.set_files(), 0);
    ModelTest::TearDown();
  }
  // True if a message line contains the numbered text. A part of the line is enough, because the
  // line may hold more than the text.
  bool shown(int text) {
    const std::string t = txt_load(text);
    for (const auto& l : lines())
      if (l.find(t) != std::string::npos) return true;
    return false;
  }
  // Registers a body for TearDown and hands it back. Null passes through, so the result of a check
  // that made no body can be given directly.
  ENT_HEADER* keep(ENT_HEADER* e) {
    if (e) made_.push_back(e);
    return e;
  }
  // The faces as one closed body, per_piece faces a piece (pieces not linked).
  ENT_HEADER* body(const Faces& f, std::size_t per_piece) {
    return keep(facet_body::body(f, model_test::identity(), per_piece, -32767));
  }
  // The faces as a body whose pieces are linked across their borders.
  ENT_HEADER* linked(const Faces& f, std::size_t per_piece) {
    ENT_HEADER* e = facet_body::linked_body(f, per_piece);
    EXPECT_NE(e, nullptr);
    return keep(e);
  }
  BODY_CHECK_SEAMS saved_{};
  cntr_test::SetFolder folder_{"body_check"};
  std::vector<ENT_HEADER*> made_;
};

TEST_F(BodyCheckTest, CleanBodiesAskNothing) {
  Faces box;
  add_box(&box, {0, 0, 0}, {2, 2, 2});
  const Faces sphere = facet_body::sphere(5, 16, 10);
  // One piece (every pair within it skipped as the same, lower or adjacent
  // face), pieces linked across borders, and pieces side by side unlinked.
  for (ENT_HEADER* b : {body(box, 6), linked(box, 2), linked(sphere, 50), body(sphere, 37)}) {
    ASSERT_NE(b, nullptr);
    ENT_HEADER* out = nullptr;
    // Starts at the opposite of the expected answer, so a flag that is never written fails the
    // test.
    int clean = 0;
    EXPECT_EQ(body_check(b, &out, &clean), 1);
    EXPECT_EQ(clean, 1);
    EXPECT_EQ(out, nullptr);
  }
  EXPECT_EQ(g_asked, 0);
  EXPECT_EQ(g_overlaps, 0);
}

TEST_F(BodyCheckTest, AnOpenBodyIsRefusedBeforeAnyWork) {
  Faces box;
  add_box(&box, {0, 0, 0}, {2, 2, 2});
  ENT_HEADER* b = body(box, 6);
  ent_data_as<BREP_DATA>(b)->open = 1;
  ENT_HEADER* out = nullptr;
  int clean = 0;
  EXPECT_EQ(body_check(b, &out, &clean), 0);
  EXPECT_TRUE(shown(13510));
  // The flag says clean although the check was refused, so a caller has to look at the return
  // value first.
  EXPECT_EQ(clean, 1);
  EXPECT_EQ(g_asked, 0);
}

TEST_F(BodyCheckTest, CrossingFacesAreFoundOnceAndNoLeavesTheBody) {
  // A bar through one side of a box, each its own piece: its four sides
  // cross that side once each, the pair of pieces tested once.
  Faces f;
  add_box(&f, {0, 0, 0}, {2, 2, 2});
  add_box(&f, {1, 0.5, 0.5}, {3, 1.5, 1.5});
  ENT_HEADER* b = body(f, 6);
  ENT_HEADER* out = nullptr;
  int clean = 1;
  EXPECT_EQ(body_check(b, &out, &clean), 1);
  EXPECT_EQ(clean, 0);
  // One question covers the whole body, however many overlaps were shown.
  EXPECT_EQ(g_asked, 1);
  EXPECT_EQ(g_overlaps, 4);
  EXPECT_EQ(out, nullptr);
  // Within one piece the same crossings are found as well.
  g_overlaps = 0;
  EXPECT_EQ(body_check(body(f, 12), &out, &clean), 1);
  EXPECT_EQ(g_overlaps, 4);
  EXPECT_EQ(clean, 0);
}

TEST_F(BodyCheckTest, TheRepairGivesTheUnionClosedAndClean) {
  struct Case {
    const char* name;
    D_POINT lo, hi;
    // The two volumes less the shared part. The bar gives 8 + 2 - 1 = 9, the half overlap 8 + 8 -
    // 4 = 12 and the corner case 8 + 8 - 1 = 15.
    double union_volume;
  };
  const Case cases[] = {
      {"a bar through a side", {1, 0.5, 0.5}, {3, 1.5, 1.5}, 9},
      {"half overlapping, faces in common planes", {1, 0, 0}, {3, 2, 2}, 12},
      {"in a corner, two faces in common planes", {1, 0, 0}, {3, 1, 1}, 9},
      {"a corner through a corner", {1, 1, 1}, {3, 3, 3}, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Faces f;
    add_box(&f, {0, 0, 0}, {2, 2, 2});
    add_box(&f, c.lo, c.hi);
    g_answer = 1;
    ENT_HEADER* out = nullptr;
    int clean = 1;
    ASSERT_EQ(body_check(body(f, 6), &out, &clean), 1);
    // Registered before the assertions below, so the new body is freed even if one of them ends
    // the test.
    keep(out);
    EXPECT_EQ(clean, 0);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->type, OT_BREP);
    EXPECT_EQ(ent_data_as<BREP_DATA>(out)->open, 0);
    EXPECT_NEAR(volume(out), c.union_volume, 1e-9);
    g_answer = 0;
    ENT_HEADER* again = nullptr;
    EXPECT_EQ(body_check(out, &again, &clean), 1);
    EXPECT_EQ(clean, 1);
  }
}

TEST_F(BodyCheckTest, ABreakWhileReadingFailsTheCheck) {
  Faces box;
  add_box(&box, {0, 0, 0}, {2, 2, 2});
  // Asks for a break at each poll, so the check stops at the first one.
  geo_progress.user_break = [] { return 1; };
  ENT_HEADER* out = nullptr;
  int clean = 0;
  EXPECT_EQ(body_check(body(box, 6), &out, &clean), 0);
  // The hook is global and the fixture does not restore it, so it is cleared before anything else
  // runs.
  geo_progress.user_break = nullptr;
  // Two texts are expected, one from the break and one from the check that failed because of it.
  EXPECT_TRUE(shown(13003));
  EXPECT_TRUE(shown(13509));
}

}  // namespace
