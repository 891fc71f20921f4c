// The program's frame offscreen: start-up, the command line, the layout kept
// in the registry file, paint styles and the open dialog.
#include "tesmar/qt/frame.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QStatusBar>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QImage>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QSplitter>
#include <QTest>
#include <Qsci/qsciscintilla.h>
#include <algorithm>
#include <QToolBar>
#include <fstream>
#include <iterator>

#include "platform/settings/registry.h"
#include "platform/text/codepage.h"
#include "platform/ui/embedded_res.h"
#include "tesmar/qt/app.h"
#include "tesmar/qt/editor.h"
#include "tesmar/qt/projdlgs.h"
#include "tesmar/qt/seams.h"
#include "tesmar/qt/sqlpane.h"
#include "tesmar/qt/style.h"
#include "tesmar/core/tests/fixtures.h"
#include "tesmar/qt/tests/fixture.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"

namespace {

using tesmar::qt::MainFrame;
using tesmar::qt::TesmarApp;

class Frame : public tesmar_test::QtFixture {
 protected:
  void SetUp() override { plat::set_registry_file(folder_.str() + "registry.reg"); }
  void TearDown() override { plat::set_registry_file(""); }

  std::string file(const char* name, const std::string& bytes) const {
    const std::string path = folder_.str() + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  ordel_test::TempFolder folder_{"tesmar_frame"};
  ordel_test::HeadlessBoxes boxes_;
};

void expect_default_layout(MainFrame& f) {
  EXPECT_TRUE(f.menuBar()->isVisible());
  for (int id : {128, 132, 141}) {
    ASSERT_NE(f.toolbar(id), nullptr);
    EXPECT_EQ(f.toolBarArea(f.toolbar(id)), Qt::TopToolBarArea) << id;
    EXPECT_TRUE(f.toolbar(id)->isVisible()) << id;
  }
  for (int id : {32778, 32810, 147, 32873, 32878, 32824}) {
    ASSERT_NE(f.pane(id), nullptr);
    EXPECT_EQ(f.dockWidgetArea(f.pane(id)), Qt::LeftDockWidgetArea) << id;
    EXPECT_EQ(f.pane(id)->isHidden(), id == 32878) << id;
  }
  EXPECT_EQ(f.size(), QSize(1024, 768));
}

TEST_F(Frame, FirstStartHasTheDefaultLayoutAndNoDocument) {
  TesmarApp app;
  ASSERT_TRUE(app.init_instance({}));
  ASSERT_NE(app.frame(), nullptr);
  EXPECT_TRUE(app.frame()->isVisible());
  expect_default_layout(*app.frame());
  EXPECT_EQ(app.frame()->document_count(), 0);
  EXPECT_EQ(app.frame()->pane(32778)->windowTitle(), QStringLiteral("Состав"));
  EXPECT_EQ(app.frame()->pane(32824)->windowTitle(), QStringLiteral("Выполнение"));
}

TEST_F(Frame, AMovedPaneComesBackAndARefusedLayoutGivesTheDefault) {
  {
    TesmarApp app;
    ASSERT_TRUE(app.init_instance({}));
    MainFrame& f = *app.frame();
    f.addDockWidget(Qt::RightDockWidgetArea, f.pane(32810));
    f.pane(32878)->show();
    f.close();
  }
  {
    TesmarApp app;
    ASSERT_TRUE(app.init_instance({}));
    EXPECT_EQ(app.frame()->dockWidgetArea(app.frame()->pane(32810)), Qt::RightDockWidgetArea);
    EXPECT_FALSE(app.frame()->pane(32878)->isHidden());
  }
  plat::registry().write(plat::RegRoot::current_user, tesmar::qt::kProfileKey, "BarState", plat::reg_binary("junk"));
  TesmarApp app;
  ASSERT_TRUE(app.init_instance({}));
  for (int id : {128, 132, 141}) EXPECT_TRUE(app.frame()->toolbar(id)->isVisible());
  EXPECT_EQ(app.frame()->dockWidgetArea(app.frame()->pane(32810)), Qt::LeftDockWidgetArea);
  EXPECT_TRUE(app.frame()->pane(32878)->isHidden());
}

TEST_F(Frame, PaintStylesFollowTheSetting) {
  using tesmar::qt::PaintStyle;
  const std::pair<int, PaintStyle> cases[] = {{0, PaintStyle::basic},      {1, PaintStyle::xp},
                                              {2, PaintStyle::office2003}, {3, PaintStyle::studio2005},
                                              {4, PaintStyle::office2007}, {5, PaintStyle::office2010_black},
                                              {9, PaintStyle::office2007}, {-1, PaintStyle::office2007}};
  for (const auto& [setting, style] : cases) EXPECT_EQ(tesmar::qt::paint_style_of(setting), style) << setting;
}

TEST_F(Frame, TheCommandLineOpensByKindAndEmbeddingShowsNoWindow) {
  const std::string vbs = file("a.vbs", "Dim x\r\n");
  const std::string js = file("b.js", "var x;\n");
  const std::string caps = file("C.VBS", "Dim y\r\n");
  {
    TesmarApp app;
    ASSERT_TRUE(app.init_instance({vbs}));
    ASSERT_EQ(app.frame()->document_count(), 1);
    EXPECT_EQ(app.frame()->active_document()->kind(), tesmar::DocKind::vbs);
    EXPECT_EQ(app.frame()->active_editor()->script_language(), 1);
    EXPECT_TRUE(app.frame()->mdi()->activeSubWindow()->isMaximized());
    EXPECT_TRUE(app.frame()->open_file(js));
    EXPECT_EQ(app.frame()->active_editor()->script_language(), 2);
    EXPECT_FALSE(app.frame()->open_file(caps));
    EXPECT_EQ(app.frame()->document_count(), 2);
    EXPECT_EQ(app.frame()->recent_files().size(), 2u);
  }
  {
    TesmarApp app;
    EXPECT_FALSE(app.init_instance({caps}));
  }
  TesmarApp app;
  ASSERT_TRUE(app.init_instance({"-Embedding"}));
  EXPECT_TRUE(app.embedded());
  EXPECT_FALSE(app.frame()->isVisible());
}

TEST_F(Frame, CtrlNDoesNothingAndTheOpenDialogRemembersFolderAndFilter) {
  TesmarApp app;
  ASSERT_TRUE(app.init_instance({}));
  MainFrame& f = *app.frame();
  plat::KeyChord ctrl_n;
  ASSERT_TRUE(plat::key_chord_parse("Ctrl+N", ctrl_n));
  const int command = f.command_of_key(ctrl_n);
  EXPECT_EQ(command, 32825);
  // The new-item dialog: confirmed empty it stays (a balloon), then cancelled.
  EXPECT_TRUE(f.run_command(command));
  EXPECT_EQ(tesmar::qt::last_balloon().control, 1000);
  f.run_command(57600);  // File > New: nothing
  EXPECT_EQ(f.document_count(), 0);

  EXPECT_EQ(tesmar::qt::DocManager::open_filter(),
            "Файл проектов (*.vtp)|*.vtp|Сборка (*.mdb)|*.mdb|Файл VBScript (*.vbs)|*.vbs|"
            "Файл JavaScript (*.js)|*.js|*.*|*.*");
  const std::string vbs = file("a.vbs", "x = 1\r\n");
  boxes_.ui().push_file_choice(vbs, 3);
  EXPECT_TRUE(f.run_command(57601));
  EXPECT_EQ(f.document_count(), 1);
  EXPECT_TRUE(f.run_command(57601));  // cancelled
  const auto& shown = boxes_.ui().file_choices();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].title, "Открыть(Проект, сборку, файл)");
  EXPECT_EQ(shown[0].initial, "");
  EXPECT_EQ(shown[1].initial, folder_.str());
  EXPECT_EQ(shown[1].filter_index, 3);
}

