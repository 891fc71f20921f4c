// The material dialogs and pages on Qt widgets, offscreen, answered by the
// same script steps as headless: what they store comes out the same, a
// double-click in the look page's tree reaches its owner, the object
// material dialog's state images answer a click, the mapper dialog marks a
// changed part, and a picture of each as
// it shows is compared with the expected one; the scene browser likewise.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/app/app_state.h"
#include "core/filelib/strlib.h"
#include "core/msg/tmpl_lookup.h"
#include "core/params/mapper.h"
#include "core/settings/opt.h"
#include "core/tests/db_fixture.h"
#include "core/text/resfield.h"
#include "frame/tests/frame_test_env.h"
#include "geom/model/o_ext.h"
#include "materials/dialogs/mappers_dlg.h"
#include "materials/dialogs/mattable_dlg.h"
#include "materials/dialogs/objmat_dlg.h"
#include "materials/dialogs/selectmat_page.h"
#include "materials/dialogs/texcalc_dlg.h"
#include "materials/dialogs/texplace_page.h"
#include "materials/manager/looks.h"
#include "materials/manager/manager.h"
#include "materials/organiser/browse_dlg.h"
#include "materials/organiser/org_mappers_dlg.h"
#include "materials/organiser/organiser_entry.h"
#include "materials/organiser/textures_dlg.h"
#include "materials/organiser/findopts_dlg.h"
#include "materials/organiser/organiser_dlg.h"
#include "materials/organiser/organiser_entry.h"
#include "materials/organiser/sets_dlg.h"
#include "core/settings/opt.h"
#include "core/app/app_state.h"
#include "core/tests/db_fixture.h"
#include "platform/qt/qt_ui.h"
#include "platform/text/codepage.h"
#include "platform/ui/ui_headless.h"
#include "scene/file/scene_info.h"
#include "scene/tests/file/file_bytes.h"
#include "scene/undo/undo.h"
#include "testing/build_paths.h"
#include "testing/picture_compare.h"
#include "testing/temp_folder.h"
#include "ui/dialogs/dlg_entries.h"

namespace {

struct LookHost {
  CSelectMatDlg page;
  std::int32_t mask = 0, look = 0;
  int double_clicks = 0;
};

std::intptr_t look_host_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                             void* context) {
  auto* o = static_cast<LookHost*>(context);
  if (message == plat::WM_INITDIALOG) {
    o->page.SetCallbacks(nullptr,
                         [](int ok, void* owner) {
                           auto* self = static_cast<LookHost*>(owner);
                           self->page.Read(&self->mask, &self->look);
                           self->page.window()->end(ok ? 1 : 2);
                         },
                         [](int, void* owner) { ++static_cast<LookHost*>(owner)->double_clicks; }, nullptr, o);
    CSelectMatDlg::proc(d, message, wparam, lparam, &o->page);
    o->page.Show(o->mask, o->look);
    return 1;
  }
  return CSelectMatDlg::proc(d, message, wparam, lparam, &o->page);
}

struct PlaceHost {
  CTexPlaceDlg page;
  std::int32_t mask = 0;
  TEX_MAP record{};
};

std::intptr_t place_host_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                              void* context) {
  auto* o = static_cast<PlaceHost*>(context);
  if (message == plat::WM_INITDIALOG) {
    o->page.SetCallbacks(nullptr,
                         [](int ok, void* owner) {
                           auto* self = static_cast<PlaceHost*>(owner);
                           self->page.Read(&self->mask, &self->record);
                           self->page.window()->end(ok ? 1 : 2);
                         },
                         o);
    CTexPlaceDlg::proc(d, message, wparam, lparam, &o->page);
    o->page.Show(o->mask, o->record);
    return 1;
  }
  return CTexPlaceDlg::proc(d, message, wparam, lparam, &o->page);
}

