// Frame items shown as rubber bands: every item read, a Frame whose items
// cannot be read refused.
#include <gtest/gtest.h>

#include "geom/curves/seg2d.h"
#include "geom/model/curve_collect.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "macro/tests/macro_scene_env.h"
#include "ui/prompts/curve_pick.h"

namespace {

using FramePreviewTest = macro_test::MacroSceneTest;

// A Frame keeps its items as a byte stream, so both halves of the test write the stream directly,
// and it has to be initialised before anything is added.
TEST_F(FramePreviewTest, ItemsAreReadAndABrokenFrameRefused) {
  ENT_HEADER* f = obj_alloc(OT_FRAME);
  auto* d = ent_data_as<FRAME_DATA>(f);
  mat4_identity(&d->placement);
  bstream_init(&d->items);
  MAT4 a, b;
  mat4_identity(&a);
  mat4_identity(&b);
  // Only the first matrix is moved, 3 along z, so the two placements given for the element differ.
  const D_POINT up = {0, 0, 3};
  mat4_translate(&a, &up);
  CNT_PRIM arc;
  seg2d_set_arc(&arc, 1, 0, -1, 0, 0, 1);
  std::int32_t counter = 0;
  ASSERT_EQ(frame_add_swept_element(arc.kind, &arc, &d->items, &counter, &a, &b, 0), 1);
  EXPECT_EQ(frame_preview_items(f), 1);
  obj_destroy(f, nullptr);

  ENT_HEADER* g = obj_alloc(OT_FRAME);
  auto* e = ent_data_as<FRAME_DATA>(g);
  mat4_identity(&e->placement);
  bstream_init(&e->items);
  // The write itself succeeds, so the 0 below comes from reading these 12 bytes, which
  // frame_add_swept_element did not make.
  const std::int32_t bad[3] = {9999, 0, 0};
  ASSERT_TRUE(bstream_write(&e->items, sizeof bad, bad));
  EXPECT_EQ(frame_preview_items(g), 0);
  obj_destroy(g, nullptr);
}

}  // namespace
