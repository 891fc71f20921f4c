#include "materials/manager/looks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app/seams.h"
#include "core/text/textutil.h"
#include "frame/seams.h"
#include "geom/model/o_seams.h"
#include "materials/layer.h"
#include "materials/manager/manager.h"

namespace {

std::vector<MT_ITEM*> released;
void record_release(MT_ITEM* item) { released.push_back(item); }

// Items are opaque here: any distinct addresses do.
MT_ITEM* fake_item(int n) { return reinterpret_cast<MT_ITEM*>(static_cast<std::uintptr_t>(0x1000 + 16 * n)); }

class LooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    text_init_tables();  // the case folding the program sets up at start
    matlib_looks_reset();
    released.clear();
  }
  void TearDown() override {
    MatLibDestroy();  // the layer's start makes the manager
    matlib_looks_reset();
    app_seams.mat_lib_find_look_by_name = nullptr;
    frame_seams.matlib.add_group = nullptr;
    frame_seams.matlib.add_material = nullptr;
    model_seams.matlib_resolve_look_id = nullptr;
  }
};

TEST_F(LooksTest, NumbersFromOneAndFindsWithoutRegardToCase) {
  bool dup = false;
  EXPECT_EQ(MatLibRegisterLook("In.Red", fake_item(1), record_release, &dup), 1);
  EXPECT_EQ(MatLibRegisterLook("Lb.oak_iml.Oak", fake_item(2), record_release, &dup), 2);
  EXPECT_FALSE(dup);
  EXPECT_EQ(MatLibFindLook("lb.OAK_IML.oak"), 2);
  EXPECT_EQ(MatLibFindLookByName("In.Red"), 1);
  EXPECT_EQ(MatLibFindLook("Lb.oak_iml"), 0);
  EXPECT_EQ(MatLibFindLook(""), 0);
  EXPECT_EQ(MatLibFindLook(nullptr), 0);
  EXPECT_EQ(std::string(MatLibLookName(2)), "Lb.oak_iml.Oak");
  for (const std::int32_t bad : {0, -1, 3}) EXPECT_EQ(MatLibValidEntry(bad), nullptr) << bad;
  EXPECT_EQ(MatLibLookName(3), nullptr);
  EXPECT_EQ(MatLibRegisterLook("", nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(matlib_look_count(), 2);
}

// A scene names a look before its library is loaded: the look has a number
// and no item; loading binds that same number. A later item with the same
// path replaces the bound one, which is released first.
TEST_F(LooksTest, ALookNamedFirstIsBoundLaterUnderItsNumber) {
  bool dup = false;
  const std::int32_t named = MatLibRegisterLook("Lb.oak_iml.Oak", nullptr, record_release, &dup);
  ASSERT_EQ(named, 1);
  EXPECT_EQ(MatLibValidEntry(named)->item, nullptr);
  EXPECT_EQ(MatLibRegisterLook("LB.Oak_iml.OAK", fake_item(1), record_release, &dup), named);
  EXPECT_TRUE(dup);
  EXPECT_EQ(MatLibValidEntry(named)->item, fake_item(1));
  EXPECT_TRUE(released.empty());
  // The name stays as it was first registered.
  EXPECT_EQ(std::string(MatLibLookName(named)), "Lb.oak_iml.Oak");

  MatLibRegisterLook("Lb.oak_iml.Oak", fake_item(2), record_release, &dup);
  EXPECT_EQ(released, std::vector<MT_ITEM*>{fake_item(1)});
  MatLibRegisterLook("Lb.oak_iml.Oak", nullptr, record_release, &dup);  // a name only keeps the item
  EXPECT_EQ(MatLibValidEntry(named)->item, fake_item(2));

  matlib_look_unbind(named);
  ASSERT_NE(MatLibValidEntry(named), nullptr);
  EXPECT_EQ(MatLibValidEntry(named)->item, nullptr);
  EXPECT_EQ(MatLibFindLook("Lb.oak_iml.Oak"), named);
  EXPECT_EQ(matlib_look_count(), 1);
}

TEST_F(LooksTest, GrowsPastFiveHundredKeepingNumbersAndNames) {
  for (int i = 1; i <= 1201; ++i) {
    const std::string name = "Rt.Tx.p" + std::to_string(i);
    ASSERT_EQ(MatLibRegisterLook(name.c_str(), fake_item(i), nullptr, nullptr), i);
  }
  for (const int i : {1, 499, 500, 501, 1000, 1001, 1201}) {
    const std::string name = "Rt.Tx.p" + std::to_string(i);
    EXPECT_EQ(MatLibFindLook(name.c_str()), i);
    ASSERT_NE(MatLibValidEntry(i), nullptr);
    EXPECT_EQ(MatLibValidEntry(i)->item, fake_item(i));
    EXPECT_EQ(MatLibValidEntry(i)->marker, MATLIB_LOOK_MARKER);
  }
}

TEST_F(LooksTest, MapsStoredNumbersToLooks) {
  EXPECT_EQ(matlib_map_get(1), 0);
  EXPECT_EQ(matlib_map_set(3, 17), 1);
  EXPECT_EQ(matlib_map_get(3), 17);
  EXPECT_EQ(matlib_map_get(1), 0);  // the gap reads as none
  EXPECT_EQ(matlib_map_get(4), 0);
  EXPECT_EQ(matlib_map_set(0, 5), 0);
  EXPECT_EQ(matlib_map_get(0), 0);
  matlib_map_clear();
  EXPECT_EQ(matlib_map_get(3), 0);
}

TEST_F(LooksTest, TheLayerAnswersTheMacroLookUp) {
  materials_layer_init();
  ASSERT_NE(app_seams.mat_lib_find_look_by_name, nullptr);
  MatLibRegisterLook("In.Red", nullptr, nullptr, nullptr);
  MatLibRegisterLook("In.Green", nullptr, nullptr, nullptr);
  EXPECT_EQ(app_seams.mat_lib_find_look_by_name("in.green"), 2);
  EXPECT_EQ(app_seams.mat_lib_find_look_by_name("Missing"), 0);
}

}  // namespace
