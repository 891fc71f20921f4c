// One template dialog and one user under both template hosts: the Qt host,
// playing the answer script on real widgets, gives the procedure the messages
// the headless host gives it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <map>

#include "platform/qt/qt_tmpl.h"
#include "platform/qt/qt_ui.h"
#include "platform/tests/ui/tmpl_scenario.h"
#include "platform/text/codepage.h"
#include "platform/ui/modal_hooks.h"
#include "testing/temp_folder.h"

namespace {

using namespace plat;

// Gives the hosts the form for a dialog name. Names other than "Rows", "Tree" and "Order" are
// refused, which is what the "Absent" run further down relies on.
bool find_order(const char* name, std::string& xml) {
  if (std::string(name) == "Rows") {
    xml = tmpl_scenario::kMultiForm;
    return true;
  }
  if (std::string(name) == "Tree") {
    xml = tmpl_scenario::kTreeForm;
    return true;
  }
  if (std::string(name) != "Order") return false;
  xml = tmpl_scenario::kForm;
  return true;
}
// Number of modal runs now open, kept by the two hooks below. It must be back at 0 after each run,
// also when the form was not found.
int g_depth = 0;
int enter(int) { return ++g_depth; }
int leave() { return --g_depth; }

// What one run leaves behind: the code run_modal returned and the messages and values its
// procedure recorded.
struct Played {
  int code;
  tmpl_scenario::Recorder record;
};

// Plays the shared "Order" scenario on whichever host tmpl_host() gives at the moment, so the same
// call serves before and after Qt is started.
Played run_scenario(const std::string& extra_steps = {}) {
  headless_ui().clear_scripts();
  // The script goes to headless_ui() for the Qt host too. An empty result means that it loaded
  // without complaint. EXPECT is used because ASSERT cannot stand in a function that returns a
  // value.
  EXPECT_TRUE(headless_ui().load_answer_script(tmpl_scenario::kSteps + extra_steps).empty());
  Played r;
  r.code = tmpl_host().run_modal(nullptr, "Order", tmpl_scenario::Recorder::proc, &r.record, 77);
  return r;
}

// SetUp does not start Qt, so a test can run a dialog on the headless host first and call
// start_qt() when it wants widgets. TearDown undoes the finder, the hooks and the script, which
// are all global.
class TmplQtTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tmpl_set_finder(find_order);
    set_modal_hooks(enter, leave);
    headless_ui().set_echo_to_stderr(false);
  }
  void TearDown() override {
    qtui::ui_stop_qt();
    tmpl_set_finder(nullptr);
    set_modal_hooks(nullptr, nullptr);
    headless_ui().clear_scripts();
  }
  static void start_qt() {
    char name[] = "t";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(qtui::ui_start_qt(1, argv));
    // Confirms that the switch took place; otherwise the tests would run the headless host twice
    // and still pass.
    ASSERT_EQ(&tmpl_host(), &qtui::qt_tmpl_host());
  }
};

// The expected messages come from the shared scenario, not from this test, so both hosts are held
// to one list. The same holds for the tree tests that follow.
TEST_F(TmplQtTest, ListOfSeveralRowsTakesTheScriptsRowsAsHeadless) {
  start_qt();
  headless_ui().clear_scripts();
  ASSERT_TRUE(headless_ui().load_answer_script(tmpl_scenario::kMultiSteps).empty());
  tmpl_scenario::Rows r;
  EXPECT_EQ(tmpl_host().run_modal(nullptr, "Rows", tmpl_scenario::Rows::proc, &r, 0), 8);
  EXPECT_EQ(r.messages, tmpl_scenario::kMultiExpected);
}

TEST_F(TmplQtTest, TreeStepClicksTheShownItemAsHeadless) {
  start_qt();
  headless_ui().clear_scripts();
  ASSERT_TRUE(headless_ui().load_answer_script(tmpl_scenario::kTreeSteps).empty());
  tmpl_scenario::TreeLog r;
  EXPECT_EQ(tmpl_host().run_modal(nullptr, "Tree", tmpl_scenario::TreeLog::proc, &r, 0), tmpl_scenario::kTreeCode);
  EXPECT_EQ(r.messages, tmpl_scenario::kTreeExpected);
}

