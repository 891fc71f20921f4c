// The script table VSCR of a module set (a Jet database): creating it, and the
// store operations that add, change, export, replace, delete and read its
// modules. Every operation opens its own connection through the database
// library (BindAdoLibrary() must have succeeded) and closes it before it
// returns. Texts are Windows-1251; module names go into the statements as
// Jet string literals, so a name may hold apostrophes.
#pragma once

#include <string>
#include <vector>

namespace tesmar {

// Languages as the module dialog codes them.
enum ModuleLanguage { kLangVBScript = 1, kLangJScript = 2 };

// The creation statement of the table, byte for byte as the workbench runs it.
const std::string& ScriptTableStatement();

// True when the database has a table (not a view) named VSCR in any letter
// case; false when it does not open.
bool HasScriptTable(const std::string& path);
// Adds the table to an existing database; the library's result (non-zero on
// success), 0 when the database does not open.
int CreateScriptTable(const std::string& path);
// Makes a new database file holding only the table; the library's result.
int CreateScriptDatabase(const std::string& path);

// The module names of a set in table order; empty when it does not open.
std::vector<std::string> ListModules(const std::string& set_path);
// Whether a module of that exact name (case-sensitive) is in the set.
bool ModuleExists(const std::string& set_path, const std::string& name);

// A module's default run and language.
struct ModuleProperties {
  std::string function;
  std::string parameters;
  std::string language;  // "VBScript" or "JScript" as stored
};
// 1 and the properties when exactly one row has the name, else 0.
int ReadModuleProperties(const std::string& set_path, const std::string& name, ModuleProperties& out);

// The module's text up to its first NUL byte; 1 when exactly one row has the
// name, else 0 and an empty text.
int ReadModuleText(const std::string& set_path, const std::string& name, std::string& text);

// Adds a module from a ".vbs" or ".js" file (text stored with one trailing NUL
// byte). 1 when added, with *language (when given) 1 or 2. Refuses with a box
// an empty name ("Не задали имя модуля!"), a name present ("Такой модуль уже
// существует!"), an unreadable file ("Ошибка открытия файла!"); any other
// extension writes nothing and shows nothing.
int AddModuleFromFile(const std::string& set_path, const std::string& name, const std::string& file_path,
                      const std::string& function, const std::string& parameters, int* language = nullptr);

// Adds a generated stub (no trailing NUL) in the chosen language (choice 0
// VBScript, 1 JScript); its parameters are Par1..ParN, N the non-empty
// comma-separated pieces of parameters. Refuses like AddModuleFromFile, and
// without a function ("Не задали имя функции!").
int AddModuleStub(const std::string& set_path, const std::string& name, int language_choice,
                  const std::string& function, const std::string& parameters, int* language = nullptr);

// Saves name, function and parameters of the module called old_name (the
// language stays). A rename onto another existing module is refused ("Такой
// модуль уже существует!"). The update's result; 0 unless exactly one row.
int SaveModuleProperties(const std::string& set_path, const std::string& old_name, const std::string& new_name,
                         const std::string& function, const std::string& parameters);

// Writes the module's text up to its first NUL byte into file_path (created
// anew). 1 when written; 0 unless exactly one row, or the file cannot be made
// (with a box).
int ExportModule(const std::string& set_path, const std::string& name, const std::string& file_path);

// Replaces the module's text by a file's bytes (stored with one trailing NUL);
// the language becomes "VBScript" for the extension "vbs", else "JScript".
// 1 when updated; 0 unless exactly one row or when the file is unreadable
// ("Ошибка открытия файла!").
int ReplaceModule(const std::string& set_path, const std::string& name, const std::string& file_path);

// Deletes the module's row; 1 when exactly one row was there and went.
int DeleteModule(const std::string& set_path, const std::string& name);

}  // namespace tesmar
