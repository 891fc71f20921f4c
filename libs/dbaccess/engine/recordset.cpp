/*
 * Reads a statement's rows into a RowSet in memory and moves, searches, filters and sorts over
 * them. read_rows fills the set, rebuild_view lists the bookmarks of the rows to show in view_,
 * and pos_ is an index into that list, so reaching a row means finding its bookmark in rows_
 * again. Clones share one RowSet but have their own view, position, filter and sort; the set's
 * counters tell each of them what its view has not followed yet. The recordset is open while rows_
 * is set. Moves first finish an edit in progress, then check and set the position.
 */
#include "libs/dbaccess/engine/recordset.h"

#include <sqlite3.h>

#include <algorithm>
#include <mutex>

#include "dabrix/ado_enums.h"
#include "libs/dbaccess/engine/errors.h"
#include "platform/libraries/boundary.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"

namespace dbx {
namespace {

using namespace ado;

// SQLite returns null for what a column lacks, such as the table of an expression; that becomes an
// empty string.
std::string text_1251(const char* utf8) { return utf8 ? plat::utf8_to_cp1251(utf8) : std::string(); }

// What the statement and the table's schema say of result column col.
Field describe(sqlite3_stmt* st, int col) {
  Field f;
  f.name = text_1251(sqlite3_column_name(st, col));
  const char* table = sqlite3_column_table_name(st, col);
  const char* origin = sqlite3_column_origin_name(st, col);
  const char* declared = sqlite3_column_decltype(st, col);
  // An expression has no declared type and keeps the default one here. read_rows replaces type 0
  // later, from the translator's types or from the stored values.
  f.column = declared ? column_type_of(declared) : ColumnType{};
  // Linked tables' sources are the attached databases.
  const char* database = sqlite3_column_database_name(st, col);
  f.linked = database && std::string_view(database) != "main" && std::string_view(database) != "temp";
  // A linked field or an expression keeps base_table empty, and one such field is enough for
  // read_rows to leave the whole set without a base table.
  if (table && origin && !f.linked) {
    f.base_table = text_1251(table);
    f.base_column = text_1251(origin);
    int pk = 0, autoinc = 0, nn = 0;
    if (sqlite3_table_column_metadata(sqlite3_db_handle(st), sqlite3_column_database_name(st, col), table, origin,
                                      nullptr, nullptr, &nn, &pk, &autoinc) == SQLITE_OK) {
      // SQLite reports NOT NULL only where the column declares it, so a primary key has to be
      // tested by itself.
      f.nullable = nn == 0 && pk == 0;
      f.key_column = pk != 0;
      f.auto_increment = autoinc != 0;
      f.is_rowid = autoinc != 0;  // only INTEGER PRIMARY KEY may be AUTOINCREMENT
    }
  }
  f.auto_increment = f.auto_increment || f.column.counter;
  return f;
}

// The translator's types of a query's fields spread over its columns: a `*`
// stands for the columns that the listed fields leave.
std::vector<std::string> computed_types(const std::vector<std::string>& listed, std::size_t columns) {
  // An empty string stands for "type not known", and the early returns leave it in every place not
  // yet filled.
  std::vector<std::string> out(columns);
  const auto stars = static_cast<std::size_t>(std::count(listed.begin(), listed.end(), "*"));
  if (stars == 0 && listed.size() != columns) return out;
  // Without this check the unsigned subtraction below would wrap: three plain fields and a `*`
  // over two columns would give a huge star_width.
  if (stars > 0 && listed.size() - stars > columns) return out;
  // For {A, *, B} over five columns the star covers 5 - 2 = 3: A goes to column 0, the star moves
  // `at` from 1 to 4, and B goes to column 4.
  const std::size_t star_width = columns - (listed.size() - stars);
  std::size_t at = 0;
  for (const std::string& type : listed) {
    if (type != "*") {
      out[at++] = type;
      continue;
    }
    // After a second `*` the widths are unknown.
    if (stars > 1) return out;
    at += star_width;
  }
  return out;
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
  // ADO numbers the lock types -1 and 1 to 4, so 0 lies within the bounds but names none and is
  // refused separately.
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
  // 0 is allowed and means no limit: read_rows applies the limit only when it is above 0.
  if (rows < 0) raise(kErrInvalidArgument, plat::c_format("Недопустимый предел числа записей %ld", rows));
  max_records_ = rows;
}

void Recordset::set_cache_size(long rows) {
  if (rows <= 0) raise(kErrInvalidArgument, plat::c_format("Недопустимый размер кэша %ld", rows));
  cache_size_ = rows;
}

void Recordset::set_page_size(long rows) {
  // Page numbers are found by dividing by this size, so 0 must never get in. Unlike the cursor
  // settings above, it may change while the recordset is open.
  if (rows <= 0) raise(kErrInvalidArgument, plat::c_format("Недопустимый размер страницы %ld", rows));
  page_size_ = rows;
}

void Recordset::open(const Ref<Connection>& connection, std::string_view source, int options, long* affected) {
  if (rows_) raise(kErrObjectOpen, "Набор записей уже открыт");
  if (!connection || !connection->is_open()) raise(kErrInvalidConnection, "Соединение не открыто");
  // The stamp goes on to read_rows, where it decides whether a field description kept with the
  // statement may be used again. The hold lives until the rows are read.
  SchemaHold hold;
  std::shared_ptr<Statement> st = connection->prepare_query(source, command_type_of(options), hold);
  st->check_no_parameters_missing();
  open_statement(connection, std::move(st), source, affected, hold.stamp());
}

void Recordset::open_statement(const Ref<Connection>& connection, Statement st, std::string_view source,
                               long* affected) {
  open_statement(connection, std::make_shared<Statement>(std::move(st)), source, affected);
}

void Recordset::open_statement(const Ref<Connection>& connection, std::shared_ptr<Statement> st,
                               std::string_view source, long* affected, long long stamp) {
  if (rows_) raise(kErrObjectOpen, "Набор записей уже открыт");
  // A command without rows is run and leaves the recordset closed; only this branch writes
  // *affected.
  if (!st->returns_rows()) {
    const long n = connection->run(*st);
    if (affected) *affected = n;
    return;
  }
  // Read before the members change: if the read throws, the recordset stays closed, with its
  // former connection, source and statement.
  std::shared_ptr<RowSet> set = read_rows(*st, *connection, stamp);
  connection_ = connection;
  source_ = std::string(source);
  statement_ = std::move(st);
  show(std::move(set));
}

void Recordset::drop_kept_statements() {
  write_st_ = Statement();
  reader_st_ = Statement();
  convert_st_ = Statement();
  write_sql_.clear();
  reader_sql_.clear();
  convert_sql_.clear();
  write_columns_.clear();
}

// Starts a new row set with no filter, sort or edit left from the former one. The criteria hold
// field numbers, which mean nothing in another set, and must be gone before rebuild_view applies
// them.
void Recordset::show(std::shared_ptr<RowSet> set) {
  rows_ = std::move(set);
  drop_kept_statements();
  filter_.clear();
  sort_.clear();
  filter_criteria_.clear();
  sort_keys_.clear();
  edit_mode_ = adEditNone;
  pending_.clear();
  pending_set_.clear();
  rebuild_view();
  move_to(0);
}

namespace {

// Set once the spare storage below is destroyed (at exit or when the library
// is unloaded): row sets that end after it keep nothing.
bool spare_storage_gone = false;

// The storage one ended row set leaves, kept while it is not too large.
struct SpareStorage {
  // 64 MiB, applied to the rows, the cells and the text blocks separately.
  static constexpr std::size_t kMaxBytes = std::size_t{64} << 20;
  std::mutex lock;
  std::vector<Row> rows;
  std::vector<Cell> cells;
  TextStore::Blocks blocks;
  // The flag is a plain bool outside the object, so it can still be read after the object has been
  // destroyed.
  ~SpareStorage() { spare_storage_gone = true; }
};

// Null once the storage is destroyed; callers then work without it.
SpareStorage* spare_storage() {
  static SpareStorage spare;
  return spare_storage_gone ? nullptr : &spare;
}

template <class T>
void keep_larger(std::vector<T>* kept, std::vector<T>* given) {
  // clear() ends the elements but keeps the capacity, which is all that is being saved. After a
  // swap the smaller buffer is in `given` and is freed with its owner.
  given->clear();
  if (given->capacity() > kept->capacity() && given->capacity() * sizeof(T) <= SpareStorage::kMaxBytes)
    std::swap(*kept, *given);
}

}  // namespace

RowSet::~RowSet() {
  cells.clear();  // before the texts they point to
  SpareStorage* kept = spare_storage();
  if (!kept) return;
  // Declared before the lock guard and so destroyed after it: the blocks that are not kept are
  // freed once the mutex is released.
  TextStore::Blocks blocks = texts.release_blocks();
  SpareStorage& spare = *kept;
  const std::lock_guard<std::mutex> hold(spare.lock);
  keep_larger(&spare.rows, &rows);
  keep_larger(&spare.cells, &cells);
  if (blocks.size() > spare.blocks.size() &&
      blocks.size() * sizeof(char16_t) * TextStore::kBlockUnits <= SpareStorage::kMaxBytes)
    std::swap(spare.blocks, blocks);
}

// Takes buffers from an ended row set so that a new read need not allocate them. They are swapped
// or moved out under the lock, so two reads at once cannot get the same buffer.
void RowSet::take_spare_storage() {
  SpareStorage* kept = spare_storage();
  if (!kept) return;
  SpareStorage& spare = *kept;
  const std::lock_guard<std::mutex> hold(spare.lock);
  if (rows.empty() && rows.capacity() < spare.rows.capacity()) std::swap(rows, spare.rows);
  if (cells.empty() && cells.capacity() < spare.cells.capacity()) std::swap(cells, spare.cells);
  texts.reuse_blocks(std::move(spare.blocks));
  // A moved-from list may still hold something; clear() makes sure that it is empty.
  spare.blocks.clear();
}

std::shared_ptr<RowSet> Recordset::read_rows(const Statement& statement, Connection& connection,
                                             long long stamp) const {
  sqlite3_stmt* const s = statement.get();
  auto set = std::make_shared<RowSet>();
  set->take_spare_storage();
  // With a hidden rowid SQLite's column 0 is no field, and field c stands at column c + first.
  // Four result columns then give three fields, at columns 1 to 3.
  const int first = statement.hidden_rowid() ? 1 : 0;
  const int columns = sqlite3_column_count(s) - first;
  const auto width = static_cast<std::size_t>(columns);
  // Describing reads the schema column by column, which costs more than a
  // short query: the same program under the same schema describes the same.
  const int reprepares = sqlite3_stmt_status(s, SQLITE_STMTSTATUS_REPREPARE, 0);
  const Statement::Described& known = statement.described();
  std::shared_ptr<const std::vector<Field>> described = known.fields;
  // SQLite re-prepares a statement by itself when the schema has changed, so a different count
  // means that the columns may differ too. Stamp -1 neither uses a kept description nor stores
  // one. The size check keeps the indexing below in range.
  if (stamp == -1 || !described || known.stamp != stamp || known.reprepares != reprepares ||
      described->size() != width) {
    auto fields = std::make_shared<std::vector<Field>>();
    fields->reserve(width);
    for (int c = 0; c < columns; ++c) fields->push_back(describe(s, c + first));
    described = fields;
    // The row count of the last reading is carried over, since the reservation below uses it.
    if (stamp != -1) statement.set_described({stamp, reprepares, described, known.rows});
  }
  // A copy: names, types and attributes are changed below, and the description kept with the
  // statement must stay as it was read.
  set->fields = *described;
  // For columns still without a type: the storage class of the first value that is not null.
  // SQLITE_NULL means none has been seen yet.
  std::vector<int> seen_storage(width, SQLITE_NULL);
  std::vector<int> types(width);
  const std::vector<std::string> jet_types = computed_types(statement.field_types(), width);
  // Jet's names where they differ from SQLite's (a field shared by two tables).
  const std::vector<std::string>& jet_names = statement.field_names();
  // Names are matched to columns by position, so they are used only when there is one for each
  // column.
  const bool named = jet_names.size() == width;
  for (int c = 0; c < columns; ++c) {
    Field& f = set->fields[static_cast<std::size_t>(c)];
    if (named && !jet_names[static_cast<std::size_t>(c)].empty())
      f.name = plat::utf8_to_cp1251(jet_names[static_cast<std::size_t>(c)]);
    // A computed field takes the type its expression has in Jet.
    if (f.column.type == 0 && !jet_types[static_cast<std::size_t>(c)].empty())
      f.column = column_type_of(jet_types[static_cast<std::size_t>(c)]);
    types[static_cast<std::size_t>(c)] = f.column.type;
  }

  int rc;
  {
    // The connection's lock held for the whole read: each value is read
    // through sqlite3_column_value without a lock of its own.
    const DbLock lock(sqlite3_db_handle(s));
    // However the read ends, the statement is reset: one left part-way would
    // hold its read lock on the file, and a kept one would go on from there.
    struct Reset {
      sqlite3_stmt* s;
      ~Reset() { sqlite3_reset(s); }
    } const reset{s};
    // As many rows as the statement's last reading found (one at first): a
    // large read then grows no vector, and copies no cells, row by row.
    constexpr std::size_t kReserveMax = std::size_t{1} << 22;
    // A statement with no earlier reading reports 0 rows and gets room for one. The upper bound,
    // 4,194,304 rows, limits what one very large earlier result can reserve.
    const std::size_t expected = std::clamp<std::size_t>(statement.described().rows, 1, kReserveMax);
    set->rows.reserve(expected);
    set->cells.reserve(expected * width);
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      // Tested after the step: with a limit of 2, a third row ends the loop with rc at SQLITE_ROW,
      // while a source of exactly two rows ends with SQLITE_DONE. Both count as success below.
      if (max_records_ > 0 && static_cast<long>(set->rows.size()) >= max_records_) break;
      plat::fault_point("dabrix.rows.alloc");
      Row& row = set->rows.emplace_back();
      if (first) row.rowid = sqlite3_column_int64(s, 0);
      // Bookmarks rise in reading order, which the binary searches over rows rely on.
      row.bookmark = set->next_bookmark++;
      for (std::size_t c = 0; c < width; ++c) {
        sqlite3_value* v = sqlite3_column_value(s, static_cast<int>(c) + first);
        // The type is asked before cell_of_value reads the value, because SQLite leaves
        // sqlite3_value_type undefined after a conversion.
        if (types[c] == 0 && seen_storage[c] == SQLITE_NULL) seen_storage[c] = sqlite3_value_type(v);
        // Cells lie in one flat vector, row after row: field c of row i is at i * width + c. Each
        // row must therefore add exactly one cell per field. Their texts live in set->texts, so
        // the two must stay together.
        set->cells.push_back(cell_of_value(v, types[c], &set->texts));
      }
    }
  }
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) connection.fail(rc);
  statement.set_rows_read(set->rows.size());

