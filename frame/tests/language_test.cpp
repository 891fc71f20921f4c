/*
 * Follows the interface language from the product's language list to the loaded library. A hook
 * supplies the list, lang_table_build turns it into the language table, and app_choose_language
 * picks an entry from a command-line key or the registry value, asking in a list dialog when the
 * choice is bad or its library does not load. The tests use a temporary folder as program folder
 * and copy in just the libraries that should load; headless boxes record what was shown and give
 * the queued answers.
 */
#include "testing/build_paths.h"
#include "frame/language.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/app/appsvc.h"
#include "core/app/hooks.h"
#include "core/msg/txt.h"
#include "platform/files/paths.h"
#include "platform/settings/registry.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The language list that product information kind 22 answers.
std::vector<std::uint16_t> g_list;
// Copies the list as raw 16-bit words: a count first, then that many language indexes. The hook
// gets no buffer size, so the caller's buffer must hold the longest list used, six words.
int list_hook(int kind, char* out) {
  if (kind != 22) return 0;
  std::memcpy(out, g_list.data(), g_list.size() * sizeof(std::uint16_t));
  return 1;
}

// Reads only the first lang_count entries, so the result shows what the last table build kept and
// in which order.
std::vector<std::string> stems() {
  std::vector<std::string> out;
  for (int i = 0; i < lang_state.lang_count; ++i) out.push_back(lang_state.lang_table[i].stem);
  return out;
}

class LanguageTest : public ::testing::Test {
 protected:
  // The hook and the list must be in place before lang_table_build, which reads them. The list {2,
  // 0, 1} gives two languages, Ru and Eng.
  void SetUp() override {
    plat::set_program_folder(dir_.str());
    plat::registry().set_file(dir_.str() + "registry.reg");
    hook_set(HOOK_PRODUCT_INFO, &list_hook);
    g_list = {2, 0, 1};
    lang_table_build();
  }
  // The hook, the registry file and the program folder are process-wide. They are reset here,
  // before the fixture's members, and with them the temporary folder, are destroyed.
  void TearDown() override {
    app_hooks[HOOK_PRODUCT_INFO] = nullptr;
    txt_lang_free();
    plat::registry().set_file("");
    plat::set_program_folder("");
  }
  // A language library beside the program for a stem (a copy of the Russian one).
  void provide(const std::string& stem) {
    fs::copy_file(ordel_test::build_path(ORDEL_PROGRAM_DIR_FOR_TESTS) + "OrdelRu.so",
                  std::string(app_program_path()) + stem + ".so", fs::copy_options::overwrite_existing);
  }
  // Needs at least one box shown, since back() of an empty list is undefined; the tests assert the
  // count first.
  const std::string& last_box() { return boxes_.shown().back().text; }

  ordel_test::TempFolder dir_{"language"};
  ordel_test::HeadlessBoxes boxes_;
};

TEST_F(LanguageTest, TheLanguageListFallsBackToEveryLanguage) {
  // Indexes run Ru 0, Eng 1, Pol 2, Bgr 3, and the table keeps the list's order: {3, 2, 7, 1} has
  // three entries, 7 is dropped, and Pol, Eng remain.
  const struct {
    std::vector<std::uint16_t> list;
    std::vector<std::string> stems;
  } cases[] = {
      {{2, 0, 3}, {"Ru", "Bgr"}},
      {{3, 2, 7, 1}, {"Pol", "Eng"}},            // an index of 4 or more beside valid ones is skipped
      {{0}, {"Ru", "Eng", "Pol", "Bgr"}},        // no language
      {{5, 0, 1, 2, 3, 0}, {"Ru", "Eng", "Pol", "Bgr"}},  // too many
      {{2, 4, 9}, {"Ru", "Eng", "Pol", "Bgr"}},  // none valid
  };
  for (const auto& c : cases) {
    g_list = c.list;
    lang_table_build();
    EXPECT_EQ(stems(), c.stems) << c.list[0];
  }
  // The last case left the full table, so Bgr sits at 3. A stem matches without regard to case,
  // and the language's Russian name works too.
  EXPECT_EQ(lang_lookup("bgr"), 3);
  EXPECT_EQ(lang_lookup("Болгарский"), 3);
  EXPECT_EQ(lang_lookup("Klingon"), -1);
}

