// The menu editor on the Qt frame offscreen: an item's caption and command
// text typed into the form's real edits with keys, saved into the menu file,
// and read back from it into a fresh panel list.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QVariant>

#include <cstdlib>
#include <string>

#include "core/msg/tmpl_lookup.h"
#include "frame/menus/menufile.h"
#include "frame/panels/panel_items.h"
#include "frame/panels/panel_store.h"
#include "frame/qt/qt_frame_host.h"
#include "frame/qt/tests/qt_frame_suite.h"
#include "frame/tests/panels/panel_fixture.h"
#include "frame/window/mdi_kinds.h"
#include "frame/window/window_seams.h"
#include "platform/qt/qt_backend.h"
#include "platform/ui/dlg_template.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"
#include "ui/menued/menued.h"
#include "ui/menued/menued_window.h"

namespace menued_qt {

class MenuEditorQtTest : public qt_frame_test::QtFrameSuite<panel_test::PanelFixture> {
 protected:
  void SetUp() override {
    PanelFixture::SetUp();
    if (HasFatalFailure()) return;
    setenv("XDG_CONFIG_HOME", config_.str().c_str(), 1);
    tmpl_language_finder_install();
    menufile_state_reset();
    saved_view_ = paned_view_seams;
    saved_window_ = menued_window_seams;
    saved_menued_ = menued_seams;
    saved_child_command_ = frame_window_seams.kind_child_command;
    saved_query_close_ = frame_window_seams.child_query_close;
    ui_register_window_kind({"MenuEditorMDI", 0x0003, nullptr, 20, true, true, nullptr}, 6028);
    // A tool panel: its items take command texts.
    ASSERT_GT(item_panel("Tools", 1), 0);
    menued_install();
    menued_seams = {};
    host_ = qt_frame_host();
    ASSERT_TRUE(host_->create_frame("Frame", "Ordel"));
    host_->show_frame_maximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host_->window()));
  }
  void TearDown() override {
    menued_drop();
    host_->destroy_frame();
    host_->pump_until_quit();
    paned_view_seams = saved_view_;
    menued_window_seams = saved_window_;
    menued_seams = saved_menued_;
    frame_window_seams.kind_child_command = saved_child_command_;
    frame_window_seams.child_query_close = saved_query_close_;
    plat::tmpl_set_finder(nullptr);
    menufile_set_path("");
    menufile_state_reset();
    PanelFixture::TearDown();
  }
  // The form's edit of a control id, as the toolkit shows it.
  static QLineEdit* edit(MENUED_STATE* s, int id) {
    QWidget* form = plat::qtui::widget_of(s->form->handle());
    if (!form) return nullptr;
    for (QLineEdit* e : form->findChildren<QLineEdit*>())
      if (e->property("ctlId").toInt() == id) return e;
    return nullptr;
  }
  static std::string text(std::int32_t field) {
    char buf[PANEL_TEXT_BUFFER] = "";
    panel_item_text(field, buf, sizeof buf);
    return buf;
  }

  ordel_test::TempFolder config_{"menued_qt_config"};
  QtFrameHost* host_ = nullptr;
  PANED_VIEW_SEAMS saved_view_{};
  MENUED_WINDOW_SEAMS saved_window_{};
  MENUED_SEAMS saved_menued_{};
  decltype(frame_window_seams.kind_child_command) saved_child_command_ = nullptr;
  decltype(frame_window_seams.child_query_close) saved_query_close_ = nullptr;
};

TEST_F(MenuEditorQtTest, AnItemTypedIntoTheFormIsSavedAndReadBack) {
  menued_open();
  MENUED_STATE* s = menued_current();
  ASSERT_NE(s, nullptr);
  paned_list_select(s->view, panel_find_child_by_text("Tools", s->root));
  ASSERT_EQ(menued_on_command(s, 1520), 1);
  menued_select_item(s, panel_item(s->panel)->children.first);
  ASSERT_EQ(menued_on_command(s, 1500), 1);
  QLineEdit* caption = edit(s, MENUED_CAPTION);
  QLineEdit* line1 = edit(s, MENUED_LINE1);
  ASSERT_TRUE(caption && line1);
  caption->selectAll();
  QTest::keyClicks(caption, "Report");
  QTest::keyClicks(line1, "report;");
  ASSERT_EQ(menued_on_command(s, 1517), 1);
  menued_drop();
  // A fresh list of panels: the file gives the item back.
  const std::int32_t live = panel_find_child_by_text("Tools", 0);
  ASSERT_NE(live, 0);
  panel_item_delete(panel_item(live)->children.last);
  const std::int32_t open_before = ui_registration_open;
  ui_registration_open = 1;
  const int at = menufile_load();
  ASSERT_GT(at, 0);
  EXPECT_EQ(menufile_load_panels(at), 1);
  ui_registration_open = open_before;
  const std::int32_t read = panel_find_child_by_text("Tools", 0);
  ASSERT_NE(read, 0);
  ASSERT_EQ(panel_item(read)->children.count, 2);
  const std::int32_t last = panel_item(read)->children.last;
  EXPECT_EQ(text(panel_item(last)->label), "Report");
  EXPECT_EQ(text(panel_item(last)->tip), "report;");
}

// The window's close box asks the save question of a changed editor, as the
// close item does: cancelled, the window stays; "no", it goes unsaved.
TEST_F(MenuEditorQtTest, TheCloseBoxAsksTheSaveQuestion) {
  ordel_test::HeadlessBoxes boxes({plat::IDCANCEL, plat::IDNO});
  menued_open();
  MENUED_STATE* s = menued_current();
  ASSERT_NE(s, nullptr);
  paned_list_select(s->view, panel_find_child_by_text("Tools", s->root));
  ASSERT_EQ(menued_on_command(s, 1520), 1);
  ASSERT_EQ(menued_on_command(s, 1500), 1);  // an item added
  ASSERT_TRUE(s->modified);
  auto* child = static_cast<QWidget*>(s->window);
  EXPECT_FALSE(child->close());
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(menued_current(), s);
  EXPECT_TRUE(child->isVisible());
  EXPECT_TRUE(child->close());
  EXPECT_EQ(boxes.count(), 2u);
  QCoreApplication::processEvents();
  EXPECT_EQ(menued_current(), nullptr);
  EXPECT_EQ(menufile_load(), -1);  // nothing was saved: no file
}

}  // namespace menued_qt
