// The node tree under the library's objects: libxml2's tree, and what the DOM
// needs that libxml2 lacks. libxml2 nodes have no reference counts; here every
// object holds a reference on its node (counted in the node's _private), every
// reference also holds the document, and a subtree outside the document is
// freed as soon as no reference reaches into it. libxml2 calls that free or
// merge nodes on their own are not used on the tree; nodes are linked here.
#pragma once

#include <libxml/tree.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "marklo/marklo.h"

namespace marklo {

// ---- texts at the library's edge; inside, texts are UTF-8 as libxml2 keeps them
std::string utf8_from_narrow(const char* text);  // Windows-1251; null is empty
std::string utf8_from_bstr(BSTR text);
std::string utf8_from_variant(const plat::Variant& value);  // DISP_E_TYPEMISMATCH without a text
BSTR new_bstr(std::string_view utf8);                      // std::bad_alloc when out of memory
inline const xmlChar* xml_chars(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }

// ---- documents
struct ParseErrorInfo {
  std::int32_t code = 0;  // 0: the last load succeeded
  std::string url, reason, src_text;  // UTF-8
  int line = 0, linepos = 0, filepos = 0;
};

// What a document keeps beside its tree; shared by all its objects.
struct DocState {
  long refs = 0;
  bool validate_on_parse = true;
  bool resolve_externals = false;  // outside entities and DTDs are read only when asked
  bool preserve_white_space = false;
  std::string selection_namespaces;  // UTF-8, "xmlns:p='uri' ..."
  std::string url;                   // the file of the last successful load
  ParseErrorInfo last_error;
};

// An empty document with its state; it lives while references to it or to its
// nodes exist.
xmlDocPtr dom_new_document();
DocState& dom_state(xmlDocPtr doc);
inline xmlNodePtr as_node(xmlDocPtr doc) { return reinterpret_cast<xmlNodePtr>(doc); }

// ---- references
void dom_addref(xmlNodePtr node);
void dom_release(xmlNodePtr node);

// One reference, given back on destruction.
class NodeRef {
 public:
  NodeRef() = default;
  explicit NodeRef(xmlNodePtr node) : node_(node) {
    if (node_) dom_addref(node_);
  }
  NodeRef(NodeRef&& other) noexcept : node_(std::exchange(other.node_, nullptr)) {}
  NodeRef(const NodeRef&) = delete;
  NodeRef& operator=(const NodeRef&) = delete;
  NodeRef& operator=(NodeRef&&) = delete;
  ~NodeRef() {
    if (node_) dom_release(node_);
  }
  xmlNodePtr get() const { return node_; }
  explicit operator bool() const { return node_ != nullptr; }

 private:
  xmlNodePtr node_ = nullptr;
};

// ---- raw nodes, as callers pass them
inline XmlRawNode* raw_of(xmlNodePtr node) { return reinterpret_cast<XmlRawNode*>(node); }
xmlNodePtr node_of(XmlRawNode* raw);  // E_INVALIDARG for null

// ---- what a node is
int dom_type(xmlNodePtr node);  // DomNodeType; 0 for libxml2 nodes the DOM does not show
const char* dom_type_string(int type);
int dom_type_from_string(std::string_view name);  // 0 when unknown
std::string dom_name(xmlNodePtr node);  // nodeName
std::string dom_local_name(xmlNodePtr node);
std::string dom_prefix(xmlNodePtr node);
std::string dom_namespace_uri(xmlNodePtr node);
bool dom_is_declaration(xmlNodePtr node);  // the processing instruction "xml"

// nodeValue: a text for attributes, texts, CDATA sections, comments and
// processing instructions; other nodes have none.
bool dom_has_value(xmlNodePtr node);
std::string dom_content(xmlNodePtr node);  // the value, or the text of everything below
// XML_E_EXPANSION when the entity references at and below node (with_attributes:
// in attribute values too) would add more than kMaxEntityText to a text.
void dom_check_expansion(xmlNodePtr node, bool with_attributes);
void dom_set_value(xmlNodePtr node, const std::string& utf8);  // XML_E_NODE_TYPE without a value
void dom_set_text(xmlNodePtr node, const std::string& utf8);   // an element's children become one text

// ---- navigation as the DOM sees it: attributes have no parent and no
// siblings, nodes outside a tree have no parent, and only elements, documents,
// fragments and attributes show children
xmlNodePtr dom_parent(xmlNodePtr node);
xmlNodePtr dom_first_child(xmlNodePtr node);
xmlNodePtr dom_last_child(xmlNodePtr node);
xmlNodePtr dom_previous(xmlNodePtr node);
xmlNodePtr dom_next(xmlNodePtr node);
int dom_child_count(xmlNodePtr node);
xmlNodePtr dom_child_at(xmlNodePtr node, std::int32_t index);  // null out of range

// ---- changes; each checks first and changes nothing when it fails
void dom_insert(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr ref);  // null ref: append
void dom_replace(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr old_child);
void dom_remove(xmlNodePtr parent, xmlNodePtr child);
void dom_remove_all_children(xmlNodePtr parent);
void dom_normalize(xmlNodePtr node);

// ---- new nodes, outside any tree: take a reference at once, or they stay unfreed
xmlNodePtr dom_create(xmlDocPtr doc, int type, const std::string& name, const std::string& namespace_uri,
                      const std::string& data);
xmlNodePtr dom_clone(xmlNodePtr node, bool deep);  // a document gives a new document

// ---- attributes of an element
int dom_attr_count(xmlNodePtr element);
xmlNodePtr dom_attr_at(xmlNodePtr element, std::int32_t index);
xmlNodePtr dom_find_attr(xmlNodePtr element, const std::string& name);
xmlNodePtr dom_find_attr_ns(xmlNodePtr element, const std::string& local_name, const std::string& namespace_uri);
void dom_put_attr(xmlNodePtr element, xmlNodePtr attr);  // adds, or takes the place of the same name
void dom_remove_attr(xmlNodePtr element, xmlNodePtr attr);
void dom_set_attribute(xmlNodePtr element, const std::string& name, const std::string& value);

// Elements below node in document order, by name ("*": all).
std::vector<xmlNodePtr> dom_elements_by_name(xmlNodePtr node, const std::string& name);

// ---- for loading
// Drops the texts that hold nothing but blanks, except where xml:space says
// "preserve".
void dom_drop_blank_texts(xmlDocPtr parsed);
// A parsed document's tree moves into doc, in place of doc's own.
void dom_take_tree(xmlDocPtr doc, xmlDocPtr parsed);

}  // namespace marklo
