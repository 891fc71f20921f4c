// Fixing placement on panels: the edge of each fixing item or "Fix" entry,
// the fixing group's attributes, what each mode removes in one undo step, and
// pieces moved onto a bent panel.
#include "furniture/panels/fixing_place.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/binding/dbbind.h"
#include "core/tests/test_env.h"
#include "furniture/catalogue/catmem.h"
#include "furniture/catalogue/memory/catalogue.h"
#include "furniture/elements/elem_attr.h"
#include "furniture/elements/section_shapes.h"
#include "furniture/model/dbf_out.h"
#include "furniture/panels/fixing_spread.h"
#include "furniture/panels/fixing_tables.h"
#include "furniture/panels/panel_build.h"
#include "furniture/tests/elem_desc_fixture.h"
#include "geom/model/conv_walk.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_group.h"
#include "geom/model/o_record.h"
#include "geom/model/scene_state.h"
#include "scene/blocks/selection.h"
#include "scene/frameobj/frame_bend.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"
#include "testing/temp_folder.h"

namespace {

// Builds small panels in memory, runs the fixing placement over them and checks the edges it
// finds, the groups and pieces it makes or removes, and the undo steps it records. Panels a run is
// to change go into the global scene and are selected, since FixingRun works on the selection; the
// others are kept by the base fixture. The undo journal is opened before a test, and selection,
// scene and history are emptied after it. A derived fixture further down adds catalogue tables on
// disk, without which items give edges but no pieces.
class FixingPlaceTest : public furn_test::ElemTest {
 protected:
  void SetUp() override {
    ElemTest::SetUp();
    if (HasFatalFailure()) return;
    // The journal has to be open before a run, so that its steps can be counted and taken back.
    undo_start_journal();
  }
  void TearDown() override {
    // The selection names objects of the scene, so it is emptied before the scene list is
    // destroyed.
    sel_empty();
    obj_destroy_list(&scene_state.scene_objects);
    undo_free_history();
    // Reading a "Fix" entry sets this global and the piece transform uses it, so a value left over
    // would turn pieces in a later test.
    fixing_half_turn = 0;
    ElemTest::TearDown();
  }
  // A 700 x 450 panel of thickness 16 with the fixing items.
  ENT_HEADER* panel_with(const std::vector<PanelFixing>& items, bool in_scene = false) {
    PanelDesc d;
    furn_test::drawn_rectangle_desc(&d, 700, 450);
    // The item is stored with its kind first, while the call takes contour and element ahead of
    // the kind.
    for (const PanelFixing& f : items) PanelDescAddFixing(&d, f.contour, f.element, f.kind, f.flags, f.first, f.second);
    ENT_HEADER* g = PanelDescMakeObject(&d, nullptr);
    EXPECT_NE(g, nullptr);
    // Ownership goes one of two ways: the scene list, emptied at the end of the test, or the base
    // fixture. A caller must not free the panel.
    if (g && in_scene) lst_append_in_slot(0, &scene_state.scene_objects, g);
    else if (g) keep(g);
    return g;
  }
  static std::vector<FIXING_POSITION> positions(ENT_HEADER* panel) {
    std::vector<FIXING_POSITION> out;
    // The cursor belongs to the caller, starts at 0 and carries the walk from one call to the
    // next. The limit of 20 ends the test if the walk would not stop by itself.
    int cursor = 0;
    FIXING_POSITION p;
    while (NextFixingPosition(panel, &cursor, &p) && out.size() < 20) out.push_back(p);
    return out;
  }
  // A fixing group in the panel: FixID 5 and the AutoPlace value.
  static ENT_HEADER* fixing_group(ENT_HEADER* panel, double auto_place) {
    // An empty member list gives an empty group; the attributes alone make it a fixing group for
    // these tests.
    ENT_LIST none;
    lst_init(&none);
    ENT_HEADER* g = omod_group_take(&none);
    elem_attr_set_number(g, "FixID", 5);
    elem_attr_set_number(g, "AutoPlace", auto_place);
    // The owner link and the membership in the panel's list are two separate things, and both are
    // set by hand here.
    g->owner = panel;
    lst_append_in_slot(0, omod_member_list(panel), g);
    return g;
  }
  // Gives the AutoPlace values in member order. The panel's other members, such as its bodies,
  // carry no FixID and are passed over.
  static std::vector<double> fixing_groups(ENT_HEADER* panel) {
    std::vector<double> autos;
    for (ENT_HEADER* m = omod_member_list(panel)->first; m; m = m->links[0].next) {
      double a = -1;
      if (elem_attr_present(m, "FixID") && elem_attr_get_number(m, "AutoPlace", &a)) autos.push_back(a);
    }
    return autos;
  }
};

void expect_point(const D_POINT& got, const D_POINT& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-9) << what;
  EXPECT_NEAR(got.y, want.y, 1e-9) << what;
  EXPECT_NEAR(got.z, want.z, 1e-9) << what;
}

