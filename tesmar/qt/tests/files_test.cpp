// Files and stored modules through the editor, byte for byte. Texts are
// Windows-1251.
#include <fstream>
#include <sstream>

#include "tesmar/core/bind.h"
#include "tesmar/core/docs.h"
#include "tesmar/core/project.h"
#include "tesmar/core/store.h"
#include "tesmar/qt/editor.h"
#include "tesmar/qt/tests/fixture.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"

namespace {

using tesmar::DocKind;
using tesmar::RecordingHost;
using tesmar::ScriptDocument;
using tesmar::TalkMan;
using tesmar::qt::ScriptEditor;

// Follows a text from a file or a module database through ScriptDocument and ScriptEditor and
// back, comparing the stored bytes. file writes a test text and bytes_of reads one, both in binary
// so that line ends stay as they are; editor_of puts an editor over a document's buffer, and
// replace_line makes the edit. The editor works on the document's buffer, so a test sets up the
// TalkMan and the document first and the editor last.
class Files : public tesmar_test::QtFixture {
 protected:
  std::string file(const std::string& name, const std::string& bytes) const {
    const std::string path = folder_.str() + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::string bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::unique_ptr<ScriptEditor> editor_of(ScriptDocument& doc) {
    return std::make_unique<ScriptEditor>(*doc.buffer(), doc.language(), tesmar::LookSettings{});
  }
  static void replace_line(ScriptEditor& ed, int line, const char* cp1251) {
    // The editor's text of a line includes its break, except on the last line; taking it off keeps
    // the selection within the line, so the line end survives the replacement.
    ed.setSelection(line, 0, line, ed.text(line).remove(QLatin1Char('\n')).size());
    ed.replaceSelectedText(tesmar::qt::view_line(cp1251));
  }

  ordel_test::TempFolder folder_{"tesmar_files"};
  ordel_test::HeadlessBoxes boxes_;
  RecordingHost host_;
};

TEST_F(Files, OpenAndSaveKeepEveryByteAndAnEditChangesOnlyItsLine) {
  const struct {
    const char* what;
    std::string bytes;
    int line;            // the line edited
    std::string edited;  // the file after it became "Жук"
  } cases[] = {
      {"CR LF with Cyrillic", "Dim ы\r\n' Привет\r\nx = 1\r\n", 1, "Dim ы\r\nЖук\r\nx = 1\r\n"},
      {"LF with 0x98", "a\x98z\nb\n", 0, "Жук\nb\n"},
      {"CR", "a\rb\rc", 2, "a\rb\rЖук"},
      {"mixed, CR LF first", "a\r\nb\nc\rd\r\ne", 1, "a\r\nЖук\r\ne"},
      {"mixed, LF first", "a\nb\r\nc\n", 0, "Жук\nb\r\nc\n"},
      {"no line end", "one line", 0, "Жук"},
  };
  for (const auto& c : cases) {
    const std::string path = file("t.vbs", c.bytes);
    TalkMan man(host_);
    ScriptDocument doc(DocKind::vbs, man);
    ASSERT_TRUE(doc.on_open_document(path)) << c.what;
    auto ed = editor_of(doc);
    ASSERT_TRUE(doc.on_save_document(path)) << c.what;
    // Saved once before the edit: building the editor over the buffer must not alter a byte, not
    // even 0x98, which Windows-1251 leaves undefined.
    EXPECT_EQ(bytes_of(path), c.bytes) << c.what;
    replace_line(*ed, c.line, "Жук");
    EXPECT_EQ(ed->lines(), doc.buffer()->line_count()) << c.what;
    ASSERT_TRUE(doc.on_save_document(path)) << c.what;
    EXPECT_EQ(bytes_of(path), c.edited) << c.what;
  }
}

TEST_F(Files, AStoredModuleGoesThroughTheEditorUnchangedWithItsBookmarks) {
  ASSERT_EQ(tesmar::BindAdoLibrary(), 1);
  const std::string set = folder_.str() + "set.mdb";
  ASSERT_EQ(tesmar::CreateScriptDatabase(set), 1);
  ASSERT_EQ(tesmar::AddModuleFromFile(set, "m", file("m.vbs", "a\nb\r\nЖ\x98\r\nend"), "Main", ""), 1);
  {
    TalkMan man(host_);
    ASSERT_TRUE(man.Open(1, set));
    ASSERT_EQ(man.OpenModule("m"), 1);
    ScriptDocument& doc = *man.documents().back();
    ASSERT_EQ(doc.buffer()->line_count(), 3);
    auto ed = editor_of(doc);
    EXPECT_EQ(ed->lines(), 3);  // the lone LF stays inside its line
    // The view shows a lone LF as the symbol U+240A, since a real one would split the line and
    // shift the numbers of those below.
    EXPECT_EQ(ed->text(0), QString::fromUtf16(u"a\u240Ab\n"));
    ed->set_line_flag(2, tesmar::kLineBookmark, true);
    ASSERT_TRUE(doc.on_save_document(tesmar::kSaveSetModule));
    std::string text;
    ASSERT_EQ(tesmar::ReadModuleText(set, "m", text), 1);
    EXPECT_EQ(text, "a\nb\r\nЖ\x98\r\nend");
    replace_line(*ed, 2, "конец");
    ASSERT_TRUE(doc.on_save_document(tesmar::kSaveSetModule));
    ASSERT_EQ(tesmar::ReadModuleText(set, "m", text), 1);
    EXPECT_EQ(text, "a\nb\r\nЖ\x98\r\nконец");
    man.CloseModuleSet();
  }
  // A new TalkMan shares no documents with the first one, so the bookmark can only come from the
  // stored set.
  TalkMan man(host_);
  ASSERT_TRUE(man.Open(1, set));
  ASSERT_EQ(man.OpenModule("m"), 1);
  ScriptDocument& doc = *man.documents().back();
  auto ed = editor_of(doc);
  EXPECT_EQ(doc.buffer()->lines_with(tesmar::kLineBookmark), std::vector<int>{2});
  EXPECT_EQ(ed->markersAtLine(2), 1u << ScriptEditor::kMarkBookmark);
}

}  // namespace
