/*
 * Checks how macro members are found and read inside zip archives through paths of the form
 * archive|member. The fixture writes real archives with the bound packing library; the tests then
 * split such paths, read members under a size limit and a password, pick a member from a list with
 * scripted answers, and turn each status into a message number. A refused read must leave the
 * output string empty, so the tests look at the bytes as well as the status.
 */
#include "core/files/zipmember.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app/appsvc.h"
#include "core/binding/libbind.h"
#include "core/text/textutil.h"
#include "platform/files/paths.h"
#include "platform/settings/registry.h"
#include "squeza/workzip.h"
#include "testing/headless_boxes.h"
#include "testing/run_program.h"
#include "testing/temp_folder.h"
#include "testing/zip_bytes.h"

namespace {

using Status = ZipMemberStatus;

class ZipMemberTest : public ::testing::Test {
 protected:
  // Binding has to succeed before make_archive() can reach the library through lib_bindings. It is
  // skipped when an earlier test in the same process has already loaded the library, and a failure
  // here keeps the test body from running.
  void SetUp() override {
    text_init_tables();
    if (!pack_library_loaded()) {
      ASSERT_EQ(zip_bind_library(), 1);
    }
  }

  // An archive of members written through the archive object: a name ending
  // with '\' is a folder entry; each member holds the text given.
  std::string make_archive(const char* name, const std::vector<std::pair<std::string, std::string>>& members,
                           const char* password = "") {
    const std::string file = dir_.str() + name;
    WorkZip* zip = lib_bindings.packb.New_WorkZip();
    zip->CreateArchive(file.c_str());
    // Set before the first entry is added, so that it is in force when the members are written.
    zip->SetPassword(password);
    for (const auto& [entry, text] : members) {
      // back() needs a non-empty name; callers must not pass an empty one.
      if (entry.back() == '\\') {
        zip->AddFolderEntry(entry.c_str());
        continue;
      }
      // A member is made in two steps: an empty entry first, then its data, written after the
      // entry is selected by name. An empty text stops after the first step and leaves a member of
      // length zero.
      zip->AddEmptyFileEntry(entry.c_str());
      if (text.empty()) continue;
      zip->SelectByName(entry.c_str());
      zip->WriteCurrent(text.data(), static_cast<std::uint32_t>(text.size()));
      zip->FinishCurrent();
    }
    // Closed before the object is destroyed, so that the caller can open the finished file by the
    // returned path.
    zip->CloseArchive();
    zip->Destroy(1);
    return file;
  }

