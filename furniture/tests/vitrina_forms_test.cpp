// Replacement through the catalogue forms with the real libVitrina.so over
// the demo catalogue: the library bound from the program folder only, the
// walk reached through its seams (a stand-in walk here that asks the kind's
// find export for each object), and "change" on the command line with the
// forms answered by the headless backend.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "furniture/forms/vitrina_forms.h"
#include "furniture/tests/tobj_place_fixture.h"
#include "geom/model/o_walk.h"
#include "input/select/sel_list.h"
#include "macro/tests/macro_scene_env.h"
#include "platform/files/paths.h"
#include "scene/undo/undo.h"
#include "testing/temp_folder.h"

namespace vitrina_forms_test {

using furn_test::TObjPlaceTest;
using macro_test::Feed;

// What the stand-in walk saw.
std::vector<int> g_kinds;
int g_unit71 = -1;

void set_attr(ENT_HEADER* e, const char* name, const char* value) {
  ASSERT_TRUE(obj_set_attr(blk_find_by_name(name), e, value)) << name;
}

// Asks the kind's find export with the object's article; a counterpart
// found is a new line carrying the found article.
int stand_in_enter(ENT_HEADER* object, OMOD_WALK* walk) {
  auto* item = reinterpret_cast<VITRINA_REPLACEMENT*>(walk->user[0]);
  g_kinds.push_back(item->kind);
  g_unit71 = item->unit71;
  const std::string article = tobj_attr_text("Article", object);
  VITRINA_FIND f{};
  f.article = article.c_str();
  if (!reinterpret_cast<VitrinaFindFn>(item->find)(&f)) return 2;
  ENT_HEADER* made = macro_test::line(50);
  obj_set_attr(blk_find_by_name("Article"), made, item->kind == VITRINA_MATERIAL ? article.c_str() : f.found_article);
  if (item->kind == VITRINA_MATERIAL) obj_set_attr(blk_find_by_name("Material"), made, f.found_article);
  item->collected.push_back({made, {}, 0});
  return 1;
}

class VitrinaFormsTest : public TObjPlaceTest {
 protected:
  void SetUp() override {
    TObjPlaceTest::SetUp();
    if (HasFatalFailure()) return;
    for (const char* name : {"Article", "UnitCode", "Material"})
      if (!blk_find_by_name(name)) {
        ASSERT_GT(blk_create(name, name, ATTR_TEXT, 40, 255, 2, nullptr), 0);
      }
    vitrina_seams = VITRINA_SEAMS{};
    g_kinds.clear();
    g_unit71 = -1;
  }
  void TearDown() override {
    vitrina_seams = VITRINA_SEAMS{};
    sel_unhighlight_all();
    TObjPlaceTest::TearDown();
  }
  static ENT_HEADER* cabinet(double x) {
    ENT_HEADER* e = macro_test::scene_line(x);
    set_attr(e, "Article", "ORD-600");
    return e;
  }
  static std::vector<std::string> articles() {
    std::vector<std::string> out;
    for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next)
      out.push_back(tobj_attr_text("Article", e));
    return out;
  }
  // "change" with the command line and the forms' list answer.
  static int change(const std::string& line, int list_item) {
    plat::headless_ui().push_list_choices({list_item});
    Feed feed{};
    on_line(line);
    return furn_cmd_change();
  }
};

TEST_F(VitrinaFormsTest, TheLibraryComesFromTheProgramFolderOnly) {
  {
    const VitrinaLibrary library;
    ASSERT_TRUE(library.loaded());
    EXPECT_NE(library.symbol("FindBoxFull"), nullptr);
  }
  // A program folder without it: not found elsewhere, and nothing happens.
  const std::string kept = plat::program_folder();
  ordel_test::TempFolder empty{"vitrina_none"};
  plat::set_program_folder(empty.str());
  vitrina_seams.walk_enter = &stand_in_enter;
  ENT_HEADER* e = cabinet(0);
  {
    const VitrinaLibrary library;
    EXPECT_FALSE(library.loaded());
  }
  EXPECT_EQ(VitrinaReplaceParts(e, 1, 1, 1, 1), nullptr);
  ordel_test::HeadlessBoxes boxes;
  EXPECT_EQ(change("furn all all done", 0), 0);
  plat::set_program_folder(kept);
  EXPECT_TRUE(g_kinds.empty());
  EXPECT_EQ(articles(), std::vector<std::string>{"ORD-600"});
}

