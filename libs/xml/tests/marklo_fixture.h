// What the library's tests share: libMarklo.so bound by name as the programs
// bind it, objects that destroy themselves, texts out of BSTRs, and the boxes
// the headless UI recorded.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "marklo/marklo.h"
#include "marklo/xml_attribute.h"
#include "marklo/xml_cdata_section.h"
#include "marklo/xml_comment.h"
#include "marklo/xml_document.h"
#include "marklo/xml_element.h"
#include "marklo/xml_named_node_map.h"
#include "marklo/xml_node.h"
#include "marklo/xml_node_list.h"
#include "marklo/xml_owner_document.h"
#include "marklo/xml_parse_error.h"
#include "marklo/xml_processing_instruction.h"
#include "marklo/xml_text.h"
#include "platform/libraries/boundary.h"
#include "platform/libraries/dynlib.h"
#include "platform/text/codepage.h"
#include "platform/ui/ui_headless.h"
#include "testing/headless_boxes.h"
#include "testing/suite_library.h"

namespace marklo_test {

inline const plat::DynLib& library() { return ordel_test::suite_library("Marklo.dll"); }

using marklo::Own;

// A new document through the export.
inline Own<J7XmlDocument> new_document() {
  auto make = library().function<New_DOMDocumentFn>("New_DOMDocument");
  return Own<J7XmlDocument>(make != nullptr ? make() : nullptr);
}

// The text of a BSTR in the program's code page; the BSTR is freed. "<null>"
// tells a null BSTR apart from an empty one.
inline std::string text(BSTR b) {
  if (b == nullptr) return "<null>";
  std::string out = plat::utf16_to_cp1251(std::u16string_view(b, SysStringLen(b)));
  SysFreeString(b);
  return out;
}

inline std::string text(const plat::Variant& v) {
  if (v.vt() != plat::VT_BSTR) return "<vt " + std::to_string(v.vt()) + ">";
  BSTR b = v.bstr();
  return b != nullptr ? plat::utf16_to_cp1251(std::u16string_view(b, SysStringLen(b))) : std::string();
}

inline plat::Variant bstr_variant(const std::string& cp1251) {
  return plat::Variant::from_text(plat::cp1251_to_utf16(cp1251));
}

// Each test starts with an empty record of boxes, shown quietly, and leaves no
// fault point armed.
class MarkloTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(library().loaded()) << library().error(); }
  void TearDown() override { plat::fault_clear(); }
  std::size_t boxes() const { return boxes_.count(); }
  std::string last_box() const { return boxes_.last_text(); }

  ordel_test::HeadlessBoxes boxes_;

  // A document loaded from a text, with its document element.
  Own<J7XmlDocument> parse(const char* xml) {
    Own<J7XmlDocument> doc = new_document();
    EXPECT_TRUE(doc);
    if (doc) {
      EXPECT_EQ(doc->loadXML(xml), -1) << xml;
    }
    return doc;
  }
};

}  // namespace marklo_test
