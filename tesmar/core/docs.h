// Script documents without a toolkit: a VBScript or JScript file, a module of
// the open module set, or a module of the open project, each with one text
// buffer. Windows are reached only through DocumentHost; the Qt frame
// implements it, tests use RecordingHost.
//
// Failures: the operations return false (0) as each says; messages go to the
// user-interface backend's box with the caption "Tesmar". Database errors are
// shown by the database library itself.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tesmar/core/textbuf.h"

namespace tesmar {

class ScriptDocument;

// The windows of documents: one frame and view per document.
class DocumentHost {
 public:
  virtual ~DocumentHost() = default;
  // Frame and view for the document, then its initial update.
  virtual void create_frame(ScriptDocument& doc) = 0;
  virtual void bring_to_top(ScriptDocument& doc) = 0;
  // A line flag (kLineError, kLineExecution) was set or cleared in the
  // document's buffer; the view repaints.
  virtual void mark_line(ScriptDocument& doc, int line, std::uint32_t flag) = 0;
  virtual void clear_marks(ScriptDocument& doc, std::uint32_t flag) = 0;
  // The document's windows close; the document is destroyed after the call.
  virtual void close(ScriptDocument& doc) = 0;
  // The run page's entry function and parameters.
  virtual void set_run_function(const std::string& function, const std::string& parameters) = 0;
  // The project pane shows a module set (kind 1) or a project (2).
  virtual bool show_in_project_pane(int kind, const std::string& path) = 0;
  virtual void add_recent_file(const std::string& path) = 0;
  // The watch page, when present: a row appended, or its values refreshed.
  virtual void watch_row_added(const std::string& text) = 0;
  virtual void watches_refresh() = 0;
};

// Records every call as one line of text, for tests and batch runs.
class RecordingHost final : public DocumentHost {
 public:
  std::vector<std::string> calls;
  bool pane_answer = true;

  void create_frame(ScriptDocument& doc) override;
  void bring_to_top(ScriptDocument& doc) override;
  void mark_line(ScriptDocument& doc, int line, std::uint32_t flag) override;
  void clear_marks(ScriptDocument& doc, std::uint32_t flag) override;
  void close(ScriptDocument& doc) override;
  void set_run_function(const std::string& function, const std::string& parameters) override;
  bool show_in_project_pane(int kind, const std::string& path) override;
  void add_recent_file(const std::string& path) override;
  void watch_row_added(const std::string& text) override;
  void watches_refresh() override;
};

// The debugger's watch expressions, one list for the whole program.
class WatchList {
 public:
  // Appends unless an equal text is there; true when appended.
  bool add(const std::string& text);
  // Removes the first equal text; true when one was there.
  bool remove(const std::string& text);
  const std::vector<std::string>& items() const { return items_; }

 private:
  std::vector<std::string> items_;
};

// What a document asks of the project manager.
class Workspace {
 public:
  virtual ~Workspace() = default;
  virtual const std::string& open_path() const = 0;  // of the open module set or project
  virtual void add_watch(const std::string& text) = 0;
  virtual const WatchList& watches() const = 0;
  virtual bool open(int kind, const std::string& path) = 0;
};

// The editor environment record of a set module ("Env1", counts, bookmark
// and breakpoint lines, watch texts each followed by "^|^").
inline constexpr std::size_t kEnvHeaderSize = 48;
std::string build_env_record(const TextBuffer& buffer, const std::vector<std::string>& watches);
// Sets the listed bookmark and breakpoint flags and hands each watch text to
// add_watch. Entries outside the buffer's lines are skipped; counts larger than
// the record holds read only what it holds; a record shorter than the header
// restores nothing.
void restore_env_record(std::string_view record, TextBuffer& buffer, Workspace& workspace);

enum class DocKind { vbs, js, set_module, project_module };

// The fixed names under which module documents are saved in place.
inline constexpr const char* kSaveSetModule = "TalkMdb";
inline constexpr const char* kSaveProjectModule = "TalkPrj";

class ScriptDocument {
 public:
  ScriptDocument(DocKind kind, Workspace& workspace);
  ScriptDocument(const ScriptDocument&) = delete;
  ScriptDocument& operator=(const ScriptDocument&) = delete;

  DocKind kind() const { return kind_; }

  // A new empty buffer (file and set module kinds).
  bool on_new_document();
  // File kinds: the extension must be exactly "vbs" / "js"; the file is loaded.
  // A ".mdb" (set module kind) or ".vtp" (project kind) opens the set or
  // project in the project manager instead; the result is then always false.
  bool on_open_document(const std::string& path);
  // Saves as the kind's rules say: a file to the path; a set module only under
  // "TalkMdb", a project module only under "TalkPrj". The modified flag is
  // cleared only by a save that succeeded.
  bool on_save_document(const std::string& path);
  void delete_contents();
  // Writes the text to its source before a run. A file document without a
  // path writes nothing and keeps its modified flag; a failed write too.
  int save_before_run();

  // The whole text joined with CR LF; false without a buffer.
  bool get_text(std::string& out) const;
  void set_read_only(bool on);
  bool read_only() const;
  void toggle_read_only() { set_read_only(!read_only()); }

  // Set module: the module name; project module: the module reference. Both
  // also give the title.
  const std::string& name() const { return name_; }
  void set_name(const std::string& name) { name_ = name; }
  const std::string& title() const { return name_; }
  const std::string& path() const { return path_; }

  int language() const { return language_; }
  const std::string& function() const { return function_; }
  const std::string& parameters() const { return parameters_; }

  bool modified() const { return modified_; }
  // Follows the buffer's modified flag; on_modified_changed hears each change.
  void set_modified_flag(bool on);
  std::function<void(bool)> on_modified_changed;

  TextBuffer* buffer() { return buffer_.get(); }
  const TextBuffer* buffer() const { return buffer_.get(); }

  // Set module: the row of the module set at `database` named `module`.
  bool load_set_module(const std::string& database, const std::string& module);
  // Project module: the file, or the row that the reference names.
  bool load_project_module(const std::string& reference);
  // Set module: text and environment into the row of the open module set.
  bool write_set_module();
  // Project module: the text to its file or row.
  bool write_project_module();

 private:
  TextBuffer& new_buffer();

  DocKind kind_;
  Workspace& workspace_;
  int language_ = 1;
  std::string function_;
  std::string parameters_;
  std::unique_ptr<TextBuffer> buffer_;
  std::string name_;
  std::string path_;
  bool modified_ = false;
};

}  // namespace tesmar
