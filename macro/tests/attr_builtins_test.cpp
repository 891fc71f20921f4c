// Attribute and report-row built-ins over the sample scene's attributes.
#include <gtest/gtest.h>

#include <string>

#include "core/files/bfs.h"
#include "core/records/rcd.h"
#include "core/text/resfield.h"
#include "geom/model/o_attr.h"
#include "macro/tests/macro_sample_env.h"

namespace {

using macro_test::said;
using macro_test::value_text;
using AttrBuiltinsTest = macro_test::MacroSampleTest;

// The table runs on one scene: value_text gives an expression's value as text, or "<error N>" when
// evaluation fails. Where the target has no value for the attribute, getattr hands back its third
// argument in that argument's own kind, number or string.
TEST_F(AttrBuiltinsTest, ValuesOfEachTargetAndTheirDefaults) {
  // An array is the one target here that is refused outright with error 8; a missing block or the
  // number 0 just falls back to the default.
  ASSERT_TRUE(mac_define_array("arr", 3, 0));
  const struct {
    const char* expression;
    const char* value;
  } cases[] = {
      {"getattr(l2,\"Qty\",7)", "7"},  // no attributes: the default of either kind
      {"getattr(l2,\"Qty\",\"none\")", "none"},
      {"getattr(i,\"Qty\",8)", "8"},
      {"getattr(i,\"Name\",\"\")", "Chair"},
      {"getattr(l1,\"Glass\",0)", "1"},
      {"getattr(g,\"Name\",\"\")", "Frame"},
      {"getattr(g,\"Qty\",0)", "3"},
      {"getattr(c,\"Qty\",0)", "2.5"},
      {"getattr(c,\"Name\",\"d\")", "d"},  // a pair without a value
      {"getattr(l1,\"Note\",\"\")", "first line"},
      {"getattr(g,\"Nope\",4)", "4"},
      {"getattr(\"chair\",\"Name\",\"x\")", "x"},    // a block without a set
      {"getattr(\"nochair\",\"Name\",\"y\")", "y"},  // no such block
      {"getattr(0,\"Name\",\"z\")", "z"},
      {"getattr(arr,\"Name\",1)", "<error 8>"},
      {"attrtype(\"zz\")", "0"},
      {"attrtype(\"name\")", "1"},
      {"attrtype(\"Qty\")", "2"},
      {"attrtype(\"Glass\")", "3"},
      {"attrtype(\"Note\")", "4"},
      {"isattrdef(\"NOTE\")", "1"},
      {"isattrdef(\"zz\")", "0"},
      {"isassign(\"Name\",c)", "1"},
      {"isvalue(\"Name\",c)", "0"},
      {"isvalue(\"Qty\",c)", "1"},
      {"isassign(\"Qty\",l2)", "0"},
      {"isassign(\"zz\",c)", "0"},
      {"isassign(\"Name\",c,1)", "<error 16>"},
      {"isvalue(\"Name\",arr)", "<error 8>"},
  };
  for (const auto& k : cases) EXPECT_EQ(value_text(k.expression), k.value) << k.expression;
  // The table ended on a call that fails with error 8, so the miscounted call is run again right
  // before its error detail is read.
  value_text("isassign(\"Name\",c,1)");
  EXPECT_STREQ(app_state.mac_error_detail, "ISASSIGN");

  // The scene's own set for any number.
  ASSERT_TRUE(scene_set_attr(blk_find_by_name("Name"), "Scene"));
  // Before the set was attached, target 0 gave the default "z" for this attribute; now a number as
  // target finds the scene's value.
  EXPECT_EQ(value_text("getattr(-5,\"Name\",\"\")"), "Scene");
}

TEST_F(AttrBuiltinsTest, LinesGoIntoAnArray) {
  ASSERT_TRUE(mac_define_array("t", 3, 0));
  ASSERT_TRUE(mac_define_array("one", 1, 0));
  // A marker in the first element shows whether a call that returns 0 lines leaves the array as it
  // was.
  let({"t[1]=\"kept\""});
  EXPECT_EQ(value_text("getattrtext(g,\"Qty\",t)"), "0");
  EXPECT_EQ(value_text("t[1]"), "kept");
  EXPECT_EQ(value_text("getattrtext(l2,\"Note\",t)"), "0");
  EXPECT_EQ(value_text("getattrtext(l1,\"Note\",t)"), "2");
  EXPECT_EQ(value_text("t[1]"), "first line");
  EXPECT_EQ(value_text("t[2]"), "second line");
  // The note has two lines but this array has one element, so the result is the number of lines
  // stored, not the number in the note.
  EXPECT_EQ(value_text("getattrtext(l1,\"Note\",one)"), "1");
}

TEST_F(AttrBuiltinsTest, ReportRowsAreReadOnlyWhileOneIsCurrent) {
  // Reading the messages also empties the list, so the next comparison sees only what repobj
  // reports.
  shown();
  EXPECT_EQ(value_text("repobj()"), "<error 0>");
  EXPECT_EQ(shown(), std::vector<std::string>{said(13001, txt_res_field(5351, 0))});
  EXPECT_EQ(value_text("isvalue(\"Qty\")"), "<error 0>");
  // Without a current row the level and position are plain zeros, while repobj and the
  // one-argument isvalue fail.
  EXPECT_EQ(value_text("replevel()"), "0");
  EXPECT_EQ(value_text("reppos()"), "0");

  rep_row_set(c, 1, 4);
  EXPECT_EQ(object_of("repobj()"), c);
  EXPECT_EQ(value_text("replevel()"), "1");
  EXPECT_EQ(value_text("reppos()"), "4");
  EXPECT_EQ(value_text("isvalue(\"Qty\")"), "1");
  EXPECT_EQ(value_text("isvalue(\"Name\")"), "0");
  rep_row_clear();
  EXPECT_EQ(value_text("repobj()"), "<error 0>");
}

// A report run makes each result row current while its cells are
// evaluated: the row's position and level, and its object's attributes.
TEST_F(AttrBuiltinsTest, EachRowOfAReportRunIsCurrentToItsExpressions) {
  REPORT r{};
  rep_init(&r);
  r.text_kind = 1;
  const auto column = [&r](const char* label, const char* expression, int width) {
    REP_ROW row{};
    row.head[0] = REP_NUMBER;
    row.head[7] = static_cast<std::uint8_t>(width);
    row.label = vstore_add_string(&r.items, label);
    row.content = vstore_add_string(&r.items, expression);
    barr_append(&r.rows, &row);
  };
  // Two facts share one number: position 1 with a Name value gives 1*10+1 = 11, position 2 without
  // one gives 2*10+0 = 20. A stale row or the wrong object would change a digit.
  column("POS", "reppos()*10+isvalue(\"Name\")", 4);
  column("LEVEL", "replevel()", 2);
  r.results.resize(2);
  r.results[0].object = g;  // Name "Frame"
  r.results[1].object = c;  // a Name pair without a value
  for (REP_RESULT& row : r.results) row.count = 1;
  const std::string path = folder_.str() + "rows.dbf";
  ASSERT_EQ(bfs_open(&r.stream, path.c_str(), 0), 1);
  EXPECT_EQ(rep_run(&r), 1);
  // The table is closed here because it is opened again by path below to read the records back.
  bfs_close(&r.stream);
  rep_free(&r);
  // The run has to clear the current row when it ends, or later expressions would still see the
  // last object.
  EXPECT_EQ(rep_row_state().object, nullptr);
  EXPECT_EQ(value_text("repobj()"), "<error 0>");

  RCD h{};
  ASSERT_EQ(rcd_open(&h, nullptr, path.c_str(), nullptr, 1), 1);
  ASSERT_EQ(rcd_count(&h), 2);
  const double expected[2][2] = {{11, 1}, {20, 1}};
  for (int k = 0; k < 2; ++k) {
    rcd_goto(&h, k + 1);
    for (int f = 0; f < 2; ++f) {
      // The start value of -1 is not among the expected numbers, so a read that stores nothing
      // cannot pass.
      double v = -1;
      rcd_get(&h, f, &v, 0);
      EXPECT_EQ(v, expected[k][f]) << k << " " << f;
    }
  }
  rcd_close(&h);
}

}  // namespace
