/*
 * Builds small trees of folders, materials and pictures in the material manager and checks paths,
 * looks, deletion and number lookup on them. The fixture makes the manager before a test body
 * runs; tests reach it through m_ and through free functions such as MatLibAddBuiltinMaterial,
 * which act on the same instance. Two kinds of number must not be mixed: an item's index in the
 * tree, and the look registered under its dotted path. ItemAt takes the first and LookItem the
 * second. The last test enters through the seams instead, which materials_layer_init fills.
 */
#include "materials/manager/manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/app/seams.h"
#include "core/msg/lang_text.h"
#include "core/text/textutil.h"
#include "frame/seams.h"
#include "geom/model/o_seams.h"
#include "materials/layer.h"

namespace {

class ManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tables come first because registering and finding looks compares names by case folding.
    text_init_tables();
    MatLibCreate();
    m_ = matlib_manager();
  }
  // The seams are globals that outlive the test, so they are cleared here; otherwise a later test
  // could call into a layer whose manager is gone.
  void TearDown() override {
    MatLibDestroy();
    app_seams.mat_lib_find_look_by_name = nullptr;
    frame_seams.matlib.add_group = nullptr;
    frame_seams.matlib.add_material = nullptr;
    model_seams.matlib_resolve_look_id = nullptr;
  }
  std::string path(std::int32_t index) {
    char out[1024];
    m_->GetItemPath(index, out, sizeof out);
    return out;
  }
  // A picture held in memory (under Rt.Tx) or linked (under At.Tx).
  std::int32_t picture(const char* name, bool linked) {
    // Passing true makes the kept folder when it is absent, so a picture can be added to an empty
    // manager or after its folders were deleted.
    return m_->AddLookItem(MT_PIC{}, m_->KeptFolder(linked ? MatLibManager::kAtTx : MatLibManager::kRtTx, true),
                           name, nullptr);
  }
  // A library folder under Lb with a texture folder and a material.
  std::int32_t library(const char* name, std::int32_t* texture_folder, std::int32_t* material) {
    // The material is added before the texture folder on purpose: the order test relies on Tx
    // arriving second and still being listed first.
    const std::int32_t folder = m_->AddItem(MT_TEXVAULTFOLDER{}, m_->KeptFolder(MatLibManager::kLb, true), name,
                                            nullptr);
    *material = m_->AddLookItem(MT_MAT{}, folder, "Oak", nullptr);
    *texture_folder = m_->AddItem(MT_TEXFOLDER{}, folder, "Tx", nullptr);
    return folder;
  }
  MatLibManager* m_ = nullptr;
};

TEST_F(ManagerTest, BuiltinMaterialsLiveInsideInWithTheirColours) {
  const std::int32_t group = MatLibAddBuiltinFolder(0, "Std", "Стандартные");
  ASSERT_NE(group, 0);
  const float v[17] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 0.25f,
                       0.11f, 0.12f, 0.13f, 0.01f, 0.02f, 0.03f, 0.04f};
  // A dot separates path parts, so the one inside the name "m.1" is stored as an underscore. The
  // title has no part in the path.
  const std::int32_t look = MatLibAddBuiltinMaterial(group, "m.1", "Золото", v);
  ASSERT_GT(look, 0);
  EXPECT_EQ(std::string(MatLibLookName(look)), "In.Std.m_1");
  const MT_ITEM* item = m_->LookItem(look);
  ASSERT_EQ(item->IsMaterial(), 1);
  MaterialColors c{};
  item->GetColours(&c);
  // The input is regrouped: diffuse takes v[3..5] with v[11] as its fourth value, the next four
  // are v[0..2] with v[10], then v[6..8] with v[12], then v[13..16]. The last is v[9] scaled by
  // 128: 0.25 gives 32.
  const float expected[17] = {0.4f, 0.5f, 0.6f, 0.12f, 0.1f, 0.2f, 0.3f, 0.11f, 0.7f, 0.8f, 0.9f, 0.13f,
                              0.01f, 0.02f, 0.03f, 0.04f, 32.0f};
  // Reading 17 values through one pointer needs the floats of MaterialColors to lie contiguously
  // from diffuse on, in the order of the expected table.
  const float* got = &c.diffuse[0];
  for (int k = 0; k < 17; ++k) EXPECT_FLOAT_EQ(got[k], expected[k]) << k;

  // Only folders inside In take built-ins.
  const std::int32_t rt_pic = picture("wall.bmp", false);
  // The picture above has already made Rt, so the 0 comes from Rt lying outside In and not from a
  // missing folder.
  EXPECT_EQ(MatLibAddBuiltinFolder(m_->KeptFolder(MatLibManager::kRt, false), "x", nullptr), 0);
  EXPECT_EQ(MatLibAddBuiltinMaterial(rt_pic, "y", nullptr, v), 0);
  EXPECT_EQ(MatLibAddBuiltinMaterial(group + 1000, "y", nullptr, v), 0);
  // An unknown index or look yields an item whose own_index is 0, not a null pointer, so callers
  // test that field.
  EXPECT_EQ(m_->ItemAt(9999)->own_index, 0);
  EXPECT_EQ(m_->LookItem(9999)->own_index, 0);
}

