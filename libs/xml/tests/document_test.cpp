/*
 * Checks the XML document as a whole: loading from text and file, saving in the declared encoding,
 * the rules on where nodes may stand, and the limits on outside files and entity expansion. Tests
 * build or load a document, often save it into the fixture's folder and compare the bytes written.
 * Loads answer -1 or 0 and leave a parse error behind, while saves and edits answer 1 or 0, and
 * many of their failures show a message box whose text is compared. The name given to load is
 * remembered for a later save without a name. A helper with a writer thread reveals any read of a
 * FIFO.
 */
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "marklo_fixture.h"
#include "platform/files/paths.h"
#include "platform/files/winerr.h"
#include "platform/libraries/boundary.h"
#include "testing/temp_folder.h"

namespace marklo_test {
namespace {

// GoogleTest builds a fresh fixture for each test, so each one starts with a folder of its own,
// and tests may count the files in it. path() only joins the two strings, which relies on the
// folder's text ending in a separator.
class MarkloDocument : public MarkloTest {
 protected:
  ordel_test::TempFolder folder_{"marklo_doc"};
  std::string path(const char* name) const { return folder_.str() + name; }
  // A file that cannot be read becomes a text that no test expects, so the comparison fails and
  // says why instead of the helper failing.
  static std::string file(const std::string& p) { return plat::read_file(p).value_or("<unreadable>"); }
  static int count(const std::string& s, const std::string& what) {
    int n = 0;
    // The search goes on one character after the last hit, so overlapping hits would count too:
    // "aa" is found twice in "aaa".
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
  }
};

// The cutting export's way of starting a document: a declaration for
// Windows-1251, a comment, then elements with Russian names.
TEST_F(MarkloDocument, DeclaredWindows1251SavesOneDeclarationAndCodePageBytes) {
  Own<J7XmlDocument> doc = new_document();
  Own<J7XmlProcessingInstruction> pi(
      doc->createProcessingInstruction("xml", "version='1.0' encoding='Windows-1251'"));
  ASSERT_TRUE(pi);
  EXPECT_EQ(doc->appendChild(pi->iface()), 1);
  Own<J7XmlComment> comment(doc->createComment("Раскрой"));
  EXPECT_EQ(doc->appendChild(comment->iface()), 1);
  Own<J7XmlNode> root(doc->createNode(plat::Variant::from_i2(marklo::NODE_ELEMENT), "Деталь", ""));
  ASSERT_TRUE(root);
  EXPECT_EQ(doc->appendChild(root->iface()), 1);
  EXPECT_EQ(root->SetAttr("Имя", "Полка ёЁ"), 1);

  ASSERT_EQ(doc->SaveTo(path("cut.xml").c_str()), 1);
  const std::string saved = file(path("cut.xml"));
  // Markup is written on one line with a line feed after each node at the top level, and attribute
  // values come out in double quotes. The declaration keeps its single quotes, being written back
  // as it was given.
  EXPECT_EQ(saved,
            "<?xml version='1.0' encoding='Windows-1251'?>\n"
            "<!--Раскрой-->\n"
            "<Деталь Имя=\"Полка ёЁ\"/>\n");
  EXPECT_EQ(count(saved, "<?xml"), 1);
  // The comparison above uses literals in the program's own code page, so it alone would not show
  // which one that is. These six bytes are the word in Windows-1251; in UTF-8 it would take
  // twelve.
  EXPECT_NE(saved.find("\xC4\xE5\xF2\xE0\xEB\xFC"), std::string::npos);  // "Деталь" byte by byte
  EXPECT_EQ(boxes(), 0u);

  // Loaded back, the declaration is the first child again and the file
  // saves to the same bytes.
  Own<J7XmlDocument> again = new_document();
  // A load answers -1 for success, the VARIANT_TRUE of COM, while saving and editing answer 1.
  ASSERT_EQ(again->load(bstr_variant(path("cut.xml"))), -1);
  Own<J7XmlNode> first(again->get_firstChild());
  ASSERT_TRUE(first);
  EXPECT_EQ(first->get_nodeType(), marklo::NODE_PROCESSING_INSTRUCTION);
  EXPECT_EQ(text(first->get_nodeName()), "xml");
  EXPECT_EQ(text(first->get_nodeValue()), "version='1.0' encoding='Windows-1251'");
  Own<J7XmlNode> loaded_root(again->GetRootNode());
  EXPECT_EQ(text(loaded_root->get_nodeName()), "Деталь");
  EXPECT_EQ(text(loaded_root->GetAttrText("Имя")), "Полка ёЁ");
  // Takes no name: it writes to the one that load was given above.
  EXPECT_EQ(again->Save(), 1);
  EXPECT_EQ(file(path("cut.xml")), saved);
}

TEST_F(MarkloDocument, WithoutDeclarationSavesUtf8AndNoDeclaration) {
  Own<J7XmlDocument> doc = parse("<a x='1'>Ель</a>");
  ASSERT_EQ(doc->SaveTo(path("plain.xml").c_str()), 1);
  // With no declared encoding the text leaves the program's code page for UTF-8, two bytes for
  // each of the three letters.
  EXPECT_EQ(file(path("plain.xml")), "<a x=\"1\">\xD0\x95\xD0\xBB\xD1\x8C</a>\n");
}

TEST_F(MarkloDocument, RoundTripKeepsStructureAndDropsBlankTexts) {
  const char* xml =
      "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
      "<!-- список -->\n"
      "<Список>\n"
      "  <Панель Толщина=\"16\" Кромка=\"a&amp;b &lt;&gt;\">Дверь</Панель>\n"
      "  <Панель Толщина=\"18\"><![CDATA[<сырой>]]></Панель>\n"
      "  <?pi данные?>\n"
      "  <Пусто xml:space=\"preserve\">  </Пусто>\n"
      "</Список>\n";
  Own<J7XmlDocument> doc = parse(xml);
  Own<J7XmlElement> root(doc->get_documentElement());
  ASSERT_TRUE(root);
  // Declaration, comment, element; no blank texts between them or inside.
  Own<J7XmlNodeList> top(doc->get_childNodes());
  ASSERT_EQ(top->get_length(), 3);
  // Two panels, the instruction and the last element. The line feeds and indents between them were
  // dropped on loading.
  EXPECT_EQ(root->GetChildCount(), 4);
  Own<J7XmlNode> kept(root->FindNode("Пусто"));
  EXPECT_EQ(text(kept->GetValueText()), "  ") << "xml:space=\"preserve\" keeps its blanks";

  ASSERT_EQ(doc->SaveTo(path("list.xml").c_str()), 1);
  const std::string saved = file(path("list.xml"));
  // With the blanks gone the whole tree below the document stands on one line. The CDATA section
  // stays a section and is not turned into escaped text.
  EXPECT_EQ(saved,
            "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
            "<!-- список -->\n"
            "<Список><Панель Толщина=\"16\" Кромка=\"a&amp;b &lt;&gt;\">Дверь</Панель>"
            "<Панель Толщина=\"18\"><![CDATA[<сырой>]]></Панель><?pi данные?>"
            "<Пусто xml:space=\"preserve\">  </Пусто></Список>\n");

  // A second load and save must give the same bytes, which shows that the writer's output is a
  // stable form and loses nothing more.
  Own<J7XmlDocument> again = new_document();
  ASSERT_EQ(again->load(bstr_variant(path("list.xml"))), -1);
  ASSERT_EQ(again->SaveTo(path("list2.xml").c_str()), 1);
  EXPECT_EQ(file(path("list2.xml")), saved);
}

TEST_F(MarkloDocument, PreserveWhiteSpaceKeepsBlankTexts) {
  Own<J7XmlDocument> doc = new_document();
  EXPECT_EQ(doc->get_preserveWhiteSpace(), 0);
  // Has to come before the load, because blank texts are dropped while parsing and cannot be
  // brought back later.
  EXPECT_EQ(doc->put_preserveWhiteSpace(VARIANT_TRUE), 1);
  EXPECT_EQ(doc->get_preserveWhiteSpace(), -1);
  ASSERT_EQ(doc->loadXML("<a>\n  <b/>\n</a>"), -1);
  Own<J7XmlNode> root(doc->GetRootNode());
  // The blank before b, b itself and the line feed after it; with the default setting only b would
  // be left.
  EXPECT_EQ(root->GetChildCount(), 3);
}

TEST_F(MarkloDocument, LoadXmlIgnoresTheDeclaredEncodingButKeepsTheDeclaration) {
  // The text is the program's own (Windows-1251) whatever it declares; saving
  // then writes the declared encoding.
  Own<J7XmlDocument> doc = parse("<?xml version='1.0' encoding='utf-8'?><a>Щит</a>");
  Own<J7XmlNode> root(doc->GetRootNode());
  EXPECT_EQ(text(root->get_text()), "Щит");
  ASSERT_EQ(doc->SaveTo(path("utf8.xml").c_str()), 1);
  EXPECT_EQ(file(path("utf8.xml")), "<?xml version='1.0' encoding='utf-8'?>\n<a>\xD0\xA9\xD0\xB8\xD1\x82</a>\n");
}

TEST_F(MarkloDocument, CharactersTheCodePageLacksBecomeReferences) {
  Own<J7XmlDocument> doc = parse("<?xml version='1.0' encoding='windows-1251'?><a/>");
  Own<J7XmlElement> root(doc->get_documentElement());
  // U+263A is not in Windows-1251; a VARIANT carries it in.
  EXPECT_EQ(root->setAttribute("s", plat::Variant::from_text(u"\u263A\u0416")), 1);
  ASSERT_EQ(doc->SaveTo(path("ref.xml").c_str()), 1);
  EXPECT_EQ(file(path("ref.xml")), "<?xml version='1.0' encoding='windows-1251'?>\n<a s=\"&#9786;\xC6\"/>\n");
}

TEST_F(MarkloDocument, MissingFileLoadsNothingWithoutBoxAndSaveWritesThere) {
  Own<J7XmlDocument> doc = new_document();
  EXPECT_EQ(doc->Save(), 0) << "never loaded: no name";
  // A failed load still remembers the name, which is what lets a program load a file that may not
  // exist yet, fill the document and call Save.
  EXPECT_EQ(doc->load(bstr_variant(path("new.xml"))), 0);
  EXPECT_EQ(boxes(), 0u);
  Own<J7XmlParseError> error(doc->get_parseError());
  ASSERT_TRUE(error);
  // The Win32 error 2, file not found, wrapped as an HRESULT. The cast is there because the code
  // is signed and would be negative.
  EXPECT_EQ(static_cast<std::uint32_t>(error->get_errorCode()), 0x80070002u);
  // The name tried is in the parse error only; the document shows a URL once a load has succeeded.
  EXPECT_EQ(text(error->get_url()), path("new.xml"));
  EXPECT_EQ(text(doc->get_url()), "<null>");

  Own<J7XmlElement> root(doc->createElement("root"));
  ASSERT_EQ(doc->appendChild(root->iface()), 1);
  ASSERT_EQ(doc->Save(), 1);
  EXPECT_EQ(file(path("new.xml")), "<root/>\n");
  EXPECT_EQ(boxes(), 0u);

  ASSERT_EQ(doc->load(bstr_variant(path("new.xml"))), -1);
  EXPECT_EQ(text(doc->get_url()), path("new.xml"));
  // A successful load replaces the earlier parse error by one with code 0; the object itself is
  // still handed out.
  Own<J7XmlParseError> none(doc->get_parseError());
  EXPECT_EQ(none->get_errorCode(), 0);
}

TEST_F(MarkloDocument, MalformedTextIsNoFailureAndTheParseErrorSaysWhere) {
  Own<J7XmlDocument> doc = parse("<a><b/></a>");
  // b is still open when </a> comes, so the error lies on the third line.
  EXPECT_EQ(doc->loadXML("<a>\n  <b>\n</a>"), 0);
  EXPECT_EQ(boxes(), 0u);
  EXPECT_EQ(doc->get_documentElement(), nullptr) << "a failed load leaves the document empty";
  Own<J7XmlParseError> error(doc->get_parseError());
  ASSERT_TRUE(error);
  EXPECT_EQ(error->IsValid(), 1);
  // Only the upper 20 bits are compared. They mark the family of XML parse errors, and the low 12
  // bits, the exact error, are left open.
  EXPECT_EQ(static_cast<std::uint32_t>(error->get_errorCode()) & 0xFFFFF000u, 0xC00CE000u);
  EXPECT_EQ(error->get_line(), 3);
  EXPECT_GT(error->get_linepos(), 0);
  // The first line takes 4 characters with its line feed and the second 6, so the third starts at
  // offset 10. The position in the line counts from 1 and that in the file from 0, hence the -1.
  EXPECT_EQ(error->get_filepos(), 10 + error->get_linepos() - 1);
  EXPECT_EQ(text(error->get_srcText()), "</a>");
  EXPECT_NE(text(error->get_reason()), "");
  // An empty text, not null, since text given to loadXML has no name.
  EXPECT_EQ(text(error->get_url()), "");

  // Empty and null text are failed loads like any other: 0 and no box.
  EXPECT_EQ(doc->loadXML(""), 0);
  EXPECT_EQ(doc->loadXML(nullptr), 0);
  EXPECT_EQ(boxes(), 0u);
}

TEST_F(MarkloDocument, ValidationAgainstADeclaredDtd) {
  // Well formed but not valid: a must hold b, yet holds c, which is not declared at all. Whether
  // it loads therefore depends on validation alone.
  const char* invalid = "<!DOCTYPE a [<!ELEMENT a (b)><!ELEMENT b EMPTY>]><a><c/></a>";
  Own<J7XmlDocument> doc = new_document();
  EXPECT_EQ(doc->get_validateOnParse(), -1);
  EXPECT_EQ(doc->loadXML(invalid), 0);
  Own<J7XmlParseError> error(doc->get_parseError());
  EXPECT_NE(error->get_errorCode(), 0);
  // The setting is read at the next load, so the same document object takes the same text once
  // validation is off.
  EXPECT_EQ(doc->put_validateOnParse(VARIANT_FALSE), 1);
  EXPECT_EQ(doc->loadXML(invalid), -1);
  Own<J7XmlNodeList> top(doc->get_childNodes());
  // The DOCTYPE counts as a child of the document, ahead of the element.
  ASSERT_EQ(top->get_length(), 2);
  Own<J7XmlNode> doctype(top->get_item(0));
  EXPECT_EQ(doctype->get_nodeType(), marklo::NODE_DOCUMENT_TYPE);
  EXPECT_EQ(boxes(), 0u);
}

TEST_F(MarkloDocument, TheDeclarationGoesFirstAndOnce) {
  Own<J7XmlDocument> doc = parse("<?xml version='1.0'?><a/>");
  Own<J7XmlProcessingInstruction> second(doc->createProcessingInstruction("xml", "version='1.0'"));
  Own<J7XmlComment> comment(doc->createComment("c"));
  Own<J7XmlNode> declaration(doc->get_firstChild());
  Own<J7XmlNode> root(doc->GetRootNode());

  EXPECT_EQ(doc->appendChild(second->iface()), 0);
  // Nothing may stand before the declaration, not even a comment. This refusal and the second
  // declaration above make the two boxes.
  EXPECT_EQ(doc->insertBefore(comment->iface(), declaration->iface()), 0);
  EXPECT_EQ(boxes(), 2u);
  EXPECT_EQ(last_box(), "J7Xml:\n\nError number 0x80040201\nУзел нельзя вставить в это место документа.");
  // Replacing the declaration with another is fine.
  EXPECT_EQ(doc->replaceChild(second->iface(), declaration->iface()), 1);
  EXPECT_EQ(text(doc->get_xml()), "<?xml version='1.0'?>\n<a/>\n");

  // Into an empty document the declaration may come alone, before all else.
  Own<J7XmlDocument> empty = new_document();
  Own<J7XmlProcessingInstruction> pi(empty->createProcessingInstruction("xml", "version='1.0'"));
  EXPECT_EQ(empty->appendChild(pi->iface()), 1);
  Own<J7XmlElement> element(empty->createElement("e"));
  Own<J7XmlProcessingInstruction> misplaced(empty->createProcessingInstruction("xml", "version='1.0'"));
  EXPECT_EQ(element->appendChild(misplaced->iface()), 0) << "only a document holds a declaration";
}

TEST_F(MarkloDocument, DocumentHoldsOneElementAndOnlyBlankText) {
  Own<J7XmlDocument> doc = parse("<a/>");
  Own<J7XmlElement> other(doc->createElement("b"));
  Own<J7XmlText> words(doc->createTextNode("words"));
  // A second element and a text with letters are each refused with a box, which are the two
  // counted at the end. The blank text and the swap below add none.
  EXPECT_EQ(doc->appendChild(other->iface()), 0);
  EXPECT_EQ(doc->appendChild(words->iface()), 0);
  // The document itself is the parent here. Its indent of 0 is a lone line feed, which is blank
  // and so allowed beside the element.
  doc->AppendIndent(0, doc.get());
  Own<J7XmlNode> last(doc->get_lastChild());
  EXPECT_EQ(last->get_nodeType(), marklo::NODE_TEXT);
  // putref_documentElement swaps the one element.
  EXPECT_EQ(doc->putref_documentElement(other.get()), 1);
  Own<J7XmlElement> root(doc->get_documentElement());
  EXPECT_EQ(text(root->get_tagName()), "b");
  EXPECT_EQ(boxes(), 2u);
}

TEST_F(MarkloDocument, AppendIndentAddsALineFeedAndBlanks) {
  struct Case {
    int count;
    const char* text;
  };
  // A negative count acts like 0 and leaves just the line feed.
  for (const Case& c : {Case{2, "\n  "}, Case{0, "\n"}, Case{-1, "\n"}, Case{5, "\n     "}}) {
    Own<J7XmlDocument> doc = parse("<a/>");
    Own<J7XmlElement> root(doc->get_documentElement());
    doc->AppendIndent(c.count, root.get());
    Own<J7XmlNode> root_node(doc->GetRootNode());
    // The same element through the other wrapper type. The second indent must stay a text of its
    // own: libxml2 by itself tends to merge a text with the one before it, which would make the
    // length 1.
    doc->AppendIndent(c.count, root_node.get());
    Own<J7XmlNodeList> children(root->get_childNodes());
    ASSERT_EQ(children->get_length(), 2) << c.count;
    for (int i = 0; i < 2; ++i) {
      Own<J7XmlNode> t(children->get_item(i));
      EXPECT_EQ(text(t->get_nodeValue()), c.text) << c.count;
    }
  }
}

TEST_F(MarkloDocument, SaveFailuresShowTheBox) {
  Own<J7XmlDocument> doc = parse("<a/>");
  // A folder that does not exist is told to the user as a file not found, with the plain Win32
  // number and not its HRESULT form.
  EXPECT_EQ(doc->SaveTo((folder_.str() + "no/such/folder/x.xml").c_str()), 0);
  ASSERT_EQ(boxes(), 1u);
  EXPECT_EQ(last_box(), "J7Xml:\n\nError number 0x2\nФайл не найден.");
  EXPECT_EQ(plat::headless_ui().boxes().back().caption, "Error");
  EXPECT_EQ(plat::headless_ui().boxes().back().type, 0x30u);

  Own<J7XmlDocument> odd = parse("<?xml version='1.0' encoding='no-such-code-page'?><a/>");
  // The unknown encoding is noticed at saving, not at loading, and before a file of that name
  // appears.
  EXPECT_EQ(odd->SaveTo(path("odd.xml").c_str()), 0);
  EXPECT_EQ(last_box(), "J7Xml:\n\nError number 0x80040209\nКодировка не поддерживается.");
  EXPECT_FALSE(plat::file_exists(path("odd.xml")));
}

// A save whose write fails, at the fault point before it or cut off mid-way by
// a file size limit, shows the box and answers 0; the file that was there
// stays as it was with nothing left beside it, and the next save writes.
TEST_F(MarkloDocument, FailedSaveLeavesTheEarlierFile) {
  // Each case names its way of failing and the box it must show. The two boxes differ because the
  // armed fault says which error to report, while the other comes from the real write.
  struct Case {
    const char* what;
    bool size_limit;
    const char* box;
  };
  const Case cases[] = {
      {"fault point", false, "J7Xml:\n\nError number 0x70\nНа диске нет места."},
      {"file size limit", true, "J7Xml:\n\nError number 0x1f\nУстройство не отвечает."},
  };
  std::string xml = "<list>";
  // Makes about 32,900 bytes: 13 for the tags and 1 to 4 digits in each of 2000 items. That is far
  // beyond the 4096 byte limit set below, so the write is cut off part of the way.
  for (int i = 0; i < 2000; ++i) xml += "<item>" + std::to_string(i) + "</item>";
  Own<J7XmlDocument> doc = parse((xml + "</list>").c_str());
  const std::string target = path("list.xml");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Written anew in each round, because the good save at the end of the round before has
    // replaced it.
    ASSERT_TRUE(plat::write_file_atomic(target, "<old/>"));
    int result = -1;
    if (c.size_limit) {
      rlimit saved{};
      ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
      // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise
      // the soft one again without special rights.
      rlimit cut = saved;
      cut.rlim_cur = 4096;
      // By default SIGXFSZ ends the process, so it has to be ignored before the limit is lowered,
      // and its handler comes back only after the limit has been lifted.
      const auto handler = std::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
      ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &cut), 0);
      result = doc->SaveTo(target.c_str());
      setrlimit(RLIMIT_FSIZE, &saved);
      std::signal(SIGXFSZ, handler);
    } else {
      // Armed right before the save that should trip it. The check after the save, that no fault
      // is pending, shows that the save really reached this point and did not fail for another
      // reason.
      plat::fault_arm("marklo.save", HRESULT_FROM_WIN32(plat::kErrorDiskFull));
      result = doc->SaveTo(target.c_str());
      EXPECT_FALSE(plat::fault_pending());
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(last_box(), c.box);
    EXPECT_EQ(file(target), "<old/>");
    // Just the target itself; a half-written temporary file would make it 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()), {}), 1) << "no temporary file left";
    // The document is unharmed by the failure, so the same object saves in full once the cause is
    // gone.
    ASSERT_EQ(doc->SaveTo(target.c_str()), 1);
    EXPECT_EQ(count(file(target), "<item>"), 2000);
  }
}

