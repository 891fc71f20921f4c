// The catalogue protocol: its file, lines and totals under a manual clock,
// its options in the registry, the object-id texts, the material filter
// clauses and the module log kept on a fatal error.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/app/appsvc.h"
#include "core/msg/msg.h"
#include "core/objects/dbhelp.h"
#include "core/msg/jou.h"
#include "core/tests/test_env.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "furniture/catalogue/bridge.h"
#include "furniture/catalogue/catmem.h"
#include "furniture/protocol/protocol.h"
#include "furniture/state/module_state.h"
#include "platform/files/paths.h"
#include "platform/settings/registry.h"
#include "platform/text/codepage.h"
#include "testing/temp_folder.h"

namespace {

// Manual clock in milliseconds, read through the protocol_seams.prot_clock hook. It moves only
// when a test adds to it, so the stamps and durations in the log can be compared as exact text. It
// stands at namespace scope because the hook is a plain lambda without captures.
std::int64_t g_now = 0;

// Each test gets a fresh temporary folder and ModuleState, but the protocol options, the hooks and
// the function table are globals. SetUp therefore fills them anew and TearDown clears them, so
// that no test sees what another one left.
class ProtocolTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(test_env::load_language()); }
  void SetUp() override {
    text_init_tables();
    protocol_seams.prot_clock = [] { return g_now; };
    // A start other than zero shows that log stamps are relative: the begin line must read
    // 00000.000 although the clock stands at 5000.
    g_now = 5000;
    furn_module_state.db_protocol = DB_PROTOCOL_OPTIONS{};
    const std::string path = folder_.str() + "cat.log";
    std::snprintf(furn_module_state.db_protocol.path, sizeof furn_module_state.db_protocol.path, "%s", path.c_str());
    furn_module_state.db_protocol.to_file = furn_module_state.db_protocol.on = 1;
    // Every function is both selected and logged except number 5, which leaves one function whose
    // calls enter the totals without giving lines of their own.
    for (int i = 0; i < 21; ++i)
      furn_module_state.db_protocol.selected[i] = furn_module_state.db_protocol.logged[i] = i != 5;
    // The module keeps a bare pointer to this fixture's member, so TearDown has to reset it before
    // the fixture is destroyed.
    furn_module_state.furn_state = &state_;
    OBdbFunc = catmem_table();
  }
  void TearDown() override {
    protocol_seams.prot_clock = nullptr;
    furn_module_state.db_protocol = DB_PROTOCOL_OPTIONS{};
    furn_module_state.furn_state = nullptr;
    OBdbFunc = OBDB_FUNCS{};
    material_filter_clear();
  }
  // The file's lines (Windows-1251, as the literals here) without their CR LF.
  std::vector<std::string> lines() {
    // Binary mode keeps the CR in place, so the check below sees the line ends as they were
    // written.
    std::ifstream in(folder_.str() + "cat.log", std::ios::binary);
    std::vector<std::string> out;
    std::string line;
    while (std::getline(in, line)) {
      // getline removes only the LF, so each line must still end in CR here. A line without it is
      // reported, and the loop goes on so that the remaining lines can still be compared.
      EXPECT_FALSE(line.empty() || line.back() != '\r') << line;
      if (!line.empty()) line.pop_back();
      out.push_back(line);
    }
    return out;
  }

  ordel_test::TempFolder folder_{"furn_protocol"};
  ModuleState state_{};
};

