// The command and parameter objects through libDabrix.so.
#include <functional>

#include "libs/dbaccess/engine/errors.h"
#include "libs/dbaccess/tests/support/loaded_library.h"

namespace {

using namespace dabrix_test;
using namespace ado;

// Runs command and parameter objects against a real database file and judges them by return
// values, affected counts and the captured error reports. Every test starts from an open file with
// an empty table t, so the row counts checked later come from the test's own statements. A command
// takes its parameters first, then runs, and may be given new values or new text between runs.
// Most methods signal failure through their return value and one report, while construction and a
// few setters throw a COM error instead. The second fixture builds parameters as objects of their
// own, hands them to a command and checks that both sides see the same value.
class CommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes googletest skip the test body, so the tests use db_ without
    // checking it again.
    ASSERT_TRUE(dabrix().loaded()) << dabrix().error();
    db_ = new_database();
    ASSERT_EQ(db_->Open(jet_connection(make_empty_file(folder_, "cmd.db")).c_str(), "", ""), 1);
    ASSERT_EQ(db_->Execute("CREATE TABLE t (id LONG, name TEXT(50), price DOUBLE)"), 1);
  }

  const std::vector<std::string>& reports() const { return capture_.reports(); }

  // The folder is declared before db_, so destruction in reverse order lets go of the database
  // before the folder that holds its file.
  ordel_test::TempFolder folder_{"dabrix_cmd"};
  DbPtr db_;
  ReportCapture capture_;
};

TEST_F(CommandTest, RunsAStatementWithQuestionMarkParameters) {
  CommandPtr cmd = new_command(db_.get(), "INSERT INTO t (id, name, price) VALUES (?, ?, ?)", adCmdText);
  ASSERT_TRUE(cmd);
  EXPECT_EQ(cmd->AddParameter("id", adInteger, adParamInput, 4, 7L), 1);
  EXPECT_EQ(cmd->AddParameter("name", adVarWChar, adParamInput, 50, "Шкаф"), 1);
  EXPECT_EQ(cmd->AddParameter("price", adDouble, adParamInput, 8, 12.5, 0, 0), 1);
  EXPECT_EQ(cmd->GetCountParameters(), 3);
  EXPECT_EQ(cmd->Execute(), 1);
  EXPECT_EQ(cmd->GetRecordsAffected(), 1);

  // New values, and a value that takes the parameter's type when bound.
  EXPECT_EQ(cmd->SetParameterValue(0, plat::Variant::from_utf8("8")), 1);
  EXPECT_EQ(cmd->SetParameterValue(1, "Полка"), 1);
  // An int goes into a double parameter here; the run below shows that the mismatch is no error.
  EXPECT_EQ(cmd->SetParameterValue(2, 3), 1);
  EXPECT_EQ(cmd->Execute(), 1);

  // Setting id to itself changes no data, so the affected count says how many rows match. The row
  // (8, 'Полка') passes both conditions and (7, 'Шкаф') fails both, which gives 1.
  CommandPtr count = new_command(db_.get(), "UPDATE t SET id = id WHERE name = ? AND id > ?", adCmdText);
  EXPECT_EQ(count->AddParameter("name", adVarWChar, adParamInput, 50, "Полка"), 1);
  EXPECT_EQ(count->AddParameter("id", adSmallInt, adParamInput, 2, static_cast<short>(7)), 1);
  EXPECT_EQ(count->Execute(), 1);
  EXPECT_EQ(count->GetRecordsAffected(), 1);
  EXPECT_EQ(count_rows(db_.get(), "t"), 2);
  EXPECT_TRUE(reports().empty());

  // Too few values for the markers; a value that is not a number for a number.
  CommandPtr short_of = new_command(db_.get(), "DELETE FROM t WHERE id = ? OR id = ?", adCmdText);
  // One value for two markers is accepted at this point; the shortage comes out only when the
  // command runs.
  EXPECT_EQ(short_of->AddParameter("a", adInteger, adParamInput, 4, 1L), 1);
  EXPECT_EQ(short_of->Execute(), 0);
  EXPECT_EQ(short_of->GetRecordsAffected(), 0);
  // The text is no number, yet adding it succeeds: the value is checked against the parameter's
  // type in Execute, not here.
  EXPECT_EQ(short_of->AddParameter("b", adInteger, adParamInput, 4, "два"), 1);
  EXPECT_EQ(short_of->Execute(), 0);
  // Both AddParameter calls succeeded, so the two reports belong to the two failed runs, in that
  // order.
  ASSERT_EQ(reports().size(), 2u);
  EXPECT_NE(reports()[0].find("CADOCommand Error\n\tCode = 80040e10"), std::string::npos) << reports()[0];
  EXPECT_NE(reports()[1].find("Code = 800a0d5d"), std::string::npos) << reports()[1];
  EXPECT_NE(reports()[1].find("\n\tCommand Method: Execute()"), std::string::npos);
  // Neither failed run deleted anything.
  EXPECT_EQ(count_rows(db_.get(), "t"), 2);
}

