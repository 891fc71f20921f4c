// Turns a language's UTF-8 sources into the C++ source of its shared object:
//   langgen TABLE.txt OUT.cpp [--embed] [--menus MENUS.txt] [--bitmap NAME FILE.png]... [--dialog NAME FILE.ui]...
//           [--cursor NAME FILE.png]... [--icon NAME FILE.png]...
// With --embed the same tables go into a program instead of a language library:
// the source defines plat::program_resources() (platform/ui/embedded_res.h).
// Table lines: "<id> <text>", the text running to the end of the line; '#' starts
// a comment line; the escapes \n \r \t \\ stand for themselves. A text that
// Windows-1251 cannot hold, a bad id or a repeated id fails the build.
// Menu source: "menu NAME" ... "end" around lines "item ID TEXT", "separator",
// "popup TEXT" ... "end" (indentation is free; '#' starts a comment line; texts
// take the same escapes; a key after the last tab must be one the key table
// reads). "accelerators NAME" ... "end" around lines "KEY ID" gives a key table
// (the key as the key table reads it). Bitmaps are PNG files kept as they are. Dialog
// templates are Designer forms kept as they are (UTF-8); a template named by a
// number is found as "#<number>".
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "lang/lang_api.h"
#include "platform/text/codepage.h"
#include "platform/ui/embedded_res.h"

static_assert(LANG_RES_BITMAP == plat::EMBED_BITMAP && LANG_RES_MENU == plat::EMBED_MENU &&
              LANG_RES_ACCEL == plat::EMBED_ACCEL &&
              LANG_RES_DIALOG == plat::EMBED_DIALOG);
#include "platform/ui/keys.h"

namespace {

bool unescape(const std::string& in, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '\\') {
      out += in[i];
      continue;
    }
    if (++i == in.size()) return false;
    switch (in[i]) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case '\\': out += '\\'; break;
      default: return false;
    }
  }
  return true;
}

// Every byte as an octal escape keeps the generated source plain ASCII.
std::string c_literal(const std::string& bytes) {
  std::string s = "\"";
  char buf[8];
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
      s += static_cast<char>(c);
    } else {
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      s += buf;
    }
  }
  return s + "\"";
}

bool read_file(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  out = text.str();
  return true;
}