// The points lie on the mid-plane, z = 16 / 2 = 8. On the right edge the offsets 50 and 100 turn
// the y range 0 to 450 into 50 to 350. The third point is the edge's own start moved into the
// panel by the full edge length, whatever the offsets or direction: for the right edge x = 700 -
// 450 = 250.
TEST_F(FixingPlaceTest, PanelItemsGiveTheirEdges) {
  struct Case {
    const char* what;
    PanelFixing item;
    D_POINT p1, p2, p3;
    int side;
  } cases[] = {
      {"bottom edge", {5, 1, 1, 0, 0, 0}, {0, 0, 8}, {700, 0, 8}, {0, 700, 8}, 0},
      {"measured from the end", {5, 1, 1, FIXING_FROM_END, 0, 0}, {700, 0, 8}, {0, 0, 8}, {0, 700, 8}, 0},
      {"offsets up to 0.1 leave the ends", {5, 1, 1, 0, 0.08, 0.1}, {0, 0, 8}, {700, 0, 8}, {0, 700, 8}, 0},
      {"offsets above 0.1 move them", {5, 1, 1, 0, 0.12, 0.12}, {0.12, 0, 8}, {699.88, 0, 8}, {0, 700, 8}, 0},
      {"right edge, other face", {5, 1, 2, FIXING_OTHER_FACE, 50, 100}, {700, 50, 8}, {700, 350, 8}, {250, 0, 8}, 1},
  };
  for (const Case& c : cases) {
    const auto got = positions(panel_with({c.item}));
    // A fatal check, because the lines below read the first position.
    ASSERT_EQ(got.size(), 1u) << c.what;
    EXPECT_EQ(got[0].kind, 5) << c.what;
    EXPECT_EQ(got[0].side, c.side) << c.what;
    EXPECT_EQ(got[0].thickness, 16) << c.what;
    expect_point(got[0].p1, c.p1, c.what);
    expect_point(got[0].p2, c.p2, c.what);
    expect_point(got[0].p3, c.p3, c.what);
  }
  // "FixOver" 1 turns the side over.
  ASSERT_GT(blk_create("FixOver", "FixOver", ATTR_NUMBER, 5, 0, 2, nullptr), 0);
  ENT_HEADER* over = panel_with({{5, 1, 1, FIXING_OTHER_FACE, 0, 0}});
  ASSERT_EQ(elem_attr_set_number(over, "FixOver", 1), 1);
  // The other-face flag alone gives side 1, as in the last case above, and the attribute brings it
  // back to 0.
  EXPECT_EQ(positions(over).at(0).side, 0);
}

// A missing contour or element still yields a position, with kind 0, so the walk does not end
// there and a caller has to pass such positions over. The contour runs round the panel, which
// makes the top edge start at its right end, (700, 450).
TEST_F(FixingPlaceTest, ItemsOnMissingContoursOrElementsPlaceNothingAndTheRestGoOn) {
  const auto got = positions(panel_with({{6, 9, 1, 0, 0, 0}, {7, 1, 9, 0, 0, 0}, {8, 1, 3, 0, 0, 0}}));
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].kind, 0);
  EXPECT_EQ(got[1].kind, 0);
  EXPECT_EQ(got[2].kind, 8);
  expect_point(got[2].p1, {700, 450, 8}, "top edge");
}

