// Criteria of Find and Filter, and sort keys, over fields and rows built here.
#include "libs/dbaccess/engine/criteria.h"

#include <gtest/gtest.h>

#include "dabrix/ado_enums.h"
#include "libs/dbaccess/engine/errors.h"
#include "libs/dbaccess/engine/recordset.h"
#include "libs/dbaccess/jetsql/functions.h"
#include "libs/dbaccess/tests/support/engine_fixture.h"

namespace {

using namespace ado;
using dbx::Cell;
using plat::Variant;
using rs_test::code_of;

// Sets just the name and the type; the rest of the field keeps its defaults.
dbx::Field field(const char* name, int type) {
  dbx::Field f;
  f.name = name;
  f.column.type = type;
  return f;
}

using rs_test::text;

// The day as an OLE date number, counted from 30 December 1899: date(2000, 1, 2) is 36527.
double date(int y, int m, int d) {
  double ole = 0;
  dbx::jet_ole_from_civil(y, m, d, 0, ole);
  return ole;
}

class CriteriaTest : public ::testing::Test {
 protected:
  // The position in this list ties a field to its cell in each row, and it is also the number that
  // the sort keys carry: name is 0, qty 1, made 2, note 5. Moving a field means changing the rows
  // and the expected sort keys too.
  const std::vector<dbx::Field> fields_ = {
      field("name", adVarWChar),   field("qty", adInteger), field("made", adDate),
      field("price", adCurrency),  field("ok", adBoolean),  field("note", adLongVarWChar),
      field("pic", adLongVarBinary),
  };
  // The name repeats the first cell as a plain string, so that matching can list rows without
  // converting cells.
  struct Item {
    const char* name;
    std::vector<Cell> cells;
  };
  // Currency is given in ten-thousandths: 125000 is 12.5 and -5000 is -0.5. The note of Ёлка is an
  // empty text while that of полка is null, which lets the cases tell the two apart: LIKE '*'
  // meets the first and not the second.
  const std::vector<Item> rows_ = {
      {"Шкаф", {text("Шкаф"), Cell(Variant::from_i4(3)), Cell(Variant::from_date(date(2000, 1, 2))),
                Cell(Variant::from_cy(125000)), Cell(Variant::from_bool(true)), text("дуб"), Cell::bytes("\x01")}},
      {"полка", {text("полка"), Cell(Variant::from_i4(1)), Cell(Variant::from_date(date(1999, 12, 31))),
                 Cell(Variant::from_cy(1000)), Cell(Variant::from_bool(false)), Cell::null(), Cell::null()}},
      {"Ёлка", {text("Ёлка"), Cell(Variant::from_i4(2)), Cell::null(), Cell::null(), Cell(Variant::from_bool(true)),
                text(""), Cell::null()}},
      {"O'Brien", {text("O'Brien"), Cell::null(), Cell::null(), Cell(Variant::from_cy(-5000)),
                   Cell(Variant::from_bool(false)), text("a_b"), Cell::null()}},
  };