TEST_F(Frame, TheEditorsPopupMenuTakesAMenuStepAndFrameStepsDrive) {
  const std::string vbs = file("p.vbs", "a\r\nb\r\nc");
  TesmarApp app;
  ASSERT_TRUE(app.init_instance({vbs}));
  tesmar::qt::ScriptEditor* ed = app.frame()->active_editor();
  ASSERT_NE(ed, nullptr);
  ed->setSelection(0, 0, 1, 0);
  boxes_.ui().push_frame_step({plat::FrameStep::Menu, 32777, {}, {}});
  QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), ed->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(ed->viewport(), &click);
  EXPECT_EQ(ed->buffer().line(0), "'a");
  EXPECT_EQ(ed->buffer().line(1), "'b");
  EXPECT_EQ(boxes_.ui().frame_steps_left(), 0u);
  EXPECT_EQ(app.frame()->view_count(), 1);
  EXPECT_TRUE(app.frame()->run_command(57653));  // the window split: a second view below
  EXPECT_EQ(app.frame()->view_count(), 2);
  EXPECT_TRUE(app.frame()->command_checked(57653));
  EXPECT_TRUE(app.frame()->run_command(57653));
  EXPECT_EQ(app.frame()->view_count(), 1);

  // Frame steps as the answer script gives them: a key to the editor, typed
  // text, an accelerator, a picture.
  boxes_.ui().load_answer_script("key Ctrl+End\ntype \xd0\xaf\nkey Ctrl+S\ngrab " + folder_.str() + "f.png\n");
  while (app.deliver_frame_step()) {
  }
  EXPECT_EQ(ed->buffer().line(2), "c\xdf");
  EXPECT_FALSE(app.frame()->active_document()->modified());
  std::ifstream saved(vbs, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), "'a\r\n'b\r\nc\xdf");
  EXPECT_TRUE(QImage(QString::fromStdString(folder_.str() + "f.png")).size() == app.frame()->size());
}

