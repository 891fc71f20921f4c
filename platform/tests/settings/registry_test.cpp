/*
 * Checks a registry kept in a text file, through plat::Registry objects on a path in a temporary
 * folder and through the shared plat::registry(). Tests write with one object and often read with
 * a fresh one, so that the answer comes from the file and not from memory. Objects on the same
 * file have to notice each other's changes. Names are Windows-1251 and match without case, while
 * the file holds UTF-8. The returned RegStatus tells a missing key, a missing value, a bad name
 * and an I/O error apart.
 */
#include "platform/settings/registry.h"

#include <gtest/gtest.h>

#include "testing/temp_folder.h"
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/files/paths.h"

namespace {

namespace fs = std::filesystem;
using plat::RegRoot;
using plat::RegStatus;
using plat::RegValue;

constexpr RegRoot kUser = RegRoot::current_user;
constexpr const char* kKey = "Software\\Vorn\\Ordel\\6.4";
const std::string kPrivet = "\xCF\xF0\xE8\xE2\xE5\xF2";  // "Привет" in Windows-1251

class RegistryTest : public ::testing::Test {
 protected:
  std::string file() const { return (dir_ / "registry.reg").string(); }
  ordel_test::TempFolder tmp_{"registry_test"};
  const fs::path dir_ = tmp_.path();
};

TEST_F(RegistryTest, EveryTypeReadsBackExactlyFromTheFile) {
  // Holds NUL, the quote, the backslash, both line-end characters and 0x98, which a text format
  // loses unless it escapes or encodes them.
  std::string all_bytes;
  for (int c = 0; c < 256; ++c) all_bytes += static_cast<char>(c);
  // The empty name is the key's default value, kept as @ in the file. Names need escaping as much
  // as values, hence the last one with quotes, a backslash and an equals sign. A list without its
  // closing NUL and a dword of three bytes have to come back as they are, not repaired.
  const std::pair<const char*, RegValue> cases[] = {
      {"", plat::reg_sz("default")},
      {"Cyrillic", plat::reg_sz(kPrivet + " \xA8\xB8")},
      {"Awkward", plat::reg_sz("a \"quoted\" \\ path\\\nline\r\ttab \x01\x7F\x98 end\\")},
      {"With NUL", plat::reg_sz(std::string("a\0b", 3))},
      {"Empty", plat::reg_sz("")},
      {"Every byte", plat::reg_sz(all_bytes)},
      {"Expand", plat::reg_expand_sz("%HOME%\\\xCF\xEB\xE0\xED\xFB")},
      {"Binary", plat::reg_binary(all_bytes)},
      {"No bytes", plat::reg_binary("")},
      {"Dword", plat::reg_dword(0x1a)},
      {"Dword max", plat::reg_dword(0xFFFFFFFFu)},
      {"Qword", plat::reg_qword(0x0123456789ABCDEFull)},
      {"Multi", plat::reg_multi_sz({kPrivet, "", "a\",\"b"})},
      {"Multi none", plat::reg_multi_sz({})},
      {"Multi unended", RegValue{plat::REG_MULTI_SZ, std::string("a\0b", 3)}},
      {"Short dword", RegValue{plat::REG_DWORD, "\x01\x02\x03"}},
      {"Other type", RegValue{0x20000, "\x00\xFF"}},
      {"\"name\" \\ \xC8\xEC\xFF=", plat::reg_sz("odd name")},
  };
  {
    // The writer is destroyed before the reader opens the file, so the file alone carries the
    // values across.
    plat::Registry writer(file());
    for (const auto& [name, value] : cases) ASSERT_EQ(writer.write(kUser, kKey, name, value), RegStatus::ok) << name;
  }
  plat::Registry reader(file());
  for (const auto& [name, value] : cases) {
    SCOPED_TRACE(name);
    RegValue got;
    ASSERT_EQ(reader.query(kUser, kKey, name, &got), RegStatus::ok);
    EXPECT_EQ(got, value);
  }
  const auto listed = reader.values(kUser, kKey);
  ASSERT_EQ(listed.size(), std::size(cases));
  // Values are listed in the order in which they were first written.
  for (std::size_t i = 0; i < listed.size(); ++i) EXPECT_EQ(listed[i].first, cases[i].first);

  // The file is readable text: UTF-8 letters, the usual forms of numbers.
  const std::string text = plat::read_file(file()).value();
  EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Vorn\\Ordel\\6.4]\n@=\"default\"\n"), std::string::npos);
  EXPECT_NE(text.find("\"Cyrillic\"=\"Привет Ёё\"\n"), std::string::npos);
  EXPECT_NE(text.find("\"Dword\"=dword:0000001a\n"), std::string::npos);
  EXPECT_NE(text.find("\"Multi none\"=multi:\n"), std::string::npos);
}

