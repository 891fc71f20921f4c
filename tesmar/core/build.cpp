/*
 * Joins the texts of a project's modules into one script, has it packed into the compiled file,
 * and records the result in the project description. The description is changed only in memory
 * while the build runs; the save at the very end is the one step that writes it back. The children
 * of MAIN_COMPILED drive the second half: each known name triggers its own step, in document
 * order.
 */
#include "tesmar/core/build.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "engines/projectfile.h"
#include "platform/files/winerr.h"
#include "platform/text/numfmt.h"
#include "tesmar/core/bind.h"
#include "tesmar/core/description.h"
#include "tesmar/core/xml.h"

namespace tesmar {

std::string build_date_text(const std::tm& t) {
  // tm_year counts from 1900 and tm_mon from 0, hence the additions: tm_mon 0 is written as month
  // 1. Minute 7 appears as 7, not 07.
  return plat::c_format("%d/%d/%d - %d:%d:%d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min,
                        t.tm_sec);
}

namespace {

bool readable(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting for a writer when the path names a pipe.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// Writes the compiled file; false when the build must stop.
bool write_compiled(const BuildRequest& request, const std::string& script) {
  if (request.output.empty()) {
    ShowMessage("Не указан файл");
    return false;
  }
  if (readable(request.output) && !AskYesNo("Файл существует. Заменить?")) return false;
  scripteng::ScriptProject project;
  project.language = scripteng::project_language_code(request.language);
  project.function = request.function;
  project.parameters = request.parameters;
  project.script = script;
  if (!scripteng::write_script_project(request.output, project, pack().CompressData, pack().FreeCompressData)) {
    // The message is made from errno, so no call that could change it may come between the failed
    // write and this line.
    ShowMessage(plat::file_error_message(errno, request.output));
    return false;
  }
  return true;
}

int build(const TalkMan& manager, const BuildRequest& request, std::string* build_date) {
  DescriptionDocument doc;
  if (!doc.load(request.description)) return 0;
  if (!doc.has("MAIN_MODULS") || !doc.has("MODULS")) return 0;
  ProjectDescription d;
  // A start module given in the request wins even when its text is empty; only a null pointer
  // falls back to the description.
  d.main_module = request.start_module ? *request.start_module : doc.text("MAIN_MODULS");
  d.modules = doc.child_texts("MODULS");

  std::string script;
  for (const std::string& name : build_list(d)) {
    std::string text;
    // For a module open in the editor the editor's text is used, not the stored one.
    if (manager.IsModuleOpen(name)) {
      manager.ReadModuleText(ModuleSource::editor, name, text);
    } else {
      const std::size_t pieces = split_reference(name).size();
      // One piece names a module file, two pieces a module in a set. A reference of any other
      // shape is passed over without stopping the build.
      if (pieces != 1 && pieces != 2) continue;
      if (!manager.ReadModuleText(pieces == 1 ? ModuleSource::file : ModuleSource::module_set, name, text)) {
        ShowMessage("Модуль " + name + " не найден!");
        return 0;
      }
    }
    script += text;
    // The line end keeps the last line of one module from running into the first line of the next.
    script += "\r\n";
  }

  if (!doc.has("MAIN_COMPILED")) return 0;
  const std::vector<std::string> names = doc.child_names("MAIN_COMPILED");
  for (std::size_t i = 0; i < names.size(); ++i) {
    const int at = static_cast<int>(i);
    if (names[i] == "DATE_COMPILED") {
      const std::time_t now = std::time(nullptr);
      std::tm local{};
      localtime_r(&now, &local);
      const std::string date = build_date_text(local);
      doc.set_child_text("MAIN_COMPILED", at, date);
      // The caller gets the date before the compiled file is written and the description saved, so
      // it may be set although the build then returns 0.
      if (build_date) *build_date = date;
    } else if (names[i] == "KEY_COMPILED") {
      doc.set_child_text("MAIN_COMPILED", at, "???");
    } else if (names[i] == "TEXT_COMPILED") {
      // Without the compression library nothing is written and nothing saved.
      if (BindPackLibrary() != 1) return 0;
      if (!write_compiled(request, script)) return 0;
      doc.set_child_text("MAIN_COMPILED", at, request.output);
    }
  }
  return doc.save(request.description) ? 1 : 0;
}

}  // namespace

int BuildProject(const TalkMan& manager, const BuildRequest& request, std::string* build_date) {
  return CatchComException([&] { return build(manager, request, build_date); });
}

}  // namespace tesmar
