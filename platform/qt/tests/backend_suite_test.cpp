// One suite of questions asked of both backends with one answer script: the
// Qt backend, playing the script on real widgets, gives the headless answers.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_ui.h"
#include "platform/text/codepage.h"
#include "platform/ui/ui_headless.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"

namespace {

using plat::utf8_to_cp1251;

// What one backend answered, as text lines that compare whole.
using Answers = std::vector<std::string>;

// The context that ask_everything hands to run_dialog. ui has to be set before a dialog runs,
// since dialog_proc calls through it from the first Create message on; messages grows with each
// call and is cleared between runs by the caller.
struct DialogLog {
  plat::UiBackend* ui = nullptr;
  std::vector<std::string> messages;
};

// A dialog built in code: an edit, a check box, a drop list, a button that
// ends the dialog with its id, and Enter that ends it with 1.
void dialog_proc(plat::WindowHandle dialog, const plat::UiDialogMessage& m, void* context) {
  auto& log = *static_cast<DialogLog*>(context);
  // Logged before the message is acted on, so whatever a call below sets off is listed after its
  // cause. The form is event:id:code: pressing the button gives "1:13:0".
  log.messages.push_back(std::to_string(static_cast<int>(m.event)) + ":" + std::to_string(m.id) + ":" +
                         std::to_string(m.code));
  // The list is filled only now, when its control exists. Selecting entry 0 here adds no line to
  // the expected log; the script's later "select 12 1" does, as "1:12:2".
  if (m.event == plat::UiDialogEvent::Create) {
    plat::WindowHandle combo = log.ui->dialog_item(dialog, 12);
    for (const char* item : {"first", "second", "third"}) log.ui->combo_add(combo, item);
    log.ui->combo_select(combo, 0);
  }
  // Edits, checks and selections arrive as Command too (the edit's change is "1:10:1"), so the id
  // must be tested or the first change would end the dialog.
  if (m.event == plat::UiDialogEvent::Command && m.id == 13) log.ui->dialog_end(dialog, 13);
  if (m.event == plat::UiDialogEvent::Enter) log.ui->dialog_end(dialog, 1);
}

plat::UiDialog code_built_dialog() {
  plat::UiDialog d;
  d.caption = "code-built";
  d.width = 300;
  d.height = 160;
  using K = plat::UiControlClass;
  // The ids 10 to 13 are the ones the script names in set, check, select and press, and their
  // order here is the order of the expected messages. Rectangles are left, top, right, bottom.
  d.controls = {{K::Edit, 10, {10, 10, 200, 34}, "old", plat::UI_TAB_STOP},
                {K::CheckBox, 11, {10, 40, 200, 64}, "flag", plat::UI_TAB_STOP},
                {K::Combo, 12, {10, 70, 200, 94}, "", plat::UI_DROP_LIST | plat::UI_TAB_STOP},
                {K::Button, 13, {10, 110, 100, 140}, "Apply", plat::UI_TAB_STOP},
                {K::Button, 1, {110, 110, 200, 140}, "OK", plat::UI_DEFAULT_BUTTON | plat::UI_TAB_STOP}};
  return d;
}

using Commands = std::vector<std::pair<plat::WindowHandle, int>>;

// Puts every question of the suite to one backend. Questions of one kind must keep their order and
// number, because the script's answers to that kind are matched to them in turn. folder is in
// cp1251, while the script holds the same path in UTF-8. commands refers to the backend's live
// list, so the menu part sees what each popup adds.
Answers ask_everything(plat::UiBackend& ui, const std::string& folder, const Commands& commands) {
  Answers out;
  // Each part is followed by a space, so a line ends in one, and an empty part leaves two in a
  // row, as in the cancelled folder line. Numbers go through to_string first: += with an int would
  // append a single character.
  const auto say = [&out](auto... parts) {
    std::string line;
    ((line += parts, line += ' '), ...);
    out.push_back(line);
  };
  for (unsigned type : std::initializer_list<unsigned>{plat::MB_YESNOCANCEL | plat::MB_ICONQUESTION, plat::MB_OKCANCEL | plat::MB_ICONWARNING,
                        plat::MB_ABORTRETRYIGNORE | plat::MB_ICONERROR, plat::MB_YESNO, plat::MB_OK,
                        plat::MB_RETRYCANCEL | plat::MB_DEFBUTTON2})
    say("box", std::to_string(ui.message_box(nullptr, "text", "caption", type)));

  // The same list is asked twice. "list 2" returns the zero-based index of "c"; the cancel returns
  // -1, not the preselected 0.
  plat::UiListDialog list;
  list.caption = "list";
  list.message = "choose";
  list.ok_text = "OK";
  list.cancel_text = "Cancel";
  for (const char* item : {"a", "b", "c", "d"}) list.items.push_back({item, 0});
  list.selected = 0;
  say("list", std::to_string(ui.choose_list_item(nullptr, list)));
  say("list", std::to_string(ui.choose_list_item(nullptr, list)));

  plat::UiButtonBox buttons;
  buttons.text = "which";
  buttons.buttons = {"&One", "&Two", "&Cancel"};
  // Cancelling returns this index, so the second answer is 2 and not -1.
  buttons.cancel_button = 2;
  say("button", std::to_string(ui.button_box(nullptr, buttons)));
  say("button", std::to_string(ui.button_box(nullptr, buttons)));

  for (int i = 0; i < 2; ++i) {
    // Set anew for each round, so the cancelled one shows that the text is left as given.
    std::string text = "default";
    const bool ok = ui.ask_text(nullptr, "prompt", "title", text);
    say("input", ok ? "ok" : "cancel", text);
  }

  // Name and pattern alternate, and the pairs count from 1: "file #2" takes the second pair and
  // reports filter_index 2. The cancelled third round keeps the given folder and index 1.
  const std::string filter = utf8_to_cp1251("Тексты (*.txt)|*.txt|Все файлы|*");
  for (bool save : {false, true, false}) {
    plat::UiFileDialog file{"file", save ? utf8_to_cp1251("Данные|*.dat") : filter, 1, save, folder, {}, nullptr, nullptr};
    const bool ok = ui.choose_file(nullptr, file);
    say("file", ok ? "ok" : "cancel", file.path, std::to_string(file.filter_index));
  }

  // The folder chooser: a path the check refuses leaves it open for the next.
  for (int i = 0; i < 2; ++i) {
    std::string path = folder, checked;
    const bool ok = ui.choose_folder(nullptr, "folders", "title", path, [&checked](const std::string& typed) {
      // Every path the check sees is noted, so the log proves that "sub/bad" was refused before
      // "sub" was accepted. In the cancelled round the check is not called and the log stays
      // empty.
      checked += typed + ";";
      // The size test comes first because size() - 4 would wrap round on a shorter path and
      // compare would throw.
      return typed.size() < 4 || typed.compare(typed.size() - 4, 4, "/bad") != 0;
    });
    say("folder", ok ? "ok" : "cancel", path, checked);
  }

  std::uint32_t custom[16];
  // Sixteen distinct greys from 0 to 0x787878. A line is written below only for an entry that
  // changed, so the expected answers have none.
  for (int i = 0; i < 16; ++i) custom[i] = 0x010101u * static_cast<std::uint32_t>(i * 8);
  // The script's 112233 comes back as 3351057, which is 0x332211: the first pair of digits lands
  // in the low byte, red.
  for (int i = 0; i < 2; ++i) say("colour", std::to_string(ui.choose_color(nullptr, 0x00FF00, custom)));
  for (int i = 0; i < 16; ++i)
    if (custom[i] != 0x010101u * static_cast<std::uint32_t>(i * 8)) say("custom colour lost", std::to_string(i));

  for (int i = 0; i < 2; ++i) {
    // Font and colour start afresh each round. load_script pushes one choice only, so the second
    // round finds none, counts as cancelled and must leave these values alone.
    plat::LogFont font{-13, 0, 0, 0, 400, 0, 0, 0, plat::RUSSIAN_CHARSET, 0, 0, 0, 0, "Liberation Serif"};
    std::uint32_t colour = 0;
    const bool ok = ui.choose_font(nullptr, font, colour);
    say("font", ok ? "ok" : "cancel", font.face_name, std::to_string(font.height), std::to_string(font.weight),
        std::to_string(font.italic), std::to_string(colour));
  }

  // A chosen item reaches the owner as a command; none chosen, nothing.
  const std::vector<plat::UiMenuItem> menu = {{10, "ten", false, false, false},
                                              {0, "", true, false, false},
                                              {20, "twenty", false, true, false},
                                              {30, "thirty", false, false, true}};
  for (int i = 0; i < 3; ++i) {
    // popup_menu reports only that the menu was shown; a choice shows as growth of commands.
    // Without the size from before, the greyed 20 and the empty choice 0 would both repeat the 30
    // of the first round.
    const std::size_t before = commands.size();
    const bool shown = ui.popup_menu(nullptr, menu, 100, 100, nullptr);
    say("menu", shown ? "shown" : "not shown",
        commands.size() == before ? std::string("-") : std::to_string(commands.back().second));
  }

  DialogLog log{&ui, {}};
  for (int i = 0; i < 2; ++i) {
    // One log serves both runs; uncleared, the second line would begin with the messages of the
    // first.
    log.messages.clear();
    const int result = ui.run_dialog(nullptr, code_built_dialog(), dialog_proc, &log);
    std::string messages;
    for (const std::string& m : log.messages) messages += m + ",";
    say("dialog", std::to_string(result), messages);
  }
  return out;
}

// The script both runs play; the menu choices and the font have no lines of
// their own in it and are pushed.
std::string script(const std::string& folder_utf8) {
  // folder_utf8 must end with a separator, as file names are appended to it directly. The second
  // "dialog" has no steps, so it ends through Enter with result 1.
  return "box yes\nbox cancel\nbox retry\nbox no\nbox default\nbox default\n"
         "list 2\nlist cancel\nbutton 1\ncancel button\n"
         "input Привет, мир\ncancel input\n"
         "file #2 " + folder_utf8 + "открыть.txt\n"
         "file #1 " + folder_utf8 + "сохранить.dat\n"
         "cancel file\n"
         "color 112233\ncolor cancel\n"
         "folder " + folder_utf8 + "sub/bad\nfolder " + folder_utf8 + "sub\nfolder cancel\n"
         "menu 30\nmenu 20\nmenu 0\n"
         "dialog\nset 10 Новый текст\ncheck 11 1\nselect 12 1\npress 13\n"
         "dialog\n";
}

// Needed before each run, since a run uses its answers up. Clearing first keeps leftovers of one
// run from answering the next. The Qt backend is fed from the headless object as well.
void load_script(const std::string& folder_utf8) {
  plat::HeadlessUi& h = plat::headless_ui();
  h.clear_scripts();
  EXPECT_TRUE(h.load_answer_script(script(folder_utf8)).empty());
  plat::LogFont bold{-16, 0, 0, 0, 700, 1, 0, 0, plat::RUSSIAN_CHARSET, 0, 0, 0, 0, "Liberation Sans"};
  h.push_font_choice(bold, 0x0000FF);
}

class BackendSuite : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(folder.path() / "открыть.txt") << "x";
  }
  // Runs even when an ASSERT has left the test early, so Qt does not stay up for the next test.
  void TearDown() override { plat::qtui::ui_stop_qt(); }
  ordel_test::HeadlessBoxes boxes;
  ordel_test::TempFolder folder{"backend_suite"};
};

