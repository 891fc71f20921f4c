/*
 * Loads macro texts, indexes their labels and blocks, and feeds them line by line to the scanner
 * through a stack of frames. A start goes through mac_load, which yields an index into
 * mac_run.loaded, then mac_open, which precompiles on first use and makes a new frame current.
 * mac_next_line copies lines into cmd_line until the text ends, and mac_close brings the caller
 * back. Frames name their macro by index, so a record must keep its place while it is used; each
 * open adds one use, which its close gives back.
 */
#include "macro/run.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#include "core/alloc/alloc.h"
#include "core/app/break_check.h"
#include "core/app/seams.h"
#include "core/files/bfs.h"
#include "core/files/filetest.h"
#include "core/files/zipmember.h"
#include "core/msg/msg.h"
#include "core/text/ftype.h"
#include "core/text/textutil.h"
#include "macro/cmd_state.h"
#include "macro/proto_builtins.h"
#include "macro/request.h"
#include "platform/ui/user_break.h"

MAC_RUN mac_run{};

namespace {

constexpr int kKindZip = 45;
// The most a member may hold: as many lines of 256 characters and a line end
// as a text list keeps.
constexpr std::uint32_t kMemberMax = static_cast<std::uint32_t>(TXTLIST_MAX_ENTRIES) * (TXTLIST_LINE_MAX + 2);

// At most 127 characters are kept. g_password_loaded tells an empty password from one not fetched
// yet; g_password_flag is raised by a non-empty text given to mac_set_archive_password, not by the
// default.
std::string g_password;
bool g_password_loaded = false;
bool g_password_flag = false;

// While a macro runs, SIGINT latches the user's break.
std::optional<plat::UserBreakWatch> g_break_watch;

// Keeps the break watch and app_state in step with the running bit. A nested open comes here again
// and finds the watch in place, so it is created once per run and dropped when the run ends.
void set_running(std::uint8_t bits) {
  mac_run.running = bits;
  const bool running = (bits & MAC_RUNNING) != 0;
  if (running && !g_break_watch) g_break_watch.emplace();
  if (!running) g_break_watch.reset();
  app_state.mac_running_unpaused = running ? 1 : 0;
}

bool valid_index(std::int32_t index) {
  return index >= 0 && index < static_cast<std::int32_t>(mac_run.loaded.size());
}

void say_number(int id, long number) {
  char text[24];
  std::snprintf(text, sizeof text, "%ld", number);
  msg_show(id, text, 0);
}

const std::string& password() {
  if (!g_password_loaded) {
    g_password = zip_member_default_password().substr(0, 127);
    g_password_loaded = true;
  }
  return g_password;
}

// Copies a path into a record's fixed field; false when it does not fit.
bool set_path(MAC_LOADED& m, const std::string& path) {
  if (path.size() > MAC_PATH_MAX) return false;
  std::memcpy(m.path, path.c_str(), path.size() + 1);
  // The separator of archive and member counts as a cut too: "a.zip|b.mac" gives the name "b.mac".
  const std::size_t cut = path.find_last_of("/\\|");
  const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
  std::memcpy(m.name, name.c_str(), name.size() + 1);
  return true;
}

void free_record(MAC_LOADED& m) {
  txtlist_free(&m.text);
  m.labels.clear();
  m.labels.shrink_to_fit();
  m.lines.clear();
  m.lines.shrink_to_fit();
  // Flags 0 marks the slot free. The path stays behind, so a search must test the flags before it
  // compares paths.
  m.use_count = 0;
  m.flags = 0;
}

// A free record at the end of the table is dropped.
void shorten_table() {
  while (!mac_run.loaded.empty() && mac_run.loaded.back().flags == 0) mac_run.loaded.pop_back();
}

// Lines of a byte text, by the same rules as a file's: 0 read, else the
// message that says why not (more lines than a text list holds: 13281).
int lines_of_bytes(const std::string& bytes, MAC_LOADED& m, int dos_text) {
  void* block = VMalloc(static_cast<std::int32_t>(bytes.size()) + 1);
  std::memcpy(block, bytes.data(), bytes.size());
  BFS s{};
  if (!bfs_open_mem(&s, block, static_cast<std::int32_t>(bytes.size()))) return 13007;
  int limit = 0;
  const int ok = txtlist_read_uncut(&s, &m.text, dos_text, &limit, &m.long_line);
  bfs_close(&s);
  return !ok ? 13007 : limit ? 13281 : 0;
}

// An archive member: read whole (its size checked first), split into lines,
// appended as a new record.
int load_member(const std::string& path, int dos_text, std::int32_t* index) {
  std::string bytes;
  const ZipMemberStatus status = zip_member_read(path.c_str(), password().c_str(), kMemberMax, bytes);
  if (status != ZipMemberStatus::ok) {
    msg_show(zip_member_message(status), path.c_str(), 0);
    return 0;
  }
  MAC_LOADED m{};
  if (!set_path(m, path)) {
    msg_show(13007, path.c_str(), 0);
    return 0;
  }
  if (!txtlist_init(&m.text, 0)) {
    msg_show(13281, path.c_str(), 0);
    return 0;
  }
  if (const int id = lines_of_bytes(bytes, m, dos_text)) {
    txtlist_free(&m.text);
    msg_show(id, path.c_str(), 0);
    return 0;
  }
  m.dos_text = static_cast<std::uint8_t>(dos_text ? 1 : 0);
  m.flags = MAC_LOADED_UNCOMPILED;
  mac_run.loaded.push_back(std::move(m));
  *index = static_cast<std::int32_t>(mac_run.loaded.size()) - 1;
  return 1;
}

int load_file(const char* path, int dos_text, std::int32_t* index) {
  char full[MAC_PATH_MAX + 1];
  if (!path_full(path, full) || !file_exists(full, 0)) {
    msg_show(12529, path, 0);
    return 0;
  }
  std::int32_t free_slot = -1;
  // The search goes on past a free slot, because the same path may still be loaded further along;
  // of several free slots the last one is taken. A hit keeps the text as it was first read,
  // whatever dos_text says now.
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(mac_run.loaded.size()); ++i) {
    const MAC_LOADED& m = mac_run.loaded[static_cast<std::size_t>(i)];
    if (m.flags == 0) {
      free_slot = i;
    } else if (text_cmp_nocase(m.path, full) == 0) {
      *index = i;
      return 1;
    }
  }
  MAC_LOADED m{};
  set_path(m, full);
  BFS s{};
  int limit = 0;
  bool ok = txtlist_init(&m.text, 0) && bfs_open(&s, full, 1);
  if (ok) {
    // A text that reached the list's limit is refused like a failed read, so that no macro runs
    // without its end.
    ok = txtlist_read_uncut(&s, &m.text, dos_text, &limit, &m.long_line) && !limit;
    bfs_close(&s);
  }
  if (!ok) {
    txtlist_free(&m.text);
    msg_show(13281, full, 0);
    return 0;
  }
  m.dos_text = static_cast<std::uint8_t>(dos_text ? 1 : 0);
  m.flags = MAC_LOADED_UNCOMPILED;
  // Filling a hole moves no other record, so the indexes held by frames stay right.
  if (free_slot >= 0) {
    mac_run.loaded[static_cast<std::size_t>(free_slot)] = std::move(m);
    *index = free_slot;
  } else {
    mac_run.loaded.push_back(std::move(m));
    *index = static_cast<std::int32_t>(mac_run.loaded.size()) - 1;
  }
  return 1;
}

