// The objects the library hands out, as the library itself sees them: the
// factories that wrap a node into a new object of the right class, and the 36
// node operations written once for every class that carries them.
#pragma once

#include <memory>
#include <vector>

#include "libs/xml/dom_io.h"
#include "libs/xml/dom_tree.h"
#include "libs/xml/xml_error.h"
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

namespace marklo {

// Frees a BSTR when it goes out of scope.
struct BstrFree {
  // A BSTR comes from the SysAllocString family and has a length stored in front of its text, so
  // it must go back through SysFreeString and never through delete.
  void operator()(OLECHAR* text) const { SysFreeString(text); }
};
using OwnBstr = std::unique_ptr<OLECHAR, BstrFree>;

// New objects over a node; each takes a reference of its own. Null gives null.
J7XmlNode* make_node(xmlNodePtr node);
// The wrapping does not compare the node's type with the class, so a caller of a specific factory
// must already know that the node is of that type.
J7XmlElement* make_element(xmlNodePtr node);
J7XmlAttribute* make_attribute(xmlNodePtr node);
J7XmlText* make_text(xmlNodePtr node);  // a text or a CDATA section
J7XmlCDataSection* make_cdata_section(xmlNodePtr node);
J7XmlComment* make_comment(xmlNodePtr node);
J7XmlProcessingInstruction* make_processing_instruction(xmlNodePtr node);
J7XmlOwnerDocument* make_owner_document(xmlDocPtr doc);
// Takes the parent and not its children, since this list follows the tree; make_node_list below is
// given the nodes themselves.
J7XmlNodeList* make_child_list(xmlNodePtr parent);
J7XmlNodeList* make_node_list(const std::vector<xmlNodePtr>& nodes);
J7XmlNamedNodeMap* make_attribute_map(xmlNodePtr element);
J7XmlParseError* make_parse_error(const ParseErrorInfo& info);
J7XmlDocument* new_document();  // reports its failure and lets it through

// Ancestors through get_parentNode, as GetDepth counts them.
int depth_of(J7XmlDomNode& node);

// A wrapped call that either ends in its failure value or lets the failure
// through, as the operation's class says.
template <bool kLetThrough, typename R, typename F>
R wrapped(R fail_value, F&& body) {
  // The flag is settled at compile time, so each class contains just one of the two behaviours.
  // fail_value matters only in the caught branch; in the other the failure leaves as an exception.
  if constexpr (kLetThrough)
    return reported(std::forward<F>(body));
  else
    return caught(fail_value, std::forward<F>(body));
}

// The 36 node operations over a referenced node. kNameLetsThrough and
// kTransformLetsThrough mark the classes whose get_nodeName or
// transformNodeToObject let a failure reach the caller.
template <class Iface, bool kNameLetsThrough = false, bool kTransformLetsThrough = false>
class NodeObject : public Iface {
 public:
  // The base is initialised before ref_, so ref still holds the node when raw_of reads it; the
  // move comes afterwards. The plain pointer kept in the base stays valid because ref_ holds its
  // reference for as long as the object exists.
  explicit NodeObject(NodeRef ref) : Iface(raw_of(ref.get())), ref_(std::move(ref)) {}
  NodeObject(const NodeObject&) = delete;
  NodeObject& operator=(const NodeObject&) = delete;
  // Destroy deletes through a NodeObject pointer while the object is of a derived class, so this
  // destructor must be virtual. Those of the interfaces are protected and not virtual.
  virtual ~NodeObject() = default;

  // Objects are always made on the library's heap, so Destroy always frees.
  void Destroy(int) override { delete this; }