  // Writing back needs one table behind every field and the rowid of each row.
  std::string table;
  bool one_table = columns > 0;
  int rowid_field = -1;
  for (int c = 0; c < columns; ++c) {
    const Field& f = set->fields[static_cast<std::size_t>(c)];
    set->linked = set->linked || f.linked;
    // An expression, a linked field or a field of a second table each ends the chance of writing
    // back. Once false, one_table is not set again.
    if (f.base_table.empty() || (!table.empty() && !plat::cp1251_equal_nocase(table, f.base_table)))
      one_table = false;
    table = f.base_table;
    if (f.is_rowid) rowid_field = c;
  }
  // Without a hidden rowid, an auto-increment key among the fields supplies it, as its value is
  // the rowid. If there is neither, the rows cannot be addressed and the set gets no base table.
  if (one_table && !first && rowid_field >= 0) {
    for (std::size_t i = 0; i < set->rows.size(); ++i)
      set->rows[i].rowid = CellValue(set->cells_of(i)[static_cast<std::size_t>(rowid_field)]).get().integer();
  } else if (!first) {
    one_table = false;
  }
  if (one_table) set->base_table = table;
  const bool writable = one_table && lock_type_ != adLockReadOnly && !connection.read_only();
  for (int c = 0; c < columns; ++c) {
    Field& f = set->fields[static_cast<std::size_t>(c)];
    // A column that held only nulls is typed from SQLITE_NULL. The attributes are worked out after
    // this, since they depend on the final type.
    if (f.column.type == 0) f.column = column_type_of_storage(seen_storage[static_cast<std::size_t>(c)]);
    const bool from_table = !f.base_table.empty();
    f.attributes = field_attributes(f.column, f.nullable, f.key_column, from_table,
                                    writable && from_table && !f.auto_increment);
  }
  return set;
}