TEST_F(RegistryTest, TypedHelpers) {
  plat::Registry reg(file());
  ASSERT_EQ(reg.write_dword(kUser, kKey, "Width", 600), RegStatus::ok);
  ASSERT_EQ(reg.write_string(kUser, kKey, "Name", kPrivet), RegStatus::ok);
  ASSERT_EQ(reg.write(kUser, kKey, "Path", plat::reg_expand_sz("%HOME%")), RegStatus::ok);
  ASSERT_EQ(reg.write(kUser, kKey, "Four bytes", plat::reg_binary("\x01\x00\x00\x00")), RegStatus::ok);
  EXPECT_EQ(reg.read_dword(kUser, kKey, "Width", 7), 600u);
  // A value of another type gives the fallback; text is not converted to a number.
  EXPECT_EQ(reg.read_dword(kUser, kKey, "Name", 7), 7u);
  EXPECT_EQ(reg.read_dword(kUser, kKey, "Four bytes", 7), 7u);
  EXPECT_EQ(reg.read_dword(kUser, kKey, "Missing", 7), 7u);
  EXPECT_EQ(reg.read_string(kUser, kKey, "Name"), kPrivet);
  EXPECT_EQ(reg.read_string(kUser, kKey, "Path"), "%HOME%");
  EXPECT_EQ(reg.read_string(kUser, kKey, "Width"), std::nullopt);
  // The last text counts even without a closing NUL, and an empty text in the middle does not end
  // the list.
  EXPECT_EQ(plat::reg_multi_sz_texts(std::string("a\0\0b", 4)), (std::vector<std::string>{"a", "", "b"}));
}

TEST_F(RegistryTest, NamesMatchWithoutCaseAndKeepTheirFirstSpelling) {
  plat::Registry reg(file());
  const std::string settings = "Software\\Vorn\\\xCD\xE0\xF1\xF2\xF0\xEE\xE9\xEA\xE8";  // "Настройки"
  ASSERT_EQ(reg.write_dword(kUser, settings, "\xD8\xE8\xF0\xE8\xED\xE0", 1), RegStatus::ok);  // "Ширина"
  // The same key in other letter case, its Cyrillic part included. The write through it below has
  // to reach the existing value and not add a second one.
  const std::string shouted = "SOFTWARE\\vorn\\\xED\xC0\xD1\xD2\xD0\xCE\xC9\xCA\xC8";
  EXPECT_EQ(reg.read_dword(kUser, shouted, "\xF8\xC8\xD0\xC8\xCD\xC0", 0), 1u);
  ASSERT_EQ(reg.write_dword(kUser, shouted, "\xF8\xE8\xF0\xE8\xED\xE0", 2), RegStatus::ok);
  ASSERT_EQ(reg.write_dword(kUser, "software\\VORN\\new", "x", 3), RegStatus::ok);

  EXPECT_EQ(reg.subkeys(kUser, "software"), std::vector<std::string>{"Vorn"});
  EXPECT_EQ(reg.subkeys(kUser, "SOFTWARE\\VORN"),
            (std::vector<std::string>{"\xCD\xE0\xF1\xF2\xF0\xEE\xE9\xEA\xE8", "new"}));
  const auto values = reg.values(kUser, settings);
  ASSERT_EQ(values.size(), 1u);
  // The data is the later 2, but the name keeps the spelling of the first write.
  EXPECT_EQ(values[0].first, "\xD8\xE8\xF0\xE8\xED\xE0");
  EXPECT_EQ(values[0].second, plat::reg_dword(2));
  // Roots are separate trees.
  EXPECT_FALSE(reg.key_exists(RegRoot::local_machine, "Software"));
}

