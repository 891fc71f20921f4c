// Hole markers built from "FixHole" requests: the marker's bodies, axis and
// parameters, the requests read, and the selection reworked by mode.
#include "furniture/panels/hole_markers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "furniture/elements/elem_attr.h"
#include "furniture/tests/position_fixture.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_list.h"
#include "macro/scratch/scratch.h"
#include "macro/tests/macro_scene_env.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_table.h"
#include "scene/undo/undo.h"

namespace {

using furn_test::PositionTest;

// Every test sets up the same way: a line carries a "FixHole" text, the code under test turns that
// text into a marker group of hole bodies plus one axis line, and the helpers read the marker
// back. Carriers and markers belong to the test until they are put in a group or in the scene
// list; until then the test destroys them itself with a null list.
class HoleMarkersTest : public PositionTest {
 protected:
  void SetUp() override {
    PositionTest::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so the failure has to
    // be checked here before the attribute is defined.
    if (HasFatalFailure()) return;
    // The request is the user's attribute, not the module's.
    ASSERT_GT(blk_create("FixHole", "", ATTR_TEXT, 30, 80, 0, nullptr), 0);
  }
  void TearDown() override {
    // Parameter sets loaded through scratch_load_object_attr are released here, before the base
    // fixture is taken down.
    scratch_free_all();
    PositionTest::TearDown();
  }
  // A line carrying the request.
  static ENT_HEADER* carrier(D_POINT a, D_POINT b, const char* request) {
    ENT_HEADER* line = diagonal(a, b);
    EXPECT_TRUE(elem_attr_set_text(line, "FixHole", request));
    return line;
  }
  // A furniture group in the scene holding the carrier.
  static ENT_HEADER* cabinet(ENT_HEADER* line) {
    ENT_HEADER* g = group();
    member(g, line);
    EXPECT_TRUE(elem_attr_set_text(g, "FurnType", "020000"));
    lst_append_in_slot(0, &scene_state.scene_objects, g);
    return g;
  }
  // Only direct members are listed; what lies inside a nested group is not. The pointers are a
  // snapshot, to be taken again after a run that replaces the group.
  static std::vector<ENT_HEADER*> members(ENT_HEADER* g) {
    std::vector<ENT_HEADER*> out;
    for (ENT_HEADER* m = omod_member_list(g)->first; m; m = m->links[0].next) out.push_back(m);
    return out;
  }
  // The result of the read is not checked: v starts at -1, a value no test expects, so an
  // attribute that leaves it untouched fails the comparison.
  static double number(const ENT_HEADER* e, const char* name) {
    double v = -1;
    elem_attr_get_number(e, name, &v);
    return v;
  }
  // The members of the marker that are bodies, and its line.
  static std::vector<ENT_HEADER*> bodies(ENT_HEADER* marker) {
    std::vector<ENT_HEADER*> out;
    for (ENT_HEADER* m : members(marker))
      if (m->type != OT_LINE) out.push_back(m);
    return out;
  }
  // The pointer leads into the marker's own line, so it must not be used once the marker is
  // destroyed.
  static const LINE_DATA* axis(ENT_HEADER* marker) {
    for (ENT_HEADER* m : members(marker))
      if (m->type == OT_LINE) return ent_data_as<LINE_DATA>(m);
    return nullptr;
  }
  // Measured across x, so it gives a radius only while the hole's axis is perpendicular to x.
  // Rounding to three decimals lets the tests compare with EXPECT_EQ.
  static double half_width(ENT_HEADER* body) {
    D_POINT lo{}, hi{};
    if (!obj_extents(body, &lo, &hi)) return -1;
    return std::round((hi.x - lo.x) / 2 * 1000) / 1000;
  }
  static void expect_point(const D_POINT& p, D_POINT want) {
    EXPECT_NEAR(p.x, want.x, 1e-9);
    EXPECT_NEAR(p.y, want.y, 1e-9);
    EXPECT_NEAR(p.z, want.z, 1e-9);
  }
  // The hole bodies carry "HoleType" too, but they sit inside the marker and are therefore not
  // counted.
  static std::vector<ENT_HEADER*> markers_in(ENT_HEADER* g) {
    std::vector<ENT_HEADER*> out;
    for (ENT_HEADER* m : members(g))
      if (elem_attr_present(m, "HoleType")) out.push_back(m);
    return out;
  }
};

TEST_F(HoleMarkersTest, FiveWholeNumbersOrNothing) {
  struct Case {
    const char* request;
    int read;
    int values[5];
  };
  // A space after a comma is accepted; four numbers, six numbers and an empty text are each
  // refused.
  const Case cases[] = {
      {"8,6,4,3,1", 1, {8, 6, 4, 3, 1}},
      {"10, 5,0,0,3", 1, {10, 5, 0, 0, 3}},
      {"8,6,4,3", 0, {}},
      {"8,6,4,3,1,2", 0, {}},
      {"", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    ENT_HEADER* line = carrier({0, 0, 0}, {0, 0, 1}, c.request);
    int values[5] = {};
    ASSERT_EQ(ReadFixHole(line, values), c.read);
    for (int i = 0; c.read && i < 5; ++i) EXPECT_EQ(values[i], c.values[i]);
    obj_destroy(line, nullptr);
  }
}

TEST_F(HoleMarkersTest, MarkerBodiesAxisAndParametersAlongTheCarrier) {
  ENT_HEADER* up = carrier({0, 0, 0}, {0, 0, 100}, "8,6,4,3,1");
  int values[5];
  ASSERT_TRUE(ReadFixHole(up, values));
  ENT_HEADER* marker = MakeHoleMarker(values, up, HOLE_MARKER_HOLES);
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(number(marker, "HoleType"), 1);
  EXPECT_EQ(number(marker, "AutoPlace"), 1);
  EXPECT_EQ(number(marker, "ObjType"), 0);
  const std::vector<ENT_HEADER*> holes = bodies(marker);
  ASSERT_EQ(holes.size(), 2u);
  // The request reads as depth 8 and diameter 6, then depth 4 and diameter 3, then the type 1; the
  // half widths are 6 / 2 = 3 and 3 / 2 = 1.5.
  EXPECT_EQ(half_width(holes[0]), 3);
  EXPECT_EQ(half_width(holes[1]), 1.5);
  EXPECT_EQ(number(holes[0], "HoleType"), 2);
  EXPECT_EQ(number(holes[1], "HoleType"), 3);
  const LINE_DATA* a = axis(marker);
  ASSERT_NE(a, nullptr);
  // The first hole runs 8 forward from the carrier's start and the second 4 backward, so the axis
  // spans z from -4 to 8. The carrier's length of 100 gives only the direction.
  expect_point(a->start, {0, 0, -4});
  expect_point(a->end, {0, 0, 8});
  // The second hole's set: h2, d2 and the type in group "800600".
  const std::int32_t set = scratch_load_object_attr("ProtoParams", holes[1]);
  ASSERT_NE(set, 0);
  int type = -1;
  double v = 0;
  std::string text, reference;
  ASSERT_TRUE(scratch_read_variable(set, "800600", "d2", &type, &v, &text, &reference));
  EXPECT_EQ(v, 3);
  ASSERT_TRUE(scratch_read_variable(set, "800600", "TypeS", &type, &v, &text, &reference));
  EXPECT_EQ(v, 1);
  obj_destroy(marker, nullptr);

  // A carrier along +y from (10, 0, 0): the axis turns with it; the variant
  // of the whole scene takes the diameter as the radius.
  ENT_HEADER* side = carrier({10, 0, 0}, {10, 50, 0}, "10,5,0,0,3");
  ASSERT_TRUE(ReadFixHole(side, values));
  marker = MakeHoleMarker(values, side, HOLE_MARKER_ALL);
  ASSERT_NE(marker, nullptr);
  // The second pair is 0,0, so it yields no body and the axis starts at the carrier's own start.
  EXPECT_EQ(bodies(marker).size(), 1u);
  EXPECT_FALSE(elem_attr_present(marker, "ObjType"));
  a = axis(marker);
  ASSERT_NE(a, nullptr);
  expect_point(a->start, {10, 0, 0});
  expect_point(a->end, {10, 10, 0});
  obj_destroy(marker, nullptr);

  // Each pair has a zero, depth 0 in the first and diameter 0 in the second. The text still reads
  // as five numbers, but no marker is made.
  ENT_HEADER* none = carrier({0, 0, 0}, {0, 0, 1}, "0,6,4,0,1");
  ASSERT_TRUE(ReadFixHole(none, values));
  EXPECT_EQ(MakeHoleMarker(values, none, HOLE_MARKER_HOLES), nullptr);
  for (ENT_HEADER* e : {up, side, none}) obj_destroy(e, nullptr);
}

TEST_F(HoleMarkersTest, RebuildAddsToTheOwnerAndTheRemovalModesTakeBack) {
  ENT_HEADER* g = cabinet(carrier({0, 0, 0}, {0, 0, 100}, "8,6,4,3,1"));
  macro_test::select_object(g);
  ASSERT_EQ(HolesRun(0), 3);
  ENT_HEADER* copy = scene_state.scene_objects.first;
  ASSERT_NE(copy, g);  // replaced by its reworked copy, which stays selected
  EXPECT_EQ(scene_state.scene_selection.first, copy);
  // The carrier and its new marker.
  ASSERT_EQ(members(copy).size(), 2u);
  ASSERT_EQ(markers_in(copy).size(), 1u);

  // Run again: the automatic marker is made anew, not doubled; one kept by
  // the user ("AutoPlace" 0) stays through a rebuild and an automatic removal.
  ASSERT_EQ(HolesRun(0), 3);
  copy = scene_state.scene_objects.first;
  ASSERT_EQ(markers_in(copy).size(), 1u);
  ASSERT_TRUE(elem_attr_set_number(markers_in(copy)[0], "AutoPlace", 0));
  struct Step {
    int mode;
    std::size_t markers;
  };
  // Mode 2 removes only automatic markers, mode 0 rebuilds them and mode 1 removes all. From the
  // one kept marker the counts go 1, then 2 with a fresh automatic one beside it, then 1, then 0.
  for (Step s : {Step{2, 1}, Step{0, 2}, Step{2, 1}, Step{1, 0}}) {
    SCOPED_TRACE(s.mode);
    ASSERT_EQ(HolesRun(s.mode), 3);
    copy = scene_state.scene_objects.first;
    EXPECT_EQ(markers_in(copy).size(), s.markers);
  }
  // Only the carrier is left.
  EXPECT_EQ(members(copy).size(), 1u);
}

TEST_F(HoleMarkersTest, AMarkerPickedByItselfGoesWhole) {
  ENT_HEADER* line = carrier({0, 0, 0}, {0, 0, 100}, "8,6,4,3,1");
  int values[5];
  ASSERT_TRUE(ReadFixHole(line, values));
  ENT_HEADER* marker = MakeHoleMarker(values, line, HOLE_MARKER_HOLES);
  // The marker does not need its carrier once built, so the removal below works on the marker
  // alone.
  obj_destroy(line, nullptr);
  ASSERT_NE(marker, nullptr);
  lst_append_in_slot(0, &scene_state.scene_objects, marker);
  macro_test::select_object(marker);
  ASSERT_EQ(HolesRun(1), 3);
  EXPECT_EQ(scene_state.scene_objects.first, nullptr);
  EXPECT_EQ(scene_state.scene_selection.first, nullptr);
}

TEST_F(HoleMarkersTest, TheWholeSceneGetsTopLevelMarkers) {
  ENT_HEADER* g = cabinet(carrier({0, 0, 0}, {0, 0, 100}, "8,6,4,3,1"));
  ASSERT_EQ(BuildAllHoleMarkers(), 3);
  ASSERT_EQ(scene_state.scene_objects.first, g);
  ENT_HEADER* marker = g->links[0].next;
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(number(marker, "HoleType"), 1);
  // The diameter 6 is taken as the radius here, where HOLE_MARKER_HOLES would give 3.
  EXPECT_EQ(half_width(bodies(marker)[0]), 6);
  EXPECT_EQ(members(g).size(), 1u);  // the cabinet itself is left alone
}

}  // namespace
