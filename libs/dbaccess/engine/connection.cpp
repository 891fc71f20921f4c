/*
 * Opens a SQLite file, a folder of dBase tables or an Excel workbook behind one connection object
 * and turns Jet command texts into prepared SQLite statements. A text goes from prepare() to
 * prepare_table() or prepare_jet(), which translates it against the schema, and is prepared under
 * an authorizer that hides SQLite's own tables; execute() or run() then steps it. Transactions
 * nest through level_, which is corrected when SQLite has ended the transaction itself. Schema
 * stamps tell whether a kept statement still fits the schema. Compacting works apart from this,
 * through a connection of its own and a temporary copy.
 */
#include "libs/dbaccess/engine/connection.h"
#include "libs/dbaccess/engine/workbook.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>

#include "dabrix/ado_enums.h"
#include "libs/dbaccess/dbase/dbase_folder.h"
#include "libs/dbaccess/engine/connection_string.h"
#include "libs/dbaccess/engine/errors.h"
#include "libs/dbaccess/engine/types.h"
#include "libs/dbaccess/jetsql/functions.h"
#include "libs/dbaccess/jetsql/translator.h"
#include "platform/files/paths.h"
#include "platform/files/winerr.h"
#include "platform/libraries/boundary.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"

namespace dbx {
namespace {

using namespace ado;

// Whether an ORDER BY of the statement names a column by its position: a
// column put in front would shift it.
bool orders_by_position(std::string_view sql) {
  // Matches upper-case words with single spaces. A match inside a string literal does no harm
  // beyond with_rowid() leaving the rowid out.
  constexpr std::string_view kOrderBy = " ORDER BY ";
  for (std::size_t at = sql.find(kOrderBy); at != std::string_view::npos; at = sql.find(kOrderBy, at + 1)) {
    // Commas inside parentheses do not start a new term, and the bracket that closes a surrounding
    // subquery takes depth to -1 and ends the scan. In "Left(a, 2), 3" the 2 is passed over at
    // depth 1 and the 3 is found at depth 0.
    int depth = 0;
    bool term_start = true;
    for (std::size_t i = at + kOrderBy.size(); i < sql.size() && depth >= 0; ++i) {
      const char c = sql[i];
      if (term_start && c >= '0' && c <= '9') return true;
      if (c != ' ') term_start = false;
      if (c == '(') ++depth;
      if (c == ')') --depth;
      if (c == ',' && depth == 0) term_start = true;
    }
  }
  return false;
}

// How long a statement waits for another program's lock on the file before it
// fails as "file in use": long enough for the other side's short transactions.
constexpr int kBusyTimeoutMs = 5000;

// Providers whose connection strings name a database file.
bool is_sql_server_provider(std::string_view provider) {
  // Only the first 8 characters are compared, so a version suffix after the name is accepted.
  return provider.size() >= 8 && plat::cp1251_equal_nocase(provider.substr(0, 8), "SQLOLEDB");
}

bool is_file_provider(std::string_view provider) {
  // A provider matches by its beginning, whatever version number follows the last dot.
  auto starts = [&](std::string_view prefix) {
    return provider.size() >= prefix.size() && plat::cp1251_equal_nocase(provider.substr(0, prefix.size()), prefix);
  };
  return starts("Microsoft.Jet.OLEDB.") || starts("Microsoft.ACE.OLEDB.");
}

// A Mode value of a connection string: names joined by '|' or a number.
std::optional<int> parse_mode(std::string_view text) {
  static constexpr struct {
    const char* name;
    int mode;
  } kNames[] = {
      {"Read", adModeRead},
      {"Write", adModeWrite},
      {"ReadWrite", adModeReadWrite},
      {"Share Deny Read", adModeShareDenyRead},
      {"Share Deny Write", adModeShareDenyWrite},
      {"Share Exclusive", adModeShareExclusive},
      {"Share Deny None", adModeShareDenyNone},
      {"Recursive", adModeRecursive},
  };
  int mode = 0;
  std::size_t i = 0;
  // Running up to and including text.size() gives an empty text, or one ending in '|', a last
  // empty part, which is unknown and refuses the whole value. "Read|Share Deny None" gives 1 | 16
  // = 17.
  while (i <= text.size()) {
    std::size_t bar = text.find('|', i);
    if (bar == std::string_view::npos) bar = text.size();
    std::string_view part = text.substr(i, bar - i);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    bool known = false;
    // At most 8 digits are taken, so std::stoi cannot overflow.
    if (!part.empty() && part.find_first_not_of("0123456789") == std::string_view::npos && part.size() < 9) {
      mode |= std::stoi(std::string(part));
      known = true;
    }
    for (const auto& n : kNames) {
      if (plat::cp1251_equal_nocase(part, n.name)) {
        mode |= n.mode;
        known = true;
      }
    }
    if (!known) return std::nullopt;
    i = bar + 1;
  }
  return mode;
}

// Accepts the low five bits and the recursive flag; any other bit makes the mode invalid.
bool valid_mode(int mode) { return (mode & ~(0x1F | adModeRecursive)) == 0; }

// A Jet or ACE database carries its engine's name at offset 4.
bool is_jet_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // A file that cannot be read is not called a Jet file here; opening it with SQLite then reports
  // the failure.
  if (fd < 0) return false;
  // Four bytes before the name and the 15 characters of either name. A shorter file cannot match.
  char head[4 + 15];
  const ssize_t n = ::read(fd, head, sizeof head);
  ::close(fd);
  if (n != static_cast<ssize_t>(sizeof head)) return false;
  return std::memcmp(head + 4, "Standard Jet DB", 15) == 0 || std::memcmp(head + 4, "Standard ACE DB", 15) == 0;
}


// A source text that is only a name ("Items", "[Order details]"), or nothing.
std::optional<std::string> bare_name(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == ';')) text.remove_suffix(1);
  // Brackets allow spaces and other signs in the name. A ']' inside means there is more than one
  // name: "[a].[b]" leaves "a].[b" and is refused.
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
    text = text.substr(1, text.size() - 2);
    if (text.empty() || text.find(']') != std::string_view::npos) return std::nullopt;
    return std::string(text);
  }
  if (text.empty()) return std::nullopt;
  // Without brackets only letters, digits, '_' and bytes from 0x80 up pass, the last for Cyrillic
  // names in Windows-1251. "Items" is a name, "Order details" is not. The cast matters where char
  // is signed.
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (!(u >= 0x80 || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_'))
      return std::nullopt;
  }
  return std::string(text);
}

