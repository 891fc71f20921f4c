// The headless halves of the project pane and its dialogs: the module list of
// a set for a project's language, the pane's tree items, the changes the pane
// makes to a project description, and what the new-item dialog creates.
// Texts and paths are Windows-1251 ('\' is taken as a separator too).
//
// Failures: the operations answer false (or an empty result) as each says;
// a failing XML call is caught at the boundary (its code shown once). The
// database and XML libraries must be bound.
#pragma once

#include <string>
#include <vector>

namespace tesmar {

// The module names of a set in the project's language (1 VBScript, 2 JScript),
// in table order. A set that does not open gives nothing; one whose query
// fails or has no rows gives the line "В указанной базе отсутстывуют модули!" alone.
std::vector<std::string> ListSetModulesFor(const std::string& set_path, int language);

// A tree item of the project pane.
struct PaneItem {
  std::string text;
  int image = 0;  // 0 root, 1 VBScript project module, 2 other project module, 3 VBScript set module, 4 other
};
struct PaneTree {
  bool filled = false;          // false: the tree stays as the caller left it (empty)
  std::string root;             // the root's text
  std::vector<PaneItem> items;  // the root's children
};
// A project (kind 2; language is the project manager's) or a module set (kind 1).
PaneTree ReadPaneTree(int kind, const std::string& path, int language);

// How a chosen file joins a project: its extension as written.
enum class ModuleFileKind { vbs, js, module_set, other };
ModuleFileKind module_file_kind(const std::string& path);

// Appends an Item with the reference to MODULS and saves; false without MODULS.
bool AddProjectModule(const std::string& description, const std::string& reference, bool set_module);
// Removes the first MODULS child whose text is exactly the reference and saves.
bool RemoveProjectModule(const std::string& description, const std::string& reference);
// Sets the text of the first MODULS child equal to old_reference and saves.
bool RepointProjectModule(const std::string& description, const std::string& old_reference,
                          const std::string& new_reference);

// Whether a project name can be the document element's name.
bool IsXmlName(const std::string& name);
// Writes a new project description (language "VBScript" or "JScript").
bool CreateProjectSkeleton(const std::string& path, const std::string& name, const std::string& language);
// A new module set, or the table added to an existing database (which
// already holding it is left untouched).
bool CreateModuleSetFile(const std::string& path);
// The script file's template: "Sub YouFunc()" (VBScript) or "function YouFunc()" (JScript).
const std::string& ScriptFileTemplate(bool jscript);
// Creates the file holding the template; false when it cannot be made.
bool CreateScriptFile(const std::string& path, bool jscript);

// Whether a file exists at the path.
bool PathExists(const std::string& path);

}  // namespace tesmar
