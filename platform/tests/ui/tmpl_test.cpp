// Template dialogs on the headless host: the form read into its controls, the
// messages a user's steps give the procedure, hooks, posts, modeless
// dialogs, pictures and the steps of the answer script.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>

#include "platform/tests/ui/tmpl_scenario.h"
#include "platform/text/codepage.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/tmpl_headless.h"
#include "platform/ui/png_write.h"
#include "platform/ui/tmpl_more.h"
#include "platform/ui/tree_pics.h"
#include "testing/temp_folder.h"

namespace {

using namespace plat;

// The function-local static lives for the whole run, and a reference is handed out, so a test can
// add its own form before running a dialog, as "Broken" and "Cols" do. TearDown empties the map,
// so a form added by one test is gone for the next.
std::map<std::string, std::string>& forms() {
  static std::map<std::string, std::string> f;
  return f;
}
// This is the lookup handed to tmpl_set_finder. It uses find() and not operator[], because asking
// for an absent name must fail and must not leave an empty entry behind. On failure xml is left as
// it was.
bool find_form(const char* name, std::string& xml) {
  auto it = forms().find(name);
  if (it == forms().end()) return false;
  xml = it->second;
  return true;
}
// g_depth goes up and down with the section, g_sections just counts up. Together they tell a
// section entered and left (1 section, depth 0) from one never entered (0 sections, depth 0).
int g_depth = 0, g_sections = 0;
// The argument is not used. The return value is the depth after entering, so the outermost section
// gives 1 and the matching leave() gives 0.
int enter(int) {
  ++g_sections;
  return ++g_depth;
}
int leave() { return --g_depth; }

class TmplTest : public ::testing::Test {
 protected:
  // The finder, the hooks and the shared headless host outlive a single test, so they are set up
  // afresh here and whatever a test left in the script queue is dropped before the next script is
  // loaded.
  void SetUp() override {
    forms()["Order"] = tmpl_scenario::kForm;
    forms()["Rows"] = tmpl_scenario::kMultiForm;
    forms()["Tree"] = tmpl_scenario::kTreeForm;
    tmpl_set_finder(find_form);
    set_modal_hooks(enter, leave);
    g_depth = g_sections = 0;
    headless_ui().clear_scripts();
    headless_ui().set_echo_to_stderr(false);
  }
  void TearDown() override {
    headless_ui().clear_scripts();
    // The finder is taken away before the forms are cleared, and the hooks go too, so later tests
    // that do not use this fixture run without either of them.
    tmpl_set_finder(nullptr);
    set_modal_hooks(nullptr, nullptr);
    forms().clear();
  }
};

TEST_F(TmplTest, UserStepsGiveTheProcedureItsMessages) {
  // load_answer_script returns the numbers of the lines it refused, so an empty result means that
  // the whole script was understood. It has to be loaded before run_modal, which plays it.
  ASSERT_TRUE(headless_ui().load_answer_script(tmpl_scenario::kSteps).empty());
  tmpl_scenario::Recorder r;
  EXPECT_EQ(tmpl_host().run_modal(nullptr, "Order", tmpl_scenario::Recorder::proc, &r, 77), 701);
  EXPECT_EQ(r.messages, tmpl_scenario::kExpected);
  EXPECT_EQ(r.name_seen, "ab");
  // The source text here is UTF-8 while the dialog keeps its texts in code page 1251, so the
  // expected text is converted before the comparison.
  EXPECT_EQ(r.combo_seen, utf8_to_cp1251("Массив"));
  // How often the dialog draws is not fixed by this test. It is enough that owner drawing and
  // painting reached the procedure at least once.
  EXPECT_GT(r.drawn, 0);
  EXPECT_GT(r.painted, 0);
  // One modal run enters the section once, and leaves it again before run_modal returns.
  EXPECT_EQ(g_sections, 1);
  EXPECT_EQ(g_depth, 0);
}

TEST_F(TmplTest, MissingOrUnreadableTemplateGivesMinusOneOutsideAnySection) {
  forms()["Broken"] = "<ui><nowidget/></ui>";
  tmpl_scenario::Recorder r;
  // "Absent" and "#4711" are not in the map, so the finder fails; "Broken" is found but holds no
  // widget, so the reading fails. The same recorder serves all six calls, so its empty message
  // list below shows that the procedure was not called for any of them, and zero sections shows
  // that the template is looked up and read before the modal hook is called.
  for (const char* name : {"Absent", "Broken", "#4711"}) {
    EXPECT_EQ(tmpl_host().run_modal(nullptr, name, tmpl_scenario::Recorder::proc, &r, 0), TMPL_MISSING) << name;
    EXPECT_EQ(tmpl_host().create_modeless(nullptr, name, tmpl_scenario::Recorder::proc, &r, 0), nullptr) << name;
  }
  EXPECT_TRUE(r.messages.empty());
  EXPECT_EQ(g_sections, 0);
  EXPECT_EQ(g_depth, 0);
}

// Reads the form directly, without a host or a finder, and compares the controls with a table. The
// table states the whole style word, so a tab stop gained or lost in the reader fails here as well
// as a wrong kind.
TEST(TmplReaderTest, ControlsTakeClassStyleIdAndTextFromTheForm) {
  TmplDialogDesc d;
  std::string why;
  ASSERT_TRUE(tmpl_parse_ui(tmpl_scenario::kForm, d, &why)) << why;
  EXPECT_EQ(d.caption, utf8_to_cp1251("Заказ"));
  EXPECT_EQ(d.width, 320);
  EXPECT_EQ(d.height, 260);
  struct Case {
    std::string name;
    int id;
    TmplClass cls;
    unsigned style;
    std::string text;
    bool visible;
  };
  const Case cases[] = {
      {"nameLabel", -1, TmplClass::Static, SS_LEFT, "Название", true},
      {"name", 101, TmplClass::Edit, ES_AUTOHSCROLL | WS_TABSTOP, "", true},
      {"width", 102, TmplClass::Edit, ES_AUTOHSCROLL | WS_TABSTOP, "600", true},
      {"shelves", 103, TmplClass::Button, BS_AUTOCHECKBOX | WS_TABSTOP, "Полки", true},
      {"material", 104, TmplClass::ComboBox, CBS_DROPDOWNLIST | WS_TABSTOP, "", true},
      {"count", 106, TmplClass::UpDown, 0, "", true},
      {"colour", 107, TmplClass::ComboBox, 0x10013, "", true},
      {"ok", 1, TmplClass::Button, BS_PUSHBUTTON | WS_TABSTOP, "OK", false},
  };
  // Controls are looked up by name, so the table need not follow the form's order. The pointer
  // leads into d.controls and stays good because the list is not changed, and the ASSERT stops the
  // test before a null pointer would be used.
  for (const Case& c : cases) {
    const TmplControl* found = nullptr;
    for (const TmplControl& t : d.controls)
      if (t.name == c.name) found = &t;
    ASSERT_NE(found, nullptr) << c.name;
    EXPECT_EQ(found->id, c.id) << c.name;
    EXPECT_EQ(found->cls, c.cls) << c.name;
    EXPECT_EQ(found->style, c.style) << c.name;
    EXPECT_EQ(found->text, utf8_to_cp1251(c.text)) << c.name;
    EXPECT_EQ(found->visible, c.visible) << c.name;
  }
  // From here the control is addressed by its place in the list, so a control put before it in
  // kForm would shift these checks.
  EXPECT_EQ(d.controls[4].items.size(), 3u);
  EXPECT_EQ(d.controls[4].rect.left, 8);
  EXPECT_EQ(d.controls[4].rect.bottom, 112);
}

// The panel itself gives no control: four widgets inside it make four entries. Their geometry is
// relative to the panel while a template's is relative to the dialog, so the panel's corner is
// added.
TEST(TmplReaderTest, ContainersAreLookedIntoAndKindsFollowTheWidgetsProperties) {
  const char* form = R"(<ui version="4.0"><widget class="QDialog" name="D">
    <widget class="QWidget" name="panel">
     <property name="geometry"><rect><x>10</x><y>20</y><width>100</width><height>100</height></rect></property>
     <widget class="QPushButton" name="b">
      <property name="geometry"><rect><x>5</x><y>6</y><width>50</width><height>20</height></rect></property>
      <property name="default"><bool>true</bool></property>
      <property name="ctlId" stdset="0"><number>1</number></property>
     </widget>
     <widget class="QCheckBox" name="t"><property name="tristate"><bool>true</bool></property></widget>
     <widget class="QComboBox" name="e"><property name="editable"><bool>true</bool></property></widget>
     <widget class="QLabel" name="x">
      <property name="winClass" stdset="0"><string>SysTreeView32</string></property>
      <property name="winStyle" stdset="0"><string>0x50010000</string></property>
     </widget>
    </widget></widget></ui>)";
  TmplDialogDesc d;
  ASSERT_TRUE(tmpl_parse_ui(form, d));
  ASSERT_EQ(d.controls.size(), 4u);
  // The panel stands at 10, 20 and the button at 5, 6 inside it: 10 + 5 = 15 and 20 + 6 = 26.
  EXPECT_EQ(d.controls[0].rect.left, 15);
  EXPECT_EQ(d.controls[0].rect.top, 26);
  // The mask keeps just the button kind, so other bits such as the tab stop do not matter here.
  // The "default" property makes it a default push button, and "tristate" turns the check box into
  // a three-state one.
  EXPECT_EQ(d.controls[0].style & BS_TYPEMASK, unsigned(BS_DEFPUSHBUTTON));
  EXPECT_EQ(d.controls[1].style & BS_TYPEMASK, unsigned(BS_AUTO3STATE));
  // The two lowest bits hold the kind of a combo box. An editable one becomes CBS_DROPDOWN, where
  // the pick-only list of the order form is CBS_DROPDOWNLIST.
  EXPECT_EQ(d.controls[2].style & 0x3u, unsigned(CBS_DROPDOWN));
  // winClass and winStyle win over the widget's own class: a QLabel is read as a tree, and its
  // style is exactly the hexadecimal number given, with nothing added.
  EXPECT_EQ(d.controls[3].cls, TmplClass::Tree);
  EXPECT_EQ(d.controls[3].style, 0x50010000u);
  // Text that is not XML and XML with another root element both make the reader return false. The
  // third argument may be left out when the reason is not wanted.
  for (const char* bad : {"", "not xml", "<form/>"}) EXPECT_FALSE(tmpl_parse_ui(bad, d)) << bad;
}

