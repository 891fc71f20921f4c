// The fixing installation table read from a "UstFurn.dbf" written on the spot
// beside a stand-in prototype library: the lookup by length and direction and
// the warnings of suspicious rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/binding/dbbind.h"
#include "core/msg/msg.h"
#include "core/tests/test_env.h"
#include "core/text/textutil.h"
#include "furniture/model/dbf_out.h"
#include "furniture/model/seams.h"
#include "furniture/model/ust_furn.h"
#include "furniture/elements/seams.h"
#include "furniture/panels/fixing_place.h"
#include "furniture/tests/placement_fixture.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"
#include "geom/model/scene_state.h"
#include "scene/blocks/selection.h"
#include "scene/undo/undo.h"

namespace {

std::string g_library;

struct Row {
  int price, rf;
  double x1, x2, l1, l2, tx;
  int type;
};

// "UstFurn.dbf" in the folder with the rows.
void write_table(const std::string& folder, const std::vector<Row>& rows) {
  static const DbfOutField fields[] = {{"PRICEID", 'N', 10, 0}, {"RF", 'N', 10, 0},  {"X1", 'N', 12, 3},
                                       {"X2", 'N', 12, 3},      {"L1", 'N', 12, 3},  {"L2", 'N', 12, 3},
                                       {"TX", 'N', 12, 3},      {"FTYPE", 'N', 4, 0}};
  const std::string path = folder + "UstFurn.dbf";
  RCD t{};
  ASSERT_EQ(dbf_out_create(&t, path.c_str(), fields, 8), 1);
  for (const Row& r : rows) {
    rcd_blank(&t);
    const DbfOutRow row{&t};
    row.number("PRICEID", r.price), row.number("RF", r.rf), row.number("X1", r.x1), row.number("X2", r.x2);
    row.number("L1", r.l1), row.number("L2", r.l2), row.number("TX", r.tx), row.number("FTYPE", r.type);
    ASSERT_TRUE(rcd_update(&t));
  }
  ASSERT_EQ(dbf_out_finish(&t, path.c_str(), true), 1);
}

// The table's folder as the prototype library's, the database library bound, for a test's scope.
class TableScope {
 public:
  explicit TableScope(const std::string& folder) {
    bound_here_ = !dbb_library_loaded();
    if (bound_here_) {
      EXPECT_EQ(dbb_load_ado_library(), 1);
    }
    g_library = folder + "protos.lib";
    furn_model_seams.protos.locate_library = [](std::string* path) {
      *path = g_library;
      return 1;
    };
    UstFurnFree();
  }
  ~TableScope() {
    UstFurnFree();
    furn_model_seams.protos = kept_;
    if (bound_here_) dbb_unload_ado_library();
  }

 private:
  FURN_MODEL_PROTO_SEAMS kept_ = furn_model_seams.protos;
  bool bound_here_ = false;
};

class UstFurnTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(test_env::load_language()); }
  // The text tables the dBase layer converts with.
  void SetUp() override { text_init_tables(); }
  void table(const std::vector<Row>& rows) { write_table(folder_.str(), rows); }

  ordel_test::TempFolder folder_{"ustfurn"};
  TableScope scope_{folder_.str()};
  ordel_test::HeadlessBoxes boxes_;
};

TEST_F(UstFurnTest, RowsMatchByLengthWithinTheToleranceAndByDirection) {
  table({{7, 3, 300, 600, 50, 60, 400, 1}, {7, 3, 600, 1200, 70, 80, 500, 0}, {9, 3, 0, 900, 10, 20, 300, 2}});
  ASSERT_EQ(UstFurnTable().size(), 0u);  // loaded on first use
  struct Case {
    int fixing, zone, direction;
    double length;
    int found;
    double l1;
  } cases[] = {
      {7, 3, 1, 600, 1, 50},     {7, 3, 1, 600.05, 1, 50}, {7, 3, 1, 600.2, 1, 70},  // the next row, FType 0
      {7, 3, 2, 600, 0, 0},      {7, 3, 2, 900, 1, 70},                               // FType 0 serves both ways
      {9, 3, 1, 500, 0, 0},      {9, 3, 2, 500, 1, 10},     {8, 3, 1, 500, 0, 0},      {7, 4, 1, 500, 0, 0},
      {7, 3, 1, 1200.2, 0, 0},   {7, 3, 1, 300.05, 0, 0},
  };
  for (const Case& c : cases) {
    double l1 = 0, l2 = 0, tx = 0;
    EXPECT_EQ(UstFurnFind(c.zone, c.fixing, c.direction, c.length, &l1, &l2, &tx), c.found)
        << c.fixing << " " << c.direction << " " << c.length;
    if (c.found) {
      EXPECT_EQ(l1, c.l1) << c.length;
    }
  }
  EXPECT_EQ(UstFurnTable().size(), 3u);
  EXPECT_EQ(boxes_.count(), 0u);
}

std::vector<std::string> g_lines;

TEST_F(UstFurnTest, SuspiciousRowsAreReportedAndStillUsed) {
  struct Kept {
    MSG_STATE state = msg_state;
    MSG_SEAMS seams = msg_seams;
    ~Kept() {
      msg_state = state;
      msg_seams = seams;
    }
  } kept;
  msg_state.msg_mute = 0;
  g_lines.clear();
  msg_seams.msg_window_add_line = [](const char* text, int) { g_lines.emplace_back(text ? text : ""); };
  table({{7, 3, 500, 400, 1, 2, 3, 1}, {8, 3, 0, 600, 1, 2, 3, 1}, {8, 3, 550, 900, 4, 5, 6, 1},
         {8, 3, 900, 1000, 7, 8, 9, 2}});
  double l1 = 0, l2 = 0, tx = 0;
  ASSERT_EQ(UstFurnFind(3, 8, 1, 700, &l1, &l2, &tx), 1);
  EXPECT_EQ(l1, 4);
  ASSERT_EQ(g_lines.size(), 2u);
  EXPECT_NE(g_lines[0].find("Фурнитура 7"), std::string::npos) << g_lines[0];
  EXPECT_NE(g_lines[1].find("550"), std::string::npos) << g_lines[1];
}

