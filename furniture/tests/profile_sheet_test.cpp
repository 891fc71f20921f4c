// The profile property sheet through its entry function on the headless
// template host: the form's defaults and checks, the material and colour
// lists, and the section and end cuts of the cutting page.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/msg/tmpl_lookup.h"
#include "core/settings/opt.h"
#include "frame/seams.h"
#include "furniture/catalogue/db_records.h"
#include "furniture/catalogue/obdb.h"
#include "furniture/dialogs/profile_sheet.h"
#include "furniture/panels/profile_command.h"
#include "furniture/tests/main_db_copy.h"
#include "geom/model/o_list.h"
#include "geom/model/scene_state.h"
#include "macro/tests/macro_scene_env.h"
#include "platform/text/codepage.h"
#include "platform/ui/dlg_template.h"
#include "testing/headless_boxes.h"
#include "ui/dialogs/dlg_entries.h"

namespace {

constexpr double kProfileTestPi = 3.141592653589793;

double profile_sent_number(const DB_PARAM_BLOCK* b, int code) {
  for (std::int32_t i = 0; i < b->num_count; ++i)
    if (b->nums[i].ParCode == code) return b->nums[i].Value;
  return -1;
}
std::int32_t profile_sent_oid(const DB_PARAM_BLOCK* b, int code) {
  for (std::int32_t i = 0; i < b->oid_count; ++i)
    if (b->oids[i].ParCode == code) return db_oid_number(b->oids[i].Oid);
  return 0;
}
// One profile material, 101, of one colour, 201.
int profile_one_material(DB_PARAM_BLOCK* b) {
  DbAnswer a(1006);
  const int command = int(profile_sent_number(b, 1)), query = int(profile_sent_number(b, 20));
  if (command == 3 && query == 211) {
    a.name_list({"65000000Бук"}, {profile_sent_oid(b, 41) == 101 ? 1 : 0});
  } else if (command == 3 && query == 212) {
    a.name_list({"C9000000Белый"}, {0});
  } else if (command == 0 && (profile_sent_oid(b, 40) == 101 || profile_sent_oid(b, 40) == 201)) {
    a.oid(1001, db_oid_of(profile_sent_oid(b, 40)));
    if (profile_sent_oid(b, 40) == 101) a.num(1008, 2);  // a profile material
  } else {
    return 0;
  }
  return a.commit(b);
}

// The section of material 101: a plank 40 wide and 20 high.
int profile_plank(DB_PARAM_BLOCK* b) {
  if (int(profile_sent_number(b, 20)) != 2 || profile_sent_oid(b, 40) != 101) return 0;
  DbAnswer a(1007);
  a.num(2002, 2);
  a.num(2004, 100);
  a.num(2006, 40);
  a.num(2007, 20);
  return a.commit(b);
}

void profile_no_look(std::int32_t, plat::TmplDialog*, int, plat::Surface2D*, std::uint32_t, double,
                     void (*)(const float*, int, void*), void*) {}

class ProfileSheetTest : public furn_test::MainDbCopyOver<macro_test::MacroSceneTest> {
 protected:
  void SetUp() override {
    MainDbCopyOver::SetUp();
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    opt_clear();
    kept_ = dlg_entry_seams.COrdelProfileDlg;
    kept_slots_ = OBdbFunc;
    kept_look_ = frame_seams.matlib.show_look;
    OBdbFunc.pMaterial = &profile_one_material;
    profile_sheet_install();
    ObjBlob62Init(&desc_);
    desc_.material = 101;
    desc_.path[0] = 300;  // a straight profile of 300
  }
  void TearDown() override {
    dlg_entry_seams.COrdelProfileDlg = kept_;
    OBdbFunc = kept_slots_;
    frame_seams.matlib.show_look = kept_look_;
    opt_clear();
    plat::tmpl_set_finder(nullptr);
    MainDbCopyOver::TearDown();
  }
  int Run(const std::string& steps, ENT_HEADER** slot = nullptr) {
    EXPECT_TRUE(boxes_.ui().load_answer_script(plat::cp1251_to_utf8(steps)).empty()) << steps;
    return RunProfilePropertySheet(&desc_, slot);
  }
  // A profile built from the description, standing in the scene; the
  // material library manager is there, so the sheet has its box 431.
  ENT_HEADER* SceneProfile() {
    frame_seams.matlib.show_look = &profile_no_look;
    OBdbFunc.pTypePars = &profile_plank;
    ENT_HEADER* made = ProfileDescMakeObject(&desc_);
    if (made) lst_append_in_slot(0, &scene_state.scene_objects, made);
    return made;
  }
  static double Length(ENT_HEADER* object) {
    ProfileDesc d;
    return ObjBlob62Read(object, &d) ? d.path[0] : -1;
  }

