// The headless dialog host, the button box and the open/save dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/ui_headless.h"

namespace {

using namespace plat;
using Step = HeadlessUi::DialogStep;

// Builds one scripted step; the defaults let a call name just the parts its kind of step needs.
Step step(Step::Kind kind, int id = 0, int value = 0, std::string text = {}) {
  Step s;
  s.kind = kind;
  s.id = id;
  s.value = value;
  s.text = std::move(text);
  return s;
}

// A field dialog as the program builds them: an edit that must hold a
// number, a check box, a combo box, OK (1) and Cancel (2).
struct FieldDialog {
  explicit FieldDialog(HeadlessUi* host) : ui(host) {}
  HeadlessUi* ui;
  std::vector<std::string> events;
  // With refuse_close set, and esc_result below zero, the dialog cannot be left by Close or Esc.
  // That is how a test reaches the point where the host gives up.
  bool refuse_close = false;
  int esc_result = 2;

  // Static, since the host takes a plain function; the FieldDialog comes back through the context.
  // It logs each event before acting on it, so the list also shows events that were answered by
  // doing nothing.
  static void proc(WindowHandle dialog, const UiDialogMessage& m, void* context) {
    auto& self = *static_cast<FieldDialog*>(context);
    HeadlessUi& ui = *self.ui;
    switch (m.event) {
      case UiDialogEvent::Create: {
        self.events.push_back("create");
        WindowHandle combo = ui.dialog_item(dialog, 103);
        ui.combo_add(combo, "one");
        ui.combo_add(combo, "two");
        ui.combo_select(combo, 0);
        // Setting the focus here is itself reported, which is why "focus 101" follows "create" in
        // the expected lists.
        ui.window_focus(ui.dialog_item(dialog, 101));
        break;
      }
      case UiDialogEvent::Command: self.events.push_back("command " + std::to_string(m.id) + "/" + std::to_string(m.code)); break;
      case UiDialogEvent::Focus: self.events.push_back("focus " + std::to_string(m.id)); break;
      case UiDialogEvent::Scroll: self.events.push_back("scroll " + std::to_string(m.code)); break;
      case UiDialogEvent::Enter: {
        self.events.push_back("enter");
        // Only a number closes the dialog.
        const std::string text = ui.window_text(ui.dialog_item(dialog, 101));
        // "40" ends the dialog with 1, "abc" and an empty field leave it open. The host then has
        // to find another way out.
        if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos) ui.dialog_end(dialog, 1);
        break;
      }
      case UiDialogEvent::Esc:
        self.events.push_back("esc");
        if (self.esc_result >= 0) ui.dialog_end(dialog, self.esc_result);
        break;
      case UiDialogEvent::Close:
        self.events.push_back("close");
        // A result of its own, so that an end by Close can be told from OK (1) and Esc (2).
        if (!self.refuse_close) ui.dialog_end(dialog, 7);
        break;
    }
    // Pressing OK ends the dialog without looking at the number; that check belongs to the Enter
    // key.
    if (m.event == UiDialogEvent::Command && m.id == 1) ui.dialog_end(dialog, 1);
  }

  // Gives a new copy with each call, so a test can add a control to its own without touching the
  // others.
  UiDialog layout() const {
    UiDialog d;
    d.caption = "Fields";
    d.width = 300;
    d.height = 200;
    d.controls = {{UiControlClass::Static, 100, {10, 10, 90, 30}, "Width"},
                  {UiControlClass::Edit, 101, {100, 10, 290, 30}, "12"},
                  {UiControlClass::CheckBox, 102, {10, 40, 290, 60}, "Mirror"},
                  {UiControlClass::Combo, 103, {10, 70, 290, 90}, "", UI_DROP_LIST},
                  {UiControlClass::ScrollBar, 104, {290, 0, 300, 200}, "", UI_VERTICAL},
                  {UiControlClass::Button, 1, {10, 170, 90, 190}, "OK", UI_DEFAULT_BUTTON},
                  {UiControlClass::Button, 2, {100, 170, 190, 190}, "Cancel"}};
    return d;
  }
};

class UiDialogHost : public ::testing::Test {
 protected:
  // The host is a member, so each test starts with no scripts and no past dialogs; the sink
  // collects its journal lines for the checks.
  void SetUp() override {
    ui.set_echo_to_stderr(false);
    ui.set_journal_sink([this](const std::string& line) { journal.push_back(line); });
  }
  HeadlessUi ui;
  std::vector<std::string> journal;
};

