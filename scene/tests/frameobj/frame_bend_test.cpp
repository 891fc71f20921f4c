// The bend of Frame objects and the bend's conversion of elements through
// the conversion walk's slots.
#include "scene/frameobj/frame_bend.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "geom/kernel/elem_data.h"
#include "geom/model/conv_walk.h"
#include "geom/surface/bend/bend_map.h"
#include "geom/tests/model/model_fixture.h"
#include "scene/frameobj/frame_items.h"

namespace {

using model_test::identity;

class FrameBendTest : public model_test::ModelTest {
 protected:
  // Puts the conversion slots back to empty, since bend_conversions_install fills these globals
  // and other tests would otherwise see them.
  void TearDown() override {
    conv_seams = CONV_SEAMS{};
    ModelTest::TearDown();
  }
  // n Line items from x0 to x1 along z = 10.
  static ENT_HEADER* frame_of_lines(int n, const MAT4& placement, double x0 = -100, double x1 = -90) {
    // The caller owns the frame returned and has to destroy it.
    ENT_HEADER* e = obj_alloc(OT_FRAME);
    auto* d = ent_data_as<FRAME_DATA>(e);
    d->placement = placement;
    e->colour = 9;
    std::int32_t count = 0;
    for (int i = 0; i < n; ++i) {
      const LINE_DATA l{{x0, i % 50 * 1.0, 10}, {x1, i % 50 * 1.0, 10}};
      // A record has a fixed payload size, larger than or equal to a line's data; the rest stays
      // zero.
      std::uint8_t payload[BSTREAM_RECORD_PAYLOAD] = {};
      std::memcpy(payload, &l, sizeof l);
      EXPECT_TRUE(bstream_put_record(&d->items, &count, omod_table.codes[OT_LINE], payload, 9, 2, 1.5f, 3));
    }
    return e;
  }
};

TEST_F(FrameBendTest, SeventyThousandItemsMakeThreeFrames) {
  BEND_RECORD r;
  r.angle = GEO_HALF_PI;
  r.radius = 10;
  mat4_identity(&r.to_world);
  const MAT4 frame = identity();
  // Each line crosses the 13 boundaries: 14 items, 70,000 in all.
  ENT_HEADER* source = frame_of_lines(5000, identity(), -5, 10 * GEO_HALF_PI + 5);
  // Frames that have been filled go into this list, while the last one is returned separately.
  // That is why the counts below are gathered in two steps.
  ENT_LIST full{};
  ENT_HEADER* rest = bend_frame_object(source, &r, &frame, &full);
  ASSERT_NE(rest, nullptr);
  std::vector<std::int32_t> counts;
  for (ENT_HEADER* f = full.first; f; f = f->links[0].next) counts.push_back(frame_item_count(ent_data_as<FRAME_DATA>(f)));
  counts.push_back(frame_item_count(ent_data_as<FRAME_DATA>(rest)));
  // The 70,000 items are split at 32,000 for each frame, which leaves 6,000 for the last.
  EXPECT_EQ(counts, (std::vector<std::int32_t>{32000, 32000, 6000}));
  // Items keep their own header fields.
  stream_begin_items(ent_data_as<FRAME_DATA>(rest));
  FRAME_ITEM item;
  ASSERT_EQ(stream_read_item(&item), 1);
  EXPECT_EQ(item.type, OT_LINE);
  EXPECT_EQ(item.colour, 9);
  EXPECT_EQ(item.line_type, 2);
  EXPECT_EQ(item.attribute, 3);
  EXPECT_EQ(rest->colour, 9);
  // The source is still the caller's after the bend, so it is destroyed along with the list and
  // the returned frame.
  obj_destroy_list(&full);
  obj_destroy(rest, nullptr);
  obj_destroy(source, nullptr);
}

TEST_F(FrameBendTest, TheConversionBendsRoundTheCircleThroughThreePoints) {
  // Has to come first, as the calls below go through the slots it fills.
  bend_conversions_install();
  // The circle about the origin of radius 10 in the xy plane, from (0, -10)
  // towards (10, 0): a quarter turn, then 5 straight on.
  const D_POINT pts[4] = {{0, -10, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 0}};
  CONV_RESULT result{};
  ASSERT_EQ(conv_seams.transform_record(pts, 10, GEO_HALF_PI, result.record), 1);
  // The length of the bent part, about 15.7. The line starts 3 before it and ends 5 beyond it, so
  // its end comes out at (10, 5, 0), straight on from the quarter turn.
  const double L = 10 * GEO_HALF_PI;
  ENT_HEADER* l = line({-3, -10, 0}, {L + 5, -10, 0});
  ENT_HEADER* f = frame_of_lines(3, identity());
  ENT_LIST made{};
  for (ENT_HEADER* e : {l, f}) ASSERT_EQ(conv_seams.convert_element(result.record, e, nullptr, &made), 1);
  ASSERT_EQ(made.count, 2);
  ENT_HEADER* bent = made.first;
  ASSERT_EQ(bent->type, OT_PATH);
  const LINE_DATA* first = ent_data_as<LINE_DATA>(ent_data_as<PATH_DATA>(bent)->members.first);
  const LINE_DATA* last = ent_data_as<LINE_DATA>(ent_data_as<PATH_DATA>(bent)->members.last);
  // This end lies before the bend begins and must not move.
  const D_POINT start{-3, -10, 0};
  EXPECT_NEAR(vec3_distance(&first->start, &start), 0, 1e-9);
  const D_POINT end{10, 5, 0};
  EXPECT_NEAR(vec3_distance(&last->end, &end), 0, 1e-9);
  ASSERT_EQ(made.last->type, OT_FRAME);
  // The items run from x = -100 to -90, well ahead of the bend at x = 0, so none is cut and three
  // stay three.
  EXPECT_EQ(frame_item_count(ent_data_as<FRAME_DATA>(made.last)), 3);
  obj_destroy_list(&made);
  obj_destroy(l, nullptr);
  obj_destroy(f, nullptr);
}

}  // namespace
