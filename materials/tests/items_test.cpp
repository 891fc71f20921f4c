/*
 * Checks the item classes of the material manager on their own, without loading a library. Items
 * are made on the stack or inside a tree's payload and then questioned through the base class, so
 * the tests rest on the virtual calls reaching the right class. A material is filled from a raw
 * library record, and two free functions are checked with tables: the side a picture is held at
 * and the splitting of a bracketed title.
 */
#include "materials/manager/items.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>

#include "core/alloc/alloc.h"
#include "core/containers/itemtree.h"

namespace {

// Looks live in one table shared by the whole process, so it is reset after each test.
class ItemsTest : public ::testing::Test {
 protected:
  void TearDown() override { matlib_looks_reset(); }
};

std::string shown(const MT_ITEM& item) {
  char out[64];
  item.GetShownText(out, sizeof out);
  return out;
}

TEST_F(ItemsTest, ShowsTheDisplayTextElseTheNameElseAQuestionMark) {
  MT_ITEM item;
  EXPECT_EQ(shown(item), "?");
  item.SetName("wall.bmp");
  // A dot in a name becomes an underscore, because dots separate the parts of an item's path, as
  // in Lb.oak_iml.Oak.
  EXPECT_EQ(std::string(item.name), "wall_bmp");
  EXPECT_EQ(shown(item), "wall_bmp");
  item.SetDisplayText("Стена");
  EXPECT_EQ(shown(item), "Стена");
  // An empty display text counts as none; with the name gone as well, only the question mark is
  // left.
  item.SetDisplayText("");
  item.SetName(nullptr);
  EXPECT_EQ(item.name, nullptr);
  EXPECT_EQ(shown(item), "?");
  // Four bytes hold three characters and the terminator, so "oak_iml" is cut to "oak".
  char small[4];
  item.SetName("oak.iml");
  item.GetName(small, sizeof small);
  EXPECT_EQ(std::string(small), "oak");
}

TEST_F(ItemsTest, ClassesAnswerTheirKinds) {
  MT_ITEM item;
  MT_FOLDER folder;
  MT_TEXFOLDER textures;
  MT_LIBFOLDER library;
  MT_TEXVAULTFOLDER texvault;
  MT_MAT material;
  MT_PIC picture;
  struct Row {
    const MT_ITEM* item;
    int kind, is_picture, is_material;
  };
  // FolderKind is 0 for whatever is not a folder, so materials and pictures are told apart by the
  // other two answers.
  const Row rows[] = {{&item, 0, 0, 0},     {&folder, 1, 0, 0},   {&textures, 3, 0, 0}, {&library, 4, 0, 0},
                      {&texvault, 12, 0, 0}, {&material, 0, 0, 1}, {&picture, 0, 1, 0}};
  for (const Row& r : rows) {
    EXPECT_EQ(r.item->FolderKind(), r.kind);
    EXPECT_EQ(r.item->IsPicture(), r.is_picture);
    EXPECT_EQ(r.item->IsMaterial(), r.is_material);
    EXPECT_EQ(r.item->Image(), -1);  // until a tree view sets the images
  }
  MaterialColors c{};
  EXPECT_EQ(folder.GetColours(&c), 0);
  ASSERT_EQ(material.GetColours(&c), 1);
  EXPECT_FLOAT_EQ(c.diffuse[3], 1.0f);
  EXPECT_FLOAT_EQ(material.texture_width, 1.0f);

  library.library_path = "/lib/oak.iml";
  EXPECT_STREQ(library.FilePath(), "/lib/oak.iml");
  picture.file_path = "/lib/oak.lbl";
  // An offset of 0 or more places the picture inside a library's data file; -1 marks a picture
  // that has a file to itself.
  picture.offset = 88;
  EXPECT_EQ(picture.FilePath(), nullptr);  // a library's picture is no file of its own
  picture.offset = -1;
  EXPECT_STREQ(picture.FilePath(), "/lib/oak.lbl");
}

// Items are made in place inside the tree's payloads and used there.
TEST_F(ItemsTest, LiveInTheTreesPayloadsAndReleaseTheirPixels) {
  ItemTree tree;
  // A slot may hold either class, so the payload size has to be that of the larger one.
  ASSERT_TRUE(tree.set_up(sizeof(MT_MAT) > sizeof(MT_PIC) ? sizeof(MT_MAT) : sizeof(MT_PIC), true));
  std::int32_t index = 0;
  void* slot = tree.add(0, &index, nullptr, 0, 0);
  ASSERT_NE(slot, nullptr);
  MT_PIC prototype;
  auto* pic = new (slot) MT_PIC(prototype);
  pic->own_index = index;
  pic->pixel_block = VMalloc(64);
  // The pixels start inside the block, here 40 bytes in, so the release has to free pixel_block
  // and never pixels.
  pic->pixels = static_cast<std::uint8_t*>(pic->pixel_block) + 40;
  pic->width = pic->height = 4;
  pic->texture = 9;
  MT_ITEM* item = static_cast<MT_ITEM*>(tree.payload(index));
  ASSERT_EQ(item->IsPicture(), 1);
  item->Release();
  EXPECT_EQ(pic->pixel_block, nullptr);
  EXPECT_EQ(pic->pixels, nullptr);
  EXPECT_EQ(pic->width, 0);
  EXPECT_EQ(pic->texture, 0);
  EXPECT_EQ(pic->offset, -1);
  // The item was built with placement new, so its destructor has to be called by hand while the
  // tree still owns the memory.
  item->~MT_ITEM();
}

// A library record as the library files hold it: little-endian fields.
struct Record {
  std::uint8_t b[MATLIB_RECORD_SIZE] = {};
  // Copies the bytes in the host's own order, so the record comes out right on a little-endian
  // host only.
  void f(int at, float v) { std::memcpy(b + at, &v, 4); }
  void u(int at, std::uint32_t v) { std::memcpy(b + at, &v, 4); }
};

TEST_F(ItemsTest, AMaterialFillsFromALibraryRecord) {
  Record r;
  const float colours[12] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 0.01f, 0.02f, 0.03f};
  for (int k = 0; k < 12; ++k) r.f(4 * k, colours[k]);
  r.f(48, 600.0f);
  r.f(52, 300.0f);
  r.f(56, 5.0f);
  r.f(60, -5.0f);
  r.f(64, 96.0f);
  r.f(68, 0.25f);  // transparency
  r.u(100, 0x00FF00FFu);
  r.u(104, 2);  // the picture: not an extra
  r.u(108, 7);
  r.u(112, 8);
  MT_MAT m;
  // The library number 4 and the look 17 come from the caller; the picture number 2 inside the
  // record is not used as a look.
  m.FillFromRecord(r.b, 4, 17);
  EXPECT_EQ(m.library_number, 4);
  EXPECT_EQ(m.texture_look, 17);
  EXPECT_FLOAT_EQ(m.texture_width, 600.0f);
  EXPECT_FLOAT_EQ(m.texture_height, 300.0f);
  EXPECT_FLOAT_EQ(m.shift_h, 5.0f);
  EXPECT_FLOAT_EQ(m.shift_v, -5.0f);
  // The record's second colour triple comes first here and its first triple second. The
  // transparency of 0.25 gives the first alpha as 1 - 0.25 = 0.75 and is kept as it is in the
  // second.
  const float expected[17] = {0.4f, 0.5f, 0.6f, 0.75f, 0.1f, 0.2f, 0.3f, 0.25f, 0.7f,
                              0.8f, 0.9f, 1.0f,  0.01f, 0.02f, 0.03f, 1.0f, 96.0f};
  // Walks 17 floats from the first one on, which needs the colour fields to lie next to each other
  // without gaps.
  const float* got = &m.colours.diffuse[0];
  for (int k = 0; k < 17; ++k) EXPECT_FLOAT_EQ(got[k], expected[k]) << k;
  // The words at 100, 108 and 112 become extras 8, 9 and 10; the picture number at 104 is left out
  // of the count.
  EXPECT_EQ(m.extras[8], 0x00FF00FFu);
  EXPECT_EQ(m.extras[9], 7u);
  EXPECT_EQ(m.extras[10], 8u);

