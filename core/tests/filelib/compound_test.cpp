/*
 * Drives a library of folders and items kept in one OLE compound file, and compares what it shows
 * with what libgsf's command-line tool reads from the same file. The fixture gives each test a
 * temporary folder; listing() walks the open library and reads each item, while gsf_list() and
 * as_gsf() bring both views to one form. An item's written bytes wait until it is closed, another
 * item opens or the library closes, so the order of these calls matters in many cases. Where the
 * file itself is judged, the library is closed or reopened first, or the raw bytes are compared.
 * The tool must be at /usr/bin/gsf.
 */
#include "core/filelib/compound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/text/textutil.h"
#include "platform/files/paths.h"
#include "platform/libraries/boundary.h"
#include "platform/text/codepage.h"
#include "testing/run_program.h"
#include "testing/temp_folder.h"

namespace {

using Strings = std::vector<std::string>;

class CompoundTest : public ::testing::Test {
 protected:
  void SetUp() override { text_init_tables(); }
  // A fault still armed when a test ends must not reach the next one.
  void TearDown() override { plat::fault_clear(); }

  std::string path(const char* name) const { return dir_.str() + name; }

  // Every element of the library as "d path" or "f path size:bytes", sorted.
  static Strings listing(CCompoundLibVrt& lib) {
    Strings out;
    walk(lib, lib.GetLibraryRoot(), out);
    std::sort(out.begin(), out.end());
    return out;
  }
  static void walk(CCompoundLibVrt& lib, VRT_NODE* n, Strings& out) {
    for (VRT_NODE* c = lib.GetFirstChild(n); c; c = lib.GetNextSibling(c)) {
      std::string p;
      lib.GetNodePath(c, p);
      if (!lib.IsFile(c)) {
        out.push_back("d " + p);
        walk(lib, c, out);
        continue;
      }
      // Takes over the library's one current item, so an item being written should be closed
      // before a listing.
      EXPECT_EQ(lib.OpenItem(p.c_str()), 1) << p;
      std::string bytes(static_cast<std::size_t>(lib.GetLength()), '\0');
      lib.Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
      lib.CloseItem();
      out.push_back("f " + p + " " + std::to_string(bytes.size()) + ":" + bytes);
    }
  }

