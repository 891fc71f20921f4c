/*
 * Keeps a registry of keys and typed values as a tree in memory, backed by one text file that
 * other processes may change too. A read takes the object's mutex, lets refresh compare the file's
 * identity with the loaded one and reparse if needed, then searches the tree. A change also takes
 * a lock file, rereads the registry, edits the tree and replaces the file whole, so edits from
 * several processes follow one another. The writing and reading functions mirror each other: a
 * form added to one side needs its counterpart on the other. Node pointers lead into the shared
 * tree and hold only while the mutex is held and the tree is neither reloaded nor extended.
 */
#include "platform/settings/registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <ctime>
#include <mutex>

#include "platform/files/paths.h"
#include "platform/text/codepage.h"

// The file, UTF-8, one section per key, parents before their subkeys:
//
//   [HKEY_CURRENT_USER\Software\Vorn\Ordel\6.4]
//   @="default value"
//   "Text"="a \"quoted\" \\ text\n"
//   "Path"=expand:"%HOME%\\plans"
//   "Count"=dword:0000001a
//   "Big"=qword:00000000000000ff
//   "Blob"=hex:01,02,ff
//   "List"=multi:"one","two"
//   "Other"=hex(5):01,02
//
// Texts are quoted; inside them \\ \" \n \r \t and \xHH (a Windows-1251 byte)
// are escapes, every other character is the UTF-8 form of a Windows-1251 letter.
// Values whose bytes do not fit their type's readable form (a REG_DWORD of three
// bytes) are written as hex(type), so every value reads back exactly.

