/*
 * Holds one script text in a buffer and moves it between that buffer and its source, which is a
 * file or a database row. A load builds a fresh buffer whose observer keeps the document's
 * modified flag in step, and a save or a run writes the text back by the rule of the document's
 * kind. Set modules also carry bookmarks, breakpoints and the shared watch list in a binary
 * record, built just before the row is written and applied just after the text is loaded. The
 * recording host turns each window call into one line of text.
 */
#include "tesmar/core/docs.h"

#include <cstdint>
#include <cstring>

#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "tesmar/core/bind.h"
#include "tesmar/core/rows.h"

namespace tesmar {

// ---- recording host

namespace {
std::string flag_name(std::uint32_t flag) {
  switch (flag) {
    case kLineError: return "error";
    case kLineExecution: return "execution";
    case kLineBreakpoint: return "breakpoint";
    case kLineBookmark: return "bookmark";
    // A value that matches none of the four flags appears as its decimal number, so it can still
    // be told apart in the recorded line.
    default: return std::to_string(flag);
  }
}
}  // namespace

void RecordingHost::create_frame(ScriptDocument& doc) { calls.push_back("frame " + doc.title()); }
void RecordingHost::bring_to_top(ScriptDocument& doc) { calls.push_back("top " + doc.title()); }
void RecordingHost::mark_line(ScriptDocument& doc, int line, std::uint32_t flag) {
  calls.push_back("mark " + flag_name(flag) + " " + doc.title() + " " + std::to_string(line));
}
void RecordingHost::clear_marks(ScriptDocument& doc, std::uint32_t flag) {
  calls.push_back("clear " + flag_name(flag) + " " + doc.title());
}
void RecordingHost::close(ScriptDocument& doc) { calls.push_back("close " + doc.title()); }
void RecordingHost::set_run_function(const std::string& function, const std::string& parameters) {
  calls.push_back("run " + function + "(" + parameters + ")");
}
// pane_answer decides the result: with false, TalkMan::Open refuses a module set, while a project
// opens regardless.
bool RecordingHost::show_in_project_pane(int kind, const std::string& path) {
  calls.push_back("pane " + std::to_string(kind) + " " + path);
  return pane_answer;
}
void RecordingHost::add_recent_file(const std::string& path) { calls.push_back("recent " + path); }
void RecordingHost::watch_row_added(const std::string& text) { calls.push_back("watch row " + text); }
void RecordingHost::watches_refresh() { calls.push_back("watch refresh"); }

// ---- watch list

bool WatchList::add(const std::string& text) {
  // Comparison is by exact bytes, so texts differing in letter case are separate watches.
  // Insertion order is kept and becomes the order in the environment record.
  for (const std::string& t : items_)
    if (t == text) return false;
  items_.push_back(text);
  return true;
}

bool WatchList::remove(const std::string& text) {
  for (auto it = items_.begin(); it != items_.end(); ++it)
    if (*it == text) {
      items_.erase(it);
      return true;
    }
  return false;
}

// ---- environment record

namespace {

constexpr std::string_view kWatchEnd = "^|^";

// Stores the lowest byte first whatever the machine's own byte order: 300 (0x12C) becomes 2C 01 00
// 00. The four bytes at `at` must already exist in the string.
void put_i32(std::string& out, std::size_t at, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

std::int32_t get_i32(std::string_view in, std::size_t at) {
  std::uint32_t u = 0;
  // The step through unsigned char matters where char is signed: a byte such as 0xFF would
  // otherwise widen to all ones and overwrite the higher bytes.
  for (int i = 0; i < 4; ++i)
    u |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[at + static_cast<std::size_t>(i)])) << (8 * i);
  return static_cast<std::int32_t>(u);
}

}  // namespace

