// The plinth builder over the real core: cabinet outlines with their corner
// cuts, the merged outline of several cabinets, corner units, legs and boards
// with their profiles, and the board height from the board profile's section
// (the demo catalogue's plinth section, a body section, none).
#include "furniture/panels/plinth_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "commands/modelling/prim_solids.h"
#include "core/tests/test_env.h"
#include "furniture/elements/item_params.h"
#include "furniture/elements/seams.h"
#include "geom/model/o_record.h"
#include "geom/model/scene_state.h"
#include "platform/text/codepage.h"
#include "scene/file/scene_body.h"
#include "scene/file/scene_file_state.h"
#include "scene/file/scene_info.h"
#include "scene/tools/sample_scene.h"
#include "testing/build_paths.h"
#include "testing/temp_folder.h"

namespace plinth_builder_test {

// Builds plinths from small cabinet descriptions and checks the outlines, legs, boards and boxes
// that come out. A Cabinet becomes a CKitchenTable in table_of; build places the tables in a
// product group, lets CBuildFurnitureManager drive a CSimpleStockBuilder over it and takes the
// finished stock, which parts_of sorts into legs and boards. The board's section file name is
// answered by section_param from the sections table, so a test that wants a section must fill the
// table before calling build. The fixture installs that seam and a scene path in a temp folder,
// and undoes both afterwards.
constexpr double kHeight = 100;

// S3 of the catalogue items, as the parameter cache would answer.
std::map<std::int32_t, std::string>& sections() {
  static std::map<std::int32_t, std::string> table;
  return table;
}
// An item without an entry, or a name other than S3, gives 0 and leaves the outputs untouched.
int section_param(std::int32_t item, const char* name, int* kind, double* number, std::string* text) {
  const auto it = sections().find(item);
  if (it == sections().end() || std::strcmp(name, "S3") != 0) return 0;
  *kind = ITEM_PARAM_TEXT;
  *number = 0;
  *text = it->second;
  return 1;
}

// The third and fourth values stay 0; the outline uses just the first two.
ElemCornerCut cut(std::int32_t type, double p1, double p2) { return {type, {p1, p2, 0, 0}}; }

struct Cabinet {
  double sx, sy;
  int corner = 0;  // the cut corner
  ElemCornerCut cut{};
  std::int32_t mode = KITCHEN_TABLE_PLAIN;
  D_POINT at{0, 0, 0};
  double turn = 0;  // degrees about z
};

CSmPtr<CKitchenTable> table_of(const Cabinet& c) {
  ElemCornerCut cuts[4]{};
  // One corner gets the cut and the other three keep type 0. The 720 is the cabinet's height,
  // which must not turn up in the plinth's box.
  cuts[c.corner] = c.cut;
  return std::make_unique<CKitchenTable>(FURN_BOX{{0, 0, 0}, {c.sx, c.sy, 720}}, cuts, c.mode);
}

// The legs and boards of a stock.
struct Parts {
  std::vector<CProfileStockLeg*> legs;
  std::vector<CKitchenStockProfile*> boards;
};
Parts parts_of(const CFurnitureObject& stock) {
  Parts out;
  for (const auto& c : *stock.GetChildren()) {
    // A child of neither type is passed over here, which is why a test also compares the two
    // counts with ChildCount.
    if (auto* leg = dynamic_cast<CProfileStockLeg*>(c.get())) out.legs.push_back(leg);
    if (auto* board = dynamic_cast<CKitchenStockProfile*>(c.get())) out.boards.push_back(board);
  }
  return out;
}

// The one profile of a leg or board, at its far end.
D_POINT profile_end(CFurnitureObject* part) {
  auto* p = dynamic_cast<CFurnitureProfile*>(part->GetChildren()->front().get());
  // The far end lies at the profile's length along its own x axis and is carried through the
  // profile's matrix alone. Tests compare the point directly with the part's matrix, so both are
  // expected in the same coordinates.
  const D_POINT end{p->GetLength(), 0, 0};
  D_POINT out{};
  mat4_xform_point(p->GetMatrix(), &end, &out);
  return out;
}

class PlinthBuilderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(test_env::load_language()); }
  void SetUp() override {
    ASSERT_EQ(sample_model_setup(), 1);
    kept_ = scene_file_state.scene_info_current;
    // make_unique zeroes the structure, so the path stays terminated even when strncpy copies its
    // full limit of size minus one.
    info_ = std::make_unique<SCENE_INFO>();
    // The current scene is said to lie in the temp folder. The section test puts its files there,
    // so that a bare name such as board.j7 is found.
    const std::string scene = plat::utf8_to_cp1251(folder_.str() + "kitchen.j7");
    std::strncpy(info_->path, scene.c_str(), sizeof info_->path - 1);
    scene_file_state.scene_info_current = info_.get();
    furn_elem_seams.items.item_param = &section_param;
    sections().clear();
  }
  void TearDown() override {
    furn_elem_seams = FURN_ELEM_SEAMS{};
    sections().clear();
    // Put back while info_ is still alive; the member is destroyed after TearDown, and the global
    // would otherwise be left pointing at freed memory.
    scene_file_state.scene_info_current = kept_;
    sample_model_free();
  }

  // The plinth of the cabinets, placed as each says.
  CSmPtr<CFurnitureObject> build(const std::vector<Cabinet>& cabinets) {
    CFurnitureProductGroup group;
    for (const Cabinet& c : cabinets) {
      MAT4 m;
      mat4_identity(&m);
      // The turn comes before the move, so it goes about the cabinet's own origin. A 500 by 580
      // cabinet turned by 90 covers x from -580 to 0 and y from 0 to 500; moving it by 1080 brings
      // it to x 500 to 1080.
      mat4_rotate_axis(&m, 3, c.turn);
      mat4_translate(&m, &c.at);
      // Add answers null when the child was taken.
      EXPECT_EQ(group.Add(table_of(c), m), nullptr);
    }
    CSimpleStockBuilder builder;
    // The manager works through a pointer to the builder, so the builder is declared first and
    // outlives it. The result is there to take once Construct has run.
    CBuildFurnitureManager manager(&builder);
    manager.Construct(group, kHeight);
    return builder.TakeResult();
  }

  ordel_test::TempFolder folder_{"plinth_builder"};
  SCENE_INFO* kept_ = nullptr;
  std::unique_ptr<SCENE_INFO> info_;
};

