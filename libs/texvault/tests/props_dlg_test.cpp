// The material properties dialog answered headless: a new material's start,
// the colour pages' sliders, numbers and colour choice, the packed word of the
// parameters page, the checks OK makes, and the list running it.
#include "libs/texvault/props_dlg.h"

#include <gtest/gtest.h>

#include "libs/texvault/matlist_dlg.h"
#include "libs/texvault/state.h"
#include "libs/texvault/tests/spy_host.h"
#include "libs/texvault/texts.h"
#include "platform/text/codepage.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"

// Named: the tests of this folder build as one unit.
namespace props_test {

using namespace texvault;
using Step = plat::HeadlessUi::DialogStep;

// Scripted steps drive the material properties dialog, and the tests compare its controls, its
// working record and what the library finally stores. SetUp puts a library with "Oak" and "Flat"
// in the module state, and run() makes the dialog, loads a material if one is given and runs it
// modally. The spy notes the shown page's edits, sliders and colour button at the dialog's
// commands, reading the control ids the test has set. The dialog object is kept after it closes so
// that its record can still be examined.
Step step(Step::Kind kind, int id, int value = 0, const std::string& text = {}) {
  Step s;
  s.kind = kind, s.id = id, s.value = value, s.text = text;
  return s;
}
Step press(int id) { return step(Step::Press, id); }
Step scroll(int id, int pos) { return step(Step::Scroll, id, pos); }
Step type(int id, const std::string& text) { return step(Step::SetText, id, 0, text); }
Step esc() { return step(Step::Esc, 0); }

// A page's controls as they stood when the dialog's last command came.
struct PageState {
  int page = 0;
  std::vector<std::string> edits;
  std::vector<int> sliders;
  // Stays 0 on a page that is not a colour page.
  std::uint32_t button = 0;
};

class MaterialProperties : public ::testing::Test {
 protected:
  void SetUp() override {
    auto lib = std::make_unique<CMatLibrary>();
    ASSERT_TRUE(lib->Create(dir.path().string(), "lib", "Wood"));
    MatRecord flat;
    flat.width = 0;  // no texture size: OK refuses it
    ASSERT_TRUE(lib->AddMaterial({"Oak", 0}, MatRecord{}));
    ASSERT_TRUE(lib->AddMaterial({"Flat", 0}, flat));
    module_state().library = std::move(lib);
    spy.seen = [this](plat::TmplDialog&, unsigned message, std::uintptr_t) {
      if (message != plat::WM_COMMAND && message != plat::WM_INITDIALOG) return;
      // Messages can come before a page is shown, and then there are no controls to read.
      if (!dialog || !dialog->shown_page()) return;
      PageState s;
      s.page = dialog->shown_page();
      plat::TmplDialog& p = *dialog->page(s.page)->window();
      for (int id : edit_ids) s.edits.push_back(p.text(id));
      for (int id : slider_ids) s.sliders.push_back(p.pos(id));
      // Only the colour pages have the button, so the cast decides whether there is a colour to
      // note.
      if (auto* colour = dynamic_cast<CColourPage*>(dialog->page(s.page))) s.button = colour->button_colour();
      seen.push_back(s);
    };
  }
  void TearDown() override { release_library(); }

  // A negative number means a new material; otherwise that material is loaded before the dialog
  // runs. The steps must be queued first, since DoModal returns only when the dialog has ended.
  int run(std::vector<Step> steps, int edited = -1) {
    boxes.ui().push_dialog_steps(std::move(steps));
    dialog = std::make_unique<CMatPropsDlg>();
    if (edited >= 0) {
      EXPECT_TRUE(dialog->LoadMaterial(edited));
    }
    return dialog->DoModal(nullptr);
  }
  // Reads from the library and not from the dialog, so it shows what OK really wrote.
  MatRecord stored(int i) {
    MatRecord r;
    EXPECT_TRUE(module_state().library->ReadMatRecord(i, r));
    return r;
  }

