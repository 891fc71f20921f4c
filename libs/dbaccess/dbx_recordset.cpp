/*
 * Runs a query once, copies its whole result into memory and serves a cursor over that copy.
 * open() prepares the text and open_statement() steps it, building a RowSet that goes into rows_
 * only when complete. After that navigation changes just pos_, a zero-based index where -1 stands
 * before the first row and the row count stands after the last one. A null rows_ means closed: the
 * cursor, lock, location and record-limit setters demand it, while navigation and field access go
 * through open_rows(), which raises. The cursor type changes which moves and counts are granted,
 * not how the rows are read.
 */
#include "libs/dbaccess/dbx_recordset.h"

#include <sqlite3.h>

#include "dabrix/ado_enums.h"
#include "libs/dbaccess/dbx_errors.h"
#include "platform/codepage.h"
#include "platform/numfmt.h"

namespace dbx {
namespace {

using namespace ado;

std::string text_1251(const char* utf8) { return utf8 ? plat::utf8_to_cp1251(utf8) : std::string(); }

// What the statement and the table's schema say of result column col.
Field describe(sqlite3_stmt* st, int col) {
  Field f;
  f.name = text_1251(sqlite3_column_name(st, col));
  const char* table = sqlite3_column_table_name(st, col);
  const char* origin = sqlite3_column_origin_name(st, col);
  const char* declared = sqlite3_column_decltype(st, col);
  // A column without a declared type keeps type 0 here; open_statement() fills it in from the
  // values it reads.
  f.column = declared ? column_type_of(declared) : ColumnType{};
  // SQLite gives null names for an expression. base_table then stays empty, which marks the field
  // as not writable.
  if (table && origin) {
    f.base_table = text_1251(table);
    f.base_column = text_1251(origin);
    int pk = 0, autoinc = 0, nn = 0;
    if (sqlite3_table_column_metadata(sqlite3_db_handle(st), sqlite3_column_database_name(st, col), table, origin,
                                      nullptr, nullptr, &nn, &pk, &autoinc) == SQLITE_OK) {
      // A key column counts as not nullable even when it is declared without NOT NULL.
      f.nullable = nn == 0 && pk == 0;
      f.key_column = pk != 0;
      f.auto_increment = autoinc != 0;
      f.is_rowid = autoinc != 0;  // only INTEGER PRIMARY KEY may be AUTOINCREMENT
    }
  }
  // A declared counter is auto-increment too, but is_rowid stays as it was, so its value is not
  // taken for the row's rowid.
  f.auto_increment = f.auto_increment || f.column.counter;
  return f;
}

}  // namespace

void Recordset::set_cursor_type(int type) {
  if (rows_) raise(kErrObjectOpen, "Тип курсора задается до открытия набора");
  if (type < adOpenUnspecified || type > adOpenStatic)
    raise(kErrInvalidArgument, plat::c_format("Неизвестный тип курсора %d", type));
  cursor_type_ = type;
}

void Recordset::set_lock_type(int type) {
  if (rows_) raise(kErrObjectOpen, "Тип блокировки задается до открытия набора");
  // The lock types run from -1 to 4 with a gap at 0, hence the separate test.
  if (type < adLockUnspecified || type == 0 || type > adLockBatchOptimistic)
    raise(kErrInvalidArgument, plat::c_format("Неизвестный тип блокировки %d", type));
  lock_type_ = type;
}

void Recordset::set_cursor_location(int location) {
  if (rows_) raise(kErrObjectOpen, "Размещение курсора задается до открытия набора");
  if (location != adUseServer && location != adUseClient)
    raise(kErrInvalidArgument, plat::c_format("Неизвестное размещение курсора %d", location));
  cursor_location_ = location;
}

void Recordset::set_max_records(long rows) {
  if (rows_) raise(kErrObjectOpen, "Предел числа записей задается до открытия набора");
  // Zero is accepted and means no limit in open_statement().
  if (rows < 0) raise(kErrInvalidArgument, plat::c_format("Недопустимый предел числа записей %ld", rows));
  max_records_ = rows;
}

void Recordset::set_cache_size(long rows) {
  if (rows <= 0) raise(kErrInvalidArgument, plat::c_format("Недопустимый размер кэша %ld", rows));
  cache_size_ = rows;
}

void Recordset::set_page_size(long rows) {
  // The page methods divide by page_size_, so zero must never get in. The size may change while
  // the set is open, and page numbers follow at once.
  if (rows <= 0) raise(kErrInvalidArgument, plat::c_format("Недопустимый размер страницы %ld", rows));
  page_size_ = rows;
}

void Recordset::open(const Ref<Connection>& connection, std::string_view source, int options, long* affected) {
  if (rows_) raise(kErrObjectOpen, "Набор записей уже открыт");
  if (!connection || !connection->is_open()) raise(kErrInvalidConnection, "Соединение не открыто");
  open_statement(connection, connection->prepare(source, command_type_of(options)), source, affected);
}

void Recordset::open_statement(const Ref<Connection>& connection, Statement st, std::string_view source,
                               long* affected) {
  // Checked again because a caller with a prepared statement comes here without open().
  if (rows_) raise(kErrObjectOpen, "Набор записей уже открыт");
  // An action leaves the recordset closed, and *affected is written in this branch only.
  if (!st.returns_rows()) {
    const long n = connection->run(st);
    if (affected) *affected = n;
    return;
  }
  // Filled aside, so an exception while reading leaves the recordset closed.
  auto set = std::make_shared<RowSet>();
  sqlite3_stmt* s = st.get();
  // A hidden rowid takes statement column 0 and shifts the fields by one: for "SELECT _rowid_, A,
  // B" first is 1, columns is 2, and field 0 reads column 1.
  const int first = st.hidden_rowid() ? 1 : 0;
  const int columns = sqlite3_column_count(s) - first;
  std::vector<int> seen_storage(static_cast<std::size_t>(columns), SQLITE_NULL);
  for (int c = 0; c < columns; ++c) set->fields.push_back(describe(s, c + first));

  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    // The limit is tested after a step has found one more row. With a limit of 2 the third step
    // breaks out with rc still SQLITE_ROW, which is why the check after the loop accepts that
    // code.
    if (max_records_ > 0 && static_cast<long>(set->rows.size()) >= max_records_) break;
    Row row;
    row.cells.reserve(static_cast<std::size_t>(columns));
    if (first) row.rowid = sqlite3_column_int64(s, 0);
    for (int c = 0; c < columns; ++c) {
      Field& f = set->fields[static_cast<std::size_t>(c)];
      const int storage = sqlite3_column_type(s, c + first);
      // The first value that is not null settles the type of an undeclared column; later values do
      // not change it.
      if (f.column.type == 0 && seen_storage[static_cast<std::size_t>(c)] == SQLITE_NULL)
        seen_storage[static_cast<std::size_t>(c)] = storage;
      row.cells.push_back(cell_of_column(s, c + first, f.column.type));
    }
    set->rows.push_back(std::move(row));
  }
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) connection->fail(rc);

  // Writing back needs one table behind every field and the rowid of each row.
  std::string table;
  bool one_table = columns > 0;
  int rowid_field = -1;
  for (int c = 0; c < columns && one_table; ++c) {
    const Field& f = set->fields[static_cast<std::size_t>(c)];
    if (f.base_table.empty() || (!table.empty() && !plat::cp1251_equal_nocase(table, f.base_table)))
      one_table = false;
    table = f.base_table;
    if (f.is_rowid) rowid_field = c;
  }
  // An AUTOINCREMENT column is an alias of the rowid in SQLite, so its value can stand in when no
  // hidden rowid was read. With neither, the set gets no base table.
  if (one_table && !first && rowid_field >= 0) {
    for (Row& row : set->rows) row.rowid = row.cells[static_cast<std::size_t>(rowid_field)].value().integer();
  } else if (!first) {
    one_table = false;
  }
  if (one_table) set->base_table = table;
  const bool writable = one_table && lock_type_ != adLockReadOnly && !connection->read_only();
  for (int c = 0; c < columns; ++c) {
    Field& f = set->fields[static_cast<std::size_t>(c)];
    // Possible only after the rows are read, and needed before field_attributes(), which takes the
    // type.
    if (f.column.type == 0) f.column = column_type_of_storage(seen_storage[static_cast<std::size_t>(c)]);
    const bool from_table = !f.base_table.empty();
    f.attributes = field_attributes(f.column, f.nullable, f.key_column, from_table,
                                    writable && from_table && !f.auto_increment);
  }

  connection_ = connection;
  source_ = std::string(source);
  rows_ = std::move(set);
  pos_ = 0;
}

