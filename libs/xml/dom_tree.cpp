/*
 * Edits libxml2 trees while callers hold references to single nodes. A reference on a node is
 * counted in the node's _private and again in the DocState of its document, so the document
 * outlives nodes taken out of it. Insertions are checked in full by check_insert, then move_in
 * unlinks, links and declares namespaces; a tree cut loose is freed by sweep once no node in it is
 * counted. Reading content first measures what entity references would add. dom_take_tree moves a
 * freshly parsed tree into a document that callers already hold, so their document pointer stays
 * valid across a load.
 */
#include "libs/xml/dom_tree.h"

#include <libxml/parser.h>
#include <libxml/valid.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

#include "libs/xml/xml_error.h"
#include "platform/text/codepage.h"

namespace marklo {
namespace {

// ---- reference counts: _private of a node holds the number of references
// on it; _private of a document holds its DocState.

std::uintptr_t count_of(xmlNodePtr n) { return reinterpret_cast<std::uintptr_t>(n->_private); }
// The count is stored as the pointer value itself, so a count of zero is a null _private;
// referenced and clear_counts depend on that.
void set_count(xmlNodePtr n, std::uintptr_t count) { n->_private = reinterpret_cast<void*>(count); }

bool is_document(xmlNodePtr n) { return n->type == XML_DOCUMENT_NODE || n->type == XML_HTML_DOCUMENT_NODE; }
// A document answers for itself here; other nodes go through their doc field.
xmlDocPtr doc_of(xmlNodePtr n) { return is_document(n) ? reinterpret_cast<xmlDocPtr>(n) : n->doc; }

// Gives the document node for a node in the document, and the root of the loose tree for one that
// was taken out. sweep tells the two apart with is_document.
xmlNodePtr top_of(xmlNodePtr n) {
  while (n->parent != nullptr) n = n->parent;
  return n;
}

// Children that belong to the tree: an entity reference's children are the
// entity's declaration, which lives in the DTD.
bool owns_children(xmlNodePtr n) { return n->type != XML_ENTITY_REF_NODE; }

// Calls visit on top and on every node below it, attributes and their texts
// included. Iterative, so that deep trees do not exhaust the stack.
template <typename F>
void for_each_node(xmlNodePtr top, F visit) {
  xmlNodePtr cur = top;
  while (cur != nullptr) {
    visit(cur);
    if (cur->type == XML_ELEMENT_NODE)
      for (xmlAttrPtr a = cur->properties; a != nullptr; a = a->next) {
        visit(reinterpret_cast<xmlNodePtr>(a));
        for (xmlNodePtr t = a->children; t != nullptr; t = t->next) visit(t);
      }
    // Only top can be an attribute here, since the walk itself follows children and next, and
    // attributes hang on properties. Its texts are visited by the branch below instead of by
    // descending.
    if (cur->children != nullptr && owns_children(cur) && cur->type != XML_ATTRIBUTE_NODE) {
      cur = cur->children;
      continue;
    }
    if (cur->type == XML_ATTRIBUTE_NODE && cur == top) {  // a lone attribute: its texts
      for (xmlNodePtr t = cur->children; t != nullptr; t = t->next) visit(t);
    }
    while (cur != top && cur->next == nullptr) cur = cur->parent;
    // The climb stops at top, so the siblings of top are not visited even when top is still linked
    // among them.
    if (cur == top) break;
    cur = cur->next;
  }
}

// One counted node is enough, be it an attribute or a text inside an attribute. Whoever holds it
// may still navigate to the rest of the tree, so the tree is kept or freed as a whole.
bool referenced(xmlNodePtr top) {
  bool found = false;
  for_each_node(top, [&](xmlNodePtr n) { found = found || n->_private != nullptr; });
  return found;
}

// Frees a tree that lies outside its document and that no reference reaches.
void sweep(xmlNodePtr top) {
  // Only the root of a loose tree passes: a document is freed by dom_release, and a node with a
  // parent belongs to a larger tree whose root has to be judged.
  if (top == nullptr || is_document(top) || top->parent != nullptr) return;
  if (!referenced(top)) xmlFreeNode(top);
}

// Takes n out of its tree. Namespaces that n uses but an ancestor declares
// move into the document, so that n keeps them when that ancestor is freed.
void unlink(xmlNodePtr n) {
  // xmlDOMWrapRemoveNode returns 0 on success and does the namespace work. Node types without
  // namespaces, nodes without a parent and a failed call go on to the plain unlink below.
  if ((n->type == XML_ELEMENT_NODE || n->type == XML_ATTRIBUTE_NODE) && n->parent != nullptr &&
      xmlDOMWrapRemoveNode(nullptr, n->doc, n, 0) == 0)
    return;
  xmlUnlinkNode(n);
}

// After linking: namespaces an element's subtree uses are declared in scope.
void declare_namespaces(xmlNodePtr n) {
  // Must run after linking, because the search for a declaration in scope climbs through the new
  // ancestors.
  if (n->type == XML_ELEMENT_NODE) xmlReconciliateNs(n->doc, n);
}

// Takes n out of its place; the tree it leaves is freed when nothing holds it.
void detach(xmlNodePtr n) {
  // The root is found before unlinking, since afterwards n no longer has a parent to climb from. A
  // node without a parent leaves no tree behind, so nothing is swept for it.
  xmlNodePtr old_top = n->parent != nullptr ? top_of(n) : nullptr;
  unlink(n);
  if (old_top != nullptr && old_top != n) sweep(old_top);
}

// Links by hand because libxml2's own insertion calls may merge a text into its neighbour and free
// it, which would leave a counted node dangling. The child must already be unlinked, and a null
// ref appends.
void link_child(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr ref) {
  child->parent = parent;
  if (ref != nullptr) {
    child->next = ref;
    child->prev = ref->prev;
    if (ref->prev != nullptr)
      ref->prev->next = child;
    else
      parent->children = child;
    ref->prev = child;
  } else {
    child->next = nullptr;
    child->prev = parent->last;
    if (parent->last != nullptr)
      parent->last->next = child;
    else
      parent->children = child;
    parent->last = child;
  }
}

// Puts attr before ref, or at the end when ref is null. Duplicate names are not looked for here:
// dom_put_attr and dom_set_attribute search by name first.
void link_attr(xmlNodePtr element, xmlAttrPtr attr, xmlAttrPtr ref) {
  attr->parent = element;
  attr->next = ref;
  if (ref != nullptr) {
    attr->prev = ref->prev;
    if (ref->prev != nullptr)
      ref->prev->next = attr;
    else
      element->properties = attr;
    ref->prev = attr;
    return;
  }
  xmlAttrPtr last = element->properties;
  while (last != nullptr && last->next != nullptr) last = last->next;
  attr->prev = last;
  if (last != nullptr)
    last->next = attr;
  else
    element->properties = attr;
}

bool is_blank(xmlChar c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A null or empty string counts as blank, so an empty text node may go directly into a document.
bool whitespace_only(const xmlChar* s) {
  if (s != nullptr)
    for (; *s != 0; ++s)
      if (!is_blank(*s)) return false;
  return true;
}

std::string utf8_of(const xmlChar* s) { return s != nullptr ? reinterpret_cast<const char*>(s) : std::string(); }

// A new text node of doc; never merged into a neighbour.
xmlNodePtr new_text(xmlDocPtr doc, const std::string& utf8) {
  xmlNodePtr t = xmlNewDocText(doc, xml_chars(utf8));
  if (t == nullptr) dom_fail(E_OUTOFMEMORY);
  return t;
}

// xmlValidateName returns 0 for a valid name, and the second argument 0 refuses surrounding
// blanks. Colons pass, so "p:item" is accepted and split later where a namespace needs it.
void check_name(const std::string& name) {
  if (name.empty() || xmlValidateName(xml_chars(name), 0) != 0) dom_fail(XML_E_BAD_NAME);
}

// ---- where a node may go

bool shows_children(xmlNodePtr n) {
  // The same list decides where children may be inserted and which children navigation shows. A
  // DTD, an entity or an entity reference therefore looks childless to callers and cannot be
  // changed through them.
  switch (n->type) {
    case XML_ELEMENT_NODE:
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE:
    case XML_DOCUMENT_FRAG_NODE:
    case XML_ATTRIBUTE_NODE:
      return true;
    default:
      return false;
  }
}

// One node going into parent before ref; `leaving` is a child of parent that
// goes at the same time (replaceChild), `elements` counts the elements that
// this insertion brings into a document so far.
void check_one(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr ref, xmlNodePtr leaving, int& elements) {
  // The climb starts at parent itself, so putting a node into itself is caught in the first step.
  // Without this check the links would form a ring that the tree walks never leave.
  for (xmlNodePtr p = parent; p != nullptr; p = p->parent)
    if (p == child) dom_fail(XML_E_HIERARCHY);  // into itself or below itself

  const int type = dom_type(child);
  switch (parent->type) {
    case XML_ELEMENT_NODE:
    case XML_DOCUMENT_FRAG_NODE:
      if (type == marklo::NODE_ELEMENT || type == marklo::NODE_TEXT || type == marklo::NODE_CDATA_SECTION ||
          type == marklo::NODE_COMMENT || type == marklo::NODE_ENTITY_REFERENCE ||
          (type == marklo::NODE_PROCESSING_INSTRUCTION && !dom_is_declaration(child)))
        return;
      dom_fail(XML_E_HIERARCHY);
    case XML_ATTRIBUTE_NODE:
      if (type == marklo::NODE_TEXT || type == marklo::NODE_ENTITY_REFERENCE) return;
      dom_fail(XML_E_HIERARCHY);
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE:
      break;
    default:
      dom_fail(XML_E_HIERARCHY);
  }

  // Into a document: the XML declaration first and once, nothing before it,
  // one element at most, and text only when it is blank.
  xmlNodePtr first = parent->children;
  while (first != nullptr && (first == child || first == leaving)) first = first->next;
  // A declaration has to land before the first child that remains. With the children [old
  // declaration, root], replacing the old one gives leaving = old, first = root and ref = root,
  // which passes; appending to a document that keeps a root gives ref = null and is refused.
  if (dom_is_declaration(child)) {
    for (xmlNodePtr c = parent->children; c != nullptr; c = c->next)
      if (c != child && c != leaving && dom_is_declaration(c)) dom_fail(XML_E_HIERARCHY);
    if (ref != first) dom_fail(XML_E_HIERARCHY);
    return;
  }
  if (ref != nullptr && ref == first && dom_is_declaration(first)) dom_fail(XML_E_HIERARCHY);
  switch (type) {
    case marklo::NODE_ELEMENT:
      ++elements;
      // Counts the elements that stay beside the new one. A fragment with two elements going into
      // an empty document reaches 1 and then 2, and is refused; replacing the root element passes,
      // because leaving is not counted.
      for (xmlNodePtr c = parent->children; c != nullptr; c = c->next)
        if (c != child && c != leaving && c->type == XML_ELEMENT_NODE) ++elements;
      if (elements > 1) dom_fail(XML_E_HIERARCHY);
      return;
    case marklo::NODE_TEXT:
      if (whitespace_only(child->content)) return;
      dom_fail(XML_E_HIERARCHY);
    case marklo::NODE_COMMENT:
    case marklo::NODE_PROCESSING_INSTRUCTION:
      return;
    default:
      dom_fail(XML_E_HIERARCHY);
  }
}

// Makes every check before anything is linked, so a refused insertion leaves both trees as they
// were. For a fragment this means that all its children are checked before the first one moves.
void check_insert(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr ref, xmlNodePtr leaving) {
  if (child->doc != doc_of(parent)) dom_fail(XML_E_WRONG_DOCUMENT);
  if (ref != nullptr && (ref->parent != parent || ref->type == XML_ATTRIBUTE_NODE)) dom_fail(XML_E_NOT_CHILD);
  if (!shows_children(parent)) dom_fail(XML_E_HIERARCHY);
  int elements = 0;
  if (child->type == XML_DOCUMENT_FRAG_NODE) {
    for (xmlNodePtr p = parent; p != nullptr; p = p->parent)
      if (p == child) dom_fail(XML_E_HIERARCHY);
    // The elements counter is shared by the whole fragment, since each child alone could be
    // acceptable where two together are not.
    for (xmlNodePtr c = child->children; c != nullptr; c = c->next) check_one(parent, c, ref, leaving, elements);
    return;
  }
  check_one(parent, child, ref, leaving, elements);
}

// Links child (or a fragment's children) before ref, once checked.
void move_in(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr ref) {
  if (child->type == XML_DOCUMENT_FRAG_NODE) {
    // Each child goes before the same ref, which keeps their order: a and b before r give a, b, r.
    // unlink is used instead of detach so that the fragment is not swept while its children are
    // still being taken; it ends up empty and stays with its owner.
    while (xmlNodePtr c = child->children) {
      unlink(c);
      link_child(parent, c, ref);
      declare_namespaces(c);
    }
    return;
  }
  // detach may sweep the tree that child leaves. When parent lies in that same loose tree, a
  // reference on what remains of it has to exist, or parent would be freed before the link below.
  detach(child);
  link_child(parent, child, ref);
  declare_namespaces(child);
}

// Every node below top (top included) belongs to doc from now on; uses of the
// xml namespace that `from` keeps for itself turn into doc's own.
void set_document(xmlNodePtr top, xmlDocPtr doc, xmlNsPtr from_xml_ns, xmlNsPtr xml_ns) {
  // An attribute can be handled as a node here because libxml2 lays out both structures alike up
  // to and including ns.
  auto adopt = [&](xmlNodePtr n) {
    n->doc = doc;
    if (n->ns != nullptr && n->ns == from_xml_ns) n->ns = xml_ns;
  };
  xmlNodePtr cur = top;
  while (cur != nullptr) {
    if (cur->type == XML_ELEMENT_NODE) {
      adopt(cur);
      // A namespace declaration carries its own document pointer, which has to follow the element.
      for (xmlNsPtr ns = cur->nsDef; ns != nullptr; ns = ns->next) ns->context = doc;
      for (xmlAttrPtr a = cur->properties; a != nullptr; a = a->next) {
        adopt(reinterpret_cast<xmlNodePtr>(a));
        for (xmlNodePtr t = a->children; t != nullptr; t = t->next) t->doc = doc;
      }
    } else {
      // Only doc is written for other nodes: the declarations in a DTD share just the leading
      // fields with a node, so ns must not be read from them.
      cur->doc = doc;
    }
    if (cur->children != nullptr && owns_children(cur)) {
      cur = cur->children;
      continue;
    }
    while (cur != top && cur->next == nullptr) cur = cur->parent;
    if (cur == top) break;
    cur = cur->next;
  }
}

// References belong to the original nodes. A copy must start at zero, or sweep would take it for
// held and not free it.
void clear_counts(xmlNodePtr top) {
  for_each_node(top, [](xmlNodePtr n) { n->_private = nullptr; });
}

// libxml2 links an entity reference to its declaration in the DTD as if it
// were a child. A reference may outlive the DTD (a later load, a removed
// DOCTYPE), so the link is cut: the reference's text is found by name while
// the declaration exists, and nothing reaches into a freed DTD.
void cut_entity_links(xmlNodePtr top) {
  for_each_node(top, [](xmlNodePtr n) {
    if (n->type == XML_ENTITY_REF_NODE) n->children = n->last = nullptr;
  });
}

// ---- entity expansion

// Calls visit on top and every node below it as a text is built from them:
// not into an entity reference (its text is its entity's) nor into a DTD.
template <typename F>
void for_each_text_node(xmlNodePtr top, F visit) {
  for (xmlNodePtr cur = top; cur != nullptr;) {
    visit(cur);
    const bool leaf = cur->type == XML_ENTITY_REF_NODE || cur->type == XML_DTD_NODE || cur->children == nullptr;
    if (!leaf) {
      cur = cur->children;
      continue;
    }
    while (cur != top && cur->next == nullptr) {
      cur = cur->parent;
      // Guards the climb against a chain of parents that ends before it reaches top.
      if (cur == nullptr) return;
    }
    cur = cur == top ? nullptr : cur->next;
  }
}

// The bytes of text that entity references add, counted as libxml2 builds a
// text, and capped just past kMaxEntityText.
class Expansion {
 public:
  explicit Expansion(xmlDocPtr doc) : doc_(doc) {}

  // What the references at and below node add to its text; with_attributes
  // counts those in attribute values too.
  std::uint64_t below(xmlNodePtr node, bool with_attributes) {
    // Counts only what references contribute; text written directly in the tree is already in
    // memory and cannot multiply.
    std::uint64_t total = 0;
    for_each_text_node(node, [&](xmlNodePtr n) {
      if (n->type == XML_ENTITY_REF_NODE) total = capped(total + entity(n->name, 0));
      if (with_attributes && n->type == XML_ELEMENT_NODE)
        for (xmlAttrPtr a = n->properties; a != nullptr; a = a->next)
          for (xmlNodePtr t = a->children; t != nullptr; t = t->next)
            if (t->type == XML_ENTITY_REF_NODE) total = capped(total + entity(t->name, 0));
    });
    return total;
  }

 private:
  // kMaxEntityText + 1 stands for "too much". Cutting each sum back to it keeps nested entities
  // from overflowing the counter, while the comparison with the limit still comes out right.
  static std::uint64_t capped(std::uint64_t n) { return std::min(n, kMaxEntityText + 1); }

  // The text of an entity's replacement, the references in it expanded.
  std::uint64_t entity(const xmlChar* name, int depth) {
    xmlEntityPtr ent = xmlGetDocEntity(doc_, name);
    if (ent == nullptr) return 0;
    // Each entity is measured once and then looked up. If e0 holds 10 bytes and e1 is ten
    // references to e0, e1 walks e0 once, adds 10 ten times and is stored as 100; without the
    // table the work would grow as fast as the expanded text.
    if (const auto known = sizes_.find(ent); known != sizes_.end()) return known->second;
    if (depth > kMaxNesting) return kMaxEntityText + 1;  // parsing refuses loops, not depth
    std::uint64_t total = 0;
    for_each_text_node(reinterpret_cast<xmlNodePtr>(ent), [&](xmlNodePtr n) {
      // Once past the limit the exact size no longer matters, so the remaining nodes are passed
      // over without following their references.
      if (total > kMaxEntityText) return;
      if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE)
        total = capped(total + static_cast<std::uint64_t>(xmlStrlen(n->content)));
      else if (n->type == XML_ENTITY_REF_NODE)
        total = capped(total + entity(n->name, depth + 1));
    });
    sizes_[ent] = total;
    return total;
  }

  static constexpr int kMaxNesting = 64;
  xmlDocPtr doc_;
  std::unordered_map<xmlEntityPtr, std::uint64_t> sizes_;
};

// Lets dom_check_expansion skip its walk for documents whose DTD declares no entities, or that
// have no DTD.
bool declares_entities(xmlDocPtr doc) {
  return (doc->intSubset != nullptr && doc->intSubset->entities != nullptr) ||
         (doc->extSubset != nullptr && doc->extSubset->entities != nullptr);
}

// Callback for xmlHashScan: each entry of an ID table names its document, and that must change
// when the table moves to another one.
void adopt_ids(void* payload, void* doc, const xmlChar*) { static_cast<xmlIDPtr>(payload)->doc = static_cast<xmlDocPtr>(doc); }

// Takes charge of doc at once: if the state cannot be allocated, doc is freed here and the caller
// must not touch it again.
DocState* attach_state(xmlDocPtr doc) {
  auto* state = new (std::nothrow) DocState;
  if (state == nullptr) {
    xmlFreeDoc(doc);
    dom_fail(E_OUTOFMEMORY);
  }
  doc->_private = state;
  return state;
}

}  // namespace

// ---- texts

std::string utf8_from_narrow(const char* text) { return text != nullptr ? plat::cp1251_to_utf8(text) : std::string(); }

// The length comes from the BSTR itself, so zero characters inside the text are kept. A null BSTR
// reads as an empty string.
std::string utf8_from_bstr(BSTR text) {
  return text != nullptr ? plat::utf16_to_utf8(std::u16string_view(text, SysStringLen(text))) : std::string();
}

std::string utf8_from_variant(const plat::Variant& value) {
  auto text = value.to_utf8();
  if (!text) dom_fail(text.hr);
  return std::move(text.value);
}

// The caller owns the result and has to free it with SysFreeString or hand it on.
BSTR new_bstr(std::string_view utf8) {
  const std::u16string text = plat::utf8_to_utf16(utf8);
  BSTR b = SysAllocStringLen(text.data(), static_cast<std::uint32_t>(text.size()));
  if (b == nullptr) throw std::bad_alloc();
  return b;
}

// ---- documents

xmlDocPtr dom_new_document() {
  // xmlInitParser has to finish before another thread uses the library; call_once makes concurrent
  // first callers wait for it.
  static std::once_flag init;
  std::call_once(init, [] { xmlInitParser(); });
  xmlDocPtr doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
  if (doc == nullptr) dom_fail(E_OUTOFMEMORY);
  // The tree holds UTF-8; so marked, libxml2 writes attribute values as they
  // are instead of as character references. Saving names its own encoding.
  doc->encoding = xmlStrdup(reinterpret_cast<const xmlChar*>("UTF-8"));
  attach_state(doc);
  return doc;
}

// Valid only for documents that went through attach_state. One that comes straight from the parser
// has no DocState, so dom_addref and dom_release must not be used on its nodes.
DocState& dom_state(xmlDocPtr doc) { return *static_cast<DocState*>(doc->_private); }

// Counting in the document as well is what keeps doc and its state valid for a node that was
// removed from the tree.
void dom_addref(xmlNodePtr node) {
  xmlDocPtr doc = doc_of(node);
  if (!is_document(node)) set_count(node, count_of(node) + 1);
  ++dom_state(doc).refs;
}

void dom_release(xmlNodePtr node) {
  xmlDocPtr doc = doc_of(node);
  if (!is_document(node)) {
    set_count(node, count_of(node) - 1);
    // From here on node may be freed, which is why doc was read first. The document's own count
    // drops only afterwards, because freeing a node still needs its document.
    if (count_of(node) == 0) sweep(top_of(node));
  }
  DocState* state = &dom_state(doc);
  if (--state->refs == 0) {
    xmlFreeDoc(doc);
    delete state;
  }
}

// Checks for null only; the pointer is otherwise taken to be a live node.
xmlNodePtr node_of(XmlRawNode* raw) {
  if (raw == nullptr) dom_fail(E_INVALIDARG);
  return reinterpret_cast<xmlNodePtr>(raw);
}

// ---- what a node is

int dom_type(xmlNodePtr node) {
  switch (node->type) {
    case XML_ELEMENT_NODE: return NODE_ELEMENT;
    case XML_ATTRIBUTE_NODE: return NODE_ATTRIBUTE;
    case XML_TEXT_NODE: return NODE_TEXT;
    case XML_CDATA_SECTION_NODE: return NODE_CDATA_SECTION;
    case XML_ENTITY_REF_NODE: return NODE_ENTITY_REFERENCE;
    case XML_ENTITY_NODE:
    case XML_ENTITY_DECL: return NODE_ENTITY;
    case XML_PI_NODE: return NODE_PROCESSING_INSTRUCTION;
    case XML_COMMENT_NODE: return NODE_COMMENT;
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE: return NODE_DOCUMENT;
    case XML_DOCUMENT_TYPE_NODE:
    case XML_DTD_NODE: return NODE_DOCUMENT_TYPE;
    case XML_DOCUMENT_FRAG_NODE: return NODE_DOCUMENT_FRAGMENT;
    case XML_NOTATION_NODE: return NODE_NOTATION;
    default: return NODE_INVALID;
  }
}

namespace {
// Indexed by the NODE_ constants, so the order must match theirs, from element at 1 to notation at
// 12. Entry 0 is the empty string for an invalid type.
constexpr const char* kTypeStrings[] = {
    "",        "element",  "attribute",    "text",     "cdatasection",     "entityreference", "entity",
    "processinginstruction", "comment", "document", "documenttype", "documentfragment", "notation",
};
}  // namespace

const char* dom_type_string(int type) {
  return type > 0 && type <= NODE_NOTATION ? kTypeStrings[type] : "";
}

int dom_type_from_string(std::string_view name) {
  // Starts at NODE_ELEMENT so that an empty name does not match entry 0; it gives NODE_INVALID
  // instead. The comparison is case sensitive.
  for (int t = NODE_ELEMENT; t <= NODE_NOTATION; ++t)
    if (name == kTypeStrings[t]) return t;
  return NODE_INVALID;
}

std::string dom_name(xmlNodePtr node) {
  switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE:
      // An element or attribute without a namespace may carry the colon in its own name, so
      // "p:item" comes out the same whether the prefix is in ns or in name.
      if (node->ns != nullptr && node->ns->prefix != nullptr)
        return utf8_of(node->ns->prefix) + ":" + utf8_of(node->name);
      return utf8_of(node->name);
    case XML_TEXT_NODE: return "#text";
    case XML_CDATA_SECTION_NODE: return "#cdata-section";
    case XML_COMMENT_NODE: return "#comment";
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE: return "#document";
    case XML_DOCUMENT_FRAG_NODE: return "#document-fragment";
    default: return utf8_of(node->name);
  }
}