// A character of class 1 may start a name; one of any nonzero class may continue it.
bool is_word_char(char c) { return txt_char_classes[static_cast<unsigned char>(c)] != 0; }
bool is_letter(char c) { return txt_char_classes[static_cast<unsigned char>(c)] == 1; }
bool label_may_follow(char c) { return c == ' ' || c == ',' || c == '\t' || c == ';'; }

// The label and block table of a macro's text.
bool precompile(MAC_LOADED& m) {
  std::vector<MAC_LABEL> table;
  // A block waits here for its '}'. It enters the table when it closes, or earlier if another
  // block opens inside it, since the inner one needs the entry number as its parent.
  struct Open {
    MAC_LABEL block;
    std::int32_t entry;  // -1 while not stored
  };
  std::vector<Open> open;
  char line[TXTLIST_LINE_MAX + 1];
  const std::int32_t count = txtlist_count(&m.text);
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(count));
  auto fail = [&](std::int32_t n, int id, const char* text) {
    say_number(13010, n);
    msg_show(id, text, 0);
    return false;
  };
  for (std::int32_t n = 1; n <= count; ++n) {
    if (txtlist_get_entry(&m.text, n, line, nullptr) < 0) return fail(n, 13282, "PRECOMPIL");
    // Cut into pieces, a long line would run as lines it never was (a comment's end among them).
    if (n == m.long_line) return fail(n, MAC_MSG_LINE_TOO_LONG, line);
    lines.emplace_back(line);
    int c = 0;
    while (line[c] == ' ' || line[c] == '\t') ++c;
    // The line is skipped only when // comes first after blanks. It has already been added to
    // lines, which keeps the positions there equal to the line numbers of the text.
    if (line[c] == '/' && line[c + 1] == '/') continue;
    while (line[c]) {
      const char ch = line[c];
      if (is_letter(ch)) {
        int end = c;
        while (is_word_char(line[end])) ++end;
        // A name before ':' is a label only at the start of the line or after a blank, tab, comma
        // or semicolon: "; go:" defines go, "{go:" does not.
        const bool placed = c == 0 || label_may_follow(line[c - 1]);
        if (line[end] == ':' && placed) {
          const int length = end - c;
          std::string name(line + c, static_cast<std::size_t>(length));
          if (length > MAC_NAME_MAX) return fail(n, 13267, name.c_str());
          for (const MAC_LABEL& e : table)
            if (e.kind == MAC_ENTRY_LABEL && text_cmp_nocase(e.name, name.c_str()) == 0)
              return fail(n, 13268, name.c_str());
          MAC_LABEL e{};
          e.kind = MAC_ENTRY_LABEL;
          std::memcpy(e.name, name.c_str(), name.size() + 1);
          e.line = n;
          // For "loop: x" the name ends at 4, where the ':' stands, so column 5 is kept.
          e.column = static_cast<std::int16_t>(end + 1);
          table.push_back(e);
          c = end + 1;
        } else {
          c = end;
        }
      } else if (ch == '"') {
        ++c;
        // Braces and colons inside quotes must not count. A backslash takes the next character
        // with it, so an escaped quote does not end the string; a string still open at the end of
        // its line is an error.
        while (line[c] != '"') {
          if (!line[c]) return fail(n, 13048, nullptr);
          if (line[c] == '\\' && line[c + 1]) ++c;
          ++c;
        }
        ++c;
      } else if (ch == '{') {
        MAC_LABEL b{};
        b.kind = MAC_ENTRY_BLOCK;
        b.line = n;
        b.column = static_cast<std::int16_t>(c);
        b.parent = -1;
        // In "{ {} }" the outer block takes entry 0 when the inner one opens at column 2; the
        // inner one closes first and becomes entry 1 with parent 0.
        if (!open.empty()) {
          Open& outer = open.back();
          if (outer.entry < 0) {
            outer.entry = static_cast<std::int32_t>(table.size());
            table.push_back(outer.block);
          }
          b.parent = static_cast<std::int16_t>(outer.entry);
        }
        open.push_back({b, -1});
        ++c;
      } else if (ch == '}') {
        if (open.empty()) return fail(n, 13269, nullptr);
        Open b = open.back();
        open.pop_back();
        b.block.close_line = n;
        b.block.close_column = static_cast<std::int16_t>(c);
        // An entry reserved earlier is overwritten now that its closing place is known.
        if (b.entry >= 0)
          table[static_cast<std::size_t>(b.entry)] = b.block;
        else
          table.push_back(b.block);
        ++c;
      } else {
        ++c;
      }
    }
  }
  // Blocks may span lines, so one left open shows only here, and the last line's number is
  // reported.
  if (!open.empty()) return fail(count, 13270, nullptr);
  // The results are handed over only after the whole text has passed; a failure leaves the record
  // marked uncompiled, without a partial table.
  m.labels = std::move(table);
  m.lines = std::move(lines);
  m.flags = static_cast<std::uint8_t>(m.flags & ~MAC_LOADED_UNCOMPILED);
  return true;
}

