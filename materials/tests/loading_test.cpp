/*
 * Loads libraries and pictures from real files in a temporary folder and looks at the tree and the
 * looks table they leave behind. A library becomes a folder under Lb, a linked picture goes under
 * At.Tx and a picture held in memory under Rt.Tx; each item gets a look that can be found by its
 * path. Failed loads are checked as closely as good ones: each has to give its error code and
 * leave no folder behind. Error 4294 recurs in several tests and means that the name is already
 * taken.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/text/textutil.h"
#include "materials/library_table.h"
#include "materials/manager/manager.h"
#include "materials/tests/library_files.h"
#include "platform/image/picture.h"
#include "testing/temp_folder.h"

namespace {

using matlib_test::Library;

// Gives each test an empty manager and a temporary folder, with helpers that turn tree positions
// into paths and names easy to compare.
class LoadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    text_init_tables();
    MatLibCreate();
    m_ = matlib_manager();
  }
  void TearDown() override { MatLibDestroy(); }

  std::string path(std::int32_t index) {
    std::string p;
    m_->GetItemTexts(index, nullptr, &p, nullptr);
    return p;
  }
  std::vector<std::string> children(std::int32_t folder) {
    std::vector<std::string> names;
    std::int32_t i = 0;
    // first_child and next both write the position reached into i, and next starts from it, so the
    // same variable carries the walk. A null payload ends it.
    for (void* p = m_->Tree().first_child(folder, &i); p; p = m_->Tree().next(i, &i))
      names.push_back(static_cast<MT_ITEM*>(p)->name ? static_cast<MT_ITEM*>(p)->name : "");
    return names;
  }
  std::string bmp(const char* name, int width, int height) {
    // One plain colour with three different channels, so that a swapped channel order would show
    // in the pixels.
    plat::Picture p;
    p.create(width, height, 24);
    p.clear(0x204080);
    const std::string file = dir_.str() + name;
    EXPECT_EQ(p.save(file, plat::PictureFormat::Bmp), 0);
    return file;
  }
  std::int32_t load(const std::string& file, int* error = nullptr, std::string* text = nullptr) {
    // Starts from a fresh code and text, so a caller's variables never keep the error of an
    // earlier load.
    int e = 0;
    std::string t;
    const std::int32_t index = m_->LoadFile(file.c_str(), nullptr, &e, &t);
    if (error) *error = e;
    if (text) *text = t;
    return index;
  }
  static Library oak() {
    Library lib;
    // Both pictures get the small grey JPEG; the second has no title and so has to be named by its
    // number.
    lib.pictures = {{"[Grain] Волокна", "", -2, -2}, {"", "", -2, -2}};
    // Covers the awkward cases at once: record 2 is removed, record 3 has no bracketed name, and
    // record 4 asks for picture 9 where there are two.
    lib.materials = {{"[Oak] Дуб", 1}, {"Бук", 0, true}, {"Ясень без имени", 2}, {"[Ash]", 9}};
    return lib;
  }
  ordel_test::TempFolder dir_{"matlib_loading"};
  MatLibManager* m_ = nullptr;
};

TEST_F(LoadingTest, ALibraryBecomesAFolderWithItsPicturesFirst) {
  matlib_test::write_library(dir_.str(), "oak", oak());
  const std::int32_t folder = load(dir_.str() + "oak.iml");
  ASSERT_NE(folder, 0);
  EXPECT_EQ(path(folder), "Lb.oak_iml");
  std::string shown;
  m_->GetItemTexts(folder, nullptr, nullptr, &shown);
  EXPECT_EQ(shown, "Образцы");  // the header's title when the caller gives none
  EXPECT_EQ(std::string(m_->ItemAt(folder)->FilePath()), dir_.str() + "oak.iml");
  // The removed record keeps its number: the third material is #3.
  EXPECT_EQ(children(folder), (std::vector<std::string>{"Tx", "Oak", "#3", "Ash"}));
  const std::int32_t tx = m_->FindChild(folder, "Tx");
  // Pictures follow the same naming rule as materials: the bracketed name, else # and the number
  // in the file.
  EXPECT_EQ(children(tx), (std::vector<std::string>{"Grain", "#2"}));

  const std::int32_t grain = MatLibFindLook("Lb.oak_iml.Tx.Grain");
  const std::int32_t second = MatLibFindLook("Lb.oak_iml.Tx.#2");
  const auto* oak_item = static_cast<MT_MAT*>(m_->LookItem(MatLibFindLook("Lb.oak_iml.Oak")));
  const auto* ash3 = static_cast<MT_MAT*>(m_->LookItem(MatLibFindLook("Lb.oak_iml.#3")));
  // Written in another case on purpose: looks are found without regard to case.
  const auto* ash = static_cast<MT_MAT*>(m_->LookItem(MatLibFindLook("lb.OAK_IML.ash")));
  ASSERT_TRUE(oak_item->IsMaterial() && ash3->IsMaterial() && ash->IsMaterial());
  EXPECT_EQ(oak_item->texture_look, grain);
  EXPECT_EQ(ash3->texture_look, second);
  EXPECT_EQ(ash->texture_look, 0);  // picture 9 of 2
  EXPECT_EQ(oak_item->library_number, 1);
  // Numbers count records in the file, the removed one included, so Ash is 4 although it is the
  // third material in the folder.
  EXPECT_EQ(ash->library_number, 4);
  EXPECT_FLOAT_EQ(oak_item->texture_width, 100);
  EXPECT_EQ(MatLibResolveLookId(4), MatLibFindLook("Lb.oak_iml.Ash"));
  EXPECT_EQ(MatLibResolveLookId(2), -2);  // removed

  // The material's texture comes with its look: pixels of the library's JPEG.
  LookInfo info{};
  m_->GetLookInfo(oak_item->look, &info, 0);
  EXPECT_EQ(info.material_valid, 1);
  ASSERT_EQ(info.picture_valid, 1);
  EXPECT_EQ(info.picture_item, m_->LookItem(grain)->own_index);
  EXPECT_EQ(info.picture_width, 8);
  ASSERT_NE(info.pixels, nullptr);
  // JPEG is lossy, so the grey is compared with a small tolerance.
  EXPECT_NEAR(info.pixels[0], 0x80, 3);
  EXPECT_NE(info.pixel_block_slot, nullptr);  // it can be read again from the file
  LookInfo only{};
  // A last argument of 1 asks for the material alone; the picture is then left out although the
  // material has one.
  m_->GetLookInfo(oak_item->look, &only, 1);
  EXPECT_EQ(only.material_valid, 1);
  EXPECT_EQ(only.picture_valid, 0);
}

TEST_F(LoadingTest, TheSameLibraryTwiceIsRefusedAndChangesNothing) {
  matlib_test::write_library(dir_.str(), "oak", oak());
  ASSERT_NE(load(dir_.str() + "oak.iml"), 0);
  // Counted before the second load, to show that the refused one registers no looks.
  const std::int32_t looks = matlib_look_count();
  int error = 0;
  std::string text;
  EXPECT_EQ(load(dir_.str() + "oak.iml", &error, &text), 0);
  EXPECT_EQ(error, 4294);
  EXPECT_EQ(text, "oak_iml");
  EXPECT_EQ(children(m_->KeptFolder(MatLibManager::kLb, false)), std::vector<std::string>{"oak_iml"});
  EXPECT_EQ(matlib_look_count(), looks);
}

TEST_F(LoadingTest, ALookNamedBeforeItsLibraryKeepsItsNumber) {
  bool duplicate = false;
  // Registers a look by its path alone, as when something refers to a material whose library is
  // not loaded yet.
  const std::int32_t early = MatLibRegisterLook("Lb.oak_iml.Oak", nullptr, nullptr, &duplicate);
  ASSERT_GT(early, 0);
  // An own_index of 0 means that the look has no item in the tree so far.
  EXPECT_EQ(m_->LookItem(early)->own_index, 0);
  matlib_test::write_library(dir_.str(), "oak", oak());
  ASSERT_NE(load(dir_.str() + "oak.iml"), 0);
  // The load fills the waiting look instead of making a second one, so numbers handed out earlier
  // stay good.
  EXPECT_EQ(MatLibFindLook("Lb.oak_iml.Oak"), early);
  EXPECT_TRUE(m_->LookItem(early)->IsMaterial());
  // Meeting the name already registered is noted in this flag, though the load itself succeeds.
  EXPECT_EQ(m_->duplicate_met, 1);
}

TEST_F(LoadingTest, ADamagedLibraryIsRefusedAndLeavesNoFolder) {
  struct Case {
    const char* what;
    // Spoils one thing in a fresh copy of the sound library, so each case fails for a single
    // reason.
    void (*damage)(Library&);
    int error;
  };
  // Each damage contradicts a file's real size or its signature. Nine index records would need 88
  // + 9 * 40 = 448 bytes where the file has 248; a cut of 10 leaves 454 bytes of material records,
  // so the fourth, which ends at 464, is incomplete.
  const Case cases[] = {
      {"signature", [](Library& l) { l.signature = "RARIZED_V2.0"; }, 4289},
      {"more index records than the file holds", [](Library& l) { l.material_count = 9; }, 4289},
      {"more pictures than the index holds", [](Library& l) { l.picture_count = 5; }, 4289},
      {"a picture past the data's end", [](Library& l) { l.pictures[1].length = 100000; }, 4289},
      {"a negative picture length", [](Library& l) { l.pictures[0].length = -5; }, 4289},
      {"material records cut short", [](Library& l) { l.lml_cut = 10; }, 4289},
  };
  for (const Case& c : cases) {
    Library lib = oak();
    c.damage(lib);
    // The same name is used for each case, so a folder left over from one failure would disturb
    // the next.
    matlib_test::write_library(dir_.str(), "bad", lib);
    int error = 0;
    EXPECT_EQ(load(dir_.str() + "bad.iml", &error), 0) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
    EXPECT_EQ(m_->FindLibraryFolder("bad_iml"), 0) << c.what;
  }
  // Mended, it loads: nothing of the failures stood in its way.
  matlib_test::write_library(dir_.str(), "bad", oak());
  EXPECT_NE(load(dir_.str() + "bad.iml"), 0);
}

TEST_F(LoadingTest, MissingFilesNameTheirError) {
  int error = 0;
  std::string text;
  EXPECT_EQ(load(dir_.str() + "none.iml", &error, &text), 0);
  // 4287 stands for the missing library file itself, and the text gives its full path.
  EXPECT_EQ(error, 4287);
  EXPECT_EQ(text, dir_.str() + "none.iml");
  matlib_test::write_library(dir_.str(), "half", oak());
  std::filesystem::remove(dir_.path() / "half.ibl");
  EXPECT_EQ(load(dir_.str() + "half.iml", &error, &text), 0);
  // A missing companion has a code of its own, and the text names the companion rather than the
  // ".iml" that was asked for.
  EXPECT_EQ(error, 4288);
  EXPECT_EQ(text, dir_.str() + "half.ibl");
  // Not even the empty Lb folder may remain after the failures.
  EXPECT_EQ(m_->KeptFolder(MatLibManager::kLb, false), 0);
  // Without the picture data the pictures are skipped, the materials stay.
  matlib_test::write_library(dir_.str(), "nodata", oak());
  std::filesystem::remove(dir_.path() / "nodata.lbl");
  const std::int32_t folder = load(dir_.str() + "nodata.iml");
  ASSERT_NE(folder, 0);
  // With no picture to hold, the Tx folder is absent as well.
  EXPECT_EQ(children(folder), (std::vector<std::string>{"Oak", "#3", "Ash"}));
  // The file was never written, yet the error is about its kind: the extension is judged before
  // the disk is looked at.
  EXPECT_EQ(load(dir_.str() + "photo.png", &error, &text), 0);  // not a kind the manager reads
  EXPECT_EQ(error, 5180);
}

TEST_F(LoadingTest, CompanionFilesAreFoundWithoutRegardToCase) {
  matlib_test::write_library(dir_.str(), "Pine", oak());
  // After the renames neither companion matches the spelling of Pine.iml, which matters where file
  // names are case-sensitive.
  std::filesystem::rename(dir_.path() / "Pine.ibl", dir_.path() / "PINE.IBL");
  std::filesystem::rename(dir_.path() / "Pine.lml", dir_.path() / "pine.LML");
  const std::int32_t folder = load(dir_.str() + "Pine.iml");
  ASSERT_NE(folder, 0);
  // The Tx folder and the three materials that were not removed.
  EXPECT_EQ(children(folder).size(), 4u);
}

TEST_F(LoadingTest, PicturesAreHeldAtPowerOfTwoSizes) {
  struct Case {
    int width, height, held_width, held_height;
  };
  // Each side is fitted by itself, so the proportions may change: 1000 x 90 is capped to 512
  // across and goes down to 64 in height.
  for (const Case& c : {Case{300, 200, 256, 256}, Case{1000, 90, 512, 64}, Case{48, 48, 64, 64}}) {
    const std::string name = "p" + std::to_string(c.width) + "x" + std::to_string(c.height) + ".bmp";
    int error = 0;
    std::string text;
    // Folder 0 leaves the place to the manager, which puts the picture under Rt.Tx.
    const std::int32_t index = m_->LoadPictureFile(0, bmp(name.c_str(), c.width, c.height).c_str(), nullptr,
                                                   &error, &text);
    ASSERT_NE(index, 0) << name << " " << error;
    const auto* pic = static_cast<MT_PIC*>(m_->ItemAt(index));
    EXPECT_EQ(pic->width, c.held_width) << name;
    EXPECT_EQ(pic->height, c.held_height) << name;
    // The size in the file is kept beside the held one.
    EXPECT_EQ(pic->source_width, c.width) << name;
    ASSERT_NE(pic->pixels, nullptr);
    EXPECT_EQ(pic->pixels[0], 0x20) << name;  // blue of 0x00BBGGRR 0x204080, stored B, G, R
    EXPECT_EQ(pic->pixels[2], 0x80) << name;
    EXPECT_EQ(pic->FilePath(), nullptr);  // held in memory, not linked
    EXPECT_EQ(path(index).rfind("Rt.Tx.", 0), 0u);
  }
  EXPECT_EQ(m_->list_changed, 0);  // pictures held in memory are not in the stored list
}

TEST_F(LoadingTest, ALinkedPictureReadsItsFileWhenAsked) {
  const std::string file = bmp("wall.bmp", 20, 10);
  const std::int32_t index = load(file);
  ASSERT_NE(index, 0);
  EXPECT_EQ(path(index), "At.Tx.wall_bmp");
  EXPECT_EQ(m_->list_changed, 1);
  auto* pic = static_cast<MT_PIC*>(m_->ItemAt(index));
  // Linking records only the path; the pixels are read when a look's info is first asked for.
  EXPECT_EQ(pic->pixels, nullptr);
  EXPECT_EQ(std::string(pic->FilePath()), file);
  LookInfo info{};
  m_->GetLookInfo(pic->look, &info, 0);
  // The look belongs to a bare picture, so only the picture half of the info is filled.
  EXPECT_EQ(info.material_valid, 0);
  ASSERT_EQ(info.picture_valid, 1);
  // 20 is nearer to 16 than to 32, and 10 nearer to 8 than to 16.
  EXPECT_EQ(info.picture_width, 16);
  EXPECT_EQ(info.picture_height, 8);
  // An unlinked picture loaded afterwards keeps the change to be stored.
  int error = 0;
  std::string text;
  ASSERT_NE(m_->LoadPictureFile(0, bmp("held.bmp", 4, 4).c_str(), nullptr, &error, &text), 0);
  // Loading a held picture must not clear a change that the linked one made.
  EXPECT_EQ(m_->list_changed, 1);
  // Its file gone, the held pixels still serve; once the renderer has freed
  // them through its slot nothing does.
  std::filesystem::remove(file);
  EXPECT_EQ(pic->EnsurePixels(), 1);
  // Plays the renderer's part: the slot is the address of the item's own block pointer, so
  // clearing it after the free tells the item that its pixels are gone.
  VFree(*info.pixel_block_slot);
  *info.pixel_block_slot = nullptr;
  EXPECT_EQ(pic->EnsurePixels(), 0);
  // pixels pointed into the freed block, so it has to be cleared along with it.
  EXPECT_EQ(pic->pixels, nullptr);
  // The file no longer exists either, but the name check comes first and decides the error.
  EXPECT_EQ(load(file, &error, &text), 0);
  EXPECT_EQ(error, 4294);  // the name is still there
}

TEST_F(LoadingTest, DeletingTheOnlyHeldPictureTakesItsFoldersTheNextBringsThemBack) {
  int error = 0;
  std::string text;
  const std::int32_t index = m_->LoadPictureFile(0, bmp("a.bmp", 4, 4).c_str(), nullptr, &error, &text);
  ASSERT_NE(index, 0);
  // Kept aside because the item is gone after the deletion.
  const std::int32_t look = m_->ItemAt(index)->look;
  EXPECT_EQ(m_->DeleteRequested(index), 1);
  // Folders emptied by the deletion are removed with it, the inner Tx and then Rt.
  EXPECT_EQ(m_->KeptFolder(MatLibManager::kRt, false), 0);
  EXPECT_EQ(m_->KeptFolder(MatLibManager::kRtTx, false), 0);
  EXPECT_EQ(m_->list_changed, 0);
  const std::int32_t again = m_->LoadPictureFile(0, bmp("a.bmp", 4, 4).c_str(), nullptr, &error, &text);
  ASSERT_NE(again, 0);
  EXPECT_EQ(path(again), "Rt.Tx.a_bmp");
  // The look outlives its item and is found again by its path, so whatever stores the number shows
  // the picture once more.
  EXPECT_EQ(m_->ItemAt(again)->look, look);
}

TEST_F(LoadingTest, APastedBitmapGetsAFreeNameUnderRt) {
  const std::string file = matlib_test::grey_jpeg();  // not a bitmap
  int error = 0;
  std::string text;
  // JPEG bytes do not form a bitmap header, so this fails with 6280 and the text repeats the name
  // offered.
  EXPECT_EQ(m_->AddPictureFromDib(file.data(), file.size(), "New1", nullptr, &error, &text), 0);
  EXPECT_EQ(error, 6280);
  EXPECT_EQ(text, "New1");
  EXPECT_EQ(m_->KeptFolder(MatLibManager::kRt, false), 0);

  const std::string bytes = ordel_test::file_bytes(bmp("c.bmp", 3, 5));
  // A bitmap file starts with a 14-byte file header; what follows is the block that a paste
  // delivers.
  const std::string dib = bytes.substr(14);
  // No Rt.Tx folder exists yet, so the folder passed is 0, and numbering starts at 1.
  const std::string name = m_->MakeUniqueName("New", m_->KeptFolder(MatLibManager::kRtTx, false));
  EXPECT_EQ(name, "New1");
  const std::int32_t index = m_->AddPictureFromDib(dib.data(), dib.size(), name.c_str(), "Вставка", &error, &text);
  ASSERT_NE(index, 0);
  const auto* pic = static_cast<MT_PIC*>(m_->ItemAt(index));
  // 3 lies midway between 2 and 4 and goes up, 5 goes down to 4.
  EXPECT_EQ(pic->width, 4);
  EXPECT_EQ(pic->height, 4);
  EXPECT_EQ(m_->MakeUniqueName("New", m_->KeptFolder(MatLibManager::kRtTx, false)), "New2");
  // Differs from New1 in case only and still counts as taken.
  EXPECT_EQ(m_->AddPictureFromDib(dib.data(), dib.size(), "new1", nullptr, &error, &text), 0);
  EXPECT_EQ(error, 4294);
  // 20 bytes cannot hold even the 40-byte info header.
  EXPECT_EQ(m_->AddPictureFromDib(dib.data(), 20, "Short", nullptr, &error, &text), 0);  // cut header
}

TEST_F(LoadingTest, TheMacroTableOpensAndClosesFiles) {
  matlib_test::write_library(dir_.str(), "oak", oak());
  const std::string lib = dir_.str() + "oak.iml", pic = bmp("wall.bmp", 4, 4);
  // One call and its expected answer: mode 1 opens a file, mode 2 closes it, and a mode that is
  // not known gives -99.
  struct Step {
    int mode;
    std::string file;
    int flags;
    int result;
  };
  // The steps build on each other and have to run in this order: whether a file counts as open
  // depends on the lines before it. Opening a library takes flags 3, reopening it 7, while closing
  // it works with 1.
  const Step steps[] = {
      {1, lib, 1, -3},                  // an ".iml" only as its own kind
      {1, lib, 3, 0},                   //
      {1, lib, 3, -4},                  // already open
      {1, lib, 7, 0},                   // reopened
      {1, dir_.str() + "x.iml", 3, -2}, // no such file
      {1, pic, 1, 0},                   // a picture, linked
      {2, pic, 1, 0},                   //
      {2, pic, 1, -9},                  // not open any more
      {2, lib, 1, 0},                   //
      {3, lib, 1, -99},                 //
  };
  for (const Step& s : steps)
    EXPECT_EQ(matlib_library_table(s.mode, s.file.c_str(), s.flags), s.result) << s.mode << " " << s.file << " "
                                                                                 << s.flags;
  EXPECT_EQ(m_->FindLibraryFolder("oak_iml"), 0);
  // Opening and closing both alter the stored list, so the flag stays set although nothing is open
  // at the end.
  EXPECT_EQ(m_->list_changed, 1);
  // Destroyed early to try the table without a manager. TearDown destroys it again, so
  // MatLibDestroy has to bear a second call, and m_ must not be used from here on.
  MatLibDestroy();
  EXPECT_EQ(matlib_library_table(1, lib.c_str(), 3), -99);
}

}  // namespace
