// A saved request brings back the point state and the anchors it was saved
// with, so a nested request cannot disturb the outer prompt's base point.
#include <gtest/gtest.h>

#include "input/anchors.h"
#include "input/point_state.h"
#include "macro/scanner.h"

namespace {

TEST(RequestSavedState, RestoreBringsBackPointStateAndAnchors) {
  D_POINT base{7, 8, 9};
  inp_point_state_reset();
  inp_point_state.last_point = {1, 2, 3};
  inp_point_state.base_point = &base;
  inp_point_state.base_given = 1;
  inp_point_state.depth = 2;
  inp_point_state.key_state = 0xbeef;
  anchors_state.view_anchors.slot[8] = {4, 5, 6};
  macro_state.inp_point_word = 3;
  INP_REQ saved;
  req_save(&saved);
  inp_point_state_reset();
  anchors_state.view_anchors = {};
  macro_state.inp_point_word = 0;
  req_restore(&saved);
  EXPECT_EQ(inp_point_state.last_point.y, 2);
  EXPECT_EQ(inp_point_state.base_point, &base);
  EXPECT_EQ(inp_point_state.base_given, 1);
  EXPECT_EQ(inp_point_state.depth, 2);
  EXPECT_EQ(inp_point_state.key_state, 0xbeef);
  EXPECT_EQ(anchors_state.view_anchors.slot[8].z, 6);
  EXPECT_EQ(macro_state.inp_point_word, 3);
  inp_point_state_reset();
  anchors_state.view_anchors = {};
  macro_state.inp_point_word = 0;
}

}  // namespace
