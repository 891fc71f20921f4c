// Creating from the own-parameter table, rebuilding parametric objects in the
// command's modes, finding their owners, and testing an object against the
// catalogue's current rows with the edit dialog played by answer scripts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/msg/tmpl_lookup.h"
#include "furniture/tests/tobj_compute_fixture.h"
#include "furniture/tests/tobj_place_fixture.h"
#include "furniture/tobj/tobj_create.h"
#include "furniture/tobj/tobj_rebuild.h"
#include "furniture/tobj/tobj_edit.h"
#include "furniture/tobj/tobj_input.h"
#include "furniture/tobj/tobj_query.h"
#include "furniture/tobj/tobj_set.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_types.h"
#include "furniture/tobj/tobj_dialog.h"
#include "furniture/tobj/tobj_engine.h"
#include "input/cursor_filter.h"
#include "platform/ui/dlg_template.h"
#include "render/draw/draw.h"
#include "render/views/view_coords.h"

namespace tobj_rebuild_test {

class TObjRebuildTest : public furn_test::TObjPlaceTest {
 protected:
  void SetUp() override {
    TObjPlaceTest::SetUp();
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
  }
  void TearDown() override {
    plat::tmpl_set_finder(nullptr);
    plat::headless_ui().clear_scripts();
    tobj_rebuild_mode = 0;
    TObjPlaceTest::TearDown();
  }
  // A cabinet whose W the user entered as 700.
  ENT_HEADER* cabinet_with_w(const char* w) {
    exec((std::string("INSERT INTO TArticleParams VALUES (1, 1, Null, '") + w + "', 0, '', 1)").c_str());
    restart();
    EXPECT_EQ(TObjPlaceByArticle(nullptr, 0, "ШК600", 0, 0), 3);
    return last();
  }
  static void script_dialog(const std::string& text) {
    ASSERT_TRUE(plat::headless_ui().load_answer_script(text).empty()) << text;
  }
  static std::string attr(ENT_HEADER* e, const char* name) {
    std::vector<char> value(ATTR_VALUE_MAX + 1);
    return obj_get_attr(blk_find_by_name(name), e, value.data()) ? value.data() : "<none>";
  }
  static std::string own(const char* name) {
    const TObjOwnParams& o = tobj_state->own;
    const int i = TObjFindName(name, o.names, o.count, 0);
    return i < 0 ? "<none>" : tobj_cell_text(o.types[i], o.values[i]) + TObjFlagsText(o.flags[i]);
  }
};

TEST_F(TObjRebuildTest, CreatingWhatMakesNothingAndOwners) {
  ASSERT_EQ(TObjSelectProduct(103, 1, nullptr), 0);  // not in the demo
  exec("INSERT INTO TProduct VALUES (103, 'Plain', '', '', 0, 0)");
  restart();
  ASSERT_EQ(TObjSelectProduct(103, 1, nullptr), 1);
  shown();
  EXPECT_EQ(TObjCreateFromTable(TObjCreateArgs{"Пусто", 1, 0, nullptr, nullptr}), 2);
  EXPECT_EQ(shown(), std::vector<std::string>{plat::c_format(txt_res_field(5851, 7), 103, "TObj")});
  EXPECT_EQ(scene_count(), 0);

  // The owner of a member is the described group.
  ASSERT_EQ(TObjPlaceByArticle(nullptr, 0, "ШК600", 0, 0), 3);
  ENT_HEADER* group = last();
  ENT_HEADER* member = ent_data_as<COMPOSITE_DATA>(group)->members.first;
  EXPECT_EQ(TObjFindOwner(member), group);
  EXPECT_EQ(tobj_state->stack, nullptr);
  ENT_HEADER* plain = macro_test::scene_line(0);
  EXPECT_EQ(TObjFindOwner(plain), nullptr);
  // In the catalogue modes only an owner with an article counts.
  tobj_rebuild_mode = 2;
  EXPECT_EQ(TObjOwnerPickFilter(member), group);  // the product gave it "ORD-600"
  ASSERT_TRUE(obj_set_attr(blk_find_by_name("Article"), group, ""));
  EXPECT_EQ(TObjOwnerPickFilter(member), nullptr);
  tobj_rebuild_mode = 0;
  EXPECT_EQ(TObjOwnerPickFilter(member), group);
}

TEST_F(TObjRebuildTest, RebuildingKeepsTheLookAndTheModesDecideOverTheSet) {
  ENT_HEADER* old = cabinet_with_w("700");
  ASSERT_NE(old, nullptr);
  old->layer = 3, old->colour = 5, old->line_type = 2, old->line_width = 4;
  ENT_HEADER* made = nullptr;
  ASSERT_EQ(TObjRebuildObject(old, &made), 3);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->layer, 3);
  EXPECT_EQ(made->colour, 5);
  EXPECT_EQ(made->line_type, 2);
  EXPECT_EQ(made->line_width, 4);
  EXPECT_EQ(param(made, "W"), "700;A");
  obj_destroy(made, &scene_state.scene_objects);
  TObjFreeQueryTables();

