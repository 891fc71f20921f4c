// Views, procedures, users and groups of the catalogue.
#include <gtest/gtest.h>

#include "dabrix/ado_enums.h"
#include "libs/dbaccess/catalog/catalog.h"
#include "libs/dbaccess/engine/command.h"
#include "libs/dbaccess/tests/support/engine_fixture.h"

namespace {

using dbx::cat::Catalog;
using dbx::cat::StoredQuery;
using rs_test::code_of;

// Checks stored views and procedures from both sides: the catalogue writes and describes them, and
// the engine runs them. SetUp builds a three-row Items table and attaches catalog_ to the same
// connection_, so what a test stores through the catalogue can be queried at once through rows()
// or call(). rows() opens a source as a recordset, while call() goes through a command with
// parameters bound by position. The last test covers users and groups, which the catalogue reports
// as absent and refuses to change.
class CatalogQueriesTest : public rs_test::RecordsetFixture {
 protected:
  void SetUp() override {
    // The expected strings below rest on these rows and their order: quantities 2, 5 and 1 for
    // Шкаф, Полка and Стол.
    make_database({"CREATE TABLE Items (id LONG, name TEXT(20), qty LONG)",
                   "INSERT INTO Items VALUES (1, 'Шкаф', 2)", "INSERT INTO Items VALUES (2, 'Полка', 5)",
                   "INSERT INTO Items VALUES (3, 'Стол', 1)"});
    // The database has to be made first, because the catalogue is given the connection_ that the
    // tests also query through.
    catalog_ = dbx::make_ref<Catalog>();
    catalog_->set_active_connection(connection_);
  }

  // The values of one field of a source's rows.
  std::string rows(const std::string& source, long field = 0) {
    // The source may be a SELECT or the bare name of a view. The values come back joined by '|',
    // so one string checks both content and order.
    auto rs = open(source, ado::adLockReadOnly);
    return rs_test::column(*rs, field);
  }

  // Runs a stored procedure through a command, parameters bound by position.
  std::string call(const char* name, std::initializer_list<plat::Variant> values, long* affected = nullptr) {
    auto cmd = dbx::make_ref<dbx::Command>();
    cmd->set_connection(connection_);
    cmd->set_text(name);
    cmd->set_type(ado::adCmdStoredProc);
    for (const plat::Variant& v : values) {
      auto p = dbx::make_ref<dbx::Parameter>();
      // The parameter is left as a variant, so a caller of this helper states no type and the
      // value carries its own.
      p->set_type(ado::adVariant);
      p->set_value(v);
      // The order of appending is the binding: the first value goes to the first declared
      // parameter, whatever its name.
      cmd->append(std::move(p));
    }
    auto rs = dbx::make_ref<dbx::Recordset>();
    cmd->execute(affected, rs.get());
    // An action procedure such as an UPDATE yields no rows and leaves the recordset closed.
    // Reading a column is then skipped and the result is an empty string.
    return rs->is_open() ? rs_test::column(*rs, 0) : std::string();
  }

