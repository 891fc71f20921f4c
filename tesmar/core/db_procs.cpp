/*
 * Reads a connection's stored procedures and their parameters, shows them in a grid and runs one
 * of them with typed values. LoadProcedureLists supplies the records, ParametersOf narrows them to
 * one procedure, and RunProcedure takes them back with the values filled in. RunsAsQuery then
 * decides the route: a SELECT text built by QueryFormStatement, or a command whose values go
 * through ConvertParameterValue. Both routes end in ShowRecordset. Parameter order has to survive
 * all of this, since the values are matched by position.
 */
#include "tesmar/core/db_procs.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "dabrix/CADOCommand.h"
#include "dabrix/CADODataBase.h"
#include "dabrix/CADOParameter.h"
#include "dabrix/CADORecordset.h"
#include "dabrix/CADOXCatalog.h"
#include "dabrix/CADOXView.h"
#include "dabrix/dabrix_flat.h"
#include "platform/gridkit/gridcell.h"
#include "platform/libraries/export.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"
#include "platform/text/sqltext.h"
#include "platform/types/comerror.h"
#include "tesmar/core/adotypes.h"
#include "tesmar/core/bind.h"
#include "tesmar/core/db_grid.h"

namespace tesmar {
namespace {

constexpr int kProceduresSchema = 16;
constexpr int kProcedureParametersSchema = 26;

// A field that does not convert to an integer reads as 0, which ParameterSizeText later shows as
// "--" when the field is a size.
int procs_field_int(CADORecordset* rs, int field) {
  plat::Variant v;
  rs->GetFieldValue(field, v);
  const auto n = v.to_int32();
  return n ? n.value : 0;
}

std::string procs_field_text(CADORecordset* rs, int field) {
  plat::Variant v;
  rs->GetFieldValue(field, v);
  return ValueText(v);
}

// These are exactly the codes that ConvertParameterValue turns into dates (7, 133 to 135) or texts
// (8, 129, 130, 200 to 203). A type added to one of the two functions belongs in the other as
// well, or the query form and the command form will treat the same value differently.
bool is_quoted_type(int type) {
  return type == 7 || type == 8 || type == 129 || type == 130 || (type >= 133 && type <= 135) ||
         (type >= 200 && type <= 203);
}

// What atof reads, with a point whatever the locale: the leading number, else 0.
double leading_number(const std::string& text) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  while (begin != end && (*begin == ' ' || *begin == '\t')) ++begin;
  // from_chars accepts neither leading blanks nor a plus sign, so both are stepped over first: "
  // +2.5abc" reads as 2.5.
  if (begin != end && *begin == '+') ++begin;
  // from_chars leaves v alone when it finds no number or one out of range, so this 0 is the result
  // in those cases.
  double v = 0;
  std::from_chars(begin, end, v, std::chars_format::general);
  return v;
}

plat::Variant procs_text_value(const std::string& text) { return plat::Variant::from_text(plat::cp1251_to_utf16(text)); }

}  // namespace

ProcedureLists LoadProcedureLists(CADODataBase* db) {
  ProcedureLists lists;
  {
    plat::Owned<CADORecordset> rs(ado().NewADO_RecordsetD(db));
    // Errors are muted because a provider may not offer this schema; the list then just stays
    // empty.
    rs->SetShowErrors(0);
    if (rs->OpenSchema(kProceduresSchema, "")) {
      for (; !rs->IsEof(); rs->MoveNext()) lists.procedures.push_back(procs_field_text(rs.get(), 2));
      rs->Close();
    }
  }
  plat::Owned<CADORecordset> rs(ado().NewADO_RecordsetD(db));
  rs->SetShowErrors(0);
  if (rs->OpenSchema(kProcedureParametersSchema, "")) {
    // Fields 2, 3, 5, 9 and 10 fill procedure, name, direction, type and size, in the order the
    // struct declares them, and value starts empty. Reordering the struct's members would silently
    // mix them up.
    for (; !rs->IsEof(); rs->MoveNext())
      lists.parameters.push_back({procs_field_text(rs.get(), 2), procs_field_text(rs.get(), 3), procs_field_int(rs.get(), 5),
                                  procs_field_int(rs.get(), 9), procs_field_int(rs.get(), 10), {}});
    rs->Close();
    // Set once the schema opens, even if it holds no rows, so a database without parameters still
    // counts as having reported them.
    lists.schema = true;
  }
  return lists;
}

std::vector<_NVX_PROCEDURE_IN_PAR> ParametersOf(const std::vector<_NVX_PROCEDURE_IN_PAR>& all,
                                                const std::string& procedure) {
  std::vector<_NVX_PROCEDURE_IN_PAR> out;
  for (const _NVX_PROCEDURE_IN_PAR& p : all)
    if (p.procedure == procedure) out.push_back(p);
  return out;
}

std::string ParameterDirectionText(int direction) {
  switch (direction) {
    case 1: return "Входной";
    case 2: return "Выходной";
    case 3: return "Выходной/Выходной";
    case 4: return "Результат";
    default: return "???";
  }
}

