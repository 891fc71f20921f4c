// Commands and parameters as ADO's Command and Parameter objects behave, over
// SQLite: a command text (or table name) bound to a connection, with parameters
// whose values bind to the statement's '?' markers in order. Failures raise
// plat::ComError.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dabrix/IDbxCommand.h"
#include "dabrix/IDbxParameter.h"
#include "libs/dbaccess/engine/connection.h"
#include "libs/dbaccess/engine/properties.h"
#include "libs/dbaccess/engine/recordset.h"
#include "libs/dbaccess/engine/ref.h"
#include "platform/types/variant.h"

namespace dbx {

// Values are kept as given; they take the parameter's type when bound.
class Parameter final : public Counted<IDbxParameter> {
 public:
  Parameter() = default;

  const std::string& name() const { return name_; }
  void set_name(std::string_view name) { name_ = std::string(name); }
  int type() const { return type_; }
  void set_type(int type);            // raises kErrInvalidArgument for an unknown type
  int direction() const { return direction_; }
  void set_direction(int direction);  // raises kErrInvalidArgument
  long size() const { return size_; }
  void set_size(long size);           // raises kErrInvalidArgument below 0
  int precision() const { return precision_; }
  void set_precision(int precision) { precision_ = precision & 0xFF; }  // a byte
  int scale() const { return scale_; }
  void set_scale(int scale) { scale_ = scale & 0xFF; }
  long attributes() const;  // from the type: signed numbers, long texts and binaries
  const plat::Variant& value() const { return value_; }
  void set_value(plat::Variant value) { value_ = std::move(value); }
  // Input and input-output parameters bind to markers; the others do not.
  bool binds() const;

 private:
  std::string name_;
  int type_ = 0;
  int direction_ = 1;
  long size_ = 0;
  int precision_ = 0;
  int scale_ = 0;
  plat::Variant value_;
};

class Command final : public Counted<IDbxCommand> {
 public:
  Command();

  const std::string& text() const { return text_; }
  void set_text(std::string_view text) { text_ = std::string(text); }
  int type() const { return type_; }
  void set_type(int type);            // raises kErrInvalidArgument for an unknown command type
  long timeout() const { return timeout_; }
  void set_timeout(long seconds);     // raises kErrInvalidArgument below 0
  // An open connection; raises kErrInvalidConnection for a closed one.
  void set_connection(Ref<Connection> connection);
  const Ref<Connection>& connection() const { return connection_; }
  const Properties& properties() const { return properties_; }

  // Parameters: variable-length types need a size (kErrInvalidParamInfo), an
  // object goes in once (kErrObjectInCollection); by ordinal kErrItemNotFound.
  void append(Ref<Parameter> parameter);
  long parameter_count() const { return static_cast<long>(parameters_.size()); }
  Parameter& parameter(long ordinal) const;
  // One input parameter of type adVariant for each marker of the statement; for
  // a stored procedure, its declared parameters with their names and types.
  void refresh_parameters();

  // Runs the command with its parameters. A query's rows come back open in rows
  // (when given); an action's count goes to *affected (-1 for a query).
  void execute(long* affected, Recordset* rows = nullptr);

 private:
  // The statement with the parameters' values bound: the kept action, or the
  // connection's (prepare_query, whose schema check stays in hold for a kept
  // query). *stamp: the schema stamp read before a statement was prepared.
  std::shared_ptr<Statement> prepare_bound(long long* stamp, SchemaHold& hold);

  std::string text_;
  int type_ = -1;  // unspecified
  long timeout_ = 30;
  Ref<Connection> connection_;
  std::vector<Ref<Parameter>> parameters_;
  Properties properties_;
  // The action statement of the last execution, translated and prepared,
  // which the next runs again while the text, type, connection and schema
  // are the same: translating costs far more than running. Queries are kept
  // by the connection.
  Statement kept_;
  std::string kept_text_;
  int kept_type_ = 0;
  const Connection* kept_on_ = nullptr;
  long long kept_stamp_ = 0;
};

}  // namespace dbx
