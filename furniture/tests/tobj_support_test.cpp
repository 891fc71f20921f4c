// The routines around the parametric-object engine: an object's id read from
// its description, the query cache freed with or without the set values, the
// global macro's states, and the type check's answers.
#include "furniture/tobj/tobj_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "core/msg/lang_text.h"
#include "core/text/resfield.h"
#include "dabrix/CADODataBase.h"
#include "frame/seams.h"
#include "furniture/options/options_db.h"
#include "furniture/tests/furn_fixture.h"
#include "furniture/tests/main_db_copy.h"
#include "furniture/tobj/tobj_builtins.h"
#include "furniture/tobj/tobj_descr.h"
#include "furniture/tobj/tobj_dialog.h"
#include "furniture/tobj/tobj_engine.h"
#include "furniture/tobj/tobj_lookup.h"
#include "furniture/tobj/tobj_state.h"
#include "geom/model/o_list.h"
#include "geom/model/scene_state.h"
#include "platform/text/numfmt.h"
#include "scene/attr/attr_table.h"

namespace {

// Calls of the replacement macro runner and the result it hands back. They stand outside the
// fixture because the runner is a lambda without captures. The tests show 3 taken as success and 2
// as failure.
int g_runs = 0;
int g_run_result = 3;

// Runs the engine on a copy of the main database, with the macro runner replaced so that no real
// macro is started. Tests steer it through g_run_result and count its calls in g_runs.
class TObjSupportTest : public furn_test::MainDbCopyOver<furn_test::FurnTest> {
 protected:
  void SetUp() override {
    MainDbCopyOver::SetUp();
    // A failed ASSERT in the base SetUp only leaves that function, so without this check the
    // engine would be started on a half-built fixture.
    if (HasFatalFailure()) return;
    ASSERT_GT(blk_create(txt_load(5810), txt_load(5805), ATTR_LINES, 30, 255, 2, nullptr), 0);
    ASSERT_EQ(TObjEngineStartup(), 1);
    g_runs = 0;
    g_run_result = 3;
    tobj_support_seams.run_macro = [](const char*) {
      ++g_runs;
      return g_run_result;
    };
    // Cleared last, since several tests compare the whole list of messages and anything said
    // during the start would spoil it.
    lines().clear();
  }
  // The seams and the macro state are global and would carry over into the next test. The engine
  // is reset before the base class takes down what the engine was started on.
  void TearDown() override {
    tobj_support_seams = TOBJ_SUPPORT_SEAMS{};
    tobj_global_macro_state = TOBJ_GLOBAL_IDLE;
    TObjEngineReset();
    MainDbCopyOver::TearDown();
  }
};

TEST_F(TObjSupportTest, TheIdComesFromTheDescriptionsFirstLine) {
  ENT_HEADER* described = composite(OT_GROUP);
  ASSERT_EQ(TObjParseCalcStack("42"), 1);
  ASSERT_EQ(TObjWriteDescription(described, 42, "ШК600", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                                 nullptr, nullptr, nullptr, nullptr),
            1);
  EXPECT_EQ(GetTObjIdAttr(described), 42);
  obj_destroy(described, nullptr);
  ENT_HEADER* bare = composite(OT_GROUP);
  // An object without a description and a null pointer both answer 0, so a caller can't tell the
  // two apart by the result.
  EXPECT_EQ(GetTObjIdAttr(bare), 0);
  EXPECT_EQ(GetTObjIdAttr(nullptr), 0);
  obj_destroy(bare, nullptr);
}

TEST_F(TObjSupportTest, AParameterIsReadFromTheDescriptionByName) {
  ENT_HEADER* described = composite(OT_GROUP);
  ASSERT_EQ(TObjParseCalcStack("100"), 1);
  double width = 650;
  char decor[] = "Дуб";
  char w[] = "W", d[] = "Decor";
  char* names[] = {w, d};
  // The values are untyped pointers, and the types array beside them says how each is read: a
  // double for type 1, a text for type 5. A wrong type would make the writer read the wrong kind
  // of memory.
  void* values[] = {&width, decor};
  const std::int32_t types[] = {1, 5};
  ASSERT_EQ(TObjWriteDescription(described, 100, "ШК600", 2, names, values, types, nullptr, nullptr, nullptr, 0,
                                 nullptr, nullptr, nullptr, nullptr),
            1);
  double number = 0;
  std::string text;
  int kind = -1;
  // Names are matched without regard to case: "w" finds "W" and "DECOR" finds "Decor". The kind
  // tells the caller whether the number or the text was filled.
  EXPECT_EQ(TObjGetObjectParam(described, "w", &number, &text, &kind), 1);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(number, 650);
  EXPECT_EQ(TObjGetObjectParam(described, "DECOR", &number, &text, &kind), 1);
  EXPECT_EQ(kind, 5);
  EXPECT_EQ(text, "Дуб");
  // An empty name asks for the product itself, so the number becomes 100. A name the description
  // lacks gives 0.
  EXPECT_EQ(TObjGetObjectParam(described, "", &number, &text, &kind), 1);
  EXPECT_EQ(number, 100);
  EXPECT_EQ(TObjGetObjectParam(described, "Depth", &number, &text, &kind), 0);
  obj_destroy(described, nullptr);
}

TEST_F(TObjSupportTest, FreeingTheCacheKeepsTheSetValuesUnlessAll) {
  tobj_cache_clear();
  // Kind 7 holds the set values. It is placed between and after other kinds so that the removal
  // has to skip over entries while the indexes shift: 2, 7, 4, 7 must become 7, 7.
  for (int kind : {2, 7, 4, 7}) {
    TObjParamTable t{};
    t.kind = kind;
    t.key = kind * 10;
    ASSERT_NE(tobj_cache_add(t), nullptr);
  }
  // With 0 the set values stay, and with 1 they go as well.
  TObjCacheFree(0);
  ASSERT_EQ(tobj_cache_count(), 2);
  EXPECT_EQ(tobj_cache_at(0)->kind, 7);
  EXPECT_EQ(tobj_cache_at(1)->kind, 7);
  TObjCacheFree(1);
  EXPECT_EQ(tobj_cache_count(), 0);
}

TEST_F(TObjSupportTest, TheGlobalMacroRunsOnceAndAFailureResetsTheEngine) {
  tobj_global_macro_state = TOBJ_GLOBAL_PENDING;
  EXPECT_EQ(RunGlobalTObjMacro(), 1);
  EXPECT_EQ(tobj_global_macro_state, TOBJ_GLOBAL_DONE);
  EXPECT_EQ(RunGlobalTObjMacro(), 1);
  EXPECT_EQ(g_runs, 1);  // done: not run again
  EXPECT_TRUE(lines().empty());

  // The entry is there only to be lost: finding no index entry afterwards shows that the failed
  // run reset the whole engine and not just the macro's state.
  tobj_index_add(1, 1, 1);
  tobj_global_macro_state = TOBJ_GLOBAL_PENDING;
  g_run_result = 2;
  // A failure returns 0, releases tobj_state and leaves one message, so callers must not use the
  // engine state after a 0.
  EXPECT_EQ(RunGlobalTObjMacro(), 0);
  EXPECT_EQ(g_runs, 2);
  EXPECT_EQ(tobj_state, nullptr);
  EXPECT_EQ(tobj_index_find(1), nullptr);
  EXPECT_EQ(lines(), std::vector<std::string>{txt_res_field(5831, 0)});
  // Without the engine's connection there is nothing to run.
  EXPECT_EQ(RunGlobalTObjMacro(), 1);
}

TEST_F(TObjSupportTest, TemplateAttributesAreReadAndUnknownCodesLoseTheirLink) {
  CADODataBase* db = furn_options_db();
  ASSERT_TRUE(db->Execute("INSERT INTO TTemplAttrs VALUES (31, 'Kind', 'Вид мебели', 1, 10, 2)"));
  // A cached attribute table with a code that has a template and one that has not.
  TObjParamTable t{};
  // Kind 6 is the attribute table, with codes and handles as parallel arrays. Both handles start
  // at 7, so a link that is cut shows as 0.
  t.kind = 6;
  t.key = 555;
  t.count = 2;
  auto* codes = static_cast<std::int32_t*>(std::calloc(2, sizeof(std::int32_t)));
  auto* handles = static_cast<std::int32_t*>(std::calloc(2, sizeof(std::int32_t)));
  codes[0] = 31;
  codes[1] = 9999;
  handles[0] = handles[1] = 7;
  t.arrays[TOBJ_AT_CODES] = codes;
  t.arrays[TOBJ_AT_HANDLES] = handles;
  ASSERT_NE(tobj_cache_add(t), nullptr);

  EXPECT_EQ(TObjLoadTemplateAttrs(), 1);
  // Loading the templates also makes sure of these attributes, which are not among the rows the
  // test inserted.
  for (const char* name : {"Article", "Stand", "UnitName"}) EXPECT_GT(blk_find_by_name(name), 0) << name;
  const TObjTemplAttr* kind = tobj_template_attr(31);
  ASSERT_NE(kind, nullptr);
  EXPECT_EQ(kind->name, "Kind");
  EXPECT_EQ(kind->n1, 10);
  EXPECT_EQ(kind->n2, 2);
  EXPECT_EQ(tobj_template_attr(9999), nullptr);
  EXPECT_EQ(handles[0], 7);
  // The table went into the cache by value but its arrays are shared, so the change made by the
  // loader is seen through the local pointer. Code 31 has a template and keeps its 7; code 9999
  // has none and drops to 0.
  EXPECT_EQ(handles[1], 0);
  EXPECT_TRUE(lines().empty());

  // A table that does not read keeps what was read before.
  ASSERT_TRUE(db->Execute("DROP TABLE TTemplAttrs"));
  EXPECT_EQ(TObjLoadTemplateAttrs(), 0);
  EXPECT_NE(tobj_template_attr(31), nullptr);
  // Only the engine's reset drops the templates; the failed load above left them alone.
  TObjEngineReset();
  EXPECT_EQ(tobj_template_attr(31), nullptr);
}

TEST_F(TObjSupportTest, TheEngineStartAndTheIdleStepRunTheGlobalMacro) {
  // The install below writes into these global seam tables, and TearDown puts back only the
  // support seams, so the test saves the other three itself.
  const TOBJ_SEAMS saved_engine = tobj_seams;
  const PARAMETRIC_SEAMS saved_frame = frame_seams.parametric;
  const TOBJ_DIALOG_SEAMS saved_dialog = tobj_dialog_seams;
  tobj_support_install();
  EXPECT_NE(tobj_dialog_seams.list_refill, nullptr);
  ASSERT_NE(frame_seams.parametric.run_global_macro, nullptr);
  // Idle engine: the idle step leaves it alone.
  frame_seams.parametric.run_global_macro();
  // The engine was started in SetUp before the seams were installed, so no run has been asked for
  // yet and the idle step finds nothing pending.
  EXPECT_EQ(g_runs, 0);
  EXPECT_TRUE(lines().empty());

  // The start asks for a run; the idle step makes it, once.
  ASSERT_EQ(TObjEngineStartup(), 1);
  // The start only marks the run as pending. The macro is not called until the idle step.
  EXPECT_EQ(g_runs, 0);
  EXPECT_EQ(tobj_global_macro_state, TOBJ_GLOBAL_PENDING);
  frame_seams.parametric.run_global_macro();
  EXPECT_EQ(g_runs, 1);
  EXPECT_EQ(tobj_global_macro_state, TOBJ_GLOBAL_DONE);
  frame_seams.parametric.run_global_macro();
  EXPECT_EQ(g_runs, 1);
  EXPECT_TRUE(lines().empty());

  // A run that fails after a new start leaves no engine behind.
  ASSERT_EQ(TObjEngineStartup(), 1);
  // A new start makes the run pending again although the last one was done, and this time the
  // runner fails.
  g_run_result = 2;
  frame_seams.parametric.run_global_macro();
  EXPECT_EQ(g_runs, 2);
  EXPECT_EQ(tobj_state, nullptr);
  EXPECT_EQ(tobj_global_macro_state, TOBJ_GLOBAL_IDLE);
  EXPECT_EQ(lines(), std::vector<std::string>{txt_res_field(5831, 0)});
  tobj_seams = saved_engine;
  frame_seams.parametric = saved_frame;
  tobj_dialog_seams = saved_dialog;
}

// Three list rows as the parameter dialog shows them: "Kind" with its
// choices, "Door" and "Panel" depending on "kind" and on another parameter.
struct ChoiceRows {
  // The master is written "kind" while the row is "Kind", so the link has to be found without
  // regard to case. Each array is just long enough for its text and the closing zero.
  char kind[5] = "Kind", door[5] = "Door", panel[6] = "Panel", master[5] = "kind", other[6] = "Other";
  char* names[3] = {kind, door, panel};
  char* dependence_names[3] = {nullptr, master, other};
  std::int32_t types[3] = {40, 50, 50};
  // "Door" and "Panel" share dependence id 7 and differ only in the master's name, which shows
  // that the name decides which rows are refilled.
  std::int32_t dependence_ids[3] = {0, 7, 7};
  TObjParamRows rows{3, names, nullptr, types, nullptr, nullptr, nullptr, nullptr, dependence_ids, dependence_names};
  std::vector<TObjParamItem> items = std::vector<TObjParamItem>(3);
  FIELDDLG_ITEM fields[3]{};
  // Fills the rows and publishes them through the dialog's global pointers. Both dependent rows
  // start undetermined with the single choice "Левая", so a refill and an untouched row can be
  // told apart.
  ChoiceRows() {
    items[0].list_texts = {"Дверь", "Ящик", "Полка"};
    items[0].list_values = {1, 2.7, 3};
    for (int j : {1, 2}) {
      items[j].flags = TOBJ_ITEM_DEPENDENT | TOBJ_ITEM_UNDETERMINED;
      items[j].list_texts = {"Левая"};
      items[j].list_values = {10};
      fields[j].flags = FIELDDLG_DYNAMIC | FIELDDLG_UNDEFINED;
    }
    // Each field's result points into the edited buffer of its item, so the items vector must not
    // grow or be replaced while the fields are in use.
    for (int j = 0; j < 3; ++j) fields[j].result = items[j].edited;
    tobj_dialog_rows = &rows;
    tobj_dialog_items = &items;
  }
  // The global pointers aim at members of this object and are cleared before those members are
  // gone.
  ~ChoiceRows() {
    tobj_dialog_rows = nullptr;
    tobj_dialog_items = nullptr;
  }
  // Stands in for the user's choice by writing the text where the dialog would leave it; a text
  // longer than the buffer is cut.
  void pick(const char* text) { std::snprintf(items[0].edited, sizeof items[0].edited, "%s", text); }
};

TEST_F(TObjSupportTest, PickingAChoiceRefillsTheRowsThatDependOnIt) {
  tobj_stored_begin();
  // Lists 50 and 60 with two choices each. The value is passed again as the order, so the sorted
  // list follows the values.
  const std::tuple<int, int, const char*> stored[] = {{50, 10, "Левая"}, {50, 11, "Правая"}, {60, 20, "Фасад"},
                                                      {60, 21, "Стекло"}};
  for (const auto& [key, value, text] : stored) ASSERT_TRUE(tobj_stored_add(key, value, text, value));
  ASSERT_TRUE(tobj_stored_finish());
  tobj_dependence_clear();
  // For dependence 7, a master value of 1 leads to list 50 and a value of 2 to list 60.
  ASSERT_TRUE(tobj_dependence_add(7, 1, 50));
  ASSERT_TRUE(tobj_dependence_add(7, 2, 60));

  ChoiceRows c;
  c.pick("Ящик");  // 2.7 is list 2
  // The 0 is the row that was changed. "Ящик" is its second choice with value 2.7, cut to 2; the
  // pair 7 and 2 leads to list 60, so "Door" now offers "Фасад" and "Стекло".
  EXPECT_EQ(TObjDependentChoicesRefresh(c.fields, 0), 1);
  EXPECT_EQ(c.items[1].list_texts, (std::vector<std::string>{"Фасад", "Стекло"}));
  // The first choice of the new list is taken: current holds its value 20, while selected and the
  // field's default position count from 1.
  EXPECT_EQ(c.items[1].current, 20);
  EXPECT_EQ(c.items[1].selected, 1);
  EXPECT_STREQ(c.items[1].edited, "Фасад");
  EXPECT_EQ(c.items[1].flags & TOBJ_ITEM_UNDETERMINED, 0u);
  EXPECT_EQ(c.fields[1].flags & FIELDDLG_UNDEFINED, 0u);
  EXPECT_EQ(c.fields[1].default_position, 1);
  // The dialog field gets its choices as an array of text pointers that ends with a null.
  auto shown = reinterpret_cast<const char* const*>(c.fields[1].values);
  ASSERT_NE(shown, nullptr);
  EXPECT_STREQ(shown[1], "Стекло");
  EXPECT_EQ(shown[2], nullptr);
  // The row that depends on another parameter is left as it was.
  EXPECT_EQ(c.items[2].list_texts, std::vector<std::string>{"Левая"});
  EXPECT_NE(c.items[2].flags & TOBJ_ITEM_UNDETERMINED, 0u);
  EXPECT_TRUE(lines().empty());

  // A text that is none of the choices changes nothing; a pair the
  // dependence table lacks is told and changes nothing.
  for (const char* picked : {"ящик", "Полка"}) {
    c.pick(picked);
    EXPECT_EQ(TObjDependentChoicesRefresh(c.fields, 0), 1);
    EXPECT_EQ(c.items[1].list_texts, (std::vector<std::string>{"Фасад", "Стекло"})) << picked;
  }
  // One line for two picks: the unknown text passes silently and only the missing pair is told.
  EXPECT_EQ(lines(), std::vector<std::string>{plat::c_format(txt_res_field(5955, 1), "Door", 7, 3)});
  tobj_dependence_clear();
}

TEST_F(TObjSupportTest, SelectedObjectsAreCheckedAgainstTheCatalogue) {
  const int cabinet = 100;
  TObjParamTable* in = nullptr;
  ASSERT_GE(TObjCacheFind(1, &cabinet, &in), 0);
  // The type of W is read from the catalogue's own table, so the expected messages stay right if
  // the demo data uses another type.
  const int w_type = static_cast<std::int32_t*>(in->arrays[TOBJ_IN_TYPES])[0];
  char w[] = "W", otkr[] = "Otkr", nosuch[] = "Nosuch";
  char text[] = "широкий";
  double width = 650, stray = 999;
  std::int32_t otkr_value = 0;
  {
    // The first value of the user type's list is one that fits.
    int n = 0;
    std::int32_t* values = nullptr;
    char** texts = nullptr;
    ASSERT_EQ(TObjGetStoredParams(21, &n, &values, &texts), 1);
    ASSERT_GT(n, 0);
    // Taking a value from the list itself guarantees a fit, whatever the catalogue holds. The
    // stray 999 further up plays the value that is not in it.
    otkr_value = values[0];
    for (int k = 0; k < n; ++k) std::free(texts[k]);
    std::free(texts);
    std::free(values);
  }
  double fitting = otkr_value;
  // A result of 3 means that the object fits its product, 0 that it does not. The refused cases
  // fail one check each: a name the product lacks, a text given for W, a value outside list 21,
  // and a product that is not in the catalogue.
  struct Case {
    std::int32_t product;
    char* name;
    void* value;
    std::int32_t type;
    int result;
    std::string said;
  } cases[] = {
      {100, w, &width, w_type, 3, ""},
      {100, otkr, &fitting, 21, 3, ""},
      {100, nosuch, &width, 3, 0, plat::c_format(txt_res_field(5999, 0), 100, "Nosuch")},
      {100, w, text, 5, 0,
       plat::c_format(txt_res_field(5999, 1), 100, plat::c_format(txt_load(5809), "W", 5, w_type).c_str())},
      {100, otkr, &stray, 21, 0, plat::c_format(txt_res_field(5999, 2), 100, "Otkr", 21)},
      {9999, w, &width, w_type, 0, plat::c_format(txt_res_field(5898, 3), 9999)},
  };
  for (const Case& c : cases) {
    lines().clear();
    ENT_HEADER* object = composite(OT_GROUP);
    ASSERT_EQ(TObjParseCalcStack(std::to_string(c.product).c_str()), 1);
    char* names[] = {c.name};
    void* values[] = {c.value};
    const std::int32_t types[] = {c.type};
    ASSERT_EQ(TObjWriteDescription(object, c.product, "ШК600", 1, names, values, types, nullptr, nullptr, nullptr, 0,
                                   nullptr, nullptr, nullptr, nullptr),
              1);
    // The marker is set beforehand so that the check has something to clear; it must be off
    // afterwards for good and bad objects alike.
    object->flags2 |= ENT2_MARKER;
    lst_append_in_slot(1, &scene_state.scene_selection, object);
    EXPECT_EQ(TObjVerifySelection(), c.result) << c.name << " " << c.product;
    EXPECT_EQ(object->flags2 & ENT2_MARKER, 0);
    std::vector<std::string> said;
    // A refused object leaves two lines, its own reason and then a closing summary, here with 1
    // and 1. An object that fits leaves none.
    if (!c.said.empty()) said = {c.said, plat::c_format(txt_res_field(5999, 3), 1, 1)};
    EXPECT_EQ(lines(), said) << c.name << " " << c.product;
    // The selection is emptied before the object is destroyed, or the list would keep a pointer to
    // a dead object.
    lst_init(&scene_state.scene_selection);
    obj_destroy(object, nullptr);
  }
}

TEST_F(TObjSupportTest, DependenceTypesComeFromTheMastersValue) {
  tobj_dependence_clear();
  // Dependence 5 with master value 2 gives type 23; no other pair exists.
  ASSERT_TRUE(tobj_dependence_add(5, 2, 23));
  double two = 2.9, three = 3;
  char text_two[] = "2";
  char kind[] = "Kind", handle[] = "Handle", hinge[] = "Hinge", label[] = "Label";
  char master[] = "kind", missing[] = "Missing", by_label[] = "LABEL";
  char* names[] = {kind, handle, hinge, label};
  // "Handle" depends on "kind" and "Hinge" on a parameter that is not in the list. The entries
  // with null depend on nothing.
  char* dependences[] = {nullptr, master, missing, nullptr};
  const std::int32_t ids[] = {0, 5, 6, 0};
  // The expected type of "Handle" starts from 21: replaced by 23 when the pair is found, negated
  // while the master has no value, and left as it was when the call is refused.
  struct Case {
    void* master_value;
    int master_type;
    int result;
    int handle_type;
  } cases[] = {
      {&two, 3, 1, 23},        // 2.9 taken whole
      {text_two, 4, 1, 23},    // a text that is a number
      {nullptr, 3, 1, -21},    // no value yet: negated
      {&three, 3, 0, 21},      // no such pair
  };
  for (const Case& c : cases) {
    // The function writes the new types into this array, so each case needs its own copy.
    std::int32_t types[] = {c.master_type, 21, 22, 4};
    void* values[] = {c.master_value, nullptr, nullptr, nullptr};
    EXPECT_EQ(TObjAssignDependenceTypes(4, names, types, values, ids, dependences), c.result);
    EXPECT_EQ(types[1], c.handle_type);
    // The type of "Hinge" is checked only after a success, as a refused call promises nothing
    // about the rows that follow.
    if (c.result) {
      EXPECT_EQ(types[2], -22);  // its master is not there
    }
  }
  EXPECT_EQ(lines(), std::vector<std::string>{plat::c_format(txt_res_field(5955, 1), "Handle", 5, 3)});
  // A text that is no number is refused, and nothing is evaluated.
  lines().clear();
  char text_master[] = "1);quit";
  // "Handle" now depends on "Label", again found without regard to case, whose value is the text
  // that does not read as a number.
  dependences[1] = by_label;
  std::int32_t types[] = {3, 21, 22, 4};
  void* values[] = {nullptr, nullptr, nullptr, text_master};
  EXPECT_EQ(TObjAssignDependenceTypes(4, names, types, values, ids, dependences), 0);
  EXPECT_EQ(lines().size(), 1u);
}

// The catalogue's prices, with the article and the catalogue as bound values
// and the field only one of the statement's columns.
TEST_F(TObjSupportTest, ArticlePricesComeFromTheCatalogue) {
  const int catalogue = 1, other = 2;
  // A null catalogue and a null field leave the choice to the function. A price of -1 means that
  // none was found.
  struct Case {
    const char* article;
    const int* catalogue;
    const char* field;
    bool quiet;
    double price;
  } cases[] = {
      {"ШК800", nullptr, nullptr, false, 1900},         {"X", nullptr, nullptr, false, -1},
      {"Полка 'Люкс'", nullptr, nullptr, false, 200},    // a quote in the name is a character
      {"ШК600", &catalogue, "price", false, 1500},        {"ШК600", &other, "Price", false, -1},
      {"ШК600", &catalogue, nullptr, false, -1},          // the items have no "BasePrice"
      {"ШК600", &catalogue, "Price from TArticles; --", true, -1},
  };
  // With catalogue 1 the field "price" gives 1500, so the column's name may be written in any
  // case, while catalogue 2 has no price for the same article.
  for (const Case& c : cases)
    EXPECT_EQ(TObjArticlePrice(c.article, c.catalogue, c.field, c.quiet), c.price) << c.article;
  // Articles and prices that are not found are silent. The one message is for the field that is no
  // column, and it comes even though that case asks for quiet.
  EXPECT_EQ(lines(), std::vector<std::string>{plat::c_format(txt_load(5980), "Price from TArticles; --")});
}

TEST_F(TObjSupportTest, TypesFitByKind) {
  // Types need not be equal to fit: a parameter of type 5 takes a value of type 6, and type 3
  // takes type 8. Type 3 refuses type 5.
  struct Case {
    int parameter, value, fits;
  } cases[] = {{5, 6, 1}, {3, 8, 1}, {4, 4, 1}, {3, 5, 0}};
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(TObjCheckTypeMatch(c.parameter, c.value, "W", nullptr, &why), c.fits) << c.parameter << " " << c.value;
    // The reason stays empty when the types fit. Otherwise it names the value's type before the
    // parameter's, the reverse of the order in the call.
    EXPECT_EQ(why, c.fits ? "" : plat::c_format(txt_load(5809), "W", c.value, c.parameter));
  }
}

}  // namespace
