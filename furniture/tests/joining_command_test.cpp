// Joining two long elements: the joint options by kind and the one kept
// between runs, the pick's root finder, the joints on the descriptions
// (panels end to end within the demo sheet's stock length, profiles and
// balustrades at a corner) and the replacement of both objects in one step.
#include "furniture/panels/joining_command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "core/tests/capture.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "furniture/attrs/attr_defs.h"
#include "furniture/elements/balustrade.h"
#include "furniture/elements/panel_element.h"
#include "furniture/panels/elem_attrs.h"
#include "furniture/room/placement/furn_getters.h"
#include "furniture/tests/demo_catalogue_fixture.h"
#include "furniture/tests/elem_desc_fixture.h"
#include "furniture/tests/furn_macro_fixture.h"
#include "furniture/tests/module_vocabulary.h"
#include "furniture/elements/elem_attr.h"
#include "geom/model/o_group.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "input/drawq.h"
#include "input/rubber.h"
#include "input/select/sel_req.h"
#include "macro/cmdloop.h"
#include "macro/obj_refs.h"
#include "macro/value.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"

namespace joining_command_test {

using furn_test::demo_oid;
constexpr double kPi = std::numbers::pi;
const OID kSheet = demo_oid("{A0000000-0000-0000-0000-000000000001}");  // its stock length 2070
const OID kWorktop600 = demo_oid("{E0000000-0000-0000-0000-000000000001}");

MAT4 placed(double x, double y, double angle = 0, double z = 0) {
  MAT4 m;
  mat4_identity(&m);
  const double c = std::cos(angle), s = std::sin(angle);
  m.m[0] = c, m.m[1] = -s, m.m[4] = s, m.m[5] = c;
  m.m[3] = x, m.m[7] = y, m.m[11] = z;
  return m;
}

ElemDesc worktop(double length) {
  ElemDesc d;
  d.kind = ELEM_PANEL;
  d.element = obj_id_of(kWorktop600);
  d.panel.material = obj_id_of(kSheet);
  d.panel.sizes[0] = length, d.panel.sizes[1] = 600;
  PanelDescInit(&d.panel_part);
  return d;
}

ElemDesc profile(double length, int sub_kind = 3) {
  ElemDesc d;
  d.kind = ELEM_PROFILE;
  d.sub_kind = sub_kind;
  d.profile.length = length;
  return d;
}

ElemDesc rail(double length, int run_form = 0) {
  ElemDesc d;
  d.kind = ELEM_BALUSTRADE;
  d.rail.dims[RAIL_WIDTH] = 40;
  d.rail.dims[RAIL_LENGTH] = length;
  d.rail.run_form = run_form;
  return d;
}

class JoinOptionsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    join_state_reset();
    keyword_set_checked_list(0, JOIN_OPTION_SIMPLE, JOIN_OPTION_RADIUS, JOIN_OPTION_FILLET, IDLIST_END);
  }
  static bool enabled(std::int32_t id) { return idlist_contains(join_state.options, id) != 0; }
};

TEST_F(JoinOptionsTest, MarksByKindAndTheOptionKeptBetweenRuns) {
  // Nothing kept: the work options' default (without records, mitred panels
  // and butted kind 5). Kind 5 never offers 28647; kinds without a choice
  // offer none.
  struct Case {
    int kind;
    std::int32_t checked;
    bool simple, radius, fillet;
  } const fresh[] = {
      {0, JOIN_OPTION_FILLET, true, true, true},
      {1, JOIN_OPTION_FILLET, true, true, true},
      {5, JOIN_OPTION_SIMPLE, true, false, true},
      {3, 0, false, false, false},
      {-1, 0, false, false, false},
  };
  for (const Case& c : fresh) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(JoinOptionMarks(c.kind), c.checked);
    EXPECT_EQ(enabled(JOIN_OPTION_SIMPLE), c.simple);
    EXPECT_EQ(enabled(JOIN_OPTION_RADIUS), c.radius);
    EXPECT_EQ(enabled(JOIN_OPTION_FILLET), c.fillet);
  }
  // Kinds 0 and 1 keep one choice, kind 5 its own, the rest none; a later
  // run (marks made anew) finds them.
  JoinRememberOption(1, JOIN_OPTION_RADIUS);
  JoinRememberOption(5, JOIN_OPTION_SIMPLE);
  JoinRememberOption(3, JOIN_OPTION_SIMPLE);
  EXPECT_EQ(JoinOptionMarks(0), JOIN_OPTION_RADIUS);
  EXPECT_EQ(JoinOptionMarks(5), JOIN_OPTION_SIMPLE);
  EXPECT_EQ(JoinOptionMarks(3), 0);
  // Kind 5 turns a kept 28647 into the butt; the done option stays offered.
  JoinRememberOption(5, JOIN_OPTION_RADIUS);
  EXPECT_EQ(JoinOptionMarks(5), JOIN_OPTION_SIMPLE);
  EXPECT_TRUE(enabled(17002));
}

