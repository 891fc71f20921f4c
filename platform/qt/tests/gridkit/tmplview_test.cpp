// A kit grid on a template's placeholder: under Qt its view fills the
// placeholder's frame, the answer script's grid steps reach the grid through
// the view's own editors, and the view is disabled with the placeholder;
// headless no view is made and the grid takes the placeholder's size.
#include <gtest/gtest.h>

#include <QLabel>

#include "platform/gridkit/tmplgrid.h"
#include "platform/qt/gridkit/gridview.h"
#include "platform/qt/gridkit/tmplview.h"
#include "platform/qt/qt_tmpl.h"
#include "platform/qt/qt_ui.h"
#include "platform/ui/ui_headless.h"

namespace {

namespace gk = gridkit;
using namespace plat;

// The label with id 531 is the placeholder: 200 by 150, with a box border that makes its
// contentsRect smaller than the widget. The button's id 1 is the IDOK that ends the dialog.
constexpr const char* kTmplGridForm = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>GridForm</class>
 <widget class="QDialog" name="GridForm">
  <property name="geometry"><rect><x>0</x><y>0</y><width>320</width><height>220</height></rect></property>
  <widget class="QLabel" name="grid">
   <property name="geometry"><rect><x>10</x><y>10</y><width>200</width><height>150</height></rect></property>
   <property name="frameShape"><enum>QFrame::Box</enum></property>
   <property name="ctlId" stdset="0"><number>531</number></property>
  </widget>
  <widget class="QPushButton" name="ok">
   <property name="geometry"><rect><x>220</x><y>180</y><width>90</width><height>26</height></rect></property>
   <property name="text"><string>OK</string></property>
   <property name="ctlId" stdset="0"><number>1</number></property>
  </widget>
 </widget>
</ui>)";

bool find_grid_form(const char* name, std::string& xml) {
  if (std::string(name) != "GridForm") return false;
  xml = kTmplGridForm;
  return true;
}

// Owns the grid, which therefore outlives the dialog and can be examined after run_modal. The
// flags start false, so a check that is never reached fails the test that expects it.
struct GridForm {
  gk::CGridCtrl grid{3, 3, 1, 1};
  bool view_made = false;
  bool view_fills_frame = false, view_disabled_with_placeholder = false;

  static std::intptr_t hook(TmplDialog&, unsigned m, std::uintptr_t w, std::intptr_t l, void* context) {
    // Returning 0 leaves a message unhandled; only the grid steps between these two bounds go to
    // the grid.
    if (m < TMPL_GRID_CLICK || m > TMPL_GRID_ROWS) return 0;
    return gk::tmpl_grid_play(static_cast<GridForm*>(context)->grid, m, w, l) ? 1 : 0;
  }
  static std::intptr_t proc(TmplDialog& d, unsigned m, std::uintptr_t w, std::intptr_t, void* context) {
    auto& self = *static_cast<GridForm*>(context);
    if (m == WM_INITDIALOG) {
      // Returns whether a view was made; without one the grid still takes the placeholder's size.
      // The hook set next is what brings the script's grid steps to this grid.
      self.view_made = gk::tmpl_grid_show(d, 531, self.grid);
      d.set_hook(531, &GridForm::hook, context);
      return 1;
    }
    if (m == WM_COMMAND && lo_word(w) == IDOK) {
      // These checks have to come before d.end, because the view goes away with the dialog. With
      // no widget behind the control, both flags stay false.
      if (QWidget* holder = qtui::tmpl_control_widget(d, 531)) {
        auto* view = holder->findChild<qtui::CGridView*>();
        auto* frame = qobject_cast<QFrame*>(holder);
        self.view_fills_frame = view && frame && view->geometry() == frame->contentsRect();
        // Disables only the placeholder; the view must follow without being told, as a Qt child
        // does with its parent.
        d.enable(531, false);
        self.view_disabled_with_placeholder = view && !view->isEnabled();
      }
      d.end(IDOK);
      return 1;
    }
    return 0;
  }
};

class TmplGridView : public ::testing::Test {
 protected:
  void SetUp() override {
    tmpl_set_finder(find_grid_form);
    headless_ui().set_echo_to_stderr(false);
    headless_ui().clear_scripts();
    // The steps type "abc" into cell 1,1, click cell 2,2 to move the focus to row 2, then press
    // the button with id 1.
    ASSERT_TRUE(headless_ui().load_answer_script("dialog\ngridtype 531 1 1 enter abc\ngridclick 531 2 2\npress 1\n")
                    .empty());
  }
  // The finder and the view maker are global, so they are reset here to keep one test from
  // affecting the next. Qt is stopped first, while both are still in place.
  void TearDown() override {
    qtui::ui_stop_qt();
    gk::tmpl_grid_set_view_maker(nullptr);
    tmpl_set_finder(nullptr);
    headless_ui().clear_scripts();
  }
};

TEST_F(TmplGridView, OnQtTheViewFillsThePlaceholderAndTakesTheGridSteps) {
  char name[] = "t";
  char* argv[] = {name, nullptr};
  ASSERT_TRUE(qtui::ui_start_qt(1, argv));
  qtui::tmpl_grid_views_install();
  GridForm form;
  EXPECT_EQ(tmpl_host().run_modal(nullptr, "GridForm", &GridForm::proc, &form, 0), IDOK);
  EXPECT_TRUE(form.view_made);
  EXPECT_TRUE(form.view_fills_frame);
  EXPECT_TRUE(form.view_disabled_with_placeholder);
  EXPECT_EQ(form.grid.GetItemText(1, 1), "abc");
  EXPECT_EQ(form.grid.GetFocusCell().row, 2);
  // The view went with the dialog: the grid is headless again.
  EXPECT_EQ(form.grid.GetView(), nullptr);
}

TEST_F(TmplGridView, HeadlessNoViewIsMadeAndTheGridTakesThePlaceholdersSize) {
  // Installed here as well, so the missing view comes from running headless and not from a missing
  // maker.
  qtui::tmpl_grid_views_install();
  GridForm form;
  EXPECT_EQ(tmpl_host().run_modal(nullptr, "GridForm", &GridForm::proc, &form, 0), IDOK);
  EXPECT_FALSE(form.view_made);
  // The placeholder's full 200 by 150, with nothing taken off for the border.
  EXPECT_EQ(form.grid.ClientWidth(), 200);
  EXPECT_EQ(form.grid.ClientHeight(), 150);
  EXPECT_EQ(form.grid.GetItemText(1, 1), "abc");
}

}  // namespace