std::string build_env_record(const TextBuffer& buffer, const std::vector<std::string>& watches) {
  const std::vector<int> marks = buffer.lines_with(kLineBookmark);
  const std::vector<int> points = buffer.lines_with(kLineBreakpoint);
  std::string out(kEnvHeaderSize, '\0');
  std::memcpy(out.data(), "Env1", 4);
  put_i32(out, 36, static_cast<std::int32_t>(marks.size()));
  put_i32(out, 40, static_cast<std::int32_t>(points.size()));
  put_i32(out, 44, static_cast<std::int32_t>(watches.size()));
  // Bookmarks must come before breakpoints, because the record marks no border between the lists;
  // restore_env_record finds it from the counts alone.
  for (const std::vector<int>* list : {&marks, &points})
    for (int line : *list) {
      out.append(4, '\0');
      put_i32(out, out.size() - 4, line);
    }
  for (const std::string& w : watches) {
    out += w;
    out += kWatchEnd;
  }
  return out;
}

void restore_env_record(std::string_view record, TextBuffer& buffer, Workspace& workspace) {
  if (record.size() < kEnvHeaderSize) return;
  // Counts whole four-byte cells after the header and caps both loops. A record of 58 bytes has
  // two cells, so `at` stops at 56 at the latest and substr below stays within range. A negative
  // count reads nothing.
  const std::size_t entries = (record.size() - kEnvHeaderSize) / 4;
  std::size_t at = kEnvHeaderSize;
  for (std::size_t c = 0; c < 2; ++c) {
    const std::int32_t count = get_i32(record, c == 0 ? 36 : 40);
    const std::uint32_t flag = c == 0 ? kLineBookmark : kLineBreakpoint;
    for (std::int32_t i = 0; i < count && (at - kEnvHeaderSize) / 4 < entries; ++i, at += 4) {
      const std::int32_t line = get_i32(record, at);
      // The text may have fewer lines than when the record was built, so a line number is checked
      // against the present buffer before its flag is set.
      if (line >= 0 && line < buffer.line_count()) buffer.set_flag(line, flag, true);
    }
  }
  // Watch texts start where the two loops stopped and end at the first zero byte or the end of the
  // record. The watch count in the header is not consulted.
  std::string_view rest = record.substr(at);
  rest = rest.substr(0, rest.find('\0'));
  while (!rest.empty()) {
    const std::size_t end = rest.find(kWatchEnd);
    const std::string_view piece = rest.substr(0, end);
    if (!piece.empty()) workspace.add_watch(std::string(piece));
    // A last piece without its terminator has been added by now; there is nothing left to step
    // over.
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + kWatchEnd.size());
  }
}

// ---- documents

namespace {

// The text after the last "." of the path.
std::string_view after_last_dot(std::string_view path) {
  // The result is a view into the caller's path and keeps its letter case, so "a.VBS" gives "VBS",
  // which does not equal "vbs". A path without a dot gives an empty view.
  const std::size_t dot = path.rfind('.');
  return dot == std::string_view::npos ? std::string_view{} : path.substr(dot + 1);
}

// Returns false in every case so that a writer can return it directly, leaving the stored row
// untouched.
bool write_refused_empty(const std::string& name) {
  ShowMessage("Текст модуля " + name + " пуст: модуль не записан");
  return false;
}

}  // namespace

ScriptDocument::ScriptDocument(DocKind kind, Workspace& workspace) : kind_(kind), workspace_(workspace) {}

// Destroys any earlier buffer, so references to it end here. The observer captures this, which
// ties the buffer to the document's address; copying the document is therefore deleted.
TextBuffer& ScriptDocument::new_buffer() {
  buffer_ = std::make_unique<TextBuffer>();
  buffer_->set_modified_observer([this](bool on) { set_modified_flag(on); });
  return *buffer_;
}

void ScriptDocument::set_modified_flag(bool on) {
  modified_ = on;
  if (on_modified_changed) on_modified_changed(on);
}

bool ScriptDocument::on_new_document() {
  if (kind_ == DocKind::project_module) return false;
  new_buffer().init_new();
  return true;
}

bool ScriptDocument::on_open_document(const std::string& path) {
  const std::string_view ext = after_last_dot(path);
  switch (kind_) {
    case DocKind::vbs:
    case DocKind::js:
      if (ext != (kind_ == DocKind::vbs ? "vbs" : "js")) return false;
      // Set before the load, so the path stays with the document even when load_file fails.
      path_ = path;
      return new_buffer().load_file(path);
    case DocKind::set_module:
      if (ext == "mdb") {
        if (prepare_module_set(path))
          workspace_.open(1, path);
        else
          ShowMessage("Ошибка файла " + plat::utf8_to_cp1251(path));
      }
      return false;
    case DocKind::project_module:
      if (ext == "vtp") workspace_.open(2, path);
      return false;
  }
  return false;
}

