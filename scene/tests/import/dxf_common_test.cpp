// DXF colours and names, skipping a polyline's vertices, and layers added
// with the drawing defaults.
#include "scene/import/dxf_common.h"

#include <gtest/gtest.h>

#include <cstring>

#include "geom/model/scene_state.h"
#include "geom/tests/model/model_fixture.h"
#include "scene/layers/layers.h"
#include "scene/params/colours.h"
#include "scene/tests/import/dxf_test_reader.h"

namespace {

// Checks the helpers the DXF converters share: colour numbers in both directions, name cleaning,
// adding layers and skipping to the end of a polyline. The colour conversions depend on the
// globals core_colours and ent_defaults, so the results change with the view backgrounds set here.
// The skip reads through whichever GroupReader is alive, which is why each of its cases has a
// scope of its own.
TEST(DxfColours, NumbersAndIndicesGoBothWays) {
  const CORE_COLOURS saved = core_colours;
  scene_state.ent_defaults.colour = 3;
  struct Case {
    std::int16_t dxf;
    int index;
  };
  // DXF 9 is index 7, the current view's background: the drawing colour instead.
  const Case in[] = {{1, 12}, {7, 15}, {18, 0}, {2, 14}, {250, 239}, {239, 239}, {238, 238}, {100, 100}, {9, 3}};
  for (const Case& c : in) EXPECT_EQ(dxf_colour_to_index(c.dxf), c.index) << c.dxf;
  const Case out[] = {{1, 12}, {7, 15}, {249, 0}, {7, 7}, {174, 1}, {100, 100}, {5, 9}};
  // Going back isn't exact: indices 15 and 7 both give DXF 7, and index 0 gives 249 although DXF
  // 18 also reads as index 0.
  for (const Case& c : out) EXPECT_EQ(index_to_dxf_colour(static_cast<std::int16_t>(c.index)), c.dxf) << c.index;
  core_colours.clr_curr_vp = 15;
  // DXF 7 means index 15, which is now a background, so the drawing colour 3 is given instead.
  EXPECT_EQ(dxf_colour_to_index(7), 3);
  core_colours.clr_curr_vp = saved.clr_curr_vp;
  core_colours.clr_others_vp = 100;
  EXPECT_EQ(dxf_colour_to_index(100), 3);
  core_colours = saved;
}

TEST(DxfNames, OnlyDigitsLettersAndThreeSignsAreKept) {
  char name[64];
  std::strcpy(name, "Layer 1/\xD1\xF2\xEE\xEB\xA8$_-.*");
  dxf_clean_name(name);
  // Space, slash, dot and star each become an underscore, while the bytes above 127 stay.
  EXPECT_STREQ(name, "Layer_1_\xD1\xF2\xEE\xEB\xA8$_-__");
  EXPECT_EQ(text_equal("abc", "abc"), 1);
  EXPECT_EQ(text_equal("abc", "abC"), 0);
  EXPECT_EQ(text_equal("ab", "abc"), 0);
}

class DxfLayers : public model_test::ModelTest {};

TEST_F(DxfLayers, ALayerIsAddedWithTheDrawingDefaultsOnce) {
  const ENT_DEFAULTS saved = scene_state.ent_defaults;
  scene_state.ent_defaults.colour = 5;
  scene_state.ent_defaults.line_type = 2;
  ASSERT_EQ(layer_table_reset(), 1);
  const int walls = layer_add_default("Walls");
  EXPECT_EQ(walls, 1);
  EXPECT_EQ(layer_add_default("WALLS"), walls);  // names compare without case
  const LAYER_RECORD* r = layer_at(&layer_table, walls);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->colour, 5);
  EXPECT_EQ(r->line_type, 2);
  layer_table_free();
  scene_state.ent_defaults = saved;
}

TEST(DxfSkip, VerticesArePassedUpToTheEntityAfterSeqend) {
  {
    // SEQENDX is accepted as the end too, and its layer group is passed over to reach the next
    // code 0.
    dxf_test::GroupReader r("0\nVERTEX\n10\n1\n20\n2\n0\nSEQENDX\n8\n0\n0\nLINE\n");
    EXPECT_EQ(dxf_skip_to_seqend(), 1);
    EXPECT_EQ(r.group()->code, 0);
    EXPECT_STREQ(r.group()->text, "LINE");
  }
  {
    dxf_test::GroupReader r("0\nVERTEX\n10\n1\n20\n2\n0\nVERTEX\n");
    EXPECT_EQ(dxf_skip_to_seqend(), 0);
  }
  // No reader: nothing to skip with.
  EXPECT_EQ(dxf_skip_to_seqend(), 0);
}

}  // namespace
