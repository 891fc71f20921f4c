// The connection to one database file, as ADO's Connection object behaves, over
// SQLite: opening by a connection string, one statement at a time through the
// Jet SQL translator, nested transactions, properties. Texts are Windows-1251;
// failures raise plat::ComError (codes from errors.h).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dabrix/IDbxConnection.h"
#include "libs/dbaccess/engine/properties.h"
#include "libs/dbaccess/engine/ref.h"
#include "libs/dbaccess/engine/share_lock.h"
#include "libs/dbaccess/jetsql/translator.h"

struct sqlite3;
struct sqlite3_stmt;

namespace dbx {

class DbaseFolder;
struct Field;

// One prepared statement, finalized with the object.
class Statement {
 public:
  Statement() = default;
  Statement(sqlite3_stmt* st, bool hidden_rowid) : st_(st), hidden_rowid_(hidden_rowid) {}
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  ~Statement();

  sqlite3_stmt* get() const { return st_; }
  bool returns_rows() const;
  // Column 0 is the row's rowid, which no field shows (a whole table opened).
  bool hidden_rowid() const { return hidden_rowid_; }
  // A stored procedure's declared parameters, in the order callers give their
  // values; the statement's places may be fewer (a parameter left unused).
  const std::vector<JetParameter>& declared_parameters() const { return declared_; }
  void set_declared_parameters(std::vector<JetParameter> parameters) { declared_ = std::move(parameters); }
  // Of the declared parameters, the last ones that no declaration made: names
  // in brackets that name no field, which Jet takes for parameters (their
  // type is empty). A statement run without values for them is refused.
  int undeclared_parameters() const { return undeclared_; }
  void set_undeclared_parameters(int count) { undeclared_ = count; }
  // Raises Jet's "too few parameters" when the statement has such names.
  void check_no_parameters_missing() const;
  // The Jet types of a query's fields where the translator told them
  // (JetTranslation::field_types); empty for a table or a schema rowset.
  const std::vector<std::string>& field_types() const { return field_types_; }
  void set_field_types(std::vector<std::string> types) { field_types_ = std::move(types); }
  // The names Jet gives a query's fields where they differ from SQLite's
  // (JetTranslation::field_names): UTF-8, "" where SQLite's name stands.
  const std::vector<std::string>& field_names() const { return field_names_; }
  void set_field_names(std::vector<std::string> names) { field_names_ = std::move(names); }
  // A change of a table's constraints that no SQLite statement makes: such a
  // statement holds no prepared statement, and run() makes the change.
  const JetConstraintChange& constraint_change() const { return constraint_; }
  void set_constraint_change(JetConstraintChange change) { constraint_ = std::move(change); }
  // A table definition on a folder of dBase tables (translated, UTF-8), which
  // run() makes on the folder's files instead of a prepared statement.
  const std::string& dbase_definition() const { return dbase_definition_; }
  void set_dbase_definition(std::string sql) { dbase_definition_ = std::move(sql); }
  // The fields a recordset described from the statement's columns under a
  // schema stamp, kept for the next reading under the same schema.
  struct Described {
    long long stamp = -1;
    int reprepares = 0;  // SQLite's count of new programs made for the statement
    std::shared_ptr<const std::vector<Field>> fields;
    // The rows the last reading found: the next one reserves room for as many.
    std::size_t rows = 0;
  };
  const Described& described() const { return described_; }
  void set_described(Described d) const { described_ = std::move(d); }
  void set_rows_read(std::size_t rows) const { described_.rows = rows; }

 private:
  sqlite3_stmt* st_ = nullptr;
  bool hidden_rowid_ = false;
  std::vector<JetParameter> declared_;
  int undeclared_ = 0;
  std::vector<std::string> field_types_;
  std::vector<std::string> field_names_;
  JetConstraintChange constraint_;
  std::string dbase_definition_;
  mutable Described described_;
};

// The main database's read transaction that a schema check began, held until
// release() so that a statement run meanwhile runs under the schema the check
// saw, and takes no second file lock and journal check. Lives within one call
// on its connection; never while an action or definition runs.
class SchemaHold {
 public:
  SchemaHold() = default;
  SchemaHold(const SchemaHold&) = delete;
  SchemaHold& operator=(const SchemaHold&) = delete;
  ~SchemaHold() { release(); }
  void release();
  // The schema stamp while held (nothing can change the schema then), else -1.
  long long stamp() const { return st_ ? stamp_ : -1; }

