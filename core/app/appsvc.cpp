/*
 * Application services on top of the platform layer: the user menu file, registry values and
 * recent-file lists, starting other programs, small path, file and message helpers, and the font
 * and view settings of the ini file. Many key names, formats and defaults come from the language's
 * text table by number. No menu or recent list is cached here: each call asks the profile or the
 * registry again, and a changed recent list is rewritten whole. Program starts meet in one spawn
 * routine, which remembers the children nobody else took and reaps them at later starts.
 */
#include "core/app/appsvc.h"

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cerrno>
#include <thread>
#include <vector>

#include "core/app/app_record.h"
#include "core/app/product.h"
#include "core/app/seams.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/msg/ui_text.h"
#include "platform/files/paths.h"
#include "platform/settings/profile.h"
#include "platform/settings/registry.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"

extern char** environ;

namespace {

constexpr int kOut = 260;
// Twenty command ids, standing for the item indexes 0 to 19.
constexpr int kUserMenuFirst = 1260, kUserMenuLast = 1279;
constexpr int kRecentMax = 9;
constexpr const char* kRecentNames[2] = {"MRU", "MRM"};

// Returns a string of its own, so several texts can be used in one expression without sharing a
// buffer.
std::string text_of(int id) {
  char buf[512];
  txt_lang_string(id, buf, sizeof buf);
  return buf;
}

// A format with exactly one integer conversion and nothing else for printf to
// read; the user menu file may hold anything.
bool one_int_format(const std::string& format) {
  int conversions = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    // "%%" prints a percent sign and takes no argument, so both characters are skipped.
    if (i + 1 < format.size() && format[i + 1] == '%') {
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    while (j < format.size() && std::strchr("-+ #0", format[j])) ++j;
    while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) ++j;
    // Precision, length modifiers and '*' are refused, because the argument passed is a plain int:
    // "%03d" passes, while "%.3d", "%ld" and "%s" do not.
    if (j >= format.size() || !std::strchr("diuxX", format[j])) return false;
    ++conversions;
    i = j;
  }
  return conversions == 1;
}

// The key of item n, counted from 1. With from_file the menu file may supply the format itself,
// which is used if it takes exactly one integer; otherwise text 4911 applies, and failing that
// "Item%d", which makes "Item3" of 3.
std::string umenu_key(int n, bool from_file) {
  std::string format = text_of(4911);
  if (from_file) {
    std::string stored = plat::profile_string(umenu_file(), text_of(4908).c_str(), text_of(4911).c_str(),
                                              text_of(4911).c_str());
    stored = stored.substr(0, 19);
    if (one_int_format(stored)) format = stored;
  }
  if (!one_int_format(format)) format = "Item%d";
  return plat::c_format(format.c_str(), n);
}

plat::Registry& reg() { return plat::registry(); }

// A text's leading number, a DWORD (or big-endian DWORD) as stored, else def.
long value_as_int(const plat::RegValue& value, long def) {
  // A text without a leading number gives 0 and not def, since strtol returns 0 when it finds no
  // digits.
  if (value.type == plat::REG_SZ) return std::strtol(value.data.c_str(), nullptr, 10);
  constexpr std::uint32_t kDwordBigEndian = 5;
  if ((value.type == plat::REG_DWORD || value.type == kDwordBigEndian) && value.data.size() == 4) {
    std::uint32_t v = 0;
    // Built from the last byte down, so the first one is the lowest: the bytes 10 27 00 00 (hex)
    // give 10000. The cast below makes four bytes of FF into -1.
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(value.data[static_cast<std::size_t>(i)]);
    return static_cast<std::int32_t>(v);
  }
  return def;
}
constexpr plat::RegRoot kMachine = plat::RegRoot::local_machine;

