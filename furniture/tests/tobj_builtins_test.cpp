// The parametric-object built-ins as a macro calls them, over engine tables
// the test loads: stored values by key number and name with bases and
// defaults, favourites fitted in the three modes, fits within a tolerance,
// names and group texts, damaged streams, and prices without a catalogue.
#include "furniture/tobj/tobj_builtins.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/text/resfield.h"
#include "furniture/tobj/tobj_lookup.h"
#include "furniture/tobj/tobj_state.h"
#include "furniture/util/engine_tables.h"
#include "macro/tests/macro_test_env.h"
#include "platform/text/numfmt.h"

namespace {

using Handler = int (*)(int, int, void*);

// Fixture that fills the engine's lookup tables by hand and calls the built-in handlers directly,
// without a macro text or a product database. SetUp links object numbers to bases, names the keys
// and stores value streams under a base and a parameter number. The tests then go through call(),
// which turns texts into macro arguments and the handler's result back into text, while v() reads
// what a handler wrote into its output variable.
class TObjBuiltinsTest : public macro_test::MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    // A fatal assertion in the base SetUp only leaves that function, so the check is needed to
    // stop here as well.
    if (HasFatalFailure()) return;
    // Object 10 is a base, 11 and 1 are objects over bases 10 and 20; 12 has no values.
    tobj_index_add(10, 10, 1);
    tobj_index_add(11, 10, 1);
    tobj_index_add(12, 12, TOBJ_KIND_NO_VALUES);
    tobj_index_add(1, 20, 1);
    tobj_key_name_add("Width", 1);
    tobj_key_name_add("Colour", 2);
    std::vector<std::uint8_t> s;
    tobj_stream_number(&s, 1, 600);
    tobj_stream_text(&s, 2, 4, "white");
    tobj_stream_end(&s);
    // The stream is filed under base 10, parameter 3. Object 11 has no stream of its own and
    // reaches this one through its base.
    tobj_stored_values_add(10, 3, s);
    // Base 20 holds three stored objects (parameters 1..3) of widths 400, 450, 500.
    const double widths[] = {400, 450, 500};
    // Parameter p takes widths[p - 1], so 1, 2 and 3 are 400, 450 and 500 wide. Only the 500 one
    // is black, which lets a colour condition overrule the nearest width.
    for (int p = 1; p <= 3; ++p) {
      std::vector<std::uint8_t> w;
      tobj_stream_number(&w, 1, widths[p - 1]);
      tobj_stream_text(&w, 2, 4, p == 3 ? "black" : "white");
      tobj_stream_end(&w);
      tobj_stored_values_add(20, p, w);
    }
    tobj_favourite_add(TObjFavourite{7, 20, {{1, "Width", 1}}});
    // Favourite 8 adds a text key to favourite 7's width, so a call on it must give two values
    // after the variable, in this key order.
    tobj_favourite_add(TObjFavourite{8, 20, {{1, "Width", 1}, {2, "Colour", 4}}});
    tobj_object_name_add(11, "Шкаф");
    // Entries of group 30 go in between begin and finish. Their order matters, since the tolerance
    // search takes the first entry that fits.
    tobj_stored_begin();
    tobj_stored_add(30, 1, "first", 1);
    tobj_stored_add(30, 2, "second", 2);
    tobj_stored_add(30, 3, "third", 3);
    tobj_stored_finish();
  }
  // The tables are filled through free functions and are not members of the fixture, so they have
  // to be emptied here or the next test would start with these entries.
  void TearDown() override {
    tobj_tables_free();
    TObjObjectNamesFree(1);
    tobj_stored_free();
    MacroTest::TearDown();
  }
  // Arguments: numbers, "quoted" texts, or "@v" for the variable v.
  static std::string call(Handler h, int code, std::initializer_list<std::string> arguments) {
    // Each plain argument is stored in a macro variable a1, a2 and so on, and its reference is
    // passed. "@v" does not advance the counter. A text without quotes must be a number, since
    // std::stod throws on anything else.
    std::vector<MAC_REF> args;
    int n = 0;
    for (const std::string& a : arguments) {
      if (a == "@v") {
        args.push_back(mac_lookup_var("v", 0, 0));
        continue;
      }
      const std::string name = "a" + std::to_string(++n);
      const MAC_REF v = mac_lookup_var(name.c_str(), 0, 0);
      const bool text = a[0] == '"';
      const double x = text ? 0 : std::stod(a);
      const std::string s = text ? a.substr(1, a.size() - 2) : std::string();
      EXPECT_TRUE(text ? mac_store_value(v, MAC_STRING, s.c_str()) : mac_store_value(v, MAC_NUMBER, &x));
      args.push_back(v);
    }
    const MAC_REF r = h(code, static_cast<int>(args.size()), args.data());
    // A zero reference is how a handler reports failure, so it gets a mark that no number or
    // quoted text can equal.
    if (!r) return "<fail>";
    std::uint8_t tag = 0;
    mac_get_type_tag(r, &tag);
    char out[MAC_STRING_MAX + 1] = "";
    // Texts come back in quotes, so a text result of 600 and a number 600 compare as different.
    if (tag == MAC_STRING) return mac_get_string_arg(r, out) ? "\"" + std::string(out) + "\"" : "?";
    double x = 0;
    mac_get_number(r, &x);
    std::snprintf(out, sizeof out, "%g", x);
    return out;
  }
  static double v() {
    // Starts at -1, a value no test expects, so a failed read cannot pass for the 0 of "nothing
    // found".
    double x = -1;
    EXPECT_TRUE(mac_get_number(mac_lookup_var("v", 1, 0), &x));
    return x;
  }
};

