// Replaying views' lists into the view raster, a caller's buffer and the view
// driver; drawing while recording.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/ui/ui_headless.h"
#include "render/ops/draw_ops.h"
#include "render/screen/screen_maps.h"
#include "render/tests/displist/dl_fixture.h"

namespace {

using dl_test::DisplistTest;

struct Pixel {
  int x, y, colour;
};
std::vector<Pixel> g_driver;
std::vector<std::pair<int, int>> g_markers;  // style, colour
int g_latch_colour = -1;                     // the driver latches the break at this colour

class DisplistReplay : public DisplistTest {
 protected:
  void SetUp() override {
    DisplistTest::SetUp();
    ASSERT_TRUE(pic_alloc(100, 100));
    pic_clear(0);
    views_state.view_array[1].flags = VIEW_DRAWN | VIEW_OPEN;
    g_driver.clear();
    g_markers.clear();
    g_latch_colour = -1;
    saved_point_ = draw_ops_state.dop_point;
    draw_ops_state.dop_point = [](int x, int y, int colour) {
      g_driver.push_back({x, y, colour});
      if (colour == g_latch_colour) redraw_state.break_latched = 1;
      return 1;
    };
    dl_replay_seams.marker = [](int x, int y, std::int32_t style, int colour, int (*pixel)(int, int, int)) {
      g_markers.emplace_back(style, colour);
      pixel(x, y, colour);
    };
  }
  void TearDown() override {
    draw_ops_state.dop_point = saved_point_;
    pic_free();
    DisplistTest::TearDown();
  }
  int (*saved_point_)(int, int, int) = nullptr;
  static BSTREAM& l1() { return list(1); }
  // One object with lines (drawing coordinates) in view 1's list.
  static ENT_HEADER* draw(std::uint8_t colour, std::vector<std::vector<float>> lines, std::uint32_t walk = 0,
                          std::uint8_t weight = 0) {
    ENT_HEADER* o = object(colour);
    EXPECT_TRUE(displist_begin_object(o, colour, 0, weight, walk));
    for (const auto& s : lines) segment(l1(), s[0], s[1], s[2], s[3]);
    EXPECT_TRUE(displist_end_object(o));
    return o;
  }
  static int screen(int x, int y) { return screen_maps.screen_map[y * screen_maps.stride + x]; }
  static int base(int x, int y) { return screen_maps.base_map[y * screen_maps.stride + x]; }
  static int count(int colour) {
    int n = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) n += screen(x, y) == colour;
    return n;
  }
  static std::set<int> driver_colours() {
    std::set<int> out;
    for (const Pixel& p : g_driver) out.insert(p.colour);
    return out;
  }
};

// Header colours: 243 keeps the colour before it (nested headers too); the
// view raster gets each pixel in both planes; the progress display steps by
// the bytes read.
TEST_F(DisplistReplay, ColoursOfHeadersAndBothPlanes) {
  draw(5, {{10, 20, 90, 20}});
  draw(243, {{10, 40, 90, 40}});
  header(l1(), nullptr, 9, 0, DL_NESTED_OBJECT);
  segment(l1(), 10, 60, 90, 60);
  draw(6, {{10, 80, 90, 80}});
  end(l1());
  static std::vector<int> progress;
  progress.clear();
  dl_replay_seams.progress_step = [](std::int32_t bytes) { progress.push_back(bytes); };
  ASSERT_EQ(displist_draw_view(&views_state.view_array[1], &l1(), 0, 0), 1);
  EXPECT_EQ(progress, (std::vector<int>{17, 51, 119}));  // at each top-level header
  // 80 units over the window's 100 per 99 pixels.
  EXPECT_EQ(count(6), 80);
  EXPECT_EQ(count(5), 3 * 80);
  for (int x = 0; x < 100; ++x)
    for (int y = 0; y < 100; ++y) ASSERT_EQ(screen(x, y), base(x, y));
  EXPECT_GT(screen_maps.drawn_items, 0);
}

