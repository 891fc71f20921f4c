/*
 * Checks the replaceable slots for saving and exporting: an empty slot answers 0, and an installed
 * writer receives the call and its result is passed back. The save and 3D export slots also note
 * an empty call in the journal, which the tests read from a temporary folder.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/msg/jou.h"
#include "core/msg/txt.h"
#include "core/text/resfield.h"
#include "core/tests/test_env.h"
#include "geom/model/o_slots.h"
#include "geom/tests/geo_test.h"
#include "platform/files/paths.h"

namespace {

class SlotsTest : public geo_test::GeoMessagesTest {
 protected:
  void SetUp() override {
    GeoMessagesTest::SetUp();
    test_env::use_state_folder(dir_);
    jou_settings_default();
  }
  // Installed writers are global, so they are removed before the next test expects empty slots.
  void TearDown() override {
    slot_set_save_scene(nullptr);
    slot_set_export_3d(nullptr);
    GeoMessagesTest::TearDown();
  }
  // A journal that was not written reads as an empty string, so a search in it simply fails.
  std::string journal() const {
    return plat::read_file(test_env::user_folder(dir_) + "j7w.jou").value_or("");
  }
  test_env::TempFolder dir_{"model19_slots"};
};

TEST_F(SlotsTest, EmptySlotsWriteNothingAndSaySoForSavesAndExports) {
  EXPECT_EQ(slot_save_scene("a.j7", 0, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(slot_export_3d(1, "a.wrl", nullptr), 0);
  EXPECT_EQ(slot_export_metafile(0, "a.emf", 0, nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr), 0);
  EXPECT_EQ(slot_export_picture(1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, "a.png"), 0);
  const std::string j = journal();
  EXPECT_NE(j.find(std::string(txt_res_field(5990, 0)) + "slot_save_scene"), std::string::npos) << j;
  EXPECT_NE(j.find("slot_export_3d"), std::string::npos);
}

TEST_F(SlotsTest, AnInstalledWriterGetsItsArgumentsAndGivesItsResult) {
  // Static, because the writer is a plain function pointer and its lambda cannot capture.
  static std::string saved;
  slot_set_save_scene([](const char* path, int mode, std::int32_t* count, void*, void*, void*) {
    saved = std::string(path) + "/" + std::to_string(mode);
    if (count) *count = 3;
    return 7;
  });
  std::int32_t count = 0;
  EXPECT_EQ(slot_save_scene("b.j7", 2, &count, nullptr, nullptr, nullptr), 7);
  EXPECT_EQ(saved, "b.j7/2");
  EXPECT_EQ(count, 3);
  EXPECT_TRUE(scene_writer_registered());  // the fatal path sees the same writer
  slot_set_export_3d([](int kind, const char*, ENT_LIST*) { return kind + 1; });
  EXPECT_EQ(slot_export_3d(4, "c", nullptr), 5);
}

}  // namespace
