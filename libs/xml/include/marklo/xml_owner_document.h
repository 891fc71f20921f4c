// J7XmlOwnerDocument: the document a node belongs to, as get_ownerDocument
// hands it out. It shares the document and its switches with every other
// object of that document; it remembers no file name. Its
// transformNodeToObject lets a failure through as marklo::CComException.
// Failures: as marklo/marklo.h says.
#pragma once

#include "marklo/xml_document_base.h"

class J7XmlOwnerDocument : public J7XmlDocumentBase {
 public:
  virtual int SaveTo(const char* file_name) = 0;
  virtual int save(plat::Variant destination) = 0;  // a file name (VT_BSTR)

  MARKLO_DOCUMENT_SETTINGS_OPERATIONS
  MARKLO_DOCUMENT_CLOSING_OPERATIONS

 protected:
  using J7XmlDocumentBase::J7XmlDocumentBase;
  ~J7XmlOwnerDocument() = default;
};