// Same form, procedure and result code as the test above, but the script names the node by its
// path, with its own list of expected messages.
TEST_F(TmplQtTest, NodeStepChoosesTheTreeNodeAsHeadless) {
  start_qt();
  headless_ui().clear_scripts();
  ASSERT_TRUE(headless_ui().load_answer_script(tmpl_scenario::kTreePathSteps).empty());
  tmpl_scenario::TreeLog r;
  EXPECT_EQ(tmpl_host().run_modal(nullptr, "Tree", tmpl_scenario::TreeLog::proc, &r, 0), tmpl_scenario::kTreeCode);
  EXPECT_EQ(r.messages, tmpl_scenario::kTreePathExpected);
}

// Uses a log of its own, TreeLabelLog, whose procedure ends the dialog with 4.
TEST_F(TmplQtTest, TreeEditStepEditsTheLabelAsHeadless) {
  start_qt();
  headless_ui().clear_scripts();
  ASSERT_TRUE(headless_ui().load_answer_script(tmpl_scenario::kTreeLabelSteps).empty());
  tmpl_scenario::TreeLabelLog r;
  EXPECT_EQ(tmpl_host().run_modal(nullptr, "Tree", tmpl_scenario::TreeLabelLog::proc, &r, 0), 4);
  EXPECT_EQ(r.messages, tmpl_scenario::kTreeLabelExpected);
}

// The drag played with the mouse on the tree: the same notifications as headless.
TEST_F(TmplQtTest, TreeDragStepDragsWithTheMouse) {
  start_qt();
  headless_ui().clear_scripts();
  ASSERT_TRUE(headless_ui().load_answer_script(tmpl_scenario::kTreeDragSteps).empty());
  tmpl_scenario::TreeDragLog r;
  EXPECT_EQ(tmpl_host().run_modal(nullptr, "Tree", tmpl_scenario::TreeDragLog::proc, &r, 0), 1);
  EXPECT_EQ(r.messages, tmpl_scenario::kTreeDragExpected);
}

// Item pictures as the headless host keeps them, shown as the items' icons:
// the selected picture in the icon's selected mode, the mask colour clear.
TEST_F(TmplQtTest, TreeItemsShowTheirPicturesAsIcons) {
  start_qt();
  headless_ui().clear_scripts();
  // The single press of 110 is the signal at which Shown reads the icons.
  ASSERT_TRUE(headless_ui().load_answer_script("dialog\npress 110\n").empty());
  // Wraps the shared procedure: run_modal passes a Shown as the context, and proc hands its inner
  // log on, so the shared procedure still finds the type it expects.
  struct Shown {
    tmpl_scenario::TreePicturesLog log;
    std::vector<QRgb> pixels;
    QSize icon_size;
    static std::intptr_t proc(TmplDialog& d, unsigned m, std::uintptr_t w, std::intptr_t l, void* context) {
      auto& self = *static_cast<Shown*>(context);
      if (m == WM_COMMAND && lo_word(w) == 110) {
        auto* tree = qobject_cast<QTreeWidget*>(qtui::tmpl_control_widget(d, 701));
        // The shape is checked before the items are touched. If it differs, pixels and icon_size
        // stay unset and the comparisons after the run fail instead of a null item being used.
        if (tree && tree->topLevelItemCount() == 1 && tree->topLevelItem(0)->childCount() == 1) {
          self.icon_size = tree->iconSize();
          const QTreeWidgetItem* folder = tree->topLevelItem(0);
          const QTreeWidgetItem* item = folder->child(0);
          // Three readings of two pixels each give the six values compared at the end: the folder,
          // the item, and the item as selected.
          for (const auto& [i, mode] : {std::pair{folder, QIcon::Normal}, std::pair{item, QIcon::Normal},
                                        std::pair{item, QIcon::Selected}}) {
            // The ratio of 1.0 keeps one picture pixel to one image pixel, whatever the scaling of
            // the screen.
            const QImage image = i->icon(0).pixmap(QSize(2, 1), 1.0, mode).toImage();
            // 1 stands for a missing image. It is not among the expected colours, so a missing
            // icon cannot pass for a clear pixel, which is 0.
            for (int x = 0; x < 2; ++x) self.pixels.push_back(image.isNull() ? 1u : image.pixel(x, 0));
          }
        }
      }
      // Passed on last, so the icons are read while the dialog is still up even if this message
      // ends it.
      return tmpl_scenario::TreePicturesLog::proc(d, m, w, l, &self.log);
    }
  } r;
  EXPECT_EQ(tmpl_host().run_modal(nullptr, "Tree", Shown::proc, &r, 0), 1);
  EXPECT_EQ(r.log.messages, tmpl_scenario::kTreePicturesExpected);
  EXPECT_EQ(r.icon_size, QSize(2, 1));
  // Values are alpha, red, green, blue. The folder is red twice, the item is green and then clear
  // where the mask colour was, and the selected item is red twice.
  EXPECT_EQ(r.pixels, (std::vector<QRgb>{0xFFFF0000u, 0xFFFF0000u, 0xFF00FF00u, 0u, 0xFFFF0000u, 0xFFFF0000u}));
}

