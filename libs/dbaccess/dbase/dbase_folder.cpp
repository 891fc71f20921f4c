/*
 * Serves a folder of .dbf files to SQLite as virtual tables of the module "dbase", and creates and
 * deletes such files. A refresh reads each new or changed file whole into memory and declares it
 * under a case-folded key, by which the module's callbacks find its records again. Reads walk
 * those records; the first write of a transaction copies them all and changes the copy. At commit
 * x_sync writes the differing records to the file, then x_commit makes the copy the committed
 * state; a rollback drops it. A file that fails its checks leaves a report instead of a table.
 */
#include "libs/dbaccess/dbase/dbase_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <vector>

#include "core/records/dbf/dbf.h"
#include "core/records/dbf/share.h"
#include "libs/dbaccess/engine/errors.h"
#include "libs/dbaccess/jetsql/functions.h"
#include "libs/dbaccess/jetsql/translator.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"
#include "platform/types/calendar.h"

namespace dbx {
namespace {

// A field's name as a message shows it (Windows-1251).
std::string field_name(const DBF_FIELD& f) { return plat::utf8_to_cp1251(plat::cp866_to_utf8(f.name)); }

// What a header check found wrong, as the report of a damaged table says it.
std::string fault_text(const DBF_FAULT& fault, const DBF_LAYOUT& layout) {
  const auto found = static_cast<unsigned long long>(fault.found);
  const auto wanted = static_cast<unsigned long long>(fault.wanted);
  // Stays null when the fault names no field (a negative index), so a case may use it only for a
  // fault that is about one field.
  const DBF_FIELD* f = fault.field >= 0 ? &layout.fields[fault.field] : nullptr;
  switch (fault.kind) {
    case DBF_FAULT_SHORT: return plat::c_format("файл короче заголовка (%llu байт, нужно %llu)", found, wanted);
    case DBF_FAULT_VERSION: return plat::c_format("это не таблица dBase (первый байт %02llX)", found);
    case DBF_FAULT_HEADER_LENGTH: return plat::c_format("неверная длина заголовка (%llu байт)", found);
    case DBF_FAULT_RECORD_LENGTH: return plat::c_format("неверная длина записи (%llu байт)", found);
    case DBF_FAULT_COUNT:
      // The arguments are swapped against the other messages: wanted is the header's count and
      // found is what the file has room for.
      return plat::c_format("в заголовке записей %llu, а в файле место только для %llu", wanted, found);
    case DBF_FAULT_ENCRYPTED: return "таблица зашифрована";
    case DBF_FAULT_SIZE: return plat::c_format("длина файла (%llu байт) не сходится с числом записей", found);
    // Fields are counted from 0 in the fault and from 1 in the message: index 0 reads as field 1.
    case DBF_FAULT_NAME_EMPTY: return plat::c_format("у поля %d нет имени", fault.field + 1);
    case DBF_FAULT_NAME_LONG: return plat::c_format("имя поля %d длиннее 10 знаков", fault.field + 1);
    case DBF_FAULT_FIELDS_TOO_WIDE:
      return plat::c_format("поля не помещаются в запись длиной %llu байт (нужно %llu)", found, wanted);
    case DBF_FAULT_DECIMALS:
      return plat::c_format("у поля %s знаков после запятой (%llu) не меньше ширины (%llu)", field_name(*f).c_str(),
                            found, wanted);
    case DBF_FAULT_DECIMALS_TYPE:
      return plat::c_format("у поля %s типа %c не бывает знаков после запятой", field_name(*f).c_str(), f->type);
    case DBF_FAULT_TERMINATOR: return "описание полей не завершено байтом 0Dh";
    default: return "заголовок не читается";
  }
}

}  // namespace

// One table: its file's layout and committed records, and the records of a
// transaction under way with their savepoints.
class DbaseTable {
 public:
  std::string stem;  // UTF-8, as the file names it
  std::string path;
  std::unique_ptr<DBF_LAYOUT> layout = std::make_unique<DBF_LAYOUT>();
  std::vector<std::uint8_t> header;  // the header and descriptor block as read
  std::vector<std::uint8_t> data;    // committed records
  // Records in data, those marked deleted included, so data holds count * rl() bytes.
  std::int32_t count = 0;
  // With size, the file's stamp as of the last load or commit; changed_on_disk compares against
  // it.
  struct timespec mtime {};
  off_t size = 0;

  // A full copy of the records, not a list of changes, so going back to one is a plain assignment.
  struct State {
    std::vector<std::uint8_t> data;
    std::int32_t count;
  };
  // While empty, readers see data and count; once set, they see this copy, so a transaction reads
  // its own writes.
  std::optional<State> work;  // a transaction's records, once it writes
  // Keyed by SQLite's savepoint level; a higher level is nested inside the lower ones.
  std::map<int, State> saves;
  // Set by x_begin and cleared by commit or rollback; refresh leaves such a table alone, so its
  // records are not replaced under a transaction.
  bool in_transaction = false;
  std::vector<bool> told;  // the fields whose unreadable dates the caller was told of, since the file was read

  std::int32_t rl() const { return layout->record_length; }
  bool cp1251() const { return dbf_is_1251(layout.get()); }
  const std::vector<std::uint8_t>& rows() const { return work ? work->data : data; }
  std::int32_t rows_count() const { return work ? work->count : count; }
  // Record numbers count from 1 and equal the rowid. With records of 20 bytes, record 3 starts at
  // byte 40; its first byte is the deletion mark. The pointer goes stale when the records change,
  // and n must lie within 1..rows_count().
  const std::uint8_t* record(std::int32_t n) const { return rows().data() + static_cast<std::size_t>(n - 1) * rl(); }
  // The first call in a transaction copies all the committed records, later ones return the same
  // copy. data stays untouched until committed(), which is what write_back compares with and what
  // a rollback returns to.
  State& writable() {
    if (!work) work = State{data, count};
    return *work;
  }

