/*
 * Exercises the node objects on small documents: reading, navigation, XPath, tree changes,
 * attributes and character data. A test parses a text, takes wrapper objects from the document,
 * changes the tree through them and compares the serialized XML. The wrappers own themselves
 * through Own while the nodes beneath are shared, so many tests drop objects in a chosen order and
 * then read what is left. Changes answer 1 or 0 and truth values -1 or 0. The count of boxes at
 * the end shows whether a call failed or merely had nothing to give.
 */
#include <cstdio>
#include <vector>

#include "marklo_fixture.h"

namespace marklo_test {
namespace {

using MarkloNodes = MarkloTest;

// Names, types and values as the DOM gives them, for every kind of node.
TEST_F(MarkloNodes, TypeNumbersNamesAndValues) {
  Own<J7XmlDocument> doc = parse("<?xml version='1.0'?><!--c--><a x='1'>t<![CDATA[d]]><?p q?><b/></a>");
  Own<J7XmlElement> root(doc->get_documentElement());
  Own<J7XmlAttribute> attr(root->getAttributeNode("x"));
  // The XML declaration counts as the document's first child and reads as a processing instruction
  // named xml, so the comment is its next sibling and not the first child.
  Own<J7XmlNode> declaration(doc->get_firstChild());
  Own<J7XmlNode> comment(declaration->get_nextSibling());
  Own<J7XmlNode> text_node(root->get_firstChild());
  Own<J7XmlNode> cdata(text_node->get_nextSibling());
  Own<J7XmlNode> pi(cdata->get_nextSibling());
  // The node type comes in a variant and may be given by name, as here, or by number, as
  // InsertReplaceAndRemove does.
  Own<J7XmlNode> fragment(doc->createNode(bstr_variant("documentfragment"), "", ""));
  struct Case {
    J7XmlDomNode* node;
    int type;
    const char* name;
    const char* type_string;
    const char* value;  // "<vt 1>": VT_NULL
  };
  const std::vector<Case> cases = {
      {doc.get(), 9, "#document", "document", "<vt 1>"},
      {root.get(), 1, "a", "element", "<vt 1>"},
      {attr.get(), 2, "x", "attribute", "1"},
      {text_node.get(), 3, "#text", "text", "t"},
      {cdata.get(), 4, "#cdata-section", "cdatasection", "d"},
      {pi.get(), 7, "p", "processinginstruction", "q"},
      {declaration.get(), 7, "xml", "processinginstruction", "version='1.0'"},
      {comment.get(), 8, "#comment", "comment", "c"},
      {fragment.get(), 11, "#document-fragment", "documentfragment", "<vt 1>"},
  };
  for (const Case& c : cases) {
    // The lines below call through the pointer, so a missing node has to end the test here.
    ASSERT_NE(c.node, nullptr) << c.name;
    EXPECT_EQ(c.node->get_nodeType(), c.type) << c.name;
    EXPECT_EQ(text(c.node->get_nodeName()), c.name);
    EXPECT_EQ(text(c.node->get_nodeTypeString()), c.type_string) << c.name;
    EXPECT_EQ(text(c.node->get_nodeValue()), c.value) << c.name;
    EXPECT_EQ(c.node->get_specified(), -1) << c.name;
    EXPECT_EQ(c.node->get_parsed(), -1) << c.name;
  }
  EXPECT_EQ(boxes(), 0u);
}

// Having no child, sibling, parent or attribute map is a normal answer: the call gives null and
// shows no box. Callers must test the pointer, since the count of boxes stays 0 throughout.
TEST_F(MarkloNodes, NavigationGivesNullWithoutABox) {
  Own<J7XmlDocument> doc = parse("<a x='1'><b/>t</a>");
  Own<J7XmlElement> root(doc->get_documentElement());
  Own<J7XmlNode> b(root->get_firstChild());
  EXPECT_EQ(root->hasChildNodes(), -1);
  EXPECT_EQ(b->hasChildNodes(), 0);
  EXPECT_EQ(b->get_firstChild(), nullptr);
  EXPECT_EQ(b->get_lastChild(), nullptr);
  EXPECT_EQ(b->get_previousSibling(), nullptr);
  Own<J7XmlNode> t(root->get_lastChild());
  EXPECT_EQ(t->get_nextSibling(), nullptr);
  EXPECT_EQ(t->get_attributes(), nullptr);
  EXPECT_EQ(doc->get_attributes(), nullptr);
  Own<J7XmlNode> parent(b->get_parentNode());
  EXPECT_EQ(text(parent->get_nodeName()), "a");
  Own<J7XmlNode> top(root->get_parentNode());
  EXPECT_EQ(top->get_nodeType(), marklo::NODE_DOCUMENT);
  EXPECT_EQ(doc->get_parentNode(), nullptr);
  // An attribute has neither parent nor siblings; its text is its child.
  Own<J7XmlAttribute> x(root->getAttributeNode("x"));
  EXPECT_EQ(x->get_parentNode(), nullptr);
  EXPECT_EQ(x->get_nextSibling(), nullptr);
  EXPECT_EQ(x->hasChildNodes(), -1);
  // Two calls give two objects over one node.
  Own<J7XmlNode> b_again(root->get_firstChild());
  // Both objects are alive, so their addresses must differ. To ask whether two objects stand for
  // the same node, compare iface() and not the pointers.
  EXPECT_NE(b_again.get(), b.get());
  EXPECT_EQ(b_again->iface(), b->iface());
  EXPECT_EQ(boxes(), 0u);
}

TEST_F(MarkloNodes, XPathSelection) {
  Own<J7XmlDocument> doc = parse(
      "<Заказ><Панель Толщина='16'>Дверь</Панель><Панель Толщина='18'>Бок</Панель>"
      "<Группа><Панель Толщина='16'>Полка</Панель></Группа></Заказ>");
  Own<J7XmlElement> root(doc->get_documentElement());

  Own<J7XmlNodeList> thin(doc->selectNodes("//Панель[@Толщина=16]"));
  ASSERT_TRUE(thin);
  // The 16 is compared as a number and // reaches every level, so the panel inside the group is
  // found too. Results come in document order: Дверь first, then Полка. The panel with 18 is left
  // out.
  ASSERT_EQ(thin->get_length(), 2);
  Own<J7XmlNode> first(thin->get_item(0));
  EXPECT_EQ(text(first->get_text()), "Дверь");
  Own<J7XmlNode> second(thin->get_item(1));
  EXPECT_EQ(text(second->get_text()), "Полка");
  // An index past the end or below zero gives null without a box.
  EXPECT_EQ(thin->get_item(2), nullptr);
  EXPECT_EQ(thin->get_item(-1), nullptr);

  // Relative to the node it is asked on.
  Own<J7XmlNodeList> children(root->selectNodes("Панель"));
  // A bare name selects children only, so the third panel, one level down in the group, is not
  // counted.
  EXPECT_EQ(children->get_length(), 2);
  Own<J7XmlNode> attr(root->selectSingleNode("Группа/Панель/@Толщина"));
  ASSERT_TRUE(attr);
  EXPECT_EQ(attr->get_nodeType(), marklo::NODE_ATTRIBUTE);
  EXPECT_EQ(text(attr->get_text()), "16");
  // A leading slash goes to the document whichever node is asked, so the answer lies above root.
  Own<J7XmlNode> doc_node(root->selectSingleNode("/"));
  EXPECT_EQ(doc_node->get_nodeType(), marklo::NODE_DOCUMENT);
  // A valid expression that matches nothing is no failure: it gives null and no box, unlike the
  // rejected ones tested further down.
  EXPECT_EQ(root->selectSingleNode("Нет"), nullptr);

  // nextNode walks the list once; reset starts again.
  int walked = 0;
  while (Own<J7XmlNode> n{thin->nextNode()}) ++walked;
  // The get_item calls above did not move the position of nextNode, so the walk still finds both
  // items.
  EXPECT_EQ(walked, 2);
  thin->reset();
  Own<J7XmlNode> again(thin->nextNode());
  EXPECT_EQ(text(again->get_text()), "Дверь");
  EXPECT_EQ(boxes(), 0u);
}

TEST_F(MarkloNodes, XPathWithSelectionNamespaces) {
  // The document binds k and the queries use q. XPath matches the namespace URI and not the
  // prefix, so once q is mapped to urn:k the query finds k:a.
  Own<J7XmlDocument> doc = parse("<r xmlns:k='urn:k'><k:a/><a/></r>");
  EXPECT_EQ(doc->selectNodes("//q:a"), nullptr) << "an unknown prefix is rejected";
  EXPECT_EQ(doc->setProperty("SelectionNamespaces", bstr_variant("xmlns:q='urn:k'")), 1);
  Own<J7XmlNodeList> found(doc->selectNodes("//q:a"));
  ASSERT_TRUE(found);
  // The plain a is in no namespace and is not matched, which leaves one result.
  EXPECT_EQ(found->get_length(), 1);
  Own<J7XmlNode> a(found->get_item(0));
  // The node answers with the prefix written in the document, not with the q of the query.
  EXPECT_EQ(text(a->get_nodeName()), "k:a");
  EXPECT_EQ(text(a->get_prefix()), "k");
  EXPECT_EQ(text(a->get_baseName()), "a");
  EXPECT_EQ(text(a->get_namespaceURI()), "urn:k");
  // The URI lacks its quotes, so the declaration is refused with 0. That is the second box; the
  // unknown prefix gave the first.
  EXPECT_EQ(doc->setProperty("SelectionNamespaces", bstr_variant("xmlns:q=urn:k")), 0);
  EXPECT_EQ(boxes(), 2u);
}

TEST_F(MarkloNodes, RejectedExpressionsShowTheBoxAndGiveNull) {
  Own<J7XmlDocument> doc = parse("<a><b/></a>");
  Own<J7XmlElement> root(doc->get_documentElement());
  EXPECT_EQ(root->selectNodes("b[["), nullptr);
  EXPECT_EQ(last_box(), "J7Xml:\n\nError number 0x80040204\nНеверное выражение XPath.");
  // This expression is well formed but yields a number instead of nodes, so it gets a code of its
  // own, 0x80040205, apart from the 0x80040204 of a syntax error.
  EXPECT_EQ(root->selectSingleNode("count(b)"), nullptr);
  EXPECT_EQ(last_box(), "J7Xml:\n\nError number 0x80040205\nВыражение XPath не выбирает узлы.");
  EXPECT_EQ(root->selectNodes(""), nullptr);
  EXPECT_EQ(boxes(), 3u);
}

// A node object keeps its node, and with it the document, alive.
TEST_F(MarkloNodes, NodeOutlivesItsDocumentObject) {
  Own<J7XmlDocument> doc = parse("<a><b>текст</b></a>");
  Own<J7XmlNode> b(doc->selectSingleNode("/a/b"));
  Own<J7XmlNodeList> list(doc->selectNodes("//*"));
  doc.reset();
  EXPECT_EQ(text(b->get_text()), "текст");
  Own<J7XmlNode> a(b->get_parentNode());
  EXPECT_EQ(text(a->get_xml()), "<a><b>текст</b></a>");
  // The owner document can still be reached from a node after the document object is gone, and it
  // can still create elements for this tree.
  Own<J7XmlOwnerDocument> owner(b->get_ownerDocument());
  Own<J7XmlElement> c(owner->createElement("c"));
  EXPECT_EQ(a->appendChild(c->iface()), 1);
  owner.reset();
  list.reset();
  // Dropping the owner and the list must not take the tree along, because a, b and c still hold
  // nodes in it.
  EXPECT_EQ(text(a->get_xml()), "<a><b>текст</b><c/></a>");
}

TEST_F(MarkloNodes, DetachedSubtreesLiveAsLongAsTheirObjects) {
  Own<J7XmlDocument> doc = parse("<a><b><c/></b><d/></a>");
  Own<J7XmlElement> root(doc->get_documentElement());

  // Made and never attached: destroyed alone, with its children.
  {
    Own<J7XmlElement> loose(doc->createElement("loose"));
    Own<J7XmlText> inner(doc->createTextNode("x"));
    // Locals are destroyed in reverse order, so the object inner goes first while its node already
    // hangs under loose. The node then has to be left to loose, or it would be freed twice.
    EXPECT_EQ(loose->appendChild(inner->iface()), 1);
    EXPECT_EQ(loose->SetAttr("k", "v"), 1);
  }

  // Removed while an object holds a node below: the subtree stays readable.
  Own<J7XmlNode> c(root->selectSingleNode("b/c"));
  Own<J7XmlNode> b(root->get_firstChild());
  EXPECT_EQ(root->removeChild(b->iface()), 1);
  // No object stands for b any more, yet c below it is held, and that alone keeps the whole
  // removed subtree.
  b.reset();
  Own<J7XmlNode> old_parent(c->get_parentNode());
  ASSERT_TRUE(old_parent);
  EXPECT_EQ(text(old_parent->get_nodeName()), "b");
  // Depth is counted inside the detached subtree, whose top is b, so the answer is 0.
  EXPECT_EQ(old_parent->GetDepth(), 0);
  old_parent.reset();
  // Moved back in, the rest of the removed subtree goes.
  EXPECT_EQ(root->appendChild(c->iface()), 1);
  EXPECT_EQ(text(root->get_xml()), "<a><d/><c/></a>");

  // A removed node nobody holds is freed at once; the document still works.
  EXPECT_EQ(root->RemoveNodes("d"), 1);
  EXPECT_EQ(text(root->get_xml()), "<a><c/></a>");

  // put_text and a new load leave held nodes outside the tree, alive.
  EXPECT_EQ(root->put_text("только текст"), 1);
  EXPECT_EQ(text(c->get_nodeName()), "c");
  // put_text replaced the children of a, and c was one of them. Being held, it was unlinked
  // instead of freed and now has no parent.
  EXPECT_EQ(c->get_parentNode(), nullptr);
  Own<J7XmlNode> text_node(root->get_firstChild());
  // Loading replaces the whole tree while root and text_node still hold parts of the old one.
  // Those parts must stay readable and linked to each other, as the next lines show.
  EXPECT_EQ(doc->loadXML("<z/>"), -1);
  EXPECT_EQ(text(text_node->get_nodeValue()), "только текст");
  EXPECT_EQ(text(root->get_xml()), "<a>только текст</a>");
  // The XML of a document ends with a newline; that of an element does not.
  EXPECT_EQ(text(doc->get_xml()), "<z/>\n");
  EXPECT_EQ(boxes(), 0u);
}

// Nodes taken out of the subtree that declares their namespace keep it after
// that subtree is gone.
TEST_F(MarkloNodes, MovedNodesKeepTheirNamespaces) {
  Own<J7XmlDocument> doc = parse("<r><p xmlns:k='urn:k'><k:a k:x='1'/></p></r>");
  Own<J7XmlElement> r(doc->get_documentElement());
  Own<J7XmlNode> a(doc->selectSingleNode("/r/p/*"));
  // The declaration of k stays behind on p, while the element a and its attribute both refer to
  // it.
  EXPECT_EQ(r->appendChild(a->iface()), 1);
  {
    Own<J7XmlNode> p(r->get_firstChild());
    EXPECT_EQ(r->removeChild(p->iface()), 1);
  }  // p goes, and its declaration with it
  EXPECT_EQ(text(a->get_namespaceURI()), "urn:k");
  // The declaration now stands on the moved element itself, so the output is complete without p.
  EXPECT_EQ(text(doc->get_xml()), "<r><k:a xmlns:k=\"urn:k\" k:x=\"1\"/></r>\n");

  Own<J7XmlDocument> other = parse("<r><p xmlns:k='urn:k'><b k:y='2'/></p></r>");
  Own<J7XmlNode> attr(other->selectSingleNode("/r/p/b/@*"));
  Own<J7XmlNode> b(other->selectSingleNode("/r/p/b"));
  Own<J7XmlNamedNodeMap> map(b->get_attributes());
  EXPECT_EQ(map->removeNamedItem("k:y"), 1);
  // After these resets attr is the only object left from the old tree when the new load replaces
  // it. An attribute without an element has nowhere to carry a declaration, yet it must still know
  // its URI and prefix.
  map.reset();
  b.reset();
  EXPECT_EQ(other->loadXML("<z/>"), -1);
  EXPECT_EQ(text(attr->get_namespaceURI()), "urn:k");
  EXPECT_EQ(text(attr->get_nodeName()), "k:y");
  EXPECT_EQ(boxes(), 0u);
}

TEST_F(MarkloNodes, ListItemsOutliveTheList) {
  Own<J7XmlDocument> doc = parse("<a><b/><c/></a>");
  Own<J7XmlElement> root(doc->get_documentElement());
  Own<J7XmlNodeList> children(root->get_childNodes());
  Own<J7XmlNode> c(children->get_item(1));
  Own<J7XmlNamedNodeMap> none(root->get_attributes());
  children.reset();
  none.reset();
  EXPECT_EQ(text(c->get_nodeName()), "c");
  // The list of children follows the tree.
  Own<J7XmlNodeList> live(root->get_childNodes());
  Own<J7XmlElement> d(doc->createElement("d"));
  EXPECT_EQ(root->appendChild(d->iface()), 1);
  // The list was taken when there were two children and now counts three. Lists found by tag name
  // behave differently and keep their first result.
  EXPECT_EQ(live->get_length(), 3);
}

TEST_F(MarkloNodes, InsertReplaceAndRemove) {
  Own<J7XmlDocument> doc = parse("<a><b/><c/></a>");
  Own<J7XmlElement> root(doc->get_documentElement());
  Own<J7XmlNode> b(root->get_firstChild());
  Own<J7XmlNode> c(root->get_lastChild());
  Own<J7XmlElement> x(doc->createElement("x"));
  Own<J7XmlElement> y(doc->createElement("y"));

  EXPECT_EQ(root->insertBefore(x->iface(), c->iface()), 1);
  EXPECT_EQ(text(root->get_xml()), "<a><b/><x/><c/></a>");
  EXPECT_EQ(root->insertBefore(y->iface(), nullptr), 1) << "no reference child: appended";
  EXPECT_EQ(text(root->get_xml()), "<a><b/><x/><c/><y/></a>");
  // y is already the last child, so it is unlinked from there before it goes in front of b; it
  // must not appear twice.
  EXPECT_EQ(root->insertBefore(y->iface(), b->iface()), 1) << "moved within its parent";
  EXPECT_EQ(text(root->get_xml()), "<a><y/><b/><x/><c/></a>");
  // The new node comes first and the old one second. c leaves its place after x and takes that of
  // b, turning y b x c into y c x.
  EXPECT_EQ(root->replaceChild(c->iface(), b->iface()), 1);
  EXPECT_EQ(text(root->get_xml()), "<a><y/><c/><x/></a>");
  EXPECT_EQ(text(b->get_nodeName()), "b") << "the replaced node lives on while held";
  // x directly follows c, so the place of c cannot be remembered by its next sibling: that node is
  // the very one being moved.
  EXPECT_EQ(root->replaceChild(x->iface(), c->iface()), 1) << "by its own next sibling";
  EXPECT_EQ(text(root->get_xml()), "<a><y/><x/></a>");

  // A fragment's children go in, the fragment stays empty.
  Own<J7XmlNode> fragment(doc->createNode(plat::Variant::from_i4(marklo::NODE_DOCUMENT_FRAGMENT), "", ""));
  // b and c were both taken out by the replacements above, and their objects kept them alive to be
  // used again.
  EXPECT_EQ(fragment->appendChild(b->iface()), 1);
  EXPECT_EQ(fragment->appendChild(c->iface()), 1);
  EXPECT_EQ(root->insertBefore(fragment->iface(), x->iface()), 1);
  EXPECT_EQ(text(root->get_xml()), "<a><y/><b/><c/><x/></a>");
  EXPECT_EQ(fragment->hasChildNodes(), 0);
  EXPECT_EQ(boxes(), 0u);
}

// Each refusal shows one box with its code and leaves the tree as it was.
TEST_F(MarkloNodes, RefusedChangesShowTheBox) {
  Own<J7XmlDocument> doc = parse("<a><b><c/></b>t</a>");
  Own<J7XmlDocument> other = parse("<o/>");
  Own<J7XmlElement> root(doc->get_documentElement());
  Own<J7XmlNode> b(root->get_firstChild());
  Own<J7XmlNode> c(b->get_firstChild());
  Own<J7XmlNode> t(root->get_lastChild());
  Own<J7XmlElement> foreign(other->get_documentElement());
  Own<J7XmlAttribute> attr(doc->createAttribute("k"));
  struct Case {
    int result;
    unsigned code;
  };
  // The calls run while this array is being built. Braces fix their order from left to right, so
  // box number i belongs to row i.
  const Case cases[] = {
      {b->appendChild(b->iface()), 0x80040201},          // into itself
      {c->appendChild(root->iface()), 0x80040201},       // into its own descendant
      {t->appendChild(c->iface()), 0x80040201},          // a text has no children
      {root->appendChild(attr->iface()), 0x80040201},    // attributes are no children
      {root->appendChild(foreign->iface()), 0x80040203}, // another document's node
      {root->removeChild(c->iface()), 0x80040202},       // a grandchild
      {root->insertBefore(t->iface(), c->iface()), 0x80040202},
      {root->appendChild(nullptr), 0x57},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(cases[i].result, 0) << i;
    // Stops the test before the next line would index past the recorded boxes.
    ASSERT_GT(boxes(), i);
    const std::string& box = plat::headless_ui().boxes()[i].text;
    char number[32];
    // The newline closes the number, so that 0x57 could not match the start of a longer one.
    std::snprintf(number, sizeof number, "Error number 0x%x\n", cases[i].code);
    EXPECT_NE(box.find(number), std::string::npos) << i << ": " << box;
  }
  EXPECT_EQ(boxes(), std::size(cases));
  EXPECT_EQ(text(doc->get_xml()), "<a><b><c/></b>t</a>\n");
}

TEST_F(MarkloNodes, CloneDeepAndShallow) {
  Own<J7XmlDocument> doc = parse("<?xml version='1.0'?><a k='v'><b/></a>");
  Own<J7XmlElement> root(doc->get_documentElement());
  Own<J7XmlNode> deep(root->cloneNode(VARIANT_TRUE));
  Own<J7XmlNode> shallow(root->cloneNode(VARIANT_FALSE));
  EXPECT_EQ(text(deep->get_xml()), "<a k=\"v\"><b/></a>");
  // A shallow clone drops the children but keeps the attributes.
  EXPECT_EQ(text(shallow->get_xml()), "<a k=\"v\"/>");
  EXPECT_EQ(deep->get_parentNode(), nullptr);
  EXPECT_EQ(deep->SetAttr("k", "w"), 1);
  EXPECT_EQ(text(root->GetAttrText("k")), "v");
  // A document clones into a document of its own.
  Own<J7XmlNode> copy(doc->cloneNode(VARIANT_TRUE));
  EXPECT_EQ(copy->get_nodeType(), marklo::NODE_DOCUMENT);
  Own<J7XmlNode> copy_root(copy->selectSingleNode("/a"));
  Own<J7XmlNode> copy_b(copy_root->get_firstChild());
  // root still holds the first tree after this, and the copy has its own, so the refusal below is
  // about two live documents.
  doc.reset();
  EXPECT_EQ(root->appendChild(copy_b->iface()), 0) << "another document's node";
  // The refused append left b in the copy. The declaration keeps the single quotes of its source,
  // while attribute values are written with double ones.
  EXPECT_EQ(text(copy->get_xml()), "<?xml version='1.0'?>\n<a k=\"v\"><b/></a>\n");
}

TEST_F(MarkloNodes, ElementAndAttributeOperations) {
  Own<J7XmlDocument> doc = parse("<a k='1'><b/><x><b/></x></a>");
  Own<J7XmlElement> root(doc->get_documentElement());
  EXPECT_EQ(text(root->get_tagName()), "a");
  EXPECT_EQ(text(root->getAttribute("k")), "1");
  EXPECT_TRUE(root->getAttribute("missing").is_null());
  EXPECT_EQ(root->setAttribute("n", plat::Variant::from_r8(2.5)), 1);
  EXPECT_EQ(root->setAttribute("k", bstr_variant("два")), 1);
  // Setting an existing attribute keeps its place and a new one goes last. The number 2.5 was
  // turned into text on the way in.
  EXPECT_EQ(text(root->get_xml()), "<a k=\"два\" n=\"2.5\"><b/><x><b/></x></a>");
  EXPECT_EQ(root->setAttribute("bad name", bstr_variant("v")), 0);
  // A null variant is refused and not taken as empty text; together with the invalid name above it
  // makes two boxes.
  EXPECT_EQ(root->setAttribute("v", plat::Variant::null()), 0);
  EXPECT_EQ(boxes(), 2u);
  EXPECT_EQ(root->removeAttribute("n"), 1);
  EXPECT_EQ(root->removeAttribute("n"), 1) << "missing is no failure";

  Own<J7XmlAttribute> k(root->getAttributeNode("k"));
  EXPECT_EQ(text(k->get_name()), "k");
  EXPECT_EQ(text(k->get_value()), "два");
  EXPECT_EQ(k->put_value(plat::Variant::from_i4(7)), 1);
  // k stands for the attribute in the tree and not for a copy, so writing to it shows in the
  // element.
  EXPECT_EQ(text(root->getAttribute("k")), "7");
  EXPECT_EQ(root->removeAttributeNode(k.get()), 1);
  EXPECT_EQ(text(k->get_value()), "7") << "held after removal";

  Own<J7XmlNodeList> bs(root->getElementsByTagName("b"));
  // The search covers all descendants, so the b inside x counts as well.
  EXPECT_EQ(bs->get_length(), 2);
  Own<J7XmlNode> x(root->selectSingleNode("x"));
  Own<J7XmlNode> inner(x->get_firstChild());
  EXPECT_EQ(x->removeChild(inner->iface()), 1);
  EXPECT_EQ(bs->get_length(), 2) << "a found list keeps what it found";

  // An attribute belongs to one element at a time.
  Own<J7XmlElement> other(doc->createElement("o"));
  Own<J7XmlAttribute> fresh(doc->createAttribute("f"));
  EXPECT_EQ(root->setAttributeNode(fresh.get()), 1);
  EXPECT_EQ(other->setAttributeNode(fresh.get()), 0);
  EXPECT_EQ(last_box(), "J7Xml:\n\nError number 0x80040208\nАтрибут уже принадлежит другому элементу.");
  // Removing an attribute from an element that does not own it fails too, and fresh stays with
  // root.
  EXPECT_EQ(other->removeAttributeNode(fresh.get()), 0);
}

TEST_F(MarkloNodes, AttributeMap) {
  Own<J7XmlDocument> doc = parse("<a p='1' q='2' xmlns:n='urn:n' n:r='3'/>");
  Own<J7XmlElement> root(doc->get_documentElement());
  Own<J7XmlNamedNodeMap> map(root->get_attributes());
  ASSERT_TRUE(map);
  EXPECT_EQ(map->IsValid(), 1);
  EXPECT_EQ(map->get_length(), 3) << "namespace declarations are not attributes here";
  Own<J7XmlNode> q(map->getNamedItem("q"));
  EXPECT_EQ(text(q->get_text()), "2");
  // This lookup takes the local name and the URI, so the prefix n is not part of the question;
  // removeNamedItem takes the name alone.
  Own<J7XmlNode> r(map->getQualifiedItem("r", "urn:n"));
  ASSERT_TRUE(r);
  EXPECT_EQ(text(r->get_nodeName()), "n:r");
  EXPECT_EQ(map->getNamedItem("none"), nullptr);
  Own<J7XmlNode> first(map->get_item(0));
  EXPECT_EQ(text(first->get_nodeName()), "p");
  EXPECT_EQ(map->get_item(3), nullptr);
  int walked = 0;
  while (Own<J7XmlNode> n{map->nextNode()}) ++walked;
  EXPECT_EQ(walked, 3);
  map->reset();
  Own<J7XmlNode> again(map->nextNode());
  EXPECT_EQ(text(again->get_nodeName()), "p");

  EXPECT_EQ(map->removeNamedItem("p"), 1);
  EXPECT_EQ(map->removeQualifiedItem("r", "urn:n"), 1);
  EXPECT_EQ(map->get_length(), 1);
  EXPECT_EQ(map->setNamedItem(q->iface()), 1) << "already there";
  Own<J7XmlAttribute> replacement(doc->createAttribute("q"));
  replacement->put_text("новое");
  EXPECT_EQ(map->setNamedItem(replacement->iface()), 1);
  // An attribute of the same name is replaced and not added, so the count stays at 1.
  EXPECT_EQ(map->get_length(), 1);
  EXPECT_EQ(text(root->getAttribute("q")), "новое");
  EXPECT_EQ(text(q->get_text()), "2") << "the replaced attribute lives on while held";
  EXPECT_EQ(map->get__newEnum(), nullptr);
  EXPECT_EQ(boxes(), 1u);
}

TEST_F(MarkloNodes, CharacterDataCountsUtf16Units) {
  Own<J7XmlDocument> doc = parse("<a>Шкаф</a>");
  Own<J7XmlNode> first(doc->selectSingleNode("/a/text()"));
  Own<J7XmlText> t(doc->createTextNode("Полка"));
  // The length is 5 for five Cyrillic letters, although they take ten bytes in UTF-8; offsets and
  // counts below use the same units.
  EXPECT_EQ(t->get_length(), 5);
  EXPECT_EQ(text(t->substringData(1, 3)), "олк");
  // A count that runs past the end is cut down to what is there, here two units. An offset past
  // the end is a failure, as tested below.
  EXPECT_EQ(text(t->substringData(3, 100)), "ка");
  EXPECT_EQ(t->appendData(" верхняя"), 1);
  EXPECT_EQ(t->insertData(0, "Длинная "), 1);
  // The text is now "Длинная Полка верхняя". Units 7 to 12 are the space and the five letters of
  // Полка, so one space remains between the other two words.
  EXPECT_EQ(t->deleteData(7, 6), 1);
  EXPECT_EQ(text(t->get_data()), "Длинная верхняя");
  EXPECT_EQ(t->replaceData(0, 7, "Нижняя"), 1);
  EXPECT_EQ(text(t->get_data()), "Нижняя верхняя");
  EXPECT_EQ(boxes(), 0u);

  EXPECT_EQ(t->substringData(20, 1), nullptr);
  EXPECT_EQ(t->deleteData(-1, 1), 0);
  // The text has 14 units by now, which puts offset 15 beyond its end.
  EXPECT_EQ(t->insertData(15, "x"), 0);
  EXPECT_EQ(boxes(), 3u);
  EXPECT_EQ(last_box(), "J7Xml:\n\nError number 0x57\nНеверный параметр.");

  Own<J7XmlComment> comment(doc->createComment("примечание"));
  EXPECT_EQ(comment->put_data("иное"), 1);
  EXPECT_EQ(text(comment->get_data()), "иное");
  EXPECT_EQ(comment->get_length(), 4);
}

TEST_F(MarkloNodes, SplitTextPutsTheRestAfter) {
  Own<J7XmlDocument> doc = parse("<a><![CDATA[ДвериБока]]><b/></a>");
  Own<J7XmlElement> root(doc->get_documentElement());
  Own<J7XmlNode> node(root->get_firstChild());
  Own<J7XmlText> loose(doc->createTextNode("ab"));
  Own<J7XmlCDataSection> cdata(doc->createCDATASection("ДвериБока"));
  // The parsed section is swapped for an equal one made by the document, because splitText is
  // called here on a J7XmlCDataSection and node is only a J7XmlNode.
  EXPECT_EQ(root->replaceChild(cdata->iface(), node->iface()), 1);
  Own<J7XmlText> rest(cdata->splitText(5));
  ASSERT_TRUE(rest);
  // The rest keeps the type of the section it was cut from and goes right behind it, before b.
  EXPECT_EQ(rest->get_nodeType(), marklo::NODE_CDATA_SECTION);
  EXPECT_EQ(text(root->get_xml()), "<a><![CDATA[Двери]]><![CDATA[Бока]]><b/></a>");
  EXPECT_EQ(rest->GetDepth(), 2);
  Own<J7XmlText> tail(loose->splitText(2));
  // An offset equal to the length is allowed and cuts off an empty text; 3 lies beyond the two
  // units and gives null. loose has no parent, so its tail stands alone at depth 0.
  EXPECT_EQ(text(tail->get_data()), "");
  EXPECT_EQ(tail->GetDepth(), 0);
  EXPECT_EQ(loose->splitText(3), nullptr);
}

TEST_F(MarkloNodes, NormalizeJoinsTexts) {
  Own<J7XmlDocument> doc = parse("<a><b/></a>");
  Own<J7XmlElement> root(doc->get_documentElement());
  Own<J7XmlText> one(doc->createTextNode("од"));
  Own<J7XmlText> two(doc->createTextNode("ин"));
  Own<J7XmlText> empty(doc->createTextNode(""));
  EXPECT_EQ(root->appendChild(one->iface()), 1);
  EXPECT_EQ(root->appendChild(empty->iface()), 1);
  EXPECT_EQ(root->appendChild(two->iface()), 1);
  // Plain xmlAddChild of libxml2 joins neighbouring texts and frees the added node. Four children
  // show that each append kept its node apart, which the objects one, two and empty depend on.
  EXPECT_EQ(root->GetChildCount(), 4);
  root->normalize();
  EXPECT_EQ(root->GetChildCount(), 2);
  // The first text takes in those after it, so one holds the whole word. The others leave the tree
  // but stay alive while held.
  EXPECT_EQ(text(one->get_data()), "один");
  EXPECT_EQ(two->get_parentNode(), nullptr);
}

TEST_F(MarkloNodes, NotOfferedWithoutSchemasAndStyleSheets) {
  Own<J7XmlDocument> doc = parse("<a/>");
  Own<J7XmlElement> root(doc->get_documentElement());
  EXPECT_TRUE(root->get_dataType().is_null());
  EXPECT_EQ(root->get_definition(), nullptr);
  // Asking for a data type or a definition is answered with nothing and shows no box; the four
  // requests below cannot be carried out, and each shows one.
  EXPECT_EQ(boxes(), 0u);
  EXPECT_EQ(root->put_dataType("int"), 0);
  EXPECT_EQ(root->transformNode(doc.get()), nullptr);
  EXPECT_EQ(root->transformNodeToObject(doc.get(), plat::Variant()), 0);
  EXPECT_EQ(doc->transformNodeToObject(doc.get(), plat::Variant()), 0);
  EXPECT_EQ(boxes(), 4u);
  // Without a data type an element's typed value is its text.
  EXPECT_EQ(root->put_nodeTypedValue(plat::Variant::from_i4(5)), 1);
  // The number 5 was stored as text and comes back as a string variant.
  EXPECT_EQ(text(root->get_nodeTypedValue()), "5");
  EXPECT_EQ(root->put_nodeValue(bstr_variant("x")), 0) << "an element has no value";
}

}  // namespace
}  // namespace marklo_test