TEST_F(ManagerTest, TextureFoldersComeFirstAndPathsAreDotted) {
  std::int32_t tx = 0, mat = 0;
  const std::int32_t lib = library("oak.iml", &tx, &mat);
  ASSERT_NE(lib, 0);
  std::int32_t first = 0;
  m_->Tree().first_child(lib, &first);
  EXPECT_EQ(first, tx);  // added after the material, yet first
  EXPECT_EQ(path(mat), "Lb.oak_iml.Oak");
  EXPECT_EQ(MatLibFindLook("LB.OAK_IML.OAK"), m_->ItemAt(mat)->look);
  EXPECT_EQ(m_->FindChild(lib, "TX"), tx);
  std::int32_t ancestors[MATLIB_MAX_ANCESTORS];
  // Three entries match the three parts of Lb.oak_iml.Oak, with the library in the middle.
  ASSERT_EQ(m_->GetAncestors(mat, ancestors, MATLIB_MAX_ANCESTORS), 3);
  EXPECT_EQ(ancestors[1], lib);
  EXPECT_EQ(m_->EditableLibrary(lib), lib);
  EXPECT_EQ(m_->EditableLibrary(mat), 0);
}

// Names past 260 characters stay whole, so two long paths never share a look.
TEST_F(ManagerTest, LongPathsKeepTheirWholeLength) {
  const std::int32_t folder = MatLibAddBuiltinFolder(0, std::string(300, 'f').c_str(), nullptr);
  const float v[17] = {};
  const std::int32_t a = MatLibAddBuiltinMaterial(folder, "a", nullptr, v);
  const std::int32_t b = MatLibAddBuiltinMaterial(folder, "b", nullptr, v);
  EXPECT_NE(a, b);
  EXPECT_EQ(std::string(MatLibLookName(b)), "In." + std::string(300, 'f') + ".b");
  char small[8];
  // The result is the full length even when the buffer is too small: 3 for "In.", 300 for the
  // folder and 2 for ".b" make 305. The buffer of 8 gets 7 characters and the terminator.
  EXPECT_EQ(m_->GetItemPath(m_->LookItem(b)->own_index, small, sizeof small), 305);
  EXPECT_STREQ(small, "In.ffff");
}

TEST_F(ManagerTest, DeletionFollowsTheTopFolder) {
  const std::int32_t in_group = MatLibAddBuiltinFolder(0, "Std", nullptr);
  const std::int32_t rt_a = picture("a.bmp", false);
  const std::int32_t rt_b = picture("b.bmp", false);
  const std::int32_t at_a = picture("c.jpg", true);
  std::int32_t tx = 0, mat = 0;
  const std::int32_t lib = library("oak.iml", &tx, &mat);
  const std::int32_t lb = m_->KeptFolder(MatLibManager::kLb, false);
  struct Row {
    std::int32_t index;
    std::int32_t root;  // 0: may not be deleted
    int flag;
  };
  const Row rows[] = {{m_->KeptFolder(MatLibManager::kIn, false), 0, 0},
                      {in_group, 0, 0},
                      {rt_a, rt_a, 0},
                      {at_a, m_->KeptFolder(MatLibManager::kAt, false), 1},  // the only one: At goes with it
                      {lb, lb, 1},
                      {lib, lb, 1},  // the only library: Lb goes with it
                      {mat, 0, 0},
                      {tx, 0, 0},
                      {0, 0, 0}};
  for (const Row& r : rows) {
    // Starting from -1 proves that the flag is written even when the answer is 0.
    int flag = -1;
    EXPECT_EQ(m_->DeletableRoot(r.index, &flag), r.root) << r.index;
    EXPECT_EQ(flag, r.flag) << r.index;
  }
  EXPECT_EQ(m_->DeleteRequested(mat), 0);
  // Picture a.bmp remains, so no top folder disappears and list_changed stays 0. Deleting the only
  // linked picture removes At and sets it, in line with the flag column above.
  EXPECT_EQ(m_->DeleteRequested(rt_b), 1);
  EXPECT_EQ(m_->list_changed, 0);
  EXPECT_EQ(m_->DeleteRequested(at_a), 1);
  EXPECT_EQ(m_->list_changed, 1);
  EXPECT_EQ(m_->KeptFolder(MatLibManager::kAt, false), 0);
  EXPECT_EQ(m_->KeptFolder(MatLibManager::kAtTx, false), 0);
}

