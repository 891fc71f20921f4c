// The database object: one connection, its transactions and properties.
#include "dabrix/ado_enums.h"
#include "libs/dbaccess/engine/connection.h"
#include "libs/dbaccess/engine/connection_string.h"
#include "libs/dbaccess/engine/errors.h"
#include "libs/dbaccess/engine/recordset.h"
#include "libs/dbaccess/engine/types.h"
#include "libs/dbaccess/objects/boundary.h"
#include "libs/dbaccess/objects/constructors.h"

namespace dbx {
namespace {

// Holds one Connection and exposes opening, statements, transactions and properties on it. Open
// remembers the connection string and opens with it; later work reaches the connection through
// conn(), which raises after teardown. Guarded calls turn a ComError into a report and a failure
// value, and report() fills the fields that the last-error getters read. Most operations signal
// success with 1, but commit and rollback use 0 and give a negative code on failure.
class DataBase final : public CADODataBase {
 public:
  DataBase() : connection_(make_ref<Connection>()) {}
  ~DataBase() { teardown(); }

  CADODataBase* Destroy(int flags) override {
    // With bit 0 set, teardown runs twice, here and from the destructor, so it has to tolerate an
    // empty connection_.
    teardown();
    if (flags & 1) delete this;
    return this;
  }

  void SetShowErrors(int show) override { reporting_.show = show; }

  int Open(const char* connection, const char* user, const char* password) override {
    // Runs outside the guard, so an error while closing the old connection goes to the caller and
    // the new one is not tried.
    if (IsOpen()) Close();
    const std::string given = text_or_empty(connection);
    const char* u = text_or_empty(user);
    const char* p = text_or_empty(password);
    // An empty argument keeps the remembered string: after SetConnectionString("A"), Open("")
    // opens A, while Open("B") opens B and remembers it.
    if (!given.empty()) connection_string_ = given;
    return guard(
        0,
        [&] {
          Connection& c = conn();
          // Has to come before open() to affect it. 0 means no timeout was set, and the connection
          // keeps its own.
          if (timeout_ != 0) c.set_connection_timeout(timeout_);
          c.open(connection_string_, u, p);
          return 1;
        },
        // A password never reaches a report: the connection string's and the argument.
        [&] { reporting_.set_line("DB Method: Open(%s,%s,%s)", mask_passwords(given).c_str(), u, *p ? "***" : ""); });
  }

  // The caller receives a reference of its own and must release it; CommandObject's constructor
  // does so by adopting it.
  IDbxConnection* GetActiveConnection() override { return Ref<Connection>(connection_).detach(); }

  int Execute(const char* statement) override {
    // Cleared first, so a failed statement reads back as 0 rows rather than the previous count.
    records_affected_ = 0;
    return guard(
        0,
        [&] {
          Connection& c = conn();
          c.set_cursor_location(ado::adUseClient);
          records_affected_ = static_cast<int>(c.execute(text_or_empty(statement), ado::adExecuteNoRecords));
          return 1;
        },
        [&] { reporting_.set_line("DB Method: Execute(%s)", text_or_empty(statement)); });
  }

  int GetRecordsAffected() override { return records_affected_; }

  // Gives the number of rows, walking the set when the count is not known. The pointer checks and
  // the forward-only branch lie outside the guard, so their errors reach the caller unreported.
  int GetRecordCount(IDbxRecordset* rs) override {
    if (!rs) raise(E_POINTER, "Нет набора записей");
    auto* impl = dynamic_cast<Recordset*>(rs);
    if (!impl) raise(E_POINTER, "Набор записей создан не этой библиотекой");
    // Keeps the recordset alive for the length of the walk, whatever the caller's own reference
    // does.
    const Ref<Recordset> hold = Ref<Recordset>::share(impl);
    Recordset& r = *hold;
    // Both ends at once is how ADO marks an empty recordset; leaving here avoids a move_first with
    // no row to go to.
    if (r.eof() && r.bof()) return 0;
    if (r.cursor_type() == ado::adOpenForwardOnly) {
      r.move_first();
      const int n = count_rows(r);
      // The caller's position is not restored: after counting 3 rows the cursor stands on the
      // first one, wherever it was before.
      if (n > 0) r.move_first();
      return n;
    }
    return guard(
        0,
        [&] {
          const long known = r.record_count();
          // -1 is ADO's "count unknown". A known count returns without moving the cursor.
          if (known != -1) return static_cast<int>(known);
          if (!r.eof()) r.move_first();
          const int n = count_rows(r);
          if (n > 0) r.move_first();
          return n;
        },
        [&] { reporting_.set_line("DB Method: GetRecordCount(pRs)"); });
  }

  int BeginTransaction() override {
    return guard(0, [&] { return conn().begin_trans(); }, [&] { reporting_.set_line("DB Method: BeginTransaction()"); });
  }

  int CommitTransaction() override {
    // Success is 0 here, so the failure value is worked out from the exception by error_code:
    // E_POINTER, 0x80004003, becomes -2147467261 as a signed int.
    return guard(error_code, [&] { return conn().commit_trans(), 0; },
                 [&] { reporting_.set_line("DB Method: CommitTransaction()"); });
  }