  // Reads the file. What makes it no sound table, in the words of a report
  // (Windows-1251); "" when it was read.
  std::string load() {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "файл не открывается";
    struct stat st;
    // The stamp is taken before the bytes are read: a write that comes later gives the file a
    // newer time, and the next refresh reads it again.
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    std::vector<std::uint8_t> bytes;
    if (ok) {
      bytes.resize(static_cast<std::size_t>(st.st_size));
      std::size_t done = 0;
      while (ok && done < bytes.size()) {
        const ssize_t n = pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        // A read of 0 bytes means that the file shrank after fstat; it counts as a failure, which
        // also keeps the loop from running forever.
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
      }
    }
    close(fd);
    if (!ok) return "файл не читается";
    auto fresh = std::make_unique<DBF_LAYOUT>();
    DBF_FAULT fault;
    if (dbf_layout_check(bytes.data(), bytes.size(), bytes.size(), fresh.get(), &fault) != DBF_OK)
      return fault_text(fault, *fresh);
    // Columns are told apart without regard to case, as Jet's are.
    for (int i = 0; i < fresh->field_count; ++i)
      for (int j = 0; j < i; ++j)
        if (jet_name_key(plat::cp866_to_utf8(fresh->fields[i].name)) ==
            jet_name_key(plat::cp866_to_utf8(fresh->fields[j].name)))
          return "поле " + field_name(fresh->fields[i]) + " описано дважды";
    // Members change only from here on, after the last check, so a failed load leaves the earlier
    // layout and records whole and in step with each other.
    layout = std::move(fresh);
    told.assign(static_cast<std::size_t>(layout->field_count), false);
    header.assign(bytes.begin(), bytes.begin() + layout->header_length);
    // Bytes after the last counted record, such as the end mark, are not kept.
    const std::size_t records = static_cast<std::size_t>(layout->count) * layout->record_length;
    data.assign(bytes.begin() + layout->header_length, bytes.begin() + layout->header_length + records);
    count = layout->count;
    mtime = st.st_mtim;
    size = st.st_size;
    return "";
  }

  // A date field that holds no date reads as Null; the caller is told of it
  // once a field, until the file is read again.
  void tell_bad_date(int column, const std::uint8_t* record) {
    // x_column runs once per row and column, so without this flag a scan would repeat the message
    // for each bad record.
    if (told[static_cast<std::size_t>(column)]) return;
    told[static_cast<std::size_t>(column)] = true;
    const DBF_FIELD& f = layout->fields[column];
    const std::string value(reinterpret_cast<const char*>(record + f.offset), f.width);
    tell_caller("Таблица dBase '" + plat::utf8_to_cp1251(std::string(plat::path_file_name(path))) + "': в поле " +
                field_name(f) + " записана несуществующая дата '" + plat::utf8_to_cp1251(plat::cp866_to_utf8(value)) +
                "'; такие даты читаются как пустые");
  }

  bool changed_on_disk() const {
    struct stat st;
    // A file that cannot be examined counts as changed; the load that follows then fails and the
    // table is dropped.
    if (stat(path.c_str(), &st) != 0) return true;
    return st.st_size != size || st.st_mtim.tv_sec != mtime.tv_sec || st.st_mtim.tv_nsec != mtime.tv_nsec;
  }

  // The SQL that declares the table's columns.
  std::string declaration() const {
    // SQLite ignores the name x and takes the columns alone. Their order is the order of the
    // layout's fields, which lets x_column and x_update use a column number as a field index.
    // refresh also compares this text to see whether a reloaded file still fits its declaration.
    std::string sql = "CREATE TABLE x(";
    for (int i = 0; i < layout->field_count; ++i) {
      const DBF_FIELD& f = layout->fields[i];
      sql += (i ? ", " : "") + quote_name(plat::cp866_to_utf8(f.name));
      switch (f.type) {
        // A field C of width 20 becomes TEXT(20) COLLATE JETTEXT, so the connection must know that
        // collation before it compares such a column.
        case 'C': sql += " TEXT(" + std::to_string(f.width) + ") COLLATE JETTEXT"; break;
        case 'N': case 'F': sql += " DOUBLE"; break;
        case 'L': sql += " BIT"; break;
        case 'D': sql += " DATETIME"; break;
        default: sql += " TEXT"; break;
      }
    }
    return sql + ")";
  }

