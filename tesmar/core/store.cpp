/*
 * Keeps script modules as rows of the table VSCR in a database file, reached through the functions
 * that ado() gives. A call on a module makes its own Database and Query, finds the row by name,
 * and shares no open set with other calls. Writers put the fields first and store the row with
 * VRS_Update last, so a failed put returns 0 before the row is stored. One column list feeds both
 * ways of creating the table, and its order fixes the field positions used here.
 */
#include "tesmar/core/store.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>

#include "dabrix/CADOCommand.h"
#include "dabrix/CADODataBase.h"
#include "dabrix/CADORecordset.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"
#include "platform/text/sqltext.h"
#include "platform/types/comerror.h"
#include "tesmar/core/bind.h"
#include "tesmar/core/settings.h"
#include "tesmar/core/store_db.h"

namespace tesmar {
namespace {

// Positions count from 0 in the order of kColumns and hold only for "SELECT *". Queries that name
// their columns use the positions of their own list.
constexpr int kColName = 1, kColLang = 3, kColType = 4, kColFunc = 5, kColParam = 6, kColReturn = 7;
constexpr int kAdCmdText = 1;
constexpr int kSchemaTables = 20;

const char* const kNoName = "Не задали имя модуля!";
const char* const kNameTaken = "Такой модуль уже существует!";
const char* const kNoFunction = "Не задали имя функции!";
const char* const kFileUnreadable = "Ошибка открытия файла!";

// Paths come in as Windows-1251 and are turned into UTF-8 before the platform's native form is
// made.
std::string native(const std::string& path) { return plat::path_to_native(plat::cp1251_to_utf8(path)); }

std::optional<std::string> file_text(const std::string& path) { return plat::read_file(native(path)); }

// The file name's extension after its last dot, as written.
std::string extension_of(const std::string& path) {
  const std::string_view ext = plat::path_extension(path);
  return ext.empty() ? std::string() : std::string(ext.substr(1));
}

// Whether a row of `names` holds the name: exactly, or with `any_case` as the
// table's unique index compares names (letter case folded, Cyrillic included).
bool name_in(const Query& names, const std::string& name, bool any_case) {
  for (int r = 0; r < names.rows(); ++r) {
    // The set already stands on its first row, so three rows take two moves. A move that fails
    // ends the search as if the name were not there.
    if (r > 0 && ado().VRS_Next(names.get()) != 1) break;
    const std::string held = TextField(names, 0);
    if (any_case ? plat::cp1251_equal_nocase(held, name) : held == name) return true;
  }
  return false;
}

// The checks before a module is added: a name, no module of that name. Boxes
// for what the user can mend; false quietly when the set does not answer.
bool may_add(const Database& db, const std::string& name) {
  if (name.empty()) {
    ShowMessage(kNoName);
    return false;
  }
  if (!db) return false;
  const Query names(db, "SELECT VSCRName FROM VSCR");
  if (!names) return false;
  if (name_in(names, name, true)) {
    ShowMessage(kNameTaken);
    return false;
  }
  return true;
}

// A new row with the columns every added module gets; the caller's language
// and text. The environment is the number 0 (four zero bytes), which the
// module editor reads as no environment.
int add_row(const Database& db, const std::string& name, const char* language, const std::string& function,
            const std::string& parameters, std::string_view text) {
  // All columns are selected because the kCol positions count over the full row.
  const Query q(db, "SELECT * FROM VSCR");
  if (!q || ado().VRS_AddNew(q.get()) != 1) return 0;
  const plat::Variant zero = plat::Variant::from_i4(0);
  // Passed with an explicit size below, since a view made from a plain C string would end at the
  // first zero byte and be empty.
  static const char kNoEnvironment[4] = {0, 0, 0, 0};
  // The chain stops at the first put that fails, and the update is then skipped. The two binary
  // columns are addressed by name, the others by position.
  const bool put = PutTextField(q, kColName, name) && PutTextField(q, kColLang, language) &&
                   ado().VRS_PutIField(q.get(), kColType, &zero) == 1 && PutTextField(q, kColFunc, function) &&
                   PutTextField(q, kColParam, parameters) && PutTextField(q, kColReturn, "") &&
                   PutBlobField(q, "VSCREnv", std::string_view(kNoEnvironment, sizeof kNoEnvironment)) &&
                   PutBlobField(q, "VSCRScript", text);
  return put && ado().VRS_Update(q.get()) == 1 ? 1 : 0;
}

// Any code but kLangVBScript gives "JScript", so a caller must turn away an unknown code, such as
// 0, beforehand.
const char* language_name(int code) { return code == kLangVBScript ? "VBScript" : "JScript"; }

// One column described twice: the first three members make the SQL text, and the name with the
// numbers fills the descriptor for VCR_Tree. A change to a column has to be made in both halves.
struct Column {
  const char* name;
  const char* separator;  // between the name and the type words
  const char* type_words;
  std::int32_t ado_type;
  std::int32_t auto_increment;
  std::int32_t size;
  std::int32_t index_mode;
  std::int32_t required;
  std::int32_t primary_key;
};

// The order is part of the contract: VSCRFunc is the sixth entry, hence kColFunc is 5. Moving or
// inserting an entry shifts the positions that the "SELECT *" queries use.
const Column kColumns[] = {
    {"VSCRNum", " ", "AUTOINCREMENT NOT NULL PRIMARY KEY", 3, 1, 0, 1, 0, 0},
    {"VSCRName", " ", "VARCHAR(128)", 202, 0, 128, -1, 1, 1},
    {"VSCRScript", " ", "LongBinary", 205, 0, 0, 1, 0, 0},
    {"VSCRLang", "\t", "VARCHAR(50)", 202, 0, 50, 1, 0, 0},
    {"VSCRType", " ", "INTEGER NOT NULL", 3, 0, 0, 1, 0, 0},
    {"VSCRFunc", "\t", "VARCHAR(128)", 202, 0, 128, 1, 0, 0},
    {"VSCRParam", " ", "VARCHAR(128)", 202, 0, 128, 1, 0, 0},
    {"VSCRReturn", " ", "VARCHAR(128)", 202, 0, 128, 1, 0, 0},
    {"VSCLine", "\t\t", "INTEGER", 3, 0, 0, 1, 0, 0},
    {"VSCREnv", " ", "LongBinary", 205, 0, 0, 1, 0, 0},
};

}  // namespace

// Built once, on the first call, and shared afterwards. The text begins "CREATE TABLE VSCR
// (VSCRNum AUTOINCREMENT NOT NULL PRIMARY KEY," and the tabs follow each comma between columns.
const std::string& ScriptTableStatement() {
  static const std::string statement = [] {
    std::string s = "CREATE TABLE VSCR (";
    bool first = true;
    for (const Column& c : kColumns) {
      if (!first) s += ",\t\t\t\t\t\t\t";
      first = false;
      s += std::string(c.name) + c.separator + c.type_words;
    }
    return s + ")";
  }();
  return statement;
}

bool HasScriptTable(const std::string& path) {
  const Database db(path);
  if (!db || ado().NewADO_RecordsetD == nullptr) return false;
  try {
    const plat::Owned<CADORecordset> rs(ado().NewADO_RecordsetD(db.get()));
    if (!rs || !rs->OpenSchema(kSchemaTables, "")) return false;
    for (; !rs->IsEof(); rs->MoveNext()) {
      // In the tables schema column 2 holds the name and column 3 the type. Testing the type keeps
      // a view named VSCR from counting as the table.
      if (plat::cp1251_equal_nocase(VariantText(rs->GetFieldAsStr(3)), "TABLE") &&
          plat::cp1251_equal_nocase(VariantText(rs->GetFieldAsStr(2)), "VSCR"))
        return true;
    }
  } catch (const plat::ComError&) {
  }
  // Also reached after a caught database error, so a schema that cannot be read counts as having
  // no table.
  return false;
}

int CreateScriptTable(const std::string& path) {
  const Database db(path);
  if (!db || ado().NewADO_Command == nullptr) return 0;
  try {
    // Owned keeps the command until Execute has returned, also when it throws; a ComError becomes
    // 0.
    const plat::Owned<CADOCommand> command(ado().NewADO_Command(db.get(), ScriptTableStatement().c_str(), kAdCmdText));
    return command ? command->Execute() : 0;
  } catch (const plat::ComError&) {
    return 0;
  }
}

int CreateScriptDatabase(const std::string& path) {
  if (ado().VCR_Tree == nullptr) return 0;
  // The descriptors hold plain pointers to this array, to the table and to the path's text, so
  // these must stay in place until VCR_Tree returns.
  DbFieldDesc fields[std::size(kColumns)];
  for (std::size_t i = 0; i < std::size(kColumns); ++i) {
    const Column& c = kColumns[i];
    fields[i] = {c.name, c.ado_type, c.auto_increment, c.size, 0, c.index_mode, c.required, c.primary_key};
  }
  const DbTableDesc table = {"VSCR", static_cast<std::int32_t>(std::size(fields)), fields};
  const DbTreeDesc tree = {path.c_str(), 1, &table, 0, nullptr};
  return ado().VCR_Tree(&tree);
}

std::vector<std::string> ListModules(const std::string& set_path) {
  std::vector<std::string> names;
  const Database db(set_path);
  const Query q(db, "SELECT * FROM VSCR");
  for (int r = 0; r < q.rows(); ++r) {
    // A failed move ends the list early, and the names read so far are returned. The query sets no
    // order, so the rows come as the database gives them.
    if (r > 0 && ado().VRS_Next(q.get()) != 1) break;
    names.push_back(TextField(q, kColName));
  }
  return names;
}

bool ModuleExists(const std::string& set_path, const std::string& name) {
  const Database db(set_path);
  const Query names(db, "SELECT VSCRName FROM VSCR");
  // Compared exactly: with "Main" stored, "main" is not found here, although may_add would refuse
  // it as taken.
  return name_in(names, name, false);
}

int ReadModuleProperties(const std::string& set_path, const std::string& name, ModuleProperties& out) {
  const Database db(set_path);
  // The positions read below follow this column list, so the two must change together. `out` stays
  // untouched when the row is not found.
  const Query q(db, ModuleQuery("SELECT VSCRFunc,VSCRParam,VSCRLang", name));
  if (!q.one_row()) return 0;
  out.function = TextField(q, 0);
  out.parameters = TextField(q, 1);
  out.language = TextField(q, 2);
  return 1;
}

int ReadModuleText(const std::string& set_path, const std::string& name, std::string& text) {
  // Cleared first, so that a failure leaves an empty text and not the caller's old one.
  text.clear();
  const Database db(set_path);
  const Query q(db, ModuleQuery("SELECT VSCRName,VSCRScript", name));
  if (!q.one_row()) return 0;
  std::optional<std::string> stored = BlobField(q, "VSCRScript", true);
  if (!stored) return 0;
  text = std::move(*stored);
  return 1;
}

int AddModuleFromFile(const std::string& set_path, const std::string& name, const std::string& file_path,
                      const std::string& function, const std::string& parameters, int* language) {
  const Database db(set_path);
  // Checked before the file is read, so a missing or taken name is reported ahead of an unreadable
  // file.
  if (!may_add(db, name)) return 0;
  std::optional<std::string> bytes = file_text(file_path);
  if (!bytes) {
    ShowMessage(kFileUnreadable);
    return 0;
  }
  const std::string ext = extension_of(file_path);
  // The comparison is exact, so "VBS" gives 0 just as "txt" does, and the call then ends without a
  // box.
  const int code = ext == "vbs" ? kLangVBScript : ext == "js" ? kLangJScript : 0;
  if (code == 0) return 0;
  bytes->push_back('\0');  // a text from a file is kept with its terminating NUL
  if (!add_row(db, name, language_name(code), function, parameters, *bytes)) return 0;
  // Written only after the row is stored; on failure the caller's value stays as it was.
  if (language != nullptr) *language = code;
  return 1;
}

int AddModuleStub(const std::string& set_path, const std::string& name, int language_choice,
                  const std::string& function, const std::string& parameters, int* language) {
  const Database db(set_path);
  if (!may_add(db, name)) return 0;
  if (function.empty()) {
    ShowMessage(kNoFunction);
    return 0;
  }
  std::vector<std::string> pieces;
  // Only the number of pieces matters. "5,,7" gives two, because empty ones are dropped, and the
  // list becomes "Par1,Par2".
  SplitText(parameters, ",", pieces);
  std::string list;
  for (std::size_t i = 1; i <= pieces.size(); ++i)
    list += plat::c_format(i < pieces.size() ? "Par%d," : "Par%d", static_cast<int>(i));
  // Choice 0 is VBScript and any other value JScript.
  const int code = language_choice == 0 ? kLangVBScript : kLangJScript;
  // With the function Main and two parameters the first line reads "Sub Main( Par1,Par2)" in
  // VBScript. Unlike a text from a file, a stub is stored without a closing NUL.
  const std::string text = code == kLangVBScript
                               ? "Sub " + function + "( " + list + ")\r\n\r\nEnd Sub"
                               : "function " + function + "( " + list + ")\r\n{\r\n\r\n}";
  if (!add_row(db, name, language_name(code), function, parameters, text)) return 0;
  if (language != nullptr) *language = code;
  return 1;
}

int SaveModuleProperties(const std::string& set_path, const std::string& old_name, const std::string& new_name,
                         const std::string& function, const std::string& parameters) {
  const Database db(set_path);
  if (!db) return 0;
  // A new letter case of its own name is no clash: the only row the index
  // finds under it is the module's own.
  if (!plat::cp1251_equal_nocase(new_name, old_name)) {
    const Query names(db, "SELECT VSCRName FROM VSCR");
    if (!names) return 0;
    if (name_in(names, new_name, true)) {
      ShowMessage(kNameTaken);
      return 0;
    }
  }
  // The row is sought under the old name, which it still bears; the puts below use positions 0 to
  // 2 of this list.
  const Query q(db, ModuleQuery("SELECT VSCRName,VSCRFunc,VSCRParam", old_name));
  if (!q.one_row()) return 0;
  if (!PutTextField(q, 0, new_name) || !PutTextField(q, 1, function) || !PutTextField(q, 2, parameters)) return 0;
  return ado().VRS_Update(q.get()) == 1 ? 1 : 0;
}

int ExportModule(const std::string& set_path, const std::string& name, const std::string& file_path) {
  // Declared outside the block so that the query and the database are gone before the file is
  // written.
  std::optional<std::string> text;
  {
    const Database db(set_path);
    const Query q(db, ModuleQuery("SELECT *", name));
    if (!q.one_row()) return 0;
    text = BlobField(q, "VSCRScript", true);
  }
  if (!text) return 0;
  // Up to the first NUL: a module imported from a file goes back out as that file.
  if (!plat::write_file_atomic(native(file_path), *text)) {
    ShowMessage(plat::c_format("Ошибка записи файла %s: %s", file_path.c_str(), std::strerror(errno)));
    return 0;
  }
  return 1;
}

int ReplaceModule(const std::string& set_path, const std::string& name, const std::string& file_path) {
  const Database db(set_path);
  const Query q(db, ModuleQuery("SELECT *", name));
  // The row is looked up before the file is read, so an unknown module returns 0 without a box.
  if (!q.one_row()) return 0;
  std::optional<std::string> bytes = file_text(file_path);
  if (!bytes) {
    ShowMessage(kFileUnreadable);
    return 0;
  }
  // Ends the text with a NUL, as AddModuleFromFile does.
  bytes->push_back('\0');
  // Unlike in AddModuleFromFile, an extension other than "vbs" is not refused but taken as
  // JScript. Name, function and parameters of the row stay as they were.
  const char* language = extension_of(file_path) == "vbs" ? "VBScript" : "JScript";
  if (!PutTextField(q, kColLang, language) || !PutBlobField(q, "VSCRScript", *bytes)) return 0;
  return ado().VRS_Update(q.get()) == 1 ? 1 : 0;
}

int DeleteModule(const std::string& set_path, const std::string& name) {
  const Database db(set_path);
  const Query q(db, ModuleQuery("SELECT *", name));
  if (!q.one_row()) return 0;
  // The deletion works on the row the query stands on and is not followed by VRS_Update.
  return ado().VRS_DelRow(q.get()) == 1 ? 1 : 0;
}

}  // namespace tesmar
