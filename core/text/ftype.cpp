/*
 * Maps small kind numbers to extensions and descriptions through one constant table, builds file
 * dialog filters from them, and takes paths apart. The filter builders collect a variadic kind
 * list, compose the text in a std::string and copy it into one of two shared heap buffers, so a
 * returned pointer is good only until the next call that writes the same buffer. The path routines
 * share no state: some first make the path full with path_resolve, the others cut the path as
 * written.
 */
#include "core/text/ftype.h"

#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/alloc/alloc.h"
#include "core/msg/txt.h"
#include "core/text/helpers.h"
#include "core/text/resfield.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"

namespace {

// item picks one field out of the text text_id, so kinds can share a text: .j7, .cfg and .mac are
// items 0, 1 and 2 of text 4309.
struct FileKind {
  const char* ext;
  int text_id;  // 0: none
  int item;
};

// Row n is kind n.
constexpr FileKind kKinds[FTYPE_COUNT] = {
    {".*", 6259, 0},   {".j7", 4309, 0},  {".cfg", 4309, 1}, {".mac", 4309, 2}, {".dti", 0, 0},
    {".acf", 0, 0},    {".ziz", 0, 0},    {".as3", 0, 0},    {".exd", 0, 0},    {".rep", 0, 0},
    {".ptl", 0, 0},    {".ptt", 0, 0},    {".ptp", 0, 0},    {".pts", 0, 0},    {".ptm", 0, 0},
    {".j7l", 0, 0},    {".iml", 6271, 0}, {".lbl", 0, 0},    {".lml", 0, 0},    {".ibl", 0, 0},
    {".exe", 0, 0},    {".dll", 0, 0},    {".ini", 0, 0},    {".txt", 6122, 0}, {".dbf", 0, 0},
    {".mdb", 0, 0},    {".qrp", 6133, 0}, {".bmp", 5368, 0}, {".dib", 5368, 0}, {".rle", 5368, 0},
    {".gif", 5368, 0}, {".jpg", 5368, 0}, {".ico", 0, 0},    {".tga", 5368, 0}, {".pcx", 5368, 0},
    {".mng", 0, 0},    {".png", 5368, 0}, {".tif", 5368, 0}, {".wmf", 5366, 0}, {".pic", 5282, 0},
    {".plt", 5281, 0}, {".shx", 0, 0},    {".dxf", 5279, 0}, {".lst", 0, 0},    {".obn", 0, 0},
    {".zip", 5099, 0}, {".frg", 5278, 0}, {".fr3", 5099, 2}, {".fp3", 5099, 1}, {".vuv", 5393, 0},
    {".dat", 5394, 0}, {".log", 0, 0},    {".stl", 0, 0},    {".ldb", 0, 0},    {".igs", 0, 0},
};

constexpr int kGenericText = 6260;
constexpr int kMaskListFormat = 5308;
// Bytes in g_filter: append_fitting stops at 998 characters, finish may add one '|', and the
// terminating zero takes the last byte.
constexpr std::size_t kFilterBuffer = 1000;

bool known(int kind) { return kind >= 0 && kind < FTYPE_COUNT; }

// The table is indexed unchecked, so kind must be known here. A kind without a text, or whose
// field comes back empty, gets the generic text.
std::string description(int kind) {
  std::string text;
  if (kKinds[kind].text_id) text = txt_res_field(kKinds[kind].text_id, kKinds[kind].item);
  if (text.empty()) text = txt_load(kGenericText);
  return text;
}

std::string mask(int kind) { return std::string("*") + kKinds[kind].ext; }

std::string entry(int kind) {
  return description(kind) + " (" + mask(kind) + ")|" + mask(kind) + "|";
}

// Kinds of a 0-terminated list, at most 55.
std::vector<int> kind_list(std::va_list args) {
  std::vector<int> kinds;
  // 0 ends the list, so kind 0 (".*") cannot be listed and comes in through all_files instead.
  // Unknown kinds are skipped, repeated ones kept.
  for (int k; (k = va_arg(args, int)) != 0 && kinds.size() < FTYPE_COUNT;)
    if (known(k)) kinds.push_back(k);
  return kinds;
}

// The two shared buffers, made on first use and released by
// filekind_buffers_free.
char* g_filter = nullptr;
char* g_one = nullptr;
std::int32_t g_one_size = 0;

// Appends when it fits in the buffer, less 2.
void append_fitting(std::string& out, const std::string& part) {
  // A part goes in whole or not at all, so an entry is never cut in the middle; a shorter part
  // after a dropped one can still get in.
  if (out.size() + part.size() <= kFilterBuffer - 2) out += part;
}

const char* finish(std::string out) {
  if (out.size() + 1 <= kFilterBuffer - 1) out += '|';
  if (!g_filter) g_filter = static_cast<char*>(VMalloc(kFilterBuffer));
  std::snprintf(g_filter, kFilterBuffer, "%s", out.c_str());
  return g_filter;
}

std::string per_kind(const std::vector<int>& kinds, int all_files) {
  std::string out;
  for (int k : kinds) append_fitting(out, entry(k));
  if (all_files) append_fitting(out, entry(0));
  return out;
}

std::string masks(const std::vector<int>& kinds, char last) {
  std::string out;
  for (int k : kinds) out += mask(k) + ";";
  // Each mask brought its own ';', and the last one is turned into the closing character: kinds 27
  // and 30 with ')' give "*.bmp;*.gif)".
  if (!out.empty()) out.back() = last;
  return out;
}

}  // namespace