  // The names of the rows that meet the criteria, joined by '|'.
  std::string matching(const char* criteria, bool single = false) const {
    // Parsing comes before any row is looked at, so refused criteria throw from here. With single
    // set, the criteria may hold one comparison, as Find requires.
    const dbx::Criteria c = dbx::parse_criteria(criteria, fields_, single);
    std::string out;
    for (const Item& r : rows_)
      if (dbx::criteria_match(c, r.cells)) out += (out.empty() ? "" : "|") + std::string(r.name);
    return out;
  }
};

// Each case lists the rows expected, in the order of rows_, and an empty list means that none
// match. Null cells explain some absences: qty <> 3 leaves out O'Brien, whose qty is null.
// Parentheses change the outcome in (qty = 1 OR name LIKE 'ё*') AND ok = True: полка meets the
// first group but its ok is false, so Ёлка alone remains.
TEST_F(CriteriaTest, ComparisonsSelectRows) {
  const struct {
    const char* criteria;
    const char* rows;
  } cases[] = {
      // Texts without regard to case, Cyrillic included; ё is not е.
      {"name = 'шкаф'", "Шкаф"},
      {"[name] = 'ПОЛКА'", "полка"},
      {"name <> 'шкаф'", "полка|Ёлка|O'Brien"},
      {"name = 'ёлка'", "Ёлка"},
      {"name = 'елка'", ""},
      {"name < 'П'", "Ёлка|O'Brien"},
      {"name = 'O''Brien'", "O'Brien"},
      {"name = 3", ""},
      // LIKE: * and % anywhere, other characters as they stand.
      {"name LIKE 'ш*'", "Шкаф"},
      {"name like '%ЛК%'", "полка|Ёлка"},
      {"name LIKE '*a'", ""},
      {"name LIKE '*ка'", "полка|Ёлка"},
      {"name LIKE 'п*к*'", "полка"},
      {"note LIKE 'a_b'", "O'Brien"},
      {"note LIKE 'a?b'", ""},
      {"note LIKE '*'", "Шкаф|Ёлка|O'Brien"},
      // Numbers, also written as text; currency and booleans are numbers.
      {"qty > 1", "Шкаф|Ёлка"},
      {"qty >= 2.5", "Шкаф"},
      {"qty <= 1e0", "полка"},
      {"qty = '3'", "Шкаф"},
      {"qty <> 3", "полка|Ёлка"},
      {"price = 12.5", "Шкаф"},
      {"price < -0.1", "O'Brien"},
      {"ok = True", "Шкаф|Ёлка"},
      {"ok = -1", "Шкаф|Ёлка"},
      // Dates: #m/d/yyyy# as Jet writes them, or text read day first.
      {"made = #1/2/2000#", "Шкаф"},
      {"made = #2000-01-02#", "Шкаф"},
      {"made < '01.01.2000'", "полка"},
      {"made >= #12/31/1999 00:00#", "Шкаф|полка"},
      // Null: only = Null, <> Null, Is [Not] Null meet it; it meets nothing else.
      {"note Is Null", "полка"},
      {"note = Null", "полка"},
      {"note IS NOT NULL", "Шкаф|Ёлка|O'Brien"},
      {"note <> Null", "Шкаф|Ёлка|O'Brien"},
      {"note <> 'дуб'", "Ёлка|O'Brien"},
      // Groups: AND binds tighter than OR; parentheses group.
      {"qty > 1 AND ok = True", "Шкаф|Ёлка"},
      {"qty = 1 OR name LIKE 'ё*' AND ok = False", "полка"},
      {"(qty = 1 OR name LIKE 'ё*') AND ok = True", "Ёлка"},
      {"((qty = 3)) or (price < 0 and note is not null) OR qty=2", "Шкаф|Ёлка|O'Brien"},
  };
  for (const auto& c : cases) EXPECT_EQ(matching(c.criteria), c.rows) << c.criteria;
}

// Bad syntax and a value that does not suit the type of the field give kErrInvalidArgument; a
// well-formed comparison on an unknown field gives kErrItemNotFound. Text fields are more lenient
// than numeric ones: name = 3 is accepted and matches nothing, while qty = 'много' is refused.
TEST_F(CriteriaTest, MalformedCriteriaAreRefused) {
  const struct {
    const char* criteria;
    HRESULT code;
  } cases[] = {
      {"", dbx::kErrInvalidArgument},
      {"name", dbx::kErrInvalidArgument},
      {"name =", dbx::kErrInvalidArgument},
      {"name = 'open", dbx::kErrInvalidArgument},
      {"[name = 'x'", dbx::kErrInvalidArgument},
      {"name = 'x' qty", dbx::kErrInvalidArgument},
      {"name == 'x'", dbx::kErrInvalidArgument},
      {"name ! 'x'", dbx::kErrInvalidArgument},
      {"(qty = 1", dbx::kErrInvalidArgument},
      {"qty = 1 AND", dbx::kErrInvalidArgument},
      {"qty = 'много'", dbx::kErrInvalidArgument},
      {"qty = 1,5", dbx::kErrInvalidArgument},
      {"made = #31/31/2000#", dbx::kErrInvalidArgument},
      {"made = 'вчера'", dbx::kErrInvalidArgument},
      {"name < Null", dbx::kErrInvalidArgument},
      {"name Is 'x'", dbx::kErrInvalidArgument},
      {"name LIKE 5", dbx::kErrInvalidArgument},
      {"pic = 1", dbx::kErrInvalidArgument},
      {"'x' = name", dbx::kErrInvalidArgument},
      {"nothing = 1", dbx::kErrItemNotFound},
  };
  for (const auto& c : cases)
    EXPECT_EQ(code_of([&] { dbx::parse_criteria(c.criteria, fields_, false); }), c.code) << c.criteria;

  // Find takes one comparison.
  EXPECT_EQ(matching("(qty = 3)", true), "Шкаф");
  // The same two comparisons would be accepted without single; the parentheses above are fine
  // because they hold just one.
  EXPECT_EQ(code_of([&] { matching("qty = 3 OR qty = 1", true); }), dbx::kErrInvalidArgument);
}

// Find, FindFirst and Filter read criteria from callers: parentheses nested
// deeper than the parser goes are refused, not a stack overflow.
TEST_F(CriteriaTest, DeepNestingIsRefusedNotOverflowed) {
  // Depth 2 around X gives (qty > 0 AND (qty = 9 OR X)). No row has a qty of 9, so the result
  // hangs on the innermost comparison, and полка with its qty of 1 passes every AND level.
  auto nested = [](int depth, const std::string& inner) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += i % 2 ? "(qty = 9 OR " : "(qty > 0 AND ";
    s += inner;
    for (int i = 0; i < depth; ++i) s += ")";
    return s;
  };
  // Groups that alternate AND and OR build a tree as deep as the text.
  EXPECT_EQ(matching(nested(150, "name = 'полка'").c_str()), "полка");
  // Plain parentheses add depth without adding comparisons, so this text is still a single
  // comparison for Find.
  EXPECT_EQ(matching((std::string(150, '(') + "qty = 3" + std::string(150, ')')).c_str(), true), "Шкаф");
  // Both shapes go through both modes, since the limit has to hold for Find as well as for Filter.
  for (const std::string& deep : {nested(5000, "qty = 1"), std::string(100000, '(') + "qty = 1" + std::string(100000, ')')})
    for (const bool single : {true, false}) {
      // The exception is caught here because its description is checked along with its code.
      try {
        dbx::parse_criteria(deep, fields_, single);
        // Reached when nothing was thrown; without it, accepted text would pass the test
        // unnoticed.
        ADD_FAILURE() << "accepted " << deep.size() << " characters";
      } catch (const plat::ComError& e) {
        EXPECT_EQ(e.code(), dbx::kErrInvalidArgument);
        // Other malformed criteria share the code, so the message, which says that the parentheses
        // are nested too deeply, shows that the depth limit was what refused the text.
        EXPECT_NE(e.description().value_or("").find("скобки вложены слишком глубоко"), std::string::npos);
      }
    }
}