// Goes from class and style to a widget name, back from that name to the class, and through the
// class's own name as well. The style that comes back is not compared, since several styles share
// one widget: a label may be centred or not and is a QLabel either way.
TEST(TmplReaderTest, WidgetTableGoesBothWays) {
  struct Case {
    TmplClass cls;
    unsigned style;
    const char* widget;
  };
  const Case cases[] = {
      {TmplClass::Button, BS_DEFPUSHBUTTON, "QPushButton"}, {TmplClass::Button, BS_AUTO3STATE, "QCheckBox"},
      {TmplClass::Button, BS_RADIOBUTTON, "QRadioButton"},  {TmplClass::Button, BS_GROUPBOX, "QGroupBox"},
      {TmplClass::Edit, ES_MULTILINE, "QPlainTextEdit"},     {TmplClass::Edit, 0, "QLineEdit"},
      {TmplClass::Static, SS_ETCHEDHORZ, "QFrame"},          {TmplClass::Static, SS_CENTER, "QLabel"},
      {TmplClass::ComboBox, CBS_DROPDOWN, "QComboBox"},      {TmplClass::ListBox, 0, "QListWidget"},
      {TmplClass::UpDown, 0, "QSpinBox"},                    {TmplClass::Tab, 0, "QTabWidget"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(tmpl_widget_for(c.cls, c.style), c.widget);
    TmplClass cls;
    unsigned style;
    // An ASSERT, because cls and style have no values until the call succeeds.
    ASSERT_TRUE(tmpl_kind_of_widget(c.widget, cls, style));
    EXPECT_EQ(cls, c.cls) << c.widget;
    EXPECT_EQ(tmpl_class_from_name(tmpl_class_name(c.cls)), c.cls);
  }
  // A class name is accepted in lower case, but it has to match as a whole: RichEdit20A contains
  // "Edit" and is still Unknown.
  EXPECT_EQ(tmpl_class_from_name("edit"), TmplClass::Edit);
  EXPECT_EQ(tmpl_class_from_name("RichEdit20A"), TmplClass::Unknown);
}

// Hooked keeps two logs, one for the hook and one for the dialog procedure. Both are compared
// whole, so a message that goes to the wrong one, comes twice or comes out of order fails.
TEST_F(TmplTest, HookSeesTheControlsMessagesFirstAndPostsComeAfterTheCurrentOne) {
  ASSERT_TRUE(headless_ui().load_answer_script(tmpl_scenario::kHookSteps).empty());
  tmpl_scenario::Hooked h;
  EXPECT_EQ(tmpl_host().run_modal(nullptr, "Order", tmpl_scenario::Hooked::proc, &h, 0), -5);
  EXPECT_EQ(h.hook, tmpl_scenario::kHookExpected);
  EXPECT_EQ(h.dialog, tmpl_scenario::kHookDialogExpected);
}

TEST_F(TmplTest, ASubclassedEditHearsTypedCharactersFirst) {
  ASSERT_TRUE(headless_ui().load_answer_script(tmpl_scenario::kTypedSteps).empty());
  tmpl_scenario::Typed t;
  EXPECT_EQ(tmpl_host().run_modal(nullptr, "Order", tmpl_scenario::Typed::proc, &t, 0), 1);
  // The characters heard and the final texts are checked apart: a character that is heard but not
  // entered shows in the texts, one that is entered unheard shows in the log.
  EXPECT_EQ(t.chars, tmpl_scenario::kTypedChars);
  EXPECT_EQ(t.name, "A1B");
  EXPECT_EQ(t.width, "750");
}

// The expected texts are written out here, while the limits and the typed steps live in
// tmpl_scenario, so a change there has to be carried over to these three lines.
TEST_F(TmplTest, LimitedEditsCutWhatIsTypedAndGiven) {
  ASSERT_TRUE(headless_ui().load_answer_script(tmpl_scenario::kLimitedSteps).empty());
  tmpl_scenario::Limited t;
  EXPECT_EQ(tmpl_host().run_modal(nullptr, "Order", tmpl_scenario::Limited::proc, &t, 0), 1);
  EXPECT_EQ(t.given, "6000");
  EXPECT_EQ(t.name, "abc");
  EXPECT_EQ(t.width, "1234");
}

// Walks through the life of a modeless dialog: created, listed by the host, used through its text
// and number calls, ended and then destroyed.
TEST_F(TmplTest, ModelessDialogLivesUntilItEnds) {
  tmpl_scenario::Hooked h;
  TmplDialog* d = tmpl_host().create_modeless(nullptr, "Order", tmpl_scenario::Hooked::proc, &h, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->modal());
  EXPECT_EQ(g_sections, 0);  // a modeless window is no modal section
  ASSERT_EQ(tmpl_host().modeless().size(), 1u);
  d->set_text(102, "5x");
  // Starts as true so that the failed reading has to clear it; the good reading below then has to
  // set it again. "5x" is refused as a whole: the result is 0, not the leading 5.
  bool ok = true;
  EXPECT_EQ(d->get_int(102, &ok), 0);
  EXPECT_FALSE(ok);
  d->set_int(102, -42);
  EXPECT_EQ(d->get_int(102, &ok), -42);
  EXPECT_TRUE(ok);
  // Ending takes the dialog off the host's list at once but does not free it. The pointer stays
  // the caller's until destroy_modeless, which has to come last.
  d->end(3);
  EXPECT_TRUE(tmpl_host().modeless().empty());
  tmpl_host().destroy_modeless(d);
}

// A paste fills only the room the limit leaves; a multi-line edit or a pick-only
// list takes no limit; the mouse taken stays with the dialog until it ends.
TEST_F(TmplTest, APasteFillsTheRoomLeftAndTheCaptureEndsWithTheDialog) {
  tmpl_scenario::Hooked h;
  TmplDialog* d = tmpl_host().create_modeless(nullptr, "Order", tmpl_scenario::Hooked::proc, &h, 0);
  ASSERT_NE(d, nullptr);
  // With room for 5 and "ab" in place, a paste of "12345" has 3 characters of room and is cut to
  // "123".
  tmpl_edit_set_limit(*d, 101, 5);
  d->set_text(101, "ab");
  // Equal start and end select nothing and just place the caret, here behind the "b".
  d->edit_select(101, 2, 2);
  ui().set_clipboard_text("12345");
  ASSERT_TRUE(d->edit_op(101, TmplDialog::EditOp::Paste));
  EXPECT_EQ(d->text(101), "ab123");
  // The text is full with 5 characters, but the selected one goes away first: 5 - 1 = 4 stay, so 1
  // of the 5 pasted characters fits, and "ab123" becomes "1b123".
  d->edit_select(101, 0, 1);  // "a" replaced: room for one
  ASSERT_TRUE(d->edit_op(101, TmplDialog::EditOp::Paste));
  EXPECT_EQ(d->text(101), "1b123");
  // A limit of 0 lifts the limit: with the caret at the end, all 5 pasted characters follow the 5
  // already there and make 10.
  tmpl_edit_set_limit(*d, 101, 0);
  d->edit_select(101, -1, -1);
  d->edit_select(101, 5, 5);
  ASSERT_TRUE(d->edit_op(101, TmplDialog::EditOp::Paste));
  EXPECT_EQ(d->text(101), "1b12312345");
  // If the limit of 1 took hold on the list, the three letters of "MDF" would be cut to one.
  tmpl_edit_set_limit(*d, 104, 1);  // the pick-only material list
  d->set_text(104, "MDF");
  EXPECT_EQ(d->text(104), "MDF");
  EXPECT_FALSE(tmpl_has_capture(*d));
  tmpl_set_capture(*d, true);
  EXPECT_TRUE(tmpl_has_capture(*d));
  // end() itself has to give the mouse back. The dialog is still there to be asked, because it is
  // destroyed only after the check.
  d->end(0);
  EXPECT_FALSE(tmpl_has_capture(*d));
  tmpl_host().destroy_modeless(d);
}

TEST_F(TmplTest, GrabWritesThePictureOfTheDialog) {
  ordel_test::TempFolder dir("tmpl");
  const std::string path = dir.str() + "order.png";
  // The grab comes before the esc, since the esc ends the dialog and steps after that are not
  // played.
  ASSERT_TRUE(headless_ui().load_answer_script("dialog\ngrab " + path + "\nesc\n").empty());
  tmpl_scenario::Hooked h;
  EXPECT_EQ(tmpl_host().run_modal(nullptr, "Order", tmpl_scenario::Hooked::proc, &h, 0), -5);
  // The file is opened in binary mode and read after run_modal has returned, so the picture has
  // been written by then.
  std::ifstream f(path, std::ios::binary);
  const std::string png((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // The last field read below takes bytes 20 to 23, so this bound keeps be32 inside the string.
  ASSERT_GT(png.size(), 24u);
  // The first byte of a PNG signature is not a letter; the three after it are.
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // PNG numbers are stored with the highest byte first. The casts matter where char is signed: a
  // byte of 0x80 or more would otherwise be widened to a negative number and spoil the bytes above
  // it. For 320 the bytes are 0, 0, 1, 64, and 1 << 8 | 64 = 320.
  auto be32 = [&](std::size_t at) {
    return (unsigned char)png[at] << 24 | (unsigned char)png[at + 1] << 16 | (unsigned char)png[at + 2] << 8 |
           (unsigned char)png[at + 3];
  };
  // The picture's width stands at offset 16, after 8 bytes of signature, 4 of length and 4 of
  // chunk type; the height follows at 20. Both equal the form's own size, so no window frame is
  // added.
  EXPECT_EQ(be32(16), 320);
  EXPECT_EQ(be32(20), 260);
}

TEST_F(TmplTest, ListOfSeveralRowsTakesTheScriptsRows) {
  ASSERT_TRUE(headless_ui().load_answer_script(tmpl_scenario::kMultiSteps).empty());
  tmpl_scenario::Rows r;
  // The code comes from the procedure in tmpl_scenario, and the messages are compared as one list,
  // order included.
  EXPECT_EQ(tmpl_host().run_modal(nullptr, "Rows", tmpl_scenario::Rows::proc, &r, 0), 8);
  EXPECT_EQ(r.messages, tmpl_scenario::kMultiExpected);
}

TEST_F(TmplTest, TreeStepClicksTheShownItemOfItsRow) {
  ASSERT_TRUE(headless_ui().load_answer_script(tmpl_scenario::kTreeSteps).empty());
  std::vector<std::string> journal;
  // The sink holds a reference to the local journal while the host outlives the test, and TearDown
  // does not take it away. It therefore has to be removed before the test returns; the checks in
  // between are EXPECTs, so a failure does not skip that.
  headless_ui().set_journal_sink([&journal](const std::string& line) { journal.push_back(line); });
  tmpl_scenario::TreeLog r;
  EXPECT_EQ(tmpl_host().run_modal(nullptr, "Tree", tmpl_scenario::TreeLog::proc, &r, 0), tmpl_scenario::kTreeCode);
  headless_ui().set_journal_sink(nullptr);
  EXPECT_EQ(r.messages, tmpl_scenario::kTreeExpected);
  // A refused step does not stop the run. It leaves a journal line with the dialog's name and the
  // control, and the dialog still ends with its normal code. One such line or more satisfies this
  // check.
  EXPECT_NE(std::find(journal.begin(), journal.end(), "Tree: step refused (control 701)"), journal.end());
}

// The same tree as in the row test, but the node is named by its texts. Here the refusals are
// counted, so exactly one of the script's steps must fail.
TEST_F(TmplTest, NodeStepChoosesTheTreeNodeByItsTexts) {
  ASSERT_TRUE(headless_ui().load_answer_script(tmpl_scenario::kTreePathSteps).empty());
  std::vector<std::string> journal;
  headless_ui().set_journal_sink([&journal](const std::string& line) { journal.push_back(line); });
  tmpl_scenario::TreeLog r;
  EXPECT_EQ(tmpl_host().run_modal(nullptr, "Tree", tmpl_scenario::TreeLog::proc, &r, 0), tmpl_scenario::kTreeCode);
  headless_ui().set_journal_sink(nullptr);
  EXPECT_EQ(r.messages, tmpl_scenario::kTreePathExpected);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "Tree: step refused (control 701)"), 1);
}

// Uses a log of its own for label editing, and expects two refused steps among those that work.
TEST_F(TmplTest, TreeEditStepEditsTheLabelOfItsRow) {
  ASSERT_TRUE(headless_ui().load_answer_script(tmpl_scenario::kTreeLabelSteps).empty());
  std::vector<std::string> journal;
  headless_ui().set_journal_sink([&journal](const std::string& line) { journal.push_back(line); });
  tmpl_scenario::TreeLabelLog r;
  EXPECT_EQ(tmpl_host().run_modal(nullptr, "Tree", tmpl_scenario::TreeLabelLog::proc, &r, 0), 4);
  headless_ui().set_journal_sink(nullptr);
  EXPECT_EQ(r.messages, tmpl_scenario::kTreeLabelExpected);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "Tree: step refused (control 701)"), 2);
}