const char* ftype_ext(int kind) { return known(kind) ? kKinds[kind].ext : "."; }
const char* ftype_ext_nodot(int kind) { return known(kind) ? kKinds[kind].ext + 1 : ""; }

int ftype_of_name(const char* name) {
  if (!name) return 0;
  const std::string n = name;
  for (int k = 0; k < FTYPE_COUNT; ++k) {
    const std::string ext = kKinds[k].ext;
    if (ext == ".*") continue;
    // The dot belongs to the compared ending, so "plan.j7l" is kind 15 and not kind 1 (".j7"). A
    // mask such as "*.txt" works as a name too.
    if (n.size() >= ext.size() && plat::cp1251_equal_nocase(n.substr(n.size() - ext.size()), ext)) return k;
  }
  return 0;
}

std::string& ftype_ext_list(std::string& out, char sep, ...) {
  std::va_list args;
  va_start(args, sep);
  out.clear();
  // A negative value ends this list, so kind 0 can be listed here, unlike in the filter builders.
  for (int k; (k = va_arg(args, int)) >= 0;) {
    if (!known(k)) continue;
    if (!out.empty()) out += sep;
    out += mask(k);
  }
  va_end(args);
  return out;
}

std::string& ftype_desc(std::string& out, int kind) {
  out = known(kind) ? description(kind) + " (" + kKinds[kind].ext + ")" : std::string();
  return out;
}

const char* ftype_filter_build(const char* caption, int all_files, ...) {
  std::va_list args;
  va_start(args, all_files);
  const std::vector<int> kinds = kind_list(args);
  va_end(args);
  std::string out;
  if (!kinds.empty()) {
    if (caption)
      append_fitting(out, std::string(caption) + "|" + masks(kinds, '|'));
    else
      append_fitting(out, std::string(txt_load(kGenericText)) + " (" + masks(kinds, ')') + "|" + masks(kinds, '|'));
  }
  // Added as one part: after a combined entry of 400 characters, a per-kind text of 600 would pass
  // 998 and is left out as a whole.
  append_fitting(out, per_kind(kinds, all_files));
  return finish(out);
}

const char* ftype_filter_build1(int all_files, ...) {
  std::va_list args;
  va_start(args, all_files);
  const std::vector<int> kinds = kind_list(args);
  va_end(args);
  return finish(per_kind(kinds, all_files));
}

const char* ftype_filter_one(int kind) {
  const std::string text =
      known(kind) ? plat::c_format("%s (*%s)|*%s|", description(kind).c_str(), kKinds[kind].ext, kKinds[kind].ext)
                  : std::string();
  const auto need = static_cast<std::int32_t>(text.size()) + 1;
  // The buffer only grows. Growing frees the old block, so a pointer from an earlier call is dead
  // by then; without growth its text is overwritten.
  if (need > g_one_size) {
    mem_free_null(&g_one);
    g_one = static_cast<char*>(VMalloc(need));
    g_one_size = need;
  }
  std::memcpy(g_one, text.c_str(), static_cast<std::size_t>(need));
  return g_one;
}

void filekind_buffers_free() {
  mem_free_null(&g_filter);
  mem_free_null(&g_one);
  // Must go to 0 together with the buffer, or the next ftype_filter_one would take the old size as
  // enough and not allocate.
  g_one_size = 0;
}

char* ftype_filter_string(char* out, int size, int all_files, ...) {
  std::va_list args;
  va_start(args, all_files);
  const std::vector<int> kinds = kind_list(args);
  va_end(args);
  std::string text;
  // Appended at once, because the next call overwrites the shared entry.
  for (int k : kinds) text += ftype_filter_one(k);
  if (all_files) text += ftype_filter_one(0);
  if (!text.empty()) text += '|';
  // size counts the terminating zero and text_copy_limited does not, hence size - 1. A longer
  // filter is cut there.
  text_copy_limited(out, text.c_str(), size - 1, 0);
  return out;
}

