// camera typed at the command prompt: creating cameras by two points, the
// options the command offers for the cameras there are, picking one by its
// number and an edit that ends without success.
#include "commands/views/camera_command.h"

#include <gtest/gtest.h>

#include <vector>

#include "commands/tests/modelling/modelling_env.h"
#include "frame/commands/cmdreg.h"
#include "render/views/camera_store.h"

namespace {

using modelling_test::ModellingTest;

// The option lists of the camera question, as the line reader got them.
std::vector<std::vector<std::int32_t>> g_camera_options;
int camera_fed_line(const char* prompt, const std::int32_t* options, const std::int32_t* ints, const char* def,
                    ReqLineFn callback, int mode) {
  if (std::string(prompt).find(txt_load(16112)) != std::string::npos) {
    std::vector<std::int32_t> list;
    for (const std::int32_t* o = options; o && *o != IDLIST_END; ++o) list.push_back(*o);
    g_camera_options.push_back(list);
  }
  return macro_test::fed_line(prompt, options, ints, def, callback, mode);
}

class CameraCommandTest : public ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    camera_store_clear();
    g_camera_options.clear();
  }
  void TearDown() override {
    camera_store_clear();
    ModellingTest::TearDown();
  }
  static void type_seen(std::initializer_list<std::string> lines) {
    macro_test::Feed feed(lines);
    macro_seams.read_line = &camera_fed_line;
    mac_cmd_loop();
  }
  static bool offered(const std::vector<std::int32_t>& options, std::int32_t id) {
    for (std::int32_t o : options)
      if (o == id) return true;
    return false;
  }
  static void make(double x) {
    type({"camera", "create", "0,0,0", std::to_string(x) + ",10,0", "done"});
  }
};

TEST_F(CameraCommandTest, CreateStoresTheLineInUse) {
  make(10);
  ASSERT_EQ(camera_store.camera_count, 1);
  const VIEW_CAMERA& c = camera_store.cameras[0];
  EXPECT_TRUE(c.flags & CAMERA_IN_USE);
  EXPECT_FALSE(c.flags & VIEWDEF_PARALLEL);
  EXPECT_DOUBLE_EQ(c.target.x, 10);
  EXPECT_DOUBLE_EQ(c.target.y, 10);
}

TEST_F(CameraCommandTest, OptionsFollowTheCameras) {
  type_seen({"camera", ""});
  ASSERT_EQ(g_camera_options.size(), 1u);
  // None: edit and delete disabled, new offered.
  EXPECT_TRUE(offered(g_camera_options[0], 17217));
  EXPECT_TRUE(offered(g_camera_options[0], -17200));
  EXPECT_TRUE(offered(g_camera_options[0], -17530));
  for (int i = 0; i < CAMERA_MAX; ++i) make(10 + i);
  ASSERT_EQ(camera_store.camera_count, 4);
  g_camera_options.clear();
  type_seen({"camera", ""});
  ASSERT_EQ(g_camera_options.size(), 1u);
  EXPECT_TRUE(offered(g_camera_options[0], -17217));
  EXPECT_TRUE(offered(g_camera_options[0], 17200));
  // A fifth is refused.
  type({"camera", "create"});
  EXPECT_TRUE(has(shown(), 13222));
}

TEST_F(CameraCommandTest, NumbersNotInUseAreRefused) {
  make(10);
  type({"camera", "delete", "5"});
  EXPECT_TRUE(has(shown(), 13116));
  EXPECT_EQ(camera_store.camera_count, 1);
  type({"camera", "delete", "1"});
  EXPECT_TRUE(has(shown(), 13227));
  EXPECT_EQ(camera_store.camera_count, 0);
  EXPECT_FALSE(camera_store.cameras[0].flags & CAMERA_IN_USE);
}

TEST_F(CameraCommandTest, BrokenEditLeavesTheCameraAsItWas) {
  make(10);
  const VIEW_CAMERA before = camera_store.cameras[0];
  // The far clipping set, then the input ends: the edit breaks off.
  type({"camera", "edit", "1", "", "far", "4"});
  const VIEW_CAMERA& c = camera_store.cameras[0];
  EXPECT_EQ(c.flags, before.flags);
  EXPECT_DOUBLE_EQ(c.back, before.back);
  EXPECT_EQ(camera_store.camera_count, 1);
}

}  // namespace