class JoinPickTest : public furn_test::ElemTest {
 protected:
  void TearDown() override {
    join_state_reset();
    ElemTest::TearDown();
  }
  ENT_HEADER* element(double obj_type, double kind) {
    ENT_HEADER* g = keep(composite(OT_GROUP));
    set_number(g, FA_ObjType, obj_type);
    set_number(g, FA_LongsType, kind);
    return g;
  }
};

TEST_F(JoinPickTest, TheRootFinderTakesUnmarkedElementsOfTheKind) {
  ENT_HEADER* worktop = element(1, 0);
  ENT_HEADER* member = add(worktop, composite(OT_GROUP));
  ENT_HEADER* cabinet = element(0, 0);
  ENT_HEADER* socle = element(1, 5);
  EXPECT_EQ(JoinPickFilter(member), worktop);  // its top-level owner
  EXPECT_EQ(JoinPickFilter(cabinet), nullptr);
  EXPECT_EQ(JoinPickFilter(socle), socle);
  EXPECT_EQ(JoinPickFilter(nullptr), nullptr);
  // After the first pick: only its kind, and never the first again.
  join_state.kind_filter = 0;
  EXPECT_EQ(JoinPickFilter(socle), nullptr);
  EXPECT_EQ(JoinPickFilter(member), worktop);
  worktop->flags2 |= ENT2_MARKER;
  EXPECT_EQ(JoinPickFilter(member), nullptr);
  EXPECT_EQ(JoinPickFilter(worktop), nullptr);
}

TEST(JoinElemDescs, ProfilesAtACorner) {
  // Sections unknown to the catalogue: nothing grows at the corner, so a
  // second element of 10 or less stays so and is not built again.
  struct Case {
    double second_length;
    int kept;
  } const cases[] = {{10, 0}, {10.5, 1}, {800, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.second_length);
    ElemDesc a = profile(1000), b = profile(c.second_length);
    const MAT4 pa = placed(0, 0), pb = placed(1000, 0, kPi / 2);
    JOIN_RESULT out;
    ASSERT_EQ(JoinElemDescs(JOIN_OPTION_FILLET, &a, &b, &pa, &pb, &out), 1);
    EXPECT_EQ(out.second_kept, c.kept);
    EXPECT_EQ(a.profile.finish.mitre, 1);
  }
  // A kind-5 first element is butted with 28646, mitred with 28648.
  for (std::int32_t option : {JOIN_OPTION_SIMPLE, JOIN_OPTION_FILLET}) {
    ElemDesc a = profile(1000, 5), b = profile(800, 5);
    const MAT4 pa = placed(0, 0), pb = placed(1000, 0, -kPi / 2);
    JOIN_RESULT out;
    ASSERT_EQ(JoinElemDescs(option, &a, &b, &pa, &pb, &out), 1);
    const int mitred = option == JOIN_OPTION_FILLET;
    EXPECT_EQ(a.profile.finish.mitre, mitred);
    EXPECT_EQ(b.profile.start.mitre, mitred);
  }
  // Elements of two kinds are not joined.
  ElemDesc a = profile(1000), b = rail(800);
  const MAT4 pa = placed(0, 0), pb = placed(1000, 0, kPi / 2);
  JOIN_RESULT out;
  EXPECT_EQ(JoinElemDescs(0, &a, &b, &pa, &pb, &out), 0);
}

