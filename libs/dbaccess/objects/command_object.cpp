// The command object: a statement with parameters on a database's connection.
#include "libs/dbaccess/engine/command.h"
#include "libs/dbaccess/engine/errors.h"
#include "libs/dbaccess/engine/types.h"
#include "libs/dbaccess/objects/boundary.h"
#include "libs/dbaccess/objects/constructors.h"

namespace dbx {
namespace {

// Runs a statement with parameters by wrapping one engine Command. The constructor ties that
// Command to the database object's connection; later operations reach it through command(), which
// raises once Destroy has dropped it. Work on parameters, properties and execution passes through
// guard(), where a ComError becomes a report plus a fixed failure value, whereas the constructor
// and the setters for text, type and timeout let it reach the caller. Text, type and affected-row
// count are kept in fields, so their getters need no Command.
class CommandObject final : public CADOCommand {
 public:
  // A raise in here leaves through new, so a caller gets either an object bound to a connection or
  // an exception, not something in between.
  CommandObject(CADODataBase* db, const char* text, int type) : command_(make_ref<Command>()) {
    text_ = text_or_empty(text);
    command_->set_text(text_);
    type_ = type;
    command_->set_type(type);
    if (!db) raise(E_POINTER, "Нет объекта базы данных");
    // GetActiveConnection hands over a reference of its own. adopt takes it without adding
    // another, and `given` releases it on every way out, the raise below included.
    const Ref<IDbxConnection> given = Ref<IDbxConnection>::adopt(db->GetActiveConnection());
    // dynamic_cast yields null for a null pointer as well as for a foreign class, so one check
    // covers both.
    auto* connection = dynamic_cast<Connection*>(given.get());
    if (!connection) raise(E_POINTER, "У объекта базы данных нет соединения этой библиотеки");
    // share adds a second reference for the command, since `given` drops its own when the
    // constructor ends.
    command_->set_connection(Ref<Connection>::share(connection));
  }

  // Bit 0 of flags decides whether the memory goes too: Destroy(1) and Destroy(3) delete the
  // object, Destroy(0) just empties it. An emptied object still answers GetCommandType from its
  // field, but whatever needs the Command raises.
  CADOCommand* Destroy(int flags) override {
    // This drops one reference; a caller still holding the pointer from GetAdoCommand keeps the
    // Command alive.
    command_ = Ref<Command>();
    text_.clear();
    last_error_text_.clear();
    reporting_.method_line.clear();
    if (flags & 1) delete this;
    return this;
  }

  void SetShowErrors(int show) override { reporting_.show = show; }
  void SetCommandTimeout(long seconds) override { command().set_timeout(seconds); }

  // The copy in text_ is what GetCommandText reads, so field and command have to change together.
  void SetCommandText(const char* text) override {
    text_ = text_or_empty(text);
    command().set_text(text_);
  }

  void SetCommandType(int type) override {
    type_ = type;
    command().set_type(type);
  }

  // Read from the field, so a type changed directly on the Command is not seen here.
  int GetCommandType() override { return type_; }

  // The general form, where the typed overloads end up, so this one guard reports for them as
  // well. Gives 1, or 0 after a reported failure.
  int AddParameter(const char* name, int type, int direction, long size, plat::Variant value, int precision,
                   int scale) override {
    return guard(
        0,
        [&] {
          // The parameter is filled in completely before append, so a setter that raises leaves
          // the command's list as it was.
          auto p = make_ref<Parameter>();
          p->set_name(text_or_empty(name));
          p->set_type(type);
          p->set_direction(direction);
          p->set_size(size);
          p->set_value(std::move(value));
          p->set_precision(precision);
          p->set_scale(scale);
          command().append(std::move(p));
          return 1;
        },
        [&] {
          // Size and value are not written out: name "id", type 3 and direction 1 give
          // "AddParameter(id,3,1,lSize,...)".
          reporting_.set_line("Command Method: AddParameter(%s,%d,%d,lSize,...)", text_or_empty(name), type, direction);
        });
  }

