// The parametric-object catalogue's tables as the build's schema script
// makes them in the main database, read through the database library the
// program binds: every column in its place with its kind, and the demo rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/typedval.h"
#include "dabrix/CADORecordset.h"
#include "dabrix/ado_enums.h"
#include "dabrix/dabrix_flat.h"
#include "furniture/options/options_db.h"
#include "furniture/tests/main_db_copy.h"

namespace {

// Checks the catalogue's schema and demo data through one fixture. open() runs a statement on the
// recordset that furn_options_rs() gives, and rows() drains such a statement into texts and closes
// it. The first test holds a table of expected columns against the field descriptions of SELECT *
// for each table. The second compares query results, row by row, with literal texts. Code that
// calls open() directly closes the recordset itself when it is done.
class CatalogueTablesTest : public furn_test::MainDbCopy {
 protected:
  CADORecordset* open(const std::string& sql) {
    CADORecordset* rs = furn_options_rs();
    // The recordset is reused from statement to statement, so whatever it still holds is closed
    // before the next Open.
    rs->Close();
    // EXPECT and not ASSERT: a fatal assertion needs a function returning void. After a failed
    // Open the caller still gets the pointer, and the failure shows the statement.
    EXPECT_TRUE(rs->Open(furn_options_db(), sql.c_str(), 1)) << sql;
    return rs;
  }
  // Every row of the statement, its fields as texts.
  std::vector<std::vector<std::string>> rows(const std::string& sql) {
    std::vector<std::vector<std::string>> out;
    CADORecordset* rs = open(sql);
    for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext()) {
      std::vector<std::string> row;
      // Fields follow the order of the SELECT list, so the expected literals must be written in
      // that order too.
      for (int i = 0; i < rs->GetFieldCount(); ++i) {
        std::string t;
        // Numbers become texts as well, which is why integer columns are compared with literals
        // such as "5" or "100".
        variant_to_text(t, rs->GetFieldAsStr(i));
        row.push_back(t);
      }
      out.push_back(row);
    }
    rs->Close();
    return out;
  }
};

// A column and the kind the readers take it as: i integer, d double,
// c currency, b yes/no, t text of at most 255 characters, m long text.
struct Column {
  const char* name;
  char kind;
};
// The position in `columns` counts: entry i is compared with field i of the recordset.
struct Table {
  const char* name;
  std::vector<Column> columns;
};

// Turns a kind letter into the ADO type the recordset should report. 'm' has no case of its own
// and is served by the default, as is any letter not listed.
int ado_type(char kind) {
  switch (kind) {
    case 'i': return ado::adInteger;
    case 'd': return ado::adDouble;
    case 'c': return ado::adCurrency;
    case 'b': return ado::adBoolean;
    case 't': return ado::adVarWChar;
    default: return ado::adLongVarWChar;
  }
}