// Deleting Rt.Tx's only picture takes Rt.Tx and Rt with it; the look keeps
// its number without item, and the next picture makes both folders again.
TEST_F(ManagerTest, TheLastPictureTakesItsFoldersAndTheLookWaits) {
  const std::int32_t pic = picture("wall.bmp", false);
  const std::int32_t look = m_->ItemAt(pic)->look;
  ASSERT_EQ(std::string(MatLibLookName(look)), "Rt.Tx.wall_bmp");
  ASSERT_EQ(m_->DeleteRequested(pic), 1);
  EXPECT_EQ(m_->KeptFolder(MatLibManager::kRt, false), 0);
  EXPECT_EQ(m_->KeptFolder(MatLibManager::kRtTx, false), 0);
  EXPECT_FALSE(m_->IsValidItem(pic));
  ASSERT_NE(MatLibValidEntry(look), nullptr);
  EXPECT_EQ(MatLibValidEntry(look)->item, nullptr);
  EXPECT_EQ(m_->LookItem(look)->own_index, 0);

  const std::int32_t again = picture("wall.bmp", false);
  EXPECT_NE(m_->KeptFolder(MatLibManager::kRt, false), 0);
  EXPECT_NE(m_->KeptFolder(MatLibManager::kRtTx, false), 0);
  EXPECT_EQ(m_->ItemAt(again)->look, look);
  EXPECT_EQ(m_->LookItem(look), m_->ItemAt(again));
  // The path was still registered from the first picture, so adding it again counts as a duplicate
  // although no item was bound.
  EXPECT_EQ(m_->duplicate_met, 1);
}

TEST_F(ManagerTest, ResolvesLibraryNumbersToLooks) {
  // An unresolved number comes back negated, which keeps it apart from a real look and lets the
  // caller recover it; 0 stays 0.
  EXPECT_EQ(MatLibResolveLookId(7), -7);  // no library at all
  std::int32_t tx = 0, oak = 0;
  library("oak.iml", &tx, &oak);
  // The cast holds because library() creates this item as an MT_MAT. The number is set by hand, as
  // the helper doesn't assign one.
  static_cast<MT_MAT*>(m_->ItemAt(oak))->library_number = 3;
  std::int32_t tx2 = 0, pine = 0;
  const std::int32_t pine_lib = library("pine.iml", &tx2, &pine);
  static_cast<MT_MAT*>(m_->ItemAt(pine))->library_number = 7;
  const std::int32_t pine7 = m_->ItemAt(pine)->look;
  EXPECT_EQ(MatLibResolveLookId(7), pine7);
  EXPECT_EQ(MatLibResolveLookId(3), m_->ItemAt(oak)->look);
  EXPECT_EQ(MatLibResolveLookId(8), -8);
  EXPECT_EQ(MatLibResolveLookId(0), 0);
  // The library is named as in paths, with the underscore and in any case. A miss gives 0 here,
  // not the negated number.
  EXPECT_EQ(m_->FindMaterialInLibrary(7, "PINE_IML"), pine7);
  EXPECT_EQ(m_->FindMaterialInLibrary(3, "pine_iml"), 0);
  EXPECT_EQ(m_->FindMaterialInLibrary(7, "fir_iml"), 0);
  m_->DeleteItem(pine_lib);
  EXPECT_EQ(MatLibResolveLookId(7), -7);
}

TEST_F(ManagerTest, TheFrameBuildsTheStandardMaterialsThroughTheLayer) {
  // SetUp has already made a manager and m_ points to it, so the checks through m_ below need the
  // layer to go on using that one.
  materials_layer_init();
  ASSERT_NE(frame_seams.matlib.add_group, nullptr);
  // The frame hands its titles over in the shared text buffers.
  char* title = txt_load(6273);
  std::strcpy(title, "Стандартные");
  // The null parent puts the group in In, and with an empty name the title serves as the path
  // part, as the look-up below shows.
  void* group = frame_seams.matlib.add_group(nullptr, "", title);
  ASSERT_NE(group, nullptr);
  const float rgb[3] = {0.5f, 0.5f, 0.5f};
  const float extra[7] = {0, 1, 1, 0, 0, 0, 0.1f};
  frame_seams.matlib.add_material(group, "m1", "Золото", rgb, rgb, rgb, 0.5f, extra);
  const std::int32_t look = app_seams.mat_lib_find_look_by_name("In.Стандартные.m1");
  ASSERT_GT(look, 0);
  MaterialColors c{};
  m_->LookItem(look)->GetColours(&c);
  // The single 0.5 is scaled by 128 to 64. Three colours, this value and the seven extras make up
  // the same 17 values as a direct call, so extra[1] lands in diffuse[3].
  EXPECT_FLOAT_EQ(c.shininess, 64.0f);
  EXPECT_FLOAT_EQ(c.diffuse[3], 1.0f);
  // Stored material numbers of objects resolve through the manager.
  ASSERT_NE(model_seams.matlib_resolve_look_id, nullptr);
  EXPECT_EQ(model_seams.matlib_resolve_look_id(7), -7);
}

}  // namespace