TEST(JoinElemDescs, BalustradesGrowOnTheOuterSideOnly) {
  // A along x, B from A's end turning left or right; the rail width 40 is
  // the only size and only the outer side of the corner reaches beyond.
  struct Case {
    double turn, grow;
  } const cases[] = {{kPi / 2, 40}, {-kPi / 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.turn);
    ElemDesc a = rail(1000), b = rail(800);
    const MAT4 pa = placed(0, 0), pb = placed(1000, 0, c.turn);
    JOIN_RESULT out;
    ASSERT_EQ(JoinElemDescs(0, &a, &b, &pa, &pb, &out), 1);
    EXPECT_NEAR(a.rail.dims[RAIL_LENGTH], 1000 + c.grow, 1e-9);
    EXPECT_NEAR(b.rail.dims[RAIL_LENGTH], 800 + c.grow, 1e-9);
    EXPECT_EQ(a.rail.finish.mitre, 1);
    EXPECT_EQ(b.rail.start.mitre, 1);
    // B's origin moves back along its own x by what it grew.
    EXPECT_NEAR(out.second_place.m[7], -c.grow * std::sin(c.turn), 1e-9);
  }
  // A bent run is not joined.
  ElemDesc a = rail(1000), b = rail(800, 1);
  const MAT4 pa = placed(0, 0), pb = placed(1000, 0, kPi / 2);
  JOIN_RESULT out;
  EXPECT_EQ(JoinElemDescs(0, &a, &b, &pa, &pb, &out), 0);
}

class JoinCatalogueTest : public furn_test::DemoCatalogueOver<furn_test::ElemTest> {
 protected:
  void SetUp() override {
    DemoCatalogueOver::SetUp();
    if (HasFatalFailure()) return;
    panel_element_install();
    undo_start_journal();
  }
  void TearDown() override {
    obj_destroy_list(&scene_state.scene_objects);
    undo_free_history();
    DemoCatalogueOver::TearDown();
  }
  static ENT_HEADER* placed_worktop(double length, double x, std::uint8_t far_mark = 0) {
    ElemDesc d = worktop(length);
    d.panel.sides[1].attach.extra[0] = far_mark;
    ENT_HEADER* g = ElemDescToObject(&d);
    if (g) {
      SetElementAttributes(g, &d);
      const MAT4 m = placed(x, 0);
      obj_transform_tree(g, &m);
      lst_append(&scene_state.scene_objects, g);
    }
    ElemDescFree(&d);
    return g;
  }
  static ElemDesc desc_of(ENT_HEADER* object) {
    ElemDesc d;
    EXPECT_EQ(ElemDescFromObject(object, &d, 0), 1);
    return d;
  }
};

TEST_F(JoinCatalogueTest, PanelsEndToEnd) {
  // The sheet's stock length is 2070: within it the second is taken over
  // (its far side record with it), beyond it the first only reaches it.
  struct Case {
    double first, second_at, second;
    double length, origin;
    int kept;
    bool far_side_taken;
  } const cases[] = {
      {800, 1000, 900, 1900, 0, 0, true},       // after the first, a gap
      {1500, 1700, 1500, 1700, 0, 1, false},    // too long together: it grows to the start
      {800, -1000, 900, 1800, -1000, 0, false}, // before the first
      {1500, -1700, 1000, 2070, -570, 1, false},// before it, too long: back to its end, cut to 2070
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.second_at);
    ElemDesc a = worktop(c.first), b = worktop(c.second);
    b.panel.sides[1].attach.extra[0] = 7;
    b.panel.sides[3].attach.extra[0] = 9;
    const MAT4 pa = placed(0, 0), pb = placed(c.second_at, 0);
    JOIN_RESULT out;
    ASSERT_EQ(JoinElemDescs(JOIN_OPTION_FILLET, &a, &b, &pa, &pb, &out), 1);
    EXPECT_NEAR(a.panel.sizes[0], c.length, 1e-9);
    EXPECT_EQ(out.second_kept, c.kept);
    EXPECT_NEAR(out.first_place.m[3], c.origin, 1e-9);
    EXPECT_EQ(a.panel.sides[1].attach.extra[0], c.far_side_taken ? 7 : 0);
    EXPECT_EQ(a.panel.sides[3].attach.extra[0], !c.kept && c.second_at < 0 ? 9 : 0);
    ElemDescFree(&a);
    ElemDescFree(&b);
  }
}

