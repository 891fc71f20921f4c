// The updater's log: what one run did, appended to
// $XDG_STATE_HOME/Vorn/Afterset/afterset.log (Windows-1251, CR LF).
#pragma once

#include <string>
#include <string_view>

namespace afterset {

class RunLog {
 public:
  // Empty path: the default file.
  explicit RunLog(std::string path = {});
  static std::string DefaultPath();

  const std::string& path() const { return path_; }
  // One line (Windows-1251; line breaks and runs of blanks become one blank). A log that
  // cannot be written is no reason to stop: the line is dropped.
  void Line(std::string_view text);
  void Start();          // the start time
  void End(int code);    // the end time and the exit code

 private:
  std::string path_;
};

}  // namespace afterset