  // A tile size not above 0 becomes 1 x 1; the shift still comes through.
  for (const float bad : {0.0f, -2.0f}) {
    // Only the height is spoilt, yet the good width of 600 is given up with it.
    r.f(52, bad);
    m.FillFromRecord(r.b, 4, 0);
    EXPECT_FLOAT_EQ(m.texture_width, 1.0f);
    EXPECT_FLOAT_EQ(m.texture_height, 1.0f);
    EXPECT_FLOAT_EQ(m.shift_h, 5.0f);
    EXPECT_EQ(m.texture_look, 0);
  }
}

TEST(MtPicHeldSide, CapsThenRoundsToThePowerOfTwoNearest) {
  // Sides are capped at 512, and a tie goes up: 48 lies midway between 32 and 64 and gives 64,
  // while 47 gives 32. 90 is 26 away from 64 and 38 from 128, so it gives 64.
  const int cases[][2] = {{300, 256}, {200, 256}, {1000, 512}, {90, 64}, {48, 64},  {47, 32},
                          {1, 1},     {2, 2},     {3, 4},      {512, 512}, {513, 512}, {0, 0}};
  for (const auto& c : cases) EXPECT_EQ(mt_pic_held_side(c[0]), c[1]) << c[0];
}

TEST(MatLibParseTitle, SplitsABracketedName) {
  struct Case {
    const char* title;
    const char* name;
    const char* description;
  };
  // Without a closing bracket nothing is taken as a name and the whole title stays as the
  // description. Blanks before the bracket and after it are dropped.
  const Case cases[] = {{"  [Oak] Light oak", "Oak", "Light oak"},
                        {"Light oak", "", "Light oak"},
                        {"[Oak", "", "[Oak"},
                        {"[] bare", "", "bare"},
                        {"", "", ""}};
  for (const Case& c : cases) {
    char name[32], description[32];
    MatLibParseTitle(c.title, name, sizeof name, description, sizeof description);
    EXPECT_STREQ(name, c.name) << c.title;
    EXPECT_STREQ(description, c.description) << c.title;
  }
}

}  // namespace
