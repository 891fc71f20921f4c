// "obase" typed at the prompt: the service requests handed to the database
// bridge by option, and the mapping organiser through its slot.
#include "furniture/panels/obase_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/msg/lang_text.h"
#include "frame/commands/cmdreg.h"
#include "frame/commands/vocabulary.h"
#include "frame/registration/ui_register.h"
#include "furniture/catalogue/obdb.h"
#include "furniture/elements/seams.h"
#include "furniture/frame/vocabulary.h"
#include "furniture/tests/furn_macro_fixture.h"
#include "macro/cmdloop.h"

namespace {

std::vector<double> g_requests;  // the value of parameter 1012 of each call
std::vector<int> g_mappers;      // title and mode of each organiser call

int stand_in_action(DB_PARAM_BLOCK* b) {
  for (int i = 0; i < b->num_count; ++i)
    if (b->nums[i].Key1 == 1012) g_requests.push_back(b->nums[i].Value);
  return 7;
}

class ObaseMenuTest : public furn_test::FurnMacroTest {
 protected:
  void SetUp() override {
    FurnMacroTest::SetUp();
    if (HasFatalFailure()) return;
    cmdreg_free();
    ui_registration_open = 1;
    vocab_register_core();
    furn_register_tables();
    ui_registration_open = 0;
    ASSERT_TRUE(cmdreg_build_command_index());
    ASSERT_TRUE(cmdreg_build_keyword_index());
    ASSERT_TRUE(cmdreg_build_function_index());
    obase_menu_install();
    saved_ = OBdbFunc;
    OBdbFunc.pAction = &stand_in_action;
    g_requests.clear();
    g_mappers.clear();
  }
  void TearDown() override {
    OBdbFunc = saved_;
    furn_elem_seams.param_sets = FURN_ELEM_PARAM_SET_SEAMS{};
    FurnMacroTest::TearDown();
  }
  static void type(std::initializer_list<std::string> lines) {
    macro_test::Feed feed(lines);
    mac_cmd_loop();
  }
  OBDB_FUNCS saved_{};
};

TEST_F(ObaseMenuTest, ServiceOptionsAskTheBridgeByNumber) {
  type({"obase common", "obase user", "obase default", "obase material", "obase long_length", "obase guide"});
  EXPECT_EQ(g_requests, (std::vector<double>{1, 2, 3, 4, 5}));  // "common" asks nothing
  OBdbFunc.pAction = nullptr;  // no bridge: nothing to call, nothing said
  type({"obase guide"});
  EXPECT_EQ(g_requests.size(), 5u);
  EXPECT_TRUE(shown().empty());
}

TEST_F(ObaseMenuTest, MappingOpensTheOrganiserWhenItIsThere) {
  type({"obase mapping"});
  EXPECT_EQ(shown(), std::vector<std::string>{txt_load(5367)});
  furn_elem_seams.param_sets.material_mappers = [](int title, int mode) {
    g_mappers = {title, mode};
    return 1;
  };
  type({"obase mapping"});
  EXPECT_EQ(g_mappers, (std::vector<int>{29222, 5}));
  EXPECT_TRUE(g_requests.empty());
}

}  // namespace
