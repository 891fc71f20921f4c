// The run pane's pages and the variable dialog over a run played by the
// test: which values are asked, and what the pages show when (or whether)
// the answers come. Texts are Windows-1251.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <deque>

#include "platform/qt/gridkit/gridview.h"
#include "platform/qt/qt_text.h"
#include "tesmar/core/project.h"
#include "tesmar/qt/controls.h"
#include "tesmar/qt/runpages.h"
#include "tesmar/qt/tests/fixture.h"

namespace {

using namespace tesmar::qt;

// A run held at a stop the test chooses; it keeps the questions and answers
// them when told.
class PlayedRun final : public RunLink {
 public:
  bool is_running = false;
  int stop = 0;
  struct Question {
    std::string expression, value;
    bool assign;
    int stop;
    Answer answer;
  };
  std::deque<Question> asked;

  bool running() const override { return is_running; }
  int stop_number() const override { return stop; }
  bool evaluate(const std::string& expression, Answer answer) override {
    if (!is_running || stop == 0) return false;
    asked.push_back({expression, {}, false, stop, std::move(answer)});
    return true;
  }
  bool assign(const std::string& expression, const std::string& value, Answer answer) override {
    if (!is_running || stop == 0) return false;
    asked.push_back({expression, value, true, stop, std::move(answer)});
    return true;
  }
  // Answers the questions in order with the values of a table (by expression).
  void answer_all(const std::map<std::string, std::string>& values) {
    while (!asked.empty()) {
      Question q = std::move(asked.front());
      asked.pop_front();
      q.answer(values.at(q.expression), false);
    }
  }
};

class RunPages : public tesmar_test::QtFixture {
 protected:
  tesmar::RecordingHost host_;
  tesmar::TalkMan manager_{host_};
  PlayedRun run_;

