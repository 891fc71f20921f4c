// Layers taken from a scene file and a configuration file their writers
// made, through the real readers, and from a layer file exported beside them.

#include <gtest/gtest.h>

#include <string>

#include "scene/file/scene_body.h"
#include "scene/file/scene_info.h"
#include "scene/layers/layers.h"
#include "scene/params/config_file.h"
#include "scene/tests/file/body_fixture.h"
#include "testing/temp_folder.h"

namespace {

// Installs the scene file and layer hooks on top of the base fixture, because the real scene and
// configuration readers are reached through them.
class LayerSceneFileTest : public body_test::BodyTest {
 protected:
  void SetUp() override {
    BodyTest::SetUp();
    scene_file_seams_install();
    layers_install_seams();
  }
  // The hooks come out before the base fixture ends, and other_ still holds the last import, so it
  // is freed here.
  void TearDown() override {
    scene_file_seams_remove();
    layers_remove_seams();
    barr_free(&other_);
    BodyTest::TearDown();
  }
  std::string path(const char* name) const { return dir_.str() + name; }
  ordel_test::TempFolder dir_{"layer_scene"};
  BARR other_{};
};

TEST_F(LayerSceneFileTest, SavedSceneAndConfigurationGiveTheirLayersBackAsALayerFileDoes) {
  ASSERT_EQ(layer_add("Фасады", 12, 1, 0.5, 2), 1);
  ASSERT_EQ(layer_add("Короба", 30, 0, 0, 0), 2);
  // Set by hand, because layer_add takes no state; the value 1 must then survive all three files.
  layer_at(&layer_table, 2)->state = 1;
  scene_state.ent_defaults.layer = 2;
  std::int32_t count = -1;
  ASSERT_EQ(scene_save(path("room.j7").c_str(), 0, &count, nullptr, nullptr, nullptr), 1);
  ASSERT_EQ(config_file_save(path("room.cfg").c_str()), 1);
  ASSERT_EQ(layer_file_export(&layer_table, path("room.lrs").c_str()), 1);

  for (const char* name : {"room.j7", "room.cfg", "room.lrs"}) {
    // Emptied on each pass, so that the count of 3 (layer 0 and the two added) comes from this
    // file alone and not from the one before.
    barr_free(&other_);
    ASSERT_EQ(layer_file_import(&other_, path(name).c_str()), 1) << name;
    ASSERT_EQ(other_.count, 3) << name;
    EXPECT_STREQ(layer_at(&other_, 1)->name, "Фасады");
    EXPECT_EQ(layer_at(&other_, 1)->width, 0.5);
    EXPECT_EQ(layer_at(&other_, 2)->colour, 30);
    EXPECT_EQ(layer_at(&other_, 2)->state, 1);  // kept: read with the keep flag
  }
}

}  // namespace
