// The procedures dialog's logic on a database made here, through the real
// libDabrix.so: the lists from the schemas, the parameter grid, the text,
// typed values, the query form's statement and a run. Texts are Windows-1251.
#include "tesmar/core/db_procs.h"

#include <gtest/gtest.h>

#include "dabrix/CADODataBase.h"
#include "dabrix/CADOXCatalog.h"
#include "dabrix/CADOXView.h"
#include "platform/libraries/export.h"
#include "tesmar/core/adotypes.h"
#include "tesmar/core/bind.h"
#include "tesmar/core/resstr.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"

namespace {

using tesmar::_NVX_PROCEDURE_IN_PAR;
using tesmar::ado;

// Empty cells keep their bar, so a parameter row whose value is still blank ends in "|".
std::string row_text(const gridkit::CGridCtrl& grid, int row) {
  std::string out;
  for (int c = 0; c < grid.GetColumnCount(); ++c) out += (c ? "|" : "") + grid.GetItemText(row, c);
  return out;
}

TEST(ProcedureValues, QueryFormQuotesTextsAndRefusesWhatIsNoNumber) {
  ASSERT_EQ(tesmar::BindAdoLibrary(), 1);
  // By default a parameter is an input (direction 1) of size 0; the cases pass 2 to make an
  // output.
  auto p = [](const char* name, int type, const char* value, int direction = 1) {
    return _NVX_PROCEDURE_IN_PAR{"P", name, direction, type, 0, value};
  };
  const struct {
    std::vector<_NVX_PROCEDURE_IN_PAR> params;
    const char* statement;  // null: refused
  } cases[] = {
      {{p("a", 3, "5"), p("b", 3, ""), p("c", 200, "abc")}, "SELECT * FROM [P](5,Null,'abc')"},
      {{p("who", 202, "O'Hara")}, "SELECT * FROM [P]('O''Hara')"},
      {{p("d", 7, "31.12.1999"), p("r", 5, "-1.5e3"), p("out", 3, "x", 2)}, "SELECT * FROM [P]('31.12.1999',-1.5e3)"},
      {{p("flag", 11, "TRUE")}, "SELECT * FROM [P](TRUE)"},
      {{}, "SELECT * FROM [P]"},
      {{p("out", 3, "", 2)}, "SELECT * FROM [P]"},
      {{p("n", 3, "1); DROP TABLE T; --")}, nullptr},
      {{p("n", 5, "1,5")}, nullptr},
  };
  // An empty number becomes Null, texts and dates are quoted with inner quotes doubled, and an
  // output is left out even if its value is no number. When no input remains, the parentheses go
  // too, giving "SELECT * FROM [P]".
  for (const auto& c : cases) {
    std::string bad;
    const std::optional<std::string> sql = tesmar::QueryFormStatement("P", c.params, &bad);
    if (c.statement) {
      // On an unexpected refusal the message carries the name of the parameter that was refused.
      EXPECT_EQ(sql.value_or("<refused " + bad + ">"), c.statement);
    } else {
      EXPECT_FALSE(sql) << *sql;
      EXPECT_FALSE(bad.empty());
    }
  }
  // The procedure's name is bracketed; one no statement can hold is refused (no parameter is at fault).
  const std::vector<_NVX_PROCEDURE_IN_PAR> one{p("a", 3, "5")};
  EXPECT_EQ(tesmar::QueryFormStatement("Итоги за год", one, nullptr).value_or("<refused>"),
            "SELECT * FROM [Итоги за год](5)");
  // Inside brackets a quote, a parenthesis or a semicolon is just part of the name. A ']' would
  // end the name early, which is why the next case is refused.
  EXPECT_EQ(tesmar::QueryFormStatement("x'); DROP TABLE Lines; --", {}, nullptr).value_or("<refused>"),
            "SELECT * FROM [x'); DROP TABLE Lines; --]");
  std::string bad;
  EXPECT_FALSE(tesmar::QueryFormStatement("P] WHERE 1=1; --", one, &bad));
  // An empty name here tells the caller that the procedure's name was refused and not one of its
  // parameters.
  EXPECT_EQ(bad, "");
}

TEST(ProcedureValues, ValuesConvertByTheirType) {
  const struct {
    int type;
    const char* text;
    plat::VarType vt;
    const char* as_text;  // null: no value
  } cases[] = {
      {2, "12", plat::VT_I2, "12"},    {19, "7", plat::VT_I2, "7"},        {3, "-40", plat::VT_I4, "-40"},
      {4, "1.5", plat::VT_R4, "1.5"},  {131, "2.25", plat::VT_R8, "2.25"}, {202, "abc", plat::VT_BSTR, "abc"},
      {11, "TRUE", plat::VT_BOOL, "-1"}, {11, "1", plat::VT_BOOL, "0"},   {7, "31.12.1999", plat::VT_DATE, "31.12.1999"},
      {205, "x", plat::VT_EMPTY, nullptr},
  };
  // The type number picks the variant: 131 is held as a double, and 19 shares the two-byte integer
  // with 2. For type 11 the text "TRUE" gives -1 and "1" gives 0. Type 205 has no conversion, so
  // the call returns false and the variant stays empty.
  for (const auto& c : cases) {
    plat::Variant v;
    EXPECT_EQ(tesmar::ConvertParameterValue(c.type, c.text, v), c.as_text != nullptr) << c.type;
    EXPECT_EQ(v.vt(), c.vt) << c.type;
    if (c.as_text) {
      EXPECT_EQ(tesmar::ValueText(v), c.as_text) << c.type;
    }
  }
  EXPECT_EQ(tesmar::ParameterDirectionText(3), "Выходной/Выходной");
  // A direction outside the known ones is shown as question marks instead of failing.
  EXPECT_EQ(tesmar::ParameterDirectionText(7), "???");
  // Size 0 means that no size is given and is shown as dashes.
  EXPECT_EQ(tesmar::ParameterSizeText(0), "--");
  EXPECT_EQ(tesmar::ParameterSizeText(20), "20");
}

// Each test gets a database with three rows in Lines and two stored procedures, one with
// parameters and one without. db_ stays open for the whole test, since the functions under test
// take the connection as an argument.
class Procedures : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(tesmar::BindAdoLibrary(), 1);
    // This catalog has to live until the end of SetUp: it creates the file first and is needed
    // again to store the procedures.
    plat::Owned<CADOXCatalog> catalog(ado().NewADOX_Catalog());
    ASSERT_EQ(catalog->CreateDatabase(connection_.c_str()), 1);
    db_.reset(ado().NewADO_Database());
    ASSERT_EQ(db_->Open(connection_.c_str(), "", ""), 1);
    for (const char* sql : {"CREATE TABLE Lines (ID COUNTER, Who TEXT(20), Qty LONG)",
                            "INSERT INTO Lines (Who, Qty) VALUES ('Ann', 5)", "INSERT INTO Lines (Who, Qty) VALUES ('Bob', 9)",
                            "INSERT INTO Lines (Who, Qty) VALUES ('O''Hara', 12)"})
      ASSERT_EQ(db_->Execute(sql), 1) << sql;
    plat::Owned<CADOXProcedure> procedure(ado().NewADOX_Procedure(catalog.get()));
    // "Person Is Null" lets a parameter left blank match everybody, so the runs below can filter
    // by quantity alone.
    ASSERT_EQ(procedure->Create("Большие", "PARAMETERS [Least] Long, Person Text(20); SELECT Who, Qty FROM Lines "
                                           "WHERE Qty >= [Least] AND (Who = Person OR Person Is Null) ORDER BY Qty"),
              1);
    ASSERT_EQ(procedure->Create("All", "SELECT Who FROM Lines ORDER BY ID"), 1);
  }

  ordel_test::TempFolder folder_{"tesmar_procs"};
  const std::string connection_ = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + folder_.str() + "db.mdb";
  plat::Owned<CADODataBase> db_;
  ordel_test::HeadlessBoxes boxes_;
};

