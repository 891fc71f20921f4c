/*
 * Turns a command's text, type and parameter objects into a bound SQLite statement and runs it.
 * execute() calls prepare_bound(), which takes the kept action statement or asks the connection
 * for one and binds the values in order; a query then goes to the recordset and an action to
 * Connection::run(). An action fit for another run returns to kept_ with the text, type,
 * connection and schema stamp it was prepared under. A connection must be set before
 * refresh_parameters() or execute().
 */
#include "libs/dbaccess/engine/command.h"

#include <sqlite3.h>

#include "dabrix/ado_enums.h"
#include "libs/dbaccess/engine/errors.h"
#include "libs/dbaccess/engine/types.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"

namespace dbx {

using namespace ado;

void Parameter::set_type(int type) {
  if (!is_known_type(type)) raise(kErrInvalidArgument, plat::c_format("Неизвестный тип параметра %d", type));
  type_ = type;
}

void Parameter::set_direction(int direction) {
  if (direction < adParamUnknown || direction > adParamReturnValue)
    raise(kErrInvalidArgument, plat::c_format("Неизвестное направление параметра %d", direction));
  direction_ = direction;
}

void Parameter::set_size(long size) {
  if (size < 0) raise(kErrInvalidArgument, plat::c_format("Недопустимый размер параметра %ld", size));
  size_ = size;
}

long Parameter::attributes() const { return parameter_attributes(type_); }

bool Parameter::binds() const {
  // An unknown direction counts as input. An output parameter takes no marker, so for input,
  // output, input the values go to markers 1 and 2.
  return direction_ == adParamInput || direction_ == adParamInputOutput || direction_ == adParamUnknown;
}

Command::Command() {
  // The callbacks capture this, so they hold only while the command stays at its address.
  properties_.add({"Command Time Out", adInteger, [this] { return plat::Variant::from_i4(static_cast<std::int32_t>(timeout_)); },
                   [this](const plat::Variant& v) {
                     const auto n = v.to_int32();
                     if (!n) raise(kErrDataConversion, "Время ожидания задается числом секунд");
                     set_timeout(n.value);
                   }});
  properties_.add({"Maximum Rows", adInteger, [] { return plat::Variant::from_i4(0); }, {}});
  properties_.add({"Parameter Count", adInteger,
                   [this] { return plat::Variant::from_i4(static_cast<std::int32_t>(parameters_.size())); }, {}});
}

void Command::set_type(int type) {
  // Exactly one type is accepted; a combination of the bits is refused.
  switch (type) {
    case adCmdUnspecified: case adCmdText: case adCmdTable: case adCmdStoredProc: case adCmdUnknown: case adCmdFile:
    case adCmdTableDirect:
      type_ = type;
      return;
    default: raise(kErrInvalidArgument, plat::c_format("Неизвестный тип команды %d", type));
  }
}

void Command::set_timeout(long seconds) {
  if (seconds < 0) raise(kErrInvalidArgument, plat::c_format("Недопустимое время ожидания %ld", seconds));
  timeout_ = seconds;
}

void Command::set_connection(Ref<Connection> connection) {
  if (!connection || !connection->is_open()) raise(kErrInvalidConnection, "Соединение не открыто");
  connection_ = std::move(connection);
}

void Command::append(Ref<Parameter> parameter) {
  if (!parameter) raise(E_POINTER, "Нет параметра");
  // Compares objects, not names, so two parameters may share a name.
  for (const Ref<Parameter>& p : parameters_)
    if (p.get() == parameter.get()) raise(kErrObjectInCollection, "Параметр '" + parameter->name() + "' уже добавлен");
  if (is_variable_length(parameter->type()) && parameter->size() == 0)
    raise(kErrInvalidParamInfo, "У параметра '" + parameter->name() + "' переменной длины не задан размер");
  parameters_.push_back(std::move(parameter));
}

Parameter& Command::parameter(long ordinal) const {
  if (ordinal < 0 || ordinal >= parameter_count())
    raise(kErrItemNotFound, plat::c_format("Нет параметра с номером %ld", ordinal));
  return *parameters_[static_cast<std::size_t>(ordinal)];
}

void Command::refresh_parameters() {
  if (!connection_) raise(kErrInvalidConnection, "Команда не связана с соединением");
  Statement st = connection_->prepare(text_, type_);
  // Collected aside, so a failure leaves the old list. On success new objects replace the old
  // ones, and values set earlier go with them.
  std::vector<Ref<Parameter>> found;
  for (const JetParameter& declared : st.declared_parameters()) {
    auto p = make_ref<Parameter>();
    p->set_name(plat::utf8_to_cp1251(declared.name));
    p->set_type(declared.type.empty() ? adVariant : column_type_of(declared.type).type);
    found.push_back(std::move(p));
  }
  // Markers are counted only when the statement declares no parameters of its own.
  const int n = found.empty() ? sqlite3_bind_parameter_count(st.get()) : 0;
  for (int i = 1; i <= n; ++i) {
    auto p = make_ref<Parameter>();
    const char* name = sqlite3_bind_parameter_name(st.get(), i);
    // SQLite's name includes its prefix character, which is skipped; a plain '?' has no name and
    // becomes "Param1", "Param2" and so on.
    p->set_name(name && name[1] ? std::string(name + 1) : plat::c_format("Param%d", i));
    p->set_type(adVariant);
    found.push_back(std::move(p));
  }
  parameters_ = std::move(found);
}

std::shared_ptr<Statement> Command::prepare_bound(long long* stamp, SchemaHold& hold) {
  if (!connection_) raise(kErrInvalidConnection, "Команда не связана с соединением");
  if (!connection_->is_open()) raise(kErrInvalidConnection, "Соединение не открыто");
  // The kept statement serves again only if nothing it was prepared under has changed. The
  // database handle is compared as well as the connection, since a connection closed and reopened
  // keeps its address.
  std::shared_ptr<Statement> st;
  *stamp = -1;
  // A folder of dBase tables looks for new files at each statement.
  if (kept_.get() && !connection_->is_dbase() && kept_on_ == connection_.get() &&
      sqlite3_db_handle(kept_.get()) == connection_->db() && kept_text_ == text_ && kept_type_ == type_) {
    *stamp = connection_->schema_stamp();
    // A stamp of -1 means the schema version could not be read, so it proves nothing.
    if (*stamp != -1 && *stamp == kept_stamp_) {
      // Moved out, so kept_ is empty during the run and a failed statement is not kept; execute()
      // puts it back after success.
      st = std::make_shared<Statement>(std::move(kept_));
      sqlite3_reset(st->get());
      // A reset alone leaves the previous run's values bound.
      sqlite3_clear_bindings(st->get());
    }
  }
  if (!st) {
    kept_ = Statement();
    st = connection_->prepare_query(text_, type_, hold, stamp);
  }
  const int places = sqlite3_bind_parameter_count(st->get());
  const int declared = static_cast<int>(st->declared_parameters().size());
  // Declared parameters set the number wanted even if the text uses fewer: with 3 declared and 2
  // places, three values are required and the third is counted but not bound.
  const int markers = declared > 0 ? declared : places;
  int index = 0;
  for (const Ref<Parameter>& p : parameters_) {
    if (!p->binds()) continue;
    if (++index > markers)
      raise(E_INVALIDARG, plat::c_format("Параметров больше, чем мест для них в команде (%d)", markers));
    if (index <= places) bind_as_type(st->get(), index, p->value(), p->type());
  }
  if (index < markers)
    raise(kDbParamNotOptional, plat::c_format("Команде нужно параметров: %d, задано: %d", markers, index));
  return st;
}

void Command::execute(long* affected, Recordset* rows) {
  long long stamp = -1;
  SchemaHold hold;
  std::shared_ptr<Statement> st = prepare_bound(&stamp, hold);
  long count = -1;
  if (rows) {
    // The recordset takes over the statement, along with the stamp of the schema check in hold.
    rows->open_statement(connection_, std::move(st), text_, &count, hold.stamp());
  } else if (st->returns_rows()) {
    // A row left unread would keep the statement's read lock on the file.
    const int rc = sqlite3_step(st->get());
    if (rc == SQLITE_ROW) sqlite3_reset(st->get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) connection_->fail(rc);
  } else {
    count = connection_->run(*st);
    // A saved procedure's text lives in catalogue rows that no schema version
    // covers, so its statement is made afresh each run.
    if (st->get() && stamp != -1 && type_ != adCmdStoredProc && st->constraint_change().kind == JetConstraintChange::kNone &&
        st->dbase_definition().empty() && st.use_count() == 1) {
      // Moving the statement out would empty it for any other owner, hence the test for a single
      // owner above.
      sqlite3_reset(st->get());
      kept_ = std::move(*st);
      kept_text_ = text_;
      kept_type_ = type_;
      kept_on_ = connection_.get();
      // This stamp was read before the run, so an action that changes the schema no longer matches
      // it next time and is prepared again.
      kept_stamp_ = stamp;
    }
  }
  if (affected) *affected = count;
}

}  // namespace dbx