void Recordset::close() {
  if (!rows_) not_open();
  // The edit is dropped while the rows still exist. Closing discards pending values, whereas
  // moving saves them.
  cancel_update();
  // Only this recordset's share is given up; the rows live on while a clone holds them.
  rows_.reset();
  statement_.reset();
  drop_kept_statements();
  view_.clear();
  filter_.clear();
  sort_.clear();
  filter_criteria_.clear();
  sort_keys_.clear();
  pos_ = 0;
}

int Recordset::state() const { return rows_ ? adStateOpen : adStateClosed; }

void Recordset::not_open() { raise(kErrObjectClosed, "Набор записей не открыт"); }

bool Recordset::forward_only() const {
  // A cursor type never set counts as forward-only, so moving back, bookmarks and record numbers
  // are refused for it as well.
  return cursor_type_ == adOpenForwardOnly || cursor_type_ == adOpenUnspecified;
}

bool Recordset::count_unknown() const { return forward_only() || cursor_type_ == adOpenDynamic; }

// --- The view ---

// Bookmarks rise by one from 1 and only removals leave gaps, so a row stands
// at its bookmark less one, or before.
std::size_t Recordset::searched_row_index(long bookmark) const {
  const std::vector<Row>& rows = rows_->rows;
  // A negative bookmark cast to size_t would become huge and pass as a bound. The number of rows
  // is the answer for "no such row".
  if (bookmark <= 0) return rows.size();
  // With row 3 removed from 1 to 5, the bookmarks are 1, 2, 4, 5. A search for 4 looks at no more
  // than four rows and finds index 2; a search for 3 also lands on index 2, sees bookmark 4 there
  // and reports no row.
  const std::size_t bound = std::min(rows.size(), static_cast<std::size_t>(bookmark));
  const auto end = rows.begin() + static_cast<std::ptrdiff_t>(bound);
  const auto it = std::lower_bound(rows.begin(), end, bookmark, [](const Row& r, long b) { return r.bookmark < b; });
  return it != end && it->bookmark == bookmark ? static_cast<std::size_t>(it - rows.begin()) : rows.size();
}

