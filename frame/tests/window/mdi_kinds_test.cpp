/*
 * Checks the window kinds and the editor documents on the headless frame host. A kind is looked up
 * by class name, creates child windows and becomes current when one of them gains activation; a
 * document ties a file path to a child window and its title. The window classes must be registered
 * before a kind can be found, which the fixture does, and it also clears the current kind, the
 * menu mode and the document list after each test.
 */
#include "frame/window/mdi_kinds.h"

#include <gtest/gtest.h>

#include "frame/seams.h"
#include "frame/tests/frame_test_env.h"
#include "frame/window/frame_host.h"
#include "frame/window/frame_state.h"
#include "frame/window/window_seams.h"

namespace {

std::int32_t g_activated = 0;
// Stands in the activation seam, so a test can see which kind was announced.
void note_activation(std::int32_t kind) { g_activated = kind; }

class MdiKindsTest : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    ASSERT_TRUE(ui_register_classes());
    headless_frame_host().reset();
    frame_window_seams.kind_activated_hook = note_activation;
  }
  void TearDown() override {
    frame_window_seams.kind_activated_hook = nullptr;
    frame_state.kind_active = 0;
    menucmd_current_mode = 0;
    docs_reset();
    headless_frame_host().reset();
    StoreTest::TearDown();
  }
};

TEST_F(MdiKindsTest, KindsAreFoundByClassWithoutRegardToCaseAndCounted) {
  const std::int32_t scene = kind_by_class_name("scene");
  ASSERT_TRUE(scene);
  EXPECT_EQ(kind_scene(), scene);
  EXPECT_EQ(kind_at(0), scene);
  EXPECT_EQ(kind_at(1), kind_by_class_name("MENUEDITORMDI"));
  // Four kinds are registered, so index 4 is the first past the end. It gives 0, as a negative
  // index does.
  EXPECT_EQ(kind_at(4), 0);
  EXPECT_EQ(kind_at(-1), 0);
  EXPECT_EQ(kind_by_class_name("Nothing"), 0);

  auto& host = headless_frame_host();
  ASSERT_TRUE(host.create_frame("Frame", "t"));
  plat::WindowHandle s = host.create_scene_child();
  const std::int32_t text = kind_by_class_name("TextEditorMDI");
  plat::WindowHandle editor = kind_create_window(text, 0);
  ASSERT_TRUE(editor);
  EXPECT_TRUE(host.child_maximized(editor));  // the active child was maximised
  host.add_child("Unknown", false);
  // The child just added is not maximised, so the next window does not open maximised either.
  EXPECT_FALSE(host.child_maximized(kind_create_window(text, 0)));
  EXPECT_EQ(kind_of_window(editor), text);
  EXPECT_EQ(kind_of_window(s), scene);
  // Kind 0 counts windows of every kind: the Scene and two text editors make 3 of the four
  // children.
  EXPECT_EQ(kind_window_count(0), 3);  // the child without a kind is not counted
  EXPECT_EQ(kind_window_count(text), 2);
}

TEST_F(MdiKindsTest, ActivationMakesTheGainingWindowsKindCurrent) {
  auto& host = headless_frame_host();
  ASSERT_TRUE(host.create_frame("Frame", "t"));
  const std::int32_t text = kind_by_class_name("TextEditorMDI");
  ui_set_kind_mode(text, 4);
  plat::WindowHandle editor = kind_create_window(text, 0);

  // The arguments are the window told, the one losing activation and the one gaining it. Only the
  // gaining window changes the current kind.
  EXPECT_FALSE(kind_activate(editor, editor, nullptr));  // losing activation: nothing
  EXPECT_EQ(frame_state.kind_active, 0);
  ASSERT_TRUE(kind_activate(editor, nullptr, editor));
  EXPECT_EQ(frame_state.kind_active, text);
  EXPECT_EQ(menucmd_current_mode, 4u);
  EXPECT_EQ(g_activated, text);
  EXPECT_EQ(panel_rec<WINDOW_KIND>(text)->active, editor);
  // Compared with a saved count, because activation may already have changed the menu.
  const int changes = frame_state.menu_changes;
  kind_refresh_menu(kind_scene());  // not current: the bar stays
  EXPECT_EQ(frame_state.menu_changes, changes);
  kind_refresh_menu(text);
  EXPECT_EQ(frame_state.menu_changes, changes + 1);
}

TEST_F(MdiKindsTest, DocumentsAreFoundClosedAndTitled) {
  auto& host = headless_frame_host();
  ASSERT_TRUE(host.create_frame("Frame", "t"));
  plat::WindowHandle w = host.add_child("TextEditorMDI", false);
  EDITOR_DOC* doc = doc_open("/home/u/Macros/Start.MAC", w);
  doc_open("/home/u/other.mac", nullptr);
  // With 1 the file name alone is compared, with 0 the whole path. Both ignore case and both want
  // the extension, so "Start" finds nothing.
  EXPECT_EQ(doc_find("start.mac", 1), doc);
  EXPECT_EQ(doc_find("/home/u/Macros/../Macros/start.mac", 0), nullptr);  // the name is not resolved
  EXPECT_EQ(doc_find("/HOME/U/MACROS/START.MAC", 0), doc);
  EXPECT_EQ(doc_find("Start", 1), nullptr);
  doc_set_title(doc, 1);
  EXPECT_EQ(host.child_title(w), "/home/u/Macros/Start.MAC *");
  doc_set_title(doc, 0);
  EXPECT_EQ(host.child_title(w), "/home/u/Macros/Start.MAC");
  doc_close(doc);
  // The document opened without a window is still open; the closed one is counted apart and no
  // longer found by name.
  EXPECT_EQ(doc_open_count(), 1);
  EXPECT_EQ(doc_closed_count(), 1);
  EXPECT_EQ(doc_find("start.mac", 1), nullptr);
}

}  // namespace