  // The set's W: mode 1 keeps the article's value, mode 0 lets the set in.
  exec("INSERT INTO TSetParams VALUES (1, 1, 0, 'W', 'Ширина', 1, '640', 0, 1)");
  ASSERT_EQ(QuerySets("Demo", 0), 1);
  ASSERT_EQ(Execute_QPGetSetParams(), 1);
  // What the set decides shows in the built width.
  struct Case {
    int mode;
    double width;
  };
  ASSERT_GT(blk_create("Note", "Note", ATTR_TEXT, 20, 255, 2, nullptr), 0);
  ASSERT_TRUE(obj_set_attr(blk_find_by_name("Note"), last(), "kept"));
  for (const Case& c : {Case{1, 700}, Case{0, 640}}) {
    ENT_HEADER* list[1] = {last()};
    const int steps = undo_count();
    EXPECT_EQ(tobj_rebuild_list(list, 1, c.mode, 2028, nullptr), 1) << c.mode;
    D_POINT lo, hi;
    ASSERT_TRUE(obj_extents(list[0], &lo, &hi));
    EXPECT_NEAR(hi.x - lo.x, c.width, 1e-6) << c.mode;
    // The description tells what was built, not the old object's value.
    EXPECT_EQ(param(list[0], "W"), c.mode == 1 ? "700;A" : "640;S") << c.mode;
    EXPECT_EQ(attr(list[0], "Note"), "kept") << c.mode;  // what the new one lacked
    EXPECT_EQ(list[0], last());
    EXPECT_EQ(scene_count(), 1);
    EXPECT_EQ(undo_count(), steps + 1);  // one step for the command
  }
  ASSERT_EQ(undo_steps_back(1), 1);
  D_POINT lo, hi;
  ASSERT_TRUE(obj_extents(last(), &lo, &hi));
  EXPECT_NEAR(hi.x - lo.x, 700, 1e-6);  // the step before, back
  EXPECT_EQ(scene_count(), 1);
}

TEST_F(TObjRebuildTest, TheCatalogueModesNeedTheCatalogueTemplate) {
  std::int32_t options[6];
  tobj_rebuild_options(options);
  EXPECT_EQ(std::vector<std::int32_t>(options, options + 6),
            (std::vector<std::int32_t>{-17427, 17428, -17431, -17432, 17479, 32767}));
  // Modes 2 and 3 fall back to mode 1 without it.
  ENT_HEADER* old = cabinet_with_w("700");
  ENT_HEADER* list[1] = {old};
  EXPECT_EQ(tobj_rebuild_list(list, 1, 2, 2028, nullptr), 1);
  EXPECT_EQ(param(list[0], "W"), "700;A");

  // With it: the object rebuilt from its article.
  ASSERT_GT(blk_create("CatID", "CatID", ATTR_TEXT, 20, 255, 2, nullptr), 0);
  tobj_rebuild_mode = 3;
  tobj_rebuild_options(options);
  EXPECT_EQ(std::vector<std::int32_t>(options, options + 6),
            (std::vector<std::int32_t>{17427, 17428, 17431, -17432, 17479, 32767}));
  ASSERT_TRUE(obj_set_attr(blk_find_by_name("Article"), list[0], "ШК600"));
  ASSERT_TRUE(obj_set_attr(blk_find_by_name("CatID"), list[0], "Demo"));
  ENT_HEADER* before = list[0];
  EXPECT_EQ(tobj_rebuild_list(list, 1, 3, 2028, nullptr), 1);
  EXPECT_NE(list[0], before);
  EXPECT_EQ(scene_count(), 1);
  std::vector<char> value(ATTR_VALUE_MAX + 1);
  ASSERT_TRUE(obj_get_attr(blk_find_by_name("CatID"), list[0], value.data()));
  EXPECT_STREQ(value.data(), "Demo");
  EXPECT_EQ(tobj_state->set_code, 0);  // the set put back as it was
}