TEST_F(TmplTest, TreeDragStepTellsTheDrag) {
  ASSERT_TRUE(headless_ui().load_answer_script(tmpl_scenario::kTreeDragSteps).empty());
  std::vector<std::string> journal;
  headless_ui().set_journal_sink([&journal](const std::string& line) { journal.push_back(line); });
  tmpl_scenario::TreeDragLog r;
  EXPECT_EQ(tmpl_host().run_modal(nullptr, "Tree", tmpl_scenario::TreeDragLog::proc, &r, 0), 1);
  headless_ui().set_journal_sink(nullptr);
  EXPECT_EQ(r.messages, tmpl_scenario::kTreeDragExpected);
  // The refused drag and the row that is not shown.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "Tree: step refused (control 701)"), 2);
}

TEST_F(TmplTest, TreeItemsKeepTheirPictures) {
  // The script just presses a button, so the messages compared below come from what the procedure
  // does with the tree and not from steps on it.
  ASSERT_TRUE(headless_ui().load_answer_script("dialog\npress 110\n").empty());
  tmpl_scenario::TreePicturesLog r;
  EXPECT_EQ(tmpl_host().run_modal(nullptr, "Tree", tmpl_scenario::TreePicturesLog::proc, &r, 0), 1);
  EXPECT_EQ(r.messages, tmpl_scenario::kTreePicturesExpected);
}

