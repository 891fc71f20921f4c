// The object material dialog headless on records made by hand (the tree of
// parts and its state images, the pages storing into the selected part,
// Cancel), and the material command's path from the selection through the
// dialog to the objects' parts, with undo.
#include "materials/dialogs/objmat_dlg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "commands/materials/mat_commands.h"
#include "commands/materials/mat_data.h"
#include "core/app/app_record.h"
#include "core/app/post_input.h"
#include "core/msg/lang_text.h"
#include "core/msg/tmpl_lookup.h"
#include "geom/curves/contour.h"
#include "geom/model/o_types.h"
#include "macro/tests/macro_scene_env.h"
#include "materials/dialogs/mat_assign.h"
#include "materials/dialogs/texcalc_dlg.h"
#include "materials/manager/draw_looks.h"
#include "materials/manager/manager.h"
#include "materials/organiser/organiser_dlg.h"
#include "materials/organiser/organiser_entry.h"
#include "materials/organiser/sets_dlg.h"
#include "core/app/app_state.h"
#include "core/filelib/strlib.h"
#include "core/settings/opt.h"
#include "core/tests/db_fixture.h"
#include "materials/dialogs/mappers_dlg.h"
#include "platform/text/codepage.h"
#include "platform/ui/ui_headless.h"
#include "scene/undo/undo.h"
#include "ui/dialogs/dlg_entries.h"

namespace {
namespace objmat_cases {

class ObjMatTest : public macro_test::MacroSceneTest {
 protected:
  void SetUp() override {
    MacroSceneTest::SetUp();
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    rend_info_defaults();
    mat_record_init();
    seams_ = dlg_entry_seams;
    objmat_dialog_install();
    int count = 0;
    const UNDO_KIND_ROW* rows = undo_core_kinds(&count);
    for (int i = 0; i < count; ++i) undo_kind_add(rows[i].code, rows[i].size, rows[i].redraw_flags, rows[i].handler);
    MatLibCreate();
    const float v[17] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 0.5f, 1, 1, 1, 0, 0, 0, 1};
    const std::int32_t folder = MatLibAddBuiltinFolder(0, "Std", "Стандартные");
    gold_ = MatLibAddBuiltinMaterial(folder, "m1", "Золото", v);
    silver_ = MatLibAddBuiltinMaterial(folder, "m2", "Серебро", v);
    ASSERT_GT(gold_, 0);
    ASSERT_GT(silver_, 0);
  }
  void TearDown() override {
    MatLibDestroy();
    undo_free_history();  // its saved materials go while their kind is known
    undo_kinds_clear();
    dlg_entry_seams = seams_;
    plat::tmpl_set_finder(nullptr);
    MacroSceneTest::TearDown();
  }
  // The look page's step choosing a built-in material by its shown name.
  static std::string pick(const char* name) {
    return "node 1042 " + plat::cp1251_to_utf8(std::string(txt_load(6272)) + "|Стандартные|" + name) + "\n";
  }
  // An object with parts 0 to 5: 2 and 3 present, 2 following the object
  // (state 1), 3 with its own silver (state 2); 5 absent but own.
  EXT_WORK sample() const {
    EXT_WORK r{};
    r.state = -1;
    r.defaults = rend_info_default();
    r.part_count = 6;
    for (int i = 0; i < 6; ++i) {
      r.third[i] = -1;
      r.material[i] = silver_;
      r.mapping[i] = tex_map_default();
    }
    r.list1[0] = r.list1[2] = r.list1[3] = 1;
    r.own[0] = r.own[3] = r.own[5] = 1;
    r.material[0] = gold_;
    r.material[2] = 0;
    return r;
  }
  // The dialog on one record; its end code.
  int run(CSetObjMatDlg& dialog, const std::string& steps) {
    EXPECT_TRUE(plat::headless_ui().load_answer_script("dialog\n" + steps).empty()) << steps;
    return dialog.Run();
  }

