// The dialog bases on real widgets, driven by key events offscreen.
#include "ui/qt/dlg_bases.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <functional>
#include <string>
#include <vector>

#include "core/msg/txt.h"
#include "core/settings/opt.h"
#include "core/text/resfield.h"
#include "frame/help.h"
#include "frame/seams.h"
#include "platform/files/paths.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_ui.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"

namespace {

using namespace uiqt;
using plat::qtui::qstr;

void pump() { QCoreApplication::processEvents(); }

template <class W>
W* add(QWidget* parent, int id, int x, int y = 10, int w = 80, int h = 24) {
  auto* widget = new W(parent);
  if (id) widget->setProperty("ctlId", id);
  widget->setGeometry(x, y, w, h);
  return widget;
}

// A dialog that records what reaches it.
struct Recorder : CDialogJ7 {
  explicit Recorder(QWidget* parent = nullptr) : CDialogJ7(0, parent) { resize(400, 200); }
  std::vector<int> commands;
  std::vector<QSize> moves;
  void OnCommand(int id) override {
    commands.push_back(id);
    CDialogJ7::OnCommand(id);
  }
  void OnOwnerMoved(QSize delta) override { moves.push_back(delta); }
};

struct Page : CPropertyPageJ7 {
  Page() : CPropertyPageJ7(0) {}
  std::vector<QSize> moves;
  void OnOwnerMoved(QSize delta) override { moves.push_back(delta); }
};

class BasesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char name[] = "t";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
    ASSERT_TRUE(txt_lang_load((plat::program_folder() + "OrdelRu.so").c_str()));
  }
  static void TearDownTestSuite() {
    txt_lang_free();
    plat::qtui::ui_stop_qt();
  }
  void SetUp() override {
    saved_ = {reg_settings.reg_work_button_hint, reg_settings.reg_work_tall_hint, reg_settings.reg_work_no_help_button};
  }
  void TearDown() override {
    reg_settings.reg_work_button_hint = saved_[0], reg_settings.reg_work_tall_hint = saved_[1],
    reg_settings.reg_work_no_help_button = saved_[2];
  }
  static QString field(int n) { return qstr(txt_res_field(TXT_BUTTON_HINTS, n, '~')); }

 private:
  std::vector<int> saved_;
};