// F2 on a tree opens the selected label in place; Enter ends it with the
// typed text (kept when the procedure answers nonzero), Esc cancels it.
struct F2Log {
  // What happened, in order: the start of the edit, its end, and the label found when 110 is
  // pressed.
  std::vector<std::string> seen;
  const char* typed = "";
  // cancel ends the edit with Esc instead of Enter. keep is the procedure's answer to
  // TVN_ENDLABELEDIT, which decides whether the typed text stays.
  bool cancel = false, keep = true;
  // The item "a" as tree_add returned it. It is the selected one, so F2 opens its label, and its
  // text is read back at the end.
  int first = 0;
  static std::intptr_t proc(TmplDialog& d, unsigned m, std::uintptr_t w, std::intptr_t l, void* context) {
    auto& self = *static_cast<F2Log*>(context);
    if (m == WM_INITDIALOG) {
      self.first = d.tree_add(701, 0, "a", 1);
      d.tree_add(701, 0, "b", 2);
      d.tree_select(701, self.first);
      return 1;
    }
    if (m == WM_NOTIFY && w == 701) {
      const auto* n = reinterpret_cast<const TreeLabelNotify*>(l);
      if (n->hdr.code == TVN_BEGINLABELEDIT) {
        self.seen.push_back("begin " + d.tree_text(701, n->item));
        // Posted, not handled at once: the editor opens only after this notification has been
        // answered with 0. The posted message arrives later and finds the editor there.
        d.post(WM_USER + 1, 0, 0);
        return 0;
      }
      if (n->hdr.code == TVN_ENDLABELEDIT) {
        // A null text marks a cancelled edit and must be told apart before it is joined to a
        // string.
        self.seen.push_back(n->text ? std::string("end ") + n->text : "end cancelled");
        return self.keep ? 1 : 0;
      }
    }
    if (m == WM_USER + 1) {
      // The user types into the label's editor and ends it.
      QLineEdit* editor = nullptr;
      // The editor is not reachable through the dialog's own calls, so all top-level windows are
      // searched and the first line edit found is taken for it.
      for (QWidget* top : QApplication::topLevelWidgets())
        if (!editor) editor = top->findChild<QLineEdit*>();
      if (!editor) {
        // Noted in the log so that the comparison with the expected list fails and names the
        // cause.
        self.seen.push_back("no editor");
        return 1;
      }
      editor->setText(QString::fromUtf8(self.typed));
      QKeyEvent key(QEvent::KeyPress, self.cancel ? Qt::Key_Escape : Qt::Key_Return, Qt::NoModifier);
      // sendEvent returns after the key has been handled. The key goes straight to the editor, so
      // the test does not depend on which widget has the focus.
      QApplication::sendEvent(editor, &key);
      return 1;
    }
    if (m == WM_COMMAND && lo_word(w) == 110) {
      // Reads the label back from the tree, which shows the outcome: "new" if the edit was kept,
      // "a" if it was refused or cancelled.
      self.seen.push_back("label " + d.tree_text(701, self.first));
      d.end(1);
    }
    return 0;
  }
};

TEST_F(TmplQtTest, F2EditsATreesLabelInPlace) {
  start_qt();
  // One case for each outcome. For {"new", false, false} Enter ends the edit, the procedure sees
  // "end new" and answers 0, and the label is still "a".
  struct Case {
    const char* typed;
    bool cancel, keep;
    std::vector<std::string> seen;
  } cases[] = {
      {"new", false, true, {"begin a", "end new", "label new"}},
      {"new", false, false, {"begin a", "end new", "label a"}},  // refused by the procedure
      {"new", true, true, {"begin a", "end cancelled", "label a"}},
  };
  for (const Case& c : cases) {
    headless_ui().clear_scripts();
    ASSERT_TRUE(headless_ui().load_answer_script("dialog\nkey 701 F2\npress 110\n").empty());
    // A new log for each case, since the dialog is opened afresh and the list must begin empty.
    F2Log r;
    r.typed = c.typed, r.cancel = c.cancel, r.keep = c.keep;
    EXPECT_EQ(tmpl_host().run_modal(nullptr, "Tree", F2Log::proc, &r, 0), 1);
    EXPECT_EQ(r.seen, c.seen) << c.cancel << c.keep;
  }
}

