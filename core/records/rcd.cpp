/*
 * Reads and changes dBase tables through an in-memory index of visible records, or hands the call
 * to rcd_backend when the handle has a recordset. Opening a file checks the header, copies the
 * field layout, indexes the live records and loads the first. Moves go through load, which fills
 * the handle's single record buffer; gets and puts work on that buffer alone, and rcd_update
 * writes it to the file. Conditions are evaluated by setting the record's fields as macro
 * variables, and both searching and filtering rest on that. A handle must be opened or created
 * before other calls and closed to release its buffers.
 */
#include "core/records/rcd.h"

#include <cstring>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/app/seams.h"
#include "core/binding/dbbind.h"
#include "core/containers/macstate.h"
#include "core/msg/msg.h"
#include "core/text/textutil.h"
#include "platform/text/numfmt.h"

// Starts with every slot null. Callers test the slot first, and an unset one makes the operation
// fail, or report both ends of the table for rcd_bof and rcd_eof.
RCD_BACKEND rcd_backend{};

namespace {

constexpr std::uint8_t kLive = ' ';

// Returns 0 so that callers can fail in one statement. A later success does not reset the code, so
// it tells something only right after a failed result.
int fail(RCD* h, std::int16_t code) {
  h->error = code;
  return 0;
}

// The recordset decides, not the connection: a handle with only a connection is not routed to the
// back end, though rcd_close still closes that connection.
bool backed(const RCD* h) { return h->recordset != nullptr; }

// Runs a back-end operation with index navigation set for its length.
template <typename F>
auto forward(RCD* h, F op) {
  h->index_navigation = 1;
  auto result = op();
  h->index_navigation = 0;
  return result;
}

// Visible records count from 1 and the array from 0, so record 1 is element 0.
RCD_INDEX_ENTRY* entry(RCD* h, std::int32_t n) { return static_cast<RCD_INDEX_ENTRY*>(barr_at(&h->index, n - 1)); }

int read_record_at(RCD* h, std::int32_t position) {
  return bfs_seek(&h->stream, position) && bfs_read_exact(&h->stream, h->record_length, h->record);
}

// Loads visible record n and makes it current.
int load(RCD* h, std::int32_t n) {
  RCD_INDEX_ENTRY* e = entry(h, n);
  if (!e) return fail(h, RCD_ERR_INDEX);
  if (!read_record_at(h, e->position)) return fail(h, RCD_ERR_READ);
  h->position = n;
  h->current = e->record;
  return 1;
}

// Every record with a blank deletion flag, in file order.
int build_index(RCD* h, const DBF_FIELD* key, const double* keys, int key_count, bool keyed) {
  barr_truncate(&h->index, 0);
  for (std::int32_t r = 1; r <= h->file_count; ++r) {
    // With data starting at byte 97 and records of 20 bytes, record 3 lies at 97 + 2 * 20 = 137.
    const std::int32_t position = h->data_start + (r - 1) * h->record_length;
    if (!bfs_seek(&h->stream, position)) return fail(h, RCD_ERR_READ);
    if (!bfs_read_exact(&h->stream, h->record_length, h->record)) return fail(h, RCD_ERR_INVALID);
    if (h->record[0] != kLive) continue;
    if (keyed) {
      double value = 0;
      if (!key || dbf_get_number(key, h->record, &value) != DBF_VALUE) continue;
      bool match = false;
      for (int k = 0; k < key_count && !match; ++k) match = keys[k] == value;
      if (!match) continue;
    }
    RCD_INDEX_ENTRY e{r, position};
    barr_append(&h->index, &e);
  }
  h->visible = h->index.count;
  h->position = 0;
  h->current = 0;
  return 1;
}

// Expects a handle just cleared by the caller. Failures after the stream is open go through
// rcd_close, which frees whatever was allocated so far, and the error code is set again
// afterwards.
int open_native(RCD* h, const char* name, int read_only, const char* key_field, const double* keys, int key_count,
                bool keyed) {
  BFS& s = h->stream;
  s.handle = -1;
  if (!bfs_open(&s, name, read_only ? 1 : 3)) return fail(h, RCD_ERR_OPEN);
  // Done before the first rcd_close below can run, since that frees the index.
  barr_init(&h->index, sizeof(RCD_INDEX_ENTRY));
  const std::uint32_t size = s.length;
  std::uint8_t head[DBF_HEADER_SIZE];
  std::uint16_t hl = 0, rl = 0;
  if (size < DBF_HEADER_SIZE || !bfs_read_exact(&s, DBF_HEADER_SIZE, head) ||
      dbf_header_peek(head, &hl, &rl) != DBF_OK || hl > size) {
    rcd_close(h);
    return fail(h, RCD_ERR_INVALID);
  }
  std::vector<std::uint8_t> block(hl);
  std::memcpy(block.data(), head, DBF_HEADER_SIZE);
  DBF_LAYOUT* layout = new DBF_LAYOUT;
  int check = bfs_read_exact(&s, hl - DBF_HEADER_SIZE, block.data() + DBF_HEADER_SIZE)
                  ? dbf_layout_read(block.data(), hl, size, layout)
                  : DBF_INVALID;
  if (check != DBF_OK) {
    delete layout;
    rcd_close(h);
    return fail(h, check == DBF_ENCRYPTED ? RCD_ERR_ENCRYPTED : RCD_ERR_INVALID);
  }
  h->field_count = static_cast<std::int16_t>(layout->field_count);
  // The handle gets its own copy of the field list, because the layout is deleted a few lines
  // further on.
  h->fields = static_cast<DBF_FIELD*>(VMalloc(static_cast<std::int32_t>(sizeof(DBF_FIELD) * layout->field_count)));
  std::memcpy(h->fields, layout->fields, sizeof(DBF_FIELD) * layout->field_count);
  h->record_length = layout->record_length;
  h->record = static_cast<std::uint8_t*>(VMalloc(layout->record_length));
  h->data_start = layout->header_length;
  h->file_count = layout->count;
  h->cp1251 = dbf_is_1251(layout) ? 1 : 0;
  delete layout;

  const DBF_FIELD* key = nullptr;
  // Only a numeric field can serve as the key; one of the right name but another type leaves key
  // null, and then no record matches.
  if (keyed)
    for (int i = 0; i < h->field_count && !key; ++i)
      if (text_cmp_nocase(h->fields[i].name, key_field) == 0 && h->fields[i].type == 'N') key = &h->fields[i];
  if (!build_index(h, key, keys, key_count, keyed)) {
    // Saved first because rcd_close clears the handle and puts RCD_ERR_CLOSE in place of the code
    // when closing the stream fails.
    const std::int16_t code = h->error;
    rcd_close(h);
    return fail(h, code);
  }
  if (h->visible > 0 && !rcd_goto(h, 1)) {
    const std::int16_t code = h->error;
    rcd_close(h);
    return fail(h, code);
  }
  return 1;
}

// Frees nothing, so a handle still in use must be closed first. The stream handle becomes -1, not
// 0, because rcd_close takes any other value for an open stream.
void clear(RCD* h) {
  std::memset(h, 0, sizeof *h);
  h->stream.handle = -1;
}

// A record begun with rcd_blank can be read and written even when the position is before the first
// or after the last record; otherwise the buffer counts only while the position is on a visible
// record.
int current_or_new(RCD* h) {
  if (h->new_record) return 1;
  if (h->position < 1 || h->position > h->visible) return fail(h, RCD_ERR_POSITION);
  return 1;
}

int field_ok(RCD* h, int n) {
  if (!current_or_new(h)) return 0;
  if (n < 0 || n >= h->field_count) return fail(h, RCD_ERR_FIELD);
  return 1;
}

// Changes only the letters a to z, whatever the locale, so Windows-1251 Cyrillic bytes stay as
// they are.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Macro stack levels, saved around a condition.
struct Marks {
  std::int32_t l1 = 0, la = 0, l2 = 0, lb = 0, l3 = 0;
  Marks() {
    if (!mac_state) return;
    l1 = mac_state->array1.count, la = mac_state->block_a.count;
    l2 = mac_state->array2.count, lb = mac_state->block_b.count, l3 = mac_state->array3.count;
  }
  void restore() const {
    if (!mac_state) return;
    mac_state_unwind2(l1, la);
    mac_state_unwind3(l2, lb, l3);
  }
};

// Whether the current record meets the condition: 1 match, 0 none, -1 error (in the handle).
int match(RCD* h, const char* condition, const std::uint8_t* use = nullptr) {
  const Marks marks;
  const int fields = backed(h) ? h->backend_fields : h->field_count;
  for (int f = 0; f < fields; ++f) {
    const char letter = upper(h->fields[f].type);
    if (backed(h) && letter != 'C' && letter != 'F' && letter != 'L' && letter != 'N') continue;
    if (use && !use[f]) continue;
    // Read into the stack: a filter reads its fields on every row. A field is
    // at most 255 characters wide.
    alignas(double) char buffer[256];
    void* value = rcd_get(h, f, buffer, static_cast<int>(sizeof buffer)) ? buffer : nullptr;
    if (!value && h->error == RCD_ERR_EMPTY_NUMBER) {
      // A blank number has no value here: a variable left from an earlier
      // record must not stand in for it.
      if (!app_seams.mac_assign_var || !app_seams.mac_assign_var(h->fields[f].name, 0, nullptr)) {
        marks.restore();
        h->error = RCD_ERR_ASSIGN;
        return -1;
      }
      continue;
    }
    if (!value) {
      marks.restore();
      return -1;
    }
    const bool text = upper(h->fields[f].type) == 'C';
    // Text goes over as type 6 and everything else as type 5, a double; a logical field thus
    // arrives as a number.
    const int ok = app_seams.mac_assign_var && app_seams.mac_assign_var(h->fields[f].name, text ? 6 : 5, value);
    if (!ok) {
      marks.restore();
      h->error = RCD_ERR_ASSIGN;
      return -1;
    }
  }
  int type = 0, size = 0, more = 0;
  // Reset before evaluating, because the code is examined below when no result comes back and an
  // old MAC_ERR_NO_VALUE would pass for a plain non-match.
  app_state.mac_error_code = MAC_ERR_NONE;
  void* result = app_seams.mac_eval_any_arg ? app_seams.mac_eval_any_arg(condition, &type, &size, &more) : nullptr;
  int answer = -1;
  // The first branch that fits decides. A result with more set is an error whatever its type, and
  // text counts only for a table-backed handle: there "abc" matches and "" does not, while for a
  // file both give -1.
  if (result && more) {
    msg_show(13351, nullptr, 0);
  } else if (result && type == 5) {
    double v;
    std::memcpy(&v, result, sizeof v);
    answer = v != 0 ? 1 : 0;
  } else if (result && type == 6 && backed(h)) {
    // A table's filter matches with any text but the empty one.
    answer = static_cast<const char*>(result)[0] != '\0' ? 1 : 0;
  } else if (result && type == 18) {
    answer = static_cast<std::uint8_t*>(result)[0] != 0 ? 1 : 0;
  } else if (!result && app_state.mac_error_code == MAC_ERR_NO_VALUE) {
    // A condition that comes to no value is a non-match rather than an error, so a search or
    // filter goes on to the next record.
    answer = 0;
  } else if (!result && backed(h)) {
    // A table's filter that does not evaluate is told, not only failed.
    msg_show(13351, nullptr, 0);
  }
  if (result) VFree(result);
  if (answer < 0) h->error = RCD_ERR_CONDITION;
  marks.restore();
  return answer;
}

// Puts the handle back where a search began. A visible record is read again because the scan has
// overwritten the buffer; any other place becomes 0 or visible + 1 with no current record.
void return_to(RCD* h, std::int32_t position) {
  if (position >= 1 && position <= h->visible) {
    load(h, position);
  } else {
    h->position = position < 1 ? 0 : h->visible + 1;
    h->current = 0;
  }
}

// Tests visible records from one end to the other and stops on the first match, which stays
// current. Finding nothing is still a success: the result is 1, not_found is set and the old place
// is restored. Only a read or condition error gives 0, and then the handle stays at the record the
// scan had reached.
int find_range(RCD* h, const char* condition, std::int32_t from, std::int32_t to, int step) {
  h->new_record = 0;
  h->not_found = 0;
  const std::int32_t was = h->position;
  // A range that runs against the step is empty. On record 5 of 5, rcd_find_next asks for 6 to 5
  // with step 1, so nothing is scanned and not_found is set.
  if (h->visible > 0 && step != 0 && ((from <= to && step > 0) || (from >= to && step < 0))) {
    for (std::int32_t p = from; step > 0 ? p <= to : p >= to; p += step) {
      if (p < 1 || p > h->visible) break;
      if (p != h->position && !load(h, p)) return 0;
      const int m = match(h, condition);
      if (m < 0) return 0;
      if (m) return 1;
    }
  }
  h->not_found = 1;
  return_to(h, was);
  return 1;
}

int backend_find(RCD* h, const char* condition, int which) {
  return rcd_backend.find ? forward(h, [&] { return rcd_backend.find(h, condition, which); }) : 0;
}

}  // namespace