// Enter by the kind of control: the focus moves on and the dialog stays, or
// the control keeps the key.
TEST_F(BasesTest, EnterMovesOnUnlessTheControlKeepsIt) {
  struct Case {
    const char* name;
    std::function<QWidget*(QWidget*)> make;
    bool moves;
  };
  const Case cases[] = {
      {"single-line edit", [](QWidget* d) { return add<QLineEdit>(d, 101, 100); }, true},
      {"combo box", [](QWidget* d) { auto* c = add<QComboBox>(d, 101, 100); c->addItems({"a", "b"}); return c; }, true},
      {"check box", [](QWidget* d) { return add<QCheckBox>(d, 101, 100); }, true},
      {"radio button", [](QWidget* d) { return add<QRadioButton>(d, 101, 100); }, true},
      {"multi-line edit", [](QWidget* d) { return add<QPlainTextEdit>(d, 101, 100); }, true},
      {"multi-line edit wanting Enter",
       [](QWidget* d) {
         auto* e = add<QPlainTextEdit>(d, 101, 100);
         e->setProperty("winStyle", "0x1004");
         return e;
       },
       false},
      {"rich edit",
       [](QWidget* d) {
         auto* e = add<QTextEdit>(d, 101, 100);
         e->setProperty("winClass", "RichEdit20A");
         return e;
       },
       false},
      {"push button", [](QWidget* d) { return add<QPushButton>(d, 101, 100); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder d;
    auto* first = add<QLineEdit>(&d, 100, 10);
    QWidget* tested = c.make(&d);
    auto* last = add<QLineEdit>(&d, 102, 200);
    int clicks = 0;
    if (auto* b = qobject_cast<QPushButton*>(tested)) QObject::connect(b, &QPushButton::clicked, [&] { ++clicks; });
    d.show();
    d.OnInitDialog();
    tested->setFocus();
    pump();
    QTest::keyClick(tested, Qt::Key_Return);
    pump();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.focusWidget(), c.moves ? last : tested);
    if (auto* e = qobject_cast<QPlainTextEdit*>(tested); e && !c.moves) {
      EXPECT_EQ(e->toPlainText(), "\n");
    }
    if (auto* e = qobject_cast<QTextEdit*>(tested)) {
      EXPECT_EQ(e->toPlainText(), "\n");
    }
    EXPECT_EQ(clicks, qobject_cast<QPushButton*>(tested) ? 1 : 0);
    (void)first;
  }
}

// From the last control Enter goes round to the first of the same dialog,
// never to another window, and Shift+Enter goes back.
TEST_F(BasesTest, EnterStaysInsideTheDialog) {
  Recorder other;
  auto* elsewhere = add<QLineEdit>(&other, 100, 10);
  other.show();
  elsewhere->setFocus();
  Recorder d;
  auto* a = add<QLineEdit>(&d, 100, 10);
  auto* b = add<QLineEdit>(&d, 101, 100);
  d.show();
  d.OnInitDialog();
  b->setFocus();
  pump();
  QTest::keyClick(b, Qt::Key_Return);
  EXPECT_EQ(d.focusWidget(), a);
  EXPECT_EQ(other.focusWidget(), elsewhere);
  QTest::keyClick(a, Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(d.focusWidget(), b);
}

// Ctrl+Enter: a top-level dialog presses its default button; a child posts
// the key to its parent and moves on as for a plain Enter. Esc in a child
// reaches the parent as a posted key.
TEST_F(BasesTest, CtrlEnterAndEscOfTopLevelAndChildDialogs) {
  {
    Recorder d;
    auto* edit = add<QLineEdit>(&d, 100, 10);
    add<QPushButton>(&d, ID_OK, 100)->setDefault(true);
    d.show();
    d.OnInitDialog();
    QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(d.commands, std::vector<int>{ID_OK});
    EXPECT_FALSE(d.isVisible());
  }
  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Esc" : "Ctrl+Enter");
    Recorder parent;
    add<QPushButton>(&parent, ID_OK, 10, 150)->setDefault(true);
    auto* child = new Recorder(&parent);
    child->setWindowFlags(Qt::Widget);
    child->setGeometry(0, 0, 300, 100);
    auto* a = add<QLineEdit>(child, 100, 10);
    auto* b = add<QLineEdit>(child, 101, 100);
    parent.show();
    parent.OnInitDialog();
    child->OnInitDialog();
    ASSERT_TRUE(child->m_bChild);
    ASSERT_FALSE(parent.m_bChild);
    a->setFocus();
    QTest::keyClick(a, escape ? Qt::Key_Escape : Qt::Key_Return, escape ? Qt::NoModifier : Qt::ControlModifier);
    EXPECT_TRUE(parent.isVisible());  // the parent's part comes posted
    if (!escape) {
      EXPECT_EQ(child->focusWidget(), b);
    }
    pump();
    EXPECT_TRUE(child->commands.empty());
    EXPECT_FALSE(parent.isVisible());
    EXPECT_EQ(parent.result(), escape ? QDialog::Rejected : QDialog::Accepted);
    EXPECT_EQ(parent.commands, escape ? std::vector<int>{} : std::vector<int>{ID_OK});
  }
}

// In a sheet Enter on any control of the page, a push button included,
// moves to the page's next control; Shift+Enter moves back.
TEST_F(BasesTest, SheetEnterWalksThePage) {
  CPropertySheetJ7 sheet(0);
  auto* page = new Page;
  auto* a = add<QLineEdit>(page, 100, 10);
  auto* button = add<QPushButton>(page, 101, 100);
  auto* c = add<QLineEdit>(page, 102, 200);
  int clicks = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
  sheet.AddPage(new Page);
  sheet.tabs()->insertTab(0, page, "p");
  sheet.tabs()->setCurrentIndex(0);
  sheet.show();
  sheet.OnInitDialog();
  button->setFocus();
  pump();
  QTest::keyClick(button, Qt::Key_Return);
  EXPECT_EQ(sheet.focusWidget(), c);
  QTest::keyClick(c, Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(sheet.focusWidget(), button);
  QTest::keyClick(button, Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(sheet.focusWidget(), a);
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(sheet.isVisible());
}

// What a hint shows: tall hints have the title and keep their lines, flat
// ones are one line; dialogs and pages follow the setting, sheets do not.
TEST_F(BasesTest, HintsFollowTheSettingAndTheStyle) {
  enum Kind { Dialog, Sheet, PageKind };
  struct Case {
    const char* name;
    Kind kind;
    int setting;
    int tall;  // -1: the window's default
    int id;
    QString shown;  // the visible text, the title first when there is one
  };
  const QString f0 = field(0), f1 = field(1), f2 = field(2), f3 = field(3), title = field(4);
  const Case cases[] = {
      {"dialog, hints off", Dialog, 0, -1, ID_OK, ""},
      {"page, hints off", PageKind, 0, -1, ID_OK, ""},
      {"sheet, hints off", Sheet, 0, -1, ID_OK, title + "\n" + f0 + "\n" + f3},
      {"dialog tall OK", Dialog, 1, 1, ID_OK, title + "\n" + f0 + "\n" + f3},
      {"dialog flat Cancel", Dialog, 1, 0, ID_CANCEL, f1 + " " + f3},
      {"dialog flat Apply", Dialog, 1, 0, ID_APPLY, f2 + " " + f3},
      {"dialog flat Help", Dialog, 1, 0, ID_HELP, f3},
      {"dialog other id", Dialog, 1, 0, 77, "?"},
      {"dialog missing id", Dialog, 1, 0, 55, ""},
      {"sheet Help is 9", Sheet, 0, 0, ID_SHEET_HELP, f3},
      {"sheet 80 is another id", Sheet, 0, 0, ID_HELP, "?"},
      {"page flat OK", PageKind, 1, 0, ID_OK, f0 + " " + f3},
  };
  auto shown = [](const QString& tip) {
    if (!Qt::mightBeRichText(tip)) return tip;
    QTextDocument doc;
    doc.setHtml(tip);
    return doc.toPlainText().remove(QChar(0xFFFC)).trimmed();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reg_settings.reg_work_button_hint = c.setting;
    std::unique_ptr<QWidget> window;
    J7Window* base = nullptr;
    QWidget* host = nullptr;
    if (c.kind == Sheet) {
      auto* s = new CPropertySheetJ7(0);
      auto* p = new Page;
      s->AddPage(p);
      base = s, host = p, window.reset(s);
    } else if (c.kind == Dialog) {
      auto* d = new Recorder;
      base = d, host = d, window.reset(d);
    } else {
      auto* p = new Page;
      base = p, host = p, window.reset(p);
    }
    const int ids[] = {ID_OK, ID_CANCEL, ID_APPLY, ID_HELP, 77};
    for (int id : ids)
      if (!find_control(window.get(), id)) add<QPushButton>(host, id, 10);
    if (c.tall >= 0) base->SetHintStyle(c.tall != 0, nullptr);
    base->SetControlTextByType(c.id, nullptr);
    QWidget* control = find_control(window.get(), c.id);
    EXPECT_EQ(control ? shown(control->toolTip()) : QString(), c.shown);
    EXPECT_EQ(base->m_bHintCreated, control && !c.shown.isEmpty());
  }
  // The hint window keeps the style it was made with: no title later, but
  // the lines follow the current style.
  reg_settings.reg_work_button_hint = 1;
  Recorder d;
  auto* ok = add<QPushButton>(&d, ID_OK, 10);
  auto* cancel = add<QPushButton>(&d, ID_CANCEL, 100);
  d.SetHintStyle(false, nullptr);
  d.SetControlTextByType(ID_OK, "a\nb");
  d.SetHintStyle(true, "T");
  d.SetControlTextByType(ID_CANCEL, "c\nd");
  EXPECT_EQ(ok->toolTip(), "a b");
  EXPECT_EQ(cancel->toolTip(), "c\nd");
  // ForEachControl gives the standard hints of the listed ids.
  Recorder e;
  auto* help = add<QPushButton>(&e, ID_HELP, 10);
  EXPECT_EQ(CDialogJ7::ForEachControl(&e, 0, ID_OK, ID_HELP, 0), 0);
  EXPECT_EQ(help->toolTip(), f3);
}

// Hiding Help and closing the gap: Cancel takes Help's place, or the two
// are centred in the freed space; nothing happens without two controls.
TEST_F(BasesTest, RememberControlsHidesAndShifts) {
  struct Case {
    const char* name;
    int flags;
    bool with_help;
    bool only_first;
    int ok_x, cancel_x;
    bool help_hidden;
  };
  const Case cases[] = {
      {"flags 2: Cancel where Help was", 2, true, false, 100, 190, true},
      {"flags 1: centred", 1, true, false, 55, 145, true},
      {"no Help", 2, false, false, 10, 100, false},
      {"Help alone", 2, true, true, 10, 100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder d;
    auto* ok = add<QPushButton>(&d, ID_OK, 10);
    auto* cancel = add<QPushButton>(&d, ID_CANCEL, 100);
    QPushButton* help = c.with_help ? add<QPushButton>(&d, ID_HELP, 190) : nullptr;
    d.show();
    if (c.only_first) CDialogJ7::RememberControls(&d, ID_HELP, c.flags, 55, 0);
    else CDialogJ7::RememberControls(&d, ID_HELP, c.flags, ID_OK, ID_CANCEL, 0);
    EXPECT_EQ(ok->x(), c.ok_x);
    EXPECT_EQ(cancel->x(), c.cancel_x);
    if (help) {
      EXPECT_EQ(help->isHidden(), c.help_hidden);
    }
  }
}

std::vector<std::pair<std::string, std::intptr_t>> g_help_calls;
int html_call(void*, const char* path, int, std::intptr_t data) {
  g_help_calls.emplace_back(path, data);
  return 1;
}

// Help by topic goes to the frame's help seam; by button it posts command 80
// to the window, and a window without Help does nothing; the request is
// handled in every case.
TEST_F(BasesTest, HelpByTopicOrByTheHelpButton) {
  frame_seams.help.html_call = html_call;
  help_set_paths("/p/", "Ordel");
  struct Case {
    const char* name;
    int type;
    bool with_help;
    bool by_f1;
    std::vector<std::intptr_t> topics;
    std::vector<int> commands;
  };
  const Case cases[] = {
      {"topic of the main file", 0, true, false, {4321}, {}},
      {"topic of the second file", 1, true, false, {4321}, {}},
      {"button", 2, true, false, {}, {ID_HELP}},
      {"button by F1", 2, true, true, {}, {ID_HELP}},
      {"no button", 2, false, false, {}, {}},
      {"no button by F1", 2, false, true, {}, {}},
  };
  std::vector<std::string> files;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_help_calls.clear();
    Recorder d;
    auto* edit = add<QLineEdit>(&d, 100, 10);
    if (c.with_help) add<QPushButton>(&d, ID_HELP, 100);
    d.SetHelp(c.type, 4321);
    d.show();
    d.OnInitDialog();
    if (c.by_f1) QTest::keyClick(edit, Qt::Key_F1);
    else EXPECT_TRUE(d.OnHelpInfo());
    EXPECT_TRUE(d.commands.empty());  // posted, not sent
    pump();
    std::vector<std::intptr_t> topics;
    for (const auto& [path, data] : g_help_calls) topics.push_back(data), files.push_back(path);
    EXPECT_EQ(topics, c.topics);
    EXPECT_EQ(d.commands, c.commands);
  }
  ASSERT_EQ(files.size(), 2u);
  EXPECT_NE(files[0], files[1]);
  frame_seams.help.html_call = nullptr;
}

// A move of the dialog reaches its OnOwnerMoved; a move of the sheet reaches
// its active page's (the page it opened first).
TEST_F(BasesTest, MovesReachOnOwnerMoved) {
  Recorder d;
  d.show();
  pump();
  d.OnInitDialog();
  d.move(d.pos() + QPoint(10, 5));
  pump();
  EXPECT_EQ(d.moves, std::vector<QSize>{QSize(10, 5)});
  EXPECT_EQ(d.m_sizeMoved, QSize(10, 5));

  CPropertySheetJ7 sheet(0, nullptr, 1);
  auto* page = new Page;
  auto* other = new Page;
  sheet.AddPage(other);
  sheet.AddPage(page);
  sheet.show();
  pump();
  sheet.OnInitDialog();
  sheet.move(sheet.pos() + QPoint(-7, 3));
  pump();
  EXPECT_EQ(page->moves, std::vector<QSize>{QSize(-7, 3)});
  EXPECT_TRUE(other->moves.empty());
}

// The runner: on the Qt backend the dialog runs (the script's default Enter
// presses OK); on the headless one it gets -1 and the journal says why.
TEST_F(BasesTest, DoModalNeedsTheQtBackend) {
  {
    Recorder d;
    add<QPushButton>(&d, ID_OK, 10)->setDefault(true);
    EXPECT_EQ(d.DoModal(), 1);
    EXPECT_EQ(d.commands, std::vector<int>{ID_OK});
  }
  plat::UiBackend* qt = &plat::ui();
  plat::ui_set_backend(nullptr);
  std::vector<std::string> lines;
  plat::headless_ui().set_echo_to_stderr(false);
  plat::headless_ui().set_journal_sink([&](const std::string& line) { lines.push_back(line); });
  Recorder d;
  d.setWindowTitle("Box");
  CPropertySheetJ7 sheet(0);
  EXPECT_EQ(d.DoModal(), -1);
  EXPECT_EQ(sheet.DoModal(), -1);
  plat::headless_ui().set_journal_sink(nullptr);
  plat::ui_set_backend(qt);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("Box"), std::string::npos);
  EXPECT_NE(lines[0].find("-1"), std::string::npos);
}

bool find_form(const char* name, std::string& xml) {
  if (std::string(name) != "#501") return false;
  xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>Form</class>
 <widget class="QDialog" name="Form">
  <property name="geometry"><rect><x>0</x><y>0</y><width>300</width><height>100</height></rect></property>
  <property name="windowTitle"><string>Order</string></property>
  <widget class="QLineEdit" name="name">
   <property name="geometry"><rect><x>10</x><y>10</y><width>200</width><height>24</height></rect></property>
   <property name="ctlId" stdset="0"><number>100</number></property>
  </widget>
  <widget class="QPushButton" name="ok">
   <property name="geometry"><rect><x>10</x><y>50</y><width>80</width><height>24</height></rect></property>
   <property name="text"><string>OK</string></property>
   <property name="ctlId" stdset="0"><number>1</number></property>
  </widget>
 </widget>
</ui>)";
  return true;
}

// Dialogs and pages of a numbered template get its widgets, found by id and
// wired to the window's commands; a missing template leaves the window
// empty and the journal says so.
TEST_F(BasesTest, WindowsFromNumberedTemplates) {
  plat::tmpl_set_finder(find_form);
  std::vector<std::string> lines;
  plat::headless_ui().set_echo_to_stderr(false);
  plat::headless_ui().set_journal_sink([&](const std::string& line) { lines.push_back(line); });
  struct FromTemplate : CDialogJ7 {
    FromTemplate() : CDialogJ7(501) {}
    std::vector<int> commands;
    void OnCommand(int id) override {
      commands.push_back(id);
      CDialogJ7::OnCommand(id);
    }
  } d;
  EXPECT_EQ(d.windowTitle(), "Order");
  auto* edit = qobject_cast<QLineEdit*>(find_control(&d, 100));
  ASSERT_NE(edit, nullptr);
  d.show();
  d.OnInitDialog();
  EXPECT_TRUE(d.isWindow());
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(d.focusWidget(), find_control(&d, ID_OK));
  QTest::mouseClick(find_control(&d, ID_OK), Qt::LeftButton);
  EXPECT_EQ(d.commands, std::vector<int>{ID_OK});
  EXPECT_EQ(d.result(), QDialog::Accepted);

  CPropertyPageJ7 page(501);
  EXPECT_NE(find_control(&page, 100), nullptr);
  CDialogJ7 missing(502);
  EXPECT_EQ(find_control(&missing, 100), nullptr);
  plat::headless_ui().set_journal_sink(nullptr);
  plat::tmpl_set_finder(nullptr);
  EXPECT_EQ(lines, std::vector<std::string>{"template missing: #502"});
}

}  // namespace