  // The typed forms reach the general one through the table of operations.
  int AddParameter(const char* name, int type, int direction, long size, OleDateTime value) override {
    return AddParameter(name, type, direction, size, plat::Variant::from_date(value.date), 0, 0);
  }
  int AddParameter(const char* name, int type, int direction, long size, const char* value) override {
    return AddParameter(name, type, direction, size, text_variant(text_or_empty(value)), 0, 0);
  }
  int AddParameter(const char* name, int type, int direction, long size, double value, int precision,
                   int scale) override {
    // Among the typed forms this one alone passes precision and scale on; the others send 0 for
    // both.
    return AddParameter(name, type, direction, size, plat::Variant::from_r8(value), precision, scale);
  }
  int AddParameter(const char* name, int type, int direction, long size, long value) override {
    // The variant holds 32 bits, so the value has to fit in them even where long is wider.
    return AddParameter(name, type, direction, size, plat::Variant::from_i4(static_cast<std::int32_t>(value)), 0, 0);
  }
  int AddParameter(const char* name, int type, int direction, long size, short value) override {
    return AddParameter(name, type, direction, size, plat::Variant::from_i2(value), 0, 0);
  }

  // Appends a parameter built earlier through its own wrapper. The checks sit inside the guard, so
  // a null or foreign parameter is reported and gives 0 instead of raising.
  int AddParameter(CADOParameter* parameter) override {
    return guard(
        0,
        [&] {
          if (!parameter) raise(E_POINTER, "Нет объекта параметра");
          const Ref<IDbxParameter> given = Ref<IDbxParameter>::adopt(parameter->GetAdoParameter());
          auto* inner = dynamic_cast<Parameter*>(given.get());
          if (!inner) raise(E_POINTER, "Параметр создан не этой библиотекой");
          // Shares the very Parameter behind the wrapper; no copy is made here, and the wrapper
          // keeps its own reference.
          command().append(Ref<Parameter>::share(inner));
          return 1;
        },
        [&] { reporting_.set_line("Command Method: AddParameter(pAdoParameter)"); });
  }

  // An empty text comes back as a null variant, not as an empty string.
  plat::Variant GetCommandText() override { return text_.empty() ? plat::Variant::null() : text_variant(text_); }

  int Execute() override {
    // Reset ahead of the guard, so a failed run does not leave the previous count: after 5 rows
    // and then a failure, GetRecordsAffected gives 0.
    records_affected_ = 0;
    return guard(
        0,
        [&] {
          long count = 0;
          command().execute(&count);
          records_affected_ = static_cast<int>(count);
          return 1;
        },
        [&] { reporting_.set_line("Command Method: Execute()"); });
  }

  int GetRecordsAffected() override { return records_affected_; }
  // The temporary Ref adds a reference and detach gives it to the caller, who must release it.
  IDbxCommand* GetAdoCommand() override { return Ref<Command>(command_).detach(); }

  int RefreshParameters() override {
    return guard(0, [&] { return command().refresh_parameters(), 1; },
                 [&] { reporting_.set_line("Command Method: RefreshParameters()"); });
  }

  long GetCountParameters() override {
    // -1 marks a failure, because 0 is the proper count for a command without parameters.
    return guard(-1L, [&] { return command().parameter_count(); },
                 [&] { reporting_.set_line("Command Method: GetCountParameters()"); });
  }

  plat::Variant GetParameterName(int ordinal) override {
    // The ordinal goes on as given, with no range check in this class.
    return guard(plat::Variant::null(), [&] { return text_variant(command().parameter(ordinal).name()); },
                 [&] { reporting_.set_line("Command Method: GetParameterName(%d)", ordinal); });
  }

  int GetParameterType(int ordinal) override {
    return guard(-1, [&] { return command().parameter(ordinal).type(); },
                 [&] { reporting_.set_line("Command Method: GetParameterType(%d)", ordinal); });
  }

  int GetParameterDirection(int ordinal) override {
    return guard(-1, [&] { return command().parameter(ordinal).direction(); },
                 [&] { reporting_.set_line("Command Method: GetParameterDirection(%d)", ordinal); });
  }

  long GetParameterSize(int ordinal) override {
    // A failure gives 0 as well, so the value alone does not tell it from a size of 0.
    return guard(0L, [&] { return command().parameter(ordinal).size(); },
                 [&] { reporting_.set_line("Command Method: GetParameterSize(%d)", ordinal); });
  }

  long GetParameterAttributes(int ordinal) override {
    return guard(0L, [&] { return command().parameter(ordinal).attributes(); },
                 [&] { reporting_.set_line("Command Method: GetParameterAttributes(%d)", ordinal); });
  }

