// J7XmlAttribute: an attribute, as createAttribute and getAttributeNode hand it out.
// Failures: as marklo/marklo.h says.
#pragma once

#include "marklo/xml_dom_node.h"

class J7XmlAttribute : public J7XmlDomNode {
 public:
  virtual BSTR get_name() = 0;
  virtual plat::Variant get_value() = 0;  // VT_BSTR
  virtual int put_value(plat::Variant value) = 0;
  virtual int IsValid() = 0;

 protected:
  using J7XmlDomNode::J7XmlDomNode;
  ~J7XmlAttribute() = default;
};