TEST(TreePicturesTest, AStripIsCutIntoPicturesAndItsMaskMadeClear) {
  // Three 2 x 1 cells and a column left over: 0x00BBGGRR pixels, blue the mask.
  static std::string g_strip;
  {
    RasterSurface strip(7, 1);
    // In this byte order 0x0000FF is red, 0x00FF00 green and 0xFF0000 blue. Cut two by two this
    // gives red-red, green-blue and a plain pair; the seventh pixel is the column left over.
    const std::uint32_t pixels[] = {0x0000FF, 0x0000FF, 0x00FF00, 0xFF0000, 0x102030, 0x102030, 0x777777};
    // The right and bottom edges are not part of a rectangle, so x to x + 1 fills one pixel.
    for (int x = 0; x < 7; ++x) strip.fill_rect({x, 0, x + 1, 1}, pixels[x]);
    g_strip = png_bytes(strip).value_or("");
  }
  // The finder knows one name and kind, so "Other" below fails as a picture that cannot be found.
  tmpl_set_picture_finder([](const char* name, int kind, std::string& out) {
    if (std::string(name) != "Strip" || kind != 2) return false;
    out = g_strip;
    return true;
  });
  TreePictures list;
  // 7 pixels at 2 a picture make 3 whole pictures, and the odd column is dropped. The blue mask
  // colour is given with the list and not yet applied to its pixels.
  ASSERT_TRUE(tree_pictures_from_bitmap("Strip", 2, 0xFF0000, list));
  EXPECT_EQ(list.width, 2);
  EXPECT_EQ(list.height, 1);
  ASSERT_EQ(list.pictures.size(), 3u);
  EXPECT_EQ(list.pictures[2], (std::vector<std::uint32_t>{0x102030, 0x102030}));
  // As a toolkit's icon: red and green in ARGB, the masked pixel clear.
  EXPECT_EQ(tree_picture_argb(list, 0), (std::vector<std::uint32_t>{0xFFFF0000u, 0xFFFF0000u}));
  EXPECT_EQ(tree_picture_argb(list, 1), (std::vector<std::uint32_t>{0xFF00FF00u, 0u}));
  EXPECT_TRUE(tree_picture_argb(list, 3).empty());
  EXPECT_TRUE(tree_picture_argb(list, -1).empty());
  // Missing, or narrower than one picture: no list.
  EXPECT_FALSE(tree_pictures_from_bitmap("Other", 2, -1, list));
  EXPECT_TRUE(list.pictures.empty());
  // A width of 8 does not fit once into 7 pixels, and a width of 0 cannot divide the strip at all.
  EXPECT_FALSE(tree_pictures_from_bitmap("Strip", 8, -1, list));
  EXPECT_FALSE(tree_pictures_from_bitmap("Strip", 0, -1, list));
  // These tests have no fixture to tidy up, so the finder is taken away by hand.
  tmpl_set_picture_finder(nullptr);
}