void put_i32(std::string& out, long value) {
  const auto v = static_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// Compiles the menu source into named resources of the form lang_api.h gives:
// menus, and the key tables.
bool compile_menus(const std::string& path, std::map<std::string, std::string>& menus,
                   std::map<std::string, std::string>& accels) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << path << ": cannot open\n";
    return false;
  }
  std::string line, name, data;
  int number = 0, depth = 0;  // depth 0: outside a menu; 1: its top level
  bool in_keys = false;        // inside a key table
  bool ok = true;
  auto fail = [&](const char* why) {
    std::cerr << path << ":" << number << ": " << why << "\n";
    ok = false;
  };
  auto text_of = [&](const std::string& raw, std::string& out) {
    std::string text;
    if (!unescape(raw, text)) return fail("bad escape"), false;
    out = plat::utf8_to_cp1251(text, '\x01');
    if (out.find('\x01') != std::string::npos || out.find('\0') != std::string::npos)
      return fail("character outside Windows-1251"), false;
    return true;
  };
  // The key after the tab is shown as the item's key: the key table must read it.
  auto key_readable = [&](const std::string& item_text) {
    const std::size_t tab = item_text.rfind('\t');
    plat::KeyChord key;
    if (tab == std::string::npos || plat::key_chord_parse(item_text.substr(tab + 1), key)) return true;
    return fail("a key the key table cannot read"), false;
  };
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    line = line.substr(start);
    const std::size_t cut = line.find(' ');
    const std::string word = line.substr(0, cut);
    const std::string rest = cut == std::string::npos ? "" : line.substr(cut + 1);
    std::string text;
    if (in_keys) {
      const long id = std::strtol(rest.c_str(), nullptr, 10);
      plat::KeyChord key;
      if (word == "end") {
        accels[name] = data, in_keys = false;
      } else if (rest.empty() || rest.find_first_not_of("0123456789") != std::string::npos || id > 65535) {
        fail("bad command id");
      } else if (!plat::key_chord_parse(word, key)) {
        fail("a key the key table cannot read");
      } else {
        put_i32(data, id);
        data += word + '\0';
      }
    } else if (word == "accelerators") {
      if (depth != 0) fail("key table inside a menu");
      else if (rest.empty() || accels.count(rest)) fail("key table without a name, or named twice");
      name = rest, data.clear(), in_keys = true;
    } else if (word == "menu") {
      if (depth != 0) fail("menu inside a menu");
      else if (rest.empty() || menus.count(rest)) fail("menu without a name, or named twice");
      name = rest, data.clear(), depth = 1;
    } else if (depth == 0) {
      fail("outside a menu");
    } else if (word == "end") {
      if (--depth == 0) menus[name] = data;
      else data += LANG_MENU_END;
    } else if (word == "separator") {
      data += LANG_MENU_SEPARATOR;
    } else if (word == "popup") {
      if (text_of(rest, text)) data += LANG_MENU_POPUP + text + '\0', ++depth;
    } else if (word == "item") {
      const std::size_t gap = rest.find(' ');
      const std::string id_text = rest.substr(0, gap);
      char* end = nullptr;
      const long id = std::strtol(id_text.c_str(), &end, 10);
      if (id_text.empty() || *end != '\0' || id < -1 || id > 65535) {
        fail("bad menu id");
      } else if (text_of(gap == std::string::npos ? "" : rest.substr(gap + 1), text) && key_readable(text)) {
        data += LANG_MENU_ITEM;
        put_i32(data, id);
        data += text + '\0';
      }
    } else {
      fail("unknown word");
    }
  }
  if (depth != 0) fail("menu not ended");
  if (in_keys) fail("key table not ended");
  return ok;
}

// What the command line asks for, beside the table (argv[1]) and the output (argv[2]).
struct Options {
  std::string menus_path;
  bool embed = false;
  std::vector<std::pair<std::string, std::string>> bitmap_paths;
  std::vector<std::pair<std::string, std::string>> dialog_paths;
  std::vector<std::pair<std::string, std::string>> cursor_paths;
  std::vector<std::pair<std::string, std::string>> icon_paths;
};

// The options; false when the command line does not fit the usage.
bool parse_options(int argc, char** argv, Options& o) {
  bool usage = argc < 3;
  for (int i = 3; i < argc && !usage; ++i) {
    const std::string arg = argv[i];
    if (arg == "--embed") o.embed = true;
    else if (arg == "--menus" && i + 1 < argc) o.menus_path = argv[++i];
    else if (arg == "--bitmap" && i + 2 < argc) o.bitmap_paths.emplace_back(argv[i + 1], argv[i + 2]), i += 2;
    else if (arg == "--dialog" && i + 2 < argc) o.dialog_paths.emplace_back(argv[i + 1], argv[i + 2]), i += 2;
    else if (arg == "--cursor" && i + 2 < argc) o.cursor_paths.emplace_back(argv[i + 1], argv[i + 2]), i += 2;
    else if (arg == "--icon" && i + 2 < argc) o.icon_paths.emplace_back(argv[i + 1], argv[i + 2]), i += 2;
    else usage = true;
  }
  return !usage;
}