// SQLite's own tables: sqlite_schema (sqlite_master), sqlite_temp_schema,
// sqlite_sequence, sqlite_stat1...; SQLite keeps the prefix for itself.
bool is_engine_table(std::string_view name) {
  return name.size() >= 7 && plat::cp1251_equal_nocase(name.substr(0, 7), "sqlite_");
}

// The table of SQLite's that a definition names when SQLite refuses it before
// asking (CREATE INDEX, ALTER TABLE): "table sqlite_x may not be ..."; "" otherwise.
std::string engine_table_refused(std::string_view message) {
  constexpr std::string_view kTable = "table ";
  // "table sqlite_master may not be indexed" gives "sqlite_master"; a message of the same form
  // about another table gives "".
  const std::size_t end = message.find(" may not be ");
  if (!message.starts_with(kTable) || end == std::string_view::npos) return {};
  const std::string_view name = message.substr(kTable.size(), end - kTable.size());
  return is_engine_table(name) ? std::string(name) : std::string();
}

long clamp_count(sqlite3_int64 n) {
  // A larger count is reported as 2147483647.
  return n > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max() : static_cast<long>(n);
}

}  // namespace

// Paths written on Windows may differ from the file's name in letter case.
std::string locate_database_file(std::string_view data_source) {
  const std::string path = plat::path_to_native(plat::cp1251_to_utf8(data_source));
  if (plat::file_exists(path)) return path;
  // Tried only after the exact name, so a file spelled as given wins over one that differs in
  // case. When neither exists the given path comes back, and the caller reports it.
  if (auto found = plat::find_file_nocase(plat::path_folder(path), plat::path_file_name(path))) return *found;
  return path;
}

int command_type_of(int options) {
  // This value is -1, with every bit set, so it has to be caught before the mask below, which
  // would let all the type bits through.
  if (options == adCmdUnspecified) return adCmdUnknown;
  // Drops execution flags that share the number with the type: 129 (128 | 1) becomes 1, adCmdText.
  const int type = options & (adCmdText | adCmdTable | adCmdStoredProc | adCmdUnknown | adCmdFile | adCmdTableDirect);
  return type == 0 ? adCmdUnknown : type;
}

// --- Statement ---

Statement::Statement(Statement&& other) noexcept
    : st_(std::exchange(other.st_, nullptr)),
      hidden_rowid_(other.hidden_rowid_),
      declared_(std::move(other.declared_)),
      undeclared_(other.undeclared_),
      field_types_(std::move(other.field_types_)),
      field_names_(std::move(other.field_names_)),
      constraint_(std::move(other.constraint_)),
      dbase_definition_(std::move(other.dbase_definition_)),
      described_(std::move(other.described_)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  // Without this test, assigning a statement to itself would finalize it and then keep the dead
  // handle.
  if (this != &other) {
    sqlite3_finalize(st_);
    st_ = std::exchange(other.st_, nullptr);
    hidden_rowid_ = other.hidden_rowid_;
    declared_ = std::move(other.declared_);
    undeclared_ = other.undeclared_;
    field_types_ = std::move(other.field_types_);
    field_names_ = std::move(other.field_names_);
    constraint_ = std::move(other.constraint_);
    dbase_definition_ = std::move(other.dbase_definition_);
    described_ = std::move(other.described_);
  }
  return *this;
}

// SQLite ignores a null handle here, so a moved-from or empty statement needs no test.
Statement::~Statement() { sqlite3_finalize(st_); }

// A constraint change or a dBase definition has no SQLite statement and so counts as returning no
// rows.
bool Statement::returns_rows() const { return st_ && sqlite3_column_count(st_) > 0; }

// --- Connection ---

Connection::Connection() {
  properties_.add({"Data Source", adBSTR, [this] { return text_variant(data_source_); }, {}});
  properties_.add({"User ID", adBSTR, [this] { return text_variant(user_); }, {}});
  properties_.add({"Connect Timeout", adInteger, [this] { return plat::Variant::from_i4(connection_timeout_); },
                   [this](const plat::Variant& v) {
                     const auto n = v.to_int32();
                     if (!n) raise(kErrDataConversion, "Время ожидания задается числом секунд");
                     set_connection_timeout(n.value);
                   }});
  properties_.add({"DBMS Name", adBSTR, [] { return text_variant("SQLite"); }, {}});
  properties_.add({"DBMS Version", adBSTR, [] { return text_variant(sqlite3_libversion()); }, {}});
  properties_.add({"Read-Only Data Source", adBoolean,
                   [this] { return plat::Variant::from_bool(db_ != nullptr && read_only_); }, {}});
  properties_.add({"Transaction Level", adInteger, [this] { return plat::Variant::from_i4(level_); }, {}});
}

Connection::~Connection() { discard(); }