 private:
  friend class Connection;
  sqlite3_stmt* st_ = nullptr;
  long long stamp_ = -1;
};

// The command type in an options value (an ado::CommandType with execute
// flags); none, or adCmdUnspecified, counts as adCmdUnknown.
int command_type_of(int options);

// Jet nests at most five transactions.
constexpr int kMaxTransactionLevel = 5;

class Connection final : public Counted<IDbxConnection> {
 public:
  Connection();
  ~Connection() override;

  int GetState() override { return state(); }

  // Opens the database file that the string's "Data Source" names. The string
  // must name a Jet or ACE OLE DB provider; a file that does not exist is not
  // created; a Jet file, a password (in the string or as the argument) and other
  // data sources ("Extended Properties") are refused, except dBase (III, IV,
  // 5.0): then "Data Source" is a folder of dBase tables (dbase_folder.h). Mode "Read" (in the string
  // or set before) opens read-only. The mode's share ("Share Exclusive", "Share
  // Deny Write"...) holds between programs and between connections: a file
  // that another holder's share keeps from this one, or that this one's share
  // would keep from a holder, is refused as in use (kErrSharingViolation).
  void open(std::string_view connection_string, std::string_view user, std::string_view password);
  // Raises kErrInTransaction while a transaction is open.
  void close();
  // Closes whatever the state, rolling back an open transaction (destruction).
  void discard() noexcept;
  bool is_open() const { return db_ != nullptr; }
  int state() const;
  const std::string& connection_string() const { return connection_string_; }

  // Settings kept as given; those that only apply at open raise kErrObjectOpen
  // while open; bad values raise kErrInvalidArgument.
  int mode() const { return mode_; }
  void set_mode(int mode);
  int cursor_location() const { return cursor_location_; }
  void set_cursor_location(int location);
  int connection_timeout() const { return connection_timeout_; }
  void set_connection_timeout(int seconds);
  int command_timeout() const { return command_timeout_; }
  void set_command_timeout(int seconds);
  const Properties& properties() const { return properties_; }

  // Runs one statement (options: an ado::CommandType, with execute flags); rows
  // of a query are not kept. Records affected: the rows an action changed, 0 for
  // definitions, -1 for a query.
  long execute(std::string_view text, int options);

  // Transactions: BEGIN, then a savepoint for each nested level. begin_trans
  // returns the new level; commit and rollback end the innermost one.
  int begin_trans();
  void commit_trans();
  void rollback_trans();
  int transaction_level() const { return level_; }

  // Inside the library.
  sqlite3* db() const;  // raises kErrInvalidConnection when closed
  const std::string& file() const { return file_; }  // UTF-8 path of the open file
  bool read_only() const { return read_only_; }
  // Whether the database is a folder of dBase tables.
  bool is_dbase() const { return dbase_ != nullptr; }
  // The statement for a source of a command type: a Jet statement (translated),
  // a table's name (the whole table, rowid hidden in column 0), or for
  // adCmdUnknown whichever the text is, or for adCmdStoredProc the body of the
  // stored procedure (or view) of that name, its declared parameters numbered in
  // their order. Files raise kErrFeatureNotAvailable. SQLite's own tables
  // (sqlite_schema, sqlite_sequence, sqlite_stat1...) are hidden: a statement
  // that reads, writes or defines on one, itself or through a view, raises
  // kDbNoTable as for a table that is not there.
  Statement prepare(std::string_view source, int command_type);
  // The same for a statement that the caller runs at once: a query prepared
  // before for the same source and command type is used again when no
  // recordset holds it and the schema is the one it was translated against,
  // reset with its values cleared; a query prepared here is kept for that
  // (a bounded number, freed at close). The schema check's read transaction
  // stays in hold while the returned statement is a kept query, else hold is
  // released. *stamp (when given): the schema_stamp() read before a statement
  // was prepared here, -1 when none was.
  std::shared_ptr<Statement> prepare_query(std::string_view source, int command_type, SchemaHold& hold,
                                           long long* stamp = nullptr);
  // Translates a Jet statement (UTF-8) as statements run here are, against
  // this database's schema; false with the translator's message.
  bool translate(std::string_view jet, JetTranslation& out, std::string& error,
                 std::span<const std::string> parameter_names = {});
  // Steps a statement to its end, or makes its constraint change; the records
  // affected as execute() counts them.
  long run(Statement& st);
  // Raises the failure rc of a call on this connection.
  [[noreturn]] void fail(int rc);
  // A number that changes whenever the schema (main or temp) changes, by this
  // connection or another; -1 when it cannot be read.
  long long schema_stamp();
  // The same, read in a read transaction that stays open in hold (released
  // when the stamp cannot be read).
  long long schema_stamp(SchemaHold& hold);