void empty_line() {
  cmd_line.line[0] = '\0';
  cmd_line.pc = 0;
}

}  // namespace

void mac_run_reset() {
  for (MAC_LOADED& m : mac_run.loaded) free_record(m);
  mac_run = MAC_RUN{};
  set_running(0);
  plat::user_break_take();
  g_password.clear();
  // The default password is fetched again when an archive is next read.
  g_password_loaded = false;
  g_password_flag = false;
  protopar_cache_free();
}

int mac_load(const char* path, int dos_text, std::int32_t* index) {
  if (!path || !path[0]) {
    msg_show(12529, path, 0);
    return 0;
  }
  std::string archive, entry;
  if (std::strchr(path, ZIP_MEMBER_SEPARATOR)) {
    if (!zip_member_split(path, archive, entry)) {
      msg_show(13007, path, 0);
      return 0;
    }
    char full[MAC_PATH_MAX + 1];
    const std::string rest = std::strchr(path, ZIP_MEMBER_SEPARATOR);
    // Only the archive part is made a full path: "m.zip|a.mac" becomes the full path of m.zip
    // followed by "|a.mac". If that fails, the path is used as given.
    const std::string joined = path_full(archive.c_str(), full) ? full + rest : std::string(path);
    if (joined.size() > MAC_PATH_MAX) {
      msg_show(13007, path, 0);
      return 0;
    }
    return load_member(joined, dos_text, index);
  }
  if (ftype_of_name(path) == kKindZip) {
    char full[MAC_PATH_MAX + 1];
    std::string joined;
    const ZipMemberStatus status = zip_member_choose(path_full(path, full) ? full : path, joined);
    if (status != ZipMemberStatus::ok) {
      // A status whose message number is 0 ends the load silently.
      if (const int id = zip_member_message(status)) msg_show(id, path, 0);
      return 0;
    }
    return load_member(joined, dos_text, index);
  }
  return load_file(path, dos_text, index);
}

