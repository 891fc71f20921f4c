// A built method table, the pools, the work memory and an empty scene state
// for the object model's tests, all freed after each test; and builders of
// small scenes.
#pragma once

#include <cstring>
#include <string>

#include "core/alloc/alloc.h"
#include "core/containers/bstream.h"
#include "core/text/textutil.h"
#include "geom/model/geo_work.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_ext.h"
#include "geom/model/o_model.h"
#include "geom/model/o_panel.h"
#include "geom/model/o_record.h"
#include "geom/model/o_seams.h"
#include "geom/model/o_walk.h"
#include "geom/model/scene_state.h"
#include "geom/solid/brep_stream.h"
#include "geom/solid/cntr.h"
#include "geom/tests/geo_test.h"

namespace model_test {

inline MAT4 identity() {
  MAT4 m;
  mat4_identity(&m);
  return m;
}

inline MAT4 shifted(double x, double y, double z) {
  MAT4 m = identity();
  const D_POINT v{x, y, z};
  mat4_translate(&m, &v);
  return m;
}

class ModelTest : public geo_test::GeoMessagesTest {
 protected:
  void SetUp() override {
    GeoMessagesTest::SetUp();
    text_init_tables();
    model_seams = MODEL_SEAMS{};
    ASSERT_TRUE(ext_pools_init());
    ASSERT_TRUE(geo_work_init());
    ASSERT_TRUE(omod_build_tables());
    barr_init(&scene_state.block_table, sizeof(BLOCK_DEF));
    attr_sets_init();
    scene_state.ent_defaults = ENT_DEFAULTS{};
    scene_state.ent_defaults.colour = 7;
    scene_state.ent_defaults.line_scale = 1.0;
    live_before_ = scene_state.obj_live_count;
  }
  void TearDown() override {
    lst_init(&scene_state.scene_selection);
    obj_destroy_list(&scene_state.scene_objects);
    for (std::int32_t i = 0; i < scene_state.block_table.count; ++i) obj_destroy_list(&block_at(i)->members);
    barr_free(&scene_state.block_table);
    EXPECT_EQ(scene_state.obj_live_count, live_before_) << "objects left alive";
    EXPECT_EQ(panel_values_live(), 0) << "panel value items left behind";
    panel_values_free();
    panel_obj_seams = PANEL_OBJ_SEAMS{};
    brep_stream_free_all();
    attr_sets_free();
    omod_free_tables();
    geo_work_free();
    ext_pools_free();
    cntr_free_global_index();
    EXPECT_EQ(solid_state.cntr_work, nullptr);
    model_seams = MODEL_SEAMS{};
    GeoMessagesTest::TearDown();
  }

  static ENT_HEADER* line(D_POINT a, D_POINT b, std::uint8_t colour = 7) {
    ENT_HEADER* e = obj_alloc(OT_LINE);
    *ent_data_as<LINE_DATA>(e) = LINE_DATA{a, b};
    e->colour = colour;
    return e;
  }
  // A composite (Group, Path or Panel) with an identity placement.
  static ENT_HEADER* composite(int type, std::uint8_t colour = 7) {
    ENT_HEADER* e = obj_alloc(type);
    ent_data_as<COMPOSITE_DATA>(e)->placement = identity();
    e->colour = colour;
    return e;
  }
  static ENT_HEADER* add(ENT_HEADER* owner, ENT_HEADER* member) {
    lst_append_in_slot(0, &ent_data_as<COMPOSITE_DATA>(owner)->members, member);
    member->owner = owner;
    return member;
  }
  static std::int32_t block() {
    BLOCK_DEF b{};
    barr_append(&scene_state.block_table, &b);
    return scene_state.block_table.count - 1;
  }
  static ENT_HEADER* insert(std::int32_t block_index, const MAT4& m, std::uint8_t colour = 7) {
    ENT_HEADER* e = obj_alloc(OT_INSERT);
    auto* d = ent_data_as<INSERT_DATA>(e);
    d->placement = m;
    d->block = block_index;
    e->colour = colour;
    ++block_at(block_index)->uses;
    return e;
  }
  // A body of the given pieces, written in stream form mode 0.
  static ENT_HEADER* body(std::initializer_list<CNTR*> pieces, const MAT4& m = identity()) {
    BSTREAM s{};
    for (CNTR* p : pieces) EXPECT_TRUE(cntr_stream_put(&s, p, 0));
    BREP_STREAM entry{};
    entry.pieces = static_cast<std::int16_t>(pieces.size());
    entry.chunks = s.chunks;
    std::int32_t index = -1;
    EXPECT_TRUE(brep_stream_add(&entry, &index));
    ENT_HEADER* e = obj_alloc(OT_BREP);
    auto* d = ent_data_as<BREP_DATA>(e);
    d->xform = m;
    d->stream = index;
    return e;
  }
  // A box shape's parameter blob: its sizes and six face bytes (zeros when none).
  static void* box_blob(D_POINT size, const std::uint8_t* faces = nullptr) {
    auto* b = static_cast<std::uint8_t*>(VMalloc(BREP_BOX_BLOB_SIZE));
    b[0] = BREP_BOX_BLOB_SIZE - 2;
    const double v[3] = {size.x, size.y, size.z};
    std::memcpy(b + 2, v, sizeof v);
    if (faces) std::memcpy(b + 26, faces, 6);
    return b;
  }
  // A unit-sized box piece numbered id, moved by dx along x, with planes.
  static CNTR* box_piece(std::int16_t id, double dx = 0, D_POINT size = {1, 1, 1}) {
    CNTR* r = cntr_new(CNTR_TYPE_FULL, 8, 12, 6, 6, 1);
    EXPECT_TRUE(cntr_make_box_in(r, &size, nullptr));
    for (int i = 1; i <= r->nv; ++i) r->verts[i].x += dx;
    r->type = CNTR_TYPE_FULL;
    r->id = id;
    EXPECT_TRUE(cntr_check(r));
    return r;
  }