std::string dom_local_name(xmlNodePtr node) {
  const std::string name = dom_name(node);
  if (!name.empty() && name[0] == '#') return std::string();
  if (node->type != XML_ELEMENT_NODE && node->type != XML_ATTRIBUTE_NODE) return name;
  // With a namespace the stored name is already the local part. Without one the text after the
  // first colon is used, so an attribute created as "p:id" gives "id" here and "p" from
  // dom_prefix.
  if (node->ns != nullptr) return utf8_of(node->name);
  const auto colon = name.find(':');
  return colon == std::string::npos ? name : name.substr(colon + 1);
}

std::string dom_prefix(xmlNodePtr node) {
  if (node->type != XML_ELEMENT_NODE && node->type != XML_ATTRIBUTE_NODE) return std::string();
  if (node->ns != nullptr) return utf8_of(node->ns->prefix);
  const std::string name = utf8_of(node->name);
  const auto colon = name.find(':');
  return colon == std::string::npos ? std::string() : name.substr(0, colon);
}

std::string dom_namespace_uri(xmlNodePtr node) {
  if ((node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE) && node->ns != nullptr)
    return utf8_of(node->ns->href);
  return std::string();
}

bool dom_is_declaration(xmlNodePtr node) {
  return node->type == XML_PI_NODE && node->name != nullptr && std::strcmp(reinterpret_cast<const char*>(node->name), "xml") == 0;
}