void Connection::discard() noexcept {
  // Makes a second call harmless, as when the destructor runs after close().
  if (!db_) return;
  if (level_ > 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  // The connection's own statements are finalized before the handle is closed.
  main_version_ = Statement();
  temp_version_ = Statement();
  held_version_ = Statement();
  schema_check_ = Statement();
  kept_queries_.clear();
  // The v2 form tolerates a statement that a recordset still shares: SQLite frees the database
  // when the last such statement is finalized.
  sqlite3_close_v2(db_);
  db_ = nullptr;
  dbase_.reset();
  level_ = 0;
  // Released last, so the share lock covers the file until SQLite has been told to close it.
  share_.release();
}

int Connection::state() const { return db_ ? adStateOpen : adStateClosed; }

void Connection::open(std::string_view connection_string, std::string_view user, std::string_view password) {
  if (db_) raise(kErrObjectOpen, "Соединение уже открыто");
  // Everything up to the share lock only reads the string and checks the request, so a refusal
  // there leaves the connection as it was.
  const std::optional<ConnectionString> cs = ConnectionString::parse(connection_string);
  if (!cs) raise(E_FAIL, "Строка подключения записана неверно: " + mask_passwords(connection_string));

  const std::string* provider = cs->find("Provider");
  if (!provider || provider->empty()) raise(kErrProviderNotFound, "В строке подключения не указан поставщик (Provider)");
  // Tested before the general refusal so that this provider gets its own message.
  if (is_sql_server_provider(*provider)) raise(kErrProviderNotFound, kSqlServerUnavailable);
  if (!is_file_provider(*provider)) raise(kErrProviderNotFound, "Поставщик '" + *provider + "' не поддерживается");

  const std::string* source = cs->find("Data Source");
  const std::string data_source = source ? *source : std::string();

  // A password counts whether it comes as the argument or under a password key of the string; an
  // empty one does not.
  bool has_password = !password.empty();
  for (const ConnKey& k : cs->keys())
    if (is_password_key(k.key) && !k.value.empty()) has_password = true;
  if (has_password)
    raise(kDbAuthFailed, "База данных '" + data_source +
                             "' открывается с паролем, а базы данных с паролем не поддерживаются");

  bool dbase = false, excel = false;
  // An absent or empty value means a plain database file. Otherwise it must describe Excel or
  // dBase, and Excel is tested first.
  if (const std::string* ext = cs->find("Extended Properties"); ext && !ext->empty()) {
    excel = is_excel_properties(*ext);
    if (!excel && !is_dbase_properties(*ext))
      raise(kErrFeatureNotAvailable, "Источник данных '" + mask_passwords(*ext) +
                                         "' не поддерживается: открываются файлы баз данных и папки таблиц dBase");
    dbase = !excel;
  }

  // A Mode in the string overrides the one given through set_mode().
  int mode = mode_;
  if (const std::string* m = cs->find("Mode")) {
    const std::optional<int> parsed = parse_mode(*m);
    if (!parsed || !valid_mode(*parsed)) raise(kErrInvalidArgument, "Неизвестный режим доступа '" + *m + "'");
    mode = *parsed;
  }

  if (data_source.empty()) raise(kErrFileNotFound, "Не указан файл базы данных (Data Source)");
  if (dbase) {
    open_dbase(connection_string, data_source, mode, user);
    return;
  }
  if (excel) {
    // The pointer cannot be null here, because excel is set only after this key was found.
    open_excel(connection_string, data_source, *cs->find("Extended Properties"), user);
    return;
  }
  const std::string path = locate_database_file(data_source);
  if (!plat::file_exists(path)) raise(kErrFileNotFound, "Не удается найти файл '" + data_source + "'.");
  // Asked before SQLite sees the file, so the user learns that it is a Jet database rather than
  // just not a SQLite one.
  if (is_jet_file(path))
    raise(E_FAIL, "Файл '" + data_source +
                      "' - база данных Jet; такие файлы не открываются, переведите базу в формат SQLite");

  // Kept in a local until the opening has succeeded, and taken before SQLite opens the file.
  ShareLock share;
  if (share.take(path, share_mode_of(mode)) == ShareLock::Result::kInUse)
    raise(kErrSharingViolation, "Не удается использовать '" + data_source + "'; файл уже используется.");

  // Read-only means the read bit without the write bit. A mode with neither, such as 0, opens for
  // writing.
  const bool read_only = (mode & adModeReadWrite) == adModeRead;
  sqlite3* db = nullptr;
  // The create flag is left out, so SQLite does not make a file that vanished after the check.
  // Extended result codes are on, hence the & 0xFF below to get the basic code.
  const int flags = (read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_EXRESCODE;
  int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc == SQLITE_OK) {
    // Set before the first statement, so that the setup and the schema read also wait for another
    // program's lock.
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    rc = jet_setup_connection(db);
  }
  // Reading the schema proves the file is a database and takes no lock for long.
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
  // SQLite leaves foreign keys off unless each connection turns them on.
  if (rc == SQLITE_OK && !read_only) rc = sqlite3_exec(db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    // The message is copied before the close, which frees the handle it belongs to. SQLite may
    // give a handle even when opening fails, so it is closed on this path too.
    const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    if ((rc & 0xFF) == SQLITE_NOTADB) raise_sqlite(rc, "Файл '" + data_source + "' не является базой данных SQLite");
    raise_sqlite(rc, "Файл '" + data_source + "': " + plat::utf8_to_cp1251(message));
  }

  // Members are set from here on, after every SQLite step has succeeded; a failure before this
  // leaves the connection closed.
  db_ = db;
  // Installed after the setup statements. It holds this, so the connection must not move while it
  // is open.
  sqlite3_set_authorizer(db_, &Connection::authorize, this);
  connection_string_ = std::string(connection_string);
  data_source_ = data_source;
  const std::string* user_id = cs->find("User ID");
  // The argument wins over the string's User ID.
  user_ = !user.empty() ? std::string(user) : user_id ? *user_id : std::string();
  file_ = path;
  read_only_ = read_only;
  mode_ = mode;
  level_ = 0;
  share_ = std::move(share);
  try {
    // Needs an open connection, so it comes last; if it raises, discard() undoes the whole
    // opening.
    catalog_seams.attach_links(*this);
  } catch (...) {
    discard();
    throw;
  }
}

// A folder of dBase tables: an in-memory database whose tables are the
// folder's files, through the dBase module.
void Connection::open_dbase(std::string_view connection_string, const std::string& data_source, int mode,
                            std::string_view user) {
  std::string folder = plat::cp1251_to_utf8(data_source);
  // Backslashes of a Windows path become '/' before the folder object is made.
  for (char& c : folder)
    if (c == '\\') c = '/';
  auto dbase = std::make_unique<DbaseFolder>(folder);
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_EXRESCODE, nullptr);
  if (rc == SQLITE_OK) rc = jet_setup_connection(db);
  if (rc != SQLITE_OK) {
    sqlite3_close_v2(db);
    raise_sqlite(rc, "Папка таблиц dBase '" + data_source + "' не открыта");
  }
  // Nothing owns the handle yet, so it has to be closed by hand before the exception goes on.
  try {
    dbase->attach(db);
  } catch (...) {
    sqlite3_close_v2(db);
    throw;
  }
  db_ = db;
  sqlite3_set_authorizer(db_, &Connection::authorize, this);
  // The folder object moves to the connection only after its tables are attached, and prepare()
  // and run() test dbase_ to tell this kind of connection.
  dbase_ = std::move(dbase);
  connection_string_ = std::string(connection_string);
  data_source_ = data_source;
  user_ = std::string(user);
  file_ = dbase_->folder();
  read_only_ = (mode & adModeReadWrite) == adModeRead;
  mode_ = mode;
  level_ = 0;
}

