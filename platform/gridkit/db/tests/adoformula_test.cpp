// The catalogue grid's lookup lists and formulas. Formulas are evaluated
// through the grid's seams by a small stand-in for the macro language here
// (the macro layer's own tests check the interpreter behind the seams):
// "name=value" assigns, "=name" and "=name*factor" read a variable.
#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <fstream>
#include <sstream>

#include "platform/gridkit/db/tests/catalogue_grid_env.h"
#include "platform/text/codepage.h"
#include "platform/ui/png_write.h"
#include "platform/ui/raster.h"
#include "testing/build_paths.h"
#include "testing/picture_compare.h"

namespace {

using namespace catalogue_grid_test;
using gk::db::adogrid_seams;
using gk::db::tagADO_LOOKUP;
using gk::db::tagADO_VARIABLE;

// Checks how the grid shows, evaluates and stores formulas, and how lookup fields turn stored keys
// into option texts and back. A small evaluator is hung into the global seams by the formula
// fixture; it keeps its variables and a log of evaluated texts in one global object, which the
// tests read to see what the grid asked for. That object is renewed before each formula test, and
// the seams are emptied after it. The lookup tests use the plain fixture and need no evaluator.
struct Interpreter {
  std::map<std::string, std::string> variables;
  std::vector<std::string> evaluated;
  int notes = 0, unwinds = 0;
  std::size_t noted_size = 0;
};
Interpreter interp;

// The place of the first '=' decides: "q=2" has it at 1 and stores "2" under q, while "=q*2" has
// it at 0, reads q and gives 4. The text is logged before it is parsed, so failed evaluations are
// in the log as well.
int evaluate(const char* text, plat::Variant* out) {
  const std::string t = text;
  interp.evaluated.push_back(t);
  const std::size_t eq = t.find('=');
  if (eq == std::string::npos) return 0;
  if (eq > 0) {  // an assignment
    // An assignment without a value fails and leaves the variable as it was.
    if (eq + 1 == t.size()) return 0;
    interp.variables[t.substr(0, eq)] = t.substr(eq + 1);
    *out = plat::Variant::from_r8(0);
    return 1;
  }
  const std::string expr = t.substr(1);
  const std::size_t star = expr.find('*');
  // Without a star the count is npos, so substr takes the whole expression as the variable's name.
  const auto it = interp.variables.find(expr.substr(0, star));
  double x = 0;
  if (it == interp.variables.end() || !gk::CGridCellNumeric::ParseNumber(it->second, x)) return 0;
  double factor = 1;
  // The factor must be a number itself: "=q*x" fails here even when q is known.
  if (star != std::string::npos && !gk::CGridCellNumeric::ParseNumber(expr.substr(star + 1), factor)) return 0;
  *out = plat::Variant::from_r8(x * factor);
  return 1;
}

class CatalogueGridFormulas : public CatalogueGrid {
 protected:
  void SetUp() override {
    CatalogueGrid::SetUp();
    // The object is global, so variables, log and counters of an earlier test would otherwise show
    // up in this one.
    interp = Interpreter{};
    adogrid_seams.evaluate = &evaluate;
    adogrid_seams.note_levels = [](std::int32_t levels[5]) {
      ++interp.notes;
      levels[0] = static_cast<std::int32_t>(interp.variables.size());
    };
    // The stand-in forgets every variable, as the interpreter drops those made
    // since the levels were noted.
    adogrid_seams.unwind_levels = [](const std::int32_t*) {
      ++interp.unwinds;
      interp.variables.clear();
    };
  }
  void TearDown() override {
    adogrid_seams = {};
    CatalogueGrid::TearDown();
  }
  // Gives null when the cell is of another class, so callers assert it once before using it.
  gk::db::CAdoGridCell* formula_cell(int row, int col) {
    return dynamic_cast<gk::db::CAdoGridCell*>(grid().GetCell(row, col));
  }
};

TEST_F(CatalogueGridFormulas, AFormulaShowsItsValueAndIsStoredAsTyped) {
  // The first record has Qty 2, so its formula reads q as 2 and shows 4.
  exec("UPDATE Parts SET Name = '=q*2' WHERE Qty = 2");
  // One variable is bound to a field of the row, one has a fixed value, and the third differs from
  // the second in its fourth member, 1 instead of 0, which keeps it from being assigned.
  const std::vector<tagADO_VARIABLE> variables{{1, "q", 0, 0, "", "Parts", "Qty", ""},
                                               {2, "k", 0, 0, "3", "", "", ""},
                                               {3, "gone", 0, 1, "5", "", "", ""}};
  grid().m_pVariables = &variables;
  ASSERT_EQ(open("SELECT Name, Qty FROM Parts ORDER BY ID"), 1);
  ASSERT_NE(formula_cell(1, 1), nullptr);
  EXPECT_TRUE(formula_cell(1, 1)->HasFormula());
  EXPECT_EQ(grid().GetItemText(1, 1), "4");
  EXPECT_EQ(grid().GetItemText(2, 1), "a");
  EXPECT_FALSE(formula_cell(2, 1)->HasFormula());
  const auto said = [](const char* text) {
    return std::find(interp.evaluated.begin(), interp.evaluated.end(), text) != interp.evaluated.end();
  };
  EXPECT_TRUE(said("k=3") && said("q=2") && said("=q*2"));
  EXPECT_FALSE(said("gone=5"));
  // Every noting of the levels is matched by one unwinding, so no variables stay behind after an
  // evaluation.
  EXPECT_EQ(interp.notes, interp.unwinds);

  // Editing shows the formula, stores it as typed and shows its value.
  grid().SetFocusCell(1, 1);
  grid().OnKeyDown(gk::VK_F2, 0);
  ASSERT_NE(grid().GetEditor(), nullptr);
  EXPECT_EQ(grid().GetEditor()->Text(), "=q*2");
  // The typed character goes to the end of the formula: "=q*2" becomes "=q*20", which gives 40
  // with q at 2, and 60 once Qty is 3.
  grid().GetEditor()->Type("0");
  grid().GetEditor()->Key(gk::VK_RETURN);
  EXPECT_EQ(grid().GetItemText(1, 1), "40");
  EXPECT_EQ(read("SELECT Name FROM Parts WHERE Qty = 2"), "=q*20");
  // A write elsewhere in the row evaluates its formulas again.
  end_edit(1, 2, "3");
  EXPECT_EQ(grid().GetItemText(1, 1), "60");

  // Formulas that have no value; any other text drops the formula.
  for (const char* bad : {"=", "=nobody", "=q*x"}) {
    end_edit(2, 1, bad);
    EXPECT_EQ(grid().GetItemText(2, 1), "Error!") << bad;
    // The failure only concerns what is shown; the field still receives the formula text. The row
    // is found by its Qty of 7, as its name changes with each pass.
    EXPECT_EQ(read(("SELECT COUNT(*) FROM Parts WHERE Qty = 7 AND Name = '" + std::string(bad) + "'").c_str()), "1") << bad;
  }
  end_edit(2, 1, "plain");
  EXPECT_FALSE(formula_cell(2, 1)->HasFormula());
  EXPECT_EQ(grid().GetItemText(2, 1), "plain");

  // Without expressions a formula shows as typed.
  grid().m_bExpressions = 0;
  // The flag takes effect when the grid is filled, so the statement is opened again.
  ASSERT_EQ(open("SELECT Name, Qty FROM Parts ORDER BY ID"), 1);
  EXPECT_EQ(grid().GetItemText(1, 1), "=q*20");
}

TEST_F(CatalogueGridFormulas, BoundTextsLoseTheirBlanksAndEmptySeamsShowErrors) {
  exec("CREATE TABLE Sizes (ID COUNTER PRIMARY KEY, A TEXT(20), B TEXT(20))");
  exec("INSERT INTO Sizes (A, B) VALUES ('1 000', '=n*2')");
  exec("INSERT INTO Sizes (A, B) VALUES ('12', '=n')");
  const std::vector<tagADO_VARIABLE> variables{{1, "n", 0, 0, "", "Sizes", "A", ""}};
  grid().m_pVariables = &variables;
  ASSERT_EQ(open("SELECT A, B FROM Sizes ORDER BY ID"), 1);
  EXPECT_EQ(grid().GetItemText(1, 2), "2000");
  EXPECT_EQ(grid().GetItemText(2, 2), "12");
  EXPECT_TRUE(std::find(interp.evaluated.begin(), interp.evaluated.end(), "n=1000") != interp.evaluated.end());

  adogrid_seams = {};
  ASSERT_EQ(open("SELECT A, B FROM Sizes ORDER BY ID"), 1);
  EXPECT_EQ(grid().GetItemText(1, 2), "Error!");
  // Starts as a number, so that an empty result proves the failed call cleared it.
  plat::Variant out = plat::Variant::from_r8(1);
  EXPECT_EQ(grid().EvaluateText("=1", &out), 0);
  EXPECT_TRUE(out.is_empty());
}

TEST_F(CatalogueGrid, LookupFieldsShowTheOptionsOfAnotherTableAndStoreTheChosenValue) {
  exec("CREATE TABLE Items (ID COUNTER PRIMARY KEY, Kind LONG, Label TEXT(20))");
  exec("INSERT INTO Kinds (Name) VALUES ('shelf')");
  exec("INSERT INTO Items (Kind, Label) VALUES (1, 'x')");
  std::vector<tagADO_LOOKUP> lookups(2);
  // Both entries name the same field, so this one is tried although its statement cannot be
  // opened, and the search must go on to the second.
  lookups[0].statement = "SELECT nothing FROM Nowhere";  // does not open: the next one serves
  lookups[0].grid_table = "Items";
  lookups[0].grid_column = "Kind";
  // The table and column are written in another case than in the database, and the entry must
  // still match.
  lookups[1] = {1, "Kinds", "ID", "Name", "ITEMS", "kind", nullptr, "ORDER BY ID", ""};
  grid().m_pLookups = &lookups;
  ASSERT_EQ(open("SELECT ID, Kind, Label FROM Items"), 1);
  auto* list = dynamic_cast<gk::CGridCellAdoCombo*>(grid().GetCell(1, 2));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetText(), "door");
  EXPECT_EQ(list->GetOptions(), (std::vector<std::string>{"door", "shelf"}));
  EXPECT_EQ(list->GetCurSel(), 0);
  // The chosen text is turned back into its key: "shelf" is the second record of Kinds, so 2 is
  // stored.
  EXPECT_EQ(grid().SetCellValue(1, 2, "shelf"), 1);
  EXPECT_EQ(read("SELECT Kind FROM Items"), "2");
  // A text that is not among the options has no key, so the write is refused and the field keeps
  // 2.
  EXPECT_EQ(grid().SetCellValue(1, 2, "nope"), 0);
  EXPECT_EQ(read("SELECT Kind FROM Items"), "2");
  // A new record without a chosen option leaves the field out.
  grid().SetFocusCell(2, 3);
  grid().OnChar('n');
  grid().GetEditor()->Key(gk::VK_RETURN);
  grid().MoveFocusTo({1, 3});
  EXPECT_EQ(read("SELECT COUNT(*) FROM Items WHERE Label = 'n' AND Kind IS NULL"), "1");

