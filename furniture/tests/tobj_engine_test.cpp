// The engine's start on a copy of the main database the build made: what it
// loads from the demo catalogue, and a start that cannot be made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/msg/lang_text.h"
#include "core/tests/capture.h"
#include "dabrix/CADODataBase.h"
#include "frame/seams.h"
#include "furniture/options/options_db.h"
#include "furniture/state/module_life.h"
#include "furniture/tests/main_db_copy.h"
#include "furniture/tobj/tobj_dialog.h"
#include "furniture/tobj/tobj_engine.h"
#include "furniture/tobj/tobj_support.h"
#include "furniture/tobj/tobj_state.h"
#include "platform/text/numfmt.h"

namespace {

// Starts the parametric engine on a copy of the main database and checks what it leaves behind:
// product rows, user types, and the tables that TObjCacheFind looks up by a kind number and a
// product code. The start is what reads the catalogue, so tests that need other rows insert them
// before calling it. TearDown releases the engine and resets tobj_seams ahead of the base
// teardown, so neither loaded state nor a stub reaches the next test. Messages are captured, which
// lets a test compare exact texts or demand silence.
class TObjEngineTest : public furn_test::MainDbCopy {
 protected:
  // Also runs when an ASSERT has ended the test early. Some tests have already released the engine
  // by then, so the release must tolerate a second call.
  void TearDown() override {
    TObjEngineRelease();
    tobj_seams = TOBJ_SEAMS{};
    MainDbCopy::TearDown();
  }
  test_capture::Capture capture_;
};

TEST_F(TObjEngineTest, StartLoadsProductsUserTypesAndKinds) {
  ASSERT_EQ(TObjEngineStartup(), 1);
  ASSERT_NE(tobj_state, nullptr);
  const TObjProductRow* cabinet = tobj_product_row(100);
  ASSERT_NE(cabinet, nullptr);
  EXPECT_STREQ(cabinet->name, "Cabinet");
  EXPECT_EQ(cabinet->count, 6);  // its input parameters
  ASSERT_NE(tobj_product_row(101), nullptr);
  EXPECT_STREQ(tobj_product_row(101)->func, "Side.mac");
  EXPECT_EQ(tobj_product_row(101)->count, 3);  // T, D, H
  EXPECT_EQ(tobj_product_row(99), nullptr);

  int count = 0;
  std::int32_t* values = nullptr;
  char** texts = nullptr;
  ASSERT_EQ(TObjGetStoredParams(21, &count, &values, &texts), 1);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(values[0], 1);
  EXPECT_STREQ(texts[0], "Левое");
  EXPECT_STREQ(texts[1], "Правое");
  // The results belong to the caller: each text is freed first, then the array holding its
  // pointer, after which the texts could no longer be reached.
  for (int i = 0; i < count; ++i) std::free(texts[i]);
  std::free(texts);
  std::free(values);
  // Starts at -1 so that the 0 expected below can only have been written by the lookup.
  std::int32_t kind = -1;
  EXPECT_TRUE(tobj_user_type_kind(21, &kind));
  EXPECT_EQ(kind, 0);
  EXPECT_FALSE(tobj_user_type_kind(22, &kind));
  EXPECT_FALSE(tobj_std_excluded("W"));
  EXPECT_TRUE(test_capture::lines().empty());

  TObjEngineRelease();
  EXPECT_EQ(tobj_state, nullptr);
  EXPECT_EQ(tobj_product_row(100), nullptr);
  // values and texts still hold the pointers freed above, so only the return value may be looked
  // at here.
  EXPECT_EQ(TObjGetStoredParams(21, &count, &values, &texts), 0);
}

TEST_F(TObjEngineTest, AFailedStartIsReportedAndLeavesNoRecord) {
  // The global macro refusing, then no catalogue connection at all.
  tobj_seams.run_global_macro = [] { return 0; };
  // A global macro that answers 0 fails the whole start, and the lookups then find nothing, as if
  // no start had been tried.
  EXPECT_EQ(TObjEngineStartup(), 0);
  EXPECT_EQ(tobj_state, nullptr);
  EXPECT_EQ(tobj_product_row(100), nullptr);
  tobj_seams.run_global_macro = [] { return 1; };
  // This start succeeds on purpose: the failed one after it must also drop the state loaded here,
  // not merely avoid making a new one.
  ASSERT_EQ(TObjEngineStartup(), 1);
  OptionsDbClose();
  EXPECT_EQ(TObjEngineStartup(), 0);
  EXPECT_EQ(tobj_state, nullptr);
  // One message for each of the two failed starts; the successful one between them adds none.
  EXPECT_EQ(test_capture::lines(), (std::vector<std::string>{txt_load(5831), txt_load(5831)}));
}

TEST_F(TObjEngineTest, AStatementThatFailsNamesItselfAndIsCounted) {
  // The counter is global, so the test measures its rise instead of an absolute value. It rises by
  // 1 even though the statement fails to open.
  const std::int64_t before = tobj_statements_opened;
  EXPECT_EQ(tobj_open(furn_options_rs(), "SELECT Nothing FROM TNoSuchTable"), 0);
  EXPECT_EQ(tobj_statements_opened, before + 1);
  ASSERT_FALSE(test_capture::lines().empty());
  // Only the last line is compared, which leaves room for other messages ahead of it.
  EXPECT_EQ(test_capture::lines().back(), plat::c_format(txt_load(5861), "SELECT Nothing FROM TNoSuchTable"));
}

TEST_F(TObjEngineTest, WorkStartsTheEngineAndItsEndReleasesIt) {
  // The install calls below fill global tables that TearDown does not restore, apart from
  // tobj_seams, so they are saved here and put back at the end. The checks are all EXPECT, so a
  // failed one still reaches the restoring lines.
  const MODULE_LIFE_SEAMS saved = module_life_seams;
  const TOBJ_SEAMS saved_engine = tobj_seams;
  const TOBJ_DIALOG_SEAMS saved_dialog = tobj_dialog_seams;
  const PARAMETRIC_SEAMS saved_frame = frame_seams.parametric;
  // Emptied first, so that the module start sees just the two hooks this test sets.
  module_life_seams = MODULE_LIFE_SEAMS{};
  tobj_install();
  tobj_support_install();
  module_life_seams.furn_start_engine = &TObjEngineStartup;
  EXPECT_NE(tobj_seams.assign_dependence_types, nullptr);
  // The start runs the global macro; its run is the interpreter's business.
  tobj_support_seams.run_macro = [](const char*) { return 3; };
  module_life_seams.furn_bind_catalogue = [] { return 1; };
  EXPECT_EQ(StartModuleWork(), 1);
  EXPECT_NE(tobj_state, nullptr);
  EndModuleWork();
  EXPECT_EQ(tobj_state, nullptr);
  module_life_seams = saved;
  tobj_seams = saved_engine;
  tobj_dialog_seams = saved_dialog;
  frame_seams.parametric = saved_frame;
  // The macro state and the support seams were not saved above, so they are set back to their idle
  // and default values by hand.
  tobj_global_macro_state = TOBJ_GLOBAL_IDLE;
  tobj_support_seams = TOBJ_SUPPORT_SEAMS{};
}

}  // namespace