// Clock trace, counted from the begin: function 5 runs from 0 to 250 ms, function 0 starts at 250,
// the finish for function 20 comes at 2000 and the end at 3000. A start adds to the number of
// calls and a finish adds the time, which is why mismatched pairs split the two between rows.
TEST_F(ProtocolTest, BeginLinesCallsAndTotals) {
  ProtLogBegin();
  ProtLogStart(DB_MATERIAL, "not logged", 0);  // counted, not written
  g_now += 250;
  ProtLogFinish(DB_MATERIAL, "not logged", 0);
  // Numbers outside 0..20 are clamped: -4 counts as function 0 here, and 99 below as function 20.
  ProtLogStart(-4, "клампинг", 0);  // function 0
  g_now += 1750;
  ProtLogFinish(99, "до 20", 0);  // function 20 gets the time since the last start
  state_.served[DB_ENGINE] = 1;
  g_now += 1000;
  ProtLogEnd();

  const std::vector<std::string> l = lines();
  // Two opening lines, two logged calls, a rule, 21 totals rows, then a rule, the sum and the end
  // line: 29 in all. The row of function i is therefore l[5 + i].
  ASSERT_EQ(l.size(), 2u + 2u + 1u + 21u + 3u);
  EXPECT_EQ(l[0].rfind("[00000.000] *** НАЧАЛО ПРОТОКОЛА *** ", 0), 0u) << l[0];
  EXPECT_EQ(l[1], std::string(86, '='));
  const std::string f0 = txt_res_field(28754, 0), f20 = txt_res_field(28754, 20);
  EXPECT_EQ(l[2], "[00000.250] " + f0 + " (+> клампинг");
  EXPECT_EQ(l[3], "[00002.000] " + f20 + " (-> до 20");
  EXPECT_EQ(l[4], std::string(88, '='));
  // Totals: 2 of 2000 ms in function 5 is 12.50 %, function 0 has the call, 20 the time.
  EXPECT_NE(l[5].find(" 1)  +"), std::string::npos) << l[5];
  EXPECT_NE(l[5].find("вызывалась     1 раз за     0.000 сек. (    0.000 сек.)   0.00%"), std::string::npos) << l[5];
  EXPECT_NE(l[10].find(" 6)  -"), std::string::npos) << l[10];
  EXPECT_NE(l[10].find("    1 раз за     0.250 сек. (    0.250 сек.)  12.50%"), std::string::npos) << l[10];
  EXPECT_NE(l[25].find("21) *+"), std::string::npos) << l[25];
  // Function 20 gets 2000 - 250 = 1750 ms, which is 87.50 % of the 2000 ms total. It has no calls,
  // so its average is given as 0.000 instead of being divided by zero.
  EXPECT_NE(l[25].find("    0 раз за     1.750 сек. (    0.000 сек.)  87.50%"), std::string::npos) << l[25];
  EXPECT_EQ(l[26], std::string(88, '_'));
  // Two starts make two calls, and 2.000 s over 2 calls gives the average of 1.000 s. The last
  // 1000 ms lie outside any call and are not in the sum.
  EXPECT_EQ(l[27], "Итого: 21 функций вызывались     2 раз за     2.000 сек. (    1.000 сек.)");
  EXPECT_EQ(l[28].rfind("[00003.000] *** КОНЕЦ ПРОТОКОЛА *** ", 0), 0u) << l[28];
  // Names padded to the longest: every totals line is equally wide up to "вызывалась".
  const std::size_t at = l[5].find("вызывалась");
  for (int j = 5; j < 26; ++j) EXPECT_EQ(l[static_cast<std::size_t>(j)].find("вызывалась"), at) << j;
}

// With no calls both divisors, the number of calls and the total time, are zero. Averages and
// shares must then come out as 0.000 and 0.00%.
TEST_F(ProtocolTest, NoCallsGiveZeroTotalsAndShares) {
  ProtLogBegin();
  ProtLogEnd();
  const std::vector<std::string> l = lines();
  ASSERT_EQ(l.size(), 2u + 1u + 21u + 3u);
  for (int j = 3; j < 24; ++j)
    EXPECT_NE(l[static_cast<std::size_t>(j)].find("    0 раз за     0.000 сек. (    0.000 сек.)   0.00%"), std::string::npos);
  EXPECT_EQ(l[25], "Итого: 21 функций вызывались     0 раз за     0.000 сек. (    0.000 сек.)");
}

TEST_F(ProtocolTest, WriteLogTakesAThousandCharactersAndRefusesMore) {
  ProtLogBegin();
  // The result is the number of the message, or 0 if it was refused. Refused texts use up no
  // number: after the 1001 characters and the null pointer the next message is still 2.
  EXPECT_EQ(R4WriteLog(std::string(1000, 'x').c_str()), 1);
  EXPECT_EQ(R4WriteLog(std::string(1001, 'y').c_str()), 0);
  EXPECT_EQ(R4WriteLog(nullptr), 0);
  EXPECT_EQ(R4WriteLog("второй"), 2);
  ProtLogBegin();  // counts from 1 again, the file is new
  EXPECT_EQ(R4WriteLog("снова"), 1);
  const std::vector<std::string> l = lines();
  // Two opening lines and one message: nothing written before the second begin is left in the
  // file.
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[2], "* 00001 * снова");
  furn_module_state.db_protocol.on = furn_module_state.db_protocol.to_file = 0;
  ProtLogEnd();
}