// Keeps the index into kRecentNames in range: a negative list counts as 0 and one above 1 as 1.
int clamp_list(int list) { return std::clamp(list, 0, 1); }
std::string count_name(int list) { return plat::c_format("Total%s", kRecentNames[clamp_list(list)]); }
std::string entry_name(int list, int n) { return plat::c_format("%sFile%d", kRecentNames[clamp_list(list)], n); }

// The entries 1..count, stopping at the first that cannot be read.
std::vector<std::string> recent_entries(int list) {
  std::vector<std::string> out;
  const int count = recent_count(list);
  for (int n = 1; n <= count; ++n) {
    const auto text = reg().read_string(kMachine, app_registry_key(), entry_name(list, n));
    // A gap hides the entries after it, and the next rewrite of the list drops them for good.
    if (!text) break;
    out.push_back(*text);
  }
  return out;
}

void recent_write(int list, const std::vector<std::string>& entries) {
  // Deleting all nine names first keeps a list that became shorter from leaving old entries
  // behind. Callers pass at most nine entries, since neither this loop nor recent_count goes
  // further. An empty list loses its count as well, which recent_count reads as 0.
  for (int n = 1; n <= kRecentMax; ++n) reg().delete_value(kMachine, app_registry_key(), entry_name(list, n));
  if (entries.empty()) {
    reg().delete_value(kMachine, app_registry_key(), count_name(list));
    return;
  }
  reg().write_dword(kMachine, app_registry_key(), count_name(list), static_cast<std::uint32_t>(entries.size()));
  for (std::size_t i = 0; i < entries.size(); ++i)
    reg().write_string(kMachine, app_registry_key(), entry_name(list, static_cast<int>(i) + 1), entries[i]);
}

// Splits a command line at blanks; double quotes group and are removed.
std::vector<std::string> split_command_line(const std::string& line) {
  std::vector<std::string> args;
  std::string current;
  // "any" tells an empty quoted argument from no argument at all. The line a "b c"d "" gives three
  // arguments: a, then b cd, then an empty one. A quote left open runs to the end of the line.
  bool quoted = false, any = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (any) args.push_back(current);
      current.clear();
      any = false;
    } else {
      current += c;
      any = true;
    }
  }
  if (any) args.push_back(current);
  return args;
}

// Children that were started without a caller taking the pid, kept until a later spawn finds them
// ended.
std::vector<pid_t> g_children;

// Starts a program with an argument list (Windows-1251), searching PATH for a
// bare name; the children that ended are reaped. A child whose pid the caller
// takes is the caller's to reap.
bool spawn(const std::vector<std::string>& args, pid_t* taken = nullptr) {
  // With WNOHANG, waitpid gives 0 while the child still runs. Its pid means it has just been
  // reaped, and -1 that it can no longer be waited for; both take it off the list.
  for (auto it = g_children.begin(); it != g_children.end();)
    it = waitpid(*it, nullptr, WNOHANG) != 0 ? g_children.erase(it) : it + 1;
  if (args.empty() || args[0].empty()) return false;
  std::vector<std::string> utf8;
  for (const std::string& a : args) utf8.push_back(plat::cp1251_to_utf8(a));
  std::vector<char*> argv;
  // The pointers lead into the strings of utf8, so that vector must be complete before this loop
  // and stay unchanged until the child is started; growing it could move the strings.
  for (std::string& a : utf8) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child gets no inherited descriptors but the standard three.
  for (int fd = 3; fd < 256; ++fd)
    if (fcntl(fd, F_GETFD) != -1 && !(fcntl(fd, F_GETFD) & FD_CLOEXEC)) posix_spawn_file_actions_addclose(&actions, fd);
  pid_t pid = 0;
  const int rc = utf8[0].find('/') != std::string::npos
                     ? posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ)
                     : posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself and 0 for success, so errno is not consulted.
  if (rc != 0) return false;
  if (taken)
    *taken = pid;
  else
    g_children.push_back(pid);
  return true;
}

