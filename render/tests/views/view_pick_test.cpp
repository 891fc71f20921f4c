/*
 * Checks picking by writing display lists by hand and looking for hits near a spot. ListWriter
 * encodes records into a stream, usually the display list of view 0, and the fixture's pick() runs
 * view_pick_displist on it with a small square window. In these tests 0 means a hit, 2 nothing
 * found and 1 a stopped pick. The pick keeps its place between calls: mode 1 starts at the head of
 * the list and mode 0 goes on after the last hit. Hooks stand in for error reports, the break poll
 * and OpenGL selection, so they are reset around each test.
 */
#include "render/views/view_pick.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "geom/tests/model/model_fixture.h"
#include "render/views/view_coords.h"

namespace {

using model_test::identity;
using model_test::shifted;

// Writes display-list records into a view's list.
class ListWriter {
 public:
  explicit ListWriter(BSTREAM* s) : s_(s) {}
  // A null object is written with type 0. The tests use flags 0x40 for an object that picks and
  // window tests must refuse.
  ListWriter& object(ENT_HEADER* e, std::uint16_t flags = 0, DlCode code = DL_OBJECT) {
    std::uint8_t p[16];
    dl_encode_object({e, e ? e->type : 0, 7, 0, flags}, p);
    return put(code, p);
  }
  ListWriter& segment(float x1, float y1, float x2, float y2) {
    const float s[4] = {x1, y1, x2, y2};
    std::uint8_t p[16];
    dl_encode_segment(s, p);
    return put(DL_SEGMENT, p);
  }
  ListWriter& point(float x, float y) {
    std::uint8_t p[12];
    dl_encode_point({0, x, y}, p);
    return put(DL_POINT, p);
  }
  // Writes one group header with the box around its items, then the items. A non-zero
  // count_override replaces only the count in the header; the items are still written, so header
  // and data can be made to disagree.
  ListWriter& group(std::vector<DlSegItem> items, std::int16_t count_override = 0) {
    // The box starts inside out so that the first item sets all four sides: {0, 50, 100, 50} alone
    // gives exactly that box. With no items it stays inside out.
    DlSegGroup g{{1e30f, 1e30f, -1e30f, -1e30f}, static_cast<std::int16_t>(items.size())};
    for (const DlSegItem& it : items) {
      g.box[0] = std::fmin(g.box[0], std::fmin(it.p[0], it.p[2]));
      g.box[1] = std::fmin(g.box[1], std::fmin(it.p[1], it.p[3]));
      g.box[2] = std::fmax(g.box[2], std::fmax(it.p[0], it.p[2]));
      g.box[3] = std::fmax(g.box[3], std::fmax(it.p[1], it.p[3]));
    }
    if (count_override) g.count = count_override;
    std::uint8_t p[18];
    dl_encode_seggroup(g, p);
    put(DL_SEGGROUP, p);
    for (const DlSegItem& it : items) {
      std::uint8_t b[DL_SEGITEM_SIZE];
      dl_encode_segitem(it, b);
      // Items follow the header as bare bytes without a record code, so they bypass put().
      bstream_write(s_, DL_SEGITEM_SIZE, b);
    }
    return *this;
  }
  ListWriter& enter(ENT_HEADER* insert) {
    std::uint8_t p[8];
    dl_encode_pointer(insert, p);
    return put(DL_INSERT_ENTER, p);
  }
  ListWriter& leave() { return put(DL_INSERT_LEAVE, nullptr); }
  ListWriter& attr() {
    const std::uint8_t p[1] = {3};
    return put(DL_ATTR, p);
  }
  // Writes a lone code byte past dl_put_record, which lets a test plant a code that no record has.
  ListWriter& raw(std::uint8_t code) {
    bstream_write(s_, 1, &code);
    return *this;
  }
  // Makes reading go on at another position, which may lie in a different stream; nothing written
  // after this record in the same list is reached through it.
  ListWriter& cont(BSTREAM_POS at) {
    std::uint8_t p[10];
    dl_encode_pos({at.chunk, at.offset, 0}, p);
    return put(DL_CONTINUE, p);
  }
  ListWriter& end() { return put(DL_END, nullptr); }
  BSTREAM_POS tell() { return bstream_tell(s_); }

 private:
  ListWriter& put(DlCode code, const std::uint8_t* payload) {
    // EXPECT rather than ASSERT, since googletest's ASSERT macros need a function returning void
    // and this one returns the writer for chaining.
    EXPECT_TRUE(dl_put_record(s_, code, payload));
    return *this;
  }
  BSTREAM* s_;
};

class ViewPickTest : public model_test::ModelTest {
 protected:
  VIEW_REC* view_ = nullptr;
  OMOD_TYPESET all_{};
  std::vector<int> errors_;
  // Objects destroyed in TearDown, before the views and the model go.
  std::vector<ENT_HEADER*> owned_;