// A command run again keeps its prepared statement only while its text and
// the schema it was translated against stay the same.
TEST_F(CommandTest, RunsAgainWhatItsTextAndTheSchemaSayNow) {
  // Counts the rows that meet a condition by way of an update that changes nothing. A failed
  // statement gives -1, so it cannot pass for a condition that matches no row.
  const auto matching = [&](const char* where) {
    const std::string sql = std::string("UPDATE t SET id = id WHERE ") + where;
    return db_->Execute(sql.c_str()) ? db_->GetRecordsAffected() : -1;
  };
  CommandPtr cmd = new_command(db_.get(), "INSERT INTO t (id, price) VALUES ([key], [amount])", adCmdText);
  // The parameter is called "id" while the text says [key]: values fill the bracketed names by
  // position, not by name.
  ASSERT_EQ(cmd->AddParameter("id", adInteger, adParamInput, 4, 1L), 1);
  ASSERT_EQ(cmd->AddParameter("amount", adDouble, adParamInput, 8, 5.0, 0, 0), 1);
  for (long id = 1; id <= 3; ++id) {
    ASSERT_EQ(cmd->SetParameterValue(0, static_cast<int>(id)), 1);
    // The prices become 10, 20 and 30 for ids 1, 2 and 3, so a run that reused an earlier value
    // would break the price = id * 10 check after the loop.
    ASSERT_EQ(cmd->SetParameterValue(1, id * 10.0), 1);
    ASSERT_EQ(cmd->Execute(), 1);
  }
  EXPECT_EQ(matching("price = id * 10"), 3);

  // The parameter list survives a change of text, so the same two parameters now fill the names of
  // the DELETE.
  cmd->SetCommandText("DELETE FROM t WHERE id = [key] OR price = [amount]");
  ASSERT_EQ(cmd->SetParameterValue(0, 1), 1);
  ASSERT_EQ(cmd->SetParameterValue(1, 30.0), 1);
  EXPECT_EQ(cmd->Execute(), 1);
  // Id 1 goes by its key and id 3 by its price of 30, which leaves id 2. Had the old INSERT been
  // run again, the count would be 1 and the table would have grown to four rows.
  EXPECT_EQ(cmd->GetRecordsAffected(), 2);
  EXPECT_EQ(count_rows(db_.get(), "t"), 1);

  // Once the table has a field of that name, [amount] is the field, and the
  // second value has no place left.
  ASSERT_EQ(db_->Execute("ALTER TABLE t ADD COLUMN amount DOUBLE"), 1);
  EXPECT_EQ(cmd->Execute(), 0);
  EXPECT_EQ(count_rows(db_.get(), "t"), 1);
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_NE(reports()[0].find("\n\tCommand Method: Execute()"), std::string::npos) << reports()[0];
}