// Walks a ring of ids: forward from 9 comes 5, back from 5 comes 9. An id that is not in the
// order, such as 3, starts at the near end: the first going forward, the last going back. With no
// ids at all the answer is 0.
TEST(TmplReaderTest, TheNextControlInOrderGoesRoundAgain) {
  const std::vector<int> order{5, 7, 9};
  struct Case {
    int current;
    bool back;
    int next;
  } cases[] = {{5, false, 7}, {9, false, 5}, {5, true, 9}, {7, true, 5}, {3, false, 5}, {3, true, 9}};
  for (const Case& c : cases) EXPECT_EQ(tmpl_next_in_order(order, c.current, c.back), c.next) << c.current;
  EXPECT_EQ(tmpl_next_in_order({}, 5, false), 0);
}

TEST(TmplScriptTest, SelectStepsTakeSeveralRowsOrNone) {
  HeadlessUi ui;
  ui.set_echo_to_stderr(false);
  EXPECT_EQ(ui.load_answer_script("dialog\nselect 401 0 2 5\nselect 401 none\nselect 401\nselect 401 none 1\n"
                                  "select 401 -2\nselect 401 3\n"),
            (std::vector<int>{4, 5, 6}));
  const auto steps = ui.take_dialog_steps();
  ASSERT_EQ(steps.size(), 3u);
  // The first row goes into value and the others into more, so a step with a single row looks the
  // same as before. "none" is kept as -1, which is why a script may not write negative rows
  // itself.
  EXPECT_EQ(steps[0].value, 0);
  EXPECT_EQ(steps[0].more, (std::vector<int>{2, 5}));
  EXPECT_EQ(steps[1].value, -1);
  EXPECT_TRUE(steps[1].more.empty());
  EXPECT_EQ(steps[2].value, 3);
  EXPECT_TRUE(steps[2].more.empty());
}