namespace {

TEST_F(TObjEngineTest, StartCachesInputParametersAndCompositions) {
  ASSERT_EQ(TObjEngineStartup(), 1);
  const int cabinet = 100;
  // Points into the engine's cache after the lookup; the test reads through it and frees nothing.
  TObjParamTable* in = nullptr;
  // Kind 1 holds input parameters, 3 compositions and 6 attributes. A hit returns an index from 0
  // up and a miss -1; the out pointer may be null when only presence matters.
  ASSERT_GE(TObjCacheFind(1, &cabinet, &in), 0);
  ASSERT_EQ(in->count, 6);
  auto** names = static_cast<char**>(in->arrays[TOBJ_IN_NAMES]);
  // Values are untyped cells whose real type stands at the same index of the types array, so W, a
  // number, is read as a double.
  auto** values = static_cast<void**>(in->arrays[TOBJ_IN_VALUES]);
  auto* types = static_cast<std::int32_t*>(in->arrays[TOBJ_IN_TYPES]);
  auto* consts = static_cast<std::int32_t*>(in->arrays[TOBJ_IN_CONST_INDEX]);
  EXPECT_STREQ(names[0], "W");
  EXPECT_EQ(*static_cast<double*>(values[0]), 600.0);
  EXPECT_STREQ(names[5], "Otkr");
  EXPECT_EQ(types[5], 21);
  EXPECT_EQ(consts[0], -1);
  // Products without input parameters or children keep the empty answers.
  const int side = 101, unknown = 99;
  EXPECT_EQ(TObjCacheFind(1, &unknown, nullptr), -1);
  EXPECT_EQ(TObjCacheFind(3, &side, nullptr), -1);

  TObjParamTable* composition = nullptr;
  ASSERT_GE(TObjCacheFind(3, &cabinet, &composition), 0);
  ASSERT_NE(composition->items, nullptr);
  ASSERT_EQ(composition->items->GetSize(), 4);
  std::vector<std::string> seen;
  // Each child is flattened to component:composition number:child number:macro, so one comparison
  // checks both fields and order. The "N" in the last entry shows that a composition number is
  // text.
  for (const _COMPOSITION_ITEM& item : *composition->items)
    seen.push_back(std::to_string(item.component_code) + ":" + item.composition_number + ":" +
                   std::to_string(item.child_number) + ":" + item.product_func);
  EXPECT_EQ(seen, (std::vector<std::string>{"101:2:1:Side.mac", "102:1:2:Board.mac", "102:1:3:Board.mac",
                                            "102:N:4:Board.mac"}));
}

// A child whose component is not in the catalogue is left out; a holder
// with no other child gets no entry.
TEST_F(TObjEngineTest, ChildOfAMissingProductIsLeftOut) {
  CADODataBase* db = furn_options_db();
  // Component 98 is no product. Cabinet 100 would get this as child 5, yet its list must still
  // hold 4 items and end with child 4.
  ASSERT_TRUE(db->Execute("INSERT INTO TComposition VALUES (9001, 100, 98, '1', 5)"));
  ASSERT_TRUE(db->Execute("INSERT INTO TComposition VALUES (9002, 101, 98, '1', 1)"));
  ASSERT_EQ(TObjEngineStartup(), 1);
  const int cabinet = 100, side = 101;
  TObjParamTable* composition = nullptr;
  ASSERT_GE(TObjCacheFind(3, &cabinet, &composition), 0);
  ASSERT_EQ(composition->items->GetSize(), 4);
  EXPECT_EQ(composition->items->GetAt(3).child_number, 4);
  // The item's name and usage level are those of the component's own product row, here product
  // 101.
  EXPECT_STREQ(composition->items->GetAt(0).product_name, tobj_product_row(101)->name);
  EXPECT_EQ(composition->items->GetAt(0).usage_level, tobj_product_row(101)->level);
  EXPECT_EQ(TObjCacheFind(3, &side, nullptr), -1);
}

}  // namespace