int rcd_open(RCD* h, RCD_CONNECTION* connection, const char* name, const char* filter, int read_only) {
  clear(h);
  if (connection) {
    h->index_navigation = 1;
    const int ok = rcd_backend.open ? rcd_backend.open(h, connection, name, filter) : fail(h, RCD_ERR_OPEN);
    h->index_navigation = 0;
    return ok;
  }
  if (!open_native(h, name, read_only, nullptr, nullptr, 0, false)) return 0;
  // The filter narrows the index that open_native has just built; an empty string counts as no
  // filter.
  if (filter && *filter) return rcd_set_filter(h, filter);
  return 1;
}

int rcd_open_keyed(RCD* h, RCD_CONNECTION* connection, const char* name, const char* key_field, const double* keys,
                   int key_count, int read_only) {
  clear(h);
  if (connection) {
    h->index_navigation = 1;  // stays set: the back end moves through the index
    return rcd_backend.open_keyed ? rcd_backend.open_keyed(h, connection, name, key_field, keys, key_count)
                                  : fail(h, RCD_ERR_OPEN);
  }
  return open_native(h, name, read_only, key_field, keys, key_count, true);
}

// Writes an empty table, closes it and opens it again for writing through rcd_open, so the handle
// returned has its buffers and index like any other, with no visible records.
int rcd_create(RCD* h, RCD_CONNECTION* connection, const char* name, const RCD_FIELD* fields, int field_count) {
  clear(h);
  if (connection)
    return rcd_backend.create ? forward(h, [&] { return rcd_backend.create(h, connection, name, fields, field_count); })
                              : fail(h, RCD_ERR_OPEN);
  if (field_count < 1 || field_count > DBF_MAX_FIELDS) return fail(h, RCD_ERR_FIELDS);
  std::vector<DBF_FIELD> given(field_count);
  for (int i = 0; i < field_count; ++i) {
    const char type = upper(fields[i].type);
    // Only C, L and N fields can be created, in either letter case, and a name that is too long is
    // refused rather than cut.
    if (strnlen(fields[i].name, sizeof fields[i].name) > DBF_NAME_MAX || (type != 'C' && type != 'L' && type != 'N'))
      return fail(h, RCD_ERR_FIELDS);
    std::memset(&given[i], 0, sizeof given[i]);
    std::memcpy(given[i].name, fields[i].name, strnlen(fields[i].name, DBF_NAME_MAX));
    given[i].type = fields[i].type;
    given[i].width = fields[i].width;
    given[i].decimals = fields[i].decimals;
  }
  auto* layout = new DBF_LAYOUT;
  // The header and the end mark of a table without records, which readers
  // of the format look for.
  std::vector<std::uint8_t> header(32 * field_count + 33 + 1);
  std::uint8_t date[3];
  dbf_today(date);
  const int built = dbf_layout_build(given.data(), field_count, app_state.dbf_dos_code_page ? DBF_LANG_866 : 0, date,
                                     layout, header.data());
  delete layout;
  if (built != DBF_OK) return fail(h, RCD_ERR_FIELDS);
  header.back() = DBF_END_MARK;
  if (!bfs_open(&h->stream, name, 0)) return fail(h, RCD_ERR_OPEN);
  const int written = bfs_write(&h->stream, static_cast<std::uint32_t>(header.size()), header.data());
  // Closes even after a failed write so that the stream is not left open; both results must be
  // good before the table is opened again.
  const int closed = bfs_close(&h->stream);
  if (!written || !closed) {
    clear(h);
    return fail(h, RCD_ERR_WRITE);
  }
  return rcd_open(h, nullptr, name, nullptr, 0);
}

