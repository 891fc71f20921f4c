// Scene scan and group built-ins over the sample scene: a group of three
// lines, an insert and a circle.
#include <gtest/gtest.h>

#include <string>

#include "macro/tests/macro_sample_env.h"

namespace {

using macro_test::value_text;
using SceneBuiltinsTest = macro_test::MacroSampleTest;

// Every row of these families has its own handler once they are installed.
TEST_F(SceneBuiltinsTest, EveryRowOfTheFamiliesHasItsHandler) {
  const std::int16_t codes[] = {416, 417, 498, 527, 420, 421, 422, 126, 127, 128, 135, 136, 137, 113, 114, 120,
                                413, 414, 411, 409, 394, 403, 404, 412, 410, 430, 432, 426, 427, 433, 470, 473,
                                158, 156};
  // Rows are counted, not distinct codes: a code standing on two rows counts twice, so the final
  // check is only a lower bound.
  int found = 0;
  for (int k = 0; k < mac_interp.builtin_count; ++k) {
    const BUILTIN_ROW* row = mac_interp.builtins[k];
    for (std::int16_t code : codes)
      if (row->code == code) {
        ++found;
        // mac_builtin_not_yet is the placeholder handler, so a row still waiting for its own one
        // fails here under its name.
        EXPECT_NE(row->handler, &mac_builtin_not_yet) << row->name;
      }
  }
  EXPECT_GE(found, static_cast<int>(std::size(codes)));
}

// Top-level counting gives 3 (g, i, c), leaves give 5 (l1, l2, l3, i, c), and scanscene gives 6
// because it lists the group besides its members. An object that is no group counts 0.
TEST_F(SceneBuiltinsTest, CountsAndListsFollowTheWalkRules) {
  ASSERT_TRUE(mac_define_array("a", 10, 0));
  ASSERT_TRUE(mac_define_array("two", 2, 0));
  // Room is handled in two ways: scanscene and getarrobjs fill the two-row array and answer 2,
  // while scanall answers 0 when its leaves do not fit.
  ASSERT_TRUE(mac_define_array("wide", 2, 3));
  const struct {
    const char* expression;
    const char* value;
  } cases[] = {
      {"getcntobjs()", "3"},      {"getcntobja()", "5"},       {"scanall(a)", "5"},
      {"scanscene(a)", "6"},      {"scanscene(two)", "2"},     {"getarrobjs(a)", "3"},
      {"getarrobjs(two)", "2"},   {"getcntobjg(l1)", "0"},     {"getcntobjg(g)", "3"},
      {"getcntobjg(i)", "0"},     {"getcntobjga(g)", "3"},     {"getarrobjg(g,a)", "3"},
      {"getarrobjg(c,a)", "0"},   {"scang(g,a)", "3"},         {"scang(l1,a)", "0"},
      {"scanall(wide)", "0"},  // five leaves do not fit two rows
      {"getcntobjg(1)", "<error 8>"},
  };
  for (const auto& k : cases) EXPECT_EQ(value_text(k.expression), k.value) << k.expression;

  // The visit order: a group before its members; the insert's block is not entered.
  EXPECT_EQ(value_text("scanscene(a)"), "6");
  // The table's later rows wrote over a, hence the fresh scan just before. Macro arrays count from
  // 1 and order from 0, hence k + 1.
  ENT_HEADER* const order[] = {g, l_[0], l_[1], l_[2], i, c};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(object_of("a[" + std::to_string(k + 1) + "]"), order[k]) << k;
  // The same array is now filled without the group, so element 1 changes from g to l1 and the
  // circle moves from 6 to 5.
  EXPECT_EQ(value_text("scanall(a)"), "5");
  EXPECT_EQ(object_of("a[1]"), l_[0]);
  EXPECT_EQ(object_of("a[5]"), c);
  EXPECT_EQ(app_state.mac_error_code, 0);
}

TEST_F(SceneBuiltinsTest, HoldersAreFoundInTheContainersTree) {
  // The variables start as the number 7, so one that a failed search left alone can be told from
  // one that received an object.
  let({"h=7", "h2=7", "h3=7"});
  EXPECT_EQ(value_text("findobjholdg(g,l2,h)"), "1");
  EXPECT_EQ(object_of("h"), g);
  EXPECT_EQ(value_text("findobjholdg(g,c)"), "0");
  EXPECT_EQ(value_text("findobjholdg(i,c,h2)"), "0");
  EXPECT_EQ(value_text("h2"), "7");
  EXPECT_EQ(value_text("getobjhold(c,h2)"), "0");  // top level: no holder, the variable kept
  EXPECT_EQ(value_text("h2"), "7");
  EXPECT_EQ(value_text("getobjhold(l3,h3)"), "1");
  EXPECT_EQ(object_of("h3"), g);
}

// The answers are 1 for done, 2 for an unknown attribute and 3 for a value of the wrong kind or
// length. The last argument of getattr is what comes back when the object has no such value.
TEST_F(SceneBuiltinsTest, AttributeValuesAreSetByKindAndRemoved) {
  const std::string eighty_one(81, 'x');
  const struct {
    std::string expression;
    const char* value;
  } cases[] = {
      {"setattrvalg(c,\"Glass\",2)", "3"},
      {"setattrvalg(c,\"Glass\",\"yes\")", "3"},
      {"setattrvalg(c,\"Qty\",\"x\")", "3"},
      {"setattrvalg(c,\"Name\",4)", "3"},
      {"setattrvalg(c,\"Name\",\"" + eighty_one + "\")", "3"},  // longer than the definition takes
      {"setattrvalg(c,\"Nope\",1)", "2"},
      {"setattrvalg(c,\"Glass\",1)", "1"},
      {"getattr(c,\"Glass\",-1)", "1"},
      {"setattrvalg(c,\"Name\",\"Round\")", "1"},
      {"getattr(c,\"Name\",\"\")", "Round"},
      {"setattrvalg(l2,\"Note\",\"one\")", "1"},
      {"getattr(l2,\"Note\",\"\")", "one"},
      {"delattrvalg(c,\"Qty\")", "1"},
      {"getattr(c,\"Qty\",-1)", "-1"},
      {"getattr(c,\"Name\",\"\")", "Round"},
      {"delattrvalg(c,\"Nope\")", "2"},
      {"delattrvalg(l3,\"Qty\")", "1"},
      {"getattr(g,\"Qty\",0)", "3"},
  };
  // The rows build on each other, so their order matters: Qty is read as -1 only after its
  // deletion, and deleting it from l3 leaves the group's own 3.
  for (const auto& k : cases) EXPECT_EQ(value_text(k.expression), k.value) << k.expression;
}

TEST_F(SceneBuiltinsTest, ColoursAndTheSelectionList) {
  l_[0]->colour = 1;
  // The answer is 1 even though the colour stays as it was, so the colour itself has to be
  // checked.
  EXPECT_EQ(value_text("chobjcolorg(l1,242)"), "1");  // a Line may not take the layer's colour
  EXPECT_EQ(l_[0]->colour, 1);
  EXPECT_EQ(value_text("chobjcolorg(l1,5)"), "1");
  EXPECT_EQ(l_[0]->colour, 5);
  EXPECT_EQ(value_text("chobjcolorg(g,242)"), "1");
  EXPECT_EQ(g->colour, 242);

  macro_test::select_object(c);
  // Only the list is emptied; the circle keeps its selected flag.
  EXPECT_EQ(value_text("initselected()"), "1");
  EXPECT_EQ(scene_state.scene_selection.count, 0);
  EXPECT_EQ(scene_state.scene_selection.first, nullptr);
  EXPECT_TRUE(c->flags2 & ENT2_SELECTED);
}

}  // namespace