// A long drawing shows what it drew so far once enough lines were drawn and
// the batch's flush interval passed, without waiting for the batch's end.
TEST_F(DisplistReplay, ALongReplayShowsItsPixelsWhenTheFlushIsDue) {
  static int shown = 0;
  shown = 0;
  const SCREEN_SEAMS seams = screen_seams;
  screen_seams.show = [](const std::uint8_t*, int, int, int, int, int, int, const std::uint8_t*) { ++shown; };
  const int limit = screen_maps.flush_item_limit;
  screen_maps.flush_item_limit = 2;
  draw(6, {{10, 20, 90, 20}, {10, 30, 90, 30}, {10, 40, 90, 40}, {10, 50, 90, 50}});
  end(l1());
  draw_batch_begin();
  ASSERT_EQ(displist_draw_view(&views_state.view_array[1], &l1(), 0, 0), 1);
  EXPECT_EQ(shown, 0);  // the interval has not passed
  plat::headless_ui().advance_clock(screen_maps.batch_flush_interval + 1);
  ASSERT_EQ(displist_draw_view(&views_state.view_array[1], &l1(), 0, 0), 1);
  EXPECT_EQ(shown, 1);
  draw_batch_end();
  EXPECT_EQ(shown, 2);  // the rest at the batch's end
  screen_maps.flush_item_limit = limit;
  screen_seams = seams;
}

// Draw flags against the skip masks of the entry points: walk flag 0x2000
// (draw flag 4) hides the object from 260 and 4, not from 8.
TEST_F(DisplistReplay, SkipMasksOfTheEntryPoints) {
  ENT_HEADER* hidden = draw(5, {{10, 20, 90, 20}}, 0x2000);
  end(l1());
  ASSERT_EQ(displist_draw_view(&views_state.view_array[1], &l1(), 0, 0), 1);
  EXPECT_EQ(count(5), 0);
  struct Case {
    int hide_hidden;
    bool drawn;
  } cases[] = {{0, false}, {1, true}};
  for (const Case& c : cases) {
    g_driver.clear();
    ASSERT_EQ(displist_draw_object_driver(&views_state.view_array[1], hidden->view_pos[1], 240, c.hide_hidden), 1);
    EXPECT_EQ(!g_driver.empty(), c.drawn) << c.hide_hidden;
  }
  // The override colour of one object's replay; the mask is back at 260 after it.
  g_driver.clear();
  ENT_HEADER* shown = draw(7, {{10, 30, 90, 30}});
  end(l1());
  ASSERT_EQ(displist_draw_object_driver(&views_state.view_array[1], shown->view_pos[1], 11, 1), 1);
  EXPECT_EQ(driver_colours(), std::set<int>{11});
  ASSERT_EQ(displist_draw_view(&views_state.view_array[1], &l1(), 0, 0), 1);
  EXPECT_EQ(count(5), 0);
  EXPECT_EQ(count(7), 80);
}

// A segment list smaller than a pixel draws its rectangle's diagonal alone;
// lines on the window's border are drawn, those beside it are not.
TEST_F(DisplistReplay, SubPixelListsAndTheWindowBorder) {
  ENT_HEADER* o = object(4);
  ASSERT_TRUE(displist_begin_object(o, 4, 0, 0, 0));
  ASSERT_TRUE(displist_segments_begin(&l1()));
  for (int i = 0; i < 10; ++i) {
    const float a[2] = {50.1f + 0.05f * i, 50.1f}, b[2] = {50.1f, 50.6f - 0.05f * i};
    ASSERT_TRUE(displist_segments_add(&l1(), 0, a, b));
  }
  ASSERT_TRUE(displist_segments_end(&l1()));
  displist_end_object(o);
  end(l1());
  ASSERT_EQ(displist_draw_driver(&views_state.view_array[1], &l1(), 0, 0), 1);
  EXPECT_GE(g_driver.size(), 1u);
  EXPECT_LE(g_driver.size(), 2u);

  struct Case {
    std::vector<float> line;
    bool drawn;
  } cases[] = {
      {{0, 0, 100, 0}, true},        // bottom border
      {{100, 10, 100, 90}, true},    // right border
      {{-0.01f, 10, -0.01f, 90}, false},
      {{10, 100.01f, 90, 100.01f}, false},
  };
  for (const Case& c : cases) {
    bstream_free(&l1());
    g_driver.clear();
    draw(3, {c.line});
    end(l1());
    ASSERT_EQ(displist_draw_driver(&views_state.view_array[1], &l1(), 0, 0), 1);
    EXPECT_EQ(!g_driver.empty(), c.drawn) << c.line[0] << ',' << c.line[1];
    for (const Pixel& p : g_driver) {
      EXPECT_TRUE(p.x >= 0 && p.x <= 99 && p.y >= 0 && p.y <= 99) << p.x << ',' << p.y;
    }
  }
}

