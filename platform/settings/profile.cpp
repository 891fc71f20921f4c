/*
 * Reads and edits settings files made of "[section]" headers and "key=value" lines, with callers
 * passing and receiving Windows-1251. Nothing is kept between calls: each one loads the file into
 * a Stored and splits it into Line views, from which the section and its entries are found. Those
 * views point into the Stored text, so it must stay alive and unchanged while they are used.
 * Writing changes the list of lines, joins it and replaces the whole file.
 */
#include "platform/settings/profile.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/files/paths.h"
#include "platform/text/codepage.h"

namespace plat {
namespace {

// Taken off on reading, since otherwise a header on the first line would not begin with '[', and
// put back on writing.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// A file's text as stored: Windows-1251, or UTF-8 when it begins with a
// byte-order mark. Lines are parsed as stored; names and values cross to and
// from Windows-1251 here, so that lines nobody changes keep their bytes.
struct Stored {
  std::string text;  // without the mark
  bool utf8 = false;

  // A stored name or value in Windows-1251; characters it lacks become `missing`.
  std::string cp1251(std::string_view stored, char missing) const {
    return utf8 ? utf8_to_cp1251(stored, missing) : std::string(stored);
  }
  std::string store(std::string_view cp1251) const { return utf8 ? cp1251_to_utf8(cp1251) : std::string(cp1251); }
  // A stored name equal to a Windows-1251 one without regard to case; a
  // character the code page lacks equals nothing.
  bool same_name(std::string_view stored, std::string_view name) const {
    // Characters the code page lacks become a zero byte here, which a name from a C string cannot
    // contain; with '?' they would match a real question mark. The converted string lives until
    // the return expression ends, long enough for the view of it.
    return cp1251_equal_nocase(utf8 ? std::string_view(cp1251(stored, '\0')) : stored, name);
  }
};

std::optional<Stored> read_stored(const std::string& file) {
  std::optional<std::string> content = read_file(path_to_native(file));
  if (!content) return std::nullopt;
  Stored stored{std::move(*content), false};
  if (std::string_view(stored.text).starts_with(kUtf8Mark)) {
    stored.text.erase(0, kUtf8Mark.size());
    stored.utf8 = true;
  }
  return stored;
}

struct Line {
  std::string_view text;  // without its line ending
  std::string_view end;   // "\r\n", "\n", "\r", or empty on a last line without one
};

std::vector<Line> split_lines(std::string_view content) {
  std::vector<Line> lines;
  while (!content.empty()) {
    const std::size_t cut = content.find_first_of("\r\n");
    if (cut == std::string_view::npos) {
      lines.push_back({content, {}});
      break;
    }
    // The pair is tried first, or "\r\n" would count as two lines. For "a\r\nb" the cut is at 1
    // and the next line starts at 3, giving "a" with its ending and "b" with none.
    const std::size_t next = content.compare(cut, 2, "\r\n") == 0 ? cut + 2 : cut + 1;
    lines.push_back({content.substr(0, cut), content.substr(cut, next - cut)});
    content.remove_prefix(next);
  }
  return lines;
}

std::string_view trim(std::string_view s) {
  // Only spaces and tabs count as blank. A text of nothing else gives an empty view.
  const std::size_t first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// The name of a "[name]" line.
std::optional<std::string_view> section_name(std::string_view line) {
  line = trim(line);
  if (!line.starts_with('[')) return std::nullopt;
  const std::size_t close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  // Text after the first ']' is ignored, so "[ab] x" has close = 3 and gives the two characters
  // "ab". "[]" is a section with an empty name.
  return trim(line.substr(1, close - 1));
}

struct Entry {
  std::string_view key, value;
};

// The key and value of a "key=value" line.
std::optional<Entry> entry_of(std::string_view line) {
  line = trim(line);
  if (line.empty() || line[0] == ';' || line[0] == '#' || line[0] == '[') return std::nullopt;
  // The first '=' divides the line, so a value may contain more of them: "a = b=c" gives "a" and
  // "b=c". An empty value is allowed, an empty key is not.
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  const std::string_view key = trim(line.substr(0, eq));
  if (key.empty()) return std::nullopt;
  return Entry{key, trim(line.substr(eq + 1))};
}

// The lines of the first section named `name`: [first, last), first being the
// line after the section's own; nothing when there is no such section.
struct Range {
  std::size_t header, first, last;
};

std::optional<Range> find_section(const Stored& file, const std::vector<Line>& lines, std::string_view name) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto found = section_name(lines[i].text);
    if (!found || !file.same_name(*found, name)) continue;
    // The section runs to the next valid header or the end of the file. A header at 2 and the next
    // at 6 give {2, 3, 6}. A '[' line without ']' does not end it.
    std::size_t last = i + 1;
    while (last < lines.size() && !section_name(lines[last].text)) ++last;
    return Range{i, i + 1, last};
  }
  return std::nullopt;
}

// The value of a key; nothing when the file, section or key is missing.
std::optional<std::string> lookup(const std::string& file, const char* section, const char* key) {
  if (!section || !key) return std::nullopt;
  const std::optional<Stored> stored = read_stored(file);
  if (!stored) return std::nullopt;
  const std::vector<Line> lines = split_lines(stored->text);
  const std::optional<Range> range = find_section(*stored, lines, trim(section));
  if (!range) return std::nullopt;
  for (std::size_t i = range->first; i < range->last; ++i) {
    const auto entry = entry_of(lines[i].text);
    // The first matching key wins; later ones with the same name are passed over.
    if (!entry || !stored->same_name(entry->key, trim(key))) continue;
    std::string_view value = entry->value;
    // One pair of quotes is removed after trimming, so quotes can protect blanks at the ends of a
    // value. The size test keeps a lone quote from being taken for a pair.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    return stored->cp1251(value, '?');
  }
  return std::nullopt;
}

// Adds a stored name to a list (in Windows-1251) unless one equal to it without
// regard to case is there.
void add_unique(const Stored& file, std::vector<std::string>& names, std::string_view stored_name) {
  const std::string name = file.cp1251(stored_name, '?');
  for (const std::string& known : names)
    if (cp1251_equal_nocase(known, name)) return;
  names.push_back(name);
}

bool has_line_break(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

// A key present with an empty value counts as found and gives "", not the fallback. A null
// fallback also gives "".
std::string profile_string(const std::string& file, const char* section, const char* key, const char* fallback) {
  if (std::optional<std::string> value = lookup(file, section, key)) return std::move(*value);
  return fallback ? fallback : "";
}

std::size_t profile_get_string(const std::string& file, const char* section, const char* key, const char* fallback,
                               char* out, std::size_t size) {
  if (!out || size == 0) return 0;
  const std::string value = profile_string(file, section, key, fallback);
  // Leaves room for the closing zero: with size 4, "abcdef" becomes "abc" and the result is 3.
  const std::size_t n = value.size() < size - 1 ? value.size() : size - 1;
  std::memcpy(out, value.data(), n);
  out[n] = '\0';
  return n;
}

int profile_get_int(const std::string& file, const char* section, const char* key, int fallback) {
  const std::optional<std::string> value = lookup(file, section, key);
  if (!value) return fallback;
  const char* begin = value->data();
  const char* end = begin + value->size();
  // from_chars accepts a minus sign but no plus, so the plus is skipped by hand.
  if (begin != end && *begin == '+') ++begin;
  int number = 0;
  const auto [ptr, ec] = std::from_chars(begin, end, number);
  // Leading digits are enough: "12px" gives 12. No digits at all, or a number too large for int,
  // gives the fallback.
  return ec == std::errc() ? number : fallback;
}

// A null key removes the section, a null value removes the key, otherwise the value is set. When
// there is nothing to change it returns true without writing the file.
bool profile_write_string(const std::string& file, const char* section, const char* key, const char* value) {
  if (!section) return false;
  const std::string_view section_text = trim(section);
  const std::string_view key_text = key ? trim(key) : std::string_view();
  // The names and the value must read back as they were given. A ']' would end the header early,
  // an '=' would end the key early, a key starting with ';', '#' or '[' would not be read as an
  // entry, and a line break would split the line.
  if (has_line_break(section_text) || section_text.find(']') != std::string_view::npos) return false;
  if (key && (key_text.empty() || has_line_break(key_text) || key_text.find('=') != std::string_view::npos ||
              key_text.starts_with(';') || key_text.starts_with('#') || key_text.starts_with('[')))
    return false;
  if (value && has_line_break(value)) return false;

  std::optional<Stored> stored = read_stored(file);
  if (!stored) {
    // Only a file that does not exist is begun from nothing. After any other read failure the
    // write is given up, so that existing settings are not replaced by a single entry.
    if (errno != ENOENT) return false;
    stored.emplace();
  }
  std::vector<Line> lines = split_lines(stored->text);
  // New lines take the first ending found in the file, so its style is kept. This default serves a
  // file that has none.
  std::string_view newline = "\r\n";
  for (const Line& line : lines)
    if (!line.end.empty()) {
      newline = line.end;
      break;
    }
  // Puts `text` as a new line before lines[at], giving a last line without an ending one.
  auto insert_line = [&](std::size_t at, std::string_view text) {
    if (at > 0 && lines[at - 1].end.empty()) lines[at - 1].end = newline;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), Line{text, newline});
  };

