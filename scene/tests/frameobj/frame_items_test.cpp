// Frame objects: reading their items, the line writer and its flush into
// new Frames, and the explode into objects.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "geom/model/o_record.h"
#include "geom/tests/model/model_fixture.h"
#include "scene/frameobj/frame_items.h"

namespace {

using model_test::identity;
using model_test::shifted;

// Builds Frames whose items are coded records in a byte stream and runs them through reading,
// writing and exploding. Reading needs stream_begin_items first; stream_read_item then hands out
// one item a call and gives 0 at the end or at a damaged item. Writing goes the other way:
// frame_append_line gathers lines in a loose stream with a count, and frame_flush turns both into
// a Frame in the scene selection.
class FrameItemsTest : public model_test::ModelTest {
 protected:
  // A Frame placed by m on layer 4 holding the items given (code, data).
  static ENT_HEADER* frame(const MAT4& m, const std::vector<std::pair<std::int32_t, LINE_DATA>>& items) {
    ENT_HEADER* e = obj_alloc(OT_FRAME);
    auto* d = ent_data_as<FRAME_DATA>(e);
    d->placement = m;
    e->layer = 4;
    std::int32_t n = 0;
    for (const auto& [code, line] : items) {
      // Zeroed to the full record size, so the bytes after the line's data are defined.
      std::uint8_t payload[BSTREAM_RECORD_PAYLOAD] = {};
      std::memcpy(payload, &line, sizeof line);
      // The values 9, 2, 1.5 and 3 come back from the reader as colour, line type, width and
      // attribute.
      EXPECT_TRUE(bstream_put_record(&d->items, &n, code, payload, 9, 2, 1.5f, 3));
    }
    lst_append_in_slot(0, &scene_state.scene_objects, e);
    return e;
  }
  // Messages shown, in the message window or as boxes.
  std::size_t reported() const { return lines().size() + boxes_.count(); }
  // A line of colour 6 that lends its attributes to appended items; the last test also uses it as
  // an object that is no Frame.
  static ENT_HEADER* source() {
    ENT_HEADER* s = line({0, 0, 0}, {1, 0, 0}, 6);
    lst_append_in_slot(0, &scene_state.scene_objects, s);
    return s;
  }
};

TEST_F(FrameItemsTest, AnEmptyFrameReadsNothingAndExplodesToNothing) {
  ENT_HEADER* f = frame(identity(), {});
  stream_begin_items(ent_data_as<FRAME_DATA>(f));
  FRAME_ITEM item;
  EXPECT_EQ(stream_read_item(&item), 0);
  ENT_LIST out{};
  // An empty Frame explodes successfully into an empty list, while an object of another type gives
  // 0.
  EXPECT_EQ(frame_explode(f, &out), 1);
  EXPECT_EQ(out.count, 0);
  EXPECT_EQ(reported(), 0u);
}

TEST_F(FrameItemsTest, AnItemOfANonElementaryTypeEndsTheReading) {
  // A good line follows the group, so a count of 1 after the explode shows that nothing behind the
  // bad item is taken.
  ENT_HEADER* f = frame(identity(), {{omod_table.codes[OT_LINE], {{0, 0, 0}, {1, 0, 0}}},
                                     {omod_table.codes[OT_GROUP], {}},
                                     {omod_table.codes[OT_LINE], {{0, 0, 0}, {2, 0, 0}}}});
  stream_begin_items(ent_data_as<FRAME_DATA>(f));
  FRAME_ITEM item;
  ASSERT_EQ(stream_read_item(&item), 1);
  EXPECT_EQ(item.type, OT_LINE);
  EXPECT_EQ(item.colour, 9);
  EXPECT_EQ(item.line_type, 2);
  EXPECT_EQ(item.width, 1.5f);
  EXPECT_EQ(item.attribute, 3);
  EXPECT_EQ(stream_read_item(&item), 0);
  EXPECT_EQ(reported(), 1u);  // read failure 10
  // Reading again doesn't step over the bad item.
  EXPECT_EQ(stream_read_item(&item), 0);
  // Explode keeps what was made before the damaged item.
  ENT_LIST out{};
  EXPECT_EQ(frame_explode(f, &out), 1);
  EXPECT_EQ(out.count, 1);
  obj_destroy_list(&out);
}

TEST_F(FrameItemsTest, AnItemRunningPastTheStreamEndsTheReading) {
  ENT_HEADER* f = frame(identity(), {{omod_table.codes[OT_LINE], {{0, 0, 0}, {1, 0, 0}}}});
  auto* d = ent_data_as<FRAME_DATA>(f);
  // Just the total is lowered and the bytes stay in their chunks, so the reader has to measure
  // items against the total.
  d->items.total -= 8;  // the line's data cut short
  stream_begin_items(d);
  FRAME_ITEM item;
  EXPECT_EQ(stream_read_item(&item), 0);
  EXPECT_EQ(reported(), 1u);
}

TEST_F(FrameItemsTest, FlushingMakesOneFrameOf32000ItemsAtMost) {
  ENT_HEADER* s = source();
  BSTREAM stream{};
  std::int16_t count = 0;
  // A count of 0 succeeds without making a Frame.
  EXPECT_EQ(frame_flush(&stream, &count, 1, 0), 1);
  EXPECT_EQ(scene_state.scene_selection.count, 0);
  const D_POINT a{0, 0, 0}, b{1, 1, 0};
  for (int i = 0; i < FRAME_ITEM_LIMIT; ++i) ASSERT_EQ(frame_append_line(&stream, &a, &b, s, &count), 1);
  EXPECT_EQ(count, FRAME_ITEM_LIMIT);
  // The refused line isn't stored: the Frame flushed next holds exactly FRAME_ITEM_LIMIT items.
  EXPECT_EQ(frame_append_line(&stream, &a, &b, s, &count), 0);  // full: the producer flushes
  ASSERT_EQ(frame_flush(&stream, &count, 3, 2), 1);
  // Count and stream both come back empty, so the same pair can be filled again below.
  EXPECT_EQ(count, 0);
  EXPECT_EQ(stream.chunks.first, nullptr);
  ASSERT_EQ(scene_state.scene_selection.count, 1);
  ENT_HEADER* first = scene_state.scene_selection.first;
  EXPECT_EQ(first->type, OT_FRAME);
  EXPECT_EQ(first->colour, 3);
  EXPECT_EQ(frame_item_count(ent_data_as<FRAME_DATA>(first)), FRAME_ITEM_LIMIT);
  EXPECT_NEAR(ent_data_as<FRAME_DATA>(first)->box[1].x, 1, 1e-9);
  ASSERT_EQ(frame_append_line(&stream, &a, &b, s, &count), 1);
  ASSERT_EQ(frame_flush(&stream, &count, 3, 2), 1);
  ASSERT_EQ(scene_state.scene_selection.count, 2);
  EXPECT_EQ(frame_item_count(ent_data_as<FRAME_DATA>(scene_state.scene_selection.last)), 1);
  FRAME_ITEM item;
  stream_begin_items(ent_data_as<FRAME_DATA>(first));
  ASSERT_EQ(stream_read_item(&item), 1);
  EXPECT_EQ(item.colour, 6);  // the source's attributes
  for (ENT_HEADER* e = scene_state.scene_selection.first; e;) {
    // The next link is read before e leaves the selection, because the removal works on that same
    // slot 1 link.
    ENT_HEADER* next = e->links[1].next;
    lst_remove_in_slot(1, &scene_state.scene_selection, e);
    lst_append_in_slot(0, &scene_state.scene_objects, e);
    e = next;
  }
}

TEST_F(FrameItemsTest, ExplodingMovesTheItemsByThePlacementOntoTheFramesLayer) {
  ENT_HEADER* f = frame(shifted(5, 0, 0), {{omod_table.codes[OT_LINE], {{0, 0, 0}, {1, 2, 3}}},
                                           {omod_table.codes[OT_LINE], {{-1, 0, 0}, {0, 0, 0}}}});
  ENT_LIST out{};
  ASSERT_EQ(frame_explode(f, &out), 1);
  ASSERT_EQ(out.count, 2);
  const ENT_HEADER* e = out.first;
  EXPECT_EQ(e->type, OT_LINE);
  EXPECT_EQ(e->layer, 4);
  EXPECT_EQ(e->colour, 9);
  EXPECT_EQ(e->line_type, 2);
  // The object's line_width comes from the item's attribute 3, not from its width 1.5.
  EXPECT_EQ(e->line_width, 3);
  const auto* l = ent_data_as<LINE_DATA>(const_cast<ENT_HEADER*>(e));
  EXPECT_NEAR(l->start.x, 5, 1e-12);
  EXPECT_NEAR(l->end.x, 6, 1e-12);
  EXPECT_NEAR(l->end.y, 2, 1e-12);
  // The second line starts at x = -1, and the placement's shift of 5 takes it to 4.
  EXPECT_NEAR(ent_data_as<LINE_DATA>(out.last)->start.x, 4, 1e-12);
  obj_destroy_list(&out);
  ENT_LIST none{};
  EXPECT_EQ(frame_explode(source(), &none), 0);
}

}  // namespace