// A replay broken in the fourth object resumes at the record it stopped
// before, in the fourth object's colour, and draws nothing of the first three.
TEST_F(DisplistReplay, BrokenReplayResumesWhereItStopped) {
  for (int i = 1; i <= 3; ++i) draw(static_cast<std::uint8_t>(i), {{10, 10.0f * i, 90, 10.0f * i}});
  draw(4, {{10, 40, 90, 40}, {10, 45, 90, 45}});
  draw(5, {{10, 50, 90, 50}});
  end(l1());
  DL_PROGRESS progress;
  progress.finished = 0;
  progress.pos = {};
  displist_state.progress = &progress;
  g_latch_colour = 4;
  EXPECT_EQ(displist_draw_driver(&views_state.view_array[1], &l1(), 0, 0), 0);
  EXPECT_EQ(progress.finished, 0);
  EXPECT_EQ(progress.colour, 4);
  EXPECT_EQ(driver_colours(), (std::set<int>{1, 2, 3, 4}));
  // Already interrupted: the driver replay refuses.
  EXPECT_EQ(displist_draw_driver(&views_state.view_array[1], &l1(), 0, 0), 0);
  redraw_state.break_latched = 0;
  g_latch_colour = -1;
  g_driver.clear();
  EXPECT_EQ(displist_draw_driver(&views_state.view_array[1], &l1(), 0, 0), 1);
  EXPECT_EQ(progress.finished, 1);
  EXPECT_EQ(driver_colours(), (std::set<int>{4, 5}));
  std::set<int> rows;
  for (const Pixel& p : g_driver)
    if (p.colour == 4) rows.insert(p.y);
  EXPECT_EQ(rows.size(), 1u);  // the second line of the fourth object only
}

// 3D records through the projection: a point behind the eye's plane is not
// drawn, one in front is; a line crossing the plane is cut at it.
TEST_F(DisplistReplay, ThreeDimensionalRecordsAreClippedByThePlanes) {
  dl_projection_from_view(&views_state.view_array[1]);
  displist_state.projection.perspective = 1;
  displist_state.projection.eye_distance = 20;
  displist_state.projection.plane_count = 1;
  const double front[4] = {0, 0, -1, 19};  // in front while z <= 19
  std::copy(front, front + 4, displist_state.projection.planes[0]);
  ENT_HEADER* o = object(6);
  ASSERT_TRUE(displist_begin_object(o, 6, 0, 0, 0));
  std::uint8_t p[DL_PAYLOAD_MAX];
  for (float z : {25.0f, 0.0f}) {
    dl_encode_point3({3, {50, 50, z}}, p);
    ASSERT_TRUE(dl_put_record(&l1(), DL_POINT3, p));
  }
  const float line[6] = {0, 10, 0, 0, 10, 30};
  dl_encode_line3(line, p);
  ASSERT_TRUE(dl_put_record(&l1(), DL_LINE3, p));
  displist_end_object(o);
  end(l1());
  ASSERT_EQ(displist_draw_driver(&views_state.view_array[1], &l1(), 0, 0), 1);
  EXPECT_EQ(g_markers, (std::vector<std::pair<int, int>>{{3, 6}}));
  // The line's far end is cut at z = 19, where y becomes 10 / (1 - 19/20):
  // beyond the window's top, so the line reaches its top row.
  int top = 100;
  for (const Pixel& q : g_driver)
    if (q.x == 0) top = std::min(top, q.y);
  EXPECT_EQ(top, 0);
}