TEST_F(FixingPlaceTest, FixListGivesItsFirstFixingWithAKind) {
  ASSERT_GT(blk_create("Fix", "Fix", ATTR_LINES, 30, 255, 2, nullptr), 0);
  // Makes a plain group that counts as a panel only through its attributes. ZUnit gives the
  // thickness, and Posit has to be within 11 to 14.
  auto object_with = [&](const std::string& fix) {
    ENT_HEADER* g = keep(composite(OT_GROUP));
    MAT4& m = ent_data_as<COMPOSITE_DATA>(g)->placement;
    mat4_identity(&m);
    // The entry's points are in the object's own coordinates. This shift shows that they come back
    // in world ones: x 0 becomes 100 and x 500 becomes 600.
    const D_POINT shift{100, 0, 0};
    mat4_translate(&m, &shift);
    EXPECT_EQ(obj_set_attr(blk_find_by_name("Fix"), g, fix.c_str()), 1);
    elem_attr_set_number(g, "ZUnit", 18);
    elem_attr_set_number(g, "Posit", 12);
    return g;
  };
  using namespace std::string_literals;
  // An entry is four strings, three points and a line that starts with the kind, each closed by a
  // zero byte. The s suffix keeps those zeros in the length. Each string is a literal of its own
  // because "\0" followed by an octal digit in one literal would be read as a single longer
  // escape.
  const std::string none = "0,0,0\0"s + "1,0,0\0"s + "0,1,0\0"s + "0,1,0\0"s;
  const std::string five = "0,0,9\0"s + "500,0,9\0"s + "0,300,9\0"s + "5,1,1\0"s;
  ENT_HEADER* g = object_with("\x01"s + none + five + "\x01"s);
  EXPECT_EQ(IsFixingPanel(g), 1);
  int cursor = 0;
  FIXING_POSITION p;
  ASSERT_EQ(NextFixingPosition(g, &cursor, &p), 1);
  // The first entry has kind 0 and is passed over within the same call, so the cursor already
  // stands past both entries.
  EXPECT_EQ(cursor, 2);
  EXPECT_EQ(p.kind, 5);
  EXPECT_EQ(p.contour, 1);
  EXPECT_EQ(p.element, 7);  // edge 1
  EXPECT_EQ(p.side, 1);
  EXPECT_EQ(p.thickness, 18);
  // The half turn comes back through this global and not in the position, so a caller has to use
  // it before reading the next entry.
  EXPECT_EQ(fixing_half_turn, 1);
  expect_point(p.p1, {100, 0, 9}, "start");
  expect_point(p.p2, {600, 0, 9}, "end");
  EXPECT_EQ(NextFixingPosition(g, &cursor, &p), 0);
  // A point that is not three numbers stops the reading.
  const std::string broken = "0,0\0"s + "500,0,9\0"s + "0,300,9\0"s + "5,2,0\0"s;
  cursor = 0;
  // The first point has two numbers only. The call returns 0 even though the entry names kind 5.
  EXPECT_EQ(NextFixingPosition(object_with("\x01"s + broken + "\x01"s), &cursor, &p), 0);
  // Posit outside 11..14 and no panel part: no fixing panel.
  elem_attr_set_number(g, "Posit", 15);
  EXPECT_EQ(IsFixingPanel(g), 0);
}

// FixSide joins the last two arguments, contour and element, with a semicolon. AutoPlace 1 marks
// the group as placed by a run, which is what lets a later run replace it.
TEST_F(FixingPlaceTest, GroupAttributes) {
  ENT_LIST none;
  lst_init(&none);
  ENT_HEADER* g = keep(omod_group_take(&none));
  SetFixingGroupAttributes(g, 5, "Шкант", 2, 3);
  std::string text;
  double number = 0;
  ASSERT_EQ(elem_attr_get_text(g, "FixSide", &text), 1);
  EXPECT_EQ(text, "2;3");
  ASSERT_EQ(elem_attr_get_text(g, "FurnType", &text), 1);
  EXPECT_EQ(text, "800400");
  ASSERT_EQ(elem_attr_get_number(g, "FixID", &number), 1);
  EXPECT_EQ(number, 5);
  ASSERT_EQ(elem_attr_get_number(g, "AutoPlace", &number), 1);
  EXPECT_EQ(number, 1);
  ASSERT_EQ(elem_attr_get_text(g, "ElemName", &text), 1);
  EXPECT_NE(text.find("Шкант"), std::string::npos);
}