bool dom_has_value(xmlNodePtr node) {
  switch (node->type) {
    case XML_ATTRIBUTE_NODE:
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
      return true;
    default:
      return false;
  }
}

// Has to run before libxml2 builds the text, as the point is to refuse the allocation and not to
// measure it afterwards.
void dom_check_expansion(xmlNodePtr node, bool with_attributes) {
  xmlDocPtr doc = doc_of(node);
  if (doc == nullptr || !declares_entities(doc)) return;
  if (Expansion(doc).below(node, with_attributes) > kMaxEntityText) dom_fail(XML_E_EXPANSION);
}

std::string dom_content(xmlNodePtr node) {
  // Attribute values are left out because xmlNodeGetContent of an element does not include them.
  dom_check_expansion(node, false);
  xmlChar* content = xmlNodeGetContent(node);
  std::string out = utf8_of(content);
  xmlFree(content);
  return out;
}

void dom_set_value(xmlNodePtr node, const std::string& utf8) {
  switch (node->type) {
    case XML_ATTRIBUTE_NODE:
      // dom_set_value and dom_set_text call each other, but for different node types, so the calls
      // end after one step: attributes are done there, texts, comments and instructions here.
      dom_set_text(node, utf8);
      return;
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
      // These hold their text themselves; no node is freed here.
      xmlNodeSetContent(node, xml_chars(utf8));
      return;
    default:
      dom_fail(XML_E_NODE_TYPE);
  }
}

