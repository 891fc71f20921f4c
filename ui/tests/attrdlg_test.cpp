// The attribute chooser "W_Rec" driven by answer scripts: the chosen order,
// the offered list's order after entries come back, and OK while nothing is
// chosen.
#include "ui/dialogs/attrdlg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/msg/tmpl_lookup.h"
#include "geom/model/o_attr.h"
#include "geom/model/scene_state.h"
#include "macro/tests/macro_test_env.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"
#include "render/palette/palette.h"
#include "scene/attr/attr_defs.h"
#include "core/settings/opt.h"
#include "scene/attr/attr_seams.h"
#include "scene/attr/attr_values.h"
#include "testing/headless_boxes.h"

namespace {

// Fixture for the whole file: four text attributes "a" to "d" stand in the attribute stores, and
// chosen_ collects the ATTR_PAIR entries that attrdlg_choose appends. The viewer, row and editor
// fixtures further down derive from it, so their stores hold these four as well.
class AttrChooserTest : public macro_test::MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    // A failed ASSERT in the base SetUp only leaves that function, so it has to be asked for here
    // before the stores are built on it.
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    blk_create_stores();
    attr_sets_init();
    attr_seams_install();
    // The creation order is the order of the offered list, and the scripts pick by position: 0 is
    // "a", 3 is "d".
    for (const char* name : {"a", "b", "c", "d"}) blk_create(name, name, ATTR_TEXT, 10, 10, 0, nullptr);
    barr_init(&chosen_, sizeof(ATTR_PAIR));
  }
  // Undoes SetUp, with the array freed first and the base class last. Scripts are cleared so that
  // unused answers cannot reach the next test's dialogs.
  void TearDown() override {
    barr_free(&chosen_);
    attr_seams_remove();
    attr_sets_free();
    blk_free_stores();
    plat::tmpl_set_finder(nullptr);
    plat::headless_ui().clear_scripts();
    MacroTest::TearDown();
  }
  // An empty result from load_answer_script means the script was accepted. The ASSERT leaves only
  // this helper, so after a bad script the calling test still runs on.
  static void script(const std::string& text) {
    ASSERT_TRUE(plat::headless_ui().load_answer_script(text).empty()) << text;
  }
  // Turns the chosen pairs into names, in the order chosen: each pair carries a definition index,
  // which blk_at resolves.
  std::vector<std::string> chosen_names() const {
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < chosen_.count; ++i)
      out.push_back(blk_at(static_cast<const ATTR_PAIR*>(barr_at(&chosen_, i))->definition)->name);
    return out;
  }
  BARR chosen_{};
  ordel_test::HeadlessBoxes boxes_;
};

TEST_F(AttrChooserTest, TheChosenOrderIsTheUsers) {
  // c, then a; OK.
  script("dialog\nselect 1301 2\npress 1201\nselect 1301 0\npress 1201\npress 1\n");
  // Starts at -1 so that the 0 expected below proves that the call wrote it.
  std::int32_t result = -1;
  // 1301 is the offered list and 1201 adds its selected entry. Position 2 is "c"; with a, b, d
  // left, position 0 is "a". An ending by OK returns 3.
  EXPECT_EQ(attrdlg_choose("T", nullptr, 0, &chosen_, &result), 3);
  EXPECT_EQ(chosen_names(), (std::vector<std::string>{"c", "a"}));
  EXPECT_EQ(result, 0);
}

TEST_F(AttrChooserTest, EntriesTakenBackKeepTheOfferedOrder) {
  // OK while nothing is chosen does nothing. All taken, d and a back: the
  // offered list is a, d again, so taking all adds them in that order.
  script("dialog\npress 1\npress 1202\nselect 1302 3\npress 1203\nselect 1302 0\npress 1203\npress 1202\n"
         "press 1\n");
  // 1202 adds all and 1203 takes the entry selected in the chosen list 1302 back. From a, b, c, d,
  // position 3 takes "d" back and position 0 takes "a" back, leaving b, c; the second 1202 then
  // appends a, d.
  std::int32_t result = -1;
  EXPECT_EQ(attrdlg_choose("T", nullptr, 0, &chosen_, &result), 3);
  EXPECT_EQ(chosen_names(), (std::vector<std::string>{"b", "c", "a", "d"}));
  // Cancel appends nothing.
  script("dialog\npress 1202\npress 2\n");
  // attrdlg_choose appends to the array it is given, so it is emptied here; otherwise the four
  // names from above would still count.
  barr_free(&chosen_);
  barr_init(&chosen_, sizeof(ATTR_PAIR));
  // All four entries had been moved across when Cancel was pressed, yet the array stays empty and
  // the result is 2.
  EXPECT_EQ(attrdlg_choose("T", nullptr, 0, &chosen_, &result), 2);
  EXPECT_EQ(chosen_.count, 0);
}

}  // namespace