// Releases everything the handle owns and clears it, keeping only an error code for
// rcd_put_message. A failed close of the stream replaces an earlier code.
int rcd_close(RCD* h) {
  int ok = 1;
  const bool table = h->recordset || h->connection;
  if (table) {
    // The recordset goes before the connection it was opened through.
    if (h->recordset && dbb.VRS_CloseRS) dbb.VRS_CloseRS(&h->recordset);
    if (h->connection && dbb.VDB_CloseDB) dbb.VDB_CloseDB(&h->connection);
  }
  if (h->fields) VFree(h->fields);
  if (h->record) VFree(h->record);
  if (h->filter) VFree(h->filter);
  barr_free(&h->index);
  if (!table && h->stream.handle != -1 && !bfs_close(&h->stream)) ok = 0;
  const std::int16_t error = h->error;
  clear(h);
  h->error = ok ? error : static_cast<std::int16_t>(RCD_ERR_CLOSE);
  return ok;
}

// n counts visible records, not records in the file. Even a failed move ends a record begun with
// rcd_blank, so a later rcd_update no longer appends.
int rcd_goto(RCD* h, std::int32_t n) {
  h->new_record = 0;
  if (backed(h)) return rcd_backend.go_to ? forward(h, [&] { return rcd_backend.go_to(h, n); }) : 0;
  if (n < 1 || n > h->visible) return fail(h, RCD_ERR_POSITION);
  return load(h, n);
}