namespace plat {

// The records Registry::Impl holds, named so that they may be its fields.
namespace registry_file {

// One key with its values and subkeys, both in file order. Children are stored by value, so
// erasing a node drops its whole subtree, and adding a child may move its siblings and leave
// pointers to them dangling.
struct Node {
  std::string name;
  std::vector<std::pair<std::string, RegValue>> values;
  std::vector<Node> children;
};

// The roots are indexed by the numeric value of RegRoot, in the order of kRootNames.
struct Tree {
  Node roots[3];
};

// What identifies one version of the file. An atomic replace gives the file a new
// inode, so a change shows in the inode, size or times.
struct FileId {
  // A missing file leaves the other fields at zero, so two lookups that both find no file compare
  // equal.
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  timespec mtime{}, ctime{};
};

}  // namespace registry_file

namespace {

using namespace registry_file;

// The order must match the values of RegRoot: root_node indexes the tree by the enum, while
// format_file and parse_section pair these names with the same indexes.
constexpr const char* kRootNames[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"};
constexpr char kHex[] = "0123456789abcdef";
// The leading ';' makes parse_file skip this line when the file is read back. Other comments in
// the file are not held in the tree, so a rewrite leaves them out.
constexpr std::string_view kRegistryHeader = "; Registry of the Vorn programs: UTF-8, rewritten whole on every change.\n";

Node& root_node(Tree& tree, RegRoot root) { return tree.roots[static_cast<int>(root)]; }

// Section lines have no escapes, so a control byte such as a line feed in a key name would break
// the line apart. 0x98 has no character in Windows-1251, and the backslash separates names.
bool is_key_name_byte(unsigned char c) { return c >= 0x20 && c != 0x7F && c != 0x98 && c != '\\'; }

// Windows' limits. Each key is written with its whole path, so without them a
// small hand-made file could grow without bound on its next rewrite.
constexpr std::size_t kMaxKeyName = 255;
constexpr std::size_t kMaxDepth = 512;

// A key path's names; false when one is not a valid key name or the path is too deep.
bool split_path(std::string_view path, std::vector<std::string_view>& names) {
  names.clear();
  // The empty path is valid and names the root key itself; callers that cannot work on a root must
  // check for an empty list.
  if (path.empty()) return true;
  for (;;) {
    const std::size_t cut = path.find('\\');
    const std::string_view name = path.substr(0, cut);
    // An empty name rejects leading, doubled and trailing backslashes: "A\" gives "A" and then an
    // empty rest. The depth is tested before the push, so 512 names pass and a 513th fails.
    if (name.empty() || name.size() > kMaxKeyName || names.size() == kMaxDepth) return false;
    for (char c : name)
      if (!is_key_name_byte(static_cast<unsigned char>(c))) return false;
    // The names are views into the caller's path, which must outlive them.
    names.push_back(name);
    if (cut == std::string_view::npos) return true;
    path.remove_prefix(cut + 1);
  }
}

Node* find_child(Node& node, std::string_view name) {
  for (Node& child : node.children)
    if (cp1251_equal_nocase(child.name, name)) return &child;
  return nullptr;
}

// An empty list of names returns the root, so this yields null only when some name on the way is
// missing.
Node* find_key(Node& root, const std::vector<std::string_view>& names) {
  Node* node = &root;
  for (std::string_view name : names)
    if (!(node = find_child(*node, name))) return nullptr;
  return node;
}

// The key, made with whichever keys of its path are missing.
Node& make_key(Node& root, const std::vector<std::string_view>& names, bool& created) {
  Node* node = &root;
  for (std::string_view name : names) {
    Node* child = find_child(*node, name);
    if (!child) {
      // The push may move the other children of this node, but the walk only goes on from the new
      // last one. `created` is never set to false here, so the caller must initialise it.
      node->children.push_back(Node{std::string(name), {}, {}});
      child = &node->children.back();
      created = true;
    }
    node = child;
  }
  return *node;
}

std::pair<std::string, RegValue>* find_value(Node& node, std::string_view name) {
  for (auto& entry : node.values)
    if (cp1251_equal_nocase(entry.first, name)) return &entry;
  return nullptr;
}

// Sets a value, keeping the name it already has; false when nothing changed.
bool set_value(Node& node, std::string_view name, RegValue value) {
  if (auto* entry = find_value(node, name)) {
    // Reporting an equal value as unchanged lets Registry::write skip rewriting the file.
    if (entry->second == value) return false;
    entry->second = std::move(value);
  } else {
    node.values.emplace_back(std::string(name), std::move(value));
  }
  return true;
}

// Walks from the last byte, the most significant, to the first: 1A 00 00 00 gives 0x1A, which is
// 26. More than eight bytes would push the top ones out, so callers check the length first.
std::uint64_t from_little_endian(std::string_view bytes) {
  std::uint64_t n = 0;
  for (std::size_t i = bytes.size(); i-- > 0;) n = (n << 8) | static_cast<unsigned char>(bytes[i]);
  return n;
}

// Emits the lowest byte first, so 26 in four bytes becomes 1A 00 00 00. Bits above `size` bytes
// are dropped.
std::string to_little_endian(std::uint64_t n, int size) {
  std::string bytes(static_cast<std::size_t>(size), '\0');
  for (char& b : bytes) {
    b = static_cast<char>(n & 0xFF);
    n >>= 8;
  }
  return bytes;
}

// ---- writing the file

void append_hex_byte(std::string& out, unsigned char c) {
  out += kHex[c >> 4];
  out += kHex[c & 15];
}

// Takes four bits at a time from the top, keeping leading zeros: 26 in 8 digits starts at shift 28
// and gives 0000001a.
void append_fixed_hex(std::string& out, std::uint64_t n, int digits) {
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHex[(n >> shift) & 15];
}

void append_bytes(std::string& out, std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i) out += ',';
    append_hex_byte(out, static_cast<unsigned char>(bytes[i]));
  }
}

// Copies runs of plain characters through the code page conversion and breaks a run only at a byte
// needing an escape. For a"b it writes a, then the escaped quote, then b from the final run.
// Escaping line feeds matters most, because parse_file splits the text into lines before it looks
// at quotes.
void append_quoted(std::string& out, std::string_view text) {
  out += '"';
  std::size_t plain = 0;  // start of the bytes not yet written
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const char* escape = c == '\\' ? "\\\\" : c == '"' ? "\\\"" : c == '\n' ? "\\n" : c == '\r' ? "\\r" : c == '\t' ? "\\t" : nullptr;
    // Control bytes and 0x98 without a short escape fall through to \xHH, which bypasses the
    // conversion and so keeps the exact byte.
    if (!escape && c >= 0x20 && c != 0x7F && c != 0x98) continue;
    out += cp1251_to_utf8(text.substr(plain, i - plain));
    plain = i + 1;
    if (escape) {
      out += escape;
    } else {
      out += "\\x";
      append_hex_byte(out, c);
    }
  }
  out += cp1251_to_utf8(text.substr(plain));
  out += '"';
}