// A FIFO to hand to a load. Should anything open it for reading, a writer
// answers "LEAK" at once, so that a faulty read shows instead of hanging.
class Fifo {
 public:
  explicit Fifo(std::string path) : path_(std::move(path)) {
    EXPECT_EQ(mkfifo(path_.c_str(), 0600), 0);
    // Started last, when the path and both flags are ready. The thread uses them through this, so
    // the object has to stay at its address until the thread is joined.
    writer_ = std::thread([this] {
      while (!done_) {
        // Opening a FIFO for writing without blocking fails as long as nobody has it open for
        // reading. A valid descriptor therefore means that some reader is there, which is the very
        // thing the tests want to know.
        const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
          opened_ = true;
          // The result does not matter, as opened_ has already recorded the read. The negation is
          // needed because GCC still warns about an unused result when it is merely cast to void.
          static_cast<void>(!::write(fd, "LEAK", 4));
          ::close(fd);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
  }
  ~Fifo() {
    // Set before the join, or the loop would never end. The join must come before the members go,
    // and a std::thread destroyed while joinable ends the program.
    done_ = true;
    writer_.join();
  }
  Fifo(const Fifo&) = delete;
  Fifo& operator=(const Fifo&) = delete;
  const std::string& path() const { return path_; }
  bool opened() const { return opened_; }

 private:
  std::string path_;
  // Atomic because each is written by one thread and read by the other without a lock.
  std::atomic<bool> done_{false}, opened_{false};
  std::thread writer_;
};

// Outside entities and DTDs are read only when resolveExternals is on, and
// even then only from regular files.
TEST_F(MarkloDocument, OutsideFilesAreReadOnlyWhenAsked) {
  ASSERT_TRUE(plat::write_file_atomic(path("secret.txt"), "SECRET"));
  // Reaches the secret in two steps: a document that reads this DTD learns of y, and only
  // resolving y then reads the file.
  ASSERT_TRUE(plat::write_file_atomic(path("outside.dtd"), "<!ELEMENT r (#PCDATA)><!ENTITY y SYSTEM 'secret.txt'>"));
  // Ends inside the quotes of the system name; each case adds a name and closes the quote, the
  // declaration and the subset.
  const std::string doctype = "<!DOCTYPE r [<!ELEMENT r (#PCDATA)><!ENTITY x SYSTEM '";
  const struct {
    const char* what;
    std::string xml;
    bool loads;  // without the outside parts
  } cases[] = {
      {"absolute name", doctype + path("secret.txt") + "'>]><r>&x;</r>", true},
      {"relative name", doctype + "secret.txt'>]><r>&x;</r>", true},
      {"file URL", doctype + "file://" + path("secret.txt") + "'>]><r>&x;</r>", true},
      {"outside DTD", "<!DOCTYPE r SYSTEM 'outside.dtd'><r>&y;</r>", true},
      // Only the part left unread declares y, and libxml2 holds that to be
      // an error when the part was pulled in by a parameter entity.
      {"parameter entity", "<!DOCTYPE r [<!ENTITY % p SYSTEM 'outside.dtd'>%p;]><r>&y;</r>", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Put in the same folder as the secret, so that the relative names of the cases lead to it.
    ASSERT_TRUE(plat::write_file_atomic(path("doc.xml"), c.xml));
    Own<J7XmlDocument> doc = new_document();
    EXPECT_EQ(doc->get_resolveExternals(), 0) << "off unless asked";
    ASSERT_EQ(doc->load(bstr_variant(path("doc.xml"))), c.loads ? -1 : 0);
    if (c.loads) {
      Own<J7XmlNode> root(doc->GetRootNode());
      // The reference is left in place and has no text to give. Both the markup and a saved copy
      // are searched as well, since the contents could leak there without showing in the text.
      EXPECT_EQ(text(root->get_text()), "");
      EXPECT_EQ(text(doc->get_xml()).find("SECRET"), std::string::npos);
      ASSERT_EQ(doc->SaveTo(path("saved.xml").c_str()), 1);
      EXPECT_EQ(file(path("saved.xml")).find("SECRET"), std::string::npos);
    } else {
      Own<J7XmlParseError> error(doc->get_parseError());
      EXPECT_EQ(text(error->get_reason()), "Entity 'y' not defined");
    }

    // The same file in a fresh document with the setting on. Finding the secret now proves that
    // the names in the case were right and that the checks above did not pass because of a wrong
    // path.
    Own<J7XmlDocument> asked = new_document();
    EXPECT_EQ(asked->put_resolveExternals(VARIANT_TRUE), 1);
    ASSERT_EQ(asked->load(bstr_variant(path("doc.xml"))), -1);
    Own<J7XmlNode> resolved(asked->GetRootNode());
    EXPECT_EQ(text(resolved->get_text()), "SECRET") << "read when asked";
  }
  EXPECT_EQ(boxes(), 0u);

  // Asked or not, a FIFO, a device or a folder is never read.
  Fifo fifo(path("fifo"));
  // A name that would block a reader, one that never ends and one that has no contents to read.
  for (const std::string& name : {fifo.path(), std::string("/dev/zero"), folder_.str()}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(plat::write_file_atomic(path("doc.xml"), doctype + name + "'>]><r>&x;</r>"));
    for (VARIANT_BOOL resolve : {VARIANT_FALSE, VARIANT_TRUE}) {
      Own<J7XmlDocument> doc = new_document();
      doc->put_resolveExternals(resolve);
      // The answer of load is not compared, as it may differ between the kinds of file; what
      // counts is that nothing was read.
      doc->load(bstr_variant(path("doc.xml")));
      EXPECT_EQ(text(doc->get_xml()).find("LEAK"), std::string::npos);
    }
  }
  EXPECT_FALSE(fifo.opened());
}

// load reads regular files within the limit; anything else is refused as a
// missing file is: 0, no box, and the parse error tells why.
TEST_F(MarkloDocument, LoadReadsOnlyRegularFilesWithinTheLimit) {
  Fifo fifo(path("fifo"));
  const std::string large = path("large.xml");
  {
    std::FILE* f = std::fopen(large.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // One byte more than the limit, the smallest size that must be refused.
    std::filesystem::resize_file(large, marklo::kMaxDocumentBytes + 1);  // sparse: nothing written
  }
  const struct {
    std::string name;
    HRESULT code;
    const char* reason;
  } cases[] = {
      {folder_.str(), marklo::XML_E_NOT_FILE, "Это не обычный файл."},
      {"/dev/null", marklo::XML_E_NOT_FILE, "Это не обычный файл."},
      {fifo.path(), marklo::XML_E_NOT_FILE, "Это не обычный файл."},
      {large, marklo::XML_E_TOO_LARGE, "Файл слишком велик."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts with a loaded document, so the check below sees that a refused load empties it and
    // does not leave the old contents.
    Own<J7XmlDocument> doc = parse("<before/>");
    EXPECT_EQ(doc->load(bstr_variant(c.name)), 0);
    EXPECT_EQ(doc->get_documentElement(), nullptr);
    Own<J7XmlParseError> error(doc->get_parseError());
    EXPECT_EQ(error->get_errorCode(), c.code);
    EXPECT_EQ(text(error->get_reason()), c.reason);
  }
  EXPECT_FALSE(fifo.opened());
  EXPECT_EQ(boxes(), 0u);
}

// Entity references stay references while externals are off; the text they
// expand to is capped when it is taken (the text of a node, an XPath
// selection), and the document itself stays usable.
TEST_F(MarkloDocument, EntityExpansionIsCappedWhenTextIsTaken) {
  // With 100,000 letters in an entity, 150 references make 15,000,000 characters and 90 make
  // 9,000,000. The cap lies somewhere between, so a change to it within that range goes unnoticed
  // here.
  const std::string a(100000, 'a');
  auto refs = [](const char* ref, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += ref;
    return out;
  };
  const struct {
    const char* what;
    std::string xml;
    std::size_t length;  // of the text of the root, or of its attribute v; 0: over the cap
  } cases[] = {
      {"references in the text", "<!DOCTYPE r [<!ENTITY a '" + a + "'>]><r>" + refs("&a;", 150) + "</r>", 0},
      {"nested entities",
       "<!DOCTYPE r [<!ENTITY a '" + std::string(10000, 'a') + "'><!ENTITY b '" + refs("&a;", 10) + "'>]><r>" +
           refs("&b;", 150) + "</r>",
       0},
      {"references in an attribute", "<!DOCTYPE r [<!ENTITY a '" + a + "'>]><r v='" + refs("&a;", 150) + "'/>", 0},
      {"within the cap", "<!DOCTYPE r [<!ENTITY a '" + a + "'>]><r>" + refs("&a;", 90) + "</r>", 9000000},
  };
  const std::string over = "J7Xml:\n\nError number 0x8004020c\nТекст с раскрытыми сущностями слишком велик.";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the boxes of the case before, so that the counts below belong to one case.
    plat::headless_ui().reset_record();
    Own<J7XmlDocument> doc = new_document();
    EXPECT_EQ(doc->put_validateOnParse(VARIANT_FALSE), 1);  // the DTD declares no elements
    EXPECT_EQ(doc->put_resolveExternals(VARIANT_FALSE), 1);
    ASSERT_EQ(doc->loadXML(c.xml.c_str()), -1);
    Own<J7XmlElement> root(doc->get_documentElement());
    // Null in the cases without the attribute v, and then the text of the root is taken instead.
    Own<J7XmlAttribute> v(root->getAttributeNode("v"));
    BSTR got = v ? v->get_text() : root->get_text();
    // Selects only the root, but evaluating an expression is refused for a document over the cap,
    // whatever the expression would pick. This is the second of the two boxes counted below.
    Own<J7XmlNodeList> selected(doc->selectNodes("/r"));
    if (c.length != 0) {
      ASSERT_NE(got, nullptr);
      EXPECT_EQ(SysStringLen(got), c.length);
      SysFreeString(got);
      EXPECT_NE(selected, nullptr);
      EXPECT_EQ(boxes(), 0u);
      continue;
    }
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(selected, nullptr);
    EXPECT_EQ(boxes(), 2u);
    EXPECT_EQ(last_box(), over);
    // Cuts off the DOCTYPE. Just the lengths are compared, because the markup has double quotes
    // around the attribute value where the source has single ones.
    const std::string body = c.xml.substr(c.xml.find("]>") + 2);
    EXPECT_EQ(text(root->get_xml()).size(), body.size()) << "the document is still whole";
  }
}

// An entity reference that a caller holds outlives its DTD (a later load,
// the DOCTYPE removed) without reaching into it: it shows no children, and
// its text is its entity's only while that exists.
TEST_F(MarkloDocument, HeldEntityReferenceOutlivesItsDtd) {
  for (const bool remove_doctype : {false, true}) {
    SCOPED_TRACE(remove_doctype ? "DOCTYPE removed" : "second load");
    Own<J7XmlDocument> doc = new_document();
    EXPECT_EQ(doc->put_validateOnParse(VARIANT_FALSE), 1);
    EXPECT_EQ(doc->put_resolveExternals(VARIANT_FALSE), 1);  // references stay references
    ASSERT_EQ(doc->loadXML("<!DOCTYPE r [<!ENTITY e '<b>in</b>tail'>]><r>&e;</r>"), -1);
    Own<J7XmlNode> root(doc->GetRootNode());
    Own<J7XmlNode> ref(root->get_firstChild());
    ASSERT_EQ(ref->get_nodeType(), marklo::NODE_ENTITY_REFERENCE);
    // The text is gathered from the entity's contents without the markup: "in" from inside b and
    // then "tail".
    EXPECT_EQ(text(ref->get_text()), "intail");
    // Even while the DTD is there the reference shows no children to XPath. In libxml2 they would
    // belong to the entity declaration and be freed with it.
    Own<J7XmlNodeList> before(ref->selectNodes("descendant::node()"));
    EXPECT_EQ(before->get_length(), 0);

    // Two ways for the entity to go away while ref is still held by the caller.
    if (remove_doctype) {
      Own<J7XmlNode> doctype(doc->get_firstChild());
      ASSERT_EQ(doctype->get_nodeType(), marklo::NODE_DOCUMENT_TYPE);
      EXPECT_EQ(doc->removeChild(doctype->iface()), 1);
    } else {
      ASSERT_EQ(doc->loadXML("<other/>"), -1);
    }
    Own<J7XmlNodeList> after(ref->selectNodes("descendant::node()"));
    EXPECT_EQ(after->get_length(), 0);
    EXPECT_EQ(text(ref->get_text()), "");
    // The markup needs only the name, which the reference keeps for itself, so it is the same as
    // before.
    EXPECT_EQ(text(ref->get_xml()), "&e;");
    // A deep copy must not bring back a link to the entity either.
    Own<J7XmlNode> copy(ref->cloneNode(VARIANT_TRUE));
    Own<J7XmlNodeList> copied(copy->selectNodes("descendant::node()"));
    EXPECT_EQ(copied->get_length(), 0);
  }
  EXPECT_EQ(boxes(), 0u);
}

// Saving in a code page writes a character that it lacks as a reference in
// text and attribute values only; anywhere else the save fails with the box
// and the file that was there stays.
TEST_F(MarkloDocument, SaveRefusesCharactersTheEncodingCannotWriteWhereTheyStand) {
  // It cannot come in through loadXML, which takes text in the program's code page, so each case
  // goes through a UTF-8 file and the declared encoding is changed afterwards.
  const std::string u = "\xC3\xBC";  // "ü" in UTF-8: Windows-1251 lacks it
  const struct {
    const char* what;
    std::string body;
    const char* written;  // how the character is written, or null when the save fails
  } cases[] = {
      {"text", "<r>" + u + "</r>", "<r>&#252;</r>"},
      {"attribute value", "<r a='" + u + "'/>", "<r a=\"&#252;\"/>"},
      {"comment", "<r><!--" + u + "--></r>", nullptr},
      {"CDATA section", "<r><![CDATA[" + u + "]]></r>", nullptr},
      {"element name", "<r><" + u + "/></r>", nullptr},
      {"attribute name", "<r " + u + "='1'/>", nullptr},
      {"processing instruction", "<r><?p " + u + "?></r>", nullptr},
  };
  const std::string target = path("out.xml");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    plat::headless_ui().reset_record();
    ASSERT_TRUE(plat::write_file_atomic(path("in.xml"), "<?xml version='1.0' encoding='UTF-8'?>" + c.body));
    Own<J7XmlDocument> doc = new_document();
    ASSERT_EQ(doc->load(bstr_variant(path("in.xml"))), -1);
    Own<J7XmlNode> declaration(doc->get_firstChild());
    // Changing the value of the declaration node is enough to change the encoding that the next
    // save uses.
    ASSERT_EQ(declaration->put_nodeValue(bstr_variant("version='1.0' encoding='windows-1251'")), 1);
    ASSERT_TRUE(plat::write_file_atomic(target, "<old/>"));
    if (c.written == nullptr) {
      EXPECT_EQ(doc->SaveTo(target.c_str()), 0);
      EXPECT_EQ(last_box(),
                "J7Xml:\n\nError number 0x8004020d\nЗнак нельзя записать в кодировке документа там, где он стоит.");
      EXPECT_EQ(file(target), "<old/>");
      continue;
    }
    ASSERT_EQ(doc->SaveTo(target.c_str()), 1);
    EXPECT_EQ(file(target), std::string("<?xml version='1.0' encoding='windows-1251'?>\n") + c.written + "\n");
    // The reference reads back as the character and is written as the same reference again, so
    // nothing changes in a second round.
    Own<J7XmlDocument> again = new_document();
    ASSERT_EQ(again->load(bstr_variant(target)), -1);
    ASSERT_EQ(again->SaveTo(path("again.xml").c_str()), 1);
    EXPECT_EQ(file(path("again.xml")), file(target));
    EXPECT_EQ(boxes(), 0u);
  }
  // The files in.xml, out.xml and again.xml; the last is written only by the cases that save.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()), {}), 3) << "no temporary file left";
}

// Markup that would not read back as it stands is not written either.
TEST_F(MarkloDocument, SaveRefusesMarkupThatWouldNotReadBack) {
  const struct {
    const char* what;
    // The lambdas name their return type because a comment and an instruction are different
    // classes, and the function pointer needs one common type.
    J7XmlDomNode* (*make)(J7XmlDocument&);
  } cases[] = {
      {"comment with two hyphens", [](J7XmlDocument& d) -> J7XmlDomNode* { return d.createComment("a--b"); }},
      {"comment ending in a hyphen", [](J7XmlDocument& d) -> J7XmlDomNode* { return d.createComment("a-"); }},
      {"instruction with its end inside",
       [](J7XmlDocument& d) -> J7XmlDomNode* { return d.createProcessingInstruction("p", "a?>b"); }},
  };
  const std::string target = path("out.xml");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Own<J7XmlDocument> doc = parse("<r/>");
    Own<J7XmlNode> root(doc->GetRootNode());
    Own<J7XmlDomNode> node(c.make(*doc));
    // The tree accepts such a node without complaint; the check comes only when the document is
    // saved.
    ASSERT_EQ(root->appendChild(node->iface()), 1);
    ASSERT_TRUE(plat::write_file_atomic(target, "<old/>"));
    EXPECT_EQ(doc->SaveTo(target.c_str()), 0);
    EXPECT_EQ(last_box(), "J7Xml:\n\nError number 0x8004020e\nСохранённый документ не прочитался бы таким, как есть.");
    EXPECT_EQ(file(target), "<old/>");
  }
}

TEST_F(MarkloDocument, MarkupOfTheDocumentAndItsNodes) {
  Own<J7XmlDocument> doc = parse("<?xml version='1.0'?><a k='v'><b>т</b><!--c--></a>");
  // The document's markup has line feeds after the declaration and at the end, as a saved file
  // does. That of a single node, below, has none.
  EXPECT_EQ(text(doc->get_xml()), "<?xml version='1.0'?>\n<a k=\"v\"><b>т</b><!--c--></a>\n");
  Own<J7XmlElement> root(doc->get_documentElement());
  EXPECT_EQ(text(root->get_xml()), "<a k=\"v\"><b>т</b><!--c--></a>");
  Own<J7XmlAttribute> attr(root->getAttributeNode("k"));
  EXPECT_EQ(text(attr->get_xml()), "k=\"v\"");
}

TEST_F(MarkloDocument, PropertiesAndWhatIsNotOffered) {
  Own<J7XmlDocument> doc = new_document();
  EXPECT_EQ(doc->get_readyState(), 4);
  EXPECT_EQ(doc->get_async(), 0);
  EXPECT_EQ(doc->put_async(VARIANT_FALSE), 1);
  EXPECT_EQ(text(doc->getProperty("SelectionLanguage")), "XPath");
  EXPECT_EQ(doc->setProperty("SelectionLanguage", bstr_variant("XPath")), 1);
  EXPECT_EQ(boxes(), 0u);

  // Asynchronous loading, events, schemas and style sheets fail, each with its box.
  EXPECT_EQ(doc->put_async(VARIANT_TRUE), 0);
  EXPECT_EQ(doc->abort(), 0);
  EXPECT_EQ(doc->put_onreadystatechange(plat::Variant()), 0);
  EXPECT_EQ(doc->put_ondataavailable(plat::Variant()), 0);
  EXPECT_EQ(doc->put_ontransformnode(plat::Variant()), 0);
  EXPECT_TRUE(doc->get_schemas().is_empty());
  EXPECT_EQ(doc->putref_schemas(plat::Variant()), 0);
  EXPECT_EQ(doc->validate(), nullptr);
  EXPECT_EQ(doc->setProperty("SelectionLanguage", bstr_variant("XSLPattern")), 0);
  // A file name has to come as text. A number is refused as not supported, with a box, unlike a
  // file that cannot be found.
  EXPECT_EQ(doc->load(plat::Variant::from_i4(1)), 0);
  EXPECT_EQ(boxes(), 10u);
  EXPECT_EQ(last_box(), "J7Xml:\n\nError number 0x80004001\nОперация не поддерживается.");
  // An unknown property is a wrong parameter, while a known one with a value that is not offered,
  // as above, is an unsupported operation.
  EXPECT_EQ(doc->setProperty("NoSuchProperty", bstr_variant("x")), 0);
  EXPECT_EQ(last_box(), "J7Xml:\n\nError number 0x57\nНеверный параметр.");
}

TEST_F(MarkloDocument, OwnerDocumentSharesTheDocument) {
  Own<J7XmlDocument> doc = parse("<a/>");
  Own<J7XmlElement> root(doc->get_documentElement());
  Own<J7XmlOwnerDocument> owner(root->get_ownerDocument());
  ASSERT_TRUE(owner);
  EXPECT_EQ(owner->IsValid(), 1);
  // A document has no owner, so it answers null here and does not name itself.
  EXPECT_EQ(doc->get_ownerDocument(), nullptr);
  // Made through the owner but fit for appending to the tree of doc, because both objects work on
  // one document.
  Own<J7XmlElement> child(owner->createElement("b"));
  EXPECT_EQ(root->appendChild(child->iface()), 1);
  EXPECT_EQ(text(doc->get_xml()), "<a><b/></a>\n");
  // Settings are shared as well as the tree: put through one object, it is read through the other.
  EXPECT_EQ(doc->put_preserveWhiteSpace(VARIANT_TRUE), 1);
  EXPECT_EQ(owner->get_preserveWhiteSpace(), -1);
  // Loading through the owner document remembers no name for the document.
  EXPECT_EQ(owner->loadXML("<c/>"), -1);
  EXPECT_EQ(text(doc->get_xml()), "<c/>\n");
  // Still without a name, so it answers 0, and no box is shown.
  EXPECT_EQ(doc->Save(), 0);
  EXPECT_EQ(boxes(), 0u);
}

TEST_F(MarkloDocument, ElementsByTagNameAndIds) {
  Own<J7XmlDocument> doc = parse(
      "<!DOCTYPE r [<!ELEMENT r (p|q)*><!ELEMENT q (p)*><!ELEMENT p EMPTY><!ATTLIST p id ID #IMPLIED>]>"
      "<r><p id='x1'/><q><p id='x2'/></q></r>");
  Own<J7XmlNodeList> all(doc->getElementsByTagName("p"));
  EXPECT_EQ(all->get_length(), 2);
  Own<J7XmlNodeList> every(doc->getElementsByTagName("*"));
  // The elements r, p, q and the p inside q. The search covers all depths and includes the root.
  EXPECT_EQ(every->get_length(), 4);
  // Works because the DTD declares the attribute as of type ID; its name alone would not make it
  // one.
  Own<J7XmlNode> found(doc->nodeFromID("x2"));
  ASSERT_TRUE(found);
  EXPECT_EQ(text(found->GetAttrText("id")), "x2");
  EXPECT_EQ(doc->nodeFromID("x3"), nullptr);
  EXPECT_EQ(boxes(), 0u);
}

}  // namespace
}  // namespace marklo_test