// Points run from corner 0 at the origin through (sx, 0), (sx, sy) and (0, sy), and cut points
// take the side number of their corner. Code 1 is a slant with p1 along x and p2 along y: at
// corner 1, 500 - 50 gives (450, 0), then (500, 30). Code 2 is a notch that adds an inner point,
// such as (40, 60) at corner 0. Codes 3 and 4 are slants using p1 on both axes.
TEST_F(PlinthBuilderTest, OutlinesFollowTheCornerCuts) {
  struct Case {
    const char* name;
    Cabinet cabinet;
    std::vector<CONTUR_POINT> want;
  } const cases[] = {
      {"no cut", {500, 580}, {{0, 0, 1}, {500, 0, 1}, {500, 580, 2}, {0, 580, 2}}},
      {"code 2 at corner 0",
       {500, 580, 0, cut(2, 40, 60)},
       {{0, 60, 1}, {40, 60, 1}, {40, 0, 1}, {500, 0, 1}, {500, 580, 2}, {0, 580, 2}}},
      {"code 1 at corner 1", {500, 580, 1, cut(1, 50, 30)}, {{0, 0, 1}, {450, 0, 1}, {500, 30, 1}, {500, 580, 2}, {0, 580, 2}}},
      {"code 2 at corner 2",
       {500, 580, 2, cut(2, 40, 60)},
       {{0, 0, 1}, {500, 0, 1}, {500, 520, 2}, {460, 520, 2}, {460, 580, 2}, {0, 580, 2}}},
      {"code 3 at corner 3 uses p1 both ways",
       {500, 580, 3, cut(3, 40, 60)},
       {{0, 0, 1}, {500, 0, 1}, {500, 580, 2}, {40, 580, 2}, {0, 540, 2}}},
      {"only the first two values count",
       {500, 580, 0, {2, {40, 60, 7, 9}}},
       {{0, 60, 1}, {40, 60, 1}, {40, 0, 1}, {500, 0, 1}, {500, 580, 2}, {0, 580, 2}}},
      {"code 4 at corner 0", {500, 580, 0, cut(4, 40, 60)}, {{0, 40, 1}, {40, 0, 1}, {500, 0, 1}, {500, 580, 2}, {0, 580, 2}}},
      {"code 5 drops the corner", {500, 580, 1, cut(5, 40, 60)}, {{0, 0, 1}, {500, 580, 2}, {0, 580, 2}}},
      {"code 7 drops the corner", {500, 580, 3, cut(7, 40, 60)}, {{0, 0, 1}, {500, 0, 1}, {500, 580, 2}}},
      {"a corner unit marks only corner 2 as side 2",
       {500, 580, 0, cut(0, 0, 0), KITCHEN_TABLE_CORNER},
       {{0, 0, 1}, {500, 0, 1}, {500, 580, 2}, {0, 580, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<CONTUR_POINT> got = table_of(c.cabinet)->GetContour();
    ASSERT_EQ(got.size(), c.want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      // Exact comparison works because the expected values are sums and differences of whole
      // numbers, which doubles hold without rounding.
      EXPECT_EQ(got[i].x, c.want[i].x) << i;
      EXPECT_EQ(got[i].y, c.want[i].y) << i;
      EXPECT_EQ(got[i].side, c.want[i].side) << i;
    }
  }
}

// A leg stands at each distinct point and a board on each distinct edge. Two cabinets side by side
// have 8 points and 8 edges, but share 2 points and 1 edge, which leaves 6 legs and 7 boards. In
// the turned case the first cabinet's 580 side is split at 500: 5 edges, plus the 3 the second one
// doesn't share, make 8 boards, and 4 + 3 points make 7 legs.
TEST_F(PlinthBuilderTest, LegsStandAtOutlinePointsAndBoardsRunAlongOutlineEdges) {
  struct Case {
    const char* name;
    std::vector<Cabinet> cabinets;
    std::size_t legs, boards;
  } const cases[] = {
      {"one cabinet", {{500, 580}}, 4, 4},
      {"code 2 at corner 0", {{500, 580, 0, cut(2, 40, 60)}}, 6, 6},
      {"code 1 at corner 0", {{600, 560, 0, cut(1, 50, 30)}}, 5, 5},
      {"two side by side", {{600, 560}, {600, 560, 0, {}, KITCHEN_TABLE_PLAIN, {600, 0, 0}}}, 6, 7},
      // The cut's inner edges run to sides 1 and 3 and split them.
      {"corner unit, code 1 at corner 2", {{1000, 1000, 2, cut(1, 350, 350), KITCHEN_TABLE_CORNER}}, 8, 11},
      {"corner unit, code 2 at corner 2", {{900, 900, 2, cut(2, 300, 300), KITCHEN_TABLE_CORNER}}, 8, 10},
      {"a plain cabinet gets no inner edges", {{1000, 1000, 2, cut(1, 350, 350)}}, 5, 5},
      {"a corner unit without a cut at corner 2", {{1000, 1000, 0, cut(1, 350, 350), KITCHEN_TABLE_CORNER}}, 5, 5},
      // Turned a quarter and moved so that its 500 side lies along the
      // first one's 580 side: that side is cut where the shorter one ends.
      {"one turned beside another",
       {{500, 580}, {500, 580, 0, {}, KITCHEN_TABLE_PLAIN, {1080, 0, 0}, 90}},
       7, 8},
      {"no cabinets", {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CSmPtr<CFurnitureObject> stock = build(c.cabinets);
    ASSERT_NE(dynamic_cast<CSimpleStock*>(stock.get()), nullptr);
    const Parts parts = parts_of(*stock);
    EXPECT_EQ(parts.legs.size(), c.legs);
    EXPECT_EQ(parts.boards.size(), c.boards);
    EXPECT_EQ(stock->ChildCount(), static_cast<int>(c.legs + c.boards));
  }
}

TEST_F(PlinthBuilderTest, TheCornerUnitsInnerBoardsAndTheStockBox) {
  // The notch's inner corner is at 900 - 300 = 600 on both axes, which the move by (100, 50)
  // brings to (700, 650). From there inner boards run to (700, 50) and (100, 650) on the two long
  // sides and split them. The outline's 6 edges, 2 splits and 2 inner boards make the 10 counted
  // in the test above.
  CSmPtr<CFurnitureObject> stock = build({{900, 900, 2, cut(2, 300, 300), KITCHEN_TABLE_CORNER, {100, 50, 0}}});
  const Parts parts = parts_of(*stock);
  // Boards by their ends (either direction).
  auto has_board = [&](double x1, double y1, double x2, double y2) {
    for (CKitchenStockProfile* b : parts.boards) {
      // Elements 3, 7 and 11 of the matrix hold the shift in x, y and z, so the first two give the
      // board's start in plan.
      const MAT4& m = *b->GetMatrix();
      const D_POINT a{m.m[3], m.m[7], 0}, e = profile_end(b);
      auto near = [](const D_POINT& p, double x, double y) { return std::hypot(p.x - x, p.y - y) < 1e-6; };
      if ((near(a, x1, y1) && near(e, x2, y2)) || (near(a, x2, y2) && near(e, x1, y1))) return true;
    }
    return false;
  };
  EXPECT_TRUE(has_board(100, 50, 700, 50));
  EXPECT_TRUE(has_board(700, 50, 700, 650));
  EXPECT_TRUE(has_board(700, 650, 100, 650));
  EXPECT_TRUE(has_board(100, 650, 100, 50));
  EXPECT_FALSE(has_board(100, 50, 1000, 50));  // the long side was split
  const FURN_BOX& box = *stock->GetBox();
  // The box spans the full footprint in spite of the notch: 100 + 900 is 1000 and 50 + 900 is 950.
  EXPECT_EQ(box.min.x, 100);
  EXPECT_EQ(box.min.y, 50);
  EXPECT_EQ(box.max.x, 1000);
  EXPECT_EQ(box.max.y, 950);
  EXPECT_EQ(box.min.z, 0);
  EXPECT_EQ(box.max.z, kHeight);
  EXPECT_EQ(stock->GetHeight(), kHeight);
  // One plain cabinet: the box over its footprint, as high as the plinth.
  CSmPtr<CFurnitureObject> one = build({{500, 580}});
  const FURN_BOX& b = *one->GetBox();
  EXPECT_EQ(std::vector<double>({b.min.x, b.min.y, b.min.z, b.max.x, b.max.y, b.max.z}),
            std::vector<double>({0, 0, 0, 500, 580, kHeight}));
  // No cabinets: a flat box at the origin, not an inside-out one.
  CSmPtr<CFurnitureObject> empty = build({});
  EXPECT_EQ(empty->GetBox()->min.x, 0);
  EXPECT_EQ(empty->GetBox()->max.x, 0);
}

TEST_F(PlinthBuilderTest, LegsReachThePlinthHeightAndBoardTopsMeetIt) {
  // The demo catalogue's plinth section (four loose lines, which the section
  // measuring does not take as one section) and a body section 80 high
  // standing from z 5.
  std::filesystem::copy_file(ordel_test::build_path(ORDEL_PROGRAM_DIR_FOR_TESTS) + "Data/Profiles/cokol.j7",
                             folder_.str() + "cokol.j7");
  // The section covers z from 5 to 85. For its top to meet the plinth height of 100, a board has
  // to stand at 100 - 85 = 15.
  const D_POINT sizes{40, 16, 80}, corner{0, 0, 5};
  ENT_HEADER* box = solid_make_box(&sizes, &corner, nullptr);
  ASSERT_NE(box, nullptr);
  lst_append_in_slot(0, &scene_state.scene_objects, box);
  std::int32_t count = 0;
  ASSERT_EQ(scene_save((folder_.str() + "board.j7").c_str(), 0, &count, nullptr, nullptr, nullptr), 1);
  // Once saved, the box is needed just as a file; clearing the list takes it out of the scene
  // before the plinths are built.
  obj_destroy_list(&scene_state.scene_objects);

  struct Case {
    const char* section;  // S3 of the board item; null: none
    int measured;
    double foot;  // the boards' z
  } const cases[] = {{"cokol.j7", 0, 0}, {"board.j7", 1, kHeight - 85}, {nullptr, 0, 0}, {"missing.j7", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section ? c.section : "no section");
    sections().clear();
    // A null section leaves the table empty. That case, the missing file and cokol.j7 all fail to
    // measure, and the boards then stand at z 0.
    if (c.section) sections()[PLINTH_BOARD_PROFILE] = c.section;
    double w = 0, h = 0, low_y = 0, low_z = 0;
    EXPECT_EQ(ProfileSectionExtents(PLINTH_BOARD_PROFILE, &w, &h, &low_y, &low_z), c.measured);
    // The notch at corner 0 turns four outline points into six, hence the six legs below, and
    // gives boards of different lengths.
    CSmPtr<CFurnitureObject> stock = build({{500, 580, 0, cut(2, 40, 60)}});
    const Parts parts = parts_of(*stock);
    ASSERT_EQ(parts.legs.size(), 6u);
    for (CProfileStockLeg* leg : parts.legs) {
      EXPECT_EQ(leg->GetHeight(), kHeight);
      EXPECT_EQ(leg->GetProfileId(), PLINTH_LEG_PROFILE);
      auto* p = dynamic_cast<CFurnitureProfile*>(leg->GetChildren()->front().get());
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->GetLength(), kHeight);
      EXPECT_EQ(p->GetProfileId(), PLINTH_LEG_PROFILE);
      const MAT4& m = *leg->GetMatrix();
      const D_POINT top = profile_end(leg);
      // The leg's profile runs straight up: its far end keeps the x and y of the leg's origin and
      // lies at the plinth height.
      EXPECT_NEAR(top.x, m.m[3], 1e-9);
      EXPECT_NEAR(top.y, m.m[7], 1e-9);
      EXPECT_NEAR(top.z, kHeight, 1e-9);
    }
    for (CKitchenStockProfile* b : parts.boards) {
      EXPECT_EQ(b->GetProfileId(), PLINTH_BOARD_PROFILE);
      EXPECT_NEAR(b->GetMatrix()->m[11], c.foot, 1e-9);
      const D_POINT start{b->GetMatrix()->m[3], b->GetMatrix()->m[7], c.foot};
      const D_POINT end = profile_end(b);
      EXPECT_NEAR(vec3_distance(&start, &end), b->GetLength(), 1e-9);  // as long as its edge
      EXPECT_NEAR(end.z, c.foot, 1e-9);
    }
  }
}

TEST_F(PlinthBuilderTest, TheGroupTakesTablesEitherWayAndPassesOverOtherChildren) {
  CFurnitureProductGroup group;
  MAT4 m;
  mat4_identity(&m);
  const D_POINT far{5000, 0, 0};
  mat4_translate(&m, &far);
  // Added without a matrix, this table stands at the origin. The next one starts at x 5000, so
  // they share no point and give 4 + 4 legs and boards.
  EXPECT_EQ(group.Add(table_of({500, 580})), nullptr);
  EXPECT_EQ(group.Add(table_of({500, 580}), m), nullptr);
  // A plain product stands in the group but gives no outline.
  EXPECT_EQ(group.Add(std::make_unique<CFurnitureProducts>(FURN_BOX{{0, 0, 0}, {9000, 9000, 9000}})), nullptr);
  ASSERT_EQ(group.ChildCount(), 3);
  // The first number is the legs' profile and the second the boards'; they replace the defaults
  // used by the other tests.
  CSimpleStockBuilder builder(11, 12);
  CBuildFurnitureManager manager(&builder);
  manager.Construct(group, 150);
  CSmPtr<CFurnitureObject> stock = builder.TakeResult();
  // TakeResult hands the stock over, so the builder holds nothing afterwards.
  EXPECT_EQ(builder.GetResult(), nullptr);
  const Parts parts = parts_of(*stock);
  EXPECT_EQ(parts.legs.size(), 8u);
  EXPECT_EQ(parts.boards.size(), 8u);
  EXPECT_EQ(parts.legs.front()->GetProfileId(), 11);
  EXPECT_EQ(parts.boards.front()->GetProfileId(), 12);
  // The far table ends at 5000 + 500. The 9000 wide product does not widen the box.
  EXPECT_EQ(stock->GetBox()->max.x, 5500);
  EXPECT_EQ(stock->GetHeight(), 150);
}

}  // namespace plinth_builder_test