void dom_set_text(xmlNodePtr node, const std::string& utf8) {
  switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE:
    case XML_DOCUMENT_FRAG_NODE: {
      // The new text is made before the old children go, so running out of memory leaves the old
      // content in place. An attribute gets a text node even for an empty value, while an element
      // or fragment set to "" ends up with no children. The string is stored literally, so "a & b"
      // needs no escaping.
      xmlNodePtr text = utf8.empty() && node->type != XML_ATTRIBUTE_NODE ? nullptr : new_text(node->doc, utf8);
      dom_remove_all_children(node);
      if (text != nullptr) link_child(node, text, nullptr);
      return;
    }
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
      dom_set_value(node, utf8);
      return;
    default:
      dom_fail(XML_E_NODE_TYPE);
  }
}

// ---- navigation

xmlNodePtr dom_parent(xmlNodePtr node) { return node->type == XML_ATTRIBUTE_NODE ? nullptr : node->parent; }
xmlNodePtr dom_first_child(xmlNodePtr node) { return shows_children(node) ? node->children : nullptr; }
xmlNodePtr dom_last_child(xmlNodePtr node) { return shows_children(node) ? node->last : nullptr; }
// An attribute is linked to its neighbours through next and prev, but these are not siblings in
// the DOM sense, so they are hidden, as its parent is.
xmlNodePtr dom_previous(xmlNodePtr node) { return node->type == XML_ATTRIBUTE_NODE ? nullptr : node->prev; }
xmlNodePtr dom_next(xmlNodePtr node) { return node->type == XML_ATTRIBUTE_NODE ? nullptr : node->next; }

