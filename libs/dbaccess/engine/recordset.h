// A recordset as ADO's Recordset object behaves, over SQLite: the rows of a
// query or table are read whole when it opens (values as cells), then moved
// over with BOF and EOF, counted, paged. The rows live in a RowSet that clones
// can share. When one table supplies every field and each row's rowid is known
// (a whole table opened, a query of one table's fields, which reads the rowid
// hidden beside them, or the table's auto-increment key among the fields), the
// row set names that table, and changes can be written back by rowid.
// Failures raise plat::ComError.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dabrix/IDbxRecordset.h"
#include "libs/dbaccess/engine/connection.h"
#include "libs/dbaccess/engine/criteria.h"
#include "libs/dbaccess/engine/field.h"
#include "libs/dbaccess/engine/ref.h"
#include "libs/dbaccess/engine/types.h"

namespace dbx {

struct Row {
  std::int64_t rowid = 0;   // when the row set has rowids
  long bookmark = 0;        // from 1, in the order rows were read or added; the row keeps it
};

// The rows of one opening of a source.
struct RowSet {
  RowSet() = default;
  RowSet(const RowSet&) = delete;
  RowSet& operator=(const RowSet&) = delete;
  // Leaves its storage for the next reading (see take_spare_storage).
  ~RowSet();

  std::vector<Field> fields;
  std::vector<Row> rows;
  // The texts that cells read with the rows point to; declared before the cells.
  TextStore texts;
  // The values: fields.size() per row, in the order of rows.
  std::vector<Cell> cells;
  // The one table that supplies every field, when each row's rowid was read too;
  // empty otherwise (the recordset cannot write back).
  std::string base_table;
  bool linked = false;  // some field comes from a linked table
  // Rows stay in bookmark order: read ones from 1, added ones after them.
  long next_bookmark = 1;
  // Counts rows added and removed, so that recordsets sharing the rows follow;
  // removals alone, so that a view that only gained rows extends at its end.
  std::uint64_t changes = 0;
  std::uint64_t removals = 0;

  std::span<const Cell> cells_of(std::size_t row) const {
    return {cells.data() + row * fields.size(), fields.size()};
  }
  std::span<Cell> cells_of(std::size_t row) { return {cells.data() + row * fields.size(), fields.size()}; }

  // Empty rows, cells and text blocks with the room the last row set that
  // ended left: a large reading otherwise takes fresh pages from the system
  // each time, and touching them first is most of what it costs.
  void take_spare_storage();
};

class Recordset final : public Counted<IDbxRecordset> {
 public:
  Recordset() = default;

  int GetState() override { return state(); }

  // Settings, kept as given. Those that shape the opening raise kErrObjectOpen
  // while open; values out of range raise kErrInvalidArgument.
  int cursor_type() const { return cursor_type_; }
  void set_cursor_type(int type);
  int lock_type() const { return lock_type_; }
  void set_lock_type(int type);
  int cursor_location() const { return cursor_location_; }
  void set_cursor_location(int location);
  long max_records() const { return max_records_; }  // 0: no limit
  void set_max_records(long rows);
  long cache_size() const { return cache_size_; }
  void set_cache_size(long rows);
  long page_size() const { return page_size_; }
  void set_page_size(long rows);

  // Opens a source of the command type in options on an open connection. An
  // action statement runs, its records affected go to *affected, and the
  // recordset stays closed.
  void open(const Ref<Connection>& connection, std::string_view source, int options, long* affected = nullptr);
  // The same for a statement already prepared and bound (a command's); a
  // shared one may be a connection's kept query, which the recordset holds
  // while open. stamp: the schema stamp that a SchemaHold keeps while the rows
  // are read, or -1.
  void open_statement(const Ref<Connection>& connection, Statement st, std::string_view source,
                      long* affected = nullptr);
  void open_statement(const Ref<Connection>& connection, std::shared_ptr<Statement> st, std::string_view source,
                      long* affected = nullptr, long long stamp = -1);
  void close();  // raises kErrObjectClosed when not open
  int state() const;
  bool is_open() const { return rows_ != nullptr; }
  const std::string& source() const { return source_; }
  const Ref<Connection>& connection() const { return connection_; }