long Recordset::view_position(long bookmark) const {
  // A row just added stands last.
  if (!view_.empty() && view_.back() == bookmark) return static_cast<long>(view_.size() - 1);
  // A sorted view is not in bookmark order, so only a linear search will do. -1 means that the row
  // was removed or is not shown.
  const auto it = std::find(view_.begin(), view_.end(), bookmark);
  return it == view_.end() ? -1 : static_cast<long>(it - view_.begin());
}

// Builds view_ afresh from the rows, the filter and the sort keys. pos_ is not touched and may
// point at another row or past the end afterwards, so callers set the position next.
void Recordset::rebuild_view() {
  const RowSet& set = *rows_;
  struct Keyed {
    long bookmark;
    std::vector<SortValue> keys;
  };
  if (sort_keys_.empty()) {
    std::vector<long> view;
    view.reserve(set.rows.size());
    for (std::size_t i = 0; i < set.rows.size(); ++i)
      if (filter_criteria_.empty() || criteria_match(filter_criteria_.front(), set.cells_of(i)))
        view.push_back(set.rows[i].bookmark);
    view_ = std::move(view);
  } else {
    std::vector<Keyed> shown;
    for (std::size_t i = 0; i < set.rows.size(); ++i) {
      const std::span<const Cell> cells = set.cells_of(i);
      if (!filter_criteria_.empty() && !criteria_match(filter_criteria_.front(), cells)) continue;
      Keyed k{set.rows[i].bookmark, {}};
      // The keys are worked out once per row, not at every comparison of the sort.
      for (const SortKey& key : sort_keys_) k.keys.push_back(sort_value_of(cells[static_cast<std::size_t>(key.field)]));
      shown.push_back(std::move(k));
    }
    std::stable_sort(shown.begin(), shown.end(), [this](const Keyed& a, const Keyed& b) {
      // The first key that differs decides. Rows equal in all keys compare as neither less, and
      // the stable sort leaves them in reading order, for descending keys too.
      for (std::size_t i = 0; i < sort_keys_.size(); ++i) {
        const int order = compare_sort_values(a.keys[i], b.keys[i]);
        if (order != 0) return sort_keys_[i].descending ? order > 0 : order < 0;
      }
      return false;
    });
    view_.clear();
    view_.reserve(shown.size());
    for (const Keyed& k : shown) view_.push_back(k.bookmark);
  }
  // Records how far the view has followed the shared set. Without this, follow_changes would add
  // rows that are already in the view.
  seen_changes_ = set.changes;
  seen_removals_ = set.removals;
  seen_next_bookmark_ = set.next_bookmark;
  on_removed_ = false;
}