// The panel holds one automatic group (AutoPlace 1) and one manual group (0). Mode 1 removes both,
// while modes 0 and 2 remove the automatic one and keep the manual one. The panel has no items, so
// mode 0 adds nothing here.
TEST_F(FixingPlaceTest, ModesRemoveFixingGroupsInOneStep) {
  struct Case {
    int mode;
    std::vector<double> kept;
  } cases[] = {{0, {0}}, {1, {}}, {2, {0}}};
  for (const Case& c : cases) {
    ENT_HEADER* panel = panel_with({}, true);
    fixing_group(panel, 1);
    fixing_group(panel, 0);
    sel_list_put(panel);
    const int steps = undo_count();
    EXPECT_EQ(FixingRun(c.mode), 3) << c.mode;
    EXPECT_EQ(undo_count(), steps + 1) << c.mode;
    ASSERT_EQ(scene_state.scene_objects.count, 1) << c.mode;
    ENT_HEADER* now = scene_state.scene_objects.first;
    // A changed panel is replaced by a new object in the scene and in the selection, so a pointer
    // taken before the run no longer names the current one. Undo puts the old object back under
    // its old address.
    EXPECT_NE(now, panel) << c.mode;
    EXPECT_EQ(fixing_groups(now), c.kept) << c.mode;
    EXPECT_EQ(scene_state.scene_selection.first, now) << c.mode;
    // The step takes the old panel back.
    ASSERT_EQ(undo_steps_back(1), 1);
    EXPECT_EQ(scene_state.scene_objects.first, panel) << c.mode;
    // The cleanup of TearDown runs once per test, so each case clears up for itself and opens a
    // new journal for the next one.
    sel_empty();
    obj_destroy_list(&scene_state.scene_objects);
    undo_free_history();
    undo_start_journal();
  }
}

// The selection holds a panel that gets no pieces and a group that is no panel. The run has to
// leave both objects as they are and add no empty step to the history.
TEST_F(FixingPlaceTest, NothingToChangeCancelsTheStep) {
  ENT_HEADER* panel = panel_with({{5, 1, 1, 0, 0, 0}}, true);
  ENT_HEADER* plain = composite(OT_GROUP);
  lst_append_in_slot(0, &scene_state.scene_objects, plain);
  sel_list_put(panel);
  sel_list_put(plain);
  const int steps = undo_count();
  // No tables are loaded: the panel's item places nothing.
  EXPECT_EQ(FixingRun(0), 3);
  // The return value is 3 here as well as after a real change, so the step count is what tells the
  // two apart.
  EXPECT_EQ(undo_count(), steps);
  EXPECT_EQ(scene_state.scene_objects.first, panel);
  EXPECT_EQ(scene_state.scene_selection.count, 2);
}

// Mode 1 deletes the piece even with AutoPlace 0. Mode 2 deletes it with AutoPlace 1 and leaves it
// with 0.
TEST_F(FixingPlaceTest, APiecePickedAloneIsDeletedByTheRemovingModes) {
  struct Case {
    int mode;
    double auto_place;
    int left;
  } cases[] = {{1, 0, 0}, {2, 0, 1}, {2, 1, 0}};
  for (const Case& c : cases) {
    ENT_HEADER* piece = composite(OT_GROUP);
    SetFixingPieceAttributes(3, piece, nullptr);
    elem_attr_set_number(piece, "AutoPlace", c.auto_place);
    lst_append_in_slot(0, &scene_state.scene_objects, piece);
    sel_list_put(piece);
    FixingRun(c.mode);
    EXPECT_EQ(scene_state.scene_objects.count, c.left) << c.mode << " " << c.auto_place;
    sel_empty();
    obj_destroy_list(&scene_state.scene_objects);
    undo_free_history();
    undo_start_journal();
  }
}

