// Layer and selection-filter built-ins: the filters they leave in the
// selection request and the layer table they read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/resfield.h"
#include "input/select/typeset.h"
#include "macro/tests/macro_sample_env.h"

namespace {

using macro_test::said;
using macro_test::value_text;

// Drives the filter and layer built-ins as macro expressions through value_text, then reads
// sel_req or the output variables directly, so a case checks both the returned value and the state
// left behind. Steps within a test share one request, so their order matters: an expected list
// includes what earlier steps left. Calling shown() returns the message lines and forgets them, so
// a call made just before a step drops older messages. Layers A and B are already in the table
// once the base class's SetUp has run.
class LayerBuiltinsTest : public macro_test::MacroSampleTest {
 protected:
  // The type indices in the user's filter.
  static std::vector<int> filtered() {
    // Walks the type indices upwards, so the result is in index order and not in the order of
    // adding; that is why adding Line after Circle is expected as {OT_LINE, OT_CIRCLE}.
    std::vector<int> out;
    for (int t = 0; t < omod_table.type_count; ++t)
      if (bitset_test(&sel_req.filter_types, t)) out.push_back(t);
    return out;
  }
  static std::vector<int> layers() {
    // Copied in stored order, so a comparison also checks the order in which layers were added.
    return std::vector<int>(sel_req.layer_list, sel_req.layer_list + sel_req.layer_count);
  }
  // The tests use these fields as printf formats and fill in the arguments themselves, so the
  // expected messages follow the language library's wording.
  static std::string field(int n) { return txt_res_field(5997, n); }
};

TEST_F(LayerBuiltinsTest, TypeFiltersAccumulateUntilRemoved) {
  const struct {
    const char* expression;
    const char* value;
    std::vector<int> types;
    int lock;
  } steps[] = {
      {"fltrtype(3)", "1", {OT_CIRCLE}, 1},
      {"fltrtype(4)", "1", {OT_CIRCLE, OT_ARC}, 1},
      {"fltrtype(-3)", "1", {OT_CIRCLE}, 1},
      {"fltrtype(13)", "0", {OT_CIRCLE}, 1},
      {"fltrtype(-13)", "0", {OT_CIRCLE}, 1},  // refused before the clearing of a negative number
      {"fltrtype(\"Line\")", "1", {OT_LINE, OT_CIRCLE}, 1},
      {"fltrtype(\"NoSuchType\")", "0", {OT_LINE, OT_CIRCLE}, 1},
      {"fltrtype(0)", "1", {}, 0},
      {"fltrtype(13)", "0", {}, 0},  // an unlocked filter is not locked empty by a refusal
      {"fltrtype(10)", "1", {OT_INSERT}, 1},
      {"fltrtype(\"\")", "1", {}, 0},
  };
  // A negative number starts the filter anew: from {OT_CIRCLE, OT_ARC}, fltrtype(-3) leaves
  // OT_CIRCLE alone and does not take it away.
  for (const auto& s : steps) {
    EXPECT_EQ(value_text(s.expression), s.value) << s.expression;
    EXPECT_EQ(filtered(), s.types) << s.expression;
    EXPECT_EQ(sel_req.lock_filter_types, s.lock) << s.expression;
  }
  ASSERT_TRUE(mac_define_array("arr", 2, 0));
  // An array is neither a type number nor a type name, so the evaluation itself fails instead of
  // returning 0.
  EXPECT_EQ(value_text("fltrtype(arr)"), "<error 8>");
  EXPECT_STREQ(app_state.mac_error_detail, "FltrType");

  // A locked filter outlasts the request's reset; an unlocked one does not.
  value_text("fltrtype(2)");
  sel_reset_request();
  EXPECT_EQ(filtered(), std::vector<int>{OT_LINE});
  value_text("fltrtype(0)");
  sel_reset_request();
  // Without a lock the reset sets the bit of every type, whereas fltrtype(0) by itself leaves the
  // set empty.
  EXPECT_EQ(filtered().size(), static_cast<std::size_t>(omod_table.type_count));
}

TEST_F(LayerBuiltinsTest, LayerAndColourListsByMode) {
  const int a = layer_find("A"), b = layer_find("B");
  shown();
  EXPECT_EQ(value_text("fltrlayer(1,\"A\")"), "1");
  // Mode 2 adds to the list that mode 1 began, and the layer is found whatever the case of its
  // name.
  EXPECT_EQ(value_text("fltrlayer(2,\"b\")"), "1");
  EXPECT_EQ(layers(), (std::vector<int>{a, b}));
  EXPECT_EQ(sel_req.lock_layers, 1);
  sel_reset_request();
  EXPECT_EQ(layers(), (std::vector<int>{a, b}));
  // A wrong number of arguments for the mode is an evaluation error: mode 0 takes no name, mode 1
  // exactly one. An unknown mode with a name, such as 7, gives a plain 0.
  EXPECT_EQ(value_text("fltrlayer(0,\"A\")"), "<error 16>");
  EXPECT_STREQ(app_state.mac_error_detail, "FltrLayer");
  EXPECT_EQ(value_text("fltrlayer(1)"), "<error 16>");
  EXPECT_EQ(value_text("fltrlayer(1,\"A\",2)"), "<error 16>");
  EXPECT_EQ(value_text("fltrlayer(7,\"A\")"), "0");
  EXPECT_EQ(value_text("fltrlayer(-1)"), "0");  // no name to read
  EXPECT_EQ(value_text("fltrlayer(-1,\"A\")"), "0");
  // None of the refused calls above may have touched the list.
  EXPECT_EQ(layers(), (std::vector<int>{a, b}));
  EXPECT_EQ(value_text("fltrlayer(0)"), "1");
  EXPECT_EQ(sel_req.layer_count, 0);
  EXPECT_EQ(sel_req.lock_layers, 0);
  EXPECT_EQ(value_text("fltrlayer(1,\"Nope\")"), "0");
  EXPECT_EQ(shown(), std::vector<std::string>{said(12670, "Nope")});
  EXPECT_EQ(sel_req.layer_count, 0);
  EXPECT_EQ(sel_req.lock_layers, 0);  // an empty locked list is unlocked

  // A full list refuses another layer and stays as it was.
  value_text("fltrlayer(1,\"A\")");
  // Only the count is raised, and the slots behind it hold no meaningful layers, so the check
  // below compares the count and not the list.
  sel_req.layer_count = SEL_LAYER_MAX;
  EXPECT_EQ(value_text("fltrlayer(2,\"B\")"), "0");
  EXPECT_EQ(sel_req.layer_count, SEL_LAYER_MAX);
  char refused[256];
  std::snprintf(refused, sizeof refused, field(7).c_str(), "B");
  EXPECT_EQ(shown(), std::vector<std::string>{refused});
  value_text("fltrlayer(0)");

  char range[256], twice[256];
  // Colours run from 0 to 239, so 240 is the first value refused.
  std::snprintf(range, sizeof range, field(3).c_str(), 0, 239);
  std::snprintf(twice, sizeof twice, field(4).c_str(), 5);
  EXPECT_EQ(value_text("fltrcolor(2,240)"), "0");
  EXPECT_EQ(shown(), std::vector<std::string>{range});
  EXPECT_EQ(sel_req.colour_count, 0);
  EXPECT_EQ(value_text("fltrcolor(2,5)"), "1");
  // A colour already in the list is refused with a message and is not stored a second time.
  EXPECT_EQ(value_text("fltrcolor(2,5)"), "0");
  EXPECT_EQ(shown(), std::vector<std::string>{twice});
  // The fraction is cut off, not rounded: 7.9 is stored as 7.
  EXPECT_EQ(value_text("fltrcolor(2,7.9)"), "1");
  EXPECT_EQ(std::vector<int>(sel_req.colour_list, sel_req.colour_list + sel_req.colour_count),
            (std::vector<int>{5, 7}));
  // Mode 1 replaces the list, so {5, 7} shrinks to a single entry.
  EXPECT_EQ(value_text("fltrcolor(1,9)"), "1");
  EXPECT_EQ(sel_req.colour_count, 1);
  EXPECT_EQ(value_text("fltrcolor(0)"), "1");
  EXPECT_EQ(sel_req.lock_colours, 0);

  // No class list: every class code is unknown.
  char unknown[256];
  std::snprintf(unknown, sizeof unknown, field(6).c_str(), 12);
  EXPECT_EQ(value_text("fltrparamobj(1,12)"), "0");
  EXPECT_EQ(shown(), std::vector<std::string>{unknown});
  EXPECT_EQ(value_text("fltrparamobj(0,12)"), "<error 16>");
  EXPECT_STREQ(app_state.mac_error_detail, "FilterParamO");  // names are kept to 12 characters
  EXPECT_EQ(value_text("fltrparamobj(0)"), "1");
  EXPECT_EQ(sel_req.lock_classes, 0);
}

TEST_F(LayerBuiltinsTest, LayersAreReadFromTheTable) {
  // With these two the table holds five layers: 0, A, B, C and D.
  ASSERT_GE(layer_add("C", 3, 0, 0.0, 0), 0);
  ASSERT_GE(layer_add("D", 4, 0, 0.0, 0), 0);
  layer_at(&layer_table, layer_find("A"))->lock = 1;
  // Both start at 5, a value no state has, so a later 0 or 1 proves that the call wrote it.
  let({"on=5", "fl=5"});
  const struct {
    const char* expression;
    const char* value;
  } cases[] = {
      {"existslayer(\"B\",on)", "1"}, {"on", "0"},  // switched off
      {"existslayer(\"a\",on,fl)", "1"}, {"on", "1"}, {"fl", "1"},
      {"existslayer(\"Zz\",on)", "0"}, {"countlayers()", "5"},
      {"existslayer(\"A\",on,fl,1)", "<error 16>"},
  };
  // The order counts here too: the entries "on" and "fl" read what the existslayer call before
  // them stored.
  for (const auto& k : cases) EXPECT_EQ(value_text(k.expression), k.value) << k.expression;

  ASSERT_TRUE(mac_define_array("n3", 3, 0));
  ASSERT_TRUE(mac_define_array("s3", 3, 0));
  let({"s3[1]=9"});
  // Five layers do not fit three elements: the call fills what fits and returns 3, but leaves the
  // range error in the error code.
  EXPECT_EQ(value_text("namelayers(n3)"), "3");
  EXPECT_EQ(app_state.mac_error_code, MAC_ERR_INDEX_RANGE);
  EXPECT_EQ(value_text("n3[3]"), "B");
  EXPECT_EQ(value_text("s3[1]"), "9");  // no states asked for
  EXPECT_EQ(value_text("namelayers(n3,s3)"), "3");
  EXPECT_EQ(value_text("n3[1]") + value_text("n3[2]"), "0A");
  // Layer 0 and A are on and B is off, which joins up to "110".
  EXPECT_EQ(value_text("s3[1]") + value_text("s3[2]") + value_text("s3[3]"), "110");
  EXPECT_EQ(value_text("namelayers(n3,s3,1)"), "<error 16>");

  // A record with its skip word set is no layer here.
  layer_at(&layer_table, layer_find("C"))->skip = 1;
  // The answer -1 sets a skipped record apart from a name that is not in the table, which gives 0.
  EXPECT_EQ(value_text("existslayer(\"C\")"), "-1");
  EXPECT_EQ(value_text("countlayers()"), "4");
}

}  // namespace