class MatDialogsQt : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    rend_info_defaults();
    mat_record_init();
    seams_ = dlg_entry_seams;
    mapper_registry_free();
    mapper_register_core();
    mapper_registry_sort();
    MatLibCreate();
    const float v[17] = {0.8f, 0.6f, 0.1f, 1, 0.9f, 0.7f, 0.2f, 1, 0.9f, 0.9f, 0.9f, 1, 0, 0, 0, 1, 40};
    const std::int32_t folder = MatLibAddBuiltinFolder(0, "Std", "Стандартные");
    gold_ = MatLibAddBuiltinMaterial(folder, "m1", "Золото", v);
    silver_ = MatLibAddBuiltinMaterial(folder, "m2", "Серебро", v);
    char name[] = "t";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
  }
  void TearDown() override {
    plat::qtui::ui_stop_qt();
    MatLibDestroy();
    mapper_registry_free();
    dlg_entry_seams = seams_;
    mattable_seams = {};
    plat::tmpl_set_finder(nullptr);
    plat::headless_ui().clear_scripts();
    StoreTest::TearDown();
  }
  std::string shot(const char* name) const { return folder_.str() + "/" + name; }
  static std::string mismatch(const std::string& written, const char* expected) {
    return ordel_test::picture_mismatch(ordel_test::file_bytes(ordel_test::build_path(MATERIALS_QT_TEST_DATA) + expected),
                                        ordel_test::file_bytes(written));
  }
  static std::string pick(const char* name) {
    return "node 1042 " + plat::cp1251_to_utf8(std::string(txt_load(6272)) + "|Стандартные|" + name) + "\n";
  }

  DLG_ENTRY_SEAMS seams_{};
  std::int32_t gold_ = 0, silver_ = 0;
  const ordel_test::TempFolder folder_{"mat_dialogs_qt"};
};

// The material table with a built-in material selected: its path, no file
// or size, the delete and edit buttons off; OK changes nothing.
TEST_F(MatDialogsQt, TheMaterialTableShowsTheSelectedItem) {
  mattable_dialog_install();
  const std::int32_t looks = matlib_look_count();
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\n" + pick("Золото") + "grab " + shot("mattable.png") +
                                                     "\npress 1\n").empty());
  EXPECT_EQ(RunMatTableDialog(), 1);
  EXPECT_EQ(matlib_look_count(), looks);
  EXPECT_EQ(mismatch(shot("mattable.png"), "mattable.png"), "");
}

// The organiser's find options on Qt widgets: flag A of 1 shows 431 cleared,
// and the boxes come back through the entry as headless.
TEST_F(MatDialogsQt, TheFindOptionsShowTheirFlags) {
  findopts_dialog_install();
  int choice = 1, a = 1, b = 0, c = 1;
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\ngrab " + shot("findopts.png") +
                                                     "\ncheck 503 1\ncheck 433 0\npress 1\n").empty());
  EXPECT_EQ(RunMatFindOptsDialog(&choice, &a, &b, &c), 1);
  EXPECT_EQ(choice, 2);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(c, 0);
  EXPECT_EQ(mismatch(shot("findopts.png"), "findopts.png"), "");
}

// The material organiser with a material selected: the tree opened down to
// it, its id and look on the pattern page, its path below the tree; OK hands
// the path back as headless.
TEST_F(MatDialogsQt, TheOrganiserShowsTheSelectedMaterial) {
  test_db::Database db;
  app_state.app_db_connection = db.get();
  organizer_dialog_install();
  ASSERT_GE(EnsureOrganizerTables(), 1);
  {
    CAnyStrLibVrt lib;
    ASSERT_TRUE(lib.Open(MATORG_TABLE_LIBRARY, "Материалы", "*.*", '|'));
    VRT_NODE* oak = lib.NewFolder(lib.GetLibraryRoot(), "Дуб", 1);
    ASSERT_TRUE(oak && lib.NewItem(oak, "Светлый", 1) && lib.NewItem(oak, "Тёмный", 1));
    lib.Close();
  }
  EXT_WORK r{};
  MAPSET set{};
  mapset_init(&set, 1);
  set.entries[0].material = gold_;
  unipar_set_to_record(set, &r);
  mapset_free(&set);
  ASSERT_EQ(matorg_save_params(2, r), 1);
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\ngrab " + shot("organiser.png") + "\npress 1\n").empty());
  std::string path = "Дуб|Светлый";
  EXPECT_EQ(RunMaterialOrganizer(&path, 0, 0, nullptr), 1);
  EXPECT_EQ(path, "Дуб|Светлый");
  app_state.app_db_connection = nullptr;
  matorg_seams = {};
  EXPECT_EQ(mismatch(shot("organiser.png"), "organiser.png"), "");
}

