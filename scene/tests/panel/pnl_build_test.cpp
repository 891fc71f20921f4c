// Panel build: operation frames, outline operations and their failures,
// body operations, view-only records, the kinds' phases, and a whole panel
// with a cut-out and ten holes.
#include "scene/panel/pnl_build.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "core/text/resfield.h"
#include "geom/model/o_extents.h"
#include "geom/curves/contour_builder.h"
#include "geom/surface/extrude_prism.h"
#include "geom/tests/curves/contour_fixtures.h"
#include "geom/tests/surface/surf_fixture.h"
#include "scene/tests/panel/pnl_test_env.h"

namespace {

constexpr double kPi = 3.141592653589793;

// Holds one panel record for the test and destroys the objects listed in made_ at the end. A
// failed ASSERT in the base setup only returns from that function, so it is checked before the
// record is initialised. In that case w_ stays all zero and TearDown has no record to discard.
class PnlBuildTest : public pnl_test::PnlTest {
 protected:
  void SetUp() override {
    PnlTest::SetUp();
    if (HasFatalFailure()) return;
    pnl_work_init(&w_);
  }
  void TearDown() override {
    for (ENT_HEADER* e : made_) obj_destroy(e, nullptr);
    if (w_.ops.per_block) pnl_body_build(&w_, 0);  // a record a test left is discarded
    PnlTest::TearDown();
  }
  // A placement with the normal along z and the direction along x. The position goes into a[0] and
  // a[1] and the depth into a[3]; a[2] and a[4], the turning angle, stay zero.
  static PNL_PLACE at(std::int32_t mode, double a0, double a1, std::int32_t flags, double depth = 0) {
    PNL_PLACE p{};
    p.mode = mode;
    p.a[0] = a0;
    p.a[1] = a1;
    p.a[3] = depth;
    p.normal = {0, 0, 1};
    p.direction = {1, 0, 0};
    p.flags = flags;
    return p;
  }
  // A regular polygon of n corners round the origin, as generator kind 1's contour.
  static CONTOUR polygon(int n, double r) {
    std::vector<D_POINT> p;
    for (int i = 0; i < n; ++i) p.push_back({r * std::cos(2 * kPi * i / n), r * std::sin(2 * kPi * i / n), 0});
    CNT_BUILDER b;
    cntb_init(&b, 0, nullptr, 0);
    for (int i = 0; i < n; ++i) {
      // The last side runs back to corner 0 through the modulo, so the polygon's ends meet before
      // it is closed.
      const CNT_PRIM l = contour_test::line(p[static_cast<std::size_t>(i)], p[static_cast<std::size_t>((i + 1) % n)]);
      cntb_add_primitive(&b, &l, 1e-7, 0);
    }
    cntb_close(&b, 0, 1e-7, 0);
    CONTOUR c{};
    cntb_take(&b, &c, 1);
    return c;
  }
  // signed_area2 gives twice the area, hence the halving. The contours are added with their signs,
  // so one that runs the opposite way is subtracted.
  static double area(const CONTOUR& c) {
    double s = 0;
    for (std::int32_t i = 0; i < c.contour_count; ++i) s += contour_test::signed_area2(&c, i) / 2;
    return s;
  }
  // Whether a message shown since the box count `since` holds the text.
  bool shown_since(std::size_t since, const std::string& text) {
    // Looks at the message lines first and the boxes after them. `since` limits only the boxes, so
    // a caller has to clear the lines itself before the step it wants to watch.
    for (const std::string& l : lines())
      if (l.find(text) != std::string::npos) return true;
    for (std::size_t i = since; i < boxes_.count(); ++i)
      if (boxes_.shown()[i].text.find(text) != std::string::npos) return true;
    return false;
  }
  PNL_WORK w_{};
  std::vector<ENT_HEADER*> made_;
};

TEST_F(PnlBuildTest, PlacementsGiveFramesOnTheCornerSides) {
  const double corners[8] = {0, 0, 100, 0, 100, 50, 0, 50};
  struct Case {
    std::int32_t mode;
    double a0, a1, depth, angle;
    D_POINT origin, direction, normal;
  };
  // Mode 1 measures along the side from corner 0 to corner 1, mode 3 along the one from corner 1
  // to corner 2: a0 along the side, a1 inwards, with the direction against the side's sense. For
  // mode 3, 10 up from (100, 0) and 5 inwards is (95, 10). Mode 9 takes a0 and a1 as coordinates.
  // With a depth of 4, the third row starts on the upper face, z = 16, and its normal points down;
  // its quarter turn takes (-1, 0) to (0, -1).
  const Case cases[] = {
      {1, 10, 5, 0, 0, {10, 5, 0}, {-1, 0, 0}, {0, 0, 1}},
      {3, 10, 5, 0, 0, {95, 10, 0}, {0, -1, 0}, {0, 0, 1}},
      {1, 10, 5, 4, kPi / 2, {10, 5, 16}, {0, -1, 0}, {0, 0, -1}},
      {9, 30, 20, 0, 0, {30, 20, 0}, {1, 0, 0}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    PNL_PLACE p = at(c.mode, c.a0, c.a1, PNL_CUT, c.depth);
    p.a[4] = c.angle;
    D_POINT origin{}, direction{}, normal{};
    double depth = -1;
    ASSERT_TRUE(pnl_place_frame(&p, corners, 16, &origin, &direction, &normal, &depth));
    EXPECT_TRUE(geo_test::near(origin, c.origin));
    EXPECT_TRUE(geo_test::near(direction, c.direction));
    EXPECT_TRUE(geo_test::near(normal, c.normal));
    EXPECT_EQ(depth, c.depth);
  }
  PNL_PLACE odd = at(4, 0, 0, PNL_CUT);
  D_POINT o{}, d{}, n{};
  double depth = 0;
  // Mode 4 has no frame, which is reported as 0.
  EXPECT_EQ(pnl_place_frame(&odd, corners, 16, &o, &d, &n, &depth), 0);
  const double flat[8] = {0, 0, 0, 0, 100, 50, 0, 50};  // side 0 has no length
  PNL_PLACE side0 = at(1, 0, 0, PNL_CUT);
  // Corners 0 and 1 coincide, so the side that mode 1 measures along has no direction and there is
  // no frame.
  EXPECT_EQ(pnl_place_frame(&side0, flat, 16, &o, &d, &n, &depth), 0);
  MAT4 frame;
  // Neither vector has unit length, and `along` is not at right angles to `up`. Without its z part
  // it is (3, 0, 0), so the frame's x axis becomes (1, 0, 0). Element 7 is the y of the origin, as
  // the matrix keeps the translation at the end of its rows.
  const D_POINT up{0, 0, 2}, along{3, 0, 1}, origin{1, 2, 3};
  ASSERT_TRUE(tool_frame(&up, &along, &origin, &frame));
  EXPECT_DOUBLE_EQ(frame.m[0], 1);
  EXPECT_DOUBLE_EQ(frame.m[10], 1);
  EXPECT_DOUBLE_EQ(frame.m[7], 2);
  const D_POINT zero{0, 0, 0};
  EXPECT_EQ(tool_frame(&zero, &along, &origin, &frame), 0);
}

TEST_F(PnlBuildTest, OutlineOperationsAndTheirFailures) {
  const double base[2] = {100, 50};
  ASSERT_TRUE(pnl_base_set_from_params(&w_, 1000, sizeof base, base));
  double corners[8];
  struct Case {
    const char* name;
    double w, h, x, y;
    std::int32_t flags;
    int applied;
    bool message;
    double area;
  };
  // The base runs from -50 to 50 in x and from 0 to 50 in y, and mode 9 places a shape by the
  // middle of its lower side. The addition covers y 45 to 55, so only the 5 above the edge are
  // new: 20 * 5 = 100. The 10 by 60 cut passes through the whole height and would leave two
  // pieces; the 200 by 100 one would leave nothing.
  const Case cases[] = {
      {"notch", 20, 10, 0, 0, PNL_CUT, 1, false, 5000 - 200},
      {"addition", 20, 10, 0, 45, PNL_ADD, 1, false, 5000 + 100},
      {"split in two", 10, 60, 0, -5, PNL_CUT, 0, true, 5000},
      {"everything", 200, 100, 0, -20, PNL_CUT, 0, false, 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CONTOUR outline{};
    // Each case starts from a new outline, because the operation changes the one it is given.
    ASSERT_TRUE(pnl_base_outline(&w_, &outline, corners));
    const double wh[2] = {c.w, c.h};
    std::int32_t item = 0;
    ASSERT_TRUE(pnl_shape_params_store(&item, wh, 1000, sizeof wh));
    PNL_OP op{PNL_OP_OUTLINE, 9, item, at(9, c.x, c.y, c.flags)};
    // Clearing the lines and noting the number of boxes confines the message check to this case.
    lines().clear();
    const std::size_t boxes = boxes_.count();
    int built = 0;
    EXPECT_EQ(pnl_op_apply_outline(&outline, &op, corners, (c.flags & PNL_ADD) != 0, &built), c.applied);
    // `built` tells that the operation's shape could be made. It is 1 even where the operation is
    // then refused, and the area checked below shows that a refusal leaves the outline as it was.
    EXPECT_EQ(built, 1);
    EXPECT_EQ(shown_since(boxes, txt_res_field(12738, 3)), c.message);
    // The absolute value makes the check independent of the sense in which the outline runs.
    EXPECT_NEAR(std::fabs(area(outline)), c.area, 1e-6);
    cnt_free_points(&outline);
    pnl_ref_release(item);
  }
}

TEST_F(PnlBuildTest, AViewOnlyRecordIsNotBuilt) {
  w_.view_only = 1;
  w_.thickness = 16;
  lines().clear();
  const std::size_t boxes = boxes_.count();
  // No panel comes back, and the user is told why by a message.
  EXPECT_EQ(pnl_body_build(&w_, 1), nullptr);
  EXPECT_TRUE(shown_since(boxes, txt_res_field(12738, 4)));
}

int g_phase_calls = 0;
// Takes the place of a kind's phase: it counts its calls and puts three bytes into the edit
// buffer, which the test later finds stored as the assignment's data.
int count_phase(void*, void*, void*, int) {
  ++g_phase_calls;
  edbuf_append(3, "abc");
  return 1;
}

TEST_F(PnlBuildTest, AKindsPhaseRunsOnceAndNeverWhenSwitchedOff) {
  const double base[2] = {100, 50};
  ASSERT_TRUE(pnl_base_set_from_params(&w_, 1000, sizeof base, base));
  ASSERT_GT(pnl_assign_add_new_shape(&w_, 1, 1, 2, 0, 0, nullptr), 0);
  // The slot table is global, so the former function is kept and put back before the test ends.
  const BodyClassFn saved = body_class_slots.band_offset;
  body_class_slots.band_offset = &count_phase;
  g_phase_calls = 0;
  pnl_kind_run_phase(1, &w_, nullptr, nullptr);
  EXPECT_EQ(g_phase_calls, 1);
  // The data it staged is every assignment of the kind's.
  const std::int32_t data = pnl_assign_at(&w_, 0)->data;
  ASSERT_GT(data, 0);
  // `data` is the number of a stored item and not the bytes themselves, so the item is loaded into
  // the edit buffer before its length is read.
  ASSERT_TRUE(edbuf_load_item(data));
  EXPECT_EQ(edbuf_length(), 3);
  // Mark 2 switches kind 1 off, so the second run must leave the call count at 1. The marks
  // outlast the record and are cleared right after.
  pnl_kind_flags_mark(2);
  pnl_kind_run_phase(1, &w_, nullptr, nullptr);
  EXPECT_EQ(g_phase_calls, 1);
  pnl_kind_flags_clear(2);
  body_class_slots.band_offset = saved;
  // The stored item is removed by the test itself, by the number it noted before the record goes.
  vstore_delete(&named_tables.items, data);
  pnl_body_build(&w_, 0);  // discards the record with its uses
  EXPECT_EQ(named_tables.bodies.count, 0);
}

TEST_F(PnlBuildTest, ABodyOperationOfDepthZeroCutsThrough) {
  CONTOUR square{};
  contour_test::region_of({contour_test::rect(0, 0, 100, 50)}, &square);
  D_POINT along{0, 0, 16};
  ENT_HEADER* body = nullptr;
  ASSERT_TRUE(cntr_extrude_prism(&square, nullptr, &along, 1, 1, &body, nullptr));
  cnt_free_points(&square);
  const double wh[2] = {10, 10};
  std::int32_t item = 0;
  ASSERT_TRUE(pnl_shape_params_store(&item, wh, 1000, sizeof wh));
  struct Case {
    double depth;
    double removed;
  };
  double before = surf_test::measure_object(body).volume;
  EXPECT_NEAR(before, 100 * 50 * 16, 1e-6);
  // A depth of 0 goes through the thickness of 16 and removes 10 * 10 * 16 = 1600, while a depth
  // of 6 removes 10 * 10 * 6 = 600. The cuts are placed at x = 30 and x = 70 so that they do not
  // overlap.
  for (const Case c : {Case{0, 1600}, Case{6, 600}}) {
    PNL_OP op{PNL_OP_BODY, 9, item, at(9, c.depth ? 70 : 30, 20, PNL_CUT | 7 << 4, c.depth)};
    int built = 0;
    // The body is passed by its address, so the operation can put another one in its place. That
    // is why it is listed in made_ only after the loop.
    ASSERT_TRUE(pnl_op_apply_body(&body, &op, nullptr, 16, 100, &built, nullptr)) << c.depth;
    const double now = surf_test::measure_object(body).volume;
    EXPECT_NEAR(before - now, c.removed, 1e-6) << c.depth;
    // The second cut works on the body already cut once, so its volume is compared with the one
    // just measured.
    before = now;
  }
  pnl_ref_release(item);
  made_.push_back(body);
}

TEST_F(PnlBuildTest, ARecordsOwnBodyStandsForTheBuiltOne) {
  CONTOUR square{};
  contour_test::region_of({contour_test::rect(1000, 0, 1010, 5)}, &square);
  D_POINT along{0, 0, 20};
  ENT_HEADER* own = nullptr;
  ASSERT_TRUE(cntr_extrude_prism(&square, nullptr, &along, 1, 1, &own, nullptr));
  cnt_free_points(&square);
  // The record's body and the panel are listed separately in made_, so each is destroyed by the
  // fixture on its own.
  made_.push_back(own);
  const double base[2] = {100, 50};
  ASSERT_TRUE(pnl_base_set_from_params(&w_, 1000, sizeof base, base));
  pnl_work_set_thickness(&w_, 16);
  ASSERT_TRUE(pnl_work_set_body(&w_, own));
  ENT_HEADER* panel = pnl_body_build(&w_, 1);
  ASSERT_NE(panel, nullptr);
  made_.push_back(panel);
  const auto* d = ent_data_as<PANEL_DATA>(panel);
  // The attached body is a copy of the record's, moved to the built body's
  // corner and tagged; the record's body stays the panel's body.
  ASSERT_EQ(d->members.count, 1);
  EXPECT_EQ(pnl_tag_of(d->members.first), PNL_TAG_PART);
  D_POINT lo{}, hi{};
  ASSERT_TRUE(obj_extents(d->members.first, &lo, &hi));
  // The base is 100 wide and centred on x = 0, so its lower corner is (-50, 0, 0). The body moves
  // there from x = 1000 and keeps its size of 10 by 5 by 20, even though the panel is only 16
  // thick.
  EXPECT_TRUE(geo_test::near(lo, {-50, 0, 0}, 1e-9)) << lo;
  EXPECT_TRUE(geo_test::near(hi, {-40, 5, 20}, 1e-9)) << hi;
  ASSERT_NE(d->body, nullptr);
  EXPECT_NEAR(surf_test::measure_object(d->members.first).volume, 10 * 5 * 20, 1e-9);
}

// A cut-out through the panel cuts the record's own body as it would the built one.
TEST_F(PnlBuildTest, ACutOutCutsTheRecordsOwnBody) {
  CONTOUR plate{};
  contour_test::region_of({contour_test::rect(0, 0, 100, 50)}, &plate);
  D_POINT along{0, 0, 16};
  ENT_HEADER* own = nullptr;
  ASSERT_TRUE(cntr_extrude_prism(&plate, nullptr, &along, 1, 1, &own, nullptr));
  cnt_free_points(&plate);
  made_.push_back(own);
  const double base[2] = {100, 50}, cutout[2] = {20, 10};
  ASSERT_TRUE(pnl_base_set_from_params(&w_, 1000, sizeof base, base));
  pnl_work_set_thickness(&w_, 16);
  // The window covers x -10 to 10 and y 25 to 35, while the record's body lies at x 0 to 100
  // before it is moved to the base's corner at x = -50.
  const PNL_PLACE window = at(9, 0, 25, PNL_CUT | 3 << 4);
  ASSERT_TRUE(pnl_op_add_from_params(&w_, 1000, sizeof cutout, cutout, &window));
  ASSERT_TRUE(pnl_work_set_body(&w_, own));
  ENT_HEADER* panel = pnl_body_build(&w_, 1);
  ASSERT_NE(panel, nullptr);
  made_.push_back(panel);
  const auto* d = ent_data_as<PANEL_DATA>(panel);
  ASSERT_EQ(d->members.count, 1);
  // The whole 20 by 10 window is missing, which needs the body to be moved before it is cut. At
  // its first position only the half from x = 0 to 10 would have met it.
  EXPECT_NEAR(surf_test::measure_object(d->members.first).volume, (100.0 * 50 - 20 * 10) * 16, 1e-6);
}

TEST_F(PnlBuildTest, ASectionBodyLiesAlongX) {
  CONTOUR section{};
  contour_test::region_of({contour_test::rect(0, 0, 10, 5)}, &section);
  const std::uint8_t codes[2] = {5, 6};
  ENT_HEADER* body = pnl_section_body(&section, 20, codes);
  cnt_free_points(&section);
  ASSERT_NE(body, nullptr);
  made_.push_back(body);
  EXPECT_NEAR(surf_test::measure_object(body).volume, 1000, 1e-9);
  D_POINT lo{}, hi{};
  ASSERT_TRUE(obj_extents(body, &lo, &hi));
  // The length of 20 lies along x and the section's height of 5 stays along y. With a volume of
  // 1000 that leaves the section's width of 10 for z.
  EXPECT_NEAR(hi.x - lo.x, 20, 1e-9);
  EXPECT_NEAR(hi.y - lo.y, 5, 1e-9);
}

TEST_F(PnlBuildTest, APanelWithACutOutAndTenHolesBuildsOneClosedBody) {
  const double base[2] = {600, 400}, cutout[2] = {200, 100};
  ASSERT_TRUE(pnl_base_set_from_params(&w_, 1000, sizeof base, base));
  pnl_work_set_thickness(&w_, 16);
  // The flag bits from 4 upwards carry the code for the faces that the cut makes, here 3 for the
  // window and 7 for the holes below. Both turn up again among the body's materials.
  const PNL_PLACE window = at(9, 0, 150, PNL_CUT | 3 << 4);
  ASSERT_TRUE(pnl_op_add_from_params(&w_, 1000, sizeof cutout, cutout, &window));
  CONTOUR hole = polygon(24, 4);
  const double hole_area = area(hole);
  for (int i = 0; i < 10; ++i) {
    // Two rows of five holes, at x from -200 to 200 and y = 50 or 350, clear of the window at x
    // -100 to 100, y 150 to 250. The depth of 20 is more than the thickness of 16, so they go
    // right through.
    const PNL_PLACE drill = at(9, -200 + 100 * (i % 5), i < 5 ? 50 : 350, PNL_CUT | 7 << 4, 20);
    // The same contour serves all ten holes and is freed only after the last has been added.
    ASSERT_TRUE(pnl_op_add(&w_, &drill, PNL_FROM_PARAMS, 1, 0, &hole, 0, nullptr));
  }
  cnt_free_points(&hole);
  const std::int32_t band = pnl_treatment_define_shape("Band", 2, 0, 0, nullptr);
  ASSERT_GT(pnl_assign_add_by_treatment(&w_, 1, 1, band), 0);
  ENT_HEADER* panel = pnl_body_build(&w_, 1);
  ASSERT_NE(panel, nullptr);
  made_.push_back(panel);
  auto* d = ent_data_as<PANEL_DATA>(panel);
  ASSERT_EQ(d->members.count, 1);
  ENT_HEADER* body = d->members.first;
  EXPECT_EQ(pnl_tag_of(body), PNL_TAG_PART);
  EXPECT_EQ(body->type, OT_BREP);
  const surf_test::Measure m = surf_test::measure_object(body);
  EXPECT_EQ(m.free_edges, 0);
  // Each hole is a polygon and not a circle, so its area is 24 / 2 * 16 * sin(15 degrees), about
  // 49.69. The volume comes to about 219,503 * 16.
  EXPECT_NEAR(m.volume, (600.0 * 400 - 200 * 100 - 10 * hole_area) * 16, 1e-6);
  const std::set<std::uint8_t> codes(m.materials.begin(), m.materials.end());
  EXPECT_EQ(codes, (std::set<std::uint8_t>{1, 3, 5, 6, 7}));
  EXPECT_EQ(d->face_count, 11);
  EXPECT_EQ(d->edge_count, 1);

  // A copy of its packed data and its release leave every count.
  const std::int32_t live = panel_values_live();
  const std::int32_t uses = pnl_treatment_find_by_id(band, nullptr)->use_count;
  PNL_PACKED copy{};
  ASSERT_TRUE(pnl_packed_copy(d, &copy));
  // Twelve more values are the 11 of face_count and the 1 of edge_count. The band is used by one
  // assignment, so its use count grows by one.
  EXPECT_EQ(panel_values_live(), live + 12);
  EXPECT_EQ(pnl_treatment_find_by_id(band, nullptr)->use_count, uses + 1);
  ASSERT_TRUE(pnl_packed_release(nullptr, &copy));
  EXPECT_EQ(panel_values_live(), live);
  EXPECT_EQ(pnl_treatment_find_by_id(band, nullptr)->use_count, uses);
}

}  // namespace
