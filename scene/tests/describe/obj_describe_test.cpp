// Object descriptions: the type name and the words each type adds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/alloc/alloc.h"
#include "core/msg/lang_text.h"
#include "geom/curves/contour.h"
#include "geom/model/curve_ends.h"
#include "geom/model/o_record.h"
#include "geom/tests/model/model_fixture.h"
#include "scene/describe/obj_describe.h"

namespace {

using model_test::identity;

// Expected texts are loaded by message id, so the tests do not depend on the wording.
std::string t(int id) { return txt_load(id); }

class ObjDescribeTest : public model_test::ModelTest {
 protected:
  void SetUp() override {
    describe_install();
    ModelTest::SetUp();
  }
  void TearDown() override {
    omod_clear_cell_providers();
    ModelTest::TearDown();
  }
  // Puts the object into the scene list, so the tests here destroy none themselves.
  static ENT_HEADER* keep(ENT_HEADER* e) {
    lst_append_in_slot(0, &scene_state.scene_objects, e);
    return e;
  }
  static std::string describe(ENT_HEADER* e) {
    // The result is copied into a string before the buffer goes out of scope.
    char buffer[257];
    return obj_describe(buffer, sizeof buffer, e);
  }
};

TEST_F(ObjDescribeTest, EachTypeDescribesItself) {
  ENT_HEADER* rectangle = keep(composite(OT_PATH));
  rectangle->blob = static_cast<std::uint8_t*>(VMalloc(4));
  // Low byte first: 2 is the number of bytes after the length, and 0x90, 0x01 make 0x0190 = 400.
  // This record makes a path read as a rectangle.
  const std::uint8_t record[4] = {2, 0, 0x90, 0x01};  // kind 400
  std::memcpy(rectangle->blob, record, 4);
  ENT_HEADER* path = keep(composite(OT_PATH));
  path->flags2 = CURVE_FLAT | CURVE_CLOSED;
  ENT_HEADER* group = keep(composite(OT_GROUP));
  ENT_HEADER* body = keep(obj_alloc(OT_BREP));
  ent_data_as<BREP_DATA>(body)->open = 1;
  const std::int32_t b = block();
  std::strcpy(static_cast<BLOCK_DEF*>(barr_at(&scene_state.block_table, b))->name, "Cab");
  ENT_HEADER* named = keep(insert(b, identity()));
  ENT_HEADER* region = keep(obj_alloc(OT_POLYLINE));
  ent_data_as<CONTOUR>(region)->flags = 0x21;
  ENT_HEADER* open_line = keep(obj_alloc(OT_POLYLINE));
  // The same type as the region above but without its contour flags, so the type name itself
  // changes, and words for its form follow.
  open_line->flags2 = CURVE_SIMPLE;
  const struct {
    ENT_HEADER* object;
    std::string text;
  } cases[] = {
      {rectangle, t(12667)},
      {path, t(13249) + " " + t(12590) + " " + t(12592) + " " + t(12595)},
      {group, t(13253)},
      {body, t(13251)},
      {named, t(13254) + " \"Cab\""},
      {region, t(13394)},
      {open_line, t(13393) + " " + t(12719) + " " + t(12594)},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(c.object), c.text) << c.object->type;

  // A block instance whose definition is missing: the type name alone.
  ent_data_as<INSERT_DATA>(named)->block = 5;
  char buffer[64];
  EXPECT_EQ(obj_desc_named(named, buffer, sizeof buffer), 0);
  EXPECT_EQ(std::string(buffer), t(13254));
  // Put back because the loop and the check below describe this instance again.
  ent_data_as<INSERT_DATA>(named)->block = b;

  // A buffer of size 1 gives an empty text, a short one a cut text.
  for (const auto& c : cases) {
    // Starts as 'x', so a call that wrote nothing would not pass for an empty text.
    char one[1] = {'x'};
    EXPECT_EQ(std::string(obj_describe(one, 1, c.object)), "") << c.object->type;
  }
  char four[4];
  // Four bytes hold three characters and the terminator.
  EXPECT_EQ(std::string(obj_describe(four, 4, named)), t(13254).substr(0, 3));
}

TEST_F(ObjDescribeTest, TreeNodesAndTypeNames) {
  std::string text;
  // Without an object the node gets a fixed text instead of a type name.
  EXPECT_EQ(objtree_node_text(nullptr, nullptr, &text), 1);
  EXPECT_EQ(text, "Node");
  ENT_HEADER* l = keep(line({0, 0, 0}, {1, 0, 0}));
  EXPECT_EQ(objtree_node_text(l, nullptr, &text), 1);
  EXPECT_EQ(text, t(13246));
  char buffer[32];
  EXPECT_EQ(std::string(type_name_text(OT_CIRCLE, buffer, sizeof buffer)), t(13247));
  EXPECT_EQ(std::string(type_name_text(200, buffer, sizeof buffer)), t(13258));  // no such type
}

}  // namespace
