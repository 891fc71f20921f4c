/*
 * Checks the typed getters and setters that XML nodes offer for attributes and values, and the
 * helpers that count, index, find and remove children or measure depth. Each test parses a small
 * document, calls the helpers and compares what they answer, 1 for done and 0 for not in the
 * setters and getters, with the text or markup that results. The fixture's count of message boxes
 * runs on through a test, so it tells the silent refusals from those shown to the user. One test
 * puts the whole process under another locale through a scoped object, which goes back to "C" when
 * that test ends.
 */
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "testing/build_paths.h"
#include "marklo_fixture.h"
#include "testing/oracle.h"

namespace marklo_test {
namespace {

using MarkloConvenience = MarkloTest;

// The process under a locale with a decimal comma, as a Russian desktop puts
// it, for the life of the object; the one the build compiles is the fallback.
class CommaLocale {
 public:
  CommaLocale() {
    if (!comma("ru_RU.UTF-8")) {
      // LOCPATH has to be set before the second attempt, since setlocale looks there for compiled
      // locales at the time of the call. The result of that attempt is kept in active_, and the
      // test asks for it before relying on the comma.
      setenv("LOCPATH", ordel_test::build_path(ORDEL_TEST_LOCPATH).c_str(), 1);
      comma("ru_RU.UTF-8");
    }
  }
  // Goes back to "C" rather than to the locale in force before, and drops LOCPATH whether or not
  // the constructor set it.
  ~CommaLocale() {
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
  }
  bool active() const { return active_; }