TEST_F(RegistryTest, MissingKeysValuesAndBadPaths) {
  plat::Registry reg(file());
  // While the key itself is absent the status is no_key; no_value is given only once the key
  // exists.
  EXPECT_EQ(reg.query(kUser, kKey, "x"), RegStatus::no_key);
  EXPECT_EQ(reg.delete_value(kUser, kKey, "x"), RegStatus::no_key);
  EXPECT_EQ(reg.delete_key(kUser, kKey), RegStatus::no_key);
  // Creates the parents on the way and leaves the key without values, even a default one.
  ASSERT_EQ(reg.create_key(kUser, kKey), RegStatus::ok);
  EXPECT_TRUE(reg.key_exists(kUser, "Software\\Vorn"));
  EXPECT_EQ(reg.query(kUser, kKey, "x"), RegStatus::no_value);
  EXPECT_EQ(reg.query(kUser, kKey, ""), RegStatus::no_value);
  EXPECT_EQ(reg.delete_value(kUser, kKey, "x"), RegStatus::no_value);
  EXPECT_TRUE(reg.subkeys(kUser, "Nowhere").empty());

  // The first three contain an empty key name, at the start, the end or in the middle; the others
  // hold a control character and 0x98, which Windows-1251 leaves unassigned. Reads refuse them
  // too, with bad_name and not no_key.
  for (const char* bad : {"\\Software", "Software\\", "Software\\\\Vorn", "Soft\x01ware", "Soft\x98ware"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(reg.write_dword(kUser, bad, "x", 1), RegStatus::bad_name);
    EXPECT_EQ(reg.query(kUser, bad, "x"), RegStatus::bad_name);
  }
  // A root can hold values but cannot be deleted.
  EXPECT_EQ(reg.delete_key(kUser, ""), RegStatus::bad_name);
  // The empty path is the root itself.
  ASSERT_EQ(reg.write_dword(RegRoot::classes_root, "", "x", 5), RegStatus::ok);
  EXPECT_EQ(plat::Registry(file()).read_dword(RegRoot::classes_root, "", "x", 0), 5u);
}

// A key name of at most 255 characters, a path at most 512 keys deep. A file
// made by hand that breaks them has those sections skipped, so that its next
// rewrite, which writes each key with its whole path, stays small.
TEST_F(RegistryTest, KeyNamesAndPathsHaveLimits) {
  plat::Registry reg(file());
  const std::string longest(255, 'k');
  EXPECT_EQ(reg.create_key(kUser, "Software\\" + longest), RegStatus::ok);
  EXPECT_EQ(reg.create_key(kUser, "Software\\" + longest + "k"), RegStatus::bad_name);
  std::string deepest = "d";
  // Starts from one d and adds 511 more, which makes the 512 keys allowed.
  for (int i = 1; i < 512; ++i) deepest += "\\d";
  EXPECT_EQ(reg.write_dword(kUser, deepest, "x", 7), RegStatus::ok);
  EXPECT_EQ(plat::Registry(file()).read_dword(kUser, deepest, "x", 0), 7u);
  EXPECT_EQ(reg.create_key(kUser, deepest + "\\d"), RegStatus::bad_name);
  EXPECT_EQ(reg.query(kUser, deepest + "\\d", "x"), RegStatus::bad_name);

  std::string deep = "[HKEY_CURRENT_USER";
  for (int i = 0; i < 2000; ++i) deep += "\\a";
  ASSERT_TRUE(plat::write_file_atomic(file(), deep + "]\n\"x\"=dword:00000001\n"
                                      "[HKEY_CURRENT_USER\\" + std::string(256, 'n') + "]\n\"x\"=dword:00000001\n"
                                      "[HKEY_CURRENT_USER\\Software]\n\"y\"=dword:00000002\n"));
  plat::Registry hand(file());
  // The section 2000 keys deep and the one with a 256-character name are dropped with their
  // values.
  EXPECT_EQ(hand.subkeys(kUser, ""), std::vector<std::string>{"Software"});
  EXPECT_EQ(hand.write_dword(kUser, "Software", "z", 3), RegStatus::ok);
  // The 2000-key path alone takes 4000 bytes, so a size under 200 shows that it was not written
  // back.
  EXPECT_LT(fs::file_size(file()), 200u);
}

TEST_F(RegistryTest, DeleteKeyTakesItsSubkeysAndOrderIsCreation) {
  plat::Registry reg(file());
  ASSERT_EQ(reg.write_dword(kUser, "A\\B\\C\\D", "deep", 1), RegStatus::ok);
  ASSERT_EQ(reg.create_key(kUser, "A\\Z"), RegStatus::ok);
  ASSERT_EQ(reg.create_key(kUser, "A\\M"), RegStatus::ok);
  // Creation order, not alphabetical: Z was made before M.
  EXPECT_EQ(reg.subkeys(kUser, "A"), (std::vector<std::string>{"B", "Z", "M"}));

  ASSERT_EQ(reg.delete_key(kUser, "a\\b"), RegStatus::ok);
  EXPECT_FALSE(reg.key_exists(kUser, "A\\B\\C"));
  EXPECT_EQ(reg.query(kUser, "A\\B\\C\\D", "deep"), RegStatus::no_key);
  // The old key is gone, so this is a new one: it goes to the end of the list, takes the spelling
  // b and does not bring C back.
  ASSERT_EQ(reg.create_key(kUser, "A\\b"), RegStatus::ok);
  EXPECT_EQ(plat::Registry(file()).subkeys(kUser, "A"), (std::vector<std::string>{"Z", "M", "b"}));
  EXPECT_FALSE(plat::Registry(file()).key_exists(kUser, "A\\b\\C"));

  ASSERT_EQ(reg.write_dword(kUser, "A", "one", 1), RegStatus::ok);
  ASSERT_EQ(reg.write_dword(kUser, "A", "two", 2), RegStatus::ok);
  ASSERT_EQ(reg.delete_value(kUser, "A", "ONE"), RegStatus::ok);
  EXPECT_EQ(reg.query(kUser, "A", "one"), RegStatus::no_value);
  EXPECT_EQ(reg.read_dword(kUser, "A", "two", 0), 2u);
}

TEST_F(RegistryTest, InstancesOnOneFileSeeEachOthersChanges) {
  // Two objects that share nothing but the file, so each has to pick up what the other has
  // written.
  plat::Registry a(file()), b(file());
  EXPECT_EQ(a.read_dword(kUser, kKey, "x", 0), 0u);  // cached while the file is missing
  ASSERT_EQ(b.write_dword(kUser, kKey, "x", 1), RegStatus::ok);
  EXPECT_EQ(a.read_dword(kUser, kKey, "x", 0), 1u);
  ASSERT_EQ(a.write_dword(kUser, kKey, "y", 2), RegStatus::ok);
  EXPECT_EQ(b.read_dword(kUser, kKey, "y", 0), 2u);
  EXPECT_EQ(b.read_dword(kUser, kKey, "x", 0), 1u);
  ASSERT_EQ(b.delete_key(kUser, "Software"), RegStatus::ok);
  EXPECT_FALSE(a.key_exists(kUser, kKey));

  // Writers racing through the lock lose nothing.
  constexpr int kWriters = 4, kEach = 20;
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w)
    writers.emplace_back([this, w] {
      // One object per thread, so the writers meet only at the file. A change rewrites the file,
      // so without the lock two writers could start from the same contents and the later one would
      // undo the other's value.
      plat::Registry own(file());
      for (int i = 0; i < kEach; ++i)
        EXPECT_EQ(own.write_dword(kUser, "Race", ("v" + std::to_string(w * kEach + i)).c_str(), i), RegStatus::ok);
    });
  for (std::thread& t : writers) t.join();
  // No name is used twice, for writer 2 at step 5 writes v45, so 4 writers with 20 writes each
  // leave 80 values.
  EXPECT_EQ(a.values(kUser, "Race").size(), static_cast<std::size_t>(kWriters * kEach));
}