// Print lines of real weights: above 3 pixels a round brush, below the
// square thick line; monochrome prints colour 1. A brush table that cannot be
// had stops the replay with the no-memory message.
TEST_F(DisplistReplay, WideBrushForWideLines) {
  dl_replay_seams.scaled_weight = [](int weight) { return static_cast<double>(weight); };
  static int steps;
  steps = 0;
  dl_replay_seams.print_step = [] { ++steps; };
  std::vector<std::uint8_t> buffer(100 * 100);
  auto column = [&](int x) {
    int n = 0;
    for (int y = 0; y < 100; ++y) n += buffer[static_cast<std::size_t>(y) * 100 + x] != 0;
    return n;
  };
  struct Case {
    std::uint8_t weight;
    int mono;
    int middle, end;  // covered rows at the line's middle and one pixel before its start
    int colour;
  } cases[] = {{9, 0, 9, 9, 5}, {9, 1, 9, 9, 1}, {2, 0, 2, 0, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.weight);
    bstream_free(&l1());
    std::fill(buffer.begin(), buffer.end(), 0);
    draw(5, {{30, 50, 70, 50}}, 0, c.weight);
    end(l1());
    ASSERT_EQ(displist_draw_to_buffer(&views_state.view_array[1], &l1(), buffer.data(), 100, c.mono, 1, 1, 15), 1);
    int x0 = 100;
    for (int x = 0; x < 100 && x0 == 100; ++x)
      if (column(x)) x0 = x;
    EXPECT_EQ(column(50), c.middle);
    if (c.weight > 3) {
      EXPECT_EQ(column(x0), 3);  // the round end's tip
      EXPECT_EQ(column(x0 + 4), c.end);
    }
    std::set<int> colours(buffer.begin(), buffer.end());
    EXPECT_EQ(colours, (std::set<int>{0, c.colour}));
  }
  EXPECT_EQ(steps, 3);
  std::fill(buffer.begin(), buffer.end(), 0);
  bstream_free(&l1());
  draw(5, {{30, 50, 70, 50}}, 0, 9);
  end(l1());
  dl_brush_fail_allocations(1);
  EXPECT_EQ(displist_draw_to_buffer(&views_state.view_array[1], &l1(), buffer.data(), 100, 0, 1, 1, 15), 0);
  EXPECT_EQ(std::set<int>(buffer.begin(), buffer.end()), std::set<int>{0});
  EXPECT_EQ(lines().size(), 1u);
}

// Highlight colours with a pattern cell draw the checker of c and c + 1.
TEST_F(DisplistReplay, HighlightPattern) {
  displist_state.replay_settings.pattern_cell = 2;
  draw(252, {{0, 50, 100, 50}});
  end(l1());
  ASSERT_EQ(displist_draw_view(&views_state.view_array[1], &l1(), 1, 0), 1);
  int row = -1;
  for (int y = 0; y < 100; ++y)
    if (screen(50, y) >= 252) row = y;
  ASSERT_GE(row, 0);
  for (int x = 0; x < 100; ++x)
    EXPECT_EQ(screen(x, row), ((x % 4 < 2) == (row % 4 < 2)) ? 252 : 253) << x;
  for (auto [x, y, cell, want] : std::vector<std::tuple<int, int, int, int>>{
           {0, 0, 3, 252}, {3, 0, 3, 253}, {-1, 0, 3, 253}, {-1, -1, 3, 252}, {5, 5, 0, 252}})
    EXPECT_EQ(dl_pattern_colour(x, y, 252, cell), want) << x << ',' << y << ',' << cell;
}