// The hole gets its model directly, so no model file is read. The placed piece takes its price id
// from the hole's HLFix, its name from the material name and its KarkasNumb from the last
// argument.
TEST_F(FixingPlaceTest, APieceIsACopyOfTheModelInAGroupOnly) {
  ENT_LIST one;
  lst_init(&one);
  lst_append(&one, furn_test::rectangle_path(8, 8));
  OBFIX_HOLE hole;
  hole.HLFix = 500;
  hole.material_name = "Dowel";
  hole.loaded_model = keep(omod_group_take(&one));
  ENT_LIST none;
  lst_init(&none);
  ENT_HEADER* group = keep(omod_group_take(&none));
  ENT_HEADER* line = keep(obj_alloc(OT_LINE));
  // The edge runs along world x from the origin, so a piece at 100 along it must have 100 as the x
  // of its placement.
  const D_POINT p1{0, 0, 8}, p2{700, 0, 8}, p3{0, 700, 8};
  // Not a group: nothing placed (and nothing left behind).
  EXPECT_EQ(PlaceFixingPiece(&hole, 100, 0, p1, p2, p3, 16, 0, 0, 0, 0, line, 4), 0);
  OBFIX_HOLE bare;
  // A hole without a model places nothing and returns 0, even into a proper group.
  EXPECT_EQ(PlaceFixingPiece(&bare, 100, 0, p1, p2, p3, 16, 0, 0, 0, 0, group, 4), 0);
  ASSERT_EQ(PlaceFixingPiece(&hole, 100, 0, p1, p2, p3, 16, 0, 0, 0, 0, group, 4), 1);
  ENT_HEADER* piece = omod_member_list(group)->first;
  ASSERT_NE(piece, nullptr);
  // The model stays with its owner and the group gets a copy, so the same hole can serve many
  // pieces.
  EXPECT_NE(piece, hole.loaded_model);
  EXPECT_EQ(piece->owner, group);
  double number = 0;
  std::string text;
  ASSERT_EQ(elem_attr_get_number(piece, "KarkasNumb", &number), 1);
  EXPECT_EQ(number, 4);
  ASSERT_EQ(elem_attr_get_number(piece, "PriceID", &number), 1);
  EXPECT_EQ(number, 500);
  ASSERT_EQ(elem_attr_get_text(piece, "UnitCode", &text), 1);
  EXPECT_EQ(text, "9100");
  ASSERT_EQ(elem_attr_get_text(piece, "ElemName", &text), 1);
  EXPECT_EQ(text, "Dowel");
  EXPECT_NEAR(ent_data_as<COMPOSITE_DATA>(piece)->placement[3], 100, 1e-9);
}

namespace {

// A 700 x 450 panel bent along x by an arc of chord 800 and rise 50, made
// with the bend's body generator and the curve conversions in place.
const PanelBent kBentArc{PANEL_BENT_ARC, 0, 800, 50, 0, 0, 0};

ENT_HEADER* make_bent_panel() {
  // The row below stores the address of this slot, so it is static and outlives the call.
  static BodyClassFn slot = &BendBody100;
  const BODY_CLASS_ROW bend{100, 4, &slot, 0x40, PANEL_BENT_BYTES};
  pnl_kinds_register(&bend, 1);
  bend_conversions_install();
  PanelDesc d;
  furn_test::drawn_rectangle_desc(&d, 700, 450);
  d.shape = kBentArc.shape;
  d.bent = kBentArc;
  // The bend is given in the description's fields and also as an item of the section. If the
  // section does not take the item, null is returned and the calling test fails on its check.
  if (pnl_assign_add_by_treatment(&d.section, 0, 0, panel_bend_item(&kBentArc)) <= 0) return nullptr;
  return PanelDescMakeObject(&d, nullptr);
}

}  // namespace