// Each kind of document brings its own menu; the view menus of all four list
// after the three bar toggles only the three panes.
TEST_F(Frame, EachDocumentKindHasItsMenu) {
  TesmarApp app;
  ASSERT_TRUE(app.init_instance({}));
  MainFrame& f = *app.frame();
  EXPECT_EQ(f.menu_number(), 128);
  const struct {
    tesmar::DocKind kind;
    int menu;
  } cases[] = {{tesmar::DocKind::project_module, 129},
               {tesmar::DocKind::set_module, 130},
               {tesmar::DocKind::vbs, 131},
               {tesmar::DocKind::js, 164}};
  for (const auto& c : cases) {
    tesmar::ScriptDocument doc(c.kind, f.talk_man());
    // A project module comes with its text; the others start empty.
    if (c.kind == tesmar::DocKind::project_module) {
      ASSERT_TRUE(doc.load_project_module(file("m.vbs", "x\r\n")));
    }
    f.create_frame(doc);
    EXPECT_EQ(f.menu_number(), c.menu);
    const auto menu = tesmar::qt::program_menu(c.menu);
    ASSERT_FALSE(menu.empty()) << c.menu;
    // The menu bar shows that menu's popups.
    ASSERT_EQ(f.menuBar()->actions().size(), static_cast<qsizetype>(menu.size())) << c.menu;
    for (const auto& popup : menu) {
      if (popup.text != "Вид") continue;
      std::vector<int> ids;
      for (const auto& n : popup.children) ids.push_back(n.id);
      EXPECT_EQ(ids, (std::vector<int>{59392, 59393, 32771, 0, 32778, 32810, 32824})) << c.menu;
    }
    f.close(doc);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the editor goes before its document
    EXPECT_EQ(f.menu_number(), 128);
  }
}

// A window splits into at most two rows and two columns of views of the one
// text; the columns of both rows stay in line; views are at least 30 × 30.
TEST_F(Frame, AnEditorWindowSplitsTwoByTwo) {
  const std::string vbs = file("s.vbs", "a\r\nb");
  TesmarApp app;
  ASSERT_TRUE(app.init_instance({vbs}));
  MainFrame& f = *app.frame();
  const struct {
    int rows, columns, views;
  } cases[] = {{2, 2, 4}, {1, 2, 2}, {2, 1, 2}, {3, 5, 4}, {1, 1, 1}, {0, 0, 1}};
  for (const auto& c : cases) {
    ASSERT_TRUE(f.split_active(c.rows, c.columns));
    EXPECT_EQ(f.view_count(), c.views) << c.rows << "x" << c.columns;
    for (int r = 0; r < 2; ++r)
      for (int col = 0; col < 2; ++col) {
        const bool there = r < std::clamp(c.rows, 1, 2) && col < std::clamp(c.columns, 1, 2);
        EXPECT_EQ(f.view_at(r, col) != nullptr, there) << r << "," << col;
      }
  }
  ASSERT_TRUE(f.split_active(2, 2));
  QApplication::processEvents();
  // Typing in the lower right view changes the document's text.
  auto* corner = static_cast<QsciScintilla*>(f.view_at(1, 1));
  ASSERT_NE(corner, nullptr);
  corner->setCursorPosition(1, 1);
  corner->insert(QStringLiteral("z"));
  EXPECT_EQ(f.active_editor()->buffer().line(1), "bz");
  EXPECT_TRUE(f.active_document()->modified());
  for (int r = 0; r < 2; ++r)
    for (int col = 0; col < 2; ++col) EXPECT_EQ(f.view_at(r, col)->minimumSize(), QSize(30, 30));
  // Moving the column split of the upper row moves the lower one too.
  auto* upper = qobject_cast<QSplitter*>(f.view_at(0, 0)->parentWidget());
  auto* lower = qobject_cast<QSplitter*>(f.view_at(1, 0)->parentWidget());
  ASSERT_TRUE(upper && lower && upper != lower);
  const int total = upper->sizes()[0] + upper->sizes()[1];
  upper->setSizes({total / 4, total - total / 4});
  emit upper->splitterMoved(total / 4, 1);
  EXPECT_EQ(lower->sizes(), upper->sizes());
  // Read-only reaches every view.
  EXPECT_TRUE(f.run_command(32780));
  EXPECT_TRUE(corner->isReadOnly());
  EXPECT_TRUE(f.run_command(32780));
  EXPECT_FALSE(corner->isReadOnly());
}