 private:
  Statement prepare_sql(const std::string& sql, bool hidden_rowid, bool quiet = false);
  // A statement of the caller's: SQLite's own tables are hidden from it
  // (authorize). One that names such a table raises "no such table", as for
  // a table that is not there; other failures as prepare_sql.
  Statement prepare_caller(const std::string& sql, bool hidden_rowid, bool quiet, bool definition = false);
  static int authorize(void* self, int action, const char* a, const char* b, const char* c, const char* d);
  // While a caller's statement is prepared: whether it defines (its own
  // reads and writes of the schema are SQLite's), and the hidden table it named.
  struct CallerWatch {
    bool on = false;
    bool definition = false;
    std::string denied;
  };
  CallerWatch watch_;
  Statement prepare_table(std::string_view name);
  // A Jet statement (UTF-8), translated against this database's schema;
  // declared as a stored procedure's parameters, which the statement's
  // undeclared ones follow.
  Statement prepare_jet(std::string_view jet, std::vector<JetParameter> declared = {});
  struct SchemaObject {
    std::string type;  // "table" or "view"
    std::string name;  // as the schema keeps it, UTF-8
  };
  // The table or view of a name (Windows-1251), without regard to case; the
  // temporary views of linked tables count, SQLite's own tables do not.
  std::optional<SchemaObject> find_table(std::string_view name);
  void exec_plain(const char* sql);
  Statement with_rowid(Statement st, const std::string& sql);
  void open_excel(std::string_view connection_string, const std::string& data_source, std::string_view properties,
                  std::string_view user);
  void open_dbase(std::string_view connection_string, const std::string& data_source, int mode,
                  std::string_view user);

  // The names of the schema's tables, views and columns under their folded
  // case, for the translator to spell names as they are kept; read again when
  // the schema changes.
  friend class ConnectionSchema;
  struct NameSpellings {
    long long version = -1;
    std::vector<std::pair<std::string, std::string>> names;  // folded, stored (UTF-8)
  };
  NameSpellings spellings_;

  sqlite3* db_ = nullptr;
  // Kept for schema_stamp(), which runs once for every execution of a command;
  // finalized before the database closes. A hold has a statement of its own.
  Statement main_version_;
  Statement temp_version_;
  Statement held_version_;
  Statement schema_check_;  // reads the schema again when it changed
  // Queries kept for prepare_query(), several for one source while recordsets
  // hold them; the least recently used goes first.
  struct KeptQuery {
    std::string source;
    int type = 0;
    long long stamp = -1;
    std::uint64_t used = 0;
    std::shared_ptr<Statement> st;
  };
  static constexpr std::size_t kKeptQueries = 32;
  std::vector<KeptQuery> kept_queries_;
  unsigned long long rollbacks_ = 0;
  long long stamp_of(long long main, long long temp) const;
  std::uint64_t query_clock_ = 0;
  std::unique_ptr<DbaseFolder> dbase_;
  std::string connection_string_;
  std::string data_source_;  // as given, Windows-1251
  std::string user_;
  std::string file_;
  bool read_only_ = false;
  int mode_ = 0;
  int cursor_location_ = 2;
  int connection_timeout_ = 15;
  int command_timeout_ = 30;
  int level_ = 0;
  Properties properties_;
  ShareLock share_;
};

// What a stored procedure runs: its Jet statement and declared parameters.
struct ProcedureSource {
  std::string statement;
  std::vector<JetParameter> parameters;
};

// What a connection asks of the catalogue, which sits above it; the catalogue
// fills the table (catalog/catalog_seams.cpp).
struct CatalogSeams {
  // Attaches the linked tables of a connection just opened.
  void (*attach_links)(Connection& connection);
  // An ALTER TABLE constraint change, made by making the table again.
  void (*change_constraint)(Connection& connection, const JetConstraintChange& change);
  // A stored procedure's or view's statement; none when neither has the name.
  std::optional<ProcedureSource> (*procedure_source)(Connection& connection, std::string_view name);
};
extern const CatalogSeams catalog_seams;

// The file that a Data Source names (Windows-1251), as open() finds it: the
// exact path, else one that differs only in letter case. UTF-8; the path as
// given when neither exists.
std::string locate_database_file(std::string_view data_source);

// Writes a compacted copy of the database that the source connection string
// names to the file that the destination string names, which must not exist.
void compact_database(std::string_view source, std::string_view destination);

}  // namespace dbx