TEST_F(BackendSuite, QtGivesTheHeadlessAnswers) {
  const std::string dir = folder.str();
  load_script(dir);
  const Answers headless = ask_everything(plat::headless_ui(), utf8_to_cp1251(dir), plat::headless_ui().commands());

  char name[] = "t";
  char* argv[] = {name, nullptr};
  ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
  ASSERT_FALSE(plat::ui().headless());
  load_script(dir);
  // The cast gives access to the Qt backend's own commands() and confirms that it is the one
  // installed.
  auto* backend = dynamic_cast<plat::qtui::QtBackend*>(&plat::ui());
  ASSERT_TRUE(backend);
  const Answers qt = ask_everything(*backend, utf8_to_cp1251(dir), backend->commands());

  // The answers themselves, not only their agreement.
  const Answers expected = {
      "box 6 ", "box 2 ", "box 4 ", "box 7 ", "box 1 ", "box 2 ", "list 2 ", "list -1 ", "button 1 ", "button 2 ",
      "input ok " + utf8_to_cp1251("Привет, мир") + " ", "input cancel default ",
      "file ok " + utf8_to_cp1251(dir + "открыть.txt") + " 2 ",
      "file ok " + utf8_to_cp1251(dir + "сохранить.dat") + " 1 ",
      "file cancel " + utf8_to_cp1251(dir) + " 1 ",
      "folder ok " + utf8_to_cp1251(dir + "sub") + " " + utf8_to_cp1251(dir + "sub/bad;" + dir + "sub;") + " ",
      "folder cancel " + utf8_to_cp1251(dir) + "  ",
      "colour 3351057 ", "colour -1 ",
      "font ok Liberation Sans -16 700 1 255 ", "font cancel Liberation Serif -13 400 0 0 ",
      // A greyed item cannot be chosen.
      "menu shown 30 ", "menu shown - ", "menu shown - ",
      // Create; focus and change of the edit, the check box, the list; the button.
      "dialog 13 0:0:0,2:10:0,1:10:1,2:11:0,1:11:0,2:12:0,1:12:2,2:13:0,1:13:0, ",
      "dialog 1 0:0:0,4:0:0, ",
  };
  // Each run is held against the fixed list, so a failure shows which backend strayed, and a
  // mistake common to both is caught too.
  EXPECT_EQ(headless, expected);
  EXPECT_EQ(qt, expected);
}