// A tree's right click reaches its hook with a point of the tree's own area,
// where tree_item_at finds an item; a button keeps the tooltip it is given.
struct TreeMenuLog {
  // Holds three entries after a run: the tooltip read back, whether the point (5,3) is on the
  // first row, and the item under the right click.
  std::vector<std::string> seen;
  static std::intptr_t hook(TmplDialog& d, unsigned m, std::uintptr_t, std::intptr_t l, void* context) {
    // 0 lets the other messages of the tree take their usual course; 1 below says that the click
    // was dealt with.
    if (m != WM_RBUTTONUP) return 0;
    // Each half of the parameter is a signed 16-bit coordinate. Without the cast a point just left
    // of the tree, 0xFFFF, would be read as 65535 instead of -1.
    const int item = d.tree_item_at(701, std::int16_t(lo_word(std::uintptr_t(l))), std::int16_t(hi_word(std::uintptr_t(l))));
    // 0 from tree_item_at means that no item is there, so it must not be passed to tree_text.
    static_cast<TreeMenuLog*>(context)->seen.push_back(item ? "item " + d.tree_text(701, item) : "none");
    return 1;
  }
  static std::intptr_t proc(TmplDialog& d, unsigned m, std::uintptr_t w, std::intptr_t, void* context) {
    auto& self = *static_cast<TreeMenuLog*>(context);
    if (m == WM_INITDIALOG) {
      // Twelve rows of 16 pixels are 192 high on the headless host, enough for a click in the
      // middle of the tree to fall on one: 100 / 16 gives row 6.
      for (int i = 0; i < 12; ++i) d.tree_add(701, 0, ("n" + std::to_string(i)).c_str(), i);
      d.set_hook(701, &TreeMenuLog::hook, &self);
      d.set_tooltip(110, "OK");
      self.seen.push_back(d.tooltip(110));
      self.seen.push_back(d.tree_item_at(701, 5, 3) == d.tree_visible_item(701, 0) ? "first" : "not first");
      return 1;
    }
    if (m == WM_COMMAND && lo_word(w) == 110) d.end(1);
    return 0;
  }
};

TEST_F(TmplQtTest, ATreesRightClickFindsItsItemAndButtonsKeepTheirTooltips) {
  // Headless must come first, because once Qt is started it stays the host until TearDown.
  for (bool qt : {false, true}) {
    if (qt) start_qt();
    headless_ui().clear_scripts();
    ASSERT_TRUE(headless_ui().load_answer_script("dialog\nclick 701 right\npress 110\n").empty());
    TreeMenuLog r;
    EXPECT_EQ(tmpl_host().run_modal(nullptr, "Tree", TreeMenuLog::proc, &r, 0), 1);
    ASSERT_EQ(r.seen.size(), 3u) << qt;
    EXPECT_EQ(r.seen[0], "OK");
    // Headless rows are 16 pixels: the middle of 200 is row 6.
    if (!qt) {
      EXPECT_EQ(r.seen[1], "first");
    }
    // rfind with position 0 tests for a prefix. On Qt the height of a row is not fixed by the
    // test, so any item will do there, while headless must give n6.
    EXPECT_EQ(r.seen[2].rfind(qt ? "item n" : "item n6", 0), 0u) << r.seen[2];
  }
}