void append_data(std::string& out, const RegValue& value) {
  const std::string& d = value.data;
  switch (value.type) {
    case REG_SZ:
      append_quoted(out, d);
      return;
    case REG_EXPAND_SZ:
      out += "expand:";
      append_quoted(out, d);
      return;
    case REG_BINARY:
      out += "hex:";
      append_bytes(out, d);
      return;
    case REG_DWORD:
    case REG_QWORD:
      // Only the exact width gets the number form; a REG_DWORD of three bytes leaves the switch
      // and is written as hex(type) with its bytes.
      if (d.size() == (value.type == REG_DWORD ? 4u : 8u)) {
        out += value.type == REG_DWORD ? "dword:" : "qword:";
        append_fixed_hex(out, from_little_endian(d), static_cast<int>(d.size() * 2));
        return;
      }
      break;
    case REG_MULTI_SZ:
      // The list form puts a zero byte after every text when read, so data that lacks the last one
      // must go out as hex(type) to read back unchanged. Empty data is an empty list.
      if (d.empty() || d.back() == '\0') {
        out += "multi:";
        for (std::size_t start = 0; start < d.size();) {
          const std::size_t end = d.find('\0', start);
          // A start above zero means a text came before. For "one\0two\0" the texts start at 0 and
          // 4, and the loop ends at 8.
          if (start) out += ',';
          append_quoted(out, std::string_view(d).substr(start, end - start));
          start = end + 1;
        }
        return;
      }
      break;
  }
  // Eight characters hold the largest 32-bit type in hexadecimal; to_chars adds no terminator, so
  // the append stops at the pointer it returns.
  char type[8];
  out += "hex(";
  out.append(type, std::to_chars(type, type + sizeof type, value.type, 16).ptr);
  out += "):";
  append_bytes(out, d);
}

// Writes a key and then its subkeys, depth first. `path` is one buffer shared by the recursion:
// each child appends its name, and the length is restored afterwards. A root without values gets
// no section, but any other key is written even when empty, or it would vanish on the next read.
void append_key(std::string& out, const Node& node, std::string& path, bool is_root) {
  if (!is_root || !node.values.empty()) {
    out += "\n[";
    out += cp1251_to_utf8(path);
    out += "]\n";
    for (const auto& [name, value] : node.values) {
      // The empty name is the key's default value, written as @.
      if (name.empty())
        out += '@';
      else
        append_quoted(out, name);
      out += '=';
      append_data(out, value);
      out += '\n';
    }
  }
  for (const Node& child : node.children) {
    const std::size_t length = path.size();
    path += '\\';
    path += child.name;
    append_key(out, child, path, false);
    path.resize(length);
  }
}

std::string format_file(const Tree& tree) {
  std::string out(kRegistryHeader);
  for (int r = 0; r < 3; ++r) {
    std::string path = kRootNames[r];
    append_key(out, tree.roots[r], path, true);
  }
  return out;
}

// ---- reading the file

struct Cursor {
  // The parsers keep pos at or below s.size(), which at_end and rest depend on.
  std::string_view s;
  std::size_t pos = 0;

  bool at_end() const { return pos == s.size(); }
  std::string_view rest() const { return s.substr(pos); }
  // Moves only on a match, so a failed take leaves the cursor in place for the next alternative.
  bool take(std::string_view word) {
    if (!rest().starts_with(word)) return false;
    pos += word.size();
    return true;
  }
  void skip_blanks() {
    while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t')) ++pos;
  }
};

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reverses append_quoted. Comparing single bytes works on UTF-8 because the bytes of a multibyte
// character are all above 0x7F and cannot look like a quote or backslash. False means a missing
// quote, an unknown escape or a cut-off one; `out` may then hold part of the text.
bool parse_quoted(Cursor& c, std::string& out) {
  out.clear();
  if (!c.take("\"")) return false;
  std::size_t plain = c.pos;
  while (c.pos < c.s.size()) {
    const char ch = c.s[c.pos];
    if (ch != '"' && ch != '\\') {
      ++c.pos;
      continue;
    }
    // The run before the quote or escape is converted first; the decoded escape is appended
    // afterwards as a raw Windows-1251 byte and must not pass through the conversion.
    out += utf8_to_cp1251(c.s.substr(plain, c.pos - plain));
    if (ch == '"') {
      ++c.pos;
      return true;
    }
    if (c.pos + 1 >= c.s.size()) return false;
    switch (c.s[c.pos + 1]) {
      case '\\': out += '\\'; break;
      case '"': out += '"'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'x': {
        if (c.pos + 3 >= c.s.size()) return false;
        const int hi = hex_digit(c.s[c.pos + 2]), lo = hex_digit(c.s[c.pos + 3]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        // Skips the two digits here and the backslash and letter below, four characters in all;
        // \x98 gives 9 * 16 + 8 = 152.
        c.pos += 2;
        break;
      }
      default:
        return false;
    }
    c.pos += 2;
    plain = c.pos;
  }
  return false;
}

// A hexadecimal number of 1..max_digits digits, the whole of `digits`.
bool parse_hex_number(std::string_view digits, std::size_t max_digits, std::uint64_t& n) {
  // The length limit keeps the number within its type: 8 digits fit 32 bits and 16 fit 64, so
  // from_chars cannot overflow. It takes neither a sign nor a 0x prefix.
  if (digits.empty() || digits.size() > max_digits) return false;
  const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n, 16);
  return ec == std::errc() && ptr == digits.data() + digits.size();
}