// The frame's keys are those of key table 136, bound as window shortcuts of
// their commands' actions.
TEST_F(Frame, KeysComeFromTheKeyTable) {
  TesmarApp app;
  ASSERT_TRUE(app.init_instance({}));
  const auto keys = tesmar::qt::program_accelerators(136);
  ASSERT_FALSE(keys.empty());
  for (const auto& k : keys) EXPECT_EQ(app.frame()->command_of_key(k.key), k.id) << k.text;
  plat::KeyChord unbound;
  ASSERT_TRUE(plat::key_chord_parse("Ctrl+Shift+Q", unbound));
  EXPECT_EQ(app.frame()->command_of_key(unbound), 0);
  // The action of a command carries its key as a shortcut.
  QAction* breakpoint = nullptr;
  for (QAction* a : app.frame()->actions())
    if (a->data().toInt() == 37500) breakpoint = a;
  ASSERT_NE(breakpoint, nullptr);
  EXPECT_EQ(breakpoint->shortcut(), QKeySequence(Qt::Key_F9));
}

// Each button of the three bars shows its picture of the bar's strip, in
// order with the separators skipped.
TEST_F(Frame, ToolbarButtonsShowTheirStripsPictures) {
  TesmarApp app;
  ASSERT_TRUE(app.init_instance({}));
  for (int id : {128, 132, 141}) {
    std::string_view png;
    ASSERT_TRUE(plat::program_resources().picture(std::to_string(id), png)) << id;
    QImage strip;
    ASSERT_TRUE(strip.loadFromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()), "PNG"));
    // Compared premultiplied, as a pixmap holds them: turning semi-transparent
    // pixels back to straight alpha rounds differently on different CPUs.
    strip = strip.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int at = 0;
    for (QAction* a : app.frame()->toolbar(id)->actions()) {
      if (a->isSeparator()) continue;
      const QImage shown =
          a->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
      EXPECT_EQ(shown, strip.copy(at * 16, 0, 16, 16)) << id << " button " << at;
      ++at;
    }
    EXPECT_EQ(at * 16, strip.width()) << id;
  }
}

TEST_F(Frame, TheSaveQuestionNamesAFileWithACyrillicPath) {
  const std::string path = file("черновик.vbs", "Dim x\r\n");
  TesmarApp app;
  ASSERT_TRUE(app.init_instance({path}));
  app.frame()->active_editor()->insert("' ");
  boxes_.ui().push_answers({plat::IDNO});
  app.frame()->close();
  ASSERT_EQ(boxes_.count(), 1u);
  // The box's texts are Windows-1251; the path must arrive converted.
  EXPECT_NE(boxes_.last_text().find(plat::utf8_to_cp1251(path)), std::string::npos) << boxes_.last_text();
}

TEST_F(Frame, AThrowingHandlerShowsOneBoxAndTheProgramGoesOn) {
  TesmarApp app;
  ASSERT_TRUE(app.init_instance({}));
  auto& seams = tesmar::qt::frame_seams();
  // The panes' seams are filled once a process: the later tests need them back.
  const tesmar::qt::FrameSeams filled = seams;
  seams.run_enabled = [](MainFrame&, int) { return true; };
  seams.run_command = [](MainFrame&, int) { throw std::runtime_error("broken"); };
  EXPECT_TRUE(app.frame()->run_command(32806));
  seams = {};
  ASSERT_EQ(boxes_.count(), 1u);
  EXPECT_EQ(boxes_.shown().back().caption, "Tesmar");
  EXPECT_NE(boxes_.last_text().find("broken"), std::string::npos);
  EXPECT_TRUE(app.frame()->isVisible());
  EXPECT_FALSE(app.frame()->run_command(32806));  // no run commands without their seam
  seams = filled;
}

