/*
 * Builds or extends the cutting XML from the scene's details. WriteCuttingXml loads the document
 * or begins a new one, then walks the scene. CollectCuttingXmlPart turns a visited unit into a
 * CuttingXmlPart, and MergeCuttingXmlPart finds or makes its order, material and part list, then
 * either raises the quantity of an equal part or appends a new one. The order is taken from the
 * global CuttingOrderText, so that must be set before the walk.
 */
#include "furniture/model/cut_xml.h"

#include <cmath>
#include <memory>

#include "core/binding/libbind.h"
#include "furniture/model/detail_facts.h"
#include "furniture/model/cut_rules.h"
#include "furniture/model/unit_numbers.h"
#include "marklo/xml_comment.h"
#include "marklo/xml_document.h"
#include "marklo/xml_element.h"
#include "marklo/xml_node.h"
#include "marklo/xml_processing_instruction.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"
#include "platform/types/variant.h"

namespace {

constexpr std::size_t kTextChars = 50;
// Sizes closer than this are the same (0.005 apart is not, whatever its binary form).
constexpr double kSameSize = 0.005 - 1e-9;

// Ends a node's wrapper through the library's own Destroy instead of delete. The node itself stays
// in the tree, which is why append can drop its element and look it up again.
struct Destroy {
  void operator()(J7XmlDomNode* n) const {
    if (n) n->Destroy(1);
  }
};
template <class T>
using Own = std::unique_ptr<T, Destroy>;

// Takes over the BSTR and frees it, so a caller must not use it afterwards; null gives an empty
// string.
std::string take(BSTR text) {
  if (!text) return std::string();
  std::string narrow = plat::utf16_to_cp1251(std::u16string_view(text, SysStringLen(text)));
  SysFreeString(text);
  return narrow;
}

// Cuts before stripping, since the cut at 50 can itself leave a blank at the end. Names are
// compared in this form, so a longer name still matches what was stored of it.
std::string trimmed(std::string text) {
  text = text.substr(0, kTextChars);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

bool is_element(J7XmlDomNode* n, const char* name) {
  return n->get_nodeType() == marklo::NODE_ELEMENT && take(n->get_nodeName()) == name;
}

std::string attr_text(J7XmlNode* n, const char* name) { return take(n->GetAttrText(name)); }

// The first child element of that name (and, when given, that "name").
Own<J7XmlNode> find_child(J7XmlDomNode* parent, const char* element, const std::string* name) {
  // The next sibling is fetched before reset ends the present wrapper. Layout texts stand between
  // the elements, hence the test of the node type.
  for (Own<J7XmlNode> c(parent->get_firstChild()); c; c.reset(c->get_nextSibling()))
    if (is_element(c.get(), element) && (!name || trimmed(attr_text(c.get(), "name")) == *name)) return c;
  return nullptr;
}

// A new element appended to the parent and the layout text of a line feed
// and `indent` blanks after it: into the parent, or into the element itself
// for the document's "data". Null when the library fails.
Own<J7XmlNode> append(J7XmlDocument* doc, J7XmlDomNode* parent, const char* element, int indent) {
  Own<J7XmlElement> e(doc->createElement(element));
  if (!e || !parent->appendChild(e->iface())) return nullptr;
  doc->AppendIndent(indent, parent == doc ? static_cast<J7XmlDomNode*>(e.get()) : parent);
  // The element as a node of the tree: the parent's last element of that name.
  Own<J7XmlNode> last(parent->get_lastChild());
  while (last && !is_element(last.get(), element)) last.reset(last->get_previousSibling());
  // Searched from the end because the layout text now follows the new element; the first match
  // backwards is the one just appended.
  return last;
}

std::string number_text(double v) { return plat::c_format("%.2lf", v); }

// The parts' edges in their order D, E, C, B.
constexpr int kEdgeOrder[4] = {2, 3, 1, 0};

bool same_part(J7XmlNode* p, const CuttingXmlPart& part) {
  if (attr_text(p, "name") != trimmed(part.name)) return false;
  int rotate = 0, number = 0;
  double length = 0, width = 0, thick = 0;
  // Only turn mode 2 is written as 1; modes 0 and 1 both stand as 0, so they do not keep two parts
  // apart.
  if (!p->GetAttr("rotate", rotate) || (rotate == 1) != (part.turn_mode == 2)) return false;
  if (!p->GetAttr("length", length) || !p->GetAttr("width", width) || !p->GetAttr("thick", thick)) return false;
  // Stored sizes have two decimals: 600.004 was written as 600.00 and still matches, being 0.004
  // away, while a stored 600.01 is 0.006 away and does not.
  if (std::fabs(length - part.length) >= kSameSize || std::fabs(width - part.width) >= kSameSize ||
      std::fabs(thick - part.thick) >= kSameSize)
    return false;
  if (!p->GetAttr("number", number) || number != part.number) return false;
  int k = 0;
  // Only edge elements advance k, so it steps through kEdgeOrder in the order in which the edges
  // were written.
  for (Own<J7XmlNode> c(p->get_firstChild()); c && k < 4; c.reset(c->get_nextSibling())) {
    if (!is_element(c.get(), "edge")) continue;
    if (trimmed(attr_text(c.get(), "name")) != trimmed(part.edges[kEdgeOrder[k]])) return false;
    ++k;
  }
  return true;
}

// The document's "data" root, made when missing; null when the document does
// not begin with its "xml" declaration or the library fails.
Own<J7XmlNode> data_root(J7XmlDocument* doc) {
  {
    Own<J7XmlNode> first(doc->get_firstChild());
    if (!first || take(first->get_nodeName()) != "xml") return nullptr;
  }
  for (Own<J7XmlNode> c(doc->get_firstChild()); c; c.reset(c->get_nextSibling()))
    if (is_element(c.get(), "data")) return c;
  return append(doc, doc, "data", 0);
}

}  // namespace

int MergeCuttingXmlPart(J7XmlDocument* doc, const CuttingXmlPart& part) {
  Own<J7XmlNode> data = data_root(doc);
  if (!data) return 0;
  const std::string order = CuttingOrderText;
  Own<J7XmlNode> data_order = find_child(data.get(), "data_order", &order);
  if (!data_order) {
    if (!(data_order = append(doc, data.get(), "data_order", 1))) return 0;
    data_order->SetAttr("name", order.c_str());
  }
  Own<J7XmlNode> materials = find_child(data_order.get(), "list_materials", nullptr);
  if (!materials && !(materials = append(doc, data_order.get(), "list_materials", 2))) return 0;
  const std::string material = trimmed(part.material);
  Own<J7XmlNode> m = find_child(materials.get(), "material", &material);
  if (!m) {
    if (!(m = append(doc, materials.get(), "material", 3))) return 0;
    m->SetAttr("name", material.c_str());
  }
  Own<J7XmlNode> parts = find_child(m.get(), "list_parts", nullptr);
  if (!parts && !(parts = append(doc, m.get(), "list_parts", 4))) return 0;
  for (Own<J7XmlNode> c(parts->get_firstChild()); c; c.reset(c->get_nextSibling())) {
    if (!is_element(c.get(), "part") || !same_part(c.get(), part)) continue;
    int quantity = 0;
    c->GetAttr("quantity", quantity);
    // Nothing but the quantity changes in an equal part: 2 stored and 3 new give 5.
    return c->SetAttr("quantity", plat::c_format("%d", quantity + part.quantity).c_str());
  }
  Own<J7XmlNode> p = append(doc, parts.get(), "part", 4);
  if (!p) return 0;
  p->SetAttr("name", trimmed(part.name).c_str());
  p->SetAttr("number", plat::c_format("%d", part.number).c_str());
  p->SetAttr("length", number_text(part.length).c_str());
  p->SetAttr("width", number_text(part.width).c_str());
  p->SetAttr("thick", number_text(part.thick).c_str());
  p->SetAttr("quantity", plat::c_format("%d", part.quantity).c_str());
  p->SetAttr("rotate", part.turn_mode == 2 ? "1" : "0");
  // same_part reads the edges back by position, so both must go by the same order.
  for (int k : kEdgeOrder) {
    Own<J7XmlNode> edge = append(doc, p.get(), "edge", 5);
    if (!edge) return 0;
    edge->SetAttr("name", trimmed(part.edges[k]).c_str());
  }
  return 1;
}

int CollectCuttingXmlPart(ENT_HEADER* o, int depth, J7XmlDocument* doc) {
  // Must come first: it sets the top number that CuttingDetailNumber uses below. Under top unit 3
  // a sheet detail with "PorNumber" 12 at depth 2 becomes 30012.
  if (!CuttingUnitStep(o, depth)) return 0;
  const DetailFacts facts = ReadDetailFacts(o);
  const CutDetailClass detail = ClassifyCuttingDetail(facts, CUT_FORMAT_XML);
  if (detail == CUT_DETAIL_NONE) return 0;
  CuttingXmlPart part;
  part.turn_mode = CuttingTurnMode(facts, CUT_FORMAT_XML);
  part.number = CuttingDetailNumber(facts, detail, depth);
  const std::int32_t quantity = CuttingQuantity(facts);
  // An unreadable quantity arrives as -1 and counts as one piece; a 0 stays 0.
  part.quantity = quantity < 0 ? 1 : quantity;
  part.name = facts.name.value_or("");
  if (detail == CUT_DETAIL_SHEET) {
    part.length = facts.length.value_or(0);
    part.width = facts.width.value_or(0);
    part.thick = facts.thickness.value_or(0);
    if (part.turn_mode == 1) std::swap(part.length, part.width);
    if (facts.price_id) {
      if (CuttingExcludedPrice(*facts.price_id)) return 0;
      std::string text;
      int kind = 0;
      if (MaterialTableLookup(*facts.price_id, "MATNAME", nullptr, &text, &kind) && kind == 6) part.material = text;
    }
  } else {
    CutLongDetail longs;
    // The result is not tested: without a description the sizes stay 0 and the default name serves
    // as the material.
    CuttingLongDetail(o, &longs);
    if (longs.price_id && CuttingExcludedPrice(longs.price_id)) return 0;
    part.length = longs.size[0], part.width = longs.size[1], part.thick = longs.size[2];
    part.name = longs.material_name;  // empty when the element is not resolved
    part.material = longs.name;
  }
  for (int k = 0; k < 4; ++k) {
    double thickness = 0;
    if (facts.bands[k]) CuttingEdgeText(*facts.bands[k], facts, &part.edges[k], &thickness);
  }
  // Done after the loop, which fills the texts by their original sides. Texts b, c, d, e become e,
  // d, b, c, and the file order D, E, C, B then writes them as b, c, d, e.
  if (part.turn_mode == 1) part.edges = CuttingTurnSides(part.edges);
  return MergeCuttingXmlPart(doc, part);
}

int WriteCuttingXml(const char* path) {
  if (!lib_bindings.xmlb.New_DOMDocument) return 0;
  Own<J7XmlDocument> doc(lib_bindings.xmlb.New_DOMDocument());
  if (!doc) return 0;
  const std::string file = plat::cp1251_to_utf8(path);
  // A file that cannot be loaded is begun anew, declaration first, because data_root accepts
  // nothing else at the start. One that loads keeps its parts, so a second export under the same
  // order number adds to their quantities.
  if (!doc->load(plat::Variant::from_utf8(file))) {
    Own<J7XmlProcessingInstruction> pi(
        doc->createProcessingInstruction("xml", "version='1.0' encoding='Windows-1251'"));
    Own<J7XmlComment> comment(doc->createComment("Ver. 1.0 : VOZIV Раскрой"));
    if (!pi || !comment || !doc->appendChild(pi->iface()) || !doc->appendChild(comment->iface())) return 0;
  }
  // A scene without details still gives a document with its root.
  if (!data_root(doc.get())) return 0;
  // Runs before the walk, which reads the units' numbers through CuttingUnitStep and
  // CuttingDetailNumber.
  RenumberUnitsForExport();
  const bool walked = CuttingWalkScene(nullptr, [&](ENT_HEADER* o, int depth) {
    // An object that gives no part answers 0, and that must not stop the walk.
    CollectCuttingXmlPart(o, depth, doc.get());
    return true;
  });
  if (!walked) return 0;
  return doc->save(plat::Variant::from_utf8(file)) ? 1 : 0;
}