std::string& ftype_filter_for_mask(std::string& out, const char* mask_text) {
  const std::string m = mask_text ? mask_text : "";
  if (m.find(';') != std::string::npos) {
    char format[128];
    txt_lang_string(kMaskListFormat, format, sizeof format);
    out = plat::c_format(format, m.c_str(), m.c_str());
  } else {
    const int kind = ftype_of_name(m.c_str());
    out = kind ? ftype_filter_build1(1, kind, 0) : ftype_filter_build1(1, 0);
  }
  return out;
}

int ftype_names(const int* kinds, int count, std::vector<std::string>& out) {
  out.clear();
  for (int i = 0; i < count; ++i)
    if (known(kinds[i])) out.push_back(plat::c_format("%s (*%s)", description(kinds[i]).c_str(), kKinds[kinds[i]].ext));
  return static_cast<int>(out.size());
}

// For example "C:\a\.\b\..\c\" is "/a/./b/../c/" once separators and drive are handled, leaves the
// parts a and c, and comes out as "/a/c/". out is untouched when the result is false.
bool path_resolve(const char* path, std::string& out) {
  std::string p = path ? path : "";
  for (char& c : p)
    if (c == '\\') c = '/';
  // The separators are already '/', so this one test also catches a network path written with
  // backslashes.
  if (p.empty() || p.rfind("//", 0) == 0) return false;
  if (p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]))) p.erase(0, 2);
  if (p.empty()) return false;
  // Noted now, because the split below drops empty parts and the final separator with them.
  const bool folder = p.back() == '/';
  if (p[0] != '/') {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return false;
    // The current folder is converted from UTF-8 first; joined as it is, it would mix two
    // encodings in one path.
    p = plat::utf8_to_cp1251(cwd) + "/" + p;
  }
  std::vector<std::string> parts;
  for (std::size_t start = 0; start <= p.size();) {
    std::size_t end = p.find('/', start);
    if (end == std::string::npos) end = p.size();
    const std::string part = p.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  out = "/";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    out += parts[i];
    if (i + 1 < parts.size() || (folder && !parts.empty())) out += '/';
  }
  return true;
}

namespace {

// The file part and the extension (with its dot) of a path.
std::string file_part(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Counts from the last dot: "a.tar.gz" gives ".gz", and ".cfg" is all extension, so path_get_name
// finds an empty name and returns 0.
std::string ext_part(const std::string& file) {
  const std::size_t dot = file.rfind('.');
  return dot == std::string::npos ? std::string() : file.substr(dot);
}

// A null out is skipped, so a caller can ask for the result alone. size includes the terminating
// zero, and a longer text is cut.
int copy_out(char* out, const std::string& text, std::size_t size) {
  if (!out) return 1;
  std::snprintf(out, size, "%s", text.c_str());
  return 1;
}

}  // namespace

int path_get_ext(const char* path, char* buf) {
  const std::string ext = ext_part(file_part(path ? path : ""));
  if (ext.empty()) return 0;
  return copy_out(buf, ext, 261);
}

int path_full(const char* name, char* out) {
  std::string full;
  if (!path_resolve(name, full) || full.size() > 259) return 0;
  return copy_out(out, full, 260);
}

int path_split_full(const char* name, char* full_out, char* file_out) {
  std::string full;
  // 255 characters and the zero fill the 256 bytes of full_out, so neither copy below is cut.
  if (!path_resolve(name, full) || full.size() > 255) return 0;
  const std::string file = file_part(full);
  copy_out(file_out, file, 260);
  return copy_out(full_out, full.substr(0, full.size() - file.size()), 256);
}

int path_folder_of(const char* name, char* out) {
  char full[256], file[260];
  if (!path_split_full(name, full, file)) return 0;
  return copy_out(out, full, 260);
}

char* path_split_join(char* out, const char* path) {
  const std::string p = path ? path : "";
  const std::size_t slash = p.find_last_of("/\\");
  // Number of leading characters to copy: 5 for "C:\a\b.txt", giving "C:\a\", and 2 for "C:b.txt",
  // which has a drive but no separator.
  std::size_t keep = 0;
  if (slash != std::string::npos)
    keep = slash + 1;
  else if (p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0])))
    keep = 2;
  copy_out(out, p.substr(0, keep), 260);
  return out;
}

int path_file_of(const char* name, char* out) {
  return copy_out(out, file_part(name ? name : ""), 260);
}

int path_get_name(const char* name, char* out) {
  const std::string file = file_part(name ? name : "");
  const std::string stem = file.substr(0, file.size() - ext_part(file).size());
  copy_out(out, stem, 260);
  return stem.empty() ? 0 : 1;
}