// Builds the nesting that placement leaves, panel, then fixing group, then piece, with the piece
// still at its flat position. The fit must carry it round the arc without moving it along the bend
// axis.
TEST_F(FixingPlaceTest, PiecesFollowABentPanel) {
  const PanelBent arc = kBentArc;
  ENT_HEADER* panel = keep(make_bent_panel());
  ASSERT_NE(panel, nullptr);
  // A piece standing on the flat mid-plane at (350, 200), its z axis the panel's normal.
  ENT_LIST none;
  lst_init(&none);
  // The group is not kept by the fixture: it becomes a member of the panel, which is.
  ENT_HEADER* group = omod_group_take(&none);
  group->owner = panel;
  lst_append_in_slot(0, omod_member_list(panel), group);
  ENT_LIST one;
  lst_init(&one);
  ENT_HEADER* mark = obj_alloc(OT_LINE);
  *ent_data_as<LINE_DATA>(mark) = LINE_DATA{{0, 0, 0}, {0, 10, 0}};
  lst_append(&one, mark);
  ENT_HEADER* piece = omod_group_take(&one);
  MAT4 at;
  mat4_identity(&at);
  const D_POINT where{350, 200, 8};
  mat4_translate(&at, &where);
  obj_transform_tree(piece, &at);
  piece->owner = group;
  lst_append_in_slot(0, omod_member_list(group), piece);

  // Called while the curve conversions are still installed; the global is put back to its default
  // straight after.
  FitFixingsToBentPanel(panel, group);
  conv_seams = CONV_SEAMS{};

  // The panel's width bends: the axis runs along y through (0, 0, -r); the
  // mid-plane lies r + 8 from it.
  double radius = 0;
  ASSERT_EQ(PanelBentSizes(&arc, &radius, nullptr), 1);
  const MAT4& now = ent_data_as<COMPOSITE_DATA>(piece)->placement;
  // The placement is stored by rows of four, so elements 3, 7 and 11 are the origin and 2, 6 and
  // 10 the z axis.
  const D_POINT origin{now[3], now[7], now[11]};
  EXPECT_NEAR(origin.y, 200, 1e-6);
  // The axis lies at z = -radius, so adding the radius gives the height above it. Together with x
  // this is the arm from the axis to the piece.
  const double dx = origin.x, dz = origin.z + radius;
  EXPECT_NEAR(std::hypot(dx, dz), radius + 8, 1e-6);
  // The piece's own normal (its z axis, world z before) points away from the axis.
  const D_POINT normal{now[2], now[6], now[10]};
  // The dot product with the unit arm is the cosine of the angle between them. A value of 1 means
  // the normal points straight outward, and -1 would mean the piece was turned over.
  EXPECT_NEAR((normal.x * dx + normal.z * dz) / std::hypot(dx, dz), 1, 1e-3);
  EXPECT_GT(std::fabs(dx - 350), 1);  // it moved off the flat position's column
}

// The panel's own bodies bend with it: an arc of rise 50 over a chord of 800
// leaves no flat slab 16 thick.
TEST_F(FixingPlaceTest, ABentPanelsBodiesAreBent) {
  ENT_HEADER* panel = keep(make_bent_panel());
  // Put back before the check that follows, which would otherwise leave the test with the
  // conversions still set.
  conv_seams = CONV_SEAMS{};
  ASSERT_NE(panel, nullptr);
  // The made object holds the Panel, whose members are its bodies.
  int bodies = 0;
  for (ENT_HEADER* m = omod_member_list(panel)->first; m; m = m->links[0].next) {
    if (m->type != OT_PANEL) continue;
    for (ENT_HEADER* body = omod_member_list(m)->first; body; body = body->links[0].next) {
      if (body->type != OT_BREP) continue;
      ++bodies;
      D_POINT lo, hi;
      ASSERT_EQ(obj_extents(body, &lo, &hi), 1);
      // A flat body would measure 16 in z, and the arc has a rise of 50, so 40 lies clearly
      // between the two.
      EXPECT_GT(hi.z - lo.z, 40);
    }
  }
  // Without this count the test would pass on a panel that has no bodies at all.
  EXPECT_GT(bodies, 0);
}

