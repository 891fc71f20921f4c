// J7XmlProcessingInstruction: a processing instruction, as
// createProcessingInstruction hands it out. The XML declaration of a document
// is one with the target "xml".
// Failures: as marklo/marklo.h says.
#pragma once

#include "marklo/xml_dom_node.h"

class J7XmlProcessingInstruction : public J7XmlDomNode {
 public:
  virtual BSTR get_target() = 0;
  virtual BSTR get_data() = 0;
  virtual int put_data(const char* data) = 0;
  virtual int IsValid() = 0;

 protected:
  using J7XmlDomNode::J7XmlDomNode;
  ~J7XmlProcessingInstruction() = default;
};
