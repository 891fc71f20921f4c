// The short-value slot (inline up to ten bytes, else in the stream) and the
// edge-graph list: finding, purging marked records, splitting a segment.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "core/objects/graphs.h"
#include "core/objects/valslot.h"

namespace {

TEST(ValSlotTest, TenBytesStayInTheSlotElevenGoToTheStream) {
  BSTREAM stream{};
  bstream_init(&stream);
  struct Case {
    int length;
    std::uint8_t tag;
  };
  // For a value held in the slot the tag is its length, so 0 and 10 are their own tags; from 11 on
  // the tag is a fixed marker and the length has to come from elsewhere.
  for (const Case c : {Case{0, 0}, Case{10, 10}, Case{11, VAL_SLOT_IN_STREAM}, Case{9000, VAL_SLOT_IN_STREAM}}) {
    SCOPED_TRACE(c.length);
    std::vector<std::uint8_t> value(static_cast<std::size_t>(c.length));
    // The bytes start at the length and wrap at 256, so each case has its own pattern and data
    // left over from an earlier one would be noticed.
    std::iota(value.begin(), value.end(), static_cast<std::uint8_t>(c.length));
    VAL_SLOT slot{};
    ASSERT_EQ(val_store(&stream, &slot, c.length, value.data()), 1);
    EXPECT_EQ(slot.tag, c.tag);
    // One byte more than the value needs, to catch a write past its end.
    std::vector<std::uint8_t> back(value.size() + 1, 0xEE);
    std::int32_t length = -1;
    val_load(&slot, &length, back.data());
    EXPECT_EQ(length, c.length);
    EXPECT_TRUE(std::equal(value.begin(), value.end(), back.begin()));
    EXPECT_EQ(back.back(), 0xEE);  // nothing past the value
  }
  bstream_free(&stream);
}

TEST(ValSlotTest, TheFirstLongValueStartsRightAfterTheFirstChunksHead) {
  BSTREAM stream{};
  bstream_init(&stream);
  const std::string text = "more than ten bytes";
  VAL_REF ref{};
  ASSERT_EQ(val_store_stream(&stream, &ref, static_cast<std::int32_t>(text.size()), text.data()), 1);
  EXPECT_EQ(ref.chunk, stream.chunks.first);
  EXPECT_EQ(ref.offset, BSTREAM_HEAD);
  EXPECT_EQ(ref.length, static_cast<std::int32_t>(text.size()));
  VAL_REF second{};
  // Called directly, val_store_stream puts even three bytes in the stream; the ten-byte rule
  // belongs to val_store.
  ASSERT_EQ(val_store_stream(&stream, &second, 3, "abc"), 1);
  // Values follow each other without padding: the first takes 19 bytes, so the second starts 19
  // after the head.
  EXPECT_EQ(second.offset, BSTREAM_HEAD + text.size());
  bstream_free(&stream);
}

class GraphTest : public ::testing::Test {
 protected:
  // The list of graphs is global, so graphs left over would be found by the next test.
  void TearDown() override { graphs_release_all(); }
  // A closed ring of straight edges through the points.
  static void ring(EDGE_GRAPH* g, std::vector<std::pair<double, double>> points) {
    // Edge numbers count through the whole graph, not per ring. A ring of three added after four
    // edges gets numbers 4 to 6 with next values 5, 6 and 4; the remainder closes it.
    const std::int32_t first = g->edges.count;
    const auto n = static_cast<std::int32_t>(points.size());
    for (std::int32_t i = 0; i < n; ++i) {
      const auto& a = points[static_cast<std::size_t>(i)];
      const auto& b = points[static_cast<std::size_t>((i + 1) % n)];
      GRAPH_EDGE e{0, first + (i + 1) % n, {a.first, a.second}, {b.first, b.second}};
      barr_append(&g->edges, &e);
    }
    GRAPH_CHAIN c{first, 0, 0};
    barr_append(&g->chains, &c);
  }
};

TEST_F(GraphTest, FindingOnAnEmptyListGivesNullAndNumbersFindTheirGraph) {
  EXPECT_EQ(graph_find(1), nullptr);
  // A failed search must not create the list.
  EXPECT_EQ(graph_list_is_made(), 0);
  EDGE_GRAPH* a = graph_new(7);
  EDGE_GRAPH* b = graph_new(9);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(graph_find(9), b);
  EXPECT_EQ(graph_find(8), nullptr);
  graphs_release_all();
  EXPECT_EQ(graph_find(7), nullptr);
  EXPECT_EQ(graph_list_is_made(), 0);
}

TEST_F(GraphTest, PurgingDropsMarkedEdgesAndChainsAndKeepsTheRingsClosed) {
  EDGE_GRAPH* g = graph_new(1);
  ring(g, {{0, 0}, {4, 0}, {4, 4}, {0, 4}});
  ring(g, {{10, 0}, {12, 0}, {11, 2}});
  static_cast<GRAPH_EDGE*>(barr_at(&g->edges, 1))->deleted = 1;
  static_cast<GRAPH_EDGE*>(barr_at(&g->edges, 0))->deleted = 1;  // the chain's first edge
  static_cast<GRAPH_CHAIN*>(barr_at(&g->chains, 1))->deleted = 1;
  graph_purge(g);
  // Seven edges less the two marked leaves five. The second ring's three edges stay although its
  // chain is removed, because they are not marked themselves.
  ASSERT_EQ(g->edges.count, 5);
  ASSERT_EQ(g->chains.count, 1);
  const auto* chain = static_cast<GRAPH_CHAIN*>(barr_at(&g->chains, 0));
  std::vector<double> xs;
  // The chain's old first edge is gone and the remaining ones have moved down, so first and next
  // must both have been renumbered. The walk should meet the old edges 2 and 3, which start at x 4
  // and x 0.
  std::int32_t e = chain->first;
  for (int i = 0; i < 2; ++i) {
    const auto* edge = static_cast<GRAPH_EDGE*>(barr_at(&g->edges, e));
    xs.push_back(edge->from[0]);
    e = edge->next;
  }
  EXPECT_EQ(e, chain->first);  // the two edges left form the ring
  EXPECT_EQ(xs, (std::vector<double>{4, 0}));
}

TEST_F(GraphTest, ASegmentIsSplitWhereItCrossesEdgesAtAnAngle) {
  EDGE_GRAPH* g = graph_new(2);
  BARR out{};
  barr_init(&out, sizeof(GRAPH_SPLIT));
  // Runs level at y 2 from x -1 to x 5, so it crosses the square's left side at x 0 and its right
  // side at x 4.
  const double segment[4] = {-1, 2, 5, 2};
  EXPECT_EQ(graph_segment_splits(g, segment, &out), 0);  // no edges: nothing walked
  ring(g, {{0, 0}, {4, 0}, {4, 4}, {0, 4}});
  ring(g, {{20, 0}, {21, 0}, {21, 1}});
  static_cast<GRAPH_CHAIN*>(barr_at(&g->chains, 1))->off = 1;
  ASSERT_EQ(graph_segment_splits(g, segment, &out), 1);
  // The right edge runs up (+90°), the left one down (-90°): only the first counts.
  ASSERT_EQ(out.count, 1);
  const auto* s = static_cast<GRAPH_SPLIT*>(barr_at(&out, 0));
  // Edge 1 is the right side, from (4,0) to (4,4). The piece still begins at x -1 because the
  // crossing at x 0 made no split.
  EXPECT_EQ(s->edge, 1);
  EXPECT_DOUBLE_EQ(s->to[0], 4);
  EXPECT_DOUBLE_EQ(s->from[0], -1);
  EXPECT_NEAR(s->angle, M_PI / 2, 1e-12);
  barr_free(&out);
}

}  // namespace