// An Excel workbook: an in-memory database holding its sheets, read-only.
void Connection::open_excel(std::string_view connection_string, const std::string& data_source,
                            std::string_view properties, std::string_view user) {
  const std::string path = locate_database_file(data_source);
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_EXRESCODE, nullptr);
  if (rc == SQLITE_OK) rc = jet_setup_connection(db);
  if (rc != SQLITE_OK) {
    sqlite3_close_v2(db);
    raise_sqlite(rc, "Книга Excel '" + data_source + "' не открыта");
  }
  try {
    // Each sheet becomes a table of the in-memory main database under its own name, as the
    // callback returns the name unchanged.
    load_workbook(db, "main", path, !excel_without_header(properties),
                  [](const std::string& sheet) { return std::optional<std::string>(sheet); });
  } catch (...) {
    sqlite3_close_v2(db);
    throw;
  }
  // Switched on after the load, which has to write. From here SQLite refuses changes to the copied
  // sheets.
  sqlite3_exec(db, "PRAGMA query_only = ON", nullptr, nullptr, nullptr);
  db_ = db;
  sqlite3_set_authorizer(db_, &Connection::authorize, this);
  connection_string_ = std::string(connection_string);
  data_source_ = data_source;
  user_ = std::string(user);
  file_ = path;
  // Fixed whatever mode was asked for; begin_trans() relies on it to take a plain BEGIN.
  read_only_ = true;
  mode_ = adModeRead;
  level_ = 0;
}

void Connection::close() {
  if (!db_) raise(kErrObjectClosed, "Соединение не открыто");
  // level_ alone is not enough: if SQLite has already ended the transaction, autocommit is back on
  // and closing is allowed.
  if (level_ > 0 && !sqlite3_get_autocommit(db_))
    raise(kErrInTransaction, plat::c_format("Открыта транзакция уровня %d", level_));
  discard();
}

void Connection::set_mode(int mode) {
  if (db_) raise(kErrObjectOpen, "Режим доступа задается до открытия соединения");
  if (!valid_mode(mode)) raise(kErrInvalidArgument, plat::c_format("Неизвестный режим доступа %d", mode));
  mode_ = mode;
}

void Connection::set_cursor_location(int location) {
  if (location != adUseServer && location != adUseClient)
    raise(kErrInvalidArgument, plat::c_format("Неизвестное размещение курсора %d", location));
  cursor_location_ = location;
}

void Connection::set_connection_timeout(int seconds) {
  if (db_) raise(kErrObjectOpen, "Время ожидания соединения задается до открытия");
  if (seconds < 0) raise(kErrInvalidArgument, plat::c_format("Недопустимое время ожидания %d", seconds));
  connection_timeout_ = seconds;
}

void Connection::set_command_timeout(int seconds) {
  // Unlike the connection timeout, this one may change while the connection is open.
  if (seconds < 0) raise(kErrInvalidArgument, plat::c_format("Недопустимое время ожидания %d", seconds));
  command_timeout_ = seconds;
}

sqlite3* Connection::db() const {
  // Several methods call db() for this check alone, before they touch db_ directly.
  if (!db_) raise(kErrInvalidConnection, "Соединение не открыто");
  return db_;
}

void Connection::fail(int rc) {
  // Some failures end the transaction on their own (a full disk, a lost lock).
  if (db_ && level_ > 0 && sqlite3_get_autocommit(db_)) level_ = 0;
  // Raises, so callers rely on control not coming back from fail().
  raise_sqlite(db_, rc);
}

long Connection::execute(std::string_view text, int options) {
  Statement st = prepare(text, command_type_of(options));
  // No values can be given on this path, so a text with undeclared names is refused before it
  // runs.
  st.check_no_parameters_missing();
  if (st.returns_rows()) {
    // One step is enough to start a query and bring out its errors; its rows are dropped with the
    // statement, and -1 says that there is no count.
    const int rc = sqlite3_step(st.get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail(rc);
    return -1;
  }
  return run(st);
}

long Connection::run(Statement& st) {
  // A dBase definition and a constraint change carry no SQLite statement, so both are handed on
  // before the stepping below and report 0 rows.
  if (!st.dbase_definition().empty()) {
    if (read_only_) raise(kDbPermissionDenied, "Папка таблиц dBase открыта только для чтения");
    dbase_->run_definition(st.dbase_definition());
    return 0;
  }
  if (st.constraint_change().kind != JetConstraintChange::kNone) {
    catalog_seams.change_constraint(*this, st.constraint_change());
    return 0;
  }
  // The running total is compared after the run to tell whether this statement changed anything;
  // SQLite's count of the last change alone could belong to an earlier one.
  const sqlite3_int64 before = sqlite3_total_changes64(db());
  plat::fault_point("dabrix.step");
  int rc;
  // An action may still yield rows; they are stepped over, since it is finished only at
  // SQLITE_DONE.
  while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) fail(rc);
  // A definition changes no rows and leaves sqlite3_changes() as the last action set it.
  return sqlite3_total_changes64(db_) != before ? clamp_count(sqlite3_changes64(db_)) : 0;
}

namespace {

// A schema version read by a kept pragma statement, which is left running
// (its read transaction open) when keep is set and the read succeeded.
long long read_version(Statement& st, const char* sql, bool keep,
                       const std::function<Statement(const char*)>& prepare) {
  // Prepared on first use and then kept by the caller, as the version is read very often.
  if (!st.get()) st = prepare(sql);
  const bool read = sqlite3_step(st.get()) == SQLITE_ROW;
  const long long v = read ? sqlite3_column_int64(st.get(), 0) : -1;
  // A failed read is always reset. With keep, a successful one stays on its row, and the open read
  // transaction holds this connection to one view of the file.
  if (!read || !keep) sqlite3_reset(st.get());
  return v;
}

}  // namespace

void SchemaHold::release() {
  // Clearing the pointer first makes a second release do nothing.
  if (st_) sqlite3_reset(std::exchange(st_, nullptr));
}

long long Connection::schema_stamp() {
  const auto prepare = [this](const char* sql) { return prepare_sql(sql, false); };
  // Both versions are needed: views may live in the temp schema, whose changes do not move the
  // main version.
  const long long main = read_version(main_version_, "PRAGMA main.schema_version", false, prepare);
  const long long temp = read_version(temp_version_, "PRAGMA temp.schema_version", false, prepare);
  return main < 0 || temp < 0 ? -1 : stamp_of(main, temp);
}

// A rollback gives the schema version back its old number, so the same number
// may later stand for another schema: each rollback moves the stamps on.
long long Connection::stamp_of(long long main, long long temp) const {
  // Main version 5 and temp version 2 give 5 * 1000003 + 2 = 5000017, and each rollback adds 2^42.
  // The mask keeps the result within 62 bits and not negative, so a stamp can never equal the -1
  // that means unknown.
  const unsigned long long v = static_cast<unsigned long long>(main) * 1000003ULL + static_cast<unsigned long long>(temp) +
                               (rollbacks_ << 42);
  return static_cast<long long>(v & ((1ULL << 62) - 1));
}