std::string ParameterSizeText(int size) { return size < 1 ? "--" : std::to_string(size); }

void FillParameterGrid(gridkit::CGridCtrl& grid, const std::vector<_NVX_PROCEDURE_IN_PAR>& params, bool schema,
                       const CAdoTypes& types) {
  grid.SetRowCount(static_cast<int>(params.size()) + 1);
  grid.SetColumnCount(5);
  grid.SetFixedRowCount(1);
  // Four fixed columns leave only column 4, the value, outside the fixed area for the user to type
  // in.
  grid.SetFixedColumnCount(4);
  grid.SetEditable(true);
  grid.SetColumnWidth(3, 200);
  static const char* const kHeader[] = {"Переменная", "Тип", "Размер", "Вход/Выход", "Значение"};
  for (int c = 0; c < 5; ++c) grid.SetItemText(0, c, kHeader[c]);
  // Without the schema there is nothing reliable to list, so the rows made above are dropped and
  // only the header stays.
  if (!schema) {
    grid.SetRowCount(1);
    return;
  }
  for (std::size_t i = 0; i < params.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    std::string type;
    types.GetTypeName(params[i].type, type, 0);
    grid.SetItemText(row, 0, params[i].name);
    grid.SetItemText(row, 1, type);
    grid.SetItemText(row, 2, ParameterSizeText(params[i].size));
    grid.SetItemText(row, 3, ParameterDirectionText(params[i].direction));
  }
  grid.AutoSizeColumns();
}

std::optional<std::string> ProcedureText(CADODataBase* db, const std::string& name) {
  const std::string connection = ValueText(db->GetConnectionString());
  plat::Owned<CADOXCatalog> catalog(ado().NewADOX_Catalog());
  if (!catalog || !catalog->Open(connection.c_str())) return std::nullopt;
  // Declared after the catalog it is built on, so it is destroyed before it.
  plat::Owned<CADOXProcedure> procedure(ado().NewADOX_Procedure(catalog.get()));
  try {
    if (!procedure || !procedure->Open(name.c_str())) return std::nullopt;
  } catch (const plat::ComError&) {
    return std::nullopt;
  }
  const plat::Variant text = procedure->GetCommand();
  if (text.vt() != plat::VT_BSTR) return std::string("Procedure text not supported");
  return ValueText(text);
}

// Any failure to read or convert the property answers false, which sends RunProcedure down the
// command route. The match is a case-sensitive substring, so "Firebird 2.5" qualifies.
bool RunsAsQuery(CADODataBase* db) {
  plat::Variant name;
  if (!db->GetConnValueProp("DBMS Name", &name)) return false;
  std::string text;
  try {
    text = ValueText(name);
  } catch (const plat::ComError&) {
    return false;
  }
  return text.find("Interbase") != std::string::npos || text.find("Firebird") != std::string::npos;
}

std::optional<std::string> QueryFormStatement(const std::string& procedure,
                                              const std::vector<_NVX_PROCEDURE_IN_PAR>& params, std::string* bad) {
  const std::optional<std::string> name = dabrix_quoted(ado().VDB_QuoteName, procedure);
  if (!name) return std::nullopt;
  std::string sql = "SELECT * FROM " + *name;
  std::string values;
  bool any = false;
  for (const _NVX_PROCEDURE_IN_PAR& p : params) {
    // Only pure inputs go into the statement; directions 2, 3 and 4 are left out, since a SELECT
    // has no place to return them.
    if (p.direction != 1) continue;
    any = true;
    if (p.value.empty()) {
      values += "Null,";
    } else if (is_quoted_type(p.type)) {
      // With inputs 5, an empty value and O'Brien of type 200, the list grows to
      // 5,Null,'O''Brien', and the last comma is removed below.
      values += plat::jet_literal(p.value) + ",";
    } else if (plat::sql_number(p.value) || (p.type == 11 && (plat::cp1251_equal_nocase(p.value, "true") ||
                                                              plat::cp1251_equal_nocase(p.value, "false")))) {
      // This text enters the statement unquoted, so only what passed as a number, or true/false
      // for type 11, may reach this line.
      values += p.value + ",";
    } else {
      if (bad) *bad = p.name;
      return std::nullopt;
    }
  }
  // The flag keeps a procedure without inputs free of parentheses: the statement then ends at its
  // name.
  if (any) {
    while (!values.empty() && values.back() == ',') values.pop_back();
    sql += "(" + values + ")";
  }
  return sql;
}

