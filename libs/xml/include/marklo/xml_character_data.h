// J7XmlCharacterData: the eight operations on the characters of a text, CDATA
// section or comment, after the DOM node operations. Offsets and counts are in
// UTF-16 units; one out of range fails with E_INVALIDARG.
// Failures: as marklo/marklo.h says.
#pragma once

#include <cstdint>

#include "marklo/xml_dom_node.h"

class J7XmlCharacterData : public J7XmlDomNode {
 public:
  virtual BSTR get_data() = 0;
  virtual int put_data(const char* data) = 0;
  virtual int get_length() = 0;
  virtual BSTR substringData(std::int32_t offset, std::int32_t count) = 0;
  virtual int appendData(const char* data) = 0;
  virtual int insertData(std::int32_t offset, const char* data) = 0;
  virtual int deleteData(std::int32_t offset, std::int32_t count) = 0;
  virtual int replaceData(std::int32_t offset, std::int32_t count, const char* data) = 0;

 protected:
  using J7XmlDomNode::J7XmlDomNode;
  ~J7XmlCharacterData() = default;
};