TEST_F(ProtocolTest, OptionsLoadClampedFromTheRegistry) {
  // The registry is redirected to a file in the temporary folder, so the test neither reads nor
  // changes the user's own settings.
  plat::registry().set_file(folder_.str() + "registry.reg");
  auto name = [](int item) { return std::string(txt_res_field(29316, item)); };
  struct Case {
    long mode;  // 999: absent
    int expected;
  } cases[] = {{7, 3}, {-2, 0}, {999, 1}, {2, 2}};
  for (const Case& c : cases) {
    // The value from the previous case has to go first, or the "absent" case would read the -2
    // written before it.
    reg_delete_value(name(4).c_str());
    if (c.mode != 999) reg_write_int(name(4).c_str(), c.mode);
    // The two switches are clamped to 0..1 in the same way: 5 loads as 1 and -1 as 0.
    reg_write_int(name(2).c_str(), 5);
    reg_write_int(name(3).c_str(), -1);
    DB_PROTOCOL_OPTIONS o{};
    ASSERT_EQ(DbProtocolOptionsIo(&o, 0), 1);
    EXPECT_EQ(o.oid_format, c.expected) << c.mode;
    EXPECT_EQ(o.to_file, 1);
    EXPECT_EQ(o.to_window, 0);
    for (int i = 0; i < 21; ++i) EXPECT_EQ(o.selected[i], 1);  // no "OBFunc": all
    EXPECT_EQ(o.logged[20], 1);
  }
  DB_PROTOCOL_OPTIONS o{};
  o.selected[3] = o.selected[20] = 1;
  std::snprintf(o.path, sizeof o.path, "p.log");
  ASSERT_EQ(DbProtocolOptionsIo(&o, 1), 1);
  // The selection is stored as one integer with bit i for function i: 8 + 1048576 = 1048584 for
  // functions 3 and 20.
  EXPECT_EQ(reg_read_int("OBFunc", 0), (1L << 3) | (1L << 20));
  DB_PROTOCOL_OPTIONS back{};
  DbProtocolOptionsIo(&back, 0);
  EXPECT_STREQ(back.path, "p.log");
  // Neither the file nor the window was chosen in the saved options, so the protocol loads as off.
  EXPECT_EQ(back.on, 0);
  EXPECT_EQ(back.logged[3], 0);  // selected, but the protocol is off
  EXPECT_EQ(back.selected[3], 1);
  plat::registry().set_file("");
}

TEST_F(ProtocolTest, ObjectIdTexts) {
  OID id{};
  // Only the first byte is a printable character. The values 1 to 15 are control codes, which the
  // text format below has to show as '?'.
  for (int i = 0; i < 16; ++i) reinterpret_cast<std::uint8_t*>(&id.guid)[i] = static_cast<std::uint8_t>(i == 0 ? 'A' : i);
  id.kind = 0x00000031;  // '1'
  char hex[41];
  char braced[GUID_TEXT_LENGTH + 1];
  guid_to_text(braced, &id.guid);
  // The formats are the decimal kind (0x31 is 49), characters, hexadecimal and the braced GUID.
  // The unknown format 9 falls back to the braced text, as 0 does. Building this table also fills
  // hex, whose length is checked at the end.
  struct Case {
    int format;
    std::string expected;
  } cases[] = {{1, "49"},
               {2, std::string("A") + std::string(15, '?') + "1"},
               {3, oid_to_hex(hex, &id)},
               {0, braced},
               {9, braced}};
  for (const Case& c : cases) {
    furn_module_state.db_protocol.oid_format = c.format;
    char out[64];
    DbBridgeFormatOid(out, sizeof out, &id);
    EXPECT_EQ(std::string(out), c.expected) << c.format;
  }
  char out[64];
  DbBridgeFormatOid(out, sizeof out, nullptr);
  EXPECT_STREQ(out, "<Null>");
  // 16 GUID bytes and 4 bytes of kind at two digits each make 40 characters, so the buffer needs
  // 41 with the terminator.
  EXPECT_EQ(std::string(hex).size(), 40u);
}