namespace {

// Adds nothing to the chooser's fixture; it only gives the viewer tests a suite name of their own.
class AttrViewerTest : public AttrChooserTest {};

TEST_F(AttrViewerTest, FlagsShowTheirStateAndMissingValuesNothing) {
  const std::int32_t flag = blk_create("f", "Flag", ATTR_YESNO, 0, 0, 0, nullptr);
  const std::int32_t len = blk_create("n", "Len", ATTR_NUMBER, 8, 1, 0, nullptr);
  std::int32_t no = 0, yes = 0, value = 0;
  ASSERT_TRUE(attr_yesno_values(flag, nullptr, nullptr, &no, &yes));
  // Width 0 makes the flag a check box, shown as "[x]" or "[  ]". It is set after creation because
  // the definition gives switches a width of their own.
  blk_at(flag)->width = 0;
  const double x = 2.5;
  // Gives the index of the value 2.5 for this definition; pairs carry that index, not the number.
  ASSERT_TRUE(attr_find_value(len, &x, &value));
  EXPECT_EQ(attrdlg_info_cells({flag, yes}).value, "[x]");
  EXPECT_EQ(attrdlg_info_cells({flag, no}).value, "[  ]");
  // Index 0 stands for "no value", so the cell is empty instead of showing a zero.
  EXPECT_EQ(attrdlg_info_cells({len, 0}).value, "");
  const ATTRDLG_CELLS c = attrdlg_info_cells({len, value});
  EXPECT_EQ(c.name, "n");
  EXPECT_EQ(c.caption, "Len");
  EXPECT_EQ(c.value, "2.5");
}

TEST_F(AttrViewerTest, ABadRememberedRectangleOpensAtItsOwnSize) {
  const std::int32_t len = blk_create("n", "Len", ATTR_NUMBER, 8, 1, 0, nullptr);
  const ATTR_PAIR pair{len, 0};
  // With all four edges at 100 the remembered rectangle is 0 wide and 0 high, which the viewer
  // must not open with.
  for (const char* key : {"info_rec_dc.Left", "info_rec_dc.Top", "info_rec_dc.Right", "info_rec_dc.Bottom"})
    opt_set_int(key, 100);
  script("dialog\npress 1\n");
  EXPECT_EQ(attrdlg_info_pairs("T", &pair, 1, nullptr), 3);
  // The rectangle is written back when the dialog ends, so the options now show the size it really
  // opened at, 450 by 350.
  EXPECT_EQ(opt_get_int("info_rec_dc.Right", 0) - opt_get_int("info_rec_dc.Left", 0), 450);
  EXPECT_EQ(opt_get_int("info_rec_dc.Bottom", 0) - opt_get_int("info_rec_dc.Top", 0), 350);
  // A good one is kept.
  opt_set_int("info_rec_dc.Left", 10), opt_set_int("info_rec_dc.Top", 20);
  // 10 to 510 and 20 to 420 make a rectangle of 500 by 400, which differs from the dialog's own
  // size, so keeping it can be told from falling back.
  opt_set_int("info_rec_dc.Right", 510), opt_set_int("info_rec_dc.Bottom", 420);
  script("dialog\npress 1\n");
  EXPECT_EQ(attrdlg_info_pairs("T", &pair, 1, nullptr), 3);
  EXPECT_EQ(opt_get_int("info_rec_dc.Left", 0), 10);
  EXPECT_EQ(opt_get_int("info_rec_dc.Right", 0), 510);
}

}  // namespace

