// J7XmlComment: a comment, as createComment hands it out. Its get_nodeName
// lets a failure through as marklo::CComException.
// Failures: as marklo/marklo.h says.
#pragma once

#include "marklo/xml_character_data.h"

class J7XmlComment : public J7XmlCharacterData {
 public:
  virtual int IsValid() = 0;

 protected:
  using J7XmlCharacterData::J7XmlCharacterData;
  ~J7XmlComment() = default;
};
