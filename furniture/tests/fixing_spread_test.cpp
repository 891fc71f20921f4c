// Spreading a fixing element along an edge: where each rule puts its pieces
// and which it mirrors, the rules that give up, and the piece transform.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <filesystem>
#include <fstream>

#include "core/tests/capture.h"
#include "core/text/resfield.h"
#include "furniture/tests/furn_macro_fixture.h"
#include "macro/run.h"
#include "testing/temp_folder.h"
#include "furniture/panels/fixing_spread.h"
#include "furniture/panels/fixing_tables.h"

namespace fixing_spread_test {

// A set with one hole (id 7) and one order (id 1) filled by the case.
FixingTables tables_with(const OBFIX_ORDER& order) {
  // The tables are returned by value. A plan points at holes inside them, so a case has to keep
  // its tables alive while it looks at the places.
  FixingTables t;
  OBFIX_HOLE hole;
  hole.HLID = 7;
  t.holes.push_back(hole);
  t.orders.push_back(order);
  return t;
}

OBFIX_ORDER order(int type, double left, double right, double step, double number, int marg) {
  OBFIX_ORDER o;
  o.HOID = 1, o.HOType = type, o.HOLLeft = left, o.HOLRight = right, o.HOLStep = step, o.HONumb = number;
  o.HOMarg = marg;
  return o;
}

OBFIX_FIX row_of(double hfx = 0) {
  OBFIX_FIX r;
  // The row ties the parts together: HFIDH 7 names the hole and HFB 1 the order that the helpers
  // above create.
  r.HFID = 3, r.HFIDH = 7, r.HFB = 1, r.HFX = hfx;
  return r;
}

// The message lines shown while the call runs.
template <class F>
std::vector<std::string> shown(F call) {
  test_capture::Capture capture;
  call();
  // The lines are read while the capture object still exists; it is destroyed only after the
  // return value has been made.
  return test_capture::lines();
}

std::vector<double> xs_of(const std::vector<FIXING_PLACE>& places) {
  std::vector<double> xs;
  for (const FIXING_PLACE& p : places) xs.push_back(p.x);
  return xs;
}

// Order type 1 spreads a number of pieces between the margins: on 500 with margins of 40, 420 / 3
// gives gaps of 140. With 10 the gap drops to a multiple of the step, 4 * 32 = 128. With 11 the
// unused 420 - 384 = 36 is also halved, so the row starts at 40 + 18 = 58.
TEST(FixingSpread, RulesPutTheirPieces) {
  // Type 4 lists the ends first and then works inward: 40 and 760, then 32 further in 72 and 728,
  // then the middle 400. So the places are not sorted along the edge. Type 2 repeats a gap of at
  // most 300 cut down to a multiple of 32, which is 288, giving 50, 338, 626 and 914.
  struct Case {
    const char* what;
    OBFIX_ORDER o;
    // The edge length, then the extent of the fixing group along the edge. An extent of -10 to 10
    // widens margins of 40 to 50, unless the order's HOMarg is 1000.
    double d, mn, mx;
    std::vector<double> xs;
  } cases[] = {
      {"count", order(1, 40, 40, 32, 4, 0), 500, 0, 0, {40, 180, 320, 460}},
      {"count on the step grid", order(1, 40, 40, 32, 4, 10), 500, 0, 0, {40, 168, 296, 424}},
      {"count centred on the grid", order(1, 40, 40, 32, 4, 11), 500, 0, 0, {58, 186, 314, 442}},
      {"count from the right", order(1, 50, 50, 32, 2, 2), 600, 0, 0, {50, 550}},
      {"count: only one fits", order(1, 50, 50, 32, 3, 0), 100, 0, 0, {50}},
      {"count: one placed though none fits", order(1, 50, 50, 32, 3, 0), 90, 0, 0, {50}},
      {"count: one wanted, none fits", order(1, 50, 50, 32, 1, 0), 90, 0, 0, {}},
      {"count: group extent narrows the margins", order(1, 40, 40, 32, 2, 0), 500, -10, 10, {50, 450}},
      {"count: extent ignored", order(1, 40, 40, 32, 2, 1000), 500, -10, 10, {40, 460}},
      {"ends and between", order(4, 40, 40, 32, 250, 0), 800, 0, 0, {40, 760, 72, 728, 400}},
      {"ends and one more inside", order(4, 50, 50, 32, 300, 0), 600, 0, 0, {50, 550, 82, 518, 300}},
      {"ends only", order(4, 40, 40, 32, 900, 0), 800, 0, 0, {40, 760}},
      {"ends and the middle of a short gap", order(4, 40, 40, 100, 100, 0), 330, 0, 0, {40, 290, 165}},
      {"ends: edge too short", order(4, 40, 40, 32, 250, 0), 100, 0, 0, {50}},
      {"step", order(2, 50, 50, 32, 300, 0), 1000, 0, 0, {50, 338, 626, 914}},
      {"step: short edge", order(2, 50, 50, 32, 300, 1), 280, 0, 0, {140}},
      {"unknown type", order(9, 50, 50, 32, 300, 0), 1000, 0, 0, {}},
  };
  for (const Case& c : cases) {
    FixingTables t = tables_with(c.o);
    const auto places = FixingSpreadPlan(t, row_of(), c.d, c.mn, c.mx, {});
    EXPECT_EQ(xs_of(places), c.xs) << c.what;
    // Compares addresses, so the place has to refer to the hole in the tables and not to a copy.
    for (const FIXING_PLACE& p : places) EXPECT_EQ(p.hole, &t.holes[0]) << c.what;
  }
}

// With 100 the second and fourth pieces are mirrored; with 200 it is the pieces before the last.
// The row's own offset dx stays 5 in either case, as the turning is left to the transform.
TEST(FixingSpread, HundredsDigitMirrors) {
  struct Case {
    int marg;
    std::vector<int> mirror;
  } cases[] = {{0, {0, 0, 0, 0}}, {100, {0, 1, 0, 1}}, {200, {1, 1, 1, 0}}};
  for (const Case& c : cases) {
    FixingTables t = tables_with(order(1, 40, 40, 32, 4, c.marg));
    std::vector<int> mirror;
    for (const FIXING_PLACE& p : FixingSpreadPlan(t, row_of(5), 500, 5, 5, {})) {
      mirror.push_back(p.mirror);
      EXPECT_EQ(p.dx, 5);
    }
    EXPECT_EQ(mirror, c.mirror) << c.marg;
  }
}

// The row used is the longest one of the right table that the edge reaches, with a tolerance of
// 0.1: 799.95 still takes the 800 row, while 799.85 falls back to 400. An edge of 350 is shorter
// than both rows and gets nothing. The row of table 1 would suit it by length but has the wrong
// number.
TEST(FixingSpread, TableRowByEdgeLength) {
  FixingTables t = tables_with(order(3, 0, 0, 0, 0, 0));
  t.orders[0].table_number = 2;
  OBFIX_HOLE other;
  other.HLID = 9;
  t.holes.push_back(other);
  auto table_row = [](int number, double length, std::vector<std::int32_t> holes, double x) {
    OBFIX_TABLE r;
    r.table_number = number, r.TLength = length, r.KOTV = static_cast<int>(holes.size());
    // Positions of one row are set 10 apart, so the 800 row with two holes gives 60 and 70.
    for (std::size_t j = 0; j < holes.size(); ++j) r.NOTV[j] = holes[j], r.X[j] = x + 10 * j, r.Y[j] = 1, r.Z[j] = 2;
    return r;
  };
  t.tables = {table_row(1, 100, {7}, 1000), table_row(2, 400, {7}, 30), table_row(2, 800, {7, 9}, 60)};
  struct Case {
    double d;
    std::vector<double> dx;
  } cases[] = {{799.95, {60, 70}}, {799.85, {30}}, {350, {}}, {5000, {60, 70}}};
  for (const Case& c : cases) {
    std::vector<double> dx;
    for (const FIXING_PLACE& p : FixingSpreadPlan(t, row_of(), c.d, 0, 0, {})) {
      EXPECT_EQ(p.x, 0);  // the table's X is the only along-edge value
      EXPECT_EQ(p.mirror, 0);
      EXPECT_EQ(p.dy, 1);
      dx.push_back(p.dx);
    }
    EXPECT_EQ(dx, c.dx) << c.d;
  }
  // A position naming a hole the tables lack is said and skipped.
  t.tables[2].NOTV[0] = 55;
  std::vector<FIXING_PLACE> places;
  EXPECT_EQ(shown([&] { places = FixingSpreadPlan(t, row_of(), 900, 0, 0, {}); }).size(), 1u);
  ASSERT_EQ(places.size(), 1u);
  // The row names holes 55 and 9. Losing the first gives one message and does not stop the second.
  EXPECT_EQ(places[0].hole->HLID, 9);
}

// Each case must end with exactly one message and no places. A step of 0 or a negative spacing
// would give a series that never reaches the end of the edge, so these are refused before any
// piece is put down.
TEST(FixingSpread, MissingPartsAndEndlessStepsPlaceNothing) {
  struct Case {
    const char* what;
    OBFIX_ORDER o;
    std::int32_t hole, order;
  } cases[] = {
      {"no order", order(1, 40, 40, 32, 4, 0), 7, 2},
      {"no hole", order(1, 40, 40, 32, 4, 0), 8, 1},
      {"step 0", order(2, 50, 50, 0, 300, 0), 7, 1},
      {"largest spacing below zero", order(2, 50, 50, 32, -5, 0), 7, 1},
      {"macro without a name", order(5, 50, 50, 32, 300, 0), 7, 1},
  };
  for (const Case& c : cases) {
    FixingTables t = tables_with(c.o);
    OBFIX_FIX r = row_of();
    // The hole and order ids asked for can differ from the 7 and 1 that the tables hold, which is
    // how the first two cases miss.
    r.HFIDH = c.hole, r.HFB = c.order;
    std::vector<FIXING_PLACE> places;
    EXPECT_EQ(shown([&] { places = FixingSpreadPlan(t, r, 1000, 0, 0, {}); }).size(), 1u) << c.what;
    EXPECT_TRUE(places.empty()) << c.what;
  }
}

// Where the piece's own origin and x axis land.
struct Landing {
  D_POINT origin, x_axis;
};
// The direction is the difference of two transformed points, so the shift cancels out and only the
// turn is left.
Landing land(const MAT4& m) {
  D_POINT o{}, x{};
  const D_POINT zero{0, 0, 0}, unit{1, 0, 0};
  mat4_xform_point(&m, &zero, &o);
  mat4_xform_point(&m, &unit, &x);
  return {o, {x.x - o.x, x.y - o.y, x.z - o.z}};
}

// Across the edge the piece lies at 0.5 * 16 + 1 = 9, which is world z 8 + 9 = 17. Mirroring turns
// the offset round as well, so 100 + 5 becomes 100 - 5. The other side reverses both the height
// and the x axis, and a half turn together with it restores the plain result.
TEST(FixingSpread, PieceTransformInTheEdgeFrame) {
  OBFIX_HOLE hole;
  hole.HLKY = 0.5, hole.HLY = 1, hole.HLKZ = 0, hole.HLZ = 9;
  // Edge along world y from (0,0,8) to (0,500,8); the panel lies towards +x.
  const D_POINT p1{0, 0, 8}, p2{0, 500, 8}, p3{500, 0, 8};
  struct Case {
    const char* what;
    double x, dx;
    int mirror, side, half_turn;
    D_POINT origin, x_axis;
  } cases[] = {
      // Edge frame: x = world y, y = world z, z = world x (into the panel);
      // the piece sits at (105, 0.5 * 16 + 1, 9) in it.
      {"plain", 100, 5, 0, 0, 0, {9, 105, 8 + 9}, {0, 1, 0}},
      {"mirrored about x", 100, 5, 1, 0, 0, {9, 95, 8 + 9}, {0, -1, 0}},
      {"other side", 100, 5, 0, 1, 0, {9, 105, 8 - 9}, {0, -1, 0}},
      {"half turn and other side cancel", 100, 5, 0, 1, 1, {9, 105, 8 + 9}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    // The half turn is a global that the transform reads and not an argument, so it is set for
    // each case and cleared after the loop; no fixture resets it here.
    fixing_half_turn = c.half_turn;
    const Landing l = land(FixingPieceMatrix(hole, c.x, c.mirror, p1, p2, p3, 16, c.side, c.dx, 0, 0));
    EXPECT_NEAR(l.origin.x, c.origin.x, 1e-9) << c.what;
    EXPECT_NEAR(l.origin.y, c.origin.y, 1e-9) << c.what;
    EXPECT_NEAR(l.origin.z, c.origin.z, 1e-9) << c.what;
    EXPECT_NEAR(l.x_axis.y, c.x_axis.y, 1e-9) << c.what;
  }
  fixing_half_turn = 0;
}

// Macro rules run a file of the tables' folder that fills the arrays.
class FixingMacroRuleTest : public furn_test::FurnMacroTest {
 protected:
  ordel_test::TempFolder folder_{"fixing_macro"};
};

TEST_F(FixingMacroRuleTest, TheMacroNamesThePieces) {
  // The edge is 500 long, so the first piece gets 500 / 4 = 125. The second names hole 9, which
  // the tables lack, and is dropped with a message. The third sets no x and comes out at 0.
  std::ofstream(folder_.str() + "Place.mac") << "global length numfixmac id_hol x_hol y_hol z_hol;\n"
                                                "numfixmac=3\nid_hol[1]=7\nx_hol[1]=length/4\ny_hol[1]=2\n"
                                                "id_hol[2]=9\nid_hol[3]=7\n";
  // The two ids come from the last argument of the plan, 2 and 3, so the offset 2 * 100 + 3 = 203
  // shows that both reached the macro and in which order.
  std::ofstream(folder_.str() + "edge.mac") << "global numfixmac id_hol x_hol idpoly iditem hpanel;\n"
                                               "numfixmac=1\nid_hol[1]=7\nx_hol[1]=idpoly*100+iditem\n";
  std::ofstream(folder_.str() + "bad.mac") << "nosuchcommand 1\n";
  std::filesystem::create_directory(folder_.str() + "sub");
  // The file really exists in the subfolder, so the empty result for it shows a refusal and not a
  // failed search.
  std::filesystem::copy_file(folder_.str() + "Place.mac", folder_.str() + "sub/Place.mac");
  struct Case {
    int type;
    const char* file;
    std::vector<double> dx;
    const char* last_said;  // a part of the last message, null none
  } cases[] = {
      {5, "place.mac", {125, 0}, "9"},  // found whatever its case; hole 9 is not in the tables
      {6, "edge.mac", {203}, nullptr},
      {5, "bad.mac", {}, ""},
      {5, "../Place.mac", {}, "../Place.mac"},
      {5, "sub/Place.mac", {}, "sub/Place.mac"},  // a folder part is refused
      {5, "none.mac", {}, "none.mac"},
  };
  const std::string failed = txt_res_field(29474, 9);
  for (const Case& c : cases) {
    OBFIX_ORDER o = order(c.type, 0, 0, 0, 0, 0);
    o.HOTable = c.file;
    FixingTables t = tables_with(o);
    t.folder = folder_.str();
    std::vector<FIXING_PLACE> places;
    const auto lines =
        fixing_spread_test::shown([&] { places = FixingSpreadPlan(t, row_of(), 500, 0, 0, {nullptr, 2, 3}); });
    std::vector<double> dx;
    for (const FIXING_PLACE& p : places) {
      EXPECT_EQ(p.x, 0);
      dx.push_back(p.dx);
    }
    EXPECT_EQ(dx, c.dx) << c.type << " " << c.file;
    // Null asks for no message, an empty string for the general failure text as the last message,
    // and other text for a last message that contains it. With no messages at all the second and
    // third forms fail instead of reading an empty list.
    if (!c.last_said) EXPECT_TRUE(lines.empty()) << c.file;
    else if (!*c.last_said) EXPECT_EQ(lines.empty() ? "" : lines.back(), failed) << c.file;
    else EXPECT_NE(lines.empty() ? std::string::npos : lines.back().find(c.last_said), std::string::npos) << c.file;
    // Checked after failed macros as well, because a run left open would spoil the case that
    // follows.
    EXPECT_FALSE(mac_is_running());
  }
}

}  // namespace fixing_spread_test