int dom_child_count(xmlNodePtr node) {
  int count = 0;
  for (xmlNodePtr c = dom_first_child(node); c != nullptr; c = c->next) ++count;
  return count;
}

xmlNodePtr dom_child_at(xmlNodePtr node, std::int32_t index) {
  // A negative index and one past the end both give null. Each call walks from the first child, so
  // visiting n children by index costs on the order of n squared steps; dom_next avoids that.
  if (index < 0) return nullptr;
  xmlNodePtr c = dom_first_child(node);
  for (; c != nullptr && index > 0; --index) c = c->next;
  return c;
}

// ---- changes

void dom_insert(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr ref) {
  // Handled before the checks because ref would be unlinked together with child and could no
  // longer mark the place.
  if (ref == child) {  // before itself: it stays where it is
    if (child->parent != parent) dom_fail(XML_E_NOT_CHILD);
    return;
  }
  check_insert(parent, child, ref, nullptr);
  move_in(parent, child, ref);
}

// The nodes taken out are held until the end, so that they cannot be freed
// while still in use here; letting go frees them when nothing else holds them.
void dom_replace(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr old_child) {
  if (old_child->parent != parent || old_child->type == XML_ATTRIBUTE_NODE) dom_fail(XML_E_NOT_CHILD);
  if (child == old_child) return;
  // If child directly follows old_child it is about to move, so it cannot mark the place. With
  // [old, child, x] the mark becomes x and the result is [child, x].
  xmlNodePtr ref = old_child->next == child ? child->next : old_child->next;
  check_insert(parent, child, ref, old_child);
  NodeRef hold(old_child);
  detach(old_child);
  move_in(parent, child, ref);
}