// The material sets dialog with a material chosen at 30 degrees: the tree,
// the history line, the angle and the look; OK dresses the record as headless.
TEST_F(MatDialogsQt, TheSetsDialogShowsTheChoice) {
  test_db::Database db;
  app_state.app_db_connection = db.get();
  sets_dialog_install();
  opt_set_int("RivEdedaduzo.Set.Total", 0);
  ASSERT_GE(EnsureOrganizerTables(), 1);
  {
    CAnyStrLibVrt lib;
    ASSERT_TRUE(lib.Open(MATORG_TABLE_LIBRARY, "Материалы", "*.*", '|'));
    VRT_NODE* oak = lib.NewFolder(lib.GetLibraryRoot(), "Дуб", 1);
    ASSERT_TRUE(oak && lib.NewItem(oak, "Светлый", 1));
    lib.Close();
  }
  EXT_WORK r{};
  MAPSET set{};
  mapset_init(&set, 1);
  set.entries[0].material = gold_;
  unipar_set_to_record(set, &r);
  mapset_free(&set);
  ASSERT_EQ(matorg_save_params(2, r), 1);
  EXT_WORK work{};
  work.style = 1;
  work.part_count = 2;
  const std::string pick_oak = "node 701 " + plat::cp1251_to_utf8("Материалы|Дуб|Светлый") + "\n";
  ASSERT_TRUE(plat::headless_ui()
                  .load_answer_script("dialog\n" + pick_oak + "select 231 2\ngrab " + shot("sets.png") + "\npress 1\n")
                  .empty());
  EXPECT_EQ(RunMaterialSets(&work, nullptr, 0, nullptr), 1);
  EXPECT_EQ(work.material[0], gold_);
  EXPECT_EQ(work.mapping[0].angle, 30.0f);
  app_state.app_db_connection = nullptr;
  matorg_seams = {};
  EXPECT_EQ(mismatch(shot("sets.png"), "sets.png"), "");
}

// The texture calculation dialog in the program's dialog font: the mode, the
// list and the order rows, and OK storing the ticked rows as headless.
TEST_F(MatDialogsQt, TheTextureCalculatorShowsAndStoresItsOrder) {
  EXT_WORK work{};
  work.state = 0x40000;
  work.defaults = rend_info_default();
  work.defaults.level_count = 2;
  work.defaults.levels[0] = 3, work.defaults.levels[1] = 1;
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\ngrab " + shot("texcalc.png") + "\ntick 601 2 1\npress 1\n").empty());
  CSetTexCalcDlg dialog(&work, nullptr, 0, nullptr, 0);
  EXPECT_EQ(dialog.Run(), 1);
  EXPECT_EQ(work.defaults.level_count, 3);
  EXPECT_EQ(work.defaults.levels[2], 2);
  EXPECT_EQ(mismatch(shot("texcalc.png"), "texcalc.png"), "");
}

// The placement page with some fields undetermined, and a typed scale carried
// to its twin under the lock.
TEST_F(MatDialogsQt, ThePlacementPageShowsUndeterminedFields) {
  PlaceHost o;
  o.mask = static_cast<std::int32_t>(TEX_MASK_ALL & ~(TEX_MASK_SMOOTH | TEX_MASK_SHIFT_V));
  o.record = tex_map_default();
  o.record.angle = 30;
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\ngrab " + shot("texplace.png") +
                                                     "\nset 1018 2.5\nfocus 1023\nenter\n").empty());
  EXPECT_EQ(plat::tmpl_host().run_modal(nullptr, "#3009", &place_host_proc, &o, 0), 1);
  EXPECT_FLOAT_EQ(o.record.scale_v, 2.5f);
  EXPECT_EQ(o.mask & TEX_MASK_SHIFT_V, 0);
  EXPECT_EQ(mismatch(shot("texplace.png"), "texplace.png"), "");
}

// The look page: the chosen material with its colours on the sphere, and a
// double-click on a node reaching the owner's callback.
TEST_F(MatDialogsQt, TheLookPageShowsTheLookAndTellsADoubleClick) {
  LookHost o;
  o.mask = CSelectMatDlg::kHasLook;
  o.look = gold_;
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\ngrab " + shot("selectmat.png") + "\n" + pick("Серебро") +
                                                     "dblclick 1042 0\nenter\n").empty());
  EXPECT_EQ(plat::tmpl_host().run_modal(nullptr, "#3010", &look_host_proc, &o, 0), 1);
  EXPECT_EQ(o.double_clicks, 1);
  EXPECT_EQ(mismatch(shot("selectmat.png"), "selectmat.png"), "");
}