  ordel_test::TempFolder dir_{"m16_zipmember"};
  ordel_test::HeadlessBoxes boxes_;
};

TEST_F(ZipMemberTest, APathSplitsAtItsFirstBar) {
  // Only the first bar separates archive from member; later ones become backslashes, so
  // "sub|deep|m.mac" gives "sub\deep\m.mac" and a doubled bar leaves a leading backslash. An empty
  // part on either side is refused.
  const struct {
    const char* path;
    bool ok;
    const char* archive;
    const char* entry;
  } cases[] = {
      {"/w/a.zip|m.mac", true, "/w/a.zip", "m.mac"},
      {"/w/a.zip|sub|deep|m.mac", true, "/w/a.zip", "sub\\deep\\m.mac"},
      {"/w/a.zip||m.mac", true, "/w/a.zip", "\\m.mac"},
      {"/w/a.zip", false, "", ""},
      {"|m.mac", false, "", ""},
      {"/w/a.zip|", false, "", ""},
  };
  for (const auto& c : cases) {
    std::string archive, entry;
    EXPECT_EQ(zip_member_split(c.path, archive, entry), c.ok) << c.path;
    // What a refused split leaves in the two strings is not fixed here.
    if (!c.ok) continue;
    EXPECT_EQ(archive, c.archive);
    EXPECT_EQ(entry, c.entry);
  }
  std::string a, e;
  EXPECT_FALSE(zip_member_split(nullptr, a, e));
}

TEST_F(ZipMemberTest, MembersAreReadByNameWithoutRegardToCase) {
  // Written as other tools write them: no folder entry for "Sub".
  const std::string zip = make_archive("lib.zip", {{"m.mac", "let a=1\r\n"},
                                                   {"Sub\\Deep.MAC", "quit;"},
                                                   {"notes.txt", "not a macro"},
                                                   {"obj.obn", "o"}});
  // A member is found by its full name inside the archive, whatever the case, even when its folder
  // has no entry. A folder name alone, or a path without a bar, names no member.
  const struct {
    std::string path;
    Status status;
    const char* bytes;
  } cases[] = {
      {zip + "|m.mac", Status::ok, "let a=1\r\n"},
      {zip + "|M.Mac", Status::ok, "let a=1\r\n"},
      {zip + "|sub|deep.mac", Status::ok, "quit;"},
      {zip + "|obj.obn", Status::ok, "o"},
      {zip + "|notes.txt", Status::no_member, ""},  // not a macro kind
      {zip + "|x.mac", Status::no_member, ""},
      {zip + "|sub", Status::no_member, ""},
      {dir_.str() + "none.zip|m.mac", Status::no_archive, ""},
      {zip, Status::no_member, ""},
      {zip + "|" + std::string(260, 'm') + ".mac", Status::too_long, ""},
  };
  for (const auto& c : cases) {
    // Filled beforehand, so that a failed read which forgets to clear the output shows up.
    std::string bytes = "stale";
    EXPECT_EQ(zip_member_read(c.path.c_str(), nullptr, 1000, bytes), c.status) << c.path;
    EXPECT_EQ(bytes, c.bytes) << c.path;
  }
  // A plain file is no archive.
  EXPECT_TRUE(plat::write_file_atomic(dir_.str() + "plain.zip", "PK? no"));
  std::string bytes;
  EXPECT_EQ(zip_member_read((dir_.str() + "plain.zip|m.mac").c_str(), nullptr, 1000, bytes), Status::no_archive);
}

TEST_F(ZipMemberTest, AMemberLargerThanTheCallerHoldsIsRefused) {
  const std::string zip = make_archive("big.zip", {{"big.mac", std::string(5000, 'x')}, {"empty.mac", ""}});
  std::string bytes;
  // The limit is inclusive: 5000 bytes are refused at 4999 and read at 5000.
  EXPECT_EQ(zip_member_read((zip + "|big.mac").c_str(), nullptr, 4999, bytes), Status::too_large);
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(zip_member_read((zip + "|big.mac").c_str(), nullptr, 5000, bytes), Status::ok);
  EXPECT_EQ(bytes.size(), 5000u);
  // An empty member reads as ok with no bytes, so callers must tell success by the status and not
  // by the length.
  EXPECT_EQ(zip_member_read((zip + "|empty.mac").c_str(), nullptr, 10, bytes), Status::ok);
  EXPECT_TRUE(bytes.empty());
}

TEST_F(ZipMemberTest, APasswordOpensAnEncryptedMember) {
  const std::string zip = make_archive("secret.zip", {{"s.mac", "let secret=42"}}, "parol");
  const std::string path = zip + "|s.mac";
  std::string bytes;
  EXPECT_EQ(zip_member_read(path.c_str(), "parol", 100, bytes), Status::ok);
  EXPECT_EQ(bytes, "let secret=42");
  EXPECT_EQ(zip_member_read(path.c_str(), "wrong", 100, bytes), Status::read_error);
  EXPECT_TRUE(bytes.empty());
  // Which failure an empty password gives is left open; it only has to be one that carries a
  // message for the user.
  const Status none = zip_member_read(path.c_str(), "", 100, bytes);
  EXPECT_NE(none, Status::ok);
  EXPECT_NE(zip_member_message(none), 0);
}

TEST_F(ZipMemberTest, AWrongPasswordOnAStoredMemberFailsAtTheEndCheck) {
  // Stored, not deflated: bytes of a wrong password that passes the one-byte
  // check come out without complaint, and only the CRC at the end tells.
  const std::string text = dir_.str() + "s.mac";
  ASSERT_TRUE(plat::write_file_atomic(text, "let stored=1\r\n"));
  ordel_test::RunOptions options;
  // The zip program runs in this folder, so the bare names "stored.zip" and "s.mac" resolve there.
  options.folder = dir_.str();
  const ordel_test::ProgramRun zipped =
      ordel_test::run_program("/usr/bin/zip", {"-q", "-0", "-P", "parol", "stored.zip", "s.mac"}, options);
  ASSERT_EQ(zipped.status, 0) << zipped.output;
  const std::string path = dir_.str() + "stored.zip|S.MAC";
  std::string bytes;
  EXPECT_EQ(zip_member_read(path.c_str(), "parol", 100, bytes), Status::ok);
  EXPECT_EQ(bytes, "let stored=1\r\n");
  int failed = 0;
  // A one-byte check lets about 1 wrong password in 256 through, so of 1000 tries some four should
  // reach the CRC. Fewer tries could easily miss that path.
  for (int i = 0; i < 1000; ++i) {
    const std::string wrong = "w" + std::to_string(i);
    failed += zip_member_read(path.c_str(), wrong.c_str(), 100, bytes) == Status::read_error;
    // Bytes decrypted with the wrong password must not reach the caller, even when the failure
    // shows only at the end.
    EXPECT_TRUE(bytes.empty()) << wrong;
  }
  EXPECT_EQ(failed, 1000);
}

// A member longer than its headers say: after its stated bytes, the rest
// shows the headers wrong, and nothing of it is given.
TEST_F(ZipMemberTest, AMemberWhoseHeadersUnderstateItsSizeIsAReadError) {
  // The text is 21 bytes long. Cut at the stated 14 it would end after "x=2" and still look like a
  // complete macro, which is why a short result must not pass as success.
  const std::string zip = make_archive("short.zip", {{"m.mac", "global x;\r\nx=2\r\nx=3\r\n"}});
  const std::string bytes = ordel_test::with_stated_size(*plat::read_file(zip), 14);
  // Stops here if the headers could not be rewritten, before an empty file replaces the archive.
  ASSERT_FALSE(bytes.empty());
  ASSERT_TRUE(plat::write_file_atomic(zip, bytes));
  std::string read = "stale";
  EXPECT_EQ(zip_member_read((zip + "|m.mac").c_str(), nullptr, 1000, read), Status::read_error);
  EXPECT_TRUE(read.empty());
}

TEST_F(ZipMemberTest, ABareArchiveOffersItsMacroMembers) {
  const std::string zip =
      make_archive("pick.zip", {{"a.mac", "a"}, {"Sub\\", ""}, {"Sub\\b.mac", "b"}, {"c.txt", "c"}});
  // Answers for the first two lists: index 1, counted from 0, is "Sub\b.mac", and the second list
  // is cancelled. The third call finds no answer left.
  boxes_.ui().push_list_choices({1, plat::LIST_CANCELLED});
  std::string joined;
  EXPECT_EQ(zip_member_choose(zip.c_str(), joined), Status::ok);
  // The backslash of the entry name turns into a bar, giving a path that zip_member_read() accepts
  // as it stands.
  EXPECT_EQ(joined, zip + "|Sub|b.mac");
  std::string bytes;
  EXPECT_EQ(zip_member_read(joined.c_str(), nullptr, 10, bytes), Status::ok);
  EXPECT_EQ(bytes, "b");
  // Must hold before the list is indexed below.
  ASSERT_EQ(boxes_.ui().lists().size(), 1u);
  // The folder entry and the text file are left out, and the caption is the archive's name without
  // its folder.
  EXPECT_EQ(boxes_.ui().lists()[0].items, (std::vector<std::string>{"a.mac", "Sub\\b.mac"}));
  EXPECT_EQ(boxes_.ui().lists()[0].caption, "pick.zip");

  EXPECT_EQ(zip_member_choose(zip.c_str(), joined), Status::cancelled);
  EXPECT_EQ(zip_member_choose(zip.c_str(), joined), Status::ok);  // nobody answers: the first
  EXPECT_EQ(joined, zip + "|a.mac");

  const std::string none = make_archive("none.zip", {{"c.txt", "c"}});
  EXPECT_EQ(zip_member_choose(none.c_str(), joined), Status::no_member);
  EXPECT_EQ(zip_member_choose((dir_.str() + "missing.zip").c_str(), joined), Status::no_archive);

  // A chosen member whose joined path passes 259 characters is refused, never cut.
  const std::string deep = std::string(120, 'd') + "\\";
  // The entry name alone has 121 + 130 + 4 = 255 characters; the bar and the archive's path take
  // the joined path past 259.
  const std::string longer = make_archive("long.zip", {{deep, ""}, {deep + std::string(130, 'n') + ".mac", "x"}});
  joined = "kept";
  EXPECT_EQ(zip_member_choose(longer.c_str(), joined), Status::too_long);
  // On refusal the caller's string keeps its old value.
  EXPECT_EQ(joined, "kept");
}

TEST_F(ZipMemberTest, MessagesAndTheDefaultPassword) {
  // 0 means there is nothing to show: success and the user's own cancelling are both silent.
  EXPECT_EQ(zip_member_message(Status::ok), 0);
  EXPECT_EQ(zip_member_message(Status::cancelled), 0);
  EXPECT_EQ(zip_member_message(Status::no_archive), 13007);
  EXPECT_EQ(zip_member_message(Status::no_member), 13007);
  EXPECT_EQ(zip_member_message(Status::short_read), 13007);
  EXPECT_EQ(zip_member_message(Status::too_long), 13007);
  EXPECT_EQ(zip_member_message(Status::read_error), 5399);
  EXPECT_EQ(zip_member_message(Status::too_large), 13281);

  // Points the settings at a file in the temporary folder, so the value written below stays out of
  // the real ones.
  plat::set_registry_file(dir_.str() + "registry.reg");
  EXPECT_EQ(zip_member_default_password(), "");  // none built in
  ASSERT_EQ(reg_write_string("MacroArchivePassword", "parol"), 1);
  EXPECT_EQ(zip_member_default_password(), "parol");
  // Done while dir_ still exists, so later tests do not go on using a file in a deleted folder.
  plat::set_registry_file("");
}

}  // namespace
