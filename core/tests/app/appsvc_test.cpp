/*
 * Checks the application services against files in a temporary folder: recent lists, registry
 * values, the user menu, start-up messages, dates, paths, child processes, log lines and fonts.
 * Each test gets its own registry file and state folder, and a capture object that collects the
 * boxes and message lines shown. Seams replaced by a test are put back in TearDown, while the
 * environment variables and the program folder are put back by the tests that change them. Child
 * processes are observed through a helper program that writes its arguments to a file.
 */
#include "testing/build_paths.h"
#include "core/app/appsvc.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/app/app_record.h"
#include "core/app/app_time.h"
#include "core/app/seams.h"
#include "core/msg/ui_text.h"
#include "core/tests/capture.h"
#include "core/tests/test_env.h"
#include "platform/files/paths.h"
#include "platform/settings/profile.h"
#include "platform/settings/registry.h"
#include "platform/text/codepage.h"
#include "testing/temp_folder.h"

namespace {

using Strings = std::vector<std::string>;

class AppServicesTest : public ::testing::Test {
 protected:
  // Loads the language once for the whole suite; the expected message texts depend on it.
  static void SetUpTestSuite() { ASSERT_TRUE(test_env::load_language()); }
  void SetUp() override {
    plat::set_registry_file(dir_.str() + "registry.reg");
    test_env::use_state_folder(dir_);
  }
  // The seams a test replaces go back for the tests after it.
  void TearDown() override {
    app_seams = seams_;
    plat::set_registry_file("");
  }
  // Copied when the fixture object is made, which happens anew for each test and before its body
  // can replace a seam.
  const APP_SEAMS seams_ = app_seams;

  // Reads a list back in its own order, newest first. Entries are numbered from 1, and one that
  // recent_get answers with 0 is left out.
  static Strings recent(int list) {
    Strings out;
    char path[260];
    for (int n = 1; n <= recent_count(list); ++n)
      if (recent_get(path, n, 0, list)) out.emplace_back(path);
    return out;
  }
  static bool has_value(const std::string& name) {
    return plat::registry().query(plat::RegRoot::local_machine, app_registry_key(), name) == plat::RegStatus::ok;
  }