// Rows removed leave the view; rows added join it at the end, as ADO shows
// new rows, whatever the filter and sort. The position stays on its row, or
// where its row stood.
void Recordset::follow_changes() const {
  const std::vector<Row>& rows = rows_->rows;
  // Rows only added (the common case of a writer): they join the view at its
  // end, which keeps a run of additions linear.
  if (rows_->removals == seen_removals_) {
    // A position at the end means EOF, unless it was left there by the removal of the last row. At
    // EOF the position moves on behind the added rows, so EOF stays EOF.
    const bool at_end = pos_ >= static_cast<long>(view_.size()) && !on_removed_;
    // New rows take the highest bookmarks, so those not seen yet are a run at the end of rows,
    // beginning at the bookmark that was next last time.
    const auto first = std::lower_bound(rows.begin(), rows.end(), seen_next_bookmark_,
                                        [](const Row& r, long b) { return r.bookmark < b; });
    for (auto it = first; it != rows.end(); ++it) view_.push_back(it->bookmark);
    if (at_end) pos_ = static_cast<long>(view_.size());
    seen_changes_ = rows_->changes;
    seen_next_bookmark_ = rows_->next_bookmark;
    return;
  }
  std::vector<long> kept;
  kept.reserve(view_.size());
  // Counts the kept rows ahead of the position, which gives the new position. With view {1, 2, 3,
  // 4} and pos_ 2, removing rows 1 and 3 leaves {2, 4} and before = 1. pos_ becomes 1 with
  // on_removed_ set, and bookmark 4, the next row, stands there.
  long before = 0;
  bool current_kept = false;
  for (std::size_t i = 0; i < view_.size(); ++i) {
    if (row_index(view_[i]) == rows.size()) continue;
    if (static_cast<long>(i) < pos_) ++before;
    if (static_cast<long>(i) == pos_ && !on_removed_) current_kept = true;
    kept.push_back(view_[i]);
  }
  const auto added = std::lower_bound(rows.begin(), rows.end(), seen_next_bookmark_,
                                      [](const Row& r, long b) { return r.bookmark < b; });
  for (auto it = added; it != rows.end(); ++it) kept.push_back(it->bookmark);

  // Measured against the old view, so this must come before view_ is replaced.
  const bool at_end = pos_ >= static_cast<long>(view_.size()) && !on_removed_;
  if (at_end) {
    pos_ = static_cast<long>(kept.size());
  } else if (pos_ >= 0) {
    // The flag stays set through later changes until move_to clears it; otherwise the following
    // row would pass for the current one.
    on_removed_ = on_removed_ || !current_kept;
    pos_ = before;
  }
  view_ = std::move(kept);
  seen_changes_ = rows_->changes;
  seen_removals_ = rows_->removals;
  seen_next_bookmark_ = rows_->next_bookmark;
}

std::size_t Recordset::current_index() const {
  sync();
  // The number of rows stands for "no current row": before the first, past the last, or on a
  // removed row.
  if (on_removed_ || pos_ < 0 || pos_ >= static_cast<long>(view_.size())) return rows_->rows.size();
  return row_index(view_[static_cast<std::size_t>(pos_)]);
}

Row* Recordset::current_row() const {
  const std::size_t at = current_index();
  // The pointer leads into the rows vector and holds only until rows are added or removed.
  return at < rows_->rows.size() ? &rows_->rows[at] : nullptr;
}

void Recordset::move_to(long position) {
  pos_ = position;
  on_removed_ = false;
}