TEST_F(JoinCatalogueTest, WorktopsAtASquareCorner) {
  // The first runs from (1500, 0) towards -x, 600 deep towards -y; the second
  // comes down along -y to the first's front edge. The first runs through
  // the corner: it grows 600 at its start, whose origin moves back along its
  // own x; the second, ending at the first's edge, reaches R1 (20 without
  // work options) and 1 more into it for the euro cut-out.
  ElemDesc a = worktop(1000), b = worktop(1000);
  const MAT4 pa = placed(1500, 0, kPi), pb = placed(1500, 1000, -kPi / 2);
  JOIN_RESULT out;
  ASSERT_EQ(JoinElemDescs(JOIN_OPTION_FILLET, &a, &b, &pa, &pb, &out), 1);
  EXPECT_NEAR(a.panel.sizes[0], 1600, 1e-9);
  EXPECT_NEAR(out.first_place.m[3], 2100, 1e-9);
  EXPECT_NEAR(b.panel.sizes[0], 1021, 1e-9);
  EXPECT_NEAR(out.second_place.m[7], 1000, 1e-9);
  EXPECT_EQ(out.second_kept, 1);
  ElemDescFree(&a);
  ElemDescFree(&b);
}

TEST_F(JoinCatalogueTest, ABentProfileMovesByItsBentJoin) {
  // A runs 500 across and 300 down from the origin, B comes down the y axis
  // and stops short of it: A grows back by 5 at its start, so its origin
  // moves 5 back along its x; B keeps its place and grows to its end.
  const OID arch = demo_oid("{A0000000-0000-0000-0000-000000000010}");
  ElemDesc a = profile(0), b = profile(900);
  a.kind = ELEM_BENT_PROFILE;
  a.profile.profile = b.profile.profile = obj_id_of(arch);
  a.profile.arc[0] = 500, a.profile.arc[1] = 300, a.profile.arc[2] = 50;
  const MAT4 ap = placed(0, 0), bp = placed(0, 1000, -kPi / 2);
  JOIN_RESULT out;
  ASSERT_EQ(JoinElemDescs(JOIN_OPTION_FILLET, &a, &b, &ap, &bp, &out), 1);
  EXPECT_NEAR(out.first_place.m[3], -5, 1e-9);
  EXPECT_NEAR(out.first_place.m[7], 0, 1e-9);
  EXPECT_NEAR(out.second_place.m[3], 0, 1e-9);
  EXPECT_NEAR(out.second_place.m[7], 1000, 1e-9);
  EXPECT_NEAR(b.profile.length, 1005, 1e-9);
  EXPECT_EQ(out.second_kept, 1);
}

TEST_F(JoinCatalogueTest, PanelsSideBySideOrAboveAreRefused) {
  // Behind the first (beyond its depth 600) or above it (beyond the sheet's 16).
  for (const MAT4& pb : {placed(900, 700), placed(900, 0, 0, 100)}) {
    ElemDesc a = worktop(800), b = worktop(900);
    const MAT4 pa = placed(0, 0);
    JOIN_RESULT out;
    test_capture::Capture said;
    EXPECT_EQ(JoinElemDescs(JOIN_OPTION_FILLET, &a, &b, &pa, &pb, &out), 0);
    ASSERT_EQ(test_capture::lines().size(), 1u);
    EXPECT_NE(test_capture::lines()[0].find(txt_res_field(40000, 0)), std::string::npos);
    EXPECT_DOUBLE_EQ(a.panel.sizes[0], 800);
    EXPECT_DOUBLE_EQ(b.panel.sizes[0], 900);
    ElemDescFree(&a);
    ElemDescFree(&b);
  }
}

TEST_F(JoinCatalogueTest, WallPanelsButtAtACorner) {
  // Wall panels stand with their width up (local y is world z). The second
  // starts at the first's end and runs away from its face: it stops the
  // sheet's thickness (16) short, the first is left as it is.
  const MAT4 pa{{1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1}};
  const MAT4 pb{{0, 0, -1, 1000, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}};
  ElemDesc a = worktop(1000), b = worktop(800);
  a.sub_kind = b.sub_kind = 2;
  JOIN_RESULT out;
  ASSERT_EQ(JoinElemDescs(JOIN_OPTION_SIMPLE, &a, &b, &pa, &pb, &out), 1);
  EXPECT_NEAR(a.panel.sizes[0], 1000, 1e-9);
  EXPECT_NEAR(b.panel.sizes[0], 784, 1e-9);
  EXPECT_NEAR(out.second_place.m[7], -16, 1e-9);  // its start moved along its x (world -y)
  EXPECT_NEAR(out.first_place.m[3], 0, 1e-9);
  ElemDescFree(&a);
  ElemDescFree(&b);
}

