// The organiser's textures and mappers dialogs headless through their entries,
// on a main database made in the test: a folder with two materials linked to
// looks of the material manager, each with its stored placement.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/app/app_state.h"
#include "core/filelib/strlib.h"
#include "core/msg/lang_text.h"
#include "core/msg/tmpl_lookup.h"
#include "core/params/mapper.h"
#include "core/params/mapset.h"
#include "core/settings/opt.h"
#include "core/tests/db_fixture.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "materials/manager/looks.h"
#include "materials/manager/manager.h"
#include "materials/organiser/org_mappers_dlg.h"
#include "materials/organiser/org_picker.h"
#include "materials/organiser/organiser_entry.h"
#include "materials/organiser/textures_dlg.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "platform/ui/ui_headless.h"
#include "testing/headless_boxes.h"
#include "testing/tmpl_spy_host.h"

namespace {

// What the dialog showed after a message: the selected tree item's text and
// the label (Windows-1251).
struct PickerShown {
  std::string selected, label;
  std::vector<std::string> sets;  // the texts of the set tree's rows shown
};

class OrgDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(txt_lang_load((plat::program_folder() + "OrdelRu.so").c_str()));
    tmpl_language_finder_install();
    app_state.app_db_connection = db_.get();
    ASSERT_GE(EnsureOrganizerTables(), 1);
    mapper_registry_free();
    mapper_register_core();
    mapper_registry_sort();
    MatLibCreate();
    const float v[17] = {0.8f, 0.6f, 0.1f, 1, 0.9f, 0.7f, 0.2f, 1, 0.9f, 0.9f, 0.9f, 1, 0, 0, 0, 1, 40};
    const std::int32_t folder = MatLibAddBuiltinFolder(0, "Std", "Стандартные");
    gold_ = MatLibAddBuiltinMaterial(folder, "m1", "Золото", v);
    silver_ = MatLibAddBuiltinMaterial(folder, "m2", "Серебро", v);
    copper_ = MatLibAddBuiltinMaterial(folder, "m3", "Медь", v);
    // The organiser: Дуб| with Светлый (gold, angle 30, transparency 0.5) and Тёмный (silver, shift 12).
    CAnyStrLibVrt lib;
    ASSERT_TRUE(lib.Open(MATORG_TABLE_LIBRARY, txt_res_field(13954, 1), "*.*", '|'));
    VRT_NODE* oak = lib.NewFolder(lib.GetLibraryRoot(), "Дуб", 1);
    ASSERT_TRUE(oak);
    light_ = lib.NewItem(oak, "Светлый", 1)->data.tag;
    dark_ = lib.NewItem(oak, "Тёмный", 1)->data.tag;
    lib.Close();
    link(light_, gold_);
    value(light_, 1, 6, 30);
    value(light_, 1, 11, 0.5);
    link(dark_, silver_);
    value(dark_, 1, 4, 12);
    mapset_init(&set_, 1005);
    set_.entries[2].material = gold_;
    set_.entries[3].material = copper_;
    opt_set_text(MATORG_TEXTURES_SETTING, "");
    opt_set_text((std::string(MATORG_TEXTURES_SETTING) + "Prev").c_str(), "");
    matorg_seams = {};
    textures_dialog_install();
    org_mappers_dialog_install();
    spy_.seen = [this](plat::TmplDialog& d, unsigned message, std::uintptr_t wparam) {
      if (message == plat::WM_COMMAND && plat::lo_word(wparam) <= plat::IDCANCEL) return;
      const int item = d.tree_selection(COrgPicker::ID_TREE);
      last_.selected = item ? d.tree_text(COrgPicker::ID_TREE, item) : "";
      last_.label = d.text(COrgPicker::ID_LABEL);
      last_.sets.clear();
      for (int row = 0; int shown = d.tree_visible_item(CRivEdedaduzoMappersDlg::ID_SETS, row); ++row)
        last_.sets.push_back(d.tree_text(CRivEdedaduzoMappersDlg::ID_SETS, shown));
    };
  }
  void TearDown() override {
    mapset_free(&set_);
    matorg_seams = {};
    MatLibDestroy();
    mapper_registry_free();
    app_state.app_db_connection = nullptr;
    plat::tmpl_set_finder(nullptr);
  }
  void link(std::int32_t id, std::int32_t look) {
    ASSERT_EQ(db_execute(db_.get(),
                         "INSERT INTO RivEdedaduzoStr (Key0, Key1, Key2, Key3, ParCode, ParValue) "
                         "VALUES (?, 1005, 1005, 1, 1, ?)",
                         {id, MatLibLookName(look)}),
              1);
  }
  void value(std::int32_t id, int element, int kind, double v) {
    ASSERT_EQ(db_execute(db_.get(),
                         "INSERT INTO RivEdedaduzoNum (Key0, Key1, Key2, Key3, ParCode, ParValue) "
                         "VALUES (?, 1005, 1005, ?, ?, ?)",
                         {id, element, kind, v}),
              1);
  }
  // A node step to an organiser path below the library's root.
  static std::string node(const std::string& path) {
    return "node 701 " + plat::cp1251_to_utf8(std::string(txt_res_field(13954, 1)) + (path.empty() ? "" : "|" + path)) +
           "\n";
  }
  int textures(int element, const std::string& steps) {
    EXPECT_TRUE(boxes_.ui().load_answer_script("dialog\n" + steps).empty());
    return RunMaterialTextures(&path_, &set_, element);
  }

  ordel_test::HeadlessBoxes boxes_;
  test_db::Database db_;
  ordel_test::TmplSpyHost spy_;
  std::int32_t gold_ = 0, silver_ = 0, copper_ = 0, light_ = 0, dark_ = 0;
  MAPSET set_{};
  std::string path_;
  PickerShown last_;
};

