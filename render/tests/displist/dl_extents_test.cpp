/*
 * Writes display-list records by hand into view 1's list, runs view_displist_extents over them and
 * compares the four floats it stores in the view's box_2d. The fixture's writers append at the end
 * of a stream, so the order of calls in a test is the order of records in the list. Seams, the
 * hook table and the message state are process-wide, so the fixture sets them before a test and
 * puts them back after it.
 */
#include "render/displist/dl_extents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app/hooks.h"
#include "core/msg/msg.h"
#include "render/displist/dl_format.h"
#include "render/views/view_rec.h"

namespace {

// At namespace scope because the lambda that fills it captures nothing.
std::vector<std::string> g_lines;

class DisplistExtents : public ::testing::Test {
 protected:
  void SetUp() override {
    views_init();
    dl_extents_seams = {};
    g_lines.clear();
    msg_seams.msg_window_add_line = [](const char* text, int) { g_lines.emplace_back(text); };
    mute_ = msg_state.msg_mute, collect_ = msg_state.msg_collect;
    msg_state.msg_mute = msg_state.msg_collect = 0;
  }
  void TearDown() override {
    msg_seams.msg_window_add_line = nullptr;
    msg_state.msg_mute = mute_, msg_state.msg_collect = collect_;
    dl_extents_seams = {};
    app_hooks[HOOK_VIEW_EXTENTS] = nullptr;
    // No view owns this stream, so views_free does not cover it; in tests that leave it unused it
    // is still zeroed here.
    bstream_free(&other_);
    views_free();
  }
  static BSTREAM& list() { return views_state.view_array[1].display_list; }
  // Writes the group's header alone; the caller must append as many items as count says.
  static void seg_group(BSTREAM& s, float x0, float y0, float x1, float y1, std::int16_t count) {
    std::uint8_t p[DL_PAYLOAD_MAX];
    dl_encode_seggroup({{x0, y0, x1, y1}, count}, p);
    dl_put_record(&s, DL_SEGGROUP, p);
  }
  static void segment(BSTREAM& s, float x0, float y0, float x1, float y1) {
    std::uint8_t p[DL_PAYLOAD_MAX];
    const float seg[4] = {x0, y0, x1, y1};
    dl_encode_segment(seg, p);
    dl_put_record(&s, DL_SEGMENT, p);
  }
  static void point(BSTREAM& s, float x, float y) {
    std::uint8_t p[DL_PAYLOAD_MAX];
    dl_encode_point({7, x, y}, p);
    dl_put_record(&s, DL_POINT, p);
  }
  // Appends the bare code byte with no payload, which also lets a test plant a byte that is no
  // valid code.
  static void code(BSTREAM& s, std::uint8_t c) { bstream_write(&s, 1, &c); }
  // Writes the record but leaves the write position alone, so the caller must fill the stream up
  // to the target itself.
  static void continue_at(BSTREAM& s, DL_POS to) {
    std::uint8_t p[DL_PAYLOAD_MAX];
    dl_encode_pos(to, p);
    dl_put_record(&s, DL_CONTINUE, p);
  }
  static std::vector<float> box() { return {views_state.view_array[1].box_2d, views_state.view_array[1].box_2d + 4}; }
  BSTREAM other_{};
  std::int32_t mute_ = 0, collect_ = 0;
};

TEST_F(DisplistExtents, SegmentGroupGivesItsBoxWithoutReadingItsItems) {
  seg_group(list(), 1, 2, 5, 7, 3);
  const float far[4] = {-900, -900, 900, 900};
  // Three items match the header's count, so the end code lies right behind them. Reading any item
  // would push the box out to 900.
  for (int i = 0; i < 3; ++i) {
    std::uint8_t item[DL_SEGITEM_SIZE];
    dl_encode_segitem({0, {far[0], far[1], far[2], far[3]}}, item);
    bstream_write(&list(), DL_SEGITEM_SIZE, item);
  }
  code(list(), DL_END);
  view_displist_extents(&views_state.view_array[1], 0);
  EXPECT_EQ(box(), (std::vector<float>{1, 2, 5, 7}));
}

TEST_F(DisplistExtents, PointsSegmentsAndSkippedRecordsWiden) {
  code(list(), DL_INSERT_LEAVE);
  // The ends are unsorted: x runs from -2 to 3 and y from -1 to 4. The point then raises only the
  // largest x, to 10.
  segment(list(), 3, -1, -2, 4);
  point(list(), 10, 0.5f);
  std::uint8_t object[DL_PAYLOAD_MAX] = {};
  dl_put_record(&list(), DL_OBJECT, object);
  code(list(), DL_END);
  view_displist_extents(&views_state.view_array[1], 0);
  EXPECT_EQ(box(), (std::vector<float>{-2, -1, 10, 4}));
}

TEST_F(DisplistExtents, ContinuationsMoveWithinTheChunkOrOpenAnother) {
  // Jumps over bytes that are no records, then into another stream's chunk.
  code(list(), DL_INSERT_LEAVE);
  const BSTREAM_POS here = bstream_tell(&list());
  // The target counts one code byte, a full DL_PAYLOAD_MAX and three filler bytes from the
  // record's start; the padding below makes up what the record's own payload lacks.
  continue_at(list(), {here.chunk, static_cast<std::uint16_t>(here.offset + 1 + DL_PAYLOAD_MAX + 3), 0});
  code(list(), 99);
  code(list(), 99);
  code(list(), 99);
  const std::uint8_t pad[DL_PAYLOAD_MAX - dl_payload_size[DL_CONTINUE]] = {};
  bstream_write(&list(), sizeof pad, pad);
  ASSERT_EQ(bstream_tell(&list()).offset, here.offset + 1 + DL_PAYLOAD_MAX + 3);
  point(list(), 1, 1);
  bstream_init(&other_);
  point(other_, 4, 9);
  code(other_, DL_END);
  continue_at(list(), {other_.chunks.first, BSTREAM_HEAD, 0});
  // Not reached, since the walk ends at the other stream's end code.
  code(list(), 99);
  view_displist_extents(&views_state.view_array[1], 0);
  EXPECT_EQ(box(), (std::vector<float>{1, 1, 4, 9}));
  EXPECT_TRUE(g_lines.empty());
}

TEST_F(DisplistExtents, EmptyListStoresTheEmptyExtents) {
  // The overlays are handed the empty point box; what they leave empty is
  // stored as the record's empty box.
  static D_POINT seen[2];
  // Called because the second argument is 1; with 0 the overlays are left out.
  dl_extents_seams.preview_layers = [](int, D_POINT* lo, D_POINT* hi) { seen[0] = *lo, seen[1] = *hi; };
  view_displist_extents(&views_state.view_array[1], 1);
  for (double c : {seen[0].x, seen[0].y, seen[0].z}) EXPECT_EQ(c, GEO_BOX_EMPTY_MIN);
  for (double c : {seen[1].x, seen[1].y, seen[1].z}) EXPECT_EQ(c, GEO_BOX_EMPTY_MAX);
  // Minimum above maximum marks the box as empty, so the first point added sets both corners.
  EXPECT_EQ(box(), (std::vector<float>{VIEW_BOX2D_EMPTY, VIEW_BOX2D_EMPTY, -VIEW_BOX2D_EMPTY, -VIEW_BOX2D_EMPTY}));
  // An overlay that draws alone gives the box of what it drew.
  dl_extents_seams.layout_overlays = [](int, D_POINT* lo, D_POINT* hi) {
    const D_POINT p{5, -6, 0};
    vec3_bbox_extend(&p, lo, hi);
  };
  view_displist_extents(&views_state.view_array[1], 1);
  EXPECT_EQ(box(), (std::vector<float>{5, -6, 5, -6}));
  dl_extents_seams = {};
  view_displist_extents(&views_state.view_array[1], 1);
  EXPECT_EQ(box(), (std::vector<float>{1e35f, 1e35f, -1e35f, -1e35f}));
  code(list(), DL_END);
  point(list(), 1, 1);  // after the end
  view_displist_extents(&views_state.view_array[1], 1);
  EXPECT_EQ(box(), (std::vector<float>{1e35f, 1e35f, -1e35f, -1e35f}));
}

// The walk stops at a record it cannot read and says so once; the overlays
// still widen what it gathered, in order, the hook last.
TEST_F(DisplistExtents, BadRecordsStopTheWalkAndTheOverlaysStillWiden) {
  struct Case {
    const char* name;
    void (*write)(BSTREAM&);
  } cases[] = {
      {"unknown code", [](BSTREAM& s) { code(s, DL_CODE_COUNT); }},
      {"negative count", [](BSTREAM& s) { seg_group(s, -50, -50, 50, 50, -1); }},
  };
  static std::vector<int> order;
  dl_extents_seams.preview_layers = [](int view, D_POINT* lo, D_POINT*) {
    order.push_back(view);
    lo->x = -3;
  };
  dl_extents_seams.layout_overlays = [](int, D_POINT*, D_POINT* hi) {
    order.push_back(10);
    hi->y = 30;
  };
  // The unary plus turns the lambda into a plain function pointer.
  hook_set(HOOK_VIEW_EXTENTS, +[](int, D_POINT*, D_POINT* hi) {
    order.push_back(25);
    hi->x = 20;
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bstream_free(&list());
    bstream_init(&list());
    order.clear();
    g_lines.clear();
    point(list(), 2, 3);
    c.write(list());
    point(list(), 100, 100);
    code(list(), DL_END);
    view_displist_extents(&views_state.view_array[1], 1);
    // The walk leaves 2, 3, 2, 3 from the first point; the overlays then set the low x to -3, the
    // high y to 30 and the high x to 20.
    EXPECT_EQ(box(), (std::vector<float>{-3, 3, 20, 30}));
    EXPECT_EQ(order, (std::vector<int>{1, 10, 25}));
    ASSERT_EQ(g_lines.size(), 1u);
    // Without overlays the stored box shrinks back, so it is gathered afresh and not widened from
    // the last call.
    view_displist_extents(&views_state.view_array[1], 0);
    EXPECT_EQ(box(), (std::vector<float>{2, 3, 2, 3}));
  }
}

}  // namespace
