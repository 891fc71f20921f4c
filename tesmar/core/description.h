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
  // Sets the element's own text; false when it is missing.
  bool set_text(const std::string& element, const std::string& text);
  // The name of the document element (the project's name).
  std::string root_name() const;
  // Index of the element's first child whose text is exactly text; -1 none.
  int find_child(const std::string& element, const std::string& text) const;
  // Removes the element's index-th child.
  bool remove_child(const std::string& element, int index);
  // Appends an Item with the text to MODULS with the line breaks and tabs
  // that keep it on a line of its own: after a file module a break and two
  // tabs; a set module gets a break and two tabs before and a break and one
  // tab after. False without MODULS.
  bool append_module(const std::string& text, bool set_module);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tesmar