TEST_F(ProtocolTest, MaterialFilterClauses) {
  // Both strings start with text in them to show that a call answering 0 still empties them.
  std::string condition = "x", order = "y";
  EXPECT_EQ(material_filter_clauses(&condition, &order, 101), 0);  // the list as the system builds it
  EXPECT_EQ(condition, "");
  EXPECT_EQ(order, "");
  // The first two cases differ only in the first number, and that alone removes the condition and
  // changes the order from Art to Name. In the last case 7 and 5 match no comparison and no
  // direction: both clauses are empty, yet the call answers 1 because the filter exists.
  struct Case {
    _R4xFILTER filter;
    const char* condition;
    const char* order;
  } cases[] = {{{2, 0, 2, 1, 0, 0}, "  AND D2 >= %s", " ORDER BY Art ASC"},
               {{1, 0, 2, 1, 0, 0}, "", " ORDER BY Name ASC"},
               {{3, 0, 1, 2, 0, 0}, "  AND D2 = %s", " ORDER BY Name DESC"},
               {{2, 0, 7, 5, 0, 0}, "", ""}};
  for (const Case& c : cases) {
    material_filter_clear();
    // Filter ids count from 101, and clearing the list starts them again, so each case gets the
    // same id.
    ASSERT_EQ(material_filter_add(c.filter), 101);
    EXPECT_EQ(material_filter_clauses(&condition, &order, 101), 1);
    EXPECT_EQ(condition, c.condition);
    EXPECT_EQ(order, c.order);
    // With a single filter in the list, the ids on either side of 101 name nothing.
    EXPECT_EQ(material_filter_clauses(&condition, &order, 102), 0);
    EXPECT_EQ(material_filter_clauses(&condition, &order, 100), 0);
  }
  // The filter of the last case is still in the list, so this one becomes 102.
  material_filter_add({2, 0, 1, 1, 0, 1});  // switched off
  EXPECT_EQ(material_filter_clauses(&condition, &order, 102), 0);
}