TEST_F(UstFurnTest, NoFileOrNoLibraryGivesNoTable) {
  double l1 = 0, l2 = 0, tx = 0;
  EXPECT_EQ(UstFurnFind(3, 7, 1, 500, &l1, &l2, &tx), 0);
  furn_model_seams.protos.locate_library = nullptr;
  table({{7, 3, 0, 600, 1, 2, 3, 1}});
  EXPECT_EQ(UstFurnFind(3, 7, 1, 500, &l1, &l2, &tx), 0);
  EXPECT_TRUE(UstFurnTable().empty());
}

// A carrier holding one zone along x (price id 3) and fixings (price id 7)
// along the zone at z 5, each a small box moved to its x.
class ArrangeTest : public place_test::PlacementTest {
 protected:
  ENT_HEADER* carrier(double zone_length, const std::vector<D_POINT>& fixings) {
    ENT_HEADER* c = composite(OT_GROUP);
    text(c, FA_UnitCode, "2D");
    ENT_HEADER* zone = cabinet({0, 0, 0}, {zone_length, 10, 20}, -1);
    text(zone, FA_UnitCode, "50");
    number(zone, FA_PriceID, 3);
    add(c, zone);
    for (const D_POINT& at : fixings) {
      ENT_HEADER* f = cabinet({0, 0, 0}, {10, 10, 10}, -1);
      text(f, FA_UnitCode, "74");
      number(f, FA_PriceID, 7);
      move(f, at.x, at.y, at.z);
      add(c, f);
    }
    return in_scene(c);
  }
  // The fixings' origins along x, in their order in the carrier.
  static std::vector<double> fixings_x(ENT_HEADER* c) {
    std::vector<double> out;
    for (ENT_HEADER* m = ent_data_as<COMPOSITE_DATA>(c)->members.first; m; m = m->links[0].next) {
      if (TObjTypePlacementFlags(m) != HINGE_FIXING) continue;
      const D_POINT zero{0, 0, 0};
      D_POINT p;
      mat4_xform_point(&ent_data_as<PLACED_DATA>(m)->placement, &zero, &p);
      out.push_back(std::round(p.x * 1000) / 1000);
    }
    return out;
  }
  ordel_test::TempFolder folder_{"arrange"};
  TableScope scope_{folder_.str()};
};

TEST_F(ArrangeTest, ThreeFixingsBecomeTwoAtTheirDistancesAndCopiesFillTheSpan) {
  write_table(folder_.str(), {{7, 3, 0, 2000, 50, 50, 300, 0}});
  ENT_HEADER* c = carrier(1100, {{100, 0, 5}, {500, 0, 5}, {900, 0, 5}});
  int changed = 0;
  EXPECT_EQ(ArrangeFixings(c, &changed), 3);
  EXPECT_EQ(changed, 1);
  // Span 1000, steps no longer than 300: three copies of the first at steps of 250.
  EXPECT_EQ(fixings_x(c), std::vector<double>({50, 1050, 300, 550, 800}));
}

TEST_F(ArrangeTest, FixingsInPlaceOrOnBothOrNeitherAxisStay) {
  write_table(folder_.str(), {{7, 3, 0, 2000, 50, 50, 0, 0}});
  struct Case {
    std::vector<D_POINT> fixings;
    std::vector<double> after;
  } cases[] = {
      {{{50.05, 0, 5}, {1050, 0, 5}}, {50.05, 1050}},   // already at L1 and L2
      {{{100, 0, 5}, {100, 5, 5}}, {100, 100}},         // only y differs: both axes
      {{{100, 0, 5}, {700, 0, 9}}, {100, 700}},         // neither
  };
  for (const Case& k : cases) {
    ENT_HEADER* c = carrier(1100, k.fixings);
    int changed = -1;
    EXPECT_EQ(ArrangeFixings(c, &changed), 3);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(fixings_x(c), k.after);
  }
}

// The fixing command hands each reworked object to the arrangement: the
// carrier it puts back in the scene has its fixings at their distances.
TEST_F(ArrangeTest, TheFixingCommandArrangesTheCarriersFixings) {
  write_table(folder_.str(), {{7, 3, 0, 2000, 50, 50, 0, 0}});
  const FURN_ELEM_FIXING_SEAMS kept = furn_elem_seams.fixing;
  furn_elem_seams.fixing = FURN_ELEM_FIXING_SEAMS{};
  ust_furn_install();
  undo_start_journal();
  ENT_HEADER* c = carrier(1100, {{100, 0, 5}, {500, 0, 5}});
  sel_list_put(c);
  EXPECT_EQ(FixingRun(0), 3);
  ENT_HEADER* now = scene_state.scene_objects.last;
  ASSERT_NE(now, c);  // the arranged copy took the carrier's place
  EXPECT_EQ(fixings_x(now), std::vector<double>({50, 1050}));
  sel_empty();
  undo_free_history();
  furn_elem_seams.fixing = kept;
}

}  // namespace
