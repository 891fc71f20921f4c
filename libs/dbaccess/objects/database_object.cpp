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

class DataBase final : public CADODataBase {
 public:
  DataBase() : connection_(make_ref<Connection>()) {}
  ~DataBase() { teardown(); }

  CADODataBase* Destroy(int flags) override {
    teardown();
    if (flags & 1) delete this;
    return this;
  }

  void SetShowErrors(int show) override { reporting_.show = show; }

  int Open(const char* connection, const char* user, const char* password) override {
    if (IsOpen()) Close();
    const std::string given = text_or_empty(connection);
    const char* u = text_or_empty(user);
    const char* p = text_or_empty(password);
    if (!given.empty()) connection_string_ = given;
    try {
      Connection& c = conn();
      if (timeout_ != 0) c.set_connection_timeout(timeout_);
      c.open(connection_string_, u, p);
      return 1;
    } catch (const plat::ComError& e) {
      // A password never reaches a report: the connection string's and the argument.
      reporting_.set_line("DB Method: Open(%s,%s,%s)", mask_passwords(given).c_str(), u, *p ? "***" : "");
      report(e);
      return 0;
    }
  }

  IDbxConnection* GetActiveConnection() override { return Ref<Connection>(connection_).detach(); }

  int Execute(const char* statement) override {
    records_affected_ = 0;
    try {
      Connection& c = conn();
      c.set_cursor_location(ado::adUseClient);
      records_affected_ = static_cast<int>(c.execute(text_or_empty(statement), ado::adExecuteNoRecords));
      return 1;
    } catch (const plat::ComError& e) {
      reporting_.set_line("DB Method: Execute(%s)", text_or_empty(statement));
      report(e);
      return 0;
    }
  }

  int GetRecordsAffected() override { return records_affected_; }

  int GetRecordCount(IDbxRecordset* rs) override {
    if (!rs) raise(E_POINTER, "Нет набора записей");
    auto* impl = dynamic_cast<Recordset*>(rs);
    if (!impl) raise(E_POINTER, "Набор записей создан не этой библиотекой");
    const Ref<Recordset> hold = Ref<Recordset>::share(impl);
    Recordset& r = *hold;
    if (r.eof() && r.bof()) return 0;
    if (r.cursor_type() == ado::adOpenForwardOnly) {
      r.move_first();
      const int n = count_rows(r);
      if (n > 0) r.move_first();
      return n;
    }
    try {
      const long known = r.record_count();
      if (known != -1) return static_cast<int>(known);
      if (!r.eof()) r.move_first();
      const int n = count_rows(r);
      if (n > 0) r.move_first();
      return n;
    } catch (const plat::ComError& e) {
      reporting_.set_line("DB Method: GetRecordCount(pRs)");
      report(e);
      return 0;
    }
  }

  int BeginTransaction() override {
    try {
      return conn().begin_trans();
    } catch (const plat::ComError& e) {
      reporting_.set_line("DB Method: BeginTransaction()");
      report(e);
      return 0;
    }
  }

  // A failure gives its HRESULT (negative), so that it differs from success (0).
  int CommitTransaction() override {
    try {
      conn().commit_trans();
      return 0;
    } catch (const plat::ComError& e) {
      reporting_.set_line("DB Method: CommitTransaction()");
      report(e);
      return e.code();
    }
  }

  int RollbackTransaction() override {
    try {
      conn().rollback_trans();
      return 0;
    } catch (const plat::ComError& e) {
      reporting_.set_line("DB Method: RollbackTransaction()");
      report(e);
      return e.code();
    }
  }

  int IsOpen() override { return connection_ && connection_->is_open() ? 1 : 0; }

  void Close() override {
    if (IsOpen()) connection_->close();
  }

  void SetConnectionMode(int mode) override {
    try {
      conn().set_mode(mode);
    } catch (const plat::ComError& e) {
      reporting_.set_line("DB Method: SetConnectionMode(%d,...)", mode);
      report(e);
    }
  }

  void SetConnectionString(const char* connection) override { connection_string_ = text_or_empty(connection); }
  plat::Variant GetConnectionString() override { return text_variant(connection_string_); }
  plat::Variant GetLastErrorString() override { return text_variant(last_error_text_); }
  int GetLastErrorCode() override { return last_error_code_; }
  plat::Variant GetErrorDescription() override { return text_variant(last_error_description_); }
  void SetConnectionTimeout(int seconds) override { timeout_ = seconds; }

  int GetCountConnProp() override {
    try {
      return static_cast<int>(conn().properties().count());
    } catch (const plat::ComError& e) {
      reporting_.set_line("DB Method: GetCountConnProp()");
      report(e);
      return 0;
    }
  }

  plat::Variant GetConnNameProp(int index) override {
    try {
      return text_variant(conn().properties().item(index).name);
    } catch (const plat::ComError& e) {
      reporting_.set_line("DB Method: GetConnNameProp(%d)", index);
      report(e);
      return text_variant("");
    }
  }

  int GetConnValueProp(int index, plat::Variant* out) override {
    const std::string name = cp1251_of(GetConnNameProp(index).bstr());
    return GetConnValueProp(name.c_str(), out);
  }

  int GetConnValueProp(const char* name, plat::Variant* out) override {
    try {
      if (!out) raise(E_POINTER, "Нет места для значения");
      *out = conn().properties().item(text_or_empty(name)).get();
      return 1;
    } catch (const plat::ComError& e) {
      reporting_.set_line("DB Method: GetConnValueProp(%s)", text_or_empty(name));
      report(e);
      return 0;
    }
  }

  int SetConnValueProp(int index, plat::Variant* value) override {
    const std::string name = cp1251_of(GetConnNameProp(index).bstr());
    return name.empty() ? 0 : SetConnValueProp(name.c_str(), value);
  }

  int SetConnValueProp(const char* name, plat::Variant* value) override {
    try {
      if (!value) raise(E_POINTER, "Нет значения");
      const Properties& props = conn().properties();
      props.set(props.item(text_or_empty(name)), *value);
      return 1;
    } catch (const plat::ComError& e) {
      reporting_.set_line("DB Method: SetConnValueProp(%s,...)", text_or_empty(name));
      report(e);
      return 0;
    }
  }

  int Reserved2(int, int, int) override { return 0; }

 private:
  Connection& conn() {
    if (!connection_) raise(E_POINTER, "Объект базы данных уже разрушен");
    return *connection_;
  }

  static int count_rows(Recordset& r) {
    int n = 0;
    while (!r.eof()) {
      ++n;
      r.move_next();
    }
    return n;
  }

  void report(const plat::ComError& e) {
    std::string text = format_report("CADODataBase", e);
    last_error_description_ = e.description().value_or("");
    last_error_text_ = "Connection String = " + mask_passwords(connection_string_) + "\n" + text;
    last_error_code_ = e.code();
    reporting_.deliver(std::move(text));
  }

  void teardown() noexcept {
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
