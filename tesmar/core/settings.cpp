/*
 * Reads and writes the small files kept beside the program and offers text helpers. The look
 * settings pass through CIni as whole numbers plus one comma-separated font text, and the section
 * named by the first call stays current for the calls after it. CCirFile holds the history in
 * memory and rewrites its file after an addition.
 */
#include "tesmar/core/settings.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/files/paths.h"
#include "platform/settings/profile.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"

namespace tesmar {
namespace {

std::string current_folder() {
  char buffer[PATH_MAX];
  return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string(".");
}

bool drive_letter(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

}  // namespace

CIni::CIni(int in_program_folder) {
  // The current folder gets its separator here; the program folder is joined as it comes, so it
  // must already end with one.
  const std::string folder = in_program_folder ? plat::program_folder()
                                               : plat::path_with_trailing_separator(current_folder());
  const std::string name = plat::path_without_extension(plat::path_file_name(plat::program_file()));
  path_ = folder + std::string(plat::path_file_name(name)) + ".ini";
}

// Null leaves the last named section current. The pointer returned leads into section_ and holds
// only until another name is set.
const char* CIni::section(const char* named) {
  if (named != nullptr) section_ = named;
  return section_.c_str();
}

std::string CIni::GetString(const char* key, const char* by_default, const char* named) {
  // The buffer bounds a value at 255 characters and its terminator.
  char value[256];
  plat::profile_get_string(path_, section(named), key, by_default, value, sizeof value);
  return value;
}

int CIni::GetInt(const char* key, int by_default, const char* named) {
  // The default travels as text and is parsed like a stored value. A stored text that does not
  // start with a number gives 0, not the default.
  return std::atoi(GetString(key, plat::c_format("%d", by_default).c_str(), named).c_str());
}

bool CIni::WriteString(const char* key, const char* text, const char* named) {
  return plat::profile_write_string(path_, section(named), key, text);
}

bool CIni::WriteInt(const char* key, int value, const char* named) {
  return WriteString(key, plat::c_format("%d", value).c_str(), named);
}

plat::LogFont DefaultEditFont() {
  plat::LogFont f{};
  f.height = 16;
  f.weight = 400;
  f.char_set = 1;
  std::strcpy(f.face_name, "Courier New");
  return f;
}

plat::LogFont ParseEditFont(std::string_view text) {
  std::vector<std::string> p;
  SplitText(text, ",", p);
  // SplitText drops empty pieces, so a text with an empty field falls short of 14 and gives the
  // default font, as does a face with a comma in it, which makes 15. The limit of 31 leaves room
  // for the NUL copied with the face below.
  if (p.size() != 14 || p[13].size() > 31) return DefaultEditFont();
  plat::LogFont f{};
  const auto n = [&](int i) { return std::atoi(p[static_cast<std::size_t>(i)].c_str()); };
  // Keeps the low eight bits: 256 becomes 0.
  const auto b = [&](int i) { return static_cast<std::uint8_t>(n(i)); };
  f.height = n(0);
  f.width = n(1);
  f.escapement = n(2);
  f.orientation = n(3);
  f.weight = n(4);
  f.italic = b(5);
  f.underline = b(6);
  f.strike_out = b(7);
  f.char_set = b(8);
  f.out_precision = b(9);
  f.clip_precision = b(10);
  f.quality = b(11);
  f.pitch_and_family = b(12);
  std::memcpy(f.face_name, p[13].c_str(), p[13].size() + 1);
  return f;
}

// The order must match the indexes in ParseEditFont. An empty face leaves 13 pieces and so reads
// back as the default font.
std::string FormatEditFont(const plat::LogFont& f) {
  return plat::c_format("%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%s", f.height, f.width, f.escapement, f.orientation,
                        f.weight, f.italic, f.underline, f.strike_out, f.char_set, f.out_precision, f.clip_precision,
                        f.quality, f.pitch_and_family, f.face_name);
}

LookSettings ReadLookSettings(CIni& ini) {
  LookSettings look;
  // This call must stay first: it names the section that the reads below rely on. The values
  // already in `look` serve as the defaults.
  look.color_keyword = ini.GetInt("ColorKeyWord", look.color_keyword, "Tesmar");
  look.color_comment = ini.GetInt("ColorComment", look.color_comment);
  look.color_string = ini.GetInt("ColorString", look.color_string);
  look.gui_style = ini.GetInt("GUIStyle", look.gui_style);
  // A missing key gives an empty text, which has no pieces and so becomes the default font.
  look.font = ParseEditFont(ini.GetString("EditFont", ""));
  return look;
}

void WriteLookSettings(CIni& ini, const LookSettings& look) {
  // Names the section for the writes below. Their results are not passed on to the caller.
  ini.WriteInt("ColorKeyWord", look.color_keyword, "Tesmar");
  ini.WriteInt("ColorComment", look.color_comment);
  ini.WriteInt("ColorString", look.color_string);
  ini.WriteInt("GUIStyle", look.gui_style);
  ini.WriteString("EditFont", FormatEditFont(look.font).c_str());
}

CCirFile::CCirFile() : path_(plat::program_folder() + "Logging.log") { load(); }

void CCirFile::load() {
  lines_.clear();
  std::ifstream in(path_, std::ios::binary);
  if (!in) {
    std::ofstream(path_, std::ios::binary);  // the history starts as an empty file
    return;
  }
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  // Every line ends with a line feed; what follows the last one is no line.
  // A long line is kept whole.
  std::size_t start = 0;
  for (std::size_t end = bytes.find('\n'); end != std::string::npos; end = bytes.find('\n', start)) {
    lines_.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
}

int CCirFile::Add(std::string_view text) {
  std::string line;
  // The text must fit one line of the file: "a\r\nb" becomes "a b". Duplicates are looked for in
  // this folded form, and a known text keeps its old place.
  for (char c : text) {
    if (c == '\r') continue;
    line += c == '\n' ? ' ' : c;
  }
  for (const std::string& known : lines_)
    if (known == line) return 0;
  if (lines_.size() >= kLimit) lines_.erase(lines_.begin());
  lines_.push_back(std::move(line));
  // The file is rewritten whole because dropping the oldest line shifts the others.
  std::ofstream out(path_, std::ios::binary | std::ios::trunc);
  if (!out) return 0;
  for (const std::string& l : lines_) out << l << '\n';
  // Closing flushes the buffered lines, so a write that fails only then still shows in the state
  // tested next.
  out.close();
  return out ? 1 : 0;
}

std::string CCirFile::GetLine(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= lines_.size()) return {};
  return lines_[static_cast<std::size_t>(index)];
}

// Adds to what `pieces` already holds: "a,,b," split at "," appends "a" and "b". An empty
// separator gives the whole text as one piece.
void SplitText(std::string_view text, std::string_view separator, std::vector<std::string>& pieces) {
  if (separator.empty()) {
    if (!text.empty()) pieces.emplace_back(text);
    return;
  }
  std::size_t start = 0;
  for (std::size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, start)) {
    if (at > start) pieces.emplace_back(text.substr(start, at - start));
    start = at + separator.size();
  }
  if (start < text.size()) pieces.emplace_back(text.substr(start));
}

int SplitPath(std::string_view path, std::string* drive, std::string* folder, std::string* file_name,
              std::string* name, std::string* extension) {
  std::string full(path);
  // A leading separator is enough to count as absolute, with the drive then left empty.
  const bool absolute = drive_letter(path) || (!path.empty() && plat::is_path_separator(path[0]));
  if (!absolute) full = plat::path_with_trailing_separator(plat::utf8_to_cp1251(current_folder())) + full;
  // Measured after the current folder was put in front; on 0 no output has been touched.
  if (full.size() > 2048) return 0;
  const std::string_view whole(full);
  const std::string_view file = plat::path_file_name(whole);
  // For "/x/y.txt" this leaves "/x". A file directly under "/" gets an empty folder, since the
  // loop strips that separator too.
  std::string_view dir = whole.substr(0, whole.size() - file.size());
  while (!dir.empty() && plat::is_path_separator(dir.back())) dir.remove_suffix(1);
  const std::string_view ext = plat::path_extension(file);
  if (drive) *drive = drive_letter(whole) ? std::string(whole.substr(0, 2)) : std::string();
  if (folder) *folder = std::string(dir);
  if (file_name) *file_name = std::string(file);
  if (name) *name = std::string(file.substr(0, file.size() - ext.size()));
  if (extension) *extension = ext.empty() ? std::string() : std::string(ext.substr(1));
  return 1;
}

int LineCount(std::string_view text) {
  int n = 1;
  for (char c : text) n += c == '\n';
  return n;
}

char16_t* ToWide(char16_t* buffer, const char* text, int capacity, unsigned code_page) {
  if (buffer == nullptr || text == nullptr) return nullptr;
  // Emptied before the code page is looked at, so the failures below leave an empty text.
  if (capacity > 0) buffer[0] = 0;
  std::u16string wide;
  if (code_page == kCpAcp || code_page == kCp1251) wide = plat::cp1251_to_utf16(text);
  else if (code_page == kCpUtf8) wide = plat::utf8_to_utf16(text);
  else return nullptr;
  // The terminator counts: a text of 4 units needs a capacity of 5.
  if (capacity <= 0 || wide.size() + 1 > static_cast<std::size_t>(capacity)) return nullptr;
  std::memcpy(buffer, wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
  return buffer;
}

char* ToNarrow(char* buffer, const char16_t* text, int capacity, unsigned code_page) {
  if (buffer == nullptr || text == nullptr) return nullptr;
  if (capacity > 0) buffer[0] = 0;
  const std::u16string_view wide(text);
  std::string narrow;
  if (code_page == kCpAcp || code_page == kCp1251) narrow = plat::utf16_to_cp1251(wide);
  else if (code_page == kCpUtf8) narrow = plat::utf16_to_utf8(wide);
  else return nullptr;
  // Capacity counts bytes here; a Cyrillic letter takes one in 1251 but two in UTF-8.
  if (capacity <= 0 || narrow.size() + 1 > static_cast<std::size_t>(capacity)) return nullptr;
  std::memcpy(buffer, narrow.c_str(), narrow.size() + 1);
  return buffer;
}

}  // namespace tesmar