 private:
  bool comma(const char* name) {
    // A locale that can be set is not enough: its decimal point must really be a comma, or the
    // test under it would prove nothing. The point is read only after setlocale has succeeded, as
    // localeconv describes the current locale.
    active_ = std::setlocale(LC_ALL, name) != nullptr && std::strcmp(std::localeconv()->decimal_point, ",") == 0;
    // A locale that was set but has another decimal point is undone here, so a failed attempt
    // leaves the process in "C".
    if (!active_) std::setlocale(LC_ALL, "C");
    return active_;
  }
  bool active_ = false;
};

// The written forms of every typed SetAttr and SetValue.
TEST_F(MarkloConvenience, TypedValuesAreWrittenInTheirFixedForms) {
  Own<J7XmlDocument> doc = parse("<a/>");
  Own<J7XmlElement> e(doc->get_documentElement());
  EXPECT_EQ(e->SetAttr("d", 1.5), 1);
  EXPECT_EQ(e->SetAttr("big", -12345678.9), 1);
  EXPECT_EQ(e->SetAttr("t", true), 1);
  EXPECT_EQ(e->SetAttr("f", false), 1);
  EXPECT_EQ(e->SetAttr("s", static_cast<short>(-7)), 1);
  EXPECT_EQ(e->SetAttr("l", std::int32_t{2147483647}), 1);
  EXPECT_EQ(e->SetAttr("x", "текст"), 1);
  // Doubles go into attributes with three decimals, padded on the left to 12 characters: 7 blanks
  // and "1.500". A longer number is not cut, as the 13 characters of "-12345678.900" show.
  EXPECT_EQ(text(e->getAttribute("d")), "       1.500");
  EXPECT_EQ(text(e->getAttribute("big")), "-12345678.900");
  EXPECT_EQ(text(e->getAttribute("t")), "True");
  EXPECT_EQ(text(e->getAttribute("f")), "False");
  EXPECT_EQ(text(e->getAttribute("s")), "-7");
  EXPECT_EQ(text(e->getAttribute("l")), "2147483647");
  EXPECT_EQ(text(e->getAttribute("x")), "текст");
  EXPECT_EQ(e->GetAttrCount(), 7);

  // Each lambda captures nothing and so converts to a plain function pointer; its argument type
  // picks the SetValue overload under test.
  struct Case {
    int (*set)(J7XmlElement&);
    const char* written;
  };
  const Case values[] = {
      {[](J7XmlElement& n) { return n.SetValue(1.5); }, "1.500"},
      {[](J7XmlElement& n) { return n.SetValue(-0.0004); }, "-0.000"},
      {[](J7XmlElement& n) { return n.SetValue(true); }, "True"},
      {[](J7XmlElement& n) { return n.SetValue(static_cast<short>(-3)); }, "-3"},
      {[](J7XmlElement& n) { return n.SetValue(42); }, "42"},
      {[](J7XmlElement& n) { return n.SetValue("слово"); }, "слово"},
  };
  for (const Case& c : values) {
    EXPECT_EQ(c.set(*e), 1) << c.written;
    EXPECT_EQ(text(e->GetValueText()), c.written);
  }
  EXPECT_EQ(e->GetChildCount(), 1) << "each SetValue rewrote the one text";
  EXPECT_EQ(boxes(), 0u);
}

TEST_F(MarkloConvenience, NumbersKeepTheirPointUnderACommaLocale) {
  Own<J7XmlDocument> doc = parse("<a r='2.25'>0.5</a>");
  Own<J7XmlElement> e(doc->get_documentElement());
  // Declared after the document and the element, so it is destroyed first and they are released
  // under "C" again.
  CommaLocale locale;
  ORDEL_REQUIRE_ORACLE(locale.active()) << "no locale with a decimal comma, here or in " << ordel_test::build_path(ORDEL_TEST_LOCPATH);
  // Proves that the C library now prints a comma in this process. Without it the checks below
  // could pass merely because the locale had no effect.
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  ASSERT_STREQ(probe, "1,5");

  EXPECT_EQ(e->SetAttr("d", 1.5), 1);
  EXPECT_EQ(text(e->getAttribute("d")), "       1.500");
  // Reading has to ignore the locale as well: a plain strtod under a decimal comma would stop at
  // the point and give 2 for "2.25" and 0 for "0.5".
  double r = 0;
  EXPECT_EQ(e->GetAttr("r", r), 1);
  EXPECT_DOUBLE_EQ(r, 2.25);
  double v = 0;
  EXPECT_EQ(e->GetValue(v), 1);
  EXPECT_DOUBLE_EQ(v, 0.5);
  EXPECT_EQ(e->SetValue(1.5), 1);
  EXPECT_EQ(text(e->GetValueText()), "1.500");
}

TEST_F(MarkloConvenience, AttributesReadBack) {
  Own<J7XmlDocument> doc = parse(
      "<a t='True' lt='true' n='12abc' w='70000' neg='-5' d='  1.5e1' z='' s='Полка'/>");
  Own<J7XmlElement> e(doc->get_documentElement());
  bool b = false;
  EXPECT_EQ(e->GetAttr("t", b), 1);
  EXPECT_TRUE(b);
  // b is still true from the read before, so the false seen here was really written by this call.
  EXPECT_EQ(e->GetAttr("lt", b), 1);
  EXPECT_FALSE(b) << "only exactly \"True\" is true";
  int i = -1;
  // Integers are read as far as the digits go: "12abc" gives 12, and the empty text of z gives 0.
  // Both answer 1, because the answer tells whether the attribute exists, not whether its text is
  // a number.
  EXPECT_EQ(e->GetAttr("n", i), 1);
  EXPECT_EQ(i, 12);
  EXPECT_EQ(e->GetAttr("z", i), 1);
  EXPECT_EQ(i, 0);
  EXPECT_EQ(e->GetAttr("neg", i), 1);
  EXPECT_EQ(i, -5);
  short s = 0;
  EXPECT_EQ(e->GetAttr("w", s), 1);
  // 70000 - 65536 = 4464: the upper bits are dropped without a failure.
  EXPECT_EQ(s, 4464) << "kept in 16 bits";
  double d = 0;
  EXPECT_EQ(e->GetAttr("d", d), 1);
  EXPECT_DOUBLE_EQ(d, 15.0);
  plat::Variant v = plat::Variant::from_i4(9);
  EXPECT_EQ(e->GetAttr("s", v), 1);
  EXPECT_EQ(text(v), "Полка");

  // A missing attribute leaves the value alone; the VARIANT is cleared.
  i = 77;
  EXPECT_EQ(e->GetAttr("missing", i), 0);
  EXPECT_EQ(i, 77);
  d = 2.5;
  EXPECT_EQ(e->GetAttr("missing", d), 0);
  EXPECT_EQ(d, 2.5);
  EXPECT_EQ(e->GetAttr("missing", v), 0);
  EXPECT_TRUE(v.is_empty());
  EXPECT_EQ(text(e->GetAttrText("missing")), "<null>");

  // The text handed out is the caller's and outlives the attribute.
  BSTR kept = e->GetAttrText("s");
  EXPECT_EQ(e->removeAttribute("s"), 1);
  EXPECT_EQ(text(kept), "Полка");
  EXPECT_EQ(boxes(), 0u);
}

// Setting an attribute on the document or on a text node answers 0 without a box. The single box
// counted at the end comes from the name with a blank in it.
TEST_F(MarkloConvenience, AttributesOfNodesWithoutAny) {
  Own<J7XmlDocument> doc = parse("<a>t</a>");
  Own<J7XmlNode> top(doc->selectSingleNode("/"));
  Own<J7XmlNode> t(doc->selectSingleNode("/a/text()"));
  EXPECT_EQ(top->SetAttr("k", "v"), 0);
  EXPECT_EQ(t->SetAttr("k", 1.0), 0);
  EXPECT_EQ(t->GetAttrCount(), 0);
  int i = 3;
  EXPECT_EQ(t->GetAttr("k", i), 0);
  EXPECT_EQ(i, 3);
  Own<J7XmlElement> a(doc->get_documentElement());
  EXPECT_EQ(a->SetAttr("bad name", "v"), 0) << "createAttribute refused it";
  EXPECT_EQ(boxes(), 1u);
}

TEST_F(MarkloConvenience, ValuesReadBack) {
  Own<J7XmlDocument> doc = parse("<r><t>TRUE</t><f>tru</f><n>-12.75</n><e/><c><x/>7</c></r>");
  // Hands out an owned node for one expression; the temporary releases it at the end of the full
  // statement, so nothing from it may be kept as a bare pointer.
  auto node = [&](const char* path) { return Own<J7XmlNode>(doc->selectSingleNode(path)); };
  bool b = false;
  // Looser than GetAttr, for which "true" in small letters is false.
  EXPECT_EQ(node("/r/t")->GetValue(b), 1);
  EXPECT_TRUE(b) << "the node's text is true in any letter case";
  EXPECT_EQ(node("/r/f")->GetValue(b), 1);
  EXPECT_FALSE(b);
  double d = 0;
  EXPECT_EQ(node("/r/n")->GetValue(d), 1);
  EXPECT_DOUBLE_EQ(d, -12.75);
  int i = 0;
  EXPECT_EQ(node("/r/n")->GetValue(i), 1);
  // The integer read stops at the point, so -12.75 gives -12 with no rounding.
  EXPECT_EQ(i, -12);

  // Without a first child, or with one that holds no text, the value is zeroed.
  i = 5;
  // The opposite of GetAttr, where a failed read keeps the caller's value: here 5 becomes 0.
  EXPECT_EQ(node("/r/e")->GetValue(i), 0);
  EXPECT_EQ(i, 0);
  d = 5;
  EXPECT_EQ(node("/r/c")->GetValue(d), 0);
  EXPECT_EQ(d, 0.0);
  plat::Variant v = plat::Variant::from_i4(1);
  EXPECT_EQ(node("/r/e")->GetValue(v), 0);
  EXPECT_TRUE(v.is_empty());
  // The first child of c is the element x, which has no value, so the VARIANT turns null and the
  // answer is still 1. For the empty e the answer is 0 and the VARIANT is empty.
  EXPECT_EQ(node("/r/c")->GetValue(v), 1) << "whatever the first child is";
  EXPECT_TRUE(v.is_null());
  EXPECT_EQ(text(node("/r/c")->GetValueText()), "<null>");
  EXPECT_EQ(boxes(), 0u);
}

TEST_F(MarkloConvenience, SetValueWritesTheFirstChild) {
  Own<J7XmlDocument> doc = parse("<r><e/><c><x/>tail</c><m><!--note--></m></r>");
  Own<J7XmlNode> e(doc->selectSingleNode("/r/e"));
  EXPECT_EQ(e->SetValue("один"), 1);
  EXPECT_EQ(e->SetValue("два"), 1);
  EXPECT_EQ(e->GetChildCount(), 1);
  EXPECT_EQ(text(e->get_xml()), "<e>два</e>");
  // A first child that is no text gets a text in front of it; later texts stay.
  Own<J7XmlNode> c(doc->selectSingleNode("/r/c"));
  EXPECT_EQ(c->SetValue(3), 1);
  EXPECT_EQ(text(c->get_xml()), "<c>3<x/>tail</c>");
  Own<J7XmlNode> m(doc->selectSingleNode("/r/m"));
  EXPECT_EQ(m->SetValue(false), 1);
  EXPECT_EQ(text(m->get_xml()), "<m>False<!--note--></m>");
  // A null text is refused with 0 and no box, and the value written before stays.
  EXPECT_EQ(e->SetValue(nullptr), 0);
  EXPECT_EQ(text(e->get_xml()), "<e>два</e>");
  EXPECT_EQ(boxes(), 0u);
}

TEST_F(MarkloConvenience, DepthCountsAncestorsUpToTheDocument) {
  Own<J7XmlDocument> doc = parse("<a><b>t</b></a>");
  Own<J7XmlNode> a(doc->GetRootNode());
  Own<J7XmlNode> b(a->get_firstChild());
  Own<J7XmlNode> t(b->get_firstChild());
  Own<J7XmlElement> loose(doc->createElement("loose"));
  Own<J7XmlText> loose_text(doc->createTextNode("x"));
  EXPECT_EQ(a->GetDepth(), 1);
  EXPECT_EQ(b->GetDepth(), 2);
  EXPECT_EQ(t->GetDepth(), 3);
  EXPECT_EQ(loose->GetDepth(), 0);
  EXPECT_EQ(loose_text->GetDepth(), 0);

  // 98 levels below the document element: 99 ancestors; one more gives -1.
  Own<J7XmlNode> deepest(doc->GetRootNode());
  // The document element has depth 1 and each round adds one, so 98 rounds end at 99.
  for (int level = 0; level < 98; ++level) {
    Own<J7XmlElement> child(doc->createElement("n"));
    ASSERT_EQ(deepest->appendChild(child->iface()), 1);
    // The argument is evaluated before reset lets go of the old node, so the parent is still held
    // while its last child is fetched.
    deepest.reset(deepest->get_lastChild());
  }
  EXPECT_EQ(deepest->GetDepth(), 99);
  Own<J7XmlElement> child(doc->createElement("n"));
  ASSERT_EQ(deepest->appendChild(child->iface()), 1);
  EXPECT_EQ(child->GetDepth(), -1);
}

TEST_F(MarkloConvenience, ChildrenByIndexAndByExpression) {
  Own<J7XmlDocument> doc = parse("<a><b/><c/><b/></a>");
  Own<J7XmlNode> a(doc->GetRootNode());
  EXPECT_EQ(a->GetChildCount(), 3);
  Own<J7XmlNode> second(a->GetChildAt(1));
  EXPECT_EQ(text(second->get_nodeName()), "c");
  EXPECT_EQ(a->GetChildAt(3), nullptr);
  EXPECT_EQ(a->GetChildAt(-1), nullptr);
  // XPath counts from 1 among the matching children, GetChildAt from 0 among all of them: the
  // second b is "b[2]" there and index 2 here, because c stands between.
  Own<J7XmlNode> found(a->FindNode("b[2]"));
  // Compared through iface(), the identity of the node beneath, as the two calls hand back
  // separately owned objects.
  EXPECT_EQ(found->iface(), Own<J7XmlNode>(a->GetChildAt(2))->iface());
  EXPECT_EQ(a->FindNode("zz"), nullptr);
  Own<J7XmlNode> t(doc->createNode(plat::Variant::from_i2(marklo::NODE_TEXT), "", ""));
  EXPECT_EQ(t->GetChildCount(), 0);
  EXPECT_EQ(boxes(), 0u);
}

TEST_F(MarkloConvenience, RemoveNodesAndRemoveChildAt) {
  Own<J7XmlDocument> doc = parse("<a><b/><c><b/></c><b/><d/></a>");
  Own<J7XmlNode> a(doc->GetRootNode());
  EXPECT_EQ(a->RemoveNodes("zz"), 1) << "nothing selected, nothing changed";
  EXPECT_EQ(text(a->get_xml()), "<a><b/><c><b/></c><b/><d/></a>");
  EXPECT_EQ(a->RemoveNodes("b"), 1);
  EXPECT_EQ(text(a->get_xml()), "<a><c><b/></c><d/></a>");
  EXPECT_EQ(boxes(), 0u);

  // A selected node that is no child of this one is not removed: its box,
  // and the answer 0; the children selected with it still go.
  EXPECT_EQ(a->RemoveNodes("d | c/b"), 0);
  EXPECT_EQ(boxes(), 1u);
  EXPECT_EQ(last_box(), "J7Xml:\n\nError number 0x80040202\nУзел не является дочерним для этого узла.");
  EXPECT_EQ(text(a->get_xml()), "<a><c><b/></c></a>");
  EXPECT_EQ(a->RemoveNodes("[bad"), 0);
  EXPECT_EQ(boxes(), 2u);

  // Only c is left, so index 1 is past the end. An index out of range answers 0 without a box; the
  // count stays at the 2 boxes that RemoveNodes showed.
  EXPECT_EQ(a->RemoveChildAt(1), 0);
  EXPECT_EQ(a->RemoveChildAt(-1), 0);
  EXPECT_EQ(a->RemoveChildAt(0), 1);
  EXPECT_EQ(text(a->get_xml()), "<a/>");
  EXPECT_EQ(a->RemoveChildAt(0), 0);
  EXPECT_EQ(boxes(), 2u);
}

}  // namespace
}  // namespace marklo_test
