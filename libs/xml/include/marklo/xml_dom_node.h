// J7XmlDomNode: what every node object of the library starts with, the object
// destroyer and the 36 node operations in their fixed order. The node classes
// (node, element, attribute, text, CDATA section, comment, processing
// instruction) and the two document classes continue it with their own
// operations; a caller may reach any of them through this class.
//
// Results: texts are BSTRs the caller frees (NULL on failure); "-1 or 0" is a
// VARIANT_BOOL widened to int; "1 or 0" says whether the operation succeeded;
// every returned object is new and the caller's to Destroy (NULL when there is
// no such node, and on failure). A failure shows one error box first.
// Failures: as marklo/marklo.h says.
#pragma once

#include "marklo/marklo.h"

class J7XmlDomNode {
 public:
  // Ends the object and frees it; the node itself lives on while the document
  // or another object holds it. flags is 1, as for every object of the library.
  virtual void Destroy(int flags) = 0;

  virtual BSTR get_nodeName() = 0;
  virtual plat::Variant get_nodeValue() = 0;  // VT_NULL for nodes without a value
  virtual int put_nodeValue(plat::Variant value) = 0;
  virtual int get_nodeType() = 0;  // marklo::DomNodeType
  virtual J7XmlNode* get_parentNode() = 0;
  virtual J7XmlNodeList* get_childNodes() = 0;
  virtual J7XmlNode* get_firstChild() = 0;
  virtual J7XmlNode* get_lastChild() = 0;
  virtual J7XmlNode* get_previousSibling() = 0;
  virtual J7XmlNode* get_nextSibling() = 0;
  virtual J7XmlNamedNodeMap* get_attributes() = 0;  // NULL without a box for nodes without attributes
  // A null reference child appends.
  virtual int insertBefore(XmlRawNode* new_child, XmlRawNode* ref_child) = 0;
  virtual int replaceChild(XmlRawNode* new_child, XmlRawNode* old_child) = 0;
  virtual int removeChild(XmlRawNode* child) = 0;
  virtual int appendChild(XmlRawNode* child) = 0;
  virtual int hasChildNodes() = 0;  // -1 or 0
  virtual J7XmlOwnerDocument* get_ownerDocument() = 0;  // NULL for a document
  virtual J7XmlNode* cloneNode(VARIANT_BOOL deep) = 0;
  virtual BSTR get_nodeTypeString() = 0;
  // Entity references count with their entities' text, which may add at most
  // marklo::kMaxEntityText to one text: past that the call fails (XML_E_EXPANSION).
  virtual BSTR get_text() = 0;
  virtual int put_text(const char* text) = 0;
  virtual int get_specified() = 0;  // -1 or 0
  virtual J7XmlNode* get_definition() = 0;  // no schemas: always NULL
  virtual plat::Variant get_nodeTypedValue() = 0;
  virtual int put_nodeTypedValue(plat::Variant value) = 0;
  virtual plat::Variant get_dataType() = 0;  // no schemas: VT_NULL
  virtual int put_dataType(const char* type) = 0;
  virtual BSTR get_xml() = 0;
  virtual BSTR transformNode(J7XmlDomNode* stylesheet) = 0;
  // XPath 1.0, with this node as the context node. Fails (XML_E_EXPANSION)
  // when the entity references of the document would add more than
  // marklo::kMaxEntityText to a text. An entity reference shows no children.
  virtual J7XmlNodeList* selectNodes(const char* expression) = 0;
  virtual J7XmlNode* selectSingleNode(const char* expression) = 0;
  virtual int get_parsed() = 0;  // -1 or 0
  virtual BSTR get_namespaceURI() = 0;
  virtual BSTR get_prefix() = 0;
  virtual BSTR get_baseName() = 0;
  virtual int transformNodeToObject(J7XmlDomNode* stylesheet, plat::Variant output) = 0;

  // The node, for the operations above that take a raw node.
  XmlRawNode* iface() const { return iface_; }

 protected:
  explicit J7XmlDomNode(XmlRawNode* iface) : iface_(iface) {}
  J7XmlDomNode(const J7XmlDomNode&) = delete;
  J7XmlDomNode& operator=(const J7XmlDomNode&) = delete;
  ~J7XmlDomNode() = default;  // objects end through Destroy

 private:
  XmlRawNode* const iface_;
};