  ordel_test::HeadlessBoxes boxes_;
  DlgClassSlot kept_ = nullptr;
  OBDB_FUNCS kept_slots_{};
  decltype(frame_seams.matlib.show_look) kept_look_ = nullptr;
  ProfileDesc desc_{};
};

TEST_F(ProfileSheetTest, AChangeOfFormWritesItsDefaults) {
  desc_.path_kind = 2;
  const double values[5] = {1, 2, 3, 4, 1};
  std::copy(values, values + 5, desc_.path);
  ASSERT_EQ(Run("dialog\nselect 231 3\nselect 231 2\npress 1\n"), 1);
  EXPECT_EQ(desc_.path_kind, 2);
  EXPECT_EQ(desc_.path[0], 300);
  EXPECT_EQ(desc_.path[1], 300);
  EXPECT_EQ(desc_.path[2], kProfileTestPi / 2);
  EXPECT_EQ(desc_.path[3], 150);
  EXPECT_EQ(desc_.path[4], 1);  // the symmetry stays
  ASSERT_EQ(Run("dialog\nselect 231 3\npress 1\n"), 1);
  EXPECT_EQ(desc_.path[0], 150);
  EXPECT_EQ(desc_.path[1], 0);
  EXPECT_EQ(desc_.path[2], kProfileTestPi / 2);
}

TEST_F(ProfileSheetTest, TheFormsValuesAreChecked) {
  desc_.path_kind = 1;
  desc_.path[0] = 300, desc_.path[1] = 10;
  ASSERT_EQ(Run("dialog\nset 112 -5\npress 1\n"), 1);
  EXPECT_EQ(desc_.path[1], -5);
  ASSERT_EQ(Run("dialog\nset 112 -0.05\npress 1\nesc\n"), 0);
  EXPECT_EQ(desc_.path[1], -5);
  ASSERT_EQ(Run("dialog\nset 111 0.05\npress 1\nesc\n"), 0);
  EXPECT_EQ(desc_.path[0], 300);
  // Angles are typed in degrees and kept in radians; a change below the angle tolerance is none.
  desc_.path_kind = 2;
  desc_.path[0] = desc_.path[1] = 300, desc_.path[2] = 1, desc_.path[3] = 150;
  ASSERT_EQ(Run("dialog\nset 113 90\npress 1\n"), 1);
  EXPECT_EQ(desc_.path[2], kProfileTestPi / 2);
  ASSERT_EQ(Run("dialog\nset 113 90.0000001\npress 1\n"), 1);
  EXPECT_EQ(desc_.path[2], kProfileTestPi / 2);
}

TEST_F(ProfileSheetTest, AMaterialOfOneColourChoosesItAndNoneEmptiesBoth) {
  ASSERT_EQ(Run("dialog\npress 1\n"), 1);
  EXPECT_EQ(desc_.material, 101);
  EXPECT_EQ(desc_.colour, 201);
  ASSERT_EQ(Run("dialog\nselect 232 0\npress 1\n"), 1);
  EXPECT_EQ(desc_.material, 0);
  EXPECT_EQ(desc_.colour, 0);
  // Without the lists the profile keeps what it has.
  OBdbFunc.pMaterial = nullptr;
  desc_.material = 101, desc_.colour = 201;
  ASSERT_EQ(Run("dialog\npress 1\n"), 1);
  EXPECT_EQ(desc_.material, 101);
  EXPECT_EQ(desc_.colour, 201);
}

TEST_F(ProfileSheetTest, TheCuttingPageStoresSectionAndEnds) {
  desc_.start.mitre = 1;
  desc_.start.angle = 0.5;
  desc_.section_offset[0] = 10;
  ASSERT_EQ(Run("dialog\nselect 12320 1\nset 101 45\nset 102 10.05\nselect 234 0\npress 1\n"), 1);
  EXPECT_EQ(desc_.section_angle, kProfileTestPi / 4);
  EXPECT_EQ(desc_.section_offset[0], 10);
  EXPECT_EQ(desc_.start.mitre, 0);
  EXPECT_EQ(desc_.start.angle, 0);
  EXPECT_EQ(opt_get_int("OrdelProfileDlg.Page", -9), 1);
  // The remembered page opens; a tenth is a change.
  ASSERT_EQ(Run("dialog\nset 102 10.1\nselect 233 1\nset 106 30\nset 107 5\npress 1\n"), 1);
  EXPECT_DOUBLE_EQ(desc_.section_offset[0], 10.1);
  EXPECT_EQ(desc_.finish.mitre, 1);
  EXPECT_DOUBLE_EQ(desc_.finish.angle, kProfileTestPi / 6);
}

// With the box ticked each stored change builds the working object again in
// its place; without it the change waits for Apply.
TEST_F(ProfileSheetTest, AppliedChangesRebuildTheWorkingObjectInItsPlace) {
  ENT_HEADER* slot = SceneProfile();
  ASSERT_NE(slot, nullptr);
  ASSERT_EQ(Run("dialog\ncheck 431 1\nset 111 500\npress 1\n", &slot), 1);
  ASSERT_EQ(scene_state.scene_objects.count, 1);
  EXPECT_EQ(scene_state.scene_objects.first, slot);
  EXPECT_EQ(Length(slot), 500);
  // Unticked: OK keeps the object; Apply rebuilds it.
  ASSERT_EQ(Run("dialog\ncheck 431 0\nset 111 700\npress 1\n", &slot), 1);
  EXPECT_EQ(desc_.path[0], 700);
  EXPECT_EQ(Length(slot), 500);
  ASSERT_EQ(Run("dialog\nset 111 800\nfocus 432\npress 12321\npress 1\n", &slot), 1);
  EXPECT_EQ(Length(slot), 800);
  EXPECT_EQ(scene_state.scene_objects.count, 1);
}

// The command's edit shows a working copy while the profile itself is hidden;
// afterwards only the profile is left, shown again and as it was.
TEST_F(ProfileSheetTest, TheEditRunsOnAWorkingCopyAndLeavesOnlyTheProfile) {
  ENT_HEADER* profile = SceneProfile();
  ASSERT_NE(profile, nullptr);
  const std::uint32_t flags = profile->flags;
  struct Case {
    const char* steps;
    int accepted;
    double length;  // of the description afterwards
  } cases[] = {
      {"dialog\ncheck 431 1\nset 111 500\npress 1\n", 1, 500},
      {"dialog\nset 111 900\nesc\n", 0, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    ProfileDesc d = desc_;
    d.path[0] = 300;
    ASSERT_TRUE(boxes_.ui().load_answer_script(c.steps).empty());
    EXPECT_EQ(ProfileEditInDialog(profile, &d), c.accepted);
    EXPECT_EQ(d.path[0], c.length);
    ASSERT_EQ(scene_state.scene_objects.count, 1);
    EXPECT_EQ(scene_state.scene_objects.first, profile);
    EXPECT_EQ(profile->flags, flags);
    EXPECT_EQ(Length(profile), 300);
  }
}

}  // namespace