  // Navigation; all raise kErrObjectClosed when closed. Moving past an end that
  // is already reached, or moving at all in an empty recordset, raises
  // kErrNoCurrentRecord; moving back on a forward-only cursor raises
  // kErrFeatureNotAvailable.
  bool bof() const;
  bool eof() const;
  void move_first();
  void move_next();
  void move_previous();
  void move_last();
  // -1 for forward-only (and unspecified) and dynamic cursors.
  long record_count() const;
  // From 1; ado::adPosBOF, adPosEOF, or adPosUnknown (empty, or forward-only).
  long absolute_position() const;
  void set_absolute_position(long position);
  long page_count() const;  // -1 when the count is unknown
  long absolute_page() const;
  void set_absolute_page(long page);

  long field_count() const;
  const Field& field(long index) const;           // raises kErrItemNotFound
  long field_index(std::string_view name) const;  // without regard to case; raises kErrItemNotFound
  const Cell& value(long index) const;            // of the current row; raises kErrNoCurrentRecord
  // The field's ADO type and its value in the current row, with one look at
  // the rows (a walk reads each field this way); raises as field and value do.
  const Cell& typed_value(long index, int* type) const;
  const std::shared_ptr<RowSet>& rows() const { return rows_; }
  // Raises the refusal that a change of this recordset meets (below).
  void check_writable() const;

  // Editing. Writable when the lock type is not read-only and the row set names
  // its base table; otherwise the changes raise an error as ADO's do. A value set
  // without add_new() starts an edit of the current row. update() writes the
  // pending row (INSERT, or UPDATE by rowid, with bound values) and reads it back,
  // so auto-increment values show; a failed write raises and the edit stays
  // pending until cancel_update(). delete_current() removes the current row from
  // the table and from the row set.
  // As ADO: a value is converted to the field's type when set (kErrDataConversion
  // when it cannot be; a text set into a Date/Time field is read as CDate reads
  // it); counter fields refuse values; moving, finding, filtering
  // or sorting writes a pending edit first; while a row is added the recordset is
  // at neither BOF nor EOF. After a delete the position stays on the removed row
  // (no value, no bookmark) until a move: MoveNext goes to the row after it,
  // MovePrevious to the row before. Refusals: kErrFeatureNotAvailable for a
  // read-only lock or a row set without one base table (joins, expressions, a
  // file), kDbPermissionDenied on a read-only connection, kDbDataOverflow for a
  // text longer than its TEXT(n).
  void add_new();
  void set_value(long index, const Cell& value);
  void update();
  void cancel_update();
  void delete_current();
  int edit_mode() const;  // ado::adEditNone, adEditInProgress, adEditAdd

  // Search: ADO criteria ("Name = 'x'", "Qty > 5", LIKE with * or %, #date#
  // literals; Find takes one comparison, Filter also AND/OR groups). find()
  // starts at the bookmark when given, else at the current row, skips `skip`
  // rows, moves forward (1) or backward (-1) and stops on the first match, or at
  // EOF / BOF. A filter shows only matching rows ("" clears it); a sort ("Name
  // DESC, Qty") orders the rows stably ("" gives back the read order). The
  // notation is in criteria.h. Both move to the first row shown; rows added
  // later (here or through a clone) show at the end whatever the filter and sort,
  // until either is set again. A forward-only cursor finds forward only, from
  // the current row.
  void find(std::string_view criteria, long skip, int direction, const long* start_bookmark);
  void set_filter(std::string_view criteria);
  const std::string& filter() const { return filter_; }
  void set_sort(std::string_view sort);
  const std::string& sort() const { return sort_; }

  // Bookmarks are row ordinals of the row set, stable under filter and sort.
  long bookmark() const;  // raises kErrNoCurrentRecord at BOF/EOF
  void set_bookmark(long bookmark);

  // A second recordset over the same rows (its own position, filter and sort).
  Ref<Recordset> clone() const;
  // Reads the source again (requery) or the current values of the rows (resync).
  // Requery gives this recordset new rows (its clones keep theirs) and keeps its
  // filter and sort; resync drops rows gone from the table. Both refuse while an
  // edit is pending (kErrIllegalOperation).
  void requery();
  void resync();
  // The current row's values read again from the base table by its key field.
  // The source runs again and the one row whose key fields (key_index < 0: all
  // key columns) equal the current row's gives the values; empty when there is
  // no current row, no such key field, or not exactly one such row.
  std::vector<Cell> requery_row(long key_index);