// A procedure that adds a chosen row for each of the first two changes of the
// list of several rows: rows it adds are left as it made them.
struct GrowingRows {
  // How many rows the procedure has added. The limit of two keeps the list from growing with each
  // further change.
  int added = 0;
  static std::intptr_t proc(TmplDialog& d, unsigned m, std::uintptr_t w, std::intptr_t, void* context) {
    auto& self = *static_cast<GrowingRows*>(context);
    if (m == WM_INITDIALOG) {
      // Both lists of the form get the same four rows, but the script and the checks use 105.
      for (const char* row : {"a", "b", "c", "d"}) d.list_add(105, row), d.list_add(106, row);
      return 0;
    }
    // Code 1 in the high word is the list's report of a changed choice. The new row is added and
    // chosen while the host is still working through the script's selection, which is the
    // situation under test.
    if (m == WM_COMMAND && lo_word(w) == 105 && hi_word(w) == 1 && self.added < 2) {
      ++self.added;
      d.list_add(105, "new");
      d.list_choose(105, d.list_count(105) - 1, true);
    }
    if (m == WM_COMMAND && lo_word(w) == 110) {
      int mask = 0;
      // Bit i is set when row i is chosen, so one number carries the state of the whole list out
      // of the dialog.
      for (int i = 0; i < d.list_count(105); ++i) mask |= d.list_chosen(105, i) ? 1 << i : 0;
      d.end(mask);
    }
    return 0;
  }
};

TEST_F(TmplQtTest, RowsTheProcedureAddsWhileChoosingAreLeftAlone) {
  start_qt();
  headless_ui().clear_scripts();
  ASSERT_TRUE(headless_ui().load_answer_script("dialog\nselect 105 0 1\npress 110\n").empty());
  GrowingRows r;
  // The script chooses rows 0 and 1, and each change adds a chosen row after a to d, at 4 and 5: 1
  // + 2 + 16 + 32 = 51. A host that cleared rows it had not chosen itself would give 3.
  EXPECT_EQ(tmpl_host().run_modal(nullptr, "Rows", GrowingRows::proc, &r, 0), 1 | 2 | 16 | 32);
  EXPECT_EQ(r.added, 2);
}

TEST_F(TmplQtTest, BothHostsGiveTheProcedureTheSameMessages) {
  // This run must come before start_qt(), which changes the host that tmpl_host() returns.
  const Played headless = run_scenario();
  start_qt();
  const Played qt = run_scenario();
  EXPECT_EQ(headless.record.messages, tmpl_scenario::kExpected);
  EXPECT_EQ(qt.record.messages, tmpl_scenario::kExpected);
  for (const Played* r : {&headless, &qt}) {
    EXPECT_EQ(r->code, 701);
    EXPECT_EQ(r->record.name_seen, "ab");
    // Strings reach the procedure in Windows-1251, while the literal here is UTF-8, hence the
    // conversion.
    EXPECT_EQ(r->record.combo_seen, utf8_to_cp1251("Массив"));
    EXPECT_GT(r->record.drawn, 0);  // the owner-drawn drop list's item
  }
  EXPECT_EQ(g_depth, 0);
  // The finder refuses this name, so there is no form to show and TMPL_MISSING comes back. The
  // hooks must balance in this case as well.
  EXPECT_EQ(tmpl_host().run_modal(nullptr, "Absent", tmpl_scenario::Recorder::proc, nullptr, 0), TMPL_MISSING);
  EXPECT_EQ(g_depth, 0);
}

// Two lists are checked: what the hook heard, and what the dialog's procedure heard. An error in
// how messages are shared out between them shows in one or the other.
TEST_F(TmplQtTest, HookSeesTheControlsKeysAndFocusFirstOnRealWidgets) {
  start_qt();
  headless_ui().clear_scripts();
  ASSERT_TRUE(headless_ui().load_answer_script(tmpl_scenario::kHookSteps).empty());
  tmpl_scenario::Hooked h;
  EXPECT_EQ(tmpl_host().run_modal(nullptr, "Order", tmpl_scenario::Hooked::proc, &h, 0), -5);
  EXPECT_EQ(h.hook, tmpl_scenario::kHookExpected);
  EXPECT_EQ(h.dialog, tmpl_scenario::kHookDialogExpected);
}

// Checks the characters the procedure heard as well as the final texts of the two fields, so a
// character that was heard but wrongly entered is noticed.
TEST_F(TmplQtTest, ASubclassedEditHearsTypedCharactersFirstOnRealWidgets) {
  start_qt();
  headless_ui().clear_scripts();
  ASSERT_TRUE(headless_ui().load_answer_script(tmpl_scenario::kTypedSteps).empty());
  tmpl_scenario::Typed t;
  EXPECT_EQ(tmpl_host().run_modal(nullptr, "Order", tmpl_scenario::Typed::proc, &t, 0), 1);
  EXPECT_EQ(t.chars, tmpl_scenario::kTypedChars);
  EXPECT_EQ(t.name, "A1B");
  EXPECT_EQ(t.width, "750");
}