  // Whole statements stand in for the generated one; values are shown by type.
  exec("UPDATE Items SET Kind = 1");
  // The first column of a statement is the key and the second the shown value. Kind is 1, so each
  // row with ID 1 supplies the text: a fraction padded to twelve characters, a yes/no word, or a
  // whole number.
  const struct {
    const char* statement;
    const char* shown;
  } cases[] = {{"SELECT ID, Weight FROM Parts WHERE ID = 1", "       1.250"},
               {"SELECT ID, Ok FROM Parts WHERE ID = 1", "no"},
               {"SELECT ID, Qty FROM Parts WHERE ID = 1", "2"}};
  for (const auto& c : cases) {
    lookups[1].statement = c.statement;
    ASSERT_EQ(open("SELECT ID, Kind FROM Items ORDER BY ID"), 1);
    EXPECT_EQ(grid().GetItemText(1, 2), c.shown) << c.statement;
    EXPECT_TRUE(grid().IsEditable());
  }
  // No options: the whole grid can no longer be edited.
  lookups[1].statement = "SELECT ID, Name FROM Kinds WHERE ID < 0";
  ASSERT_EQ(open("SELECT ID, Kind, Label FROM Items"), 1);
  EXPECT_TRUE(grid().IsEditable());  // only the field without options is read-only
  EXPECT_FALSE(grid().IsCellEditable(1, 2));
  EXPECT_TRUE(grid().IsCellEditable(1, 3));
  EXPECT_EQ(grid().SetCellValue(1, 3, "y"), 1);
  EXPECT_EQ(read("SELECT Label FROM Items WHERE ID = 1"), "y");
  gk::tagADO_COLFORMAT f;
  ASSERT_EQ(grid().GetColumnFormat(1, f), 1);
  ASSERT_TRUE(f.pairs);
  // The list exists but holds nothing, which is why the pointer is asserted before it is read.
  EXPECT_TRUE(f.pairs->empty());
}

