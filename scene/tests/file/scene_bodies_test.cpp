// Bodies through a whole save and load: every primitive kind comes back as
// that primitive with its parameters and volume, a spline-surface body with
// its surface definition, a panel's body member with its pool shape; a
// primitive whose parameters the builder refuses is damage; a shape's use
// count does not wrap.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/msg/txt.h"
#include "geom/model/o_mass_props.h"
#include "geom/model/o_panel.h"
#include "geom/solid/brep_stream.h"
#include "geom/surface/prim_make.h"
#include "geom/surface/surf_builder.h"
#include "geom/surface/surf_revolve.h"
#include "geom/surface/surf_state.h"
#include "scene/file/scene_info.h"
#include "scene/file/scene_read.h"
#include "scene/objops/objops.h"
#include "scene/tests/file/body_fixture.h"
#include "testing/temp_folder.h"

namespace scene_bodies_tests {

using body_test::BodyTest;
using body_test::Builder;
using body_test::Bytes;

class BodiesFileTest : public BodyTest {
 protected:
  void SetUp() override {
    BodyTest::SetUp();
    scene_file_seams_install();
    mat4_identity(&surf_state.construction_frame);
  }
  void TearDown() override {
    obj_destroy_list(&loaded_);
    scene_file_seams_remove();
    BodyTest::TearDown();
  }
  // Saves the scene and loads the file into loaded_; the file's bytes.
  std::string save_and_load(const char* name) {
    const std::string path = folder_.str() + name;
    std::int32_t count = 0;
    EXPECT_EQ(scene_save(path.c_str(), 0, &count, nullptr, nullptr, nullptr), 1);
    D_POINT box[2];
    SCENE_INFO* info = scene_info_new();
    EXPECT_EQ(scene_load_file(path.c_str(), &box[0], &box[1], info, nullptr, &loaded_, nullptr, 0), 1)
        << ::testing::PrintToString(lines());
    vfree_if_set(info);
    return ordel_test::file_bytes(path);
  }
  static double volume(ENT_HEADER* e) {
    int request[MP_COUNT] = {};
    request[MP_VOLUME] = 1;
    double out[MP_COUNT] = {};
    mass_props_object(e, 1.0, 1.0, request, out);
    return out[MP_VOLUME];
  }
  static Bytes blob_of(ENT_HEADER* body) {
    const std::uint8_t* b = prim_body_blob(body);
    return b ? Bytes(b, b + 2 + (b[0] | b[1] << 8)) : Bytes{};
  }
  static std::int16_t kind_of(ENT_HEADER* body) {
    const BREP_STREAM* s = brep_stream_at(ent_data_as<BREP_DATA>(body)->stream);
    return s ? s->kind : -1;
  }

