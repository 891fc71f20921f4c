// The constants table: numbers and texts by type, skipped rows, sets by
// their whole number, later rows winning, names cut to the record, the
// default table retried while missing, and dbsubstvar failing.
#include "macro/constants.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/records/rcd.h"
#include "macro/tests/macro_test_env.h"
#include "platform/files/paths.h"
#include "testing/temp_folder.h"

namespace {

using macro_test::value_text;

// Builds small tables on disk, loads them into the store of named constants and reads the results
// back as macro expressions. Each Row becomes one record, and table() returns the path of the
// closed file, which a test hands to const_load_sets or leaves for dbvar to find in the program
// folder. The store and the program folder outlive a single test, so the fixture empties the store
// before and after each one and resets the folder at the end.
struct Row {
  double set;
  const char* name;
  double type;
  const char* value;
};

class ConstantsTest : public macro_test::MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    if (HasFatalFailure()) return;
    mac_constants_install();
    mac_named_clear();
  }
  void TearDown() override {
    plat::set_program_folder("");
    mac_named_clear();
    MacroTest::TearDown();
  }
  // The position in layout is the field index given to rcd_put, so the columns and the four puts
  // must stay in step. VarSetID keeps one decimal and VarName takes 30 characters, so 2.7 and the
  // 21-character name reach the file whole, and any truncation the tests see happens on loading.
  std::string table(const char* name, const std::vector<Row>& rows) {
    RCD_FIELD f[4] = {};
    const struct {
      const char* name;
      char type;
      std::uint8_t width, decimals;
    } layout[4] = {{"VarSetID", 'N', 6, 1}, {"VarName", 'C', 30, 0}, {"VarType", 'N', 2, 0}, {"VarValue", 'C', 20, 0}};
    for (int i = 0; i < 4; ++i) {
      std::snprintf(f[i].name, sizeof f[i].name, "%s", layout[i].name);
      f[i].type = layout[i].type;
      f[i].width = layout[i].width;
      f[i].decimals = layout[i].decimals;
    }
    const std::string path = (folder_.path() / name).string();
    RCD h{};
    EXPECT_EQ(rcd_create(&h, nullptr, path.c_str(), f, 4), 1);
    for (const Row& r : rows) {
      EXPECT_EQ(rcd_blank(&h), 1);
      rcd_put(&h, 0, &r.set);
      rcd_put(&h, 1, r.name);
      rcd_put(&h, 2, &r.type);
      rcd_put(&h, 3, r.value);
      EXPECT_EQ(rcd_update(&h), 1);
    }
    rcd_close(&h);
    return path;
  }
  ordel_test::TempFolder folder_{"consts"};
};

TEST_F(ConstantsTest, SetsLoadNumbersAndTextsInTableOrder) {
  // "12x" is no number, so Bad falls back to its default of -1, while After shows that loading
  // goes on past it. WIDTH replaces Width because names match without regard to case. The long
  // name is found under its first 12 characters.
  const std::string path = table("c.dbf", {{0, "Width", 0, "12.5"},
                                           {0, "Label", 1, "12.5"},
                                           {0, "Bad", 0, "12x"},
                                           {0, "After", 0, "3"},
                                           {2.7, "Two", 0, "7"},
                                           {5, "Five", 0, "5"},
                                           {0, "WIDTH", 0, "13"},
                                           {0, "AVeryLongConstantName", 0, "1"}});
  const std::int32_t set0 = 0, set2 = 2;
  // Only set 0 is asked for, so Two and Five answer with the defaults passed to dbvar.
  const_load_sets(path.c_str(), &set0, 1, 1);
  const struct {
    const char* expression;
    const char* value;
  } cases[] = {
      {"dbvar(\"width\",0)", "13"},  {"dbvar(\"Label\",0)", "12.5"},     {"dbvar(\"Bad\",-1)", "-1"},
      {"dbvar(\"After\",0)", "3"},   {"dbvar(\"Two\",-1)", "-1"},        {"dbvar(\"Five\",\"none\")", "none"},
      {"dbvar(\"AVeryLongCon\",0)", "1"}, {"dbvar(\"label\",0)+\"!\"", "12.5!"},
  };
  for (const auto& c : cases) EXPECT_EQ(value_text(c.expression), c.value) << c.expression;
  // Set 2 (2.7 truncated) added without emptying the store.
  const_load_sets(path.c_str(), &set2, 1, 0);
  EXPECT_EQ(value_text("dbvar(\"Two\",-1)"), "7");
  EXPECT_EQ(value_text("dbvar(\"width\",0)"), "13");
  // Emptying with nothing to load leaves nothing.
  const_load_sets(path.c_str(), nullptr, 0, 1);
  EXPECT_EQ(mac_interp.named_changed, 0);
  EXPECT_EQ(value_text("dbsubstvar(\"a\",\"b\",1,2)"), "<error 0>");
}

TEST_F(ConstantsTest, AMissingDefaultTableIsTriedAgainAtEveryCall) {
  plat::set_program_folder(folder_.path().string() + "/");
  // No table exists yet, so the default 4 comes back. Were this miss remembered, the same call
  // below could not give 600. That it gives 600 and not the later row's 700 shows that only set 0
  // is loaded.
  EXPECT_EQ(value_text("dbvar(\"Width\",4)"), "4");
  EXPECT_EQ(mac_interp.named_changed, 0);
  table(CONST_TABLE_NAME, {{0, "Width", 0, "600"}, {1, "Width", 0, "700"}});
  EXPECT_EQ(value_text("dbvar(\"Width\",4)"), "600");
  EXPECT_EQ(mac_interp.named_changed, 1);
}

}  // namespace