  int RollbackTransaction() override {
    return guard(error_code, [&] { return conn().rollback_trans(), 0; },
                 [&] { reporting_.set_line("DB Method: RollbackTransaction()"); });
  }

  // Answers 0 rather than raising once the connection has been torn down, so Close is then a
  // no-op.
  int IsOpen() override { return connection_ && connection_->is_open() ? 1 : 0; }

  void Close() override {
    if (IsOpen()) connection_->close();
  }

  void SetConnectionMode(int mode) override {
    // The method returns void, so the guard's result is dropped and a failure shows just in the
    // report and the last-error getters.
    guard(0, [&] { return conn().set_mode(mode), 1; },
          [&] { reporting_.set_line("DB Method: SetConnectionMode(%d,...)", mode); });
  }

  void SetConnectionString(const char* connection) override { connection_string_ = text_or_empty(connection); }
  plat::Variant GetConnectionString() override { return text_variant(connection_string_); }
  plat::Variant GetLastErrorString() override { return text_variant(last_error_text_); }
  int GetLastErrorCode() override { return last_error_code_; }
  plat::Variant GetErrorDescription() override { return text_variant(last_error_description_); }
  // Merely stored; the next Open applies it.
  void SetConnectionTimeout(int seconds) override { timeout_ = seconds; }

  int GetCountConnProp() override {
    return guard(0, [&] { return static_cast<int>(conn().properties().count()); },
                 [&] { reporting_.set_line("DB Method: GetCountConnProp()"); });
  }

  plat::Variant GetConnNameProp(int index) override {
    return guard(text_variant(""), [&] { return text_variant(conn().properties().item(index).name); },
                 [&] { reporting_.set_line("DB Method: GetConnNameProp(%d)", index); });
  }

  int GetConnValueProp(int index, plat::Variant* out) override {
    const std::string name = cp1251_of(GetConnNameProp(index).bstr());
    // If the position had no name, the by-name form still runs, with an empty name, and its result
    // is returned. The setter below stops instead.
    return GetConnValueProp(name.c_str(), out);
  }

  int GetConnValueProp(const char* name, plat::Variant* out) override {
    return guard(
        0,
        [&] {
          if (!out) raise(E_POINTER, "Нет места для значения");
          *out = conn().properties().item(text_or_empty(name)).get();
          return 1;
        },
        [&] { reporting_.set_line("DB Method: GetConnValueProp(%s)", text_or_empty(name)); });
  }

  int SetConnValueProp(int index, plat::Variant* value) override {
    const std::string name = cp1251_of(GetConnNameProp(index).bstr());
    return name.empty() ? 0 : SetConnValueProp(name.c_str(), value);
  }

  int SetConnValueProp(const char* name, plat::Variant* value) override {
    return guard(
        0,
        [&] {
          if (!value) raise(E_POINTER, "Нет значения");
          const Properties& props = conn().properties();
          // The property is looked up by name before anything is written, so a failed lookup
          // changes nothing.
          props.set(props.item(text_or_empty(name)), *value);
          return 1;
        },
        [&] { reporting_.set_line("DB Method: SetConnValueProp(%s,...)", text_or_empty(name)); });
  }

  int Reserved2(int, int, int) override { return 0; }

 private:
  Connection& conn() {
    if (!connection_) raise(E_POINTER, "Объект базы данных уже разрушен");
    return *connection_;
  }

  // Counts from the current row to the end and leaves the cursor past the last row; placing it
  // before and after is up to GetRecordCount.
  static int count_rows(Recordset& r) {
    int n = 0;
    while (!r.eof()) {
      ++n;
      r.move_next();
    }
    return n;
  }

  // An operation at the library's boundary: a failure writes its call line
  // (line()) and is reported, giving `failure`.
  template <class Failure, class Body, class Line>
  auto guard(Failure&& failure, Body&& body, Line&& line) -> decltype(body()) {
    return boundary(failure, body, [&](const plat::ComError& e) {
      line();
      report(e);
    });
  }

  // A transaction's failure: its HRESULT (negative), so that it differs from success (0).
  static int error_code(const plat::ComError& e) { return e.code(); }

  void report(const plat::ComError& e) {
    std::string text = format_report("CADODataBase", e);
    last_error_description_ = e.description().value_or("");
    // The stored text starts with the masked connection string, but the delivered report does not:
    // `text` is copied in here and moved out below without that prefix.
    last_error_text_ = "Connection String = " + mask_passwords(connection_string_) + "\n" + text;
    last_error_code_ = e.code();
    reporting_.deliver(std::move(text));
  }

  void teardown() noexcept {
    // Dropping the reference may not end the Connection, as someone can still hold one from
    // GetActiveConnection, so it is discarded explicitly first.
    if (connection_) connection_->discard();
    connection_ = Ref<Connection>();
    connection_string_.clear();
    last_error_text_.clear();
    last_error_code_ = 0;
  }

  Ref<Connection> connection_;
  std::string connection_string_;
  std::string last_error_text_;
  std::string last_error_description_;
  HRESULT last_error_code_ = 0;
  int records_affected_ = 0;
  int timeout_ = 0;
  Reporting reporting_;
};

}  // namespace

CADODataBase* new_database() { return new DataBase(); }

}  // namespace dbx