TEST(TmplScriptTest, DialogStepsOfTemplatesAreRead) {
  HeadlessUi ui;
  ui.set_echo_to_stderr(false);
  const std::vector<int> refused =
      ui.load_answer_script("dialog\ndblclick 105 2\nfocus 101\ngrab /tmp/a b.png\ndblclick 105\nfocus\ngrab\n");
  EXPECT_EQ(refused, (std::vector<int>{5, 6, 7}));
  const auto steps = ui.take_dialog_steps();
  ASSERT_EQ(steps.size(), 3u);
  using S = HeadlessUi::DialogStep;
  EXPECT_EQ(steps[0].kind, S::DoubleClick);
  EXPECT_EQ(steps[0].id, 105);
  EXPECT_EQ(steps[0].value, 2);
  EXPECT_EQ(steps[1].kind, S::Focus);
  EXPECT_EQ(steps[1].id, 101);
  EXPECT_EQ(steps[2].kind, S::Grab);
  // The path is the rest of the line, so a blank inside it does not end it.
  EXPECT_EQ(steps[2].text, "/tmp/a b.png");
  // Taking the steps hands them over for one dialog; a second call finds nothing.
  EXPECT_TRUE(ui.take_dialog_steps().empty());
}

// A list of columns (300): items of 30 by 20 pixels, three to a column in a
// list 62 pixels high, drawn from the top down and then to the right; the
// last column shown is cut at the list's edge and what lies beyond is not drawn.
constexpr const char* kColumnsForm = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>Cols</class>
 <widget class="QDialog" name="Cols">
  <property name="geometry"><rect><x>0</x><y>0</y><width>200</width><height>100</height></rect></property>
  <widget class="QListWidget" name="cols">
   <property name="geometry"><rect><x>10</x><y>10</y><width>75</width><height>62</height></rect></property>
   <property name="ctlId" stdset="0"><number>300</number></property>
   <property name="winStyle" stdset="0"><string>0x50910211</string></property>
  </widget>
 </widget>
