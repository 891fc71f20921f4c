// The project manager: what the workbench has open (nothing, one module set or
// one project), the module documents it opened, the joined script of a
// project with its line map, the breakpoints of a project run and the
// debugger's watch list.
//
// Failures: operations return 0 (false) as each says; the user's messages go
// to the message box ("Проект/набор уже открыт!", "Модуль %s не найден!").
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tesmar/core/docs.h"

namespace tesmar {

// The values of a project description that composing and the build read.
// A missing element leaves its has_ flag false.
struct ProjectDescription {
  std::string language, main_module, main_function, main_parameters;
  std::vector<std::string> modules;  // texts of the MODULS children in order
  bool has_language = false, has_main_module = false, has_function = false, has_parameters = false,
       has_modules = false;
};
// Reads the description file; false when it does not load, with the parser's
// reason in *error.
bool read_project_description(const std::string& path, ProjectDescription& out, std::string* error = nullptr);

// The start module first (even when empty), then each MODULS entry that is
// not empty and not exactly the start module, duplicates kept.
std::vector<std::string> build_list(const ProjectDescription& description);

// One module of the joined script.
struct CompositeItem {
  std::string reference;
  int from_editor = 0;  // 1 when the text came from an open module document
  int line_count = 0;   // line feeds in the text after CR LF was appended
  int length = 0;       // characters of that text, CR LF included
};

// Where a line of the joined script lies: the module's index in the map and
// the line within it; nothing for a line beyond the map.
struct MappedLine {
  int module = -1;
  int line = -1;
};
MappedLine map_line(const std::vector<CompositeItem>& map, int line);

// A breakpoint of a run, in the joined script's coordinates.
struct RunBreakpoint {
  int line = 0;
  bool enabled = true;
  int offset = 0;  // characters from the start of the joined script
  int length = 0;  // of the line
};

enum class ModuleSource { editor = 0, file = 1, module_set = 2 };

class TalkMan final : public Workspace {
 public:
  explicit TalkMan(DocumentHost& host);
  ~TalkMan() override;
  TalkMan(const TalkMan&) = delete;
  TalkMan& operator=(const TalkMan&) = delete;

  // Kind 1 a module set, kind 2 a project description.
  bool Open(int kind, const std::string& path);
  bool CloseModuleSet();
  bool CloseProject();

  bool IsModuleOpen(const std::string& name) const;
  ScriptDocument* FindModule(const std::string& name) const;
  int OpenModule(const std::string& name);
  int RenameOpenModule(const std::string& old_name, const std::string& new_name);
  bool ReadModuleText(ModuleSource source, const std::string& name, std::string& text) const;

  // The joined script of the open project and its line map. A description
  // that does not load composes nothing (0, with a message).
  bool Compose();
  const std::string& project_text() const { return project_text_; }
  const std::vector<CompositeItem>& line_map() const { return line_map_; }
  const std::string& start_module() const { return start_module_; }
  const std::string& start_function() const { return start_function_; }
  const std::string& start_parameters() const { return start_parameters_; }
  const std::string& language_text() const { return language_text_; }

  std::vector<RunBreakpoint> CollectBreakpoints() const;

  // The error or break line of a project run (joined-script coordinates)
  // shown in its module; a line beyond the map or a module that does not
  // open shows nothing.
  void ShowErrorLine(int line);
  void ShowExecutionLine(int line);
  void ClearErrorMarks();
  void ClearExecutionMarks();

  void AddWatch(const std::string& text);
  void RemoveWatch(const std::string& text);
  void SetWatchPagePresent(bool present) { watch_page_ = present; }

  int kind() const { return kind_; }
  bool is_open() const { return open_; }
  int language() const { return language_; }
  const std::vector<std::unique_ptr<ScriptDocument>>& documents() const { return docs_; }

  // Workspace
  const std::string& open_path() const override { return path_; }
  void add_watch(const std::string& text) override { AddWatch(text); }
  const WatchList& watches() const override { return watches_; }
  bool open(int kind, const std::string& path) override { return Open(kind, path); }

 private:
  bool close_documents(DocKind kind);
  void show_line(int line, std::uint32_t flag);
  void clear_marks(std::uint32_t flag);

  DocumentHost& host_;
  std::string path_;
  std::string project_text_;
  std::string start_module_, start_function_, start_parameters_, language_text_;
  std::vector<CompositeItem> line_map_;
  bool open_ = false;
  int kind_ = 0;
  int language_ = 0;
  WatchList watches_;
  bool watch_page_ = false;
  std::vector<std::unique_ptr<ScriptDocument>> docs_;
};

}  // namespace tesmar