// Drawing while recording: the walk's flags, the overlay rule and a running
// capture decide; what is drawn lands in both planes.
TEST_F(DisplistReplay, ImmediateDrawingWhileRecording) {
  struct Case {
    const char* name;
    std::uint32_t walk;
    std::uint8_t colour;
    int overlay, capture;
    bool drawn;
  } cases[] = {
      {"plain", 0, 5, 0, 0, true},           {"not drawn", 0x10000, 5, 0, 0, false},
      {"hidden", 0x2000, 5, 0, 0, false},    {"hidden in an overlay", 0x2000, 253, 1, 0, true},
      {"overlay, low colour", 0, 5, 1, 0, false}, {"capture", 0, 5, 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pic_clear(0);
    displist_state.capture_active = c.capture;
    replay_use_view_raster(&views_state.view_array[1].proj.window);
    replay_set_current(c.walk, c.colour, 0);
    view_raster_line_now(10, 50, 90, 50, c.overlay);
    dl_segs.items = {{0, {50, 10, 50, 90}}};
    view_raster_segments_now(c.overlay);
    displist_state.capture_active = 0;
    EXPECT_EQ(count(c.colour) > 0, c.drawn);
    if (c.drawn) {
      EXPECT_EQ(count(c.colour), 80 + 80 - 1);
      for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 100; ++y) ASSERT_EQ(screen(x, y), base(x, y));
    }
  }
}

// Bad codes stop with error 200; a position left in a freed chunk draws nothing.
TEST_F(DisplistReplay, BrokenListsAndStalePositions) {
  ENT_HEADER* o = draw(5, {{10, 20, 90, 20}});
  const std::uint8_t bad = DL_CODE_COUNT;
  bstream_write(&l1(), 1, &bad);
  segment(l1(), 10, 30, 90, 30);
  end(l1());
  EXPECT_EQ(displist_draw_view(&views_state.view_array[1], &l1(), 0, 0), 0);
  EXPECT_EQ(count(5), 80);
  EXPECT_EQ(lines().size(), 1u);
  (void)o;
  BSTREAM gone{};
  bstream_add_chunk(&gone);
  const DL_POS stale{gone.chunks.first, BSTREAM_HEAD, 0};
  bstream_free(&gone);
  pic_clear(0);
  EXPECT_EQ(displist_draw_object_view(&views_state.view_array[1], &l1(), stale, 240, 0), 1);
  EXPECT_EQ(count(5), 0);
}

// A mesh replayed for one part draws the sides of that part's triangles only.
TEST_F(DisplistReplay, MeshPartsThroughTheDriver) {
  ENT_HEADER* o = object(2);
  ASSERT_TRUE(displist_begin_object(o, 2, 0, 0, 0));
  dl_mesh = {};
  const float pos[4][3] = {{10, 10, 0}, {40, 10, 0}, {10, 40, 0}, {80, 80, 0}};
  std::memcpy(dl_mesh.pos, pos, sizeof pos);
  dl_mesh.n_pos = 4;
  dl_mesh.n_norm = 1;
  dl_mesh.n_corner = 4;
  for (int i = 0; i < 4; ++i) dl_mesh.corner_pos[i] = static_cast<std::uint16_t>(i);
  dl_mesh.n_tri = 2;
  dl_mesh.tri = {0, 1, 2, 1, 3, 2};
  dl_mesh.tri_norm = {0, 0};
  dl_mesh.n_part = 2;
  dl_mesh.part_tag[0] = 1;
  dl_mesh.part_tag[1] = 2;
  dl_mesh.part_count[0] = dl_mesh.part_count[1] = 1;
  ASSERT_TRUE(displist_write_mesh(&l1()));
  displist_end_object(o);
  end(l1());
  for (int part : {1, 2}) {
    g_driver.clear();
    ASSERT_EQ(displist_draw_part_driver(&views_state.view_array[1], o->view_pos[1], 240, part), 1);
    int far = 0;
    for (const Pixel& p : g_driver) far += p.x >= 60;
    EXPECT_EQ(far > 0, part == 2) << part;
    EXPECT_FALSE(g_driver.empty());
  }
}