// Keys come out in the order written, ascending unless DESC follows the name. Blank text gives no
// keys, but an empty place beside a comma is an error.
TEST_F(CriteriaTest, SortTexts) {
  const struct {
    const char* sort;
    std::vector<std::pair<long, bool>> keys;  // field, descending
  } cases[] = {
      {"", {}},
      {"  ", {}},
      {"name", {{0, false}}},
      {"qty DESC, [name] asc", {{1, true}, {0, false}}},
      {"NOTE desc,made", {{5, true}, {2, false}}},
  };
  for (const auto& c : cases) {
    const std::vector<dbx::SortKey> keys = dbx::parse_sort(c.sort, fields_);
    // Has to stop the test on a mismatch, as the loop below indexes c.keys by the size of keys.
    ASSERT_EQ(keys.size(), c.keys.size()) << c.sort;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      EXPECT_EQ(keys[i].field, c.keys[i].first) << c.sort;
      EXPECT_EQ(keys[i].descending, c.keys[i].second) << c.sort;
    }
  }
  for (const char* bad : {"name DESC qty", "name,", ",name", "name UP", "'name'"})
    EXPECT_EQ(code_of([&] { dbx::parse_sort(bad, fields_); }), dbx::kErrInvalidArgument) << bad;
  EXPECT_EQ(code_of([&] { dbx::parse_sort("name, nothing", fields_); }), dbx::kErrItemNotFound);
}

// Numeric types are ranked together by value: True counts as -1 and so precedes 0, currency 5000
// is 0.5, and the date 2.0 is 2. Texts compare as texts, which puts 10 before 9.
TEST_F(CriteriaTest, SortOrderOfValues) {
  // Nulls, then numbers (booleans, currency and dates too), texts as JETTEXT orders them, bytes.
  const std::vector<Cell> ascending = {
      Cell::null(),
      Cell(Variant::from_bool(true)),
      Cell(Variant::from_i4(0)),
      Cell(Variant::from_cy(5000)),
      Cell(Variant::from_date(2.0)),
      Cell(Variant::from_r8(1e10)),
      text(""),
      text("10"),
      text("9"),
      text("а"),
      text("Б"),
      text("е"),
      text("Ё"),
      text("ж"),
      Cell::bytes(std::string("\x00", 1)),
      Cell::bytes("\x01"),
  };
  // Compares each pair in both directions, not just neighbours, so an order that contradicts
  // itself between distant values is caught too.
  for (std::size_t i = 0; i < ascending.size(); ++i) {
    const dbx::SortValue a = dbx::sort_value_of(ascending[i]);
    EXPECT_EQ(dbx::compare_sort_values(a, a), 0) << i;
    for (std::size_t j = i + 1; j < ascending.size(); ++j) {
      const dbx::SortValue b = dbx::sort_value_of(ascending[j]);
      EXPECT_LT(dbx::compare_sort_values(a, b), 0) << i << " before " << j;
      EXPECT_GT(dbx::compare_sort_values(b, a), 0) << j << " after " << i;
    }
  }
  // Texts that differ in case alone are equal as sort keys.
  EXPECT_EQ(dbx::compare_sort_values(dbx::sort_value_of(text("ШКАФ")), dbx::sort_value_of(text("шкаф"))), 0);
}

}  // namespace
