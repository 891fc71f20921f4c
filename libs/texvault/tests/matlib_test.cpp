// Material libraries written in the test and read back field by field: a new
// library, names and removed slots, pictures added, removed and extracted,
// damaged files refused, and failed writes leaving the old files whole.
#include "libs/texvault/matlib.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "libs/texvault/texts.h"
#include "platform/image/picture.h"
#include "platform/libraries/boundary.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"

namespace {

using namespace texvault;
using ordel_test::file_bytes;

// Reads four bytes as a little-endian number, starting from the highest: 01 00 00 00 gives 1. The
// cast to unsigned char keeps a byte of 0x80 or more from spreading its sign over the others, and
// at() throws if the file is too short.
std::uint32_t u32_at(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b.at(at + static_cast<std::size_t>(i)));
  return v;
}

void write_bytes(const std::string& path, const std::string& bytes) {
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // the caller's next step. Binary mode keeps them unchanged.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A JPEG of one colour written to path; its bytes.
std::string make_jpeg(const std::string& path, int w, int h, std::uint32_t colour) {
  plat::Picture p;
  p.create(w, h, 24);
  p.clear(colour);
  EXPECT_EQ(p.save(path, plat::PictureFormat::Jpeg), 0);
  // Read back from the file, because the tests compare these exact bytes with what the library
  // stores.
  return file_bytes(path);
}

// Each test starts from an empty library "lib" titled "Wood" in a folder of its own. It stays open
// in lib, and the tests open a second CMatLibrary on the same files to see what was really stored.
class MatLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(lib.Create(dir.path().string(), "lib", "Wood"));
    // The common path of the four files without an extension, so that base + ".iml" names the
    // index.
    base = dir.str() + "lib";
  }
  std::string bytes(const char* ext) const { return file_bytes(base + ext); }
  // Joins all four files so that a single comparison shows a change in any of them.
  std::string all_files() const { return bytes(".iml") + "|" + bytes(".lml") + "|" + bytes(".ibl") + "|" + bytes(".lbl"); }
  bool add(const std::string& name, std::int32_t picture = 0) {
    MatRecord r;
    r.picture = picture;
    // The 0 is only a placeholder for the offset: the library sets its own, such as 116 for the
    // second record.
    return lib.AddMaterial({name, 0}, r);
  }
  std::int32_t picture_of(int i) const {
    MatRecord r;
    // EXPECT rather than ASSERT, since a fatal assertion can only be used in a function that
    // returns void.
    EXPECT_TRUE(lib.ReadMatRecord(i, r));
    return r.picture;
  }

  ordel_test::HeadlessBoxes boxes;
  ordel_test::TempFolder dir{"texvault"};
  CMatLibrary lib;
  std::string base;
};