  // Writes what the transaction changed: records, the end mark, the count.
  // The error's text, or empty.
  std::string write_back() {
    // No write took place, so the file is not even opened; a table that was only read can be on a
    // read-only disk.
    if (!work) return "";
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return "the file of table '" + stem + "' cannot be opened for writing";
    std::string error;
    std::uint8_t stored[8];
    // The file is taken before its count is checked, so the check and the writes below happen
    // under the same hold.
    if (!file_share_take(fd, true, true, true, true)) {
      error = "table '" + stem + "' is in use by another program";
    } else if (pread(fd, stored, 8, 0) != 8 ||
               (stored[4] | stored[5] << 8 | stored[6] << 16 | static_cast<std::uint32_t>(stored[7]) << 24) !=
                   static_cast<std::uint32_t>(count)) {
      error = "table '" + stem + "' was changed by another program";
    } else {
      // Bytes 4 to 7 hold the count, lowest byte first: 300 is stored as 2C 01 00 00. A count
      // other than the one loaded means that another program added or removed records, and the
      // commit is refused before anything is written.
      const off_t base = layout->header_length;
      bool ok = true;
      for (std::int32_t i = 0; ok && i < work->count; ++i) {
        const std::uint8_t* now = work->data.data() + static_cast<std::size_t>(i) * rl();
        // Records equal to the committed ones are skipped, so a transaction that touched one row
        // of thousands writes one record. Records past the old count have nothing to compare with
        // and are written in full.
        if (i < count && std::memcmp(now, data.data() + static_cast<std::size_t>(i) * rl(), rl()) == 0) continue;
        ok = pwrite(fd, now, rl(), base + static_cast<off_t>(i) * rl()) == rl();
      }
      // The count goes last, after the new records and the end mark, so the header does not
      // announce records that are not in the file yet. Going from 5 to 7 records of 20 bytes puts
      // the end mark at base + 140.
      if (ok && work->count != count) {
        const std::uint8_t end = DBF_END_MARK;
        std::uint8_t number[8];
        // dbf_set_count takes the start of a header, so the count lands in bytes 4 to 7 of this
        // scratch buffer, and those four are written to the same place in the file.
        dbf_set_count(number, static_cast<std::uint32_t>(work->count));
        ok = pwrite(fd, &end, 1, base + static_cast<off_t>(work->count) * rl()) == 1 &&
             pwrite(fd, number + 4, 4, 4) == 4;
      }
      if (!ok) error = "writing table '" + stem + "' failed";
    }
    close(fd);
    return error;
  }

  // Takes over the records that write_back has put in the file, so it must follow a write_back
  // that succeeded. Without work it just ends the transaction.
  void committed() {
    if (work) {
      data = std::move(work->data);
      count = work->count;
      dbf_set_count(header.data(), static_cast<std::uint32_t>(count));
      struct stat st;
      // The stamp is renewed after our own write; otherwise the next refresh would take it for a
      // foreign change and read the whole file again.
      if (stat(path.c_str(), &st) == 0) {
        mtime = st.st_mtim;
        size = st.st_size;
      }
    }
    work.reset();
    saves.clear();
    in_transaction = false;
  }