long long Connection::schema_stamp(SchemaHold& hold) {
  // Comes first because the held statement may still be running for this same hold, and it is
  // about to be stepped again.
  hold.release();
  const auto prepare = [this](const char* sql) { return prepare_sql(sql, false); };
  const long long main = read_version(held_version_, "PRAGMA main.schema_version", true, prepare);
  if (main < 0) return -1;
  // Recorded before the temp version is read, so that a failure there can still release the
  // running statement.
  hold.st_ = held_version_.get();
  const long long temp = read_version(temp_version_, "PRAGMA temp.schema_version", false, prepare);
  if (temp < 0) hold.release();
  hold.stamp_ = temp < 0 ? -1 : stamp_of(main, temp);
  return hold.stamp_;
}

std::shared_ptr<Statement> Connection::prepare_query(std::string_view source, int command_type, SchemaHold& hold,
                                                     long long* stamp) {
  hold.release();
  // The caller sees -1 unless a statement is prepared below, so a reused query also leaves it at
  // -1.
  if (stamp) *stamp = -1;
  db();
  // A dBase folder looks for new files at each statement; a saved procedure's
  // text lives in catalogue rows that no schema version covers.
  if (dbase_ || command_type == adCmdStoredProc) return std::make_shared<Statement>(prepare(source, command_type));
  // Read before preparing and held, so the stamp belongs to the schema that the statement is
  // prepared under.
  const long long now = schema_stamp(hold);
  KeptQuery* idle = nullptr;
  // The list may hold one query several times, since a copy in use by a recordset cannot serve
  // another. Copies with an old stamp are dropped on the way; a recordset still reading one keeps
  // its own share.
  for (auto it = kept_queries_.begin(); it != kept_queries_.end();) {
    if (it->type != command_type || it->source != source) {
      ++it;
    } else if (it->stamp != now || now == -1) {
      it = kept_queries_.erase(it);
    } else {
      // Another holder than the list: a recordset reads it (or keeps it for requery).
      if (it->st.use_count() == 1) idle = &*it;
      ++it;
    }
  }
  if (idle) {
    sqlite3_stmt* s = idle->st->get();
    // Clears the position and the values that the previous user left behind.
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    idle->used = ++query_clock_;
    return idle->st;
  }
  if (stamp) *stamp = now;
  if (now != -1) {
    // SQLite reads a schema changed by another connection again only when a
    // statement of its own finds the change; the translator asks it first.
    if (!schema_check_.get()) schema_check_ = prepare_sql("SELECT 1 FROM sqlite_schema WHERE 0", false);
    sqlite3_step(schema_check_.get());
    sqlite3_reset(schema_check_.get());
  }
  auto st = std::make_shared<Statement>(prepare(source, command_type));
  // Only a query that reads is kept; anything else runs outside the hold.
  const bool keep = now != -1 && st->get() && st->returns_rows() && sqlite3_stmt_readonly(st->get()) &&
                    st->constraint_change().kind == JetConstraintChange::kNone && st->dbase_definition().empty();
  if (!keep) {
    // The open read transaction is ended before a statement that may write is run.
    hold.release();
    return st;
  }
  if (kept_queries_.size() >= kKeptQueries) {
    // The least recently used goes, an idle one before one that a recordset holds.
    const auto older = [](const KeptQuery& a, const KeptQuery& b) {
      const bool a_idle = a.st.use_count() == 1, b_idle = b.st.use_count() == 1;
      // An idle entry sorts before a busy one whatever their age; between two of a kind the
      // smaller use number goes first. With an idle entry used at 9 and a busy one used at 3, the
      // idle one is removed.
      return a_idle != b_idle ? a_idle : a.used < b.used;
    };
    kept_queries_.erase(std::min_element(kept_queries_.begin(), kept_queries_.end(), older));
  }
  // The list and the caller now share the statement. The use count falls back to 1, and the entry
  // becomes idle, when the caller lets go.
  kept_queries_.push_back({std::string(source), command_type, now, ++query_clock_, st});
  return st;
}

Statement Connection::prepare(std::string_view source, int command_type) {
  // Refuses a closed connection before anything else is looked at.
  db();
  // Files copied into a dBase folder since the last statement become tables.
  if (dbase_ && level_ == 0 && sqlite3_get_autocommit(db_)) dbase_->refresh();
  switch (command_type) {
    case adCmdStoredProc: {
      // Brackets are taken off a single name; anything else is looked up just as it was given.
      const std::optional<std::string> bare = bare_name(source);
      const std::string name = bare ? *bare : std::string(source);
      const std::optional<ProcedureSource> procedure = catalog_seams.procedure_source(*this, name);
      if (!procedure) raise(kDbNoTable, "Процедура или запрос '" + name + "' не найдены");
      // The procedure's declared parameters go along, so they take the first places in the
      // statement.
      return prepare_jet(procedure->statement, procedure->parameters);
    }
    case adCmdFile: raise(kErrFeatureNotAvailable, "Чтение набора записей из файла здесь не поддерживается");
    case adCmdTable: case adCmdTableDirect: return prepare_table(source);
    case adCmdUnknown:
      // With an unknown type, a lone name is opened as a table if the schema has it; otherwise it
      // is treated as a command text. A damaged dBase file takes the table path too, where
      // prepare_caller() reports what is wrong with it.
      if (const std::optional<std::string> name = bare_name(source);
          name && (find_table(*name) || (dbase_ && dbase_->damage(plat::cp1251_to_utf8(*name)))))
        return prepare_table(*name);
      break;
    default: break;
  }
  std::string_view text = source;
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' || text.front() == '\n'))
    text.remove_prefix(1);
  if (text.empty()) raise(kDbNoCommand, "Текст команды пуст");
  // The translator and SQLite work in UTF-8, while callers give Windows-1251.
  return prepare_jet(plat::cp1251_to_utf8(text));
}

// What the translator learns of this database: the columns of a table or
// view, and how the schema spells a name.
class ConnectionSchema final : public JetSchema {
 public:
  explicit ConnectionSchema(Connection& c) : c_(c) {}

  std::vector<Column> columns(std::string_view table) override {
    std::vector<Column> out;
    Statement st = c_.prepare_sql("SELECT name, type FROM pragma_table_info(?1)", false);
    // SQLITE_STATIC makes no copy; that holds because the statement is stepped to its end while
    // table is still valid.
    sqlite3_bind_text(st.get(), 1, table.data(), static_cast<int>(table.size()), SQLITE_STATIC);
    while (sqlite3_step(st.get()) == SQLITE_ROW) out.push_back({text(st, 0), text(st, 1)});
    return out;
  }