// The preview callback captures nothing, so it records the paths here.
std::vector<std::string> g_previewed;

TEST_F(BackendSuite, TheFileDialogPreviewsTheFileMadeCurrent) {
  char name[] = "t";
  char* argv[] = {name, nullptr};
  ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
  const std::string dir = folder.str();
  ASSERT_TRUE(plat::headless_ui().load_answer_script("file " + dir + "открыть.txt\n").empty());
  plat::UiFileDialog file{"file", utf8_to_cp1251("Тексты|*.txt"), 1, false, utf8_to_cp1251(dir), {}, nullptr, nullptr};
  file.preview = [](plat::WindowHandle pane, plat::WindowHandle info, plat::WindowHandle, const char* path, void*) {
    // Recorded before the surface is checked: a failing ASSERT in the lambda leaves only the
    // lambda, and the test body goes on.
    g_previewed.push_back(path);
    plat::Surface2D* surface = plat::ui().window_surface(pane);
    ASSERT_NE(surface, nullptr);
    EXPECT_GT(surface->width(), 100);
    plat::ui().window_set_text(info, "seen");
  };
  g_previewed.clear();
  ASSERT_TRUE(plat::ui().choose_file(nullptr, file));
  EXPECT_EQ(file.path, utf8_to_cp1251(dir + "открыть.txt"));
  // Must stop the test here, as back() on an empty vector is undefined. Only the last path is
  // compared, so earlier previews are allowed.
  ASSERT_FALSE(g_previewed.empty());
  EXPECT_EQ(g_previewed.back(), utf8_to_cp1251(dir + "открыть.txt"));
}

}  // namespace