void Recordset::close() {
  if (!rows_) raise(kErrObjectClosed, "Набор записей не открыт");
  // Drops only this object's share of the rows; connection_ and source_ keep their values.
  rows_.reset();
  pos_ = 0;
}

int Recordset::state() const { return rows_ ? adStateOpen : adStateClosed; }

const RowSet& Recordset::open_rows() const {
  if (!rows_) raise(kErrObjectClosed, "Набор записей не открыт");
  return *rows_;
}

bool Recordset::forward_only() const {
  return cursor_type_ == adOpenForwardOnly || cursor_type_ == adOpenUnspecified;
}

// A dynamic cursor hides its count but, unlike a forward-only one, still accepts positions and
// pages.
bool Recordset::count_unknown() const { return forward_only() || cursor_type_ == adOpenDynamic; }

bool Recordset::bof() const {
  const RowSet& r = open_rows();
  // An empty set is at both ends at once, whatever pos_ holds.
  return r.rows.empty() || pos_ < 0;
}

bool Recordset::eof() const {
  const RowSet& r = open_rows();
  return r.rows.empty() || pos_ >= static_cast<long>(r.rows.size());
}

void Recordset::move_first() {
  if (open_rows().rows.empty()) raise(kErrNoCurrentRecord, "Набор записей пуст");
  pos_ = 0;
}

