// The routines around the parametric-object engine: an object's id read from
// its description, the query cache freed with or without the set values, the
// global macro's states, and the type check's answers.
#include "furniture/tobj/tobj_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/msg/lang_text.h"
#include "core/text/resfield.h"
#include "furniture/tests/furn_fixture.h"
#include "furniture/tests/main_db_copy.h"
#include "furniture/tobj/tobj_builtins.h"
#include "furniture/tobj/tobj_descr.h"
#include "furniture/tobj/tobj_engine.h"
#include "furniture/tobj/tobj_lookup.h"
#include "furniture/tobj/tobj_state.h"
#include "platform/text/numfmt.h"
#include "scene/attr/attr_table.h"

namespace {

int g_runs = 0;
int g_run_result = 3;

class TObjSupportTest : public furn_test::MainDbCopyOver<furn_test::FurnTest> {
 protected:
  void SetUp() override {
    MainDbCopyOver::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_GT(blk_create(txt_load(5810), txt_load(5805), ATTR_LINES, 30, 255, 2, nullptr), 0);
    ASSERT_EQ(TObjEngineStartup(), 1);
    g_runs = 0;
    g_run_result = 3;
    tobj_support_seams.run_macro = [](const char*) {
      ++g_runs;
      return g_run_result;
    };
    lines().clear();
  }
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
  void* values[] = {&width, decor};
  const std::int32_t types[] = {1, 5};
  ASSERT_EQ(TObjWriteDescription(described, 100, "ШК600", 2, names, values, types, nullptr, nullptr, nullptr, 0,
                                 nullptr, nullptr, nullptr, nullptr),
            1);
  double number = 0;
  std::string text;
  int kind = -1;
  EXPECT_EQ(TObjGetObjectParam(described, "w", &number, &text, &kind), 1);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(number, 650);
  EXPECT_EQ(TObjGetObjectParam(described, "DECOR", &number, &text, &kind), 1);
  EXPECT_EQ(kind, 5);
  EXPECT_EQ(text, "Дуб");
  EXPECT_EQ(TObjGetObjectParam(described, "", &number, &text, &kind), 1);
  EXPECT_EQ(number, 100);
  EXPECT_EQ(TObjGetObjectParam(described, "Depth", &number, &text, &kind), 0);
  obj_destroy(described, nullptr);
}

TEST_F(TObjSupportTest, FreeingTheCacheKeepsTheSetValuesUnlessAll) {
  tobj_cache_clear();
  for (int kind : {2, 7, 4, 7}) {
    TObjParamTable t{};
    t.kind = kind;
    t.key = kind * 10;
    ASSERT_NE(tobj_cache_add(t), nullptr);
  }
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

  tobj_index_add(1, 1, 1);
  tobj_global_macro_state = TOBJ_GLOBAL_PENDING;
  g_run_result = 2;
  EXPECT_EQ(RunGlobalTObjMacro(), 0);
  EXPECT_EQ(g_runs, 2);
  EXPECT_EQ(tobj_state, nullptr);
  EXPECT_EQ(tobj_index_find(1), nullptr);
  EXPECT_EQ(lines(), std::vector<std::string>{txt_res_field(5831, 0)});
  // Without the engine's connection there is nothing to run.
  EXPECT_EQ(RunGlobalTObjMacro(), 1);
}

TEST_F(TObjSupportTest, DependenceTypesComeFromTheMastersValue) {
  tobj_dependence_clear();
  ASSERT_TRUE(tobj_dependence_add(5, 2, 23));
  double two = 2.9, three = 3;
  char text_two[] = "2";
  char kind[] = "Kind", handle[] = "Handle", hinge[] = "Hinge", label[] = "Label";
  char master[] = "kind", missing[] = "Missing", by_label[] = "LABEL";
  char* names[] = {kind, handle, hinge, label};
  char* dependences[] = {nullptr, master, missing, nullptr};
  const std::int32_t ids[] = {0, 5, 6, 0};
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
    std::int32_t types[] = {c.master_type, 21, 22, 4};
    void* values[] = {c.master_value, nullptr, nullptr, nullptr};
    EXPECT_EQ(TObjAssignDependenceTypes(4, names, types, values, ids, dependences), c.result);
    EXPECT_EQ(types[1], c.handle_type);
    if (c.result) {
      EXPECT_EQ(types[2], -22);  // its master is not there
    }
  }
  EXPECT_EQ(lines(), std::vector<std::string>{plat::c_format(txt_res_field(5955, 1), "Handle", 5, 3)});
  // A text that is no number is refused, and nothing is evaluated.
  lines().clear();
  char text_master[] = "1);quit";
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
  for (const Case& c : cases)
    EXPECT_EQ(TObjArticlePrice(c.article, c.catalogue, c.field, c.quiet), c.price) << c.article;
  EXPECT_EQ(lines(), std::vector<std::string>{plat::c_format(txt_load(5980), "Price from TArticles; --")});
}

TEST_F(TObjSupportTest, TypesFitByKind) {
  struct Case {
    int parameter, value, fits;
  } cases[] = {{5, 6, 1}, {3, 8, 1}, {4, 4, 1}, {3, 5, 0}};
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(TObjCheckTypeMatch(c.parameter, c.value, "W", nullptr, &why), c.fits) << c.parameter << " " << c.value;
    EXPECT_EQ(why, c.fits ? "" : plat::c_format(txt_load(5809), "W", c.value, c.parameter));
  }
}

}  // namespace