void dom_remove(xmlNodePtr parent, xmlNodePtr child) {
  if (child->parent != parent || child->type == XML_ATTRIBUTE_NODE) dom_fail(XML_E_NOT_CHILD);
  NodeRef hold(child);
  detach(child);
}

void dom_remove_all_children(xmlNodePtr parent) {
  while (xmlNodePtr c = parent->children) {
    // A child that is still referenced, or has a referenced node below it, survives as a loose
    // tree of the same document; others are freed at once.
    unlink(c);
    sweep(c);
  }
}

void dom_normalize(xmlNodePtr node) {
  // The parents are collected first because merging frees text nodes, and a running walk could be
  // standing on one. No text is in the list, so its pointers stay valid.
  std::vector<xmlNodePtr> parents;
  for_each_node(node, [&](xmlNodePtr n) {
    if (n->type == XML_ELEMENT_NODE || n->type == XML_DOCUMENT_FRAG_NODE || is_document(n)) parents.push_back(n);
  });
  for (xmlNodePtr parent : parents) {
    for (xmlNodePtr c = parent->children; c != nullptr;) {
      xmlNodePtr next = c->next;
      if (c->type == XML_TEXT_NODE) {
        if (c->content == nullptr || c->content[0] == 0) {
          dom_remove(parent, c);
        } else {
          // Joins a run of texts into its first node: "a", "b", "" before an element become a
          // single "ab". A CDATA section ends the run. The successor is read before the removal,
          // which may free next.
          while (next != nullptr && next->type == XML_TEXT_NODE) {
            xmlNodeAddContent(c, next->content);
            xmlNodePtr after = next->next;
            dom_remove(parent, next);
            next = after;
          }
        }
      }
      c = next;
    }
  }
}