TEST_F(CommandTest, TextTypeAndConstruction) {
  CommandPtr cmd = new_command(db_.get(), "", adCmdText);
  // An empty command text reads back as a null variant, not as an empty string.
  EXPECT_EQ(cmd->GetCommandText().vt(), plat::VT_NULL);
  cmd->SetCommandText("DELETE FROM t");
  EXPECT_EQ(text_of(cmd->GetCommandText()), "DELETE FROM t");
  cmd->SetCommandType(adCmdUnknown);
  EXPECT_EQ(cmd->GetCommandType(), adCmdUnknown);
  EXPECT_EQ(cmd->Execute(), 1);
  // These setters return nothing, so a bad argument comes back as an exception; no report is made
  // for it, as the check at the end of the test confirms.
  EXPECT_THROW(cmd->SetCommandType(99), plat::ComError);
  EXPECT_THROW(cmd->SetCommandTimeout(-1), plat::ComError);
  cmd->SetCommandTimeout(60);
  EXPECT_EQ(cmd->GetCommandCountProp(), 3);
  EXPECT_EQ(text_of(cmd->GetCommandPropName(0)), "Command Time Out");
  EXPECT_EQ(cmd->GetCommandPropType(0), adInteger);
  // Property 0 mirrors the time-out set above, so the setter and the property list share one
  // value.
  EXPECT_EQ(cmd->GetCommandPropValue(0).to_int32().value, 60);

  // The construction's COM error reaches the factory's caller.
  try {
    new_command(db_.get(), "DELETE FROM t", 99);
    // Reached only if the constructor failed to throw; without it a missing exception would pass
    // unnoticed.
    ADD_FAILURE() << "an unknown command type was taken";
  } catch (const plat::ComError& e) {
    EXPECT_EQ(e.code(), dbx::kErrInvalidArgument);
  }
  // Created but never opened, so the command has a database object without a live connection
  // behind it.
  DbPtr closed = new_database();
  try {
    new_command(closed.get(), "DELETE FROM t", adCmdText);
    ADD_FAILURE() << "a closed connection was taken";
  } catch (const plat::ComError& e) {
    EXPECT_EQ(e.code(), dbx::kErrInvalidConnection);
  }
  EXPECT_TRUE(reports().empty());
}

// Ordinals count from zero, so with one parameter only 0 is good. Each getter has a failure value
// of its own: null for a name, empty for a value, 0 for size and attributes, -1 for type and
// direction.
TEST_F(CommandTest, BadOrdinalsGiveTheFailureValues) {
  CommandPtr cmd = new_command(db_.get(), "DELETE FROM t WHERE id = ?", adCmdText);
  EXPECT_EQ(cmd->AddParameter("id", adInteger, adParamInput, 4, 1L), 1);
  EXPECT_EQ(cmd->GetParameterName(5).vt(), plat::VT_NULL);
  EXPECT_EQ(cmd->GetParameterValue(5).vt(), plat::VT_EMPTY);
  EXPECT_EQ(cmd->GetParameterSize(5), 0);
  EXPECT_EQ(cmd->GetParameterAttributes(-1), 0);
  EXPECT_EQ(cmd->GetParameterType(5), -1);
  EXPECT_EQ(cmd->GetParameterDirection(5), -1);
  EXPECT_EQ(cmd->SetParameterValue(5, 1.5), 0);
  EXPECT_EQ(cmd->GetCommandPropValue(99).vt(), plat::VT_EMPTY);
  EXPECT_EQ(cmd->GetCommandPropName(99).vt(), plat::VT_EMPTY);
  EXPECT_EQ(cmd->GetCommandPropType(99), -1);
  // Seven parameter calls and three property calls failed, with one report each. Index 6 is
  // therefore SetParameterValue and index 9 GetCommandPropType; inserting a call above shifts
  // both.
  ASSERT_EQ(reports().size(), 10u);
  // The report prints a double argument padded with spaces and with two decimals, so 1.5 appears
  // as 1.50.
  EXPECT_NE(reports()[6].find("\n\tCommand Method: SetParameterValue(5,        1.50)"), std::string::npos)
      << reports()[6];
  EXPECT_NE(reports()[9].find("\n\tCommand Method: GetCommandPropType(99)"), std::string::npos);

  // The good ordinal still answers.
  EXPECT_EQ(text_of(cmd->GetParameterName(0)), "id");
  EXPECT_EQ(cmd->GetParameterType(0), adInteger);
  EXPECT_EQ(cmd->GetParameterDirection(0), adParamInput);
  EXPECT_EQ(cmd->GetParameterSize(0), 4);
  EXPECT_EQ(cmd->GetParameterAttributes(0), adParamSigned);

  // With the switch off the failure values stay and nothing is shown.
  cmd->SetShowErrors(0);
  EXPECT_EQ(cmd->GetCountParameters(), 1);
  EXPECT_EQ(cmd->GetParameterType(7), -1);
  // The call with ordinal 7 failed as the earlier ones did, but the count stays at the ten reports
  // from before the switch.
  EXPECT_EQ(reports().size(), 10u);
}

