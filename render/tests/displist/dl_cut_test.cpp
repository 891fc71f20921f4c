// Cutting objects out of a view's display list: a middle object jumped over,
// the last one cut off so the list is written on from its start, and
// positions that hold no object start left alone.
#include "render/displist/dl_cut.h"

#include <gtest/gtest.h>

#include <vector>

#include "render/displist/dl_view_replay.h"
#include "render/tests/displist/dl_fixture.h"

namespace {

using dl_test::DisplistTest;

std::vector<double> g_cut_lines;  // the x1 of each line replayed

class DisplistCut : public DisplistTest {
 protected:
  // Object i draws one segment starting at x = 10 i.
  ENT_HEADER* add(int i) {
    ENT_HEADER* o = object();
    BSTREAM& s = list(0);
    BSTREAM_POS at = bstream_tell(&s);
    header(s, o, 7);
    if (!at.chunk) at = {s.chunks.first, BSTREAM_HEAD};  // the list's first chunk came with the header
    o->view_pos[0] = DL_POS{at.chunk, at.offset};
    segment(s, static_cast<float>(10 * i), 0, static_cast<float>(10 * i + 5), 5);
    end(s);
    return o;
  }
  static std::vector<double> replayed() {
    g_cut_lines.clear();
    dl_replay_hooks = {};
    dl_replay_hooks.line = [](const VP2_MAP*, double x1, double, double, double) { g_cut_lines.push_back(x1); };
    dl_replay_hooks.colour = [](int) { return 0; };
    view_displist_replay(&views_state.view_array[0].proj.window, &list(0), nullptr, 240, nullptr);
    dl_replay_hooks = {};
    return g_cut_lines;
  }
};

TEST_F(DisplistCut, AMiddleObjectIsJumpedOverAndTheRestStaysReachable) {
  ENT_HEADER* a = add(1);
  ENT_HEADER* b = add(2);
  ENT_HEADER* c = add(3);
  ASSERT_EQ(replayed(), (std::vector<double>{10, 20, 30}));
  const std::int32_t total = list(0).total;
  EXPECT_EQ(displist_cut_object(b), 1);
  EXPECT_EQ(b->view_pos[0].chunk, nullptr);
  EXPECT_EQ(replayed(), (std::vector<double>{10, 30}));
  EXPECT_LT(list(0).total, total);
  // The others keep their positions: the last one can still be cut.
  EXPECT_NE(a->view_pos[0].chunk, nullptr);
  EXPECT_EQ(displist_cut_object(c), 1);
  EXPECT_EQ(replayed(), (std::vector<double>{10}));
  // Cut again: nothing is there any more.
  EXPECT_EQ(displist_cut_object(b), 0);
}

// With the display lists off the cut answers 1 and leaves the list and the
// object's position as they were.
TEST_F(DisplistCut, WithTheListsOffNothingIsCut) {
  add(1);
  ENT_HEADER* b = add(2);
  const DL_POS b_at = b->view_pos[0];
  const std::int32_t total = list(0).total;
  displist_lists_off = 1;
  EXPECT_EQ(displist_cut_object(b), 1);
  EXPECT_EQ(displist_cut_object(nullptr), 1);
  displist_lists_off = 0;
  EXPECT_EQ(b->view_pos[0].chunk, b_at.chunk);
  EXPECT_EQ(list(0).total, total);
  EXPECT_EQ(replayed(), (std::vector<double>{10, 20}));
}

TEST_F(DisplistCut, TheLastObjectIsCutOffAndTheListGoesOnFromItsStart) {
  add(1);
  ENT_HEADER* b = add(2);
  const DL_POS b_at = b->view_pos[0];
  EXPECT_EQ(displist_cut_object(b), 1);
  const BSTREAM_POS write = bstream_tell(&list(0));
  EXPECT_EQ(write.chunk, b_at.chunk);
  EXPECT_EQ(write.offset, b_at.offset);
  EXPECT_EQ(replayed(), (std::vector<double>{10}));
  // The next object is written where the cut one began.
  ENT_HEADER* d = add(4);
  EXPECT_EQ(d->view_pos[0].offset, b_at.offset);
  EXPECT_EQ(replayed(), (std::vector<double>{10, 40}));
}

TEST_F(DisplistCut, OnlyAnObjectStartIsCut) {
  ENT_HEADER* a = add(1);
  const BSTREAM_POS at = displist_live_pos(&list(0), a->view_pos[0]);
  // One past the header: a segment record, not an object start.
  EXPECT_EQ(displist_cut(&list(0), {at.chunk, static_cast<std::uint16_t>(at.offset + 17)}), 0);
  EXPECT_EQ(displist_cut(&list(0), {}), 0);
  // A position naming another object is not this one's.
  ENT_HEADER* other = object();
  other->view_pos[0] = a->view_pos[0];
  EXPECT_EQ(displist_cut_object(other), 0);
  EXPECT_EQ(replayed(), (std::vector<double>{10}));
  // Records crossing into the next chunk: the end is found there.
  EXPECT_EQ(displist_object_end(at).chunk, at.chunk);
}

}  // namespace