void Recordset::end_edit_before_move() {
  // If update throws, the calling move stops here and the position stays where it was.
  if (edit_mode_ != adEditNone) update();
}

// --- Navigation ---

bool Recordset::bof() const {
  open_rows();
  // A row being added is current without standing in the view, so it is at neither end.
  if (edit_mode_ == adEditAdd) return false;
  return view_.empty() || pos_ < 0;
}

bool Recordset::eof() const {
  open_rows();
  if (edit_mode_ == adEditAdd) return false;
  // After the last row is removed, pos_ equals the view's size, yet this is not EOF until the next
  // move. An empty view is at both ends at once.
  return view_.empty() || (pos_ >= static_cast<long>(view_.size()) && !on_removed_);
}

void Recordset::move_first() {
  open_rows();
  end_edit_before_move();
  if (view_.empty()) raise(kErrNoCurrentRecord, "Набор записей пуст");
  move_to(0);
}

void Recordset::move_last() {
  open_rows();
  end_edit_before_move();
  if (view_.empty()) raise(kErrNoCurrentRecord, "Набор записей пуст");
  move_to(static_cast<long>(view_.size()) - 1);
}

void Recordset::move_next() {
  open_rows();
  end_edit_before_move();
  if (eof()) raise(kErrNoCurrentRecord, "Достигнут конец набора записей");
  // From a removed row the next row already stands at the position.
  move_to(on_removed_ ? pos_ : pos_ + 1);
}

void Recordset::move_previous() {
  open_rows();
  // Refused before the edit is finished, so the call leaves pending values unsaved.
  if (forward_only()) raise(kErrFeatureNotAvailable, "Курсор только для чтения вперед не движется назад");
  end_edit_before_move();
  if (bof()) raise(kErrNoCurrentRecord, "Достигнуто начало набора записей");
  // Right from a removed row as well: the row before it stands at pos_ - 1. From EOF this gives
  // the last row.
  move_to(pos_ - 1);
}

long Recordset::record_count() const {
  open_rows();
  return count_unknown() ? -1 : static_cast<long>(view_.size());
}

long Recordset::absolute_position() const {
  open_rows();
  if (view_.empty() || forward_only() || on_removed_) return adPosUnknown;
  if (pos_ < 0) return adPosBOF;
  if (pos_ >= static_cast<long>(view_.size())) return adPosEOF;
  return pos_ + 1;
}

void Recordset::set_absolute_position(long position) {
  open_rows();
  if (forward_only()) raise(kErrFeatureNotAvailable, "Курсор только для чтения вперед не знает номеров записей");
  // Checked before the edit is saved, so a wrong number changes nothing.
  if (position < 1 || position > static_cast<long>(view_.size()))
    raise(kErrInvalidArgument, plat::c_format("Нет записи с номером %ld", position));
  end_edit_before_move();
  move_to(position - 1);
}

long Recordset::page_count() const {
  open_rows();
  if (count_unknown()) return -1;
  // Rounds up: 25 records by 10 give (25 + 9) / 10 = 3 pages, and an empty view gives 0.
  return (static_cast<long>(view_.size()) + page_size_ - 1) / page_size_;
}

long Recordset::absolute_page() const {
  const long position = absolute_position();
  // Record 11 with pages of 10 is on page 10 / 10 + 1 = 2. The negative codes for unknown, BOF and
  // EOF pass through unchanged.
  return position > 0 ? (position - 1) / page_size_ + 1 : position;
}

void Recordset::set_absolute_page(long page) {
  open_rows();
  if (forward_only()) raise(kErrFeatureNotAvailable, "Курсор только для чтения вперед не знает номеров страниц");
  const long pages = (static_cast<long>(view_.size()) + page_size_ - 1) / page_size_;
  if (page < 1 || page > pages) raise(kErrInvalidArgument, plat::c_format("Нет страницы с номером %ld", page));
  end_edit_before_move();
  // Page 3 of 10 records starts at position 20, the twenty-first record.
  move_to((page - 1) * page_size_);
}

long Recordset::field_count() const { return static_cast<long>(open_rows().fields.size()); }

const Field& Recordset::field(long index) const {
  const RowSet& r = open_rows();
  if (index < 0 || index >= static_cast<long>(r.fields.size())) no_field(index);
  return r.fields[static_cast<std::size_t>(index)];
}

void Recordset::no_field(long index) { raise(kErrItemNotFound, plat::c_format("Нет поля с номером %ld", index)); }

long Recordset::field_index(std::string_view name) const {
  const RowSet& r = open_rows();
  for (std::size_t i = 0; i < r.fields.size(); ++i) {
    const std::string& candidate = r.fields[i].name;
    // Windows-1251 has one byte per character, so names of different length cannot be equal, and
    // the cheap test goes first. Of fields with equal names the first is found.
    if (candidate.size() == name.size() && plat::cp1251_equal_nocase(candidate, name)) return static_cast<long>(i);
  }
  raise(kErrItemNotFound, "Нет поля '" + std::string(name) + "'");
}

