// Text editor windows on the headless frame: made-up names, saving as, the
// title's mark, an open file opened again, a file changed on disk, closing
// with changes and the command states.
#include "ui/texted/texted.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/msg/txt.h"
#include "frame/bars/status_bar.h"
#include "frame/panels/menu_tree.h"
#include "frame/panels/resources.h"
#include "frame/registration/ui_register.h"
#include "frame/tests/frame_test_env.h"
#include "frame/seams.h"
#include "frame/window/frame_host.h"
#include "frame/window/window_seams.h"
#include "platform/files/paths.h"
#include "platform/ui/keys.h"
#include "platform/ui/raster.h"
#include "platform/ui/window_headless.h"
#include "platform/ui/wnd_scrollbar.h"
#include "ui/texted/edit_view.h"

namespace {

// Runs the text editor on a headless window layer and frame. Because installing the editor changes
// global seams, the fixture keeps copies of them and puts them back after each test.
class TextEditorWindows : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    // The layer has to be in place before the window classes are registered and before any window
    // is made.
    plat::wnd_set_layer(&windows_);
    ASSERT_EQ(ui_register_classes(), 1);
    headless_frame_host().reset();
    // The copies must be taken before texted_install, which fills in hooks such as
    // child_query_close and editor_status_text. Taken later, they would hold the editor's own
    // hooks and restoring them would change nothing.
    saved_window_seams_ = frame_window_seams;
    saved_state_ = frame_seams.menuid.child_state;
    saved_panels_ = frame_seams.panels;
    texted_install();
  }
  void TearDown() override {
    // The editors are closed first, while the frame and the window layer they live in still exist.
    texted_close_all();
    frame_window_seams = saved_window_seams_;
    frame_seams.menuid.child_state = saved_state_;
    frame_seams.panels = saved_panels_;
    docs_reset();
    headless_frame_host().reset();
    windows_.reset();
    // The layer pointer refers to a member of this fixture, so it must not outlive it.
    plat::wnd_set_layer(nullptr);
    StoreTest::TearDown();
  }
  static std::string Title(const TEXT_DOC* d) { return headless_frame_host().child_title(d->doc->window); }
  static void Type(const TEXT_DOC* d, std::string_view s) {
    // The cast keeps a byte above 127 from turning into a negative number on its way into the
    // message.
    for (const char c : s) plat::wnd_send(d->view, plat::WM_CHAR, static_cast<unsigned char>(c));
  }
  // Called again with the same name it replaces the file, which is how the tests stand in for
  // another program changing it on disk.
  std::string File(const std::string& name, const std::string& bytes) {
    const std::string path = dir_.str() + name;
    EXPECT_TRUE(plat::write_file_atomic(path, bytes));
    return path;
  }
  plat::HeadlessWindows windows_;
  ordel_test::TempFolder dir_{"texted"};
  FRAME_WINDOW_SEAMS saved_window_seams_{};
  decltype(frame_seams.menuid.child_state) saved_state_ = nullptr;
  PANEL_SEAMS saved_panels_{};
};

TEST_F(TextEditorWindows, NewTextsTakeTheSmallestFreeNumber) {
  ASSERT_EQ(texted_new(), 1);
  TEXT_DOC* first = texted_active();
  ASSERT_EQ(texted_new(), 1);
  EXPECT_EQ(Title(first), "NewTextFile1.txt");
  EXPECT_EQ(Title(texted_active()), "NewTextFile2.txt");
  EXPECT_EQ(texted_close(first), 1);  // unchanged: no question
  EXPECT_EQ(boxes_.count(), 0u);
  // Closing the first text freed number 1. The next new text takes it again and does not go on to
  // 3.
  ASSERT_EQ(texted_new(), 1);
  EXPECT_EQ(Title(texted_active()), "NewTextFile1.txt");
}