// Comma-separated two-digit hexadecimal bytes to the end of the line.
bool parse_bytes(Cursor& c, std::string& out) {
  out.clear();
  while (!c.at_end()) {
    // A comma is required before each byte except the first. An empty list is valid and gives
    // empty data, while a trailing comma fails for want of digits.
    if (!out.empty() && !c.take(",")) return false;
    if (c.pos + 2 > c.s.size()) return false;
    const int hi = hex_digit(c.s[c.pos]), lo = hex_digit(c.s[c.pos + 1]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
    c.pos += 2;
  }
  return true;
}

// Picks the type from the prefix, then reads the data in that type's form. A failure may leave
// `value` half filled, so the caller must drop it.
bool parse_data(Cursor& c, RegValue& value) {
  std::uint64_t n = 0;
  if (c.rest().starts_with('"')) {
    value.type = REG_SZ;
    return parse_quoted(c, value.data);
  }
  if (c.take("expand:")) {
    value.type = REG_EXPAND_SZ;
    return parse_quoted(c, value.data);
  }
  if (const bool dword = c.rest().starts_with("dword:"); dword || c.rest().starts_with("qword:")) {
    c.pos += 6;
    if (!parse_hex_number(c.rest(), dword ? 8 : 16, n)) return false;
    c.pos = c.s.size();
    value = dword ? reg_dword(static_cast<std::uint32_t>(n)) : reg_qword(n);
    return true;
  }
  if (c.take("hex:")) {
    value.type = REG_BINARY;
    return parse_bytes(c, value.data);
  }
  if (c.take("hex(")) {
    const std::size_t close = c.rest().find(')');
    if (close == std::string_view::npos || !parse_hex_number(c.rest().substr(0, close), 8, n)) return false;
    c.pos += close;
    if (!c.take("):")) return false;
    // The byte count is not compared with the type, so a REG_DWORD of three bytes can come from
    // here; readers of numbers must check the size themselves.
    value.type = static_cast<std::uint32_t>(n);
    return parse_bytes(c, value.data);
  }
  if (c.take("multi:")) {
    value = RegValue{REG_MULTI_SZ, {}};
    std::string text;
    while (!c.at_end()) {
      // Every text read so far has added at least its zero byte, so non-empty data means a comma
      // is due, even after an empty first text.
      if (!value.data.empty() && !c.take(",")) return false;
      if (!parse_quoted(c, text)) return false;
      value.data += text;
      value.data += '\0';
    }
    return true;
  }
  return false;
}

// Blanks are accepted around '=' only. The final at_end check rejects a line with anything left
// after its value.
bool parse_value_line(std::string_view line, std::string& name, RegValue& value) {
  Cursor c{line};
  if (c.take("@"))
    name.clear();
  else if (!parse_quoted(c, name))
    return false;
  c.skip_blanks();
  if (!c.take("=")) return false;
  c.skip_blanks();
  return parse_data(c, value) && c.at_end();
}

// The key that a "[ROOT\path]" line names, made if missing; null when the line is not valid.
Node* parse_section(Tree& tree, std::string_view line) {
  if (line.size() < 2 || line.back() != ']') return nullptr;
  // Only the last ']' closes the section, so a key name may contain one. `names` points into this
  // string; make_key copies what it needs before the string goes away.
  const std::string path = utf8_to_cp1251(line.substr(1, line.size() - 2));
  const std::size_t cut = path.find('\\');
  const std::string_view root_name = std::string_view(path).substr(0, cut);
  std::vector<std::string_view> names;
  if (cut != std::string::npos && !split_path(std::string_view(path).substr(cut + 1), names)) return nullptr;
  for (int r = 0; r < 3; ++r) {
    if (!cp1251_equal_nocase(root_name, kRootNames[r])) continue;
    bool created = false;
    // Returns the existing key when a section appears twice, so the values of both sections merge.
    return &make_key(tree.roots[r], names, created);
  }
  return nullptr;
}

// Removing '\r' as well lets files with CR LF line endings read the same as those with LF.
std::string_view trim_line(std::string_view s) {
  const std::size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// Skips what it cannot parse instead of failing. Skipped lines leave nothing in the tree, so they
// are gone after the next rewrite.
Tree parse_file(std::string_view text) {
  Tree tree;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  Node* key = nullptr;  // the section being read; null after a damaged section line
  std::string name;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = trim_line(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      // A damaged section line sets `key` to null, so the values below it are skipped instead of
      // landing in the previous key.
      key = parse_section(tree, line);
      continue;
    }
    RegValue value;
    // For a repeated value name the last line wins, though the spelling of the first is kept.
    if (key && parse_value_line(line, name, value)) set_value(*key, name, std::move(value));
  }
  return tree;
}

bool same_time(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// The change time is compared too, because it still moves when a program sets the modification
// time back after an edit.
bool same_file(const FileId& a, const FileId& b) {
  return a.exists == b.exists && a.dev == b.dev && a.ino == b.ino && a.size == b.size && same_time(a.mtime, b.mtime) &&
         same_time(a.ctime, b.ctime);
}

std::string default_file() { return user_config_folder() + "registry.reg"; }

}  // namespace

struct Registry::Impl {
  using Tree = registry_file::Tree;
  using FileId = registry_file::FileId;
  // Guards the fields below. The public methods of Registry take it before calling in here, and it
  // is not recursive.
  std::mutex mutex;
  std::string file;  // empty: default_file(), looked up on first use
  Tree tree;
  std::optional<FileId> loaded;  // the version of the file that `tree` holds
  // Whether `loaded` alone may prove the tree current; while false, each refresh reads the file
  // again.
  bool trusted = false;

  const std::string& path() {
    if (file.empty()) file = default_file();
    return file;
  }

  // Brings `tree` up to date with the file; false (errno set) when it cannot be read.
  bool refresh() {
    FileId id;
    struct stat st;
    if (stat(path().c_str(), &st) == 0) {
      // A file that does not exist is an empty registry, not an error; other stat failures forget
      // the loaded version so that the next call reads afresh.
      id = {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    } else if (errno != ENOENT) {
      loaded.reset();
      return false;
    }
    if (loaded && trusted && same_file(*loaded, id)) return true;
    // Stat before read: if the file is replaced in between, the newer text gets
    // the older identity and is simply read again next time.
    Tree fresh;
    if (id.exists) {
      const std::optional<std::string> text = read_file(path());
      // The file may disappear between stat and read; that too counts as an empty registry, and
      // the next stat will show the difference.
      if (!text && errno != ENOENT) {
        loaded.reset();
        return false;
      }
      if (text) fresh = parse_file(*text);
    }
    tree = std::move(fresh);
    loaded = id;
    // A file replaced twice within one clock tick may come back with a reused
    // inode number and equal size and times; until its times are safely in the
    // past, its identity alone is not trusted.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // Compares whole seconds: a file changed at 100.9 and read at 101.1 differs by 1 and is read
    // again next time, while at 102.0 it differs by 2 and is kept. A modification time in the
    // future also causes rereading.
    trusted = !id.exists || now.tv_sec - id.mtime.tv_sec >= 2;
    return true;
  }

  // Checks the path before touching the file, so a bad name is reported even when the file is
  // unreadable. The node points into `tree` and becomes invalid at the next reload.
  RegStatus find(RegRoot root, std::string_view key, Node*& node) {
    std::vector<std::string_view> names;
    if (!split_path(key, names)) return RegStatus::bad_name;
    if (!refresh()) return RegStatus::io_error;
    node = find_key(root_node(tree, root), names);
    return node ? RegStatus::ok : RegStatus::no_key;
  }

  // Applies a change to the current file under the lock and writes it back.
  // `apply(tree, changed)` returns the status; the file is written when it is ok
  // and something changed.
  template <class Apply>
  RegStatus change(Apply apply) {
    // The lock sits on a separate file because each write replaces the registry file with a new
    // inode; a lock on the old inode would not stop a process opening the new one.
    const int fd = open((path() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return RegStatus::io_error;
    // Zeroed start and length cover the whole file, and open file description locks require l_pid
    // to be 0.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    int locked;
    // These locks belong to the open description, so two Registry objects in one process exclude
    // each other as well. A signal may interrupt the wait, which is then resumed.
    while ((locked = fcntl(fd, F_OFD_SETLKW, &lock)) != 0 && errno == EINTR) {
    }
    RegStatus status = RegStatus::io_error;
    // Forces a read under the lock. Editing a tree loaded earlier would write back old contents
    // over another process's change.
    loaded.reset();
    if (locked == 0 && refresh()) {
      bool changed = false;
      // `apply` must leave the tree untouched when it returns an error or reports no change,
      // because the tree then stays loaded as the file's contents. It must not call public
      // Registry methods, which would lock the mutex again.
      status = apply(tree, changed);
      if (status == RegStatus::ok && changed) {
        if (!write_file_atomic(path(), format_file(tree))) status = RegStatus::io_error;
        loaded.reset();  // the next read takes the file as it now is
      }
    }
    // close may overwrite errno, which should still describe the failure behind an io_error.
    const int err = errno;
    close(fd);  // releases the lock
    errno = err;
    return status;
  }
};

RegValue reg_sz(std::string_view text) { return {REG_SZ, std::string(text)}; }
RegValue reg_expand_sz(std::string_view text) { return {REG_EXPAND_SZ, std::string(text)}; }
RegValue reg_binary(std::string_view bytes) { return {REG_BINARY, std::string(bytes)}; }
RegValue reg_dword(std::uint32_t number) { return {REG_DWORD, to_little_endian(number, 4)}; }
RegValue reg_qword(std::uint64_t number) { return {REG_QWORD, to_little_endian(number, 8)}; }

// Ends each text with a zero byte and adds no extra one for the list: "one" and "two" give 8
// bytes, the layout append_data can write as multi.
RegValue reg_multi_sz(const std::vector<std::string>& texts) {
  RegValue value{REG_MULTI_SZ, {}};
  for (const std::string& text : texts) {
    value.data += text;
    value.data += '\0';
  }
  return value;
}

// Splits at zero bytes and keeps empty texts; a last text without its zero byte is returned too.
std::vector<std::string> reg_multi_sz_texts(std::string_view data) {
  std::vector<std::string> texts;
  while (!data.empty()) {
    const std::size_t end = data.find('\0');
    texts.emplace_back(data.substr(0, end));
    data.remove_prefix(end == std::string_view::npos ? data.size() : end + 1);
  }
  return texts;
}

Registry::Registry(std::string file) : impl_(std::make_unique<Impl>()) { impl_->file = std::move(file); }
Registry::~Registry() = default;

std::string Registry::file() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->path();
}

void Registry::set_file(std::string file) {
  std::lock_guard lock(impl_->mutex);
  impl_->file = std::move(file);
  // Without this the tree of the old file could still answer for the new one until an identity
  // check told them apart.
  impl_->loaded.reset();
}

// `out` may be null to ask only whether the value exists, and is left alone unless the result is
// ok. The value is copied out while the mutex is held.
RegStatus Registry::query(RegRoot root, std::string_view key, std::string_view name, RegValue* out) const {
  std::lock_guard lock(impl_->mutex);
  Node* node = nullptr;
  if (const RegStatus status = impl_->find(root, key, node); status != RegStatus::ok) return status;
  const auto* entry = find_value(*node, name);
  if (!entry) return RegStatus::no_value;
  if (out) *out = entry->second;
  return RegStatus::ok;
}

// Takes no lock itself, since query does. The size test matters because hex(type) data can give a
// REG_DWORD of any length.
std::uint32_t Registry::read_dword(RegRoot root, std::string_view key, std::string_view name,
                                   std::uint32_t fallback) const {
  RegValue value;
  if (query(root, key, name, &value) != RegStatus::ok || value.type != REG_DWORD || value.data.size() != 4)
    return fallback;
  return static_cast<std::uint32_t>(from_little_endian(value.data));
}

// An expandable string comes back as stored, with text such as %HOME% left in place.
std::optional<std::string> Registry::read_string(RegRoot root, std::string_view key, std::string_view name) const {
  RegValue value;
  if (query(root, key, name, &value) != RegStatus::ok || (value.type != REG_SZ && value.type != REG_EXPAND_SZ))
    return std::nullopt;
  return std::move(value.data);
}

// False also covers an invalid path and an unreadable file, not just a missing key; subkeys and
// values likewise return empty lists for all of these.
bool Registry::key_exists(RegRoot root, std::string_view key) const {
  std::lock_guard lock(impl_->mutex);
  Node* node = nullptr;
  return impl_->find(root, key, node) == RegStatus::ok;
}

std::vector<std::string> Registry::subkeys(RegRoot root, std::string_view key) const {
  std::lock_guard lock(impl_->mutex);
  std::vector<std::string> names;
  Node* node = nullptr;
  if (impl_->find(root, key, node) == RegStatus::ok)
    for (const Node& child : node->children) names.push_back(child.name);
  return names;
}

std::vector<std::pair<std::string, RegValue>> Registry::values(RegRoot root, std::string_view key) const {
  std::lock_guard lock(impl_->mutex);
  Node* node = nullptr;
  if (impl_->find(root, key, node) != RegStatus::ok) return {};
  return node->values;
}

// An existing key gives ok without a rewrite, because make_key then leaves `changed` false. The
// lambda may capture by reference, as change runs it before returning.
RegStatus Registry::create_key(RegRoot root, std::string_view key) {
  std::vector<std::string_view> names;
  if (!split_path(key, names)) return RegStatus::bad_name;
  std::lock_guard lock(impl_->mutex);
  return impl_->change([&](Tree& tree, bool& changed) {
    make_key(root_node(tree, root), names, changed);
    return RegStatus::ok;
  });
}

// Makes missing keys on the way. The file is rewritten when a key was created or the value differs
// from the stored one.
RegStatus Registry::write(RegRoot root, std::string_view key, std::string_view name, const RegValue& value) {
  std::vector<std::string_view> names;
  if (!split_path(key, names)) return RegStatus::bad_name;
  std::lock_guard lock(impl_->mutex);
  return impl_->change([&](Tree& tree, bool& changed) {
    Node& node = make_key(root_node(tree, root), names, changed);
    if (set_value(node, name, value)) changed = true;
    return RegStatus::ok;
  });
}

RegStatus Registry::write_string(RegRoot root, std::string_view key, std::string_view name, std::string_view text) {
  return write(root, key, name, reg_sz(text));
}

RegStatus Registry::write_dword(RegRoot root, std::string_view key, std::string_view name, std::uint32_t number) {
  return write(root, key, name, reg_dword(number));
}

RegStatus Registry::delete_value(RegRoot root, std::string_view key, std::string_view name) {
  std::vector<std::string_view> names;
  if (!split_path(key, names)) return RegStatus::bad_name;
  std::lock_guard lock(impl_->mutex);
  return impl_->change([&](Tree& tree, bool& changed) {
    Node* node = find_key(root_node(tree, root), names);
    if (!node) return RegStatus::no_key;
    auto* entry = find_value(*node, name);
    if (!entry) return RegStatus::no_value;
    // The entry's distance from the start of the array is its index, which turns the pointer into
    // the iterator erase needs.
    node->values.erase(node->values.begin() + (entry - node->values.data()));
    changed = true;
    return RegStatus::ok;
  });
}

RegStatus Registry::delete_key(RegRoot root, std::string_view key) {
  std::vector<std::string_view> names;
  // The empty path is refused, so a root key cannot be deleted.
  if (!split_path(key, names) || names.empty()) return RegStatus::bad_name;
  const std::string_view last = names.back();
  names.pop_back();
  std::lock_guard lock(impl_->mutex);
  return impl_->change([&](Tree& tree, bool& changed) {
    Node* parent = find_key(root_node(tree, root), names);
    Node* node = parent ? find_child(*parent, last) : nullptr;
    if (!node) return RegStatus::no_key;
    // Takes the key's values and all its subkeys with it, as the node owns them by value.
    parent->children.erase(parent->children.begin() + (node - parent->children.data()));
    changed = true;
    return RegStatus::ok;
  });
}

// One instance for the process, created on first use; its empty file name selects default_file()
// when the path is first needed.
Registry& registry() {
  static Registry instance{std::string()};
  return instance;
}

void set_registry_file(const std::string& file) { registry().set_file(file); }

}  // namespace plat