</ui>
)";

// Fills the list, answers its measure and draw requests and remembers where each item was drawn.
// The map is keyed by item, so an item drawn again just replaces its rectangle, and one that was
// never drawn has no entry.
struct Columns {
  std::map<int, UiRect> drawn;
  static std::intptr_t proc(TmplDialog& d, unsigned m, std::uintptr_t, std::intptr_t l, void* context) {
    auto& self = *static_cast<Columns*>(context);
    switch (m) {
      case WM_INITDIALOG:
        for (int i = 0; i < 10; ++i) d.list_add(300, std::to_string(i).c_str());
        // Ending is left to a posted message, which is handled after the current one, so the list
        // is filled and the dialog set up before it comes.
        d.post(WM_USER, 0, 0);
        return 1;
      case WM_MEASUREITEM: {
        auto* mi = reinterpret_cast<MeasureItem*>(l);
        mi->item_width = 30, mi->item_height = 20;
        return 1;
      }
      case WM_DRAWITEM: {
        const auto* di = reinterpret_cast<const DrawItem*>(l);
        self.drawn[di->item_id] = di->rect;
        return 1;
      }
      case WM_USER:
        // The redraw is asked for before the dialog ends, while there is still something to draw.
        d.invalidate();
        d.end(1);
        return 1;
      default: return 0;
    }
  }
};