TEST_F(TObjBuiltinsTest, GetPropertyReadsTheBasesStoredValue) {
  struct Case {
    std::vector<std::string> args;
    const char* result;
  } cases[] = {
      {{"11", "3", "\"width\""}, "600"},        // a key name without case, through the base
      {{"10", "3", "2"}, "\"white\""},          // a key number, a text value
      {{"11", "3", "5", "-1"}, "-1"},           // not stored: the default
      {{"11", "3", "5", "\"none\""}, "\"none\""},
      {{"11", "4", "1", "0"}, "0"},             // a parameter without a stream
  };
  for (const Case& c : cases) {
    std::string got;
    // An initializer list has its length fixed in the source, so a vector cannot be handed on and
    // each argument count is spelled out.
    switch (c.args.size()) {
      case 3: got = call(&GetPropertyBuiltin, 471, {c.args[0], c.args[1], c.args[2]}); break;
      default: got = call(&GetPropertyBuiltin, 471, {c.args[0], c.args[1], c.args[2], c.args[3]}); break;
    }
    EXPECT_EQ(got, c.result) << c.args[0] << " " << c.args[2];
  }
  EXPECT_TRUE(shown().empty());
  // The same missing key as above, now without a default, fails. The message names base 10, where
  // the value was looked for, not object 11 that was asked.
  EXPECT_EQ(call(&GetPropertyBuiltin, 471, {"11", "3", "5"}), "<fail>");
  EXPECT_EQ(call(&GetPropertyBuiltin, 471, {"99", "3", "1"}), "<fail>");
  EXPECT_EQ(call(&GetPropertyBuiltin, 471, {"11", "3", "\"Depth\""}), "<fail>");
  // Width is a known key, but object 12 is marked as having no values, so it is reported just as
  // the unknown name Depth is.
  EXPECT_EQ(call(&GetPropertyBuiltin, 471, {"12", "3", "\"Width\""}), "<fail>");
  EXPECT_EQ(shown(), (std::vector<std::string>{plat::c_format(txt_load(5866), 10, 3, 5),
                                               plat::c_format(txt_res_field(5961, 1), 99),
                                               plat::c_format(txt_load(5927), "Depth"),
                                               plat::c_format(txt_load(5927), "Width")}));
}

TEST_F(TObjBuiltinsTest, ADamagedStreamIsReportedAndFailsTheCall) {
  std::vector<std::uint8_t> s;
  tobj_stream_text(&s, 1, 4, std::string(60, 'x'));  // a text longer than 51
  tobj_stream_end(&s);
  tobj_stored_values_add(10, 5, s);
  std::vector<std::uint8_t> cut;
  tobj_stream_number(&cut, 1, 2.5);
  cut.resize(cut.size() - 3);  // the number's bytes missing, no end
  tobj_stored_values_add(10, 6, cut);
  // Both calls give a default of 0 and still fail: a default stands in for a value that is absent,
  // not for a stream that cannot be read.
  EXPECT_EQ(call(&GetPropertyBuiltin, 471, {"10", "5", "1", "0"}), "<fail>");
  EXPECT_EQ(call(&GetPropertyBuiltin, 471, {"10", "6", "1", "0"}), "<fail>");
  EXPECT_EQ(shown(), (std::vector<std::string>{plat::c_format(txt_load(37300), 10, 5),
                                               plat::c_format(txt_load(37300), 10, 6)}));
}

