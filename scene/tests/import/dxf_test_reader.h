// A small reader of ASCII DXF groups (code and value lines) for the tests of
// what converts DXF entities: it fills the group record as the file reader
// does, points from their x, y and optional z groups, and plugs itself into
// the readers' seam while it lives.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "scene/import/dxf_common.h"

namespace dxf_test {

class GroupReader {
 public:
  // The lines are views into the reader's own copy of the text, trimmed of
  // blanks and CR, so that a large text is split without a copy a line.
  explicit GroupReader(const std::string& text) : text_(text) {
    lines_.reserve(static_cast<std::size_t>(std::count(text_.begin(), text_.end(), '\n')) + 1);
    std::size_t at = 0;
    while (at < text_.size()) {
      std::size_t end = text_.find('\n', at);
      if (end == std::string::npos) end = text_.size();
      std::size_t b = at, e = end;
      while (b < e && text_[b] == ' ') ++b;
      while (e > b && (text_[e - 1] == '\r' || text_[e - 1] == ' ')) --e;
      lines_.emplace_back(text_.data() + b, e - b);
      at = end + 1;
    }
    group_ = DXF_GROUP{};
    mat4_identity(&group_.ocs);
    mat4_identity(&group_.ocs_inverse);
    saved_ = import_reader_seams;
    saved_current_ = dxf_group_current;
    active_ = this;
    import_reader_seams.dxf_read_group = &read;
    dxf_group_current = &group_;
  }
  ~GroupReader() {
    import_reader_seams = saved_;
    dxf_group_current = saved_current_;
    active_ = nullptr;
  }
  GroupReader(const GroupReader&) = delete;
  GroupReader& operator=(const GroupReader&) = delete;

  DXF_GROUP* group() { return &group_; }
  // Reads the first group (the reader's callers start with one current).
  bool first() { return read(&group_) == 1; }
  int reads() const { return reads_; }

 private:
  static int read(DXF_GROUP* g) { return active_->next(g); }
  bool pair(int* code, std::string* value) {
    if (at_ + 1 >= lines_.size()) return false;
    *code = std::atoi(std::string(lines_[at_]).c_str());
    value->assign(lines_[at_ + 1]);
    at_ += 2;
    g_line_ = static_cast<int>(at_);
    return true;
  }
  int next(DXF_GROUP* g) {
    ++reads_;
    int code;
    std::string value;
    if (!pair(&code, &value)) return 0;
    g->line = g_line_;
    g->code = code;
    std::snprintf(g->text, sizeof g->text, "%s", value.c_str());
    const double v = std::strtod(value.c_str(), nullptr);
    if ((code >= 10 && code <= 19) || (code >= 210 && code <= 219)) {
      g->point = {v, 0, elevation_};
      int c2;
      std::string v2;
      if (!pair(&c2, &v2) || c2 != code + 10) return 0;
      g->point.y = std::strtod(v2.c_str(), nullptr);
      const std::size_t keep = at_;
      if (pair(&c2, &v2) && c2 == code + 20)
        g->point.z = std::strtod(v2.c_str(), nullptr);
      else
        at_ = keep;
    } else if (code >= 38 && code <= 49) {
      g->real2_value = v;
      if (code == 38) elevation_ = v;
    } else if ((code >= 50 && code <= 59) || (code >= 140 && code <= 147) || (code >= 1010 && code <= 1059)) {
      g->real_value = v;
    } else if (code >= 70 && code <= 79) {
      g->flags_value = static_cast<std::int16_t>(std::atoi(value.c_str()));
    } else if ((code >= 60 && code <= 69) || (code >= 170 && code <= 179) || (code >= 270 && code <= 289) ||
               (code >= 1060 && code <= 1079)) {
      g->int_value = static_cast<std::int16_t>(std::atoi(value.c_str()));
    }
    if (code == 0) elevation_ = 0;
    return 1;
  }

  std::string text_;
  std::vector<std::string_view> lines_;
  std::size_t at_ = 0;
  int g_line_ = 0;
  int reads_ = 0;
  double elevation_ = 0;
  DXF_GROUP group_{};
  IMPORT_READER_SEAMS saved_{};
  DXF_GROUP* saved_current_ = nullptr;
  static inline GroupReader* active_ = nullptr;
};

}  // namespace dxf_test
