// J7XmlDocument: the document object that New_DOMDocument makes. It remembers
// the file name that load was given, for Save.
// Failures: as marklo/marklo.h says.
#pragma once

#include "marklo/xml_document_base.h"

class J7XmlDocument : public J7XmlDocumentBase {
 public:
  virtual int Save() = 0;  // SaveTo the remembered name; 0 without a box when there is none
  virtual int SaveTo(const char* file_name) = 0;
  virtual int save(plat::Variant destination) = 0;  // a file name (VT_BSTR)

  MARKLO_DOCUMENT_SETTINGS_OPERATIONS

  virtual plat::Variant get_schemas() = 0;  // no schemas: fails
  virtual int putref_schemas(plat::Variant schemas) = 0;  // fails
  virtual J7XmlParseError* validate() = 0;  // fails
  // "SelectionLanguage" ("XPath" only) and "SelectionNamespaces" (the
  // prefixes XPath expressions may use: "xmlns:a='uri' xmlns:b='uri'").
  virtual int setProperty(const char* name, plat::Variant value) = 0;
  virtual plat::Variant getProperty(const char* name) = 0;

  MARKLO_DOCUMENT_CLOSING_OPERATIONS

 protected:
  using J7XmlDocumentBase::J7XmlDocumentBase;
  ~J7XmlDocument() = default;
};