TEST_F(JoinCatalogueTest, TwoWorktopsBecomeOneInOneStep) {
  ENT_HEADER* first = placed_worktop(800, 0);
  ENT_HEADER* second = placed_worktop(900, 1000, 7);
  ASSERT_TRUE(first && second);
  ASSERT_EQ(furn_attr_set_number(first, FA_Position, 4), 1);
  const int steps = undo_count();
  ASSERT_EQ(JoinElems(JOIN_OPTION_FILLET, first, second), 3);
  EXPECT_EQ(undo_count(), steps + 1);
  ASSERT_EQ(scene_state.scene_objects.count, 1);
  ENT_HEADER* made = scene_state.scene_objects.first;
  ElemDesc d = desc_of(made);
  EXPECT_DOUBLE_EQ(d.panel.sizes[0], 1900);
  EXPECT_EQ(d.panel.sides[1].attach.extra[0], 7);
  ElemDescFree(&d);
  EXPECT_EQ(GetObjType(made), 1);
  EXPECT_EQ(GetPositionAttr(made), 4);
  // One step back gives both old elements.
  ASSERT_EQ(undo_steps_back(1), 1);
  EXPECT_EQ(scene_state.scene_objects.count, 2);
  EXPECT_EQ(JoinElems(JOIN_OPTION_FILLET, first, first), 0);
}

}  // namespace joining_command_test