TEST_F(Procedures, SchemaParametersFillTheGridAndTypedValuesRunIt) {
  tesmar::ProcedureLists lists = tesmar::LoadProcedureLists(db_.get());
  EXPECT_TRUE(lists.schema);
  ASSERT_EQ(lists.procedures.size(), 2u);
  std::vector<_NVX_PROCEDURE_IN_PAR> params = tesmar::ParametersOf(lists.parameters, "Большие");
  ASSERT_EQ(params.size(), 2u);
  // Procedure names are compared with their case, so the small first letter finds no parameters.
  EXPECT_TRUE(tesmar::ParametersOf(lists.parameters, "большие").empty());

  // This loader finds no text at all, so type names come from whatever CAdoTypes falls back to.
  // The expected names below are therefore asked from the same object instead of being written
  // out.
  tesmar::CResStr texts([](unsigned, std::string&) { return false; });
  tesmar::CAdoTypes types(texts);
  gridkit::CGridCtrl grid;
  tesmar::FillParameterGrid(grid, params, true, types);
  // Three rows are the heading and one for each of the two parameters.
  ASSERT_EQ(grid.GetRowCount(), 3);
  EXPECT_EQ(row_text(grid, 0), "Переменная|Тип|Размер|Вход/Выход|Значение");
  std::string type3, type130;
  types.GetTypeName(3, type3, 0);
  types.GetTypeName(130, type130, 0);
  EXPECT_EQ(row_text(grid, 1), "Least|" + type3 + "|--|Входной|");
  EXPECT_EQ(row_text(grid, 2), "Person|" + type130 + "|20|Входной|");
  // Four fixed columns leave the value column as the one open to typing.
  EXPECT_EQ(grid.GetFixedColumnCount(), 4);
  gridkit::CGridCtrl by_hand;
  tesmar::FillParameterGrid(by_hand, params, false, types);
  // With the flag off the same parameters are ignored and the heading row stands alone, ready for
  // rows entered by hand.
  EXPECT_EQ(by_hand.GetRowCount(), 1);

  EXPECT_NE(tesmar::ProcedureText(db_.get(), "Большие").value_or("").find("PARAMETERS [Least] Long"), std::string::npos);
  EXPECT_FALSE(tesmar::ProcedureText(db_.get(), "Нет"));
  EXPECT_FALSE(tesmar::RunsAsQuery(db_.get()));

  // Person stays blank and is passed as Null, so a least quantity of 6 keeps Bob with 9 and O'Hara
  // with 12, and drops Ann with 5.
  params[0].value = "6";
  gridkit::CGridCtrl result;
  ASSERT_EQ(tesmar::RunProcedure(db_.get(), "Большие", params, true, result), 1);
  ASSERT_EQ(result.GetRowCount(), 3);
  // Column 0 holds the row numbers and has no heading, so the fields begin at column 1.
  EXPECT_EQ(row_text(result, 0), "|Who|Qty");
  EXPECT_EQ(row_text(result, 1), "1|Bob|9");
  EXPECT_EQ(row_text(result, 2), "2|O'Hara|12");
  // The typed value has a single apostrophe and needs no doubling here, unlike in the query form's
  // statement. It leaves the heading and one row.
  params[1].value = "O'Hara";
  ASSERT_EQ(tesmar::RunProcedure(db_.get(), "Большие", params, true, result), 1);
  EXPECT_EQ(result.GetRowCount(), 2);
  EXPECT_EQ(params[0].value, "6");  // inputs keep the typed text

  // A record list shorter than the command's parameters stops at its end.
  std::vector<_NVX_PROCEDURE_IN_PAR> short_list(params.begin(), params.begin() + 1);
  // The list holds Least alone. A limit of 10 leaves O'Hara with 12, so the grid has the heading
  // and one row.
  short_list[0].value = "10";
  ASSERT_EQ(tesmar::RunProcedure(db_.get(), "Большие", short_list, true, result), 1);
  EXPECT_EQ(result.GetRowCount(), 2);

  std::vector<_NVX_PROCEDURE_IN_PAR> none;
  ASSERT_EQ(tesmar::RunProcedure(db_.get(), "All", none, false, result), 1);
  // The heading and the three rows of Lines, since this procedure has no filter.
  EXPECT_EQ(result.GetRowCount(), 4);
  EXPECT_EQ(boxes_.count(), 0u);
}

}  // namespace