  static std::string cell(CPropVarDlg& page, int row, int col) { return page.grid().GetItemText(row, col); }
  static std::uint32_t colour(CPropVarDlg& page, int row) {
    return page.grid().GetCell(row, 1)->GetTextClr();
  }
};

// The lamp's picture: the cell of its colour and state in bitmap 253.
TEST_F(RunPages, TheLampShowsItsCell) {
  CLed lamp;
  const auto centre = [&] { return lamp.grab().toImage().pixelColor(8, 8); };
  const struct {
    CLed::Colour colour;
    CLed::State state;
    int dominant;  // 0 red, 1 green, 2 blue; -1 grey
  } cases[] = {{CLed::red, CLed::lit, 0},  {CLed::green, CLed::lit, 1}, {CLed::blue, CLed::lit, 2},
               {CLed::blue, CLed::unlit, 2}, {CLed::green, CLed::grey, -1}};
  for (const auto& c : cases) {
    lamp.SetLed(c.colour, c.state);
    const QColor p = centre();
    const int rgb[3] = {p.red(), p.green(), p.blue()};
    if (c.dominant < 0) {
      EXPECT_EQ(rgb[0], rgb[1]);
      EXPECT_EQ(rgb[1], rgb[2]);
    } else {
      for (int i = 0; i < 3; ++i) {
        if (i != c.dominant) {
          EXPECT_GT(rgb[c.dominant], rgb[i]) << c.colour << " " << c.state;
        }
      }
    }
  }
  lamp.SetLed(CLed::red, CLed::lit);
  const int lit = centre().red();
  lamp.SetLed(CLed::red, CLed::unlit);
  EXPECT_LT(centre().red(), lit);
}

TEST_F(RunPages, TheRunPageShowsMessagesResultsAndTheLamp) {
  CPropRunDlg page;
  EXPECT_EQ(page.lamp().colour(), CLed::blue);
  EXPECT_EQ(page.lamp().state(), CLed::unlit);

  page.ShowRunResult("42");
  EXPECT_EQ(page.result_text(), "42");
  EXPECT_EQ(page.lamp().colour(), CLed::green);
  EXPECT_EQ(page.lamp().state(), CLed::lit);

  // A message stands on one line, and the run's end does not overwrite it.
  page.ResetRunPage();
  page.ShowRunMessage("Деление на ноль\r\nSrc: x\nLine:3\rEnd");
  EXPECT_EQ(page.result_text(), "Деление на ноль  Src: x Line:3 End");
  EXPECT_EQ(page.lamp().colour(), CLed::red);
  EXPECT_EQ(page.lamp().state(), CLed::lit);
  page.ShowRunResult("7");
  EXPECT_EQ(page.result_text(), "Деление на ноль  Src: x Line:3 End");
  EXPECT_EQ(page.lamp().colour(), CLed::red);

  page.SetRunFunction("Main", "1,,2");
  EXPECT_FALSE(page.message_shown());
  EXPECT_EQ(page.result_text(), "");
  EXPECT_EQ(page.lamp().colour(), CLed::blue);
  std::string function, parameters;
  page.ReadRunFunction(function, parameters);
  EXPECT_EQ(function, "Main");
  EXPECT_EQ(parameters, "1,,2");
  EXPECT_EQ(page.balloons(), 0);

  // An empty name warns and is read all the same.
  page.SetRunFunction("", "a");
  page.ReadRunFunction(function, parameters);
  EXPECT_EQ(page.balloons(), 1);
  EXPECT_EQ(function, "");
  EXPECT_EQ(parameters, "a");
  EXPECT_EQ(page.function_field().options(), DragEdit::kDragOut | DragEdit::kDropIn);
}

TEST_F(RunPages, WatchValuesTurnRedWhenChangedAndReadArrowsWithoutARun) {
  manager_.AddWatch("x");
  CPropVarDlg page(manager_, run_);
  page.show();
  page.resize(300, 200);
  QApplication::processEvents();
  EXPECT_EQ(page.grid().GetColumnWidth(0), 100);
  EXPECT_EQ(page.grid().GetColumnWidth(1), 200);
  EXPECT_EQ(cell(page, 0, 0), "Выражение");
  EXPECT_EQ(cell(page, 0, 1), "Значение");
  ASSERT_EQ(page.grid().GetRowCount(), 2);
  EXPECT_EQ(cell(page, 1, 1), ">>>");

  // The page tells the manager it is there: a new watch comes as a row.
  host_.calls.clear();
  manager_.AddWatch("y");
  EXPECT_EQ(host_.calls.size(), 2u);  // row added, refresh
  page.AddWatchRow("y");

  run_.is_running = true;
  run_.stop = 1;
  page.RefreshWatches();
  ASSERT_EQ(run_.asked.size(), 2u);
  run_.answer_all({{"x", "1"}, {"y", "a"}});
  EXPECT_EQ(cell(page, 1, 1), "1");
  EXPECT_EQ(colour(page, 1), 255u);

  // The next stop: x changed, y did not.
  run_.stop = 2;
  page.RefreshWatches();
  run_.answer_all({{"x", "2"}, {"y", "a"}});
  page.RefreshWatches();
  run_.answer_all({{"x", "3"}, {"y", "a"}});
  EXPECT_EQ(cell(page, 1, 1), "3");
  EXPECT_EQ(colour(page, 1), 255u);
  EXPECT_EQ(cell(page, 2, 1), "a");
  EXPECT_EQ(colour(page, 2), 0u);

  // An answer of an earlier refresh changes nothing.
  page.RefreshWatches();
  auto stale = std::move(run_.asked);
  run_.asked.clear();
  page.RefreshWatches();
  stale.front().answer("old", false);
  EXPECT_EQ(cell(page, 1, 1), "3");

  run_.asked.clear();
  run_.is_running = false;
  page.RefreshWatches();
  EXPECT_EQ(cell(page, 1, 1), ">>>");
  EXPECT_EQ(cell(page, 2, 1), ">>>");
}

TEST_F(RunPages, AValueThatDoesNotComeReadsNoAnswer) {
  manager_.AddWatch("Endless()");
  CPropVarDlg page(manager_, run_);
  page.set_answer_time(20);
  run_.is_running = true;
  run_.stop = 1;
  page.RefreshWatches();
  EXPECT_EQ(cell(page, 1, 1), ">>>");  // kept until the answer comes
  EXPECT_TRUE(QTest::qWaitFor([&] { return cell(page, 1, 1) == "(нет ответа)"; }, 2000));
}

TEST_F(RunPages, DeleteTakesTheSelectedRowsOffThePageAndTheList) {
  for (const char* w : {"a", "b", "c", "d"}) manager_.AddWatch(w);
  {
    CPropVarDlg page(manager_, run_);
    page.resize(300, 200);
    page.show();
    ASSERT_EQ(page.grid().GetRowCount(), 5);
    page.grid().SetSelectedRange(2, 0, 3, 1);
    page.view().setFocus();
    QTest::keyClick(&page.view(), Qt::Key_Delete);
    ASSERT_EQ(page.grid().GetRowCount(), 3);
    EXPECT_EQ(cell(page, 1, 0), "a");
    EXPECT_EQ(cell(page, 2, 0), "d");
    EXPECT_EQ(manager_.watches().items(), (std::vector<std::string>{"a", "d"}));
  }
  // Gone, the page no longer gets rows.
  host_.calls.clear();
  manager_.AddWatch("e");
  EXPECT_TRUE(host_.calls.empty());
}

TEST_F(RunPages, TheVariableDialogEvaluatesAddsAndChanges) {
  run_.is_running = true;
  run_.stop = 3;
  CVariablesDlg dialog(manager_, run_);
  dialog.show();
  dialog.set_expression("x");
  ASSERT_EQ(run_.asked.size(), 1u);
  run_.answer_all({{"x", "5"}});
  EXPECT_EQ(plat::qtui::cp1251(dialog.value_field().toPlainText()), "5");

  // Enter evaluates from the expression field and changes from the value field.
  dialog.expression_field().setFocus();
  QApplication::processEvents();
  EXPECT_TRUE(dialog.enter_evaluates());
  QTest::keyClick(&dialog.expression_field(), Qt::Key_Return);
  ASSERT_EQ(run_.asked.size(), 1u);
  EXPECT_FALSE(run_.asked.front().assign);
  run_.answer_all({{"x", "5"}});
  EXPECT_TRUE(dialog.isVisible());

  dialog.value_field().setFocus();
  QApplication::processEvents();
  EXPECT_FALSE(dialog.enter_evaluates());
  dialog.value_field().setPlainText("7");
  QTest::keyClick(&dialog.value_field(), Qt::Key_Return);
  ASSERT_EQ(run_.asked.size(), 1u);
  EXPECT_TRUE(run_.asked.front().assign);
  EXPECT_EQ(run_.asked.front().expression, "x");
  EXPECT_EQ(run_.asked.front().value, "7");
  run_.asked.clear();

  // "Обновить" empties the value until the answer comes; "Добавить" adds a watch.
  dialog.button(1011)->click();
  EXPECT_TRUE(dialog.value_field().toPlainText().isEmpty());
  run_.answer_all({{"x", "7"}});
  EXPECT_EQ(plat::qtui::cp1251(dialog.value_field().toPlainText()), "7");
  dialog.button(1001)->click();
  dialog.button(1001)->click();
  EXPECT_EQ(manager_.watches().items(), std::vector<std::string>{"x"});

  // An empty expression asks nothing.
  dialog.expression_field().clear();
  dialog.button(1011)->click();
  dialog.button(1001)->click();
  EXPECT_TRUE(run_.asked.empty());
  EXPECT_EQ(manager_.watches().items().size(), 1u);
}

}  // namespace