TEST_F(TmplTest, AListOfColumnsFillsAColumnBeforeTheNext) {
  forms()["Cols"] = kColumnsForm;
  Columns c;
  ASSERT_EQ(tmpl_host().run_modal(nullptr, "Cols", Columns::proc, &c, 0), 1);
  // Two pixels of the 62 are border, so 60 / 20 = 3 items make a column. Three columns are at
  // least partly in view, which gives items 0 to 8.
  ASSERT_EQ(c.drawn.size(), 9u);
  const auto same = [](const UiRect& a, const UiRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  };
  // The list starts at 10, 10 and its border takes one pixel, so the first item is at 11, 11. Item
  // 4 is in the second column and second row: 11 + 30 = 41 and 11 + 20 = 31.
  EXPECT_TRUE(same(c.drawn[0], UiRect{11, 11, 41, 31}));
  EXPECT_TRUE(same(c.drawn[2], UiRect{11, 51, 41, 71}));
  EXPECT_TRUE(same(c.drawn[4], UiRect{41, 31, 71, 51}));
  // Item 7 would reach from 71 to 101, but the inside of the list ends at 10 + 75 - 1 = 84.
  EXPECT_TRUE(same(c.drawn[7], UiRect{71, 31, 84, 51}));
  // Item 9 would start at 101, beyond that edge. count() is used because operator[] would add the
  // missing entry.
  EXPECT_EQ(c.drawn.count(9), 0u);
}

}  // namespace