namespace {

class AttrEditRowsTest : public AttrChooserTest {};

// Calls attrdlg_edit_commit on hand-made rows without opening a dialog. Each of the four rows
// shows one rule: cleared, untouched, colour and flag.
TEST_F(AttrEditRowsTest, OkRulesKeepClearAndRefuse) {
  const std::int32_t text = blk_create("txt", "Text", ATTR_TEXT, 10, 10, 0, nullptr);
  const std::int32_t number = blk_create("num", "Num", ATTR_NUMBER, 8, 1, 0, nullptr);
  const std::int32_t colour = blk_create("col", "Col", ATTR_NUMBER, 12, 0, ATTR_FLAG_COLOUR, nullptr);
  // Sets the flag on the definition itself, so that the row counts as a colour and its text is
  // read as up to three numbers.
  blk_at(colour)->flags |= ATTR_FLAG_COLOUR;
  const std::int32_t flag = blk_create("flg", "Flag", ATTR_YESNO, 3, 0, 0, nullptr);
  std::int32_t old_text = 0, kept = 0;
  ASSERT_TRUE(attr_find_value(text, "door", &old_text));
  const double seven = 7;
  ASSERT_TRUE(attr_find_value(number, &seven, &kept));
  std::vector<ATTRDLG_EDIT_ROW> rows(4);
  rows[0].pair = {text, old_text}, rows[0].text = "", rows[0].modified = true;  // cleared: no value
  // "junk" is no number, so the commit can only succeed if the text of a row not marked as
  // modified is never read.
  rows[1].pair = {number, kept}, rows[1].text = "junk";                        // untouched: kept
  rows[2].pair = {colour, 0}, rows[2].text = "10 20 30", rows[2].modified = true;
  rows[3].pair = {flag, 0}, rows[3].state = 1, rows[3].modified = true;
  std::vector<ATTR_PAIR> out;
  int bad = -1;
  // 3 means that all rows were accepted. The output runs parallel to the rows, one pair for each,
  // even where the value is 0.
  ASSERT_EQ(attrdlg_edit_commit(rows, &out, &bad), 3);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].value, 0);
  EXPECT_EQ(out[1].value, kept);
  char colour_text[64] = "";
  EXPECT_STREQ(attr_value_to_text(colour, out[2].value, 0, colour_text, sizeof colour_text), "10 20 30");
  // A stored yes/no value is a block of bytes whose first one holds the state, here 1 for yes.
  std::uint8_t bytes[ATTR_YESNO_SIZE] = {};
  ASSERT_TRUE(attr_value_get(out[3].value, bytes, sizeof bytes));
  EXPECT_EQ(bytes[0], 1);
  // A first number of 256 is no colour: 13334 and the row named.
  rows[2].text = "256 0 0";
  // Called only to take out the messages collected so far, so that the check below sees nothing
  // but this refusal.
  shown();
  EXPECT_EQ(attrdlg_edit_commit(rows, &out, &bad), 0);
  // The index of the refused row, counted from 0: the colour row.
  EXPECT_EQ(bad, 2);
  EXPECT_EQ(shown(), std::vector<std::string>{macro_test::said(13334, "256 0 0")});
  int rgb[3];
  // Fewer than three numbers are accepted and the missing ones become 0. An empty text, a fourth
  // number, a negative number or a letter is refused.
  EXPECT_TRUE(attrdlg_colour_parse("255", rgb));
  EXPECT_EQ(rgb[1], 0);
  for (const char* refused : {"", "1 2 3 4", "-1", "a"}) EXPECT_FALSE(attrdlg_colour_parse(refused, rgb)) << refused;
}

}  // namespace