const Cell& Recordset::typed_value(long index, int* type) const {
  const RowSet& r = open_rows();
  if (index < 0 || index >= static_cast<long>(r.fields.size())) no_field(index);
  *type = r.fields[static_cast<std::size_t>(index)].column.type;
  // During an edit the pending values are read, even for a new row, where there is no current row
  // to look up.
  if (edit_mode_ != adEditNone) return pending_[static_cast<std::size_t>(index)];
  const std::size_t at = current_index();
  if (at == r.rows.size()) raise(kErrNoCurrentRecord, on_removed_ ? "Текущая запись удалена" : "Нет текущей записи");
  // A reference into the shared cells, not a copy: it must not be kept across a change to the
  // rows.
  return r.cells[at * r.fields.size() + static_cast<std::size_t>(index)];
}

const Cell& Recordset::value(long index) const {
  int type = 0;
  return typed_value(index, &type);
}

// --- Search, filter, sort, bookmarks ---

void Recordset::find(std::string_view criteria, long skip, int direction, const long* start_bookmark) {
  const RowSet& set = open_rows();
  if (direction != adSearchForward && direction != adSearchBackward)
    raise(kErrInvalidArgument, plat::c_format("Недопустимое направление поиска %d", direction));
  if (skip < 0) raise(kErrInvalidArgument, plat::c_format("Недопустимое число пропускаемых записей %ld", skip));
  if (forward_only() && (direction == adSearchBackward || start_bookmark))
    raise(kErrFeatureNotAvailable, "Курсор только для чтения вперед ищет только вперед от текущей записи");
  // Parsed before the edit is finished, so criteria that cannot be read neither save the edit nor
  // move.
  const Criteria wanted = parse_criteria(criteria, set.fields, true);
  end_edit_before_move();
  // Finishing the edit may have changed the rows, so the view is brought up to date before its
  // size and positions are used.
  sync();
  const long n = static_cast<long>(view_.size());
  if (n == 0) return;
  long start;
  if (start_bookmark) {
    start = view_position(*start_bookmark);
    if (start < 0) raise(kErrInvalidArgument, plat::c_format("Закладка %ld не указывает на запись набора", *start_bookmark));
  } else {
    if (!current_row()) raise(kErrNoCurrentRecord, "Поиск начинается с текущей записи, а ее нет");
    start = pos_;
  }
  // Where the position goes when nothing matches: EOF for a forward search, BOF for a backward
  // one.
  const long past = direction > 0 ? n : -1;
  // A skip beyond the view's size cannot hit a row, and leaving it out keeps start + skip *
  // direction from overflowing.
  if (skip <= n) {
    // With skip 0 the starting row is tested too; skip 1 goes on from the row after it. In a view
    // of five, starting at 2 with skip 1, rows 3 and 4 are tested, then the position becomes 5,
    // which is EOF.
    for (long i = start + skip * direction; i != past && i >= 0 && i < n; i += direction) {
      if (criteria_match(wanted, set.cells_of(row_index(view_[static_cast<std::size_t>(i)])))) {
        move_to(i);
        return;
      }
    }
  }
  move_to(past);
}

void Recordset::set_filter(std::string_view criteria) {
  const RowSet& set = open_rows();
  std::vector<Criteria> parsed;
  // A blank text removes the filter. As parsing comes first, a bad text leaves both the old filter
  // and the edit as they were.
  if (criteria.find_first_not_of(" \t\r\n") != std::string_view::npos)
    parsed.push_back(parse_criteria(criteria, set.fields, false));
  end_edit_before_move();
  filter_criteria_ = std::move(parsed);
  // The text is kept beside the parsed form because requery has to parse it again against the
  // fields it reads.
  filter_ = filter_criteria_.empty() ? std::string() : std::string(criteria);
  rebuild_view();
  move_to(0);
}

void Recordset::set_sort(std::string_view sort) {
  const RowSet& set = open_rows();
  // A text without keys brings the rows back in reading order. As with the filter, a bad text
  // changes nothing.
  std::vector<SortKey> keys = parse_sort(sort, set.fields);
  end_edit_before_move();
  sort_keys_ = std::move(keys);
  sort_ = sort_keys_.empty() ? std::string() : std::string(sort);
  rebuild_view();
  move_to(0);
}

long Recordset::bookmark() const {
  open_rows();
  if (forward_only()) raise(kErrFeatureNotAvailable, "Курсор только для чтения вперед не дает закладок");
  // A row still being added has no bookmark yet.
  const Row* row = edit_mode_ == adEditAdd ? nullptr : current_row();
  if (!row) raise(kErrNoCurrentRecord, "Нет текущей записи для закладки");
  return row->bookmark;
}

void Recordset::set_bookmark(long bookmark) {
  open_rows();
  if (forward_only()) raise(kErrFeatureNotAvailable, "Курсор только для чтения вперед не переходит по закладкам");
  end_edit_before_move();
  // An edit just saved may have added or removed rows, so the view must follow before it is
  // searched. A row hidden by the filter is refused like one that does not exist.
  sync();
  const long position = view_position(bookmark);
  if (position < 0) raise(kErrInvalidArgument, plat::c_format("Закладка %ld не указывает на запись набора", bookmark));
  move_to(position);
}