  // Dropping the copy is enough, since rows() falls back to data, and the file is not written
  // before x_sync.
  void rolled_back() {
    work.reset();
    saves.clear();
    in_transaction = false;
  }
};

namespace {

// Changes ASCII letters alone, so the bytes of a UTF-8 name in Cyrillic pass through unharmed.
std::string lower_ascii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The length must exceed 4, so a file named just ".dbf", which would give a table without a name,
// is passed over.
bool ends_with_dbf(const std::string& name) {
  return name.size() > 4 && lower_ascii(name.substr(name.size() - 4)) == ".dbf";
}

// --- The SQLite module ---

struct VTab {
  // Must stay the first member: SQLite hands back a pointer to it, and the callbacks cast that to
  // VTab.
  sqlite3_vtab base;
  DbaseFolder* folder;
  // The table is looked up by key at each call and not held by pointer, because the folder owns it
  // and may erase it; table() is null then.
  std::string key;
  DbaseTable* table() const { return folder->table(key); }
};

// As with VTab, base comes first for the cast. The cursor holds record numbers and no pointers, so
// it survives the records moving to a new buffer when a write makes the copy.
struct Cursor {
  sqlite3_vtab_cursor base;
  std::int32_t at = 0;     // record number
  std::int32_t last = 0;   // the last record number to visit
};

// SQLite frees zErrMsg itself, so the text has to come from sqlite3_mprintf, and an earlier one is
// freed first. The result is SQLITE_ERROR, so that callers can return it directly.
int set_error(sqlite3_vtab* vtab, const std::string& message) {
  sqlite3_free(vtab->zErrMsg);
  vtab->zErrMsg = sqlite3_mprintf("%s", message.c_str());
  return SQLITE_ERROR;
}

// Serves both CREATE VIRTUAL TABLE and a later connect. argv holds the module, the database and
// the table name, then the arguments of USING, of which the first is the key. The table must
// already be in the folder's map, which is why add_table puts it there first.
int x_connect(sqlite3* db, void* aux, int argc, const char* const* argv, sqlite3_vtab** out, char** error) {
  auto* folder = static_cast<DbaseFolder*>(aux);
  std::string key = argc > 3 ? argv[3] : "";
  // SQLite passes an argument as it was written, quotes included.
  if (key.size() >= 2 && (key.front() == '\'' || key.front() == '"')) key = key.substr(1, key.size() - 2);
  DbaseTable* t = folder->table(key);
  if (!t) {
    *error = sqlite3_mprintf("no dBase file for table %s", key.c_str());
    return SQLITE_ERROR;
  }
  const int rc = sqlite3_declare_vtab(db, t->declaration().c_str());
  if (rc != SQLITE_OK) return rc;
  auto* v = new VTab{};
  v->folder = folder;
  v->key = key;
  *out = &v->base;
  return SQLITE_OK;
}

// Frees the handle alone; the records belong to the folder and the file stays. It serves as
// xDestroy too, so DROP TABLE by itself deletes no file.
int x_disconnect(sqlite3_vtab* vtab) {
  delete reinterpret_cast<VTab*>(vtab);
  return SQLITE_OK;
}

// Offers two plans: idxNum 1 finds one record by its number, idxNum 0 scans them all. Column -1 is
// the rowid. With 1000 records the scan costs 1010 against 1, so SQLite takes the lookup where it
// can.
int x_best_index(sqlite3_vtab* vtab, sqlite3_index_info* info) {
  const DbaseTable* t = reinterpret_cast<VTab*>(vtab)->table();
  for (int i = 0; i < info->nConstraint; ++i) {
    const auto& c = info->aConstraint[i];
    if (c.usable && c.iColumn == -1 && c.op == SQLITE_INDEX_CONSTRAINT_EQ) {
      // Makes SQLite pass the wanted rowid to x_filter as argv[0]; omit leaves the test to
      // x_filter alone.
      info->aConstraintUsage[i].argvIndex = 1;
      info->aConstraintUsage[i].omit = 1;
      info->idxNum = 1;
      info->estimatedCost = 1;
      info->estimatedRows = 1;
      info->idxFlags = SQLITE_INDEX_SCAN_UNIQUE;
      return SQLITE_OK;
    }
  }
  info->idxNum = 0;
  info->estimatedRows = t ? t->rows_count() : 0;
  info->estimatedCost = 10.0 + static_cast<double>(info->estimatedRows);
  return SQLITE_OK;
}

int x_open(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
  *out = &(new Cursor{})->base;
  return SQLITE_OK;
}

int x_close(sqlite3_vtab_cursor* cur) {
  delete reinterpret_cast<Cursor*>(cur);
  return SQLITE_OK;
}

DbaseTable* table_of(sqlite3_vtab_cursor* cur) { return reinterpret_cast<VTab*>(cur->pVtab)->table(); }

// The first live record from n on, within the cursor's range.
void skip_deleted(Cursor* c, const DbaseTable* t) {
  while (c->at <= c->last && c->at <= t->rows_count() && t->record(c->at)[0] == DBF_DELETED) ++c->at;
}

// Sets the range that the cursor will visit, then moves to its first live record.
int x_filter(sqlite3_vtab_cursor* cur, int idx, const char*, int argc, sqlite3_value** argv) {
  auto* c = reinterpret_cast<Cursor*>(cur);
  const DbaseTable* t = table_of(cur);
  if (idx == 1 && argc == 1) {
    const sqlite3_int64 rowid = sqlite3_value_int64(argv[0]);
    // A number outside the table goes just past the end: with 5 records rowid 9 gives at = 6,
    // which x_eof reports as the end. The range is tested in 64 bits before the cast, so a huge
    // rowid cannot wrap round to a real record.
    c->at = rowid >= 1 && rowid <= t->rows_count() ? static_cast<std::int32_t>(rowid) : t->rows_count() + 1;
    // A range of one record: if it is deleted, skip_deleted steps past last and the lookup finds
    // nothing.
    c->last = c->at;
  } else {
    c->at = 1;
    // Fixed when the scan starts, so rows that the same statement appends are not visited and
    // INSERT ... SELECT from the table itself comes to an end.
    c->last = t->rows_count();
  }
  skip_deleted(c, t);
  return SQLITE_OK;
}

int x_next(sqlite3_vtab_cursor* cur) {
  auto* c = reinterpret_cast<Cursor*>(cur);
  ++c->at;
  skip_deleted(c, table_of(cur));
  return SQLITE_OK;
}

int x_eof(sqlite3_vtab_cursor* cur) {
  const auto* c = reinterpret_cast<Cursor*>(cur);
  // The second test covers a lookup past the end, where at equals last, and records that a
  // rollback took away during the scan.
  return c->at > c->last || c->at > table_of(cur)->rows_count();
}

int x_column(sqlite3_vtab_cursor* cur, sqlite3_context* ctx, int column) {
  const auto* c = reinterpret_cast<Cursor*>(cur);
  DbaseTable* t = table_of(cur);
  const DBF_FIELD& f = t->layout->fields[column];
  const std::uint8_t* record = t->record(c->at);
  // Blank is how a Null is stored, whatever the type; put_value writes it the same way.
  if (dbf_field_blank(&f, record)) return sqlite3_result_null(ctx), SQLITE_OK;
  switch (f.type) {
    case 'N': case 'F': {
      double v = 0;
      if (dbf_get_number(&f, record, &v) == DBF_VALUE)
        sqlite3_result_double(ctx, v);
      else
        sqlite3_result_null(ctx);
      break;
    }
    case 'L': {
      const char ch = static_cast<char>(record[f.offset]);
      // A question mark is a logical value not yet set, which differs from False.
      if (ch == '?')
        sqlite3_result_null(ctx);
      else
        sqlite3_result_int(ctx, dbf_get_logical(&f, record) != 0 ? -1 : 0);  // Jet's True
      break;
    }
    case 'D': {
      int y = 0, m = 0, d = 0;
      if (dbf_get_date(&f, record, &y, &m, &d) == DBF_VALUE) {
        // Dates go out as the OLE day number, counted from 30 December 1899: 1 January 1900 is 2.
        sqlite3_result_double(ctx, static_cast<double>(plat::ole_day_from_civil(y, m, d)));
        break;
      }
      sqlite3_result_null(ctx);
      t->tell_bad_date(column, record);
      break;
    }
    default: {
      char text[256];
      dbf_get_text(&f, record, t->cp1251(), text, 0);
      const std::string utf8 = plat::cp1251_to_utf8(text);
      // utf8 ends with this block, so SQLite has to make its own copy.
      sqlite3_result_text(ctx, utf8.c_str(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    }
  }
  return SQLITE_OK;
}

// The record number is the rowid. Deleted records keep their place, so the numbers may have gaps
// but do not shift.
int x_rowid(sqlite3_vtab_cursor* cur, sqlite3_int64* rowid) {
  *rowid = reinterpret_cast<Cursor*>(cur)->at;
  return SQLITE_OK;
}

// Puts one value into a field of a record; the error's text, or empty.
std::string put_value(const DbaseTable* t, const DBF_FIELD& f, std::uint8_t* record, sqlite3_value* v) {
  const std::string name = plat::cp866_to_utf8(f.name);
  // Comes before the switch, so Null can be put even into a field whose type is not written
  // otherwise.
  if (sqlite3_value_type(v) == SQLITE_NULL) {
    dbf_put_blank(&f, record);
    return "";
  }
  switch (f.type) {
    case 'C': {
      const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
      const std::string text = plat::utf8_to_cp1251(p ? p : "");
      if (!dbf_put_text(&f, record, text.c_str(), t->cp1251(), true))
        return "the value '" + std::string(p ? p : "") + "' does not fit field " + name + " (" +
               std::to_string(f.width) + " characters)";
      return "";
    }
    case 'N': case 'F': case 'L': case 'D': {
      // Text that reads as a number counts as one: '12' is taken and 'abc' is refused.
      const int type = sqlite3_value_numeric_type(v);
      if (type != SQLITE_INTEGER && type != SQLITE_FLOAT) return "field " + name + " takes a number";
      const double x = sqlite3_value_double(v);
      if (f.type == 'L') {
        // Anything but zero is True, so both -1 and 1 are stored as True and read back as -1.
        dbf_put_logical(&f, record, x != 0);
        return "";
      }
      // The field has no room for a time, so the fraction is dropped: 2.75 is stored as day 2, 1
      // January 1900.
      if (f.type == 'D') {
        // The day as the date's text shows it: before day 0 the time counts forward too.
        plat::OleDayTime t;
        if (!plat::ole_day_time_in_range(x, t)) return "the date does not fit field " + name;
        const plat::CivilDate c = plat::civil_from_ole_day(t.day);
        if (!dbf_put_date(&f, record, c.year, c.month, c.day)) return "the date does not fit field " + name;
        return "";
      }
      if (!dbf_put_number(&f, record, x, true))
        return "the value " + plat::c_format("%.15g", x) + " does not fit field " + name + " (" +
               std::to_string(f.width) + "." + std::to_string(f.decimals) + ")";
      return "";
    }
    default: return "field " + name + " of type " + std::string(1, f.type) + " is not written";
  }
}

// One entry for all three changes. A single argument is a DELETE of that rowid; otherwise argv[0]
// is the old rowid (Null for an INSERT), argv[1] the new one, and the column values start at
// argv[2]. Everything goes to the transaction's copy, and the file is untouched until x_sync.
int x_update(sqlite3_vtab* vtab, int argc, sqlite3_value** argv, sqlite3_int64* rowid) {
  DbaseTable* t = reinterpret_cast<VTab*>(vtab)->table();
  DbaseTable::State& w = t->writable();
  const auto in_range = [&](sqlite3_int64 n) { return n >= 1 && n <= w.count; };
  if (argc == 1) {
    const sqlite3_int64 n = sqlite3_value_int64(argv[0]);
    if (!in_range(n)) return SQLITE_OK;
    // Deleting marks the record's first byte and leaves count as it is, so the numbers of the
    // other records, and with them their rowids, hold.
    w.data[static_cast<std::size_t>(n - 1) * t->rl()] = DBF_DELETED;
    return SQLITE_OK;
  }
  // The record is built aside and put into the table after the last field was accepted, so a
  // refused value leaves the row as it was.
  std::vector<std::uint8_t> record(t->rl(), ' ');
  const bool insert = sqlite3_value_type(argv[0]) == SQLITE_NULL;
  sqlite3_int64 n = 0;
  if (!insert) {
    n = sqlite3_value_int64(argv[0]);
    if (sqlite3_value_type(argv[1]) != SQLITE_NULL && sqlite3_value_int64(argv[1]) != n)
      return set_error(vtab, "the record number of a dBase row does not change");
    if (!in_range(n)) return SQLITE_OK;
    // Starts an UPDATE from the stored bytes, so whatever put_value does not set keeps its old
    // content.
    std::memcpy(record.data(), w.data.data() + static_cast<std::size_t>(n - 1) * t->rl(), t->rl());
  } else if (sqlite3_value_type(argv[1]) != SQLITE_NULL && sqlite3_value_int64(argv[1]) != w.count + 1) {
    return set_error(vtab, "a new dBase row takes the next record number");
  }
  for (int i = 0; i < t->layout->field_count && i + 2 < argc; ++i) {
    const std::string error = put_value(t, t->layout->fields[i], record.data(), argv[i + 2]);
    if (!error.empty()) {
      set_error(vtab, error);
      // Reports a refused value as a constraint failure; set_error is called for its text and its
      // result is ignored.
      return SQLITE_CONSTRAINT;
    }
  }
  record[0] = ' ';
  if (insert) {
    // Keeps count at 2147483646 or less, so that count + 1, which cursors use as the position past
    // the end, still fits 32 bits.
    if (w.count >= 0x7FFFFFFE) return set_error(vtab, "the table is full");
    w.data.insert(w.data.end(), record.begin(), record.end());
    n = ++w.count;
    *rowid = n;
  } else {
    std::memcpy(w.data.data() + static_cast<std::size_t>(n - 1) * t->rl(), record.data(), t->rl());
  }
  return SQLITE_OK;
}

int x_begin(sqlite3_vtab* vtab) {
  reinterpret_cast<VTab*>(vtab)->table()->in_transaction = true;
  return SQLITE_OK;
}

// The first of two commit steps and the one that may fail: on an error SQLite rolls the
// transaction back, and x_rollback drops the copy.
int x_sync(sqlite3_vtab* vtab) {
  const std::string error = reinterpret_cast<VTab*>(vtab)->table()->write_back();
  return error.empty() ? SQLITE_OK : set_error(vtab, error);
}

// Runs after x_sync succeeded and has no way to fail, so it does no writing, just the change of
// state in memory.
int x_commit(sqlite3_vtab* vtab) {
  reinterpret_cast<VTab*>(vtab)->table()->committed();
  return SQLITE_OK;
}

int x_rollback(sqlite3_vtab* vtab) {
  reinterpret_cast<VTab*>(vtab)->table()->rolled_back();
  return SQLITE_OK;
}

// Saves all the records as they stand, the committed ones if nothing was written yet. Entries of
// this level and deeper are leftovers of earlier savepoints and go first. Each savepoint costs a
// full copy of the table.
int x_savepoint(sqlite3_vtab* vtab, int level) {
  DbaseTable* t = reinterpret_cast<VTab*>(vtab)->table();
  t->saves.erase(t->saves.lower_bound(level), t->saves.end());
  t->saves[level] = t->work ? *t->work : DbaseTable::State{t->data, t->count};
  return SQLITE_OK;
}

// Forgets this savepoint and those nested in it; the changes made since stay in work.
int x_release(sqlite3_vtab* vtab, int level) {
  DbaseTable* t = reinterpret_cast<VTab*>(vtab)->table();
  t->saves.erase(t->saves.lower_bound(level), t->saves.end());
  return SQLITE_OK;
}

// Takes the records back to the savepoint but keeps its entry, since SQL allows a return to the
// same savepoint again. With levels 0, 1 and 2 saved, going back to 1 erases 2 alone.
int x_rollback_to(sqlite3_vtab* vtab, int level) {
  DbaseTable* t = reinterpret_cast<VTab*>(vtab)->table();
  auto it = t->saves.find(level);
  if (it != t->saves.end()) {
    t->work = it->second;
    t->saves.erase(t->saves.upper_bound(level), t->saves.end());
  }
  return SQLITE_OK;
}

int x_rename(sqlite3_vtab* vtab, const char*) { return set_error(vtab, "a dBase table is renamed by its file"); }

sqlite3_module make_module() {
  sqlite3_module m{};
  // SQLite looks at the savepoint callbacks only from version 2 of the structure on.
  m.iVersion = 2;
  m.xCreate = x_connect;
  m.xConnect = x_connect;
  m.xBestIndex = x_best_index;
  m.xDisconnect = x_disconnect;
  m.xDestroy = x_disconnect;
  m.xOpen = x_open;
  m.xClose = x_close;
  m.xFilter = x_filter;
  m.xNext = x_next;
  m.xEof = x_eof;
  m.xColumn = x_column;
  m.xRowid = x_rowid;
  m.xUpdate = x_update;
  m.xBegin = x_begin;
  m.xSync = x_sync;
  m.xCommit = x_commit;
  m.xRollback = x_rollback;
  m.xRename = x_rename;
  m.xSavepoint = x_savepoint;
  m.xRelease = x_release;
  m.xRollbackTo = x_rollback_to;
  return m;
}

// SQLite keeps the pointer given at registration and does not copy the structure, so it has to
// live as long as the connection.
const sqlite3_module kModule = make_module();

// The dBase field of a declared type: char(n) C n up to 254, int N 11,
// smallint N 6, byte N 3, double N 19.6, bit L, datetime D.
std::optional<DBF_FIELD> field_of(const std::string& name, const std::string& declared, std::string* error) {
  DBF_FIELD f{};
  // The limit applies to the CP866 form, where a Cyrillic letter takes one byte; in UTF-8 it would
  // take two and half the name would already be too long.
  const std::string cp866 = plat::utf8_to_cp866(name);
  if (cp866.empty() || cp866.size() > DBF_NAME_MAX) {
    *error = "field name '" + name + "' is longer than 10 characters";
    return std::nullopt;
  }
  std::memcpy(f.name, cp866.data(), cp866.size());
  // The type's name ends at a space or a bracket, and the size follows the bracket: varchar(40)
  // gives VARCHAR and 40. No bracket gives size 0, which for texts means 254. Sizes of the other
  // types are not used.
  std::string word = declared.substr(0, declared.find_first_of(" ("));
  for (char& c : word)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  const std::size_t open = declared.find('(');
  const int size = open == std::string::npos ? 0 : std::atoi(declared.c_str() + open + 1);
  const auto set = [&](char type, int width, int decimals) {
    f.type = type;
    f.width = static_cast<std::uint8_t>(width);
    f.decimals = static_cast<std::uint8_t>(decimals);
  };
  if (word == "CHAR" || word == "TEXT" || word == "VARCHAR" || word == "STRING" || word == "ALPHANUMERIC" ||
      word == "CHARACTER" || word == "NCHAR" || word == "NVARCHAR") {
    if (size > 254) {
      *error = "field " + name + ": a dBase text holds at most 254 characters";
      return std::nullopt;
    }
    set('C', size > 0 ? size : 254, 0);
  } else if (word == "INT" || word == "INTEGER" || word == "LONG" || word == "INTEGER4") {
    set('N', 11, 0);
  } else if (word == "SMALLINT" || word == "SHORT" || word == "INTEGER2") {
    set('N', 6, 0);
  } else if (word == "BYTE" || word == "TINYINT" || word == "INTEGER1") {
    set('N', 3, 0);
  } else if (word == "DOUBLE" || word == "FLOAT" || word == "REAL" || word == "NUMBER" || word == "FLOAT8") {
    set('N', 19, 6);
  } else if (word == "BIT" || word == "YESNO" || word == "LOGICAL" || word == "LOGICAL1" || word == "BOOLEAN") {
    set('L', 1, 0);
  } else if (word == "DATETIME" || word == "DATE" || word == "TIME" || word == "TIMESTAMP") {
    set('D', 8, 0);
  } else {
    *error = "field " + name + ": type " + word + " has no dBase field";
    return std::nullopt;
  }
  return f;
}

}  // namespace

// Case and trailing semicolons or spaces do not matter: "dBase IV; " is accepted.
bool is_dbase_properties(std::string_view ext) {
  std::string v(ext);
  for (char& c : v)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  while (!v.empty() && (v.back() == ';' || v.back() == ' ')) v.pop_back();
  return v == "dbase iii" || v == "dbase iv" || v == "dbase 5.0";
}

DbaseFolder::DbaseFolder(std::string folder) : folder_(std::move(folder)) {
  // File names are appended directly to folder_, so it must end with a slash. An empty one stays
  // empty, to be refused below and not turned into the root.
  if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
  struct stat st;
  if (folder_.empty() || stat(folder_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    raise(kErrFileNotFound, "Не найдена папка таблиц dBase '" + plat::utf8_to_cp1251(folder_) + "'");
}

DbaseFolder::~DbaseFolder() = default;

// Expects a key already folded by jet_name_key, not a name. The pointer holds until that table is
// dropped; adding others does not move it.
DbaseTable* DbaseFolder::table(const std::string& key) {
  auto it = tables_.find(key);
  return it == tables_.end() ? nullptr : it->second.get();
}

// The module has to be registered before refresh, which runs CREATE VIRTUAL TABLE with it. SQLite
// keeps this as the module's data, so the folder must outlive the connection's use of its tables.
void DbaseFolder::attach(sqlite3* db) {
  db_ = db;
  const int rc = sqlite3_create_module(db, "dbase", &kModule, this);
  if (rc != SQLITE_OK) raise_sqlite(db, rc);
  refresh();
}

// Unlike table(), takes a name as written, with or without "main.". The report's address is good
// until the next refresh.
const std::string* DbaseFolder::damage(std::string_view table) const {
  if (table.starts_with("main.")) table.remove_prefix(5);
  const auto it = damaged_.find(jet_name_key(table));
  return it == damaged_.end() ? nullptr : &it->second.report;
}

// A file that is no sound table is kept with its report, and read again only
// once it changed.
void DbaseFolder::add_table(const std::string& stem, const std::string& path) {
  const std::string key = jet_name_key(stem);
  // Taken before the load, so a file that changes meanwhile no longer matches and is tried again.
  // The inode also tells a replaced file of the same size and time.
  FileStamp stamp;
  if (struct stat st; stat(path.c_str(), &st) == 0)
    stamp = {st.st_mtim.tv_sec, st.st_mtim.tv_nsec, static_cast<unsigned long long>(st.st_size), st.st_ino};
  if (const auto d = damaged_.find(key); d != damaged_.end() && d->second.path == path && d->second.stamp == stamp) return;
  damaged_.erase(key);
  auto t = std::make_unique<DbaseTable>();
  t->stem = stem;
  t->path = path;
  std::string fault = t->load();
  if (fault.empty()) {
    // Goes in before the statement runs, because x_connect looks the key up; if the statement
    // fails it is taken out again.
    tables_[key] = std::move(t);
    const std::string sql = "CREATE VIRTUAL TABLE main." + quote_name(stem) + " USING dbase(" + quote_text(key) + ")";
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK) return;
    fault = "таблица не открывается: " + plat::utf8_to_cp1251(error ? error : "");
    sqlite3_free(error);
    tables_.erase(key);
  }
  damaged_[key] = {path,
                   "Таблица dBase '" + plat::utf8_to_cp1251(std::string(plat::path_file_name(path))) +
                       "' повреждена: " + fault,
                   stamp};
}

// The entry goes only when SQLite has dropped its table: while a statement still uses it the drop
// fails, and the callbacks still need the records.
void DbaseFolder::drop_table(const std::string& key) {
  DbaseTable* t = table(key);
  if (!t) return;
  const std::string sql = "DROP TABLE main." + quote_name(t->stem);
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) tables_.erase(key);
}

// Brings the tables in line with the folder: drops those whose file is gone, rereads the changed
// ones, then adds what is new.
void DbaseFolder::refresh() {
  std::map<std::string, std::pair<std::string, std::string>> found;  // key -> stem, path
  if (DIR* dir = opendir(folder_.c_str())) {
    while (const dirent* e = readdir(dir)) {
      const std::string name = e->d_name;
      if (!ends_with_dbf(name)) continue;
      const std::string stem = name.substr(0, name.size() - 4);
      // Of two files whose names differ in case alone, the first one read is kept, since emplace
      // does not replace.
      found.emplace(jet_name_key(stem), std::make_pair(stem, folder_ + name));
    }
    closedir(dir);
  }
  // Gathered first and handled after the loop, because drop_table erases from tables_ and would
  // spoil its iterator.
  std::vector<std::string> gone, changed;
  for (const auto& [key, t] : tables_) {
    if (t->in_transaction) continue;
    auto it = found.find(key);
    if (it == found.end() || it->second.second != t->path)
      gone.push_back(key);
    else if (t->changed_on_disk())
      changed.push_back(key);
  }
  for (const std::string& key : gone) drop_table(key);
  for (const std::string& key : changed) {
    DbaseTable* t = table(key);
    const std::string before = t->declaration();
    // If the columns are the same, the new records are in place and the SQLite table stays. A text
    // widened from 20 to 30 changes TEXT(20) to TEXT(30), so the table is dropped here and added
    // again by the last loop, which also makes the report of a file that no longer loads.
    if (!t->load().empty() || t->declaration() != before) drop_table(key);
  }
  // Reports of files that are gone or renamed are dropped; one for a file still there is judged by
  // add_table from its stamp.
  std::erase_if(damaged_, [&](const auto& d) {
    const auto it = found.find(d.first);
    return it == found.end() || it->second.second != d.second.path;
  });
  for (const auto& [key, entry] : found)
    if (!table(key)) add_table(entry.first, entry.second);
}

// Carries out CREATE TABLE and DROP TABLE on the files themselves; other statements are refused.
// Twelve characters are enough to tell the two apart.
void DbaseFolder::run_definition(std::string_view sql) {
  std::string head(sql.substr(0, 12));
  for (char& c : head)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (head.starts_with("DROP TABLE ")) {
    // The statement names one table (quoted by the translator).
    std::string name;
    std::string rest(sql.substr(11));
    while (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
    if (rest.starts_with("IF EXISTS ")) rest.erase(0, 10);
    if (!rest.empty() && rest.front() == '"') {
      // Inside quotes a doubled quote stands for one, and a single quote ends the name: "a""b"
      // gives a"b.
      for (std::size_t i = 1; i < rest.size(); ++i) {
        if (rest[i] != '"') {
          name += rest[i];
        } else if (i + 1 < rest.size() && rest[i + 1] == '"') {
          name += '"';
          ++i;
        } else {
          break;
        }
      }
    } else {
      name = rest.substr(0, rest.find_first_of(" ;"));
    }
    DbaseTable* t = table(jet_name_key(name));
    if (!t) {
      // A damaged file has no table to find, so its report is given in place of "not found".
      if (const std::string* report = damage(name)) raise(E_FAIL, *report);
      raise(kDbNoTable, "Таблица '" + plat::utf8_to_cp1251(name) + "' не найдена в папке dBase");
    }
    // Deleting a file cannot be rolled back, so it is refused while the table has a transaction.
    if (t->in_transaction) raise(kErrInTransaction, "Таблица dBase удаляется вне транзакции");
    // Copied because drop_table destroys the object that t points to.
    const std::string path = t->path;
    drop_table(jet_name_key(name));
    if (unlink(path.c_str()) != 0) raise(kErrOpenFailed, "Не удается удалить файл '" + plat::utf8_to_cp1251(path) + "'");
    return;
  }
  if (!head.starts_with("CREATE TABLE"))
    raise(kErrFeatureNotAvailable,
          "В папке таблиц dBase выполняются только CREATE TABLE и DROP TABLE: " + plat::utf8_to_cp1251(std::string(sql)));

  // The table's columns as SQLite reads the statement.
  sqlite3* scratch = nullptr;
  // An empty database in memory runs the statement, so SQLite does the parsing and the only table
  // there is the new one.
  sqlite3_open(":memory:", &scratch);
  jet_setup_connection(scratch);
  const std::string text(sql);
  std::string table_name, error;
  std::vector<DBF_FIELD> fields;
  if (sqlite3_exec(scratch, text.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    error = sqlite3_errmsg(scratch);
  } else {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(scratch,
                       "SELECT m.name, c.name, c.type FROM sqlite_schema AS m JOIN pragma_table_info(m.name) AS c "
                       "WHERE m.type = 'table' ORDER BY c.cid",
                       -1, &st, nullptr);
    // Stops at the first column without a dBase field; error then holds the reason.
    while (error.empty() && sqlite3_step(st) == SQLITE_ROW) {
      table_name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      const std::string column = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
      const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
      if (auto f = field_of(column, type ? type : "", &error)) fields.push_back(*f);
    }
    sqlite3_finalize(st);
  }
  // Closed before any raise below, so an error does not leave the connection open; the error's
  // text was copied by then.
  sqlite3_close(scratch);
  if (!error.empty()) raise(kDbErrorsInCommand, "Таблица dBase не создана: " + plat::utf8_to_cp1251(error));
  if (fields.empty() || fields.size() > DBF_MAX_FIELDS)
    raise(kDbErrorsInCommand, "Таблица dBase не создана: от 1 до 255 полей");
  if (table(jet_name_key(table_name))) raise(kDbErrorsInCommand, "Таблица '" + plat::utf8_to_cp1251(table_name) + "' уже есть");

  // The header, then the end mark of a table without records. Texts are
  // stored as the program holds them, in Windows-1251, and the language byte
  // says so.
  std::vector<std::uint8_t> header(32 * fields.size() + 33 + 1);
  auto layout = std::make_unique<DBF_LAYOUT>();
  std::uint8_t date[3];
  dbf_today(date);
  if (dbf_layout_build(fields.data(), static_cast<int>(fields.size()), DBF_LANG_1251, date, layout.get(),
                       header.data()) != DBF_OK)
    raise(kDbErrorsInCommand, "Таблица dBase не создана: поля не помещаются в запись");
  header.back() = DBF_END_MARK;
  const std::string path = folder_ + table_name + ".dbf";
  // O_EXCL makes the call fail when the file exists, so a damaged table or one not yet seen by
  // refresh is not overwritten.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) raise(kErrFileExists, "Файл '" + plat::utf8_to_cp1251(path) + "' не создан");
  const bool written = write(fd, header.data(), header.size()) == static_cast<ssize_t>(header.size());
  close(fd);
  if (!written) {
    // A half-written header would turn up as a damaged table at the next refresh.
    unlink(path.c_str());
    raise(kErrDiskFull, "Файл '" + plat::utf8_to_cp1251(path) + "' не записан");
  }
  // Reads the new file back through the usual path, so the table can be used at once without a
  // refresh.
  add_table(table_name, path);
}

}  // namespace dbx