std::string quoted_if_blank(const std::string& part) {
  // A part that already begins with a quote is left as it is, so it is not quoted twice.
  return part.find(' ') != std::string::npos && part[0] != '"' ? "\"" + part + "\"" : part;
}

std::vector<int> ints_of(const std::string& text, std::size_t at_most) {
  std::vector<int> out;
  std::size_t start = 0;
  // The result has exactly at_most numbers, so callers index it without a test. "12,,7" with
  // at_most 4 gives 12, 0, 7, 0: an empty or unreadable part counts as 0, missing ones are filled
  // with 0, and surplus ones are ignored.
  while (out.size() < at_most && start <= text.size()) {
    std::size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    out.push_back(std::atoi(text.substr(start, end - start).c_str()));
    start = end + 1;
  }
  out.resize(at_most, 0);
  return out;
}

std::string ini_value(const std::string& section, const std::string& key, const std::string& fallback) {
  return plat::profile_string(app_ini_path(), section.c_str(), key.c_str(), fallback.c_str());
}

std::string font_section() {
  char format[64];
  txt_lang_string(4925, format, sizeof format);
  return plat::c_format(format, text_of(4920).c_str(), 999);
}

void read_font_line(FONT_RECORD* record, const std::string& section) {
  // The line holds thirteen numbers in the order of the assignments below, then the face name.
  // Text 4110 is the whole line used when the ini file has none.
  const std::string line = ini_value(section, text_of(4921), text_of(4110));
  const std::vector<int> v = ints_of(line, 13);
  plat::LogFont& f = record->font;
  f.height = v[0];
  f.width = v[1];
  f.escapement = v[2];
  f.orientation = v[3];
  f.weight = v[4];
  f.italic = static_cast<std::uint8_t>(v[5]);
  f.underline = static_cast<std::uint8_t>(v[6]);
  f.strike_out = static_cast<std::uint8_t>(v[7]);
  f.char_set = static_cast<std::uint8_t>(v[8]);
  f.out_precision = static_cast<std::uint8_t>(v[9]);
  f.clip_precision = static_cast<std::uint8_t>(v[10]);
  f.quality = static_cast<std::uint8_t>(v[11]);
  f.pitch_and_family = static_cast<std::uint8_t>(v[12]);
  // The name is whatever follows the last comma, so it may hold blanks but no comma.
  const std::size_t comma = line.rfind(',');
  std::snprintf(f.face_name, sizeof f.face_name, "%s", comma == std::string::npos ? "" : line.c_str() + comma + 1);
}

}  // namespace

// Product texts 0 and 1 are both part of the key, so when either changes, values stored before are
// no longer found.
std::string app_registry_key() {
  char name[kOut], version[kOut];
  app_product_info(0, name);
  app_product_info(1, version);
  return std::string("Software\\Vorn\\") + name + "\\" + version;
}

std::string app_ini_path() {
  // An ini file beside the program takes precedence over the per-user one. The per-user path is
  // returned without a test, so it may name a file that does not exist yet.
  const std::string in_program = plat::program_folder() + "Ordel.ini";
  if (plat::file_exists(in_program)) return in_program;
  return plat::user_config_folder("Ordel") + "Ordel.ini";
}

// Built on the native folder name, so the file opens even when the folder does not fit
// Windows-1251. The folder must end with '/', as nothing is put in between.
std::string umenu_file() { return std::string(app_user_folder_native()) + app_state.umenu_file_name; }

int umenu_count() {
  const std::string text = plat::profile_string(umenu_file(), text_of(4908).c_str(), text_of(4909).c_str(),
                                                text_of(4908).c_str());
  // atoi gives 0 for a text without a number, and a negative count is raised to 0.
  return std::max(std::atoi(text.c_str()), 0);
}