TEST_F(TextEditorWindows, SavingAsWithoutAnExtensionWritesTxtAndClearsTheMark) {
  ASSERT_EQ(texted_new(), 1);
  TEXT_DOC* d = texted_active();
  // The two letters make one undo step and Enter makes another, so two undos lead back to the
  // empty text and two redos restore it.
  Type(d, "ab");
  plat::wnd_send(d->view, plat::WM_COMMAND, EDC_ENTER);
  EXPECT_EQ(Title(d), "NewTextFile1.txt *");
  // Undone to the start the mark goes, redone it comes back.
  plat::wnd_send(d->view, plat::WM_COMMAND, EDC_UNDO);
  plat::wnd_send(d->view, plat::WM_COMMAND, EDC_UNDO);
  EXPECT_EQ(Title(d), "NewTextFile1.txt");
  plat::wnd_send(d->view, plat::WM_COMMAND, EDC_REDO);
  plat::wnd_send(d->view, plat::WM_COMMAND, EDC_REDO);
  EXPECT_EQ(Title(d), "NewTextFile1.txt *");
  // The answer to the file dialog is queued before the command that opens it. The name has no
  // extension, and the file on disk ends up as saved.txt.
  boxes_.ui().push_file_choice(dir_.str() + "saved", 1);
  EXPECT_EQ(texted_command(d->doc->window, 1653), 1);
  const std::string path = dir_.str() + "saved.txt";
  // The text has two lines, "ab" and an empty one, and each is written with its own line end.
  EXPECT_EQ(plat::read_file(path), std::optional<std::string>("ab\r\n\r\n"));
  EXPECT_EQ(Title(d), path);
  // With the new mark gone, the plain save below needs no second file choice.
  EXPECT_FALSE(d->is_new);

  // A plain save writes to the name the text has now.
  Type(d, "c");
  EXPECT_EQ(Title(d), path + " *");
  EXPECT_EQ(texted_command(d->doc->window, 1652), 1);
  // The caret stood on the second line after the redo, so the typed "c" lands there.
  EXPECT_EQ(plat::read_file(path), std::optional<std::string>("ab\r\nc\r\n"));
  EXPECT_EQ(Title(d), path);
}

TEST_F(TextEditorWindows, SavingOverAnExistingFileAsksFirst) {
  const std::string path = File("there.txt", "old\r\n");
  ASSERT_EQ(texted_new(), 1);
  TEXT_DOC* d = texted_active();
  Type(d, "new");
  // The file choice is used up first, then the No goes to the question about overwriting.
  boxes_.ui().push_file_choice(path, 1);
  boxes_.ui().push_answers({plat::IDNO});
  // The 1 makes the save ask for a name. Declining to overwrite returns 0, and both the file on
  // disk and the modified mark stay as they were.
  EXPECT_EQ(texted_save(d, 1), 0);
  EXPECT_EQ(plat::read_file(path), std::optional<std::string>("old\r\n"));
  EXPECT_TRUE(d->editor->modified);
}

TEST_F(TextEditorWindows, OpeningAnOpenFileOffersToReloadAndBringsItToTheFront) {
  const std::string path = File("t.txt", "one\r\n\ttwo\r\n");
  ASSERT_EQ(texted_open(path.c_str()), 1);
  TEXT_DOC* d = texted_active();
  // Loading turns the tab into spaces, up to column 2 here, so the text in memory differs from the
  // bytes in the file.
  EXPECT_EQ(d->editor->text.lines, (std::vector<std::string>{"one", "  two"}));
  Type(d, "x");
  // A second window is put in front, so the later check that d is active proves the open call
  // brought it forward.
  ASSERT_EQ(texted_new(), 1);
  ASSERT_NE(texted_active(), d);

  boxes_.ui().push_answers({plat::IDNO});
  // Answering No still counts as a successful open: the window comes to the front with the typed
  // "x" kept.
  EXPECT_EQ(texted_open(path.c_str()), 1);
  EXPECT_EQ(texted_active(), d);
  EXPECT_EQ(boxes_.count(), 1u);
  EXPECT_EQ(d->editor->text.lines[0], "xone");  // kept

  boxes_.ui().push_answers({plat::IDYES});
  // Answering Yes reads the file again, which drops the typed "x" and the mark in the title with
  // it.
  EXPECT_EQ(texted_open(path.c_str()), 1);
  EXPECT_EQ(d->editor->text.lines[0], "one");
  EXPECT_EQ(Title(d), path);

  EXPECT_EQ(texted_open((dir_.str() + "missing.txt").c_str()), 0);
  EXPECT_EQ(boxes_.count(), 3u);  // the failure was shown
}

