// The text buffer of a script document: Windows-1251 lines without their line
// ends, a flag word per line, a read-only flag and a modified flag. The buffer
// is the truth; an editor view only mirrors it.
//
// Failures: loads and saves return false and leave the buffer as the comment
// of each says; nothing throws except std::bad_alloc.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tesmar {

// Line flags, the editor kit's values.
enum : std::uint32_t {
  kLineExecution = 0x10000,
  kLineBreakpoint = 0x20000,
  kLineError = 0x40000,
  kLineBookmark = 0x80000,
  kLineMarks = 0xF0000,
};

enum class LineEnds { crlf, lf, cr };

class TextBuffer {
 public:
  // Called with the new state whenever the modified flag changes.
  using ModifiedObserver = std::function<void(bool)>;

  void set_modified_observer(ModifiedObserver observer) { observer_ = std::move(observer); }

  // A new empty buffer: one empty line, CR LF line ends, not modified.
  void init_new();
  // Releases the lines; the buffer stays (it then has no lines).
  void free_all();

  // Cut at every CR LF pair (a lone CR or LF stays inside its line; the piece
  // after the last pair is the last line, also when empty); not modified, CR
  // LF line ends. An empty text fails and leaves no lines.
  bool load_from_text(std::string_view text);
  // The file's bytes, cut at the line end of the style its first line end
  // shows (CR LF when it has none), which the buffer keeps for saving. A file
  // that cannot be read fails and leaves the buffer as it was.
  bool load_file(const std::string& path);
  // The lines joined by the kept line-end style; clears the modified flag on
  // success. A failure leaves the file's old content or none.
  bool save_file(const std::string& path);

  // The lines joined with CR LF, whatever the kept style.
  std::string text() const;

  bool has_lines() const { return !lines_.empty(); }
  int line_count() const { return static_cast<int>(lines_.size()); }
  const std::string& line(int index) const { return lines_.at(static_cast<std::size_t>(index)).text; }
  LineEnds line_ends() const { return ends_; }

  // Line flags. An index outside the buffer is refused (false; nothing changes).
  std::uint32_t flags(int index) const;
  bool set_flag(int index, std::uint32_t flag, bool on);
  void clear_flag_everywhere(std::uint32_t flag);
  // Lines carrying the flag, ascending.
  std::vector<int> lines_with(std::uint32_t flag) const;

  // Edits. Refused while read-only or with an index outside the buffer.
  bool set_line(int index, std::string_view text);
  bool insert_line(int index, std::string_view text);
  // Removes `count` lines from `index`; refused past the end or while read-only.
  bool remove_lines(int index, int count);

  bool read_only() const { return read_only_; }
  void set_read_only(bool on) { read_only_ = on; }
  bool modified() const { return modified_; }
  void set_modified(bool on);

 private:
  struct Line {
    std::string text;
    std::uint32_t flags = 0;
  };
  std::vector<Line> lines_;
  LineEnds ends_ = LineEnds::crlf;
  bool read_only_ = false;
  bool modified_ = false;
  ModifiedObserver observer_;
};

// A module reference cut at ";" with empty pieces dropped: one piece is a file
// path, two a module-set path and a module name.
std::vector<std::string> split_reference(std::string_view reference);

}  // namespace tesmar
