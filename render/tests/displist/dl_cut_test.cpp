// Cutting objects out of a view's display list: a middle object jumped over,
// the last one cut off so the list is written on from its start, positions
// that hold no object start left alone, the shared list cut as well, chunks
// emptied by a cut freed, and whole composites cut or forgotten.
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
  // Object i draws `lines` segments starting at x = 10 i.
  ENT_HEADER* add(int i, int lines = 1, ENT_HEADER* o = nullptr) {
    if (!o) o = object();
    BSTREAM& s = list(0);
    BSTREAM_POS at = bstream_tell(&s);
    header(s, o, 7);
    if (!at.chunk) at = {s.chunks.first, BSTREAM_HEAD};  // the list's first chunk came with the header
    o->view_pos[0] = DL_POS{at.chunk, at.offset, 0};
    for (int k = 0; k < lines; ++k) segment(s, static_cast<float>(10 * i), 0, static_cast<float>(10 * i + 5), 5);
    end(s);
    return o;
  }
  static int count_of(const std::vector<double>& xs, double x) {
    int n = 0;
    for (double v : xs) n += v == x;
    return n;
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

int g_shared_cuts = 0;

// An object recorded in the shared list too leaves it, and the drawing
// layer hears of it; one only in a view's list does not trouble it.
TEST_F(DisplistCut, TheSharedListLosesTheObjectToo) {
  dl_cut_seams.shared_list_cut = [] { ++g_shared_cuts; };
  g_shared_cuts = 0;
  ENT_HEADER* only_view = add(1);
  ENT_HEADER* both = add(2);
  BSTREAM& shared = displist_state.displist5;
  BSTREAM_POS at = bstream_tell(&shared);
  header(shared, both, 7);
  if (!at.chunk) at = {shared.chunks.first, BSTREAM_HEAD};
  both->render_pos = DL_POS{at.chunk, at.offset, 0};
  segment(shared, 20, 0, 25, 5);
  end(shared);
  const std::int32_t total = shared.total;
  ASSERT_GT(total, 0);
  EXPECT_EQ(displist_cut_object(only_view), 1);
  EXPECT_EQ(g_shared_cuts, 0);
  EXPECT_EQ(displist_cut_object(both), 1);
  EXPECT_EQ(g_shared_cuts, 1);
  EXPECT_EQ(both->render_pos.chunk, nullptr);
  EXPECT_EQ(both->view_pos[0].chunk, nullptr);
  EXPECT_LT(shared.total, total);
  const BSTREAM_POS write = bstream_tell(&shared);
  EXPECT_EQ(write.chunk, at.chunk);
  EXPECT_EQ(write.offset, at.offset);
  std::uint8_t first = 0xff;
  ASSERT_TRUE(bstream_read_at(at, 1, &first));
  EXPECT_EQ(first, DL_END);
  EXPECT_EQ(displist_cut_object(both), 0);
  dl_cut_seams = {};
}

// An object of 1,501 records (three chunks and more) cut from the middle:
// the chunks wholly inside it are freed, also when its start lies so near
// its chunk's end that the jump written there runs into the next chunk
// (which stays). A position kept into a freed chunk is dead from then on.
TEST_F(DisplistCut, ChunksEmptiedByACutAreFreed) {
  struct Case {
    int lines_before;  // a's segments: where b starts
    int b_offset;
  };
  for (const Case& k : {Case{1, 44}, Case{480, 8187}}) {
    SCOPED_TRACE(k.b_offset);
    ENT_HEADER* a = add(1, k.lines_before);
    ENT_HEADER* b = add(2, 1500);
    ENT_HEADER* c = add(3);
    ASSERT_EQ(b->view_pos[0].offset, k.b_offset);
    auto* b_chunk = static_cast<BSTREAM_CHUNK*>(b->view_pos[0].chunk);
    BSTREAM_CHUNK* second = b_chunk->next;
    BSTREAM_CHUNK* inside = second->next;
    const DL_POS kept = dl_pos_of({inside, 100});
    const std::int32_t chunks = list(0).chunks.count, total = list(0).total;
    EXPECT_EQ(displist_cut_object(b), 1);
    EXPECT_EQ(list(0).chunks.count, chunks - 2);
    EXPECT_EQ(list(0).total, total - 17 * 1501);
    EXPECT_EQ(displist_live_pos(&list(0), kept).chunk, nullptr);
    // The chunk the jump runs into stays; otherwise it went too.
    EXPECT_EQ(b_chunk->next == second, k.b_offset > BSTREAM_CHUNK_SIZE - 11);
    const std::vector<double> xs = replayed();
    EXPECT_EQ(count_of(xs, 10), k.lines_before);
    EXPECT_EQ(count_of(xs, 20), 0);
    EXPECT_EQ(count_of(xs, 30), 1);
    // The rest is cut as before.
    EXPECT_EQ(displist_cut_object(c), 1);
    EXPECT_EQ(displist_cut_object(a), 1);
    EXPECT_TRUE(replayed().empty());
    displist_reset(&list(0));
  }
}

// A kept position names its chunk by serial too: a chunk at the same address
// but not the one the position was taken in does not pass.
TEST_F(DisplistCut, APositionNeedsItsChunksSerial) {
  ENT_HEADER* a = add(1);
  const DL_POS by_hand = a->view_pos[0];
  const DL_POS stamped = dl_pos_of(displist_live_pos(&list(0), by_hand));
  ASSERT_NE(stamped.serial, 0u);
  DL_POS other = stamped;
  ++other.serial;
  EXPECT_NE(displist_live_pos(&list(0), by_hand).chunk, nullptr);
  EXPECT_NE(displist_live_pos(&list(0), stamped).chunk, nullptr);
  EXPECT_EQ(displist_live_pos(&list(0), other).chunk, nullptr);
  // Every chunk gets its own.
  BSTREAM extra;
  bstream_init(&extra);
  bstream_add_chunk(&extra);
  bstream_add_chunk(&extra);
  EXPECT_NE(extra.chunks.first->serial, extra.chunks.last->serial);
  EXPECT_NE(extra.chunks.first->serial, stamped.serial);
  bstream_free(&extra);
}

// A group and its members, each with records of its own: the tree cut takes
// them all; a lone object alone. Forgetting clears positions and cuts
// nothing, in the views without flags or taking part in drawing only.
TEST_F(DisplistCut, CompositesAreCutAndForgottenWithTheirParts) {
  ENT_HEADER* g = composite(OT_GROUP);
  lst_append_in_slot(0, &scene_state.scene_objects, g);
  ENT_HEADER* m1 = add(1, 1, line({0, 0, 0}, {1, 0, 0}));
  ENT_HEADER* m2 = add(2, 1, line({0, 0, 0}, {0, 1, 0}));
  ModelTest::add(g, m1);
  ModelTest::add(g, m2);
  add(3, 1, g);
  ENT_HEADER* lone = add(4);
  ENT_HEADER* other = add(5);
  ASSERT_EQ(replayed(), (std::vector<double>{10, 20, 30, 40, 50}));

  displist_cut_tree(lone);
  EXPECT_EQ(replayed(), (std::vector<double>{10, 20, 30, 50}));
  displist_cut_tree(g);
  EXPECT_EQ(replayed(), (std::vector<double>{50}));
  for (ENT_HEADER* e : {g, m1, m2}) EXPECT_EQ(e->view_pos[0].chunk, nullptr);
  EXPECT_NE(other->view_pos[0].chunk, nullptr);

  // Drawn again, then forgotten.
  add(6, 1, m1);
  add(7, 1, m2);
  add(8, 1, g);
  const std::int32_t total = list(0).total;
  views_state.view_array[0].flags = VIEW_DRAWN;
  views_state.view_array[1].flags = VIEW_OPEN;  // shown, not drawn into: kept
  views_state.view_array[2].flags = 0;
  for (ENT_HEADER* e : {g, m1, m2})
    for (int v = 1; v < 3; ++v) e->view_pos[v] = e->view_pos[0];
  displist_forget_tree(g);
  for (ENT_HEADER* e : {g, m1, m2}) {
    EXPECT_EQ(e->view_pos[0].chunk, nullptr);
    EXPECT_NE(e->view_pos[1].chunk, nullptr);
    EXPECT_EQ(e->view_pos[2].chunk, nullptr);
  }
  EXPECT_EQ(list(0).total, total);
  EXPECT_EQ(replayed(), (std::vector<double>{50, 60, 70, 80}));
  for (ENT_HEADER* e : {g, m1, m2}) e->view_pos[1] = DL_POS{};
}

}  // namespace
