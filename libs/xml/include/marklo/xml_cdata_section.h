// J7XmlCDataSection: a CDATA section, as createCDATASection hands it out; its
// operations are those of a text node.
// Failures: as marklo/marklo.h says.
#pragma once

#include "marklo/xml_text.h"

class J7XmlCDataSection : public J7XmlText {
 protected:
  using J7XmlText::J7XmlText;
  ~J7XmlCDataSection() = default;
};