bool ScriptDocument::on_save_document(const std::string& path) {
  if (!buffer_) return false;
  switch (kind_) {
    case DocKind::vbs:
    case DocKind::js:
      // File kinds return here with save_file's own result; the set_modified(false) after the
      // switch is reached by module kinds.
      return buffer_->save_file(path);
    case DocKind::set_module:
      if (path != kSaveSetModule || !write_set_module()) return false;
      break;
    case DocKind::project_module:
      if (path != kSaveProjectModule) {
        buffer_->set_modified(false);
        return false;
      }
      if (!write_project_module()) return false;
      break;
  }
  buffer_->set_modified(false);
  return true;
}

void ScriptDocument::delete_contents() {
  if (buffer_) buffer_->free_all();
}

// The result is 1 whether or not anything was written. A caller that needs to know must look at
// the modified flag.
int ScriptDocument::save_before_run() {
  if (!buffer_) return 1;
  bool written = false;
  switch (kind_) {
    case DocKind::vbs:
    case DocKind::js: written = !path_.empty() && buffer_->save_file(path_); break;
    case DocKind::set_module: written = write_set_module(); break;
    case DocKind::project_module: written = write_project_module(); break;
  }
  if (written) buffer_->set_modified(false);
  return 1;
}

bool ScriptDocument::get_text(std::string& out) const {
  if (!buffer_) return false;
  out = buffer_->text();
  return true;
}

void ScriptDocument::set_read_only(bool on) {
  if (buffer_) buffer_->set_read_only(on);
}

bool ScriptDocument::read_only() const { return buffer_ && buffer_->read_only(); }

bool ScriptDocument::load_set_module(const std::string& database, const std::string& module) {
  ModuleRow row;
  if (read_module_row(database, module, row, true) != RowRead::ok) return false;
  // Any language other than exactly "VBScript" counts as 2.
  language_ = row.language == "VBScript" ? 1 : 2;
  function_ = row.function;
  parameters_ = row.parameters;
  TextBuffer& buffer = new_buffer();
  const bool loaded = buffer.load_from_text(row.text);
  // Must follow the text load: before it the buffer would lack the lines that the recorded numbers
  // are checked against.
  restore_env_record(row.env, buffer, workspace_);
  return loaded;
}

// A reference of one piece is a file path; two pieces are a database and a module name in it. Any
// other number fails before a buffer is made.
bool ScriptDocument::load_project_module(const std::string& reference) {
  const std::vector<std::string> pieces = split_reference(reference);
  if (pieces.size() == 1) return new_buffer().load_file(pieces[0]);
  if (pieces.size() != 2) return false;
  ModuleRow row;
  if (read_module_row(pieces[0], pieces[1], row, false) != RowRead::ok) return false;
  return new_buffer().load_from_text(row.text);
}

bool ScriptDocument::write_set_module() {
  if (!buffer_) return false;
  const std::string text = buffer_->text();
  if (text.empty()) return write_refused_empty(name_);
  const std::string env = build_env_record(*buffer_, workspace_.watches().items());
  // The target is the workspace's open path, so the document must be written before the workspace
  // forgets that path. The row is chosen by the current name, which a rename may have changed.
  return write_module_row(workspace_.open_path(), name_, text, &env);
}

bool ScriptDocument::write_project_module() {
  if (!buffer_) return false;
  const std::vector<std::string> pieces = split_reference(name_);
  if (pieces.size() == 1) return buffer_->save_file(pieces[0]);
  if (pieces.size() != 2) return false;
  const std::string text = buffer_->text();
  if (text.empty()) return write_refused_empty(name_);
  // The null pointer stands for no environment record: project modules write their text alone,
  // without marks or watches.
  return write_module_row(pieces[0], pieces[1], text, nullptr);
}

}  // namespace tesmar
