// The values a body's faces carry, gathered over its pieces.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "geom/tests/model/model_fixture.h"
#include "input/elem_value.h"

namespace {

using ElemBodyValues = model_test::ModelTest;

TEST_F(ElemBodyValues, EveryPiecesFacesGiveTheirValues) {
  CNTR* a = box_piece(1);
  CNTR* b = box_piece(2, 5);
  // Faces are numbered from 1. The first piece carries 14 on one face and 3 on the others, the
  // second carries 200 throughout, so the result must combine both pieces.
  for (int f = 1; f <= a->nf; ++f) a->faces[f].material = std::uint8_t(f == 1 ? 14 : 3);
  for (int f = 1; f <= b->nf; ++f) b->faces[f].material = 200;
  ENT_HEADER* e = body({a, b});
  cntr_free(&a);
  cntr_free(&b);
  // One flag for each possible byte value, indexed by the value itself. Reading it upwards gives
  // the distinct values in ascending order.
  std::uint8_t carried[256] = {};
  ASSERT_EQ(elem_body_values(e, carried), 1);
  std::vector<int> values;
  for (int v = 0; v < 256; ++v)
    if (carried[v]) values.push_back(v);
  EXPECT_EQ(values, (std::vector<int>{3, 14, 200}));
  ENT_HEADER* not_a_body = line({0, 0, 0}, {1, 0, 0});
  // An object that is not a body is answered with 0.
  EXPECT_EQ(elem_body_values(not_a_body, carried), 0);
  obj_destroy(e, nullptr);
  obj_destroy(not_a_body, nullptr);
}

}  // namespace
