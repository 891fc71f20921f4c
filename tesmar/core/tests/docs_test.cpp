/*
 * Exercises text buffers, the reference splitter, the binary record of bookmarks, breakpoints and
 * watches, and the script documents built on the buffers. Most tests walk a table of inputs and
 * build fresh objects for each row, so rows do not share buffer state. File tests write raw bytes
 * into a temporary folder, load them, edit, save and compare the bytes on disk. Record tests check
 * the layout by fixed offsets first, then feed built and hand-made records back into a buffer and
 * a watch list.
 */
#include "tesmar/core/docs.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tesmar/core/project.h"
#include "tesmar/core/tests/fixtures.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"

namespace tesmar {
namespace {

using Lines = std::vector<std::string>;
using tesmar_test::i32_at;
using tesmar_test::write_bytes;

Lines lines_of(const TextBuffer& b) {
  Lines out;
  for (int i = 0; i < b.line_count(); ++i) out.push_back(b.line(i));
  return out;
}


// A lone CR or LF stays inside its line here, so "a\rb\r\n\r\nc" gives three lines: "a\rb", "" and
// "c". A closing CRLF leaves a last empty line, which is what lets text() join the lines back into
// the same input.
TEST(TextBuffer, LoadFromTextCutsOnlyAtCrLf) {
  const struct {
    std::string text;
    Lines lines;
  } cases[] = {
      {"a\r\nb", {"a", "b"}},
      {"a\nb", {"a\nb"}},
      {"a\r\n", {"a", ""}},
      {"a\rb\r\n\r\nc", {"a\rb", "", "c"}},
      {"\xC0\xE1\r\n\xFF", {"\xC0\xE1", "\xFF"}},
  };
  for (const auto& c : cases) {
    TextBuffer b;
    // Set beforehand so that the check below proves the load clears the flag.
    b.set_modified(true);
    ASSERT_TRUE(b.load_from_text(c.text)) << c.text;
    EXPECT_EQ(lines_of(b), c.lines) << c.text;
    EXPECT_FALSE(b.modified());
    EXPECT_EQ(b.text(), c.text);
  }
  // Empty text is refused and leaves no lines, unlike an empty file, which loads as one empty line
  // in the next test.
  TextBuffer empty;
  empty.init_new();
  EXPECT_FALSE(empty.load_from_text(""));
  EXPECT_FALSE(empty.has_lines());
}

TEST(TextBuffer, FileLoadDetectsLineEndsAndSaveKeepsThem) {
  ordel_test::TempFolder dir("textbuf");
  // Unlike load_from_text, a file load also cuts at a lone LF or CR. A file with no line break at
  // all reports crlf, and the detected kind is what the save writes back between lines.
  const struct {
    std::string bytes;
    Lines lines;
    LineEnds ends;
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b", ""}, LineEnds::crlf},
      {"a\nb", {"a", "b"}, LineEnds::lf},
      {"a\rb\r", {"a", "b", ""}, LineEnds::cr},
      {"abc", {"abc"}, LineEnds::crlf},
      {"", {""}, LineEnds::crlf},
  };
  for (const auto& c : cases) {
    const std::string in = dir.str() + "in.vbs", out = dir.str() + "out.vbs";
    write_bytes(in, c.bytes);
    TextBuffer b;
    ASSERT_TRUE(b.load_file(in));
    EXPECT_EQ(lines_of(b), c.lines) << c.bytes;
    EXPECT_EQ(b.line_ends(), c.ends) << c.bytes;
    b.set_modified(true);
    ASSERT_TRUE(b.save_file(out));
    EXPECT_FALSE(b.modified());
    EXPECT_EQ(ordel_test::file_bytes(out), c.bytes);
  }
  // A failed load must leave the earlier contents in place.
  TextBuffer b;
  b.load_from_text("kept");
  EXPECT_FALSE(b.load_file(dir.str() + "missing.vbs"));
  EXPECT_EQ(lines_of(b), Lines{"kept"});
}

TEST(TextBuffer, ReadOnlyRefusesEditsAndFlagsStayInRange) {
  TextBuffer b;
  b.load_from_text("a\r\nb");
  bool seen = false;
  b.set_modified_observer([&](bool on) { seen = on; });
  b.set_read_only(true);
  EXPECT_FALSE(b.set_line(0, "x"));
  EXPECT_FALSE(b.modified());
  b.set_read_only(false);
  EXPECT_TRUE(b.set_line(0, "x"));
  EXPECT_TRUE(seen);
  // The text has two lines, so 0 and 1 are the valid indexes; 2 is just past the end.
  EXPECT_FALSE(b.set_flag(2, kLineBookmark, true));
  EXPECT_FALSE(b.set_flag(-1, kLineBookmark, true));
  // Flags are bits: both are set in one call, and a query for one of them still finds the line.
  EXPECT_TRUE(b.set_flag(1, kLineBookmark | kLineBreakpoint, true));
  EXPECT_EQ(b.lines_with(kLineBreakpoint), std::vector<int>{1});
}

TEST(ModuleReference, SplitsAtSemicolonDroppingEmptyPieces) {
  const struct {
    std::string reference;
    Lines pieces;
  } cases[] = {
      {"c:/m/a.vbs", {"c:/m/a.vbs"}},
      {"set.mdb;Mod", {"set.mdb", "Mod"}},
      {"set.mdb;;Mod", {"set.mdb", "Mod"}},
      {";set.mdb;Mod;", {"set.mdb", "Mod"}},
      {"a;b;c", {"a", "b", "c"}},
      {"", {}},
      {";;", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(split_reference(c.reference), c.pieces) << c.reference;
}

TEST(EnvRecord, LayoutAndSize) {
  TextBuffer b;
  b.load_from_text("one line");
  TextBuffer many;
  std::string text;
  for (int i = 0; i < 400; ++i) text += "l\r\n";
  many.load_from_text(text);
  EXPECT_EQ(build_env_record(b, {}).size(), kEnvHeaderSize);

  // Set in descending order on purpose: the record must list bookmarks by line, 1 before 300.
  many.set_flag(300, kLineBookmark, true);
  many.set_flag(1, kLineBookmark, true);
  many.set_flag(2, kLineBreakpoint, true);
  const std::string rec = build_env_record(many, {"x", "yy"});
  // Two bookmarks and one breakpoint take 4 bytes each after the 48-byte header, so watch text
  // starts at 48 + 12 = 60. Each watch is followed by the three characters ^|^, giving 4 + 5 more
  // bytes and 69 in total.
  ASSERT_EQ(rec.size(), 48u + 4 * 3 + (1 + 3) + (2 + 3));
  EXPECT_EQ(std::string(rec.data(), 5), std::string("Env1\0", 5));
  EXPECT_EQ(i32_at(rec, 32), 0);
  EXPECT_EQ(i32_at(rec, 36), 2);
  EXPECT_EQ(i32_at(rec, 40), 1);
  EXPECT_EQ(i32_at(rec, 44), 2);
  EXPECT_EQ(i32_at(rec, 48), 1);
  EXPECT_EQ(i32_at(rec, 52), 300);
  EXPECT_EQ(i32_at(rec, 56), 2);
  EXPECT_EQ(rec.substr(60), "x^|^yy^|^");
}

TEST(EnvRecord, RestoreRoundTripAddsEachWatchOnce) {
  RecordingHost host;
  TalkMan man(host);
  // Already present before the restore, so "yy" keeps its first place and only "x" and "z" are
  // appended.
  man.AddWatch("yy");
  TextBuffer b;
  std::string text;
  for (int i = 0; i < 400; ++i) text += "l\r\n";
  b.load_from_text(text);
  b.set_flag(300, kLineBookmark, true);
  b.set_flag(7, kLineBreakpoint, true);
  const std::string rec = build_env_record(b, {"x", "yy", "z"});

  TextBuffer back;
  back.load_from_text(text);
  restore_env_record(rec, back, man);
  EXPECT_EQ(back.lines_with(kLineBookmark), std::vector<int>{300});
  EXPECT_EQ(back.lines_with(kLineBreakpoint), std::vector<int>{7});
  EXPECT_EQ(man.watches().items(), (Lines{"yy", "x", "z"}));
}

// Records that do not fit the text or their own length: nothing outside
// either is touched.
TEST(EnvRecord, RestoreSkipsEntriesOutsideTheTextAndTheRecord) {
  // Only the two line counts are filled in. Offset 44 stays zero, yet watches are still restored,
  // so their number does not come from that field.
  auto header = [](std::int32_t marks, std::int32_t points) {
    std::string r(48, '\0');
    std::memcpy(r.data(), "Env1", 4);
    std::memcpy(r.data() + 36, &marks, 4);
    std::memcpy(r.data() + 40, &points, 4);
    return r;
  };
  auto entry = [](std::int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  const struct {
    const char* what;
    std::string record;
    std::vector<int> marks, points;
    Lines watches;
  } cases[] = {
      {"short", header(1, 0).substr(0, 47), {}, {}, {}},
      {"beyond and negative lines", header(3, 1) + entry(1) + entry(5) + entry(-1) + entry(2) + "w^|^", {1}, {2},
       {"w"}},
      {"counts past the end", header(1000, 1000) + entry(2) + entry(0), {0, 2}, {}, {}},
      {"negative counts", header(-5, -1) + "a^|^^|^b", {}, {}, {"a", "b"}},
      {"watch text stops at zero", header(0, 0) + std::string("a^|^b\0c^|^", 10), {}, {}, {"a", "b"}},
  };
  for (const auto& c : cases) {
    RecordingHost host;
    TalkMan man(host);
    TextBuffer b;
    b.load_from_text("0\r\n1\r\n2");
    restore_env_record(c.record, b, man);
    EXPECT_EQ(b.lines_with(kLineBookmark), c.marks) << c.what;
    EXPECT_EQ(b.lines_with(kLineBreakpoint), c.points) << c.what;
    EXPECT_EQ(man.watches().items(), c.watches) << c.what;
  }
}

TEST(ScriptDocument, FileKindsOpenOnlyTheirExactExtension) {
  ordel_test::TempFolder dir("docs");
  RecordingHost host;
  TalkMan man(host);
  // All the names exist on disk, so a refusal comes from the extension and not from a missing
  // file.
  for (const char* name : {"a.vbs", "a.VBS", "a.js", "a.JS", "a.txt"}) write_bytes(dir.str() + name, "x\r\ny");
  const struct {
    DocKind kind;
    const char* name;
    bool opens;
  } cases[] = {
      {DocKind::vbs, "a.vbs", true}, {DocKind::vbs, "a.VBS", false}, {DocKind::vbs, "a.js", false},
      {DocKind::js, "a.js", true},   {DocKind::js, "a.JS", false},   {DocKind::js, "a.txt", false},
  };
  for (const auto& c : cases) {
    ScriptDocument doc(c.kind, man);
    EXPECT_EQ(doc.on_open_document(dir.str() + c.name), c.opens) << c.name;
  }
}

TEST(ScriptDocument, ModifiedFlagFollowsTheBufferAndOnlySuccessfulSavesClearIt) {
  ordel_test::TempFolder dir("docs");
  ordel_test::HeadlessBoxes boxes;
  RecordingHost host;
  TalkMan man(host);
  write_bytes(dir.str() + "a.vbs", "x\ny");

  ScriptDocument file(DocKind::vbs, man);
  ASSERT_TRUE(file.on_open_document(dir.str() + "a.vbs"));
  file.buffer()->set_line(0, "z");
  EXPECT_TRUE(file.modified());
  EXPECT_EQ(file.save_before_run(), 1);
  EXPECT_FALSE(file.modified());
  EXPECT_EQ(ordel_test::file_bytes(dir.str() + "a.vbs"), "z\ny");
  // The file keeps its LF ends on disk, while get_text joins lines with CRLF.
  std::string text;
  ASSERT_TRUE(file.get_text(text));
  EXPECT_EQ(text, "z\r\ny");

  ScriptDocument fresh(DocKind::js, man);
  ASSERT_TRUE(fresh.on_new_document());
  fresh.buffer()->set_line(0, "q");
  // The result is 1 here too, so it does not tell that anything was saved.
  EXPECT_EQ(fresh.save_before_run(), 1);
  EXPECT_TRUE(fresh.modified());  // no path: nothing written

  // Neither a new nor an open call was made, so there is no text to return or save.
  ScriptDocument none(DocKind::vbs, man);
  EXPECT_FALSE(none.get_text(text));
  EXPECT_FALSE(none.on_save_document(dir.str() + "b.vbs"));

  // An empty set module is not written, and says so.
  ScriptDocument mod(DocKind::set_module, man);
  mod.set_name("M");
  ASSERT_TRUE(mod.on_new_document());
  mod.buffer()->set_modified(true);
  EXPECT_FALSE(mod.on_save_document(kSaveSetModule));
  EXPECT_TRUE(mod.modified());
  EXPECT_EQ(boxes.count(), 1u);
  EXPECT_FALSE(mod.on_save_document("other"));

  // A project module under another name than its own is not saved but clean.
  ScriptDocument prj(DocKind::project_module, man);
  // Reuses the file saved at the start of this test, which now holds "z\ny"; the final byte check
  // depends on that.
  prj.set_name(dir.str() + "a.vbs");
  ASSERT_TRUE(prj.load_project_module(prj.name()));
  prj.buffer()->set_line(1, "w");
  EXPECT_FALSE(prj.on_save_document("elsewhere"));
  EXPECT_FALSE(prj.modified());
  prj.buffer()->set_line(1, "v");
  EXPECT_TRUE(prj.on_save_document(kSaveProjectModule));
  EXPECT_EQ(ordel_test::file_bytes(dir.str() + "a.vbs"), "z\nv");
}

TEST(ScriptDocument, ReadOnlyToggles) {
  RecordingHost host;
  TalkMan man(host);
  ScriptDocument doc(DocKind::vbs, man);
  doc.on_new_document();
  doc.toggle_read_only();
  EXPECT_TRUE(doc.read_only());
  // The document's setting must reach its buffer, which then refuses the edit.
  EXPECT_FALSE(doc.buffer()->set_line(0, "x"));
  doc.set_read_only(false);
  EXPECT_FALSE(doc.read_only());
}

}  // namespace
}  // namespace tesmar