TEST_F(CommandTest, StoredProcedureTheDatabaseLacksIsReported) {
  // Building the command does not look the procedure up; the missing name is noticed by Execute.
  CommandPtr cmd = new_command(db_.get(), "qryPrices", adCmdStoredProc);
  ASSERT_TRUE(cmd);
  EXPECT_EQ(cmd->Execute(), 0);
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_NE(reports()[0].find("Code = 80040e37"), std::string::npos);
  EXPECT_NE(reports()[0].find("'qryPrices' не найдены"), std::string::npos);
  EXPECT_EQ(cmd->RefreshParameters(), 0);
}

TEST_F(CommandTest, RefreshParametersFindsTheMarkers) {
  CommandPtr cmd = new_command(db_.get(), "SELECT * FROM t WHERE id = ? AND name = ?", adCmdText);
  EXPECT_EQ(cmd->RefreshParameters(), 1);
  ASSERT_EQ(cmd->GetCountParameters(), 2);
  // The markers carry no names, so they are numbered from 1: ordinal 1 is "Param2". Their type is
  // reported as adVariant.
  EXPECT_EQ(text_of(cmd->GetParameterName(1)), "Param2");
  EXPECT_EQ(cmd->GetParameterType(0), adVariant);
  EXPECT_EQ(cmd->SetParameterValue(0, 1), 1);
  EXPECT_EQ(cmd->SetParameterValue(1, "x"), 1);
  EXPECT_EQ(cmd->Execute(), 1);
  EXPECT_EQ(cmd->GetRecordsAffected(), -1);  // a query
}

TEST_F(CommandTest, TypedValuesTravelAsGiven) {
  CommandPtr cmd = new_command(db_.get(), "DELETE FROM t WHERE id = ?", adCmdText);
  ASSERT_EQ(cmd->AddParameter("id", adInteger, adParamInput, 4, 0L), 1);
  EXPECT_EQ(cmd->SetParameterValue(0, 1.5f), 1);
  // The variant keeps the C++ type of the argument, a float, although the parameter was declared
  // adInteger. 1.5 is exact in binary, so comparing it for equality holds.
  EXPECT_EQ(cmd->GetParameterValue(0).vt(), plat::VT_R4);
  EXPECT_EQ(cmd->GetParameterValue(0).real(), 1.5);
  EXPECT_EQ(cmd->SetParameterValue(0, 70000), 1);  // an int of the command keeps 32 bits
  EXPECT_EQ(cmd->GetParameterValue(0).vt(), plat::VT_I4);
  EXPECT_EQ(cmd->GetParameterValue(0).integer(), 70000);

  // A variable-length type needs its size; a date travels as VT_DATE.
  EXPECT_EQ(cmd->AddParameter("text", adVarWChar, adParamInput, 0L, "x"), 0);
  // The status says null, yet the date is stored: only the number counts. 36526.5 is noon on 1
  // January 2000.
  EXPECT_EQ(cmd->AddParameter("when", adDate, adParamInput, 8, OleDateTime{36526.5, kOleNull}), 1);
  // Ordinal 1, because the refused "text" parameter took no place in the list.
  const plat::Variant when = cmd->GetParameterValue(1);
  EXPECT_EQ(when.vt(), plat::VT_DATE);
  EXPECT_EQ(when.real(), 36526.5);
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_NE(reports()[0].find("Code = 800a0e7c"), std::string::npos);
  // The report shows type and direction as numbers, but the size as the literal word lSize and the
  // value as dots.
  EXPECT_NE(reports()[0].find("\n\tCommand Method: AddParameter(text,202,1,lSize,...)"), std::string::npos);
}

// Adds nothing to the fixture; the separate name only groups the parameter tests under the same
// setup.
class ParameterTest : public CommandTest {};

