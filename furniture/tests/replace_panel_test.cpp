// The material form on panels and the look routines of replacement: a panel
// group rebuilt from its description with the picked material, bands and face
// looks; a profile copied with its new material; looks read, replaced and
// given to the members of a unit by their FurnType.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "furniture/elements/elem_attr.h"
#include "furniture/elements/profile_desc.h"
#include "furniture/panels/panel_build.h"
#include "furniture/panels/section_bodies.h"
#include "furniture/room/replace.h"
#include "furniture/tests/elem_desc_fixture.h"
#include "geom/model/o_ext.h"
#include "geom/model/o_seams.h"
#include "geom/model/o_walk.h"
#include "geom/surface/outline_steps.h"
#include "macro/scratch/scratch.h"

namespace {

// Look numbers below 100 are in the library as 1000 more; others are unknown.
std::int32_t library_look_of(std::int32_t n) { return n > 0 && n < 100 ? n + 1000 : -n; }

// The fixture supplies what the replacement routines need from outside: a look library that is
// plain arithmetic, the tests for panel and profile records, and panel_pick in place of the
// material form. Tests build a group with panel_unit or by hand, pass it with rw_ to a replacement
// routine or a walk, and read the description back from the new object. panel_pick notes its input
// in picks_ and obeys answer_, so a test can see both what the form was offered and whether it was
// asked at all.
class ReplacePanelTest : public furn_test::ElemTest {
 protected:
  void SetUp() override {
    ElemTest::SetUp();
    if (HasFatalFailure()) return;
    // A global hook, which TearDown clears so that later tests don't resolve looks through this
    // function.
    model_seams.matlib_resolve_look_id = &library_look_of;
    furn_neighbours.is_blob61 = &IsObjBlob61;
    furn_neighbours.is_blob62 = &IsObjBlob62;
    ReplaceWalkInit(&rw_);
    rw_.folder = "/nowhere";
    rw_.kind = 1;
    // The cast hides the signature from the compiler: panel_pick's parameters must match the call
    // made in replacement exactly. A null here means there is no form to ask.
    rw_.second = reinterpret_cast<void*>(&panel_pick);
    // Static members outlive a test, so both are reset for each one.
    picks_.clear();
    answer_ = 1;
  }
  void TearDown() override {
    // Trees built by a walk hang in these lists and are not registered with keep(), so they are
    // destroyed here.
    for (ENT_LIST& l : rw_.targets) obj_destroy_list(&l);
    model_seams.matlib_resolve_look_id = nullptr;
    scratch_free_all();
    ElemTest::TearDown();
  }
  // Key 0 is the look of the whole object, other keys those of its parts. No entry reads as 0.
  static std::int32_t look_of(const ENT_HEADER* e, int key = 0) {
    const std::int32_t* v = ext_list_value(e, key);
    return v ? *v : 0;
  }
  static ENT_HEADER* body(std::int32_t look = 0) {
    ENT_HEADER* e = line({0, 0, 0}, {10, 0, 0});
    if (look) ext_list2_put(e, look, 0);
    return e;
  }
  // A 700 x 450 panel group of material 77 whose marks hold looks 11, 12 (face
  // 5) and 21, 22 (face 2), with a band of material 5 on side 1 and one more
  // member (a fitting) beside the panel.
  ENT_HEADER* panel_unit(const char* code) {
    // The returned group is already registered with keep(); a test that puts it into another group
    // must take it off that list again. The result is null if the build fails, so callers check
    // it.
    PanelDesc d;
    furn_test::drawn_rectangle_desc(&d, 700, 450);
    d.material = 77;
    // The face 5 mark is given first on purpose: reading the description back sorts face 2 before
    // it.
    d.marks = {PanelMark{11, 12, 5, 1, {}, 1}, PanelMark{21, 22, 2, 1, {}, 1}};
    EXPECT_GT(pnl_assign_add_by_treatment(&d.section, d.section.base_item, 1, GetSectionBody(5, 3, 22, 16)), 0);
    ENT_HEADER* g = keep(PanelDescMakeObject(&d, nullptr));
    if (!g) return nullptr;
    elem_attr_set_text(g, "UnitCode", code);
    elem_attr_set_text(g, "FurnType", "010000");
    add(g, body(12));  // a fitting showing the front look
    return g;
  }
  // The material, edges and looks are passed in and out: what is not written keeps the value
  // offered. A refusal writes nothing.
  static int panel_pick(const char* furn_type, const char*, const char* code, std::int32_t* material,
                        std::int32_t edges[4], std::int32_t looks[4], std::int32_t* p1, std::int32_t* p2,
                        std::int32_t* p3, std::int32_t) {
    // Noted before the answer is given, because the material is overwritten below and refused
    // calls must count too.
    picks_.push_back(std::string(furn_type) + " " + code + " " + std::to_string(*material) + " " +
                     std::to_string(looks[0]) + "," + std::to_string(looks[1]) + "," + std::to_string(looks[2]) +
                     "," + std::to_string(looks[3]));
    if (!answer_) return 0;
    *material = 88;
    // Entry 0 belongs to side 1, the only side with a band in panel_unit.
    edges[0] = 6;
    // Only the second look changes, from 12 to 15 for panel_unit, so a test can tell that the
    // other three are carried through.
    looks[1] = 15;
    *p1 = 4, *p2 = 5, *p3 = 6;
    return 1;
  }
  static double number(const ENT_HEADER* e, const char* name) {
    double v = -1;
    EXPECT_EQ(elem_attr_get_number(e, name, &v), 1) << name;
    return v;
  }
  // Gives each band as its side, a colon and the treatment name, which starts with the band's
  // material: "1:6#3#22#16" is material 6 on side 1.
  static std::vector<std::string> band_names(PanelDesc* d) {
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < d->section.assigns.count; ++i) {
      const PNL_ASSIGN* a = pnl_assign_at(&d->section, i);
      char name[256] = {};
      pnl_treatment_get(a->treatment, nullptr, nullptr, nullptr, name, nullptr);
      out.push_back(std::to_string(a->side) + ":" + name);
    }
    return out;
  }