  dbx::Ref<Catalog> catalog_;
};

TEST_F(CatalogQueriesTest, ViewKeepsItsJetTextAndIsQueried) {
  // The line break, the brackets and the two trailing spaces are there to prove that the text
  // comes back exactly as given, not tidied or rewritten.
  const char* jet = "SELECT name, qty*2 AS twice\r\nFROM [Items] WHERE name Like 'П*'  ";
  catalog_->append_view("Выбор", jet);
  EXPECT_EQ(catalog_->view_count(), 1);
  // The look-up ignores case for Cyrillic too, yet name() below still gives the spelling used when
  // the view was stored.
  dbx::Ref<StoredQuery> view = catalog_->view(std::string("выбор"));
  EXPECT_EQ(view->name(), "Выбор");
  EXPECT_EQ(view->command_text(), jet);
  EXPECT_EQ(view->date_created().vt(), plat::VT_DATE);
  EXPECT_EQ(view->date_modified().vt(), plat::VT_DATE);
  // Only Полка matches 'П*', and its quantity 5 doubled gives 10.
  EXPECT_EQ(rows("SELECT twice FROM Выбор"), "10");
  EXPECT_EQ(rows("Выбор", 0), "Полка");

  // The new text takes effect under the same name. Quantities below 3 are Шкаф (2) and Стол (1),
  // which sort by name as Стол, Шкаф.
  view->set_command_text("SELECT name FROM Items WHERE qty < 3 ORDER BY name");
  EXPECT_EQ(view->command_text(), "SELECT name FROM Items WHERE qty < 3 ORDER BY name");
  EXPECT_EQ(rows("Выбор"), "Стол|Шкаф");
  // A bad new text leaves the view as it was.
  EXPECT_EQ(code_of([&] { view->set_command_text("DELETE FROM Items"); }), dbx::kErrInvalidArgument);
  EXPECT_EQ(rows("Выбор"), "Стол|Шкаф");

  // The held StoredQuery outlives the deletion but reads from the catalogue when asked, so its
  // next call reports a missing item instead of returning an old text.
  catalog_->delete_view(0L);
  EXPECT_EQ(catalog_->view_count(), 0);
  EXPECT_EQ(code_of([&] { view->command_text(); }), dbx::kErrItemNotFound);
}

TEST_F(CatalogQueriesTest, ViewMadeElsewhereShowsItsSql) {
  // Made by plain SQL and not through the catalogue, this view has no recorded creation date. Its
  // name and its column both contain the word "as", so the start of the SELECT cannot be found by
  // simply looking for the first AS.
  connection_->execute("CREATE VIEW [As of] AS SELECT id AS [as] FROM Items WHERE id = 1", ado::adCmdText);
  dbx::Ref<StoredQuery> view = catalog_->view(0L);
  EXPECT_EQ(view->name(), "As of");
  // Only the beginning is compared, since for such a view the exact wording of the text is not
  // promised.
  EXPECT_EQ(view->command_text().rfind("SELECT", 0), 0u) << view->command_text();
  EXPECT_TRUE(view->date_created().is_null());
  view->set_command_text("SELECT id FROM Items WHERE id = 2");
  EXPECT_EQ(view->command_text(), "SELECT id FROM Items WHERE id = 2");
  // Changing the text records a modification date, but the creation date stays Null because it was
  // never known.
  EXPECT_TRUE(view->date_created().is_null());
  EXPECT_EQ(view->date_modified().vt(), plat::VT_DATE);
}

TEST_F(CatalogQueriesTest, RefusedViews) {
  // A statement that is no plain SELECT, or that declares parameters, is an invalid argument,
  // while broken SQL comes back as a command error. The name "items" clashes with the table Items,
  // so views share one set of names with tables, without regard to case.
  struct Case {
    const char* name;
    const char* text;
    HRESULT code;
  } cases[] = {
      {"V", "UPDATE Items SET qty = 0", dbx::kErrInvalidArgument},
      {"V", "PARAMETERS n Long; SELECT * FROM Items WHERE id = n", dbx::kErrInvalidArgument},
      {"V", "SELECT FROM", dbx::kDbErrorsInCommand},
      {"items", "SELECT * FROM Items", dbx::kErrObjectInCollection},
      {"", "SELECT * FROM Items", dbx::kErrInvalidArgument},
  };
  for (const Case& c : cases)
    EXPECT_EQ(code_of([&] { catalog_->append_view(c.name, c.text); }), c.code) << c.text;
  // A refused view must leave nothing behind, neither in the count nor under its position or name.
  EXPECT_EQ(catalog_->view_count(), 0);
  EXPECT_EQ(code_of([&] { catalog_->view(0L); }), dbx::kErrItemNotFound);
  EXPECT_EQ(code_of([&] { catalog_->view(std::string("V")); }), dbx::kErrItemNotFound);
}

TEST_F(CatalogQueriesTest, ProcedureRunsWithParametersInDeclarationOrder) {
  // Used in the other order than declared, and once bracketed.
  const char* jet = "PARAMETERS [Least qty] Long, Pattern Text (20);\n"
                    "SELECT name FROM Items WHERE name LIKE pattern AND qty >= [least qty] ORDER BY Items.name";
  // Pattern is used first but declared second. Binding by order of use would hand the number 2 to
  // LIKE, so the calls below tell the two orders apart.
  catalog_->append_procedure("Поиск", jet);
  EXPECT_EQ(catalog_->procedure_count(), 1);
  EXPECT_EQ(catalog_->view_count(), 0);
  EXPECT_EQ(catalog_->procedure(0L)->command_text(), jet);
  EXPECT_EQ(catalog_->procedure(std::string("поиск"))->date_created().vt(), plat::VT_DATE);

  // A quantity of at least 2 keeps Шкаф (2) and Полка (5), and '*' matches any name.
  EXPECT_EQ(call("Поиск", {plat::Variant::from_i4(2), dbx::text_variant("*")}), "Полка|Шкаф");
  EXPECT_EQ(call("[Поиск]", {plat::Variant::from_i4(1), dbx::text_variant("С*")}), "Стол");
  // A missing value is an error of its own, different from that of an unknown procedure.
  EXPECT_EQ(code_of([&] { call("Поиск", {plat::Variant::from_i4(1)}); }), dbx::kDbParamNotOptional);
  EXPECT_EQ(code_of([&] { call("Нет такой", {}); }), dbx::kDbNoTable);

  // A recordset opened on a stored procedure goes the same way; a view runs too.
  catalog_->append_view("Все", "SELECT name FROM Items ORDER BY id");
  EXPECT_EQ(call("Все", {}), "Шкаф|Полка|Стол");
}

TEST_F(CatalogQueriesTest, ProcedureParametersAreTheDeclaredOnes) {
  // The second parameter is declared but never used: it still takes its value.
  catalog_->append_procedure("Выбор", "PARAMETERS Least Long, Note Text (20); SELECT name FROM Items WHERE qty >= least");
  auto cmd = dbx::make_ref<dbx::Command>();
  cmd->set_connection(connection_);
  cmd->set_text("Выбор");
  cmd->set_type(ado::adCmdStoredProc);
  cmd->refresh_parameters();
  ASSERT_EQ(cmd->parameter_count(), 2);
  EXPECT_EQ(cmd->parameter(0).name(), "Least");
  EXPECT_EQ(cmd->parameter(0).type(), ado::adInteger);
  EXPECT_EQ(cmd->parameter(1).name(), "Note");
  EXPECT_EQ(cmd->parameter(1).type(), ado::adVarWChar);
  EXPECT_EQ(call("Выбор", {plat::Variant::from_i4(2), dbx::text_variant("x")}), "Шкаф|Полка");
  // Leaving out the unused parameter still fails, as it was declared.
  EXPECT_EQ(code_of([&] { call("Выбор", {plat::Variant::from_i4(2)}); }), dbx::kDbParamNotOptional);
}

TEST_F(CatalogQueriesTest, ActionProcedureChangesRows) {
  catalog_->append_procedure("Списать", "PARAMETERS Amount Short; UPDATE Items SET qty = qty - Amount WHERE qty > Amount");
  long affected = 0;
  // Only quantities above 1 change: 2 becomes 1 and 5 becomes 4, while the row with 1 stays. That
  // makes two affected rows.
  call("Списать", {plat::Variant::from_i4(1)}, &affected);
  EXPECT_EQ(affected, 2);
  EXPECT_EQ(rows("SELECT qty FROM Items ORDER BY id"), "1|4|1");

  dbx::Ref<StoredQuery> procedure = catalog_->procedure(0L);
  // After the first run two rows hold quantity 1, so the replaced procedure deletes two. It
  // declares no parameters and is called without values.
  procedure->set_command_text("DELETE FROM Items WHERE qty = 1");
  call("Списать", {}, &affected);
  EXPECT_EQ(affected, 2);
  // The names a and A differ only in case and so count as one parameter declared twice. The
  // refusal keeps the previous text.
  EXPECT_EQ(code_of([&] { procedure->set_command_text("PARAMETERS a Long, A Text; SELECT 1"); }),
            dbx::kDbErrorsInCommand);
  EXPECT_EQ(procedure->command_text(), "DELETE FROM Items WHERE qty = 1");

  EXPECT_EQ(code_of([&] { catalog_->append_procedure("списать", "DELETE FROM Items"); }), dbx::kErrObjectInCollection);
  // A parameter declared without a type is refused as well.
  EXPECT_EQ(code_of([&] { catalog_->append_procedure("P", "PARAMETERS x; SELECT 1"); }), dbx::kDbErrorsInCommand);
  catalog_->delete_procedure(std::string("СПИСАТЬ"));
  EXPECT_EQ(catalog_->procedure_count(), 0);
  EXPECT_EQ(code_of([&] { procedure->date_modified(); }), dbx::kErrItemNotFound);
}

TEST_F(CatalogQueriesTest, QueriesSurviveReopening) {
  catalog_->append_view("V", "SELECT id FROM Items WHERE id > 2");
  catalog_->append_procedure("P", "PARAMETERS k Long; SELECT id FROM Items WHERE id = k");
  connection_->close();
  connection_ = connect();
  // The catalogue keeps the connection it was given, so it must be handed the new one. The
  // definitions have to come back from the database itself.
  catalog_->set_active_connection(connection_);
  EXPECT_EQ(catalog_->view(0L)->command_text(), "SELECT id FROM Items WHERE id > 2");
  EXPECT_EQ(call("P", {plat::Variant::from_i4(2)}), "2");
}

TEST_F(CatalogQueriesTest, NoUsersOrGroups) {
  // Listing gives zero and look-ups report a missing item, but attempts to change users or groups
  // are refused as an unavailable feature.
  EXPECT_EQ(catalog_->user_count(), 0);
  EXPECT_EQ(catalog_->group_count(), 0);
  EXPECT_EQ(code_of([&] { catalog_->user(std::string("admin")); }), dbx::kErrItemNotFound);
  EXPECT_EQ(code_of([&] { catalog_->user(0L); }), dbx::kErrItemNotFound);
  EXPECT_EQ(code_of([&] { catalog_->group_name(0); }), dbx::kErrItemNotFound);
  // A User can hold a name on its own; only operations that would need an account store fail.
  auto user = dbx::make_ref<dbx::cat::User>();
  user->set_name("Мастер");
  EXPECT_EQ(user->name(), "Мастер");
  EXPECT_EQ(code_of([&] { catalog_->append_user(*user, "pw"); }), dbx::kErrFeatureNotAvailable);
  EXPECT_EQ(code_of([&] { catalog_->delete_user(std::string("Мастер")); }), dbx::kErrFeatureNotAvailable);
  EXPECT_EQ(code_of([&] { catalog_->delete_group(0L); }), dbx::kErrFeatureNotAvailable);
  EXPECT_EQ(code_of([&] { user->change_password("", "x"); }), dbx::kErrFeatureNotAvailable);

  auto detached = dbx::make_ref<Catalog>();
  // Without a connection even a count that would be zero is an error.
  EXPECT_EQ(code_of([&] { detached->user_count(); }), dbx::kErrInvalidConnection);
}

}  // namespace