  // The rows saved to / opened from an XML file in the ADO rowset layout (UTF-8
  // paths). A recordset opened from a file has no connection, is static and
  // cannot be changed. Saving writes the rows the filter shows, in the order
  // shown, over an existing file; dates keep whole seconds.
  void save_xml(const std::string& path) const;
  void open_xml(const std::string& path);

 private:
  const RowSet& open_rows() const {
    if (!rows_) not_open();
    sync();
    return *rows_;
  }
  [[noreturn]] static void not_open();            // raises kErrObjectClosed
  [[noreturn]] static void no_field(long index);  // raises kErrItemNotFound
  bool forward_only() const;
  bool count_unknown() const;

  // The rows of a statement, read from its start; the statement is reset after.
  // Under a held schema stamp (else -1) the fields described from the
  // statement are kept with it for the next reading.
  std::shared_ptr<RowSet> read_rows(const Statement& st, Connection& connection, long long stamp = -1) const;
  // Shows newly read rows from the first, without filter, sort or edit.
  void show(std::shared_ptr<RowSet> set);
  // The view: the bookmarks of the rows this recordset shows, in order.
  void rebuild_view();
  // Follows rows that this recordset or a clone added or removed.
  void sync() const {
    if (rows_ && seen_changes_ != rows_->changes) follow_changes();
  }
  void follow_changes() const;
  // The index in rows_->rows of a bookmark's row, or rows.size().
  std::size_t row_index(long bookmark) const {
    // Rows not removed keep their place: the bookmark's row, or the last, is tried first.
    const std::vector<Row>& rows = rows_->rows;
    const std::size_t bound = bookmark <= 0 ? 0 : std::min(rows.size(), static_cast<std::size_t>(bookmark));
    if (bound > 0 && rows[bound - 1].bookmark == bookmark) return bound - 1;
    return searched_row_index(bookmark);
  }
  std::size_t searched_row_index(long bookmark) const;
  long view_position(long bookmark) const;  // -1 when the view does not show it
  // The index in rows_->rows of the current row; rows.size() at BOF, EOF or on a removed row.
  std::size_t current_index() const;
  Row* current_row() const;  // null at BOF, EOF or on a removed row
  // A statement that reads one row of the base table by rowid (?1), and its use:
  // the row's values, one per field; empty when the row is gone.
  Statement row_reader() const;
  std::vector<Cell> read_row(const Statement& reader, std::int64_t rowid) const;
  void check_connection() const;
  // A pending edit is written before the recordset moves, as ADO does.
  void end_edit_before_move();
  void move_to(long position);  // in the view; clears a removed-row position

  int cursor_type_ = 0;      // forward-only, as a new ADO recordset
  int lock_type_ = 1;        // read-only
  int cursor_location_ = 2;  // server
  long max_records_ = 0;
  long cache_size_ = 1;
  long page_size_ = 10;

  Ref<Connection> connection_;
  std::string source_;
  std::shared_ptr<Statement> statement_;  // kept for requery(); shared with clones
  // The last write and read-back statements of update(), reused while their
  // text and connection stay: a run of AddNew/Update prepares them once.
  mutable std::string write_sql_, reader_sql_, convert_sql_;
  mutable Statement write_st_, reader_st_, convert_st_;  // convert: set_value's "SELECT ?1"
  std::vector<std::size_t> write_columns_;  // the fields write_sql_ sets
  bool write_adds_ = false;
  const Statement& reusable(Statement& slot, std::string& key, const std::string& sql) const;
  void drop_kept_statements();
  std::shared_ptr<RowSet> rows_;
  std::string filter_;
  std::string sort_;
  std::vector<Criteria> filter_criteria_;  // none or one
  std::vector<SortKey> sort_keys_;

  mutable std::vector<long> view_;
  mutable std::uint64_t seen_changes_ = 0;
  mutable std::uint64_t seen_removals_ = 0;
  mutable long seen_next_bookmark_ = 1;
  mutable long pos_ = 0;  // in the view: -1 before the first row, view_.size() after the last
  // The current row was removed: pos_ is where the row after it now stands.
  mutable bool on_removed_ = false;

  int edit_mode_ = 0;  // ado::EditMode
  std::vector<Cell> pending_;
  std::vector<bool> pending_set_;
  long pending_bookmark_ = 0;  // the row being edited
};

}  // namespace dbx