// Fails with RCD_ERR_POSITION on an empty table, as rcd_last does.
int rcd_first(RCD* h) {
  if (backed(h)) return rcd_backend.first ? forward(h, [&] { return rcd_backend.first(h); }) : 0;
  return rcd_goto(h, 1);
}

int rcd_last(RCD* h) {
  if (backed(h)) return rcd_backend.last ? forward(h, [&] { return rcd_backend.last(h); }) : 0;
  return rcd_goto(h, h->visible);
}

// Moves by delta over visible records or, when record_number is not 0, to that record of the file,
// ignoring delta.
int rcd_skip(RCD* h, std::int32_t delta, std::int32_t record_number) {
  if (backed(h)) return rcd_backend.skip ? forward(h, [&] { return rcd_backend.skip(h, delta, record_number); }) : 0;
  h->new_record = 0;
  if (record_number) {
    // File numbers and visible positions differ once records are deleted or filtered out, so the
    // index is searched. If record 2 of 3 is deleted, file record 3 is visible record 2; asking
    // for 2 fails.
    if (record_number >= 1 && record_number <= h->file_count)
      for (std::int32_t n = 1; n <= h->visible; ++n)
        if (entry(h, n)->record == record_number) return load(h, n);
    return fail(h, RCD_ERR_NO_RECORD);
  }
  // Stepping off either end succeeds once; going further the same way fails. With 5 visible
  // records, a skip of 3 from record 4 stops at position 6 and returns 1, and the next skip
  // forward gives RCD_ERR_POSITION.
  if ((delta < 0 && h->position <= 0) || (delta > 0 && h->position > h->visible)) return fail(h, RCD_ERR_POSITION);
  const std::int32_t to = h->position + delta;
  if (to >= 1 && to <= h->visible) return load(h, to);
  h->position = to > h->visible ? h->visible + 1 : 0;
  h->current = 0;
  return 1;
}

