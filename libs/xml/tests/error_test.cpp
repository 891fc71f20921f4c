// Error reporting: the box, the exception and which operations let it through.
// The library is exercised through libMarklo.so; the failures that libxml2
// never gives are provoked on the library's objects linked into this program.
#include "libs/xml/objects.h"
#include "marklo_fixture.h"

namespace marklo_test {
namespace {

using MarkloErrors = MarkloTest;

TEST_F(MarkloErrors, BoxShowsTheWindowsNumberOfAWin32Failure) {
  try {
    // HRESULT_FROM_WIN32(2) is 0x80070002, the number 2 packed under facility 7. Both code() and
    // the box must give back only the low 16 bits, hence 2 and 0x2.
    marklo::report_xml_error(HRESULT_FROM_WIN32(2));
    // Without this line a plain return would skip the handler and leave code() unchecked.
    FAIL() << "no exception";
  } catch (const marklo::CComException& e) {
    EXPECT_EQ(e.code(), 2);
  }
  ASSERT_EQ(boxes(), 1u);
  const auto& box = plat::headless_ui().boxes().back();
  EXPECT_EQ(box.text, "J7Xml:\n\nError number 0x2\nФайл не найден.");
  EXPECT_EQ(box.caption, "Error");
  EXPECT_EQ(box.type, plat::MB_OK | plat::MB_ICONWARNING);
}

// Codes of other facilities keep all 32 bits in the box and in code(). A code without a
// description still ends its number with a newline and leaves the text after it empty.
TEST_F(MarkloErrors, OtherFacilitiesShowTheWholeCode) {
  struct Case {
    HRESULT hr;
    const char* box;
  };
  const Case cases[] = {
      {E_FAIL, "J7Xml:\n\nError number 0x80004005\nНеопознанная ошибка."},
      {static_cast<HRESULT>(0x80040154u), "J7Xml:\n\nError number 0x80040154\n"},
      {static_cast<HRESULT>(0x800401f0u), "J7Xml:\n\nError number 0x800401f0\n"},
  };
  for (const Case& c : cases) {
    EXPECT_THROW(
        {
          try {
            marklo::report_xml_error(c.hr);
          } catch (const marklo::CComException& e) {
            EXPECT_EQ(e.code(), c.hr);
            // EXPECT_THROW checks only the type, so the inner handler compares the code first and
            // then rethrows to let the macro see the exception.
            throw;
          }
        },
        marklo::CComException);
    EXPECT_EQ(last_box(), c.box);
  }
}

// The exception crosses from libMarklo.so into its caller.
TEST_F(MarkloErrors, OwnerDocumentLetsTransformFailuresThrough) {
  Own<J7XmlDocument> doc = parse("<a/>");
  Own<J7XmlElement> root(doc->get_documentElement());
  Own<J7XmlOwnerDocument> owner(root->get_ownerDocument());
  try {
    owner->transformNodeToObject(root.get(), plat::Variant());
    FAIL() << "no exception";
  } catch (const marklo::CComException& e) {
    EXPECT_EQ(static_cast<std::uint32_t>(e.code()), 0x80004001u);
  }
  // The box is already recorded when the exception is caught, so the throwing call counts as one.
  // The document's call below adds the second and answers 0.
  EXPECT_EQ(boxes(), 1u);
  EXPECT_EQ(doc->transformNodeToObject(root.get(), plat::Variant()), 0) << "the document catches";
  EXPECT_EQ(boxes(), 2u);
}

TEST_F(MarkloErrors, ErrorHandlerAndOutputChangeNothing) {
  auto handle = library().function<XmlErrHandleFn>("XmlErrHandle");
  auto out = library().function<XmlErrOutFn>("XmlErrOut");
  ASSERT_TRUE(handle && out);
  // Only the address of target matters: both functions hand back their first argument, and null
  // comes back as null.
  int target = 0;
  EXPECT_EQ(handle(&target), &target);
  EXPECT_EQ(out(&target, -7), &target);
  Own<J7XmlDocument> doc = parse("<a/>");
  EXPECT_EQ(doc->selectNodes("(("), nullptr);
  EXPECT_EQ(boxes(), 1u) << "the box is shown all the same";
  EXPECT_EQ(handle(nullptr), nullptr);
  EXPECT_EQ(out(nullptr, 0), nullptr);
}

TEST_F(MarkloErrors, NewDocumentFailureShowsTheBoxAndThrows) {
  plat::fault_arm("marklo.call", static_cast<HRESULT>(0x80040154u));
  try {
    J7XmlDocument* doc = marklo::new_document();
    doc->Destroy(1);
    FAIL() << "no exception";
  } catch (const marklo::CComException& e) {
    // HRESULT is signed, so code() holds 0x80040154 as a negative number; the cast makes it
    // comparable with the unsigned literal.
    EXPECT_EQ(static_cast<std::uint32_t>(e.code()), 0x80040154u);
  }
  EXPECT_EQ(last_box(), "J7Xml:\n\nError number 0x80040154\n");
}

// A failing get_nodeName: the box on every class; node and comment objects
// then throw, the others give NULL.
TEST_F(MarkloErrors, NodeNameFailureThrowsOnlyFromNodesAndComments) {
  Own<J7XmlDocument> doc(marklo::new_document());
  ASSERT_EQ(doc->loadXML("<a>t<!--c--></a>"), -1);
  Own<J7XmlNode> node(doc->GetRootNode());
  Own<J7XmlElement> element(doc->get_documentElement());
  Own<J7XmlComment> comment(doc->createComment("c"));
  Own<J7XmlText> text_node(doc->createTextNode("t"));
  Own<J7XmlAttribute> attr(doc->createAttribute("k"));

  for (J7XmlDomNode* throws : std::initializer_list<J7XmlDomNode*>{node.get(), comment.get()}) {
    // An armed fault is spent by the call it breaks, so each round arms it again. Two throwing and
    // four quiet calls make the six boxes counted at the end.
    plat::fault_arm("marklo.call", E_FAIL);
    EXPECT_THROW(throws->get_nodeName(), marklo::CComException);
  }
  for (J7XmlDomNode* quiet :
       std::initializer_list<J7XmlDomNode*>{element.get(), text_node.get(), attr.get(), doc.get()}) {
    plat::fault_arm("marklo.call", E_FAIL);
    EXPECT_EQ(quiet->get_nodeName(), nullptr);
  }
  EXPECT_EQ(boxes(), 6u);
}

TEST_F(MarkloErrors, ParseErrorOperationsLetFailuresThrough) {
  Own<J7XmlDocument> doc(marklo::new_document());
  // Malformed text is an ordinary answer of loadXML: 0 instead of -1, and no box. The two boxes
  // counted below come from the armed faults alone.
  EXPECT_EQ(doc->loadXML("<a>"), 0);
  Own<J7XmlParseError> error(doc->get_parseError());
  ASSERT_TRUE(error);
  plat::fault_arm("marklo.call", E_FAIL);
  EXPECT_THROW(error->get_errorCode(), marklo::CComException);
  plat::fault_arm("marklo.call", E_FAIL);
  EXPECT_THROW(error->get_reason(), marklo::CComException);
  EXPECT_EQ(boxes(), 2u);
  // With the fault spent, the same object answers again, and the nonzero number is the code of the
  // failed load.
  EXPECT_NE(error->get_errorCode(), 0);
}

// Exhausted memory shows no box: the operation gives its failure value, or,
// where failures reach the caller, std::bad_alloc does.
TEST_F(MarkloErrors, ExhaustedMemoryShowsNoBox) {
  Own<J7XmlDocument> doc = parse("<a/>");
  Own<J7XmlNode> node(doc->GetRootNode());
  plat::fault_arm("marklo.call", E_OUTOFMEMORY);
  EXPECT_EQ(Own<J7XmlElement>(doc->get_documentElement()), nullptr);
  plat::fault_arm("marklo.call", E_OUTOFMEMORY);
  EXPECT_THROW(node->get_nodeName(), std::bad_alloc);
  EXPECT_EQ(boxes(), 0u);
  // The object stays usable after the failed allocation: the same call, now undisturbed, reads the
  // name.
  EXPECT_EQ(text(node->get_nodeName()), "a");
}

// One failed call, one box, and the operation built on it answers 0 or NULL.
TEST_F(MarkloErrors, ConvenienceOperationsTurnFailuresIntoTheirAnswers) {
  Own<J7XmlDocument> doc(marklo::new_document());
  ASSERT_EQ(doc->loadXML("<a k='1'><b/><c/></a>"), -1);
  Own<J7XmlNode> a(doc->GetRootNode());

  // RemoveChildAt: get_childNodes, get_length, get_item, then removeChild fails.
  plat::fault_arm("marklo.call", E_FAIL, 3);
  EXPECT_EQ(a->RemoveChildAt(0), 0);
  EXPECT_EQ(boxes(), 1u);
  // The third argument of fault_arm let three calls through and broke the fourth, the removal
  // itself, so both children must still be there.
  EXPECT_EQ(a->GetChildCount(), 2);

  plat::fault_arm("marklo.call", E_FAIL);
  // The 0 stands for the failure here, since the node still has its two children.
  EXPECT_EQ(a->GetChildCount(), 0);
  plat::fault_arm("marklo.call", E_FAIL);
  int k = 9;
  EXPECT_EQ(a->GetAttr("k", k), 0);
  // A failed read must leave the caller's variable alone, so k keeps the 9 it had before.
  EXPECT_EQ(k, 9);
  plat::fault_arm("marklo.call", E_FAIL);
  EXPECT_EQ(a->GetDepth(), 0);
  EXPECT_EQ(boxes(), 4u);
}

}  // namespace
}  // namespace marklo_test
