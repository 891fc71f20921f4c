// The cutting XML: identical details merged by their sizes (within 0.005),
// edges, numbers and turning; materials grouped by name (an unknown one
// under an empty name); a file still there extended by quantities and new
// orders; every file read back through the XML library.
#include "furniture/model/cut_xml.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/binding/libbind.h"
#include "furniture/tests/cut_fixture.h"
#include "marklo/xml_document.h"
#include "marklo/xml_node.h"
#include "platform/text/codepage.h"
#include "platform/types/variant.h"
#include "testing/oracle.h"

namespace cut_xml_test {

class CuttingXmlTest : public furn_test::CutTest {
 protected:
  static void SetUpTestSuite() { bound_ = xml_bind_library() != 0; }
  static void TearDownTestSuite() { xml_unload_library(); }
  void SetUp() override {
    CutTest::SetUp();
    if (HasFatalFailure()) return;
    ORDEL_REQUIRE_ORACLE(bound_) << "the XML library is not there";
    write_table({{100, 0, "BW", "15,Board white", 3, "Board white 16", "Boards"},
                 {200, 2, "E2", "7,Edge two"},
                 {201, 0.4, "E04", "8,Edge thin"}});
  }
  std::string write() {
    const std::string path = folder_.str() + "cut.xml";
    EXPECT_EQ(WriteCuttingXml(path.c_str()), 1);
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The value of the XPath's first match read back through the library.
  std::string value(const std::string& expression, const char* attribute) {
    struct Destroy {
      void operator()(J7XmlDomNode* n) const {
        if (n) n->Destroy(1);
      }
    };
    std::unique_ptr<J7XmlDocument, Destroy> doc(lib_bindings.xmlb.New_DOMDocument());
    if (!doc || !doc->load(plat::Variant::from_utf8(folder_.str() + "cut.xml"))) return "not read";
    std::unique_ptr<J7XmlNode, Destroy> root(doc->GetRootNode());
    std::unique_ptr<J7XmlNode, Destroy> n(root ? root->FindNode(expression.c_str()) : nullptr);
    if (!n) return "none";
    BSTR text = n->GetAttrText(attribute);
    std::string out = plat::utf16_to_cp1251(std::u16string_view(text, SysStringLen(text)));
    SysFreeString(text);
    return out;
  }
  ENT_HEADER* detail(double x, const char* name = "Door") {
    ENT_HEADER* d = sheet(nullptr, x, 400);
    elem_attr_set_number(d, "ZUnit", 16);
    elem_attr_set_number(d, "PriceID", 100);
    elem_attr_set_text(d, "ElemName", name);
    return d;
  }
  static int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  static bool bound_;
};
bool CuttingXmlTest::bound_ = false;

TEST_F(CuttingXmlTest, IdenticalDetailsMergeIntoOnePart) {
  CuttingOrderSet("77");
  detail(600);
  detail(600.004);  // merged
  detail(600.005);  // apart
  ENT_HEADER* fixed = detail(500);
  elem_attr_set_number(fixed, "PanDir", 1);
  ENT_HEADER* turned = detail(400);  // turn mode 1 gives rotate 0 as well: merged with the fixed one
  elem_attr_set_number(turned, "PanDir", 2);
  elem_attr_set_number(turned, "YUnit", 500);
  elem_attr_set_number(turned, "XUnit", 400);
  ENT_HEADER* edged = detail(600);  // a band on B: apart
  elem_attr_set_number(edged, "KBID", 200);
  ENT_HEADER* numbered = detail(600);  // another number: apart
  elem_attr_set_number(numbered, "PorNumber", 9);
  sheet(nullptr, 300, 300);  // no material
  const std::string text = write();
  EXPECT_EQ(text.rfind("<?xml version='1.0' encoding='Windows-1251'?>", 0), 0u) << text;
  EXPECT_EQ(count(text, "<part "), 6) << text;
  EXPECT_EQ(value("data_order", "name"), "77");
  EXPECT_EQ(value("data_order/list_materials/material[1]", "name"), "Board white 16");
  EXPECT_EQ(value("data_order/list_materials/material[2]", "name"), "");
  const std::string parts = "data_order/list_materials/material[1]/list_parts/";
  struct Want {
    int part;
    const char* quantity;
    const char* length;
    const char* rotate;
    const char* number;
  } const wants[] = {{1, "2", "600.00", "1", "0"},
                     {2, "1", "600.00", "1", "0"},  // 600.005 is written with two decimals
                     {3, "2", "500.00", "0", "0"},
                     {4, "1", "600.00", "1", "0"},
                     {5, "1", "600.00", "1", "9"}};
  for (const Want& w : wants) {
    const std::string p = parts + "part[" + std::to_string(w.part) + "]";
    EXPECT_EQ(value(p, "quantity"), w.quantity) << w.part;
    EXPECT_EQ(value(p, "length"), w.length) << w.part;
    EXPECT_EQ(value(p, "rotate"), w.rotate) << w.part;
    EXPECT_EQ(value(p, "number"), w.number) << w.part;
  }
  EXPECT_EQ(value(parts + "part[4]/edge[4]", "name"), "E2_");  // edges D, E, C, B
  EXPECT_EQ(value(parts + "part[4]/edge[1]", "name"), "");
}

TEST_F(CuttingXmlTest, AFileStillThereIsExtended) {
  ENT_HEADER* top = unit(nullptr);
  elem_attr_set_number(top, "PorNumber", 4);
  ENT_HEADER* d = sheet(top, 500, 300);
  elem_attr_set_number(d, "ZUDCount", 3);
  CuttingOrderSet("A");
  write();
  EXPECT_EQ(value("data_order/list_materials/material/list_parts/part", "number"), "40001");
  write();  // the same order: the quantity grows
  EXPECT_EQ(value("data_order/list_materials/material/list_parts/part", "quantity"), "6");
  CuttingOrderSet("B");
  const std::string text = write();
  EXPECT_EQ(count(text, "<data_order "), 2) << text;
  EXPECT_EQ(value("data_order[2]", "name"), "B");
  EXPECT_EQ(value("data_order[2]/list_materials/material/list_parts/part", "quantity"), "3");
  EXPECT_EQ(count(text, "<?xml"), 1);
  EXPECT_EQ(count(text, "<!--Ver. 1.0 : VOZIV Раскрой-->"), 1);
}

// No detail, or only objects that give none: still a document that reads
// back, its root and no parts; a detail later extends that very file.
TEST_F(CuttingXmlTest, ASceneWithoutDetailsGivesADocumentWithNoParts) {
  std::string text = write();
  EXPECT_EQ(count(text, "<data"), 1) << text;
  EXPECT_EQ(count(text, "<part "), 0) << text;
  EXPECT_EQ(value("data_order", "name"), "none");
  unit(nullptr);  // a unit alone is no detail
  text = write();
  EXPECT_EQ(count(text, "<data"), 1) << text;
  EXPECT_EQ(count(text, "<part "), 0) << text;
  detail(600);
  text = write();
  EXPECT_EQ(count(text, "<data>"), 1) << text;
  EXPECT_EQ(value("data_order/list_materials/material/list_parts/part", "length"), "600.00");
}

}  // namespace cut_xml_test