int rcd_skip_fwd(RCD* h) {
  if (backed(h)) return rcd_backend.next ? forward(h, [&] { return rcd_backend.next(h); }) : 0;
  return rcd_skip(h, 1, 0);
}

int rcd_skip_back(RCD* h) {
  if (backed(h)) return rcd_backend.prev ? forward(h, [&] { return rcd_backend.prev(h); }) : 0;
  return rcd_skip(h, -1, 0);
}

int rcd_bof(RCD* h) {
  if (backed(h)) return rcd_backend.bof ? forward(h, [&] { return rcd_backend.bof(h); }) : 1;
  return h->visible == 0 || h->position < 1 ? 1 : 0;
}

int rcd_eof(RCD* h) {
  // Without a back-end function the answer is 1, so a loop that runs until the end still stops. An
  // empty table is at both ends at once.
  if (backed(h)) return rcd_backend.eof ? forward(h, [&] { return rcd_backend.eof(h); }) : 1;
  return h->visible == 0 || h->position > h->visible ? 1 : 0;
}

// Gives the number in the file for a native handle, not the visible position. A result of 0 means
// no current record; only the native branch also sets an error code.
std::int32_t rcd_recno(RCD* h) {
  if (backed(h)) return h->position >= 1 && h->position <= h->file_count && h->backend_rows > 0 ? h->position : 0;
  if (h->position < 1 || h->position > h->visible || !h->current) return fail(h, RCD_ERR_POSITION);
  return h->current;
}