  plat::Variant GetParameterValue(int ordinal) override {
    return guard(plat::Variant(), [&] { return command().parameter(ordinal).value(); },
                 [&] { reporting_.set_line("Command Method: GetParameterValue(%d)", ordinal); });
  }

  int SetParameterValue(int ordinal, plat::Variant value) override {
    // The body may already have moved `value` away when the call line is written, so that line
    // must not read it; it prints a fixed "vt".
    return guard(0, [&] { return command().parameter(ordinal).set_value(std::move(value)), 1; },
                 [&] { reporting_.set_line("Command Method: SetParameterValue(%d,vt)", ordinal); });
  }

  int SetParameterValue(int ordinal, const char* text) override {
    return guard(0, [&] { return command().parameter(ordinal).set_value(text_variant(text_or_empty(text))), 1; },
                 [&] { reporting_.set_line("Command Method: SetParameterValue(%d,%s)", ordinal, text_or_empty(text)); });
  }

  int SetParameterValue(int ordinal, double value) override {
    // The report rounds, the parameter does not: 3.14159 is stored in full and printed as 3.14,
    // padded to 12 characters.
    return guard(0, [&] { return command().parameter(ordinal).set_value(plat::Variant::from_r8(value)), 1; },
                 [&] { reporting_.set_line("Command Method: SetParameterValue(%d,%12.2f)", ordinal, value); });
  }

  int SetParameterValue(int ordinal, float value) override {
    return guard(0, [&] { return command().parameter(ordinal).set_value(plat::Variant::from_r4(value)), 1; },
                 [&] {
                   reporting_.set_line("Command Method: SetParameterValue(%d,%12.2f)", ordinal,
                                       static_cast<double>(value));
                 });
  }

  int SetParameterValue(int ordinal, int value) override {
    return guard(0, [&] { return command().parameter(ordinal).set_value(plat::Variant::from_i4(value)), 1; },
                 [&] { reporting_.set_line("Command Method: SetParameterValue(%d,%d)", ordinal, value); });
  }

  long GetCommandCountProp() override {
    return guard(0L, [&] { return command().properties().count(); },
                 [&] { reporting_.set_line("Command Method: GetCommandCountProp()"); });
  }

  plat::Variant GetCommandPropName(int ordinal) override {
    return guard(plat::Variant(), [&] { return text_variant(command().properties().item(ordinal).name); },
                 [&] { reporting_.set_line("Command Method: GetCommandPropName(%d)", ordinal); });
  }

  int GetCommandPropType(int ordinal) override {
    return guard(-1, [&] { return command().properties().item(ordinal).type; },
                 [&] { reporting_.set_line("Command Method: GetCommandPropType(%d)", ordinal); });
  }

  plat::Variant GetCommandPropValue(int ordinal) override {
    return guard(plat::Variant(), [&] { return command().properties().item(ordinal).get(); },
                 [&] { reporting_.set_line("Command Method: GetCommandPropValue(%d)", ordinal); });
  }

 private:
  // The one gate to the Command. Inside guard() its raise turns into a report; from the unguarded
  // setters it reaches the caller.
  Command& command() {
    if (!command_) raise(E_POINTER, "Объект команды уже разрушен");
    return *command_;
  }

  // An operation at the library's boundary: a failure writes its call line
  // (line()) and is reported, giving `failure`.
  template <class Failure, class Body, class Line>
  auto guard(Failure&& failure, Body&& body, Line&& line) -> decltype(body()) {
    // line() runs first so that the call line is in place when report() delivers. It is a callable
    // so that arguments are formatted on failure alone. The result type is the body's, so
    // `failure` has to convert to it.
    return boundary(failure, body, [&](const plat::ComError& e) {
      line();
      report(e);
    });
  }

  void report(const plat::ComError& e) {
    std::string text = format_report("CADOCommand", e);
    // Copied before the move below, after which `text` must not be read.
    last_error_text_ = text;
    last_error_code_ = e.code();
    reporting_.deliver(std::move(text));
  }

  Ref<Command> command_;
  int type_ = 0;
  int records_affected_ = 0;
  std::string text_;
  std::string last_error_text_;
  HRESULT last_error_code_ = 0;
  Reporting reporting_;
};

}  // namespace

CADOCommand* new_command(CADODataBase* db, const char* text, int type) { return new CommandObject(db, text, type); }

}  // namespace dbx
