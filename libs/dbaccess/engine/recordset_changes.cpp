// The recordset's changes written back to its base table by rowid, and the
// rows read again from it.
#include <sqlite3.h>

#include <algorithm>
#include <iterator>

#include "dabrix/ado_enums.h"
#include "libs/dbaccess/engine/errors.h"
#include "libs/dbaccess/engine/recordset.h"
#include "libs/dbaccess/jetsql/functions.h"
#include "libs/dbaccess/jetsql/translator.h"
#include "platform/libraries/boundary.h"
#include "platform/text/codepage.h"

namespace dbx {
namespace {

using namespace ado;

// A Windows-1251 name as a quoted SQLite identifier (UTF-8).
std::string quoted(std::string_view name) { return quote_name(plat::cp1251_to_utf8(name)); }

Statement prepare_on(Connection& connection, const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  const int rc = sqlite3_prepare_v2(connection.db(), sql.c_str(), static_cast<int>(sql.size()), &st, nullptr);
  if (rc != SQLITE_OK) connection.fail(rc);
  return Statement(st, false);
}

// A text written into a Date/Time field is the date CDate reads in it, as
// Jet stores it; a text that reads as no date is refused.
plat::Variant field_value(const Field& f, const plat::Variant& value) {
  if (f.column.type != adDate || value.vt() != plat::VT_BSTR) return value;
  const plat::VarResult<std::string> text = value.to_utf8();
  double date = 0;
  if (!text || !jet_cdate_text(text.value, date))
    raise(kErrDataConversion, "Текст не читается как дата для поля '" + f.name + "'");
  return plat::Variant::from_date(date);
}

void bind_cell(Connection& connection, sqlite3_stmt* st, int index, const Cell& cell) {
  if (!cell.is_binary()) return bind_variant(st, index, cell.value());
  const std::string& bytes = *cell.data();
  const int rc = sqlite3_bind_blob64(st, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) connection.fail(rc);
}

struct StatementReset {
  sqlite3_stmt* st;
  ~StatementReset() {
    if (st) sqlite3_reset(st);
  }
};

}  // namespace

void Recordset::check_writable() const {
  const RowSet& set = open_rows();
  if (set.linked) raise(kDbPermissionDenied, "Связанная таблица доступна только для чтения");
  if (set.base_table.empty())
    raise(kErrFeatureNotAvailable, "Набор записей не изменяется: его поля взяты не из одной таблицы с номерами строк");
  if (lock_type_ == adLockReadOnly) raise(kErrFeatureNotAvailable, "Набор записей открыт только для чтения");
  check_connection();
  if (connection_->read_only()) raise(kDbPermissionDenied, "База данных открыта только для чтения");
}

int Recordset::edit_mode() const {
  open_rows();
  return edit_mode_;
}

void Recordset::add_new() {
  check_writable();
  if (edit_mode_ != adEditNone) update();
  const std::size_t n = rows_->fields.size();
  pending_.assign(n, Cell::null());
  pending_set_.assign(n, false);
  pending_bookmark_ = 0;
  edit_mode_ = adEditAdd;
}

// The value converted to the field's type as the database would store it: bound
// as a parameter of that type and read back as a field of it.
void Recordset::set_value(long index, const Cell& value) {
  const Field& f = field(index);
  check_writable();
  if (f.auto_increment) raise(kErrFeatureNotAvailable, "Поле '" + f.name + "' заполняет счетчик: его значение не задается");
  Cell converted;
  if (value.is_binary()) {
    if (f.column.type != adBinary && f.column.type != adVarBinary && f.column.type != adLongVarBinary)
      raise(kErrDataConversion, "Двоичное значение не записывается в поле '" + f.name + "'");
    converted = value;
  } else if (!cell_as_type(field_value(f, value.value()), f.column.type, &converted)) {
    const Statement& st = reusable(convert_st_, convert_sql_, "SELECT ?1");
    const StatementReset reset_convert{st.get()};
    bind_as_type(st.get(), 1, field_value(f, value.value()), f.column.type);
    if (sqlite3_step(st.get()) != SQLITE_ROW) connection_->fail(sqlite3_errcode(connection_->db()));
    converted = cell_of_column(st.get(), 0, f.column.type);
  }
  if (edit_mode_ == adEditNone) {
    const std::size_t at = current_index();
    if (at == rows_->rows.size()) raise(kErrNoCurrentRecord, "Нет текущей записи для изменения");
    const std::span<const Cell> cells = rows_->cells_of(at);
    pending_.assign(cells.begin(), cells.end());
    pending_set_.assign(pending_.size(), false);
    pending_bookmark_ = rows_->rows[at].bookmark;
    edit_mode_ = adEditInProgress;
  }
  pending_[static_cast<std::size_t>(index)] = std::move(converted);
  pending_set_[static_cast<std::size_t>(index)] = true;
}

void Recordset::update() {
  open_rows();
  if (edit_mode_ == adEditNone) return;
  check_writable();
  RowSet& set = *rows_;
  const bool adding = edit_mode_ == adEditAdd;
  std::size_t row_at = set.rows.size();
  if (!adding) {
    row_at = row_index(pending_bookmark_);
    if (row_at == set.rows.size()) raise(kErrNoCurrentRecord, "Изменяемая запись удалена");
  }

  // The fields set, each base column once.
  std::vector<std::size_t> columns;
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    if (!pending_set_[i]) continue;
    bool seen = false;
    for (std::size_t c : columns) seen = seen || plat::cp1251_equal_nocase(set.fields[c].base_column, set.fields[i].base_column);
    if (!seen) columns.push_back(i);
  }
  if (!adding && columns.empty()) {
    cancel_update();
    return;
  }
  // A run of rows setting the same fields writes with the same text.
  const bool dbase = connection_->is_dbase();
  const bool same_text = !write_sql_.empty() && write_adds_ == adding && write_columns_ == columns;
  std::string sql;
  if (same_text) {
    sql = write_sql_;
  } else if (adding) {
    sql = "INSERT INTO " + quoted(set.base_table);
    if (columns.empty()) {
      sql += " DEFAULT VALUES";
    } else {
      std::string names, values;
      for (std::size_t k = 0; k < columns.size(); ++k) {
        names += (k ? ", " : "") + quoted(set.fields[columns[k]].base_column);
        values += (k ? ", ?" : "?") + std::to_string(k + 1);
      }
      sql += " (" + names + ") VALUES (" + values + ")";
    }
  } else {
    sql = "UPDATE " + quoted(set.base_table) + " SET ";
    for (std::size_t k = 0; k < columns.size(); ++k)
      sql += (k ? ", " : "") + quoted(set.fields[columns[k]].base_column) + " = ?" + std::to_string(k + 1);
    sql += " WHERE _rowid_ = ?" + std::to_string(columns.size() + 1);
  }
  // The rowid may change with an INTEGER PRIMARY KEY column. A dBase table has
  // none, and SQLite returns nothing from its virtual tables. An added row's
  // rowid is the connection's last one: RETURNING would build a scratch table
  // each row.
  const bool returning = !dbase && !adding;
  if (returning && !same_text) sql += " RETURNING _rowid_";