TEST_F(TObjRebuildTest, TestingAgainstTheCatalogueRows) {
  ENT_HEADER* object = cabinet_with_w("700");
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(TestTObj(object, 0), 1);
  EXPECT_EQ(TestTObj(object, 1), 1);
  // N leaves the catalogue, Z comes in.
  exec("DELETE FROM TParameters WHERE ParamID = 5");
  exec("INSERT INTO TParameters VALUES (50, 100, 'Z', '33', 'Новый', 1, 0, 1, 0, '', '', 1, 9)");
  restart();
  ASSERT_EQ(TestTObj(object, 3), 1);
  EXPECT_EQ(own("N"), "<none>");
  EXPECT_EQ(own("Z"), "33");
  EXPECT_EQ(own("W"), "700;APD");

  // The dialog: cancelled leaves everything; confirmed, a changed row gets
  // source L and keeps its P bit.
  script_dialog("dialog\npress 1202\n");
  EXPECT_EQ(TestTObj(object, 2), 0);
  EXPECT_EQ(tobj_state->own.count, 0);  // freed
  EXPECT_EQ(param(object, "W"), "700;A");
  const int w = 0;  // W is the first row
  script_dialog("dialog\nset " + std::to_string(500 + 4 * w) + " 710\npress 1201\n");
  ASSERT_EQ(TestTObj(object, 2), 1);
  const TObjOwnParams& o = tobj_state->own;
  const int i = TObjFindName("W", o.names, o.count, 0);
  ASSERT_EQ(i, w);
  EXPECT_EQ(*static_cast<double*>(o.values[i]), 710);
  EXPECT_EQ(o.flags[i], TOBJ_FLAG_PUBLIC | TOBJ_FLAG_DEFAULT | TOBJ_FLAG_LOCAL);  // P and D kept
  const int h = TObjFindName("H", o.names, o.count, 0);
  EXPECT_EQ(o.flags[h] & TOBJ_FLAG_SOURCE, 0);
  TObjFreeQueryTables();
}

TEST_F(TObjRebuildTest, AValueLeftOutOfItsListAndAProductWithoutRows) {
  exec("INSERT INTO TArticleParams VALUES (1, 6, Null, '7', 0, '', 1)");
  restart();
  ASSERT_EQ(TObjPlaceByArticle(nullptr, 0, "ШК600", 0, 0), 3);
  ENT_HEADER* object = last();
  EXPECT_EQ(param(object, "Otkr"), "7;A");
  script_dialog("dialog\npress 1201\n");
  ASSERT_EQ(TestTObj(object, 2), 1);
  EXPECT_EQ(own("Otkr"), "1;LPD");  // the first entry, marked changed
  TObjFreeQueryTables();

  // A product whose input rows the cache does not hold: nothing carried over.
  exec("DELETE FROM TParameters WHERE ParamCode = 100");
  restart();
  ASSERT_EQ(TestTObj(object, 3), 1);
  EXPECT_EQ(tobj_state->own.count, 0);
  TObjFreeQueryTables();
}

// Mode 2 builds the article afresh; mode 3 keeps what the user changed on
// its parts (here the shelf's thickness entered as 20).
TEST_F(TObjRebuildTest, TheArticleModesAndThePartsTheUserChanged) {
  ASSERT_GT(blk_create("CatID", "CatID", ATTR_TEXT, 20, 255, 2, nullptr), 0);
  auto shelf_thickness = [](ENT_HEADER* group) {
    ENT_HEADER* e = ent_data_as<COMPOSITE_DATA>(group)->members.first;
    for (int k = 0; k < 4 && e; ++k) e = e->links[0].next;  // the fifth member: the shelf
    D_POINT lo, hi;
    EXPECT_TRUE(e && obj_extents(e, &lo, &hi));
    return hi.z - lo.z;
  };
  for (const int mode : {2, 3}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(TObjPlaceByArticle(nullptr, 0, "ШК600", 0, 0), 3);
    ENT_HEADER* group = last();
    ASSERT_TRUE(obj_set_attr(blk_find_by_name("Article"), group, "ШК600"));
    ASSERT_TRUE(obj_set_attr(blk_find_by_name("CatID"), group, "Demo"));
    ENT_HEADER* shelf = ent_data_as<COMPOSITE_DATA>(group)->members.first;
    for (int k = 0; k < 4; ++k) shelf = shelf->links[0].next;
    furn_test::Rows rows;
    rows.add("L", 1, "568");
    rows.add("D", 1, "560");
    rows.add("T", 1, "20", TOBJ_FLAG_LOCAL);
    ASSERT_EQ(TObjParseCalcStack("100;102,4(1)"), 1);
    ASSERT_EQ(TObjWriteDescription(shelf, 102, nullptr, rows.count(), rows.names.data(), rows.values.data(),
                                   rows.types.data(), rows.flags.data(), nullptr, nullptr, 0, nullptr, nullptr,
                                   nullptr, nullptr),
              1);
    TObjClearCalcStack();
    ENT_HEADER* list[1] = {group};
    ASSERT_EQ(tobj_rebuild_list(list, 1, mode, 2028, nullptr), 1);
    EXPECT_NEAR(shelf_thickness(list[0]), mode == 3 ? 20 : 16, 1e-6);
    obj_destroy(list[0], &scene_state.scene_objects);
  }
}

