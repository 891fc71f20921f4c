// The attribute definition editor's field and name rules over its working
// records, case by case.
#include "ui/dialogs/attrdef.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/msg/tmpl_lookup.h"
#include "core/text/textutil.h"
#include "geom/model/o_attr.h"
#include "macro/tests/macro_test_env.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_seams.h"
#include "scene/attr/attr_table.h"
#include "scene/attr/attr_values.h"
#include "testing/headless_boxes.h"
#include "ui/tests/zwarn_record.h"

namespace attrdef_test {

// Covers the rules that need no dialog and no definition table: each test passes plain records to
// the checking functions and looks at the returned codes. The text tables are set up first because
// the cases include Cyrillic text and name matching that ignores case.
class AttrDefRules : public ::testing::Test {
 protected:
  void SetUp() override { text_init_tables(); }
  // The name is fixed at Width so that no case here can fail on its name. Members not assigned
  // keep their initial values; a test that needs another one sets it on the returned copy.
  static ATTRDEF_FIELDS fields(std::uint8_t type, const char* first, const char* second, const char* def = "") {
    ATTRDEF_FIELDS f;
    f.type = type;
    f.name = "Width";
    f.first = first;
    f.second = second;
    f.default_text = def;
    return f;
  }
};

// The reader returns the control of the refused field and puts the reason in message; both are 0
// when the fields are accepted. The number rows pin the room for decimals: width 5 takes 3 but not
// 4, and width 1 takes 0 but not 1. The same kind of mistake can have a message of its own by
// type: a second field that is no number gives 13325 for a number and 13326 for a text.
TEST_F(AttrDefRules, FieldsAreCheckedByType) {
  const struct {
    std::uint8_t type;
    const char *first, *second, *def;
    std::uint8_t flags;
    int control, message;
  } cases[] = {
      {ATTR_NUMBER, "5", "0", "", 0, 0, 0},           {ATTR_NUMBER, "5", "3", "", 0, 0, 0},
      {ATTR_NUMBER, "5", "4", "", 0, 1004, 13328},    {ATTR_NUMBER, "1", "0", "", 0, 0, 0},
      {ATTR_NUMBER, "1", "1", "", 0, 1004, 13328},    {ATTR_NUMBER, "5", "-1", "", 0, 1004, 13328},
      {ATTR_NUMBER, "17", "0", "", 0, 1003, 13327},   {ATTR_NUMBER, "x", "0", "", 0, 1003, 13324},
      {ATTR_NUMBER, "5", "y", "", 0, 1004, 13325},    {ATTR_TEXT, "15", "z", "", 0, 1004, 13326},
      {ATTR_TEXT, "41", "80", "", 0, 1003, 13327},    {ATTR_LINES, "30", "257", "", 0, 1004, 13329},
      {ATTR_NUMBER, "10", "3", "1.5", 0, 0, 0},       {ATTR_NUMBER, "10", "3", "abc", 0, 1005, 13330},
      {ATTR_NUMBER, "10", "0", "1.5", ATTR_FLAG_COLOUR, 1005, 13330},
      {ATTR_YESNO, "да", "нет", "1", 0, 0, 0},        {ATTR_YESNO, "да", "нет", "2", 0, 1005, 13331},
      {ATTR_TEXT, "15", "80", "anything", 0, 0, 0},
  };
  for (const auto& c : cases) {
    ATTR_DEF_EDIT r;
    // The colour flag reaches the reader through the record, not through the fields, so it must be
    // set before the call.
    r.flags = c.flags;
    // Starting at -1 makes the accepted rows prove that the reader writes 0 itself rather than
    // leaving message alone.
    int message = -1;
    // The type is a uint8_t, which a stream would print as a character, hence the cast to int.
    EXPECT_EQ(attrdef_read_fields(fields(c.type, c.first, c.second, c.def), &r, &message), c.control)
        << int(c.type) << " " << c.first << " " << c.second << " " << c.def;
    EXPECT_EQ(message, c.message) << int(c.type) << " " << c.first << " " << c.second << " " << c.def;
  }
}

// Both reads go into the same record, so the second starts from the flags and texts the first
// left. That makes the cleared members real changes and not just initial values.
TEST_F(AttrDefRules, ReadingKeepsWhatTheRecordOwnsAndShapesItsType) {
  ATTR_DEF_EDIT r;
  r.number = 7;
  r.default_value = 42;
  r.flags = ATTR_FLAG_SYSTEM | ATTR_FLAG_DEFAULT | ATTR_FLAG_LIST;
  int message = 0;
  // A yes/no definition is as wide as its longer text (cut to six) and always a value list.
  ATTRDEF_FIELDS yes = fields(ATTR_YESNO, "включено", "нет", "0");
  ASSERT_EQ(attrdef_read_fields(yes, &r, &message), 0);
  EXPECT_EQ(r.number, 7);
  EXPECT_EQ(r.default_value, 42);
  EXPECT_EQ(r.width, 6);
  EXPECT_EQ(r.length, 6);
  // The text has eight letters and is stored with its first six, which is also where the width and
  // length of 6 come from; the other text has only three.
  EXPECT_EQ(r.true_text, "включе");
  // The default flag is gone although a default text of 0 was given, while the system flag, which
  // the fields don't carry, survives.
  EXPECT_EQ(r.flags, ATTR_FLAG_SYSTEM | ATTR_FLAG_LIST);
  // A text list has neither a default nor a value list.
  ATTRDEF_FIELDS lines = fields(ATTR_LINES, "30", "80", "ignored");
  lines.value_list = true;
  ASSERT_EQ(attrdef_read_fields(lines, &r, &message), 0);
  EXPECT_EQ(r.flags & (ATTR_FLAG_LIST | ATTR_FLAG_DEFAULT), 0);
  EXPECT_EQ(r.default_text, "");
  EXPECT_EQ(r.width, 30);
}

// The index tells the check which entry is being named, so height is free for entry 0 itself but
// taken for entry 2. A name may start with a letter, Cyrillic included, or an underscore; a
// leading digit or a space inside gives 13332.
TEST_F(AttrDefRules, NamesAreIdentifiersOnceInAnyCase) {
  std::vector<ATTR_DEF_EDIT> list(3);
  list[0].name = "Height";
  list[1].name = "Colour";
  // list[2] is the unnamed entry that makes a new definition.
  const struct {
    std::size_t self;
    const char* name;
    int message;
  } cases[] = {
      {2, "", 0},          {1, "", 13333},       {2, "HEIGHT", 13236}, {0, "height", 0},
      {2, "2nd", 13332},   {2, "a b", 13332},    {2, "_x$1", 0},       {2, "Ширина", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(attrdef_name_message(list, c.self, c.name), c.message) << c.name;
  // A deleted entry's name is free again, but a stored one's only once the list is applied.
  list[0].deleted = true;
  EXPECT_EQ(attrdef_name_message(list, 2, "HEIGHT"), 0);
  // Only the number changes between the two calls: a nonzero one marks a definition that is
  // already in the table and holds its name there until the deletion is applied.
  list[0].number = 4;
  EXPECT_EQ(attrdef_name_message(list, 2, "HEIGHT"), 13236);
}

}  // namespace attrdef_test

// The dialog headless over the definition table, answered by scripts.
namespace attrdef_dialog_test {

// Runs the real dialog against a fresh definition table. A test loads a script, runs the dialog to
// its end and then inspects the table. The dialog returns 3 when it applied changes and 0 when it
// closed without storing any.
class AttrDefDialogTest : public macro_test::MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so the failure has to
    // be tested for here before building on it.
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    blk_create_stores();
    attr_sets_init();
    attr_seams_install();
  }
  // Undoes SetUp in reverse, the base last. Clearing the scripts keeps answers a test didn't use
  // up from reaching the next one.
  void TearDown() override {
    attr_seams_remove();
    attr_sets_free();
    blk_free_stores();
    plat::tmpl_set_finder(nullptr);
    plat::headless_ui().clear_scripts();
    MacroTest::TearDown();
  }
  static void script(const std::string& text) {
    ASSERT_TRUE(plat::headless_ui().load_answer_script(text).empty()) << text;
  }
  // Walks the chain of used definitions. Index 0 ends it, which is why 0 can also mean not found
  // in a lookup by name.
  static int count() {
    int n = 0;
    for (std::int32_t d = attr_table.used.first; d; d = blk_next(d)) ++n;
    return n;
  }
  static std::string value_text(std::int32_t d, std::int32_t v) {
    char buf[300];
    return attr_value_to_text(d, v, 0, buf, sizeof buf);
  }
  ordel_test::HeadlessBoxes boxes_;
};

TEST_F(AttrDefDialogTest, NamedEntriesAreMadeOnApplyAndTheUnnamedOneNever) {
  script(
      "dialog\n"
      "set 1001 Depth\nset 1003 5\nset 1004 3\nset 1005 2.5\n"
      // The named entry got a new unnamed one after it: a yes/no there.
      "select 1300 1\nset 1001 Done\nselect 1450 3\nset 1003 yes\nset 1004 no\nset 1005 1\n"
      "select 1300 2\npress 1201\n");
  ASSERT_EQ(attrdef_dialog_run(), 3);
  EXPECT_EQ(count(), 2);
  const std::int32_t depth = blk_find_by_name("Depth"), done = blk_find_by_name("Done");
  ASSERT_GT(depth, 0);
  ASSERT_GT(done, 0);
  const ATTR_DEF* d = blk_at(depth);
  EXPECT_EQ(d->type, ATTR_NUMBER);
  EXPECT_EQ(d->width, 5);
  EXPECT_EQ(d->precision, 3);
  EXPECT_STREQ(d->prompt, "Depth");  // an empty prompt is the name
  ASSERT_TRUE(d->flags & ATTR_FLAG_DEFAULT);
  // The definition holds a reference to its default value, not the text typed, so the value is
  // turned back into text to compare it.
  EXPECT_EQ(value_text(depth, d->default_value), "2.5");
  const ATTR_DEF* y = blk_at(done);
  EXPECT_EQ(y->type, ATTR_YESNO);
  EXPECT_EQ(y->width, 3);  // the longer value text
  // Loading gives the two stored definitions plus the unnamed entry at the end. The yes/no default
  // comes back as 1, the form it is typed in, not as the word yes.
  const std::vector<ATTR_DEF_EDIT> loaded = attrdef_load();
  ASSERT_EQ(loaded.size(), 3u);
  EXPECT_EQ(loaded[1].true_text, "yes");
  EXPECT_EQ(loaded[1].false_text, "no");
  EXPECT_EQ(loaded[1].default_text, "1");
  EXPECT_TRUE(loaded[2].name.empty());
}

TEST_F(AttrDefDialogTest, RefusedFieldsKeepTheDialogAndCloseStoresNothing) {
  ASSERT_GT(blk_create("Height", "", ATTR_NUMBER, 10, 3, 0, nullptr), 0);
  // The dialog opens on the unnamed entry, and selecting row 0 tries to leave it. A refusal keeps
  // that entry current, so the next set lines go on correcting it; the third try passes without a
  // message.
  script(
      "dialog\n"
      "set 1001 HEIGHT\nselect 1300 0\n"                   // the name taken in another case
      "set 1001 Wide\nset 1003 5\nset 1004 4\nselect 1300 0\n"  // 4 decimals of 5 places
      "set 1004 3\nselect 1300 0\n"                         // now it may go
      "press 1202\n");
  EXPECT_EQ(attrdef_dialog_run(), 0);
  EXPECT_EQ(shown(), (std::vector<std::string>{macro_test::said(13236), macro_test::said(13328)}));
  EXPECT_EQ(count(), 1);
  EXPECT_EQ(blk_find_by_name("Wide"), 0);
}

TEST_F(AttrDefDialogTest, DeletingAsksOnceAndTakesTheValuesOffFirst) {
  const std::int32_t a = blk_create("Alpha", "", ATTR_TEXT, 15, 80, 0, nullptr);
  const std::int32_t b = blk_create("Beta", "", ATTR_NUMBER, 10, 3, 0, nullptr);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  ASSERT_TRUE(scene_set_attr(a, "oak"));
  const double seven = 7;
  // A number value is handed over as the bytes of a double through the same pointer parameter that
  // takes a string for a text.
  ASSERT_TRUE(scene_set_attr(b, reinterpret_cast<const char*>(&seven)));
  // The first answer of the question (yes) deletes both.
  script("dialog\nselect 1300 0\npress 1203\npress 1203\npress 1201\nbutton 0\n");
  ordel_test::ZwarnRecord questions;
  ASSERT_EQ(attrdef_dialog_run(), 3);
  EXPECT_EQ(count(), 0);
  ASSERT_EQ(questions.count(), 1u);
  // The recorded line is cut at the first bracket, leaving the title and the question with its
  // count of 2.
  EXPECT_EQ(questions.line(0).substr(0, questions.line(0).find(" [")),
            macro_test::said(15680) + ": " + macro_test::said(16221) + "2" + macro_test::said(16222));
  ATTR_SET_REC set{};
  attr_rec_read(attr_state.scene_set, &set);
  EXPECT_EQ(set.count, 0);
}

TEST_F(AttrDefDialogTest, AStoredDefinitionIsRenamedRetypedAndGivenADefault) {
  const double seven = 7;
  const std::int32_t n = blk_create("Height", "", ATTR_NUMBER, 10, 3, 0, &seven);
  ASSERT_GT(n, 0);
  script("dialog\nselect 1300 0\nset 1001 Tall\nset 1002 Body\nselect 1450 0\nset 1005 oak\npress 1201\n");
  ASSERT_EQ(attrdef_dialog_run(), 3);
  const ATTR_DEF* d = blk_at(n);
  EXPECT_STREQ(d->name, "Tall");
  EXPECT_STREQ(d->prompt, "Body");
  EXPECT_EQ(d->type, ATTR_TEXT);
  // The script sets neither field: choosing the text type replaced the old 10 and 3 with 15 and
  // 80.
  EXPECT_EQ(d->width, 15);
  EXPECT_EQ(d->precision, 80);
  ASSERT_TRUE(d->flags & ATTR_FLAG_DEFAULT);
  EXPECT_EQ(value_text(n, d->default_value), "oak");
  // Emptying the default clears it.
  script("dialog\nselect 1300 0\nset 1005\npress 1201\n");
  ASSERT_EQ(attrdef_dialog_run(), 3);
  EXPECT_FALSE(blk_at(n)->flags & ATTR_FLAG_DEFAULT);
  EXPECT_EQ(blk_at(n)->default_value, 0);
}

TEST_F(AttrDefDialogTest, EscapeWithChangesAsksAndNoThrowsThemAway) {
  ASSERT_GT(blk_create("Gamma", "", ATTR_NUMBER, 10, 3, 0, nullptr), 0);
  // Button 1 answers the question with no, so the marked deletion is dropped and Gamma stays in
  // the table.
  script("dialog\nselect 1300 0\npress 1203\nesc\nbutton 1\n");
  EXPECT_EQ(attrdef_dialog_run(), 0);
  EXPECT_EQ(count(), 1);
  // Without changes Escape just closes.
  script("dialog\nesc\n");
  EXPECT_EQ(attrdef_dialog_run(), 0);
  // Enter on a field moves on and applies nothing; Close asks nothing.
  script("dialog\nset 1001 Depth\nenter\npress 1202\n");
  EXPECT_EQ(attrdef_dialog_run(), 0);
  EXPECT_EQ(blk_find_by_name("Depth"), 0);
}

}  // namespace attrdef_dialog_test