  const Statement& st = reusable(write_st_, write_sql_, sql);
  write_columns_ = columns;
  write_adds_ = adding;
  // A kept statement is left reset whatever happens, holding no lock.
  const StatementReset reset_write{st.get()};
  for (std::size_t k = 0; k < columns.size(); ++k)
    bind_cell(*connection_, st.get(), static_cast<int>(k + 1), pending_[columns[k]]);
  if (!adding) sqlite3_bind_int64(st.get(), static_cast<int>(columns.size() + 1), set.rows[row_at].rowid);
  bool written = false;
  std::int64_t rowid = 0;
  plat::fault_point("dabrix.step");
  int rc;
  {
    // The counts read below are the connection's: no other statement between.
    const DbLock lock(connection_->db());
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
      rowid = sqlite3_column_int64(st.get(), 0);
      written = true;
    }
    if (rc == SQLITE_DONE && !returning) {
      sqlite3* db = connection_->db();
      written = sqlite3_changes(db) > 0;
      rowid = adding ? sqlite3_last_insert_rowid(db) : set.rows[row_at].rowid;
    }
  }
  if (rc != SQLITE_DONE) connection_->fail(rc);
  if (!written) raise(kErrNoCurrentRecord, "Изменяемой записи больше нет в таблице");

  // Read back: defaults, the counter and the stored forms of the values show.
  std::vector<Cell> cells;
  {
    // The fields and the table stay while the recordset is open.
    std::string reader = reader_sql_;
    if (reader.empty()) {
      const RowSet& fields = *rows_;
      reader = "SELECT ";
      for (std::size_t i = 0; i < fields.fields.size(); ++i)
        reader += (i ? ", " : "") + quoted(fields.fields[i].base_column);
      reader += " FROM " + quoted(fields.base_table) + " WHERE _rowid_ = ?1";
    }
    const Statement& read = reusable(reader_st_, reader_sql_, reader);
    const StatementReset reset_read{read.get()};
    cells = read_row(read, rowid);
  }
  if (cells.empty()) cells = pending_;
  if (adding) {
    set.cells.insert(set.cells.end(), std::make_move_iterator(cells.begin()), std::make_move_iterator(cells.end()));
    try {
      set.rows.push_back(Row{rowid, set.next_bookmark++});
    } catch (...) {
      set.cells.resize(set.cells.size() - cells.size());  // rows and cells stay in step
      throw;
    }
    ++set.changes;
  } else {
    std::move(cells.begin(), cells.end(), set.cells_of(row_at).begin());
    set.rows[row_at].rowid = rowid;
  }
  const long bookmark = adding ? set.rows.back().bookmark : pending_bookmark_;
  cancel_update();
  sync();
  if (const long position = view_position(bookmark); position >= 0) move_to(position);
}