  // An item of the panel value store holding the text (without its NUL).
  static std::uint32_t panel_item(const char* text) {
    return static_cast<std::uint32_t>(
        vstore_add(panel_values(), static_cast<std::int32_t>(std::strlen(text)), text));
  }
  static std::string panel_item_text(std::uint32_t reference) {
    std::int32_t length = 0;
    if (!vstore_length(panel_values(), static_cast<std::int32_t>(reference), &length)) return "<none>";
    std::string text(static_cast<std::size_t>(length), '\0');
    vstore_read(panel_values(), static_cast<std::int32_t>(reference), text.data());
    return text;
  }
  // A Panel with every part: its own bytes 1..8 and 0x21..0x24, its shape an
  // item "outline", a body member (a line), three faces (an item "face one",
  // table record 7 when `tables`, else none; none), two edges (body
  // record 5 when `tables`, else 0; and 0), and one member line.
  static ENT_HEADER* panel_with_parts(bool tables) {
    ENT_HEADER* e = composite(OT_PANEL);
    auto* d = ent_data_as<PANEL_DATA>(e);
    for (int i = 0; i < 8; ++i) d->panel[i] = static_cast<std::uint8_t>(i + 1);
    for (int i = 8; i < 12; ++i) d->panel[i] = static_cast<std::uint8_t>(0x21 + i - 8);
    panel_ref_set(d->panel + PANEL_REF_AT, panel_item("outline"));
    d->body = line({0, 0, 0}, {5, 0, 0});
    d->body->owner = e;
    panel_alloc_records(d, 3, 2);
    d->face_count = 3;
    d->edge_count = 2;
    for (int f = 0; f < 3; ++f)
      for (int i = 0; i < 112; ++i) d->faces[f].bytes[i] = static_cast<std::uint8_t>(i * 3 + f);
    panel_ref_set(d->faces[0].bytes + PANEL_FACE_REF_AT, panel_item("face one"));
    panel_ref_set(d->faces[1].bytes + PANEL_FACE_REF_AT, tables ? (PANEL_REF_TABLE | 7) : 0);
    panel_ref_set(d->faces[2].bytes + PANEL_FACE_REF_AT, 0);
    for (int k = 0; k < 2; ++k) {
      for (int i = 0; i < 20; ++i) d->edges[k].bytes[i] = static_cast<std::uint8_t>(0x40 + i + k);
      panel_ref_set(d->edges[k].bytes + PANEL_EDGE_BODY_AT, tables && k == 0 ? 5 : 0);
      d->edges[k].position = k + 1;
    }
    add(e, line({0, 0, 0}, {0, 0, 1}));
    return e;
  }

 private:
  std::int32_t live_before_ = 0;
};

}  // namespace model_test
