// J7XmlParseError: why the last load or loadXML of a document failed, as it
// was when the object was made. errorCode is 0 after a successful load; a file
// that could not be read gives HRESULT_FROM_WIN32 of its error, malformed text
// 0xC00CE000 plus the parser's error number. Lines and positions count from 1.
// These operations let a failure through as marklo::CComException.
// Failures: as marklo/marklo.h says.
#pragma once

#include "marklo/marklo.h"

class J7XmlParseError {
 public:
  virtual void Destroy(int flags) = 0;  // as J7XmlDomNode::Destroy

  virtual int get_errorCode() = 0;
  virtual BSTR get_url() = 0;
  virtual BSTR get_reason() = 0;
  virtual BSTR get_srcText() = 0;  // the line where the error lies
  virtual int get_line() = 0;
  virtual int get_linepos() = 0;
  virtual int get_filepos() = 0;  // offset of the error in the source, from 0
  virtual int IsValid() = 0;

 protected:
  J7XmlParseError() = default;
  J7XmlParseError(const J7XmlParseError&) = delete;
  J7XmlParseError& operator=(const J7XmlParseError&) = delete;
  ~J7XmlParseError() = default;
};