void Recordset::cancel_update() {
  open_rows();
  edit_mode_ = adEditNone;
  pending_.clear();
  pending_set_.clear();
  pending_bookmark_ = 0;
}

// Deleting while a row is being added drops the new row only.
void Recordset::delete_current() {
  check_writable();
  const bool adding = edit_mode_ == adEditAdd;
  if (edit_mode_ != adEditNone) cancel_update();
  if (adding) return;
  const Row* row = current_row();
  if (!row) raise(kErrNoCurrentRecord, "Нет текущей записи для удаления");
  const Statement st = prepare_on(*connection_, "DELETE FROM " + quoted(rows_->base_table) + " WHERE _rowid_ = ?1");
  sqlite3_bind_int64(st.get(), 1, row->rowid);
  plat::fault_point("dabrix.step");
  const int rc = sqlite3_step(st.get());
  if (rc != SQLITE_DONE) connection_->fail(rc);
  // A row someone else deleted first leaves the row set all the same.
  RowSet& set = *rows_;
  const std::size_t at = row_index(row->bookmark);
  const auto first_cell = set.cells.begin() + static_cast<std::ptrdiff_t>(at * set.fields.size());
  set.cells.erase(first_cell, first_cell + static_cast<std::ptrdiff_t>(set.fields.size()));
  set.rows.erase(set.rows.begin() + static_cast<std::ptrdiff_t>(at));
  ++set.changes;
  ++set.removals;
  sync();
}

void Recordset::resync() {
  open_rows();
  RowSet& set = *rows_;
  if (edit_mode_ != adEditNone) raise(kErrIllegalOperation, "Набор записей изменяется: сначала Update или CancelUpdate");
  if (set.base_table.empty()) raise(kErrFeatureNotAvailable, "Записи без одной основной таблицы не перечитываются");
  check_connection();
  const Statement reader = row_reader();
  std::vector<std::vector<Cell>> fresh;
  fresh.reserve(set.rows.size());
  for (const Row& row : set.rows) fresh.push_back(read_row(reader, row.rowid));
  std::vector<Row> kept;
  std::vector<Cell> kept_cells;
  kept.reserve(set.rows.size());
  kept_cells.reserve(set.cells.size());
  for (std::size_t i = 0; i < set.rows.size(); ++i) {
    if (fresh[i].empty()) continue;  // gone from the table
    kept.push_back(set.rows[i]);
    kept_cells.insert(kept_cells.end(), std::make_move_iterator(fresh[i].begin()),
                      std::make_move_iterator(fresh[i].end()));
  }
  if (kept.size() != set.rows.size()) {
    ++set.changes;
    ++set.removals;
  }
  set.rows = std::move(kept);
  set.cells = std::move(kept_cells);
}

const Statement& Recordset::reusable(Statement& slot, std::string& key, const std::string& sql) const {
  if (slot.get() && key == sql && sqlite3_db_handle(slot.get()) == connection_->db()) {
    sqlite3_reset(slot.get());
    sqlite3_clear_bindings(slot.get());
    return slot;
  }
  slot = Statement();
  key.clear();
  slot = prepare_on(*connection_, sql);
  key = sql;
  return slot;
}

Statement Recordset::row_reader() const {
  const RowSet& set = *rows_;
  std::string sql = "SELECT ";
  for (std::size_t i = 0; i < set.fields.size(); ++i) sql += (i ? ", " : "") + quoted(set.fields[i].base_column);
  sql += " FROM " + quoted(set.base_table) + " WHERE _rowid_ = ?1";
  return prepare_on(*connection_, sql);
}

std::vector<Cell> Recordset::read_row(const Statement& reader, std::int64_t rowid) const {
  sqlite3_stmt* s = reader.get();
  sqlite3_reset(s);
  sqlite3_bind_int64(s, 1, rowid);
  const int rc = sqlite3_step(s);
  std::vector<Cell> cells;
  if (rc == SQLITE_ROW) {
    for (std::size_t c = 0; c < rows_->fields.size(); ++c)
      cells.push_back(cell_of_column(s, static_cast<int>(c), rows_->fields[c].column.type));
  }
  sqlite3_reset(s);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) connection_->fail(rc);
  return cells;
}

}  // namespace dbx
