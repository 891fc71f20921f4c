// The document manager: one open dialog for every kind of document with the
// folder and filter of the last successful open remembered; File > New does
// nothing; module documents save in place under "TalkMdb" and "TalkPrj".
#pragma once

#include <string>

#include "tesmar/core/docs.h"

namespace tesmar::qt {

// The document kinds in registration order, by their template's resource id.
struct DocTemplate {
  int id;  // 129, 130, 131, 164
  DocKind kind;
  const char* extension;  // ".vtp", ".mdb", ".vbs", ".js"
};

// The template whose extension the path's (after its last ".") is, in any
// letter case, as the shell matches them; null for none.
const DocTemplate* template_for(const std::string& path);

class DocManager {
 public:
  // "<name>|*<ext>|" for each template, then "*.*|*.*": the filters offered.
  static std::string open_filter();

  // The open dialog (title string 61440): true with the chosen path; the
  // folder and filter are remembered for the next open.
  bool prompt_open(std::string& path);

  const std::string& folder() const { return folder_; }
  int filter_index() const { return filter_index_; }

 private:
  std::string folder_;
  int filter_index_ = 1;
};

}  // namespace tesmar::qt
