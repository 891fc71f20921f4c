// The texture page answered headless: the pictures it lists, the picture a
// selection gives the material, the pictures it will not remove, removing
// and extracting, the transparent colour and the texture's size.
#include "libs/texvault/tex_page.h"

#include <gtest/gtest.h>

#include "libs/texvault/state.h"
#include "libs/texvault/tests/spy_host.h"
#include "libs/texvault/texts.h"
#include "platform/image/picture.h"
#include "platform/text/codepage.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"

// Named: the tests of this folder build as one unit.
namespace tex_page_test {

using namespace texvault;
using Step = plat::HeadlessUi::DialogStep;

Step step(Step::Kind kind, int id, int value = 0, const std::string& text = {}) {
  Step s;
  s.kind = kind, s.id = id, s.value = value, s.text = text;
  return s;
}
Step press(int id) { return step(Step::Press, id); }
Step select(int row) { return step(Step::Select, 201, row); }
// Shows the texture page again: the test notes the page at each host command.
Step note() { return press(218); }
Step esc() { return step(Step::Esc, 0); }

struct PageState {
  std::vector<std::string> names;
  int selection = -1;
  bool remove = false, extract = false;
  std::string size;  // the host's picture size
  int picture = 0;   // the edited record's
};

class TexturePage : public ::testing::Test {
 protected:
  void SetUp() override {
    auto lib = std::make_unique<CMatLibrary>();
    ASSERT_TRUE(lib->Create(dir.path().string(), "lib", "Wood"));
    int n = 0;
    for (auto [name, w, h] : {std::tuple{"Brick", 8, 8}, {"Sand", 16, 8}, {"Moss", 8, 16}}) {
      plat::Picture p;
      p.create(w, h, 24);
      p.clear(0x336699);
      const std::string path = dir.str() + std::to_string(n++) + ".jpg";
      ASSERT_EQ(p.save(path, plat::PictureFormat::Jpeg), 0);
      ASSERT_TRUE(lib->AddPicture(path, name));
    }
    MatRecord uses_first;
    uses_first.picture = 1;
    ASSERT_TRUE(lib->AddMaterial({"Oak", 0}, uses_first));
    ASSERT_TRUE(lib->AddMaterial({"Gone", 0}, uses_first));
    ASSERT_TRUE(lib->RemoveMaterial(1));
    ASSERT_TRUE(lib->AddMaterial({"Elm", 0}, MatRecord{}));  // index 1, the removed slot
    module_state().library = std::move(lib);
    spy.seen = [this](plat::TmplDialog& host, unsigned message, std::uintptr_t) {
      if (message != plat::WM_COMMAND || !dialog || dialog->shown_page() != PAGE_TEXTURE) return;
      plat::TmplDialog& p = *dialog->page(PAGE_TEXTURE)->window();
      PageState s;
      for (int i = 0; i < p.list_count(201); ++i) s.names.push_back(p.list_text(201, i));
      s.selection = p.list_selection(201);
      s.remove = p.enabled(208), s.extract = p.enabled(225);
      s.size = host.text(204);
      s.picture = dialog->record().picture;
      seen.push_back(s);
    };
  }
  void TearDown() override { release_library(); }

  int run(std::vector<Step> steps, int edited = 1) {
    boxes.ui().push_dialog_steps(std::move(steps));
    dialog = std::make_unique<CMatPropsDlg>();
    EXPECT_TRUE(dialog->LoadMaterial(edited));
    return dialog->DoModal(nullptr);
  }

  ordel_test::HeadlessBoxes boxes;
  ordel_test::TempFolder dir{"texvault_texpage"};
  texvault_test::SpyHost spy;
  std::unique_ptr<CMatPropsDlg> dialog;
  std::vector<PageState> seen;
};

TEST_F(TexturePage, ListsThePicturesAndASelectionGivesTheMaterialItsPicture) {
  EXPECT_EQ(run({note(), select(2), note(), select(0), note(), select(1), note(), press(1)}), plat::IDOK);
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].names, (std::vector<std::string>{text(TXT_NO_TEXTURE), "Brick", "Sand", "Moss"}));
  EXPECT_EQ(seen[0].selection, 0);
  EXPECT_EQ(seen[0].size, "--");
  EXPECT_EQ(seen[1].picture, 2);
  EXPECT_EQ(seen[1].size, "16 x 8");
  EXPECT_TRUE(seen[1].remove);
  // "No texture" neither removes nor extracts; picture 1 is Oak's (the
  // removed material that names it does not count).
  EXPECT_EQ(seen[2].picture, 0);
  EXPECT_FALSE(seen[2].remove);
  EXPECT_FALSE(seen[2].extract);
  EXPECT_FALSE(seen[3].remove);
  EXPECT_TRUE(seen[3].extract);
  MatRecord stored;
  ASSERT_TRUE(module_state().library->ReadMatRecord(1, stored));
  EXPECT_EQ(stored.picture, 1);
}

TEST_F(TexturePage, RemovingTheLastPictureSelectsTheOneBefore) {
  EXPECT_EQ(run({note(), select(3), press(208), note(), esc()}), plat::IDCANCEL);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[1].names.size(), 3u);
  EXPECT_EQ(seen[1].selection, 2);
  EXPECT_EQ(seen[1].picture, 2);
  // Written at once, though the dialog was cancelled.
  EXPECT_EQ(module_state().library->picture_count(), 2);
  EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(TexturePage, ExtractProposesTheNameAndWritesTheStoredBytes) {
  boxes.ui().push_file_choices({dir.str() + "out.jpg"});
  run({note(), select(1), press(225), esc()});
  ASSERT_EQ(boxes.ui().file_choices().size(), 1u);
  EXPECT_EQ(boxes.ui().file_choices()[0].initial, "Brick.jpg");
  EXPECT_EQ(ordel_test::file_bytes(dir.str() + "out.jpg"), ordel_test::file_bytes(dir.str() + "0.jpg"));
}

TEST_F(TexturePage, TransparentColourAndTextureSize) {
  boxes.ui().push_color_choice(0x00FF00);
  boxes.ui().push_color_choice(0x0000FF);
  EXPECT_EQ(run({note(), press(223), press(209), step(Step::Click, 224), step(Step::SetText, 211, 0, "250"),
                 step(Step::SetText, 1032, 0, "x"), press(1)}),
            plat::IDOK);
  MatRecord stored;
  ASSERT_TRUE(module_state().library->ReadMatRecord(1, stored));
  EXPECT_EQ(stored.flags & 1u, 1u);
  EXPECT_EQ(stored.transparent_color, 0x0000FFu);  // the eyedropper's pick, after the button's
  EXPECT_EQ(stored.height, 250.0f);
  EXPECT_EQ(stored.shift_v, 0.0f);  // a typed "x" is no number: taken back
}

}  // namespace tex_page_test