// --- Clone and reading again ---

Ref<Recordset> Recordset::clone() const {
  open_rows();
  Ref<Recordset> copy = make_ref<Recordset>();
  Recordset& c = *copy;
  c.cursor_type_ = cursor_type_;
  c.lock_type_ = lock_type_;
  c.cursor_location_ = cursor_location_;
  c.max_records_ = max_records_;
  c.cache_size_ = cache_size_;
  c.page_size_ = page_size_;
  c.connection_ = connection_;
  c.source_ = source_;
  c.statement_ = statement_;
  // The rows are shared, so a change made through one recordset reaches the others. Filter, sort,
  // position and pending edit are not copied: the clone shows all rows and starts at the first.
  c.rows_ = rows_;
  c.rebuild_view();
  c.move_to(0);
  return copy;
}

void Recordset::check_connection() const {
  if (!connection_ || !connection_->is_open())
    raise(kErrInvalidConnection, "Набор записей не связан с открытым соединением");
  // A connection closed and opened again has a new database handle.
  if (statement_ && sqlite3_db_handle(statement_->get()) != connection_->db())
    raise(kErrInvalidConnection, "Соединение открывалось заново: откройте набор записей снова");
}

void Recordset::requery() {
  open_rows();
  // Unlike a move, this neither saves nor drops pending values; the caller has to decide.
  if (edit_mode_ != adEditNone) raise(kErrIllegalOperation, "Набор записей изменяется: сначала Update или CancelUpdate");
  check_connection();
  if (!statement_) raise(kErrInvalidConnection, "Набор записей прочитан не из базы данных");
  // Kept in a local until the filter and sort have been read against its fields; a throw before
  // then leaves the old rows, view and position in place.
  std::shared_ptr<RowSet> set = read_rows(*statement_, *connection_);
  // The fields may have changed with the schema: criteria are read again first.
  std::vector<Criteria> filter;
  if (!filter_criteria_.empty()) filter.push_back(parse_criteria(filter_, set->fields, false));
  std::vector<SortKey> keys = parse_sort(sort_, set->fields);
  rows_ = std::move(set);  // clones keep the rows they had
  drop_kept_statements();  // their texts name the fields read before
  filter_criteria_ = std::move(filter);
  sort_keys_ = std::move(keys);
  rebuild_view();
  move_to(0);
}

// Reads the current row afresh from its source, matching on the key fields, or on one of them if
// key_index names it. The result is empty if there is no key field or saved current row, if a key
// is null, or if other than exactly one row matches.
std::vector<Cell> Recordset::requery_row(long key_index) {
  const RowSet& set = open_rows();
  const long count = static_cast<long>(set.fields.size());
  std::vector<long> keys;
  for (long i = key_index < 0 ? 0 : key_index; i < count && (key_index < 0 || i == key_index); ++i)
    if (set.fields[static_cast<std::size_t>(i)].key_column) keys.push_back(i);
  const std::size_t at = edit_mode_ == adEditAdd ? set.rows.size() : current_index();
  if (keys.empty() || at == set.rows.size()) return {};
  const std::span<const Cell> cells = set.cells_of(at);
  std::vector<SortValue> wanted;
  for (long k : keys) {
    const Cell& cell = cells[static_cast<std::size_t>(k)];
    // A null key identifies no row.
    if (cell.is_null()) return {};
    wanted.push_back(sort_value_of(cell));
  }
  check_connection();
  if (!statement_) raise(kErrInvalidConnection, "Набор записей прочитан не из базы данных");

  // The source read again, as a filter on the key fields would select the row.
  sqlite3_stmt* s = statement_->get();
  const int first = statement_->hidden_rowid() ? 1 : 0;
  // The schema may have changed the number of columns since the rows were read; the field types
  // would then no longer match the columns.
  if (sqlite3_column_count(s) - first != count) return {};
  std::vector<Cell> found;
  int matches = 0;
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    bool same = true;
    for (std::size_t i = 0; i < keys.size() && same; ++i) {
      const int col = static_cast<int>(keys[i]) + first;
      // Compared as the sort does, so texts that differ only in case count as the same key.
      same = compare_sort_values(sort_value_of(cell_of_column(s, col, set.fields[keys[i]].column.type)), wanted[i]) == 0;
    }
    if (!same) continue;
    // A second match settles that the key is not unique, so the rest need not be read. Without one
    // the source is read to its end.
    if (++matches > 1) break;
    for (long c = 0; c < count; ++c)
      found.push_back(cell_of_column(s, static_cast<int>(c) + first, set.fields[static_cast<std::size_t>(c)].column.type));
  }
  // Must run however the loop ended: a statement left part-way keeps its read lock, and the next
  // reading would go on from there.
  sqlite3_reset(s);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) connection_->fail(rc);
  return matches == 1 ? found : std::vector<Cell>();
}

}  // namespace dbx