// With no steps queued the host presses Enter by itself. The field holds "12", a number, so the
// procedure ends the dialog with 1.
TEST_F(UiDialogHost, WithoutStepsTheDialogIsConfirmedWithItsDefaults) {
  FieldDialog fd{&ui};
  EXPECT_EQ(ui.run_dialog(nullptr, fd.layout(), FieldDialog::proc, &fd), 1);
  EXPECT_EQ(fd.events, (std::vector<std::string>{"create", "focus 101", "enter"}));
  // The controls stay readable after the dialog ended.
  ASSERT_EQ(ui.dialogs().size(), 1u);
  WindowHandle dialog = ui.dialogs()[0].handle;
  EXPECT_EQ(ui.window_text(ui.dialog_item(dialog, 101)), "12");
  EXPECT_EQ(ui.combo_selection(ui.dialog_item(dialog, 103)), 0);
  EXPECT_EQ(ui.window_rect(ui.dialog_item(dialog, 102)).top, 40);
  EXPECT_EQ(ui.dialog_item(dialog, 999), nullptr);
  EXPECT_EQ(ui.dialog_focus(dialog), 101);
  EXPECT_EQ(journal.back(), "Fields -> 1");
}

TEST_F(UiDialogHost, StepsPlayTheUserAndReachTheProcedure) {
  FieldDialog fd{&ui};
  ui.push_dialog_steps({step(Step::SetText, 101, 0, "40"), step(Step::Check, 102, 1), step(Step::Select, 103, 1),
                        step(Step::Scroll, 104, 50), step(Step::Press, 1)});
  EXPECT_EQ(ui.run_dialog(nullptr, fd.layout(), FieldDialog::proc, &fd), 1);
  // The number after the slash is 1 for a changed text, 0 for a click and 2 for a choice in the
  // combo box. The edit already has the focus from the start, so typing reports no new one, while
  // the other controls report theirs first. Scrolling does not move the focus, and as the bar was
  // given no range here, the step to 50 arrives as position 0.
  EXPECT_EQ(fd.events, (std::vector<std::string>{"create", "focus 101", "command 101/1", "focus 102", "command 102/0",
                                                 "focus 103", "command 103/2", "scroll 0", "focus 1", "command 1/0"}));
  WindowHandle dialog = ui.dialogs()[0].handle;
  EXPECT_EQ(ui.window_text(ui.dialog_item(dialog, 101)), "40");
  EXPECT_EQ(ui.check_state(ui.dialog_item(dialog, 102)), 1);
  EXPECT_EQ(ui.window_text(ui.dialog_item(dialog, 103)), "two");
}

TEST_F(UiDialogHost, StepsTheControlCannotTakeAreRefused) {
  FieldDialog fd{&ui};
  auto layout = fd.layout();
  layout.controls.push_back({UiControlClass::Edit, 105, {0, 0, 10, 10}, "ro", UI_READ_ONLY});
  ui.push_dialog_steps({step(Step::SetText, 100, 0, "static"),  // a static text is not typed into
                        step(Step::SetText, 105, 0, "x"),       // read-only
                        step(Step::SetText, 103, 0, "x"),       // a drop list has no edit part
                        step(Step::Select, 103, 2),             // no third item
                        step(Step::Check, 102, 3),
                        step(Step::Press, 77),                  // no such control
                        step(Step::Press, 2)});
  // Wraps the usual procedure to disable Cancel before Create is passed on, so the last step meets
  // a control that exists but cannot be pressed.
  EXPECT_EQ(ui.run_dialog(nullptr, layout, [](WindowHandle d, const UiDialogMessage& m, void* c) {
              auto& self = *static_cast<FieldDialog*>(c);
              if (m.event == UiDialogEvent::Create) self.ui->window_enable(self.ui->dialog_item(d, 2), false);
              FieldDialog::proc(d, m, c);
            }, &fd), 1);
  // Every step was refused, the disabled Cancel too; then Enter confirmed.
  EXPECT_EQ(fd.events.back(), "enter");
  // One journal line for each of the seven steps. None of them touched the field, so it still
  // holds "12" and the final Enter is accepted.
  EXPECT_EQ(std::count_if(journal.begin(), journal.end(),
                          [](const std::string& l) { return l.find("step refused") != std::string::npos; }),
            7);
  EXPECT_EQ(ui.window_text(ui.dialog_item(ui.dialogs()[0].handle, 105)), "ro");
}

