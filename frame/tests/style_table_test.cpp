// Objects' style numbers through the texture mapper registry: a registered
// mapper code is kept as its list position and gives the object its parts.
#include "frame/style_table.h"

#include <gtest/gtest.h>

#include "core/params/mapper.h"
#include "geom/model/o_seams.h"
#include "geom/tests/model/model_fixture.h"

namespace {

class StyleTableTest : public model_test::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    saved_ = model_seams;
    static const std::uint8_t kMap[6] = {1, 2, 3, 4, 5, 6};
    mapper_register_core();
    mapper_register(1003, nullptr, 1, 7, kMap);
    mapper_registry_sort();
    object_ = obj_alloc(OT_BREP);
  }
  void TearDown() override {
    obj_destroy(object_, nullptr);
    mapper_registry_free();
    model_seams = saved_;
    ModelTest::TearDown();
  }
  ENT_HEADER* object_ = nullptr;
  MODEL_SEAMS saved_;
};

TEST_F(StyleTableTest, AMapperCodeIsKeptAsItsPositionAndGivesThePartCount) {
  style_table_install();
  const struct {
    int number, stored, parts;
  } cases[] = {{1, 1, 2}, {1003, 2, 8}, {1005, 3, 13}, {77, -77, 15}};
  for (const auto& c : cases) {
    ext_set_style(object_, c.number);
    EXPECT_EQ(object_->ext->style, c.stored) << c.number;
    EXPECT_EQ(ext_get_style(object_), c.number) << c.number;
    EXPECT_EQ(ext_part_count(object_, nullptr), c.parts) << c.number;
  }
  // Unconnected, every number is one the table does not know.
  style_table_uninstall();
  ext_set_style(object_, 1003);
  EXPECT_EQ(object_->ext->style, -1003);
  EXPECT_EQ(ext_part_count(object_, nullptr), 15);
}

}  // namespace