// The index counts from 0 but the keys from 1, so index 0 reads the key made for 1. A missing item
// gives text 4912. The result is the length after cutting to size; with a size of 0 or less, out
// is left untouched.
int umenu_get_item(int index, char* out, int size) {
  const std::string text = plat::profile_string(umenu_file(), text_of(4908).c_str(),
                                                umenu_key(index + 1, true).c_str(), text_of(4912).c_str());
  if (size <= 0) return 0;
  std::snprintf(out, static_cast<std::size_t>(size), "%s", text.c_str());
  return static_cast<int>(std::strlen(out));
}

// A result of 0 can mean a failed write or an empty text that was stored. The folder is made
// first, so that the file can be created in it.
int umenu_set_item(int index, const char* text) {
  plat::make_folders(app_user_folder_native());
  if (!plat::profile_write_string(umenu_file(), text_of(4908).c_str(), umenu_key(index + 1, false).c_str(),
                                  text ? text : ""))
    return 0;
  return static_cast<int>(std::strlen(text ? text : ""));
}

// Returns the number of digits written and not the count: 12 gives 2, and 0 means failure.
int umenu_set_count(int count) {
  plat::make_folders(app_user_folder_native());
  const std::string value = std::to_string(count);
  if (!plat::profile_write_string(umenu_file(), text_of(4908).c_str(), text_of(4909).c_str(), value.c_str())) return 0;
  return static_cast<int>(value.size());
}

int umenu_run(int command_id) {
  if (command_id < kUserMenuFirst || command_id > kUserMenuLast) return 0;
  const int index = command_id - kUserMenuFirst;
  // Id 1262 is index 2, so the menu must hold at least three items for it.
  if (index >= umenu_count()) return 0;
  char item[120];
  umenu_get_item(index, item, sizeof item);
  // The part before '#' is not part of the command: "Open#open file" yields "open file". An item
  // without '#' is the command as a whole.
  const char* hash = std::strchr(item, '#');
  const char* command = hash ? hash + 1 : item;
  if (ui_record) {
    // Nothing is run here; the command is left in the record and the flag marks it as waiting. The
    // result 1 says that the id named an item, even when there was no record to take it.
    std::snprintf(ui_record->pending_command, UI_PENDING_SIZE, "%s", command);
    ui_record->pending_flag = 1;
  }
  return 1;
}

// dst needs 260 bytes. The value's bytes are copied as stored, without conversion, and cut to 259,
// so a number arrives as raw bytes. When the value cannot be read, dst gets def and *type stays
// unchanged.
int reg_read_text(const char* name, std::uint32_t* type, char* dst, const char* def) {
  plat::RegValue value;
  if (reg().query(kMachine, app_registry_key(), name ? name : "", &value) != plat::RegStatus::ok) {
    std::snprintf(dst, kOut, "%s", def ? def : "");
    return 0;
  }
  if (type) *type = value.type;
  const std::size_t n = std::min<std::size_t>(value.data.size(), kOut - 1);
  std::memcpy(dst, value.data.data(), n);
  dst[n] = '\0';
  return 1;
}

int reg_read_text_len(const char* name, char* dst, const char* def) {
  // -1 tells a value that could not be read from an empty one, which gives 0; dst holds def in the
  // first case.
  return reg_read_text(name, nullptr, dst, def) ? static_cast<int>(std::strlen(dst)) : -1;
}

long reg_read_int(const char* name, long def) {
  plat::RegValue value;
  if (reg().query(kMachine, app_registry_key(), name ? name : "", &value) != plat::RegStatus::ok) return def;
  return value_as_int(value, def);
}

int reg_write_string(const char* name, const char* text) {
  return reg().write_string(kMachine, app_registry_key(), name ? name : "", text ? text : "") == plat::RegStatus::ok;
}

int reg_write_string_fwd(const char* name, const char* text) { return reg_write_string(name, text); }

int reg_write_int(const char* name, long value) {
  // The value is kept modulo 2^32, so -1 is stored as 0xFFFFFFFF, which value_as_int turns back
  // into -1.
  return reg().write_dword(kMachine, app_registry_key(), name ? name : "", static_cast<std::uint32_t>(value)) ==
         plat::RegStatus::ok;
}

