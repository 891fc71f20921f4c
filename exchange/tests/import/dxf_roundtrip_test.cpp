// A drawing written by the program's own 3D DXF export (text and binary)
// read back by the DXF import: its layer under the name written, with its
// colour, and the same lines, circles and arcs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "exchange/export3d/export_walk.h"
#include "exchange/import/dxf_import.h"
#include "exchange/import/import_install.h"
#include "exchange/tests/export3d/export_fixture.h"
#include "geom/kernel/elem_data.h"
#include "geom/model/o_slots.h"
#include "geom/model/o_types.h"
#include "scene/import/dxf_common.h"
#include "scene/import/iges_entities.h"
#include "scene/drafting/draft_seams.h"
#include "scene/layers/layers.h"
#include "scene/tests/drafting/draft_fixture.h"

namespace {

using export_test::ExportTest;

// Writes a small scene with the DXF export, clears it, imports the file and compares what comes
// back with what was put in. The reader reaches other code through import_reader_seams, so SetUp
// saves these, installs the real readers and TearDown puts the saved ones back. Scene objects and
// the layer table are global: they have to be emptied between writing and reading, or a match
// could come from the leftovers instead of the file.
class DxfRoundTripTest : public ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    ASSERT_EQ(layer_table_reset(), 1);
    seams_ = import_reader_seams;
    import_readers_install();
  }
  void TearDown() override {
    import_reader_seams = seams_;
    layer_table_free();
    ExportTest::TearDown();
  }
  // Makes a full circle when the sweep is 0 and an arc when it is positive. The sweep is in
  // radians, counted from the +x direction about +z, so a sweep of 1.5 ends at the centre plus
  // radius times (cos 1.5, sin 1.5).
  static ENT_HEADER* circle(D_POINT centre, double radius, double sweep, std::uint8_t colour) {
    ENT_HEADER* e = obj_alloc(sweep > 0 ? OT_ARC : OT_CIRCLE);
    ARC_DATA a{};
    a.radius = radius;
    a.normal = {0, 0, 1};
    a.centre = centre;
    a.start = {centre.x + radius, centre.y, centre.z};
    a.start_angle = 0;
    a.sweep = sweep;
    a.end = {centre.x + radius * std::cos(sweep), centre.y + radius * std::sin(sweep), centre.z};
    // One ARC_DATA is filled for both types and a circle takes only its first sizeof(CIRCLE_DATA)
    // bytes. This relies on CIRCLE_DATA having the same layout as the beginning of ARC_DATA; a
    // change to either struct must keep that.
    std::memcpy(ent_data(e), &a, static_cast<std::size_t>(sweep > 0 ? sizeof(ARC_DATA) : sizeof(CIRCLE_DATA)));
    e->colour = colour;
    return e;
  }
  IMPORT_READER_SEAMS seams_{};
};

TEST_F(DxfRoundTripTest, TheProgramsExportReadsBack) {
  for (int binary : {0, 1}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    const int walls = layer_add("WALLS", 12, 0, 1, 0);
    ASSERT_GE(walls, 0);
    // The line gets colour 5 although its layer has 12, so the read can tell an object's own
    // colour from one inherited from the layer.
    ENT_HEADER* l = line({1, 2, 3}, {11, 2, 3}, 5);
    l->layer = static_cast<std::uint8_t>(walls);
    lst_append_in_slot(0, &scene_state.scene_objects, l);
    lst_append_in_slot(0, &scene_state.scene_objects, circle({0, 0, 0}, 4, 0, 3));
    lst_append_in_slot(0, &scene_state.scene_objects, circle({5, 5, 0}, 2, 1.5, 3));
    exp3d_option_set(EXP_DXF_RELEASE, 12);
    exp3d_option_set(EXP_DXF_BINARY, binary);
    ASSERT_EQ(slot_export_3d(EXP3D_DXF, path("r.dxf").c_str(), nullptr), 1);
    // With the objects and the layer gone, the WALLS found after the import can only come from the
    // file.
    obj_destroy_list(&scene_state.scene_objects);
    layer_table_free();
    ASSERT_EQ(layer_table_reset(), 1);

    ENT_LIST list;
    lst_init(&list);
    BFS s{};
    ASSERT_EQ(bfs_open(&s, path("r.dxf").c_str(), 1), 1);
    EXPECT_EQ(dxf_import(&s, &list), 3);
    bfs_close(&s);
    const int read_walls = layer_find("WALLS");
    ASSERT_GE(read_walls, 0);
    EXPECT_EQ(layer_at(&layer_table, read_walls)->colour, 12);
    ASSERT_EQ(list.count, 3);
    const ENT_HEADER* e = list.first;
    ASSERT_EQ(e->type, OT_LINE);
    EXPECT_EQ(e->layer, read_walls);
    EXPECT_EQ(e->colour, 5);
    const LINE_DATA* ld = ent_data_as<LINE_DATA>(e);
    EXPECT_NEAR(ld->start.x, 1, 1e-6);
    EXPECT_NEAR(ld->end.x, 11, 1e-6);
    EXPECT_NEAR(ld->end.z, 3, 1e-6);
    // The objects are expected in the order they were appended: line, circle, arc.
    e = e->links[0].next;
    ASSERT_EQ(e->type, OT_CIRCLE);
    EXPECT_NEAR(ent_data_as<CIRCLE_DATA>(e)->radius, 4, 1e-6);
    e = e->links[0].next;
    ASSERT_EQ(e->type, OT_ARC);
    EXPECT_NEAR(ent_data_as<ARC_DATA>(e)->sweep, 1.5, 1e-6);
    EXPECT_NEAR(ent_data_as<ARC_DATA>(e)->centre.y, 5, 1e-6);
    // The second round adds WALLS again and counts from an empty list, so both are cleared here.
    obj_destroy_list(&list);
    layer_table_free();
    ASSERT_EQ(layer_table_reset(), 1);
  }
}