  std::string stored_name(std::string_view name) override {
    Connection::NameSpellings& known = c_.spellings_;
    // The version is checked once for each schema object, that is once per translation. The names
    // themselves stay with the connection and are read again only when the version has moved or is
    // unknown.
    if (!read_) {
      read_ = true;
      const long long version = c_.schema_stamp();
      if (version == -1 || version != known.version) {
        known.names.clear();
        // The LEFT JOIN keeps an object for which no columns come back; its null column name is
        // skipped below. An object's name repeats for each of its columns, and add() drops the
        // repeats.
        Statement st = c_.prepare_sql(
            "SELECT m.name, c.name FROM (SELECT name FROM sqlite_schema WHERE type IN ('table', 'view') UNION "
            "SELECT name FROM sqlite_temp_schema WHERE type = 'view') AS m LEFT JOIN pragma_table_info(m.name) AS c",
            false);
        while (sqlite3_step(st.get()) == SQLITE_ROW)
          for (int col = 0; col < 2; ++col)
            if (sqlite3_column_type(st.get(), col) != SQLITE_NULL) add(known, text(st, col));
        known.version = version;
      }
    }
    // An exact spelling wins over names that merely share the key, of which the first one read is
    // taken. An unknown name gives an empty string.
    const std::string key = jet_name_key(name);
    std::string found;
    for (const auto& [folded, stored] : known.names) {
      if (folded != key) continue;
      if (stored == name) return stored;
      if (found.empty()) found = stored;
    }
    return found;
  }

 private:
  static std::string text(const Statement& st, int col) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), col));
    return p ? p : "";
  }
  static void add(Connection::NameSpellings& known, std::string stored) {
    // Only identical spellings are dropped; two spellings with one key both stay, so that an exact
    // match can be found.
    for (const auto& [folded, kept] : known.names)
      if (kept == stored) return;
    // std::move is only a cast, so the key is made from the intact text whichever argument is
    // evaluated first.
    known.names.emplace_back(jet_name_key(stored), std::move(stored));
  }

  Connection& c_;
  bool read_ = false;
};

// A query of whole fields of one table reads each row's rowid too (hidden in
// column 0; a dBase table's record number), so that its recordset can change
// the rows whatever key the table has. A table without rowids, or a view or
// subquery, gives none and its recordset stays read-only.
Statement Connection::with_rowid(Statement st, const std::string& sql) {
  sqlite3_stmt* s = st.get();
  const int columns = sqlite3_column_count(s);
  // The query qualifies only if every column comes from the same table; an expression has no table
  // name and rules it out.
  const char* table = columns > 0 ? sqlite3_column_table_name(s, 0) : nullptr;
  for (int c = 0; table && c < columns; ++c) {
    const char* other = sqlite3_column_table_name(s, c);
    if (!other || std::strcmp(other, table) != 0) table = nullptr;
  }
  constexpr std::string_view kSelect = "SELECT ";
  // An added column would change the result of DISTINCT, GROUP BY or UNION, and shift an ORDER BY
  // by position. The tests look at plain text, so a literal that contains such words only leaves
  // the recordset read-only.
  if (!table || !std::string_view(sql).starts_with(kSelect) || std::string_view(sql).substr(7).starts_with("DISTINCT") ||
      sql.find(" GROUP BY ") != std::string::npos || sql.find(" UNION ") != std::string::npos ||
      orders_by_position(sql))
    return st;
  // "SELECT a, b FROM t" becomes "SELECT _rowid_, a, b FROM t". Prepared quietly, as a table
  // without rowids refuses it, and the statement without the rowid is then returned.
  Statement keyed = prepare_sql("SELECT _rowid_, " + sql.substr(kSelect.size()), true, true);
  const char* keyed_table = keyed.get() ? sqlite3_column_table_name(keyed.get(), 0) : nullptr;
  // The rowid must come from the same table as the fields; otherwise it would point at other rows,
  // and st is used as it was.
  return keyed_table && std::strcmp(keyed_table, table) == 0 ? std::move(keyed) : std::move(st);
}

bool Connection::translate(std::string_view jet, JetTranslation& out, std::string& error,
                           std::span<const std::string> parameter_names) {
  // A new schema object for each translation, so a changed schema is noticed by the next one.
  ConnectionSchema schema(*this);
  return jet_translate(jet, out, error, parameter_names, &schema);
}

void Statement::check_no_parameters_missing() const {
  // Counts only the names that became parameters because nothing in the database matched them.
  if (undeclared_ > 0)
    raise(kDbParamNotOptional, plat::c_format("Слишком мало параметров. Требуется %d.", undeclared_), kSourceEngine);
}

// A name in brackets that the database does not know is a parameter to Jet:
// the statement is translated again with it as one, and runs when it is given
// a value (a command's parameter) or is refused as "too few parameters".
Statement Connection::prepare_jet(std::string_view jet, std::vector<JetParameter> declared) {
  // Remembered before the loop adds names, so the difference at the end is the number of
  // undeclared ones.
  const std::size_t declared_count = declared.size();
  std::vector<std::string> names;
  for (const JetParameter& p : declared) names.push_back(p.name);
  constexpr std::string_view kNoColumn = "no such column: ";
  // Each turn can settle one unknown name. If [Low] and [High] are both unknown, the first prepare
  // stops at one, the second at the other, and the third succeeds with an undeclared count of 2.
  for (;;) {
    JetTranslation t;
    std::string error;
    if (!translate(jet, t, error, names)) raise(kDbErrorsInCommand, plat::utf8_to_cp1251(error));
    if (t.constraint.kind != JetConstraintChange::kNone) {
      // A constraint change is not prepared by SQLite here, so the authorizer never sees its
      // tables and they are checked by name.
      for (const std::string* table : {&t.constraint.table, &t.constraint.related_table})
        if (is_engine_table(*table)) raise(kDbNoTable, "no such table: " + plat::utf8_to_cp1251(*table), kSourceEngine);
      Statement change;
      // The result carries only the change; run() recognises it and passes it on.
      change.set_constraint_change(std::move(t.constraint));
      return change;
    }
    // A definition's query reads as the caller's statements read.
    if (!t.query.empty()) prepare_caller(t.query, false, true);
    // Definitions on a dBase folder are carried as text and run by the folder object, not by
    // SQLite.
    if (dbase_ && t.is_ddl) {
      Statement definition;
      definition.set_dbase_definition(std::move(t.sql));
      return definition;
    }
    // Quiet, because a failure may just mean that a bracketed name is really a parameter.
    Statement st = prepare_caller(t.sql, false, true, t.is_ddl);
    if (st.get() && t.returns_rows) st = with_rowid(std::move(st), t.sql);
    if (st.get()) {
      st.set_field_types(std::move(t.field_types));
      st.set_field_names(std::move(t.field_names));
      // Has to come before the next line, which moves declared away and with it the size.
      st.set_undeclared_parameters(static_cast<int>(declared.size() - declared_count));
      if (!declared.empty()) st.set_declared_parameters(std::move(declared));
      return st;
    }
    // Read at once, while the handle still holds the error of the failed prepare.
    const std::string_view message = sqlite3_errmsg(db_);
    const std::string_view missing = message.starts_with(kNoColumn) ? message.substr(kNoColumn.size()) : "";
    const auto bracketed = std::find_if(t.bracketed_names.begin(), t.bracketed_names.end(),
                                        [&](const std::string& n) { return jet_name_key(n) == jet_name_key(missing); });
    // Only a name that was written in brackets may become a parameter; any other unknown column
    // stays an error. The limit on names also bounds the loop.
    if (missing.empty() || bracketed == t.bracketed_names.end() || names.size() >= 999) fail(sqlite3_errcode(db_));
    // Both lists grow together, so the position of a name and of its declaration stay the same.
    names.push_back(*bracketed);
    declared.push_back({*bracketed, {}});
  }
}

