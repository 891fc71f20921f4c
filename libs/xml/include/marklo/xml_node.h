// J7XmlNode: a node of any type, as navigation hands it out: the DOM node
// operations, then the convenience operations. Its get_nodeName lets a
// failure through as marklo::CComException.
// Failures: as marklo/marklo.h says.
#pragma once

#include "marklo/xml_convenience.h"
#include "marklo/xml_dom_node.h"

class J7XmlNode : public J7XmlDomNode {
 public:
  MARKLO_CONVENIENCE_OPERATIONS

 protected:
  using J7XmlDomNode::J7XmlDomNode;
  ~J7XmlNode() = default;
};