int mac_open(std::int32_t index, std::int32_t param_base) {
  if (!valid_index(index) || mac_run.loaded[static_cast<std::size_t>(index)].flags == 0) {
    msg_show(13282, "OPEN", 0);
    return 0;
  }
  MAC_LOADED& m = mac_run.loaded[static_cast<std::size_t>(index)];
  // Precompiling comes before any frame is touched, so a faulty text leaves the caller as it was.
  // The path is shown before mac_unload, which may drop the record that m refers to.
  if ((m.flags & MAC_LOADED_UNCOMPILED) && !precompile(m)) {
    msg_show(5870, m.path, 0);
    mac_unload(index);
    return 0;
  }
  if (mac_run.running & MAC_RUNNING) {
    // The current frame counts too: with 4,095 callers saved, 4095 + 1 reaches the limit and the
    // start is refused. A macro that no frame uses is unloaded again; one in use must stay for its
    // frames.
    if (static_cast<int>(mac_run.stack.size()) + 1 >= MAC_MAX_FRAMES) {
      if (m.use_count == 0) mac_unload(index);
      msg_show(13281, nullptr, 0);
      return 0;
    }
    mac_run.stack.push_back(mac_run.frame);
  }
  MAC_FRAME& f = mac_run.frame;
  f = MAC_FRAME{};
  f.macro = index;
  f.param_base = f.next_param = param_base;
  // Taken before mac_level_begin, so that mac_close can cut the interpreter's level back to what
  // stood before this macro.
  f.at_open = mac_level_counts();
  f.returns_at_open = static_cast<std::int32_t>(mac_run.returns.size());
  f.next_line = 1;
  // Precompiling cleared the uncompiled bit, so flags is now exactly MAC_LOADED_IN_USE, the value
  // mac_release requires before it counts down.
  m.flags |= MAC_LOADED_IN_USE;
  ++m.use_count;
  set_running(MAC_RUNNING);
  mac_level_begin(f.at_open);
  // The rest of the line that started the macro is dropped, and the scanner must ask for the new
  // macro's first line.
  empty_line();
  return 1;
}

int mac_run_file(const char* path, std::int32_t param_base, int dos_text) {
  std::int32_t index = -1;
  return mac_load(path, dos_text, &index) && mac_open(index, param_base);
}