Statement Connection::prepare_sql(const std::string& sql, bool hidden_rowid, bool quiet) {
  sqlite3_stmt* st = nullptr;
  const char* tail = nullptr;
  const int rc = sqlite3_prepare_v2(db(), sql.c_str(), static_cast<int>(sql.size()), &st, &tail);
  if (rc != SQLITE_OK) {
    // Quiet covers only a failed prepare; an empty text or a second instruction raises below in
    // either case.
    if (quiet) return Statement();
    fail(rc);
  }
  // Given an owner at once, so the checks below can raise without leaking the statement.
  Statement out(st, hidden_rowid);
  // SQLite reports success but gives no statement when the text holds only blanks or comments.
  if (!st) raise(kDbNoCommand, "Текст команды не содержит инструкции");
  // Blanks and semicolons may follow. In "DELETE FROM a; DELETE FROM b" the second DELETE is left
  // in the tail and the command is refused, since SQLite would silently prepare just the first.
  for (; tail && *tail; ++tail)
    if (*tail != ' ' && *tail != '\t' && *tail != '\r' && *tail != '\n' && *tail != ';')
      raise(kDbErrorsInCommand, "Команда должна содержать одну инструкцию");
  return out;
}

int Connection::authorize(void* self, int action, const char* a, const char* b, const char*, const char*) {
  // SQLite calls this while it compiles a statement; self is the connection given at registration.
  CallerWatch& watch = static_cast<Connection*>(self)->watch_;
  // The library's own statements must read the schema tables, so only a caller's text is watched.
  if (!watch.on) return SQLITE_OK;
  const char* table = nullptr;
  switch (action) {
    case SQLITE_READ: case SQLITE_INSERT: case SQLITE_UPDATE: case SQLITE_DELETE:
      // While SQLite compiles a definition it reads and writes its own schema tables, so these
      // actions are not held against one.
      if (!watch.definition) table = a;
      break;
    case SQLITE_DROP_TABLE: table = a; break;
    // For these two actions SQLite passes the table's name as the second argument, not the first.
    case SQLITE_CREATE_INDEX: case SQLITE_ALTER_TABLE: table = b; break;
    default: break;
  }
  if (!table || !is_engine_table(table)) return SQLITE_OK;
  // Remembered so that prepare_caller() can name the table; SQLite's own message would speak of a
  // refusal.
  watch.denied = table;
  return SQLITE_DENY;
}

Statement Connection::prepare_caller(const std::string& sql, bool hidden_rowid, bool quiet, bool definition) {
  struct On {
    // Starting a watch also clears the name denied by the previous one. The destructor ends it
    // even when the prepare raises, while denied stays readable afterwards.
    explicit On(CallerWatch& w, bool definition) : watch(w) { watch = {true, definition, {}}; }
    ~On() { watch.on = false; }
    CallerWatch& watch;
  };
  Statement st;
  {
    const On on(watch_, definition);
    // Always quiet here, because the reason for a failure is examined below before anything is
    // raised.
    st = prepare_sql(sql, hidden_rowid, true);
  }
  if (st.get()) return st;
  const std::string hidden = !watch_.denied.empty() ? watch_.denied
                             : definition          ? engine_table_refused(sqlite3_errmsg(db_))
                                                   : std::string();
  // A table of SQLite's is reported as one that does not exist, the same as any unknown name.
  if (!hidden.empty()) raise(kDbNoTable, "no such table: " + plat::utf8_to_cp1251(hidden), kSourceEngine);
  // A dBase table that is not there may be a file that is no sound table.
  constexpr std::string_view kNoTable = "no such table: ";
  if (const std::string_view message = sqlite3_errmsg(db_); dbase_ && message.starts_with(kNoTable))
    if (const std::string* report = dbase_->damage(message.substr(kNoTable.size()))) raise(E_FAIL, *report);
  // A quiet caller gets an empty statement and can still read the error from the handle.
  if (!quiet) fail(sqlite3_errcode(db_));
  return st;
}

Statement Connection::prepare_table(std::string_view name) {
  const std::optional<std::string> bare = bare_name(name);
  const std::string given = bare ? *bare : std::string(name);
  const std::optional<SchemaObject> found = find_table(given);
  // The schema's spelling is used when the name is found. An unknown name is quoted as given, so
  // that SQLite reports it in the second prepare.
  const std::string from = " FROM " + quote_name(found ? found->name : plat::cp1251_to_utf8(given));
  // Only a table has rowids (a view shows nulls); one made without them refuses.
  if (found && found->type == "table") {
    // Tried quietly: a table without rowids fails here and falls through to the plain SELECT,
    // where its recordset gets no hidden rowid.
    Statement st = prepare_caller("SELECT _rowid_, *" + from, true, true);
    if (st.get()) return st;
  }
  return prepare_caller("SELECT *" + from, false, false);
}