  ordel_test::HeadlessBoxes boxes;
  ordel_test::TempFolder dir{"texvault_props"};
  texvault_test::SpyHost spy;
  std::unique_ptr<CMatPropsDlg> dialog;
  // These ids suit the colour pages; a test of another page replaces them before run().
  std::vector<int> edit_ids{202, 211, 212};
  std::vector<int> slider_ids{220, 221, 222};
  std::vector<PageState> seen;
};

TEST_F(MaterialProperties, ANewMaterialOpensOnTheDiffusePageAndCancelWritesNothing) {
  // The file's bytes are kept to prove that a cancelled dialog leaves it untouched, not merely the
  // count.
  const std::string lml = ordel_test::file_bytes(module_state().library->base() + ".lml");
  EXPECT_EQ(run({type(202, "Pine"), esc()}), plat::IDCANCEL);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front().page, PAGE_DIFFUSE);
  EXPECT_EQ(seen.front().edits, (std::vector<std::string>{"0.500", "0.500", "0.500"}));
  // A slider runs in hundredths: 0.500 stands at 50.
  EXPECT_EQ(seen.front().sliders, (std::vector<int>{50, 50, 50}));
  EXPECT_EQ(module_state().library->count(), 2);
  EXPECT_EQ(ordel_test::file_bytes(module_state().library->base() + ".lml"), lml);
}

TEST_F(MaterialProperties, ColourSlidersNumbersAndTheChosenColour) {
  // The choice waits through the first run, which never presses the colour button, and is used by
  // the second.
  boxes.ui().push_color_choice(0xFF0080);  // RGB(128, 0, 255)
  EXPECT_EQ(run({press(213), scroll(220, 37), esc()}), plat::IDCANCEL);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().page, PAGE_COLOUR);
  EXPECT_FLOAT_EQ(dialog->record().color[0], 0.37f);
  EXPECT_EQ(seen.back().edits[0], "0.370");
  EXPECT_EQ(seen.back().button & 0xFF, 94u);  // 0.37 x 255 = 94.35, cut

  seen.clear();
  EXPECT_EQ(run({press(215), press(207), type(211, "0.25"), esc()}), plat::IDCANCEL);
  EXPECT_EQ(seen.back().page, PAGE_SPECULAR);
  EXPECT_EQ(seen.back().sliders, (std::vector<int>{50, 25, 100}));
  // 128 / 255 is about 0.502 and is kept in hundredths as 0.5, matching the slider at 50.
  EXPECT_FLOAT_EQ(dialog->record().specular[0], 0.5f);
  EXPECT_FLOAT_EQ(dialog->record().specular[1], 0.25f);
  EXPECT_FLOAT_EQ(dialog->record().specular[2], 1.0f);
  // Each part is cut, not rounded: 0.5 x 255 = 127.5 gives 127, and 0.25 x 255 = 63.75 gives 63.
  EXPECT_EQ(seen.back().button, 0xFF3F7Fu);  // 127, 63, 255
}

TEST_F(MaterialProperties, TheParametersPagePacksReflectionAndSizeAndCutsShininess) {
  edit_ids = {1043, 1052, 211};
  slider_ids = {1097, 1098, 221};
  EXPECT_EQ(run({type(202, "Glass"), press(217), scroll(1098, 10), scroll(1097, 30), type(211, "200"), press(1)}),
            plat::IDOK);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().page, PAGE_PARAMS);
  EXPECT_EQ(seen.back().edits[0], "30");
  EXPECT_EQ(seen.back().edits[1], "10");
  // The typed 200 is over the limit and is held at 128, on the slider as in the stored record.
  EXPECT_EQ(seen.back().sliders[2], 128);
  ASSERT_EQ(module_state().library->count(), 3);
  const MatRecord glass = stored(2);
  // Slider 1097 at 30 is stored in the high word as 100 - 30 = 70, and slider 1098 goes into the
  // low word as it stands, 10.
  EXPECT_EQ(glass.size_reflection, 70u * 65536u + 10u);
  EXPECT_EQ(glass.shininess, 128.0f);
  EXPECT_EQ(module_state().library->index_record(2).name, "Glass");
}