// The object material dialog: its tree with the state images and the look
// page; a click on a part's image makes it the part's own, as headless.
TEST_F(MatDialogsQt, TheObjectMaterialDialogAnswersAsHeadless) {
  EXT_WORK in{};
  in.state = -1;
  in.defaults = rend_info_default();
  in.part_count = 4;
  for (int i = 0; i < 4; ++i) in.third[i] = -1, in.material[i] = gold_, in.mapping[i] = tex_map_default();
  in.list1[0] = in.list1[2] = in.list1[3] = 1;
  in.own[0] = in.own[3] = 1;
  in.material[3] = silver_;
  EXT_WORK* records[] = {&in};
  int preview = 0;
  CSetObjMatDlg dialog(records, 1, nullptr, 0, &preview);
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\ngrab " + shot("objmat.png") + "\ntreestate 1057 1\n" +
                                                     pick("Серебро") + "enter\n").empty());
  EXPECT_EQ(dialog.Run(), 1);
  EXPECT_EQ(CSetObjMatDlg::PartState(dialog.record(0), 2), CSetObjMatDlg::kStateOwn);
  EXPECT_EQ(dialog.record(0).material[2], silver_);
  EXPECT_EQ(mismatch(shot("objmat.png"), "objmat.png"), "");
}

// The mapper dialog on two elements under its title: a part whose look was
// changed shows its mark, and OK writes the look into the element's set.
TEST_F(MatDialogsQt, TheMapperDialogMarksAChangedPart) {
  MAPSET sets[2]{};
  for (MAPSET& s : sets) {
    mapset_init(&s, 1005);
    for (int i = 0; i < s.variant_count; ++i) s.entries[i].material = gold_;
  }
  MAPSET* list[] = {&sets[0], &sets[1]};
  EXT_WORK r{};
  unipar_set_to_record(sets[0], &r);
  r.state |= 0x20000;
  const std::string part2 = plat::cp1251_to_utf8(ObjMatPartName(r, 0, 0, 0) + "|" + ObjMatPartName(r, 0, 0, 2));
  dlg_entry_seams = seams_;
  mappers_dialog_install();
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\nnode 1057 " + part2 + "\n" + pick("Серебро") +
                                                     "grab " + shot("mappers.png") + "\nenter\n").empty());
  EXPECT_EQ(RunMappingDialog("Материалы стены", 2, list), 1);
  EXPECT_EQ(sets[0].entries[2].material, silver_);
  EXPECT_EQ(sets[1].entries[2].material, gold_);
  for (MAPSET& s : sets) mapset_free(&s);
  EXPECT_EQ(mismatch(shot("mappers.png"), "mappers.png"), "");
}

// The scene file browser on the home folder: two scenes, one with a drawn
// preview, the second chosen; its button hands the path back as headless.
TEST_F(MatDialogsQt, TheSceneBrowserShowsTheFoldersScenes) {
  const ordel_test::TempFolder home("browse_qt");
  const char* kept_home = std::getenv("HOME");
  const std::string kept = kept_home ? kept_home : "";
  const char* kept_tz = std::getenv("TZ");
  const std::string tz = kept_tz ? kept_tz : "";
  setenv("HOME", home.path().c_str(), 1);
  setenv("TZ", "UTC", 1);
  tzset();
  scene_file_seams_install();
  std::filesystem::create_directory(home.path() / plat::cp1251_to_utf8("Проекты"));
  const struct {
    const char* file;
    const char* title;
    bool drawn;
  } scenes[] = {{"kitchen.j7", "Кухня", true}, {"hall.j7", "Прихожая", false}};
  for (const auto& sc : scenes) {
    SCENE_INFO* info = scene_info_new();
    scene_info_set_title(info, sc.title);
    if (sc.drawn) {
      // A mono preview: a frame and a filled square.
      info->preview_kind = 1;
      for (int y = 10; y < 78; ++y)
        for (int x = 12; x < 92; ++x)
          if (y < 14 || y >= 74 || x < 16 || x >= 88 || (x >= 40 && x < 64 && y >= 30 && y < 54))
            info->picture[(y * 104 + x) / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
    const std::string bytes = file_bytes::written([&](BFS* s) { return scene_write_header(s, info); });
    vfree_if_set(info);
    const std::filesystem::path file = home.path() / sc.file;
    std::ofstream(file, std::ios::binary) << bytes;
    std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::from_sys(
                                               std::chrono::time_point_cast<std::chrono::system_clock::duration>(
                                                   std::chrono::sys_days{std::chrono::year{2024} / 3 / 5})));
  }
  matorg_seams = {};
  browse_dialog_install();
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\nselect 1234 1\ngrab " + shot("browse.png") +
                                                     "\npress 202\n").empty());
  std::string folder = plat::utf8_to_cp1251(home.path().string()), path;
  EXPECT_EQ(RunBrowseDialog(&folder, &path), CBrowseDlg::kByOther);
  EXPECT_EQ(path, plat::utf8_to_cp1251(home.path().string()) + "/kitchen.j7");
  matorg_seams = {};
  setenv("HOME", kept.c_str(), 1);
  if (kept_tz) setenv("TZ", tz.c_str(), 1);
  else unsetenv("TZ");
  tzset();
  EXPECT_EQ(mismatch(shot("browse.png"), "browse.png"), "");
}