// The new node has no parent and no reference, so until it is linked or counted the caller must
// free it on failure, as dom_set_attribute does.
xmlNodePtr dom_create(xmlDocPtr doc, int type, const std::string& name, const std::string& namespace_uri,
                      const std::string& data) {
  xmlNodePtr n = nullptr;
  switch (type) {
    case NODE_ELEMENT:
      check_name(name);
      if (namespace_uri.empty()) {
        n = xmlNewDocNode(doc, nullptr, xml_chars(name), nullptr);
      } else {
        // With a namespace the name is split: "p:item" becomes the local name "item" and a
        // declaration of prefix p on the element itself. A name without a colon makes it the
        // default namespace.
        const auto colon = name.find(':');
        const std::string local = colon == std::string::npos ? name : name.substr(colon + 1);
        const std::string prefix = colon == std::string::npos ? std::string() : name.substr(0, colon);
        n = xmlNewDocNode(doc, nullptr, xml_chars(local), nullptr);
        if (n != nullptr) {
          xmlNsPtr ns = xmlNewNs(n, xml_chars(namespace_uri), prefix.empty() ? nullptr : xml_chars(prefix));
          if (ns == nullptr) {
            xmlFreeNode(n);
            dom_fail(E_OUTOFMEMORY);
          }
          // xmlNewNs only declares the namespace on the element; this call puts the element into
          // it.
          xmlSetNs(n, ns);
        }
      }
      break;
    case NODE_ATTRIBUTE:
      check_name(name);
      if (!namespace_uri.empty()) dom_fail(E_NOTIMPL);  // nothing here declares one for it
      n = reinterpret_cast<xmlNodePtr>(xmlNewDocProp(doc, xml_chars(name), nullptr));
      break;
    case NODE_TEXT:
      n = xmlNewDocText(doc, xml_chars(data));
      break;
    case NODE_CDATA_SECTION:
      n = xmlNewCDataBlock(doc, xml_chars(data), static_cast<int>(data.size()));
      break;
    case NODE_COMMENT:
      n = xmlNewDocComment(doc, xml_chars(data));
      break;
    case NODE_PROCESSING_INSTRUCTION:
      check_name(name);
      n = xmlNewDocPI(doc, xml_chars(name), data.empty() ? nullptr : xml_chars(data));
      break;
    case NODE_DOCUMENT_FRAGMENT:
      n = xmlNewDocFragment(doc);
      break;
    case NODE_ENTITY_REFERENCE:
    case NODE_ENTITY:
    case NODE_DOCUMENT:
    case NODE_DOCUMENT_TYPE:
    case NODE_NOTATION:
      dom_fail(XML_E_NODE_TYPE);
    default:
      dom_fail(E_INVALIDARG);
  }
  if (n == nullptr) dom_fail(E_OUTOFMEMORY);
  return n;
}

xmlNodePtr dom_clone(xmlNodePtr node, bool deep) {
  if (is_document(node)) {
    xmlDocPtr source = doc_of(node);
    xmlDocPtr copy = xmlCopyDoc(source, deep ? 1 : 0);
    if (copy == nullptr) dom_fail(E_OUTOFMEMORY);
    // The counts are cleared before anyone can see the copy. A shallow copy of a document has no
    // children, so the loop does nothing then.
    for (xmlNodePtr c = copy->children; c != nullptr; c = c->next) {
      clear_counts(c);
      cut_entity_links(c);
    }
    DocState* state = attach_state(copy);
    const DocState& from = dom_state(source);
    // Settings are carried over, but neither references nor the last error: the copy is a separate
    // document with its own lifetime.
    state->validate_on_parse = from.validate_on_parse;
    state->resolve_externals = from.resolve_externals;
    state->preserve_white_space = from.preserve_white_space;
    state->selection_namespaces = from.selection_namespaces;
    return as_node(copy);
  }
  // In xmlDocCopyNode 1 copies everything below, and 2 copies only the node with its attributes
  // and namespaces. A shallow clone of an element therefore keeps its attributes.
  xmlNodePtr copy = xmlDocCopyNode(node, node->doc, deep ? 1 : 2);
  if (copy == nullptr) dom_fail(E_OUTOFMEMORY);
  clear_counts(copy);
  cut_entity_links(copy);
  return copy;
}

// ---- attributes

int dom_attr_count(xmlNodePtr element) {
  // The attribute functions that read properties without a type check need an element: other node
  // types do not have that field in use.
  int count = 0;
  for (xmlAttrPtr a = element->properties; a != nullptr; a = a->next) ++count;
  return count;
}

xmlNodePtr dom_attr_at(xmlNodePtr element, std::int32_t index) {
  if (index < 0) return nullptr;
  xmlAttrPtr a = element->properties;
  for (; a != nullptr && index > 0; --index) a = a->next;
  return reinterpret_cast<xmlNodePtr>(a);
}

xmlNodePtr dom_find_attr(xmlNodePtr element, const std::string& name) {
  for (xmlAttrPtr a = element->properties; a != nullptr; a = a->next) {
    auto* n = reinterpret_cast<xmlNodePtr>(a);
    // Compares the name as written, prefix included, so "a:id" and "b:id" differ even when both
    // prefixes stand for one namespace. dom_find_attr_ns ignores the prefix and would treat them
    // as equal.
    if (dom_name(n) == name) return n;
  }
  return nullptr;
}

xmlNodePtr dom_find_attr_ns(xmlNodePtr element, const std::string& local_name, const std::string& namespace_uri) {
  for (xmlAttrPtr a = element->properties; a != nullptr; a = a->next) {
    auto* n = reinterpret_cast<xmlNodePtr>(a);
    if (dom_local_name(n) == local_name && dom_namespace_uri(n) == namespace_uri) return n;
  }
  return nullptr;
}

