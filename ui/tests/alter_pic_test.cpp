// The list choice dialogs on the headless host: preselection, choosing by OK
// and by double click, an empty list keeping the dialog open, and the layout
// around the prompt (a wide prompt widens only itself; nine pictures take two
// rows and a scroll bar). A host in front of the headless one notes what the
// dialog shows when it closes.
#include "ui/dialogs/alter_pic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/msg/tmpl_lookup.h"
#include "frame/tests/frame_test_env.h"
#include "input/txtlist.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/tmpl_headless.h"
#include "platform/ui/tmpl_lists.h"
#include "platform/ui/ui_headless.h"

namespace {

using Step = plat::HeadlessUi::DialogStep;

Step ap_press(int id) {
  Step s;
  s.kind = Step::Press, s.id = id;
  return s;
}
// The item counts from 0, while the dialog's result counts from 1.
Step ap_pick(int id, int item, Step::Kind kind = Step::Select) {
  Step s;
  s.kind = kind, s.id = id, s.value = item;
  return s;
}

// What the dialog showed as it ended.
struct Seen {
  // Overwritten at each message and not reset between runs, so a test reads the state of its
  // latest dialog.
  std::string name;
  plat::UiRect client{}, list{}, prompt{}, ok{};
  // No test expects -2, so a dialog that never reported cannot pass as a match.
  int selection = -2;
  bool has_prompt = false;
  int extent = 0;
};

// Puts its own procedure between the headless host and the dialog's. It keeps one procedure and
// context at a time, so a dialog opened from within another would replace the outer one's.
class SpyHost final : public plat::TmplHost {
 public:
  int run_modal(plat::WindowHandle owner, const char* name, plat::TmplProc proc, void* context,
                std::intptr_t param) override {
    proc_ = proc, context_ = context;
    return plat::headless_tmpl_host().run_modal(owner, name, &spy, this, param);
  }
  // Just modal dialogs are supported here; a modeless one is refused with null.
  plat::TmplDialog* create_modeless(plat::WindowHandle, const char*, plat::TmplProc, void*, std::intptr_t) override {
    return nullptr;
  }
  void destroy_modeless(plat::TmplDialog*) override {}
  std::vector<plat::TmplDialog*> modeless() override { return {}; }
  Seen seen;

 private:
  static std::intptr_t spy(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                           void* context) {
    auto* self = static_cast<SpyHost*>(context);
    // The real procedure runs first, so what is noted below includes the effect of this message.
    // The last message therefore leaves what the dialog showed as it ended.
    const std::intptr_t r = self->proc_(d, message, wparam, lparam, self->context_);
    // The picture strip is item 1300 and the name list 1301; the one present tells which form of
    // the dialog is open.
    const int list = d.has_item(1300) ? 1300 : 1301;
    Seen& s = self->seen;
    s.name = d.has_item(1402) ? d.text(1402) : "";
    s.client = d.rect(0), s.list = d.rect(list), s.ok = d.rect(1);
    s.has_prompt = d.has_item(1299);
    // Read even when there is no prompt, so has_prompt must be checked before this rectangle means
    // anything.
    s.prompt = d.rect(1299);
    s.selection = d.list_selection(list);
    s.extent = plat::tmpl_list_extent(d, list);
    return r;
  }
  plat::TmplProc proc_ = nullptr;
  void* context_ = nullptr;
};

// Holds a text list for one test, initialised before the first text is added and freed with the
// object.
struct Names {
  TXT_LIST list{};
  explicit Names(const std::vector<std::string>& texts) {
    txtlist_init(&list, 0);
    for (const std::string& t : texts) txtlist_add(&list, t.c_str());
  }
  ~Names() { txtlist_free(&list); }
};

class AlterPicTest : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    tmpl_language_finder_install();
    // The host is a member of the fixture, so TearDown takes it out again before it is destroyed.
    plat::tmpl_set_host(&host_);
  }
  void TearDown() override {
    plat::tmpl_set_host(nullptr);
    plat::tmpl_set_finder(nullptr);
    StoreTest::TearDown();
  }
  SpyHost host_;
};