  void SetUp() override {
    ModelTest::SetUp();
    views_init();
    view_coords_reset();
    view_set_current(0);
    view_ = views_state.view_current;
    // The view is 100 by 100 pixels, so the spot (50, 50) used by most picks is its middle.
    ASSERT_EQ(view_init_plan(&view_->proj, 0, 0, 100, 100), 1);
    for (auto& w : all_.w) w = ~0u;
    errors_.clear();
    view_pick_hooks = VIEW_PICK_HOOKS{};
    // The lambda captures nothing and reaches errors_ through this static pointer. It must be set
    // again for each test, because googletest builds a new fixture object each time.
    static std::vector<int>* sink;
    sink = &errors_;
    view_pick_hooks.contour_error = [](int code) { sink->push_back(code); };
  }
  void TearDown() override {
    // Reset first, so that no hook outlives the fixture or the locals it writes to.
    view_pick_hooks = VIEW_PICK_HOOKS{};
    for (ENT_HEADER* e : owned_) obj_destroy(e, nullptr);
    views_free();
    ModelTest::TearDown();
  }
  ENT_HEADER* keep(ENT_HEADER* e) {
    owned_.push_back(e);
    return e;
  }
  // A test that writes a second list frees the stream first, so that the old records do not
  // precede the new ones.
  ListWriter list() { return ListWriter(&view_->display_list); }
  // The window reaches h either side of (x, y): with the default 1, a pick at (50, 50) covers 49
  // to 51 both ways.
  int pick(int mode, float x, float y, PICK_HIT* hit, int resolve = 0, float h = 1) {
    const float lo[2] = {x - h, y - h}, hi[2] = {x + h, y + h};
    return view_pick_displist(mode, view_, lo, hi, &all_, hit, resolve);
  }
};

TEST_F(ViewPickTest, RepeatedPicksStepThroughOverlappingObjectsOnce) {
  ENT_HEADER* a = keep(line({0, 0, 0}, {100, 100, 0}));
  ENT_HEADER* skipped = keep(line({0, 0, 0}, {1, 1, 0}));
  ENT_HEADER* far = keep(line({0, 0, 0}, {1, 1, 0}));
  ENT_HEADER* b = keep(line({0, 0, 0}, {1, 1, 0}));
  ENT_HEADER* c = keep(line({0, 0, 0}, {1, 1, 0}));
  list()
      .object(a).segment(0, 0, 100, 100).segment(40, 60, 60, 40)  // two segments through the spot: one hit
      .object(skipped, 0x40).segment(45, 45, 55, 55)               // flags meet the mask
      .object(far).segment(0, 90, 10, 90)
      .object(b).attr().point(50.5f, 49.5f)
      .object(c).group({{3, {0, 50, 100, 50}}})
      .end();
  PICK_HIT hit{};
  std::vector<ENT_HEADER*> found;
  // Mode 1 is used for the first pick alone; the loop ends on the 2 that follows c, the last
  // object hit.
  for (int mode = 1; pick(mode, 50, 50, &hit) == 0; mode = 0) found.push_back(hit.top);
  EXPECT_EQ(found, (std::vector<ENT_HEADER*>{a, b, c}));
  EXPECT_EQ(pick(0, 50, 50, &hit), 2);
  // The element is still the tag of c's group item, as the picks that found nothing left it in
  // place.
  EXPECT_EQ(hit.element, 3);

  // A type set without Lines finds nothing; mode 2 looks at the next object only.
  OMOD_TYPESET none{};
  const float lo[2] = {49, 49}, hi[2] = {51, 51};
  EXPECT_EQ(view_pick_displist(1, view_, lo, hi, &none, &hit, 0), 2);
  ASSERT_EQ(pick(1, 50, 50, &hit), 0);
  EXPECT_EQ(pick(2, 50, 50, &hit), 2);  // the next object is the skipped one
  EXPECT_TRUE(errors_.empty());
}

TEST_F(ViewPickTest, GroupTagsFromFourHundredNameNoElement) {
  struct Case {
    std::int16_t tag, element;
  } cases[] = {{0, 0}, {5, 5}, {399, 399}, {400, -1}, {1000, -1}};
  for (const Case& c : cases) {
    bstream_free(&view_->display_list);
    ENT_HEADER* e = keep(line({0, 0, 0}, {1, 1, 0}));
    // The first item misses the window and the last one also touches it at (50, 50). The expected
    // element comes from the middle one, so the first item hit in list order decides.
    list().object(e).group({{1, {0, 10, 5, 10}}, {c.tag, {45, 40, 55, 60}}, {2, {50, 50, 60, 60}}}).end();
    PICK_HIT hit{};
    ASSERT_EQ(pick(1, 50, 50, &hit), 0) << c.tag;
    EXPECT_EQ(hit.element, c.element) << c.tag;
  }
}

TEST_F(ViewPickTest, BadListsStopThePickWithContourErrors) {
  struct Case {
    const char* what;
    int inserts;
    int negative_count, bad_code;
    int result, error;
  } cases[] = {{"twenty nested Inserts", 20, 0, 0, 0, 0},
               {"twenty-one nested Inserts", 21, 0, 0, 1, 202},
               {"a group with a negative count", 0, 1, 0, 1, 200},
               {"an unknown code", 0, 0, 1, 1, 200}};
  const std::int32_t blk = block();
  ENT_HEADER* ins = keep(insert(blk, identity()));
  for (const Case& c : cases) {
    bstream_free(&view_->display_list);
    errors_.clear();
    ENT_HEADER* e = keep(line({0, 0, 0}, {1, 1, 0}));
    ListWriter w = list();
    w.object(e);
    for (int i = 0; i < c.inserts; ++i) w.enter(ins);
    if (c.negative_count) w.group({{1, {45, 45, 55, 55}}}, -1);
    if (c.bad_code) w.raw(DL_CODE_COUNT);
    // This segment would be a hit in each case. A result of 1 therefore shows that the pick
    // stopped at the bad record before reaching it.
    w.segment(45, 45, 55, 55).end();
    PICK_HIT hit{};
    EXPECT_EQ(pick(1, 50, 50, &hit), c.result) << c.what;
    EXPECT_EQ(errors_, c.error ? std::vector<int>{c.error} : std::vector<int>{}) << c.what;
  }
}

TEST_F(ViewPickTest, HitGeometryCarriesTheInsertProductAndMirrorParity) {
  const std::int32_t blk = block();
  ENT_HEADER* outer = keep(insert(blk, shifted(10, 0, 0)));
  MAT4 turn = identity();
  mat4_rotate_axis(&turn, -3, GEO_HALF_PI);
  ENT_HEADER* inner = keep(insert(blk, turn));
  ENT_HEADER* l = keep(line({1, 0, 0}, {2, 0, 0}));
  // The object record gives the hit's top; the component record inside the two Inserts gives what
  // was drawn.
  list().object(outer).enter(outer).enter(inner).object(l, 0, DL_COMPONENT).segment(45, 45, 55, 55).end();
  PICK_HIT hit{};
  ASSERT_EQ(pick(1, 50, 50, &hit, 1), 0);
  EXPECT_EQ(hit.top, outer);
  EXPECT_EQ(hit.drawn, l);
  ASSERT_EQ(hit.geometry_valid, 1);
  EXPECT_EQ(hit.has_matrix, 1);
  EXPECT_EQ(hit.geometry.kind, OT_LINE);
  const auto* g = reinterpret_cast<const LINE_DATA*>(hit.geometry.data);
  // Turned a quarter about z, then moved 10 along x: outer · inner.
  EXPECT_TRUE(geo_test::near(g->start, {10, 1, 0}, 1e-12));
  EXPECT_TRUE(geo_test::near(g->end, {10, 2, 0}, 1e-12));
  pick_hit_release(&hit);
  EXPECT_EQ(hit.geometry_valid, 0);

  // An Arc under one mirrored Insert has its sweep negated; under two, not.
  ENT_HEADER* arc = keep(obj_alloc(OT_ARC));
  auto* ad = ent_data_as<ARC_DATA>(arc);
  ad->radius = 1;
  ad->normal = {0, 0, 1};
  ad->centre = {0, 0, 0};
  ad->start = {1, 0, 0};
  ad->end = {0, 1, 0};
  ad->start_angle = 0;
  ad->sweep = GEO_HALF_PI;
  MAT4 mirror = identity();
  // Negating the x axis mirrors the Insert; the reversed flag is set by hand below to match the
  // matrix.
  mirror[0] = -1;
  ENT_HEADER* m1 = keep(insert(blk, mirror));
  ENT_HEADER* m2 = keep(insert(blk, mirror));
  m1->flags2 |= ENT2_REVERSED;
  m2->flags2 |= ENT2_REVERSED;
  for (int mirrors : {1, 2}) {
    bstream_free(&view_->display_list);
    ListWriter w = list();
    w.object(m1).enter(m1);
    if (mirrors == 2) w.enter(m2);
    w.object(arc, 0, DL_COMPONENT).segment(45, 45, 55, 55).end();
    ASSERT_EQ(pick(1, 50, 50, &hit, 1), 0) << mirrors;
    const auto* a = reinterpret_cast<const ARC_DATA*>(hit.geometry.data);
    EXPECT_EQ(a->sweep, mirrors == 1 ? -GEO_HALF_PI : GEO_HALF_PI) << mirrors;
  }

  // A hit from an object alone: no Inserts, the outermost owner on top.
  ENT_HEADER* group = keep(composite(OT_GROUP));
  ENT_HEADER* member = add(group, line({1, 2, 3}, {4, 5, 6}));
  ASSERT_EQ(pick_hit_from_object(member, &hit), 0);
  EXPECT_EQ(hit.top, group);
  EXPECT_EQ(hit.element, -1);
  EXPECT_EQ(hit.has_matrix, 0);
  ENT_HEADER* text = keep(obj_alloc(OT_TEXT));
  EXPECT_EQ(pick_hit_from_object(text, &hit), 1);  // no geometry for the type
}

TEST_F(ViewPickTest, WindowTestNeedsEverythingDrawnInside) {
  const float lo[2] = {0, 0}, hi[2] = {50, 50};
  ENT_HEADER* e = keep(line({0, 0, 0}, {1, 1, 0}));
  // The object has no position in the view's list yet, so there is nothing to read and the answer
  // is 0.
  EXPECT_EQ(rectf_pick_test(lo, hi, e, 0), 0);  // no list in the view

  struct Case {
    const char* what;
    // Each row writes its own list through a lambda without captures, which converts to this plain
    // function pointer.
    void (*write)(ListWriter&, ENT_HEADER*);
    int result;
  } cases[] = {
      {"attributes only", [](ListWriter& w, ENT_HEADER* o) { w.object(o).attr().attr().end(); }, 0},
      {"segment and point inside", [](ListWriter& w, ENT_HEADER* o) { w.object(o).segment(1, 1, 49, 49).point(2, 2).end(); }, 1},
      {"one end outside", [](ListWriter& w, ENT_HEADER* o) { w.object(o).segment(1, 1, 51, 49).end(); }, 0},
      {"group box inside", [](ListWriter& w, ENT_HEADER* o) { w.object(o).group({{1, {5, 5, 10, 10}}}).end(); }, 1},
      {"object refuses windows", [](ListWriter& w, ENT_HEADER* o) { w.object(o, 0x40).segment(1, 1, 2, 2).end(); }, 0},
      {"next object not read", [](ListWriter& w, ENT_HEADER* o) { w.object(o).point(3, 3).object(o).point(99, 99).end(); }, 1},
      {"unknown code", [](ListWriter& w, ENT_HEADER* o) { w.object(o).point(3, 3).raw(DL_CODE_COUNT + 1).end(); }, 0},
  };
  for (const Case& c : cases) {
    bstream_free(&view_->display_list);
    ListWriter w = list();
    c.write(w, e);
    // The window test starts from the object's stored position, so it is pointed at the head of
    // the list just written. In the "next object not read" row, the point at (99, 99) would give 0
    // if reading went past the first object.
    e->view_pos[0] = {view_->display_list.chunks.first, BSTREAM_HEAD, 0};
    EXPECT_EQ(rectf_pick_test(lo, hi, e, 0), c.result) << c.what;
  }
  // The position refers to a chunk of the view's list, so it is cleared before TearDown destroys
  // the object.
  e->view_pos[0] = {};
}

TEST_F(ViewPickTest, ContinuationsAndBreaks) {
  BSTREAM other{};
  ListWriter tail(&other);
  // Puts a record ahead of the target, so that the continuation has to honour the offset and not
  // just start at the stream's head.
  tail.attr();
  const BSTREAM_POS there = tail.tell();
  ENT_HEADER* e = keep(line({0, 0, 0}, {1, 1, 0}));
  tail.segment(45, 45, 55, 55).end();
  list().object(e).cont(there);
  PICK_HIT hit{};
  EXPECT_EQ(pick(1, 50, 50, &hit), 0);
  view_pick_hooks.break_poll = [] { return 1; };
  // The same list gave a hit a moment ago; a poll returning 1 turns that into a stopped pick.
  EXPECT_EQ(pick(1, 50, 50, &hit), 1);
  view_pick_hooks.break_poll = nullptr;
  bstream_free(&other);
  bstream_free(&view_->display_list);
  EXPECT_EQ(pick(1, 50, 50, &hit), 2);  // no list at all
}

TEST_F(ViewPickTest, RectanglePickInAnOpenGlViewGoesThroughSelection) {
  // Static because the hooks' lambdas capture nothing.
  static ENT_HEADER* objects[2];
  static std::int16_t sub[4];
  static VP2_MAP scratch;
  objects[0] = keep(line({0, 0, 0}, {1, 1, 0}));
  objects[1] = keep(line({0, 0, 0}, {1, 1, 0}));
  view_->flags |= VIEW_GL;
  view_pick_hooks.gl_select = [](VIEW_REC* v, const std::int16_t s[4], const OMOD_TYPESET*) {
    scratch = v->proj.window;
    std::copy(s, s + 4, sub);
    // Reports two hits, which gl_hit then hands out by index: mode 1 takes the first, mode 0 the
    // second, and a third pick finds 2.
    return 2;
  };
  view_pick_hooks.gl_hit = [](int i, ENT_HEADER** top, ENT_HEADER** drawn) {
    *top = *drawn = objects[i];
    return 1;
  };
  const float c1[2] = {80, 10}, c2[2] = {20, 150};  // reaches past the view's top
  PICK_HIT hit{};
  ASSERT_EQ(view_pick_in_rect(c1, c2, view_, 1, &all_, &hit, 0), 0);
  EXPECT_EQ(hit.top, objects[0]);
  // The corners are sorted, cut to the view and turned upside down: y from 10 to 150 becomes 10 to
  // 100, then rows 0 to 90 of the 100.
  EXPECT_EQ(scratch.dx0, 20);
  EXPECT_EQ(scratch.dy0, 0);
  EXPECT_EQ(scratch.dx1, 80);
  EXPECT_EQ(scratch.dy1, 90);
  // The right and bottom passed to the selection are one past the last pixel, 81 for 80 and 91 for
  // 90.
  EXPECT_EQ(sub[2], 81);
  EXPECT_EQ(sub[3], 91);
  ASSERT_EQ(view_pick_in_rect(c1, c2, view_, 0, &all_, &hit, 0), 0);
  EXPECT_EQ(hit.top, objects[1]);
  EXPECT_EQ(view_pick_in_rect(c1, c2, view_, 0, &all_, &hit, 0), 2);
  const float off1[2] = {200, 200}, off2[2] = {300, 300};
  EXPECT_EQ(view_pick_in_rect(off1, off2, view_, 1, &all_, &hit, 0), 2);  // outside the view
  view_pick_hooks.gl_select = nullptr;
  EXPECT_EQ(view_pick_at_screen(50, 50, 10, view_, 1, &all_, &hit, 0, 1), 2);  // no selection back end
}

TEST(RectfTest, ClipSegment) {
  const float lo[2] = {0, 0}, hi[2] = {10, 10};
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The result is 1 when part of the segment lies in the box. From (-5, 8) to (3, 16) it crosses x
  // = 0 at y = 13, above the box, so 0; from (-1, 12) to (12, -1) it crosses y = 10 at x = 1, so
  // 1. An end inside is enough even when the other is NaN.
  struct Case {
    float a[2], b[2];
    int result;
  } cases[] = {
      {{5, 5}, {20, 20}, 1},     {{-5, 5}, {15, 5}, 1},    {{-5, -5}, {-1, 20}, 0}, {{-5, 8}, {3, 16}, 0},
      {{-5, 6}, {6, -5}, 1},     {{-1, 12}, {12, -1}, 1},  {{5, 5}, {nan, 5}, 1},   {{-5, 5}, {nan, nan}, 0},
      {{nan, 20}, {20, -20}, 0}, {{20, 20}, {30, -5}, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(rectf_clip_segment(lo, hi, c.a, c.b), c.result) << c.a[0] << ',' << c.a[1] << " " << c.b[0] << ',' << c.b[1];
  float l[2], h[2];
  const float p[2] = {7, -3}, q[2] = {2, 4};
  rectf_from_corners(p, q, l, h);
  EXPECT_EQ(l[0], 2);
  EXPECT_EQ(l[1], -3);
  EXPECT_EQ(h[0], 7);
  EXPECT_EQ(h[1], 4);
  // A point exactly on the border counts as inside.
  const float edge[2] = {10, 0};
  EXPECT_EQ(rectf_contains_point(lo, hi, edge), 1);
}

}  // namespace