std::int32_t rcd_count(RCD* h) {
  if (backed(h)) return rcd_backend.count ? forward(h, [&] { return rcd_backend.count(h); }) : 0;
  return h->visible;
}

std::int32_t rcd_field_count(RCD* h) {
  if (backed(h)) return rcd_backend.field_count ? forward(h, [&] { return rcd_backend.field_count(h); }) : 0;
  return h->field_count;
}

int rcd_field_info(RCD* h, int n, RCD_FIELD* out) {
  const int count = backed(h) ? h->backend_fields : h->field_count;
  if (n < 0 || n >= count || !h->fields) return fail(h, RCD_ERR_FIELD);
  std::memset(out, 0, sizeof *out);
  std::memcpy(out->name, h->fields[n].name, sizeof out->name);
  out->type = h->fields[n].type;
  out->width = h->fields[n].width;
  out->decimals = h->fields[n].decimals;
  return 1;
}

// The first field of that name wins, in any letter case; out is left untouched when none is found.
int rcd_field_index(RCD* h, const char* name, std::int16_t* out) {
  if (backed(h)) return rcd_backend.field_index ? forward(h, [&] { return rcd_backend.field_index(h, name, out); }) : 0;
  for (int i = 0; i < h->field_count; ++i)
    if (text_cmp_nocase(h->fields[i].name, name) == 0) {
      *out = static_cast<std::int16_t>(i);
      return 1;
    }
  return fail(h, RCD_ERR_NAME);
}

// Reads from the record buffer, so values put but not yet written are seen too. The size limits
// only native text: numbers and logicals always store a double, and the back end is not given it.
int rcd_get(RCD* h, int n, void* out, int size) {
  if (backed(h)) return rcd_backend.get ? forward(h, [&] { return rcd_backend.get(h, n, out); }) : 0;
  if (!field_ok(h, n)) return 0;
  const DBF_FIELD* f = &h->fields[n];
  switch (upper(f->type)) {
    case 'C':
      dbf_get_text(f, h->record, h->cp1251 != 0, static_cast<char*>(out), size);
      return 1;
    case 'L':
      *static_cast<double*>(out) = dbf_get_logical(f, h->record);
      return 1;
    case 'N': {
      const int got = dbf_get_number(f, h->record, static_cast<double*>(out));
      if (got == DBF_VALUE) return 1;
      // A blank number fails with its own code, which lets match tell it from text that is no
      // number.
      return fail(h, got == DBF_BLANK ? RCD_ERR_EMPTY_NUMBER : RCD_ERR_NOT_NUMBER);
    }
    default: return fail(h, RCD_ERR_TYPE);
  }
}

int rcd_get_text(RCD* h, int n, char* out) { return rcd_get(h, n, out, 0); }

int rcd_get_text_by_name(RCD* h, const char* name, char* out) {
  std::int16_t n = 0;
  return rcd_field_index(h, name, &n) && rcd_get_text(h, n, out);
}

void* rcd_get_alloc(RCD* h, int n) {
  if (backed(h)) return rcd_backend.get_alloc ? forward(h, [&] { return rcd_backend.get_alloc(h, n); }) : nullptr;
  if (!field_ok(h, n)) return nullptr;
  const bool text = upper(h->fields[n].type) == 'C';
  void* block = VMalloc(text ? h->fields[n].width + 1 : static_cast<std::int32_t>(sizeof(double)));
  // Size 0 sets no limit, which fits here because the block holds the full width and its
  // terminator.
  if (!rcd_get(h, n, block, 0)) {
    VFree(block);
    return nullptr;
  }
  return block;
}

