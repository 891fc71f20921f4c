// Vitrina bound by name from the program folder, as the program binds it,
// over the main database the build made with the demo catalogue: the forms
// answered by the headless backend's list and box answers, the searches by
// the chosen item or by article and sizes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files/paths.h"
#include "platform/libraries/dynlib.h"
#include "platform/ui/ui_headless.h"
#include "testing/build_paths.h"
#include "vitrina/vitrina.h"

namespace {

class VitrinaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::set_program_folder(ordel_test::build_path(ORDEL_TEST_PROGRAM_DIR));
    lib_ = plat::DynLib::load_path(plat::program_folder() + plat::shared_object_name("Vitrina.dll"));
    ASSERT_TRUE(lib_.loaded()) << lib_.error();
    plat::headless_ui().set_echo_to_stderr(false);
    plat::headless_ui().reset_record();
    plat::headless_ui().clear_scripts();
  }
  void TearDown() override {
    plat::headless_ui().clear_scripts();
    plat::headless_ui().set_echo_to_stderr(true);
    lib_.close();
    plat::set_program_folder("");
  }
  // A form answered by the list line (and the box answers, when given).
  int Show(const char* name, int item, std::initializer_list<int> boxes = {}) {
    plat::headless_ui().push_list_choices({item});
    plat::headless_ui().push_answers(boxes);
    return lib_.function<VitrinaShowFn>(name)("Data/Cat", "Data/Cat/Demo.ptl", 1);
  }
  std::string Find(const char* name, const char* article, double x, double y, double z) {
    VITRINA_FIND f{};
    f.article = article;
    f.size[0] = x, f.size[1] = y, f.size[2] = z;
    return lib_.function<VitrinaFindFn>(name)(&f) ? std::string(f.found_article) + "|" + f.name : "<none>";
  }

  plat::DynLib lib_;
};

TEST_F(VitrinaTest, OnlyTheElevenExportsAreVisible) {
  for (const char* name : {"ShowFmFurniture", "ShowFmMaterial", "ShowFmZam", "ShowFmBox", "ShowFmParNull",
                           "ShowFmStSos", "FindFurnitureFull", "FindFasad", "FindMaterialFull_1",
                           "FindMaterialFull_64", "FindBoxFull"})
    EXPECT_NE(lib_.own_symbol(name), nullptr) << name;
  EXPECT_EQ(lib_.own_symbol("vt_choose"), nullptr);
}

TEST_F(VitrinaTest, WithoutAChoiceACounterpartIsFoundByArticleAndSizes) {
  EXPECT_EQ(Show("ShowFmFurniture", plat::LIST_CANCELLED), 0);
  struct Case {
    const char* article;
    double x, y, z;
    std::string found;
  };
  const std::vector<Case> cases = {
      {"ORD-600", 600, 560, 720, "ORD-600|ШК600"},
      {"ord-600", 600.4, 0, 0, "ORD-600|ШК600"},  // any case; 0 is any size; within half a unit
      {"ORD-600", 601, 560, 720, "<none>"},
      {"ШК600", 0, 0, 0, "ORD-600|ШК600"},         // by name too
      {"Полка 'Люкс'", 0, 0, 0, "ORD-P1|Полка 'Люкс'"},  // a quote is only a character
      {"' OR '1'='1", 0, 0, 0, "<none>"},
      {"", 0, 0, 0, "<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.article);
    EXPECT_EQ(Find("FindFurnitureFull", c.article, c.x, c.y, c.z), c.found);
    EXPECT_EQ(Find("FindFasad", c.article, c.x, c.y, c.z), c.found);
  }
}

TEST_F(VitrinaTest, TheChosenItemIsTheCounterpart) {
  ASSERT_EQ(Show("ShowFmFurniture", 1), 1);
  EXPECT_EQ(Find("FindFurnitureFull", "ORD-600", 600, 560, 720), "ORD-P1|Полка 'Люкс'");
  EXPECT_EQ(plat::headless_ui().lists().back().items.size(), 9u);  // the catalogue's articles
  // The replacement form asks about the materials: yes gives 2.
  EXPECT_EQ(Show("ShowFmZam", 0, {plat::IDYES}), 2);
  EXPECT_EQ(Show("ShowFmZam", 0, {plat::IDNO}), 1);
  EXPECT_EQ(Show("ShowFmZam", plat::LIST_CANCELLED), 0);
  // Materials: the chosen one, else by its article.
  ASSERT_EQ(Show("ShowFmMaterial", 1), 1);
  EXPECT_EQ(Find("FindMaterialFull_1", "DS16", 0, 0, 0), "BK16|Buk");
  EXPECT_EQ(Show("ShowFmMaterial", plat::LIST_CANCELLED), 0);
  EXPECT_EQ(Find("FindMaterialFull_64", "vg18", 0, 0, 0), "VG18|Venge");
  EXPECT_EQ(Find("FindMaterialFull_64", "XX", 0, 0, 0), "<none>");
}

TEST_F(VitrinaTest, ABoxIsFoundWhenItsSizesFit) {
  auto find_box = lib_.function<VitrinaFindBoxFn>("FindBoxFull");
  const char* no = "NO";
  const char* article = "ORD-600";
  VITRINA_BOX_RESULT r{};
  char file[VITRINA_TEXT] = "x";
  // The chosen box when the sizes fit.
  ASSERT_EQ(Show("ShowFmBox", 0), 1);
  EXPECT_EQ(find_box(&r, file, 600, 560, 720, 0, 0, 0, &no, 0, 0, 0), 1);
  EXPECT_STREQ(r.article, "ORD-600");
  EXPECT_EQ(r.size[2], 720);
  EXPECT_STREQ(file, "");  // the demo article has no scene file
  EXPECT_EQ(find_box(&r, file, 500, 560, 720, 0, 0, 0, &no, 0, 0, 0), 0);
  // No choice: by the sizes, and by the article unless it is NO.
  ASSERT_EQ(Show("ShowFmBox", plat::LIST_CANCELLED), 0);
  EXPECT_EQ(find_box(&r, file, 564, 540, 16, 0, 0, 0, &no, 0, 0, 0), 1);
  EXPECT_STREQ(r.article, "ORD-P1");
  EXPECT_EQ(find_box(&r, file, 564, 540, 16, 0, 0, 0, &article, 0, 0, 0), 0);
  EXPECT_EQ(find_box(nullptr, file, 600, 560, 720, 0, 0, 0, &no, 0, 0, 0), 0);
}

}  // namespace