// The organiser on a database made for the test: Дуб| with Светлый linked
// to gold and Тёмный to silver (shifted by 12).
class OrgDialogsQt : public MatDialogsQt {
 protected:
  void SetUp() override {
    MatDialogsQt::SetUp();
    if (HasFatalFailure()) return;
    app_state.app_db_connection = db_.get();
    ASSERT_GE(EnsureOrganizerTables(), 1);
    CAnyStrLibVrt lib;
    ASSERT_TRUE(lib.Open(MATORG_TABLE_LIBRARY, txt_res_field(13954, 1), "*.*", '|'));
    VRT_NODE* oak = lib.NewFolder(lib.GetLibraryRoot(), "Дуб", 1);
    ASSERT_TRUE(oak);
    const std::int32_t light = lib.NewItem(oak, "Светлый", 1)->data.tag, dark = lib.NewItem(oak, "Тёмный", 1)->data.tag;
    lib.Close();
    for (const auto& [id, look] : {std::pair{light, gold_}, std::pair{dark, silver_}})
      ASSERT_EQ(db_execute(db_.get(), "INSERT INTO RivEdedaduzoStr (Key0, Key1, Key2, Key3, ParCode, ParValue) "
                                      "VALUES (?, 1005, 1005, 1, 1, ?)", {id, MatLibLookName(look)}), 1);
    ASSERT_EQ(db_execute(db_.get(), "INSERT INTO RivEdedaduzoNum (Key0, Key1, Key2, Key3, ParCode, ParValue) "
                                    "VALUES (?, 1005, 1005, 1, 4, 12.0)", {dark}), 1);
    opt_set_text(MATORG_TEXTURES_SETTING, "");
    opt_set_text(MATORG_MAPPERS_SETTING, "");
    matorg_seams = {};
    for (MAPSET& s : sets_) mapset_init(&s, 1005);
    sets_[0].entries[2].material = gold_;
  }
  void TearDown() override {
    for (MAPSET& s : sets_) mapset_free(&s);
    matorg_seams = {};
    app_state.app_db_connection = nullptr;
    MatDialogsQt::TearDown();
  }

  test_db::Database db_;
  MAPSET sets_[2]{};
};

// The textures dialog opens at the element's linked material with its look;
// a click on another applies it at once, as headless.
TEST_F(OrgDialogsQt, TheTexturesDialogOpensAtTheLinkedMaterial) {
  textures_dialog_install();
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\ngrab " + shot("org_textures.png") + "\nnode 701 " +
                                                     plat::cp1251_to_utf8(std::string(txt_res_field(13954, 1)) +
                                                                          "|Дуб|Тёмный") +
                                                     "\npress 1\n").empty());
  std::string path;
  EXPECT_EQ(RunMaterialTextures(&path, &sets_[0], 2), 1);
  EXPECT_EQ(sets_[0].entries[2].material, silver_);
  EXPECT_FLOAT_EQ(sets_[0].entries[2].mapping.shift_u, 12);
  EXPECT_EQ(path, "Дуб|Тёмный");
  EXPECT_EQ(mismatch(shot("org_textures.png"), "org_textures.png"), "");
}

// The mappers dialog with element 2 chosen and a material double-clicked into
// it: the element's mark, as headless.
TEST_F(OrgDialogsQt, TheMappersDialogMarksTheElementItFilled) {
  org_mappers_dialog_install();
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\nselect 1057 2\ndblclick 701 3\ngrab " +
                                                     shot("org_mappers.png") + "\npress 1\n").empty());
  std::string path;
  EXPECT_EQ(RunMaterialMappers(&path, 2, sets_), 1);
  EXPECT_EQ(sets_[0].entries[2].material, silver_);
  EXPECT_EQ(path, "Дуб|Тёмный");
  EXPECT_EQ(mismatch(shot("org_mappers.png"), "org_mappers.png"), "");
}

}  // namespace
