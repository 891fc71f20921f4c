/*
 * Carries out the adb functions of the macro language. adb_builtins_set_handler registers one
 * handler for their codes; a call passes through builtin, which needs a running macro and a loaded
 * ADO library, and then dispatch picks the work by code. The argument helpers throw Failed once
 * the error is set, and builtin turns that into a 0 result. Databases and recordsets are known to
 * the macro as numbers in a handle table, which holds a closer for those the macro owns. The flag
 * set by code 368 is the one piece of state kept here between calls.
 */
#include "macro/adb_builtins.h"

#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>

#include "core/app/seams.h"
#include "core/binding/dbbind.h"
#include "core/files/fileio.h"
#include "core/msg/msg.h"
#include "core/msg/ui_text.h"
#include "core/text/resfield.h"
#include "dabrix/CADOCommand.h"
#include "dabrix/CADOParameter.h"
#include "dabrix/CADOXCatalog.h"
#include "dabrix/ado_enums.h"
#include "macro/adb_wrappers.h"
#include "macro/builtins.h"
#include "macro/handles.h"
#include "macro/run.h"
#include "macro/value.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"
#include "platform/text/sqltext.h"
#include "platform/types/comerror.h"

// Named: the unity build joins sources, and their anonymous namespaces with them.
namespace adb_impl {

// Schema rowsets of the provider.
constexpr int kSchemaColumns = 4;
constexpr int kSchemaTables = 20;
constexpr int kSchemaProcedureParameters = 26;

struct Failed {};  // the call fails; the error is set already

// Returns 0 as the reference, so a caller can set the error and leave in one statement.
MAC_REF fail(int error, const char* name = nullptr) {
  mac_set_error(error, name);
  return 0;
}

// Each code whose handle check can end in bad_handle has its own case here; a new function that
// takes a handle needs one too.
const char* display_name(int code) {
  switch (code) {
    case 342: return "adbDiscon";
    case 343: return "adbOpen";
    case 361: return "adbBegTrans";
    case 362: return "adbEndTrans";
    case 363: return "adbRolTrans";
    case 344: return "adbClose";
    case 345: return "adbFldCount";
    case 346: return "adbRecCount";
    case 347: return "adbFldName";
    case 348: return "adbFldNum";
    case 349: return "adbFldType";
    case 350: return "adbFldSize";
    case 351: return "adbGetValue";
    case 352: return "adbMoveFirst";
    case 353: return "adbMoveLast";
    case 354: return "adbMoveNext";
    case 355: return "adbMovePrev";
    case 356: return "adbGoto";
    case 357: return "adbModify";
    case 358: return "adbSetValue";
    case 359: return "adbUpdate";
    case 360: return "adbDelRec";
    case 376: return "adbStored";
    case 377: return "adbIsBOF";
    case 378: return "adbIsEOF";
    default: return "adbCon";
  }
}

// A handle that is 0, closed or never given: text 5107 with the function's name.
[[noreturn]] void bad_handle(int code, int field) {
  // The field picks the wording within text 5107: callers pass 0 for a database and 1 for a
  // recordset.
  const std::string said = plat::c_format(txt_res_field(5107, field), display_name(code));
  msg_show(13001, said.c_str(), 0);
  // The message has just been shown, so the call fails with MAC_ERR_NONE instead of a second
  // error.
  mac_set_error(MAC_ERR_NONE, nullptr);
  throw Failed{};
}

// Relies on mac_get_number to set the error when it refuses the argument, as Failed requires.
double number_arg(MAC_REF ref) {
  double x = 0;
  if (!mac_get_number(ref, &x)) throw Failed{};
  return x;
}

// Gives a borrowed pointer: the handle table goes on holding the database, so callers must not
// destroy it.
CADODataBase* db_arg(int code, MAC_REF ref) {
  void* db = mac_handle_get(MAC_HANDLE_DATABASE, number_arg(ref));
  if (!db) bad_handle(code, 0);
  return static_cast<CADODataBase*>(db);
}

CADORecordset* rs_arg(int code, MAC_REF ref) {
  void* rs = mac_handle_get(MAC_HANDLE_RECORDSET, number_arg(ref));
  if (!rs) bad_handle(code, 1);
  return static_cast<CADORecordset*>(rs);
}

// The kind of an argument, read without using it up (a temporary stays for
// the read of its value).
std::uint8_t tag_of(MAC_REF ref) {
  std::uint8_t tag = 0;
  std::int32_t size = 0;
  if (!mac_peek(ref, &tag, &size, nullptr, 0)) {
    mac_set_error(MAC_ERR_INTERNAL, nullptr);
    throw Failed{};
  }
  if (tag <= 2 || tag == MAC_VOID) {
    // The argument functions say what is wrong with it.
    std::uint8_t checked = 0;
    mac_get_type_tag(ref, &checked);
    throw Failed{};
  }
  // Callers can count on a tag above 2 that is not MAC_VOID, and need to sort out only the real
  // kinds of value.
  return tag;
}

std::string text_arg(MAC_REF ref) {
  char s[MAC_STRING_MAX + 1] = {};
  if (!mac_get_string_arg(ref, s)) throw Failed{};
  return s;
}

// A field: a position (16-bit) or a name; any other kind fails with error 8.
struct Field {
  // Stays -1 when the field is given by name; the library calls get both the position and the
  // name, which is null for a position.
  int position = -1;
  std::string name;
  bool by_name = false;
  // The pointer belongs to this Field and is good only while the Field lives unchanged.
  const char* name_or_null() const { return by_name ? name.c_str() : nullptr; }
};

// The error name goes into the type error when the argument is neither a number nor a text; it may
// be null.
Field field_arg(MAC_REF ref, const char* error_name) {
  Field f;
  // A position, the usual case: its kind is plain without a look of its own.
  if (const MAC_VALUE* v = mac_slot(ref); v && v->tag == MAC_NUMBER) {
    std::int16_t n = 0;
    if (!mac_get_short(ref, &n)) throw Failed{};
    f.position = n;
    return f;
  }
  // Comes here when the slot is missing or holds something other than a number, so a number can
  // still turn up below.
  const std::uint8_t tag = tag_of(ref);
  if (tag == MAC_STRING) {
    f.name = text_arg(ref);
    f.by_name = true;
  } else if (tag == MAC_NUMBER) {
    std::int16_t n = 0;
    if (!mac_get_short(ref, &n)) throw Failed{};
    f.position = n;
  } else {
    mac_set_error(MAC_ERR_TYPE, error_name);
    throw Failed{};
  }
  return f;
}

MAC_REF text_result(const std::string& s) { return mac_set_result(MAC_STRING, s.c_str()); }

// The closer stored with a recordset's handle. Any answer but 1 from adb_rs_close leaves the
// object to be destroyed here.
void close_recordset(void* object) {
  auto* rs = static_cast<CADORecordset*>(object);
  if (adb_rs_close(rs) != 1 && rs) rs->Destroy(1);
}

void close_database(void* object) {
  auto* db = static_cast<CADODataBase*>(object);
  // The library gets the address of the local pointer, so the pointer is tested again after the
  // call: if it was set to null there is nothing left to destroy.
  if (dbb.VDB_CloseDB(&db) != 1 && db) db->Destroy(1);
}

// Takes over the recordset. A null one gives the macro 0; if the table hands out no number, the
// recordset is closed at once, since nothing else would hold it.
MAC_REF rs_result(CADORecordset* rs) {
  if (!rs) return mac_number_result(0);
  const double n = mac_handle_open(MAC_HANDLE_RECORDSET, rs, &close_recordset);
  if (n == 0) close_recordset(rs);
  return mac_number_result(n);
}

// The command text of adbopen and adbmodify: a text, or texts of an array
// joined; false (silently) for anything else.
bool command_text(int count, MAC_REF* args, std::string* out) {
  // A single text is taken whatever the count, and any further arguments are left unread.
  if (tag_of(args[1]) == MAC_STRING) {
    *out = text_arg(args[1]);
    return true;
  }
  MAC_ARRAY a{};
  if (!mac_get_array_arg(args[1], &a)) throw Failed{};
  // With two arguments all rows are joined, with three the rows from 1 to the given last, with
  // four those from first to last. First 2 and last 4 join rows 2, 3 and 4 with nothing between
  // them; a last row below the first gives an empty text and still succeeds.
  int from = 1, to = a.rows;
  if (count == 3) {
    to = static_cast<int>(std::trunc(number_arg(args[2])));
  } else if (count == 4) {
    from = static_cast<int>(std::trunc(number_arg(args[2])));
    to = static_cast<int>(std::trunc(number_arg(args[3])));
    if (from < 1) return false;
  } else if (count != 2) {
    return false;
  }
  // Checked before the loop, so no row past the end of the array is asked for.
  if (to > a.rows) return false;
  out->clear();
  for (int i = from; i <= to; ++i) {
    const MAC_REF e = mac_array_elem_ptr(a, i, 0);
    std::uint8_t tag = 0;
    char s[MAC_STRING_MAX + 1] = {};
    std::int32_t size = 0;
    // The kind is looked at before the text is fetched, so an element that is not a text ends the
    // join with false.
    if (!e || !mac_peek(e, &tag, &size, nullptr, 0) || tag != MAC_STRING || !mac_get_string_arg(e, s)) return false;
    *out += s;
  }
  return true;
}

// How a field of an ADO type reads: a number, a Boolean (1 or 0), 0 whatever
// it holds (binaries and the like), or a text.
enum class Reads { kNumber, kBoolean, kZero, kText };

// The numbers are ADO type codes. Types not listed read as text, which covers the character types
// and also dates such as 7 and 135.
Reads reads_of(int type) {
  switch (type) {
    case 2: case 3: case 4: case 5: case 6: case 14: case 16: case 17: case 18: case 19: case 20: case 21:
    case 131:
      return Reads::kNumber;
    case 11: return Reads::kBoolean;
    case 9: case 10: case 12: case 13: case 64: case 128: case 132: case 136: case 138: case 139: case 204:
    case 205:
      return Reads::kZero;
    default: return Reads::kText;
  }
}

// A Variant's true is -1 as a number; the absolute value makes it the 1 a macro expects, and 0
// stays 0.
MAC_REF number_read(Reads reads, double x) { return mac_number_result(reads == Reads::kBoolean ? std::fabs(x) : x); }

MAC_REF text_read(std::u16string_view text) {
  // Plain ASCII, the usual text, needs no code page: copied unit by unit (a
  // zero unit, which ends the text, goes the long way).
  if (text.size() <= MAC_STRING_MAX) {
    // Left uninitialised on purpose of speed is no risk to the result: only the first n characters
    // and the closing zero written below are read.
    char ascii[MAC_STRING_MAX + 1];
    std::size_t n = 0;
    while (n < text.size() && text[n] != 0 && text[n] < 0x80) {
      ascii[n] = static_cast<char>(text[n]);
      ++n;
    }
    // Holds only if the loop ran to the end. One Cyrillic letter stops it early, and the whole
    // text is then converted from the start.
    if (n == text.size()) {
      ascii[n] = '\0';
      return mac_text_result(ascii, static_cast<std::int32_t>(n));
    }
  }
  const std::string s = plat::utf16_to_cp1251(text);
  // The limit counts converted CP1251 bytes, not UTF-16 units, so it can be tested only after the
  // conversion.
  if (s.size() > MAC_STRING_MAX) return fail(MAC_ERR_TYPE, "adbGetValue");
  return text_result(s);
}

// A field's value as a macro value by its type code; a value the conversion
// refuses, and a text over 255 characters, fail with error 8.
MAC_REF field_value(int type, const plat::Variant& v) {
  // NULL and empty are treated alike: a numeric or Boolean field reads as 0 and a text field as an
  // empty text, without an error.
  const bool null = v.is_null() || v.is_empty();
  const Reads reads = reads_of(type);
  switch (reads) {
    case Reads::kNumber:
    case Reads::kBoolean: {
      if (null) return mac_number_result(0);
      const auto x = v.to_double();
      if (!x) return fail(MAC_ERR_TYPE, "adbGetValue");
      return number_read(reads, x.value);
    }
    case Reads::kZero: return mac_number_result(0);
    case Reads::kText: break;
  }
  if (null) return text_result("");
  // A text field's value: converted where it lies, without a copy.
  if (v.vt() == plat::VT_BSTR) return text_read(std::u16string_view(v.bstr(), SysStringLen(v.bstr())));
  // Other kinds of value in a text field, a date for one, are turned into text by the Variant
  // first.
  const auto t = v.to_text();
  if (!t) return fail(MAC_ERR_TYPE, "adbGetValue");
  return text_read(t.value);
}

// The same value from a read without a Variant, when the read's kind is one
// field_value would take the same way; false: the Variant's path decides.
bool read_value(int type, const VRS_READ& r, MAC_REF* out) {
  const Reads reads = reads_of(type);
  switch (reads) {
    case Reads::kNumber:
    case Reads::kBoolean:
      // A text found in a numeric field, for example, is not judged here; get_value reads the
      // field again as a Variant and lets the conversion accept or refuse it.
      if (r.kind != VRS_READ_NULL && r.kind != VRS_READ_NUMBER) return false;
      *out = number_read(reads, r.kind == VRS_READ_NULL ? 0 : r.number);
      return true;
    case Reads::kZero: *out = mac_number_result(0); return true;
    case Reads::kText: break;
  }
  if (r.kind == VRS_READ_NULL) {
    *out = text_result("");
    return true;
  }
  if (r.kind != VRS_READ_TEXT) return false;
  *out = text_read(std::u16string_view(r.text, static_cast<std::size_t>(r.length)));
  return true;
}

// A field given by position is tried first through the quick read without a Variant. A field given
// by name, or a quick read that fails or has an unsuitable kind, goes through the Variant, whose
// answer is final.
MAC_REF get_value(int code, int count, MAC_REF* args) {
  CADORecordset* rs = rs_arg(code, args[0]);
  const Field f = field_arg(args[1], "adbGetValue");
  if (!f.by_name) {
    VRS_READ r{};
    MAC_REF read = 0;
    const int type = adb_rs_read_at(rs, f.position, &r);
    // True means the question is settled, not that it went well: for a text that is too long, the
    // returned reference is the 0 from fail with the error set.
    if (type > 0 && read_value(type, r, &read)) return read;
  }
  plat::Variant v;
  const int type = adb_rs_get_variant(rs, f.position, f.name_or_null(), &v);
  if (type > 0) return field_value(type, v);
  // Only a field that could not be read gets this far. The third argument is the value to give
  // then; without it the result is 0 and a type error is set. A NULL field does not use it,
  // because its type is known and field_value has already answered.
  if (count < 3) {
    mac_set_error(MAC_ERR_TYPE, "adbGetValue");
    return mac_number_result(0);
  }
  const std::uint8_t tag = tag_of(args[2]);
  if (tag == MAC_NUMBER) return mac_number_result(number_arg(args[2]));
  if (tag == MAC_STRING) return text_result(text_arg(args[2]));
  return fail(MAC_ERR_TYPE, "adbGetValue");
}

MAC_REF set_value(int code, MAC_REF* args) {
  CADORecordset* rs = rs_arg(code, args[0]);
  const Field f = field_arg(args[1], "adbSetValue");
  const std::uint8_t tag = tag_of(args[2]);
  if (tag != MAC_NUMBER && tag != MAC_STRING) return fail(MAC_ERR_TYPE, "adbSetValue");
  const bool is_text = tag == MAC_STRING;
  const std::string text = is_text ? text_arg(args[2]) : std::string();
  // Just one of the text and the number is filled; is_text tells adb_rs_put_value which one
  // counts.
  const double x = is_text ? 0 : number_arg(args[2]);
  const int r = adb_rs_put_value(rs, f.by_name ? -1 : f.position, f.name_or_null(), is_text, x, text.c_str());
  return mac_number_result(r > 0 ? 1 : 0);
}

// A text is a connection string and opens a database the macro owns. The numbers 0 and 1 ask for
// the module's own connections. Anything else shows a message that names the bad number or kind,
// and the call fails.
MAC_REF connect(MAC_REF* args) {
  const std::uint8_t tag = tag_of(args[0]);
  if (tag == MAC_STRING) {
    CADODataBase* db = adb_connect(text_arg(args[0]).c_str());
    if (!db) return mac_number_result(0);
    const double n = mac_handle_open(MAC_HANDLE_DATABASE, db, &close_database);
    // Without a number the macro could never close the database, so it is closed here.
    if (n == 0) close_database(db);
    return mac_number_result(n);
  }
  const char* format = txt_res_field(5899, 2);
  std::string said;
  if (tag == MAC_NUMBER) {
    const double which = std::trunc(number_arg(args[0]));
    if (which == 0 || which == 1) {
      void* db = app_seams.module_db_connection ? app_seams.module_db_connection(static_cast<int>(which)) : nullptr;
      if (!db) return mac_number_result(0);
      // The module's connections stay the module's: held without a closer.
      const double known = mac_handle_number_of(MAC_HANDLE_DATABASE, db);
      // A connection already in the table keeps its number, so asking for the same one twice gives
      // the same handle and not a second entry.
      return mac_number_result(known != 0 ? known : mac_handle_open(MAC_HANDLE_DATABASE, db, nullptr));
    }
    // Held within two thousand million either way, because converting a double that does not fit
    // an int is undefined: 5e9 is shown as 2000000000.
    said = plat::c_format(format, txt_res_field(5899, 0), static_cast<int>(std::fmax(-2e9, std::fmin(2e9, which))));
  } else {
    said = plat::c_format(format, txt_res_field(5899, 1), static_cast<int>(tag));
  }
  msg_show(13001, said.c_str(), 0);
  return fail(MAC_ERR_NONE);
}

// The columns of a table through the catalogue rowsets of a new connection:
// 1 when the table has the field (or, with no field, when it exists).
int catalogue_has(const std::string& connection, const std::string& table, const char* field) {
  // The connection is made for this one question and closed before the return. A failed connection
  // or a schema that does not open counts as not found.
  CADODataBase* db = dbb.VCR_Connect ? dbb.VCR_Connect(connection.c_str()) : nullptr;
  if (!db) return 0;
  int found = 0;
  CADORecordset* rs = dbb.NewADO_RecordsetD ? dbb.NewADO_RecordsetD(db) : nullptr;
  if (rs) {
    rs->SetShowErrors(0);
    // The columns rowset has a row for each column, so a field can be matched along with its
    // table; without a field the tables rowset is enough.
    if (rs->OpenSchema(field ? kSchemaColumns : kSchemaTables, "")) {
      for (; !found && !rs->IsEOF(); rs->MoveNext()) {
        const std::string t = adb_text_of(rs->GetFieldAsStr("TABLE_NAME"));
        if (!plat::cp1251_equal_nocase(t, table)) continue;
        // A row of the right table with another column leaves found at 0, and the loop goes on to
        // the next row.
        found = !field || plat::cp1251_equal_nocase(adb_text_of(rs->GetFieldAsStr("COLUMN_NAME")), field);
      }
    }
    rs->Destroy(1);
  }
  close_database(db);
  return found ? 1 : 0;
}

// The separators are changed while the text is still CP1251, where each character is one byte, so
// a backslash byte is always a backslash. The result is UTF-8, as the file calls here use it.
std::filesystem::path fs_path(const std::string& cp1251) {
  std::string s = cp1251;
  for (char& c : s)
    if (c == '\\') c = '/';
  return std::filesystem::path(plat::cp1251_to_utf8(s));
}

MAC_REF check_field(int code, MAC_REF* args) {
  // This code names a dBase file and a field. The others name a database file and a table, and 365
  // a field as well.
  if (code == 364) {
    std::error_code ec;
    // A relative path is taken from the current folder: the folder is the source.
    const std::filesystem::path p = std::filesystem::absolute(fs_path(text_arg(args[0])), ec);
    const std::string field = text_arg(args[1]);
    // The folder serves as the database and the file name without its extension as the table:
    // data\goods.dbf gives the folder data, made absolute, and the table goods.
    const std::string folder = plat::utf8_to_cp1251(p.parent_path().string());
    const std::string table = plat::utf8_to_cp1251(p.stem().string());
    return mac_number_result(
        catalogue_has(dbb_jet_connection(folder) + ";Extended Properties=dBase IV", table, field.c_str()));
  }
  const std::string file = text_arg(args[0]);
  const std::string table = text_arg(args[1]);
  if (code == 367) return mac_number_result(catalogue_has(dbb_jet_connection(file), table, nullptr));
  const std::string field = text_arg(args[2]);
  return mac_number_result(catalogue_has(dbb_jet_connection(file), table, field.c_str()));
}

// adbdiagnoz(0) silences the library's reports, and the builtins' own with them.
static bool g_library_reports_silenced = false;

// Makes an empty database file and returns 1 when it is there at the end. A refusal or failure
// gives 0.
MAC_REF create_file(MAC_REF* args) {
  const std::string path = text_arg(args[0]);
  if (tag_of(args[1]) != MAC_NUMBER) return fail(MAC_ERR_TYPE);
  std::int16_t mode = 0;
  if (!mac_get_short(args[1], &mode)) return 0;
  std::error_code ec;
  const std::filesystem::path p = fs_path(path);
  // This follows links, so a link to nothing counts as missing and goes on to the refusal check
  // below.
  const bool exists = std::filesystem::exists(p, ec);
  // Only mode 1 replaces an existing file; with any other mode it is left alone and reported as
  // there.
  if (exists && mode != 1) return mac_number_result(1);
  // A link to nothing, a folder, a FIFO or a device is refused by name and
  // cause, said as the library says its own errors.
  const std::string native = file_native_name(path.c_str());
  if (const int refusal = plat::write_target_refusal(native)) {
    if (!g_library_reports_silenced) {
      const std::string text = plat::write_failure_text(plat::cp1251_to_utf8(path), native, refusal);
      msg_show(TXT_ID_BARE, plat::utf8_to_cp1251(text).c_str(), 255);
    }
    return mac_number_result(0);
  }
  if (!dbb.NewADOX_Catalog) return mac_number_result(0);
  // The file the name leads to (through a link, as every writer goes) is
  // replaced only by a whole new database: it is made beside it under a name of
  // its own, with the same extension, and renamed over it.
  const std::filesystem::path file = exists ? std::filesystem::canonical(p, ec) : p;
  // Covers a failed canonical and also an error left by exists above, since canonical does not run
  // when the file was not found.
  if (ec) return mac_number_result(0);
  const std::string ext = file.extension().string();
  std::string temp = (file.parent_path() / ".new-XXXXXX").string() + ext;
  // The suffix length tells mkstemps how much follows the six X characters: with .mdb it is 4, and
  // the extension survives.
  const int fd = mkstemps(temp.data(), static_cast<int>(ext.size()));
  if (fd < 0) return mac_number_result(0);
  close(fd);
  unlink(temp.c_str());  // the library makes the file itself and wants the name free
  CADOXCatalog* catalog = dbb.NewADOX_Catalog();
  if (!catalog) return mac_number_result(0);
  int made = catalog->CreateDatabase(dbb_jet_connection(plat::utf8_to_cp1251(temp)).c_str());
  catalog->Destroy(1);
  // Both names are in one folder, so the rename replaces the old file in a single step. If making
  // or renaming fails, the old database is still whole.
  if (made && std::rename(temp.c_str(), file.c_str()) != 0) made = 0;
  if (!made) unlink(temp.c_str());
  return mac_number_result(made);
}

void ignore_errors(const char*) {}

// --- adbstored ---

bool quoted_type(int type) {
  // These are the dates (7, 133 to 135) and the character types, whose values go into SQL as
  // literals even when they look like numbers.
  switch (type) {
    case 7: case 8: case 129: case 130: case 133: case 134: case 135: case 200: case 201: case 202: case 203:
      return true;
    default: return false;
  }
}

// The value of a parameter by its type code; VT_EMPTY: no value is set. A text
// the date conversion refuses fails the call.
plat::Variant param_value(const ADB_IN_PARAM& p) {
  // The value always arrives as text and is converted to the Variant kind that suits the type.
  // atoi and strtod skip leading blanks, which matters because stored pads its numbers on the
  // left.
  const char* s = p.value.c_str();
  switch (p.type) {
    case 2: case 17: case 18: case 19: return plat::Variant::from_i2(static_cast<std::int16_t>(std::atoi(s)));
    case 3: return plat::Variant::from_i4(static_cast<std::int32_t>(std::atol(s)));
    case 4: return plat::Variant::from_r4(static_cast<float>(std::strtod(s, nullptr)));
    case 5: case 6: case 14: case 131: return plat::Variant::from_r8(std::strtod(s, nullptr));
    case 7: case 133: case 134: case 135: {
      plat::Variant date;
      if (plat::Variant::from_text(plat::cp1251_to_utf16(p.value)).change_type(plat::VT_DATE, date) != S_OK) {
        mac_set_error(MAC_ERR_TYPE, "adbStored");
        throw Failed{};
      }
      return date;
    }
    case 8: case 129: case 130: case 200: case 201: case 202: case 203:
      return plat::Variant::from_text(plat::cp1251_to_utf16(p.value));
    // Only the word true, in any case, gives true; every other text, 1 included, gives false.
    case 11: return plat::Variant::from_bool(plat::cp1251_equal_nocase(p.value, "true"));
    // Callers test for this empty Variant and then leave the parameter's value unset.
    default: return {};
  }
}

struct SchemaParam {
  std::string name;
  int direction;
};

// The declared parameters of the procedure from the provider's schema; false
// when the schema does not open.
bool schema_params(CADODataBase* db, const std::string& procedure, std::vector<SchemaParam>* out) {
  // Reads the whole rowset and keeps the rows of this procedure in the order they come;
  // run_procedure matches them to the command's parameters by index.
  CADORecordset* rs = dbb.NewADO_RecordsetD ? dbb.NewADO_RecordsetD(db) : nullptr;
  if (!rs) return false;
  rs->SetShowErrors(0);
  const bool opened = rs->OpenSchema(kSchemaProcedureParameters, "") != 0;
  if (opened) {
    for (; !rs->IsEOF(); rs->MoveNext()) {
      std::string name = adb_text_of(rs->GetFieldAsStr("PROCEDURE_NAME"));
      // Drops a version number after the last semicolon, so that GetRows;1 matches GetRows. A
      // semicolon in first place is kept, since cutting there would leave no name.
      const std::size_t semi = name.rfind(';');
      if (semi != std::string::npos && semi > 0) name.resize(semi);
      if (!plat::cp1251_equal_nocase(name, procedure)) continue;
      int direction = 0;
      rs->GetFieldValue("PARAMETER_TYPE", direction);
      out->push_back({adb_text_of(rs->GetFieldAsStr("PARAMETER_NAME")), direction});
    }
  }
  rs->Destroy(1);
  // True with an empty list means that the schema opened but listed nothing for this procedure;
  // run_procedure then still uses the refreshed parameters.
  return opened;
}

CADORecordset* run_procedure(CADODataBase* db, const std::string& procedure, const std::vector<ADB_IN_PARAM>& values) {
  if (!dbb.NewADO_Command || !dbb.NewADO_RecordsetD) return nullptr;
  std::vector<SchemaParam> schema;
  const bool have_schema = schema_params(db, procedure, &schema);
  // The deleter destroys the command on every way out, including the Failed that param_value can
  // throw.
  std::unique_ptr<CADOCommand, void (*)(CADOCommand*)> command(
      dbb.NewADO_Command(db, procedure.c_str(), ado::adCmdStoredProc), [](CADOCommand* c) { c->Destroy(1); });
  if (!command) return nullptr;
  command->RefreshParameters();
  // With a schema, values are put into the parameters the command found for itself. Without one,
  // parameters are built from the types the macro gave.
  if (have_schema) {
    const long n = command->GetCountParameters();
    std::size_t next = 0;
    for (long i = 0; i < n; ++i) {
      // A return value takes no argument, so next does not move. With a return value and two
      // inputs, index 0 is skipped, index 1 gets the first value and index 2 the second.
      if (static_cast<std::size_t>(i) < schema.size() && schema[static_cast<std::size_t>(i)].direction == ado::adParamReturnValue)
        continue;
      const ADB_IN_PARAM* p = next < values.size() ? &values[next] : nullptr;
      ++next;
      // A parameter with no value left, or with an empty one, is sent as Null. Values beyond the
      // last parameter are ignored.
      if (!p || p->value.empty()) {
        command->SetParameterValue(static_cast<int>(i), plat::Variant::null());
        continue;
      }
      const plat::Variant v = param_value(*p);
      if (!v.is_empty()) command->SetParameterValue(static_cast<int>(i), v);
    }
  } else if (dbb.NewADO_Parameter) {
    for (const ADB_IN_PARAM& p : values) {
      CADOParameter* param = dbb.NewADO_Parameter(p.type, 255, ado::adParamInput, "");
      if (!param) continue;
      // A parameter with an empty value is still added, only without a value, so those after it
      // keep their places.
      if (!p.value.empty()) {
        const plat::Variant v = param_value(p);
        if (!v.is_empty()) param->SetValue(v);
      }
      command->AddParameter(param);
      param->Destroy(1);
    }
  }
  CADORecordset* rs = dbb.NewADO_RecordsetD(db);
  if (!rs) return nullptr;
  if (!rs->Execute(command.get())) {
    rs->Destroy(1);
    return nullptr;
  }
  return rs;
}

// Takes either a database and a procedure name, or those two with an array, a first row and a
// number of pairs.
MAC_REF stored(int code, int count, MAC_REF* args) {
  if (count == 3 || count == 4 || count > 5) return fail(MAC_ERR_ARG_COUNT, "adbStored");
  CADODataBase* db = db_arg(code, args[0]);
  if (tag_of(args[1]) != MAC_STRING) return fail(MAC_ERR_TYPE, "adbStored");
  const std::string procedure = text_arg(args[1]);
  std::vector<ADB_IN_PARAM> values;
  if (count == 5) {
    MAC_ARRAY a{};
    if (!mac_get_array_arg(args[2], &a)) return 0;
    if (tag_of(args[3]) != MAC_NUMBER || tag_of(args[4]) != MAC_NUMBER) return fail(MAC_ERR_TYPE, "adbStored");
    const int from = std::max(1, static_cast<int>(std::trunc(number_arg(args[3]))));
    const int pairs = static_cast<int>(std::trunc(number_arg(args[4])));
    for (int k = 0; k < pairs; ++k) {
      // Each pair fills two rows, the type and then the value. From row 1 with two pairs, the
      // types are in rows 1 and 3 and the values in rows 2 and 4.
      const MAC_REF type_ref = mac_array_elem_ptr(a, from + 2 * k, 0);
      const MAC_REF value_ref = mac_array_elem_ptr(a, from + 2 * k + 1, 0);
      if (!type_ref || !value_ref || tag_of(type_ref) != MAC_NUMBER) return fail(MAC_ERR_TYPE, "adbStored");
      const double type = number_arg(type_ref);
      // Written as a negated range so that a NaN, which fails both comparisons, is refused too.
      if (!(type >= 1 && type <= 205)) return fail(MAC_ERR_TYPE, "adbStored");
      ADB_IN_PARAM p{static_cast<int>(type), {}};
      const std::uint8_t tag = tag_of(value_ref);
      if (tag == MAC_STRING) {
        p.value = text_arg(value_ref);
      } else if (tag == MAC_NUMBER) {
        // Four decimals, padded on the left to 12 characters: 12.5 becomes 12.5000 with five
        // blanks before it.
        p.value = plat::c_format("%12.4f", number_arg(value_ref));
      } else {
        return fail(MAC_ERR_TYPE, "adbStored");
      }
      values.push_back(std::move(p));
    }
  }
  // For such a server the procedure is read with a SELECT from its name; otherwise it runs as a
  // stored procedure command. The seam, when set, decides in place of the check on the database.
  if (macro_seams.adb_select_from_server ? macro_seams.adb_select_from_server(db) : adb_is_interbase(db)) {
    std::string sql;
    if (!adb_select_from_text(procedure.c_str(), values, &sql)) return fail(MAC_ERR_TYPE, "adbStored");
    CADORecordset* rs = dbb.NewADO_RecordsetD ? dbb.NewADO_RecordsetD(db) : nullptr;
    // A recordset that does not open is destroyed here, and rs_result turns the null into 0 for
    // the macro.
    if (rs && !rs->Open(sql.c_str(), 1)) {
      rs->Destroy(1);
      rs = nullptr;
    }
    return rs_result(rs);
  }
  return rs_result(run_procedure(db, procedure, values));
}

// Arguments are read in each case, so a bad one throws before the library call that needs it.
MAC_REF dispatch(int code, int count, MAC_REF* args) {
  switch (code) {
    case 341: return connect(args);
    case 342: {
      const double n = number_arg(args[0]);
      if (!mac_handle_get(MAC_HANDLE_DATABASE, n)) bad_handle(code, 0);
      // A connection borrowed from the module is not the macro's to close: the answer is 0 and the
      // handle stays in the table.
      if (mac_handle_borrowed(MAC_HANDLE_DATABASE, n)) return mac_number_result(0);
      auto* db = static_cast<CADODataBase*>(mac_handle_take(MAC_HANDLE_DATABASE, n));
      // Taking the handle out first means its closer will not run on this object later. Success
      // gives 0; otherwise the object is destroyed here and the macro gets the handle's number
      // back.
      if (adb_disconnect(db)) return mac_number_result(0);
      if (db) db->Destroy(1);
      return mac_number_result(std::trunc(n));
    }
    case 343:
    case 357: {
      CADODataBase* db = db_arg(code, args[0]);
      std::string sql;
      // Fails without an error of its own, since command_text returns false silently.
      if (!command_text(count, args, &sql)) return fail(MAC_ERR_NONE);
      if (code == 343) return rs_result(adb_execute(db, sql.c_str()));
      return mac_number_result(adb_modify(db, sql.c_str()));
    }
    case 344: {
      const double n = number_arg(args[0]);
      if (!mac_handle_get(MAC_HANDLE_RECORDSET, n)) bad_handle(code, 1);
      auto* rs = static_cast<CADORecordset*>(mac_handle_take(MAC_HANDLE_RECORDSET, n));
      if (adb_rs_close(rs)) return mac_number_result(0);
      if (rs) rs->Destroy(1);
      return mac_number_result(std::trunc(n));
    }
    case 345: return mac_number_result(adb_rs_col_count(rs_arg(code, args[0])));
    case 346: return mac_number_result(adb_rs_row_count(rs_arg(code, args[0])));
    case 347: {
      CADORecordset* rs = rs_arg(code, args[0]);
      std::int16_t at = 0;
      if (!mac_get_short(args[1], &at)) return 0;
      char name[MAC_STRING_MAX + 1] = {};
      adb_rs_field_name(rs, at, name);
      return text_result(name);
    }
    case 348: {
      CADORecordset* rs = rs_arg(code, args[0]);
      return mac_number_result(adb_rs_field_num(rs, text_arg(args[1]).c_str()));
    }
    case 349:
    case 350: {
      CADORecordset* rs = rs_arg(code, args[0]);
      const Field f = field_arg(args[1], nullptr);
      if (code == 349) return text_result(adb_rs_type_letter(rs, f.position, f.name_or_null()));
      return mac_number_result(adb_rs_field_size(rs, f.position, f.name_or_null()));
    }
    case 351: return get_value(code, count, args);
    // Only a negative answer counts as failure; zero and above give the macro 1.
    case 352: return mac_number_result(adb_rs_first(rs_arg(code, args[0])) < 0 ? 0 : 1);
    case 353: return mac_number_result(adb_rs_last(rs_arg(code, args[0])) < 0 ? 0 : 1);
    // The answer is 1 whatever the move did, so a macro has to ask adbIsEOF to know when to stop.
    case 354: adb_rs_next_quiet(rs_arg(code, args[0])); return mac_number_result(1);
    case 355: adb_rs_prev_quiet(rs_arg(code, args[0])); return mac_number_result(1);
    case 356: {
      CADORecordset* rs = rs_arg(code, args[0]);
      const double n = std::trunc(number_arg(args[1]));
      // Limited before the conversion for the same reason as in connect: a double outside the int
      // range must not reach the cast.
      const int at = static_cast<int>(std::fmax(-2e9, std::fmin(2e9, n)));
      return mac_number_result(adb_rs_goto(rs, at) == 1 ? 1 : 0);
    }
    case 358: return set_value(code, args);
    case 359: return mac_number_result(adb_rs_update(rs_arg(code, args[0])) < 0 ? 0 : 1);
    case 360: return mac_number_result(adb_rs_delete(rs_arg(code, args[0])) < 0 ? 0 : 1);
    case 361:
    case 362:
    case 363: return mac_number_result(adb_transaction(db_arg(code, args[0]), code));
    case 364:
    case 365:
    case 367: return check_field(code, args);
    case 366: return create_file(args);
    case 368: {
      const double x = number_arg(args[0]);
      // The number is cut to a whole one first, so 0.5 silences the reports just as 0 does. Any
      // other number hands the library a null handler and lets reports be shown again.
      if (dbb.VSetErrHandle) dbb.VSetErrHandle(std::trunc(x) == 0 ? &ignore_errors : nullptr);
      g_library_reports_silenced = std::trunc(x) == 0;
      return mac_number_result(x);
    }
    case 376: return stored(code, count, args);
    case 377: return mac_number_result(adb_rs_is_bof(rs_arg(code, args[0])));
    case 378: return mac_number_result(adb_rs_is_eof(rs_arg(code, args[0])));
    default: return fail(MAC_ERR_INTERNAL);
  }
}

bool select_from_text(const char* procedure, const std::vector<ADB_IN_PARAM>& values, std::string* out) {
  // Without a quoted name there is no statement to build: the caller gets false, and out is left
  // untouched.
  const std::optional<std::string> name = dabrix_quoted(dbb.VDB_QuoteName, procedure);
  if (!name) return false;
  std::string sql = "SELECT * FROM " + *name;
  // A procedure without values is written with no parentheses. With type 3 holding 5, type 3
  // holding nothing and type 200 holding abc, the list is 5, Null and the literal for abc.
  if (!values.empty()) {
    sql += "(";
    for (std::size_t i = 0; i < values.size(); ++i) {
      const ADB_IN_PARAM& p = values[i];
      if (i) sql += ",";
      // A number (or a Boolean's true or false) stands bare; a text of such a
      // type that is none goes in as a literal, for the server to convert or refuse.
      const bool truth = p.type == 11 && (plat::cp1251_equal_nocase(p.value, "true") ||
                                          plat::cp1251_equal_nocase(p.value, "false"));
      if (p.value.empty()) {
        // Tested before the type, so an empty text parameter also becomes Null and not an empty
        // literal.
        sql += "Null";
      } else if (quoted_type(p.type) || !(plat::sql_number(p.value) || truth)) {
        sql += plat::jet_literal(p.value);
      } else {
        sql += p.value;
      }
    }
    sql += ")";
  }
  *out = std::move(sql);
  return true;
}

// The outer edge of every call: Failed and ComError end here as a 0 result, and other exceptions
// pass through to the caller.
int builtin(int code, int count, void* arguments) {
  if (!mac_is_running()) {
    msg_show(13283, mac_builtin_name(code), 0);
    return fail(MAC_ERR_NONE);
  }
  // The library is loaded by the first call that needs it; later calls find it loaded.
  if (!dbb_library_loaded() && !dbb_load_ado_library()) return fail(MAC_ERR_NONE);
  try {
    return dispatch(code, count, mac_args(arguments));
  } catch (const Failed&) {
    return 0;
  } catch (const plat::ComError&) {
    // A ComError arrives with no macro error set, unlike Failed, so the type error is set here
    // under the function's name.
    return fail(MAC_ERR_TYPE, display_name(code));
  }
}

}  // namespace adb_impl

bool adb_select_from_text(const char* procedure, const std::vector<ADB_IN_PARAM>& values, std::string* out) {
  return adb_impl::select_from_text(procedure, values, out);
}

int adb_builtin(int code, int count, void* arguments) { return adb_impl::builtin(code, count, arguments); }

void adb_builtins_set_handler() {
  // The list ends with -1 and is static, so it outlives this call. A new function needs its code
  // here and a case in dispatch.
  static const std::int16_t codes[] = {341, 342, 343, 344, 345, 346, 347, 348, 349, 350, 351, 352, 353,
                                       354, 355, 356, 357, 358, 359, 360, 361, 362, 363, 364, 365, 366,
                                       367, 368, 376, 377, 378, -1};
  mac_builtin_set_handler(&adb_builtin, codes);
}