namespace {

TEST_F(TObjEngineTest, TypeMatchByKindWithReasons) {
  ASSERT_EQ(TObjEngineStartup(), 1);  // user type 21 of kind 0
  struct Case {
    int param, value;
    int fits;
  };
  for (const Case& c : {Case{5, 6, 1}, Case{3, 8, 1}, Case{1, 1, 1}, Case{21, 21, 1}, Case{4, 4, 1},
                        Case{3, 5, 0}, Case{21, 1, 0}, Case{6, 7, 0}}) {
    // Fresh for every case, so a pair that fits must leave it empty.
    std::string reason;
    EXPECT_EQ(TObjCheckTypeMatch(c.param, c.value, "W", nullptr, &reason), c.fits) << c.param << " " << c.value;
    // The message names the value's type before the parameter's: the pair 3, 5 reads "W", 5, 3.
    EXPECT_EQ(reason, c.fits ? "" : plat::c_format(txt_load(5809), "W", c.value, c.param));
  }
  std::string reason;
  // Type 1 offered to user type 21 gets the ordinary text above, but 40 gets a different one that
  // leaves out the parameter's type.
  EXPECT_EQ(TObjCheckTypeMatch(21, 40, "Otkr", nullptr, &reason), 0);
  EXPECT_EQ(reason, plat::c_format(txt_load(5930), "Otkr", 40));
  EXPECT_TRUE(test_capture::lines().empty());
  // Without an out text the reason and the second text are shown.
  EXPECT_EQ(TObjCheckTypeMatch(3, 5, "H", "в изделии 100", nullptr), 0);
  EXPECT_EQ(test_capture::lines(),
            (std::vector<std::string>{plat::c_format(txt_load(5809), "H", 5, 3), "в изделии 100"}));
}

}  // namespace

namespace {

TEST_F(TObjEngineTest, StartCachesAttributeValuesOverTheirTemplates) {
  CADODataBase* db = furn_options_db();
  ASSERT_TRUE(db->Execute("INSERT INTO TTemplAttrs VALUES (11, 'Kind', 'Вид мебели', 1, 10, 0)"));
  ASSERT_TRUE(db->Execute("INSERT INTO TTemplAttrs VALUES (12, 'Note', 'Примечание', 3, 0, 0)"));
  // For template type 3 the value comes from the last column, "A", and the third column is
  // ignored; the type 1 row below takes its "7" from the third.
  ASSERT_TRUE(db->Execute("INSERT INTO TAttributes VALUES (101, 12, 'unused', 'A')"));
  // Stored after the row of template 12, yet expected first in the cache, since the order follows
  // the templates.
  ASSERT_TRUE(db->Execute("INSERT INTO TAttributes VALUES (101, 11, '7', '')"));
  ASSERT_EQ(TObjEngineStartup(), 1);
  const int cabinet = 100, side = 101, board = 102;
  TObjParamTable* attrs = nullptr;
  // The demo cabinet's five, in template order.
  ASSERT_GE(TObjCacheFind(6, &cabinet, &attrs), 0);
  ASSERT_EQ(attrs->count, 5);
  EXPECT_STREQ(static_cast<char**>(attrs->arrays[TOBJ_AT_NAMES])[4], "Article");
  EXPECT_STREQ(static_cast<char**>(attrs->arrays[TOBJ_AT_VALUES])[4], "gArticle");
  ASSERT_GE(TObjCacheFind(6, &side, &attrs), 0);
  ASSERT_EQ(attrs->count, 2);
  auto** names = static_cast<char**>(attrs->arrays[TOBJ_AT_NAMES]);
  auto** values = static_cast<char**>(attrs->arrays[TOBJ_AT_VALUES]);
  auto* n1 = static_cast<std::int32_t*>(attrs->arrays[TOBJ_AT_N1]);
  EXPECT_STREQ(names[0], "Kind");
  EXPECT_STREQ(values[0], "7");
  // The 10 comes from template 11, not from the attribute row.
  EXPECT_EQ(n1[0], 10);
  EXPECT_STREQ(names[1], "Note");
  EXPECT_STREQ(values[1], "A");  // a memo's text for type 3
  EXPECT_EQ(TObjCacheFind(6, &board, nullptr), -1);
}

}  // namespace