// When the steps run out the host tries Enter, then Esc, then Close, and stops at the first that
// ends the dialog. The first dialog gives way at Esc with 2. The second refuses all three, so the
// host ends it with DIALOG_NOT_SHOWN and keeps that result in its record too.
TEST_F(UiDialogHost, AFieldThatKeepsTheDialogOpenIsLeftByEscThenCloseThenGivenUp) {
  FieldDialog fd{&ui};
  ui.push_dialog_steps({step(Step::SetText, 101, 0, "abc")});
  EXPECT_EQ(ui.run_dialog(nullptr, fd.layout(), FieldDialog::proc, &fd), 2);
  EXPECT_EQ(fd.events.back(), "esc");

  FieldDialog stubborn{&ui};
  stubborn.esc_result = -1;
  stubborn.refuse_close = true;
  ui.push_dialog_steps({step(Step::SetText, 101, 0, "abc")});
  EXPECT_EQ(ui.run_dialog(nullptr, stubborn.layout(), FieldDialog::proc, &stubborn), DIALOG_NOT_SHOWN);
  EXPECT_EQ(std::vector<std::string>(stubborn.events.end() - 3, stubborn.events.end()),
            (std::vector<std::string>{"enter", "esc", "close"}));
  EXPECT_EQ(ui.dialogs().back().result, DIALOG_NOT_SHOWN);
}

TEST_F(UiDialogHost, EachScriptedStepListServesOneDialogAndEndingStopsTheSteps) {
  FieldDialog fd{&ui};
  // The first list still has a step when Esc ends the dialog. That step is dropped and not carried
  // over: the field keeps "12", and the next dialog starts with the second list.
  ui.push_dialog_steps({step(Step::Esc), step(Step::SetText, 101, 0, "99")});
  ui.push_dialog_steps({step(Step::SetText, 101, 0, "7"), step(Step::Enter)});
  EXPECT_EQ(ui.run_dialog(nullptr, fd.layout(), FieldDialog::proc, &fd), 2);
  EXPECT_EQ(ui.window_text(ui.dialog_item(ui.dialogs()[0].handle, 101)), "12");  // after Esc nothing more
  EXPECT_EQ(ui.run_dialog(nullptr, fd.layout(), FieldDialog::proc, &fd), 1);
  EXPECT_EQ(ui.window_text(ui.dialog_item(ui.dialogs()[1].handle, 101)), "7");
}

// Starts from a layout without controls and builds them all in Create, where the dialog already
// exists and can take them.
TEST_F(UiDialogHost, ControlsAddedAtCreateMovedAndScrolled) {
  struct Rows {
    HeadlessUi* ui;
    WindowHandle added = nullptr, duplicate = nullptr;
    static void proc(WindowHandle d, const UiDialogMessage& m, void* c) {
      auto& self = *static_cast<Rows*>(c);
      if (m.event == UiDialogEvent::Create) {
        self.added = self.ui->dialog_add_control(d, {UiControlClass::Edit, 300, {0, 0, 50, 20}, "row"});
        // The id 300 is taken by the line above, so nothing is made and the handle is null. The
        // first control keeps the id, as the lookup further down shows.
        self.duplicate = self.ui->dialog_add_control(d, {UiControlClass::Edit, 300, {0, 0, 50, 20}, "again"});
        self.ui->dialog_add_control(d, {UiControlClass::EtchedLine, 301, {0, 30, 100, 32}, ""});
        self.ui->dialog_add_control(d, {UiControlClass::SunkenFrame, 302, {0, 40, 100, 90}, ""});
        self.ui->dialog_add_control(d, {UiControlClass::Picture, 303, {2, 42, 98, 88}, ""});
        WindowHandle bar = self.ui->dialog_add_control(d, {UiControlClass::ScrollBar, 304, {100, 0, 110, 90}, ""});
        self.ui->scroll_set_range(bar, 0, 9, 4);  // ten rows, four visible
        // A row scrolled out of view has negative coordinates. They are kept as given and not
        // moved back to the edge.
        self.ui->window_move(self.added, {0, -100, 50, -80});
      }
      if (m.event == UiDialogEvent::Enter) self.ui->dialog_end(d, 1);
    }
  } rows{&ui};
  UiDialog layout;
  layout.caption = "Rows";
  // Position 8 lies inside the range 0 to 9 but past the last full page, so the bar stops at 6.
  ui.push_dialog_steps({step(Step::Scroll, 304, 8)});
  EXPECT_EQ(ui.run_dialog(nullptr, layout, Rows::proc, &rows), 1);
  EXPECT_NE(rows.added, nullptr);
  EXPECT_EQ(rows.duplicate, nullptr);
  WindowHandle dialog = ui.dialogs()[0].handle;
  EXPECT_EQ(ui.dialog_item(dialog, 300), rows.added);
  EXPECT_EQ(ui.window_rect(rows.added).top, -100);
  // The last position shows the last page whole: 9 - 4 + 1.
  EXPECT_EQ(ui.scroll_pos(ui.dialog_item(dialog, 304)), 6);
  EXPECT_NE(ui.dialog_item(dialog, 303), nullptr);
}