TEST_F(ParameterTest, AppendedParameterIsShared) {
  CommandPtr cmd = new_command(db_.get(), "INSERT INTO t (id, name) VALUES (?, ?)", adCmdText);
  ParameterPtr id = new_parameter(adInteger, 0, adParamInput, "id");
  ParameterPtr name = new_parameter(adVarWChar, 50, adParamInput, "name");
  ASSERT_TRUE(id && name);
  // The command gets a plain pointer and the test keeps owning the object; what the two share is
  // the parameter behind it.
  EXPECT_EQ(cmd->AddParameter(id.get()), 1);
  EXPECT_EQ(cmd->AddParameter(name.get()), 1);
  EXPECT_EQ(cmd->AddParameter(id.get()), 0);  // already there
  EXPECT_NE(reports().back().find("Code = 800a0d27"), std::string::npos);

  // Values set afterwards reach the command; a size of 0 takes the value's own once.
  EXPECT_EQ(id->SetValue(5L), 1);
  EXPECT_EQ(name->SetValue("Дверь"), 1);
  EXPECT_EQ(cmd->GetParameterValue(0).to_int32().value, 5);
  EXPECT_EQ(cmd->GetParameterSize(0), 4);
  EXPECT_EQ(id->SetValue(2.5), 1);
  // The first value, a long, fixed the size at 4. The double would have brought 8, but a size
  // already taken is not replaced.
  EXPECT_EQ(cmd->GetParameterSize(0), 4);
  // A size given at construction stays too: "Дверь" has five letters and the size is still 50.
  EXPECT_EQ(cmd->GetParameterSize(1), 50);
  EXPECT_EQ(id->SetValue(6L), 1);
  EXPECT_EQ(cmd->Execute(), 1);
  EXPECT_EQ(count_rows(db_.get(), "t"), 1);

  // SetName changes only what the object reports.
  name->SetName("caption");
  EXPECT_EQ(text_of(name->GetName()), "caption");
  EXPECT_EQ(text_of(cmd->GetParameterName(1)), "name");
  EXPECT_EQ(name->GetType(), adVarWChar);

  // The command keeps the shared parameter after the object is gone.
  id.reset();
  EXPECT_EQ(cmd->GetParameterValue(0).to_int32().value, 6);
}

TEST_F(ParameterTest, DefaultSizesAndNullText) {
  CommandPtr cmd = new_command(db_.get(), "DELETE FROM t WHERE id = ?", adCmdText);
  // A size is taken from a value only once, so each case needs a fresh parameter of size 0. Text
  // is measured in characters: "абв" gives 3, though it is six bytes of UTF-8. An int reports a
  // size of 4 but is stored as VT_I2. The command is never run, so the surplus parameters do not
  // matter.
  const struct {
    const char* what;
    // SetValue is overloaded by C++ type, and a lambda per case pins down which overload is
    // called.
    std::function<int(CADOParameter&)> set;
    long size;
    plat::VarType vt;
  } cases[] = {
      {"variant", [](CADOParameter& p) { return p.SetValue(plat::Variant::from_i4(1)); }, 16, plat::VT_I4},
      {"date", [](CADOParameter& p) { return p.SetValue(OleDateTime{1.0, kOleValid}); }, 8, plat::VT_DATE},
      {"bool", [](CADOParameter& p) { return p.SetValue(true); }, 1, plat::VT_BOOL},
      {"text", [](CADOParameter& p) { return p.SetValue("абв"); }, 3, plat::VT_BSTR},
      {"empty text", [](CADOParameter& p) { return p.SetValue(""); }, 0, plat::VT_NULL},
      {"double", [](CADOParameter& p) { return p.SetValue(1.0); }, 8, plat::VT_R8},
      {"long", [](CADOParameter& p) { return p.SetValue(1L); }, 4, plat::VT_I4},
      {"int", [](CADOParameter& p) { return p.SetValue(1); }, 4, plat::VT_I2},
  };
  int ordinal = 0;
  for (const auto& c : cases) {
    ParameterPtr p = new_parameter(adVariant, 0, adParamInput, c.what);
    ASSERT_EQ(cmd->AddParameter(p.get()), 1) << c.what;
    EXPECT_EQ(c.set(*p), 1) << c.what;
    EXPECT_EQ(cmd->GetParameterSize(ordinal), c.size) << c.what;
    EXPECT_EQ(cmd->GetParameterValue(ordinal).vt(), c.vt) << c.what;
    ++ordinal;
  }
  EXPECT_TRUE(reports().empty());
}