// Undoes mac_open from the marks in the frame, which must all be used before the caller's frame
// overwrites it. With nothing running it answers 1.
int mac_close() {
  if (!(mac_run.running & MAC_RUNNING)) return 1;
  MAC_FRAME& f = mac_run.frame;
  const bool released = valid_index(f.macro);
  if (released)
    mac_release(f.macro);
  else
    msg_show(13282, "LOAD", 0);
  if (f.handler > 0) --mac_run.handlers_pos;
  if (f.handler < 0) --mac_run.handlers_neg;
  // Tables are only ever cut here; one already shorter than the frame's mark is left alone.
  if (static_cast<std::int32_t>(mac_run.params.size()) > f.param_base)
    mac_run.params.resize(static_cast<std::size_t>(std::max(0, f.param_base)));
  mac_level_cut(f.at_open);
  if (static_cast<std::int32_t>(mac_run.returns.size()) > f.returns_at_open)
    mac_run.returns.resize(static_cast<std::size_t>(std::max(0, f.returns_at_open)));
  if (mac_run.stack.empty()) {
    set_running(0);
    mac_run.handlers_pos = mac_run.handlers_neg = 0;
    mac_run.frame = MAC_FRAME{};
    mac_level_end();
    return released ? 1 : 0;
  }
  mac_run.frame = mac_run.stack.back();
  mac_run.stack.pop_back();
  // The floors return to the marks the caller took when it opened itself.
  mac_interp.local_floor = mac_run.frame.at_open.locals;
  mac_interp.global_name_floor = mac_run.frame.at_open.global_names;
  if (!valid_index(mac_run.frame.macro) || mac_run.loaded[static_cast<std::size_t>(mac_run.frame.macro)].flags == 0) {
    msg_show(13282, "CLOSE", 0);
    return 0;
  }
  return 1;
}

void mac_release(std::int32_t index) {
  if (!valid_index(index)) {
    msg_show(13282, "LOAD", 0);
    return;
  }
  MAC_LOADED& m = mac_run.loaded[static_cast<std::size_t>(index)];
  // A record loaded but not yet opened, or already free, has other flags and is left untouched.
  if (m.flags != MAC_LOADED_IN_USE) return;
  if (--m.use_count > 0) return;
  free_record(m);
  shorten_table();
}

void mac_unload(std::int32_t index) {
  if (!valid_index(index)) {
    msg_show(13282, "UNLOAD", 0);
    return;
  }
  MAC_LOADED& m = mac_run.loaded[static_cast<std::size_t>(index)];
  if (m.flags == 0) return;
  free_record(m);
  shorten_table();
}

// Loops because the caller may be finished too: if the last line of A started B, the end of B
// closes B, then A, whose next_line is already 0, and the following pass answers 2.
int mac_next_line() {
  for (;;) {
    empty_line();
    if (!(mac_run.running & MAC_RUNNING)) return 2;
    const CMD_STATE& s = cmd_state;
    // A session takes no lines from below its floor: with a floor of 3, a depth of 2 answers 2.
    if (s.session && s.session_floor > 0 && mac_run_depth() < s.session_floor) return 2;
    MAC_FRAME& f = mac_run.frame;
    if (f.next_line != 0) {
      if (mac_user_break_take()) {
        msg_show(13003, nullptr, 0);
        return 0;
      }
      const MAC_LOADED* m = mac_current();
      if (!m) {
        msg_show(13282, "LOAD", 0);
        return 0;
      }
      f.current_line = f.next_line;
      int length = 0;
      const auto count = static_cast<std::int32_t>(m->lines.size());
      // The kept lines serve only while their count matches the list's; otherwise the list gives
      // both the text and the next number.
      if (count == txtlist_count(&m->text) && f.next_line >= 1 && f.next_line <= count) {
        const std::string& kept = m->lines[static_cast<std::size_t>(f.next_line - 1)];
        length = static_cast<int>(kept.size());
        std::memcpy(cmd_line.line, kept.c_str(), kept.size() + 1);
        // After the last line this becomes 0 but the frame stays open, so that line still runs in
        // its own macro; the next call closes it.
        f.next_line = f.next_line < count ? f.next_line + 1 : 0;
      } else {
        const std::int32_t next = txtlist_get(&m->text, f.next_line, cmd_line.line);
        f.next_line = next < 0 ? 0 : next;
        length = static_cast<int>(std::strlen(cmd_line.line));
      }
      // A column past the end is held to the line's end. It serves one line only and is then
      // cleared, so later lines start at 0.
      cmd_line.pc = static_cast<std::int16_t>(std::min<int>(f.start_column, length));
      f.start_column = 0;
      return 3;
    }
    // Closing the macro here would let the caller's lines be taken as the missing operands.
    if (mac_run.running & MAC_WAITING_OPERANDS) {
      msg_show(13285, nullptr, 0);
      mac_run.running = static_cast<std::uint8_t>(mac_run.running & ~MAC_WAITING_OPERANDS);
      return 0;
    }
    if (!mac_close()) return 0;
  }
}

