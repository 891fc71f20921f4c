#include "core/app/product.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "core/app/app_record.h"
#include "core/app/hooks.h"
#include "core/msg/txt.h"
#include "platform/files/paths.h"

namespace {

class ProductTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(txt_lang_load((plat::program_folder() + "OrdelRu.so").c_str())); }
  void TearDown() override { app_hooks[HOOK_PRODUCT_INFO] = nullptr; }
  static std::string info(int kind) {
    char out[260];
    app_product_info(kind, out);
    return out;
  }
};

// A module that answers one kind and leaves the rest to the core.
int module_info(int kind, char* out) { return kind == 0 ? (std::strcpy(out, "Module"), 1) : 0; }

TEST_F(ProductTest, TheModuleAnswersFirstAndTheCoreFillsTheRest) {
  EXPECT_EQ(info(0), "D7Adir");
  EXPECT_EQ(info(9), "Repvex.DLL");
  EXPECT_EQ(info(17), "-1.000");  // the number formatter's, with three decimals
  hook_set(HOOK_PRODUCT_INFO, &module_info);
  EXPECT_EQ(info(0), "Module");
  EXPECT_EQ(std::string(app_window_title()), "Module");
  EXPECT_EQ(info(12), "CoreMain.mdb");
  EXPECT_EQ(info(9), "Repvex.DLL");
  char out[260];
  app_product_info(24, out);  // a numeric kind: its bytes
  std::int32_t where = 0;
  std::memcpy(&where, out, sizeof where);
  EXPECT_EQ(where, 0x10004);
}

// The frame window's class is product kind 5, the module's when it answers.
TEST_F(ProductTest, TheInterfaceRecordTakesTheFrameClass) {
  app_records_alloc();
  EXPECT_STREQ(ui_record->frame_class, "J7W32");
  app_records_free();
  hook_set(HOOK_PRODUCT_INFO, +[](int kind, char* out) {
    return kind == 5 ? (std::strcpy(out, "AClassNameLongerThanTheField"), 1) : 0;
  });
  app_records_alloc();
  EXPECT_STREQ(ui_record->frame_class, "AClassNameLongerTha");  // cut to the field's 19 characters
  app_records_free();
}

}  // namespace
