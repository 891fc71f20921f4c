// The warning boxes a test ran, as each writes its journal line
// "<caption>: <text> [<buttons>] -> <answer>"; the box's template comes from
// the language library while the record lives.
#pragma once

#include <string>
#include <vector>

#include "core/msg/tmpl_lookup.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"

namespace ordel_test {

class ZwarnRecord {
 public:
  ZwarnRecord() {
    tmpl_language_finder_install();
    plat::headless_ui().set_journal_sink([this](const std::string& line) {
      if (line.find("] -> ") != std::string::npos) lines_.push_back(line);
    });
  }
  ZwarnRecord(const ZwarnRecord&) = delete;
  ZwarnRecord& operator=(const ZwarnRecord&) = delete;
  ~ZwarnRecord() {
    plat::headless_ui().set_journal_sink(nullptr);
    plat::tmpl_set_finder(nullptr);
  }

  std::size_t count() const { return lines_.size(); }
  void clear() { lines_.clear(); }
  // Whether box i showed this caption and text.
  bool showed(std::size_t i, const std::string& caption, const std::string& text) const {
    return i < lines_.size() && lines_[i].rfind(caption + ": " + text + " [", 0) == 0;
  }
  const std::string& line(std::size_t i) const { return lines_.at(i); }

 private:
  std::vector<std::string> lines_;
};

}  // namespace ordel_test