TEST_F(CatalogueGrid, AnOptionThatDoesNotReadAsTextIsReportedAndBarsEditing) {
  exec("CREATE TABLE Bins (ID COUNTER PRIMARY KEY, Made DATETIME)");
  exec("CREATE TABLE Items (ID COUNTER PRIMARY KEY, Kind LONG)");
  exec("INSERT INTO Items (Kind) VALUES (1)");
  exec("INSERT INTO Bins (Made) VALUES (NULL)");
  exec("INSERT INTO Bins (Made) VALUES (NULL)");
  {
    sqlite3* file = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &file), SQLITE_OK);
    // Written through SQLite directly, past the database layer. The number is far beyond the range
    // of dates, so the second option cannot be turned into text, while the null in the first still
    // can.
    ASSERT_EQ(sqlite3_exec(file, "UPDATE Bins SET Made = 1e12 WHERE ID = 2", nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(file);
    // The second connection is closed before the grid opens its lookup statement on the same file.
    sqlite3_close(file);
  }
  std::vector<tagADO_LOOKUP> lookups{{1, "Bins", "ID", "Made", "Items", "Kind", nullptr, "ORDER BY ID", ""}};
  grid().m_pLookups = &lookups;
  ASSERT_EQ(open("SELECT ID, Kind FROM Items"), 1);
  const std::string said = boxes_.last_text();
  // The message must name the field and the key of the failing option, here 2 between blanks.
  EXPECT_NE(said.find("Kind"), std::string::npos) << said;
  EXPECT_NE(said.find(" 2 "), std::string::npos) << said;
  // Unlike a list that is merely empty, a list that failed while loading bars editing for the
  // whole grid.
  EXPECT_FALSE(grid().IsEditable());
  gk::tagADO_COLFORMAT f;
  ASSERT_EQ(grid().GetColumnFormat(1, f), 1);
  ASSERT_TRUE(f.pairs);
  EXPECT_EQ(f.pairs->size(), 1u);  // the options before it stay
}