TEST_F(LanguageTest, StartUpErrorTexts) {
  char message[1024], caption[256];
  // Of the last two arguments the first chooses Russian or English texts; the second ends the
  // message with the notice that the program closes, or with 0 asks for another choice.
  txt_language_error_text(message, sizeof message, caption, sizeof caption, 0, nullptr, 1, 1);
  EXPECT_STREQ(caption, "D7Adir 6.0 ФАТАЛЬНАЯ ОШИБКА ИНИЦИАЛИЗАЦИИ!!!");
  const std::string text = message;
  EXPECT_EQ(text.rfind("Отсутствует или испорчен файл с языковыми ресурсами (РУССКИЙ)\n\n", 0), 0u);
  EXPECT_NE(text.find("Ru.so\n\nПрограмма будет закрыта"), std::string::npos);

  // Index -1 stands for a bad command-line key, which is quoted in the message.
  txt_language_error_text(message, sizeof message, caption, sizeof caption, -1, "/l:xx", 0, 0);
  EXPECT_STREQ(caption, "D7Adir 6.0 STARTUP ERROR!!!");
  EXPECT_STREQ(message,
               "Invalid language key in command line\n\n/l:xx\n\nSelect existing language to continue,\n"
               "or press [Cancel] to exit");
  // A failing index of the count is the registry's.
  txt_language_error_text(message, sizeof message, caption, sizeof caption, lang_state.lang_count, nullptr, 0, 1);
  EXPECT_STREQ(message, "Invalid language entry in system registry\n\nProgram will by canceled");
}

TEST_F(LanguageTest, ProgramPathDropsOnlyTheFileNamesExtension) {
  const std::string path = app_program_path();
  EXPECT_EQ(path, dir_.str() + "frame_tests");
  char lib[4096];
  // The stem is joined straight to the program's name, giving frame_testsEng.so.
  lang_library_path(1, lib, sizeof lib);
  EXPECT_EQ(std::string(lib), path + "Eng.so");
}

TEST_F(LanguageTest, TheRegistryValueChoosesAndABadOneAsks) {
  provide("Ru");
  provide("Eng");
  ASSERT_EQ(app_choose_language(""), 1);  // no value: language 0
  EXPECT_EQ(lang_state.lang_current, 0);
  EXPECT_EQ(app_is_mode_25(), 1);
  EXPECT_EQ(boxes_.ui().lists().size(), 0u);

  reg_write_int("CurrentLanguageNumber", 1);
  ASSERT_EQ(app_choose_language(""), 1);
  EXPECT_EQ(lang_state.lang_current, 1);
  EXPECT_EQ(app_is_mode_25(), 0);
  EXPECT_EQ(lang_state.lang_chosen_in_dialog, 0);

  // Value 7: every loadable language listed, the first loadable preselected.
  reg_write_int("CurrentLanguageNumber", 7);
  // The answer is a row of the shown list, not a language index; here row 1 happens to be language
  // 1.
  boxes_.ui().push_list_choices({1});
  ASSERT_EQ(app_choose_language(""), 1);
  const auto& shown = boxes_.ui().lists().back();
  EXPECT_EQ(shown.items, (std::vector<std::string>{"РУССКИЙ", "АНГЛИЙСКИЙ"}));
  EXPECT_EQ(shown.selected, 0);
  EXPECT_EQ(shown.cancel_text, "Отмена");
  EXPECT_NE(shown.message.find("В системном реестре неверная запись о языке интерфейса"), std::string::npos);
  EXPECT_EQ(lang_state.lang_current, 1);
  EXPECT_EQ(lang_state.lang_chosen_in_dialog, 1);
}