// given is checked apart from name and width, because a text set by the procedure and a text typed
// by the script must both be cut.
TEST_F(TmplQtTest, LimitedEditsCutWhatIsTypedAndGivenOnRealWidgets) {
  start_qt();
  headless_ui().clear_scripts();
  ASSERT_TRUE(headless_ui().load_answer_script(tmpl_scenario::kLimitedSteps).empty());
  tmpl_scenario::Limited t;
  EXPECT_EQ(tmpl_host().run_modal(nullptr, "Order", tmpl_scenario::Limited::proc, &t, 0), 1);
  EXPECT_EQ(t.given, "6000");
  EXPECT_EQ(t.name, "abc");
  EXPECT_EQ(t.width, "1234");
}

TEST_F(TmplQtTest, GrabShowsTheDialogWithItsOwnerDrawnItem) {
  start_qt();
  ordel_test::TempFolder dir("tmpl_qt");
  const std::string path = dir.str() + "order.png";
  // The grab comes before the last press, while the dialog is up.
  std::string steps = tmpl_scenario::kSteps;
  // rfind picks the last "press 110" of the script, and the insertion puts the grab just before
  // it. The script must contain that step: without it rfind gives npos and insert throws.
  steps.insert(steps.rfind("press 110"), "grab " + path + "\n");
  headless_ui().clear_scripts();
  ASSERT_TRUE(headless_ui().load_answer_script(steps).empty());
  tmpl_scenario::Recorder record;
  EXPECT_EQ(tmpl_host().run_modal(nullptr, "Order", tmpl_scenario::Recorder::proc, &record, 77), 701);
  const QImage picture(QString::fromStdString(path));
  // A file that was not written or cannot be read gives a null image, so this must hold before the
  // size and pixel are looked at.
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.width(), 320);
  EXPECT_EQ(picture.height(), 260);
  // The procedure fills an unselected item green: the closed owner-drawn
  // list (107) shows its current item so.
  const QColor item = picture.pixelColor(40, 161);
  EXPECT_EQ(item, QColor(0, 255, 0)) << item.name().toStdString();
}

// A progress bar takes its range and position on both hosts, clamped to the range.
TEST_F(TmplQtTest, ProgressBarsTakeRangeAndPosition) {
  // Replaces the finder set by SetUp for this test; TearDown clears it as usual.
  tmpl_set_finder([](const char* name, std::string& xml) {
    if (std::string(name) != "Bar") return false;
    xml = "<ui version=\"4.0\"><widget class=\"QDialog\" name=\"Bar\">"
          "<property name=\"geometry\"><rect><x>0</x><y>0</y><width>200</width><height>40</height></rect></property>"
          "<widget class=\"QProgressBar\" name=\"bar\">"
          "<property name=\"geometry\"><rect><x>8</x><y>8</y><width>180</width><height>14</height></rect></property>"
          "<property name=\"ctlId\" stdset=\"0\"><number>1004</number></property></widget></widget></ui>";
    return true;
  });
  // Captures nothing, so it converts to the plain function type and serves both hosts unchanged.
  const TmplProc proc = [](TmplDialog& d, unsigned message, std::uintptr_t, std::intptr_t, void*) -> std::intptr_t {
    if (message != WM_INITDIALOG) return 0;
    d.set_range(1004, 0, 15);
    d.set_pos(1004, 7);
    const int seven = d.pos(1004);
    d.set_pos(1004, 40);
    // With a range of 0 to 15, 7 is kept and 40 is cut to 15, so the result is 7 * 100 + 15 = 715.
    // Ending in WM_INITDIALOG means that no answer script is needed.
    d.end(seven * 100 + d.pos(1004));
    return 1;
  };
  EXPECT_EQ(tmpl_host().run_modal(nullptr, "Bar", proc, nullptr, 0), 715);
  start_qt();
  EXPECT_EQ(tmpl_host().run_modal(nullptr, "Bar", proc, nullptr, 0), 715);
}