TEST_F(MaterialProperties, TypedCharactersGoThroughTheNumberChecks) {
  struct Case {
    const char* typed;
    const char* shown;
    float value;
  };
  // Text that can still grow into a number, such as "1." or ".", is left as typed. Text that had
  // to be corrected is rewritten with three decimals: "1.5" is held to 1 and shown as "1.000".
  const Case cases[] = {
      {"1", "1", 1}, {"1.", "1.", 1}, {"1.5", "1.000", 1}, {"0.5abc", "0.500", 0.5f}, {".", ".", 0}, {"0.25", "0.25", 0.25f},
  };
  std::pair<std::string, float> noted;
  // Replaces the fixture's spy: the edit is read at the cancel command, while the page's window
  // still exists.
  spy.seen = [&](plat::TmplDialog&, unsigned message, std::uintptr_t wparam) {
    if (message == plat::WM_COMMAND && plat::lo_word(wparam) == plat::IDCANCEL)
      noted = {dialog->page(PAGE_DIFFUSE)->window()->text(211), dialog->record().diffuse[1]};
  };
  for (const Case& c : cases) {
    // Without this reset, a run that never reached the cancel command would be judged by the
    // previous case's values.
    noted = {"<none>", -1};
    run({type(211, c.typed), esc()});
    EXPECT_EQ(noted.first, c.shown) << c.typed;
    EXPECT_FLOAT_EQ(noted.second, c.value) << c.typed;
  }
}

TEST_F(MaterialProperties, OkChecksTheNameAndTheTextureSize) {
  struct Case {
    int edited;
    std::vector<Step> steps;
    int code;
    std::vector<int> boxes;  // the texts said
  };
  // The cases share one library and the last one renames Oak, so it has to follow the cases that
  // rely on that name. A refused OK leaves the dialog open, hence the esc step after it.
  const Case cases[] = {
      {-1, {press(1), esc()}, plat::IDCANCEL, {}},                                    // no name: stays
      {-1, {type(202, "Oak"), press(1), esc()}, plat::IDCANCEL, {TXT_DUPLICATE_NAME}},  // a new duplicate
      {0, {type(202, "Flat"), press(1), esc()}, plat::IDCANCEL, {TXT_DUPLICATE_NAME}},  // renamed onto another
      {1, {press(1), esc()}, plat::IDCANCEL, {TXT_SCALE_POSITIVE}},                      // width 0
      {0, {type(202, std::string(40, 'n')), press(1)}, plat::IDOK, {}},                // cut to 31
  };
  for (const Case& c : cases) {
    // Forgets the boxes of the case before, so each case is compared with its own texts only.
    boxes.ui().reset_record();
    EXPECT_EQ(run(c.steps, c.edited), c.code);
    std::vector<std::string> said;
    for (const auto& box : boxes.shown()) said.push_back(box.text);
    std::vector<std::string> expected;
    for (int id : c.boxes) expected.push_back(text(id));
    EXPECT_EQ(said, expected);
  }
  EXPECT_EQ(module_state().library->index_record(0).name, std::string(kNameLength, 'n'));
  // The refused new materials added nothing, and the accepted case only changed an existing one.
  EXPECT_EQ(module_state().library->count(), 2);
}

TEST_F(MaterialProperties, TheListAddsAndChangesThroughIt) {
  // Each queue serves one dialog in the order they open: the list itself, the dialog for the added
  // material, then the one for the double-clicked row.
  boxes.ui().push_dialog_steps({press(207), step(Step::DoubleClick, 201, 2), press(210)});
  boxes.ui().push_dialog_steps({type(202, "Ash"), press(214), scroll(221, 20), press(1)});
  boxes.ui().push_dialog_steps({type(202, "Elm"), press(1)});
  CMatListDlg list;
  EXPECT_EQ(list.DoModal(nullptr), plat::IDOK);
  CMatLibrary& lib = *module_state().library;
  ASSERT_EQ(lib.count(), 3);
  // Rows follow the sorting but records keep their order of adding: Ash is row 0 yet record 2, and
  // row 2 is Oak, record 0.
  EXPECT_EQ(lib.index_record(2).name, "Ash");
  EXPECT_FLOAT_EQ(stored(2).diffuse[1], 0.2f);
  // The list is sorted: "Ash", "Flat", "Oak"; the double click changed "Oak".
  EXPECT_EQ(lib.index_record(0).name, "Elm");
}

}  // namespace props_test
