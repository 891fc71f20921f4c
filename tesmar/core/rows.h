// The module rows of a module set as the documents and the project manager
// read and write them: one connection per operation through the bound
// database library, the module name quoted as a Jet literal.
#pragma once

#include <string>

namespace tesmar {

struct ModuleRow {
  std::string language;    // VSCRLang
  std::string function;    // VSCRFunc
  std::string parameters;  // VSCRParam when it is text, else empty
  std::string text;        // VSCRScript up to its first NUL
  std::string env;         // VSCREnv, whole
};

enum class RowRead { ok, no_database, not_one_row, bad_language };

// The row named `module` (exactly one), with its environment when asked.
RowRead read_module_row(const std::string& database, const std::string& module, ModuleRow& out, bool with_env);

// Writes VSCRScript (the text's bytes, no terminator) and, when given, VSCREnv
// into the one row named `module`; every put and the update must succeed, and
// a failure leaves the row as it was.
bool write_module_row(const std::string& database, const std::string& module, const std::string& text,
                      const std::string* env);

// VSCRName and VSCRScript of the one row named `module`, through the library's
// database and recordset objects; the text up to its first NUL.
bool read_module_text(const std::string& database, const std::string& module, std::string& text);

// Whether the file opens as a database through the bound library; the
// library shows no box of its own for it, and `why` (when given) gets its
// reason for a file that does not open.
bool opens_as_database(const std::string& path, std::string* why = nullptr);

// Adds the column VSCREnv to the table VSCR when it has at most nine columns.
// False when the catalogue does not open or has no table VSCR.
bool prepare_module_set(const std::string& path);

}  // namespace tesmar