  ReplaceWalk rw_;
  // Static because panel_pick is called as a plain function and has no fixture object to reach.
  static inline std::vector<std::string> picks_;
  static inline int answer_ = 1;
};

TEST_F(ReplacePanelTest, LookIdsComeFromTheLastMarkOfEachKind) {
  PanelDesc d;
  // Filled with 9 to show that all four entries are written even when there are no marks.
  std::int32_t looks[4] = {9, 9, 9, 9};
  PanelLookIds(&d, looks);
  EXPECT_EQ(std::vector<std::int32_t>(looks, looks + 4), (std::vector<std::int32_t>{0, 0, 0, 0}));
  // Face 5 fills the first pair and the other faces share the second. The later mark wins: 31, 32
  // over 11, 12, and face 3's 41, 42 over face 1's 21, 22.
  d.marks = {PanelMark{11, 12, 5, 0, {}, 1}, PanelMark{21, 22, 1, 0, {}, 1}, PanelMark{31, 32, 5, 0, {}, 1},
             PanelMark{41, 42, 3, 0, {}, 1}};
  PanelLookIds(&d, looks);
  EXPECT_EQ(std::vector<std::int32_t>(looks, looks + 4), (std::vector<std::int32_t>{31, 32, 41, 42}));
}

TEST_F(ReplacePanelTest, LooksAreReplacedAtAnyDepthAndRead) {
  ENT_HEADER* tree = keep(composite(OT_GROUP));
  ENT_HEADER* a = add(tree, body(7));
  ext_list2_put(a, 9, 3);
  ENT_HEADER* inner = add(tree, composite(OT_GROUP));
  ENT_HEADER* c = add(inner, body(7));
  ENT_HEADER* plain = add(tree, body());
  // Old look 0 matches nothing, not even the body without a look, and replacing a look by itself
  // counts no changes.
  EXPECT_EQ(ReplaceLookInTree(tree, 0, 5), 0);
  EXPECT_EQ(ReplaceLookInTree(tree, 7, 7), 0);
  EXPECT_EQ(ReplaceLookInTree(tree, 7, 70), 2);
  EXPECT_EQ(look_of(a), 70);
  EXPECT_EQ(look_of(a, 3), 9);  // another part's look stays
  EXPECT_EQ(look_of(c), 70);
  EXPECT_EQ(look_of(plain), 0);

  LookRecord r;
  // Stale values, to show that the record is reset and not merely added to.
  r.look = 3;
  r.mapping.angle = 1;
  InitLookRecord(&r, a);
  EXPECT_EQ(r.look, 70);
  EXPECT_EQ(r.mapping.angle, 0);
  // The record still holds 70 here, so a body without a look must clear it.
  InitLookRecord(&r, plain);
  EXPECT_EQ(r.look, 0);
}