  // Texts that new or rewritten lines view; they outlive the join below.
  const std::string header = stored->store("[" + std::string(section_text) + "]");
  const std::string entry = stored->store(std::string(key_text) + "=" + (value ? value : ""));
  const std::string stored_value = value ? stored->store(value) : std::string();
  // Declared out here and not in the branch that fills it, because a line views it until the text
  // is joined.
  std::string rewritten;

  std::optional<Range> range = find_section(*stored, lines, section_text);
  if (!key) {
    if (!range) return true;
    // Removes every section of this name, not just the first that lookup would use, or the next
    // one would come to light. The search starts again each time because erasing shifts the
    // indexes.
    while (range) {
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(range->header),
                  lines.begin() + static_cast<std::ptrdiff_t>(range->last));
      range = find_section(*stored, lines, section_text);
    }
  } else if (!value) {
    if (!range) return true;
    bool found = false;
    // Goes backwards, so erasing a line does not shift those still to be visited. Repeated keys
    // are all removed, so an earlier value cannot be followed by a later one.
    for (std::size_t i = range->last; i-- > range->first;) {
      const auto e = entry_of(lines[i].text);
      if (!e || !stored->same_name(e->key, key_text)) continue;
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
      found = true;
    }
    if (!found) return true;
  } else if (!range) {
    // A blank line sets the new section off, unless the file is empty or already ends with one.
    if (!lines.empty() && !trim(lines.back().text).empty()) insert_line(lines.size(), {});
    insert_line(lines.size(), header);
    insert_line(lines.size(), entry);
  } else {
    // Starting at the header puts the first key of an empty section right below it. Only entries
    // move the mark, so with the header at 0, a key at 1 and a blank line at 2, the new key goes
    // in at 2, before the blank.
    std::size_t after = range->header;  // the key's line, else the section's last entry
    std::optional<Entry> found;
    for (std::size_t i = range->first; i < range->last && !found; ++i) {
      const auto e = entry_of(lines[i].text);
      if (!e) continue;
      after = i;
      if (stored->same_name(e->key, key_text)) found = e;
    }
    if (!found) {
      insert_line(after + 1, entry);
    } else {
      // Compared as stored, quotes included, so a quoted value is rewritten when the same text is
      // given without quotes.
      if (found->value == stored_value) return true;
      // The key keeps the spelling it has in the file and the line keeps its ending; blanks around
      // '=' are dropped.
      rewritten = std::string(found->key) + "=" + stored_value;
      lines[after].text = rewritten;
    }
  }
  std::string out(stored->utf8 ? kUtf8Mark : std::string_view());
  for (const Line& line : lines) (out += line.text) += line.end;
  return write_file_atomic(path_to_native(file), out);
}