// The element linked to gold opens at Светлый; a click on Тёмный puts its
// look and placement into the element at once, the set-wide values untouched.
TEST_F(OrgDialogsTest, TexturesOpenAtTheLinkedMaterialAndApplyAClick) {
  EXPECT_EQ(textures(2, node("Дуб|Тёмный") + "press 1\n"), 1);
  const MAPSET_ENTRY& e = set_.entries[2];
  EXPECT_EQ(e.set, 1);
  EXPECT_EQ(e.material, silver_);
  EXPECT_FLOAT_EQ(e.mapping.shift_u, 12);
  EXPECT_FLOAT_EQ(e.mapping.angle, 0);
  EXPECT_FLOAT_EQ(set_.header.transparency, 0);
  EXPECT_EQ(path_, "Дуб|Тёмный");
  std::string previous;
  opt_get_string(&previous, (std::string(MATORG_TEXTURES_SETTING) + "Prev").c_str(), "");
  EXPECT_EQ(previous, "Дуб|Светлый");
  EXPECT_EQ(last_.selected, "Тёмный");

  // Opening again shows where the element's look now leads; Cancel keeps the set.
  EXPECT_EQ(textures(2, node("Дуб|Светлый") + "press 2\n"), 0);
  EXPECT_EQ(set_.entries[2].material, silver_);
}

// Element 0 takes the set-wide values too; a folder click only changes the
// label; command 1009 empties the element.
TEST_F(OrgDialogsTest, TexturesFolderClickAndNoMaterial) {
  ASSERT_EQ(textures(0, node("Дуб|Светлый") + "press 1\n"), 1);
  EXPECT_EQ(set_.entries[0].material, gold_);
  EXPECT_FLOAT_EQ(set_.entries[0].mapping.angle, 30);
  EXPECT_FLOAT_EQ(set_.header.transparency, 0.5f);

  std::vector<unsigned char> before(sizeof(MAPSET_ENTRY) * std::size_t(set_.variant_count));
  std::memcpy(before.data(), set_.entries, before.size());
  EXPECT_EQ(textures(2, node("Дуб") + "press 1\n"), 1);
  EXPECT_EQ(std::memcmp(before.data(), set_.entries, before.size()), 0);
  EXPECT_EQ(last_.selected, "Дуб");
  EXPECT_NE(last_.label.find("Дуб"), std::string::npos);

  EXPECT_EQ(textures(2, "click 701 right\nmenu 1009\npress 1\n"), 1);
  EXPECT_EQ(set_.entries[2].set, 0);
  EXPECT_EQ(set_.entries[2].material, 0);
  EXPECT_FLOAT_EQ(set_.entries[2].mapping.angle, tex_map_default().angle);
}