TEST_F(ReplacePanelTest, EdgeLooksGoByFurnType) {
  // A body takes the resolved look whole, its part looks gone.
  ENT_HEADER* lone = keep(body(7));
  ext_list2_put(lone, 9, 2);
  const std::int32_t edges[4] = {31, 32, 33, 34};
  EXPECT_EQ(ApplyEdgeLooks(lone, 4, edges), 1);
  EXPECT_EQ(look_of(lone), 1004);
  EXPECT_EQ(look_of(lone, 2), 0);
  // 400 resolves to -400. The call then returns 0 before touching the object, so the look set
  // above survives.
  EXPECT_EQ(ApplyEdgeLooks(lone, 400, edges), 0);  // unknown to the library
  EXPECT_EQ(look_of(lone), 1004);

  // A unit: the sheet, bands by their Side (none readable: side 1) and a stranger.
  ENT_HEADER* unit = keep(composite(OT_GROUP));
  ENT_HEADER* sheet = add(unit, body());
  elem_attr_set_text(sheet, "FurnType", "010000");
  ENT_HEADER* third = add(unit, body());
  elem_attr_set_text(third, "FurnType", "050000");
  // Side 3 is stored in a parameter set on the body, which selects edges[2]: 33 resolves to 1033.
  // The next band has no such set and falls back to side 1, edges[0], giving 1031.
  const std::int32_t set = scratch_init();
  ASSERT_EQ(scratch_set_variable(set, "050000", "Side", SCRATCH_NUMBER, 3, nullptr, nullptr), 1);
  ASSERT_EQ(scratch_save_object_attr(set, "ProtoParams", third), 1);
  ENT_HEADER* unread = add(unit, body());
  elem_attr_set_text(unread, "FurnType", "050000");
  ENT_HEADER* other = add(unit, body());
  elem_attr_set_text(other, "FurnType", "030000");
  // Counts the sheet and the two bands; the stranger is neither changed nor counted.
  EXPECT_EQ(ApplyEdgeLooks(unit, 4, edges), 3);
  EXPECT_EQ(look_of(sheet), 1004);
  EXPECT_EQ(look_of(third), 1033);
  EXPECT_EQ(look_of(unread), 1031);
  EXPECT_EQ(look_of(other), 0);
  // "020001" on the unit: every body member takes the look.
  elem_attr_set_text(unit, "FurnType", "020001");
  ApplyEdgeLooks(unit, 8, edges);
  EXPECT_EQ(look_of(other), 1008);
}

TEST_F(ReplacePanelTest, AMaterialPickWithALookIndexGivesThePartItsLook) {
  ENT_HEADER* part = keep(body(7));
  elem_attr_set_text(part, "UnitCode", "0100");
  // The plus turns the lambda into a plain function pointer, which the cast needs. Look index 9
  // resolves to 1009 on the new part.
  rw_.pick = reinterpret_cast<void*>(+[](const char*, const char*, std::int32_t* price, std::int32_t*,
                                         std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*,
                                         std::int32_t* look, std::int32_t) {
    *price = 5;
    *look = 9;
    return 1;
  });
  ENT_HEADER* made = ReplaceMaterial(&rw_, part, nullptr);
  ASSERT_NE(made, nullptr);
  keep(made);
  EXPECT_EQ(look_of(made), 1009);
  EXPECT_EQ(look_of(part), 7);
}

TEST_F(ReplacePanelTest, APanelIsRebuiltWithThePickedMaterialBandsAndLooks) {
  ENT_HEADER* g = panel_unit("0100");
  ASSERT_NE(g, nullptr);
  ENT_HEADER* made = ReplacePanelMaterial(&rw_, g);
  ASSERT_NE(made, nullptr);
  keep(made);
  ASSERT_EQ(picks_.size(), 1u);
  // The form gets the first two characters of the unit code, the material, then the looks of face
  // 5 followed by those of face 2.
  EXPECT_EQ(picks_[0], "010000 01 77 11,12,21,22");
  EXPECT_EQ(IsObjBlob61(made), 1);
  PanelDesc back;
  ASSERT_EQ(PanelDescFromObject(made, &back, 0), 1);
  EXPECT_EQ(back.material, 88);
  EXPECT_EQ(number(made, "PriceID"), 88);
  ASSERT_EQ(back.marks.size(), 2u);
  EXPECT_EQ(back.marks[1].reference, 15);  // the face-5 mark, sorted after face 2
  EXPECT_EQ(back.marks[0].reference, 22);
  // Side 1's band is made again of material 6 in the old band's colour and width.
  EXPECT_EQ(band_names(&back), (std::vector<std::string>{"1:6#3#22#16"}));
  EXPECT_EQ(number(made, "P1"), 4);
  EXPECT_EQ(number(made, "P3"), 6);
  std::string code;
  EXPECT_EQ(elem_attr_get_text(made, "UnitCode", &code), 1);
  EXPECT_EQ(code, "0100");
  // The fitting came over, its look 12 now 15.
  int fittings = 0;
  // The body made by body() is a line, so the type alone tells the fitting from the panel's own
  // members.
  for (ENT_HEADER* m = omod_member_list(made)->first; m; m = m->links[0].next)
    if (m->type == OT_LINE) {
      ++fittings;
      EXPECT_EQ(look_of(m), 15);
    }
  EXPECT_EQ(fittings, 1);
  // The old panel is untouched.
  PanelDesc old;
  ASSERT_EQ(PanelDescFromObject(g, &old, 0), 1);
  EXPECT_EQ(old.material, 77);
}