TEST_F(LanguageTest, ACommandLineKeyChoosesAndAnUnknownOneAsks) {
  provide("Ru");
  provide("Eng");
  // The key is accepted with - or /, in either case and after other arguments, and its value may
  // be a stem or an English name.
  ASSERT_EQ(app_choose_language("-l:eng"), 1);
  EXPECT_EQ(lang_state.lang_current, 1);
  ASSERT_EQ(app_choose_language("a.j7 /L:Russian"), 1);
  EXPECT_EQ(lang_state.lang_current, 0);

  ASSERT_EQ(app_choose_language("-l:xx"), 1);  // the default answer keeps the preselected language
  EXPECT_NE(boxes_.ui().lists().back().message.find("Ошибка в командной строке при задании языка интерфейса\n\n-l:xx"),
            std::string::npos);
  EXPECT_EQ(lang_state.lang_current, 0);
  EXPECT_EQ(lang_state.lang_chosen_in_dialog, 1);
}

TEST_F(LanguageTest, AMissingLibraryAsksAndACancelEndsStartUp) {
  provide("Ru");
  // English is named but missing: the dialog lists what loads, without it.
  boxes_.ui().push_list_choices({plat::LIST_CANCELLED});
  // After the cancel no language stays loaded, and the one closing box names the language that was
  // asked for, not the one listed.
  EXPECT_EQ(app_choose_language("-l:English"), 0);
  EXPECT_EQ(boxes_.ui().lists().back().items, (std::vector<std::string>{"РУССКИЙ"}));
  EXPECT_EQ(lang_state.lang_current, -1);
  EXPECT_FALSE(txt_lang_loaded());
  ASSERT_EQ(boxes_.count(), 1u);
  EXPECT_EQ(boxes_.shown()[0].type, plat::MB_OK | plat::MB_ICONERROR | plat::MB_TASKMODAL);
  EXPECT_EQ(boxes_.shown()[0].caption, "D7Adir 6.0 ФАТАЛЬНАЯ ОШИБКА ИНИЦИАЛИЗАЦИИ!!!");
  EXPECT_NE(last_box().find("(АНГЛИЙСКИЙ)"), std::string::npos);
  EXPECT_NE(last_box().find("Программа будет закрыта"), std::string::npos);

  // With the default answer the loaded language stays, and is stored.
  ASSERT_EQ(app_choose_language("-l:English"), 1);
  EXPECT_EQ(lang_state.lang_current, 0);
  // The dialog was used, so the choice is written; the default -1 would show up if it were not.
  app_store_language();
  EXPECT_EQ(reg_read_int("CurrentLanguageNumber", -1), 0);
  char name[260];
  reg_read_text("CurrentLanguageName", nullptr, name, "");
  EXPECT_STREQ(name, "Русский");
}

TEST_F(LanguageTest, NoLoadableLibraryEndsStartUp) {
  // With nothing to list the dialog is skipped and the closing box names language 0, the choice
  // for a missing registry value.
  EXPECT_EQ(app_choose_language(""), 0);
  EXPECT_EQ(boxes_.ui().lists().size(), 0u);
  ASSERT_EQ(boxes_.count(), 1u);
  EXPECT_NE(last_box().find("(РУССКИЙ)"), std::string::npos);
}

TEST_F(LanguageTest, FontsShowASetOfTheirOwnOrThroughTheScreen) {
  plat::HeadlessUi& ui = boxes_.ui();
  EXPECT_EQ(font_has_charset(ui.message_font(), plat::RUSSIAN_CHARSET), 1);  // default set, shown Cyrillic
  // A font of the default set follows the screen's set, so the same font now answers 0, while a
  // font created with the Cyrillic set still answers 1.
  ui.set_screen_charset(plat::ANSI_CHARSET);
  EXPECT_EQ(font_has_charset(ui.message_font(), plat::RUSSIAN_CHARSET), 0);
  plat::LogFont cyrillic{};
  cyrillic.char_set = plat::RUSSIAN_CHARSET;
  plat::FontHandle font = ui.create_font(cyrillic);
  EXPECT_EQ(font_has_charset(font, plat::RUSSIAN_CHARSET), 1);
  ui.delete_font(font);
  EXPECT_EQ(font_has_charset(nullptr, plat::RUSSIAN_CHARSET), 0);
}

TEST_F(LanguageTest, OnlyALanguageChosenInTheDialogIsStored) {
  provide("Ru");
  ASSERT_EQ(app_choose_language(""), 1);
  app_store_language();
  // Reading back the default -1 proves that no value was written.
  EXPECT_EQ(reg_read_int("CurrentLanguageNumber", -1), -1);
}

}  // namespace
