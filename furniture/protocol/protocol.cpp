#include "furniture/protocol/protocol.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/app/appsvc.h"
#include "core/entry/crash.h"
#include "core/msg/jou.h"
#include "core/msg/msg.h"
#include "core/objects/dbhelp.h"
#include "core/params/unipar.h"
#include "core/text/resfield.h"
#include "furniture/catalogue/catmem.h"
#include "furniture/catalogue/obdb.h"
#include "furniture/plugins/include/ordel/event_plugin.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"

PROTOCOL_SEAMS protocol_seams{};

namespace {

constexpr int kFunctions = 21;
constexpr int kLineMax = 1200;  // the longest line written; longer ones are cut
constexpr int kWriteLogMax = 1000;

struct Counters {
  std::int64_t start = 0;
  std::int64_t last_start = 0;
  std::int32_t calls[kFunctions] = {};
  std::int64_t ms[kFunctions] = {};
  std::int32_t lines = 0;
  char date[64] = "";
};
Counters g;
int g_fd = -1;
std::vector<_R4xFILTER> g_filters;

std::int64_t now_ms() {
  if (protocol_seams.prot_clock) return protocol_seams.prot_clock();
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int clamp_function(int f) { return std::clamp(f, 0, kFunctions - 1); }

std::string function_name(int f) { return txt_res_field(28754, clamp_function(f)); }

void close_file() {
  if (g_fd >= 0) ::close(g_fd);
  g_fd = -1;
}

// Made new through a temporary renamed over it, then opened for appending.
bool make_file() {
  close_file();
  const std::string path = prot_file_path();
  if (path.empty()) return false;
  plat::make_folders(plat::path_folder(path));
  const std::string temp = path + ".new";
  const int t = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (t < 0) return false;
  ::close(t);
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  g_fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  return g_fd >= 0;
}

// The file for lines from now on, made only when it is not there: what an
// existing one holds stays.
bool open_or_make_file() {
  close_file();
  const std::string path = prot_file_path();
  if (path.empty()) return false;
  plat::make_folders(plat::path_folder(path));
  g_fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  return g_fd >= 0;
}

// One write a line, so that lines of several writers never tear.
void put_line(const char* text, bool window) {
  char line[kLineMax + 3];
  const std::size_t n = strnlen(text, kLineMax);
  std::memcpy(line, text, n);
  if (g_fd >= 0) {
    line[n] = '\r';
    line[n + 1] = '\n';
    [[maybe_unused]] const ssize_t w = ::write(g_fd, line, n + 2);
  }
  if (window) {
    line[n] = '\0';
    msg_show(13001, line, 0);
  }
}

void elapsed(std::int64_t ms, int* s, int* r) {
  *s = static_cast<int>(ms / 1000);
  *r = static_cast<int>(ms % 1000);
}

void format_date(char* out, std::size_t size) {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  std::strftime(out, size, "%d.%m.%Y %H:%M:%S", &tm);
}

void failed_file_messages() {
  char text[600];
  std::snprintf(text, sizeof text, txt_res_field(29313, 0), furn_module_state.db_protocol.path);
  msg_show(13001, text, 0);
  msg_show(13001, txt_res_field(29314, 0), 0);
}

}  // namespace

bool prot_logged(int function) { return furn_module_state.db_protocol.logged[clamp_function(function)] != 0; }
bool prot_file_open() { return g_fd >= 0; }

std::string prot_file_path() {
  if (!furn_module_state.db_protocol.path[0]) return std::string();
  const std::string path = plat::path_to_native(plat::cp1251_to_utf8(furn_module_state.db_protocol.path));
  return path[0] == '/' ? path : plat::user_state_folder("Ordel") + path;
}

int DbProtocolOptionsIo(DB_PROTOCOL_OPTIONS* o, int save) {
  auto name = [](int item) { return std::string(txt_res_field(29316, item)); };
  if (save) {
    reg_write_int(name(0).c_str(), o->reserved);
    reg_write_string(name(1).c_str(), o->path);
    reg_write_int(name(2).c_str(), o->to_file);
    reg_write_int(name(3).c_str(), o->to_window);
    reg_write_int(name(4).c_str(), o->oid_format);
    long mask = 0;
    for (int i = 0; i < kFunctions; ++i)
      if (o->selected[i]) mask |= 1L << i;
    reg_write_int("OBFunc", mask);
    return 1;
  }
  *o = DB_PROTOCOL_OPTIONS{};
  reg_read_int(name(0).c_str(), 0);
  char path[260] = "";
  std::uint32_t type = 0;
  reg_read_text(name(1).c_str(), &type, path, "");
  std::snprintf(o->path, sizeof o->path, "%.255s", path);
  const long to_file = reg_read_int(name(2).c_str(), 0);
  const long to_window = reg_read_int(name(3).c_str(), 0);
  o->to_file = to_file > 0 ? 1 : 0;
  o->to_window = to_window > 0 ? 1 : 0;
  o->oid_format = static_cast<std::int32_t>(std::clamp(reg_read_int(name(4).c_str(), 1), 0L, 3L));
  o->on = o->to_file || o->to_window;
  const long mask = reg_read_int("OBFunc", -1);
  for (int i = 0; i < kFunctions; ++i) {
    o->selected[i] = (mask >> i) & 1;
    o->logged[i] = o->on && o->selected[i];
  }
  return 1;
}

void ProtLogBegin() {
  g = Counters{};
  g.start = g.last_start = now_ms();
  format_date(g.date, sizeof g.date);
  close_file();
  if (furn_module_state.db_protocol.on && furn_module_state.db_protocol.to_file && !make_file()) failed_file_messages();
  if (!furn_module_state.db_protocol.on) return;
  char line[kLineMax];
  std::snprintf(line, sizeof line, "[%05d.%03d] *** НАЧАЛО ПРОТОКОЛА *** %s", 0, 0, g.date);
  put_line(line, furn_module_state.db_protocol.to_window);
  put_line(std::string(86, '=').c_str(), furn_module_state.db_protocol.to_window);
}

void ProtLogEnd() {
  if (furn_module_state.db_protocol.on) {
    const bool window = furn_module_state.db_protocol.to_window;
    char line[kLineMax];
    put_line(std::string(88, '=').c_str(), window);
    std::size_t width = 0;
    for (int j = 0; j < kFunctions; ++j) width = std::max(width, function_name(j).size());
    std::int64_t total_ms = 0;
    std::int64_t total_calls = 0;
    for (int j = 0; j < kFunctions; ++j) {
      total_ms += g.ms[j];
      total_calls += g.calls[j];
    }
    const double divisor = total_ms ? static_cast<double>(total_ms) : 1.0;
    for (int j = 0; j < kFunctions; ++j) {
      std::string name = function_name(j);
      name.resize(width, ' ');
      int s = 0, r = 0;
      elapsed(g.ms[j], &s, &r);
      const double average = g.calls[j] ? static_cast<double>(g.ms[j]) / 1000.0 / g.calls[j] : 0.0;
      std::snprintf(line, sizeof line, "%2d) %c%c%s вызывалась %5d раз за %5d.%03d сек. (%9.3f сек.) %6.2f%%", j + 1,
                    obdb_slot_served(j) ? '*' : ' ',
                    furn_module_state.db_protocol.selected[j] && furn_module_state.db_protocol.on ? '+' : '-',
                    name.c_str(), g.calls[j], s, r, average, 100.0 * static_cast<double>(g.ms[j]) / divisor);
      put_line(line, window);
    }
    put_line(std::string(88, '_').c_str(), window);
    int s = 0, r = 0;
    elapsed(total_ms, &s, &r);
    const double average = total_calls ? static_cast<double>(total_ms) / 1000.0 / static_cast<double>(total_calls) : 0.0;
    std::snprintf(line, sizeof line, "Итого: %d функций вызывались %5d раз за %5d.%03d сек. (%9.3f сек.)", kFunctions,
                  static_cast<int>(total_calls), s, r, average);
    put_line(line, window);
    elapsed(now_ms() - g.start, &s, &r);
    std::snprintf(line, sizeof line, "[%05d.%03d] *** КОНЕЦ ПРОТОКОЛА *** %s", s, r, g.date);
    put_line(line, window);
  }
  close_file();
}

void ProtLogLine(int kind, const char* text, int function, int force) {
  if (g_fd < 0 && !furn_module_state.db_protocol.to_window && !force) return;
  const char* marker = kind == 0 ? "(+>" : kind == 1 ? "(->" : "";
  int s = 0, r = 0;
  elapsed(now_ms() - g.start, &s, &r);
  char line[kLineMax];
  std::snprintf(line, sizeof line, "[%05d.%03d] %s %s %s", s, r, function_name(function).c_str(), marker,
                text ? text : "");
  put_line(line, furn_module_state.db_protocol.to_window || force);
}

void ProtLogStart(int function, const char* text, int force) {
  const int f = clamp_function(function);
  ++g.calls[f];
  g.last_start = now_ms();
  if (prot_logged(f) || force) ProtLogLine(0, text, f, force);
}

void ProtLogFinish(int function, const char* text, int force) {
  const int f = clamp_function(function);
  g.ms[f] += now_ms() - g.last_start;
  if (prot_logged(f) || force) ProtLogLine(1, text, f, force);
}

void DbBridgeFormatOid(char* out, int size, const OID* id) {
  if (!out || size <= 0) return;
  if (!id) {
    std::snprintf(out, static_cast<std::size_t>(size), "<Null>");
    return;
  }
  switch (furn_module_state.db_protocol.oid_format) {
    case 1: {
      auto n = static_cast<std::int32_t>(id->kind);
      if (n < 0 && cat_memory.linked_long_id) n = cat_memory.linked_long_id(-n);
      std::snprintf(out, static_cast<std::size_t>(size), "%d", n);
      return;
    }
    case 2: {
      char bytes[sizeof(OID) + 1];
      std::memcpy(bytes, id, sizeof(OID));
      for (std::size_t i = 0; i < sizeof(OID); ++i)
        if (bytes[i] >= 1 && bytes[i] <= 31) bytes[i] = '?';
      bytes[sizeof(OID)] = '\0';
      std::snprintf(out, static_cast<std::size_t>(size), "%s", bytes);
      return;
    }
    case 3: {
      char hex[2 * sizeof(OID) + 1];
      std::snprintf(out, static_cast<std::size_t>(size), "%s", oid_to_hex(hex, id));
      return;
    }
    default: {
      char text[GUID_TEXT_LENGTH + 1];
      guid_to_text(text, &id->guid);
      std::snprintf(out, static_cast<std::size_t>(size), "%s", text);
      return;
    }
  }
}

ORDEL_EXPORT std::int32_t R4WriteLog(const char* text) {
  if (!text || strnlen(text, kWriteLogMax + 1) > static_cast<std::size_t>(kWriteLogMax)) return 0;
  const std::int32_t number = ++g.lines;
  char line[kLineMax];
  std::snprintf(line, sizeof line, "* %05d * %s", number, text);
  put_line(line, furn_module_state.db_protocol.to_window);
  return number;
}

ORDEL_EXPORT std::int32_t R4MappingDlg(OrdelDbBlock* plugin_block) {
  if (!plugin_block) return 0;
  auto* block = reinterpret_cast<DB_PARAM_BLOCK*>(plugin_block);
  std::vector<_NumUniPar> nums(block->nums, block->nums + std::max(block->num_count, 0));
  std::vector<_StrUniPar> strs(block->strs, block->strs + std::max(block->str_count, 0));
  for (_NumUniPar& r : nums) r.Key1 = 2001;
  for (_StrUniPar& r : strs) r.Key1 = 2001;
  if (!protocol_seams.furn_run_mapping_dialog ||
      !protocol_seams.furn_run_mapping_dialog(29222, 1, &nums, &strs))
    return 0;
  for (_NumUniPar& r : nums) {
    r.Key1 = 2001;
    r.Key2 = 1009;
  }
  for (_StrUniPar& r : strs) {
    r.Key1 = 2001;
    r.Key2 = 1009;
  }
  block->ans_nums = static_cast<_NumUniPar*>(OrdelTaskMemAlloc(nums.size() * sizeof(_NumUniPar)));
  block->ans_strs = static_cast<_StrUniPar*>(OrdelTaskMemAlloc(strs.size() * sizeof(_StrUniPar)));
  if (!nums.empty()) std::memcpy(block->ans_nums, nums.data(), nums.size() * sizeof(_NumUniPar));
  if (!strs.empty()) std::memcpy(block->ans_strs, strs.data(), strs.size() * sizeof(_StrUniPar));
  block->ans_num_count = static_cast<std::int32_t>(nums.size());
  block->ans_str_count = static_cast<std::int32_t>(strs.size());
  block->ans_oid_count = 0;
  return 0;
}

int material_filter_add(const _R4xFILTER& filter) {
  g_filters.push_back(filter);
  return 100 + static_cast<int>(g_filters.size());
}

void material_filter_clear() { g_filters.clear(); }

int material_filter_clauses(std::string* condition, std::string* order, int number) {
  condition->clear();
  order->clear();
  if (number < 101 || static_cast<std::size_t>(number - 101) >= g_filters.size()) return 0;
  const _R4xFILTER& f = g_filters[static_cast<std::size_t>(number - 101)];
  if (f.disabled) return 0;
  if (f.kind == 2 || f.kind == 3) {
    if (f.d2_mode == 1) *condition = "  AND D2 = %s";
    if (f.d2_mode == 2) *condition = "  AND D2 >= %s";
  }
  const char* column = f.kind == 2 ? "Art" : "Name";
  if (f.order == 1) *order = std::string(" ORDER BY ") + column + " ASC";
  if (f.order == 2) *order = std::string(" ORDER BY ") + column + " DESC";
  return 1;
}

void KeepModuleLogOnFatal(const char* stamp) {
  if (crash_in_signal()) return;
  if (protocol_seams.prot_fatal_session_end) protocol_seams.prot_fatal_session_end();
  const std::string folder = plat::path_folder(jou_native_path());
  const std::string from = folder + "Ordel.log";
  if (!plat::file_exists(from)) return;
  const std::string to = folder + plat::cp1251_to_utf8(stamp ? stamp : "") + "~Ordel.log";
  ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
}

namespace {
DB_PROTOCOL_OPTIONS g_working{};
}  // namespace

int DbProtocolDialogInit(PROP_DESC** rows, int* count) {
  g_working = furn_module_state.db_protocol;
  constexpr int kRows = 5 + kFunctions;
  auto* out = static_cast<PROP_DESC*>(VMalloc(static_cast<std::int32_t>(sizeof(PROP_DESC) * kRows)));
  // Path, the two switches, the id format, a heading, then one check row a function.
  prop_desc_init(&out[0], 0, 29315, 0, 0, 0, 0, 0, 0, g_working.path, 0, 0, 0);
  prop_desc_init(&out[1], 1, 29315, 0, 0, 0, 1, 0, 0, &g_working.to_file, 0, 1, 0);
  prop_desc_init(&out[2], 1, 29315, 0, 0, 0, 1, 0, 0, &g_working.to_window, 0, 2, 0);
  prop_desc_init(&out[3], 2, 29315, 0, 0, 0, 2, 29315, 0, &g_working.oid_format, 0, 3, 0);
  prop_desc_init(&out[4], 3, 29315, 0, 0, 0, 0, 0, 0, nullptr, 0, 4, 0);
  for (int i = 0; i < kFunctions; ++i)
    prop_desc_init(&out[5 + i], 1, 28754, 0, 0, 0, 1, 0, 0, &g_working.selected[i], 0, i, 0);
  *rows = out;
  *count = kRows;
  return 1;
}

int DbProtocolDialogApply(int* changed) {
  if (changed) *changed = 0;
  furn_module_state.db_protocol = g_working;
  furn_module_state.db_protocol.on = furn_module_state.db_protocol.to_file || furn_module_state.db_protocol.to_window;
  for (int i = 0; i < kFunctions; ++i)
    furn_module_state.db_protocol.logged[i] =
        furn_module_state.db_protocol.on && furn_module_state.db_protocol.selected[i];
  close_file();
  if (furn_module_state.db_protocol.to_file && !open_or_make_file()) failed_file_messages();
  return DbProtocolOptionsIo(&furn_module_state.db_protocol, 1);
}
