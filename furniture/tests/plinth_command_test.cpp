// The plinth frame's cabinets taken from the selection: only floor cabinets
// (ObjType 0, lowest point at most 400 above the floor, wherever their
// placement puts them), corner units by their AngleType, two cut values of
// each corner; the frame built from them, supplied and released.
#include "furniture/panels/plinth_command.h"

#include <gtest/gtest.h>

#include "furniture/elements/item_params.h"
#include "furniture/panels/plinth_builder.h"
#include "furniture/tests/placement_fixture.h"
#include "geom/model/o_list.h"

namespace plinth_command_test {

class PlinthCommandTest : public place_test::PlacementTest {
 protected:
  void TearDown() override {
    ReleaseCurrentPlinth();
    lst_init(&scene_state.scene_selection);
    PlacementTest::TearDown();
  }
  static ENT_HEADER* selected(ENT_HEADER* e) {
    in_scene(e);
    lst_append_in_slot(1, &scene_state.scene_selection, e);
    return e;
  }
  static std::vector<CKitchenTable*> tables(const CFurnitureProductGroup& g) {
    std::vector<CKitchenTable*> out;
    for (const auto& c : *g.GetChildren()) out.push_back(dynamic_cast<CKitchenTable*>(c.get()));
    return out;
  }
};

TEST_F(PlinthCommandTest, OnlyFloorCabinetsBecomeTables) {
  const D_POINT size{500, 580, 720};
  selected(cabinet({0, 0, 0}, size, 0));
  selected(cabinet({0, 0, 400}, size, 0));   // at the limit
  selected(cabinet({0, 0, 1500}, size, 0));  // a wall cabinet
  ENT_HEADER* hung = selected(cabinet({0, 0, 0}, size, 0));
  move(hung, 0, 0, 1500);  // its placement lifts it
  selected(cabinet({0, 0, 0}, size, 1));     // not a cabinet
  selected(cabinet({0, 0, 0}, size, -1));    // no ObjType
  CSmPtr<CFurnitureProductGroup> g = PlinthCabinetTables(scene_state.scene_selection.first);
  const std::vector<CKitchenTable*> t = tables(*g);
  ASSERT_EQ(t.size(), 2u);
  for (CKitchenTable* k : t) {
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->GetBox()->min.x, 0);
    EXPECT_EQ(k->GetBox()->max.x, 500);
    EXPECT_EQ(k->GetBox()->max.y, 580);
    EXPECT_EQ(k->GetBox()->max.z, 720);
  }
  // The second stands where its box begins.
  EXPECT_EQ((*t[1]->GetMatrix())[11], 400);
}

TEST_F(PlinthCommandTest, AngleTypeMakesACornerUnitAndTwoCutValuesReachIt) {
  ENT_HEADER* plain = selected(cabinet({0, 0, 0}, {500, 580, 720}, 0));
  text(plain, FA_CutType, "-30,1,40,60,90");
  ENT_HEADER* corner = selected(cabinet({0, 0, 0}, {1000, 1000, 720}, 0));
  number(corner, FA_AngleType, 0);
  CSmPtr<CFurnitureProductGroup> g = PlinthCabinetTables(scene_state.scene_selection.first);
  const std::vector<CKitchenTable*> t = tables(*g);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0]->GetMode(), KITCHEN_TABLE_PLAIN);
  EXPECT_EQ(t[1]->GetMode(), KITCHEN_TABLE_CORNER);
  const ElemCornerCut& c = t[0]->CornerCut(3);
  EXPECT_EQ(c.type, 1);
  EXPECT_EQ(c.v[0], 40);
  EXPECT_EQ(c.v[1], 60);
  EXPECT_EQ(c.v[2], 0);
  EXPECT_EQ(c.v[3], 0);
}

TEST_F(PlinthCommandTest, SupplyingReleasesTheFrameAndWithoutOneDoesNothing) {
  SupplyPlinth();
  EXPECT_EQ(CurrentPlinth, nullptr);
  EXPECT_EQ(ElemPendingList.first, nullptr);
  // A frame whose profiles name no catalogue profile gives no object.
  auto stock = std::make_unique<CSimpleStock>(PLINTH_HEIGHT);
  EXPECT_EQ(stock->Add(std::make_unique<CFurnitureProfile>(500, 999999)), nullptr);
  CurrentPlinth = std::move(stock);
  SupplyPlinth();
  EXPECT_EQ(CurrentPlinth, nullptr);
  EXPECT_EQ(ElemPendingList.first, nullptr);
  EXPECT_EQ(ProfileList.first, nullptr);
}

TEST_F(PlinthCommandTest, BoxFromSizesStartsAtTheOrigin) {
  const FURN_BOX b = BoxFromSizes(1, 2, 3);
  EXPECT_EQ(b.min.x, 0);
  EXPECT_EQ(b.min.z, 0);
  EXPECT_EQ(b.max.x, 1);
  EXPECT_EQ(b.max.y, 2);
  EXPECT_EQ(b.max.z, 3);
}

}  // namespace plinth_command_test