TEST_F(RegistryTest, DamagedLinesAreSkipped) {
  // A damaged line loses only itself, but a damaged header loses the values under it; otherwise
  // the Orphan lines would end up in the last good key. The three bad headers name an unknown
  // root, contain an empty key name and lack the closing bracket.
  ASSERT_TRUE(plat::write_file_atomic(
      file(),
      "\xEF\xBB\xBF; hand-edited\r\n"
      "[HKEY_CURRENT_USER\\Software\\Vorn]\r\n"
      "\"Good\"=dword:00000010\r\n"
      "\"Too long\"=dword:123456789\r\n"
      "\"Bad hex\"=hex:0g,01\r\n"
      "\"Trailing comma\"=hex:01,\r\n"
      "\"Open quote\"=\"abc\r\n"
      "\"Bad escape\"=\"a\\qb\"\r\n"
      "\"Short escape\"=\"\\x4\"\r\n"
      "\"Junk after\"=\"a\" b\r\n"
      "no equals sign\r\n"
      "\"Unknown\"=float:1.5\r\n"
      "  \"Spaced\" = \"kept\"  \r\n"
      "[HKEY_NOWHERE\\Software]\r\n"
      "\"Orphan\"=dword:00000001\r\n"
      "[HKEY_CURRENT_USER\\Bad\\\\Path]\r\n"
      "\"Orphan\"=dword:00000002\r\n"
      "[HKEY_CURRENT_USER\\Software\\Vorn\r\n"
      "\"Orphan\"=dword:00000003\r\n"
      "[hkey_current_user\\software\\vorn\\Ordel]\r\n"
      "@=\"last\"\r\n"
      "\xFF\xFE garbage"));
  plat::Registry reg(file());
  EXPECT_EQ(reg.read_dword(kUser, "Software\\Vorn", "Good", 0), 0x10u);
  EXPECT_EQ(reg.read_string(kUser, "Software\\Vorn", "Spaced"), "kept");
  EXPECT_EQ(reg.read_string(kUser, "Software\\Vorn\\Ordel", ""), "last");
  const auto values = reg.values(kUser, "Software\\Vorn");
  // Good and Spaced are left; blanks round the name, the equals sign and the value do not matter.
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(reg.subkeys(kUser, ""), std::vector<std::string>{"Software"});

  // A change rewrites the file with what could be read.
  ASSERT_EQ(reg.write_dword(kUser, "Software\\Vorn", "New", 1), RegStatus::ok);
  plat::Registry again(file());
  EXPECT_EQ(again.values(kUser, "Software\\Vorn").size(), 3u);
  EXPECT_EQ(again.read_string(kUser, "SOFTWARE\\VORN\\ORDEL", ""), "last");
}