// A look that no organiser material links to opens with nothing selected.
TEST_F(OrgDialogsTest, TexturesOnAnUnlinkedLookSelectNothing) {
  path_ = "Дуб|Тёмный";
  EXPECT_EQ(textures(3, "press 2\n"), 0);
  EXPECT_EQ(last_.selected, "");
  EXPECT_EQ(set_.entries[3].material, copper_);
  // The previous path (command 1007) chooses and applies its material.
  opt_set_text((std::string(MATORG_TEXTURES_SETTING) + "Prev").c_str(), "Дуб|Тёмный");
  EXPECT_EQ(textures(3, "click 701 right\nmenu 1007\npress 1\n"), 1);
  EXPECT_EQ(set_.entries[3].material, silver_);
  EXPECT_EQ(last_.selected, "Тёмный");
}

// Two sets of 13 elements: element 2 of the first linked to gold, the
// second's own look unlinked.
class OrgMappersTest : public OrgDialogsTest {
 protected:
  void SetUp() override {
    OrgDialogsTest::SetUp();
    for (MAPSET& s : sets_) mapset_init(&s, 1005);
    sets_[0].entries[2].material = gold_;
    sets_[0].header.transparency = 0.25f;
    sets_[1].entries[0].material = copper_;
  }
  void TearDown() override {
    for (MAPSET& s : sets_) mapset_free(&s);
    OrgDialogsTest::TearDown();
  }
  int mappers(const std::string& steps) {
    EXPECT_TRUE(boxes_.ui().load_answer_script("dialog\n" + steps).empty());
    return RunMaterialMappers(&path_, 2, sets_);
  }
  MAPSET sets_[2]{};
};

// Element 2 opens at its material; a double-click on another copies it in
// with the set-wide values (431 ticked) and marks the element.
TEST_F(OrgMappersTest, ADoubleClickCopiesIntoTheElement) {
  EXPECT_EQ(mappers("select 1057 2\ndblclick 701 3\npress 1\n"), 1);
  EXPECT_EQ(sets_[0].entries[2].material, silver_);
  EXPECT_FLOAT_EQ(sets_[0].entries[2].mapping.shift_u, 12);
  EXPECT_FLOAT_EQ(sets_[0].header.transparency, 0);
  EXPECT_EQ(sets_[0].entries[3].material, 0);
  EXPECT_EQ(sets_[1].entries[2].material, 0);
  EXPECT_EQ(path_, "Дуб|Тёмный");
  ASSERT_GT(last_.sets.size(), 3u);
  EXPECT_EQ(last_.sets[2].back(), '*');
  EXPECT_NE(last_.sets[0].back(), '*');
  EXPECT_NE(last_.sets[3].back(), '*');
}

// The set's item with 431 cleared: every element gets the material, the
// set-wide values stay; the second set's look leads nowhere.
TEST_F(OrgMappersTest, ASetTakesTheMaterialInEveryElement) {
  EXPECT_EQ(mappers("check 431 0\n" + node("Дуб|Светлый") + "dblclick 701 2\npress 1\n"), 1);
  for (int e = 0; e < sets_[0].variant_count; ++e) {
    EXPECT_EQ(sets_[0].entries[e].material, gold_) << e;
    EXPECT_FLOAT_EQ(sets_[0].entries[e].mapping.angle, 30) << e;
  }
  EXPECT_FLOAT_EQ(sets_[0].header.transparency, 0.25f);
  EXPECT_EQ(sets_[1].entries[1].material, 0);
  for (int row = 0; row < 13; ++row) EXPECT_EQ(last_.sets[std::size_t(row)].back(), '*') << row;

  path_ = "Дуб|Светлый";
  EXPECT_EQ(mappers("select 1057 13\npress 1\n"), 1);
  EXPECT_EQ(last_.selected, "");
  EXPECT_EQ(path_, "");
}

// Command 1009 on an element empties it; Cancel gives back nothing.
TEST_F(OrgMappersTest, NoMaterialEmptiesTheElement) {
  sets_[1].entries[4].material = silver_;
  EXPECT_EQ(mappers("select 1057 17\nclick 701 right\nmenu 1009\npress 2\n"), 0);
  EXPECT_EQ(sets_[1].entries[4].material, silver_);
  EXPECT_EQ(mappers("select 1057 17\nclick 701 right\nmenu 1009\npress 1\n"), 1);
  EXPECT_EQ(sets_[1].entries[4].set, 0);
  EXPECT_EQ(sets_[1].entries[4].material, 0);
  EXPECT_EQ(sets_[1].entries[3].material, 0);
}

}  // namespace
