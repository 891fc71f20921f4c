// The procedures dialog's logic: the stored procedures and their parameters
// as the provider reports them, the procedure's text, typed parameter values,
// and a run in the query form ("SELECT * FROM name(values)") or the command
// form, with the result rows in a grid. Texts are Windows-1251.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/gridkit/gridctrl.h"
#include "platform/types/variant.h"

class CADODataBase;
class CADORecordset;

namespace tesmar {

class CAdoTypes;

// One parameter of a procedure, in declaration order.
struct _NVX_PROCEDURE_IN_PAR {
  std::string procedure;
  std::string name;
  int direction = 1;  // 1 input, 2 and 3 the others, 4 return value
  int type = 0;       // an ADO data type
  int size = 0;       // 0 or less: none
  std::string value;  // as typed, or the output after a run
};

struct ProcedureLists {
  std::vector<std::string> procedures;
  std::vector<_NVX_PROCEDURE_IN_PAR> parameters;
  // Set when the provider reported the parameters (schema 26): they are then
  // not entered by hand.
  bool schema = false;
};

// Both lists through the procedures (16) and procedure parameters (26)
// schemas of the connection.
ProcedureLists LoadProcedureLists(CADODataBase* db);
// The records of one procedure, by exact name, in list order.
std::vector<_NVX_PROCEDURE_IN_PAR> ParametersOf(const std::vector<_NVX_PROCEDURE_IN_PAR>& all,
                                                const std::string& procedure);

std::string ParameterDirectionText(int direction);  // "Входной"... "???"
std::string ParameterSizeText(int size);            // "%d", or "--" below 1

// The parameter grid: a header row ("Переменная", "Тип", "Размер",
// "Вход/Выход", "Значение") and, with the schema flag, a row per parameter.
void FillParameterGrid(gridkit::CGridCtrl& grid, const std::vector<_NVX_PROCEDURE_IN_PAR>& params, bool schema,
                       const CAdoTypes& types);

// The procedure's command text; "Procedure text not supported" when it has
// none; nothing when there is no procedure of that name.
std::optional<std::string> ProcedureText(CADODataBase* db, const std::string& name);

// Whether the provider ("DBMS Name") runs procedures as queries.
bool RunsAsQuery(CADODataBase* db);

// "SELECT * FROM [name](v1,v2...)" of the input parameters: empty values are
// Null, text and date types are quoted (apostrophes doubled), other values
// must read as numbers. Nothing, with the faulty parameter in `bad`, when one
// does not; nothing, with `bad` left empty, when no statement can hold the
// procedure's name.
std::optional<std::string> QueryFormStatement(const std::string& procedure,
                                              const std::vector<_NVX_PROCEDURE_IN_PAR>& params, std::string* bad = nullptr);

// A typed value of the text by ADO type; false when the type has none.
bool ConvertParameterValue(int type, const std::string& text, plat::Variant& value);

// The rows of a recordset in the result grid, a numbered row each.
void ShowRecordset(gridkit::CGridCtrl& grid, CADORecordset* rs);

// Runs the procedure, its parameters' values taken from params (outputs are
// written back into them) and its rows shown in the result grid. 1 when run;
// 0 when the run failed (the library has said why) or a value of the query
// form was refused (bad names it).
int RunProcedure(CADODataBase* db, const std::string& procedure, std::vector<_NVX_PROCEDURE_IN_PAR>& params,
                 bool schema, gridkit::CGridCtrl& result, std::string* bad = nullptr);

}  // namespace tesmar