// The text table: "ID text" lines, escapes undone, converted to Windows-1251.
// False after reporting each bad line (every line is read all the same).
bool read_texts(const char* path, std::istream& in, std::map<int, std::string>& texts) {
  std::string line;
  int number = 0;
  bool ok = true;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::size_t cut = line.find(' ');
    std::string id_text = line.substr(0, cut);
    std::string raw = cut == std::string::npos ? "" : line.substr(cut + 1);
    char* end = nullptr;
    long id = std::strtol(id_text.c_str(), &end, 10);
    std::string text;
    auto fail = [&](const char* why) {
      std::cerr << path << ":" << number << ": " << why << "\n";
      ok = false;
    };
    if (id_text.empty() || *end != '\0' || id < 0 || id > 65535) {
      fail("bad text id");
    } else if (texts.count(static_cast<int>(id))) {
      fail("text id given twice");
    } else if (!unescape(raw, text)) {
      fail("bad escape");
    } else {
      std::string cp = plat::utf8_to_cp1251(text, '\x01');
      if (cp.find('\x01') != std::string::npos)
        fail("character outside Windows-1251");
      else
        texts[static_cast<int>(id)] = cp;
    }
  }
  return ok;
}

// Resources by kind and name, in name order within a kind.
using Resources = std::map<std::pair<int, std::string>, std::string>;

bool add_pictures(int kind, const std::vector<std::pair<std::string, std::string>>& paths, Resources& resources) {
  bool ok = true;
  for (const auto& [name, path] : paths) {
    std::string data;
    if (!read_file(path, data) || data.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
      std::cerr << path << ": no PNG file\n";
      ok = false;
    }
    resources[{kind, name}] = data;
  }
  return ok;
}

// A cursor: its hot spot (from FILE.hot beside the picture, "x y"; 0 0
// without one) as two 16-bit little-endian numbers, then the PNG.
bool add_cursors(const std::vector<std::pair<std::string, std::string>>& paths, Resources& resources) {
  bool ok = true;
  for (const auto& [name, path] : paths) {
    std::string picture, hot;
    if (!read_file(path, picture) || picture.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
      std::cerr << path << ": no PNG file\n";
      ok = false;
    }
    int x = 0, y = 0;
    const std::string hot_path = path.substr(0, path.size() - 4) + ".hot";
    if (read_file(hot_path, hot) && std::sscanf(hot.c_str(), "%d %d", &x, &y) != 2) {
      std::cerr << hot_path << ": no hot spot\n";
      ok = false;
    }
    const char spot[4] = {char(x & 0xFF), char((x >> 8) & 0xFF), char(y & 0xFF), char((y >> 8) & 0xFF)};
    resources[{LANG_RES_CURSOR, name}] = std::string(spot, 4) + picture;
  }
  return ok;
}

bool add_dialogs(const std::vector<std::pair<std::string, std::string>>& paths, Resources& resources) {
  bool ok = true;
  for (const auto& [name, path] : paths) {
    std::string data;
    if (!read_file(path, data) || data.find("<ui") == std::string::npos || data.find("<widget") == std::string::npos) {
      std::cerr << path << ": no dialog form\n";
      ok = false;
    }
    const bool numbered = !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
    resources[{LANG_RES_DIALOG, numbered ? "#" + name : name}] = data;
  }
  return ok;
}

// Every resource the options name; false after reporting each bad one.
bool collect_resources(const Options& o, Resources& resources) {
  bool ok = true;
  std::map<std::string, std::string> menus, accels;
  if (!o.menus_path.empty() && !compile_menus(o.menus_path, menus, accels)) ok = false;
  for (const auto& [name, data] : menus) resources[{LANG_RES_MENU, name}] = data;
  for (const auto& [name, data] : accels) resources[{LANG_RES_ACCEL, name}] = data;
  if (!add_pictures(LANG_RES_BITMAP, o.bitmap_paths, resources)) ok = false;
  if (!add_pictures(LANG_RES_ICON, o.icon_paths, resources)) ok = false;
  if (!add_cursors(o.cursor_paths, resources)) ok = false;
  if (!add_dialogs(o.dialog_paths, resources)) ok = false;
  return ok;
}

