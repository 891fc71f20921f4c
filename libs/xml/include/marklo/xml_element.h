// J7XmlElement: an element, as get_documentElement and createElement hand it
// out: the DOM node operations, the element operations, then the convenience
// operations.
// Failures: as marklo/marklo.h says.
#pragma once

#include "marklo/xml_convenience.h"
#include "marklo/xml_dom_node.h"

class J7XmlElement : public J7XmlDomNode {
 public:
  virtual BSTR get_tagName() = 0;
  virtual plat::Variant getAttribute(const char* name) = 0;  // VT_NULL when missing
  virtual int setAttribute(const char* name, plat::Variant value) = 0;
  virtual int removeAttribute(const char* name) = 0;  // a missing attribute is no failure
  virtual J7XmlAttribute* getAttributeNode(const char* name) = 0;
  virtual int setAttributeNode(J7XmlAttribute* attribute) = 0;
  virtual int removeAttributeNode(J7XmlAttribute* attribute) = 0;
  virtual J7XmlNodeList* getElementsByTagName(const char* name) = 0;  // "*": every element below
  virtual void normalize() = 0;  // joins neighbouring texts, drops empty ones

  MARKLO_CONVENIENCE_OPERATIONS

 protected:
  using J7XmlDomNode::J7XmlDomNode;
  ~J7XmlElement() = default;
};