// Numbers are read leniently: "12abc" gives 12 and text without a leading number gives 0, both
// with a true result. Only an unlisted type returns false, and value is then left untouched.
bool ConvertParameterValue(int type, const std::string& text, plat::Variant& value) {
  switch (type) {
    case 2: case 17: case 18: case 19:
      value = plat::Variant::from_i2(static_cast<std::int16_t>(std::atoi(text.c_str())));
      return true;
    case 3: value = plat::Variant::from_i4(std::atoi(text.c_str())); return true;
    // Real numbers go through leading_number so that the decimal point is read the same in any
    // locale.
    case 4: value = plat::Variant::from_r4(static_cast<float>(leading_number(text))); return true;
    case 5: case 6: case 14: case 131: value = plat::Variant::from_r8(leading_number(text)); return true;
    case 7: case 133: case 134: case 135: {
      // A date the text does not hold is no value at all.
      double date = 0;
      value = gridkit::CGridCellDateTime::ParseDateTime(text, date) ? plat::Variant::from_date(date) : plat::Variant::null();
      return true;
    }
    case 8: case 129: case 130: case 200: case 201: case 202: case 203: value = procs_text_value(text); return true;
    // Anything but "true", in any letter case, becomes False, including "1".
    case 11: value = plat::Variant::from_bool(plat::cp1251_equal_nocase(text, "true")); return true;
    default: return false;
  }
}

// Reads from the recordset's current position and leaves it at the end. Rows are inserted one by
// one as records arrive, so no record count is needed.
void ShowRecordset(gridkit::CGridCtrl& grid, CADORecordset* rs) {
  const int fields = rs->GetFieldCount();
  grid.SetRowCount(1);
  grid.SetColumnCount(fields + 1);
  grid.SetFixedRowCount(1);
  grid.SetFixedColumnCount(1);
  grid.SetSingleRowSelection(true);
  grid.SetSingleColSelection(true);
  for (int f = 0; f < fields; ++f) {
    RsFieldInfo info{};
    rs->GetFieldInfo(f, &info);
    grid.SetItemText(0, f + 1, info.name);
  }
  // The field count is tested first, so a run that returned no rowset is never asked for its end.
  if (fields == 0 || rs->IsEof()) return;
  for (int n = 1; !rs->IsEof(); rs->MoveNext(), ++n) {
    const int row = grid.InsertRow(std::to_string(n).c_str());
    for (int f = 0; f < fields; ++f) {
      plat::Variant v;
      rs->GetFieldValue(f, v);
      grid.SetItemText(row, f + 1, ValueText(v));
    }
  }
}

int RunProcedure(CADODataBase* db, const std::string& procedure, std::vector<_NVX_PROCEDURE_IN_PAR>& params,
                 bool schema, gridkit::CGridCtrl& result, std::string* bad) {
  // The old result is cleared before anything can fail, so a failed run does not leave the
  // previous procedure's rows on show.
  result.DeleteAllItems();
  result.SetFixedRowCount(1);
  result.SetFixedColumnCount(1);
  result.SetEditable(false);
  if (RunsAsQuery(db)) {
    const std::optional<std::string> sql = QueryFormStatement(procedure, params, bad);
    if (!sql) return 0;
    plat::Owned<CADORecordset> rs(ado().NewADO_RecordsetD(db));
    if (!rs->Open(sql->c_str(), 1)) return 0;
    ShowRecordset(result, rs.get());
    result.AutoSizeColumns();
    return 1;
  }
  plat::Owned<CADOCommand> command(ado().NewADO_Command(db, procedure.c_str(), 4));
  if (!command) return 0;
  command->RefreshParameters();
  if (schema) {
    // Records and command parameters match by position: the shorter list counts.
    const long count = std::min<long>(command->GetCountParameters(), static_cast<long>(params.size()));
    for (int i = 0; i < count; ++i) {
      // The return value occupies a position in both lists, so it is skipped here rather than
      // removed, which would shift every parameter after it.
      if (params[i].direction == 4) continue;
      plat::Variant value;
      if (params[i].value.empty())
        value = plat::Variant::null();
      else
        ConvertParameterValue(params[i].type, params[i].value, value);
      command->SetParameterValue(i, value);
    }
  } else {
    for (const _NVX_PROCEDURE_IN_PAR& p : params) {
      plat::Owned<CADOParameter> parameter(ado().NewADO_Parameter(p.type, p.size, p.direction, ""));
      if (!parameter) continue;
      plat::Variant value;
      // An empty or unconvertible value leaves the parameter without one, but it is still added so
      // the later positions hold.
      if (!p.value.empty() && ConvertParameterValue(p.type, p.value, value)) parameter->SetValue(value);
      command->AddParameter(parameter.get());
    }
  }
  plat::Owned<CADORecordset> rs(ado().NewADO_RecordsetD(db));
  const int ran = rs->Execute(command.get());
  const long count = command->GetCountParameters();
  // Every direction but 1 is copied back, so an input/output parameter loses its typed text. This
  // happens before the test of ran, and params can therefore change even when 0 is returned.
  for (int i = 0; i < count && i < static_cast<int>(params.size()); ++i)
    if (command->GetParameterDirection(i) != 1) params[i].value = ValueText(command->GetParameterValue(i));
  if (!ran) return 0;
  ShowRecordset(result, rs.get());
  result.AutoSizeColumns();
  return 1;
}

}  // namespace tesmar