namespace {

// The editor window on "Rec_Dlg" played by answer scripts.
class AttrEditorTest : public AttrChooserTest {
 protected:
  void SetUp() override {
    AttrChooserTest::SetUp();
    // The base SetUp can stop early, and then there are no stores to create these definitions in.
    if (HasFatalFailure()) return;
    text_ = blk_create("txt", "Text", ATTR_TEXT, 10, 10, 0, nullptr);
    number_ = blk_create("num", "Num", ATTR_NUMBER, 8, 1, 0, nullptr);
    ASSERT_TRUE(attr_find_value(text_, "door", &door_));
    const double seven = 7;
    ASSERT_TRUE(attr_find_value(number_, &seven, &seven_));
  }
  // text_ and number_ are definition indexes; door_ and seven_ are indexes of the values "door"
  // and 7 that the rows start with.
  std::int32_t text_ = 0, number_ = 0, door_ = 0, seven_ = 0;
};

// The controls of the first row start at id 500 and those of the second at 504. 1201 is OK, and
// "set 500" without a text clears the field.
TEST_F(AttrEditorTest, AClearedTextLosesItsValueAndAnUntouchedOneKeepsIt) {
  const std::vector<ATTR_PAIR> pairs{{text_, door_}, {number_, seven_}};
  std::vector<ATTR_PAIR> out;
  script("dialog\nset 500\npress 1201\n");
  ASSERT_EQ(attrdlg_edit("T", pairs.data(), 2, &out, nullptr), 3);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].value, 0);
  EXPECT_EQ(out[1].value, seven_);
  // A number is an expression.
  script("dialog\nset 504 2*4\npress 1201\n");
  ASSERT_EQ(attrdlg_edit("T", pairs.data(), 2, &out, nullptr), 3);
  // The input pairs are const and were not touched by the first run, so the text row starts from
  // "door" again and, left alone, keeps that index.
  EXPECT_EQ(out[0].value, door_);
  double x = 0;
  ASSERT_TRUE(attr_value_get(out[1].value, &x, sizeof x));
  EXPECT_EQ(x, 8.0);
  // A text longer than the field takes is cut to its limit.
  script("dialog\nset 500 abcdefghijklmnopqrst\npress 1201\n");
  ASSERT_EQ(attrdlg_edit("T", pairs.data(), 2, &out, nullptr), 3);
  char cut[64] = "";
  // Of the 20 letters typed 11 remain, one more than the 10 given when the definition was created.
  EXPECT_EQ(std::string(attr_value_to_text(text_, out[0].value, 0, cut, sizeof cut)).size(), 11u);
  // Every ending remembers the editor's rectangle.
  EXPECT_LT(opt_get_int("record_dc.Left", 0), opt_get_int("record_dc.Right", 0));
  EXPECT_LT(opt_get_int("record_dc.Top", 0), opt_get_int("record_dc.Bottom", 0));
}

// One script answers one dialog with two presses of OK. The first is refused because of 256 and
// the editor stays open; the second, with 10 20 30, ends it with 3. The single message shows that
// only the first was refused.
TEST_F(AttrEditorTest, ABadColourIsRefusedOnOkAndTheDialogStays) {
  const std::int32_t colour = blk_create("col", "Col", ATTR_NUMBER, 12, 0, ATTR_FLAG_COLOUR, nullptr);
  blk_at(colour)->flags |= ATTR_FLAG_COLOUR;
  const ATTR_PAIR pair{colour, 0};
  std::vector<ATTR_PAIR> out;
  shown();
  script("dialog\nset 500 256 0 0\npress 1201\nset 500 10 20 30\npress 1201\n");
  ASSERT_EQ(attrdlg_edit("T", &pair, 1, &out, nullptr), 3);
  EXPECT_EQ(shown(), std::vector<std::string>{macro_test::said(13334, "256 0 0")});
  char text[64] = "";
  EXPECT_STREQ(attr_value_to_text(colour, out[0].value, 0, text, sizeof text), "10 20 30");
}