// What the grid draws: the caption row, the record numbers with the current
// row's marker, a lookup field's list (its button in the focus cell), a
// formula's value, and a record being typed with the fresh last row below.
TEST_F(CatalogueGridFormulas, ThePictureOfListsFormulasAndARecordBeingTyped) {
  exec("CREATE TABLE Items (ID COUNTER PRIMARY KEY, Kind LONG, Label TEXT(20), Price DOUBLE)");
  exec("INSERT INTO Kinds (Name) VALUES ('shelf')");
  exec("INSERT INTO Items (Kind, Label, Price) VALUES (1, 'x', 2.5)");
  // With p bound to Price, this row's formula shows 4 * 2 = 8.
  exec("INSERT INTO Items (Kind, Label, Price) VALUES (2, '=p*2', 4)");
  std::vector<tagADO_LOOKUP> lookups{{1, "Kinds", "ID", "Name", "Items", "Kind", nullptr, "", ""}};
  const std::vector<tagADO_VARIABLE> variables{{1, "p", 0, 0, "", "Items", "Price", ""}};
  grid().m_pLookups = &lookups;
  grid().m_pVariables = &variables;
  ASSERT_EQ(open("SELECT ID, Kind, Label, Price FROM Items ORDER BY ID"), 1);
  EXPECT_EQ(grid().GetItemText(2, 3), "8");
  // Two records fill rows 1 and 2, so row 3 is the one for a new record.
  grid().MoveFocusTo({3, 3});
  grid().OnChar('n');
  ASSERT_NE(grid().GetEditor(), nullptr);
  grid().GetEditor()->Key(gk::VK_RETURN);
  grid().MoveFocusTo({3, 2});  // within the record being typed: not added yet
  // The caption row, two records, the record being typed and the fresh last row make five.
  ASSERT_EQ(grid().GetRowCount(), 5);
  ASSERT_EQ(grid().GetItemImage(3, 0), gk::kMarkAdding);
  ASSERT_EQ(grid().GetItemImage(4, 0), gk::kMarkNewRow);
  // Sizes the cells before the surface is made, since its width and height come from the grid's
  // virtual size.
  grid().AutoSize();
  plat::RasterSurface surface(grid().VirtualWidth() + 4, grid().VirtualHeight() + 4);
  grid().OnDraw(surface);
  const std::string written = ::testing::TempDir() + "catalogue_grid.png";
  ASSERT_TRUE(plat::write_png(written, surface));
  std::ifstream want(ordel_test::build_path(ORDEL_GRIDKIT_DB_DATA) + "/catalogue_grid.png", std::ios::binary);
  std::ifstream got(written, std::ios::binary);
  std::stringstream a, b;
  a << want.rdbuf();
  b << got.rdbuf();
  // The path of the drawn picture is printed on a mismatch, so it can be compared by eye with the
  // stored one.
  EXPECT_EQ(ordel_test::picture_mismatch(a.str(), b.str(), 0.0, 0), "") << written;
}

}  // namespace