TEST_F(ProtocolTest, FatalStampKeepsTheModuleLogWithoutReplacing) {
  const char* old = std::getenv("XDG_STATE_HOME");
  // The text is copied before setenv, which may invalidate the pointer that getenv returned.
  const std::string saved = old ? old : "";
  // The journal path follows this variable, so it has to be set before jou_native_path is asked
  // for the folder.
  setenv("XDG_STATE_HOME", (folder_.str() + "state").c_str(), 1);
  const std::string folder = plat::path_folder(jou_native_path());
  plat::make_folders(folder);
  auto write = [](const std::string& path, const char* text) { std::ofstream(path) << text; };
  auto read = [](const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  int ended = 0;
  static int* counter = &ended;
  protocol_seams.prot_fatal_session_end = [] { ++*counter; };
  write(folder + "Ordel.log", "new");
  write(folder + "0101~Ordel.log", "older");
  KeepModuleLogOnFatal("0101");  // a log kept before stays
  EXPECT_EQ(read(folder + "0101~Ordel.log"), "older");
  EXPECT_TRUE(plat::file_exists(folder + "Ordel.log"));
  KeepModuleLogOnFatal("0202");
  EXPECT_EQ(read(folder + "0202~Ordel.log"), "new");
  EXPECT_FALSE(plat::file_exists(folder + "Ordel.log"));
  KeepModuleLogOnFatal("0303");  // no log: nothing
  EXPECT_FALSE(plat::file_exists(folder + "0303~Ordel.log"));
  // The session end is called each time, also when the log was not moved or did not exist.
  EXPECT_EQ(ended, 3);
  protocol_seams.prot_fatal_session_end = nullptr;
  // A variable that was not set before is removed again, since an empty value is not the same as
  // none.
  if (old)
    setenv("XDG_STATE_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_STATE_HOME");
}

// A path below /proc/self cannot be created even with full rights, so opening the file is sure to
// fail. The window must then get the error with the path, the explaining text and the opening
// lines, and messages go on being numbered from 1.
TEST_F(ProtocolTest, AFileThatCannotBeMadeIsReportedAndEchoGoesOn) {
  static std::vector<std::string> window;
  window.clear();
  const std::int32_t muted = msg_state.msg_mute;
  // Messages are unmuted for this test so that the error reaches the window hook; the former value
  // is put back at the end.
  msg_state.msg_mute = 0;
  msg_seams.msg_window_add_line = [](const char* text, int) { window.push_back(text); };
  std::snprintf(furn_module_state.db_protocol.path, sizeof furn_module_state.db_protocol.path, "/proc/self/no/such/cat.log");
  furn_module_state.db_protocol.to_window = 1;
  ProtLogBegin();
  EXPECT_FALSE(prot_file_open());
  ASSERT_GE(window.size(), 4u);
  EXPECT_NE(window[0].find("/proc/self/no/such/cat.log"), std::string::npos) << window[0];
  EXPECT_EQ(window[1], txt_res_field(29314, 0));
  EXPECT_NE(window[2].find("*** НАЧАЛО ПРОТОКОЛА ***"), std::string::npos);
  EXPECT_EQ(R4WriteLog("в окно"), 1);
  EXPECT_EQ(window.back(), "* 00001 * в окно");
  ProtLogEnd();
  msg_seams.msg_window_add_line = nullptr;
  msg_state.msg_mute = muted;
}

TEST_F(ProtocolTest, SettingsRowsApplyAndSave) {
  plat::registry().set_file(folder_.str() + "registry.reg");
  PROP_DESC* rows = nullptr;
  int count = 0;
  ASSERT_EQ(DbProtocolDialogInit(&rows, &count), 1);
  // Five general rows come first, then one for each of the 21 functions, so function i is at
  // rows[5 + i].
  ASSERT_EQ(count, 26);
  // The rows edit a working copy: the active options stay until Apply.
  *static_cast<std::int32_t*>(rows[1].data) = 0;         // write to file
  *static_cast<std::int32_t*>(rows[2].data) = 1;         // show in the window
  *static_cast<std::int32_t*>(rows[5 + 5].data) = 1;     // function 5 selected
  *static_cast<std::int32_t*>(rows[5 + 20].data) = 0;    // function 20 not
  EXPECT_EQ(furn_module_state.db_protocol.to_window, 0);
  // A value other than zero shows that Apply itself writes the 0.
  int changed = 7;
  EXPECT_EQ(DbProtocolDialogApply(&changed), 1);
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(furn_module_state.db_protocol.to_window, 1);
  // The window alone is enough to keep the protocol on, although writing to the file was switched
  // off.
  EXPECT_EQ(furn_module_state.db_protocol.on, 1);
  EXPECT_EQ(furn_module_state.db_protocol.logged[5], 1);
  EXPECT_EQ(furn_module_state.db_protocol.logged[20], 0);
  DB_PROTOCOL_OPTIONS stored{};
  // Reading the options back from the registry shows that Apply saves them as well as making them
  // active.
  DbProtocolOptionsIo(&stored, 0);
  EXPECT_EQ(stored.to_window, 1);
  EXPECT_EQ(stored.to_file, 0);
  EXPECT_EQ(stored.selected[5], 1);
  EXPECT_EQ(stored.selected[20], 0);
  VFree(rows);
  plat::registry().set_file("");
}

// Unlike ProtLogBegin, which starts the file anew, Apply opens an existing log for appending.
TEST_F(ProtocolTest, ApplyKeepsAnExistingFileAndMakesAMissingOne) {
  plat::registry().set_file(folder_.str() + "registry.reg");
  {
    std::ofstream out(folder_.str() + "cat.log", std::ios::binary);
    out << "earlier\r\n";
  }
  PROP_DESC* rows = nullptr;
  int count = 0;
  ASSERT_EQ(DbProtocolDialogInit(&rows, &count), 1);
  int changed = 0;
  EXPECT_EQ(DbProtocolDialogApply(&changed), 1);
  EXPECT_GT(R4WriteLog("after"), 0);
  ProtLogEnd();
  const std::vector<std::string> kept = lines();
  ASSERT_GE(kept.size(), 2u);
  EXPECT_EQ(kept[0], "earlier");
  // The last 8 characters are compared, the length of " * after", so the test does not depend on
  // the message number before them.
  EXPECT_EQ(kept[1].substr(kept[1].size() - 8), " * after");  // appended after it
  // A file that is not there is made.
  std::remove((folder_.str() + "cat.log").c_str());
  EXPECT_EQ(DbProtocolDialogApply(&changed), 1);
  EXPECT_TRUE(std::ifstream(folder_.str() + "cat.log").good());
  ProtLogEnd();
  VFree(rows);
  plat::registry().set_file("");
}

// Without a dialog hook, and with one that returns 0 as a cancelled dialog does, the call must
// answer 0 and leave the block's answer list null with a count of 0.
TEST_F(ProtocolTest, MappingDialogCancelledGivesNoAnswer) {
  DB_PARAM_BLOCK b{};
  DbBridgeBlockInit(&b, 1, 0, 0);
  protocol_seams.furn_run_mapping_dialog = nullptr;
  EXPECT_EQ(R4MappingDlg(reinterpret_cast<OrdelDbBlock*>(&b)), 0);
  EXPECT_EQ(b.ans_nums, nullptr);
  EXPECT_EQ(b.ans_num_count, 0);
  protocol_seams.furn_run_mapping_dialog = [](int, int, std::vector<_NumUniPar>*, std::vector<_StrUniPar>*) { return 0; };
  EXPECT_EQ(R4MappingDlg(reinterpret_cast<OrdelDbBlock*>(&b)), 0);
  EXPECT_EQ(b.ans_nums, nullptr);
  protocol_seams.furn_run_mapping_dialog = nullptr;
  DbBridgeBlockFree(&b, -1);
}

}  // namespace