TEST_F(CatalogueTablesTest, EveryTableHasItsColumnsInOrderWithTheirKinds) {
  // Names are compared with their letter case, so USort, Usort and usort are kept as each table
  // spells them. A column added to the schema needs its entry here at the same place; INSERT
  // statements without a column list depend on that order as well.
  const std::vector<Table> tables = {
      {"TProduct", {{"ProductCode", 'i'}, {"ProductName", 't'}, {"ProductFunc", 't'}, {"ProductDraw", 't'},
                    {"UsageLevel", 'i'}, {"NoEdit", 'b'}}},
      {"TArticles", {{"ArticleCode", 'i'}, {"ArticleName", 't'}, {"ProductCode", 'i'}, {"ArticlePrompt", 't'},
                     {"ArticleDraw", 't'}, {"Height", 'd'}, {"Width", 'd'}, {"Depth", 'd'}, {"Article", 't'},
                     {"ArticleTypeID", 'i'}, {"BasePrice", 'c'}, {"Immid", 'd'}}},
      {"TArticleTypes", {{"ID", 'i'}, {"Name", 't'}}},
      {"TComposition", {{"CompositionID", 'i'}, {"HolderCode", 'i'}, {"ComponentCode", 'i'},
                        {"CompositionNumber", 't'}, {"ChildNumber", 'i'}}},
      {"TParameters", {{"ParamID", 'i'}, {"ParamCode", 'i'}, {"ParamName", 't'}, {"ParamValue", 'm'},
                       {"ParamPrompt", 't'}, {"ParamTypeID", 'i'}, {"UsageLevel", 'i'}, {"ParamPublic", 'i'},
                       {"DependenceID", 'i'}, {"DependenceName", 't'}, {"Condition", 'm'}, {"ParamMode", 'i'},
                       {"USort", 'i'}}},
      {"TArticleParams", {{"ArticleCode", 'i'}, {"ParamID", 'i'}, {"SetCode", 'i'}, {"ParamValue", 'm'},
                          {"UsageLevel", 'i'}, {"Path", 't'}, {"Usort", 'i'}}},
      {"TBranchParameters", {{"ParamCode", 'i'}, {"ChildNumber", 'i'}, {"ParamName", 't'}, {"ParamValue", 'm'},
                             {"ParamPrompt", 't'}, {"ParamTypeID", 'i'}, {"ParamMode", 'i'}, {"usort", 'i'}}},
      {"TConsts", {{"ConstID", 'i'}, {"ConstName", 't'}, {"ConstPrompt", 't'}, {"ConstType", 'i'},
                   {"ConstValue", 'm'}}},
      {"TTemplAttrs", {{"AttrCode", 'i'}, {"AttrName", 't'}, {"AttrPrompt", 't'}, {"AttrType", 'i'},
                       {"AttrN1", 'i'}, {"AttrN2", 'i'}}},
      {"TAttributes", {{"ProductCode", 'i'}, {"AttrCode", 'i'}, {"AttrValue", 't'}, {"AttrMemo", 'm'}}},
      {"TValids", {{"ValidProduct", 'i'}, {"ValidCond", 'm'}, {"ValidMsg", 'm'}, {"ValidMsgCode", 'i'},
                   {"Usort", 'i'}}},
      {"TMsg", {{"MsgCode", 'i'}, {"MsgTitle", 't'}}},
      {"TCatalogItems", {{"CatalogID", 'i'}, {"Article", 't'}, {"visibl", 'i'}, {"Price", 'c'}}},
      {"TSet", {{"SetCode", 'i'}, {"SetName", 't'}, {"SetPrompt", 't'}, {"SetDraw", 't'}, {"DrawFolder", 't'},
                {"Visible", 'b'}, {"USort", 'i'}}},
      {"TSetParams", {{"SParamID", 'i'}, {"SetCode", 'i'}, {"ProductCode", 'i'}, {"ParamName", 't'},
                      {"ParamPrompt", 't'}, {"ParamType", 'i'}, {"ParamValue", 'm'}, {"ParamUnique", 'i'},
                      {"USort", 'i'}}},
      {"TClassElems", {{"ElemCode", 'i'}, {"ClassElemID", 'i'}, {"ElemName", 't'}, {"ClassCode", 'i'}}},
      {"TKonstr", {{"SetCode", 'i'}, {"ArticleCode", 'i'}, {"IDname", 'i'}, {"UnitID", 'i'}, {"V", 'd'},
                   {"S", 'd'}, {"G", 'd'}, {"Priz", 'i'}, {"Kolvo", 'd'}, {"Prim", 't'}, {"ObjType", 'i'}}},
      {"TDetali", {{"IDname", 'i'}, {"Name", 't'}, {"Artikul", 't'}, {"IDK", 'i'}}},
      {"TUnits", {{"UnitsID", 'i'}}},
      {"TUserTypes", {{"TypeCode", 'i'}, {"Kind", 'i'}}},
      {"TUserTypeValues", {{"TypeCode", 'i'}, {"Value", 'i'}, {"Text", 't'}, {"Ord", 'i'}}},
      {"TStdExclude", {{"ParamName", 't'}}},
  };
  for (const Table& t : tables) {
    SCOPED_TRACE(t.name);
    // SELECT * gives the columns in their declared order. Only the field descriptions are read, so
    // a table without rows is checked just as well.
    CADORecordset* rs = open(std::string("SELECT * FROM ") + t.name);
    // The count is fatal, since the loop below indexes the fields by the expected list. A mismatch
    // ends the test, leaving the tables after this one unchecked.
    ASSERT_EQ(rs->GetFieldCount(), static_cast<int>(t.columns.size()));
    for (std::size_t i = 0; i < t.columns.size(); ++i) {
      RsFieldInfo info{};
      ASSERT_TRUE(rs->GetFieldInfo(static_cast<int>(i), &info));
      // Name and type are not fatal, so one run reports every differing column of the table.
      EXPECT_STREQ(info.name, t.columns[i].name);
      EXPECT_EQ(info.type, ado_type(t.columns[i].kind)) << t.columns[i].name;
    }
    rs->Close();
  }
}