// An object's entered values go into the set it names.
TEST_F(TObjRebuildTest, AnObjectsValuesGoBackIntoItsSet) {
  ENT_HEADER* object = cabinet_with_w("700");
  exec("INSERT INTO TSetParams VALUES (1, 1, 0, 'W', 'Ширина', 1, '640', 0, 1)");
  exec("INSERT INTO TSetParams VALUES (2, 1, 0, 'H', 'Высота', 1, '800', 0, 2)");
  ASSERT_GT(blk_create("CatID", "CatID", ATTR_TEXT, 20, 255, 2, nullptr), 0);
  int had_set = 7;
  EXPECT_EQ(TObjRefreshFromSet(object, "CatID", &had_set), 1);
  EXPECT_EQ(had_set, 0);
  ASSERT_TRUE(obj_set_attr(blk_find_by_name("CatID"), object, "demo"));
  EXPECT_EQ(TObjRefreshFromSet(object, "CatID", &had_set), 1);
  EXPECT_EQ(had_set, 1);
  ASSERT_EQ(tobj_state->set_code, 1);
  const TObjSetParams& set = tobj_state->set;
  EXPECT_EQ(*static_cast<double*>(set.values[0]), 700);  // entered (from the article's rows)
  EXPECT_EQ(*static_cast<double*>(set.values[1]), 800);  // a catalogue value: not taken
}

// A new object is built in its own coordinates and then put into the user
// coordinates; a rebuild leaves it where it stood.
TEST_F(TObjRebuildTest, TheUserCoordinatesPlaceANewObject) {
  ASSERT_EQ(TObjPlaceByArticle(nullptr, 0, "ШК600", 0, 0), 3);
  D_POINT lo0, hi0;
  ASSERT_TRUE(obj_extents(last(), &lo0, &hi0));
  obj_destroy(last(), &scene_state.scene_objects);

  // The user coordinates: turned a quarter about z and moved to (1000, 2000, 50).
  const VIEW_COORDS_STATE saved = view_coords_state;
  MAT4 to_world;
  mat4_identity(&to_world);
  mat4_rotate_axis(&to_world, 3, 90);
  const D_POINT origin{1000, 2000, 50};
  mat4_translate(&to_world, &origin);
  view_coords_state.ucs_pair[1] = to_world;
  ASSERT_EQ(mat4_invert(&to_world, &view_coords_state.ucs_pair[0]), 1);
  view_coords_state.coord_override = COORD_MODE_UCS;
  struct Restore {
    VIEW_COORDS_STATE s;
    ~Restore() { view_coords_state = s; }
  } restore{saved};

  ASSERT_EQ(TObjPlaceByArticle(nullptr, 0, "ШК600", 0, 0), 3);
  EXPECT_EQ(view_coords_state.coord_override, COORD_MODE_UCS);  // put back
  EXPECT_EQ(draw_state.suppressed, 0);
  D_POINT lo, hi;
  ASSERT_TRUE(obj_extents(last(), &lo, &hi));
  // Once turned and moved: x from -y, y from x.
  EXPECT_NEAR(lo.x, 1000 - hi0.y, 1e-6);
  EXPECT_NEAR(hi.x, 1000 - lo0.y, 1e-6);
  EXPECT_NEAR(lo.y, 2000 + lo0.x, 1e-6);
  EXPECT_NEAR(hi.y, 2000 + hi0.x, 1e-6);
  EXPECT_NEAR(lo.z, 50 + lo0.z, 1e-6);

  // Rebuilt in every mode, it stays where it stood.
  ASSERT_GT(blk_create("CatID", "CatID", ATTR_TEXT, 20, 255, 2, nullptr), 0);
  ASSERT_TRUE(obj_set_attr(blk_find_by_name("Article"), last(), "ШК600"));
  ASSERT_TRUE(obj_set_attr(blk_find_by_name("CatID"), last(), "Demo"));
  for (const int mode : {0, 1, 2, 3}) {
    ENT_HEADER* list[1] = {last()};
    ASSERT_EQ(tobj_rebuild_list(list, 1, mode, 2028, nullptr), 1) << mode;
    D_POINT a, b;
    ASSERT_TRUE(obj_extents(list[0], &a, &b));
    EXPECT_NEAR(a.x, lo.x, 1e-6) << mode;
    EXPECT_NEAR(a.y, lo.y, 1e-6) << mode;
    EXPECT_NEAR(b.x, hi.x, 1e-6) << mode;
    EXPECT_NEAR(b.z, hi.z, 1e-6) << mode;
  }
  EXPECT_EQ(scene_count(), 1);
}