// Two controls with the same id make the layout fail while it is being built. The procedure is not
// called even for Create, so it has nothing to undo.
TEST_F(UiDialogHost, AControlThatCannotBeMadeMeansNotShown) {
  UiDialog layout;
  layout.caption = "Twice";
  layout.controls = {{UiControlClass::Button, 1, {0, 0, 1, 1}, "a"}, {UiControlClass::Button, 1, {0, 0, 1, 1}, "b"}};
  int calls = 0;
  EXPECT_EQ(ui.run_dialog(nullptr, layout, [](WindowHandle, const UiDialogMessage&, void* c) { ++*static_cast<int*>(c); },
                          &calls),
            DIALOG_NOT_SHOWN);
  EXPECT_EQ(calls, 0);
}

TEST_F(UiDialogHost, ButtonBoxTakesTheScriptThenDefaultThenCancel) {
  UiButtonBox box;
  box.caption = "Ordel";
  box.text = "Save?";
  box.buttons = {"&Yes", "&No", "Help", "Cancel"};
  box.default_button = 0;
  box.cancel_button = 3;
  box.help_button = 2;
  // Four answers for the first four boxes. The boxes after that find the script used up and fall
  // back on the box's own buttons.
  ui.push_button_choices({1, BOX_NOT_SHOWN, 9, 2});
  EXPECT_EQ(ui.button_box(nullptr, box), 1);
  EXPECT_EQ(ui.button_box(nullptr, box), 3);  // Esc: the cancel button
  EXPECT_EQ(ui.button_box(nullptr, box), 0);  // no such button: the default
  EXPECT_EQ(ui.button_box(nullptr, box), 2);  // the help button when asked for
  // The default is now the help button, so with no answer left the cancel button is taken instead.
  // Without a cancel button either, the first button is taken, and a box with no buttons at all
  // cannot be shown.
  box.default_button = 2;                     // never chosen for the user
  EXPECT_EQ(ui.button_box(nullptr, box), 3);
  box.cancel_button = -1;
  EXPECT_EQ(ui.button_box(nullptr, box), 0);
  box.buttons.clear();
  EXPECT_EQ(ui.button_box(nullptr, box), BOX_NOT_SHOWN);
  // The box that could not be shown is recorded as well. The journal keeps the "&" marks of the
  // labels.
  ASSERT_EQ(ui.button_boxes().size(), 7u);
  EXPECT_EQ(journal[0], "Ordel: Save? [&Yes/&No/Help/Cancel] -> &No");
}

TEST_F(UiDialogHost, FileDialogsOpenOrSaveWithTheirFilter) {
  UiFileDialog save;
  save.title = "Save";
  save.filter = "Drawings (*.dxf)|*.dxf|Pictures (*.bmp)|*.bmp|";
  save.save = true;
  save.path = "/w/a";
  // Filters count from 1, and the filter text has two pairs, so 2 means the bitmaps and 3 does not
  // exist.
  ui.push_file_choice("/w/b", 2);
  ui.push_file_choice("/w/c", 3);  // no third filter: cancelled
  ui.push_file_choices({"/w/d"});
  EXPECT_TRUE(ui.choose_file(nullptr, save));
  EXPECT_EQ(save.path, "/w/b");
  EXPECT_EQ(save.filter_index, 2);
  // A cancelled choice leaves the path and the filter from the previous call untouched.
  EXPECT_FALSE(ui.choose_file(nullptr, save));
  EXPECT_EQ(save.path, "/w/b");
  EXPECT_TRUE(ui.choose_file(nullptr, save));  // the filter stays as offered
  EXPECT_EQ(save.filter_index, 2);
  EXPECT_FALSE(ui.choose_file(nullptr, save));  // script used up: cancel
  // Cancelled calls are recorded too: two files chosen, one refused filter and one call with the
  // script used up.
  ASSERT_EQ(ui.file_choices().size(), 4u);
  EXPECT_TRUE(ui.file_choices()[0].save);
  EXPECT_EQ(journal[0], "Save (save): /w/b");
}

}  // namespace
