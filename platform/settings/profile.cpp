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

struct Line {
  std::string_view text;  // without its line ending
  std::string_view end;   // "\r\n", "\n", or empty on a last line without one
};

std::vector<Line> split_lines(std::string_view content) {
  std::vector<Line> lines;
  while (!content.empty()) {
    const std::size_t lf = content.find('\n');
    if (lf == std::string_view::npos) {
      lines.push_back({content, {}});
      break;
    }
    const std::size_t cut = lf > 0 && content[lf - 1] == '\r' ? lf - 1 : lf;
    lines.push_back({content.substr(0, cut), content.substr(cut, lf + 1 - cut)});
    content.remove_prefix(lf + 1);
  }
  return lines;
}

std::string_view trim(std::string_view s) {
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
  return trim(line.substr(1, close - 1));
}

struct Entry {
  std::string_view key, value;
};

// The key and value of a "key=value" line.
std::optional<Entry> entry_of(std::string_view line) {
  line = trim(line);
  if (line.empty() || line[0] == ';' || line[0] == '#' || line[0] == '[') return std::nullopt;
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

std::optional<Range> find_section(const std::vector<Line>& lines, std::string_view name) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto found = section_name(lines[i].text);
    if (!found || !cp1251_equal_nocase(*found, name)) continue;
    std::size_t last = i + 1;
    while (last < lines.size() && !section_name(lines[last].text)) ++last;
    return Range{i, i + 1, last};
  }
  return std::nullopt;
}

// The value of a key; nothing when the file, section or key is missing.
std::optional<std::string> lookup(const std::string& file, const char* section, const char* key) {
  if (!section || !key) return std::nullopt;
  const std::optional<std::string> content = read_file(path_to_native(file));
  if (!content) return std::nullopt;
  const std::vector<Line> lines = split_lines(*content);
  const std::optional<Range> range = find_section(lines, trim(section));
  if (!range) return std::nullopt;
  for (std::size_t i = range->first; i < range->last; ++i) {
    const auto entry = entry_of(lines[i].text);
    if (!entry || !cp1251_equal_nocase(entry->key, trim(key))) continue;
    std::string_view value = entry->value;
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    return std::string(value);
  }
  return std::nullopt;
}

// Adds a name to a list unless one equal to it without regard to case is there.
void add_unique(std::vector<std::string>& names, std::string_view name) {
  for (const std::string& known : names)
    if (cp1251_equal_nocase(known, name)) return;
  names.emplace_back(name);
}

bool has_line_break(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

std::string profile_string(const std::string& file, const char* section, const char* key, const char* fallback) {
  if (std::optional<std::string> value = lookup(file, section, key)) return std::move(*value);
  return fallback ? fallback : "";
}

std::size_t profile_get_string(const std::string& file, const char* section, const char* key, const char* fallback,
                               char* out, std::size_t size) {
  if (!out || size == 0) return 0;
  const std::string value = profile_string(file, section, key, fallback);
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
  if (begin != end && *begin == '+') ++begin;
  int number = 0;
  const auto [ptr, ec] = std::from_chars(begin, end, number);
  return ec == std::errc() ? number : fallback;
}

bool profile_write_string(const std::string& file, const char* section, const char* key, const char* value) {
  if (!section) return false;
  const std::string_view section_text = trim(section);
  const std::string_view key_text = key ? trim(key) : std::string_view();
  if (has_line_break(section_text) || section_text.find(']') != std::string_view::npos) return false;
  if (key && (key_text.empty() || has_line_break(key_text) || key_text.find('=') != std::string_view::npos ||
              key_text.starts_with(';') || key_text.starts_with('#') || key_text.starts_with('[')))
    return false;
  if (value && has_line_break(value)) return false;

  const std::string path = path_to_native(file);
  std::optional<std::string> content = read_file(path);
  if (!content) {
    if (errno != ENOENT) return false;
    content.emplace();
  }
  std::vector<Line> lines = split_lines(*content);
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
  const std::string header = "[" + std::string(section_text) + "]";
  const std::string entry = std::string(key_text) + "=" + (value ? value : "");
  std::string rewritten;

  std::optional<Range> range = find_section(lines, section_text);
  if (!key) {
    if (!range) return true;
    while (range) {
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(range->header),
                  lines.begin() + static_cast<std::ptrdiff_t>(range->last));
      range = find_section(lines, section_text);
    }
  } else if (!value) {
    if (!range) return true;
    bool found = false;
    for (std::size_t i = range->last; i-- > range->first;) {
      const auto e = entry_of(lines[i].text);
      if (!e || !cp1251_equal_nocase(e->key, key_text)) continue;
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
      found = true;
    }
    if (!found) return true;
  } else if (!range) {
    if (!lines.empty() && !trim(lines.back().text).empty()) insert_line(lines.size(), {});
    insert_line(lines.size(), header);
    insert_line(lines.size(), entry);
  } else {
    std::size_t after = range->header;  // the key's line, else the section's last entry
    std::optional<Entry> found;
    for (std::size_t i = range->first; i < range->last && !found; ++i) {
      const auto e = entry_of(lines[i].text);
      if (!e) continue;
      after = i;
      if (cp1251_equal_nocase(e->key, key_text)) found = e;
    }
    if (!found) {
      insert_line(after + 1, entry);
    } else {
      if (found->value == value) return true;
      rewritten = std::string(found->key) + "=" + value;
      lines[after].text = rewritten;
    }
  }
  std::string out;
  for (const Line& line : lines) (out += line.text) += line.end;
  return write_file_atomic(path, out);
}

std::vector<std::string> profile_sections(const std::string& file) {
  std::vector<std::string> names;
  const std::optional<std::string> content = read_file(path_to_native(file));
  if (!content) return names;
  for (const Line& line : split_lines(*content))
    if (const auto name = section_name(line.text)) add_unique(names, *name);
  return names;
}

std::vector<std::string> profile_keys(const std::string& file, const char* section) {
  std::vector<std::string> names;
  const std::optional<std::string> content = read_file(path_to_native(file));
  if (!content || !section) return names;
  const std::vector<Line> lines = split_lines(*content);
  if (const std::optional<Range> range = find_section(lines, trim(section)))
    for (std::size_t i = range->first; i < range->last; ++i)
      if (const auto entry = entry_of(lines[i].text)) add_unique(names, entry->key);
  return names;
}

}  // namespace plat