int reg_delete_value(const char* name) {
  return reg().delete_value(kMachine, app_registry_key(), name ? name : "") == plat::RegStatus::ok ? 1 : 0;
}

int sys_get_registered_owner(char* owner, char* organisation) {
  auto read = [](const char* key, const char* name) {
    // Nineteen characters and a NUL fill the 20-byte buffers that the caller must provide.
    return reg().read_string(kMachine, key, name).value_or("").substr(0, 19);
  };
  std::string o = read("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "RegisteredOwner");
  std::string g = read("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "RegisteredOrganization");
  // The next source is asked when both names are empty, so owner and organisation come from the
  // same place. The account of the user, asked last, supplies an owner alone.
  if (o.empty() && g.empty()) {
    o = read("SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "RegisteredOwner");
    g = read("SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "RegisteredOrganization");
  }
  if (o.empty() && g.empty()) {
    if (const passwd* pw = getpwuid(getuid())) {
      std::string gecos = pw->pw_gecos ? pw->pw_gecos : "";
      // The full name is the first of the comma-separated parts of this field; without a comma the
      // whole field is taken. The login name stands in when it is empty. The cut to 19 comes after
      // the conversion to one byte per character, so it cannot split one.
      gecos = gecos.substr(0, gecos.find(','));
      o = plat::utf8_to_cp1251(gecos.empty() ? pw->pw_name : gecos).substr(0, 19);
    }
  }
  std::snprintf(owner, 20, "%s", o.c_str());
  std::snprintf(organisation, 20, "%s", g.c_str());
  return 1;
}

int recent_count(int list) {
  plat::RegValue value;
  if (reg().query(kMachine, app_registry_key(), count_name(list), &value) != plat::RegStatus::ok) return 0;
  // A stored count outside the range is pulled into it: 40 reads as 9 and -3 as 0.
  return static_cast<int>(std::clamp(value_as_int(value, 0), 0L, static_cast<long>(kRecentMax)));
}

int recent_get(char* out, int n, int shorten, int list) {
  out[0] = '\0';
  // An n of 0 or less asks for the newest entry and one above 9 for the ninth. When the list is
  // shorter than n, out stays empty and the result is 0.
  n = std::clamp(n, 1, kRecentMax);
  const std::vector<std::string> entries = recent_entries(list);
  if (n > static_cast<int>(entries.size())) return 0;
  const std::string& path = entries[static_cast<std::size_t>(n) - 1];
  // The shortening routine is an optional slot; while it is not set, the full path is copied, cut
  // to 259 characters.
  if (shorten && app_seams.path_shorten)
    app_seams.path_shorten(path.c_str(), out, 90);
  else
    std::snprintf(out, kOut, "%s", path.c_str());
  return static_cast<int>(std::strlen(out));
}

void recent_files_update(const char* path, int rebuild, int list) {
  if (!path || !*path) return;
  std::vector<std::string> entries = recent_entries(list);
  // Compared without regard to case, so a path used again moves to the front in its new spelling
  // and is not listed twice: A, B, C updated with b becomes b, A, C.
  const auto found = std::find_if(entries.begin(), entries.end(),
                                  [&](const std::string& e) { return plat::cp1251_equal_nocase(e, path); });
  if (found != entries.end()) entries.erase(found);
  entries.insert(entries.begin(), path);
  // A new path on a full list makes ten entries, and the oldest falls off the end.
  if (entries.size() > static_cast<std::size_t>(kRecentMax)) entries.resize(kRecentMax);
  recent_write(list, entries);
  if (rebuild) menu_rebuild_recent(list);
}

int recent_files_remove(const char* path, int rebuild, int list) {
  std::vector<std::string> entries = recent_entries(list);
  const auto found = std::find_if(entries.begin(), entries.end(),
                                  [&](const std::string& e) { return path && plat::cp1251_equal_nocase(e, path); });
  // A null path matches no entry and ends here as well, with nothing written.
  if (found == entries.end()) return 0;
  // Rewriting the list renumbers it: with the second of three entries removed, the third becomes
  // entry 2, so no gap stops recent_entries early.
  entries.erase(found);
  recent_write(list, entries);
  if (rebuild) menu_rebuild_recent(list);
  return 1;
}

void recent_files_clear(int rebuild, int list) {
  recent_write(list, {});
  if (rebuild) menu_rebuild_recent(list);
}

void menu_rebuild_recent(int list) {
  // The menu is reached through a slot that may be unset, in which case the stored list changes
  // and the menu does not.
  if (app_seams.recent_menu_rebuild) app_seams.recent_menu_rebuild(clamp_list(list));
}

int msg_file_missing(int kind, const char* arg1, const char* arg2) {
  // A null or empty argument shows as "?", so the formats below get a real string.
  const char* a = arg1 && *arg1 ? arg1 : "?";
  const char* b = arg2 && *arg2 ? arg2 : "?";
  std::string text, caption;
  // The box texts are literals, so they do not depend on the language texts, whose absence is what
  // kind 0 reports. Kind 4 shows no box: it goes through msg_show, and only while
  // app_report_missing_tables is set. The result is 0 for every kind.
  switch (kind) {
    case 0: text = plat::c_format("Не обнаружена языковая DLL\n%s", a); caption = "Language DLL is missing"; break;
    case 1: text = plat::c_format("Не обнаружена чертежная информация\n%s", a); caption = "Draft file is missing"; break;
    case 2: text = plat::c_format("Файл отсутствует или плохой\n%s", a); caption = "File is missing or one is bad"; break;
    case 3:
      text = plat::c_format("В базе %s отсутствует или плохая таблица\n%s", a, b);
      caption = "Table in base is missing or one is bad";
      break;
    case 4:
      if (app_state.app_report_missing_tables)
        msg_show(TXT_ID_BARE, plat::c_format("В базе %s отсутствует или плохая таблица %s", a, b).c_str(), 0);
      return 0;
    default: text = plat::c_format("Системная ошибка\n%s", a); caption = "System error"; break;
  }
  plat::ui().message_box(nullptr, text.c_str(), caption.c_str(), plat::MB_OK | plat::MB_ICONERROR);
  return 0;
}

char* path_in_program_folder(char* dst, const char* name) {
  // Working from a copy lets dst and name be the same buffer. A name with a slash or backslash
  // counts as a path and is passed on unchanged; a bare one gets the program folder in
  // Windows-1251 put before it. dst needs 260 bytes.
  const std::string n = name ? name : "";
  if (n.find_first_of("\\/") != std::string::npos)
    std::snprintf(dst, kOut, "%s", n.c_str());
  else
    std::snprintf(dst, kOut, "%s%s", plat::utf8_to_cp1251(plat::program_folder()).c_str(), n.c_str());
  return dst;
}

char* path_in_program_folder_quoted(char* dst, const char* name, int quote) {
  const std::string n = name ? name : "";
  path_in_program_folder(dst, name);
  // The test looks at the copy of the name, because dst now holds the folder's slashes. A name
  // given with a path is therefore never quoted.
  if (quote && n.find_first_of("\\/") == std::string::npos) {
    // The quoted text is built apart from dst, since snprintf must not read from the buffer it
    // writes.
    const std::string q = "\"" + std::string(dst) + "\"";
    std::snprintf(dst, kOut, "%s", q.c_str());
  }
  return dst;
}

plat::DynLib lib_load_program_folder(const char* name) { return plat::DynLib::load(name ? name : ""); }

int proc_start(const char* program, const char* arguments, int) {
  const std::string p = program ? program : "", a = arguments ? arguments : "";
  std::string line;
  // Given both parts, arguments containing a blank are quoted and reach the program as one
  // argument: edit with my file starts edit with the single argument "my file". A part given alone
  // is taken as a complete command line and split at its blanks.
  if (!p.empty() && !a.empty())
    line = quoted_if_blank(p) + " " + quoted_if_blank(a);
  else if (!p.empty())
    line = p;
  else if (!a.empty())
    line = a;
  else
    return 0;
  return spawn(split_command_line(line)) ? 1 : 0;
}

std::vector<std::string> proc_split_command_line(const char* line) { return split_command_line(line ? line : ""); }

void proc_reap_when_ended(long pid) {
  // To waitpid, 0 and negative numbers mean a group of children or any child, so the waiter could
  // collect one that belongs to someone else.
  if (pid <= 0) return;
  // A waiter of its own: the child is gone from the process table as soon as
  // it ends, whether or not another program is started meanwhile.
  std::thread([child = static_cast<pid_t>(pid)] {
    // A signal can interrupt the wait, which is then repeated; any other result, including that
    // there is no such child, ends the thread.
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

// With a null pid the child stays on the list that spawn reaps. Otherwise the caller takes over
// the reaping, for which proc_reap_when_ended can be used. *pid is not written when the start
// fails.
int proc_start_args(const std::vector<std::string>& args, long* pid) {
  pid_t child = 0;
  if (!spawn(args, pid ? &child : nullptr)) return 0;
  if (pid) *pid = child;
  return 1;
}

int shell_open(const char* file, const char* parameters, int) {
  std::string target = file ? file : "", params;
  if (parameters && *parameters) {
    params = parameters;
  } else if (!target.empty() && target[0] == '"') {
    // A quoted target ends at its closing quote, and the rest after one blank becomes the
    // parameters: "my file.txt" /p gives my file.txt and /p.
    const std::size_t close = target.find('"', 1);
    if (close != std::string::npos) {
      std::size_t rest = close + 1;
      if (rest < target.size() && target[rest] == ' ') ++rest;
      params = target.substr(rest);
      target = target.substr(0, close + 1);
    }
  } else {
    // Without quotes the first blank ends the target, so a file name containing blanks needs
    // quotes unless parameters are passed separately. The search starts at 1, so a blank in front
    // does not leave the target empty.
    const std::size_t blank = target.find(' ', 1);
    if (blank != std::string::npos) {
      params = target.substr(blank + 1);
      target = target.substr(0, blank);
    }
  }
  // The target is handed over as an argument of its own with no shell in between, so quotes left
  // on it would count as part of the name.
  if (target.size() >= 2 && target.front() == '"' && target.back() == '"') target = target.substr(1, target.size() - 2);
  if (target.empty()) return 0;
  std::vector<std::string> args{"xdg-open", target};
  for (const std::string& p : split_command_line(params)) args.push_back(p);
  // Success means that xdg-open was started, not that the file was opened.
  return spawn(args) ? 1 : 0;
}

int file_append_line(const char* path, const char* text, int append) {
  const std::string native = plat::path_to_native(plat::cp1251_to_utf8(path ? path : ""));
  // Without append an existing file is emptied first, so the line becomes its whole content.
  // O_CLOEXEC keeps the descriptor out of programs started meanwhile.
  const int fd = native.empty() ? -1
                                : open(native.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0644);
  if (fd < 0) {
    char format[256];
    txt_lang_string(4278, format, sizeof format);
    const std::string message = plat::c_format(format, path ? path : "");
    plat::ui().message_box(nullptr, message.c_str(), app_window_title(), plat::MB_OK | plat::MB_ICONWARNING);
    return 0;
  }
  const std::string line = std::string(text ? text : "") + "\r\n";
  const bool ok = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  // close comes first in the test, so the descriptor is released even after a short write. Its
  // result counts because some write errors are reported only then. These failures return 0
  // without the message box that a failed open shows.
  return close(fd) == 0 && ok ? 1 : 0;
}

void fpu_error_notice() {
  if (!app_state.app_fpu_error_flag) return;
  // Cleared before the box is shown, so a call made while it is open finds nothing to report.
  app_state.app_fpu_error_flag = 0;
  plat::ui().message_box(nullptr, text_of(5311).c_str(), text_of(5312).c_str(),
                         plat::MB_OK | plat::MB_ICONERROR | plat::MB_TASKMODAL);
}

int dlg_choose_font(plat::WindowHandle owner, plat::FontHandle* font, FONT_RECORD* record, std::uint32_t* color) {
  // The dialog works on copies of the font and colour, so a cancelled choice leaves the caller's
  // font, record and colour as they were.
  plat::LogFont chosen{};
  if (record) {
    chosen = record->font;
  } else {
    chosen.height = 12;
    chosen.width = 6;
    chosen.weight = 400;
    std::snprintf(chosen.face_name, sizeof chosen.face_name, "%s", text_of(4941).c_str());
  }
  std::uint32_t c = color ? *color : 0;
  if (!plat::ui().choose_font(owner, chosen, c)) return 0;
  if (font) {
    // The old font is deleted here, so *font must be null or a font this call may delete, and
    // copies of the old handle are invalid afterwards.
    if (*font) plat::ui().delete_font(*font);
    *font = plat::ui().create_font(chosen);
  }
  if (record) record->font = chosen;
  if (color) *color = c;
  return 1;
}

// Fills more than the record: the view colours and colour settings in app_state are overwritten
// too. A value missing from the ini file takes its default from the language texts.
int font_settings_read(FONT_RECORD* record, int) {
  const std::string section = font_section();
  read_font_line(record, section);
  record->value_a = std::atoi(ini_value(section, text_of(4922), text_of(4932)).c_str());
  record->value_b = std::atoi(ini_value(section, text_of(4923), text_of(4936)).c_str());
  char key_format[64], four_format[64];
  txt_lang_string(4937, key_format, sizeof key_format);
  txt_lang_string(4938, four_format, sizeof four_format);
  for (int i = 0; i < 4; ++i) {
    const std::vector<int> v =
        ints_of(ini_value(section, plat::c_format(key_format, i), text_of(4926 + i)), 4);
    // The first two numbers are palette indexes, converted through a slot; while it is unset both
    // colours become 0, so it has to be set before this call.
    app_state.app_view_colors[i] = {app_seams.pal_index_to_rgb ? app_seams.pal_index_to_rgb(v[0]) : 0u,
                                    app_seams.pal_index_to_rgb ? app_seams.pal_index_to_rgb(v[1]) : 0u, v[2], v[3]};
  }
  // An unreadable size counts as 0 and is raised to 1.
  record->size_step = std::clamp(std::atoi(ini_value(section, text_of(4924), text_of(4939)).c_str()), 1, 10);
  char colors_format[64];
  txt_lang_string(4940, colors_format, sizeof colors_format);
  // The defaults 1, 7, 14 and 15 are put into text form through text 4938, so that they take the
  // same way through ints_of as a stored line.
  const std::vector<int> s = ints_of(
      ini_value(section, plat::c_format(colors_format, 0), plat::c_format(four_format, 1, 7, 14, 15)), 4);
  app_state.app_color_settings[0] = s[0];
  app_state.app_color_settings[1] = s[1];
  app_state.app_color_settings[2] = s[2];
  // The fourth setting is limited to 0..15; the other three are kept as read.
  app_state.app_color_settings[3] = std::clamp(s[3], 0, 15);
  return 1;
}

// The font itself still comes from the ini file, with text 4110 as its default; the numbers below
// are fixed. size_step and app_state are left as they were.
int font_settings_read_default(FONT_RECORD* record) {
  read_font_line(record, font_section());
  record->value_a = 80;
  record->value_b = 14;
  record->extra[0] = 1;
  record->extra[1] = 15;
  record->extra[2] = 14;
  return 1;
}