TEST_F(TextEditorWindows, AFileChangedOnDiskIsOfferedOncePerChange) {
  const std::string path = File("c.txt", "a\r\n");
  ASSERT_EQ(texted_open(path.c_str()), 1);
  TEXT_DOC* d = texted_active();
  // Without a change on disk there is no question and the result is 0.
  EXPECT_EQ(texted_check_changed(d), 0);
  File("c.txt", "changed\r\nlines\r\n");
  boxes_.ui().push_answers({plat::IDYES});
  // The result is 1 only when the text was loaded again; a declined offer below gives 0.
  EXPECT_EQ(texted_check_changed(d), 1);
  EXPECT_EQ(d->editor->text.lines, (std::vector<std::string>{"changed", "lines"}));
  EXPECT_EQ(texted_check_changed(d), 0);
  EXPECT_EQ(boxes_.count(), 1u);

  File("c.txt", "again\r\n");
  boxes_.ui().push_answers({plat::IDNO});
  EXPECT_EQ(texted_check_changed(d), 0);
  EXPECT_EQ(texted_check_changed(d), 0);  // the same change is not offered twice
  EXPECT_EQ(boxes_.count(), 2u);

  // Activating the window asks too.
  File("c.txt", "third\r\n");
  boxes_.ui().push_answers({plat::IDYES});
  // Calls the activation handler directly, with the third change still pending, so the box count
  // rises from 2 to 3.
  kind_activate(d->doc->window, nullptr, d->doc->window);
  EXPECT_EQ(boxes_.count(), 3u);
  EXPECT_EQ(d->editor->text.lines, std::vector<std::string>{"third"});
}

TEST_F(TextEditorWindows, ClosingAChangedTextAsks) {
  ASSERT_EQ(texted_new(), 1);
  TEXT_DOC* d = texted_active();
  Type(d, "x");
  boxes_.ui().push_answers({plat::IDCANCEL});
  // Cancel gives 0 and leaves the window open and active. The No below closes it without saving.
  EXPECT_EQ(texted_close(d), 0);
  EXPECT_EQ(texted_active(), d);
  boxes_.ui().push_answers({plat::IDNO});
  EXPECT_EQ(texted_close(d), 1);
  EXPECT_EQ(texted_active(), nullptr);
  EXPECT_TRUE(headless_frame_host().children().empty());
}

// The window's close box asks the frame first: a changed text's question,
// cancelled keeps the window; an unchanged one or another child just closes.
TEST_F(TextEditorWindows, TheCloseBoxAsksAsTheCloseItemDoes) {
  ASSERT_NE(frame_window_seams.child_query_close, nullptr);
  ASSERT_EQ(texted_new(), 1);
  TEXT_DOC* d = texted_active();
  // 1 means the window may close. An unchanged text gives it without a question, and so does a
  // handle that belongs to no editor.
  EXPECT_EQ(frame_window_seams.child_query_close(d->doc->window), 1);
  EXPECT_EQ(frame_window_seams.child_query_close(nullptr), 1);
  EXPECT_EQ(boxes_.count(), 0u);
  Type(d, "x");
  // The two answers are used in order: the first query meets Cancel and gives 0, the second meets
  // No and gives 1.
  boxes_.ui().push_answers({plat::IDCANCEL, plat::IDNO});
  EXPECT_EQ(frame_window_seams.child_query_close(d->doc->window), 0);
  EXPECT_EQ(frame_window_seams.child_query_close(d->doc->window), 1);
  EXPECT_EQ(boxes_.count(), 2u);
}

TEST_F(TextEditorWindows, CommandStatesFollowTheActiveEditor) {
  std::uint16_t state = 0;
  for (const int id : {1602, 1643, 1648, 1652, 1657}) {
    // Cleared before each call, so a 512 found afterwards was written by that call.
    state = 0;
    EXPECT_EQ(texted_command_state(0, id, &state), 1) << id;
    EXPECT_EQ(state, 512) << id;  // no editor window: all disabled
  }
  ASSERT_EQ(texted_new(), 1);
  TEXT_DOC* d = texted_active();
  // 512 means disabled and 0 enabled. Typing one letter enables 1652 and 1648, while 1649 and 1643
  // stay disabled.
  const struct {
    int id;
    std::uint16_t before, after;
  } cases[] = {{1652, 512, 0}, {1648, 512, 0}, {1649, 512, 512}, {1643, 512, 512}};
  for (const auto& c : cases) {
    EXPECT_EQ(texted_command_state(0, c.id, &state), 1);
    EXPECT_EQ(state, c.before) << c.id;
  }
  Type(d, "x");
  for (const auto& c : cases) {
    EXPECT_EQ(texted_command_state(0, c.id, &state), 1);
    EXPECT_EQ(state, c.after) << c.id;
  }
  // The answer depends on whether an editor is open: with none, 1602 was claimed and disabled
  // above; with one it is left for others to answer.
  EXPECT_EQ(texted_command_state(0, 1602, &state), 0);  // not one the editor answers
}

}  // namespace