TEST_F(AlterPicTest, NamesListPreselectsAndChooses) {
  Names two({"Дуб", "Ясень"});
  // result is the chosen position counted from 1, with 0 for cancel; shown is the selected index
  // counted from 0. An initial index of 3 with two names falls back to index 0, so OK gives 1.
  const struct {
    const char* what;
    int initial;
    std::vector<Step> steps;
    int result, shown;
  } cases[] = {
      {"index 3 of two names preselects the first", 3, {ap_press(1)}, 1, 0},
      {"a negative index too", -1, {ap_press(1)}, 1, 0},
      {"the second preselected", 1, {ap_press(1)}, 2, 1},
      {"double click chooses", 0, {ap_pick(1301, 1, Step::DoubleClick)}, 2, 1},
      {"cancel", 1, {ap_press(2)}, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    plat::headless_ui().push_dialog_steps(c.steps);
    EXPECT_EQ(alter_pic_macro_list(&two.list, nullptr, "Порода", nullptr, 0, c.initial), c.result);
    EXPECT_EQ(host_.seen.selection, c.shown);
    EXPECT_FALSE(host_.seen.has_prompt);
    // All steps must have been used: a leftover would mean the dialog closed early, and it would
    // be played into the next one.
    EXPECT_TRUE(plat::headless_ui().take_dialog_steps().empty());
  }
}

// The name list scrolls over its widest name; the picture strip has no extent.
TEST_F(AlterPicTest, TheNameListScrollsOverItsWidestName) {
  // At 8 pixels a character this is 960 pixels, far beyond the list's 360.
  const std::string wide(120, 'W');
  Names names({"Дуб", wide, "Ясень"});
  plat::headless_ui().push_dialog_steps({ap_press(1)});
  EXPECT_EQ(alter_pic_macro_list(&names.list, nullptr, nullptr, nullptr, 0, 0), 1);
  const int widest = alter_pic_names_extent({"Дуб", wide, "Ясень"});
  EXPECT_EQ(widest, alter_pic_names_extent({wide}));
  EXPECT_GT(widest, alter_pic_names_extent({"Дуб", "Ясень"}));
  EXPECT_GT(widest, host_.seen.list.right - host_.seen.list.left);  // wider than the list: it scrolls
  EXPECT_EQ(host_.seen.extent, widest);
  EXPECT_EQ(alter_pic_names_extent({}), 0);
}

TEST_F(AlterPicTest, AnEmptyListKeepsTheDialogOpenOnOk) {
  Names none({});
  // Had either OK closed the dialog, the steps after it would remain; the empty queue below shows
  // that both were taken and that the cancel ended it.
  plat::headless_ui().push_dialog_steps({ap_press(1), ap_press(1), ap_press(2)});
  EXPECT_EQ(alter_pic_macro_list(&none.list, nullptr, nullptr, nullptr, 0, 0), 0);
  EXPECT_TRUE(plat::headless_ui().take_dialog_steps().empty());
}

TEST_F(AlterPicTest, AWidePromptWidensOnlyThePrompt) {
  Names two({"a", "b"});
  const std::string wide(63, 'w');  // 504 pixels in the headless font
  plat::headless_ui().push_dialog_steps({ap_press(1)});
  EXPECT_EQ(alter_pic_macro_list(&two.list, nullptr, nullptr, ("x\r\n" + wide).c_str(), 1, 0), 1);
  ASSERT_TRUE(host_.seen.has_prompt);
  EXPECT_EQ(host_.seen.prompt.right - host_.seen.prompt.left, 504);
  EXPECT_EQ(host_.seen.prompt.bottom - host_.seen.prompt.top, 32);  // two lines of 16
  // The list's 360 plus 8 on either side: the client area ignores the 504 of the prompt, while the
  // list still moves down by the prompt's two lines.
  EXPECT_EQ(host_.seen.client.right, 376);
  EXPECT_EQ(host_.seen.list.right - host_.seen.list.left, 360);
  EXPECT_EQ(host_.seen.list.top, 8 + 32 + 16);
  EXPECT_EQ(host_.seen.ok.top, host_.seen.list.top + 268);
}

TEST_F(AlterPicTest, PicturesShowTheChosenNameAndChooseByDoubleClick) {
  // Passing the second list is what turns the dialog into the picture strip; the names then label
  // the pictures.
  Names names({"Один", "Два", "Три"}), files({"a.pic", "b.pic", "c.pic"});
  plat::headless_ui().push_dialog_steps({ap_pick(1300, 2), ap_press(1)});
  EXPECT_EQ(alter_pic_macro_list(&names.list, &files.list, nullptr, nullptr, 0, 0), 3);
  EXPECT_EQ(host_.seen.name, "Три");
  plat::headless_ui().push_dialog_steps({ap_pick(1300, 1, Step::DoubleClick)});
  EXPECT_EQ(alter_pic_macro_list(&names.list, &files.list, nullptr, nullptr, 0, 0), 2);
  // Nothing is picked here, so the name noted comes from the preselected index 1 alone.
  plat::headless_ui().push_dialog_steps({ap_press(2)});
  EXPECT_EQ(alter_pic_macro_list(&names.list, &files.list, nullptr, nullptr, 0, 1), 0);
  EXPECT_EQ(host_.seen.name, "Два");
}

TEST(AlterPicLayout, TheListFollowsTheNumberOfPictures) {
  // One row of pictures: the text height of 16 passed below plus 108, so 124.
  const int cell = 16 + 108;
  const struct {
    int count, list_height;
  } cases[] = {{1, cell + 8}, {4, cell + 8}, {5, 2 * cell + 8}, {8, 2 * cell + 8}, {9, 2 * cell + 8 + 17}};
  // Four pictures fit in a row and at most two rows are shown. Five need 2 * 124 + 8 = 256; the
  // ninth adds no third row but the scroll bar's 17, giving 273.
  for (const auto& c : cases) {
    const ALTER_PIC_LAYOUT at = alter_pic_layout(true, 0, 0, c.count, 16, 17);
    EXPECT_EQ(at.list.bottom - at.list.top, c.list_height) << c.count;
    EXPECT_EQ(at.frame.top, at.list.bottom + 8) << c.count;
    EXPECT_EQ(at.client_height, at.frame.top + 68) << c.count;
    EXPECT_EQ(at.client_width, 498) << c.count;
  }
  const ALTER_PIC_LAYOUT wide = alter_pic_layout(false, 500, 16, 2, 16, 17);
  EXPECT_EQ(wide.prompt.right - wide.prompt.left, 500);
  EXPECT_EQ(wide.client_width, 376);
  EXPECT_EQ(wide.list.right - wide.list.left, 360);
  // A prompt narrower than the list is stretched to the list's 360.
  const ALTER_PIC_LAYOUT narrow = alter_pic_layout(false, 100, 16, 2, 16, 17);
  EXPECT_EQ(narrow.prompt.right - narrow.prompt.left, 360);
  // Over pictures a wide prompt is held to 482, which is the client width of 498 less 16, whereas
  // the name list lets it run past the client area.
  const ALTER_PIC_LAYOUT strip = alter_pic_layout(true, 700, 16, 2, 16, 17);
  EXPECT_EQ(strip.prompt.right - strip.prompt.left, 482);
}

}  // namespace
