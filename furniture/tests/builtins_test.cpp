// The module's built-ins join the core's under the holder "Application", with
// the optional FindObjEq left out as the module's entry switches it off.
#include "furniture/frame/builtins.h"

#include <gtest/gtest.h>

#include <string>

#include "core/containers/macstate.h"
#include "core/msg/txt.h"
#include "core/text/textutil.h"
#include "frame/commands/cmdreg.h"
#include "frame/commands/vocabulary.h"
#include "frame/panels/panel_store.h"
#include "frame/registration/ui_register.h"
#include "frame/seams.h"
#include "furniture/frame/vocabulary.h"
#include "macro/builtins.h"
#include "macro/eval.h"
#include "macro/layer.h"
#include "platform/files/paths.h"

namespace {

TEST(FurnitureBuiltins, TheAssembledTableHas357RowsLessTheModulesUnlisted) {
  text_init_tables();
  ASSERT_TRUE(txt_lang_load((plat::program_folder() + "OrdelRu.so").c_str()));
  ASSERT_TRUE(panel_store_init());
  frame_seams.command_loop.builtins_register = &mac_builtins_register;
  macro_state.mac_builtin_findobjeq_enabled = 0;
  ui_registration_open = 1;
  vocab_register_core();
  cmdreg_set_holder(HOLDER_APPLICATION);
  furn_register_tables();
  ui_registration_open = 0;
  ASSERT_TRUE(cmdreg_build_function_index());
  mac_state_create();
  mac_setup();
  // 303 rows of the core and the module's 34 listed ones.
  const std::vector<std::string> rows = mac_builtin_listing();
  EXPECT_EQ(rows.size(), 337u);
  EXPECT_EQ(rows.back(), "337\tGetFurnType\t1253\tApplication\t2");
  // Two rows of one code under the placeholder are two functions.
  const MAC_REF set_panel = mac_builtin_lookup("SetPan6Par"), set_profile = mac_builtin_lookup("setprof6par");
  EXPECT_NE(set_panel, 0);
  EXPECT_NE(set_profile, 0);
  EXPECT_NE(set_panel, set_profile);
  mac_interp.pc = "FindObjEq(1,2,3)";
  int form = 0;
  EXPECT_FALSE(mac_eval(&form));
  EXPECT_EQ(app_state.mac_error_code, 15);
  mac_release();
  mac_state_free();
  cmdreg_free();
  panel_store_free();
  frame_seams.command_loop.builtins_register = nullptr;
  macro_state.mac_builtin_findobjeq_enabled = 1;
}

}  // namespace
