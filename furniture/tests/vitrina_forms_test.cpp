// Replacement through the catalogue forms with the real libVitrina.so over
// the demo catalogue: the library bound from the program folder only, the
// walk reached through its seams (a stand-in walk here that asks the kind's
// find export for each object), and "change" on the command line with the
// forms answered by the headless backend.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/app/app_record.h"
#include "furniture/elements/elem_attr.h"
#include "furniture/forms/vitrina_forms.h"
#include "furniture/room/replace_forms.h"
#include "furniture/tests/dbf_read.h"
#include "furniture/tests/sqlite_file.h"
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

// A replacement made by the walk is numbered as a unit before it enters the
// scene: the new unit is number 1 of its own.
int unit_enter(ENT_HEADER* object, OMOD_WALK* walk) {
  const int r = stand_in_enter(object, walk);
  auto* item = reinterpret_cast<VITRINA_REPLACEMENT*>(walk->user[0]);
  if (r == 1) set_attr(item->collected.back().object, "UnitCode", "10");
  return r;
}

TEST_F(VitrinaFormsTest, AReplacementIsNumberedAsAUnit) {
  for (const char* name : {"NUnit", "ULayers"})
    if (!blk_find_by_name(name)) {
      ASSERT_GT(blk_create(name, name, ATTR_NUMBER, 10, 0, 0, nullptr), 0);
    }
  replace_forms_install();
  vitrina_seams.walk_enter = &unit_enter;
  vitrina_seams.walk_leave = nullptr;
  cabinet(0);
  ordel_test::HeadlessBoxes boxes;
  EXPECT_EQ(change("furn all all done", 1), 3);
  ASSERT_EQ(articles(), std::vector<std::string>{"ORD-P1"});
  double unit = 0;
  EXPECT_EQ(elem_attr_get_number(scene_state.scene_objects.first, "NUnit", &unit), 1);
  EXPECT_EQ(unit, 1);
}

// The standards form gets the picked units as the production table of the
// selection (44 fields, a row per unit); here redirected to a folder of the test.
std::string g_table;
int (*g_unit_table)(const std::vector<ENT_HEADER*>&, const char*) = nullptr;

TEST_F(VitrinaFormsTest, StandardsGetThePickedUnitsAsTheProductionTable) {
  ordel_test::TempFolder folder{"stsos"};
  g_table = folder.str() + "STSOS.DBF";
  replace_forms_install();
  g_unit_table = vitrina_seams.write_unit_table;
  ASSERT_NE(g_unit_table, nullptr);
  vitrina_seams.write_unit_table = [](const std::vector<ENT_HEADER*>& objects, const char*) {
    return g_unit_table(objects, g_table.c_str());
  };
  set_attr(cabinet(0), "UnitCode", "10");
  ordel_test::HeadlessBoxes boxes;
  EXPECT_EQ(change("shsos all done", plat::LIST_CANCELLED), 3);
  int fields = 0;
  const std::vector<furn_test::DbfRow> rows = furn_test::read_dbf(g_table, &fields);
  EXPECT_EQ(fields, 44);
  EXPECT_EQ(rows.size(), 1u);
}

// A box's counterpart file is taken only from below the prototype folder;
// a box without its sizes or price id is not looked for at all.
TEST_F(VitrinaFormsTest, ABoxIsLookedForByItsSizesAndItsFileStaysInTheProtoFolder) {
  namespace fs = std::filesystem;
  const bool made_records = !app_record;
  if (made_records) app_records_alloc();
  const std::string kept_folder = plat::program_folder();
  const std::string kept_proto = app_record->proto_folder;
  ordel_test::TempFolder program{"vitrina_program"};
  fs::copy_file(kept_folder + "libVitrina.so", program.str() + "libVitrina.so");
  fs::copy_file(kept_folder + "CoreMain.mdb", program.str() + "CoreMain.mdb");
  fs::create_directories(program.str() + "proto");
  std::snprintf(app_record->proto_folder, sizeof app_record->proto_folder, "%sproto/", program.str().c_str());
  plat::set_program_folder(program.str());
  static int fitted = 0;
  fitted = 0;
  vitrina_seams.fit_object = [](ENT_HEADER*, ENT_HEADER**, const VITRINA_BOX_RESULT*, double, const char*) {
    return ++fitted;
  };
  ENT_HEADER* box = cabinet(0);
  {
    const VitrinaLibrary library;
    ASSERT_TRUE(library.loaded());
    VITRINA_REPLACEMENT item;
    item.old_object = box;
    item.kind = VITRINA_BOX;
    item.library = &library;
    EXPECT_EQ(VitrinaReplaceBox(&item), nullptr);  // no PriceID or sizes yet
    for (const char* name : {"PriceID", "XUnit", "YUnit", "ZUnit"})
      if (!blk_find_by_name(name)) {
        ASSERT_GT(blk_create(name, name, ATTR_TEXT, 40, 255, 2, nullptr), 0);
      }
    set_attr(box, "PriceID", "5");
    set_attr(box, "XUnit", "600");
    set_attr(box, "YUnit", "560");
    set_attr(box, "ZUnit", "720");
    for (const char* draw : {"../CoreMain.mdb", "/etc/passwd", "missing.j7"}) {
      SCOPED_TRACE(draw);
      sqlite_file::exec(program.str() + "CoreMain.mdb",
                        std::string("UPDATE TArticles SET ArticleDraw = '") + draw + "' WHERE ArticleCode = 1");
      std::memset(&vitrina_box_result, 0, sizeof vitrina_box_result);
      EXPECT_EQ(VitrinaReplaceBox(&item), nullptr);
      EXPECT_STREQ(vitrina_box_result.article, "ORD-600");  // found, then refused
    }
    set_attr(box, "XUnit", "599");
    std::memset(&vitrina_box_result, 0, sizeof vitrina_box_result);
    EXPECT_EQ(VitrinaReplaceBox(&item), nullptr);
    EXPECT_STREQ(vitrina_box_result.article, "");  // no article of those sizes
  }
  EXPECT_EQ(fitted, 0);
  plat::set_program_folder(kept_folder);
  std::snprintf(app_record->proto_folder, sizeof app_record->proto_folder, "%s", kept_proto.c_str());
  if (made_records) app_records_free();
}

}  // namespace vitrina_forms_test