// Ctrl+S as the user presses it: each edit makes the document modified and the
// key saves it, every time.
TEST_F(Frame, CtrlSSavesTheDocumentAfterEveryEdit) {
  const std::string vbs = file("k.vbs", "x\r\n");
  TesmarApp app;
  ASSERT_TRUE(app.init_instance({vbs}));
  MainFrame& f = *app.frame();
  f.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  tesmar::qt::ScriptEditor* ed = f.active_editor();
  ASSERT_NE(ed, nullptr);
  std::string line = "x";
  for (int i = 0; i < 10; ++i) {
    ed->setCursorPosition(0, 0);
    QTest::keyClicks(ed, QString::number(i));
    line.insert(line.begin(), static_cast<char>('0' + i));
    ASSERT_TRUE(f.active_document()->modified()) << i;
    QTest::keyClick(ed, Qt::Key_S, Qt::ControlModifier);
    std::ifstream saved(vbs, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), line + "\r\n") << i;
    EXPECT_FALSE(f.active_document()->modified()) << i;
  }
}

// A database without modules opens in the SQL pane; a file that is no
// database is refused with a message; the program stays either way.
TEST_F(Frame, ADatabaseThatIsNoModuleSetOpensInTheSqlPane) {
  const std::string plain = folder_.str() + "plain.mdb";
  tesmar_test::sqlite_read(plain, "CREATE TABLE Goods (Name TEXT)");
  const std::string junk = file("junk.mdb", std::string(4096, 'j'));
  {
    TesmarApp app;
    ASSERT_TRUE(app.init_instance({plain}));
    auto* pane = dynamic_cast<tesmar::qt::CBFormDlg*>(app.frame()->pane(tesmar::qt::kPaneSql)->widget());
    ASSERT_NE(pane, nullptr);
    EXPECT_NE(pane->connection(), nullptr);
    auto* tables = static_cast<QListWidget*>(pane->control(1017));
    ASSERT_EQ(tables->count(), 1);
    EXPECT_EQ(tables->item(0)->text(), QStringLiteral("Goods"));
    EXPECT_TRUE(app.frame()->pane(tesmar::qt::kPaneSql)->isVisible());
    EXPECT_FALSE(app.frame()->talk_man().is_open());
    EXPECT_EQ(app.frame()->recent_files(), std::vector<std::string>{plain});
    EXPECT_EQ(boxes_.count(), 0u);
  }
  TesmarApp app;
  ASSERT_TRUE(app.init_instance({junk}));
  EXPECT_TRUE(app.frame()->isVisible());
  ASSERT_EQ(boxes_.count(), 1u);
  EXPECT_EQ(boxes_.last_text().rfind("Ошибка файла " + junk + "\n", 0), 0u) << boxes_.last_text();
  EXPECT_FALSE(app.frame()->talk_man().is_open());
}

// At the first start's size the SQL pane's buttons show their whole texts,
// and the status bar's first pane is as wide as its resource text says
// without showing it.
TEST_F(Frame, TheDefaultLayoutFitsTheSqlPaneAndTheStatusPanes) {
  TesmarApp app;
  ASSERT_TRUE(app.init_instance({}));
  MainFrame& f = *app.frame();
  f.pane(tesmar::qt::kPaneSql)->raise();
  QApplication::processEvents();
  auto* pane = dynamic_cast<tesmar::qt::CBFormDlg*>(f.pane(tesmar::qt::kPaneSql)->widget());
  ASSERT_NE(pane, nullptr);
  for (int id : {1015, 1021, 1067, 1019, 1018, 1043}) {
    QWidget* button = pane->control(id);
    ASSERT_NE(button, nullptr) << id;
    EXPECT_TRUE(button->isVisible()) << id;
    EXPECT_GE(button->width(), button->sizeHint().width()) << id;
  }
  auto* first = f.statusBar()->findChild<QLabel*>(QStringLiteral("Status37903"));
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->text().isEmpty());
  EXPECT_GE(first->width(), first->fontMetrics().horizontalAdvance(QStringLiteral("\"================\"")));
}

TEST_F(Frame, AProjectModuleWithoutTextGetsNoWindow) {
  TesmarApp app;
  ASSERT_TRUE(app.init_instance({}));
  tesmar::ScriptDocument doc(tesmar::DocKind::project_module, app.frame()->talk_man());
  app.frame()->create_frame(doc);
  EXPECT_EQ(app.frame()->document_count(), 0);
}

}  // namespace