// Placement from loaded tables: kind 5 "Шкант" of one element spread by
// order 1 (three by count between margins of 40, step 32) with hole 1 (HLKY
// 0.5) whose model the test hands over as a small group.
class FixingPlaceTablesTest : public FixingPlaceTest {
 protected:
  void SetUp() override {
    FixingPlaceTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(test_env::load_language());
    // Remembers whether this test loaded the library, so that TearDown does not unload one that
    // was there before.
    bound_here_ = !dbb_library_loaded();
    if (bound_here_) {
      ASSERT_EQ(dbb_load_ado_library(), 1);
    }
    // The global is pointed at a member of this fixture and must be restored before the fixture is
    // gone.
    kept_catalogue_ = catmem_catalogue;
    catalogue_.text3 = folder_.str() + "Kitchen.ptl";
    catalogue_.base_name = "Kitc";
    catmem_catalogue = &catalogue_;
    // The tables hang together by number: kind 5 names hole 1 and order 1, and hole 1 names
    // material 500, which PTM_Kitc calls "Dowel". The suffix of the last two table names is the
    // base name set above.
    table("HLFIX", {{"HFID", 'N', 8, 0}, {"HFNAME", 'C', 20, 0}, {"HFIDH", 'N', 8, 0}, {"HFX", 'N', 10, 2},
                    {"HFY", 'N', 10, 2}, {"HFZ", 'N', 10, 2}, {"HFB", 'N', 8, 0}, {"HFC", 'N', 8, 0},
                    {"HFD", 'N', 8, 0}, {"HFE", 'N', 8, 0}},
          {{"5", "", "1", "0", "0", "0", "1", "0", "0", "0"}});
    table("HLHOLE", {{"HLID", 'N', 8, 0}, {"HLNAME", 'C', 20, 0}, {"HLD1", 'N', 10, 2}, {"HLH1", 'N', 10, 2},
                     {"HLD2", 'N', 10, 2}, {"HLH2", 'N', 10, 2}, {"HLKY", 'N', 10, 2}, {"HLY", 'N', 10, 2},
                     {"HLKZ", 'N', 10, 2}, {"HLZ", 'N', 10, 2}, {"HLALF", 'N', 10, 2}, {"HLFIX", 'N', 8, 0}},
          {{"1", "", "8", "30", "0", "0", "0.5", "0", "0", "0", "0", "500"}});
    table("HLORDER", {{"HOID", 'N', 8, 0}, {"HONAME", 'C', 20, 0}, {"HOTYPE", 'N', 4, 0}, {"HOLLEFT", 'N', 10, 2},
                      {"HOLRIGHT", 'N', 10, 2}, {"HOLSTEP", 'N', 10, 2}, {"HONUMB", 'N', 10, 2},
                      {"HOMARG", 'N', 6, 0}, {"HOTABLE", 'C', 20, 0}},
          {{"1", "", "1", "40", "40", "32", "3", "0", ""}});
    table("PTM_Kitc", {{"COD", 'N', 8, 0}, {"MATNAME", 'C', 30, 0}, {"S3", 'C', 30, 0}}, {{"500", "Dowel", "d.j7"}});
    table("PTS_Kitc", {{"PARID", 'N', 8, 0}, {"VALUE", 'N', 8, 0}, {"TVALUE", 'C', 30, 0}}, {{"-19", "5", "Dowel"}});
    ASSERT_EQ(LoadFixingTables(), 1);
    ASSERT_EQ(FixingTablesLoaded(), 1);
    // The model as loading it would leave it: one group, owned by the tables.
    ENT_LIST one;
    lst_init(&one);
    ENT_HEADER* mark = obj_alloc(OT_LINE);
    *ent_data_as<LINE_DATA>(mark) = LINE_DATA{{0, 0, 0}, {0, 0, 10}};
    lst_append(&one, mark);
    fixing_tables()->holes.at(0).loaded_model = omod_group_take(&one);
  }
  void TearDown() override {
    // The tables own the model handed to them in SetUp, so this call frees it too.
    FreeFixingTables(0);
    catmem_catalogue = kept_catalogue_;
    if (bound_here_) dbb_unload_ado_library();
    FixingPlaceTest::TearDown();
  }
  // Writes one DBF table into the test's folder, one record per row, with the values in the order
  // of the fields. A numeric cell must hold a number, because std::stod throws on an empty string.
  void table(const std::string& name, const std::vector<DbfOutField>& fields,
             const std::vector<std::vector<std::string>>& rows) {
    const std::string path = folder_.str() + name + ".dbf";
    RCD t{};
    ASSERT_EQ(dbf_out_create(&t, path.c_str(), fields.data(), int(fields.size())), 1);
    for (const auto& values : rows) {
      // The record buffer is reused, so it is blanked first; a row with fewer values would
      // otherwise carry over those of the row before.
      rcd_blank(&t);
      const DbfOutRow row{&t};
      for (std::size_t i = 0; i < values.size(); ++i) {
        if (fields[i].type == 'C') row.text(fields[i].name, values[i]);
        else row.number(fields[i].name, std::stod(values[i]));
      }
      ASSERT_TRUE(rcd_update(&t));
    }
    ASSERT_EQ(dbf_out_finish(&t, path.c_str(), true), 1);
  }
  // The fixing groups of the panel, and the x of each piece's origin.
  static std::vector<ENT_HEADER*> groups_of(ENT_HEADER* panel) {
    std::vector<ENT_HEADER*> out;
    for (ENT_HEADER* m = omod_member_list(panel)->first; m; m = m->links[0].next)
      if (elem_attr_present(m, "FixID")) out.push_back(m);
    return out;
  }
  static std::vector<double> piece_xs(ENT_HEADER* group) {
    // Rounded to a thousandth, so that the list can be compared exactly with whole numbers.
    std::vector<double> xs;
    for (ENT_HEADER* m = omod_member_list(group)->first; m; m = m->links[0].next)
      xs.push_back(std::round(ent_data_as<COMPOSITE_DATA>(m)->placement[3] * 1000) / 1000);
    return xs;
  }

