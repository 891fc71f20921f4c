// The customisation dialogs played by answer scripts on the headless host:
// the chooser's kept size and widths, the editor's key rules, and the user
// images dialog's added strips kept or given back.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "core/msg/msg.h"
#include "core/msg/tmpl_lookup.h"
#include "core/msg/txt.h"
#include "core/settings/opt.h"
#include "frame/interface.h"
#include "frame/menus/menufile.h"
#include "frame/panels/image_list.h"
#include "frame/panels/panel_store.h"
#include "frame/registration/menucmd_tables.h"
#include "frame/tests/frame_test_env.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/keys.h"
#include "settings/dialogs/customise_actions.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"

namespace {

using Step = plat::HeadlessUi::DialogStep;

// Plays modal dialogs without a user: small helpers build single answer steps, a test queues them
// on the headless host, and the dialog call then consumes them and returns as if a person had
// answered. Steps and file choices must therefore be queued before the call that opens the dialog.
// Afterwards the tests read the result, the shared menu-command and image tables and the message
// boxes that were recorded. Bitmap files for the image tests are built byte by byte in memory, and
// the fixture resets the global state around a test.
Step press(int id) {
  Step s;
  s.kind = Step::Press, s.id = id;
  return s;
}
Step choose(int id, int row) {
  Step s;
  s.kind = Step::Select, s.id = id, s.value = row;
  return s;
}
Step type(int id, const char* text) {
  Step s;
  s.kind = Step::SetText, s.id = id, s.text = text;
  return s;
}

// A 24-bit bitmap file of width x height pixels, all grey.
std::string bitmap(int width, int height) {
  // Rows of a bitmap file are padded to a multiple of four bytes: 17 pixels need 51 bytes and take
  // 52, so a 17 x 15 file has 54 + 52 * 15 = 834 bytes. The 54 are the 14-byte file header and the
  // 40-byte info header.
  const int row = (width * 3 + 3) / 4 * 4, size = 54 + row * height;
  std::string b(static_cast<std::size_t>(size), '\0');
  // Writes the low n bytes of v, lowest first, as the format's header fields require.
  auto put = [&](int at, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[static_cast<std::size_t>(at + i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  b[0] = 'B', b[1] = 'M';
  // In order: file size, offset of the pixels, info header size, width, height, planes and bits
  // per pixel. The fields left at zero include the compression, where zero means plain pixels.
  put(2, static_cast<std::uint32_t>(size), 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, static_cast<std::uint32_t>(width), 4);
  put(22, static_cast<std::uint32_t>(height), 4);
  put(26, 1, 2);
  put(28, 24, 2);
  for (int i = 54; i < size; ++i) b[static_cast<std::size_t>(i)] = '\x80';
  return b;
}

class CustomiseDialogs : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    // Points the user's configuration directory at the temporary folder, so settings that follow
    // this variable stay out of the real one.
    setenv("XDG_CONFIG_HOME", dir_.str().c_str(), 1);
    tmpl_language_finder_install();
    msg_reset();
    menufile_state_reset();
    // A global that one test switches on; it is cleared here and again in TearDown so that the key
    // rules do not depend on test order.
    hk_single_char = 0;
    ASSERT_EQ(menucmd_add_table(6002), 1u);
    ASSERT_EQ(menucmd_add_table(6003), 2u);
  }
  void TearDown() override {
    hk_single_char = 0;
    menucmd_free_index();
    image_list_destroy();
    opt_clear();
    msg_reset();
    plat::tmpl_set_finder(nullptr);
    StoreTest::TearDown();
  }
  std::string file(const std::string& name, const std::string& bytes) {
    const std::string path = dir_.str() + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static int strip_count() {
    int n = 0;
    // The records are chained by number, and 0 ends the chain.
    for (std::int32_t i = panel_list(PANEL_LIST_IMAGES)->first; i; i = panel_rec<PANEL_IMAGE>(i)->next) ++n;
    return n;
  }
  ordel_test::TempFolder dir_{"customise_dialogs"};
  ordel_test::HeadlessBoxes boxes_;
};

TEST_F(CustomiseDialogs, TheChooserReopensAtItsSizeAndWidthsAlsoAfterCancel) {
  // The two actions become 18000 and 18001, so the number preselected below exists.
  ASSERT_EQ(menu_import_add({"Один#a", "Два#b"}), 2);
  const struct {
    ACTS_MAP stored;
    int button;
    ACTS_MAP kept;
  } cases[] = {
      {ACTS_MAP{}, 2, ACTS_MAP{{-1, -1, -1}, 640, 400}},  // never below 640 x 200
      {ACTS_MAP{{300, 120, -1}, 800, 500}, 2, ACTS_MAP{{300, 120, -1}, 800, 500}},
      {ACTS_MAP{{300, 120, -1}, 800, 500}, 1, ACTS_MAP{{300, 120, -1}, 800, 500}},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(acts_map_write(c.stored), 1);
    std::int32_t number = 18001;
    boxes_.ui().push_dialog_steps({press(c.button)});
    // Nothing is chosen in the list, so OK returns 1 but leaves the number at 18001, just as
    // Cancel does.
    EXPECT_EQ(menu_action_select(&number), c.button == 1 ? 1 : 0);
    EXPECT_EQ(number, 18001);
    EXPECT_EQ(acts_map_read(), c.kept) << c.button;
  }
  int columns[3];
  // The first two widths are taken from the record: 790 - 300 - 120 leaves 370.
  menu_chooser_columns(ACTS_MAP{{300, 120, -1}, 800, 500}, 790, columns);
  EXPECT_EQ(columns[2], 370);  // the third takes what is left
  // The -1 widths stand for defaults; the first two take 350 of the 360 together.
  menu_chooser_columns(ACTS_MAP{}, 360, columns);
  EXPECT_EQ(columns[2], 200);  // 10 left: the stored (default) width stays
}

TEST_F(CustomiseDialogs, TheChosenActionsNumberComesBackOnOkOnly) {
  ASSERT_EQ(menu_import_add({"Один#a", "Два#b"}), 2);
  std::int32_t number = 18001;
  // Row 0 of list 1300 is the first action, 18000, so OK moves the number away from 18001. The
  // second run picks row 1 but cancels, and the number stays.
  boxes_.ui().push_dialog_steps({choose(1300, 0), press(1)});
  EXPECT_EQ(menu_action_select(&number), 1);
  EXPECT_EQ(number, 18000);
  boxes_.ui().push_dialog_steps({choose(1300, 1), press(2)});
  EXPECT_EQ(menu_action_select(&number), 0);
  EXPECT_EQ(number, 18000);
}

TEST_F(CustomiseDialogs, TheEditorsKeysFollowTheRules) {
  ASSERT_EQ(menu_import_add({"Один#a", "Два#b"}), 2);
  MENUCMD_ITEM* first = menu_action_find(18000);
  MENUCMD_ITEM* second = menu_action_find(18001);
  const std::uint16_t ctrl_s = plat::KEY_CTRL | 'S';
  second->key = ctrl_s;
  // The key was written straight into the item, so the accelerators are rebuilt before the editor
  // runs.
  menucmd_build_accel();
  // Rows of the modifier and key lists. The letters follow one another: S comes 18 after A, and 26
  // + 18 = 44.
  constexpr int kCtrl = 2, kLetterA = 26, kLetterS = 44;
  ASSERT_EQ(menu_hotkey_keys()[kLetterS].vk, 'S');

  boxes_.ui().push_dialog_steps({choose(1451, kCtrl), choose(1452, kLetterS), press(1)});
  EXPECT_EQ(menu_action_edit(nullptr, first, 1), 1);
  EXPECT_EQ(first->key, ctrl_s);
  EXPECT_EQ(second->key, 0);  // taken from the other action of the group

  // A bare letter is refused with field 4 of 13994 and the editor stays.
  boxes_.ui().push_dialog_steps({choose(1451, 0), choose(1452, kLetterA), press(1), press(2)});
  // The refused OK leaves the editor open, so the second press ends it with Cancel; the message
  // offers a combination and the earlier key survives.
  EXPECT_EQ(menu_action_edit(nullptr, first, 1), 0);
  EXPECT_NE(boxes_.last_text().find("Ctrl+Alt+A"), std::string::npos) << boxes_.last_text();
  EXPECT_EQ(first->key, ctrl_s);
  hk_single_char = 1;
  // The same choice now passes, and the stored key is the bare letter code with no modifier bits.
  boxes_.ui().push_dialog_steps({choose(1451, 0), choose(1452, kLetterA), press(1)});
  EXPECT_EQ(menu_action_edit(nullptr, first, 1), 1);
  EXPECT_EQ(first->key, 'A');

  // A user action needs its command text.
  const std::size_t shown = boxes_.count();
  boxes_.ui().push_dialog_steps({type(1002, ""), press(1), press(2)});
  EXPECT_EQ(menu_action_edit(nullptr, first, 1), 0);
  // Counted from before the call, because the refused letter above has already shown a box.
  ASSERT_EQ(boxes_.count(), shown + 1);
  EXPECT_EQ(boxes_.last_text(), txt_load(6013));
  EXPECT_EQ(menu_action_command(first), "a");

  // A new one gets the next number and its own caption.
  boxes_.ui().push_dialog_steps({type(1001, "Три"), type(1002, "line 1,2"), press(1)});
  // A null item asks for a new action; 18000 and 18001 are in use, so it gets 18002.
  EXPECT_EQ(menu_action_edit(nullptr, nullptr, 1), 1);
  ASSERT_NE(menu_action_find(18002), nullptr);
  EXPECT_EQ(menu_action_caption(menu_action_find(18002)), "Три");
}

TEST_F(CustomiseDialogs, CancelGivesBackTheAddedStripsAndAWrongSizeIsRefused) {
  const std::string one = file("one.bmp", bitmap(16, 15)), two = file("two.bmp", bitmap(32, 15));
  const std::string wrong = file("wrong.bmp", bitmap(17, 15));
  const int before = strip_count();
  boxes_.ui().push_file_choices({one, two});
  // Each press of 1201 takes the next queued file choice; both strips are added and Cancel has to
  // remove both.
  boxes_.ui().push_dialog_steps({press(1201), press(1201), press(2)});
  EXPECT_EQ(menu_user_images_dialog(nullptr), 0);
  EXPECT_EQ(strip_count(), before);

  // A width of 17 is refused where 16 and 32 are accepted, so OK leaves one strip more, not two.
  boxes_.ui().push_file_choices({wrong, two});
  boxes_.ui().push_dialog_steps({press(1201), press(1201), press(1)});
  EXPECT_EQ(menu_user_images_dialog(nullptr), 1);
  EXPECT_EQ(strip_count(), before + 1);  // the wrong one was refused
  ASSERT_GE(boxes_.count(), 1u);
  // Searching backwards from position 0 can match only at the start, so this tests that the box
  // begins with text 6162; more may follow.
  EXPECT_EQ(boxes_.shown()[boxes_.count() - 1].text.rfind(txt_load(6162), 0), 0u);
}

TEST_F(CustomiseDialogs, AReplacedStripsPicturesMoveAndARemovedOnesGo) {
  const std::int32_t old_strip = menufile_add_image_list(bitmap(32, 15), 1 << 30);
  const std::int32_t short_one = menufile_add_image_list(bitmap(16, 15), 1 << 30);
  ASSERT_TRUE(old_strip && short_one);
  // Copied by value, because applying the replacement closes the old strip while its first picture
  // number is still needed.
  const PANEL_IMAGE old_copy = *panel_rec<PANEL_IMAGE>(old_strip);
  const PANEL_IMAGE repl = *panel_rec<PANEL_IMAGE>(short_one);
  ASSERT_EQ(menu_import_add({"Один#a"}), 1);
  MENUCMD_ITEM* a = menu_action_find(18000);
  // The 32-pixel strip holds two pictures and the 16-pixel one a single picture. A picture keeps
  // its offset within the strip: offset 0 moves to the new first, offset 1 has no counterpart.
  a->image1 = static_cast<std::int16_t>(old_copy.first);
  a->image2 = static_cast<std::int16_t>(old_copy.first + 1);

  USER_STRIPS s;
  user_strips_mark(s, old_strip, short_one);
  EXPECT_EQ(user_strips_listed(s), std::vector<std::int32_t>{short_one});
  user_strips_apply(s);
  EXPECT_EQ(a->image1, repl.first);
  EXPECT_EQ(a->image2, -1);  // past the shorter strip's end
  EXPECT_TRUE(a->flags2 & MC2_USER_IMAGES);
  EXPECT_EQ(user_strips_listed(s), std::vector<std::int32_t>{short_one});  // the old strip is closed

  // A replacement of 0 means removal, so actions that used the strip are left with -1.
  user_strips_mark(s, short_one, 0);
  user_strips_apply(s);
  EXPECT_EQ(a->image1, -1);
  EXPECT_TRUE(user_strips_listed(s).empty());
}

}  // namespace