// A label naming a picture of the resources shows it, by kind: an icon by
// "resIcon", a bitmap by "resBitmap"; a name the resources lack leaves it empty.
TEST_F(TmplQtTest, LabelsShowThePicturesTheyName) {
  tmpl_set_finder([](const char* name, std::string& xml) {
    if (std::string(name) != "Pictures") return false;
    // Builds one 32 by 32 label. `kind` is the name of the property that names the picture, so
    // icon and bitmap labels differ in nothing else but their place.
    const auto label = [](const char* object, int x, const char* kind, const char* picture) {
      return std::string("<widget class=\"QLabel\" name=\"") + object + "\"><property name=\"geometry\"><rect><x>" +
             std::to_string(x) + "</x><y>8</y><width>32</width><height>32</height></rect></property>"
             "<property name=\"" + kind + "\" stdset=\"0\"><string>" + picture + "</string></property></widget>";
    };
    xml = "<ui version=\"4.0\"><widget class=\"QDialog\" name=\"Pictures\">"
          "<property name=\"geometry\"><rect><x>0</x><y>0</y><width>200</width><height>48</height></rect></property>" +
          label("icon", 8, "resIcon", "128") + label("bitmap", 48, "resBitmap", "128") + label("none", 88, "resIcon", "9") +
          "</widget></ui>";
    return true;
  });
  // Draws its pictures on request and returns them as PNG bytes. It knows the name "128" only, so
  // the label asking for "9" stays empty.
  tmpl_set_picture_finder([](const char* name, int kind, std::string& png) {
    if (std::string(name) != "128") return false;
    QImage image(32, 32, QImage::Format_RGB32);
    // The colour depends on the kind alone. Both labels ask for "128", so a host that mixed up the
    // two kinds would show the wrong colour.
    image.fill(kind == 14 ? QColor(255, 0, 0) : QColor(0, 0, 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // Copied with an explicit length, because PNG data contains zero bytes.
    png.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return true;
  });
  start_qt();
  const TmplProc proc = [](TmplDialog& d, unsigned message, std::uintptr_t, std::intptr_t, void*) -> std::intptr_t {
    if (message != WM_INITDIALOG) return 0;
    // The handle is the form's widget on the Qt host, so this procedure must not be run headless.
    auto* form = static_cast<QWidget*>(d.handle());
    // Reads the middle pixel of a label's picture as a digit: 0 for no label or no picture, 1 for
    // red, 2 for blue, 3 for anything else.
    const auto colour = [&](const char* object) {
      const QLabel* label = form->findChild<QLabel*>(QString::fromLatin1(object));
      if (!label || label->pixmap().isNull()) return 0;
      const QColor c = label->pixmap().toImage().pixelColor(16, 16);
      return c == QColor(255, 0, 0) ? 1 : c == QColor(0, 0, 255) ? 2 : 3;
    };
    // One digit for each label: red icon, blue bitmap, nothing, so 1 * 100 + 2 * 10 + 0 = 120.
    d.end(colour("icon") * 100 + colour("bitmap") * 10 + colour("none"));
    return 1;
  };
  EXPECT_EQ(tmpl_host().run_modal(nullptr, "Pictures", proc, nullptr, 0), 120);
  // TearDown does not reset the picture finder, so the test does it here.
  tmpl_set_picture_finder(nullptr);
}

}  // namespace

namespace {

// The picture strip's clicks on the Qt widget reach the procedure as headless.
TEST(TmplQtStrip, ScriptStepsClickThePicturesAsHeadless) {
  using namespace plat;
  // This test has no fixture, so it starts Qt, sets the finder and later undoes both by itself.
  char name[] = "t";
  char* argv[] = {name, nullptr};
  ASSERT_TRUE(qtui::ui_start_qt(1, argv));
  tmpl_set_finder(tmpl_scenario::find_strip);
  headless_ui().set_echo_to_stderr(false);
  headless_ui().clear_scripts();
  ASSERT_TRUE(headless_ui().load_answer_script(tmpl_scenario::kStripSteps).empty());
  tmpl_scenario::StripLog log;
  // The dialog's code and the list of codes are both checked: the first shows how the run ended,
  // the second each click on the way.
  EXPECT_EQ(tmpl_host().run_modal(nullptr, "Strip", tmpl_scenario::StripLog::proc, &log, 0), 102);
  EXPECT_EQ(log.codes, tmpl_scenario::kStripCodes);
  headless_ui().clear_scripts();
  tmpl_set_finder(nullptr);
  qtui::ui_stop_qt();
}

}  // namespace