TEST_F(ReplacePanelTest, ThePanelIsLeftWhenTheFormRefusesOrMayNotBeAsked) {
  ENT_HEADER* g = panel_unit("0100");
  ASSERT_NE(g, nullptr);
  answer_ = 0;
  EXPECT_EQ(ReplacePanelMaterial(&rw_, g), nullptr);
  EXPECT_EQ(picks_.size(), 1u);
  answer_ = 1;
  // The code starting with "2D" stops this one. The plain group below has a panel's attributes but
  // no panel description, so attributes alone are not enough.
  ENT_HEADER* drawn = panel_unit("2D00");
  EXPECT_EQ(ReplacePanelMaterial(&rw_, drawn), nullptr);
  ENT_HEADER* plain = keep(composite(OT_GROUP));
  elem_attr_set_text(plain, "UnitCode", "0100");
  elem_attr_set_text(plain, "FurnType", "010000");
  EXPECT_EQ(ReplacePanelMaterial(&rw_, plain), nullptr);
  EXPECT_EQ(picks_.size(), 1u);  // neither reached the form
  rw_.second = nullptr;
  EXPECT_EQ(ReplacePanelMaterial(&rw_, g), nullptr);
}

TEST_F(ReplacePanelTest, TheWalkReplacesAPanelOfTheUnitAndAProfileKeepsItsShape) {
  ENT_HEADER* unit = keep(composite(OT_GROUP));
  ENT_HEADER* panel = panel_unit("0100");
  ASSERT_NE(panel, nullptr);
  // Must directly follow panel_unit, as it drops the last registered object. Left in the list, the
  // panel would be destroyed twice, once by itself and once with the unit.
  made_.pop_back();  // the unit owns it now
  add(unit, panel);
  OMOD_WALK w;
  omod_walk_init(&w);
  w.pre = &ReplaceStep;
  w.post = &CloseGroupStep;
  // The handlers find the replacement state through this slot, and the new tree ends up in
  // rw_.targets.
  w.user[0] = reinterpret_cast<std::intptr_t>(&rw_);
  ASSERT_EQ(omod_walk_object(unit, &w), 1);
  EXPECT_EQ(rw_.not_replaced, 0);
  ENT_HEADER* rebuilt = rw_.targets.front().first;
  ASSERT_NE(rebuilt, nullptr);
  ENT_HEADER* member = omod_member_list(rebuilt)->first;
  ASSERT_NE(member, nullptr);
  PanelDesc back;
  ASSERT_EQ(PanelDescFromObject(member, &back, 0), 1);
  EXPECT_EQ(back.material, 88);

  // A profile: copied with the material in its record and its path unchanged.
  ProfileDesc d;
  // Only the material may change in the copy; the path value 900 is there to be found again.
  d.material = 40, d.path_kind = 0, d.path[0] = 900;
  ENT_HEADER* profile = keep(composite(OT_GROUP));
  ASSERT_EQ(ProfileDescToBlob(profile, &d), 1);
  add(profile, body());
  elem_attr_set_text(profile, "UnitCode", "0200");
  elem_attr_set_text(profile, "FurnType", "040000");
  ENT_HEADER* made = ReplacePanelMaterial(&rw_, profile);
  ASSERT_NE(made, nullptr);
  keep(made);
  // The last pick is the profile's, since the walk above already noted one. A profile offers zeros
  // for all four looks.
  EXPECT_EQ(picks_.back(), "040000 02 40 0,0,0,0");
  ProfileDesc after;
  ASSERT_EQ(ObjBlob62Read(made, &after), 1);
  EXPECT_EQ(after.material, 88);
  EXPECT_EQ(after.path[0], 900);
  EXPECT_EQ(number(made, "PriceID"), 88);
  EXPECT_EQ(number(made, "P2"), 5);
}

}  // namespace