namespace {

TEST_F(TextEditorWindows, AnswerScriptStepsGoToTheActiveEditor) {
  plat::FrameStep type{plat::FrameStep::EditType, 0, {}, "ab"};
  EXPECT_EQ(texted_editor_step(type), 0);  // no editor window
  ASSERT_EQ(texted_new(), 1);
  TEXT_DOC* d = texted_active();
  EXPECT_EQ(texted_editor_step(type), 1);
  // One step object serves all three keys; the parser fills in its key each time round.
  plat::FrameStep key{plat::FrameStep::EditKey, 0, {}, {}};
  for (const char* name : {"Home", "Enter", "F7"}) {
    ASSERT_TRUE(plat::key_chord_parse(name, key.key));
    // F7 is a valid key name, so it parses, but the editor has no use for it and returns 0.
    EXPECT_EQ(texted_editor_step(key), std::string(name) == "F7" ? 0 : 1) << name;
  }
  // "ab" is typed, Home moves the caret in front of it and Enter splits there, which leaves an
  // empty first line.
  EXPECT_EQ(d->editor->text.lines, (std::vector<std::string>{"", "ab"}));
}

}  // namespace

namespace {

TEST_F(TextEditorWindows, StatusPanesShowTheActiveCaretAndMode) {
  char text[128] = "x";
  ASSERT_NE(frame_seams.panels.editor_status_text, nullptr);
  EXPECT_EQ(frame_seams.panels.editor_status_text(0, text, sizeof text), 0);  // no editor window
  ASSERT_EQ(texted_new(), 1);
  TEXT_DOC* d = texted_active();
  Type(d, "ab");
  ASSERT_EQ(texted_command(d->doc->window, 1642), 1);  // Enter
  Type(d, "c");
  ASSERT_GT(frame_seams.panels.editor_status_text(0, text, sizeof text), 0);
  const std::string line = txt_load(6112), column = txt_load(6128);  // one buffer: copied in turn
  EXPECT_EQ(std::string(text), line + "2, " + column + "2");
  frame_seams.panels.editor_status_text(1, text, sizeof text);
  EXPECT_EQ(std::string(text), std::string(txt_load(6129)));
  // The command switches the typing mode, and pane 1 changes from text 6129 to text 6130.
  ASSERT_EQ(texted_command(d->doc->window, 1641), 1);  // Ins
  frame_seams.panels.editor_status_text(1, text, sizeof text);
  EXPECT_EQ(std::string(text), std::string(txt_load(6130)));
  // The kind's status item draws what the pane says into its cell.
  plat::RasterSurface surface(120, 20);
  const plat::UiRect cell{0, 0, 120, 20};
  EXPECT_EQ(status_item_editor_mode(1, &surface, &cell, 1), 1);
}

}  // namespace

