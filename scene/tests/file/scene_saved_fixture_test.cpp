// A scene saved by an earlier build of the writer still opens: data/sample_saved.j7
// is the sample scene (scene/tools/) as make_sample_scene wrote it, kept as
// it was written so that later changes of the writer cannot hide a reader
// that no longer takes what users already have on disk.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/app/app_record.h"
#include "core/scenefile/views.h"
#include "geom/curves/spline.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/scene_state.h"
#include "geom/solid/brep_stream.h"
#include "geom/tests/geo_test.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_values.h"
#include "scene/blocks/blockdefs.h"
#include "scene/file/scene_read.h"
#include "scene/layers/layers.h"
#include "scene/tools/sample_scene.h"

namespace {

const std::string kFixture = std::string(SCENE_TEST_DATA) + "sample_saved.j7";

class SavedFixtureTest : public geo_test::GeoMessagesTest {
 protected:
  void SetUp() override {
    GeoMessagesTest::SetUp();
    ASSERT_TRUE(sample_model_setup());
    app_records_alloc();
    app_record->merge_load = 1;
  }
  void TearDown() override {
    app_records_free();
    sample_model_free();
    GeoMessagesTest::TearDown();
  }
  // The display text of the object's value of the named attribute.
  static std::string attr(const ENT_HEADER* e, const char* name) {
    const std::int32_t def = blk_find_by_name(name);
    if (!def) return "<no definition>";
    void* value = obj_attr_value_copy(def, e);
    if (!value) return "<none>";
    std::string text;
    if (blk_at(def)->type == ATTR_NUMBER) {
      double v = 0;
      std::memcpy(&v, value, sizeof v);
      text = std::to_string(static_cast<int>(v));
    } else {
      text = static_cast<const char*>(value);
    }
    VFree(value);
    return text;
  }
};

TEST_F(SavedFixtureTest, TheSampleSceneSavedBeforeOpensWithEveryObject) {
  D_POINT box[2];
  ASSERT_EQ(scene_load_file(kFixture.c_str(), &box[0], &box[1], nullptr, nullptr, &scene_objects, nullptr, 0), 1)
      << ::testing::PrintToString(lines());
  std::vector<ENT_HEADER*> o;
  for (ENT_HEADER* e = scene_objects.first; e; e = e->links[0].next) o.push_back(e);
  const std::vector<int> types = {OT_POINT, OT_LINE,  OT_LINE, OT_CIRCLE, OT_ARC,  OT_GROUP, OT_POLYLINE,
                                  OT_SPLINE, OT_PATH, OT_LIGHT, OT_BREP,  OT_BREP, OT_INSERT};
  ASSERT_EQ(o.size(), types.size());
  for (std::size_t i = 0; i < o.size(); ++i) EXPECT_EQ(o[i]->type, types[i]) << "object " << i;

  const auto* p = ent_data_as<D_POINT>(o[0]);
  EXPECT_EQ((std::vector<double>{p->x, p->y, p->z}), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(o[0]->colour, 2);
  EXPECT_EQ(ent_data_as<LINE_DATA>(o[1])->end.x, 4);
  EXPECT_EQ(ent_data_as<LINE_DATA>(o[2])->end.y, 3);
  EXPECT_EQ(ent_data_as<CIRCLE_DATA>(o[3])->radius, 1.5);
  EXPECT_NEAR(ent_data_as<ARC_DATA>(o[4])->sweep, M_PI / 2, 1e-15);

  // The attribute sets: oak 16 on the first line and the group, birch 18 on the second.
  EXPECT_EQ(attr(o[1], "Material"), "oak");
  EXPECT_EQ(attr(o[1], "Thick"), "16");
  EXPECT_EQ(attr(o[2], "Material"), "birch");
  EXPECT_EQ(attr(o[2], "Thick"), "18");
  EXPECT_EQ(attr(o[5], "Material"), "oak");
  // The second line lies on the layer "walls".
  ASSERT_NE(layer_at(&layer_table, o[2]->layer), nullptr);
  EXPECT_STREQ(layer_at(&layer_table, o[2]->layer)->name, "walls");

  EXPECT_EQ(ent_data_as<GROUP_DATA>(o[5])->members.count, 2);
  EXPECT_EQ(ent_data_as<CONTOUR>(o[6])->point_count, 5);
  EXPECT_EQ(ent_data_as<SPLINE_DATA>(o[7])->point_count, 6);
  EXPECT_EQ(ent_data_as<SPLINE_DATA>(o[7])->knot_count, 10);
  EXPECT_EQ(ent_data_as<PATH_DATA>(o[8])->members.count, 1);
  // The two bodies share one pool shape of two pieces.
  EXPECT_EQ(ent_data_as<BREP_DATA>(o[10])->stream, ent_data_as<BREP_DATA>(o[11])->stream);
  EXPECT_EQ(brep_streams.count, 1);
  // The insert of the block "chair" and its two members.
  ASSERT_EQ(block_table.count, 1);
  const BLOCK_DEF* chair = block_at(0);
  ASSERT_NE(chair, nullptr);
  EXPECT_STREQ(chair->name, "chair");
  EXPECT_EQ(chair->members.count, 2);
  EXPECT_EQ(views_count(), 1);
  EXPECT_TRUE(lines().empty()) << ::testing::PrintToString(lines());
}

}  // namespace
