// objtype's two lines, the objects tree while it is missing, and
// BRepMapper's face numbers.
#include "commands/modelling/objinfo_commands.h"

#include "commands/tests/modelling/modelling_env.h"
#include "core/text/resfield.h"
#include "geom/solid/brep_stream.h"
#include "geom/tests/model/curve_bodies.h"
#include "scene/undo/undo.h"

namespace {

using modelling_test::ModellingTest;

// Types commands at the prompt and checks the text shown and the scene left behind. The shared
// base fixture supplies the prompt and the captured lines, and face_numbers walks a body's pieces
// to read back what BRepMapper wrote.
class ObjinfoTest : public ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    objtype_mode = 0;
  }
  void TearDown() override {
    obj_destroy_list(&scene_state.scene_objects);
    undo_free_history();
    ModellingTest::TearDown();
  }
  // The face bytes of every piece of the body.
  static std::vector<int> face_numbers(ENT_HEADER* body) {
    // The walk callback captures nothing, so it reaches the list through static storage; the list
    // still holds the previous walk's numbers and must be cleared first.
    static std::vector<int> out;
    out.clear();
    OMOD_WALK w;
    omod_walk_init(&w);
    w.element = [](ENT_HEADER*, OMOD_WALK* walk) {
      if (walk->type != OT_BREP || !solid_state.cntr_work) return 1;
      const CNTR* r = solid_state.cntr_work;
      // Faces count from 1 up to and including nf; index 0 is not read.
      for (int f = 1; f <= r->nf; ++f) out.push_back(r->faces[f].material);
      return 1;
    };
    omod_walk_object(body, &w);
    return out;
  }
};

TEST_F(ObjinfoTest, ObjtypeShowsTwoLinesAPick) {
  ENT_HEADER* a = line("a", {0, 0, 0}, {1, 0, 0});
  a->colour = 242;
  a->layer = 255;
  ENT_HEADER* b = line("b", {0, 1, 0}, {1, 1, 0});
  b->colour = 5;
  shown();
  type({"objtype a b", ""});
  const auto lines = shown();
  // Two picks give four lines: 0 and 1 belong to a, 2 and 3 to b.
  ASSERT_EQ(lines.size(), 4u);
  const std::string none = txt_res_field(15830, 1);
  EXPECT_NE(lines[0].find(txt_load(13257)), std::string::npos);
  EXPECT_NE(lines[1].find(std::string(txt_load(15816)) + none), std::string::npos);
  EXPECT_NE(lines[1].find(std::string(txt_load(15647)) + none), std::string::npos);
  EXPECT_NE(lines[3].find(std::string(txt_load(15647)) + "5"), std::string::npos);
  // The tree is not there yet: it says so.
  type({"ObjectsTree"});
  EXPECT_TRUE(has(shown(), 5367));
}

TEST_F(ObjinfoTest, BrepMapperNumbersEveryFace) {
  ENT_HEADER* body = named(curve_bodies::body(curve_bodies::box({0, 0, 0}, {10, 10, 10})), "b");
  shown();
  type({"BRepMapper b 255", "7"});
  EXPECT_TRUE(has(shown(), 12729));
  ASSERT_EQ(scene_of(OT_BREP).size(), 1u);
  ENT_HEADER* numbered = scene_of(OT_BREP)[0];
  EXPECT_NE(numbered, body);
  // The faces carry 7, the second answer, and not the 255 typed first.
  const std::vector<int> sevens = face_numbers(numbered);
  ASSERT_FALSE(sevens.empty());
  for (int n : sevens) EXPECT_EQ(n, 7);
  type({"BRepMapper b2 0"});  // no such variable: nothing changes
  type({"undo 1"});
  ASSERT_EQ(scene_of(OT_BREP).size(), 1u);
  // One undo step brings the original body back, so the command on b2 left no step of its own.
  EXPECT_EQ(scene_of(OT_BREP)[0], body);
  for (int n : face_numbers(body)) EXPECT_NE(n, 7);
}

}  // namespace
