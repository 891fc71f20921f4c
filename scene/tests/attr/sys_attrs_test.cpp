/*
 * Checks the registration of the system attributes and the table of object kinds. Each attribute
 * goes through a row adder passed in as a function pointer, and the resulting numbers are kept in
 * sys_attrs_state, by which the tests look the definitions up again. The kinds come from the core
 * and from a hook that modules fill, and are sorted by title, so a language must be loaded before
 * either part can be tested.
 */
#include "scene/tests/attr/sys_attr_rows.h"
#include "scene/attr/sys_attrs.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/app/hooks.h"
#include "core/msg/jou.h"
#include "core/msg/txt.h"
#include "core/tests/test_env.h"
#include "core/text/textutil.h"
#include "platform/files/paths.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_headless.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_values.h"

namespace {

// As the interface's registration makes a row: the title from the language.
class SysAttrsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    text_init_tables();
    ASSERT_TRUE(txt_lang_load((plat::program_folder() + "OrdelRu.so").c_str()));
    blk_create_stores();
  }
  // Hook and kind table are global. Clearing them keeps the kinds added by one test out of the
  // next and lets the next build start with fresh room.
  void TearDown() override {
    app_hooks[HOOK_ADD_KIND_NAMES] = nullptr;
    obj_kinds_free();
    blk_free_stores();
  }
  static std::vector<std::int32_t> codes() {
    std::vector<std::int32_t> out;
    for (std::int32_t i = 0; i < sys_attrs_state.obj_kinds.count; ++i)
      out.push_back(sys_attrs_state.obj_kinds.entries[i].code);
    return out;
  }
};

TEST_F(SysAttrsTest, TheSystemDefinitionsWithTheirDefaults) {
  sys_attr_defs_register(&scene_test::add_sys_attr_row);
  EXPECT_EQ(attr_table.used.count, SYS_ATTR_COUNT);
  // The set drops duplicates, so equal counts mean that each system attribute got a definition
  // number of its own.
  EXPECT_EQ(
      std::set<std::int32_t>(sys_attrs_state.sys_attr_defs, sys_attrs_state.sys_attr_defs + SYS_ATTR_COUNT).size(),
      SYS_ATTR_COUNT + 0u);

  const ATTR_DEF* density = blk_at(blk_find_by_name("$Density"));
  // The name and the stored number lead to the same record.
  EXPECT_EQ(density, blk_at(sys_attrs_state.sys_attr_defs[SYS_ATTR_DENSITY]));
  EXPECT_EQ(density->precision, 3);
  EXPECT_STREQ(density->prompt, txt_load(5370));
  double x = 0;
  ASSERT_TRUE(attr_def_default_value(density, &x, sizeof x));
  EXPECT_EQ(x, 1000);

  const ATTR_DEF* smooth = blk_at(sys_attrs_state.sys_attr_defs[SYS_ATTR_TSMOOTH]);
  EXPECT_STREQ(smooth->name, "$TSmooth");
  EXPECT_EQ(smooth->width, 4);
  EXPECT_EQ(smooth->precision, 0);
  std::uint8_t yes[ATTR_YESNO_SIZE];
  ASSERT_TRUE(attr_def_default_value(smooth, yes, sizeof yes));
  EXPECT_EQ(yes[0], 1);

  // Texts start with room for 255 characters; the one named by the language has its name.
  const ATTR_DEF* layer = blk_at(sys_attrs_state.sys_attr_defs[SYS_ATTR_LAYER]);
  EXPECT_EQ(layer->precision, 255);
  EXPECT_EQ(layer->flags & ATTR_FLAG_DEFAULT, 0);
  // The title is longer-lived than the name: a definition name holds at most 12 characters, so the
  // language's text is cut the same way before comparing.
  EXPECT_STREQ(blk_at(sys_attrs_state.sys_attr_defs[SYS_ATTR_LOCAL_NAME])->name,
               std::string(txt_load(5810)).substr(0, 12).c_str());
}

TEST_F(SysAttrsTest, KindsAreSortedByTitleAndASecondBuildDoesNotGrow) {
  // Static so that the hook, a lambda without captures turned into a function pointer by the plus
  // sign, can see it change between builds.
  static int module_kinds = 2;
  // Titles "Группа" and "Текст" fall between the core's.
  hook_set(HOOK_ADD_KIND_NAMES, +[] {
    if (module_kinds > 0) obj_kind_add(501, 13244);
    if (module_kinds > 1) obj_kind_add(500, 13253);
    if (module_kinds > 2) obj_kind_add(502, 13245);
  });
  ASSERT_TRUE(obj_kinds_build());
  // Four kinds are the core's own and two come from the hook. The order follows the titles, not
  // the codes or the order of adding.
  EXPECT_EQ(codes(), std::vector<std::int32_t>({-1, 500, 400, 401, 501, 402}));
  char title[8];
  EXPECT_STREQ(obj_kind_title(1, title, sizeof title), "Группа");
  // Six kinds have the indexes 0 to 5, so 6 is just past the end and gives an empty title.
  EXPECT_STREQ(obj_kind_title(6, title, sizeof title), "");
  EXPECT_EQ(sys_attrs_state.obj_kinds.markers[0], 7);
  EXPECT_EQ(sys_attrs_state.obj_kinds.default_set, std::vector<std::int32_t>({8, 0, 1, 2, 3, 4, 5}));

  // The hook now offers a seventh kind, but a rebuild keeps the room of the build before, so the
  // count stays at 6.
  module_kinds = 3;
  ASSERT_TRUE(obj_kinds_build());
  EXPECT_EQ(sys_attrs_state.obj_kinds.count, 6);
  EXPECT_EQ(sys_attrs_state.obj_kinds.capacity, 6);
  module_kinds = 0;
  ASSERT_TRUE(obj_kinds_build());
  // Room can shrink: without module kinds it falls to the core's 4, and the two kinds offered
  // again afterwards no longer fit.
  EXPECT_EQ(sys_attrs_state.obj_kinds.capacity, 4);
  module_kinds = 2;
  ASSERT_TRUE(obj_kinds_build());
  EXPECT_EQ(sys_attrs_state.obj_kinds.count, 4);
}

// The fatal path runs in a child; its box echoes to stderr.
class SysAttrsDeathTest : public SysAttrsTest {
 protected:
  void arm() {
    test_env::arm_fatal_box(dir_);
  }
  test_env::TempFolder dir_{"sys_attrs_fatal"};
};

TEST_F(SysAttrsDeathTest, ADefinitionThatCannotBeMadeIsFatal401) {
  // Stands in for the row adder and reports failure for each row, so the first definition already
  // ends the registration.
  auto refuse = [](const char*, int, int, double, double, int, const void*) { return 0; };
  EXPECT_EXIT((arm(), sys_attr_defs_register(refuse)), ::testing::ExitedWithCode(1), "Fatal internal error 401");
}

}  // namespace