// The colour dialog of an empty colour row without a default starts from the
// current drawing colour: answering that colour changes nothing, black does.
TEST_F(AttrEditorTest, TheColourDialogStartsFromTheDrawingColour) {
  const std::int32_t colour = blk_create("col", "Col", ATTR_NUMBER, 12, 0, ATTR_FLAG_COLOUR, nullptr);
  blk_at(colour)->flags |= ATTR_FLAG_COLOUR;
  const ATTR_PAIR pair{colour, 0};
  // The drawing colour is global scene state, so the old one is kept and put back at the end.
  const std::uint8_t saved = scene_state.ent_defaults.colour;
  scene_state.ent_defaults.colour = 12;
  const std::uint32_t rgb = pal_index_to_rgb_impl(12);
  // The start colour must not be black, or answering black further down would count as no change.
  ASSERT_NE(rgb, 0u);
  char hex[8];
  std::snprintf(hex, sizeof hex, "%02X%02X%02X", unsigned(pal_red(rgb)), unsigned(pal_green(rgb)),
                unsigned(pal_blue(rgb)));
  std::vector<ATTR_PAIR> out;
  // The colour answer is queued ahead of the editor's steps and is used when 502, the row's colour
  // button, opens the colour dialog.
  script(std::string("color ") + hex + "\ndialog\npress 502\npress 1201\n");
  ASSERT_EQ(attrdlg_edit("T", &pair, 1, &out, nullptr), 3);
  ASSERT_EQ(out.size(), 1u);
  // The answer equals the colour the dialog started from, so the row stays unmodified and without
  // a value.
  EXPECT_EQ(out[0].value, 0);
  script("color 000000\ndialog\npress 502\npress 1201\n");
  ASSERT_EQ(attrdlg_edit("T", &pair, 1, &out, nullptr), 3);
  char text[64] = "";
  // Black is a real value: it is stored as "0 0 0" and not mistaken for an empty row.
  EXPECT_STREQ(attr_value_to_text(colour, out[0].value, 0, text, sizeof text), "0 0 0");
  scene_state.ent_defaults.colour = saved;
}

TEST_F(AttrEditorTest, FlagsBoxAndListAndTheEscQuestion) {
  const std::int32_t box = blk_create("fbox", "Box", ATTR_YESNO, 0, 0, 0, nullptr);
  blk_at(box)->width = 0;  // a check box (the definition gives switches a width of their own)
  const std::int32_t list = blk_create("flist", "List", ATTR_YESNO, 3, 0, 0, nullptr);
  std::int32_t no = 0, yes = 0;
  ASSERT_TRUE(attr_yesno_values(list, nullptr, nullptr, &no, &yes));
  const std::vector<ATTR_PAIR> pairs{{box, 0}, {list, yes}};
  std::vector<ATTR_PAIR> out;
  // Unchanged Esc asks nothing: the next "dialog" is the next editor's.
  script("dialog\nesc\ndialog\ncheck 500 1\nselect 504 2\nesc\n");
  // The script holds the answers for two editors. This call uses up only the first "dialog" with
  // its Esc; the rest waits for the next call.
  EXPECT_EQ(attrdlg_edit("T", pairs.data(), 2, &out, nullptr), 0);
  EXPECT_TRUE(out.empty());
  // Changed: the question's default stores.
  ASSERT_EQ(attrdlg_edit("T", pairs.data(), 2, &out, nullptr), 3);
  ASSERT_EQ(out.size(), 2u);
  // The box began without a value, so an index other than 0 shows that the check mark was stored.
  ASSERT_NE(out[0].value, 0);
  std::uint8_t bytes[ATTR_YESNO_SIZE] = {};
  ASSERT_TRUE(attr_value_get(out[0].value, bytes, sizeof bytes));
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(out[1].value, 0);  // the empty entry: no value
}

TEST_F(AttrEditorTest, EnterMovesOnAndConfirmsOnTheLastRow) {
  const std::vector<ATTR_PAIR> pairs{{text_, door_}, {number_, seven_}};
  std::vector<ATTR_PAIR> out;
  script("dialog\nset 500 gate\nkey 500 Enter\npress 1202\n");
  // 1202 is Cancel. Had Enter on the first row confirmed, the result would be 3; 0 shows that the
  // editor was still open to be cancelled.
  EXPECT_EQ(attrdlg_edit("T", pairs.data(), 2, &out, nullptr), 0);
  script("dialog\nset 500 gate\nkey 500 Enter\nkey 504 Enter\n");
  // No button is pressed here: Enter on 504, the last row, ends the editor as OK does, and the
  // text typed before the first Enter is kept.
  ASSERT_EQ(attrdlg_edit("T", pairs.data(), 2, &out, nullptr), 3);
  char text[64] = "";
  EXPECT_STREQ(attr_value_to_text(text_, out[0].value, 0, text, sizeof text), "gate");
}

}  // namespace
