// The recordset object: construction, opening, navigation and its error report.
#include <cstdint>
#include <string>

#include "dabrix/ado_enums.h"
#include "libs/dbaccess/engine/errors.h"
#include "libs/dbaccess/engine/schema_rowsets.h"
#include "libs/dbaccess/engine/types.h"
#include "libs/dbaccess/objects/constructors.h"
#include "libs/dbaccess/objects/recordset_object.h"
#include "platform/text/numfmt.h"

namespace dbx {
namespace {

// The settings as the object applies them: unknown values become static,
// client and optimistic.
int applied_cursor_type(int type) { return type >= ado::adOpenUnspecified && type <= ado::adOpenDynamic ? type : ado::adOpenStatic; }
// Only the exact server value selects the server; 0 or any stray number means the client.
int applied_location(int location) { return location == ado::adUseServer ? ado::adUseServer : ado::adUseClient; }
// The optimistic type itself also arrives at the default branch and comes back unchanged, as does
// every unknown number, such as 0 or 7.
int applied_lock_type(int type) {
  switch (type) {
    case ado::adLockUnspecified: case ado::adLockReadOnly: case ado::adLockPessimistic: case ado::adLockBatchOptimistic:
      return type;
    default: return ado::adLockOptimistic;
  }
}

// Compares characters directly instead of asking the locale, so bytes above 127 in a query are not
// mistaken for blanks.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The library's own connection behind a reference that a caller hands over.
Ref<Connection> own_connection(IDbxConnection* given) {
  // Null is passed on as an empty reference, not an error; callers that need a connection have to
  // check for it.
  if (!given) return Ref<Connection>();
  // The engine works with its own Connection class, so another implementation of the interface is
  // refused here.
  auto* c = dynamic_cast<Connection*>(given);
  if (!c) raise(E_POINTER, "Соединение создано не этой библиотекой");
  // Takes a further reference and leaves the caller's alone, so the caller still releases its own.
  return Ref<Connection>::share(c);
}

}  // namespace

// An index counts as a signed 16-bit number, as in locate and current: 65537 reads as "1" and
// 65535 as "-1".
std::string FieldKey::text() const { return name ? std::string(name) : std::to_string(static_cast<std::int16_t>(index)); }

// Without a database the object starts with an unopened recordset and command and gets its
// connection from a later Open. With one, the connection must already exist, or construction
// raises.
RecordsetObject::RecordsetObject(CADODataBase* db) : recordset_(make_ref<Recordset>()), command_(make_ref<Command>()) {
  if (!db) return;
  // GetActiveConnection hands over a counted reference; adopting it releases that reference at the
  // end of the constructor, while connection_ holds its own.
  const Ref<IDbxConnection> given = Ref<IDbxConnection>::adopt(db->GetActiveConnection());
  connection_ = own_connection(given.get());
  if (!connection_) raise(E_POINTER, "У объекта базы данных нет соединения");
}

CADORecordset* RecordsetObject::Destroy(int flags) {
  teardown();
  if (flags & 1) delete this;
  return this;
}

void RecordsetObject::teardown() noexcept {
  // Has to come first: Close needs both recordset_ and connection_ to see that rows are open and
  // to end a pending edit. As this function is noexcept, an exception escaping from any step would
  // end the program.
  Close();
  recordset_ = Ref<Recordset>();
  command_ = Ref<Command>();
  query_.clear();
  last_error_text_.clear();
  last_error_code_ = 0;
  edit_mode_ = 0;
  // Released last, so the connection outlives the object's references to the recordset and command
  // that may use it.
  connection_ = Ref<Connection>();
}

Recordset& RecordsetObject::rs() const {
  if (!recordset_) raise(E_POINTER, "У объекта нет набора записей");
  return *recordset_;
}

long RecordsetObject::locate(const FieldKey& key) const {
  if (key.name) return rs().field_index(key.name);
  const long index = static_cast<std::int16_t>(key.index);
  // The result is not used; the call is there so that a bad index can fail here, before locate
  // returns it.
  rs().field(index);
  return index;
}

const Cell& RecordsetObject::current(const FieldKey& key) const {
  const Recordset& r = rs();
  // Unlike locate, a numeric index goes straight to value() without fetching the field first.
  return r.value(key.name ? r.field_index(key.name) : static_cast<std::int16_t>(key.index));
}

// Delivers the message alone but keeps a longer text for GetLastErrorString, with the query in
// front. The text is put together before the message is moved away.
void RecordsetObject::report(const plat::ComError& e) {
  std::string message = plat::c_format(
      "Ошибка CADORecordset\n\tКод = %08lx\n\tЗначение = %s\n\tИсточник = %s\n\tОписание = %s\n",
      static_cast<unsigned long>(static_cast<std::uint32_t>(e.code())), e.error_message().c_str(),
      e.source() ? e.source()->c_str() : "(null)", e.description() ? e.description()->c_str() : "(null)");
  last_error_text_ = "Query = " + query_ + "\n" + message;
  last_error_code_ = e.code();
  reporting_.deliver(std::move(message));
}

plat::Variant RecordsetObject::GetQuery() { return text_variant(query_); }
plat::Variant RecordsetObject::GetLastErrorString() { return text_variant(last_error_text_); }

int RecordsetObject::RecordBinding(DbxRecordBinding*) {
  // Not guarded: this call raises whatever it is given and has no result.
  raise(E_NOINTERFACE, "Набор записей не поддерживает привязку записей к переменным");
}

// Opening --------------------------------------------------------------------

int RecordsetObject::Open(const char* text, int kind) { return Open(connection_.get(), text, kind); }

// The database is asked for a connection only if the object has none yet; otherwise db is ignored
// and may be null.
int RecordsetObject::Open(CADODataBase* db, const char* text, int kind) {
  Close();
  const char* given = text_or_empty(text);
  // Empty text keeps the previous query, so the same statement can be opened again. Setting it
  // before the guard also lets an error report name the query being opened.
  if (*given) query_ = given;
  return guard(
      0,
      [&] {
        if (!connection_) {
          if (!db) raise(E_POINTER, "Нет объекта базы данных");
          const Ref<IDbxConnection> from_db = Ref<IDbxConnection>::adopt(db->GetActiveConnection());
          connection_ = own_connection(from_db.get());
        }
        return open_on(connection_, kind);
      },
      [&] { reporting_.set_line("RS Method: Open(pDb,%s,%d)", given, kind); });
}

// The rows open on the connection passed in, which need not be the one the object holds.
int RecordsetObject::Open(IDbxConnection* connection, const char* text, int kind) {
  Close();
  const char* given = text_or_empty(text);
  if (*given) query_ = given;
  return guard(
      0,
      [&] {
        const Ref<Connection> conn = own_connection(connection);
        // Only an object without a connection takes this one over; a connection already held stays
        // in connection_.
        if (!connection_) connection_ = conn;
        return open_on(conn, kind);
      },
      [&] { reporting_.set_line("RS Method: Open(pConn,%s,%d)", given, kind); });
}

int RecordsetObject::open_on(const Ref<Connection>& connection, int kind) {
  std::size_t blanks = 0;
  while (blanks < query_.size() && is_blank(query_[blanks])) ++blanks;
  // The blanks are cut from query_ itself, so GetQuery and error texts show the trimmed form: with
  // two leading spaces, "  SELECT 1" becomes "SELECT 1".
  query_.erase(0, blanks);

  Recordset& r = rs();
  // A recordset whose connection was closed under it is still open here; ADO
  // would have closed it with its connection.
  if (r.is_open()) r.close();
  // In ADO the cursor type, location and lock type can be set only on a closed recordset, so they
  // are applied between the close above and the open below.
  r.set_cursor_type(applied_cursor_type(cursor_type_));
  r.set_cursor_location(applied_location(cursor_location_));
  r.set_lock_type(applied_lock_type(lock_type_));
  // Kinds 0 and 1 leave it to the engine to work out what the text is, 2 takes it as a table name
  // and 3 as a stored procedure. Any other kind gives 0 without a report, though the old rows are
  // closed by then.
  switch (kind) {
    case 0: case 1: r.open(connection, query_, ado::adCmdUnknown); break;
    case 2: r.open(connection, query_, ado::adCmdTable); break;
    case 3: {
      if (!command_) raise(E_POINTER, "У объекта нет команды");
      command_->set_connection(connection);
      command_->set_text(query_);
      command_->set_type(ado::adCmdStoredProc);
      // The procedure's rows go into a new recordset, so the cursor type and lock type set on r
      // above do not apply to them. If execute raises, recordset_ keeps the old, closed object.
      Ref<Recordset> rows = result_recordset();
      command_->execute(nullptr, rows.get());
      // From here on r may refer to a released recordset and must not be used.
      recordset_ = std::move(rows);
      break;
    }
    default: return 0;
  }
  return recordset_ ? 1 : 0;
}

Ref<Recordset> RecordsetObject::result_recordset() const {
  // As ADO hands back a command's rows: read-only, static on the client side,
  // forward-only on the server side.
  auto rows = make_ref<Recordset>();
  // Only the location comes from the object's settings; cursor_type_ and lock_type_ play no part.
  const int location = applied_location(cursor_location_);
  rows->set_cursor_location(location);
  rows->set_cursor_type(location == ado::adUseClient ? ado::adOpenStatic : ado::adOpenForwardOnly);
  rows->set_lock_type(ado::adLockReadOnly);
  return rows;
}

int RecordsetObject::OpenSchema(int schema, const char* schema_id) {
  return guard(
      0,
      [&] {
        // Both are checked first because schema_statement gets the dereferenced connection.
        if (!connection_ || !connection_->is_open()) raise(kErrInvalidConnection, "Соединение не открыто");
        Ref<Recordset> rows = result_recordset();
        // Filled before it replaces recordset_, so a failing schema query leaves the current rows
        // as they were. The object's query_ does not change either.
        rows->open_statement(connection_, schema_statement(*connection_, schema, text_or_empty(schema_id)),
                             plat::c_format("schema %d", schema));
        recordset_ = std::move(rows);
        return 1;
      },
      [&] { reporting_.set_line("RS Method: OpenSchema(%d,%s)", schema, text_or_empty(schema_id)); });
}

int RecordsetObject::Execute(CADOCommand* command) {
  // The current rows are closed before the command is looked at, so even a null command leaves the
  // object without open rows.
  if (IsOpen()) Close();
  return guard(
      0,
      [&] {
        if (!command) raise(E_POINTER, "Нет объекта команды");
        const Ref<IDbxCommand> given = Ref<IDbxCommand>::adopt(command->GetAdoCommand());
        // Borrowed from given, which therefore has to live until execute has finished.
        auto* inner = dynamic_cast<Command*>(given.get());
        if (!inner) raise(E_POINTER, "Команда создана не этой библиотекой");
        Ref<Recordset> rows = result_recordset();
        inner->execute(nullptr, rows.get());
        recordset_ = std::move(rows);
        return recordset_ ? 1 : 0;
      },
      [&] { reporting_.set_line("RS Method: Execute(CADOCommand*)"); });
}

void RecordsetObject::Close() {
  // With the connection closed, IsOpen answers 0 and nothing is done here, even if the recordset
  // still counts itself open; open_on deals with that case.
  if (!IsOpen()) return;
  // Closing never fails towards the caller, and a step that fails does not
  // keep the recordset open.
  auto step = [](auto&& body) { boundary(0, [&] { return body(), 0; }, quietly); };
  // A pending edit is cancelled while the rows are still open; then the sort is cleared, and only
  // then is the recordset closed. Each step has its own boundary, so a failure in one does not
  // stop the next.
  if (edit_mode_ != 0) step([&] { CancelUpdate(); });
  step([&] {
    if (!rs().sort().empty()) rs().set_sort("");
  });
  step([&] { rs().close(); });
  // Stands outside the steps, so it is reached even if cancelling or closing failed.
  end_edit();
}

int RecordsetObject::IsConnectionOpen() {
  if (!connection_) return 0;
  // Any state other than closed counts as open. Having no connection at all is an ordinary 0
  // without a report.
  return guard(0, [&] { return connection_->state() != ado::adStateClosed ? 1 : 0; },
               [&] { reporting_.set_line("RS Method: IsConnectionOpen()"); });
}

int RecordsetObject::IsOpen() {
  // Rows count as open only while the connection is open too, whatever the recordset says of
  // itself.
  if (!recordset_ || !IsConnectionOpen()) return 0;
  return guard(0, [&] { return recordset_->state() != ado::adStateClosed ? 1 : 0; },
               [&] { reporting_.set_line("RS Method: IsOpen()"); });
}

// As with GetActiveConnection below, the caller receives its own counted reference and has to
// release it.
IDbxRecordset* RecordsetObject::GetRecordset() { return Ref<Recordset>(recordset_).detach(); }
IDbxConnection* RecordsetObject::GetActiveConnection() { return Ref<Connection>(connection_).detach(); }

int RecordsetObject::Clone(CADORecordset* target) {
  return guard(
      0,
      [&] {
        auto* other = dynamic_cast<RecordsetObject*>(target);
        if (!other) raise(E_POINTER, "Нет набора записей этой библиотеки, в который делается копия");
        // Only the target's recordset is replaced; its connection, query and settings stay its
        // own.
        other->recordset_ = rs().clone();
        return 1;
      },
      [&] { reporting_.set_line("RS Method: Clone()"); });
}

int RecordsetObject::Requery() {
  // Nothing open means nothing to refresh, which counts as success, as it does in Resync.
  if (!IsOpen()) return 1;
  return guard(0, [&] { return rs().requery(), 1; }, [&] { reporting_.set_line("RS Method: Requery()"); });
}

int RecordsetObject::Resync() {
  if (!IsOpen()) return 1;
  return guard(0, [&] { return rs().resync(), 1; }, [&] { reporting_.set_line("RS Method: Resync()"); });
}

// Settings -------------------------------------------------------------------

int RecordsetObject::SetLockType(int type) {
  const int applied = applied_lock_type(type);
  // The recordset is set first and the field after it, so a refused change leaves the old setting
  // in place. Nothing is guarded here, and the exception goes to the caller; the two setters below
  // work the same way.
  rs().set_lock_type(applied);
  lock_type_ = applied;
  return 1;
}

int RecordsetObject::SetCursorType(int type) {
  const int applied = applied_cursor_type(type);
  rs().set_cursor_type(applied);
  cursor_type_ = applied;
  return 1;
}

int RecordsetObject::SetCursorLocation(int location) {
  const int applied = applied_location(location);
  rs().set_cursor_location(applied);
  // Kept for later openings: open_on applies it to the recordset, and result_recordset derives the
  // cursor type from it.
  cursor_location_ = applied;
  return 1;
}

int RecordsetObject::SetCasheSize(int rows) {
  return guard(0, [&] { return rs().set_cache_size(rows), 1; },
               [&] { reporting_.set_line("RS Method: SetCasheSize(%d)", rows); });
}

int RecordsetObject::SetMaxRecords(int rows) {
  return guard(0, [&] { return rs().set_max_records(rows), 1; },
               [&] { reporting_.set_line("RS Method: SetMaxRecords(%d)", rows); });
}

// Navigation -----------------------------------------------------------------

int RecordsetObject::move(void (Recordset::*step)(), const char* name) {
  // The name comes from the public method, so the call line shows what the caller used although
  // all moves share this body.
  return guard(0, [&] { return (rs().*step)(), 1; }, [&] { reporting_.set_line("RS Method: %s()", name); });
}

int RecordsetObject::at_end(bool (Recordset::*test)() const, const char* name) {
  // A failure answers 1, as if the end had been reached, so a loop that runs until IsEof stops
  // instead of going on forever.
  return guard(1, [&] { return (rs().*test)() ? 1 : 0; }, [&] { reporting_.set_line("RS Method: %s()", name); });
}

// The two spellings do the same and differ only in the name shown in the call line.
int RecordsetObject::IsEof() { return at_end(&Recordset::eof, "IsEof"); }
int RecordsetObject::IsEOF() { return at_end(&Recordset::eof, "IsEOF"); }
int RecordsetObject::IsBof() { return at_end(&Recordset::bof, "IsBof"); }
int RecordsetObject::IsBOF() { return at_end(&Recordset::bof, "IsBOF"); }
int RecordsetObject::MoveFirst() { return move(&Recordset::move_first, "MoveFirst"); }
int RecordsetObject::MoveNext() { return move(&Recordset::move_next, "MoveNext"); }
int RecordsetObject::MovePrevious() { return move(&Recordset::move_previous, "MovePrevious"); }
int RecordsetObject::MoveLast() { return move(&Recordset::move_last, "MoveLast"); }

int RecordsetObject::GetRecordCount() {
  // Both ends at once mean there are no rows. As at_end answers 1 on failure, an object without a
  // recordset also leaves here with 0.
  if (IsEof() && IsBof()) return 0;
  if (GetCursorType() == ado::adOpenForwardOnly) {
    // Only a walk counts the rows of a forward-only cursor.
    MoveFirst();
    int n = 0;
    while (!rs().eof()) {
      ++n;
      // A failed move would never bring the end nearer, so the walk stops and the rows counted so
      // far are returned.
      if (!MoveNext()) break;
    }
    // The walk ends past the last row, so the cursor goes back to the first one. The caller's
    // former position is not restored.
    if (n > 0) MoveFirst();
    return n;
  }
  // A failure here leaves its call line without a report of its own.
  return boundary(
      0,
      [&] {
        Recordset& r = rs();
        const long known = r.record_count();
        // ADO gives -1 when it cannot tell the number of rows; any other count is returned without
        // moving the cursor.
        if (known != -1) return static_cast<int>(known);
        if (!r.eof()) r.move_first();
        int n = 0;
        // With three rows n reaches 3 as the cursor passes the last one; the line below then
        // returns to the first row, not to where the caller stood.
        for (; !r.eof(); r.move_next()) ++n;
        if (n > 0) r.move_first();
        return n;
      },
      [&](const plat::ComError&) { reporting_.set_line("RS Method: GetRecordCount()"); });
}

int RecordsetObject::GetAbsolutePage() {
  // Failure gives -1, the same value as ADO's adPosUnknown, so only the report tells the two
  // apart.
  return guard(-1, [&] { return static_cast<int>(rs().absolute_page()); },
               [&] { reporting_.set_line("RS Method: GetAbsolutePage()"); });
}

int RecordsetObject::SetAbsolutePage(int page) {
  return guard(0, [&] { return rs().set_absolute_page(page), 1; },
               [&] { reporting_.set_line("RS Method: SetAbsolutePage(%d)", page); });
}

int RecordsetObject::GetPageCount() {
  return guard(-1, [&] { return static_cast<int>(rs().page_count()); },
               [&] { reporting_.set_line("RS Method: GetPageCount()"); });
}

int RecordsetObject::GetPageSize() {
  return guard(-1, [&] { return static_cast<int>(rs().page_size()); },
               [&] { reporting_.set_line("RS Method: GetPageSize()"); });
}

void RecordsetObject::SetPageSize(int rows) {
  // The result of guard is dropped, so a refused size shows only in the report.
  guard(0, [&] { return rs().set_page_size(rows), 1; },
        [&] { reporting_.set_line("RS Method: SetPageSize(%d)", rows); });
}

int RecordsetObject::GetAbsolutePosition() {
  return guard(-1, [&] { return static_cast<int>(rs().absolute_position()); },
               [&] { reporting_.set_line("RS Method: GetAbsolutePosition()"); });
}

int RecordsetObject::SetAbsolutePosition(int position) {
  // Success returns the position read back, not 1. That read has its own guard, so if it fails the
  // result is -1 and the report names GetAbsolutePosition.
  return guard(-1, [&] { return rs().set_absolute_position(position), GetAbsolutePosition(); },
               [&] { reporting_.set_line("RS Method: SetAbsolutePosition(%d)", position); });
}

// Has no connection yet: one of the Open overloads that take a database or a connection has to
// supply it.
CADORecordset* new_recordset() { return new RecordsetObject(); }

CADORecordset* new_recordset(CADODataBase* db) {
  // The constructor would accept null and build an object without a connection, so the check has
  // to be made here.
  if (!db) raise(E_POINTER, "Нет объекта базы данных");
  return new RecordsetObject(db);
}

}  // namespace dbx
