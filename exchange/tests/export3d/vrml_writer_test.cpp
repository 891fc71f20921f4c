// The VRML 1.0 file: header and lights, a box as a Cube, face sets whose
// indices run on across the meshes of one object.
#include "exchange/export3d/vrml_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "exchange/tests/export3d/export_fixture.h"
#include "geom/surface/prim_make.h"

namespace {

using export_test::ExportTest;

// Checks the VRML writer by its text: each test appends objects to the scene's object list, runs
// the export slot to a file and examines the lines read back. has() matches a whole line, so
// number format, spacing and trailing blanks count as much as the values. A shape kept as a
// primitive shows by its size line and by the absence of a "point [" list, while a body made of
// meshes is followed through its point and index lists.
class VrmlTest : public ExportTest {
 protected:
  std::vector<std::string> export_lines() {
    EXPECT_EQ(slot_export_3d(EXP3D_VRML, path("s.wrl").c_str(), nullptr), 1);
    return lines_of(read(path("s.wrl")));
  }
  // A box shape of the given size (kept as its sizes, no pieces).
  static ENT_HEADER* box_shape(D_POINT size) {
    BREP_STREAM entry{};
    // The sizes travel in the entry's extra blob. The entity itself holds only the index that
    // brep_stream_add returns and a transform, here the identity, so the box keeps its own
    // position.
    entry.kind = BREP_KIND_BOX;
    entry.pieces = 1;
    entry.extra = box_blob(size);
    std::int32_t index = -1;
    EXPECT_TRUE(brep_stream_add(&entry, &index));
    ENT_HEADER* e = obj_alloc(OT_BREP);
    auto* d = ent_data_as<BREP_DATA>(e);
    d->xform = model_test::identity();
    d->stream = index;
    return e;
  }
  static bool has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
};

TEST_F(VrmlTest, HeaderLightsAndAnObjectWithoutBodies) {
  lst_append_in_slot(0, &scene_state.scene_objects, line({0, 0, 0}, {1, 0, 0}));
  const std::vector<std::string> lines = export_lines();
  const std::vector<std::string> want = {
      "#VRML V1.0 ascii ",
      "DirectionalLight {", "direction 0.0000 0.0000 1.0000 }",
      "DirectionalLight {", "direction 0.0000 0.0000 -1.0000 }",
      "DirectionalLight {", "direction 0.0000 -1.0000 0.0000 }",
      "DirectionalLight {", "direction 0.0000 1.0000 0.0000 }",
      "DirectionalLight {", "direction 1.0000 0.0000 0.0000 }",
      "DirectionalLight {", "direction -1.0000 0.0000 0.0000 }",
      "Separator { Material {"};
  // 14 fixed lines, then the colour and the closing brace, make 16: the line object adds no
  // geometry. The length is asserted first because the ranges below rely on it.
  ASSERT_EQ(lines.size(), want.size() + 2);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(want.size())), want);
  EXPECT_EQ(lines[want.size()].rfind("diffuseColor ", 0), 0u);
  EXPECT_EQ(lines.back(), "}");
}

TEST_F(VrmlTest, ABoxIsACubeAboutItsCentre) {
  lst_append_in_slot(0, &scene_state.scene_objects, box_shape({10, 20, 30}));
  const std::vector<std::string> lines = export_lines();
  // A VRML Cube is centred on its own origin, while this box has a corner there, so the writer
  // moves it by half of each size: 10, 20, 30 give 5, 10, 15.
  EXPECT_TRUE(has(lines, "translation 5.0000 10.0000 15.0000 }"));
  EXPECT_TRUE(has(lines, "width 10.0000 height 20.0000 depth 30.0000 }"));
  EXPECT_FALSE(has(lines, "point ["));
}

TEST_F(VrmlTest, CylindersAndSpheresAreTheirPrimitives) {
  const double cylinder[3] = {10, 30, 16}, sphere[3] = {7, 12, 6};
  lst_append_in_slot(0, &scene_state.scene_objects, prim_create_body(2, cylinder, nullptr));
  lst_append_in_slot(0, &scene_state.scene_objects, prim_create_body(3, sphere, nullptr));
  const std::vector<std::string> lines = export_lines();
  // A VRML cylinder is centred and stands along y, the body stands on its base along z. A quarter
  // turn about x (1.5708) brings the axes together and half the height, 30 / 2 = 15, lifts the
  // centre.
  EXPECT_TRUE(has(lines, "translation 0.0000 0.0000 15.0000 rotation 1.0000 0.0000 0.0000 1.5708 "));
  EXPECT_TRUE(has(lines, "radius 10.0000 height 30.0000 }"));
  EXPECT_TRUE(has(lines, "radius 7.0000 }"));
  EXPECT_FALSE(has(lines, "point ["));
}

TEST_F(VrmlTest, TheSecondMeshIndicesFollowTheFirst) {
  CNTR* p[2] = {box_piece(1), box_piece(2, 3)};
  ENT_HEADER* b = body({p[0], p[1]});
  for (CNTR*& r : p) cntr_free(&r);
  lst_append_in_slot(0, &scene_state.scene_objects, b);
  const std::vector<std::string> lines = export_lines();
  const auto points = std::find(lines.begin(), lines.end(), "point [");
  const auto indices = std::find(lines.begin(), lines.end(), "coordIndex [");
  ASSERT_NE(points, lines.end());
  ASSERT_NE(indices, lines.end());
  EXPECT_EQ(*(points + 17), "]");  // sixteen points
  int low = 1000, high = -1, faces = 0;
  for (auto l = indices + 1; l != lines.end() && *l != "]"; ++l, ++faces) {
    // The substr below takes the last four characters, so a shorter line has to stop the test
    // first.
    ASSERT_GE(l->size(), 5u);
    EXPECT_EQ(l->substr(l->size() - 4), "-1 ,") << *l;
    const int first = std::atoi(l->c_str());
    // Two boxes of 12 triangles give 24 faces. The first box owns points 0 to 7, so from the
    // thirteenth face on no index may be below 8; numbering that restarted for each mesh would
    // show up here. Only the first index of a face is looked at.
    if (faces >= 12) low = std::min(low, first);
    high = std::max(high, first);
  }
  EXPECT_EQ(faces, 24);
  EXPECT_EQ(low >= 8, true);
  EXPECT_EQ(high, 15);
  EXPECT_EQ(lines.back(), "}");
  EXPECT_EQ(*(lines.end() - 2), "}");  // the face set
}

}  // namespace