// Reports the first problem found, with lines counted from 1; 0 goes with a file that could not be
// read. Sections are tested before entries, because entry_of refuses any line that starts with
// '['.
ProfileProblem profile_check(const std::string& file, std::size_t max_value) {
  const std::optional<Stored> stored = read_stored(file);
  if (!stored) return {ProfileFault::unreadable, 0};
  const std::vector<Line> lines = split_lines(stored->text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = trim(lines[i].text);
    const int number = static_cast<int>(i) + 1;
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      if (!section_name(line)) return {ProfileFault::open_section, number};
      continue;
    }
    const std::optional<Entry> entry = entry_of(line);
    if (!entry) return {ProfileFault::stray_line, number};
    std::string_view value = entry->value;
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    // The length is that of the value as lookup returns it: without quotes and in Windows-1251,
    // where six Cyrillic letters count 6 and not the 12 bytes they take in UTF-8.
    if (stored->cp1251(value, '?').size() > max_value) return {ProfileFault::long_value, number};
  }
  return {};
}

// Names come in file order, a repeated one once in its first spelling. A file that cannot be read
// gives an empty list, just as one without sections does.
std::vector<std::string> profile_sections(const std::string& file) {
  std::vector<std::string> names;
  const std::optional<Stored> stored = read_stored(file);
  if (!stored) return names;
  for (const Line& line : split_lines(stored->text))
    if (const auto name = section_name(line.text)) add_unique(*stored, names, *name);
  return names;
}

std::vector<std::string> profile_keys(const std::string& file, const char* section) {
  std::vector<std::string> names;
  const std::optional<Stored> stored = read_stored(file);
  if (!stored || !section) return names;
  const std::vector<Line> lines = split_lines(stored->text);
  // Covers the first section of this name, the same one lookup reads, so keys that stand only in a
  // later section of that name are not listed.
  if (const std::optional<Range> range = find_section(*stored, lines, trim(section)))
    for (std::size_t i = range->first; i < range->last; ++i)
      if (const auto entry = entry_of(lines[i].text)) add_unique(*stored, names, entry->key);
  return names;
}

}  // namespace plat