std::optional<Connection::SchemaObject> Connection::find_table(std::string_view name) {
  // Compared here rather than in SQL: SQLite folds the case of ASCII letters only.
  Statement st = prepare_sql(
      "SELECT type, name FROM sqlite_schema WHERE type IN ('table','view') "
      "UNION ALL SELECT type, name FROM sqlite_temp_schema WHERE type = 'view'",
      false);
  int rc;
  while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
    const auto* stored = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1));
    // SQLite's own tables are passed over, so they cannot be opened by name. The first name equal
    // without regard to case is taken.
    if (stored && !is_engine_table(stored) && plat::cp1251_equal_nocase(plat::utf8_to_cp1251(stored), name))
      return SchemaObject{reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)), stored};
  }
  // Tells a list read to its end from one cut short by an error, which would otherwise look like a
  // table that is not there.
  if (rc != SQLITE_DONE) fail(rc);
  return std::nullopt;
}

void Connection::exec_plain(const char* sql) {
  const int rc = sqlite3_exec(db(), sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) fail(rc);
}

int Connection::begin_trans() {
  db();
  if (level_ >= kMaxTransactionLevel)
    raise(kXactTooDeep, plat::c_format("Уже открыто %d вложенных транзакций", kMaxTransactionLevel));
  // The first level is a real transaction and deeper ones are savepoints: a third begin_trans()
  // finds level_ at 2 and opens dbx_level_3. A read-only connection cannot take the write lock, so
  // it uses a plain BEGIN.
  if (level_ == 0) {
    // Taking the write lock at once keeps two writers from deadlocking later.
    exec_plain(read_only_ ? "BEGIN" : "BEGIN IMMEDIATE");
  } else {
    exec_plain(plat::c_format("SAVEPOINT dbx_level_%d", level_ + 1).c_str());
  }
  // Counted only after SQLite has accepted the statement.
  return ++level_;
}

void Connection::commit_trans() {
  db();
  // SQLite may have ended the transaction by itself; the caller then hears that there is none,
  // instead of a failing COMMIT.
  if (level_ > 0 && sqlite3_get_autocommit(db_)) level_ = 0;
  if (level_ == 0) raise(kXactNoTransaction, "Нет начатой транзакции");
  plat::fault_point("dabrix.commit");
  // Releasing a savepoint only merges its changes into the level outside it; nothing is final
  // until level 1 commits. If this raises, level_ is not lowered here.
  exec_plain(level_ == 1 ? "COMMIT" : plat::c_format("RELEASE dbx_level_%d", level_).c_str());
  --level_;
}

void Connection::rollback_trans() {
  db();
  if (level_ > 0 && sqlite3_get_autocommit(db_)) level_ = 0;
  if (level_ == 0) raise(kXactNoTransaction, "Нет начатой транзакции");
  if (level_ == 1) {
    exec_plain("ROLLBACK");
  } else {
    // ROLLBACK TO undoes the changes but leaves the savepoint open, so the RELEASE after it is
    // needed to leave the level.
    exec_plain(plat::c_format("ROLLBACK TO dbx_level_%d", level_).c_str());
    exec_plain(plat::c_format("RELEASE dbx_level_%d", level_).c_str());
  }
  // Makes stamps taken before the rollback differ from those after it, even if the schema versions
  // come out the same.
  ++rollbacks_;
  kept_queries_.clear();
  --level_;
}

// --- Compacting ---

void compact_database(std::string_view source, std::string_view destination) {
  const std::optional<ConnectionString> dest = ConnectionString::parse(destination);
  if (!dest) raise(E_FAIL, "Строка подключения записана неверно: " + mask_passwords(destination));
  const std::string* provider = dest->find("Provider");
  if (!provider || !is_file_provider(*provider))
    raise(kErrProviderNotFound, "Поставщик файла назначения не указан или не поддерживается");
  // Checks the destination only; a password in the source string is refused by open() below.
  for (const ConnKey& k : dest->keys())
    if (is_password_key(k.key) && !k.value.empty())
      raise(kDbAuthFailed, "Базы данных с паролем не поддерживаются");
  const std::string* data_source = dest->find("Data Source");
  if (!data_source || data_source->empty()) raise(kErrFileNotFound, "Не указан файл назначения (Data Source)");
  const std::string target = plat::path_to_native(plat::cp1251_to_utf8(*data_source));
  // An early refusal that saves the work of copying; link() at the end is what decides.
  if (access(target.c_str(), F_OK) == 0) raise(kErrFileExists, "Файл '" + *data_source + "' уже существует");

  Connection from;
  // Must come before open(), which refuses nothing here but fixes the mode; a Mode in the source
  // string still overrides it.
  from.set_mode(adModeRead);
  from.open(source, {}, {});

  // The copy is written beside the target and linked to its name only when whole;
  // link() refuses a name that appeared meanwhile. The copy's own name goes
  // however the compacting ends.
  struct TempFile {
    std::string path;
    ~TempFile() {
      if (!path.empty()) unlink(path.c_str());
    }
  } temp{target + ".XXXXXX"};
  // Fills in the X's in place and creates an empty file, which VACUUM INTO accepts as its target.
  // It lies beside the target because a hard link cannot cross file systems.
  const int fd = mkstemp(temp.path.data());
  if (fd < 0) {
    // No file was made, so the destructor must have no name to remove.
    temp.path.clear();
    raise(kErrOpenFailed, "Не удается создать файл рядом с '" + *data_source + "'");
  }
  ::close(fd);
  // Declared after from, so the statement is finalized before its connection closes.
  const Statement st = [&] {
    sqlite3_stmt* s = nullptr;
    const int rc = sqlite3_prepare_v2(from.db(), "VACUUM INTO ?1", -1, &s, nullptr);
    if (rc != SQLITE_OK) from.fail(rc);
    return Statement(s, false);
  }();
  int rc = sqlite3_bind_text(st.get(), 1, temp.path.c_str(), -1, SQLITE_TRANSIENT);
  plat::fault_point("dabrix.compact");
  // A finished VACUUM answers SQLITE_DONE, which is turned into SQLITE_OK so that one test covers
  // the bind and the step.
  if (rc == SQLITE_OK) rc = sqlite3_step(st.get()) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(from.db());
  if (rc != SQLITE_OK) from.fail(rc);
  // After this the file has two names, and removing the temporary one leaves the data under the
  // target's.
  const bool linked = link(temp.path.c_str(), target.c_str()) == 0;
  // Saved at once, before another call can change errno.
  const int err = errno;
  if (!linked && err == EEXIST) raise(kErrFileExists, "Файл '" + *data_source + "' уже существует");
  if (!linked) raise(HRESULT_FROM_WIN32(plat::win_error_from_errno(err)), "Не удается записать файл '" + *data_source + "'");
}

}  // namespace dbx