  ordel_test::TempFolder folder_{"fixing_place"};
  R3_LL catalogue_;
  R3_LL* kept_catalogue_ = nullptr;
  bool bound_here_ = false;
};

// Covers mode 0 with something to place. The automatic group goes, the manual one stays first in
// the panel, and the two items add a group each after it.
TEST_F(FixingPlaceTablesTest, PlacingReplacesAutomaticGroupsAndKeepsManualOnes) {
  ENT_HEADER* panel = panel_with({{5, 1, 1, 0, 0, 0}, {5, 1, 4, 0, 0, 0}}, true);
  fixing_group(panel, 1);
  fixing_group(panel, 0);
  sel_list_put(panel);
  EXPECT_EQ(FixingRun(0), 3);
  ENT_HEADER* now = scene_state.scene_objects.first;
  ASSERT_NE(now, panel);
  const std::vector<ENT_HEADER*> groups = groups_of(now);
  ASSERT_EQ(groups.size(), 3u);  // the manual one kept, one new group per item
  double a = -1;
  ASSERT_EQ(elem_attr_get_number(groups[0], "AutoPlace", &a), 1);
  EXPECT_EQ(a, 0);
  // Bottom edge 700 long: 40, 350, 660 along x.
  EXPECT_EQ(piece_xs(groups[1]), (std::vector<double>{40, 350, 660}));
  std::string side, type;
  ASSERT_EQ(elem_attr_get_text(groups[2], "FixSide", &side), 1);
  EXPECT_EQ(side, "1;4");
  ENT_HEADER* piece = omod_member_list(groups[1])->first;
  ASSERT_EQ(elem_attr_get_text(piece, "FurnType", &type), 1);
  EXPECT_EQ(type, "040400");
  ASSERT_EQ(elem_attr_get_text(piece, "ElemName", &type), 1);
  EXPECT_EQ(type, "Dowel");
  // Each piece is a copy: the tables keep their model.
  EXPECT_NE(piece, fixing_tables()->holes[0].loaded_model);
  // A second run replaces the automatic groups rather than adding to them.
  sel_list_put(now);
  EXPECT_EQ(FixingRun(0), 3);
  // The panel is read from the scene again because this run has replaced it once more. Three
  // groups are the manual one and two new ones; adding to the old ones would have given five.
  EXPECT_EQ(groups_of(scene_state.scene_objects.first).size(), 3u);
}

}  // namespace
