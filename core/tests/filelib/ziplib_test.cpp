/*
 * Checks a library kept in a zip archive: which entries appear in the tree, and how items are
 * added, written, read, deleted and protected by a password. Archives are either built directly
 * through the archive object or created by the library itself, then opened and compared as a
 * one-line tree text. After changes the system's unzip lists the closed file, as a second opinion
 * independent of the library. The last test asks file_exists about items inside archives.
 */
#include "core/filelib/ziplib.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/binding/libbind.h"
#include "core/files/filetest.h"
#include "core/text/textutil.h"
#include "platform/files/paths.h"
#include "squeza/workzip.h"
#include "testing/run_program.h"
#include "testing/temp_folder.h"

namespace {

using Strings = std::vector<std::string>;

class ZipLibTest : public ::testing::Test {
 protected:
  void SetUp() override {
    text_init_tables();
    // make_archive calls through lib_bindings.packb, so the library has to be bound before a test
    // body runs; the check skips the binding when it is already in place.
    if (!pack_library_loaded()) {
      ASSERT_EQ(zip_bind_library(), 1);
    }
  }

  std::string path(const char* name) const { return dir_.str() + name; }

  // An archive made entry by entry through the archive object: names ending
  // with '\' are folder entries, the others files holding their own name.
  std::string make_archive(const char* name, const Strings& entries) {
    const std::string file = path(name);
    WorkZip* zip = lib_bindings.packb.New_WorkZip();
    zip->CreateArchive(file.c_str());
    for (const std::string& e : entries) {
      if (e.back() == '\\') {
        zip->AddFolderEntry(e.c_str());
        continue;
      }
      // The order matters: the entry must exist before it can be selected, and WriteCurrent and
      // FinishCurrent act on the selected entry.
      zip->AddEmptyFileEntry(e.c_str());
      zip->SelectByName(e.c_str());
      zip->WriteCurrent(e.data(), static_cast<std::uint32_t>(e.size()));
      zip->FinishCurrent();
    }
    // The archive is closed before its path is handed out, so that a test opens a finished file.
    zip->CloseArchive();
    zip->Destroy(1);
    return file;
  }

  // The tree below a node as "name(children...)".
  static std::string shape(CFileLibVRT& lib, VRT_NODE* n) {
    std::string s;
    for (VRT_NODE* c = lib.GetFirstChild(n); c; c = lib.GetNextSibling(c)) {
      s += (s.empty() ? "" : " ") + c->data.name;
      if (!lib.IsFile(c)) s += "(" + shape(lib, c) + ")";
    }
    return s;
  }
  static std::string text_of(CZipFileLibVrt& lib, const char* item) {
    std::int32_t size = 0;
    void* block = lib.ReadWhole(item, &size, nullptr);
    const std::string text = block ? std::string(static_cast<char*>(block), static_cast<std::size_t>(size)) : "<none>";
    if (block) VFree(block);
    return text;
  }
  // The entry names `unzip -l` lists: the last column of the rows between its two rules.
  Strings unzip_names(const std::string& file) {
    const auto run = ordel_test::run_program("/usr/bin/unzip", {"-l", file});
    EXPECT_EQ(run.status, 0) << run.output;
    Strings names;
    bool inside = false;
    std::size_t at = 0;
    for (std::size_t nl; (nl = run.output.find('\n', at)) != std::string::npos; at = nl + 1) {
      const std::string line = run.output.substr(at, nl - at);
      // The first rule of dashes switches collecting on and the second ends it, which keeps the
      // header and the totals line out.
      if (line.rfind("---------", 0) == 0) {
        if (inside) break;
        inside = true;
        continue;
      }
      // Taking the text after the last space works as long as entry names contain none, which
      // holds for the names used here.
      if (inside) names.push_back(line.substr(line.rfind(' ') + 1));
    }
    return names;
  }

