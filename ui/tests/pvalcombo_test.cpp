// Value-list combos on the headless host: filled with the display texts, the
// current value selected, the items measured and drawn by the list through
// the combo's hook, and the choice read back in the caller's type.
#include "ui/dialogs/pvalcombo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/msg/txt.h"
#include "frame/panels/image_list.h"
#include "frame/tests/frame_test_env.h"
#include "platform/ui/ui_headless.h"
#include "ui/tests/calc_fixture.h"
#include "ui/values/pval.h"
#include "core/text/helpers.h"
#include "platform/files/paths.h"
#include "testing/temp_folder.h"

namespace {

using Step = plat::HeadlessUi::DialogStep;
using calc_test::Script;

// Opens the panel store first, then gives the dialogs their forms and makes the style lists that
// the combos are filled from. TearDown takes the form finder off before the store goes, so no
// later test looks up forms through it.
class PvalComboTest : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    plat::tmpl_set_finder(&calc_test::find_form);
    style_lists_init();
  }
  void TearDown() override {
    plat::tmpl_set_finder(nullptr);
    StoreTest::TearDown();
  }
};

TEST_F(PvalComboTest, FilledSelectedAndReadBackInTheCallersType) {
  // Steps are queued before the dialog runs and are played after the init hook: item 7 is chosen
  // in combo 201, then button 1 is pressed, which calls the ok hook.
  Step select;
  select.kind = Step::Select, select.id = 201, select.value = 7;  // inches: 25.4
  Step ok;
  ok.kind = Step::Press, ok.id = 1;
  plat::headless_ui().push_dialog_steps({select, ok});
  std::vector<std::string> items;
  // Each starts at a value that no expected result has, so a hook that never ran shows up as a
  // failure: selected, for one, starts at -2 and must become 3.
  int selected = -2, converted_int = 0, no_list = -1, empty = -1, bad_int = -1;
  double converted = 0;
  Script s;
  s.init = [&](plat::TmplDialog& d) {
    // 1000 is the fourth value of list 1, hence the selection 3 checked after the run.
    const double metre = 1000;
    ASSERT_EQ(combo_fill_pval(&d, 201, style_list(1), &metre), 1);
    for (int i = 0; i < d.list_count(201); ++i) items.push_back(d.list_text(201, i));
    selected = d.list_selection(201);
    EXPECT_EQ(combo_pval_list_of_item(201, &d), style_list(1));
    // Control 999 is not in the form, and control 1 is the OK button with no list behind it. Both
    // calls answer 0.
    EXPECT_EQ(combo_fill_pval(&d, 999, style_list(1), &metre), 0);
    no_list = combo_get_pval(&d, 1, nullptr, PVAL_INT, 0, 0, nullptr);
    ASSERT_EQ(combo_fill_pval_int(&d, 201, style_list(3), 2), 1);  // bytes: 2 is the fourth item
    EXPECT_EQ(d.list_selection(201), 3);
    // A byte ends at 255. The call fails and does not wrap 300 round to 44, which would be looked
    // up as another value.
    bad_int = combo_fill_pval_int(&d, 201, style_list(3), 300);      // no byte
    // Puts list 1 back in place of the byte list, since the ok hook reads inches, and leaves
    // nothing selected. Reading now answers 0 and sets the empty flag, and the later choice can
    // come only from the Select step.
    ASSERT_EQ(combo_fill_pval_nosel(&d, 201, style_list(1)), 1);
    EXPECT_EQ(combo_get_pval(&d, 201, &converted, PVAL_DOUBLE, 0, 0, &empty), 0);
  };
  s.ok = [&](plat::TmplDialog& d) {
    // One choice read in two types: 25.4 becomes 25 as an integer and stays 25.4 as a double.
    EXPECT_EQ(dlg_get_floats3(&d, 201, &converted_int, 1, 0, nullptr), 1);
    EXPECT_EQ(combo_get_pval_double(&d, 201, &converted, 1, 0, nullptr), 1);
  };
  EXPECT_EQ(calc_test::run(s, "Units"), 1);
  ASSERT_EQ(items.size(), 15u);
  EXPECT_EQ(items[0], txt_load(16314));
  EXPECT_EQ(selected, 3);
  EXPECT_EQ(no_list, 0);
  EXPECT_EQ(bad_int, 0);
  EXPECT_EQ(empty, 1);
  EXPECT_EQ(converted_int, 25);
  EXPECT_DOUBLE_EQ(converted, 25.4);
}

TEST_F(PvalComboTest, TheListMeasuresAndDrawsTheComboItems) {
  PICTURE strip;
  // Cell 0 stays transparent; cell 1 is green except for a border of one pixel at the left, right
  // and top.
  strip.width = IMAGE_WIDTH * 2, strip.height = IMAGE_HEIGHT;
  strip.pixels.assign(std::size_t(strip.width) * IMAGE_HEIGHT, 0x00FFFFFF);
  for (int y = 1; y < 14; ++y)
    for (int x = IMAGE_WIDTH + 1; x < IMAGE_WIDTH * 2 - 1; ++x) strip.pixels[std::size_t(y) * strip.width + x] = 0x0000FF00;
  std::int32_t count = 0;
  ASSERT_EQ(image_list_add_strip(strip, &count), 0);
  static const std::int32_t values[] = {1, 2};
  static const std::int16_t images[] = {1, 1};
  // Both items use picture 1, so the closed combo must show green whichever of them is chosen.
  PVAL_LIST* list = rval_list_create(PVAL_INT, 2, 1, values, nullptr, images, nullptr);
  ordel_test::TempFolder folder{"pvalcombo"};
  const std::string picture_path = folder.str() + "/combo.png";
  // The grab saves the dialog's picture to the file and must come before Enter, which closes the
  // dialog with answer 1.
  Step grab;
  grab.kind = Step::Grab, grab.text = picture_path;
  Step enter;
  enter.kind = Step::Enter;
  plat::headless_ui().push_dialog_steps({grab, enter});
  Script s;
  s.init = [&](plat::TmplDialog& d) {
    const double two = 2;
    ASSERT_EQ(combo_fill_pval(&d, 201, list, &two), 1);
  };
  EXPECT_EQ(calc_test::run(s, "Units"), 1);
  // The closed combo shows the chosen item as the list drew it: its picture
  // in the cell at the item's top-left.
  const std::optional<std::string> bytes = plat::read_file(picture_path, 1u << 20);
  ASSERT_TRUE(bytes);
  PICTURE shown;
  ASSERT_TRUE(picture_from_png(bytes->data(), bytes->size(), &shown));
  // Pixel 18, 18, found as row times width plus column. The mask keeps the 24 colour bits and
  // drops the top byte.
  EXPECT_EQ(shown.pixels[std::size_t(18) * shown.width + 18] & 0xFFFFFF, 0x0000FF00u);
}

}  // namespace
