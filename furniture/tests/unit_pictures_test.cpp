// The scene and unit pictures beside the units table, drawn by a stand-in of
// the scene rendering, and the set parameter table read back by
// python3-dbfread.
#include "furniture/catalogue/units/unit_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/tests/capture.h"
#include "furniture/state/module_state.h"
#include "furniture/tests/units_fixture.h"
#include "furniture/tobj/tobj_set.h"
#include "furniture/tobj/tobj_state.h"
#include "furniture/tobj/tobj_set.h"
#include "platform/image/picture.h"
#include "render/draw/draw.h"
#include "render/pictures/view_export.h"
#include "render/views/view_rec.h"
#include "testing/headless_boxes.h"

namespace {

// Per scene rendering: the names of the objects drawn as they are ("*" for all).
std::vector<std::string> g_drawn;

std::string drawn_now() {
  std::string names;
  int marked = 0;
  for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) {
    if (e->flags & 0x800u) {
      ++marked;
      continue;
    }
    std::string name;
    elem_attr_get_text(e, "UnitName", &name);
    names += name;
  }
  return marked ? names : "*";
}

// A JPEG file's size from its frame header, "WxH"; empty when there is none.
std::string jpeg_size(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> b{std::istreambuf_iterator<char>(in), {}};
  for (std::size_t i = 2; i + 8 < b.size(); ++i)
    if (b[i] == 0xFF && (b[i + 1] == 0xC0 || b[i + 1] == 0xC2))
      return std::to_string(b[i + 7] << 8 | b[i + 8]) + "x" + std::to_string(b[i + 5] << 8 | b[i + 6]);
  return std::string();
}

class UnitPicturesTest : public furn_test::UnitsTest {
 protected:
  void SetUp() override {
    UnitsTest::SetUp();
    if (HasFatalFailure()) return;
    views_init();
    kept_settings_ = furn_module_state.furn_settings;
    kept_draw_ = draw_seams;
    draw_seams.override_active = [] { return 1; };
    picture_export_seams.scene_render = [](const VIEW_REC*, plat::Picture* p, std::uint32_t, int, int, int*, int*) {
      g_drawn.push_back(drawn_now());
      for (int y = 0; y < p->height(); ++y)
        for (int x = 0; x < p->width(); ++x) p->set_colour(x, y, 0x0000FF);
      return 1;
    };
    g_drawn.clear();
    pictures_ = module_ + "Custom/";
  }
  void TearDown() override {
    picture_export_seams = {};
    draw_seams = kept_draw_;
    furn_module_state.furn_settings = kept_settings_;
    tobj_cache_clear();
    views_free();
    UnitsTest::TearDown();
  }
  static void options(int pictures, int mode) {
    furn_module_state.furn_settings.create_picture = pictures;
    furn_module_state.furn_settings.picture_mode = mode;
  }
  ENT_HEADER* named_unit(const char* name, double number) {
    ENT_HEADER* u = unit();
    elem_attr_set_text(u, "UnitName", name);
    if (number) elem_attr_set_number(u, "NUnit", number);
    return u;
  }
  std::vector<std::string> pictures() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(pictures_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  void old_files() {
    std::filesystem::create_directories(pictures_);
    for (const char* name : {"3.jpg", "OLD.JPG", "keep.txt"}) std::ofstream(pictures_ + name) << "old";
  }

  std::string pictures_;
  FURN_SETTINGS kept_settings_;
  DRAW_SEAMS kept_draw_;
  ordel_test::HeadlessBoxes boxes_;
};

// Option 1, and option 2 with a picture mode other than 2 and 3, give the
// scene picture alone; older pictures are gone.
TEST_F(UnitPicturesTest, OnlyTheScenePictureUnlessUnitPicturesAreAsked) {
  named_unit("A", 4);
  for (const auto& [option, mode] : {std::pair{1, 2}, std::pair{2, 1}}) {
    old_files();
    options(option, mode);
    ASSERT_EQ(WriteUnitPictures(1), 1);
    EXPECT_EQ(pictures(), (std::vector<std::string>{"Custom.jpg", "keep.txt"})) << option << " " << mode;
  }
  EXPECT_EQ(g_drawn, std::vector<std::string>{"*"});  // mode 1 replays the view's drawing

  // Option 0 leaves the folder as it is.
  old_files();
  options(0, 2);
  EXPECT_EQ(WriteUnitPictures(1), 1);
  EXPECT_EQ(pictures(), (std::vector<std::string>{"3.jpg", "Custom.jpg", "OLD.JPG", "keep.txt"}));
}

// Each unit drawn alone; the second of two with one number replaces the
// first; a hidden unit and one without a number get no picture.
TEST_F(UnitPicturesTest, EachUnitDrawnAloneUnderItsNumber) {
  named_unit("A", 4);
  named_unit("B", 4);
  named_unit("C", 5)->flags |= ENT_HIDDEN;
  named_unit("D", 0);
  old_files();
  options(2, 2);
  ASSERT_EQ(WriteUnitPictures(1), 1);
  EXPECT_EQ(g_drawn, (std::vector<std::string>{"*", "A", "B"}));
  EXPECT_EQ(pictures(), (std::vector<std::string>{"4.jpg", "Custom.jpg", "keep.txt"}));
  EXPECT_EQ(jpeg_size(pictures_ + "4.jpg"), "800x600");
  for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) EXPECT_EQ(e->flags & 0x800u, 0u);

