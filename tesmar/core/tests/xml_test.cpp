// The XML wrappers over the real libMarklo.so. Texts here are Windows-1251.
#include "tesmar/core/xml.h"

#include <gtest/gtest.h>

#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"

namespace {

using namespace tesmar;

// Each test starts with a new document whose only element is the root "Project". The library has
// to be bound before the document is created, since the wrappers call into it.
class Xml : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(BindXmlLibrary(), 1);
    XmlCreateDocument(doc_);
    ASSERT_NE(doc_.GetInterfacePtr(), nullptr);
    root_ = doc_.XmlCreateElement("Project");
    doc_.XmlAppendChild(root_);
  }
  // Every call appends one more E under the root. An empty argument means no attribute at all, so
  // this helper cannot make an attribute with an empty text.
  CXMLDOMElement element(const char* xml_attributes) {
    const CXMLDOMElement e = doc_.XmlCreateElement("E");
    root_.XmlAppendChild(e);
    if (*xml_attributes) e.XmlAddAttributeNode("A", xml_attributes);
    return e;
  }

  ordel_test::HeadlessBoxes boxes_;
  CXMLDOMDocument2 doc_;
  CXMLDOMElement root_;
};

TEST_F(Xml, IntegerAttributesReadAsTheCLibraryReadsThem) {
  const struct {
    const char* text;  // empty: no attribute
    int result;
    int value;
  } cases[] = {{"", 0, -5}, {"12abc", 1, 12}, {"abc", 1, 0}, {"-40", 1, -40}};
  for (const auto& c : cases) {
    const CXMLDOMElement e = element(c.text);
    // Set again for each case, so that an untouched value can be told from one read as 0: a
    // missing attribute gives 0 and leaves -5, while "abc" gives 1 and stores 0.
    int value = -5;
    EXPECT_EQ(e.XmlGetIntAttribute("A", value), c.result) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

TEST_F(Xml, AttributesAreReadSetAndReplaced) {
  const CXMLDOMElement bare = element("");
  EXPECT_EQ(bare.XmlGetAttribute("A"), "");
  // Starts with a number, so that the empty variant afterwards can only come from the failed read.
  plat::Variant v = plat::Variant::from_i4(3);
  EXPECT_EQ(bare.XmlGetAttributeValue("A", v), 0);
  EXPECT_TRUE(v.is_empty());  // cleared first

  bare.XmlAddAttributeNode("A", "one");
  bare.XmlAddAttributeNode("B", "Имя модуля");
  bare.XmlAddAttributeNode("A", "two");
  // The second "A" replaced the first, so three additions leave two attributes.
  EXPECT_EQ(bare.XmlAttributes().XmlNamedNodeMapLength(), 2);
  EXPECT_EQ(bare.XmlGetAttribute("A"), "two");
  ASSERT_EQ(bare.XmlGetAttributeValue("B", v), 1);
  EXPECT_EQ(v.vt(), plat::VT_BSTR);
  bare.XmlSetLongAttribute("N", -2147483647L);
  EXPECT_EQ(bare.XmlGetAttribute("N"), "-2147483647");
  EXPECT_EQ(bare.XmlGetAttribute("Missing"), "");
}

TEST_F(Xml, LookupsThatFindNothingGiveEmptyWrappers) {
  EXPECT_EQ(root_.XmlSelectSingleNode("Nothing/Here").GetInterfacePtr(), nullptr);
  EXPECT_EQ(root_.XmlLastChild().GetInterfacePtr(), nullptr);
  EXPECT_EQ(root_.XmlChildNodes().XmlNodeListLength(), 0);
  EXPECT_EQ(root_.XmlChildNodes().XmlNodeListItem(0).GetInterfacePtr(), nullptr);
  EXPECT_EQ(root_.XmlAttributes().XmlNamedItem("x").GetInterfacePtr(), nullptr);
  EXPECT_EQ(doc_.XmlParentNode().GetInterfacePtr(), nullptr);
  // Finding nothing is not an error: no lookup above raised a message box.
  EXPECT_EQ(boxes_.count(), 0u);
}

TEST_F(Xml, IndentIsALineFeedAndTabs) {
  for (int count : {0, 3, -1}) {
    // Each call appends a new text node, so the last child is the one to check and the nodes add
    // up to three. 3 gives a line feed and three tabs; -1 is treated as 0 and gives the line feed
    // alone.
    doc_.XmlAppendIndent(count, root_);
    EXPECT_EQ(root_.XmlLastChild().XmlNodeText() == "\n" + std::string(count > 0 ? count : 0, '\t'), true) << count;
  }
  EXPECT_EQ(root_.XmlChildNodes().XmlNodeListLength(), 3);
}

TEST_F(Xml, DepthCountsAncestorsUpToTheDocument) {
  EXPECT_EQ(root_.XmlNodeDepth(), 1);
  const CXMLDOMElement child = element("");
  EXPECT_EQ(child.XmlNodeDepth(), 2);
  // An element not yet appended has no ancestors, so it has depth 0 like the document itself.
  EXPECT_EQ(doc_.XmlCreateElement("Loose").XmlNodeDepth(), 0);
  EXPECT_EQ(doc_.XmlNodeDepth(), 0);
  CXMLDOMElement deep = child;
  // deep starts at depth 2 and goes one level down each round. It is checked at 99, where the
  // count is still given, and again after the loop at 101, where it is not.
  for (int depth = 3; depth <= 101; ++depth) {
    const CXMLDOMElement next = doc_.XmlCreateElement("D");
    deep.XmlAppendChild(next);
    deep = next;
    if (depth == 99) {
      EXPECT_EQ(deep.XmlNodeDepth(), 99);
    }
  }
  EXPECT_EQ(deep.XmlNodeDepth(), -1);  // 100 ancestors and more
}

TEST_F(Xml, AssigningTheSameObjectKeepsTheReferenceCount) {
  CXMLDOMElement a = root_;
  EXPECT_EQ(root_.RefCount(), 2);  // the fixture's and a's
  // Both wrappers already hold the same object. A release without its matching reference, or the
  // reverse, would show here as a count other than 2.
  a.Assign(root_);
  a = a;
  EXPECT_EQ(root_.RefCount(), 2);
  CXMLDOMElement b;
  b.Assign(a);
  EXPECT_EQ(root_.RefCount(), 3);
  // Assigning an empty wrapper gives up the reference b held, which takes the count from 3 back to
  // 2.
  b = CXMLDOMElement();
  EXPECT_EQ(root_.RefCount(), 2);
}

// Russian texts survive a save and a load; a failed call throws with its code,
// after the library's box; the boundary shows the code once and gives 0.
TEST_F(Xml, SavedTextsReadBackAndFailuresThrow) {
  ordel_test::TempFolder folder("tesmar_xml");
  root_.XmlAddAttributeNode("Name", "Проект №1");
  const CXMLDOMElement module = doc_.XmlCreateElement("Module");
  module.XmlPutText("Сборка; модуль");
  root_.XmlAppendChild(module);
  const std::string path = folder.str() + "p.vtp";
  EXPECT_EQ(doc_.XmlSaveToFile(path), 1);

  // A second document reads the file, so the texts compared come from the disk and not from the
  // tree in memory.
  CXMLDOMDocument2 read;
  XmlCreateDocument(read);
  EXPECT_EQ(read.XmlDocumentOpen(plat::Variant::from_text(plat::cp1251_to_utf16(path))), VARIANT_TRUE);
  const CXMLDOMElement top = read.XmlDocumentElement();
  EXPECT_EQ(top.XmlNodeName(), "Project");
  EXPECT_EQ(top.XmlGetAttribute("Name"), "Проект №1");
  EXPECT_EQ(top.XmlSelectSingleNode("Module").XmlNodeText(), "Сборка; модуль");
  EXPECT_EQ(module.XmlOwnerDocument().XmlDocumentElement().XmlNodeName(), "Project");
  // A missing file is answered with VARIANT_FALSE, without an exception or a box, as the count of
  // 0 below confirms.
  EXPECT_EQ(read.XmlDocumentOpen(plat::Variant::from_utf8(folder.str() + "missing.vtp")), VARIANT_FALSE);

  EXPECT_EQ(boxes_.count(), 0u);
  try {
    doc_.XmlCreateElement("no good<name");
    ADD_FAILURE() << "no exception";
  } catch (const CComException& e) {
    EXPECT_LT(e.Code(), 0);
    EXPECT_STREQ(e.what(), "");
  }
  EXPECT_EQ(boxes_.count(), 1u);  // the library's
  const CXMLDOMElement foreign = read.XmlCreateElement("Foreign");
  // The foreign node makes the call throw, so the lambda never returns its 1. One box comes from
  // the library and one from the boundary, which takes the count from 1 to 3.
  const int result = CatchComException([&] {
    root_.XmlAppendChild(foreign);  // a node of another document
    return 1;
  });
  EXPECT_EQ(result, 0);
  ASSERT_EQ(boxes_.count(), 3u);
  // A failed HRESULT has its top bit set, so its hexadecimal form begins with 8 or a higher digit;
  // the codes expected here begin with 8.
  EXPECT_EQ(boxes_.last_text().rfind("Ошибка XML: 0x8", 0), 0u) << boxes_.last_text();
  EXPECT_EQ(CatchComException([] { return 7; }), 7);
}

}  // namespace