namespace {

TEST_F(TextEditorWindows, TheActiveChildsPictureIsItsEditorsView) {
  const std::string path = dir_.str() + "child.png";
  EXPECT_FALSE(headless_frame_host().save_child_picture(path));  // no child
  ASSERT_EQ(texted_new(), 1);
  Type(texted_active(), "ab");
  ASSERT_TRUE(headless_frame_host().save_child_picture(path));
  const std::optional<std::string> png = plat::read_file(path);
  ASSERT_TRUE(png);
  // These are the first four bytes of the PNG signature, enough to show that a picture was written
  // and not just an empty file.
  EXPECT_EQ(png->substr(0, 4), "\x89PNG");
}

// The view sits in a pane with a bar at its right and one below; the bars
// scroll it, and the child's picture shows all three.
TEST_F(TextEditorWindows, TheBarsBesideTheViewScrollIt) {
  std::string text;
  for (int i = 1; i <= 100; ++i) text += "line " + std::to_string(i) + "\r\n";
  ASSERT_EQ(texted_open(File("long.txt", text).c_str()), 1);
  const TEXT_DOC* d = texted_active();
  ASSERT_TRUE(d && d->pane && d->vbar && d->hbar);
  const int bar = plat::SCROLLBAR_THICKNESS;
  const plat::UiRect pane = plat::wnd_rect(d->pane), at = plat::wnd_rect(d->vbar);
  // The view's rectangle is relative to the pane, while the pane's own has its parent's origin, so
  // the pane's width has to be worked out as right minus left.
  EXPECT_EQ(plat::wnd_rect(d->view).right, pane.right - pane.left - bar);
  EXPECT_EQ(at.left, pane.right - pane.left - bar);
  EXPECT_EQ(plat::wnd_rect(d->hbar).bottom, pane.bottom - pane.top);
  const auto* view = dynamic_cast<const EDIT_VIEW*>(d->editor->current_view);
  ASSERT_NE(view, nullptr);
  const plat::ScrollBarInfo info = plat::scrollbar_info(d->vbar);
  // The range counts lines, so the 100 lines of the file give 100, and a page is the number of
  // lines the view shows.
  EXPECT_EQ(info.max, 100);
  EXPECT_EQ(info.page, view->visible_lines);
  const plat::UiRect screen = plat::wnd_screen_rect(d->vbar);
  const auto mouse = [&](plat::WndEvent::Kind kind, int y) {
    // The layer takes screen positions, so y is given from the top of the bar and moved by its
    // place on the screen. The x lies in the middle of the bar.
    windows_.mouse({kind, plat::WndEvent::Left, screen.left + bar / 2, screen.top + y, 0});
  };
  mouse(plat::WndEvent::ButtonDown, at.bottom - at.top - 3);  // the down arrow
  mouse(plat::WndEvent::ButtonUp, at.bottom - at.top - 3);
  // Lines count from 1, so one click on the arrow moves the top line from 1 to 2.
  EXPECT_EQ(view->top_line, 2);
  EXPECT_EQ(plat::scrollbar_info(d->vbar).pos, 2);
  // Searches downwards for the first row that belongs to the thumb, because its place depends on
  // range and page. The bar's bottom bounds the search.
  int thumb = 0;
  while (thumb < at.bottom && plat::scrollbar_part_at(d->vbar, bar / 2, thumb) != plat::ScrollPart::Thumb) ++thumb;
  mouse(plat::WndEvent::ButtonDown, thumb);
  // The mouse goes far below the bar, and the thumb must stop at its end.
  mouse(plat::WndEvent::Move, 5000);
  mouse(plat::WndEvent::ButtonUp, 5000);
  // At the end the last line stands at the bottom of the view: with 30 visible lines the top line
  // would be 71.
  EXPECT_EQ(view->top_line, 100 - view->visible_lines + 1);
  // The picture: the square between the bars in the face colour, the text's letters left of them.
  plat::RasterSurface picture(pane.right - pane.left, pane.bottom - pane.top);
  ASSERT_TRUE(windows_.compose(d->pane, picture));
  EXPECT_EQ(picture.pixel(picture.width() - 3, picture.height() - 3), plat::ui().system_color(plat::COLOR_BTNFACE));
  bool letters = false;
  for (int x = 0; x < 40 && !letters; ++x)
    for (int y = 0; y < 16 && !letters; ++y) letters = picture.pixel(x, y) != picture.pixel(picture.width() / 2, 300);
  EXPECT_TRUE(letters);
}

}  // namespace

namespace {

// The file menu holds the editor's file commands 1650–1657, each once, and
// no other menu of the kind offers them under another name.
TEST_F(TextEditorWindows, TheMenuOffersEachFileCommandOnceInTheFileMenu) {
  HMENU menu = menu_load(res_language_module(), "TextEditorMenu");
  ASSERT_NE(menu, nullptr);
  std::map<int, int> in_file, elsewhere;
  // The menu at position 0 is the file menu; every other position counts as elsewhere.
  for (int p = 0; p < menu_item_count(menu); ++p) {
    const MENU_NODE* popup = menu_item_at(menu, p);
    // An item without a popup ends the loop at once and is passed over.
    for (int i = 0; popup->popup && i < menu_item_count(popup->popup.get()); ++i) {
      const int id = menu_item_at(popup->popup.get(), i)->id;
      // The conditional picks one of the two maps itself, not a copy, and the increment starts a
      // new id at zero.
      if (id >= 1650 && id <= 1657) ++(p == 0 ? in_file : elsewhere)[id];
    }
  }
  menu_destroy(menu);
  // Looking up an id that was never counted gives 0, so a missing command fails this check just as
  // a doubled one does.
  for (int id = 1650; id <= 1657; ++id) EXPECT_EQ(in_file[id], 1) << id;
  EXPECT_TRUE(elsewhere.empty());
}

}  // namespace
