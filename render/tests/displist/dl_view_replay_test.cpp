/*
 * Builds display lists record by record, replays them through the view replay functions and
 * compares what comes out with what was written. For most tests the fixture puts recorders into
 * the replay hooks, so lines, colours, widths, curves and messages collect in vectors. Those
 * vectors are shared by all tests: the fixture clears them at the start, and a test that replays
 * again must clear what it checks again. The fast replay and the markers drawn by view number are
 * checked by the bytes they leave in two raster planes instead.
 */
#include "render/displist/dl_view_replay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/msg/msg.h"
#include "render/raster/raster_hook.h"
#include "render/screen/screen_maps.h"
#include "render/tests/displist/dl_fixture.h"
#include "scene/drafting/draft_types.h"

namespace {
namespace view_replay_cases {

struct Line {
  double x1, y1, x2, y2;
};
// The recorders live at namespace scope because the hook functions receive no pointer to the
// fixture. Their order is the order of the calls, which the tests rely on when they index into
// them.
std::vector<Line> drawn;
std::vector<int> colours, widths;
// What one curve call reported: kind is an OT_ value for a recovered curve or -1 for an object
// left as segments. arc is filled for circles and arcs and stays zero for the rest.
struct Curve {
  int kind;
  ARC_DATA arc;
  ENT_HEADER* object;
};
std::vector<Curve> curves;
int curve_ends = 0;
std::vector<std::string> said;

void keep_line(const VP2_MAP*, double x1, double y1, double x2, double y2) { drawn.push_back({x1, y1, x2, y2}); }
int keep_colour(int c) {
  colours.push_back(c);
  return 0;
}
void keep_width(int w) { widths.push_back(w); }
// The record is copied because the checks run after the replay has returned. It is read for
// circles and arcs alone, and a circle fills just the first sizeof(CIRCLE_DATA) bytes of arc,
// leaving the arc's own members zero.
void keep_curve(const VP2_MAP*, int kind, const void* record, ENT_HEADER* object, ENT_HEADER*) {
  Curve c{kind, {}, object};
  if (kind == OT_CIRCLE) std::memcpy(&c.arc, record, sizeof(CIRCLE_DATA));
  if (kind == OT_ARC) std::memcpy(&c.arc, record, sizeof(ARC_DATA));
  curves.push_back(c);
}

class ViewReplay : public dl_test::DisplistTest {
 protected:
  void SetUp() override {
    DisplistTest::SetUp();
    drawn.clear();
    colours.clear();
    widths.clear();
    curves.clear();
    said.clear();
    curve_ends = 0;
    // Set after the base fixture's SetUp and emptied before its TearDown. The positions in the
    // braces must follow the order of the hook members: line, colour, width, curve, curve end.
    dl_replay_hooks = {&keep_line, &keep_colour, &keep_width, &keep_curve, [] { ++curve_ends; }};
    bstream_init(&s_);
    msg_reset();
    // With muting and collecting both off, a message goes to the window seam below, where said
    // keeps its text.
    msg_state.msg_mute = 0;
    msg_state.msg_collect = 0;
    msg_seams.msg_window_add_line = [](const char* line, int) { said.emplace_back(line); };
  }
  // The options that single tests switch on are put back here, so a test that stops at a failed
  // ASSERT does not change the mode of the next one.
  void TearDown() override {
    msg_seams.msg_window_add_line = nullptr;
    msg_reset();
    dl_replay_hooks = {};
    displist_state.fast_pixels = 0;
    displist_state.recover_curves = displist_state.recover_path_curves = 0;
    bstream_free(&s_);
    DisplistTest::TearDown();
  }
  const VP2_MAP* map() const { return &views_state.view_array[0].proj.window; }
  // Writes a group record with its bounding box and count, then n items without a code byte of
  // their own. Each segment climbs from y0 to y0 + step while x advances by step, so the box is n
  // * step wide and step high: 5 segments of step 0.1 from (10, 10) fill 10 to 10.5 by 10 to 10.1.
  void seggroup(int n, float x0, float y0, float step) {
    std::uint8_t p[DL_PAYLOAD_MAX];
    dl_encode_seggroup({{x0, y0, x0 + n * step, y0 + step}, static_cast<std::int16_t>(n)}, p);
    ASSERT_TRUE(dl_put_record(&s_, DL_SEGGROUP, p));
    for (int i = 0; i < n; ++i) {
      std::uint8_t item[DL_SEGITEM_SIZE];
      dl_encode_segitem({0, {x0 + i * step, y0, x0 + (i + 1) * step, y0 + step}}, item);
      ASSERT_TRUE(bstream_write(&s_, DL_SEGITEM_SIZE, item));
    }
  }
  void marker(std::uint32_t kind, float x, float y) {
    std::uint8_t p[DL_PAYLOAD_MAX];
    dl_encode_point({kind, x, y}, p);
    ASSERT_TRUE(dl_put_record(&s_, DL_POINT, p));
  }
  // The zero payload serves records whose contents do not matter to the test, codes that are not
  // valid, and a continuation whose target is filled in later.
  void raw(DlCode code) {
    std::uint8_t p[DL_PAYLOAD_MAX] = {};
    ASSERT_TRUE(dl_put_record(&s_, code, p));
  }
  // Colour 240 lets the records choose their colours, while another value, such as 7, replaces
  // them. Without a start position the whole list is replayed.
  void replay(int colour = 240, const DL_POS* start = nullptr) {
    view_displist_replay(map(), &s_, start, colour, nullptr);
  }
  BSTREAM s_;
};

TEST_F(ViewReplay, EveryRecordOfAHandWrittenListIsReadAndTheDrawnOnesDrawn) {
  ENT_HEADER* o = object();
  header(s_, o, 5, 0, DL_OBJECT, 1);
  raw(DL_ATTR);
  raw(DL_SUBITEM);
  segment(s_, 1, 2, 3, 4);
  seggroup(2, 10, 10, 5);
  marker(0, 50, 50);
  raw(DL_INSERT_ENTER);
  raw(DL_INSERT_LEAVE);
  // A continuation over bytes that would end the list as broken.
  const BSTREAM_POS jump_at = bstream_tell(&s_);
  // Written with an empty target first, because the position to jump to is known only after the
  // bad code 12 has been appended. The payload is then overwritten in place, one byte past
  // jump_at, since the code byte comes first.
  raw(DL_CONTINUE);
  raw(static_cast<DlCode>(12));
  const BSTREAM_POS target = bstream_tell(&s_);
  std::uint8_t p[DL_PAYLOAD_MAX];
  dl_encode_pos({target.chunk, target.offset, 0}, p);
  bstream_write_at({jump_at.chunk, static_cast<std::uint16_t>(jump_at.offset + 1)}, dl_payload_size[DL_CONTINUE], p);
  header(s_, o, 6, 0, DL_COMPONENT, 2);
  segment(s_, 7, 7, 8, 8);
  end(s_);
  replay();
  // One segment, two from the group, two lines of marker kind 0 and one segment after the jump.
  // Hence drawn[2] is the group's second segment, starting at 10 + 5 = 15, and drawn[5] is the one
  // behind the continuation.
  ASSERT_EQ(drawn.size(), 1u + 2u + 2u + 1u);
  EXPECT_DOUBLE_EQ(drawn[0].x2, 3);
  EXPECT_DOUBLE_EQ(drawn[2].x1, 15);
  EXPECT_DOUBLE_EQ(drawn[5].y2, 8);
  EXPECT_EQ(colours, std::vector<int>{5});  // an attribute record changes nothing without a deferred colour
  // Both headers set their width, though the component's colour 6 was ignored.
  EXPECT_EQ(widths, (std::vector<int>{1, 2}));
  EXPECT_TRUE(said.empty());
  EXPECT_EQ(displist_state.replay_running, 0);
}

TEST_F(ViewReplay, ColoursComeFromTheCallerTheRecordOrTheAttributeRecords) {
  ENT_HEADER* o = object();
  header(s_, o, 5);
  header(s_, o, 243);  // deferred: 5 stays until the attribute record
  segment(s_, 0, 0, 1, 1);
  header(s_, o, 9, 0, DL_COMPONENT);
  header(s_, o, 11);
  header(s_, o, 12, 0, DL_COMPONENT);  // not deferred: no change
  end(s_);
  replay();
  // The 243 header adds no entry of its own; the component after it supplies 9. Header 11 ends the
  // deferral, so the component with 12 adds nothing.
  EXPECT_EQ(colours, (std::vector<int>{5, 9, 11}));
  colours.clear();
  replay(7);
  EXPECT_EQ(colours, (std::vector<int>{7, 7, 7}));
}

// Flags 0x0100 and 0x0004 each suffice to hide an object, and its colour is not set either. The
// hidden group's items must still be stepped over, as they carry no codes and the next header lies
// behind them.
TEST_F(ViewReplay, AnObjectMarkedToBePassedOverDrawsNothing) {
  ENT_HEADER* o = object();
  header(s_, o, 5, 0x0100);
  segment(s_, 0, 0, 1, 1);
  seggroup(3, 0, 0, 1);
  marker(0, 5, 5);
  header(s_, o, 5, 0x0004);
  segment(s_, 0, 0, 1, 1);
  header(s_, o, 6);
  segment(s_, 2, 2, 3, 3);
  end(s_);
  replay();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_DOUBLE_EQ(drawn[0].x1, 2);
  EXPECT_EQ(colours, std::vector<int>{6});
}

TEST_F(ViewReplay, FastModeDrawsFiveSegmentsInsideAPixelAsOneLineButNotFour) {
  ENT_HEADER* o = object();
  header(s_, o, 5);
  seggroup(5, 10, 10, 0.1f);
  seggroup(4, 20, 20, 0.1f);
  seggroup(5, 30, 30, 2.0f);  // wider than a pixel
  end(s_);
  displist_state.fast_pixels = 1;
  replay();
  // The first group is 0.5 pixel wide and becomes a single line across its box, from 10 to 10.5.
  // The second is as small but one segment short of the limit, so its first line ends at 20.1. The
  // third has enough segments but is 10 units wide.
  ASSERT_EQ(drawn.size(), 1u + 4u + 5u);
  EXPECT_NEAR(drawn[0].x1, 10, 1e-6);
  EXPECT_NEAR(drawn[0].x2, 10.5, 1e-6);
  EXPECT_NEAR(drawn[1].x2, 20.1, 1e-6);
}

TEST_F(ViewReplay, BrokenListsEndWithContourError200) {
  ENT_HEADER* o = object();
  header(s_, o, 5);
  segment(s_, 0, 0, 1, 1);
  raw(static_cast<DlCode>(12));
  segment(s_, 2, 2, 3, 3);
  end(s_);
  replay();
  EXPECT_EQ(drawn.size(), 1u);  // what came before stays drawn
  ASSERT_EQ(said.size(), 1u);
  // The message for the unknown code is the reference: each case below must produce the same text,
  // exactly once.
  const std::string broken = said[0];

  const struct {
    const char* what;
    void (*write)(ViewReplay*, BSTREAM&);
  } cases[] = {
      {"a continuation into no chunk of the list",
       [](ViewReplay*, BSTREAM& s) {
         std::uint8_t p[DL_PAYLOAD_MAX];
         // Static because the list keeps this address after the lambda returns and the replay
         // meets it later. It is never linked into the list, which is what makes the target
         // invalid.
         static BSTREAM_CHUNK elsewhere{};
         dl_encode_pos({&elsewhere, BSTREAM_HEAD, 0}, p);
         dl_put_record(&s, DL_CONTINUE, p);
       }},
      {"a continuation to an offset past its chunk",
       [](ViewReplay*, BSTREAM& s) {
         std::uint8_t p[DL_PAYLOAD_MAX];
         dl_encode_pos({s.chunks.first, BSTREAM_CHUNK_SIZE, 0}, p);
         dl_put_record(&s, DL_CONTINUE, p);
       }},
      {"segments running past the list's end",
       [](ViewReplay*, BSTREAM& s) {
         std::uint8_t p[DL_PAYLOAD_MAX];
         // 30000 still fits the 16-bit count, but the list holds far fewer bytes than that many
         // items need.
         dl_encode_seggroup({{0, 0, 1, 1}, 30000}, p);
         dl_put_record(&s, DL_SEGGROUP, p);
       }},
      {"a code past the table", [](ViewReplay*, BSTREAM& s) { std::uint8_t c = 200; bstream_write(&s, 1, &c); }},
  };
  for (const auto& c : cases) {
    bstream_free(&s_);
    bstream_init(&s_);
    said.clear();
    drawn.clear();
    header(s_, o, 5);
    c.write(this, s_);
    // This segment would show up in drawn if the replay carried on past the broken record.
    segment(s_, 2, 2, 3, 3);
    end(s_);
    replay();
    EXPECT_TRUE(drawn.empty()) << c.what;
    ASSERT_EQ(said.size(), 1u) << c.what;
    EXPECT_EQ(said[0], broken) << c.what;
  }
  // A list that starts with its end draws nothing and says nothing.
  bstream_free(&s_);
  bstream_init(&s_);
  said.clear();
  drawn.clear();
  raw(DL_END);
  segment(s_, 2, 2, 3, 3);
  replay();
  EXPECT_TRUE(drawn.empty());
  EXPECT_TRUE(said.empty());
}

// The object runs from its header to the next top-level one, so the component with colour 7
// belongs to it while the objects before and after stay out.
TEST_F(ViewReplay, AStartPositionReplaysExactlyThatObject) {
  ENT_HEADER* o = object();
  header(s_, o, 5);
  segment(s_, 0, 0, 1, 1);
  // Taken before the header is written, so that the start position points at the header's code
  // byte.
  const BSTREAM_POS second = bstream_tell(&s_);
  header(s_, o, 6);
  segment(s_, 2, 2, 3, 3);
  header(s_, o, 7, 0, DL_COMPONENT);
  segment(s_, 4, 4, 5, 5);
  header(s_, o, 8);
  segment(s_, 6, 6, 7, 7);
  end(s_);
  const DL_POS start{second.chunk, second.offset, 0};
  replay(240, &start);
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_DOUBLE_EQ(drawn[0].x1, 2);
  EXPECT_DOUBLE_EQ(drawn[1].x1, 4);
}

TEST_F(ViewReplay, MarkersDrawTheirLinesAtTheirPixelSizes) {
  // One world unit a pixel in this view.
  const struct {
    // half is the farthest reach from the marker's centre in pixels, turned into world units by
    // the map's scale below. Kinds 2, 7 and -1 draw nothing.
    int kind;
    std::size_t count;
    double half;
  } cases[] = {{0, 2, 3}, {1, 3, 1}, {2, 0, 0}, {3, 4, 3}, {4, 4, 3}, {5, 2, 4}, {6, 2, 2}, {7, 0, 0}, {-1, 0, 0}};
  for (const auto& c : cases) {
    drawn.clear();
    const float p[2] = {50, 40};
    view_draw_marker(c.kind, map(), p);
    ASSERT_EQ(drawn.size(), c.count) << c.kind;
    if (!c.count) continue;
    double reach = 0;
    for (const Line& l : drawn)
      reach = std::max({reach, std::fabs(l.x1 - 50), std::fabs(l.x2 - 50), std::fabs(l.y1 - 40), std::fabs(l.y2 - 40)});
    EXPECT_NEAR(reach, c.half * map()->scale, 1e-9) << c.kind;
  }
}

TEST_F(ViewReplay, TheFastReplayDrawsIntoTheRasterAndMarkersFollowTheView) {
  std::vector<std::uint8_t> a(100 * 100, 0), b(100 * 100, 0);
  raster_state = RASTER_STATE{};
  raster_state.plane_a = a.data();
  raster_state.plane_b = b.data();
  raster_state.width = raster_state.height = 100;
  raster_state.off = 0;
  raster_hooks_default();
  BSTREAM& list = views_state.view_array[1].display_list;
  ENT_HEADER* o = object();
  header(list, o, 4);
  segment(list, 10.5f, 80.5f, 30.5f, 80.5f);
  DisplistTest::end(list);
  const VP2_MAP* m1 = &views_state.view_array[1].proj.window;
  const int row = vp2_world_y_to_device(m1, 80.5), x0 = vp2_world_x_to_device(m1, 10.5),
            x1 = vp2_world_x_to_device(m1, 30.5);
  auto at = [&a](int x, int y) { return a[static_cast<std::size_t>(y) * 100 + static_cast<std::size_t>(x)]; };
  view_displist_replay_fast(&views_state.view_array[1], nullptr, 240);
  EXPECT_EQ(at(x0, row), 4);
  EXPECT_EQ(at(x1, row), 4);
  EXPECT_EQ(b[static_cast<std::size_t>(row) * 100 + static_cast<std::size_t>(x0 + 5)], 4);
  EXPECT_EQ(at(x0, row + 2), 0);
  // The fast replay switches its pixel mode off again when it is done, so later replays are not
  // affected.
  EXPECT_EQ(displist_state.fast_pixels, 0);
  // Locked: nothing.
  a.assign(a.size(), 0);
  // Plane a was wiped just before, so a zero there shows that the locked call drew nothing; plane
  // b still holds the first replay's pixels.
  displist_state.replay_locked = 1;
  view_displist_replay_fast(&views_state.view_array[1], nullptr, 240);
  displist_state.replay_locked = 0;
  EXPECT_EQ(at(x0 + 5, row), 0);
  // A marker asked in colour 244: 245 in the current view, 246 in another; then 244 again.
  raster_set_colour(244);
  const float p[2] = {50.5f, 49.5f};
  // The pixel is computed from view 0's map but checked for view 1 as well, which works as long as
  // both views map this point alike.
  const int mx = vp2_world_x_to_device(map(), 50.5), my = vp2_world_y_to_device(map(), 49.5);
  view_draw_marker_in_view(0, 6, p);
  EXPECT_EQ(at(mx, my), 245);
  view_draw_marker_in_view(1, 6, p);
  EXPECT_EQ(at(mx, my), 246);
  EXPECT_EQ(raster_state.requested, 244);
  EXPECT_EQ(raster_state.colour, 245);
  // The planes are local vectors, so the raster must not keep pointing at them after the test.
  raster_state = RASTER_STATE{};
}

TEST_F(ViewReplay, CurveRecoveryReportsCirclesArcsAndTextsInTheViewPlane) {
  // The normal (0, 0, 2) is parallel to the view's normal though not of unit length, and the
  // circle is recovered. The tilted one with (0, 1, 1) is not and is reported as -1.
  ENT_HEADER* circle = obj_alloc(OT_CIRCLE);
  *ent_data_as<CIRCLE_DATA>(circle) = {5, {0, 0, 2}, {10, 10, 0}};
  ENT_HEADER* tilted = obj_alloc(OT_CIRCLE);
  *ent_data_as<CIRCLE_DATA>(tilted) = {5, {0, 1, 1}, {10, 10, 0}};
  ENT_HEADER* arc = obj_alloc(OT_ARC);
  *ent_data_as<ARC_DATA>(arc) = ARC_DATA{{3, {0, 0, -1}, {0, 0, 0}}, {3, 0, 0}, {0, 3, 0}, 0, 1.5};
  ENT_HEADER* text = obj_alloc(OT_TEXT);
  TEXT_REC t{};
  MAT4 identity;
  mat4_identity(&identity);
  t.placement = identity;
  std::memcpy(ent_data(text), &t, sizeof t);
  for (ENT_HEADER* e : {circle, tilted, arc, text}) lst_append_in_slot(0, &scene_state.scene_objects, e);
  for (ENT_HEADER* e : {circle, tilted, arc, text}) {
    header(s_, e, 5);
    segment(s_, 1, 1, 2, 2);
    marker(0, 1, 1);
  }
  end(s_);
  MAT4 m;
  mat4_identity(&m);
  const D_POINT normal{0, 0, 1};
  displist_state.recover_curves = 1;
  view_displist_replay_curves(map(), &s_, nullptr, 240, &normal, &m);
  ASSERT_EQ(curves.size(), 4u);
  EXPECT_EQ(curves[0].kind, OT_CIRCLE);
  EXPECT_EQ(curves[1].kind, -1);
  EXPECT_EQ(curves[2].kind, OT_ARC);
  EXPECT_EQ(curves[3].kind, OT_TEXT);
  // The arc's normal pointed away from the viewer: turned, and its sweep negated.
  EXPECT_DOUBLE_EQ(curves[2].arc.normal.z, 1);
  EXPECT_DOUBLE_EQ(curves[2].arc.sweep, -1.5);
  // Every object has one segment and a marker of two lines: three objects give 3 each and the text
  // gives its marker's 2, so 11 in all.
  EXPECT_EQ(curve_ends, 3);
  // The text's segments are passed over, its marker drawn; the others' drawn.
  EXPECT_EQ(drawn.size(), 3u * (1 + 2) + 2u);
  // Without the option: no curve, every object as segments.
  curves.clear();
  displist_state.recover_curves = 0;
  view_displist_replay_curves(map(), &s_, nullptr, 240, &normal, &m);
  ASSERT_EQ(curves.size(), 4u);
  for (const Curve& c : curves) EXPECT_EQ(c.kind, -1);
}

}  // namespace view_replay_cases
}  // namespace
