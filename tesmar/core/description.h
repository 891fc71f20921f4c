// A project description file (".vtp") opened for reading and changing the
// elements below its document element. Elements are looked up by name among
// that element's children; whitespace between elements is dropped on load.
//
// Failures: load returns false with the parser's reason for a file that does
// not load; a failing XML call throws CComException (tesmar/core/xml.h), which
// the public operations that use the document catch at their boundary. The
// XML library must be bound (BindXmlLibrary).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tesmar {

class DescriptionDocument {
 public:
  DescriptionDocument();
  ~DescriptionDocument();
  DescriptionDocument(const DescriptionDocument&) = delete;
  DescriptionDocument& operator=(const DescriptionDocument&) = delete;

  bool load(const std::string& path, std::string* error = nullptr);
  bool save(const std::string& path);

  // Whether the document element has a child element of that name.
  bool has(const std::string& element) const;
  // Its text; empty when it is missing.
  std::string text(const std::string& element) const;
  // The names and texts of the element's children in document order.
  std::vector<std::string> child_names(const std::string& element) const;
  std::vector<std::string> child_texts(const std::string& element) const;
  // Sets the text of the element's index-th child.
  bool set_child_text(const std::string& element, int index, const std::string& text);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tesmar