// The module hears about the dependences of a tested object's table; its
// refusal fails the test and frees the tables.
TEST_F(TObjRebuildTest, TheModuleAssignsTheDependenceTypes) {
  ENT_HEADER* object = cabinet_with_w("700");
  ASSERT_NE(object, nullptr);
  struct Heard {
    int calls = 0, count = 0, answer = 1;
  };
  static Heard heard;
  heard = Heard{};
  tobj_seams.assign_dependence_types = [](int count, char* const* names, std::int32_t* types, void* const*,
                                          const std::int32_t*, char* const*) {
    ++heard.calls;
    heard.count = count;
    const int w = TObjFindName("W", names, count, 0);
    if (w >= 0) types[w] = 7;  // the module's type for W
    return heard.answer;
  };
  struct Clear {
    ~Clear() { tobj_seams.assign_dependence_types = nullptr; }
  } clear;
  ASSERT_EQ(TestTObj(object, 3), 1);
  EXPECT_EQ(heard.calls, 1);
  EXPECT_EQ(heard.count, tobj_state->own.count);
  const int w = TObjFindName("W", tobj_state->own.names, tobj_state->own.count, 0);
  ASSERT_GE(w, 0);
  EXPECT_EQ(tobj_state->own.types[w], 7);
  TObjFreeQueryTables();
  EXPECT_EQ(TestTObj(object, 0), 1);  // the header alone: not asked
  EXPECT_EQ(heard.calls, 1);
  heard.answer = 0;
  EXPECT_EQ(TestTObj(object, 3), 0);
  EXPECT_EQ(tobj_state->own.count, 0);
}

// While the edit dialog runs, the module's callbacks see the table and which
// rows depend on which.
TEST_F(TObjRebuildTest, TheEditDialogShowsTheModuleItsTable) {
  exec("INSERT INTO TParameters VALUES (50, 100, 'Z', '1', 'Зависит', 21, 0, 1, 7, 'W', '', 1, 9)");
  ENT_HEADER* object = cabinet_with_w("700");
  ASSERT_NE(object, nullptr);
  struct Seen {
    int calls = 0, count = -1;
    bool items = true;
    std::vector<std::string> measured;
  };
  static Seen seen;
  seen = Seen{};
  tobj_dialog_seams.list_width = [](FIELDDLG_ITEM* items, int index, FieldDlgTextWidth, void*) {
    ++seen.calls;
    seen.count = tobj_dialog_rows ? tobj_dialog_rows->count : -1;
    seen.items = tobj_dialog_items != nullptr;
    seen.measured.push_back(tobj_dialog_rows ? tobj_dialog_rows->names[index] : "");
    (void)items;
    return 100;
  };
  struct Clear {
    ~Clear() { tobj_dialog_seams = TOBJ_DIALOG_SEAMS{}; }
  } clear;
  script_dialog("dialog\npress 1201\n");
  ASSERT_EQ(TestTObj(object, 2), 1);
  EXPECT_EQ(tobj_dialog_rows, nullptr);  // withdrawn
  ASSERT_GT(seen.calls, 0);
  EXPECT_EQ(seen.count, tobj_state->own.count);
  EXPECT_FALSE(seen.items);
  for (const std::string& name : seen.measured) EXPECT_EQ(name, "Z");  // only the dependent row
  TObjFreeQueryTables();
}

}  // namespace tobj_rebuild_test
