// J7XmlNamedNodeMap: the attributes of an element, following them as they change.
// Failures: as marklo/marklo.h says.
#pragma once

#include "marklo/marklo.h"

class J7XmlNamedNodeMap {
 public:
  virtual void Destroy(int flags) = 0;  // as J7XmlDomNode::Destroy

  virtual J7XmlNode* getNamedItem(const char* name) = 0;
  // Adds the attribute, or puts it in place of the one of the same name.
  virtual int setNamedItem(XmlRawNode* attribute) = 0;
  virtual int removeNamedItem(const char* name) = 0;  // a missing one is no failure
  virtual J7XmlNode* get_item(std::int32_t index) = 0;  // NULL without a box when out of range
  virtual int get_length() = 0;
  virtual J7XmlNode* getQualifiedItem(const char* base_name, const char* namespace_uri) = 0;
  virtual int removeQualifiedItem(const char* base_name, const char* namespace_uri) = 0;
  virtual J7XmlNode* nextNode() = 0;
  virtual void reset() = 0;
  virtual void* get__newEnum() = 0;  // no enumerators here: fails, 0
  virtual int IsValid() = 0;

 protected:
  J7XmlNamedNodeMap() = default;
  J7XmlNamedNodeMap(const J7XmlNamedNodeMap&) = delete;
  J7XmlNamedNodeMap& operator=(const J7XmlNamedNodeMap&) = delete;
  ~J7XmlNamedNodeMap() = default;
};
