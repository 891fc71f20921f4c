/*
 * Checks how model edges become display-list segments: which edges each mode selects, how clip
 * planes cut them, and that an empty result writes nothing. Each test builds a PROJ_INPUT with
 * add_edge, runs edges_project into the stream, and reads the segments back from the shared
 * dl_segs, which holds the result of the latest call only.
 */
#include "render/views/edge_project.h"

#include <gtest/gtest.h>

#include <vector>

#include "render/displist/displist.h"

namespace {

class EdgeProject : public ::testing::Test {
 protected:
  void SetUp() override {
    bstream_init(&out_);
    // An identity matrix makes view coordinates equal world coordinates, so expected points can be
    // read straight from the input.
    view_.to_view = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    view_.distance = 100;
  }
  void TearDown() override { bstream_free(&out_); }
  // Edge k runs from vertex 2k - 1 to 2k.
  void add_edge(D_POINT a, D_POINT b, std::uint32_t flags, int front_faces, int faces = 2) {
    in_.vertices.push_back(a);
    in_.vertices.push_back(b);
    const int n = static_cast<int>(in_.vertices.size());
    // Vertex numbers count from 1: the first edge is {1, 2}, the second {3, 4}.
    in_.edges.push_back({n - 1, n, flags});
    for (int side = 0; side < 2; ++side) {
      // A normal along +z faces the viewer. With front_faces 1 only side 0 does, which makes an
      // outline. A missing face still gets an entry, so the arrays stay parallel to the edges.
      in_.normals[side].push_back({0, 0, side < front_faces ? 1.0 : -1.0});
      in_.has_face[side].push_back(side < faces ? 1 : 0);
    }
  }
  std::vector<int> drawn_ids() {
    std::vector<int> ids;
    for (const DlSegItem& item : dl_segs.items) ids.push_back(item.tag);
    return ids;
  }
  BSTREAM out_;
  VIEW_PROJ view_{};
  PROJ_INPUT in_;
};

TEST_F(EdgeProject, ModesChooseFlaggedOutlineAndFrontEdges) {
  add_edge({0, 0, 0}, {1, 0, 0}, 1, 2);     // 1: between front faces, flagged
  add_edge({0, 1, 0}, {1, 1, 0}, 0, 2);     // 2: between front faces
  add_edge({0, 2, 0}, {1, 2, 0}, 0, 1);     // 3: an outline
  add_edge({0, 3, 0}, {1, 3, 0}, 1, 0);     // 4: between back faces, flagged
  add_edge({0, 4, 0}, {1, 4, 0}, 0, 1, 1);  // 5: one face only
  in_.mask = 1;
  const struct {
    int mode;
    std::vector<int> ids;
  } cases[] = {{1, {1, 4}}, {3, {1, 3, 4, 5}}, {0, {1, 3, 5}}};
  // Mode 1 takes flagged edges whichever way their faces look, and mode 3 adds the outline and the
  // one-faced edge. Mode 0 drops edge 4, whose faces both look away. Edge 2 is in none.
  for (const auto& c : cases) {
    in_.mode = c.mode;
    ASSERT_EQ(edges_project(&out_, &view_, &in_), 1);
    EXPECT_EQ(drawn_ids(), c.ids) << c.mode;
  }
  // The mode is still 0 from the last case. Given ids replace the edge numbers as tags, so 1, 3, 5
  // become 11, 13, 15.
  in_.ids = {11, 12, 13, 14, 15};
  ASSERT_EQ(edges_project(&out_, &view_, &in_), 1);
  EXPECT_EQ(drawn_ids(), (std::vector<int>{11, 13, 15}));
  EXPECT_FLOAT_EQ(dl_segs.box[0], 0);
  EXPECT_FLOAT_EQ(dl_segs.box[3], 4);
}

TEST_F(EdgeProject, ClippingCutsAtThePlaneAndDropsWhatLiesBehind) {
  in_.mode = 1;
  in_.mask = 1;
  // This edge crosses z = 0 at its middle, (0, 5, 0), so x runs from 0 to 1 afterwards. The next
  // edge has z from -2 to -1 and vanishes.
  add_edge({-1, 5, -1}, {1, 5, 1}, 1, 2);
  add_edge({-1, 0, -2}, {1, 0, -1}, 1, 2);
  view_.clip_flags = VIEW_CLIP_ACTIVE;
  view_.plane_count = 1;
  view_.planes[0] = {{0, 0, 1}, 0};  // z >= 0 is kept
  ASSERT_EQ(edges_project(&out_, &view_, &in_), 1);
  ASSERT_EQ(dl_segs.items.size(), 1u);
  EXPECT_EQ(dl_segs.items[0].p[0], 0.0f);
  EXPECT_EQ(dl_segs.items[0].p[2], 1.0f);
  // In perspective the far end (z 1 of an eye at 2) doubles.
  view_.kind = 1;
  // The scale is distance / (distance - z) = 2 / (2 - 1) = 2, which takes (1, 5) to (2, 10).
  view_.distance = 2;
  ASSERT_EQ(edges_project(&out_, &view_, &in_), 1);
  ASSERT_EQ(dl_segs.items.size(), 1u);
  EXPECT_EQ(dl_segs.items[0].p[2], 2.0f);
  EXPECT_EQ(dl_segs.items[0].p[3], 10.0f);
}

TEST_F(EdgeProject, NothingDrawnLeavesTheStreamAsItWas) {
  EXPECT_EQ(edges_project(&out_, &view_, &in_), 1);
  EXPECT_EQ(out_.total, 0);
  // A perspective eye distance of 0 gives no finite point.
  in_.mode = 1;
  in_.mask = 1;
  add_edge({0, 0, 1}, {1, 0, 1}, 1, 2);
  view_.kind = 1;
  view_.distance = 0;
  view_.clip_flags = VIEW_CLIP_ACTIVE;
  EXPECT_EQ(edges_project(&out_, &view_, &in_), 1);
  EXPECT_EQ(out_.total, 0);
}

}  // namespace