  ordel_test::TempFolder dir_{"appsvc"};
  test_capture::Capture capture_;
};

TEST_F(AppServicesTest, RecentListsKeepNineNewestFirst) {
  for (int i = 1; i <= 9; ++i) recent_files_update(("/p/" + std::to_string(i) + ".j7").c_str(), 0, 0);
  EXPECT_EQ(recent_count(0), 9);
  recent_files_update("/p/new.j7", 0, 0);
  Strings list = recent(0);
  ASSERT_EQ(list.size(), 9u);
  EXPECT_EQ(list.front(), "/p/new.j7");
  EXPECT_EQ(list.back(), "/p/2.j7");  // the oldest went
  // The list stands at new, 9, 8, 7 and so on. The name matches /p/8.j7 despite the case, so that
  // entry moves to the front in its new spelling and the count stays 9.
  recent_files_update("/P/8.J7", 0, 0);  // the third, in other letter case
  list = recent(0);
  EXPECT_EQ(list.size(), 9u);
  EXPECT_EQ(list[0], "/P/8.J7");
  EXPECT_EQ(list[1], "/p/new.j7");
  EXPECT_EQ(list[2], "/p/9.j7");
  EXPECT_TRUE(recent(1).empty());
  EXPECT_TRUE(has_value("TotalMRU"));
  EXPECT_TRUE(has_value("MRUFile9"));

  // Removing a name that is not there answers 0.
  EXPECT_EQ(recent_files_remove("/none.j7", 0, 0), 0);
  EXPECT_EQ(recent_files_remove("/p/new.j7", 0, 0), 1);
  EXPECT_EQ(recent(0).size(), 8u);
  // Eight entries are left, so the value of the ninth must be deleted too, or it would linger
  // behind the count.
  EXPECT_FALSE(has_value("MRUFile9"));
  recent_files_clear(0, 0);
  EXPECT_FALSE(has_value("TotalMRU"));

  recent_files_update("/m/only.mac", 0, 1);
  EXPECT_EQ(recent(1), (Strings{"/m/only.mac"}));
  EXPECT_EQ(recent_files_remove("/m/only.mac", 0, 1), 1);
  EXPECT_FALSE(has_value("TotalMRM"));  // deleted, not written as 0
  EXPECT_FALSE(has_value("MRMFile1"));
}

TEST_F(AppServicesTest, RecentCountsAreClampedAndEntriesReadToTheFirstGap) {
  // The stored count is not taken as it stands: 15 is read as 9 and -3 as 0.
  reg_write_int("TotalMRU", 15);
  EXPECT_EQ(recent_count(0), 9);
  reg_write_int("TotalMRU", -3);
  EXPECT_EQ(recent_count(0), 0);
  // Stored as text here, and still read as the number 2.
  reg_write_string("TotalMRM", "2");
  reg_write_string("MRMFile1", "/a.mac");
  reg_write_string("MRMFile2", "/b.mac");
  EXPECT_EQ(recent_count(7), 2);  // a list index outside 0..1 is 1
  char out[260];
  // Past the end the answer is 0 and the buffer is emptied, so no earlier path remains in it.
  EXPECT_EQ(recent_get(out, 5, 0, 1), 0);
  EXPECT_STREQ(out, "");
  // A number below 1 gives the first entry. The answer is the length of the text, 6 for "/a.mac".
  EXPECT_EQ(recent_get(out, -1, 0, 1), 6);
  EXPECT_STREQ(out, "/a.mac");
  // Stands in for the path shortener and prints the width it was given, so "w90" shows both that
  // the third argument of recent_get turns shortening on and that 90 is passed.
  app_seams.path_shorten = [](const char*, char* o, int width) { std::snprintf(o, 8, "w%d", width); };
  EXPECT_EQ(recent_get(out, 2, 1, 1), 3);
  EXPECT_STREQ(out, "w90");
  app_seams.path_shorten = nullptr;
  int rebuilt = -1;
  // The seam is a plain function pointer, so its lambda cannot capture; the static pointer carries
  // the address of the local instead.
  static int* rebuilt_at = &rebuilt;
  app_seams.recent_menu_rebuild = [](int list) { *rebuilt_at = list; };
  recent_files_update("/c.mac", 1, 1);
  app_seams.recent_menu_rebuild = nullptr;
  EXPECT_EQ(rebuilt, 1);
}

TEST_F(AppServicesTest, RegistryValuesUnderTheProgramKey) {
  EXPECT_EQ(app_registry_key().rfind("Software\\Vorn\\", 0), 0u);
  reg_write_string("Text", "123abc");
  // The leading digits of a text value are taken and the rest is ignored.
  EXPECT_EQ(reg_read_int("Text", 7), 123);
  reg_write_int("Number", -5);
  EXPECT_EQ(reg_read_int("Number", 7), -5);
  EXPECT_EQ(reg_read_int("Missing", 7), 7);
  plat::registry().write(plat::RegRoot::local_machine, app_registry_key(), "Bytes", plat::reg_binary("\x01\x02"));
  // Binary data is not read as a number, so the default comes back.
  EXPECT_EQ(reg_read_int("Bytes", 7), 7);
  plat::registry().write(plat::RegRoot::local_machine, app_registry_key(), "Big", {5, std::string("\x01\x00\x00\x00", 4)});
  // The bytes 01 00 00 00 are read low byte first and give 1; swapped they would give 16777216.
  EXPECT_EQ(reg_read_int("Big", 7), 1);  // as stored, not swapped
  char text[260];
  std::uint32_t type = 0;
  EXPECT_EQ(reg_read_text("Text", &type, text, "def"), 1);
  EXPECT_STREQ(text, "123abc");
  EXPECT_EQ(type, plat::REG_SZ);
  // For a missing value the default is copied out and the answer is 0; reg_read_text_len answers
  // -1 in the same case.
  EXPECT_EQ(reg_read_text("Missing", nullptr, text, "def"), 0);
  EXPECT_STREQ(text, "def");
  EXPECT_EQ(reg_read_text_len("Missing", text, ""), -1);
  EXPECT_EQ(reg_delete_value("Text"), 1);
  EXPECT_EQ(reg_delete_value("Text"), 0);

  char owner[20], org[20];
  EXPECT_EQ(sys_get_registered_owner(owner, org), 1);
  const passwd* pw = getpwuid(getuid());
  ASSERT_NE(pw, nullptr);
  // With neither name in the registry yet, the owner still comes back filled.
  EXPECT_FALSE(std::string(owner).empty());
  plat::registry().write_string(plat::RegRoot::local_machine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                                "RegisteredOrganization", "An organisation with a long name");
  EXPECT_EQ(sys_get_registered_owner(owner, org), 1);
  // Once the organisation is in the registry the missing owner stays empty. The longer text is cut
  // to 19 characters and the closing zero, to fit the 20 bytes of the buffer.
  EXPECT_STREQ(owner, "");
  EXPECT_STREQ(org, "An organisation wit");
}

TEST_F(AppServicesTest, UserMenuItemsRunTheirCommand) {
  // umenu_run leaves its command in ui_record, so the records must exist first.
  app_records_alloc();
  EXPECT_EQ(umenu_count(), 0);
  EXPECT_EQ(umenu_set_count(3), 1);
  // The part before # is the caption and the part after it the command. The answer is the length
  // of the whole text: 10 + 1 + 9 = 20.
  EXPECT_EQ(umenu_set_item(0, "Draw a box#box 10 10"), 20);
  EXPECT_EQ(umenu_set_item(1, "redraw"), 6);
  EXPECT_EQ(umenu_count(), 3);
  char item[128];
  EXPECT_EQ(umenu_get_item(0, item, sizeof item), 20);
  // Menu ids start at 1260 for item 0, so with a count of 3 the id 1263 is the first one refused.
  EXPECT_EQ(umenu_run(1260), 1);
  EXPECT_STREQ(ui_record->pending_command, "box 10 10");
  // An item without # is its own command.
  EXPECT_EQ(umenu_run(1261), 1);
  EXPECT_STREQ(ui_record->pending_command, "redraw");
  EXPECT_EQ(umenu_run(1263), 0);  // beyond the count
  EXPECT_EQ(umenu_run(1280), 0);
  EXPECT_EQ(umenu_run(1259), 0);
  // A key format in the file that would read more than one number is not used.
  plat::profile_write_string(umenu_file(), "UserMenu", "Item%d", "%s%s%n");
  // The unusable format is passed over and the usual key is read, so item 1 is still "redraw", 6
  // characters long.
  EXPECT_EQ(umenu_get_item(1, item, sizeof item), 6);
  plat::profile_write_string(umenu_file(), "UserMenu", "Item%d", "Entry%d");
  plat::profile_write_string(umenu_file(), "UserMenu", "Entry2", "other");
  // A format with a single number is used. Keys count from 1, so item 1 is read from Entry2 and
  // gives "other", 5 characters long.
  EXPECT_EQ(umenu_get_item(1, item, sizeof item), 5);
  EXPECT_TRUE(plat::file_exists(test_env::user_folder(dir_) + "j7wumenu.ini"));
  app_records_free();
}

// Kinds 0 to 3 and the unlisted 9 each show a box with one OK button, and a missing name is shown
// as "?". Kind 4 writes a message line instead. The answer is 0 in every case.
TEST_F(AppServicesTest, StartUpMessagesByKind) {
  const struct {
    int kind;
    const char *a, *b;
    std::string text, caption;
  } cases[] = {
      {0, "OrdelRu.so", nullptr, "Не обнаружена языковая DLL\nOrdelRu.so", "Language DLL is missing"},
      {1, nullptr, nullptr, "Не обнаружена чертежная информация\n?", "Draft file is missing"},
      {2, "libSqueza.so", nullptr, "Файл отсутствует или плохой\nlibSqueza.so", "File is missing or one is bad"},
      {3, "base.mdb", "Items", "В базе base.mdb отсутствует или плохая таблица\nItems",
       "Table in base is missing or one is bad"},
      {9, "x", nullptr, "Системная ошибка\nx", "System error"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(msg_file_missing(c.kind, c.a, c.b), 0);
    ASSERT_FALSE(capture_.boxes().shown().empty());
    EXPECT_EQ(capture_.boxes().last_text(), c.text);
    EXPECT_EQ(capture_.boxes().shown().back().caption, c.caption);
    EXPECT_EQ(capture_.boxes().shown().back().type & plat::MB_TYPEMASK, plat::MB_OK);
  }
  const std::size_t boxes = capture_.boxes().count();
  EXPECT_EQ(msg_file_missing(4, "base.mdb", nullptr), 0);
  EXPECT_EQ(capture_.boxes().count(), boxes);
  EXPECT_EQ(test_capture::lines(), (Strings{"В базе base.mdb отсутствует или плохая таблица ?"}));
  // With the flag off, kind 4 writes nothing: the line count below is still the 1 from the call
  // before.
  app_state.app_report_missing_tables = 0;
  EXPECT_EQ(msg_file_missing(4, "base.mdb", "T"), 0);
  app_state.app_report_missing_tables = 1;
  EXPECT_EQ(test_capture::lines().size(), 1u);
}

TEST_F(AppServicesTest, DateAndTimeTexts) {
  char out[260];
  EXPECT_STREQ(date_format_digits(5, 3, 2024, out), "05.03.2024");
  EXPECT_STREQ(time_format_digits(7, 8, 9, out), "07:08:09");
  // Negative seconds leave the seconds out.
  EXPECT_STREQ(time_format_digits(7, 8, -1, out), "07:08");
  const char* tz = std::getenv("TZ");
  // Copied before setenv, which may overwrite the text that getenv points to.
  const std::string saved = tz ? tz : "";
  setenv("TZ", "UTC", 1);
  // Makes the C library take up the changed zone; with UTC the expected texts hold on a machine in
  // any zone.
  tzset();
  // The last argument chooses the form: 1 gives digits with seconds, 0 gives the month and weekday
  // in words without seconds.
  EXPECT_STREQ(time_format("At ", out, 1700000000, 1), "At 14.11.2023 22:13:20");
  EXPECT_STREQ(time_format(nullptr, out, 1700000000, 0), "14 ноября 2023 г. (вторник) 22:13");
  // 1700000000 s after 1970 in 100 ns steps after 1601.
  EXPECT_STREQ(filetime_format("", out, (1700000000ull + 11644473600ull) * 10000000ull, 1), "14.11.2023 22:13:20");
  // A variable that was not set before is removed again, since an empty TZ is not the same as
  // none.
  if (tz)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
  EXPECT_GT(sys_time_now(), 1700000000);
}

TEST_F(AppServicesTest, ProgramFolderPaths) {
  char out[260];
  // The paths come back in code page 1251, so the folder is converted before it is compared.
  const std::string folder = plat::utf8_to_cp1251(plat::program_folder());
  EXPECT_EQ(std::string(path_in_program_folder(out, "libX.so")), folder + "libX.so");
  // A name that is already a full path, with a drive or a leading slash, is passed through; the
  // quoting form adds no quotes to it either.
  EXPECT_STREQ(path_in_program_folder(out, "C:\\x\\y.dll"), "C:\\x\\y.dll");
  EXPECT_EQ(std::string(path_in_program_folder_quoted(out, "a.exe", 1)), "\"" + folder + "a.exe\"");
  EXPECT_STREQ(path_in_program_folder_quoted(out, "/x/a.exe", 1), "/x/a.exe");
  EXPECT_FALSE(lib_load_program_folder("NoSuchLibrary.dll").loaded());
  EXPECT_TRUE(lib_load_program_folder("OrdelRu.so").loaded());
}

// Waits until the child wrote its arguments down (it runs on its own).
Strings echoed(const std::string& file) {
  // proc_start does not wait for the child, so the file is polled for, up to 1000 times 10 ms or
  // about ten seconds.
  for (int i = 0; i < 1000 && !plat::file_exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  Strings lines;
  const std::string text = plat::read_file(file).value_or("");
  // Takes only text closed by a line feed, so the empty piece after the last one adds no entry.
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// The blanks, the semicolon and the $( ) are there because a shell would split or run them; the
// child has to report the text as one unchanged argument.
TEST_F(AppServicesTest, ProcessesGetTheirArgumentsSeparatelyAndNoShellSeesThem) {
  const std::string program_folder = dir_.str() + "my programs/";
  ASSERT_TRUE(plat::make_folders(program_folder));
  const std::string program = program_folder + "arg echo";
  std::filesystem::copy_file(ordel_test::build_path(ORDEL_ARGECHO), program);
  const std::string out = dir_.str() + "out.txt";
  // The child inherits this variable and writes its arguments to the file it names.
  setenv("ARGECHO_OUT", out.c_str(), 1);
  ASSERT_EQ(proc_start(program.c_str(), "an argument; with blanks $(touch x)", 0), 1);
  EXPECT_EQ(echoed(out), (Strings{program, "an argument; with blanks $(touch x)"}));
  // Without this, echoed would find the earlier file at once and return the old arguments.
  std::filesystem::remove(out);
  // Quotes around the program and around the argument are taken off before the start, so the child
  // sees neither.
  ASSERT_EQ(proc_start(("\"" + program + "\"").c_str(), "\"quoted already\"", 0), 1);
  EXPECT_EQ(echoed(out), (Strings{program, "quoted already"}));
  EXPECT_EQ(proc_start(nullptr, nullptr, 0), 0);
  EXPECT_EQ(proc_start((dir_.str() + "none").c_str(), "x", 0), 0);

  // shell_open hands the file and its parameters to xdg-open as arguments.
  std::filesystem::remove(out);
  // The helper takes the name xdg-open, and its folder goes to the front of PATH, so it is found
  // before the system's own.
  std::filesystem::copy_file(ordel_test::build_path(ORDEL_ARGECHO), program_folder + "xdg-open");
  const std::string path = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", (program_folder + ":" + path).c_str(), 1);
  EXPECT_EQ(shell_open("\"/d/my file.txt\" -x y", nullptr, 0), 1);
  const Strings args = echoed(out);
  // The helper's own path, the file and the two parameters. The quotes keep the blank inside the
  // file name, while the rest of the string is split at blanks.
  ASSERT_EQ(args.size(), 4u);
  EXPECT_EQ(Strings(args.begin() + 1, args.end()), (Strings{"/d/my file.txt", "-x", "y"}));
  std::filesystem::remove(out);
  EXPECT_EQ(shell_open("/d/plain.txt", "a;b", 0), 1);
  const Strings plain = echoed(out);
  EXPECT_EQ(Strings(plain.begin() + 1, plain.end()), (Strings{"/d/plain.txt", "a;b"}));
  setenv("PATH", path.c_str(), 1);
  unsetenv("ARGECHO_OUT");
}

// The last argument 1 adds to the file and 0 starts it anew; each line ends in CR LF. When the
// file cannot be opened the answer is 0 and the box names its path.
TEST_F(AppServicesTest, LinesAppendedToFiles) {
  const std::string file = dir_.str() + "log.txt";
  EXPECT_EQ(file_append_line(file.c_str(), "one", 1), 1);
  EXPECT_EQ(file_append_line(file.c_str(), "two", 1), 1);
  EXPECT_EQ(*plat::read_file(file), "one\r\ntwo\r\n");
  EXPECT_EQ(file_append_line(file.c_str(), "new", 0), 1);
  EXPECT_EQ(*plat::read_file(file), "new\r\n");
  const std::string bad = dir_.str() + "no/such/log.txt";
  EXPECT_EQ(file_append_line(bad.c_str(), "x", 1), 0);
  EXPECT_NE(capture_.boxes().last_text().find(bad), std::string::npos);
}

// The notice clears the flag it reacts to, so one recorded error gives one box.
TEST_F(AppServicesTest, FloatingPointNoticeOnlyWhenFlagged) {
  fpu_error_notice();
  EXPECT_EQ(capture_.boxes().count(), 0u);
  app_state.app_fpu_error_flag = 1;
  fpu_error_notice();
  ASSERT_EQ(capture_.boxes().count(), 1u);
  EXPECT_EQ(app_state.app_fpu_error_flag, 0);
  EXPECT_EQ(capture_.boxes().last_text(), txt_load_or_unknown(5311)->text);
  EXPECT_NE(capture_.boxes().shown()[0].type & plat::MB_TASKMODAL, 0u);
}

TEST_F(AppServicesTest, FontDialogRemakesTheFont) {
  plat::HeadlessUi& ui = ordel_test::HeadlessBoxes::ui();
  FONT_RECORD record{};
  plat::FontHandle font = ui.create_font(record.font);
  std::uint32_t color = 1;
  // No choice has been queued yet, so the dialog counts as cancelled and answers 0.
  EXPECT_EQ(dlg_choose_font(nullptr, &font, &record, &color), 0);
  plat::LogFont chosen{};
  chosen.height = -20;
  std::snprintf(chosen.face_name, sizeof chosen.face_name, "Serif");
  ui.push_font_choice(chosen, 0xFF);
  // Counted with the first font alive. An unchanged count afterwards means the new font replaced
  // the old one, and font now holds the new handle, which the test deletes at the end.
  const int alive = ui.fonts_alive();
  EXPECT_EQ(dlg_choose_font(nullptr, &font, &record, &color), 1);
  EXPECT_EQ(ui.fonts_alive(), alive);  // the old one went
  EXPECT_EQ(record.font.height, -20);
  EXPECT_STREQ(record.font.face_name, "Serif");
  EXPECT_EQ(color, 0xFFu);
  // The cancelled dialog is counted as well.
  EXPECT_EQ(ui.font_dialogs(), 2);
  ui.delete_font(font);
}

TEST_F(AppServicesTest, ViewFontsFromTheIniFileOrTheirDefaults) {
  // The ini file is looked for in the program folder, so the folder is pointed at the temporary
  // one, which holds no ini file yet.
  plat::set_program_folder(dir_.str());
  // Multiplying by 16 tells a palette colour from a bare index: the default index 7 shows up as
  // 112.
  app_seams.pal_index_to_rgb = [](int index) { return static_cast<std::uint32_t>(index * 16); };
  FONT_RECORD record{};
  EXPECT_EQ(font_settings_read(&record, 3), 1);
  EXPECT_EQ(record.font.height, -12);
  EXPECT_EQ(record.font.weight, 400);
  EXPECT_EQ(record.font.char_set, 204);
  EXPECT_STREQ(record.font.face_name, "Arial");
  EXPECT_EQ(record.value_b, 16777215);
  EXPECT_EQ(record.size_step, 1);
  EXPECT_EQ(app_state.app_view_colors[0].color_b, 7u * 16);
  EXPECT_EQ(app_state.app_color_settings[3], 15);

  const std::string ini = dir_.str() + "Ordel.ini";
  // The numbers follow the order of the font record: height first, weight fifth, italic sixth,
  // character set ninth, and the face name last.
  plat::profile_write_string(ini, "View999", "Font", "-16,0,0,0,700,1,0,0,204,0,0,0,0,Liberation Sans");
  plat::profile_write_string(ini, "View999", "Step", "25");
  plat::profile_write_string(ini, "View999", "Color2", "3,4,5,6");
  plat::profile_write_string(ini, "View999", "Colors0", "9,8,7,40");
  EXPECT_EQ(font_settings_read(&record, 0), 1);
  EXPECT_EQ(record.font.height, -16);
  EXPECT_EQ(record.font.italic, 1);
  EXPECT_STREQ(record.font.face_name, "Liberation Sans");
  // The 25 from the file is limited to 10.
  EXPECT_EQ(record.size_step, 10);
  // The first number of Color2 is a palette index, 3 * 16 = 48; the last, 6, is kept as a plain
  // value.
  EXPECT_EQ(app_state.app_view_colors[2].color_a, 48u);
  EXPECT_EQ(app_state.app_view_colors[2].value_b, 6);
  EXPECT_EQ(app_state.app_color_settings[0], 9);
  // The file gives 40 for this one, and 15 comes back.
  EXPECT_EQ(app_state.app_color_settings[3], 15);
  FONT_RECORD fixed{};
  EXPECT_EQ(font_settings_read_default(&fixed), 1);
  EXPECT_EQ(fixed.font.weight, 700);
  EXPECT_EQ(fixed.value_a, 80);
  EXPECT_EQ(fixed.extra[2], 14);
  app_seams.pal_index_to_rgb = nullptr;
  // TearDown does not touch the program folder, so it is set back here.
  plat::set_program_folder("");
}

}  // namespace
