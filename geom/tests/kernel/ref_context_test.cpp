/*
 * Checks how points pass between an object's own frame, the model and the view. The conversions
 * take no object argument but read the global htab_current_object; while it is null they copy the
 * point and both steps are 0. The view conversions also go through the replaceable functions in
 * ref_view_seams.
 */
#include "geom/kernel/ref_context.h"

#include <gtest/gtest.h>

#include "core/containers/htab.h"
#include "geom/tests/geo_test.h"

namespace {

using geo_test::near;

class RefContextTest : public geo_test::GeoTest {
 protected:
  // Both globals outlive a test. A pointer left behind would refer to a destroyed local object.
  void TearDown() override {
    htab_current_object = nullptr;
    ref_view_seams = REF_VIEW_SEAMS{};
    GeoTest::TearDown();
  }
};

TEST_F(RefContextTest, OutsideACallbackNothingMoves) {
  ASSERT_EQ(htab_current_object, nullptr);
  const D_POINT p = {1, 2, 3};
  D_POINT out;
  elem_to_model(&p, &out);
  EXPECT_TRUE(near(out, p, 0));
  elem_from_model(&p, &out);
  EXPECT_TRUE(near(out, p, 0));
  elem_to_view(&p, &out);  // no view conversions either
  EXPECT_TRUE(near(out, p, 0));
  elem_from_view(&p, &out);
  EXPECT_TRUE(near(out, p, 0));
  EXPECT_EQ(elem_step_1(), 0);
  EXPECT_EQ(elem_step_2(), 0);
}

TEST_F(RefContextTest, TheCurrentObjectsFrameAndSteps) {
  HTAB_OBJECT object;
  htab_object_init(&object);
  const D_POINT p = {1, 2, 3};
  D_POINT out;
  htab_current_object = &object;
  elem_to_model(&p, &out);  // a new object's frame is the identity
  EXPECT_TRUE(near(out, p, 0));
  object.frame.to_model[3] = 10;     // x + 10
  object.frame.from_model[7] = -20;  // y - 20
  object.frame.step1 = 0.5;
  object.frame.step2 = 2;
  elem_to_model(&p, &out);
  EXPECT_TRUE(near(out, {11, 2, 3}, 0));
  elem_from_model(&p, &out);
  EXPECT_TRUE(near(out, {1, -18, 3}, 0));
  ref_view_seams.world_to_view = [](const D_POINT* q, D_POINT* o) { *o = {q->x * 2, q->y * 2, q->z * 2}; };
  elem_to_view(&p, &out);
  // The frame is applied before the view function: x = (1 + 10) · 2 = 22.
  EXPECT_TRUE(near(out, {22, 4, 6}, 0));
  EXPECT_EQ(elem_step_1(), 0.5);
  EXPECT_EQ(elem_step_2(), 2);
  htab_current_object = nullptr;
  htab_object_free(&object);
}

}  // namespace