  DLG_ENTRY_SEAMS seams_{};
  std::int32_t gold_ = 0, silver_ = 0;
  int preview_ = 0;  // a preview target for the dialogs
};

// The tree holds the object and its present parts; a part that follows the
// object shows (and so takes) the object's look when selected; the object's
// own node cannot leave its state, and then nothing is applied.
TEST_F(ObjMatTest, TheTreeShowsPresentPartsAndTheObjectNodeKeepsItsState) {
  EXT_WORK in = sample();
  EXT_WORK* records[] = {&in};
  {
    CSetObjMatDlg d(records, 1, nullptr, 0, &preview_);
    EXPECT_EQ(run(d, "treestate 1057 0\nenter\n"), DLG_END_OK);
    const EXT_WORK& r = d.record(0);
    EXPECT_NE(r.user[0], 0);
    EXPECT_NE(r.user[2], 0);
    EXPECT_NE(r.user[3], 0);
    EXPECT_EQ(r.user[1], 0);  // absent: no node
    EXPECT_EQ(r.user[5], 0);
    EXPECT_EQ(CSetObjMatDlg::PartState(r, 0), CSetObjMatDlg::kStateOwn);
    EXPECT_EQ(d.views_changed(), 0);  // the object's node put back, nothing applied
    EXPECT_EQ(r.material[5], silver_);  // an absent part keeps its values
    EXPECT_EQ(r.own[5], 1);
  }
  {
    CSetObjMatDlg d(records, 1, nullptr, 0, &preview_);
    EXPECT_EQ(run(d, "select 1057 1\nenter\n"), DLG_END_OK);
    const EXT_WORK& r = d.record(0);
    EXPECT_EQ(r.material[2], gold_);  // the object's look, stored into the part
    EXPECT_EQ(CSetObjMatDlg::PartState(r, 2), CSetObjMatDlg::kStateFollows);
    EXPECT_EQ(r.material[3], silver_);
  }
  EXPECT_EQ(ObjMatPartName(in, 1, 0, 2), "2. " + std::string(txt_load(32452)));
  EXPECT_EQ(ObjMatPartName(in, 1, 1, 0), "0. ");
  EXPECT_EQ(ObjMatPartName(in, 0, 0, 20), "20");
}

// A click on a part's state image walks 1 -> 2 -> 3 and selects the part;
// its look is then the page's. Cancel leaves the caller's record as it was.
TEST_F(ObjMatTest, StateClicksAndTheLookPageChangeTheSelectedPart) {
  struct Case {
    std::string steps;
    int state;
    bool silver_on_2;
  } cases[] = {
      {"treestate 1057 1\n" + pick("Серебро") + "enter\n", CSetObjMatDlg::kStateOwn, true},
      {"treestate 1057 1\ntreestate 1057 1\nenter\n", CSetObjMatDlg::kStateNone, false},
      {"select 1057 1\nkey 1057 Space\nenter\n", CSetObjMatDlg::kStateOwn, false},
  };
  for (const Case& c : cases) {
    EXT_WORK in = sample();
    EXT_WORK* records[] = {&in};
    CSetObjMatDlg d(records, 1, nullptr, 0, &preview_);
    EXPECT_EQ(run(d, c.steps), DLG_END_OK) << c.steps;
    const EXT_WORK& r = d.record(0);
    EXPECT_EQ(CSetObjMatDlg::PartState(r, 2), c.state) << c.steps;
    if (c.silver_on_2) { EXPECT_EQ(r.material[2], silver_) << c.steps; }
    EXPECT_EQ(d.views_changed(), 1) << c.steps;
  }

  // Through the entry function: Cancel after changes leaves the caller's
  // record byte for byte; OK copies the look over it.
  EXT_WORK in = sample();
  const EXT_WORK before = in;
  EXT_WORK* records[] = {&in};
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\ntreestate 1057 1\n" + pick("Серебро") + "esc\n").empty());
  EXPECT_EQ(RunObjMatDialog(0, records, 1, nullptr, 0, &preview_), 0);
  EXPECT_EQ(std::memcmp(&in, &before, sizeof in), 0);
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\n" + pick("Серебро") + "enter\n").empty());
  EXPECT_EQ(RunObjMatDialog(0, records, 1, nullptr, 0, &preview_), 1);
  EXPECT_EQ(in.material[0], silver_);
  EXPECT_EQ(in.user[0], 0);  // the dialog's tree handles stay the dialog's
}

// The render page: a degree typed sets 0x400 with the value / 100, clamped;
// "by default" clears the kind; a record without a bit shows and keeps it unset.
TEST_F(ObjMatTest, TheRenderPageStoresTheHeaderWithItsBits) {
  struct Case {
    std::uint32_t state_in;
    std::string steps;
    std::uint32_t set, clear;
    float transparency;
  } cases[] = {
      {~0u, "select 1044 2\nset 1033 40\nfocus 1040\nenter\n", REND_MASK_TRANSPARENCY, 0, 0.4f},
      {~0u, "select 1044 2\nset 1033 140\nfocus 1040\nenter\n", REND_MASK_TRANSPARENCY, 0, 1.0f},
      {~0u, "select 1044 2\nselect 1040 0\nenter\n", 0, REND_MASK_SELECTOR12, 0},
      {~0u, "select 1044 2\nselect 1040 2\nenter\n", REND_MASK_SELECTOR12, 0, 0},
      {~REND_MASK_TRANSPARENCY & ~REND_MASK_SWITCH17, "enter\n", 0, REND_MASK_TRANSPARENCY | REND_MASK_SWITCH17, 0},
      {~REND_MASK_SWITCH17, "select 1044 2\ncheck 1049 1\nenter\n", REND_MASK_SWITCH17, 0, 0},
  };
  for (const Case& c : cases) {
    EXT_WORK in = sample();
    in.state = static_cast<std::int32_t>(c.state_in);
    in.defaults.selector12 = 0;
    EXT_WORK* records[] = {&in};
    CSetObjMatDlg d(records, 1, nullptr, 0, &preview_);
    EXPECT_EQ(run(d, c.steps), DLG_END_OK) << c.steps;
    const auto state = static_cast<std::uint32_t>(d.record(0).state);
    EXPECT_EQ(state & c.set, c.set) << c.steps;
    EXPECT_EQ(state & c.clear, 0u) << c.steps;
    if (c.set & REND_MASK_TRANSPARENCY) { EXPECT_FLOAT_EQ(d.record(0).defaults.transparency, c.transparency) << c.steps; }
    if (c.set & REND_MASK_SELECTOR12) { EXPECT_EQ(d.record(0).defaults.selector12, 1) << c.steps; }
    if (c.set & REND_MASK_SWITCH17) { EXPECT_EQ(d.record(0).defaults.switch17, 1) << c.steps; }
  }
}

// The command's keyword 17721: the selection's material data through the
// dialog onto the objects in one undo step 34, which undo and redo replay.
TEST_F(ObjMatTest, TheMappingKeywordGivesTheSelectedObjectsALookWithUndo) {
  // Closed outlines: what the command lets be picked.
  const auto shape = [] {
    ENT_HEADER* e = obj_alloc(OT_POLYLINE);
    ent_data_as<CONTOUR>(e)->flags |= CNT_CLOSED;
    lst_append_in_slot(0, &scene_state.scene_objects, e);
    return e;
  };
  ENT_HEADER* a = shape();
  ENT_HEADER* b = shape();
  ext_list2_put(b, silver_, 0);
  const auto look = [](const ENT_HEADER* e) {
    const std::int32_t* v = ext_list_value(e, 0);
    return v ? *v : 0;
  };
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\n" + pick("Золото") + "enter\n").empty());
  {
    macro_test::Feed feed({"all done"});
    EXPECT_EQ(mat_command_dispatch(17721), 3);
  }
  EXPECT_EQ(look(a), gold_);
  EXPECT_EQ(look(b), silver_);  // the second object's node was never shown
  EXPECT_EQ(undo_history_record(undo_count() - 1)->code, 34);
  EXPECT_EQ(scene_state.scene_selection.count, 0);
  ASSERT_TRUE(undo_steps_back(1));
  EXPECT_EQ(look(a), 0);
  EXPECT_EQ(look(b), silver_);
  ASSERT_TRUE(undo_steps_forward(1));
  EXPECT_EQ(look(a), gold_);

  // Cancelled: nothing changes and no step is kept.
  const int steps = undo_count();
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\n" + pick("Серебро") + "esc\n").empty());
  {
    macro_test::Feed feed({"all done"});
    EXPECT_EQ(mat_command_dispatch(17721), 0);
  }
  EXPECT_EQ(look(a), gold_);
  EXPECT_EQ(undo_count(), steps);
}

// While the dialog lives the selected objects draw as their edited records
// would leave them, the objects themselves unchanged; the entry's clean-up
// ends the preview. A second object's record previews on the second object.
TEST_F(ObjMatTest, TheViewsPreviewTheEditedRecordsUntilTheDialogEnds) {
  ENT_HEADER* objects[2] = {obj_alloc(OT_POLYLINE), obj_alloc(OT_POLYLINE)};
  for (ENT_HEADER* e : objects) {
    ent_data_as<CONTOUR>(e)->flags |= CNT_CLOSED;
    lst_append_in_slot(0, &scene_state.scene_objects, e);
    lst_append_in_slot(1, &scene_state.scene_selection, e);
  }
  ext_list2_put(objects[1], silver_, 0);
  MATDATA* data = matdata_collect(&scene_state.scene_selection, 1);
  ASSERT_NE(data, nullptr);
  const auto shows_look = [](ENT_HEADER* e) {
    float alpha = 0, offset[2] = {};
    int w = 0, h = 0, code = 0;
    return matlib_slot_look(e, 0, &alpha, &w, &h, offset, &code);
  };
  const auto transparency = [](ENT_HEADER* e) {
    float t = -1;
    std::uint8_t kind = 0, mode = 0, colour = 0;
    return matlib_material_of(e, 0, &t, &kind, &mode, &colour) ? t : -1.0f;
  };
  {
    CSetObjMatDlg d(data->records.data(), 2, &scene_state.scene_selection, 2, nullptr);
    EXPECT_EQ(run(d, pick("Золото") + "select 1044 2\nset 1033 40\nfocus 1040\nenter\n"), DLG_END_OK);
    EXPECT_EQ(matlib_preview_count(), 2);
    EXPECT_EQ(shows_look(objects[0]), 1);
    EXPECT_FLOAT_EQ(transparency(objects[0]), 0.4f);
    EXPECT_EQ(shows_look(objects[1]), 1);  // its own silver, untouched by the first record
    EXPECT_FLOAT_EQ(transparency(objects[1]), -1.0f);
    EXPECT_EQ(ext_list_value(objects[0], 0), nullptr);  // the object itself keeps no look
    d.EndPreview();
    EXPECT_EQ(matlib_preview_count(), 0);
    EXPECT_EQ(shows_look(objects[0]), 0);
    EXPECT_FLOAT_EQ(transparency(objects[0]), -1.0f);
  }
  // Through the entry: cancelled, nothing previews afterwards and the record stays.
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\n" + pick("Золото") + "esc\n").empty());
  EXPECT_EQ(RunObjMatDialog(0, data->records.data(), 2, &scene_state.scene_selection, 2, nullptr), 0);
  EXPECT_EQ(matlib_preview_count(), 0);
  EXPECT_EQ(data->records[0]->material[0], 0);
  matdata_free(data);
}

// The modeless form answers the waiting command: OK posts 1 (the records
// stored first), Cancel posts 2; the window stays for the wait to destroy.
TEST_F(ObjMatTest, TheModelessWindowPostsItsAnswer) {
  UI_RECORD interface_record{};
  UI_RECORD* const saved = ui_record;
  ui_record = &interface_record;
  for (const int ok : {1, 0}) {
    EXT_WORK in = sample();
    EXT_WORK* records[] = {&in};
    CSetObjMatDlg d(records, 1, nullptr, 0, &preview_);
    plat::TmplDialog* w = d.CreateModeless();
    ASSERT_NE(w, nullptr);
    int posted = 0;
    EXPECT_EQ(txtparam_take_value(&posted), 0);
    w->send(plat::WM_COMMAND, plat::make_wparam(ok ? plat::IDOK : plat::IDCANCEL, plat::BN_CLICKED), 0);
    EXPECT_EQ(txtparam_take_value(&posted), 1);
    EXPECT_EQ(posted, ok ? 1 : 2);
    EXPECT_EQ(plat::tmpl_host().modeless().size(), 1u);
    plat::tmpl_host().destroy_modeless(w);
  }
  EXT_WORK none{};
  EXT_WORK* nothing[] = {&none};
  CSetObjMatDlg empty(nothing, 0, nullptr, 0, nullptr);
  EXPECT_EQ(empty.CreateModeless(), nullptr);
  ui_record = saved;
}

// By parameters (17733): only what is typed reaches the selected objects, in
// one undo step 34; a part keeps its own look. The texture coordinates
// keyword (17734) runs the calculation dialog on the first object's record
// and applies it in its own step; the material sets (17922) need the main
// database: without it nothing changes.
TEST_F(ObjMatTest, TheOtherKeywordsGiveLooksByParametersAndByTheCalculator) {
  const auto saved = mat_seams;
  mat_assign_install();
  texcalc_dialog_install();
  dlg_entry_seams.obj_list_transform = &obj_list_transform;
  ENT_HEADER* objects[2] = {obj_alloc(OT_POLYLINE), obj_alloc(OT_POLYLINE)};
  for (ENT_HEADER* e : objects) {
    ent_data_as<CONTOUR>(e)->flags |= CNT_CLOSED;
    lst_append_in_slot(0, &scene_state.scene_objects, e);
  }
  REND_INFO own = rend_info_default();
  own.transparency = 0.3f;
  ext_set_rec15(objects[1], &own);
  const auto look = [](const ENT_HEADER* e) {
    const std::int32_t* v = ext_list_value(e, 0);
    return v ? *v : 0;
  };
  const int steps = undo_count();
  {
    macro_test::Feed feed({"all done", "1", std::to_string(gold_), "2", "4", "done"});
    EXPECT_EQ(mat_command_dispatch(17733), 3);
  }
  EXPECT_EQ(undo_count(), steps + 1);
  EXPECT_EQ(undo_history_record(undo_count() - 1)->code, 34);
  for (ENT_HEADER* e : objects) {
    EXPECT_EQ(look(e), gold_);
    const auto* mapping = static_cast<const TEX_MAP*>(ext_list_data(e, EXT_LIST4, 0));
    ASSERT_NE(mapping, nullptr);
    EXPECT_FLOAT_EQ(mapping->scale_u, 4);
  }
  ASSERT_NE(ext_get_rec15(objects[1]), nullptr);
  EXPECT_FLOAT_EQ(ext_get_rec15(objects[1])->transparency, 0.3f);  // not typed: kept

  // The calculator: check 431 cleared stores an own order on both objects.
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\ncheck 431 0\ntick 601 0 1\npress 1\n").empty());
  {
    macro_test::Feed feed({"all done"});
    EXPECT_EQ(mat_command_dispatch(17734), 3);
  }
  EXPECT_EQ(undo_history_record(undo_count() - 1)->code, 34);
  for (ENT_HEADER* e : objects) {
    ASSERT_NE(ext_get_rec15(e), nullptr);
    EXPECT_EQ(ext_get_rec15(e)->level_count, 1);
  }
  EXPECT_EQ(look(objects[0]), gold_);

  {
    macro_test::Feed feed({"all done"});
    EXPECT_EQ(mat_command_dispatch(17922), 0);
  }
  mat_seams = saved;
}

// The material sets (17922) on a main database: the organiser's material
// chosen in the sets dialog dresses every selected object in one undo step 34;
// cancelled, nothing changes.
TEST_F(ObjMatTest, TheMaterialSetsDressTheSelection) {
  const auto saved = mat_seams;
  mat_assign_install();
  sets_dialog_install();
  dlg_entry_seams.obj_list_transform = &obj_list_transform;
  test_db::Database db;
  app_state.app_db_connection = db.get();
  opt_set_int("RivEdedaduzo.Set.Total", 0);
  ASSERT_GE(EnsureOrganizerTables(), 1);
  {
    CAnyStrLibVrt lib;
    ASSERT_TRUE(lib.Open(MATORG_TABLE_LIBRARY, "Материалы", "*.*", '|'));
    ASSERT_TRUE(lib.NewItem(lib.GetLibraryRoot(), "Золотой", 1));
    lib.Close();
  }
  EXT_WORK r{};
  MAPSET set{};
  mapset_init(&set, 1);
  set.entries[0].material = gold_;
  unipar_set_to_record(set, &r);
  mapset_free(&set);
  ASSERT_EQ(matorg_save_params(1, r), 1);
  ENT_HEADER* objects[2] = {obj_alloc(OT_POLYLINE), obj_alloc(OT_POLYLINE)};
  for (ENT_HEADER* e : objects) {
    ent_data_as<CONTOUR>(e)->flags |= CNT_CLOSED;
    lst_append_in_slot(0, &scene_state.scene_objects, e);
  }
  const auto look = [](const ENT_HEADER* e) {
    const std::int32_t* v = ext_list_value(e, 0);
    return v ? *v : 0;
  };
  const std::string pick = "node 701 " + plat::cp1251_to_utf8("Материалы|Золотой") + "\n";
  const int steps = undo_count();
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\n" + pick + "press 2\n").empty());
  {
    macro_test::Feed feed({"all done"});
    EXPECT_EQ(mat_command_dispatch(17922), 0);
  }
  EXPECT_EQ(undo_count(), steps);
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\n" + pick + "press 1\n").empty());
  {
    macro_test::Feed feed({"all done"});
    EXPECT_EQ(mat_command_dispatch(17922), 3);
  }
  EXPECT_EQ(undo_count(), steps + 1);
  EXPECT_EQ(undo_history_record(undo_count() - 1)->code, 34);
  for (ENT_HEADER* e : objects) EXPECT_EQ(look(e), gold_);
  EXPECT_EQ(matlib_preview_count(), 0);  // the preview drew once and went
  app_state.app_db_connection = nullptr;
  matorg_seams = {};
  mat_seams = saved;
}

}  // namespace objmat_cases
}  // namespace
