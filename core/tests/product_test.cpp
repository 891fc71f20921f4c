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

// A module that answers two kinds and leaves the rest to the core.
int module_info(int kind, char* out) {
  if (kind == 0) return std::strcpy(out, "Module"), 1;
  if (kind == 22) {
    const std::uint16_t list[] = {2, 0, 3};
    std::memcpy(out, list, sizeof list);
    return 1;
  }
  return 0;
}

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
  app_product_info(22, out);
  std::uint16_t languages[3];
  std::memcpy(languages, out, sizeof languages);
  EXPECT_EQ(languages[0], 2);
  EXPECT_EQ(languages[2], 3);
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