// The command over typed answers: elements named by macro variables, a stand-in
// profile builder, no catalogue (sections of no size, stock length 6000).
namespace joining_command_run_test {

using macro_test::Feed;
using joining_command_test::placed;

class JoinCommandTest : public furn_test::FurnMacroTest {
 protected:
  void SetUp() override {
    FurnMacroTest::SetUp();
    if (HasFatalFailure()) return;
    furn_test::register_module_keywords();
    if (HasFatalFailure()) return;
    saved_ = elem_builders;
    elem_builders.profile = [](ElemDesc*) {
      ENT_LIST one;
      lst_init(&one);
      lst_append(&one, macro_test::line(0));
      return omod_group_take(&one);
    };
  }
  void TearDown() override {
    elem_builders = saved_;
    join_state_reset();
    keyword_set_checked_list(0, JOIN_OPTION_SIMPLE, JOIN_OPTION_RADIUS, JOIN_OPTION_FILLET, IDLIST_END);
    FurnMacroTest::TearDown();
  }
  // A straight profile of the sub-kind under the name, placed as given.
  static ENT_HEADER* element(const char* name, int sub_kind, double length, const MAT4& place) {
    ENT_HEADER* g = obj_alloc(OT_GROUP);
    ent_data_as<COMPOSITE_DATA>(g)->placement = place;
    elem_attr_set_number(g, "ObjType", 1);
    elem_attr_set_number(g, "LongsType", sub_kind);
    ElemDesc d;
    d.kind = ELEM_PROFILE, d.sub_kind = sub_kind, d.profile.length = length;
    EXPECT_EQ(ElemDescToBlob(g, &d), 1);
    lst_append_in_slot(0, &scene_state.scene_objects, g);
    EXPECT_TRUE(mac_set_output_target(mac_lookup_var(name, 0, 0)));
    EXPECT_EQ(obj_store_output(g), 1);
    return g;
  }
  static int run(std::initializer_list<std::string> answers) {
    Feed feed(answers);
    cmd_line.line[0] = '\0';
    cmd_line.pc = 0;
    return LongsJoiningCommand();
  }
  // A corner of two profiles of sub-kind 5: the first's finish mitre flag
  // after the joint (-1 when it was not made).
  int corner_mitre(const char* a, const char* b, std::initializer_list<std::string> answers) {
    element(a, 5, 1000, placed(0, 0));
    element(b, 5, 800, placed(1000, 0, kPi / 2));
    if (run(answers) != 3) return -1;
    ElemDesc d;
    ENT_HEADER* first = scene_state.scene_objects.last->links[0].prev;
    const int mitre = ElemDescFromObject(first, &d, 0) ? d.profile.finish.mitre : -1;
    ElemDescFree(&d);
    return mitre;
  }
  static constexpr double kPi = std::numbers::pi;
  ElemBuilders saved_{};
};

TEST_F(JoinCommandTest, TheFirstElementCannotBeTakenAgain) {
  ENT_HEADER* a = element("a", 3, 1000, placed(0, 0));
  ENT_HEADER* b = element("b", 3, 500, placed(1200, 0));
  const int steps = undo_count();
  {
    Feed feed{"a", "a", "b"};
    cmd_line.line[0] = '\0';
    cmd_line.pc = 0;
    EXPECT_EQ(LongsJoiningCommand(), 3);
    EXPECT_EQ(macro_test::g_prompts.size(), 3u);  // the second "a" was refused
  }
  EXPECT_EQ(undo_count(), steps + 1);
  // In line within the stock length: the first takes the second over.
  ASSERT_EQ(scene_state.scene_objects.count, 1);
  ElemDesc d;
  ASSERT_EQ(ElemDescFromObject(scene_state.scene_objects.first, &d, 0), 1);
  EXPECT_DOUBLE_EQ(d.profile.length, 1700);
  ElemDescFree(&d);
  EXPECT_FALSE(a->flags2 & ENT2_MARKER);
  EXPECT_FALSE(b->flags2 & ENT2_MARKER);
  EXPECT_EQ(join_state.kind_filter, -1);
}

TEST_F(JoinCommandTest, AKindFiveChoiceHoldsForTheNextRun) {
  // Nothing chosen yet: butted (the default without work options).
  EXPECT_EQ(corner_mitre("a", "b", {"a", "b"}), 0);
  // "byfilet" at the second pick only moves the mark; the joint is mitred.
  EXPECT_EQ(corner_mitre("c", "d", {"c", "byfilet", "d"}), 1);
  EXPECT_EQ(join_state.kind5_option, JOIN_OPTION_FILLET);
  // The next run mitres without being told; panels keep their own choice.
  EXPECT_EQ(corner_mitre("e", "f", {"e", "f"}), 1);
  EXPECT_EQ(JoinOptionFor(0), JOIN_OPTION_FILLET);
}

// Each pick shows the element under the cursor through the selection's pick
// filter, which takes every element the root finder passes; a joint puts
// the point marker back to its plain arrow.
TEST_F(JoinCommandTest, PicksHoverThroughThePickFilterAndTheMarkerIsRedrawn) {
  ENT_HEADER* a = element("a", 3, 1000, placed(0, 0));
  element("b", 3, 500, placed(1200, 0));
  static std::vector<SelPickFilterFn> seen;
  static std::vector<int> accepted;
  static ENT_HEADER* hovered = nullptr;
  seen.clear();
  accepted.clear();
  hovered = a;
  drawq_init();  // the marker's slot is one of its two standard slots
  struct Shut {
    ~Shut() { drawq_shutdown(); }
  } shut;
  ASSERT_NE(drawq_slot_get(1), nullptr);
  inp_marker_redraw(1);
  const std::int32_t arrow = drawq_slot_get(1)->stream.total;
  const D_POINT at{0, 0, 0};
  inp_rubber_text(1, &at, "left by an earlier prompt");
  ASSERT_GT(drawq_slot_get(1)->stream.total, arrow);
  {
    Feed feed{"a", "b"};
    macro_seams.read_line = [](const char* prompt, const std::int32_t* a1, const std::int32_t* a2, const char* a3,
                               ReqLineFn fn, int flags) {
      seen.push_back(sel_req.pick_filter);
      ENT_HEADER* one[1] = {hovered};
      if (sel_req.pick_filter) accepted.push_back(sel_req.pick_filter(5, 5, one, 1));
      return macro_test::fed_line(prompt, a1, a2, a3, fn, flags);
    };
    cmd_line.line[0] = '\0';
    cmd_line.pc = 0;
    EXPECT_EQ(LongsJoiningCommand(), 3);
  }
  EXPECT_EQ(seen, (std::vector<SelPickFilterFn>{&JoinHoverInfo, &JoinHoverInfo}));
  EXPECT_EQ(accepted, (std::vector<int>{1, 1}));
  EXPECT_EQ(sel_req.pick_filter, nullptr);
  EXPECT_EQ(drawq_slot_get(1)->stream.total, arrow);
  // No candidate, or another kind of list: nothing drawn, nothing refused.
  EXPECT_EQ(JoinHoverInfo(0, 0, nullptr, 1), 1);
  ENT_HEADER* none[1] = {nullptr};
  EXPECT_EQ(JoinHoverInfo(0, 0, none, 1), 1);
}

}  // namespace joining_command_run_test
