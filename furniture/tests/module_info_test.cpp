/*
 * Checks the product texts that the module supplies through the product information hook, first
 * one kind at a time and then as they appear in the application records. The language library is
 * loaded before each test because the expected title is built from it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "core/app/app_record.h"
#include "core/app/hooks.h"
#include "core/app/product.h"
#include "core/msg/txt.h"
#include "frame/build_info.h"
#include "furniture/frame/module_info.h"
#include "platform/files/paths.h"

namespace {

class ModuleInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(txt_lang_load((plat::program_folder() + "OrdelRu.so").c_str()));
    hook_set(HOOK_PRODUCT_INFO, &ProductInfo);
  }
  void TearDown() override { app_hooks[HOOK_PRODUCT_INFO] = nullptr; }
  static std::string info(int kind) {
    char out[260];
    app_product_info(kind, out);
    return out;
  }
};

TEST_F(ModuleInfoTest, TheModuleNamesTheProgramAndLeavesTheRestToTheCore) {
  EXPECT_EQ(info(0), "Ordel");
  EXPECT_EQ(std::string(app_window_title()), "Ordel");
  EXPECT_EQ(info(1), "6.4");
  EXPECT_EQ(info(19), " Мебель");
  EXPECT_EQ(info(5), "J7W");
  EXPECT_EQ(info(12), "CoreMain.mdb");
  EXPECT_EQ(info(9), "Repvex.DLL");
  char out[260];
  app_product_info(22, out);
  std::uint16_t languages[3];
  // Kind 22 puts 16-bit words into the text buffer, so they are copied out as bytes instead of
  // being read as a string.
  std::memcpy(languages, out, sizeof languages);
  EXPECT_EQ(languages[0], 2);
  EXPECT_EQ(languages[2], 3);
}

TEST_F(ModuleInfoTest, TitleLineOfTheFurnitureProgram) {
  // The frame class is already set once the records are allocated, whereas the title line is read
  // only after app_init_help.
  app_records_alloc();
  EXPECT_STREQ(ui_record->frame_class, "J7W");
  app_init_help();
  EXPECT_EQ(std::string(app_record->title_line),
            std::string(txt_load(4000)) + "\"Ordel  Мебель\" версия 6.4.270  16 февраля 2010 г.");
  app_records_free();
}

}  // namespace