TEST_F(RegistryTest, FailedWriteKeepsTheFile) {
  plat::Registry reg(file());
  ASSERT_EQ(reg.write_dword(kUser, kKey, "x", 1), RegStatus::ok);
  const std::string before = plat::read_file(file()).value();

  // A file size limit makes the write fail even for root.
  rlimit old_limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  // The default action of SIGXFSZ ends the process; with the signal ignored, the write fails with
  // EFBIG instead.
  const auto old_handler = signal(SIGXFSZ, SIG_IGN);
  rlimit small = old_limit;
  // Leaves 8 bytes beyond the old contents, too little for a value of 64 letters.
  small.rlim_cur = before.size() + 8;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const RegStatus status = reg.write_string(kUser, kKey, "y", std::string(64, 'y'));
  // Saved at once, since the calls that restore the limit and the handler may change errno.
  const int err = errno;
  setrlimit(RLIMIT_FSIZE, &old_limit);
  signal(SIGXFSZ, old_handler);
  EXPECT_EQ(status, RegStatus::io_error);
  EXPECT_EQ(err, EFBIG);
  // The object must not go on answering with a value that never reached the file.
  EXPECT_EQ(reg.query(kUser, kKey, "y"), RegStatus::no_value);
  EXPECT_EQ(plat::read_file(file()), before);
  // A third entry would be a leftover of the failed write.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);  // the file and its lock

  plat::Registry nowhere((dir_ / "missing" / "registry.reg").string());
  // A folder missing from an explicit path is not created, unlike the one for the default file in
  // the next test.
  EXPECT_EQ(nowhere.write_dword(kUser, kKey, "x", 1), RegStatus::io_error);
  // A file that cannot be read is an error, not an empty registry.
  fs::create_directory(dir_ / "folder.reg");
  plat::Registry folder((dir_ / "folder.reg").string());
  EXPECT_EQ(folder.query(kUser, kKey, "x"), RegStatus::io_error);
  EXPECT_EQ(folder.write_dword(kUser, kKey, "x", 1), RegStatus::io_error);

  // Permissions do not bind root.
  if (geteuid() != 0) {
    // Without write permission on the folder no file can be created in it or renamed into it, so
    // the change fails while reading still works.
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(reg.write_dword(kUser, kKey, "x", 2), RegStatus::io_error);
    EXPECT_EQ(reg.read_dword(kUser, kKey, "x", 0), 1u);
    fs::permissions(dir_, fs::perms::owner_all);
    // A file that cannot be read is never replaced by one without its contents.
    chmod(file().c_str(), 0);
    EXPECT_EQ(reg.write_dword(kUser, kKey, "y", 2), RegStatus::io_error);
    // The value read earlier must not be answered from memory once the file cannot be read.
    EXPECT_EQ(reg.query(kUser, kKey, "x"), RegStatus::io_error);
    chmod(file().c_str(), 0600);
    EXPECT_EQ(plat::read_file(file()), before);
  }
}

TEST_F(RegistryTest, DefaultFileFollowsTheConfigFolder) {
  setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
  plat::set_registry_file("");
  EXPECT_EQ(plat::registry().file(), (dir_ / "Vorn" / "registry.reg").string());
  // The write also creates the subfolder, which does not exist yet.
  ASSERT_EQ(plat::registry().write_dword(kUser, kKey, "x", 1), RegStatus::ok);
  EXPECT_TRUE(plat::file_exists((dir_ / "Vorn" / "registry.reg").string()));
  plat::set_registry_file(file());
  // This is another file, so the value just written to the default one is not seen.
  EXPECT_EQ(plat::registry().read_dword(kUser, kKey, "x", 0), 0u);
  // The chosen file and the environment belong to the whole process, so both are reset to keep
  // later tests away from this temporary folder.
  plat::set_registry_file("");
  unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