// The tables: the texts' entries over one pool, then the resources.
void write_tables(std::ostream& out, const char* table_path, bool embed, const std::map<int, std::string>& texts,
                  const Resources& resources) {
  out << "// Generated by langgen from " << table_path << "; do not edit.\n";
  if (embed)
    out << "#include \"platform/ui/embedded_res.h\"\n#include <iterator>\n\nnamespace {\n"
        << "using Entry = plat::EmbeddedText;\nusing Resource = plat::EmbeddedItem;\n";
  else
    out << "#include \"lang/lang_api.h\"\n#include <algorithm>\n#include <cstring>\n#include <iterator>\n\nnamespace {\n"
        << "struct Entry { int id; unsigned offset; unsigned length; };\n"
        << "struct Resource { int kind; const char* name; unsigned length; const char* data; };\n";
  out << "const Entry kEntries[] = {\n";
  std::string pool;
  for (const auto& [id, text] : texts) {
    out << "  {" << id << ", " << pool.size() << "u, " << text.size() << "u},\n";
    pool += text;
  }
  if (texts.empty()) out << "  {-1, 0u, 0u},\n";
  out << "};\nconst char kPool[] =\n";
  for (std::size_t i = 0; i < pool.size() || i == 0; i += 64) out << "  " << c_literal(pool.substr(i, 64)) << "\n";
  out << ";\n";
  out << "const Resource kResources[] = {\n";
  for (const auto& [key, data] : resources) {
    out << "  {" << key.first << ", " << c_literal(plat::utf8_to_cp1251(key.second)) << ", " << data.size() << "u,\n";
    for (std::size_t i = 0; i < data.size() || i == 0; i += 64) out << "   " << c_literal(data.substr(i, 64)) << "\n";
    out << "  },\n";
  }
  if (resources.empty()) out << "  {-1, \"\", 0u, \"\"},\n";
  out << "};\n}  // namespace\n\n";
}

// How the tables are reached: the program's embedded resources, or the
// language library's two exported functions.
void write_access(std::ostream& out, bool embed) {
  if (embed) {
    out << "const plat::EmbeddedResources& plat::program_resources() {\n"
        << "  static const EmbeddedResources resources(kEntries, std::size(kEntries), kPool, kResources, "
           "std::size(kResources));\n"
        << "  return resources;\n}\n";
  } else {
    out << "extern \"C\" __attribute__((visibility(\"default\"))) int LangTextById(int id, const char** text, int* length) {\n"
        << "  auto it = std::lower_bound(std::begin(kEntries), std::end(kEntries), id,\n"
        << "                             [](const Entry& e, int key) { return e.id < key; });\n"
        << "  if (it == std::end(kEntries) || it->id != id) return 0;\n"
        << "  if (text) *text = kPool + it->offset;\n"
        << "  if (length) *length = static_cast<int>(it->length);\n"
        << "  return 1;\n}\n\n"
        << "extern \"C\" __attribute__((visibility(\"default\"))) int LangResource(const char* name, int kind, "
           "const void** data, int* length) {\n"
        << "  if (!name) return 0;\n"
        << "  for (const Resource& r : kResources) {\n"
        << "    if (r.kind != kind || std::strcmp(r.name, name) != 0) continue;\n"
        << "    if (data) *data = r.data;\n"
        << "    if (length) *length = static_cast<int>(r.length);\n"
        << "    return 1;\n  }\n  return 0;\n}\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse_options(argc, argv, o)) {
    std::cerr << "usage: langgen TABLE.txt OUT.cpp [--embed] [--menus MENUS.txt] [--bitmap NAME FILE.png]... "
                 "[--dialog NAME FILE.ui]... [--cursor NAME FILE.png]... [--icon NAME FILE.png]...\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << argv[1] << ": cannot open\n";
    return 1;
  }
  std::map<int, std::string> texts;
  bool ok = read_texts(argv[1], in, texts);
  Resources resources;
  if (!collect_resources(o, resources)) ok = false;
  if (!ok) return 1;

  std::ostringstream out;
  write_tables(out, argv[1], o.embed, texts, resources);
  write_access(out, o.embed);

  std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
  file << out.str();
  if (!file.flush()) {
    std::cerr << argv[2] << ": cannot write\n";
    return 1;
  }
  return 0;
}