void dom_put_attr(xmlNodePtr element, xmlNodePtr attr) {
  if (attr->type != XML_ATTRIBUTE_NODE) dom_fail(XML_E_HIERARCHY);
  if (attr->doc != element->doc) dom_fail(XML_E_WRONG_DOCUMENT);
  if (attr->parent == element) return;
  // An attribute belongs to one element at a time; it has to be removed from the other one first.
  if (attr->parent != nullptr) dom_fail(XML_E_ATTR_IN_USE);
  xmlNodePtr old = dom_find_attr(element, dom_name(attr));
  NodeRef hold(old);
  // The new attribute is linked before the old one goes, so that it takes over the old one's
  // position. hold keeps old alive through the unlink and frees it on return if nobody else refers
  // to it.
  link_attr(element, reinterpret_cast<xmlAttrPtr>(attr), reinterpret_cast<xmlAttrPtr>(old));
  if (old != nullptr) unlink(old);
  declare_namespaces(element);
}

void dom_remove_attr(xmlNodePtr element, xmlNodePtr attr) {
  if (attr->type != XML_ATTRIBUTE_NODE || attr->parent != element) dom_fail(XML_E_NOT_CHILD);
  NodeRef hold(attr);
  unlink(attr);
}

void dom_set_attribute(xmlNodePtr element, const std::string& name, const std::string& value) {
  if (element->type != XML_ELEMENT_NODE) dom_fail(XML_E_NODE_TYPE);
  // An existing attribute keeps its node and only its text changes, so callers holding it see the
  // new value.
  if (xmlNodePtr attr = dom_find_attr(element, name)) {
    dom_set_text(attr, value);
    return;
  }
  xmlNodePtr attr = dom_create(element->doc, NODE_ATTRIBUTE, name, std::string(), std::string());
  try {
    dom_set_text(attr, value);
  } catch (...) {
    // attr is neither linked nor counted yet, so no sweep would reach it.
    xmlFreeNode(attr);
    throw;
  }
  link_attr(element, reinterpret_cast<xmlAttrPtr>(attr), nullptr);
}

// Gives the matches in document order, without node itself. The pointers are not counted: they
// hold only as long as the caller changes nothing or takes references.
std::vector<xmlNodePtr> dom_elements_by_name(xmlNodePtr node, const std::string& name) {
  std::vector<xmlNodePtr> found;
  const bool all = name == "*";
  for_each_node(node, [&](xmlNodePtr n) {
    if (n != node && n->type == XML_ELEMENT_NODE && (all || dom_name(n) == name)) found.push_back(n);
  });
  return found;
}

// ---- loading

void dom_drop_blank_texts(xmlDocPtr parsed) {
  // Collected first and freed after the walk, which would otherwise step on from a freed node.
  // They are freed without a look at counts, so this is only for a tree that nobody refers to yet.
  std::vector<xmlNodePtr> blanks;
  for (xmlNodePtr top = parsed->children; top != nullptr; top = top->next)
    for_each_node(top, [&](xmlNodePtr n) {
      if (n->type == XML_TEXT_NODE && n->parent != nullptr && n->parent->type != XML_ATTRIBUTE_NODE &&
          whitespace_only(n->content) && xmlNodeGetSpacePreserve(n->parent) != 1)
        blanks.push_back(n);
    });
  for (xmlNodePtr n : blanks) {
    xmlUnlinkNode(n);
    xmlFreeNode(n);
  }
}

// The caller keeps ownership of parsed, which is left without children, external subset or ID
// tables.
void dom_take_tree(xmlDocPtr doc, xmlDocPtr parsed) {
  // The xml namespace (xml:space, xml:lang) lives in the document itself.
  xmlNsPtr xml_ns = nullptr;
  if (parsed->oldNs != nullptr) {
    // Looked up before anything is removed, as it is the step here that can fail: on failure the
    // old tree is still whole.
    xml_ns = xmlSearchNs(doc, as_node(doc), reinterpret_cast<const xmlChar*>("xml"));
    if (xml_ns == nullptr) dom_fail(E_OUTOFMEMORY);
  }
  dom_remove_all_children(as_node(doc));
  while (xmlNodePtr c = parsed->children) {
    xmlUnlinkNode(c);  // also clears parsed->intSubset when c is the DTD
    // The nodes must stop pointing at parsed and at its xml namespace, since both end when the
    // caller frees parsed.
    set_document(c, doc, parsed->oldNs, xml_ns);
    cut_entity_links(c);
    link_child(as_node(doc), c, nullptr);
    if (c->type == XML_DTD_NODE) doc->intSubset = reinterpret_cast<xmlDtdPtr>(c);
  }
  if (doc->extSubset != nullptr) xmlFreeDtd(doc->extSubset);
  // exchange leaves null behind, so that freeing parsed does not free the subset a second time;
  // ids and refs below are moved the same way.
  doc->extSubset = std::exchange(parsed->extSubset, nullptr);
  if (doc->extSubset != nullptr)
    set_document(reinterpret_cast<xmlNodePtr>(doc->extSubset), doc, parsed->oldNs, xml_ns);
  if (doc->ids != nullptr) xmlFreeIDTable(static_cast<xmlIDTablePtr>(doc->ids));
  doc->ids = std::exchange(parsed->ids, nullptr);
  // The entries still name parsed as their document, so each is pointed at doc.
  if (doc->ids != nullptr) xmlHashScan(static_cast<xmlHashTablePtr>(doc->ids), adopt_ids, doc);
  if (doc->refs != nullptr) xmlFreeRefTable(static_cast<xmlRefTablePtr>(doc->refs));
  doc->refs = std::exchange(parsed->refs, nullptr);
}

}  // namespace marklo
