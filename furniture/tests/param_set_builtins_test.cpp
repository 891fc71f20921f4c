// The parameter-set built-ins called as a macro calls them, over the engine
// with a current set the test fills, and the group table names of a set.
#include "furniture/elements/param_set_builtins.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/msg/lang_text.h"
#include "furniture/elements/elem_attr.h"
#include "furniture/tests/tobj_compute_fixture.h"
#include "furniture/tobj/tobj_set.h"
#include "furniture/tobj/tobj_state.h"
#include "geom/model/o_attr.h"
#include "macro/obj_refs.h"
#include "macro/tests/macro_scene_env.h"
#include "macro/value.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_table.h"

namespace {

// The value is text for every type; tobj_cell_new turns it into a number for type 1, while types
// 4, 5 and 6 stay texts.
struct Row {
  const char* name;
  int type;
  const char* value;
};

class ParamSetBuiltinsTest : public furn_test::TObjComputeTest {
 protected:
  void TearDown() override {
    // The set hangs off tobj_state, so it is cleared before the base class takes its own state
    // down.
    ClearCurrentSet();
    TObjComputeTest::TearDown();
  }
  // The current set made by hand: a code and name with its rows.
  static void make_set(int code, const char* name, const std::vector<Row>& rows) {
    // Frees the rows of an earlier set first; the pointers below are overwritten without a look at
    // their old values.
    ClearCurrentSet();
    tobj_state->set_code = code;
    std::snprintf(tobj_state->set_name, TOBJ_TEXT, "%s", name);
    TObjSetParams& s = tobj_state->set;
    const std::size_t n = rows.size();
    // The set is a group of parallel arrays with one slot per row. calloc leaves products and
    // single at zero for each row, which these tests don't vary.
    s.products = static_cast<std::int32_t*>(std::calloc(n, sizeof(std::int32_t)));
    s.names = static_cast<char**>(std::calloc(n, sizeof(char*)));
    s.prompts = static_cast<char**>(std::calloc(n, sizeof(char*)));
    s.types = static_cast<std::int32_t*>(std::calloc(n, sizeof(std::int32_t)));
    s.values = static_cast<void**>(std::calloc(n, sizeof(void*)));
    s.single = static_cast<std::int32_t*>(std::calloc(n, sizeof(std::int32_t)));
    for (std::size_t i = 0; i < n; ++i) {
      s.names[i] = tobj_text_new(rows[i].name);
      // Each row gets an allocated prompt of its own, so no slot is null and no two rows share a
      // pointer.
      s.prompts[i] = tobj_text_new("");
      s.types[i] = rows[i].type;
      s.values[i] = tobj_cell_new(rows[i].type, rows[i].value);
    }
    s.count = static_cast<std::int32_t>(n);
  }
  // The arrays n, t and v of the given size and the count variable c.
  static std::vector<MAC_REF> arguments(int size) {
    // A size below the number of rows is allowed and is how a test makes the arrays too short. The
    // references come back in the order the built-in takes them: count, names, types, values.
    EXPECT_TRUE(mac_define_array("n", size, 0));
    EXPECT_TRUE(mac_define_array("t", size, 0));
    EXPECT_TRUE(mac_define_array("v", size, 0));
    return {mac_lookup_var("c", 0, 0), mac_lookup_array("n", 1), mac_lookup_array("t", 1), mac_lookup_array("v", 1)};
  }
  // Element i of an array as text: numbers in %g, texts quoted, "-" unset.
  static std::string element(const char* array, int i) {
    // Trouble comes back as a marker text instead of a failure, so it shows up in the caller's
    // comparison. Elements are counted from 1: element("n", 1) is the first row's name.
    MAC_ARRAY a{};
    if (!mac_get_array_arg(mac_lookup_array(array, 1), &a)) return "<array>";
    const MAC_REF e = mac_array_elem_ptr(a, i, 0);
    std::uint8_t tag = 0;
    char data[300] = {};
    std::int32_t size = 0;
    if (!e || !mac_peek(e, &tag, &size, data, sizeof data)) return "<elem>";
    if (tag == MAC_STRING) return std::string("\"") + data + "\"";
    if (tag == MAC_NUMBER) {
      double x = 0;
      // Copied bytewise because a char buffer needn't be aligned for a double.
      std::memcpy(&x, data, sizeof x);
      char out[32];
      std::snprintf(out, sizeof out, "%g", x);
      return out;
    }
    return "-";
  }
  static double number_of(MAC_REF r) {
    // -1 stands for a null or unreadable result, which keeps it apart from the valid answer 0.
    double x = -1;
    if (r) mac_get_number(r, &x);
    return x;
  }
};

TEST_F(ParamSetBuiltinsTest, CurrentSetIntoArraysStopsAtTheShortestArray) {
  make_set(3, "Кухня", {{"W", 1, "600"}, {"Decor", 5, "Дуб"}, {"Expr", 6, "W/2"}, {"H", 1, "720"}});
  std::vector<MAC_REF> args = arguments(3);
  // Four rows meet arrays of three: the result is the 3 rows written, while the count variable
  // gets 4, so a macro can tell that its arrays were too small.
  EXPECT_EQ(number_of(param_set_builtin(1227, 4, args.data())), 3);
  EXPECT_EQ(number_of(mac_lookup_var("c", 1, 0)), 4);  // the whole count, even so
  const std::vector<std::string> names = {element("n", 1), element("n", 2), element("n", 3)};
  EXPECT_EQ(names, (std::vector<std::string>{"\"W\"", "\"Decor\"", "\"Expr\""}));
  EXPECT_EQ(element("t", 2), "5");
  // Type 1 arrives as a number, hence no quotes. The type 6 expression below is handed over as
  // written and not worked out to 300.
  EXPECT_EQ(element("v", 1), "600");
  EXPECT_EQ(element("v", 2), "\"Дуб\"");  // a type-5 value is a text
  EXPECT_EQ(element("v", 3), "\"W/2\"");
  EXPECT_TRUE(shown().empty());
}

TEST_F(ParamSetBuiltinsTest, WithoutASetTheArraysStayAndTheEngineSaysSo) {
  ClearCurrentSet();
  std::vector<MAC_REF> args = arguments(2);
  EXPECT_EQ(number_of(param_set_builtin(1227, 4, args.data())), 0);
  // The element still holds the 0 of its definition, so a failed call doesn't touch the arrays.
  EXPECT_EQ(element("n", 1), "0");  // as the definition left it
  EXPECT_EQ(shown(), std::vector<std::string>{txt_load(5831)});
}

TEST_F(ParamSetBuiltinsTest, AnObjectsSetIsReadAndTheCurrentOneComesBack) {
  exec("INSERT INTO TSetParams VALUES (1, 1, 0, 'W', 'Ширина', 1, '450', 0, 1)");
  exec("INSERT INTO TSetParams VALUES (2, 1, 0, 'Decor', 'Декор', 5, 'Орех', 0, 2)");
  ASSERT_GT(blk_create("CatID", "", ATTR_TEXT, 30, 255, 0, nullptr), 0);
  // A different current set with one row is put in place first, so the checks at the end can tell
  // whether reading the object's set brought it back.
  make_set(9, "Своя", {{"Only", 1, "1"}});
  ENT_HEADER* e = macro_test::scene_line(0);
  ASSERT_TRUE(obj_set_attr(blk_find_by_name("CatID"), e, "Demo"));
  // The output target has to be set before obj_store_output, which puts the object's reference
  // into the variable l.
  ASSERT_TRUE(mac_set_output_target(mac_lookup_var("l", 0, 0)));
  ASSERT_EQ(obj_store_output(e), 1);
  std::vector<MAC_REF> rest = arguments(5);
  // 1228 takes the object in front of the four arguments of 1227, five in all.
  std::vector<MAC_REF> args = {mac_lookup_var("l", 1, 0)};
  args.insert(args.end(), rest.begin(), rest.end());
  // The arrays have room for 5, so here the set's two rows are the limit.
  EXPECT_EQ(number_of(param_set_builtin(1228, 5, args.data())), 2);
  EXPECT_EQ(element("n", 2), "\"Decor\"");
  EXPECT_EQ(element("v", 2), "\"Орех\"");
  EXPECT_EQ(element("v", 1), "450");
  // Code, name and rows are checked separately, since a restore could bring back the code and
  // still lose the parameter arrays.
  EXPECT_EQ(tobj_state->set_code, 9);
  EXPECT_STREQ(tobj_state->set_name, "Своя");
  ASSERT_EQ(tobj_state->set.count, 1);
  EXPECT_STREQ(tobj_state->set.names[0], "Only");
}

TEST_F(ParamSetBuiltinsTest, CopyIsDeepAndReleaseClearsIt) {
  make_set(4, "Копия", {{"A", 4, "текст"}, {"B", 1, "2.5"}});
  TObjSetContext copy;
  ParamSetCopy(&copy);
  // The original is cleared before the copy is read, so a copy that merely shared its pointers
  // would be reading freed memory.
  ClearCurrentSet();
  EXPECT_EQ(copy.code, 4);
  EXPECT_STREQ(copy.name, "Копия");
  ASSERT_EQ(copy.params.count, 2);
  // A cell's layout follows its type: type 4 points at characters, type 1 at a double.
  EXPECT_STREQ(static_cast<const char*>(copy.params.values[0]), "текст");
  EXPECT_EQ(*static_cast<const double*>(copy.params.values[1]), 2.5);
  ParamSetRelease(&copy);
  // Release also resets code, name, count and pointers, leaving the context empty and not just
  // freed.
  EXPECT_EQ(copy.code, 0);
  EXPECT_EQ(copy.params.count, 0);
  EXPECT_EQ(copy.params.names, nullptr);
  EXPECT_EQ(copy.name[0], '\0');
}

TEST_F(ParamSetBuiltinsTest, TheSetAttributeCountsOnlyAsANumber) {
  EXPECT_EQ(FindCatIdAttribute(), 0);  // not defined
  const std::int32_t number = blk_create("CatID", "", ATTR_NUMBER, 6, 0, 0, nullptr);
  ASSERT_GT(number, 0);
  // Once defined as a number, the attribute is found under the same number that blk_create
  // returned.
  EXPECT_EQ(FindCatIdAttribute(), number);
  ENT_HEADER* plain = macro_test::scene_line(0);
  ASSERT_TRUE(elem_attr_set_number(plain, "CatID", 2));
  // Carrying the attribute isn't enough for the filter: the line belongs to no parametric object,
  // so nothing is picked.
  EXPECT_EQ(PickParamObjectFilter(plain), nullptr);  // no parametric object around it
}

TEST_F(ParamSetBuiltinsTest, GroupTablesBySetNumberAndAnEmptyName) {
  char name[32];
  // The set number becomes the suffix, 4 giving J7_GRP4, and 0 gives the bare name. The text is
  // built in the caller's buffer.
  EXPECT_STREQ(set_group_table_name(4, name), "J7_GRP4");
  EXPECT_STREQ(set_group_table_name(0, name), "J7_GRP");
  ASSERT_TRUE(mac_store_value(mac_lookup_var("s", 0, 0), MAC_STRING, ""));
  MAC_REF arg = mac_lookup_var("s", 1, 0);
  EXPECT_EQ(number_of(group_table_builtin(1232, 1, &arg)), 1);
  // The same reference is reused after its variable gets a new value, so the second call sees the
  // new name.
  ASSERT_TRUE(mac_store_value(arg, MAC_STRING, "Любая"));
  EXPECT_EQ(number_of(group_table_builtin(1239, 1, &arg)), 0);  // no group check installed
}

}  // namespace