TEST_F(TObjBuiltinsTest, GetFavourIDFitsByModeAndTakesTheNearest) {
  struct Case {
    const char* mode;
    const char* width;
    const char* result;
    double object;
  } cases[] = {
      {"1", "420", "1", 2},  // not below: 450 is nearer than 500
      {"2", "420", "1", 1},  // not above
      {"0", "420", "0", 0},  // exact only
      {"0", "450", "1", 2},
      {"1", "501", "0", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(call(&GetFavourIDBuiltin, 472, {"7", c.mode, "@v", c.width}), c.result) << c.mode << " " << c.width;
    // With no fit the variable is set to 0, not left alone: the third case follows one that left 1
    // in it.
    EXPECT_EQ(v(), c.object) << c.mode << " " << c.width;
  }
  // A text key must match too, without case.
  EXPECT_EQ(call(&GetFavourIDBuiltin, 472, {"8", "1", "@v", "420", "\"BLACK\""}), "1");
  EXPECT_EQ(v(), 3);
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(call(&GetFavourIDBuiltin, 472, {"7", "1", "@v"}), "<fail>");             // too few values
  EXPECT_EQ(call(&GetFavourIDBuiltin, 472, {"7", "1", "@v", "\"420\""}), "<fail>");  // of the wrong type
  EXPECT_EQ(call(&GetFavourIDBuiltin, 472, {"7", "3", "@v", "420"}), "<fail>");
  EXPECT_EQ(call(&GetFavourIDBuiltin, 472, {"9", "1", "@v", "420"}), "<fail>");
  EXPECT_EQ(shown(), (std::vector<std::string>{plat::c_format(txt_load(5941), 7, 1, 3),
                                               plat::c_format(txt_load(5942), 4, 1, "Width"),
                                               plat::c_format(txt_load(5943), 3), plat::c_format(txt_load(5940), 9)}));
  // A value where the variable belongs.
  const double seven = 7, one = 1, width = 420;
  // Built by hand because call() passes a variable for every argument, and here the third must be
  // a plain value.
  MAC_REF args[4] = {mac_lookup_var("a1", 0, 0), mac_lookup_var("a2", 0, 0), 0, mac_lookup_var("a3", 0, 0)};
  ASSERT_TRUE(mac_store_value(args[0], MAC_NUMBER, &seven) && mac_store_value(args[1], MAC_NUMBER, &one) &&
              mac_store_value(args[3], MAC_NUMBER, &width));
  args[2] = mac_number_result(5);
  EXPECT_EQ(GetFavourIDBuiltin(472, 4, args), 0);
}

// The variable receives the stored value that was found, not the number of the object. For 470
// within 30, 400 is off by 70 and drops out, while 450 (off by 20) and 500 (off by 30) both fit,
// and the earlier one is taken.
TEST_F(TObjBuiltinsTest, TObjFindFitWalksTheGroupWithinTheTolerance) {
  struct Case {
    const char* key;
    const char* value;
    const char* tolerance;
    const char* result;
    double found;
  } cases[] = {
      {"1", "450", "0", "1", 450},         {"1", "449.5", "0", "0", 0}, {"\"WIDTH\"", "449.5", "1", "1", 450},
      {"1", "470", "30", "1", 450},  // the first in the group's order
      {"1", "600", "50", "0", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(call(&TObjFindFitBuiltin, 475, {"30", c.key, c.value, c.tolerance, "@v"}), c.result) << c.value;
    EXPECT_EQ(v(), c.found) << c.value;
  }
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(call(&TObjFindFitBuiltin, 475, {"31", "1", "450", "0", "@v"}), "<fail>");
  EXPECT_EQ(call(&TObjFindFitBuiltin, 475, {"30", "2", "450", "0", "@v"}), "<fail>");  // a text
  EXPECT_EQ(shown().size(), 2u);
}

// One argument asks for an object's own name, two ask for the text of an entry in a group. The
// three failures are an object without a name, an unknown group and an entry the group does not
// have, each with its own message.
TEST_F(TObjBuiltinsTest, NamesAndGroupTexts) {
  EXPECT_EQ(call(&GetTObjNameBuiltin, 474, {"11"}), "\"Шкаф\"");
  EXPECT_EQ(call(&GetTObjNameBuiltin, 474, {"30", "2"}), "\"second\"");
  EXPECT_EQ(call(&GetTObjNameBuiltin, 474, {"12"}), "<fail>");
  EXPECT_EQ(call(&GetTObjNameBuiltin, 474, {"31", "1"}), "<fail>");
  EXPECT_EQ(call(&GetTObjNameBuiltin, 474, {"30", "4"}), "<fail>");
  EXPECT_EQ(shown(), (std::vector<std::string>{plat::c_format(txt_res_field(5904, 2), 12),
                                               plat::c_format(txt_res_field(5904, 0), 31),
                                               plat::c_format(txt_res_field(5904, 1), 30, 4)}));
}

TEST_F(TObjBuiltinsTest, PricesWithoutAnArticleAreMinusOne) {
  // The prices below depend on no engine state being present, so this is checked first.
  ASSERT_EQ(tobj_state, nullptr);
  EXPECT_EQ(call(&TObjGetpriceBuiltin, 479, {"\"X\"", "1"}), "-1");
  EXPECT_EQ(call(&TObjGetpriceBuiltin, 479, {"\"X\"", "0", "2"}), "-1");
  EXPECT_EQ(call(&TObjGetpriceBuiltin, 479, {"\"X\"", "1", "2"}), "<fail>");  // another kind takes no catalogue
  // Kind 0 needs the third argument and kind 1 refuses it. A wrong count fails the call, while a
  // price that cannot be found is the ordinary result -1.
  EXPECT_EQ(call(&TObjGetpriceBuiltin, 479, {"\"X\"", "0"}), "<fail>");
}

}  // namespace