  ordel_test::TempFolder folder_{"bodies_file"};
  ENT_LIST loaded_{};
};

// Each kind with parameters and face bytes of its own, placed somewhere.
TEST_F(BodiesFileTest, EveryPrimitiveKindComesBackAsThatPrimitiveWithItsParametersAndVolume) {
  struct Case {
    int kind;
    std::vector<double> dims;
  };
  const Case cases[] = {
      {1, {20, 30, 40}},           {2, {10, 25, 24}},          {3, {15, 12, 8}},
      {4, {10, 4, 30, 16}},        {5, {40, 8, 24, 12}},       {6, {12, 30, 6}},
      {7, {12, 5, 20, 5}},         {8, {10, 15, 20, 16, 10}},  {9, {25, -0.5, 0.75, 0.2, 24}},
  };
  std::vector<ENT_HEADER*> made;
  for (const Case& c : cases) {
    const std::uint8_t faces[6] = {static_cast<std::uint8_t>(c.kind), 2, 3, 4, 5, 6};
    ENT_HEADER* body = prim_create_body(c.kind, c.dims.data(), faces);
    ASSERT_NE(body, nullptr) << c.kind;
    const MAT4 at = model_test::shifted(100.0 * c.kind, 7, -3);
    ASSERT_TRUE(obj_transform_tree(body, &at));
    made.push_back(to_scene(body));
  }
  const std::string first = save_and_load("prims.j7");
  ASSERT_EQ(loaded_.count, static_cast<std::int32_t>(made.size()));
  ENT_HEADER* back = loaded_.first;
  for (ENT_HEADER* e : made) {
    SCOPED_TRACE(kind_of(e));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(kind_of(back), kind_of(e));
    EXPECT_EQ(blob_of(back), blob_of(e));
    EXPECT_EQ(std::memcmp(&ent_data_as<BREP_DATA>(back)->xform, &ent_data_as<BREP_DATA>(e)->xform, sizeof(MAT4)), 0);
    const double v = volume(e);
    EXPECT_GT(v, 0);
    EXPECT_NEAR(volume(back), v, 1e-9 * v);
    back = back->links[0].next;
  }
  // The loaded scene saves to the same bytes after the header.
  obj_destroy_list(&scene_state.scene_objects);
  while (ENT_HEADER* e = loaded_.first) {
    lst_remove_in_slot(0, &loaded_, e);
    lst_append_in_slot(0, &scene_state.scene_objects, e);
  }
  const std::string again = save_and_load("again.j7");
  ASSERT_EQ(again.size(), first.size());
  EXPECT_EQ(again.substr(284), first.substr(284));
}

// A file's parameters that the builder refuses fail the load with its message
// and leave nothing of it; a box of this program's earlier files, its sizes
// without face bytes, is read.
TEST_F(BodiesFileTest, APrimitiveShapeIsBuiltFromItsBlobOrRefused) {
  scene_file_state.scene_reader.code = 13638;
  struct Case {
    std::uint16_t kind;
    Bytes blob;
    bool ok;
  };
  Builder box, cylinder, no_count, short_blob, unknown;
  box.u16(24).f64(2).f64(3).f64(4);
  cylinder.u16(27).f64(5).f64(10).f64(12).u8(1).u8(2).u8(3);
  no_count.u16(27).f64(5).f64(10).f64(1).u8(0).u8(0).u8(0);  // 1 segment
  short_blob.u16(16).f64(5).f64(10);
  unknown.u16(8).f64(1);
  const Case cases[] = {
      {1, box.b, true}, {2, cylinder.b, true}, {2, no_count.b, false}, {2, short_blob.b, false}, {12, unknown.b, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Builder pool;
    pool.u32(1).u16(c.kind).raw(c.blob);
    const std::int32_t shapes = solid_state.brep_streams.count;
    lines().clear();
    const int ok = on(pool.b, [](BFS* s) { return scene_read_pool(s); });
    EXPECT_EQ(ok != 0, c.ok);
    if (!c.ok) {
      EXPECT_EQ(solid_state.brep_streams.count, shapes);
      ASSERT_FALSE(lines().empty());
      EXPECT_EQ(lines().back(), txt_load(5232));
      continue;
    }
    ASSERT_EQ(solid_state.brep_streams.count, shapes + 1);
    const BREP_STREAM* s = brep_stream_at(shapes);
    const auto* blob = static_cast<const std::uint8_t*>(s->extra);
    EXPECT_EQ(blob[0] | blob[1] << 8, c.kind == 1 ? 30 : 27);
    EXPECT_GT(s->pieces, 0);
    EXPECT_EQ(s->chunks.first != nullptr, c.kind == 2);
    brep_stream_release(shapes);
  }
}

// The surface builders' bodies keep their definition; it goes into the file
// as the shape's surface record and comes back equal.
TEST_F(BodiesFileTest, ASplineSurfaceBodyKeepsItsSurfaceDefinition) {
  ENT_HEADER* cone = surf_make_cone(10, 10, 4, 4, 20);
  ENT_HEADER* torus = surf_make_torus(30, 30, 5, 0);
  ASSERT_NE(cone, nullptr);
  ASSERT_NE(torus, nullptr);
  to_scene(cone);
  to_scene(torus);
  SURF_DEF made[2];
  ASSERT_TRUE(surf_body_definition(cone, &made[0]));
  ASSERT_TRUE(surf_body_definition(torus, &made[1]));
  EXPECT_EQ(made[0].nu, 7);
  EXPECT_EQ(made[0].nv, 7);
  EXPECT_EQ(made[1].flags & 0x300, 0x300);  // closed both ways
  save_and_load("surfaces.j7");
  ASSERT_EQ(loaded_.count, 2);
  ENT_HEADER* back[2] = {loaded_.first, loaded_.last};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    SURF_DEF d;
    ASSERT_TRUE(surf_body_definition(back[i], &d));
    EXPECT_EQ(surf_definition_record(&d), surf_definition_record(&made[i]));
    EXPECT_NEAR(volume(back[i]), volume(i ? torus : cone), 1e-9 * volume(i ? torus : cone));
    surf_definition_free(&d);
    surf_definition_free(&made[i]);
  }
  // A record cut short or whose counts disagree is none.
  ENT_HEADER* again = surf_make_ellipsoid(3, 4, 5);
  ASSERT_NE(again, nullptr);
  SURF_DEF e;
  ASSERT_TRUE(surf_body_definition(again, &e));
  std::vector<std::uint8_t> bytes = surf_definition_record(&e);
  SURF_DEF check;
  EXPECT_EQ(surf_definition_from_record(bytes.data(), bytes.size() - 1, &check), 0);
  bytes[6] = static_cast<std::uint8_t>(bytes[6] + 1);  // n no longer nu x nv
  EXPECT_EQ(surf_definition_from_record(bytes.data(), bytes.size(), &check), 0);
  surf_definition_free(&e);
  obj_destroy(again, nullptr);
}

// A panel whose body member is a body: the member's shape is written with
// the pool and its record refers to it.
TEST_F(BodiesFileTest, APanelsBodyMemberKeepsItsShape) {
  ENT_HEADER* panel = to_scene(panel_with_parts(false));
  auto* d = ent_data_as<PANEL_DATA>(panel);
  obj_destroy(d->body, nullptr);
  const double dims[3] = {5, 6, 7};
  d->body = prim_create_body(1, dims, nullptr);
  d->body->owner = panel;
  save_and_load("panel.j7");
  ASSERT_EQ(loaded_.count, 1);
  const auto* r = ent_data_as<PANEL_DATA>(loaded_.first);
  ASSERT_NE(r->body, nullptr);
  EXPECT_EQ(kind_of(r->body), BREP_KIND_BOX);
  EXPECT_EQ(blob_of(r->body), blob_of(d->body));
  EXPECT_EQ(r->face_count, 3);
  EXPECT_EQ(panel_item_text(panel_ref_get(r->panel + PANEL_REF_AT)), "outline");
}

// The scene frame stores the box of what is shown: a hidden object adds
// nothing (its box is empty), a circle its exact box.
TEST_F(BodiesFileTest, TheFileKeepsTheExactBoxOfTheShownObjects) {
  const CIRCLE_DATA c{1.5, {0, 0, 1}, {2, 2, 0}};
  ENT_HEADER* circle = to_scene(obj_alloc(OT_CIRCLE));
  *ent_data_as<CIRCLE_DATA>(circle) = c;
  to_scene(line({-50, -50, -50}, {50, 50, 50}))->flags |= ENT_HIDDEN;
  const std::string path = folder_.str() + "box.j7";
  std::int32_t count = 0;
  ASSERT_EQ(scene_save(path.c_str(), 0, &count, nullptr, nullptr, nullptr), 1);
  D_POINT box[2];
  SCENE_INFO* info = scene_info_new();
  ASSERT_EQ(scene_load_file(path.c_str(), &box[0], &box[1], info, nullptr, &loaded_, nullptr, 0), 1);
  vfree_if_set(info);
  EXPECT_TRUE(geo_test::near(box[0], {0.5, 0.5, 0}, 1e-12));
  EXPECT_TRUE(geo_test::near(box[1], {3.5, 3.5, 0}, 1e-12));
}

// Far more users than 16 bits count: the shape lives until the last is gone.
TEST_F(BodiesFileTest, AShapeCountsMoreUsersThanSixteenBitsHold) {
  const double dims[3] = {1, 1, 1};
  ENT_HEADER* body = prim_create_body(1, dims, nullptr);
  ASSERT_NE(body, nullptr);
  const std::int32_t index = ent_data_as<BREP_DATA>(body)->stream;
  std::vector<ENT_HEADER*> copies;
  for (int i = 0; i < 40000; ++i) {
    ENT_HEADER* copy = nullptr;
    ASSERT_TRUE(obj_copy_tree(body, &copy, 0, nullptr));
    copies.push_back(copy);
  }
  EXPECT_EQ(brep_stream_at(index)->refs, 40001);
  obj_destroy(body, nullptr);
  for (ENT_HEADER* c : copies) {
    ASSERT_NE(brep_stream_at(index), nullptr);
    obj_destroy(c, nullptr);
  }
  EXPECT_EQ(brep_stream_at(index), nullptr);
  // At the count's end a further user is refused with a message.
  body = prim_create_body(1, dims, nullptr);
  BREP_STREAM* s = brep_stream_at(ent_data_as<BREP_DATA>(body)->stream);
  s->refs = INT32_MAX;
  lines().clear();
  EXPECT_EQ(brep_stream_add_ref(ent_data_as<BREP_DATA>(body)->stream), 0);
  EXPECT_EQ(s->refs, INT32_MAX);
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_EQ(lines()[0], txt_load(BREP_TXT_TOO_MANY_USERS));
  s->refs = 1;
  obj_destroy(body, nullptr);
}

}  // namespace scene_bodies_tests