// Hidden-line sections: only the segment lists between a section's start and
// end, in the highlight colour.
TEST_F(DisplistReplay, SectionsDrawTheirSegmentListsInHighlight) {
  ENT_HEADER* o = object(5);
  ASSERT_TRUE(displist_begin_object(o, 5, 0, 0, 0));
  auto list_at = [](float y) {
    ASSERT_TRUE(displist_segments_begin(&l1()));
    const float a[2] = {10, y}, b[2] = {90, y};
    ASSERT_TRUE(displist_segments_add(&l1(), 0, a, b));
    ASSERT_TRUE(displist_segments_end(&l1()));
  };
  list_at(20);
  for (std::uint8_t mark : {0, 1}) {
    if (mark == 1) list_at(50);
    ASSERT_TRUE(dl_put_record(&l1(), DL_SECTION, &mark));
  }
  segment(l1(), 10, 60, 90, 60);
  list_at(80);
  displist_end_object(o);
  end(l1());
  ASSERT_EQ(displist_draw_sections(&views_state.view_array[1].proj.window, &l1()), 1);
  EXPECT_EQ(count(252), 80);
  int row = -1;
  for (int y = 0; y < 100; ++y)
    if (screen(50, y) == 252) row = y;
  EXPECT_NEAR(row, 50, 1);
}

// Driver lines in drawing units: clipped to the window and drawn pixel by
// pixel through the drawing operations' point; the view-dependent colour
// 244 is 245 in the current view and 246 in the others.
TEST_F(DisplistReplay, DriverLinesAndTheViewDependentColour) {
  view_set_current(1);
  const auto line = [](int slot, double y, int colour) {
    g_driver.clear();
    displist_state.line_colour = static_cast<std::uint8_t>(colour);
    view_draw_line_slot(slot, -50, y, 150, y);
    std::vector<int> out;  // first x, last x, then each colour once
    if (g_driver.empty()) return out;
    out = {g_driver.front().x, g_driver.back().x};
    for (const int c : driver_colours()) out.push_back(c);
    return out;
  };
  EXPECT_EQ(line(1, 50, 244), (std::vector<int>{0, 99, 245}));
  EXPECT_EQ(line(2, 10, 244), (std::vector<int>{0, 99, 246}));
  EXPECT_EQ(line(2, 200, 244), std::vector<int>{});  // outside
  EXPECT_EQ(line(3, 10, 7), (std::vector<int>{0, 99, 7}));
  displist_state.line_colour = 7;
}

// Boxed groups decide their line sets' visibility by box A against the
// planes, unless a drawing transform is on; the transform moves the points.
TEST_F(DisplistReplay, BoxedGroupsAndTheDrawingTransform) {
  dl_projection_from_view(&views_state.view_array[1]);
  displist_state.projection.plane_count = 1;
  const double keep_low_z[4] = {0, 0, -1, 5};  // inside while z <= 5
  std::copy(keep_low_z, keep_low_z + 4, displist_state.projection.planes[0]);
  ENT_HEADER* o = object(4);
  ASSERT_TRUE(displist_begin_object(o, 4, 0, 0, 0));
  std::uint8_t p[DL_PAYLOAD_MAX];
  DlBox box{{0, 0, 10, 100, 100, 20}, {}};  // wholly above the plane
  dl_encode_box(box, p);
  ASSERT_TRUE(dl_put_record(&l1(), DL_BOX_BEGIN, p));
  dl_mesh = {};
  const float pts[2][3] = {{10, 30, 0}, {90, 30, 0}};
  std::memcpy(dl_mesh.pos, pts, sizeof pts);
  dl_mesh.n_pos = 2;
  dl_mesh.n_edge = 1;
  dl_mesh.edge[0][1] = 1;
  ASSERT_TRUE(displist_write_lines(&l1(), 0));
  p[0] = 0;
  ASSERT_TRUE(dl_put_record(&l1(), DL_BOX_END, p));
  displist_end_object(o);
  end(l1());
  auto rows = [] {
    std::set<int> out;
    for (const Pixel& q : g_driver) out.insert(q.y);
    return out;
  };
  ASSERT_EQ(displist_draw_driver(&views_state.view_array[1], &l1(), 0, 0), 1);
  EXPECT_TRUE(g_driver.empty());
  const D_POINT up{0, 40, 0};
  draw_xform_set(nullptr, &up);
  ASSERT_EQ(displist_draw_driver(&views_state.view_array[1], &l1(), 0, 0), 1);
  draw_xform_set(nullptr, nullptr);
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_NEAR(*rows().begin(), 100 - 70, 2);  // y 30 moved to 70
}

}  // namespace
