// The sample scene through the writer and the reader: loaded into a fresh
// scene it saves to the same bytes, and every damaged copy of it (cut short at
// each length, or with any one byte changed) loads or is refused without
// leaving anything of it in the scene, the pool or the block table.
#include <gtest/gtest.h>

#include <string>

#include "core/app/app_record.h"
#include "core/scenefile/views.h"
#include "geom/model/scene_state.h"
#include "geom/solid/brep_stream.h"
#include "geom/tests/geo_test.h"
#include "scene/file/scene_body.h"
#include "scene/file/scene_info.h"
#include "scene/file/scene_read.h"
#include "scene/layers/layers.h"
#include "scene/model/scene_model.h"
#include "scene/tools/sample_scene.h"
#include "testing/temp_folder.h"
#include "scene/tests/file/file_bytes.h"

namespace {

class SampleLoadTest : public geo_test::GeoMessagesTest {
 protected:
  void SetUp() override {
    GeoMessagesTest::SetUp();
    live_ = scene_state.obj_live_count;
    ASSERT_TRUE(sample_model_setup());
  }
  void TearDown() override {
    sample_model_free();
    EXPECT_EQ(scene_state.obj_live_count, live_) << "objects left alive";
    GeoMessagesTest::TearDown();
  }
  std::string save(const std::string& name) {
    const std::string path = folder_.str() + name;
    std::int32_t count = 0;
    EXPECT_TRUE(scene_save(path.c_str(), 0, &count, nullptr, nullptr, nullptr));
    return ordel_test::file_bytes(path);
  }
  struct Counts {
    std::int32_t objects, blocks, shapes, layers, views;
    bool operator==(const Counts&) const = default;
  };
  static Counts counts() {
    return {scene_state.scene_objects.count, scene_state.block_table.count, solid_state.brep_streams.count,
            layer_table.count, views_count()};
  }

  ordel_test::TempFolder folder_{"sample_load"};
  std::int32_t live_ = 0;
};

// Named views come with the file only when the program merges what it loads.
TEST_F(SampleLoadTest, ALoadedSceneSavesToTheBytesItWasReadFrom) {
  app_records_alloc();
  app_record->merge_load = 1;
  ASSERT_TRUE(sample_scene_fill());
  const std::string first = save("first.j7");
  const Counts held = counts();
  ASSERT_TRUE(scene_model_new());
  D_POINT box[2];
  ASSERT_EQ(scene_load_file((folder_.str() + "first.j7").c_str(), &box[0], &box[1], scene_file_state.scene_info_current,
                            nullptr, &scene_state.scene_objects, nullptr, 0),
            1)
      << ::testing::PrintToString(lines());
  EXPECT_EQ(counts(), held);
  const std::string again = save("again.j7");
  ASSERT_EQ(again.size(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i) ASSERT_EQ(again[i], first[i]) << "byte " << i;
  app_records_free();
}

TEST_F(SampleLoadTest, ADamagedFileLoadsOrLeavesNothingBehind) {
  ASSERT_TRUE(sample_scene_fill());
  const std::string file = save("sample.j7");
  ASSERT_TRUE(scene_model_new());
  const Counts empty = counts();
  ASSERT_EQ(sample_load_check(file.data(), file.size()), 1) << ::testing::PrintToString(lines());
  for (std::size_t n = 1; n < file.size(); ++n) {
    ASSERT_EQ(sample_load_check(file.data(), n), 0) << "cut at " << n;
    lines().clear();
  }
  for (std::size_t i = 0; i < file.size(); ++i) {
    for (const unsigned char flip : {0x01, 0xFF}) {
      std::string changed = file;
      changed[i] = static_cast<char>(changed[i] ^ flip);
      ASSERT_GE(sample_load_check(changed.data(), changed.size()), 0) << "byte " << i << " ^ " << int(flip);
      lines().clear();
    }
  }
  EXPECT_EQ(counts(), empty);
}

}  // namespace