TEST_F(ParameterTest, IntegersTravelAs16Or32Bits) {
  ParameterPtr p = new_parameter(adInteger, 4, adParamInput, "n");
  plat::Variant v;
  long as_long = 0;
  int as_int = 0;
  double as_double = 0;

  EXPECT_EQ(p->SetValue(70000), 1);  // int: the low 16 bits
  EXPECT_EQ(p->GetValue(&v), 1);
  EXPECT_EQ(v.vt(), plat::VT_I2);
  // 70000 - 65536 = 4464.
  EXPECT_EQ(v.integer(), 4464);

  EXPECT_EQ(p->SetValue(70000L), 1);  // long: 32 bits
  EXPECT_EQ(p->GetValue(&as_long), 1);
  EXPECT_EQ(as_long, 70000);
  // Reading through an int pointer also cuts to 16 bits, so a stored 32-bit value comes back whole
  // only through a long or a double.
  EXPECT_EQ(p->GetValue(&as_int), 1);
  EXPECT_EQ(as_int, 4464);
  EXPECT_EQ(p->GetValue(&as_double), 1);
  EXPECT_EQ(as_double, 70000.0);

  EXPECT_EQ(p->SetValue(-2), 1);
  EXPECT_EQ(p->GetValue(&as_long), 1);
  // The 16 bits are read back as signed, so small negative numbers survive the trip.
  EXPECT_EQ(as_long, -2);

  EXPECT_EQ(p->SetValue(true), 1);
  EXPECT_EQ(p->GetValue(&as_int), 1);
  // Automation stores true as -1, with all bits set, and the int getter passes that on.
  EXPECT_EQ(as_int, -1);
  EXPECT_EQ(p->GetValue(&as_double), 1);
  EXPECT_EQ(as_double, 0.0);  // a boolean reads as 0.0

  EXPECT_EQ(p->SetValue(plat::Variant::from_int(70000)), 1);
  EXPECT_EQ(p->GetValue(&as_int), 1);
  EXPECT_EQ(as_int, 70000);  // VT_INT keeps its 32 bits

  EXPECT_EQ(p->SetValue(2.5), 1);
  EXPECT_EQ(p->GetValue(&as_long), 1);
  EXPECT_EQ(as_long, 2);  // half to even
  EXPECT_TRUE(reports().empty());

  EXPECT_EQ(p->SetValue("abc"), 1);
  // A marker value: a failed read must leave the caller's variable as it was.
  as_long = 77;
  EXPECT_EQ(p->GetValue(&as_long), 0);
  EXPECT_EQ(as_long, 77);
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_NE(reports()[0].find("CADOParameter Error\n\tCode = 80020005"), std::string::npos) << reports()[0];
  EXPECT_NE(reports()[0].find("\n\tParameter Method: GetValue(AsLong)"), std::string::npos);
}

TEST_F(ParameterTest, DateGetter) {
  ParameterPtr p = new_parameter(adDate, 8, adParamInput, "d");
  OleDateTime d{123.0, kOleValid};
  EXPECT_EQ(p->GetValue(&d), 1);  // empty: null status, date left alone
  EXPECT_EQ(d.status, kOleNull);
  EXPECT_EQ(d.date, 123.0);
  // The status on the way in is ignored here as well; the date reads back as valid.
  EXPECT_EQ(p->SetValue(OleDateTime{36526.25, kOleInvalid}), 1);
  EXPECT_EQ(p->GetValue(&d), 1);
  EXPECT_EQ(d.status, kOleValid);
  EXPECT_EQ(d.date, 36526.25);
  EXPECT_EQ(p->SetValue("01.01.2000"), 1);
  d = OleDateTime{5.0, kOleInvalid};
  EXPECT_EQ(p->GetValue(&d), 0);  // a text is not a date: 0, unchanged, no report
  EXPECT_EQ(d.date, 5.0);
  EXPECT_EQ(d.status, kOleInvalid);
  EXPECT_TRUE(reports().empty());

  // The constructor's COM error passes to the factory's caller.
  EXPECT_THROW(new_parameter(999, 4, adParamInput, "bad"), plat::ComError);
  EXPECT_THROW(new_parameter(adInteger, 4, 9, "bad"), plat::ComError);
}

}  // namespace