TEST_F(CatalogueTablesTest, DemoRowsReadBackWhole) {
  // A ';' inside a quoted literal of the script ends no statement.
  EXPECT_EQ(rows("SELECT ConstType, ConstValue FROM TConsts WHERE ConstName = 'gArtPrompt'"),
            (std::vector<std::vector<std::string>>{{"5", "Шкаф; 600 мм"}}));
  // A Russian name is stored as the script spells it and found by it.
  EXPECT_EQ(rows("SELECT ArticleCode, ProductCode, Article, ArticleTypeID FROM TArticles WHERE ArticleName = 'ШК600'"),
            (std::vector<std::vector<std::string>>{{"1", "100", "ORD-600", "0"}}));
  // Component 102 comes three times, told apart by ChildNumber, which also fixes the row order.
  // CompositionNumber is a text column, so "N" can stand beside "2" and "1".
  EXPECT_EQ(rows("SELECT ComponentCode, CompositionNumber, ChildNumber FROM TComposition WHERE HolderCode = 100 "
                 "ORDER BY ChildNumber"),
            (std::vector<std::vector<std::string>>{
                {"101", "2", "1"}, {"102", "1", "2"}, {"102", "1", "3"}, {"102", "N", "4"}}));
  EXPECT_EQ(rows("SELECT ParamName, ParamValue FROM TParameters WHERE ParamCode = 100 AND ParamMode = 1 "
                 "ORDER BY USort"),
            (std::vector<std::vector<std::string>>{
                {"W", "600"}, {"H", "720"}, {"D", "560"}, {"T", "16"}, {"N", "1"}, {"Otkr", "1"}}));
  EXPECT_EQ(rows("SELECT Value, Text FROM TUserTypeValues WHERE TypeCode = 21 ORDER BY Ord"),
            (std::vector<std::vector<std::string>>{{"1", "Левое"}, {"2", "Правое"}}));
  // visibl is an integer, unlike the yes/no Visible of TSet, hence the test against 0. The single
  // expected row also shows that the article is listed once in catalogue 1.
  EXPECT_EQ(rows("SELECT c.CatalogID FROM TCatalogItems c WHERE c.Article = 'ORD-600' AND c.CatalogID = 1 "
                 "AND c.visibl <> 0"),
            (std::vector<std::vector<std::string>>{{"1"}}));
  CADORecordset* rs = open("SELECT Visible FROM TSet WHERE SetCode = 1");
  // Starts as false, so that true can only have come from the read. The typed getter is used here
  // to check the yes/no column as a bool instead of through its text.
  bool visible = false;
  ASSERT_FALSE(rs->IsEOF());
  EXPECT_TRUE(rs->GetFieldValue("Visible", visible));
  EXPECT_TRUE(visible);
  rs->Close();
}

}  // namespace