  // What libgsf's own tool lists: "d path|" or "f path size", sorted (UTF-8).
  static Strings gsf_list(const std::string& file) {
    const auto run = ordel_test::run_program("/usr/bin/gsf", {"list", file});
    EXPECT_EQ(run.status, 0) << run.output;
    Strings out;
    std::istringstream lines(run.output);
    std::string line;
    while (std::getline(lines, line)) {
      if (line.size() < 2 || (line[0] != 'd' && line[0] != 'f') || line[1] != ' ') continue;
      std::istringstream words(line);
      // A line such as "f 5 Docs/a.txt" is read from its end: the path is the last word and the
      // size the one before it. This holds for names without blanks, so the tests that list with
      // gsf must keep to such names.
      Strings w;
      for (std::string x; words >> x;) w.push_back(x);
      if (w.back() == "*root*") continue;
      std::string p = w.back();
      std::replace(p.begin(), p.end(), '/', '|');
      out.push_back(line[0] == 'd' ? "d " + p + "|" : "f " + p + " " + w[w.size() - 2]);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  static std::string gsf_cat(const std::string& file, const std::string& member) {
    return ordel_test::run_program("/usr/bin/gsf", {"cat", file, member}).output;
  }

  ordel_test::TempFolder dir_{"p13_ole"};
};

// The library's listing in gsf's form: sizes without the bytes, names in
// UTF-8, and a folder without elements as gsf lists it, an "f" of size 0.
Strings as_gsf(const Strings& ours) {
  Strings out;
  for (const std::string& s : ours) {
    const std::string utf8 = plat::cp1251_to_utf8(s);
    if (utf8[0] == 'f') {
      // "f Docs|a.txt 5:alpha" becomes "f Docs|a.txt 5": the first colon ends the size, as the
      // paths hold none.
      out.push_back(utf8.substr(0, utf8.find(':')));
      continue;
    }
    const std::string folder = utf8.substr(2);
    // A folder counts as empty when no other entry has its path at position 2. The closing '|'
    // matters: without it an entry of "Docs2|" would count as inside "Docs". "d Empty|" thus turns
    // into "f Empty 0".
    const bool empty = std::none_of(ours.begin(), ours.end(), [&](const std::string& other) {
      const std::string o = plat::cp1251_to_utf8(other);
      return o != utf8 && o.compare(2, folder.size(), folder) == 0;
    });
    out.push_back(empty ? "f " + folder.substr(0, folder.size() - 1) + " 0" : utf8);
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(CompoundTest, ChangesSurviveReopeningAndLibgsfSeesThem) {
  const std::string file = path("lib.ole");
  CCompoundLibVrt lib;
  ASSERT_EQ(lib.Create(file.c_str(), "", "*.*", '|'), 1);
  EXPECT_EQ(lib.Create(file.c_str(), "", "*.*", '|'), 0);  // the file exists
  ASSERT_EQ(lib.AddFolder("Docs", 1), 1);
  ASSERT_EQ(lib.AddFolder("Docs|Старое", 1), 1);
  ASSERT_EQ(lib.AddFolder("Empty", 0), 1);
  ASSERT_EQ(lib.AddFile("Docs|a.txt", 1), 1);
  EXPECT_EQ(lib.Write("alpha", 5), 1);
  ASSERT_EQ(lib.AddFile("Docs|Старое|b.dat", 1), 1);  // the first item is written as this one opens
  // Above the 4096 bytes below which the compound format keeps a stream in its mini stream, so
  // both ways of storing are covered: "alpha" takes the small one, this the regular one.
  const std::string big(70000, 'z');
  EXPECT_EQ(lib.Write(big.data(), static_cast<std::int32_t>(big.size())), 1);
  EXPECT_EQ(lib.CloseItem(), 1);
  ASSERT_EQ(lib.AddFile("zero", 1), 1);
  ASSERT_EQ(lib.AddFile("gone", 1), 1);
  EXPECT_EQ(lib.Delete("gone", 0), 1);
  EXPECT_EQ(lib.RenameFolder("Docs|Старое", "Новое"), 1);
  EXPECT_EQ(lib.RenameFile("Docs|a.txt", "first.txt"), 1);
  const Strings expected = {"d Docs|",
                            "d Docs|Новое|",
                            "d Empty|",
                            "f Docs|first.txt 5:alpha",
                            "f Docs|Новое|b.dat 70000:" + big,
                            "f zero 0:"};
  Strings sorted_expected = expected;
  std::sort(sorted_expected.begin(), sorted_expected.end());
  EXPECT_EQ(listing(lib), sorted_expected);
  ASSERT_EQ(lib.Close(), 1);

  ASSERT_EQ(lib.Open(file.c_str(), "Title", "*.*", '|'), 1);
  EXPECT_EQ(lib.title, "Title");
  // The same listing from the reopened file shows that the changes were on disk and not just in
  // memory.
  EXPECT_EQ(listing(lib), sorted_expected);
  lib.Close();
  EXPECT_EQ(gsf_list(file), as_gsf(sorted_expected));
  EXPECT_EQ(gsf_cat(file, "Docs/first.txt"), "alpha");
  // The Cyrillic literals are taken as Windows-1251 bytes, while the tool wants UTF-8.
  EXPECT_EQ(gsf_cat(file, plat::cp1251_to_utf8("Docs/Новое/b.dat")), big);
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1);
}

TEST_F(CompoundTest, AFileLibgsfMakesOpensWithItsTree) {
  const std::string src = path("src/");
  std::filesystem::create_directories(src + "Sub/Deeper");
  plat::write_file_atomic(src + "a.txt", "hello");
  plat::write_file_atomic(src + "Sub/b.dat", "xyz");
  plat::write_file_atomic(src + "Sub/Deeper/c.txt", "");
  const std::string file = path("made.ole");
  const auto run = ordel_test::run_program("/usr/bin/gsf", {"createole", file, src});
  ASSERT_EQ(run.status, 0) << run.output;
  CCompoundLibVrt lib;
  ASSERT_EQ(lib.Open(file.c_str(), "", "*.*", '|'), 1);
  const Strings ours = listing(lib);
  EXPECT_EQ(as_gsf(ours), gsf_list(file));
  // The tool keeps the source folder itself as the top folder, hence "src|" in front of the paths.
  EXPECT_NE(std::find(ours.begin(), ours.end(), "f src|Sub|b.dat 3:xyz"), ours.end());
  EXPECT_NE(std::find(ours.begin(), ours.end(), "f src|a.txt 5:hello"), ours.end());
}

TEST_F(CompoundTest, MasksChooseTheItemsShown) {
  const std::string file = path("m.ole");
  CCompoundLibVrt lib;
  ASSERT_EQ(lib.Create(file.c_str(), "", "", '|'), 1);
  lib.AddFolder("F", 1);
  lib.AddFile("F|x.txt", 1);
  lib.AddFile("y.dat", 1);
  lib.Close();
  ASSERT_EQ(lib.Open(file.c_str(), "", "*.*", '|'), 1);
  EXPECT_EQ(listing(lib), (Strings{"d F|", "f F|x.txt 0:", "f y.dat 0:"}));
  // The library is still open from the step before; Open has to let go of that hold itself, or the
  // file would count as in use.
  ASSERT_EQ(lib.Open(file.c_str(), "", "", '|'), 1);
  // An empty mask hides the items but not the folders.
  EXPECT_EQ(listing(lib), (Strings{"d F|"}));
  // Upper case still finds x.txt: the mask ignores letter case.
  ASSERT_EQ(lib.Open(file.c_str(), "", "*.TXT", '|'), 1);
  EXPECT_EQ(listing(lib), (Strings{"d F|", "f F|x.txt 0:"}));
  // A folder whose storage holds a stream that is not shown is not empty.
  EXPECT_EQ(lib.Open(file.c_str(), "", "*.dat", '|'), 1);
  // The mask hides x.txt, so F looks empty in the tree; deleting it would lose an item the user
  // cannot see.
  EXPECT_EQ(lib.Delete("F", 0), 0);
  EXPECT_EQ(lib.DeleteFolder("F", 0), 0);
  lib.Close();
  ASSERT_EQ(lib.Open(file.c_str(), "", "*.*", '|'), 1);
  EXPECT_EQ(listing(lib).size(), 3u);
}

TEST_F(CompoundTest, EdgeCases) {
  const std::string file = path("e.ole");
  CCompoundLibVrt lib;
  ASSERT_EQ(lib.Create(file.c_str(), "", "*.*", '|'), 1);
  lib.AddFolder("F", 1);
  lib.AddFolder("F|G", 1);
  lib.AddFile("F|G|deep.txt", 1);
  lib.Write("d", 1);
  lib.AddFile("F|item", 1);
  lib.CloseItem();

  EXPECT_EQ(lib.Delete("F", 0), 0);  // a folder with a child
  // Each rename takes one kind: RenameFile refuses a folder and RenameFolder an item.
  EXPECT_EQ(lib.RenameFile("F|G", "H"), 0);
  EXPECT_EQ(lib.RenameFolder("F|item", "other"), 0);
  EXPECT_EQ(lib.RenameFile("F|item", "G"), 0);  // the name is taken
  // The compound format allows 31 characters in a name, so 32 are refused here and 31 pass further
  // down. A slash is not allowed in a name at all.
  EXPECT_EQ(lib.RenameFile("F|item", std::string(32, 'n').c_str()), 0);
  EXPECT_EQ(lib.RenameFile("F|item", "a/b"), 0);
  EXPECT_EQ(lib.RenameFile("F|item", "ITEM"), 1);  // its own name in other letters
  // The item is now "ITEM"; names that differ in case alone count as equal.
  EXPECT_EQ(lib.AddFile("F|item", 1), 0);      // exists
  EXPECT_EQ(lib.AddFolder("F|G", 1), 0);
  EXPECT_EQ(lib.AddFolder("F|g", 1), 0);
  EXPECT_EQ(lib.AddFolder("F|Missing|X", 1), 0);
  EXPECT_EQ(lib.AddFolder(std::string(31, 'a').c_str(), 1), 1);
  EXPECT_EQ(lib.AddFolder(std::string(32, 'b').c_str(), 1), 0);
  EXPECT_EQ(lib.OpenItem("F|G"), 0);
  EXPECT_EQ(lib.OpenItem("F|none"), 0);

  // With 1 the folder is emptied but stays: deep.txt goes and "d F|G|" is still listed. With 0,
  // below, the folder itself goes with its contents, although Delete refused it for having
  // children.
  EXPECT_EQ(lib.DeleteFolder("F|G", 1), 1);
  EXPECT_EQ(listing(lib), (Strings{"d F|", "d F|G|", "d " + std::string(31, 'a') + "|", "f F|ITEM 0:"}));
  EXPECT_EQ(lib.DeleteFolder("F", 0), 1);
  EXPECT_EQ(lib.DeleteFolder("F", 0), 0);
  EXPECT_EQ(lib.Delete("F|ITEM", 0), 0);
  lib.Close();
  ASSERT_EQ(lib.Open(file.c_str(), "", "*.*", '|'), 1);
  EXPECT_EQ(listing(lib), (Strings{"d " + std::string(31, 'a') + "|"}));
}

TEST_F(CompoundTest, ItemsAreReadAndWrittenLikeStreams) {
  const std::string file = path("s.ole");
  CCompoundLibVrt lib;
  ASSERT_EQ(lib.Create(file.c_str(), "", "*.*", '|'), 1);
  ASSERT_EQ(lib.AddFile("s", 1), 1);
  lib.Write("0123456789", 10);
  // 10 - 4 is 6, so "AB" replaces "67" and the position ends at 8. Going back 9 from there would
  // give -1, which is refused.
  EXPECT_EQ(lib.Seek(-4, 2), 6);
  lib.Write("AB", 2);
  EXPECT_EQ(lib.Seek(0, 1), 8);
  EXPECT_EQ(lib.Seek(-9, 1), -1);
  // Seeking beyond the end is allowed and adds nothing yet. The write at 12 then fills bytes 10
  // and 11 with zeros and makes the length 13.
  EXPECT_EQ(lib.Seek(12, 0), 12);
  lib.Write("!", 1);
  EXPECT_EQ(lib.GetLength(), 13);
  lib.Seek(0, 0);
  char buffer[20] = {};
  EXPECT_EQ(lib.Read(buffer, 20), 13);
  EXPECT_EQ(std::string(buffer, 13), std::string("012345AB89\0\0!", 13));
  EXPECT_EQ(lib.Read(buffer, 20), 0);
  lib.CloseItem();
  EXPECT_EQ(lib.Read(buffer, 1), 0);
  EXPECT_EQ(lib.Write("x", 1), 0);
}

TEST_F(CompoundTest, AFileInUseCannotBeOpenedAgain) {
  const std::string file = path("u.ole");
  CCompoundLibVrt first, second;
  ASSERT_EQ(first.Create(file.c_str(), "", "*.*", '|'), 1);
  EXPECT_EQ(second.Open(file.c_str(), "", "*.*", '|'), 0);
  first.AddFile("x", 1);  // the file is replaced: the hold moves with it
  EXPECT_EQ(second.Open(file.c_str(), "", "*.*", '|'), 0);
  // The answer is 0 though "x" exists: the probe cannot look into a file that is held.
  EXPECT_EQ(compound_item_probe(file.c_str(), "x"), 0);
  first.Close();
  EXPECT_EQ(second.Open(file.c_str(), "", "*.*", '|'), 1);
}

TEST_F(CompoundTest, FailedRewritesLeaveTheFileAsItWas) {
  const std::string file = path("f.ole");
  CCompoundLibVrt lib;
  ASSERT_EQ(lib.Create(file.c_str(), "", "*.*", '|'), 1);
  lib.AddFile("keep", 1);
  lib.Write("old", 3);
  lib.CloseItem();
  const std::string before = plat::read_file(file).value_or("");

  for (int step = 0; step < 5; ++step) {
    plat::fault_arm("compound.rewrite", E_FAIL);
    // Since -1 is not the expected answer, a branch that set no result could not pass.
    int result = -1;
    switch (step) {
      case 0: result = lib.AddFolder("New", 1); break;
      case 1: result = lib.AddFile("new", 1); break;
      case 2: result = lib.RenameFile("keep", "renamed"); break;
      case 3: result = lib.Delete("keep", 0); break;
      default:
        // Write leaves the bytes pending, so the failed rewrite shows in CloseItem, whose answer
        // is the one checked.
        ASSERT_EQ(lib.OpenItem("keep"), 1);
        lib.Write("NEW", 3);
        result = lib.CloseItem();
        break;
    }
    EXPECT_EQ(result, 0) << step;
    EXPECT_EQ(plat::read_file(file).value_or(""), before) << step;
    // Asked of the library that is still open: its tree in memory must have gone back as well, and
    // the unsaved "NEW" must be dropped.
    EXPECT_EQ(listing(lib), (Strings{"f keep 3:old"})) << step;
  }
  // Pending bytes that cannot be written make Close answer 0.
  ASSERT_EQ(lib.OpenItem("keep"), 1);
  lib.Write("NEW", 3);
  plat::fault_arm("compound.rewrite", E_FAIL);
  EXPECT_EQ(lib.Close(), 0);
  EXPECT_EQ(plat::read_file(file).value_or(""), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1);
}

TEST_F(CompoundTest, FilesThatCannotBeKeptAsTheyAreDoNotOpen) {
  CCompoundLibVrt lib;
  EXPECT_EQ(lib.Open(path("missing.ole").c_str(), "", "*.*", '|'), 0);
  const std::string text = path("plain.txt");
  // Long enough for the format's 512-byte header, so the file is turned away for what it holds and
  // not for being short.
  plat::write_file_atomic(text, std::string(4096, 'x'));
  EXPECT_EQ(lib.Open(text.c_str(), "", "*.*", '|'), 0);
  // A name that Windows-1251 cannot hold would be renamed by a rewrite.
  const std::string src = path("names/");
  std::filesystem::create_directories(src);
  plat::write_file_atomic(src + "\xE6\xBC\xA2.txt", "x");
  const std::string file = path("names.ole");
  ASSERT_EQ(ordel_test::run_program("/usr/bin/gsf", {"createole", file, src}).status, 0);
  EXPECT_EQ(lib.Open(file.c_str(), "", "*.*", '|'), 0);
  EXPECT_EQ(lib.open, 0);
}

TEST_F(CompoundTest, Probe) {
  const std::string file = path("p.ole");
  {
    // The block ends the library's life before the probes, which would answer 0 while the file is
    // held.
    CCompoundLibVrt lib;
    ASSERT_EQ(lib.Create(file.c_str(), "", "*.*", '|'), 1);
    lib.AddFolder("A", 1);
    lib.AddFile("A|empty", 1);
    lib.AddFile("A|full", 1);
    lib.Write("abc", 3);
  }
  EXPECT_EQ(compound_item_probe(path("none.ole").c_str(), "A|empty"), 0);
  // An item counts by being there, with or without bytes; a folder, probed last, does not.
  EXPECT_EQ(compound_item_probe(file.c_str(), "A|empty"), 1);
  EXPECT_EQ(compound_item_probe(file.c_str(), "A|full"), 1);
  EXPECT_EQ(compound_item_probe(file.c_str(), "A|other"), 0);
  EXPECT_EQ(compound_item_probe(file.c_str(), "A"), 0);
}

}  // namespace
