/*
 * Drives the library's zip archive object through its exported factory and checks the outcome
 * against files on disk and outside tools: unzip, zip and Python's zipfile. Tests mostly create or
 * open an archive, change entries, close it, which writes the file, and open it again to see what
 * was stored. An entry is selected, read or written, and then finished, in that order, and an open
 * one blocks other changes. Armed fault points make chosen steps fail, and folder snapshots show
 * what that left behind. Entry names and comments are passed in Windows-1251, while paths on disk
 * are UTF-8.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "libs/pack/tests/squeza_lib.h"
#include "platform/files/paths.h"
#include "platform/files/winerr.h"
#include "platform/libraries/boundary.h"
#include "platform/text/codepage.h"
#include "platform/types/comerror.h"
#include "squeza/workzip.h"
#include "testing/run_program.h"
#include "testing/temp_folder.h"
#include "testing/zip_bytes.h"
#include "testing/oracle.h"

namespace {

namespace fs = std::filesystem;

// Runs /usr/bin/unzip with an argument list, never through a shell.
ordel_test::ProgramRun unzip(const std::vector<std::string>& args) {
  return ordel_test::run_program("/usr/bin/unzip", args);
}

// The code of the failure a call passes on; S_OK when it passes none.
template <class Call>
HRESULT failure_of(Call&& call) {
  try {
    // The call's own result is dropped, so a test that needs it assigns it to a variable inside
    // the lambda. Exceptions of other types pass through and fail the test.
    call();
  } catch (const plat::ComError& e) {
    return e.code();
  }
  return S_OK;
}

std::u16string text_of(const plat::Variant& v) {
  EXPECT_EQ(v.vt(), plat::VT_BSTR);
  // A null BSTR stands for the empty string, and building a u16string from a null pointer is
  // undefined, hence the check.
  return v.bstr() ? std::u16string(v.bstr()) : std::u16string();
}

// Gives each test a fresh archive object and a temporary folder. The helpers that use ASSERT
// return only from themselves on failure; the test that called them runs on.
class WorkZipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto make = squeza_test::export_of<New_WorkZipFn>("New_WorkZip");
    ASSERT_NE(make, nullptr);
    zip = make();
    ASSERT_NE(zip, nullptr);
    zip->TakeLastError();  // shared by the process: start from none
  }
  void TearDown() override {
    // A test that stops early at an ASSERT may leave a fault armed, which would then strike the
    // next test.
    plat::fault_clear();
    // TearDown runs even when SetUp failed before making the object, so zip may be null. The
    // object is released by its own method, not by delete.
    if (zip) zip->Destroy(1);
  }

  // Plain concatenation: dir.str() has to end in a separator.
  std::string path(const std::string& name) const { return dir.str() + name; }

  // The reported names in index order; several tests rely on that order as well as on the names.
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (std::uint16_t i = 0; i < zip->GetEntryCount(); ++i) {
      WorkZipEntryInfo info{};
      EXPECT_EQ(zip->GetEntryInfo(i, &info), 1);
      out.emplace_back(info.name);
    }
    return out;
  }

  // Makes data the content of the entry of that name, adding it first when missing.
  void put(const char* name, const std::string& data) {
    // With 0 as the second argument the search ignores case, so put("lib\\A.txt") rewrites an
    // existing Lib\a.txt instead of adding another entry.
    if (zip->FindEntry(name, 0) < 0) {
      ASSERT_EQ(zip->AddEmptyFileEntry(name), 1) << name;
    }
    ASSERT_EQ(zip->SelectByName(name), 1) << name;
    ASSERT_EQ(zip->WriteCurrent(data.data(), static_cast<std::uint32_t>(data.size())), 1) << name;
    // Finishing is what puts the new data in place, and it moves a rewritten entry to the end of
    // the directory. Indexes taken before a put() may name other entries after it.
    zip->FinishCurrent();
  }

  // A new archive of the one entry, written and opened again; its path.
  std::string archive_of(const char* name, const char* entry, const std::string& data) {
    // The archive is closed and opened again so that the caller works on what was written to disk.
    // It is left open on return.
    const std::string file = path(name);
    EXPECT_EQ(zip->CreateArchive(file.c_str()), 1);
    put(entry, data);
    EXPECT_EQ(zip->CloseArchive(), 1);
    EXPECT_EQ(zip->OpenArchive(file.c_str()), 1);
    return file;
  }

  std::string get(const char* name) {
    EXPECT_EQ(zip->SelectByName(name), 1) << name;
    std::string data;
    char buf[4096];
    while (const std::uint32_t n = zip->ReadCurrent(buf, sizeof buf)) data.append(buf, n);
    // Releases the entry for the next operation. This call can throw when the data proves damaged,
    // and then the bytes collected above are lost with it.
    zip->FinishCurrent();
    return data;
  }

  // The files below the test's folder, by path, with their bytes.
  std::map<fs::path, std::string> files() const {
    // Whole contents are kept so that two snapshots can be compared with ==. A changed byte, a
    // missing file or a temporary file left behind each make them differ.
    std::map<fs::path, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir.path()))
      if (e.is_regular_file()) out[e.path()] = *plat::read_file(e.path().string());
    return out;
  }

  // TearDown destroys the archive object before this member's destructor runs, so the folder is
  // still there while an archive may be open.
  ordel_test::TempFolder dir{"squeza_zip"};
  WorkZip* zip = nullptr;
};

// Takes one archive through its whole life. The index checks depend on the order of the steps,
// since rewriting moves an entry to the end and deleting shifts those behind it down.
TEST_F(WorkZipTest, CreateFillReadBackDeleteAndRenumber) {
  const std::string file = path("lib.zip");
  ASSERT_EQ(zip->CreateArchive(file.c_str()), 1);
  // The file exists as soon as the archive is created: 22 bytes is the zip end record alone, with
  // no entries and no comment.
  EXPECT_EQ(fs::file_size(file), 22u);
  EXPECT_EQ(zip->AddFolderEntry("Lib"), 1);
  // Same folder as "Lib": case and the trailing separator do not make a new name, so this is
  // refused as a duplicate. The mixed-case file name two lines below is refused likewise.
  EXPECT_EQ(zip->AddFolderEntry("lib\\"), 0);
  EXPECT_EQ(zip->AddEmptyFileEntry("Lib\\a.txt"), 1);
  EXPECT_EQ(zip->AddEmptyFileEntry("LIB/A.TXT"), 0);
  EXPECT_EQ(zip->AddEmptyFileEntry("Lib\\b.txt"), 1);
  std::string data;
  // The pattern repeats every 7 bytes, so it is sure to deflate below its 250 bytes, which the
  // size checks further down count on.
  for (int i = 0; i < 250; ++i) data += static_cast<char>('a' + i % 7);
  put("lib\\A.txt", data);
  // The rewritten entry moved to the end of the directory.
  EXPECT_EQ(names(), (std::vector<std::string>{"Lib\\", "Lib\\b.txt", "Lib\\a.txt"}));

  // The first pass reads data that is still pending in the open session. Its last two lines close
  // and reopen the archive, so the second pass reads the same entry from disk.
  for (const char* when : {"before the archive is written", "from the file"}) {
    SCOPED_TRACE(when);
    ASSERT_EQ(zip->SelectByName("Lib\\a.txt"), 1);
    std::vector<std::uint32_t> counts;
    std::string got;
    char buf[100];
    do {
      // Reads of 100 from 250 bytes give 100, 100, 50 and then 0. The 0 is what tells the end of
      // the data, not the short read before it.
      counts.push_back(zip->ReadCurrent(buf, sizeof buf));
      got.append(buf, counts.back());
    } while (counts.back() != 0);
    EXPECT_EQ(counts, (std::vector<std::uint32_t>{100, 100, 50, 0}));
    EXPECT_EQ(got, data);
    EXPECT_EQ(zip->FinishCurrent(), 1);
    ASSERT_EQ(zip->CloseArchive(), 1);
    ASSERT_EQ(zip->OpenArchive(file.c_str()), 1);
  }

  WorkZipEntryInfo info{};
  ASSERT_EQ(zip->GetEntryInfo(2, &info), 1);
  // These four bytes open a central directory header in a zip file.
  EXPECT_EQ(std::string(info.signature, 4), std::string("PK\x01\x02", 4));
  EXPECT_STREQ(info.name, "Lib\\a.txt");
  // "Lib\" is 4 bytes and "a.txt" is 5; the ending null is not counted.
  EXPECT_EQ(info.name_length, 9);
  EXPECT_EQ(info.uncompressed_size, 250u);
  EXPECT_GT(info.compressed_size, 0u);
  EXPECT_LT(info.compressed_size, 250u);  // deflated
  // Neither encrypted (bit 0) nor marked as having a UTF-8 name (bit 11).
  EXPECT_EQ(info.flag, 0);
  std::tm tm{};
  // A DOS date holds years since 1980 in its top 7 bits, while tm counts from 1900: a field of 44
  // becomes 124. Months start at 1 there and at 0 in tm, and seconds are stored halved.
  tm.tm_year = (info.mod_date >> 9) + 80;
  tm.tm_mon = (info.mod_date >> 5 & 15) - 1;
  tm.tm_mday = info.mod_date & 31;
  tm.tm_hour = info.mod_time >> 11;
  tm.tm_min = info.mod_time >> 5 & 63;
  tm.tm_sec = (info.mod_time & 31) * 2;
  // Zip times are local, so mktime is left to work out whether daylight saving applies.
  tm.tm_isdst = -1;
  // Ten minutes leaves room for the two-second steps of DOS time and for a slow run.
  EXPECT_LT(std::abs(std::difftime(std::mktime(&tm), std::time(nullptr))), 600.0) << "written just now";

  EXPECT_EQ(zip->IsFolderAt(0), 1);
  EXPECT_EQ(zip->IsFolderAt(2), 0);
  // Index 0 is a folder and index 2 a file. Each delete call refuses the other kind, and the count
  // of 3 shows that neither removed anything.
  EXPECT_EQ(zip->DeleteFileAt(0), 0);
  EXPECT_EQ(zip->DeleteFolderAt(2, 0), 0);
  EXPECT_EQ(zip->GetEntryCount(), 3);

  EXPECT_EQ(zip->DeleteFileByName("lib\\B.TXT"), 1);
  EXPECT_EQ(names(), (std::vector<std::string>{"Lib\\", "Lib\\a.txt"}));
  // With 1 as the second argument the case has to match, so the next line's "lib" finds nothing.
  // With 0 both the case and the kind of slash are ignored.
  EXPECT_EQ(zip->FindEntry("Lib\\a.txt", 1), 1);
  EXPECT_EQ(zip->FindEntry("lib\\a.txt", 1), -1);
  EXPECT_EQ(zip->FindEntry("lib/a.txt", 0), 1);
  EXPECT_EQ(get("Lib\\a.txt"), data);  // index 1 now reaches the entry behind the deleted one
  ASSERT_EQ(zip->CloseArchive(), 1);

  // unzip's -t option reads each entry and checks its CRC, so an independent program confirms the
  // archive.
  const ordel_test::ProgramRun test = unzip({"-tq", file});
  EXPECT_EQ(test.status, 0) << test.output;
  ASSERT_EQ(zip->OpenArchive(file.c_str()), 1);
  EXPECT_EQ(names(), (std::vector<std::string>{"Lib\\", "Lib\\a.txt"}));
}

TEST_F(WorkZipTest, EmptiedArchiveIsStillAZipFile) {
  const std::string file = path("empty.zip");
  ASSERT_EQ(zip->CreateArchive(file.c_str()), 1);
  ASSERT_EQ(zip->CloseArchive(), 1);
  // The end record is a 4-byte signature and 18 more bytes, which are zero when there are no
  // entries and no comment: 22 in total.
  EXPECT_EQ(plat::read_file(file), std::string("PK\x05\x06", 4) + std::string(18, '\0'));
  ordel_test::ProgramRun list = unzip({"-l", file});
  EXPECT_EQ(list.status, 1) << list.output;  // unzip's warning status
  EXPECT_NE(list.output.find("zipfile is empty"), std::string::npos) << list.output;

  // The second half empties an archive that has had an entry. It has to end up as a valid empty
  // file as well, this time with a comment.
  ASSERT_EQ(zip->OpenArchive(file.c_str()), 1);
  put("a.txt", "x");
  ASSERT_EQ(zip->CloseArchive(), 1);
  ASSERT_EQ(zip->OpenArchive(file.c_str()), 1);
  ASSERT_EQ(zip->GetEntryCount(), 1);
  EXPECT_EQ(zip->DeleteFileAt(0), 1);
  EXPECT_EQ(zip->SetArchiveComment("Пусто"), 1);
  ASSERT_EQ(zip->CloseArchive(), 1);

  ASSERT_TRUE(fs::exists(file)) << "libzip alone would have deleted it";
  list = unzip({"-l", file});
  EXPECT_EQ(list.status, 1) << list.output;
  EXPECT_NE(list.output.find("zipfile is empty"), std::string::npos) << list.output;
  ASSERT_EQ(zip->OpenArchive(file.c_str()), 1);
  EXPECT_EQ(zip->GetEntryCount(), 0);
  // The comment is kept in the end record, so it outlives the last entry.
  EXPECT_EQ(text_of(zip->GetArchiveComment()), u"Пусто");
}

// Fills an archive with names that point out of the target folder and extracts the entries one by
// one. The return values show what was refused, and a scan of the test's folder shows that nothing
// landed beside the target.
TEST_F(WorkZipTest, ExtractionStaysInsideTheFolder) {
  const std::string file = path("x.zip");
  ASSERT_EQ(zip->CreateArchive(file.c_str()), 1);
  put("a\\b.txt", "inside");
  ASSERT_EQ(zip->AddFolderEntry("folder"), 1);
  // Parent steps with either slash, a path that climbs out half-way, an absolute path, drive names
  // with and without a slash, and a path through a link. "a\..\..\z" goes down one level and up
  // two, ending one above the target.
  for (const char* name : {"..\\x", "../y", "a\\..\\..\\z", "\\abs", "C:\\drive", "C:rel", "link\\through.txt"})
    ASSERT_EQ(zip->AddEmptyFileEntry(name), 1) << name;
  ASSERT_EQ(zip->CloseArchive(), 1);
  ASSERT_EQ(zip->OpenArchive(file.c_str()), 1);

  // Two levels deep, so a name that climbs one level would land in "out", which the scan at the
  // end covers.
  const fs::path target = dir.path() / "out" / "deep";
  const fs::path outside = dir.path() / "outside";
  fs::create_directories(target);
  fs::create_directories(outside);
  // "link\through.txt" looks as if it stays inside by its text alone. Following this link would
  // put the file into the outside folder.
  fs::create_directory_symlink(outside, target / "link");
  const std::string target_text = target.string();
  for (std::uint16_t i = 0; i < zip->GetEntryCount(); ++i) {
    WorkZipEntryInfo info{};
    ASSERT_EQ(zip->GetEntryInfo(i, &info), 1);
    const std::string name = info.name;
    // Just the plain file and the plain folder may come out; the seven other names have to give 0.
    const int expected = name == "a\\b.txt" || name == "folder\\" ? 1 : 0;
    EXPECT_EQ(zip->ExtractEntry(i, target_text.c_str()), expected) << name;
  }
  EXPECT_EQ(plat::read_file((target / "a" / "b.txt").string()), "inside");
  EXPECT_TRUE(fs::is_directory(target / "folder"));

  // Collects the regular files below the test's folder except the archive itself, so a stray one
  // in "outside" or "out" would show up.
  std::set<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(dir.path()))
    if (e.is_regular_file() && e.path() != fs::path(file)) files.insert(e.path());
  EXPECT_EQ(files, (std::set<fs::path>{target / "a" / "b.txt"}));
}

// A file in the way of an extracted one is replaced, never written through
// when it is a link: the file the link names stays as it was.
TEST_F(WorkZipTest, ExtractionReplacesALinkInsteadOfFollowingIt) {
  archive_of("l.zip", "a.txt", "from the archive");
  const fs::path target = dir.path() / "to";
  fs::create_directories(target);
  ASSERT_TRUE(plat::write_file_atomic(path("outside.txt"), "outside"));
  // The link sits exactly where the entry is to be extracted, and its target holds different text
  // so that a write through it would be noticed.
  fs::create_symlink(path("outside.txt"), target / "a.txt");
  EXPECT_EQ(zip->ExtractEntry(0, target.c_str()), 1);
  EXPECT_FALSE(fs::is_symlink(target / "a.txt"));
  EXPECT_EQ(plat::read_file((target / "a.txt").string()), "from the archive");
  EXPECT_EQ(plat::read_file(path("outside.txt")), "outside");
}

// Headers that understate a member's size: reading the size they state and
// then finishing fails, stored or deflated, since the bytes go on.
TEST_F(WorkZipTest, AMemberLongerThanItsHeadersSayFailsWhenFinished) {
  // 21 bytes: 11 for the first line and 5 for each of the others, line ends included. The headers
  // are later made to say 14, which cuts the text after "x=2".
  const std::string text = "global x;\r\nx=2\r\nx=3\r\n";
  const std::string deflated = archive_of("deflated.zip", "m.mac", text);
  ASSERT_EQ(zip->CloseArchive(), 1);
  ASSERT_TRUE(plat::write_file_atomic(path("m.mac"), text));
  ordel_test::RunOptions in_folder;
  in_folder.folder = dir.str();
  // -0 stores the file without compression. Running in the folder itself makes the entry's name
  // plain "m.mac".
  const ordel_test::ProgramRun zipped = ordel_test::run_program("/usr/bin/zip", {"-q", "-0", "stored.zip", "m.mac"}, in_folder);
  ASSERT_EQ(zipped.status, 0) << zipped.output;

  for (const std::string& file : {deflated, path("stored.zip")}) {
    SCOPED_TRACE(file);
    const std::string bytes = ordel_test::with_stated_size(*plat::read_file(file), 14);
    ASSERT_FALSE(bytes.empty());
    ASSERT_TRUE(plat::write_file_atomic(file, bytes));
    ASSERT_EQ(zip->OpenArchive(file.c_str()), 1);
    ASSERT_EQ(zip->SelectByName("m.mac"), 1);
    char got[14];
    // The read gives just what the headers state, 14 of the 21 bytes, and reports nothing wrong.
    // The 7 bytes left over come to light when the entry is finished.
    EXPECT_EQ(zip->ReadCurrent(got, sizeof got), 14u);
    EXPECT_NE(failure_of([&] { zip->FinishCurrent(); }), S_OK);
    // The failed finish does not block the archive: it still closes normally, and the next case
    // opens another file with the same object.
    ASSERT_EQ(zip->CloseArchive(), 1);
  }
}

TEST_F(WorkZipTest, ReplacedEntryStaysUntilTheNewDataIsComplete) {
  const std::string file = path("r.zip");
  ASSERT_EQ(zip->CreateArchive(file.c_str()), 1);
  put("a.txt", "old");
  put("b.txt", "other");
  ASSERT_EQ(zip->CloseArchive(), 1);
  ASSERT_EQ(zip->OpenArchive(file.c_str()), 1);

  ASSERT_EQ(zip->SelectByName("a.txt"), 1);
  // The new data is only pending after this call. Until the entry is finished, the directory goes
  // on describing the old one.
  ASSERT_EQ(zip->WriteCurrent("new data", 8), 1);
  WorkZipEntryInfo info{};
  ASSERT_EQ(zip->GetEntryInfo(0, &info), 1);
  EXPECT_STREQ(info.name, "a.txt");
  // Still the 3 bytes of "old", not the 8 of "new data".
  EXPECT_EQ(info.uncompressed_size, 3u);
  // One entry is open: nothing else starts meanwhile.
  EXPECT_EQ(zip->WriteCurrent("again", 5), 0);
  EXPECT_EQ(zip->AddEmptyFileEntry("c.txt"), 0);
  EXPECT_EQ(zip->DeleteFileAt(1), 0);
  EXPECT_EQ(zip->SetPassword("p"), 0);
  EXPECT_EQ(zip->FinishCurrent(), 1);
  // Completing the replacement put "a.txt" behind "b.txt".
  EXPECT_EQ(names(), (std::vector<std::string>{"b.txt", "a.txt"}));
  EXPECT_EQ(get("a.txt"), "new data");
}

// Rewriting an entry with no bytes empties it (and costs no memory after the
// close: the leak checker of the sanitizer build watches that).
TEST_F(WorkZipTest, EntryRewrittenWithNoBytesIsEmpty) {
  const std::string file = path("z.zip");
  ASSERT_EQ(zip->CreateArchive(file.c_str()), 1);
  put("a.txt", "old");
  ASSERT_EQ(zip->CloseArchive(), 1);
  ASSERT_EQ(zip->OpenArchive(file.c_str()), 1);
  ASSERT_EQ(zip->SelectByName("a.txt"), 1);
  // Writing zero bytes still counts as a write: finishing replaces the three bytes of "old" with
  // an empty entry.
  ASSERT_EQ(zip->WriteCurrent("", 0), 1);
  ASSERT_EQ(zip->FinishCurrent(), 1);
  ASSERT_EQ(zip->CloseArchive(), 1);
  ASSERT_EQ(zip->OpenArchive(file.c_str()), 1);
  EXPECT_EQ(get("a.txt"), "");
}

// A file is read when it is added: what becomes of it on disk before the
// archive is written changes neither its entry nor the session's other changes.
TEST_F(WorkZipTest, AddedFileIsReadWhenAdded) {
  // Three things that can befall a file after it was added. Each would spoil the entry if its
  // bytes were fetched from disk at the close.
  const struct {
    const char* what;
    void (*after)(const std::string& disk);
  } cases[] = {
      {"removed", [](const std::string& disk) { fs::remove(disk); }},
      {"rewritten", [](const std::string& disk) { ASSERT_TRUE(plat::write_file_atomic(disk, "later")); }},
      {"cut short", [](const std::string& disk) { fs::resize_file(disk, 3); }},
  };
  std::string data;
  for (int i = 0; i < 200000; ++i) data += static_cast<char>('a' + i % 19);
  const std::string file = path("s.zip");
  const std::string disk = path("disk.txt");
  // AddFile names an entry by the file's full path without the leading slash and with backslashes:
  // /tmp/t/disk.txt becomes tmp\t\disk.txt.
  std::string entry = fs::path(disk).relative_path().string();
  std::replace(entry.begin(), entry.end(), '/', '\\');
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(zip->CreateArchive(file.c_str()), 1);
    put("a.txt", "old");
    ASSERT_EQ(zip->CloseArchive(), 1);
    ASSERT_EQ(zip->OpenArchive(file.c_str()), 1);

    ASSERT_TRUE(plat::write_file_atomic(disk, data));
    ASSERT_EQ(zip->AddFile(disk.c_str()), 1);
    c.after(disk);
    // Compared with == inside EXPECT_TRUE so that a failure does not print 200000 bytes.
    EXPECT_TRUE(get(entry.c_str()) == data) << "before the archive is written";
    ASSERT_EQ(zip->SelectByName("a.txt"), 1);
    ASSERT_EQ(zip->WriteCurrent("new", 3), 1);  // completed by the close
    ASSERT_EQ(zip->CloseArchive(), 1);

    ASSERT_EQ(zip->OpenArchive(file.c_str()), 1);
    // The added file comes first, because the rewritten "a.txt" moved behind it when the close
    // completed it.
    EXPECT_EQ(names(), (std::vector<std::string>{entry, "a.txt"}));
    EXPECT_TRUE(get(entry.c_str()) == data);
    EXPECT_EQ(get("a.txt"), "new");
    ASSERT_EQ(zip->CloseArchive(), 1);
  }
  const std::string fifo = path("fifo");
  // An ordinary open of a FIFO for reading waits for a writer, so code that simply opened it would
  // hang this test.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(zip->OpenArchive(file.c_str()), 1);
  EXPECT_EQ(zip->AddFile(fifo.c_str()), 0) << "only regular files and folders";
}

TEST_F(WorkZipTest, ArchiveFailuresLeaveTheirCause) {
  const std::string file = path("crc.zip");
  ASSERT_EQ(zip->CreateArchive(file.c_str()), 1);
  put("a.txt", std::string(250, 'q'));
  ASSERT_EQ(zip->CloseArchive(), 1);
  // Spoil the CRC-32 in the local header and in the directory.
  std::string bytes = *plat::read_file(file);
  // The CRC-32 stands 14 bytes into a local header, and the first header begins the file. The
  // central directory keeps its copy at offset 16. The same bit is flipped in both, so the headers
  // agree with each other and just the data contradicts them.
  bytes[14] ^= 1;
  const std::size_t directory = bytes.find("PK\x01\x02");
  ASSERT_NE(directory, std::string::npos);
  bytes[directory + 16] ^= 1;
  ASSERT_TRUE(plat::write_file_atomic(file, bytes));

  ASSERT_EQ(zip->OpenArchive(file.c_str()), 1);
  char buf[1000];
  // Read to the last byte without meeting the end: finishing checks the CRC.
  ASSERT_EQ(zip->SelectByName("a.txt"), 1);
  // Two reads of 125 take exactly the 250 bytes, so no read has yet come upon the end of the data.
  EXPECT_EQ(zip->ReadCurrent(buf, 125), 125u);
  EXPECT_EQ(zip->ReadCurrent(buf, 125), 125u);
  EXPECT_EQ(failure_of([&] { zip->FinishCurrent(); }), E_FAIL);
  EXPECT_EQ(zip->TakeLastError(), kZipCauseCrc);
  // Taking the cause clears it, so the second call finds none.
  EXPECT_EQ(zip->TakeLastError(), 0);
  // Reading on past the end meets it there.
  ASSERT_EQ(zip->SelectByName("a.txt"), 1);
  // The buffer has room for more, yet this read returns the data without complaint. The following
  // one meets the end and with it the wrong CRC.
  EXPECT_EQ(zip->ReadCurrent(buf, sizeof buf), 250u);
  EXPECT_EQ(failure_of([&] { zip->ReadCurrent(buf, sizeof buf); }), E_FAIL);
  EXPECT_EQ(zip->TakeLastError(), kZipCauseCrc);
  // The read has already reported the damage, so finishing succeeds here, unlike in the first
  // half.
  EXPECT_EQ(zip->FinishCurrent(), 1);

  const std::string bad = path("bad.zip");
  // A hundred equal letters hold no zip signature, so the archive cannot be opened as one.
  ASSERT_TRUE(plat::write_file_atomic(bad, std::string(100, 'z')));
  EXPECT_EQ(failure_of([&] { zip->OpenArchive(bad.c_str()); }), E_FAIL);
  EXPECT_EQ(zip->TakeLastError(), kZipCauseOther);
  // A missing file is told by its Windows error code and leaves no archive cause, which the next
  // check confirms with 0.
  EXPECT_EQ(failure_of([&] { zip->OpenArchive(path("missing.zip").c_str()); }),
            HRESULT_FROM_WIN32(plat::kErrorFileNotFound));
  EXPECT_EQ(zip->TakeLastError(), 0);
}

TEST_F(WorkZipTest, PasswordProtectsWrittenEntries) {
  const std::string file = path("p.zip");
  // Set before the archive is created, so that the entry written below is encrypted with it.
  ASSERT_EQ(zip->SetPassword("secret"), 1);
  ASSERT_EQ(zip->CreateArchive(file.c_str()), 1);
  put("s.txt", "classified");
  ASSERT_EQ(zip->CloseArchive(), 1);
  // unzip is given the same password, which shows that the encryption is one that other tools
  // understand.
  const ordel_test::ProgramRun test = unzip({"-P", "secret", "-tq", file});
  EXPECT_EQ(test.status, 0) << test.output;

  ASSERT_EQ(zip->SetPassword(""), 1);
  ASSERT_EQ(zip->OpenArchive(file.c_str()), 1);
  WorkZipEntryInfo info{};
  ASSERT_EQ(zip->GetEntryInfo(0, &info), 1);
  // Bit 0 of the flags marks an encrypted entry; it can be read without knowing the password.
  EXPECT_EQ(info.flag & 1, 1);
  char buf[64];
  ASSERT_EQ(zip->SelectByName("s.txt"), 1);
  EXPECT_EQ(zip->ReadCurrent(buf, sizeof buf), 0u);  // no password: not an archive failure
  EXPECT_EQ(zip->TakeLastError(), 0);
  ASSERT_EQ(zip->SetPassword("wrong"), 1);
  ASSERT_EQ(zip->SelectByName("s.txt"), 1);
  EXPECT_EQ(failure_of([&] { zip->ReadCurrent(buf, sizeof buf); }), E_FAIL);
  // The classic cipher checks a password by one byte: one wrong password in
  // 256 passes it and then fails as damaged data.
  EXPECT_THAT(zip->TakeLastError(),
              ::testing::AnyOf(kZipCauseWrongPassword, kZipCauseZlibFirst + 4, kZipCauseCrc));
  // In that one case the entry was opened for reading and stays open until finished.
  EXPECT_EQ(zip->FinishCurrent(), 1);
  ASSERT_EQ(zip->SetPassword("secret"), 1);
  EXPECT_EQ(get("s.txt"), "classified");
}

// The central directory's names and general purpose flags, as stored.
std::map<std::string, unsigned> stored_flags(const std::string& zip_bytes) {
  std::map<std::string, unsigned> out;
  // 46 bytes is the fixed part of a central directory header, so the bound keeps the field reads
  // below inside the string. The search resumes 4 bytes on, behind the signature just found.
  for (std::size_t at = zip_bytes.find("PK\x01\x02"); at != std::string::npos && at + 46 <= zip_bytes.size();
       at = zip_bytes.find("PK\x01\x02", at + 4)) {
    auto u16 = [&](std::size_t o) {
      // The casts to unsigned char keep bytes from 0x80 up from being sign-extended and spoiling
      // the sum.
      return static_cast<unsigned char>(zip_bytes[at + o]) | static_cast<unsigned char>(zip_bytes[at + o + 1]) << 8;
    };
    // The name's length is at offset 28, the flags are at 8 and the name follows the fixed part at
    // 46.
    out[zip_bytes.substr(at + 46, u16(28))] = u16(8);
  }
  return out;
}

// A name that code page 866 can express is stored in it without the UTF-8 flag; another is stored
// as UTF-8 with the flag. Both have to read back the same through the object.
TEST_F(WorkZipTest, NamesAreStoredInTheDosCodePage) {
  const std::string file = path("ru.zip");
  ASSERT_EQ(zip->CreateArchive(file.c_str()), 1);
  ASSERT_EQ(zip->AddFolderEntry("Папка"), 1);
  put("Папка\\Файл.txt", "данные");
  put("«Цитата».txt", "q");  // the quotation marks have no place in code page 866
  ASSERT_EQ(zip->CloseArchive(), 1);

  // Written with '/', as zip files separate folders, although the object is given and reports '\'.
  std::string dos_name = "Папка/Файл.txt";
  for (char& c : dos_name) c = static_cast<char>(plat::cp1251_to_866(static_cast<unsigned char>(c)));
  const std::map<std::string, unsigned> flags = stored_flags(*plat::read_file(file));
  ASSERT_EQ(flags.count(dos_name), 1u);
  // 0x800 is bit 11, which declares the name to be UTF-8.
  EXPECT_EQ(flags.at(dos_name) & 0x800, 0u);
  const std::string utf8_name = plat::cp1251_to_utf8("«Цитата».txt");
  ASSERT_EQ(flags.count(utf8_name), 1u);
  EXPECT_EQ(flags.at(utf8_name) & 0x800, 0x800u);

  ASSERT_EQ(zip->OpenArchive(file.c_str()), 1);
  EXPECT_EQ(names(), (std::vector<std::string>{"Папка\\", "Папка\\Файл.txt", "«Цитата».txt"}));
  // Case is ignored for Cyrillic letters as well; the check below shows that the entry reports its
  // name as stored, not as asked for.
  EXPECT_EQ(zip->SelectByName("ПАПКА\\файл.TXT"), 1);
  WorkZipEntryInfo info{};
  ASSERT_EQ(zip->GetCurrentInfo(&info), 1);
  EXPECT_STREQ(info.name, "Папка\\Файл.txt");
  EXPECT_EQ(zip->FinishCurrent(), 1);
  EXPECT_EQ(get("Папка\\файл.txt"), "данные");
  const ordel_test::ProgramRun test = unzip({"-tq", file});
  EXPECT_EQ(test.status, 0) << test.output;
}

// The files and folders below top by their paths relative to it (UTF-8, a
// folder's with a trailing '/'), with each file's bytes.
std::map<std::string, std::string> tree_of(const fs::path& top) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(top)) {
    const std::string rel = e.path().lexically_relative(top).string();
    // Folders get entries of their own, so an empty one that extraction failed to make shows as a
    // difference. An unreadable file gets a marker text in place of its bytes.
    if (e.is_directory())
      out[rel + "/"] = "";
    else
      out[rel] = plat::read_file(e.path().string()).value_or("<unreadable>");
  }
  return out;
}

// For names that go to the file system, since the narrow string literals here are Windows-1251.
std::string utf8(const char* cp1251) { return plat::cp1251_to_utf8(cp1251); }

// Writes every file and folder below the folder given first into the archive
// given second, as a caller of Python's zipfile would: folders as entries of
// their own that carry a plain file mode, names in UTF-8 with the flag.
constexpr const char* kPythonZipTree = R"(
import os, sys, zipfile
src, out = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(out, 'w') as z:
    for top, dirs, files in os.walk(src):
        dirs.sort()
        rel = os.path.relpath(top, src)
        prefix = '' if rel == '.' else rel + '/'
        if prefix:
            z.writestr(zipfile.ZipInfo(prefix), b'')
        for f in sorted(files):
            info = zipfile.ZipInfo(prefix + f)
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(os.path.join(top, f), 'rb') as h:
                z.writestr(info, h.read())
)";

// Archives that other tools write from a tree of Cyrillic names, names that
// Windows-1251 lacks and folders: each entry reports a name of its own and
// extraction gives back the tree exactly.
class OtherToolsTest : public WorkZipTest {
 protected:
  void SetUp() override {
    WorkZipTest::SetUp();
    for (const auto& [name, data] : kFiles) {
      fs::create_directories((src / name).parent_path());
      ASSERT_TRUE(plat::write_file_atomic((src / name).string(), data));
    }
    // No file lies in this folder, so it comes back only if the folder's own entry is extracted.
    fs::create_directories(src / utf8("Папка/Пустая"));
  }

  // Runs the tool, which writes the archive from src, and checks what the
  // archive object makes of it.
  void expect_exact(const std::string& program, const std::vector<std::string>& args, const std::string& folder) {
    ordel_test::RunOptions options;
    // Makes Python take its arguments and file names as UTF-8 whatever the locale.
    options.env = {"PYTHONUTF8=1"};
    options.folder = folder;
    const ordel_test::ProgramRun made = ordel_test::run_program(program, args, options);
    ASSERT_EQ(made.status, 0) << made.output;

    ASSERT_EQ(zip->OpenArchive(archive.c_str()), 1);
    const std::vector<std::string> got = names();
    // Compared as sets, since each tool lists the files in an order of its own. "ü" and "ö" both
    // turn into "?" in Windows-1251, and the "~2" keeps the second one's name distinct.
    EXPECT_EQ(std::set<std::string>(got.begin(), got.end()),
              (std::set<std::string>{"Папка\\", "Папка\\а.txt", "Папка\\б.txt", "Папка\\Вложенная\\",
                                     "Папка\\Вложенная\\сад.txt", "Папка\\Пустая\\", "?.txt", "?~2.txt",
                                     "plain.txt"}));
    for (std::uint16_t i = 0; i < zip->GetEntryCount(); ++i) {
      WorkZipEntryInfo info{};
      ASSERT_EQ(zip->GetEntryInfo(i, &info), 1);
      const std::string name = info.name;
      EXPECT_EQ(zip->IsFolderAt(i), name.back() == '\\' ? 1 : 0) << name;
    }
    EXPECT_EQ(get("Папка\\б.txt"), "B");

    // Not created beforehand: extraction has to make the target folder itself.
    const fs::path out = dir.path() / "out";
    for (std::uint16_t i = 0; i < zip->GetEntryCount(); ++i) EXPECT_EQ(zip->ExtractEntry(i, out.c_str()), 1) << i;
    // The trees include "ü.txt" and "ö.txt", so extraction has to use the names stored in the
    // archive and not the reported "?.txt" and "?~2.txt".
    EXPECT_EQ(tree_of(out), tree_of(src));
  }

  const std::map<std::string, std::string> kFiles = {
      {utf8("Папка/а.txt"), "A"},
      {utf8("Папка/б.txt"), "B"},
      {utf8("Папка/Вложенная/сад.txt"), "C"},
      {"\xC3\xBC.txt", "U"},  // "ü" and "ö": no place in Windows-1251
      {"\xC3\xB6.txt", "O"},
      {"plain.txt", std::string(100000, 'p')},
  };
  // The archive lies beside src and not in it, so that a tool packing the tree does not pack its
  // own output. Both initializers use dir, which the base class has already built.
  const fs::path src = dir.path() / "src";
  const std::string archive = path("other.zip");
};

TEST_F(OtherToolsTest, PythonZipfile) {
  ORDEL_REQUIRE_ORACLE(fs::exists("/usr/bin/python3")) << "/usr/bin/python3 is missing: scripts/install-deps.sh installs it";
  expect_exact("/usr/bin/python3", {"-c", kPythonZipTree, src.string(), archive}, "");
}

// zip stores the bytes of UTF-8 names without the UTF-8 flag.
TEST_F(OtherToolsTest, ZipProgram) {
  ORDEL_REQUIRE_ORACLE(fs::exists("/usr/bin/zip")) << "/usr/bin/zip is missing: scripts/install-deps.sh installs it";
  // Run inside src on ".", so that the entries are named relative to the tree.
  expect_exact("/usr/bin/zip", {"-r", "-q", archive, "."}, src.string());
}

// A Unicode path extra field names the entry when it belongs to the name it
// stands beside (its CRC-32 is that name's); a stale one is passed over.
TEST_F(WorkZipTest, UnicodePathExtraFieldNamesTheEntry) {
  // Takes its arguments in threes: the plain name, the Unicode name, and the name whose CRC-32
  // goes into the field. The field is 0x7075, a length, a version byte of 1, the CRC and the UTF-8
  // name. The length is 5 plus that name, for the version byte and the 4 bytes of CRC.
  constexpr const char* kScript = R"(
import struct, sys, zipfile, zlib
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    for name, unicode, crc_of in zip(sys.argv[2::3], sys.argv[3::3], sys.argv[4::3]):
        info = zipfile.ZipInfo(name)
        u = unicode.encode()
        info.extra = struct.pack('<HHBI', 0x7075, 5 + len(u), 1, zlib.crc32(crc_of.encode())) + u
        z.writestr(info, unicode.encode())
)";
  ORDEL_REQUIRE_ORACLE(fs::exists("/usr/bin/python3")) << "/usr/bin/python3 is missing: scripts/install-deps.sh installs it";
  const std::string archive = path("ef.zip");
  const std::string drawing = utf8("Чертёж.txt");
  // The second extra field was made for another name: a stale one.
  const std::vector<std::string> entries = {"legacy.txt", drawing,           "legacy.txt",
                                            "stale.txt",  utf8("Старое.txt"), "other name"};
  std::vector<std::string> args = {"-c", kScript, archive};
  args.insert(args.end(), entries.begin(), entries.end());
  const ordel_test::ProgramRun made =
      ordel_test::run_program("/usr/bin/python3", args, ordel_test::RunOptions{{"PYTHONUTF8=1"}, false, "", ""});
  ASSERT_EQ(made.status, 0) << made.output;
  ASSERT_EQ(zip->OpenArchive(archive.c_str()), 1);
  // The first CRC was made from "legacy.txt", the entry's own name, so the Unicode name counts.
  // The second was made from "other name" and does not match "stale.txt", so the plain name
  // stands.
  EXPECT_EQ(names(), (std::vector<std::string>{"Чертёж.txt", "stale.txt"}));
  const fs::path out = dir.path() / "out";
  EXPECT_EQ(zip->ExtractEntry(0, out.c_str()), 1);
  // The script writes the Unicode name as the entry's content, so the file on disk holds its own
  // name.
  EXPECT_EQ(plat::read_file((out / drawing).string()), drawing);
}

TEST_F(WorkZipTest, AddFolderTreeSkipsLinksToFolders) {
  const fs::path src = dir.path() / "src";
  const fs::path outside = dir.path() / "outside";
  fs::create_directories(src / "sub" / "deeper");
  fs::create_directories(outside);
  ASSERT_TRUE(plat::write_file_atomic((src / "a.txt").string(), "A"));
  ASSERT_TRUE(plat::write_file_atomic((src / "sub" / "b.txt").string(), "B"));
  ASSERT_TRUE(plat::write_file_atomic((outside / "secret.txt").string(), "S"));
  // Three kinds of link: one to a folder, which must be skipped, one to a file, which goes in with
  // that file's content, and one to nothing, which must not stop the rest from being added.
  fs::create_directory_symlink(outside, src / "link");
  fs::create_symlink(src / "a.txt", src / "alink.txt");
  fs::create_symlink(src / "none.txt", src / "dangling.txt");

  const std::string file = path("tree.zip");
  ASSERT_EQ(zip->CreateArchive(file.c_str()), 1);
  // The trailing slash must not change the names of the entries.
  ASSERT_EQ(zip->AddFolderTree((src.string() + "/").c_str()), 1);
  // Entries are named by their full paths without the leading separator.
  std::string prefix = fs::absolute(src).lexically_normal().relative_path().string() + "/";
  for (char& c : prefix) c = c == '/' ? '\\' : c;
  const std::vector<std::string> got = names();
  // Neither "link" nor "secret.txt" nor "dangling.txt" is there, and the top folder gets no entry
  // of its own. "deeper" is empty and is kept as a folder entry.
  EXPECT_EQ(std::set<std::string>(got.begin(), got.end()),
            (std::set<std::string>{prefix + "a.txt", prefix + "alink.txt", prefix + "sub\\", prefix + "sub\\b.txt",
                                   prefix + "sub\\deeper\\"}));
  const std::int32_t sub = zip->FindEntry((prefix + "sub\\").c_str(), 1);
  EXPECT_EQ(zip->IsFolderAt(static_cast<std::uint16_t>(sub)), 1);
  EXPECT_LT(sub, zip->FindEntry((prefix + "sub\\b.txt").c_str(), 1)) << "a folder comes before its content";

  // Added one by one, a dangling link and a missing file are refused with 0 rather than an
  // exception.
  EXPECT_EQ(zip->AddFile((src / "dangling.txt").c_str()), 0);
  EXPECT_EQ(zip->AddFile(path("missing.txt").c_str()), 0);
  ASSERT_EQ(zip->CloseArchive(), 1);
  ASSERT_EQ(zip->OpenArchive(file.c_str()), 1);
  EXPECT_EQ(get((prefix + "sub\\b.txt").c_str()), "B");
  EXPECT_EQ(get((prefix + "alink.txt").c_str()), "A");
}

// Files on disk whose names Windows-1251 lacks go in under their own names,
// each reported apart, and come back out as they were.
TEST_F(WorkZipTest, DiskNamesWindows1251LacksStayApart) {
  const fs::path src = dir.path() / "src";
  fs::create_directories(src);
  // Each file holds its own name, so two files that swapped names on the way would be noticed.
  for (const char* name : {"\xC3\xBC.txt", "\xC3\xB6.txt", "a.txt"})  // "ü", "ö"
    ASSERT_TRUE(plat::write_file_atomic((src / name).string(), name));
  const std::string file = path("disk.zip");
  ASSERT_EQ(zip->CreateArchive(file.c_str()), 1);
  ASSERT_EQ(zip->AddFolderTree(src.c_str()), 1);
  ASSERT_EQ(zip->CloseArchive(), 1);

  ASSERT_EQ(zip->OpenArchive(file.c_str()), 1);
  std::string prefix = fs::absolute(src).lexically_normal().relative_path().string() + "/";
  std::replace(prefix.begin(), prefix.end(), '/', '\\');
  const std::vector<std::string> got = names();
  EXPECT_EQ(std::set<std::string>(got.begin(), got.end()),
            (std::set<std::string>{prefix + "?.txt", prefix + "?~2.txt", prefix + "a.txt"}));
  const fs::path out = dir.path() / "out";
  for (std::uint16_t i = 0; i < zip->GetEntryCount(); ++i) EXPECT_EQ(zip->ExtractEntry(i, out.c_str()), 1);
  // The entries carry the full source path, so the tree reappears that many folders below out.
  EXPECT_EQ(tree_of(out / fs::absolute(src).relative_path()), tree_of(src));
}

// Calls most of the object's methods with no archive open. They have to answer with their empty
// result, without throwing, writing to the caller's record or leaving a cause.
TEST_F(WorkZipTest, ClosedArchiveAnswersWithNothing) {
  WorkZipEntryInfo info;
  // A fill pattern, so that a write into the record shows up in the comparison even if it writes
  // zeros.
  std::memset(&info, 0x5A, sizeof info);
  const WorkZipEntryInfo before = info;
  EXPECT_EQ(zip->GetEntryCount(), 0);
  EXPECT_EQ(zip->GetEntryInfo(0, &info), 0);
  EXPECT_EQ(zip->GetCurrentInfo(&info), 0);
  EXPECT_EQ(std::memcmp(&info, &before, sizeof info), 0) << "left untouched";
  EXPECT_EQ(zip->SelectByIndex(0), 0);
  EXPECT_EQ(zip->SelectByName("a"), 0);
  EXPECT_EQ(zip->ReadCurrent(&info, 4), 0u);
  EXPECT_EQ(zip->WriteCurrent("x", 1), 0);
  EXPECT_EQ(zip->FindEntry("a", 0), -1);
  EXPECT_EQ(zip->AddFolderEntry("a"), 0);
  EXPECT_EQ(zip->AddEmptyFileEntry("a"), 0);
  EXPECT_EQ(zip->IsFolderAt(0), 0);
  EXPECT_EQ(zip->ExtractEntry(0, dir.str().c_str()), 0);
  EXPECT_EQ(zip->SetArchiveComment("c"), 0);
  EXPECT_EQ(zip->SetEntryComment(0, "c"), 0);
  EXPECT_EQ(text_of(zip->GetArchiveComment()), u"");
  EXPECT_EQ(text_of(zip->GetArchivePath()), u"");
  EXPECT_TRUE(zip->GetEntryComment(0).is_empty());
  // Closing with nothing open is a success, not an error.
  EXPECT_EQ(zip->CloseArchive(), 1);
  EXPECT_EQ(zip->SetBufferSizes(100, 100, 100), 1);
  EXPECT_EQ(zip->Reserved16(1, 2), 1);
  EXPECT_EQ(zip->Reserved29(1, 2), 1);
  EXPECT_EQ(zip->Reserved32(1), 0);
  EXPECT_EQ(zip->TakeLastError(), 0);
}

TEST_F(WorkZipTest, SelectionCommentsAndDeletingLists) {
  const std::string file = path("s.zip");
  ASSERT_EQ(zip->CreateArchive(file.c_str()), 1);
  // Each entry's content is its own name, which lets a later read prove that it reached the right
  // entry.
  for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}) put(name, name);
  EXPECT_EQ(zip->SetBufferSizes(100, 100, 100), 0) << "only while no archive is open";
  EXPECT_EQ(zip->AddFolderEntry(""), 0);
  EXPECT_EQ(zip->AddEmptyFileEntry(""), 0);

  WorkZipEntryInfo info{};
  // Five entries have the indexes 0 to 4, so 5 is the first one past the end, and a failed
  // selection leaves no current entry.
  EXPECT_EQ(zip->SelectByIndex(5), 0);
  EXPECT_EQ(zip->GetCurrentInfo(&info), 0);
  ASSERT_EQ(zip->SelectByIndex(1), 1);
  ASSERT_EQ(zip->GetCurrentInfo(&info), 1);
  EXPECT_STREQ(info.name, "b.txt");
  // A read without a buffer gives 0 bytes but does not disturb the selection: the entry can still
  // be finished.
  EXPECT_EQ(zip->ReadCurrent(nullptr, 10), 0u);
  EXPECT_EQ(zip->FinishCurrent(), 1);
  EXPECT_EQ(zip->GetCurrentInfo(&info), 0) << "finishing clears the current entry";
  EXPECT_EQ(zip->SelectByName("nothing"), 0);
  EXPECT_EQ(zip->ReadCurrent(&info, 4), 0u);

  EXPECT_EQ(zip->SetEntryComment(5, "x"), 0);
  EXPECT_EQ(zip->SetEntryComment(1, "Заметка"), 1);
  EXPECT_EQ(zip->SetArchiveComment("Архив"), 1);
  EXPECT_EQ(text_of(zip->GetArchivePath()), plat::utf8_to_utf16(file));

  // Removes "d.txt" and "a.txt". The repeated 3 does not take another entry with it, and 99, past
  // the end, is ignored.
  zip->DeleteByIndexes({3, 0, 3, 99});
  EXPECT_EQ(names(), (std::vector<std::string>{"b.txt", "c.txt", "e.txt"}));
  zip->DeleteByNames({"E.TXT", "nothing"});
  EXPECT_EQ(names(), (std::vector<std::string>{"b.txt", "c.txt"}));
  ASSERT_EQ(zip->CloseArchive(), 1);

  ASSERT_EQ(zip->OpenArchive(file.c_str()), 1);
  EXPECT_EQ(names(), (std::vector<std::string>{"b.txt", "c.txt"}));
  // The comment was set at index 1. It belongs to "b.txt" and moved with it to index 0 when
  // "a.txt" was deleted.
  EXPECT_EQ(text_of(zip->GetEntryComment(0)), u"Заметка");
  EXPECT_EQ(text_of(zip->GetArchiveComment()), u"Архив");
  EXPECT_EQ(get("c.txt"), "c.txt");
}

// Writing the archive fails at its first step, mid-way, or, for an archive
// left without entries, on the one write: the file stays as it was, nothing
// is left beside it, and the object opens it again and writes the same changes.
TEST_F(WorkZipTest, FailedArchiveWriteLeavesTheFileAsItWas) {
  struct Case {
    const char* what;
    bool emptied;
    int skip;
    HRESULT code;
  };
  // skip is how many passes through the fault point succeed before one fails, so 0 strikes the
  // first step and 2 the third.
  const Case cases[] = {
      {"first step", false, 0, HRESULT_FROM_WIN32(plat::kErrorDiskFull)},
      {"mid-way", false, 2, E_ACCESSDENIED},
      {"memory mid-way", false, 1, E_OUTOFMEMORY},
      {"emptied archive", true, 0, HRESULT_FROM_WIN32(plat::kErrorWriteFault)},
  };
  const std::string file = path("w.zip");
  ASSERT_EQ(zip->CreateArchive(file.c_str()), 1);
  put("a.txt", std::string(70000, 'a'));
  put("b.txt", "other");
  ASSERT_EQ(zip->CloseArchive(), 1);
  // Taken once, before the loop. Each case puts the archive back to these bytes at its end, so the
  // snapshot holds for them all.
  const std::map<fs::path, std::string> before = files();

  // Makes the same changes each time it is called: once for the close that fails and once for the
  // repeat that must succeed.
  auto change = [&](bool emptied) {
    ASSERT_EQ(zip->OpenArchive(file.c_str()), 1);
    if (emptied) {
      zip->DeleteByNames({"a.txt", "b.txt"});
    } else {
      put("a.txt", std::string(70000, 'n'));
      put("c.txt", "added");
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    change(c.emptied);
    // Armed after the changes are made, so that the failure falls on the writing done by the
    // close.
    plat::fault_arm("squeza.zip.write", c.code, c.skip);
    EXPECT_EQ(failure_of([&] { zip->CloseArchive(); }), c.code);
    // The fault has been used up, which proves that the close really reached the chosen step.
    EXPECT_FALSE(plat::fault_pending());
    EXPECT_EQ(zip->GetEntryCount(), 0) << "closed all the same";
    EXPECT_EQ(files(), before);

    change(c.emptied);
    ASSERT_EQ(zip->CloseArchive(), 1);
    ASSERT_EQ(zip->OpenArchive(file.c_str()), 1);
    // The rewritten "a.txt" moved behind "b.txt", and the new "c.txt" was added after it.
    EXPECT_EQ(names(), (c.emptied ? std::vector<std::string>{}
                                  : std::vector<std::string>{"b.txt", "a.txt", "c.txt"}));
    ASSERT_EQ(zip->CloseArchive(), 1);
    // Restores the original archive for the next case.
    ASSERT_TRUE(plat::write_file_atomic(file, before.at(file)));
  }
}

// New data that fails to join the archive, or whose copy finds no memory,
// leaves the entry with its old data; the other changes are written.
TEST_F(WorkZipTest, EntryThatFailsToCompleteKeepsItsOldData) {
  const std::string file = path("e.zip");
  ASSERT_EQ(zip->CreateArchive(file.c_str()), 1);
  put("a.txt", "old a");
  put("b.txt", "old b");
  ASSERT_EQ(zip->CloseArchive(), 1);
  ASSERT_EQ(zip->OpenArchive(file.c_str()), 1);

  const std::string big(100000, 'x');
  ASSERT_EQ(zip->SelectByName("a.txt"), 1);
  // The failure strikes while the new data is being copied, before the entry counts as open for
  // writing.
  plat::fault_arm("squeza.alloc", E_OUTOFMEMORY);
  EXPECT_EQ(failure_of([&] { zip->WriteCurrent(big.data(), static_cast<std::uint32_t>(big.size())); }),
            E_OUTOFMEMORY);
  EXPECT_EQ(zip->WriteCurrent(big.data(), static_cast<std::uint32_t>(big.size())), 1) << "no entry was left open";
  plat::fault_arm("squeza.entry.write", E_FAIL);
  // This time the copy exists but cannot join the archive. Finishing throws, and the entry reads
  // as before.
  EXPECT_EQ(failure_of([&] { zip->FinishCurrent(); }), E_FAIL);
  EXPECT_EQ(get("a.txt"), "old a");

  put("c.txt", "new c");
  ASSERT_EQ(zip->SelectByName("b.txt"), 1);
  ASSERT_EQ(zip->WriteCurrent("new b", 5), 1);
  // Armed after "c.txt" is finished, so the failure hits just "b.txt", which is still open and is
  // completed by the close.
  plat::fault_arm("squeza.entry.write", E_FAIL);
  EXPECT_EQ(failure_of([&] { zip->CloseArchive(); }), E_FAIL);
  EXPECT_FALSE(plat::fault_pending());

  ASSERT_EQ(zip->OpenArchive(file.c_str()), 1);
  // "b.txt" kept its place as well as its data, since a replacement that fails does not move the
  // entry.
  EXPECT_EQ(names(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
  EXPECT_EQ(get("a.txt"), "old a");
  EXPECT_EQ(get("b.txt"), "old b");
  EXPECT_EQ(get("c.txt"), "new c");
}

// An extraction that fails while the entry is read or its file written leaves
// the file that was there; a write failure is the operation's 0, a memory
// failure passes on. The next extraction succeeds.
TEST_F(WorkZipTest, FailedExtractionLeavesTheEarlierFile) {
  // A result of -1 means that the call throws code; 0 means that it returns normally and reports
  // the failure by its value.
  struct Case {
    const char* point;
    int skip;
    HRESULT code;
    int result;
  };
  const Case cases[] = {
      {"squeza.extract.write", 0, E_ACCESSDENIED, 0},
      {"squeza.alloc", 1, E_OUTOFMEMORY, -1},  // after the first chunk read
  };
  const std::string file = path("x.zip");
  std::string data;
  // Long enough to be extracted in more than one chunk, so the memory failure can strike after
  // part of the data has been read.
  for (int i = 0; i < 200000; ++i) data += static_cast<char>('a' + i % 23);
  ASSERT_EQ(zip->CreateArchive(file.c_str()), 1);
  put("out\\big.txt", data);
  ASSERT_EQ(zip->CloseArchive(), 1);
  ASSERT_EQ(zip->OpenArchive(file.c_str()), 1);

  const fs::path target = dir.path() / "to";
  fs::create_directories(target / "out");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.point);
    // Written anew for each case, because the successful extraction that ends the previous one has
    // replaced it.
    ASSERT_TRUE(plat::write_file_atomic((target / "out" / "big.txt").string(), "earlier"));
    const std::map<fs::path, std::string> before = files();
    plat::fault_arm(c.point, c.code, c.skip);
    // Stays -1 when the call throws before it can assign, which is what the memory case expects.
    int result = -1;
    EXPECT_EQ(failure_of([&] { result = zip->ExtractEntry(0, target.c_str()); }), c.result < 0 ? c.code : S_OK);
    EXPECT_EQ(result, c.result);
    EXPECT_FALSE(plat::fault_pending());
    // The earlier file is untouched and no partly written one lies beside it.
    EXPECT_EQ(files(), before);
    EXPECT_EQ(zip->ExtractEntry(0, target.c_str()), 1);
    EXPECT_TRUE(plat::read_file((target / "out" / "big.txt").string()) == data) << "extracted whole";
  }
}

}  // namespace