TEST_F(VitrinaFormsTest, AnObjectIsReplacedOnlyThroughTheWalk) {
  const VitrinaLibrary library;
  ASSERT_TRUE(library.loaded());
  ENT_HEADER* e = cabinet(0);
  ENT_HEADER* made = e;
  // No walk callbacks: nothing is built.
  EXPECT_EQ(VitrinaReplaceObject(e, &made, nullptr, VITRINA_FURNITURE, library, 0, 0), 0);
  EXPECT_EQ(made, nullptr);
  vitrina_seams.walk_enter = &stand_in_enter;
  struct Case {
    int kind;
    int result;
    std::string article;
  };
  const std::vector<Case> cases = {
      {VITRINA_FURNITURE, 1, "ORD-600"},  // by its own article and sizes
      {VITRINA_ZAM, 1, "ORD-600"},
      {VITRINA_PAR_NULL, 0, ""},  // no find export of the kind
      {VITRINA_ST_SOS, 0, ""},
      {7, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    made = nullptr;
    EXPECT_EQ(VitrinaReplaceObject(e, &made, nullptr, c.kind, library, 0, 0), c.result);
    EXPECT_EQ(made ? tobj_attr_text("Article", made) : "", c.article);
    if (made) obj_destroy(made, nullptr);
  }
  // A furniture walk learns whether the second list holds a unit of code 71.
  ENT_HEADER* unit = macro_test::line(9);
  set_attr(unit, "UnitCode", "7102");
  const std::vector<ENT_HEADER*> second{unit};
  made = nullptr;
  EXPECT_EQ(VitrinaReplaceObject(e, &made, &second, VITRINA_FURNITURE, library, 0, 0), 1);
  EXPECT_EQ(g_unit71, 1);
  obj_destroy(made, nullptr);
  obj_destroy(unit, nullptr);
  EXPECT_EQ(vitrina_unit_code_is(e, 71), 0);
}

TEST_F(VitrinaFormsTest, ChangeReplacesThePickedObjectsInOneStep) {
  vitrina_seams.walk_enter = &stand_in_enter;
  cabinet(0);
  cabinet(100);
  ordel_test::HeadlessBoxes boxes;
  // The form cancelled: nothing changes.
  EXPECT_EQ(change("furn all all done", plat::LIST_CANCELLED), 0);
  EXPECT_EQ(articles(), (std::vector<std::string>{"ORD-600", "ORD-600"}));
  // Item 1 of the demo catalogue chosen: both become it, in one undo step.
  EXPECT_EQ(change("furn all all done", 1), 3);
  EXPECT_EQ(articles(), (std::vector<std::string>{"ORD-P1", "ORD-P1"}));
  EXPECT_EQ(vitrina_form_kind, VITRINA_FURNITURE);
  EXPECT_EQ(undo_steps_back(1), 1);
  EXPECT_EQ(articles(), (std::vector<std::string>{"ORD-600", "ORD-600"}));
  // The replacement form's "materials too" runs a material walk on each new object.
  g_kinds.clear();
  boxes.ui().push_answers({plat::IDYES});
  EXPECT_EQ(change("fas all all done", 0), 3);
  EXPECT_EQ(g_kinds, (std::vector<int>{VITRINA_ZAM, VITRINA_MATERIAL, VITRINA_ZAM, VITRINA_MATERIAL}));
  // Any other answer at the first prompt, or at the second, ends with 0.
  EXPECT_EQ(change("nothing", 0), 0);
  EXPECT_EQ(change("furn nothing", 0), 0);
}

TEST_F(VitrinaFormsTest, StandardsAndEmptyParametersOnlyShowTheirForm) {
  cabinet(0);
  ordel_test::HeadlessBoxes boxes;
  const std::size_t lists = boxes.ui().lists().size();
  EXPECT_EQ(change("shpar", 0), 3);
  EXPECT_EQ(boxes.ui().lists().size(), lists + 1);
  // Standards write the picked units first; without that, 0 and no form.
  EXPECT_EQ(change("shsos all done", 0), 0);
  EXPECT_EQ(boxes.ui().lists().size(), lists + 1);
  static std::string written;
  static std::size_t count = 0;
  vitrina_seams.write_unit_table = [](const std::vector<ENT_HEADER*>& objects, const char* path) {
    written = path;
    count = objects.size();
    return 1;
  };
  EXPECT_EQ(change("shsos all done", plat::LIST_CANCELLED), 3);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(written.substr(written.size() - 10), "/STSOS.DBF");
  EXPECT_EQ(articles(), std::vector<std::string>{"ORD-600"});
}

}  // namespace vitrina_forms_test