  // Without a NUnit definition the scene picture alone, and 0.
  ASSERT_EQ(blk_delete(blk_find_by_name("NUnit")), 1);
  g_drawn.clear();
  EXPECT_EQ(WriteUnitPictures(1), 0);
  EXPECT_EQ(g_drawn, std::vector<std::string>{"*"});
  for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) EXPECT_EQ(e->flags & 0x800u, 0u);
}

TEST_F(UnitPicturesTest, AFailingScenePictureFails) {
  named_unit("A", 4);
  options(2, 2);
  picture_export_seams.scene_render = nullptr;
  EXPECT_EQ(WriteUnitPictures(1), 0);
  EXPECT_EQ(pictures(), std::vector<std::string>{});
}

// One cached set's values: numbers with at most three decimals, texts as
// they are, names cut to the column.
TEST_F(UnitPicturesTest, TheSetParameterTableHoldsTheCachedValues) {
  std::ofstream(module_ + "CustomM.dbf") << "an older table";
  {
    // No cached sets: an empty table, written with its time.
    const test_capture::Capture capture;
    WriteSetParamTable();
    ASSERT_FALSE(test_capture::lines().empty());
    EXPECT_NE(test_capture::lines().back().find("CustomM.dbf ["), std::string::npos) << test_capture::lines().back();
  }
  EXPECT_EQ(dbf_rows("CustomM.dbf", "SetCode,PName,PType,PValue"), std::vector<std::string>{});

  struct Row {
    const char* name;
    int type;
    const char* value;
  } const rows[] = {{"W", 1, "2.5"}, {"Decor", 5, "oak'dark"}, {"ThirdOfAWhole", 1, "0.333333"}, {"N", 1, "-0.0001"}};
  for (int kind : {2, 7}) {
    TObjParamTable t{};
    t.kind = kind;
    t.key = 12;
    t.count = 4;
    auto** names = static_cast<char**>(std::calloc(4, sizeof(char*)));
    auto** values = static_cast<void**>(std::calloc(4, sizeof(void*)));
    auto* types = static_cast<std::int32_t*>(std::calloc(4, sizeof(std::int32_t)));
    for (int i = 0; i < 4; ++i) {
      names[i] = tobj_text_new(rows[i].name);
      values[i] = tobj_cell_new(rows[i].type, rows[i].value);
      types[i] = rows[i].type;
    }
    t.arrays[TOBJ_SV_NAMES] = names;
    t.arrays[TOBJ_SV_VALUES] = values;
    t.arrays[TOBJ_SV_TYPES] = types;
    ASSERT_NE(tobj_cache_add(t), nullptr);
  }
  WriteSetParamTable();
  EXPECT_EQ(dbf_rows("CustomM.dbf", "SetCode,PName,PType,PValue"),
            (std::vector<std::string>{"12|W|1|2.5", "12|Decor|5|oak'dark", "12|ThirdOfAWhol|1|0.333", "12|N|1|0"}));

  // What stands in the way of a new table is left as it is, and said.
  const test_capture::Capture capture;
  std::filesystem::remove(module_ + "CustomM.dbf");
  std::filesystem::create_directories(module_ + "CustomM.dbf/kept");
  WriteSetParamTable();
  EXPECT_TRUE(std::filesystem::is_directory(module_ + "CustomM.dbf/kept"));
  std::string said;
  for (const auto& box : capture.boxes().shown()) said += box.text;
  for (const std::string& line : test_capture::lines()) said += line;
  EXPECT_NE(said.find("CustomM.dbf"), std::string::npos) << said;
}

}  // namespace