void Recordset::move_last() {
  const RowSet& r = open_rows();
  if (r.rows.empty()) raise(kErrNoCurrentRecord, "Набор записей пуст");
  pos_ = static_cast<long>(r.rows.size()) - 1;
}

void Recordset::move_next() {
  // Stepping off the last row is allowed, one more step is not: with 3 rows pos_ goes from 2 to 3,
  // and the next call raises.
  if (eof()) raise(kErrNoCurrentRecord, "Достигнут конец набора записей");
  ++pos_;
}

void Recordset::move_previous() {
  // Called for its check alone, so a closed set is reported as closed before the cursor type is
  // looked at.
  open_rows();
  if (forward_only()) raise(kErrFeatureNotAvailable, "Курсор только для чтения вперед не движется назад");
  if (bof()) raise(kErrNoCurrentRecord, "Достигнуто начало набора записей");
  --pos_;
}

long Recordset::record_count() const {
  const RowSet& r = open_rows();
  return count_unknown() ? -1 : static_cast<long>(r.rows.size());
}

long Recordset::absolute_position() const {
  const RowSet& r = open_rows();
  if (r.rows.empty() || forward_only()) return adPosUnknown;
  if (pos_ < 0) return adPosBOF;
  if (pos_ >= static_cast<long>(r.rows.size())) return adPosEOF;
  return pos_ + 1;
}

void Recordset::set_absolute_position(long position) {
  const RowSet& r = open_rows();
  if (forward_only()) raise(kErrFeatureNotAvailable, "Курсор только для чтения вперед не знает номеров записей");
  if (position < 1 || position > static_cast<long>(r.rows.size()))
    raise(kErrInvalidArgument, plat::c_format("Нет записи с номером %ld", position));
  pos_ = position - 1;
}

long Recordset::page_count() const {
  const RowSet& r = open_rows();
  if (count_unknown()) return -1;
  // Rounds up: 25 rows in pages of 10 give (25 + 9) / 10 = 3, and an empty set gives 0.
  return (static_cast<long>(r.rows.size()) + page_size_ - 1) / page_size_;
}

long Recordset::absolute_page() const {
  const long position = absolute_position();
  // The negative position marks pass through unchanged. Otherwise position 11 with pages of 10
  // gives 10 / 10 + 1 = 2.
  return position > 0 ? (position - 1) / page_size_ + 1 : position;
}

void Recordset::set_absolute_page(long page) {
  const RowSet& r = open_rows();
  if (forward_only()) raise(kErrFeatureNotAvailable, "Курсор только для чтения вперед не знает номеров страниц");
  // Computed here because page_count() answers -1 for a dynamic cursor, which may still move by
  // pages.
  const long pages = (static_cast<long>(r.rows.size()) + page_size_ - 1) / page_size_;
  if (page < 1 || page > pages) raise(kErrInvalidArgument, plat::c_format("Нет страницы с номером %ld", page));
  pos_ = (page - 1) * page_size_;
}

long Recordset::field_count() const { return static_cast<long>(open_rows().fields.size()); }

const Field& Recordset::field(long index) const {
  const RowSet& r = open_rows();
  if (index < 0 || index >= static_cast<long>(r.fields.size()))
    raise(kErrItemNotFound, plat::c_format("Нет поля с номером %ld", index));
  return r.fields[static_cast<std::size_t>(index)];
}

long Recordset::field_index(std::string_view name) const {
  const RowSet& r = open_rows();
  // When several fields share a name, the first one wins.
  for (std::size_t i = 0; i < r.fields.size(); ++i)
    if (plat::cp1251_equal_nocase(r.fields[i].name, name)) return static_cast<long>(i);
  raise(kErrItemNotFound, "Нет поля '" + std::string(name) + "'");
}

const Cell& Recordset::value(long index) const {
  // Called for its range check, since the cell below is indexed without one.
  field(index);
  if (bof() || eof()) raise(kErrNoCurrentRecord, "Нет текущей записи");
  return rows_->rows[static_cast<std::size_t>(pos_)].cells[static_cast<std::size_t>(index)];
}

}  // namespace dbx