void* rcd_get_alloc_by_name(RCD* h, const char* name) {
  std::int16_t n = 0;
  return rcd_field_index(h, name, &n) ? rcd_get_alloc(h, n) : nullptr;
}

// Changes only the buffer; nothing reaches the file before rcd_update, and loading another record
// first discards the change.
int rcd_put(RCD* h, int n, const void* value) {
  if (backed(h)) return rcd_backend.put ? forward(h, [&] { return rcd_backend.put(h, n, value); }) : 0;
  if (!field_ok(h, n)) return 0;
  const DBF_FIELD* f = &h->fields[n];
  const char type = upper(f->type);
  if (type != 'C' && type != 'L' && type != 'N') return fail(h, RCD_ERR_TYPE);
  if (!value) {
    dbf_put_blank(f, h->record);
    return 1;
  }
  if (type == 'C')
    dbf_put_text(f, h->record, static_cast<const char*>(value), h->cp1251 != 0, false);
  else if (type == 'L')
    dbf_put_logical(f, h->record, *static_cast<const double*>(value) != 0);
  else
    dbf_put_number(f, h->record, *static_cast<const double*>(value), false);
  return 1;
}

int rcd_put_by_name(RCD* h, const char* name, const void* value) {
  std::int16_t n = 0;
  return rcd_field_index(h, name, &n) && rcd_put(h, n, value);
}

// Starts a new record without moving: the position stays, so rcd_update can return to it. Spaces
// make every field blank and also set the deletion flag in the first byte to live.
int rcd_blank(RCD* h) {
  h->new_record = 1;
  if (backed(h)) return dbb.VRS_AddNew ? dbb.VRS_AddNew(h->recordset) : 0;
  std::memset(h->record, ' ', h->record_length);
  return 1;
}

// Appends the buffer after rcd_blank, otherwise writes it over the current record in place.
int rcd_update(RCD* h) {
  if (backed(h)) return rcd_backend.update ? forward(h, [&] { return rcd_backend.update(h); }) : 0;
  BFS* s = &h->stream;
  if (h->new_record) {
    // The new record starts just past the last one, over the old end mark: with data at 97,
    // 20-byte records and 3 in the file, at byte 157. A new end mark follows it. The count in the
    // header is written after both, so a failed record write leaves the old count standing.
    const std::int32_t position = h->data_start + h->record_length * h->file_count;
    // Only bytes 4 to 7, the record count, are filled and written; the rest of the file's header
    // stays as it is.
    std::uint8_t header[8];
    dbf_set_count(header, static_cast<std::uint32_t>(h->file_count + 1));
    const std::uint8_t* count = header + 4;
    const std::uint8_t end = DBF_END_MARK;
    if (!bfs_seek(s, position) || !bfs_write(s, h->record_length, h->record) || !bfs_write(s, 1, &end) ||
        !bfs_seek(s, 4) || !bfs_write(s, 4, count) || !bfs_flush(s))
      return fail(h, RCD_ERR_WRITE);
    RCD_INDEX_ENTRY e{h->visible + 1, position};
    barr_append(&h->index, &e);
    ++h->file_count;
    ++h->visible;
    h->new_record = 0;
    // The buffer still holds the appended record, so the one that was current before rcd_blank is
    // read back.
    if (h->position >= 1 && h->position <= h->visible - 1) return load(h, h->position);
    return 1;
  }
  if (h->position < 1 || h->position > h->visible) return fail(h, RCD_ERR_POSITION);
  RCD_INDEX_ENTRY* e = entry(h, h->position);
  if (!e) return fail(h, RCD_ERR_INDEX);
  if (!bfs_seek(s, e->position) || !bfs_write(s, h->record_length, h->record) || !bfs_flush(s))
    return fail(h, RCD_ERR_WRITE);
  return 1;
}