int mac_is_running() { return (mac_run.running & MAC_RUNNING) ? 1 : 0; }

int mac_run_depth() { return mac_is_running() ? static_cast<int>(mac_run.stack.size()) + 1 : 0; }

void mac_param_append_answer() {
  const std::vector<std::uint8_t>& data = req_answer_whole();
  mac_run.params.push_back({inp_answer.head.tag, data});
}

void mac_stop_all() {
  if (!mac_is_running()) return;
  mac_run.params.clear();
  mac_run.returns.clear();
  // One index per frame, gathered before the stack is cleared: a macro running in three frames is
  // listed three times and loses three uses.
  std::vector<std::int32_t> macros{mac_run.frame.macro};
  for (const MAC_FRAME& f : mac_run.stack) macros.push_back(f.macro);
  mac_run.stack.clear();
  for (std::int32_t index : macros)
    if (valid_index(index)) mac_release(index);
  mac_run.frame = MAC_FRAME{};
  mac_run.handlers_pos = mac_run.handlers_neg = 0;
  set_running(0);
  mac_level_end();
}

void mac_set_archive_password(const char* text) {
  if (!text) return;
  g_password = std::string(text).substr(0, 127);
  g_password_loaded = true;
  g_password_flag = !g_password.empty();
}

int mac_archive_password_set() { return g_password_flag ? 1 : 0; }

// The number is the position in the whole table, blocks included: a label behind one block is
// number 1.
int mac_find_label(const char* name, std::int32_t* number) {
  const MAC_LOADED* m = mac_current();
  if (!m) return 0;
  for (std::size_t i = 0; i < m->labels.size(); ++i) {
    const MAC_LABEL& e = m->labels[i];
    if (e.kind == MAC_ENTRY_LABEL && text_cmp_nocase(e.name, name) == 0) {
      *number = static_cast<std::int32_t>(i);
      return 1;
    }
    if (e.kind != MAC_ENTRY_LABEL && e.kind != MAC_ENTRY_BLOCK) return -1;
  }
  return 0;
}

int mac_position(std::int32_t* line_number, std::string* line, std::string* path) {
  const MAC_LOADED* m = mac_current();
  // current_line is used because next_line has already moved on while the line runs.
  if (!m || mac_run.frame.current_line <= 0) return 0;
  char text[TXTLIST_LINE_MAX + 1] = "";
  txtlist_get(&m->text, mac_run.frame.current_line, text);
  if (line_number) *line_number = mac_run.frame.current_line;
  if (line) *line = text;
  if (path) *path = m->path;
  return 1;
}

// The pointer leads into mac_run.loaded, so it must not be kept across a load or release, which
// can move or drop records.
MAC_LOADED* mac_current() {
  if (!mac_is_running() || !valid_index(mac_run.frame.macro)) return nullptr;
  MAC_LOADED& m = mac_run.loaded[static_cast<std::size_t>(mac_run.frame.macro)];
  return m.flags ? &m : nullptr;
}

void mac_user_break_latch() { plat::user_break_latch(); }

int mac_user_break_take() {
  if (!user_break_check()) return 0;
  // The macro ends on it; the break is spent.
  plat::user_break_take();
  user_break_clear_request();
  return 1;
}
