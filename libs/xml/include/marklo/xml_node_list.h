// J7XmlNodeList: nodes in order. A list of children (get_childNodes) follows
// the tree as it changes; the lists of selectNodes and getElementsByTagName
// hold the nodes found at the call.
// Failures: as marklo/marklo.h says.
#pragma once

#include "marklo/marklo.h"

class J7XmlNodeList {
 public:
  virtual void Destroy(int flags) = 0;  // as J7XmlDomNode::Destroy

  virtual J7XmlNode* get_item(std::int32_t index) = 0;  // NULL without a box when out of range
  virtual int get_length() = 0;
  virtual J7XmlNode* nextNode() = 0;  // NULL after the last
  virtual void reset() = 0;
  virtual void* get__newEnum() = 0;  // no enumerators here: fails, 0
  virtual int IsValid() = 0;

 protected:
  J7XmlNodeList() = default;
  J7XmlNodeList(const J7XmlNodeList&) = delete;
  J7XmlNodeList& operator=(const J7XmlNodeList&) = delete;
  ~J7XmlNodeList() = default;
};