// Marks the record in the file and drops it from the index. The file keeps its length and its
// record count, so the other records keep their places.
int rcd_delete(RCD* h) {
  if (backed(h)) return rcd_backend.remove ? forward(h, [&] { return rcd_backend.remove(h); }) : 0;
  if (h->position < 1 || h->position > h->visible) return fail(h, RCD_ERR_POSITION);
  RCD_INDEX_ENTRY* e = entry(h, h->position);
  if (!e) return fail(h, RCD_ERR_INDEX);
  const std::uint8_t mark = DBF_DELETED;
  if (!bfs_seek(&h->stream, e->position) || !bfs_write(&h->stream, 1, &mark) || !bfs_flush(&h->stream))
    return fail(h, RCD_ERR_WRITE);
  const std::int32_t was = h->position;
  barr_delete_at(&h->index, was - 1);
  h->visible = h->index.count;
  h->current = 0;
  if (h->visible == 0) {
    h->position = 0;
    return 1;
  }
  // The following record slides into the same position and becomes current, so a loop that deletes
  // must not also skip. Deleting record 2 of 5 loads the former third; deleting record 5 leaves
  // the position at 5, after the last of 4.
  if (was <= h->visible) return load(h, was);
  h->position = h->visible + 1;
  return 1;
}

int rcd_find(RCD* h, const char* c) { return backed(h) ? backend_find(h, c, 0) : find_range(h, c, 1, h->visible, 1); }
int rcd_find_next(RCD* h, const char* c) {
  return backed(h) ? backend_find(h, c, 1) : find_range(h, c, h->position + 1, h->visible, 1);
}
int rcd_find_prev(RCD* h, const char* c) {
  return backed(h) ? backend_find(h, c, 2) : find_range(h, c, h->position - 1, 1, -1);
}
int rcd_find_last(RCD* h, const char* c) {
  return backed(h) ? backend_find(h, c, 3) : find_range(h, c, h->visible, 1, -1);
}

int rcd_not_found(RCD* h) { return h->not_found; }

int rcd_match(RCD* h, const char* condition, const std::uint8_t* use) { return match(h, condition, use); }

// A plain search for the name inside the text, so it can say yes too often: "ID" is found in
// "ParID > 3". That costs only a needless assignment, while a field really named is not missed. An
// empty name gives 0.
int rcd_names_field(const char* condition, const char* name) {
  const std::size_t n = std::strlen(name);
  if (n == 0) return 0;
  for (const char* p = condition; *p; ++p) {
    std::size_t i = 0;
    while (i < n && p[i] && upper(p[i]) == upper(name[i])) ++i;
    if (i == n) return 1;
  }
  return 0;
}

// Replaces the filter and moves to the first record that passes; a null or empty condition removes
// it. With no visible records the condition is stored but not evaluated.
int rcd_set_filter(RCD* h, const char* condition) {
  if (backed(h)) return rcd_backend.set_filter ? forward(h, [&] { return rcd_backend.set_filter(h, condition); }) : 0;
  const bool had = h->filter != nullptr;
  if (h->filter) VFree(h->filter);
  h->filter = nullptr;
  if (condition && *condition) {
    const auto n = static_cast<std::int32_t>(std::strlen(condition) + 1);
    h->filter = static_cast<char*>(VMalloc(n));
    std::memcpy(h->filter, condition, n);
  }
  // The old filter has removed entries from the index, so it is rebuilt from the file before the
  // new condition is tried.
  if (had && !build_index(h, nullptr, nullptr, 0, false)) return 0;
  if (h->visible == 0) return 1;
  if (h->filter) {
    std::int32_t kept = 0;
    for (std::int32_t n = 1; n <= h->visible; ++n) {
      if (!load(h, n)) return 0;
      const int m = match(h, h->filter);
      if (m < 0) return 0;
      // Packs the matching entries to the front of the same array. The write place never passes
      // the one being read: if records 2 and 4 of 5 match, they go to elements 0 and 1 and visible
      // becomes 2.
      if (m) barr_set(&h->index, kept++, entry(h, n));
    }
    barr_truncate(&h->index, kept);
    h->visible = kept;
    h->position = 0;
    h->current = 0;
    if (kept == 0) return 1;
  }
  return rcd_first(h);
}

void rcd_put_message(RCD* h) {
  if (h->error >= 1 && h->error <= 18) {
    msg_show(13360 + h->error, nullptr, 0);
    return;
  }
  // Codes outside the known range, 0 included, have no text of their own and are shown as a bare
  // number.
  char text[64];
  plat::c_snprintf(text, sizeof text, "rcd_put_message: rcd->err=%d", h->error);
  msg_show(13004, text, 0);
}