// Dimensions of the program's export come back as dimension objects of their
// kind measuring the same, their blocks stored as block definitions.
TEST_F(DxfRoundTripTest, DimensionsReadBackAsDimensions) {
  const std::vector<std::uint8_t> font = draft_test::test_font();
  draft_test::draft_setup(font);
  const DRAFT_SEAMS saved = draft_seams;
  draft_seams = DRAFT_SEAMS{};
  // a and b are 40 apart along x. From c to r is (12, 16), whose length is 20. These are the
  // values expected after the import.
  const D_POINT a{0, 0, 0}, b{40, 0, 0}, t{20, 10, 0}, c{100, 0, 0}, r{112, 16, 0};
  // The fourth argument selects the kind: 0 gives the linear dimension and 2 the radial one, for
  // which c is the centre and r the point on the curve.
  ENT_HEADER* linear = dim_create(&a, &b, &t, 0, nullptr, nullptr, 0, 1.0);
  ENT_HEADER* radius = dim_create(&c, &r, &r, 2, nullptr, nullptr, 0, 1.0);
  ASSERT_NE(linear, nullptr);
  ASSERT_NE(radius, nullptr);
  lst_append_in_slot(0, &scene_state.scene_objects, linear);
  lst_append_in_slot(0, &scene_state.scene_objects, radius);
  exp3d_option_set(EXP_DXF_RELEASE, 12);
  exp3d_option_set(EXP_DXF_BINARY, 0);
  ASSERT_EQ(slot_export_3d(EXP3D_DXF, path("d.dxf").c_str(), nullptr), 1);
  obj_destroy_list(&scene_state.scene_objects);

  const std::int32_t blocks_before = scene_state.block_table.count;
  ENT_LIST list;
  lst_init(&list);
  BFS s{};
  ASSERT_EQ(bfs_open(&s, path("d.dxf").c_str(), 1), 1);
  EXPECT_EQ(dxf_import(&s, &list), 2);
  bfs_close(&s);
  // One stored block for each of the two dimensions, while the list receives only the dimension
  // objects and not the lines of those blocks.
  EXPECT_EQ(scene_state.block_table.count, blocks_before + 2);
  ASSERT_EQ(list.count, 2);
  const struct {
    int kind;
    double value;
  } want[] = {{DIM_KIND_LINEAR, 40}, {DIM_KIND_RADIAL, 20}};
  const ENT_HEADER* e = list.first;
  for (const auto& w : want) {
    ASSERT_EQ(e->type, OT_DIM);
    const DIM_REC* d = ent_data_as<DIM_REC>(e);
    EXPECT_EQ(d->kind, w.kind);
    EXPECT_NEAR(dim_measured_value(d), w.value, 1e-6);
    e = e->links[0].next;
  }
  obj_destroy_list(&list);
  // The seams are global, so the ones saved at the start are put back before the drafting data is
  // freed.
  draft_seams = saved;
  draft_info_free();
}

}  // namespace
