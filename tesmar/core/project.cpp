/*
 * Keeps the one open module set or project together with its module documents, and joins a
 * project's modules into a single text to run. Compose builds that text along with a map of how
 * many lines and characters each module gave. Breakpoint collection and the error and execution
 * marks depend on this map to translate between lines of the joined text and lines of a document,
 * so they have nothing to work on until Compose has succeeded. Documents reach back through the
 * workspace interface for the open path and the watch list.
 */
#include "tesmar/core/project.h"

#include <algorithm>

#include "platform/files/paths.h"
#include "tesmar/core/bind.h"
#include "tesmar/core/store.h"

namespace tesmar {

// The main module comes first, and its repeats and empty names are dropped: main "A" with modules
// "B", "" and "A" gives "A", "B".
std::vector<std::string> build_list(const ProjectDescription& description) {
  std::vector<std::string> list{description.main_module};
  for (const std::string& m : description.modules)
    if (!m.empty() && m != description.main_module) list.push_back(m);
  return list;
}

MappedLine map_line(const std::vector<CompositeItem>& map, int line) {
  if (line < 0) return {};
  int before = 0;
  for (std::size_t i = 0; i < map.size(); ++i) {
    const int total = before + map[i].line_count;
    if (total >= line + 1) return {static_cast<int>(i), line - before};
    before = total;
  }
  return {};
}

TalkMan::TalkMan(DocumentHost& host) : host_(host) {}

TalkMan::~TalkMan() {
  // close_documents empties path_ after reporting it, so a path already closed is not reported
  // again here.
  if (!path_.empty()) host_.add_recent_file(path_);
}

bool TalkMan::Open(int kind, const std::string& path) {
  if (open_) {
    ShowMessage("Проект/набор уже открыт!");
    return false;
  }
  if (kind == 2) {
    ProjectDescription d;
    if (!read_project_description(path, d)) return false;
    language_ = d.has_language && d.language == "VBScript"   ? 1
                : d.has_language && d.language == "JScript" ? 2
                                                             : 0;
    // A project needs a known language, an entry function and parameters. These checks come before
    // path_ and open_ are set, so a refused project leaves the manager closed and another Open is
    // possible.
    if (language_ == 0 || !d.has_function || !d.has_parameters) return false;
    host_.set_run_function(d.main_function, d.main_parameters);
    host_.show_in_project_pane(2, path);
  } else if (kind == 1) {
    if (!host_.show_in_project_pane(1, path)) return false;
  } else {
    return false;
  }
  path_ = path;
  open_ = true;
  kind_ = kind;
  return true;
}

bool TalkMan::close_documents(DocKind kind) {
  if (!path_.empty()) host_.add_recent_file(path_);
  // Modified modules are written back, then all are closed without asking; an
  // unchanged module is not written over what its source may hold meanwhile.
  for (auto& doc : docs_)
    if (doc->kind() == kind && doc->modified()) {
      if (kind == DocKind::set_module)
        doc->write_set_module();
      else
        doc->write_project_module();
    }
  for (auto it = docs_.begin(); it != docs_.end();) {
    if ((*it)->kind() == kind) {
      // The host is told while the document still exists; erase then destroys it and gives the
      // next valid position.
      host_.close(**it);
      it = docs_.erase(it);
    } else {
      ++it;
    }
  }
  open_ = false;
  kind_ = 0;
  // Cleared last, because write_set_module above takes its target from the open path.
  path_.clear();
  return true;
}

bool TalkMan::CloseModuleSet() { return kind_ == 1 && close_documents(DocKind::set_module); }
bool TalkMan::CloseProject() { return kind_ == 2 && close_documents(DocKind::project_module); }

ScriptDocument* TalkMan::FindModule(const std::string& name) const {
  const DocKind kind = kind_ == 1 ? DocKind::set_module : DocKind::project_module;
  if (kind_ == 0) return nullptr;
  for (const auto& doc : docs_)
    if (doc->kind() == kind && doc->name() == name) return doc.get();
  return nullptr;
}

bool TalkMan::IsModuleOpen(const std::string& name) const { return FindModule(name) != nullptr; }

// Returns 1 only when a new document window was made. A module already open is brought forward and
// gives 0, the same as a failure, so callers that must tell these apart ask FindModule first.
int TalkMan::OpenModule(const std::string& name) {
  if (kind_ == 0) return 0;
  if (ScriptDocument* open = FindModule(name)) {
    host_.bring_to_top(*open);
    if (kind_ == 1) host_.set_run_function(open->function(), open->parameters());
    return 0;
  }
  auto doc = std::make_unique<ScriptDocument>(kind_ == 1 ? DocKind::set_module : DocKind::project_module, *this);
  doc->set_name(name);
  if (kind_ == 1) {
    doc->load_set_module(path_, name);  // a module that does not load still opens its window
    ScriptDocument& d = *docs_.emplace_back(std::move(doc));
    host_.create_frame(d);
    host_.set_run_function(d.function(), d.parameters());
    return 1;
  }
  if (!doc->load_project_module(name)) {
    ShowMessage("Модуль " + name + " не найден!");
    return 0;
  }
  // The document joins docs_ before its frame is made, so FindModule can already find it during
  // the host call. It lives behind a unique_ptr, so its address survives growth of the vector.
  host_.create_frame(*docs_.emplace_back(std::move(doc)));
  return 1;
}

int TalkMan::RenameOpenModule(const std::string& old_name, const std::string& new_name) {
  // Outside a module set there is no name to change, and that counts as success; 0 means that the
  // module has no open document. Only the document's name changes here, not the database row.
  if (kind_ != 1) return 1;
  ScriptDocument* doc = FindModule(old_name);
  if (doc == nullptr) return 0;
  doc->set_name(new_name);
  host_.bring_to_top(*doc);
  return 1;
}

bool TalkMan::ReadModuleText(ModuleSource source, const std::string& name, std::string& text) const {
  switch (source) {
    case ModuleSource::editor:
      for (const auto& doc : docs_)
        if (doc->kind() == DocKind::project_module && doc->name() == name) return doc->get_text(text);
      return false;
    case ModuleSource::file: {
      const std::optional<std::string> bytes = plat::read_file(name);
      if (!bytes) return false;
      // The text ends at the first zero byte. Without one, find gives npos and substr takes all
      // the bytes.
      text = bytes->substr(0, bytes->find('\0'));
      return true;
    }
    case ModuleSource::module_set: {
      const std::vector<std::string> pieces = split_reference(name);
      // The qualification is needed: inside the class, the member of the same name hides the free
      // function.
      return pieces.size() == 2 && tesmar::ReadModuleText(pieces[0], pieces[1], text) == 1;
    }
  }
  return false;
}

bool TalkMan::Compose() {
  ProjectDescription d;
  std::string error;
  if (!read_project_description(path_, d, &error)) {
    ShowMessage(error);
    return false;
  }
  // Marks must be cleared before line_map_ is emptied, since clear_marks finds its documents
  // through the map of the previous Compose.
  ClearErrorMarks();
  ClearExecutionMarks();
  project_text_.clear();
  line_map_.clear();
  if (!d.has_main_module || !d.has_function || !d.has_parameters || !d.has_language || !d.has_modules) return false;
  start_module_ = d.main_module;
  start_function_ = d.main_function;
  start_parameters_ = d.main_parameters;
  language_text_ = d.language;
  for (const std::string& reference : build_list(d)) {
    std::string text;
    int from_editor = 0;
    if (IsModuleOpen(reference)) {
      // An open module is taken from its buffer, so edits not yet written to the source take part
      // in the run.
      ReadModuleText(ModuleSource::editor, reference, text);
      from_editor = 1;
    } else {
      const std::size_t pieces = split_reference(reference).size();
      if (pieces != 1 && pieces != 2) continue;
      if (!ReadModuleText(pieces == 1 ? ModuleSource::file : ModuleSource::module_set, reference, text)) {
        ShowMessage("Модуль " + reference + " не найден!");
        project_text_.clear();
        line_map_.clear();
        return false;
      }
    }
    // The added line end keeps the next module from continuing this one's last line. It also makes
    // the count of line feeds equal the number of lines: "a\r\nb" has one, becomes two, and counts
    // as 2 lines and 6 characters.
    text += "\r\n";
    line_map_.push_back(CompositeItem{reference, from_editor,
                                      static_cast<int>(std::count(text.begin(), text.end(), '\n')),
                                      static_cast<int>(text.size())});
    project_text_ += text;
  }
  return true;
}

std::vector<RunBreakpoint> TalkMan::CollectBreakpoints() const {
  std::vector<RunBreakpoint> out;
  int chars_before = 0;
  int lines_before = 0;
  for (const CompositeItem& item : line_map_) {
    const ScriptDocument* doc = nullptr;
    for (const auto& d : docs_)
      if (d->kind() == DocKind::project_module && d->name() == item.reference) doc = d.get();
    // A module without an open document has no breakpoints to give, but its lines and characters
    // still move the totals below.
    if (doc != nullptr && doc->buffer() != nullptr) {
      const TextBuffer& b = *doc->buffer();
      int offset = 0;
      for (int i = 0; i < b.line_count(); ++i) {
        const int length = static_cast<int>(b.line(i).size());
        if (b.flags(i) & kLineBreakpoint) out.push_back({lines_before + i, true, chars_before + offset, length});
        // The 2 is the CR LF after each line. For lines "ab" and "cde", a breakpoint on the second
        // has offset 4 and length 3, and the next module starts at character 9. The offsets fit
        // project_text_ while the buffers are as Compose read them.
        offset += length + 2;
      }
    }
    chars_before += item.length;
    lines_before += item.line_count;
  }
  return out;
}

void TalkMan::show_line(int line, std::uint32_t flag) {
  const MappedLine at = map_line(line_map_, line);
  if (at.module < 0) return;
  const std::string& reference = line_map_[static_cast<std::size_t>(at.module)].reference;
  ScriptDocument* doc = kind_ == 2 ? FindModule(reference) : nullptr;
  const bool was_open = doc != nullptr;
  if (!was_open) {
    if (OpenModule(reference) != 1) return;
    doc = FindModule(reference);
  }
  // The flag goes into the buffer before the host is told, so a repaint finds it there. A line
  // that the buffer refuses is not announced.
  if (doc == nullptr || doc->buffer() == nullptr || !doc->buffer()->set_flag(at.line, flag, true)) return;
  host_.mark_line(*doc, at.line, flag);
  if (was_open) host_.bring_to_top(*doc);
}

void TalkMan::ShowErrorLine(int line) { show_line(line, kLineError); }

void TalkMan::ShowExecutionLine(int line) {
  // Clearing first leaves a single execution line marked. Error marks are not cleared this way, so
  // several can stand at once.
  ClearExecutionMarks();
  show_line(line, kLineExecution);
}

void TalkMan::clear_marks(std::uint32_t flag) {
  // Reaches only open documents named in the current map; with an empty map nothing is cleared.
  for (const CompositeItem& item : line_map_)
    for (const auto& doc : docs_)
      if (doc->kind() == DocKind::project_module && doc->name() == item.reference && doc->buffer() != nullptr) {
        doc->buffer()->clear_flag_everywhere(flag);
        host_.clear_marks(*doc, flag);
      }
}

void TalkMan::ClearErrorMarks() { clear_marks(kLineError); }
void TalkMan::ClearExecutionMarks() { clear_marks(kLineExecution); }

void TalkMan::AddWatch(const std::string& text) {
  // A duplicate stops here, so the watch page gets no second row. The list itself is kept up
  // whether or not the page is present.
  if (!watches_.add(text)) return;
  if (watch_page_) {
    host_.watch_row_added(text);
    host_.watches_refresh();
  }
}

void TalkMan::RemoveWatch(const std::string& text) {
  if (watches_.remove(text) && watch_page_) host_.watches_refresh();
}

}  // namespace tesmar