  BSTR get_nodeName() override {
    // BSTR is spelled out because the result type would otherwise be deduced from nullptr.
    return wrapped<kNameLetsThrough, BSTR>(nullptr, [&] { return new_bstr(dom_name(node())); });
  }
  plat::Variant get_nodeValue() override {
    return caught(plat::Variant(), [&] {
      // VT_NULL marks a node type that has no value at all; a node that can have one but is empty
      // gives an empty text instead.
      return dom_has_value(node()) ? plat::Variant::from_utf8(dom_content(node())) : plat::Variant::null();
    });
  }
  int put_nodeValue(plat::Variant value) override {
    return caught(0, [&] {
      dom_set_value(node(), utf8_from_variant(value));
      return 1;
    });
  }
  int get_nodeType() override {
    // 0 is free to mean failure, as DOM node types count from 1.
    return caught(0, [&] { return dom_type(node()); });
  }
  J7XmlNode* get_parentNode() override {
    return caught<J7XmlNode*>(nullptr, [&] { return make_node(dom_parent(node())); });
  }
  J7XmlNodeList* get_childNodes() override {
    return caught<J7XmlNodeList*>(nullptr, [&] { return make_child_list(node()); });
  }
  J7XmlNode* get_firstChild() override {
    return caught<J7XmlNode*>(nullptr, [&] { return make_node(dom_first_child(node())); });
  }
  J7XmlNode* get_lastChild() override {
    return caught<J7XmlNode*>(nullptr, [&] { return make_node(dom_last_child(node())); });
  }
  J7XmlNode* get_previousSibling() override {
    return caught<J7XmlNode*>(nullptr, [&] { return make_node(dom_previous(node())); });
  }
  J7XmlNode* get_nextSibling() override {
    return caught<J7XmlNode*>(nullptr, [&] { return make_node(dom_next(node())); });
  }
  J7XmlNamedNodeMap* get_attributes() override {
    return caught<J7XmlNamedNodeMap*>(nullptr, [&]() -> J7XmlNamedNodeMap* {
      // Nodes other than elements get NULL without a failure being raised; SetAttr, GetAttr and
      // GetAttrCount rely on it to answer 0 for them.
      return node()->type == XML_ELEMENT_NODE ? make_attribute_map(node()) : nullptr;
    });
  }
  int insertBefore(XmlRawNode* new_child, XmlRawNode* ref_child) override {
    return caught(0, [&] {
      // Only the reference child may be null, so it alone is tested before node_of; a null
      // reference means the end of the children, the same call that appendChild makes.
      dom_insert(node(), node_of(new_child), ref_child != nullptr ? node_of(ref_child) : nullptr);
      return 1;
    });
  }
  int replaceChild(XmlRawNode* new_child, XmlRawNode* old_child) override {
    return caught(0, [&] {
      dom_replace(node(), node_of(new_child), node_of(old_child));
      return 1;
    });
  }
  int removeChild(XmlRawNode* child) override {
    return caught(0, [&] {
      dom_remove(node(), node_of(child));
      return 1;
    });
  }
  int appendChild(XmlRawNode* child) override {
    return caught(0, [&] {
      dom_insert(node(), node_of(child), nullptr);
      return 1;
    });
  }
  int hasChildNodes() override {
    // -1 is VARIANT_TRUE, so callers should compare with 0 and not with 1.
    return caught(0, [&] { return dom_first_child(node()) != nullptr ? -1 : 0; });
  }
  J7XmlOwnerDocument* get_ownerDocument() override {
    return caught<J7XmlOwnerDocument*>(nullptr, [&]() -> J7XmlOwnerDocument* {
      // A document has no owner, and the NULL for it is no failure. SetAttr and SetValue stop with
      // 0 on it.
      return dom_type(node()) == NODE_DOCUMENT ? nullptr : make_owner_document(node()->doc);
    });
  }
  J7XmlNode* cloneNode(VARIANT_BOOL deep) override {
    // Comparing with VARIANT_FALSE makes every nonzero value deep, so 1 works as well as -1.
    return caught<J7XmlNode*>(nullptr, [&] { return make_node(dom_clone(node(), deep != VARIANT_FALSE)); });
  }
  BSTR get_nodeTypeString() override {
    return caught<BSTR>(nullptr, [&] { return new_bstr(dom_type_string(dom_type(node()))); });
  }
  BSTR get_text() override {
    return caught<BSTR>(nullptr, [&] { return new_bstr(dom_content(node())); });
  }
  int put_text(const char* text) override {
    return caught(0, [&] {
      dom_set_text(node(), utf8_from_narrow(text));
      return 1;
    });
  }
  int get_specified() override { return -1; }
  J7XmlNode* get_definition() override { return nullptr; }
  // Without schemas an element's typed value is its text.
  plat::Variant get_nodeTypedValue() override {
    if (node()->type == XML_ELEMENT_NODE)
      return caught(plat::Variant(), [&] { return plat::Variant::from_utf8(dom_content(node())); });
    // Other nodes fall back to their node value, so those without one give VT_NULL, whereas an
    // element gives the text of its content.
    return get_nodeValue();
  }
  int put_nodeTypedValue(plat::Variant value) override {
    // Must split the cases as get_nodeTypedValue does, or a value written here would not be read
    // back from the same place.
    if (node()->type == XML_ELEMENT_NODE)
      return caught(0, [&] {
        dom_set_text(node(), utf8_from_variant(value));
        return 1;
      });
    return put_nodeValue(std::move(value));
  }
  plat::Variant get_dataType() override { return plat::Variant::null(); }
  int put_dataType(const char*) override {
    // dom_fail does not return, so the result type has to be written out; deduced from this body
    // it would be void and would not fit the failure value 0.
    return caught(0, []() -> int { dom_fail(E_NOTIMPL); });
  }
  BSTR get_xml() override {
    return caught<BSTR>(nullptr, [&] { return new_bstr(dom_xml(node())); });
  }
  BSTR transformNode(J7XmlDomNode*) override {
    return caught<BSTR>(nullptr, []() -> BSTR { dom_fail(E_NOTIMPL); });
  }
  J7XmlNodeList* selectNodes(const char* expression) override {
    return caught<J7XmlNodeList*>(nullptr, [&] { return make_node_list(select(expression)); });
  }
  J7XmlNode* selectSingleNode(const char* expression) override {
    return caught<J7XmlNode*>(nullptr, [&] {
      // The whole expression is evaluated and the first node taken, so this saves no work over
      // selectNodes. No match gives NULL without a failure.
      const std::vector<xmlNodePtr> nodes = select(expression);
      return make_node(nodes.empty() ? nullptr : nodes.front());
    });
  }
  int get_parsed() override { return -1; }
  BSTR get_namespaceURI() override {
    return caught<BSTR>(nullptr, [&] { return new_bstr(dom_namespace_uri(node())); });
  }
  BSTR get_prefix() override {
    return caught<BSTR>(nullptr, [&] { return new_bstr(dom_prefix(node())); });
  }
  BSTR get_baseName() override {
    return caught<BSTR>(nullptr, [&] { return new_bstr(dom_local_name(node())); });
  }
  int transformNodeToObject(J7XmlDomNode*, plat::Variant) override {
    // Fails on every call; the flag of the class decides whether the caller sees 0 or the
    // exception.
    return wrapped<kTransformLetsThrough>(0, []() -> int { dom_fail(E_NOTIMPL); });
  }

 protected:
  xmlNodePtr node() const { return ref_.get(); }
  // libxml2 places doc at the same position in every node type and lets a document's own doc point
  // to itself, so this also works when the node is the document.
  xmlDocPtr doc() const { return node()->doc; }

 private:
  std::vector<xmlNodePtr> select(const char* expression) {
    // The namespaces for selection are kept with the document and not with this object, so all
    // objects of one document select with the same ones.
    return dom_select(node(), utf8_from_narrow(expression), dom_state(doc()).selection_namespaces);
  }

  NodeRef ref_;
};

}  // namespace marklo
