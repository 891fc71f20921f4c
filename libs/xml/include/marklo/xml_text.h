// J7XmlText: a text node, as createTextNode and splitText hand it out.
// Failures: as marklo/marklo.h says.
#pragma once

#include <cstdint>

#include "marklo/xml_character_data.h"

class J7XmlText : public J7XmlCharacterData {
 public:
  // Keeps the characters before offset and puts the rest into a new node of
  // the same type right after this one.
  virtual J7XmlText* splitText(std::int32_t offset) = 0;
  virtual int IsValid() = 0;
  virtual int GetDepth() = 0;  // as J7XmlNode::GetDepth

 protected:
  using J7XmlCharacterData::J7XmlCharacterData;
  ~J7XmlText() = default;
};