  ordel_test::TempFolder dir_{"p13_zip"};
};

TEST_F(ZipLibTest, ItemsShowOnlyInFoldersWithTheirOwnEntry) {
  // There is no entry "A\" here, so b.txt has no folder to appear in and the tree stays empty.
  const std::string file = make_archive("a.zip", {"A\\b.txt"});
  CZipFileLibVrt lib;
  ASSERT_EQ(lib.Open(file.c_str(), "", "*.*", '|'), 1);
  EXPECT_EQ(shape(lib, lib.GetLibraryRoot()), "");
  EXPECT_EQ(lib.title, file);
  EXPECT_EQ(lib.GetLibraryRoot()->data.name, file);

  // A folder's entry may come before its parent's.
  make_archive("b.zip", {"A\\b.txt", "A\\C\\", "A\\", "top.dat", "A\\C\\d.bak", "X\\"});
  ASSERT_EQ(lib.Open(path("b.zip").c_str(), "Lib", "*.*", '|'), 1);
  EXPECT_EQ(shape(lib, lib.GetLibraryRoot()), "A(C(d.bak) b.txt) X() top.dat");
  // The files are b.txt, d.bak and top.dat; folders are not counted.
  EXPECT_EQ(lib.file_count, 3);
  EXPECT_EQ(lib.title, "Lib");
  ASSERT_EQ(lib.Open(path("b.zip").c_str(), "", "*.txt,*.DAT", '/'), 1);
  // Masks filter files, not folders: d.bak disappears, but C stays, now empty.
  EXPECT_EQ(shape(lib, lib.GetLibraryRoot()), "A(C() b.txt) X() top.dat");
  // The '/' belongs to the library's paths; the archive's own name, which is also the file's
  // content, keeps its backslash.
  EXPECT_EQ(text_of(lib, "A/b.txt"), "A\\b.txt");
  EXPECT_EQ(lib.Open(path("missing.zip").c_str(), "", "*.*", '|'), 0);
  // The failed Open has also let go of the archive that was open before it.
  EXPECT_EQ(lib.open, 0);
}

TEST_F(ZipLibTest, ItemsAreAddedWrittenAndRead) {
  CZipFileLibVrt lib;
  const std::string file = path("new.zip");
  ASSERT_EQ(lib.Create(file.c_str(), "", "*.*", '|'), 1);
  EXPECT_EQ(lib.AddFolder("Docs", 1), 1);
  EXPECT_EQ(lib.AddFolder("Docs", 1), 0);  // the entry exists
  // Neither case nor a trailing separator makes this a new folder.
  EXPECT_EQ(lib.AddFolder("docs|", 1), 0);
  EXPECT_EQ(lib.AddFolder("Nowhere|Sub", 1), 0);
  EXPECT_EQ(lib.AddFolder("Docs|Sub", 0), 1);
  EXPECT_EQ(lib.AddFolder("Docs|Sub|Deep|Deeper", 1), 0);  // Deep is missing
  EXPECT_EQ(lib.AddFolder("Title|Docs|Sub|Deep", 1), 1);   // a leading title is passed over
  // AddFile leaves the new item open, so Write can follow without OpenItem.
  ASSERT_EQ(lib.AddFile("Docs|note.txt", 0), 1);
  EXPECT_EQ(lib.Write("hello", 5), 1);
  EXPECT_EQ(lib.CloseItem(), 1);
  EXPECT_EQ(lib.AddFile("Docs|note.txt", 1), 0);
  // note.txt was added with 0 and stands in front of Sub. After the reopening below, the folder
  // comes first.
  EXPECT_EQ(shape(lib, lib.GetLibraryRoot()), "Docs(note.txt Sub(Deep()))");
  ASSERT_EQ(lib.OpenItem("DOCS|NOTE.TXT"), 1);
  EXPECT_EQ(lib.GetLength(), 5);
  // Seek answers 0 and moves nothing: the next read still begins at the "h".
  EXPECT_EQ(lib.Seek(2, 0), 0);
  char buffer[8] = {};
  EXPECT_EQ(lib.Read(buffer, 3), 3);
  // Eight bytes are asked for, but after "hel" two remain. A short read at the end is not an
  // error, as GetArchiveError shows.
  EXPECT_EQ(lib.Read(buffer + 3, 8), 2);
  EXPECT_STREQ(buffer, "hello");
  EXPECT_EQ(lib.GetArchiveError(), 0);
  lib.CloseItem();
  EXPECT_EQ(lib.OpenItem("Docs|none.txt"), 0);
  EXPECT_EQ(lib.Close(), 1);

  // Closed: every operation answers 0 until the next Open.
  EXPECT_EQ(lib.OpenItem("Docs|note.txt"), 0);
  EXPECT_EQ(lib.AddFolder("More", 1), 0);
  EXPECT_EQ(lib.Delete("Docs|note.txt", 0), 0);
  EXPECT_EQ(lib.Read(buffer, 1), 0);
  EXPECT_EQ(lib.GetLength(), 0);

  ASSERT_EQ(lib.Open(file.c_str(), "", "*.*", '|'), 1);
  EXPECT_EQ(text_of(lib, "Docs|note.txt"), "hello");
  EXPECT_EQ(shape(lib, lib.GetLibraryRoot()), "Docs(Sub(Deep()) note.txt)");
  // The listing follows the order in which the entries were added, so note.txt comes last.
  EXPECT_EQ(unzip_names(file), (Strings{"Docs/", "Docs/Sub/", "Docs/Sub/Deep/", "Docs/note.txt"}));
}

TEST_F(ZipLibTest, DeletingAFolderTakesEverythingBelowIt) {
  const std::string file =
      make_archive("d.zip", {"A\\", "A\\b.txt", "A\\C\\", "A\\C\\d.txt", "A\\hidden.bak", "A\\orphan\\e.txt",
                             "AB\\", "AB\\keep.txt", "top.txt"});
  CZipFileLibVrt lib;
  ASSERT_EQ(lib.Open(file.c_str(), "", "*.txt", '|'), 1);
  EXPECT_EQ(lib.Delete("A|b.txt", 0), 1);
  EXPECT_EQ(lib.Delete("A|b.txt", 0), 0);
  EXPECT_EQ(lib.Delete("A", 0), 1);
  EXPECT_EQ(shape(lib, lib.GetLibraryRoot()), "AB(keep.txt) top.txt");
  // The file is listed after Close, once the library has finished with it.
  ASSERT_EQ(lib.Close(), 1);
  EXPECT_EQ(unzip_names(file), (Strings{"AB/", "AB/keep.txt", "top.txt"}));
  // Opening with "*.*" would bring a leftover hidden.bak to light.
  ASSERT_EQ(lib.Open(file.c_str(), "", "*.*", '|'), 1);
  EXPECT_EQ(shape(lib, lib.GetLibraryRoot()), "AB(keep.txt) top.txt");
}

TEST_F(ZipLibTest, AFailedReadKeepsTheArchiveCause) {
  CZipFileLibVrt lib;
  const std::string file = path("secret.zip");
  ASSERT_EQ(lib.Create(file.c_str(), "", "*.*", '|'), 1);
  // The password is set before the entry is added, so the entry is written encrypted.
  ASSERT_EQ(lib.SetArchivePassword("right"), 1);
  ASSERT_EQ(lib.AddFile("s.txt", 1), 1);
  ASSERT_EQ(lib.Write("secret", 6), 1);
  lib.CloseItem();
  ASSERT_EQ(lib.Close(), 1);

  ASSERT_EQ(lib.Open(file.c_str(), "", "*.*", '|'), 1);
  ASSERT_EQ(lib.SetArchivePassword("wrong"), 1);
  // Opening succeeds even with the wrong password; the failure shows at the first read or at
  // closing.
  ASSERT_EQ(lib.OpenItem("s.txt"), 1);
  char buffer[6];
  // Filling the buffer with 'x' makes visible that a failed read clears it to zeros.
  std::memset(buffer, 'x', sizeof buffer);
  // The classic cipher checks a password by one byte (its header is random),
  // so one wrong password in 256 passes the check: the bytes then come out
  // garbled and the entry's CRC refuses them when the item is closed.
  if (lib.Read(buffer, 6) == -1) {
    EXPECT_EQ(std::string(buffer, 6), std::string(6, '\0'));
    EXPECT_THAT(lib.GetArchiveError(),
                ::testing::AnyOf(kZipCauseWrongPassword, kZipCauseZlibFirst + 4, kZipCauseCrc));
    lib.CloseItem();
  } else {
    EXPECT_NE(std::string(buffer, 6), "secret");
    // On this path the reading itself reported nothing, so the result of CloseItem has to be
    // checked to notice the damage.
    EXPECT_EQ(lib.CloseItem(), 0);
    EXPECT_THAT(lib.GetArchiveError(), ::testing::AnyOf(kZipCauseZlibFirst + 4, kZipCauseCrc));
  }
  // The password can be changed while the archive stays open, and a good read sets the error back
  // to 0.
  ASSERT_EQ(lib.SetArchivePassword("right"), 1);
  ASSERT_EQ(lib.OpenItem("s.txt"), 1);
  EXPECT_EQ(lib.Read(buffer, 6), 6);
  EXPECT_EQ(lib.GetArchiveError(), 0);
  EXPECT_EQ(std::string(buffer, 6), "secret");
}

TEST_F(ZipLibTest, FileTestsLookIntoArchivesWhenAsked) {
  const std::string file = make_archive("f.zip", {"A\\", "A\\b.txt", "loose\\c.txt"});
  const std::string item = file + "|A|b.txt";
  EXPECT_EQ(file_exists(item.c_str(), 1), 1);
  // With 0 the whole text, separators included, is taken as an ordinary file name, and no such
  // file exists.
  EXPECT_EQ(file_exists(item.c_str(), 0), 0);
  EXPECT_EQ(file_exists((file + "|a|B.TXT").c_str(), 1), 1);
  EXPECT_EQ(file_exists((file + "|A|none.txt").c_str(), 1), 0);
  EXPECT_EQ(file_exists((file + "|loose|c.txt").c_str(), 1), 0);  // its folder has no entry
  EXPECT_EQ(file_exists((file + "|A").c_str(), 1), 0);             // a folder is no item
  EXPECT_EQ(file_exists((path("none.zip") + "|A|b.txt").c_str(), 1), 0);
  const std::string text = path("plain.txt");
  plat::write_file_atomic(text, "not an archive");
  // An existing file that is no archive answers 0, just as the missing archive above does.
  EXPECT_EQ(file_exists((text + "|A").c_str(), 1), 0);
  // Without an item part this is a plain file test, even with the flag set.
  EXPECT_EQ(file_exists(file.c_str(), 1), 1);
}

}  // namespace