TEST_F(MatLibraryTest, NewLibraryHasBareHeadersAndOpensFromAnyOfItsFiles) {
  EXPECT_EQ(bytes(".iml").size(), 88u);
  // The explicit length is needed because a string made from the literal alone would stop at its
  // first zero byte.
  EXPECT_EQ(bytes(".iml").substr(0, 16), std::string("RARIZED_V1.0\0\0\0\0", 16));
  EXPECT_EQ(u32_at(bytes(".iml"), 16), 1u);
  EXPECT_EQ(bytes(".iml").substr(24, 5), std::string("Wood\0", 5));
  // The whole file is the header: 12 characters of signature padded to 16, the number 1, then a
  // picture count of 0, which makes 24 bytes.
  EXPECT_EQ(bytes(".ibl"), std::string("LOOKJPG_V1.0\0\0\0\0\1\0\0\0\0\0\0\0", 24));
  EXPECT_EQ(bytes(".lml").size() + bytes(".lbl").size(), 0u);
  for (const char* ext : {".iml", ".lbl"}) {
    CMatLibrary opened;
    ASSERT_TRUE(opened.Open(base + ext)) << ext;
    EXPECT_EQ(opened.count(), 0);
    EXPECT_EQ(opened.picture_count(), 0);
    EXPECT_EQ(opened.title(), "Wood");
  }
  EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(MatLibraryTest, CreateRefusesAnExistingLibraryAnEmptyNameAndAMissingFolder) {
  // With a material in it the library differs from a new one, so a Create that overwrote it would
  // show in the comparison below.
  add("Oak");
  const std::string before = all_files();
  CMatLibrary again;
  EXPECT_FALSE(again.Create(dir.path().string(), "LIB", "Other"));  // found without regard to case
  EXPECT_EQ(again.create_failure(), CreateFailure::exists);
  EXPECT_EQ(all_files(), before);
  EXPECT_FALSE(again.Create(dir.path().string(), "", "T"));
  EXPECT_EQ(again.create_failure(), CreateFailure::empty_name);
  EXPECT_FALSE(again.Create("", "x", "T"));
  EXPECT_EQ(again.create_failure(), CreateFailure::empty_name);
  // Create does not make folders: a missing one is a write failure, and not even the first level
  // "no" may be left behind.
  EXPECT_FALSE(again.Create(dir.str() + "no/such", "x", "T"));
  EXPECT_EQ(again.create_failure(), CreateFailure::write);
  EXPECT_FALSE(std::filesystem::exists(dir.str() + "no"));
}

TEST_F(MatLibraryTest, NamesAreExactAndRemovedSlotsAreReusedLowestFirst) {
  ASSERT_TRUE(add("Oak"));
  ASSERT_TRUE(add("oak"));
  ASSERT_TRUE(add("Pine"));
  const std::string before = all_files();
  // Names are compared with regard to case, so "oak" was accepted beside "Oak". Only the exact
  // repeat is refused, with a message and without a byte written.
  EXPECT_FALSE(add("Oak"));
  EXPECT_EQ(boxes.last_text(), text(TXT_DUPLICATE_NAME));
  EXPECT_EQ(all_files(), before);

  // Removed in the order 2, 0. "Ash" must then land in slot 0, and slot 2 must stay free.
  ASSERT_TRUE(lib.RemoveMaterial(2));
  ASSERT_TRUE(lib.RemoveMaterial(0));
  // This name marks a removed slot in the index, so no material may carry it.
  EXPECT_FALSE(add(kRemovedName));
  ASSERT_TRUE(add("Ash"));
  EXPECT_EQ(lib.count(), 3);
  // Removing leaves the slot in place and adding reuses it, so there are still three records of
  // 116 bytes and the numbers of the other materials do not shift.
  EXPECT_EQ(bytes(".lml").size(), 3u * 116);
  MatIndexRecord r{};
  ASSERT_TRUE(lib.ReadIndexRecord(0, r));
  EXPECT_EQ(r.name, "Ash");
  EXPECT_EQ(r.offset, 0);
  ASSERT_TRUE(lib.ReadIndexRecord(2, r));
  EXPECT_EQ(r.name, kRemovedName);
  EXPECT_EQ(r.offset, -1);

  CMatLibrary opened;
  ASSERT_TRUE(opened.Open(base + ".iml"));
  EXPECT_EQ(opened.index_record(1).name, "oak");
  // Record 1 starts one whole record into the .lml file, at 1 * 116.
  EXPECT_EQ(opened.index_record(1).offset, 116);
  EXPECT_TRUE(opened.index_record(2).removed());
}

TEST_F(MatLibraryTest, MaterialFieldsLieAtTheirOffsets) {
  MatRecord m;
  m.diffuse[0] = 0.37f;
  m.shininess = 100;
  // Two 16-bit halves in one 32-bit field, 70 in the upper and 10 in the lower. They are read back
  // below as one number at offset 84.
  m.size_reflection = 70u * 65536 + 10;
  m.transparent_color = 0x00112233;
  m.picture = -1;
  m.reserved2[1] = 7;
  ASSERT_TRUE(lib.AddMaterial({"a-name-longer-than-thirty-one-characters", 0}, m));
  const std::string rec = bytes(".lml");
  ASSERT_EQ(rec.size(), 116u);
  EXPECT_EQ(u32_at(rec, 0), 0x3F800000u);   // colour red 1.0
  EXPECT_EQ(u32_at(rec, 12), 0x3EBD70A4u);  // 0.37f
  EXPECT_EQ(u32_at(rec, 64), 0x42C80000u);  // 100.0f
  EXPECT_EQ(u32_at(rec, 84), 70u * 65536 + 10);
  EXPECT_EQ(u32_at(rec, 100), 0x00112233u);
  EXPECT_EQ(u32_at(rec, 104), 0xFFFFFFFFu);
  EXPECT_EQ(u32_at(rec, 112), 7u);
  // The 40-character name is cut to 31 characters instead of being refused.
  EXPECT_EQ(lib.index_record(0).name.size(), 31u);

  m.width = 250;
  ASSERT_TRUE(lib.UpdateMaterial({"Renamed", 0}, m, 0));
  MatRecord back;
  ASSERT_TRUE(lib.ReadMatRecord(0, back));
  EXPECT_EQ(back.width, 250.0f);
  EXPECT_EQ(back.picture, -1);
  // The record keeps the -1 it was given, while texture_of turns any number without a picture
  // behind it into 0. Callers can therefore test for 0 alone.
  EXPECT_EQ(lib.texture_of(back), 0);
  back.picture = 1;  // above M: no texture
  EXPECT_EQ(lib.texture_of(back), 0);
  ASSERT_TRUE(lib.SetTitle("New title"));
  CMatLibrary opened;
  ASSERT_TRUE(opened.Open(base + ".lml"));
  EXPECT_EQ(opened.title(), "New title");
  EXPECT_EQ(opened.index_record(0).name, "Renamed");
}

TEST_F(MatLibraryTest, RemovingAPictureMovesTheLaterOnesDownAndClearsItsUsers) {
  // The three pictures differ in size and colour, so their bytes differ and a picture moved to the
  // wrong place would be noticed.
  const std::string a = make_jpeg(dir.str() + "a.jpg", 8, 8, 0x0000FF);
  const std::string b = make_jpeg(dir.str() + "b.jpg", 16, 8, 0x00FF00);
  const std::string c = make_jpeg(dir.str() + "c.jpg", 8, 16, 0xFF0000);
  for (const char* n : {"a", "b", "c"}) ASSERT_TRUE(lib.AddPicture(dir.str() + n + ".jpg", n));
  // The .lbl file has no header: it is the JPEG files one after another in the order they were
  // added.
  EXPECT_EQ(bytes(".lbl"), a + b + c);
  ASSERT_TRUE(add("none", 0));
  ASSERT_TRUE(add("uses1", 1));
  ASSERT_TRUE(add("uses2", 2));
  ASSERT_TRUE(add("uses3", 3));
  ASSERT_TRUE(add("unset", -1));

  // Pictures are numbered from 1, so this removes "b".
  ASSERT_TRUE(lib.RemovePicture(2));
  EXPECT_EQ(lib.picture_count(), 2);
  EXPECT_EQ(bytes(".lbl"), a + c);
  EXPECT_FALSE(std::filesystem::exists(base + ".ib~") || std::filesystem::exists(base + ".lb~"));
  // After removing picture 2, its user drops to 0 (no texture) and the user of 3 follows its
  // picture down to 2. The values 0, 1 and -1 stay as they were.
  const std::int32_t expected[] = {0, 1, 0, 2, -1};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(picture_of(i), expected[i]) << i;

  CMatLibrary opened;
  ASSERT_TRUE(opened.Open(base + ".ibl"));
  ASSERT_EQ(opened.picture_count(), 2);
  EXPECT_EQ(opened.picture_record(2).name, "c");
  // With "b" gone, "c" starts directly behind "a", so its offset is the length of "a".
  EXPECT_EQ(opened.picture_record(2).offset, static_cast<std::int32_t>(a.size()));
  ASSERT_TRUE(opened.ExtractPicture("c", dir.str() + "out.jpg"));
  EXPECT_EQ(file_bytes(dir.str() + "out.jpg"), c);
  EXPECT_FALSE(opened.ExtractPicture("b", dir.str() + "none.jpg"));
}

TEST_F(MatLibraryTest, APictureRunningPastTheDataBecomesBlankAtTheNextRemoval) {
  const std::string a = make_jpeg(dir.str() + "a.jpg", 8, 8, 0x0000FF);
  make_jpeg(dir.str() + "b.jpg", 8, 8, 0x00FF00);
  ASSERT_TRUE(lib.AddPicture(dir.str() + "a.jpg", "a"));
  ASSERT_TRUE(lib.AddPicture(dir.str() + "b.jpg", "b"));
  // Keeps picture 1 whole but leaves only 10 bytes where picture 2 should be, so the range of
  // picture 2 ends past the file. The library is already open, so the check made by Open does not
  // stop the removal.
  write_bytes(base + ".lbl", a + std::string(10, 'x'));
  ASSERT_TRUE(lib.RemovePicture(1));
  ASSERT_EQ(lib.picture_count(), 1);
  // The second picture moves down to number 1. Its data cannot be copied, so it keeps a record
  // with a marker name and length 0 instead of making the removal fail.
  EXPECT_EQ(lib.picture_record(1).name, "???");
  EXPECT_EQ(lib.picture_record(1).length, 0);
  EXPECT_EQ(bytes(".lbl").size(), 0u);
  // A header of 24 bytes and one picture record of 56.
  EXPECT_EQ(bytes(".ibl").size(), 24u + 56);
}

TEST_F(MatLibraryTest, OnlyDecodableJpegFilesAreAdded) {
  write_bytes(dir.str() + "text.jpg", "not a picture");
  // The first 40 bytes of a real JPEG: it begins like a picture but cannot be decoded.
  write_bytes(dir.str() + "cut.jpg", make_jpeg(dir.str() + "whole.jpg", 8, 8, 0).substr(0, 40));
  for (const char* n : {"text.jpg", "cut.jpg", "missing.jpg"}) EXPECT_FALSE(lib.AddPicture(dir.str() + n, "x")) << n;
  EXPECT_EQ(lib.picture_count(), 0);
  // Just the bare 24-byte .ibl header; no refused file may leave data in the .lbl.
  EXPECT_EQ(bytes(".lbl").size() + bytes(".ibl").size(), 24u);
}

TEST_F(MatLibraryTest, DamagedOrIncompleteLibrariesAreRefusedWithTheirMessage) {
  ASSERT_TRUE(add("Oak"));
  make_jpeg(dir.str() + "a.jpg", 8, 8, 0);
  ASSERT_TRUE(lib.AddPicture(dir.str() + "a.jpg", "a"));
  const std::string iml = bytes(".iml"), ibl = bytes(".ibl"), lbl = bytes(".lbl");
  // Takes the file by value and overwrites four bytes, lowest first, so the saved original stays
  // usable for the other cases. The value 2 is written as 02 00 00 00.
  const auto patched = [](std::string b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
    return b;
  };
  struct Case {
    const char* what;
    std::function<void(const std::string&)> damage;
    std::string message;  // empty: no box
  };
  const std::string missing = text(TXT_LIB_FILE_MISSING) + "\r\n";
  // Offset 20 holds the record count in both the .iml and the .ibl. There is one material and one
  // picture here, so counts of 2 and 5 claim more records than the files contain.
  const Case cases[] = {
      {"no extension", [](const std::string&) {}, ""},
      {"no .iml", [](const std::string& b) { std::filesystem::remove(b + ".iml"); },
       text(TXT_LIB_NOT_FOUND) + "\r\n" + base + ".iml"},
      {"bad signature", [&](const std::string& b) { write_bytes(b + ".iml", "RARIZED_V2.0" + iml.substr(12)); },
       text(TXT_LIB_NOT_FOUND)},
      {"no .lml", [](const std::string& b) { std::filesystem::remove(b + ".lml"); }, missing + base + ".lml"},
      {"no .ibl", [](const std::string& b) { std::filesystem::remove(b + ".ibl"); }, missing + base + ".ibl"},
      {"no .lbl", [](const std::string& b) { std::filesystem::remove(b + ".lbl"); }, missing + base + ".lbl"},
      {"N too large", [&](const std::string& b) { write_bytes(b + ".iml", patched(iml, 20, 2)); }, text(TXT_LIB_BAD_FORMAT)},
      {"N negative", [&](const std::string& b) { write_bytes(b + ".iml", patched(iml, 20, 0xFFFFFFFF)); },
       text(TXT_LIB_BAD_FORMAT)},
      {"M too large", [&](const std::string& b) { write_bytes(b + ".ibl", patched(ibl, 20, 5)); }, text(TXT_LIB_BAD_FORMAT)},
      {"bad picture signature", [&](const std::string& b) { write_bytes(b + ".ibl", "X" + ibl.substr(1)); },
       text(TXT_LIB_BAD_FORMAT)},
      {"picture past .lbl", [&](const std::string& b) { write_bytes(b + ".lbl", lbl.substr(0, lbl.size() - 1)); },
       text(TXT_LIB_BAD_FORMAT)},
      {"cut .lml", [](const std::string& b) { write_bytes(b + ".lml", "x"); }, text(TXT_LIB_BAD_FORMAT)},
  };
  const std::string saved[] = {iml, bytes(".lml"), ibl, lbl};
  const char* exts[] = {".iml", ".lml", ".ibl", ".lbl"};
  for (const Case& c : cases) {
    // All four files are restored before each damage, so one case does not carry over into the
    // next.
    for (int i = 0; i < 4; ++i) write_bytes(base + exts[i], saved[i]);
    c.damage(base);
    // Clears the boxes of the case before; otherwise the case that expects no box would still see
    // the earlier text.
    boxes.ui().reset_record();
    CMatLibrary opened;
    // The case without a message passes the path without an extension, which Open refuses
    // silently.
    EXPECT_FALSE(opened.Open(c.message.empty() ? base : base + ".iml")) << c.what;
    EXPECT_EQ(boxes.last_text(), c.message) << c.what;
    EXPECT_LE(boxes.count(), 1u) << c.what;
  }
  // A companion found under another letter case.
  for (int i = 0; i < 4; ++i) write_bytes(base + exts[i], saved[i]);
  std::filesystem::rename(base + ".lml", base + ".LML");
  CMatLibrary opened;
  EXPECT_TRUE(opened.Open(base + ".iml"));
}

// Each writing operation failed at every write in turn leaves all four files as they were.
TEST_F(MatLibraryTest, AFailedWriteLeavesTheOldFilesWhole) {
  make_jpeg(dir.str() + "a.jpg", 8, 8, 0);
  make_jpeg(dir.str() + "b.jpg", 8, 8, 0xFFFFFF);
  ASSERT_TRUE(lib.AddPicture(dir.str() + "a.jpg", "a"));
  ASSERT_TRUE(add("Oak", 1));
  ASSERT_TRUE(add("Elm"));
  struct Step {
    const char* what;
    std::function<bool(CMatLibrary&)> run;
  };
  // The steps build on one another, because each one ends with a successful run whose change stays
  // in the files. "Remove material" frees slot 1, which "reuse slot" then fills.
  const Step steps[] = {
      {"add material", [](CMatLibrary& l) { return l.AddMaterial({"Ash", 0}, MatRecord{}); }},
      {"update material", [](CMatLibrary& l) { return l.UpdateMaterial({"Oak2", 0}, MatRecord{}, 0); }},
      {"remove material", [](CMatLibrary& l) { return l.RemoveMaterial(1); }},
      {"reuse slot", [](CMatLibrary& l) { return l.AddMaterial({"Fir", 0}, MatRecord{}); }},
      {"add picture", [&](CMatLibrary& l) { return l.AddPicture(dir.str() + "b.jpg", "b"); }},
      {"remove picture", [](CMatLibrary& l) { return l.RemovePicture(1); }},
      {"title", [](CMatLibrary& l) { return l.SetTitle("Other"); }},
  };
  for (const Step& s : steps) {
    // skip is the number of writes let through before the failure. An operation with three writes
    // fails at skip 0, 1 and 2, then succeeds at 3, where the fault is never reached and the loop
    // ends.
    for (int skip = 0;; ++skip) {
      // Keeps the loop from running forever if an operation never finishes without meeting the
      // fault.
      ASSERT_LT(skip, 50) << s.what;
      const std::string before = all_files();
      // A library opened anew each round, so nothing held in memory by the failed try before it
      // can affect this one.
      CMatLibrary fresh;
      ASSERT_TRUE(fresh.Open(base + ".iml"));
      // Armed only after Open, so that the writes counted are those of the step itself.
      plat::fault_arm("file.write", E_FAIL, skip);
      const bool done = s.run(fresh);
      // Asked before fault_clear, which would take away the answer to whether the fault was
      // reached.
      const bool fired = !plat::fault_pending();
      plat::fault_clear();
      if (!fired) {
        EXPECT_TRUE(done) << s.what;
        break;
      }
      EXPECT_FALSE(done) << s.what << " at write " << skip;
      EXPECT_EQ(all_files(), before) << s.what << " at write " << skip;
      EXPECT_FALSE(std::filesystem::exists(base + ".ib~")) << s.what;
    }
  }
}

}  // namespace
