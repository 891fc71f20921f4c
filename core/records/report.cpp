/*
 * Loads and saves report definitions and runs them over the objects of the scene. rep_init must
 * come first; rep_file_load then fills the report, rep_select turns the scene into sorted, counted
 * rows in r->results, and either rep_run writes those rows as a dBase table or rep_page_run lays
 * them out in r->pages and passes them to rep_page_output. Row labels, expressions and most names
 * live in r->items and are held as references, where 0 stands for an empty text. Attribute
 * definitions are shared through the named_definitions hooks and known by number from 1.
 * rep_file_write and rep_run write to r->stream, which the caller must have opened and must close;
 * rep_file_load opens and closes it itself.
 */
#include "core/records/report.h"

#include <algorithm>
#include <cstring>

#include "core/alloc/alloc.h"
#include "core/app/seams.h"
#include "core/containers/macstate.h"
#include "core/records/dbf/dbf.h"
#include "core/text/textutil.h"
#include "platform/text/codepage.h"

namespace {

constexpr char kSignature[] = "j7_report";
// Leaves out the NUL of the array: the file holds the nine letters only.
constexpr int kSignatureLength = 9;
// Stands where the length of a text would, so no text in a chain may have this length.
constexpr std::uint16_t kChainEnd = 0xFFFF;
constexpr int kPageWidth = 256;
constexpr int kLinkedItemFatal = 302;

// Reading, every length checked against the bytes left before anything is kept.
struct Reader {
  BFS* s;
  std::uint16_t version;
  bool u8(std::uint8_t* v) { return bfs_read_exact(s, 1, v); }
  bool u16(std::uint16_t* v) { return bfs_read_exact(s, 2, v); }
  bool u32(std::uint32_t* v) { return bfs_read_exact(s, 4, v); }
  bool bytes(std::uint32_t n, std::string* out) {
    // The length comes from the file, so it is checked before the string grows; a damaged 32-bit
    // length would otherwise ask for gigabytes.
    if (n > bfs_bytes_left(s)) return false;
    out->assign(n, '\0');
    return n == 0 || bfs_read_exact(s, n, out->data());
  }
  // A text of the file, converted for versions before 10; length n includes the NUL.
  bool text(std::uint32_t n, std::string* out) {
    if (!bytes(n, out)) return false;
    const std::size_t nul = out->find('\0');
    // A text that has no NUL within its length is kept whole.
    if (nul != std::string::npos) out->resize(nul);
    // Works in place: both code pages use one byte a character, so the length stays the same.
    if (version < 10) plat::cp866_to_1251_buf(out->data(), out->data(), out->size());
    return true;
  }
  bool field(std::string* out) {
    std::uint16_t n = 0;
    return u16(&n) && text(n, out);
  }
  bool name(std::string* out) {
    std::uint8_t n = 0;
    return u8(&n) && text(n, out);
  }
};

struct Writer {
  BFS* s;
  bool ok = true;
  // The first failed write clears ok and turns later ones into no-ops, so callers can write a
  // whole structure and test ok once at the end.
  void put(const void* p, std::uint32_t n) { ok = ok && bfs_write(s, n, p); }
  void u8(std::uint8_t v) { put(&v, 1); }
  void u16(std::uint16_t v) { put(&v, 2); }
  void u32(std::uint32_t v) { put(&v, 4); }
  // The length counts the NUL: "abc" goes out as 4 and four bytes. An empty text is a bare length
  // of 0, which Reader::field reads back as empty.
  void field(const std::string& text) {
    if (text.empty()) {
      u16(0);
      return;
    }
    u16(static_cast<std::uint16_t>(text.size() + 1));
    put(text.c_str(), static_cast<std::uint32_t>(text.size() + 1));
  }
  // Cut to 254 characters so that the length with its NUL fits in a byte. An empty name is written
  // with length 1, not 0, because 0 in this place ends the list of definitions.
  void name(const std::string& text) {
    const std::string t = text.substr(0, 254);
    u8(static_cast<std::uint8_t>(t.size() + 1));
    put(t.c_str(), static_cast<std::uint32_t>(t.size() + 1));
  }
};

// Reference 0, or one vstore_length fails on, gives an empty text. The stored length can include
// the NUL, so the string is cut back to its characters.
std::string item_text(REPORT* r, std::int32_t ref) {
  std::int32_t n = 0;
  if (!ref || !vstore_length(&r->items, ref, &n)) return "";
  std::string s(n, '\0');
  vstore_read(&r->items, ref, s.data());
  s.resize(strnlen(s.c_str(), s.size()));
  return s;
}

// Empty texts are not stored; they become reference 0, which item_text turns back into an empty
// text.
std::int32_t item_add(REPORT* r, const std::string& text) {
  return text.empty() ? 0 : vstore_add_string(&r->items, text.c_str());
}

std::string definition_name(int number) {
  const REP_ATTR_DEF* d = number && named_definitions.at ? named_definitions.at(number) : nullptr;
  return d ? d->name : "";
}

// Returns 0 for an unknown or empty name, and also when the hook is not set. Callers keep that 0
// as "unknown".
int find_definition(const std::string& name) {
  return named_definitions.find_by_name && !name.empty() ? named_definitions.find_by_name(name.c_str()) : 0;
}

// Tells whether a row's content is a definition number instead of an item reference. The file
// holds a name or text either way, so load_body and rep_file_write must both decide through this
// test.
bool looked_up(const REPORT* r, std::uint8_t kind) {
  return (r->text_kind == 1 && kind == REP_ATTRIBUTE) || (r->text_kind == 0 && kind == REP_NUMBER);
}

// A linked item: the 32-bit reference of the next one, then the text.
std::int32_t chain_store(REPORT* r, const std::vector<std::string>& texts) {
  std::int32_t next = 0;
  // Built from the last text to the first, because an item needs the reference of its successor.
  // For "a", "b" the item of "b" is added first with link 0, then "a" with the reference of "b",
  // which is returned. An empty list returns 0.
  for (auto it = texts.rbegin(); it != texts.rend(); ++it) {
    std::string item(4, '\0');
    std::memcpy(item.data(), &next, 4);
    item += *it;
    item.push_back('\0');
    next = vstore_add(&r->items, static_cast<std::int32_t>(item.size()), item.data());
    // 0 marks the end of a chain, so carrying on with it would silently drop the texts already
    // linked.
    if (!next) sys_fatal_error(kLinkedItemFatal, nullptr);
  }
  return next;
}

std::vector<std::string> chain_texts(REPORT* r, std::int32_t ref) {
  std::vector<std::string> out;
  // The bound ends the loop even if the links form a ring.
  for (int guard = 0; ref && guard < 65536; ++guard) {
    std::int32_t n = 0;
    // An item shorter than its 4-byte link ends the chain; the texts found so far are kept.
    if (!vstore_length(&r->items, ref, &n) || n < 4) break;
    std::string item(n, '\0');
    vstore_read(&r->items, ref, item.data());
    // Overwrites ref with the link, which moves the loop on to the next item.
    std::memcpy(&ref, item.data(), 4);
    out.emplace_back(item.c_str() + 4);
  }
  return out;
}

// A value the definition already has is not added again (a report loaded twice).
bool holds_value(int number, const std::string& data) {
  const int n = named_definitions.value_count && named_definitions.value ? named_definitions.value_count(number) : 0;
  for (int i = 0; i < n; ++i) {
    std::int32_t length = 0;
    const void* v = named_definitions.value(number, i, &length);
    // Compares raw bytes, so texts that differ only in case count as different values here, unlike
    // in compare.
    if (static_cast<std::size_t>(length) == data.size() && std::memcmp(v, data.data(), data.size()) == 0) return true;
  }
  return false;
}

// Reads definitions until a name length of 0. Each one is handed to named_definitions as soon as
// its fixed part is read, so those already defined stay even if a later part of the file fails to
// load.
bool read_definitions(Reader& in) {
  for (;;) {
    std::uint8_t length = 0;
    if (!in.u8(&length)) return false;
    if (length == 0) return true;
    REP_ATTR_DEF d{};
    std::string name, text;
    // The name's length byte was already taken as the end test, so the name is read with text()
    // and only the second string with name().
    if (!in.text(length, &name) || !in.name(&text)) return false;
    std::uint8_t three[3];
    if (!bfs_read_exact(in.s, 3, three)) return false;
    std::uint16_t word = 0;
    // Version 0 stores this number in one byte, later versions in two.
    if (in.version == 0) {
      std::uint8_t b = 0;
      if (!in.u8(&b)) return false;
      word = b;
    } else if (!in.u16(&word)) {
      return false;
    }
    text_copy_term(d.name, name.c_str(), sizeof d.name);
    text_copy_term(d.text, text.c_str(), sizeof d.text);
    d.value_type = three[0];
    d.options[0] = three[1];
    d.options[1] = three[2];
    d.word = word;
    // When the definition is not accepted, number is not positive. The values below are still
    // read, since the stream must move past them, but none is added.
    const int number = named_definitions.define ? named_definitions.define(&d) : -1;
    for (;;) {
      std::uint8_t marker = 0;
      if (!in.u8(&marker)) return false;
      if (marker == 0) break;
      std::uint32_t n = 0;
      // Lengths of values are 16 bits up to version 10 and 32 bits from version 11 on.
      if (in.version <= 10) {
        std::uint16_t n16 = 0;
        if (!in.u16(&n16)) return false;
        n = n16;
      } else if (!in.u32(&n)) {
        return false;
      }
      std::string data;
      if (!in.bytes(n, &data)) return false;
      if (number > 0 && named_definitions.add_value && !holds_value(number, data)) {
        // Marker 2 is the default value as written by rep_file_write. It is honoured only while
        // the definition has no default, so loading a report does not replace one already chosen.
        const bool as_default = marker == 2 && named_definitions.default_index &&
                                named_definitions.default_index(number) < 0;
        named_definitions.add_value(number, data.data(), static_cast<std::int32_t>(n), as_default ? 1 : 0);
      }
    }
  }
}

bool read_names(Reader& in, std::uint8_t count, std::vector<std::string>* out) {
  for (int i = 0; i < count; ++i) {
    std::string s;
    if (!in.field(&s)) return false;
    out->push_back(s);
  }
  return true;
}

// Reads the parts in the order rep_file_write puts them out; a change to one needs the same change
// in the other, with a test on the version for older files.
bool load_body(Reader& in, REPORT* r) {
  if (in.version >= 3 && !in.u8(&r->text_kind)) return false;
  // The definitions must come before the selection, whose names are turned into definition numbers
  // right below.
  if (!read_definitions(in) || !in.u8(&r->selection_mode)) return false;
  std::uint8_t count = 0;
  std::vector<std::string> names;
  if (!in.u8(&count) || !read_names(in, count, &names)) return false;
  for (const std::string& n : names) r->selection.push_back(find_definition(n));
  std::string count_var;
  names.clear();
  // The name of the count variable sits between the number of grouping names and the names
  // themselves.
  if (!in.u8(&count) || !in.field(&count_var) || !read_names(in, count, &names)) return false;
  r->count_variable = item_add(r, count_var);
  // Grouping and placing names stay texts and are looked up anew by each rep_select, while the
  // selection is resolved here once.
  for (const std::string& n : names) r->grouping.push_back(item_add(r, n));
  names.clear();
  if (!in.u8(&count) || !read_names(in, count, &names)) return false;
  for (const std::string& n : names) r->placing.push_back(item_add(r, n));
  std::uint16_t rows = 0;
  if (!bfs_read_exact(in.s, REP_HEAD, r->head) || !in.u16(&rows)) return false;
  // A row takes at least its head and two 16-bit numbers, 16 bytes in all. With 159 bytes left at
  // most 9 rows are possible, so a count of 10 is refused before anything is read.
  if (rows > bfs_bytes_left(in.s) / (REP_HEAD + 4)) return false;
  for (int i = 0; i < rows; ++i) {
    REP_ROW row{};
    std::string label;
    if (!bfs_read_exact(in.s, REP_HEAD, row.head) || !in.field(&label)) return false;
    row.label = item_add(r, label);
    const std::uint8_t kind = row.head[0];
    // The lines of such a row follow one another, each with its length, until kChainEnd appears in
    // place of a length.
    if (kind == REP_LINES) {
      std::vector<std::string> chain;
      for (;;) {
        std::uint16_t n = 0;
        if (!in.u16(&n)) return false;
        if (n == kChainEnd) break;
        std::string s;
        if (!in.text(n, &s)) return false;
        chain.push_back(s);
      }
      row.content = chain_store(r, chain);
    } else {
      std::string content;
      if (!in.field(&content)) return false;
      row.content = looked_up(r, kind) ? find_definition(content) : item_add(r, content);
    }
    barr_append(&r->rows, &row);
  }
  return true;
}

// Rows, grouping, placing and the count variable hold references into items, so they have to go
// together with it. The rows array is initialised again, ready for appending. Title, head, modes,
// results and pages are left alone.
void clear_body(REPORT* r) {
  vstore_clear(&r->items);
  barr_free(&r->rows);
  barr_init(&r->rows, sizeof(REP_ROW));
  r->selection.clear();
  r->grouping.clear();
  r->placing.clear();
  r->count_variable = 0;
}

// Values compare numbers by value and texts without regard to case.
int compare(const REP_VALUE& a, const REP_VALUE& b) {
  // Values of different types are ordered by type, so a missing value (-1) comes before any
  // present one. Two missing values have empty texts and compare equal at the end.
  if (a.type != b.type) return a.type < b.type ? -1 : 1;
  if (a.type == 1 || a.type == 2) return a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
  if (a.type == 3) {
    for (std::size_t i = 0; i < std::min(a.lines.size(), b.lines.size()); ++i)
      if (int c = text_cmp_nocase(a.lines[i].c_str(), b.lines[i].c_str())) return c;
    // When all shared lines match, the value with fewer lines comes first.
    return a.lines.size() < b.lines.size() ? -1 : a.lines.size() > b.lines.size() ? 1 : 0;
  }
  return text_cmp_nocase(a.text.c_str(), b.text.c_str());
}

// What visit needs for each object, passed through the walk's void pointer. The names are already
// resolved to definition numbers, with 0 for an unknown one.
struct Walk {
  REPORT* r;
  std::vector<int> grouping, placing;
  int definitions;
};

// Called by the walk for each object: reads its attribute values, tests them against the
// selection, then counts the object in an existing row or inserts a new one. Returns 1 on every
// path, also for an object that is passed over.
int visit(void* object, void* data) {
  Walk& w = *static_cast<Walk*>(data);
  REPORT* r = w.r;
  REP_RESULT row;
  row.values.resize(w.definitions);
  int carried = 0;
  for (int d = 1; d <= w.definitions; ++d) app_seams.scene_object_value(object, d, &row.values[d - 1]);
  // An unknown selection entry (0) is never counted as carried but does count in wanted. With the
  // selection {3, 0} mode 0 therefore accepts no object, while mode 1 accepts those that carry
  // attribute 3. Mode 0 with an empty selection accepts none either.
  for (std::int32_t s : r->selection)
    if (s > 0 && s <= w.definitions && row.values[s - 1].type >= 0) ++carried;
  const int wanted = static_cast<int>(r->selection.size());
  const bool qualifies = r->selection_mode == 2 || (r->selection_mode == 0 && carried == wanted && wanted > 0) ||
                         (r->selection_mode == 1 && carried > 0);
  if (!qualifies) return 1;
  // An unknown attribute reads as a missing value in every row, so it neither splits groups nor
  // affects their order.
  auto value = [&](const REP_RESULT& x, int d) -> const REP_VALUE& {
    static const REP_VALUE none;
    return d > 0 && d <= w.definitions ? x.values[d - 1] : none;
  };
  // Only the count of the found row changes; its values and object stay those of the group's first
  // object. Without grouping attributes every row matches, so all qualifying objects end up in one
  // row.
  for (REP_RESULT& existing : r->results) {
    bool same = true;
    for (int d : w.grouping) same = same && compare(value(existing, d), value(row, d)) == 0;
    if (same) {
      ++existing.count;
      return 1;
    }
  }
  row.count = 1;
  row.object = object;
  auto at = r->results.begin();
  // Stops at the first row that must come after the new one; equal rows are passed, so they keep
  // the order of the walk. With rows 10 and 30, a 20 goes before the 30 and a second 10 goes right
  // after the first.
  for (; at != r->results.end(); ++at) {
    int c = 0;
    for (int d : w.placing)
      if ((c = compare(value(row, d), value(*at, d))) != 0) break;
    if (c < 0) break;
  }
  r->results.insert(at, row);
  return 1;
}

// A column of the result table.
struct ReportColumn {
  // Points into r->rows, so the rows must not change while the columns are in use.
  const REP_ROW* row;
  char type;
  int width;
  int decimals;
  int definition;  // for an attribute column
};

// Builds the list of columns that rep_run and rep_page_run share. Rows without a label, of an
// unknown kind or with an unknown definition give no column.
std::vector<ReportColumn> columns(REPORT* r) {
  std::vector<ReportColumn> out;
  for (std::int32_t i = 0; i < r->rows.count; ++i) {
    const auto* row = static_cast<const REP_ROW*>(barr_at(&r->rows, i));
    const std::uint8_t kind = row->head[0];
    if (kind > REP_ATTRIBUTE || item_text(r, row->label).empty()) continue;
    ReportColumn c{row, 'C', 0, 0, 0};
    if (kind == REP_ATTRIBUTE) {
      const REP_ATTR_DEF* d = row->content && named_definitions.at ? named_definitions.at(row->content) : nullptr;
      if (!d) continue;
      c.definition = row->content;
      switch (d->value_type) {
        case 0: c.width = d->options[1]; break;
        case 1: c.type = 'N', c.width = d->options[1], c.decimals = d->word; break;
        case 2: c.type = 'L', c.width = 1; break;
        case 3: c.width = 255; break;
        // This continues the loop over the rows, so an attribute of another value type is left
        // out.
        default: continue;
      }
    } else {
      // Indexed by kind: text and lines give C, number N, logical L.
      c.type = "CNLC"[kind];
      // Low byte first: bytes 44 and 1 make 300, which the clamp below brings down to 255.
      c.width = row->head[7] | row->head[8] << 8;
      c.decimals = row->head[9] | row->head[10] << 8;
    }
    // The width is stored in a single byte of the field descriptor, and a column must hold at
    // least one character.
    c.width = std::clamp(c.width, 1, 255);
    if (c.type != 'N') c.decimals = 0;
    if (c.decimals >= c.width) c.decimals = 0;
    out.push_back(c);
  }
  return out;
}

std::string join_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "\r\n" : "") + lines[i];
  return out;
}

// The cell of a column for the current row: blanks, then the value; 0 stops the run.
int cell(REPORT* r, const ReportColumn& c, const REP_RESULT& result, std::string* out) {
  const DBF_FIELD f{"", c.type, static_cast<std::uint8_t>(c.width), static_cast<std::uint8_t>(c.decimals), 1};
  // One byte more than the column: the field begins at index 1, as it would behind the deletion
  // mark of a record, and substr(1) drops the extra byte at the end.
  std::string record(c.width + 1, ' ');
  auto* bytes = reinterpret_cast<std::uint8_t*>(record.data());
  REP_VALUE v;
  if (c.definition) {
    // The values come from the group's first object. They are indexed by the definitions known
    // when rep_select ran, so the selection must be made after the definitions are loaded.
    v = result.values[c.definition - 1];
  } else {
    const std::string content =
        c.row->head[0] == REP_LINES ? join_lines(chain_texts(r, c.row->content)) : item_text(r, c.row->content);
    int type = 0, size = 0, more = 0;
    // Cleared first, so that the code tested below can only come from this expression.
    app_state.mac_error_code = MAC_ERR_NONE;
    void* value =
        app_seams.mac_eval_any_arg ? app_seams.mac_eval_any_arg(content.c_str(), &type, &size, &more) : nullptr;
    if (!value) {
      // An expression without a value leaves a blank cell and the run goes on; any other error is
      // raised and ends it.
      if (app_state.mac_error_code == MAC_ERR_NO_VALUE) {
        *out = record.substr(1);
        return 1;
      }
      if (app_seams.mac_raise_error) app_seams.mac_raise_error(app_state.mac_error_code, content.c_str());
      return 0;
    }
    // Type 5 is a number, held as a double. Everything else is taken as text of at most size
    // characters.
    if (type == 5) {
      v.type = 1;
      std::memcpy(&v.number, value, sizeof v.number);
    } else {
      v.type = 0;
      v.text.assign(static_cast<const char*>(value), strnlen(static_cast<const char*>(value), size));
    }
    // The evaluated value is released here, which is why it was copied into v first.
    VFree(value);
  }
  const bool number = v.type == 1 || v.type == 2;
  if (c.type == 'N' && v.type == 1) {
    dbf_put_number(&f, bytes, v.number, false);
  } else if (c.type == 'L' && number) {
    // A logical column takes numbers too: anything but zero becomes t.
    bytes[1] = v.number != 0 ? 't' : 'f';
  } else if (c.type == 'C' && (v.type == 0 || v.type == 3)) {
    const std::string text = v.type == 3 ? join_lines(v.lines) : v.text;
    dbf_put_text(&f, bytes, text.c_str(), true, false);
    *out = record.substr(1);
    return 1;
  } else if (v.type >= 0) {
    // The value does not suit the column, such as a number in a text column or a logical value in
    // a numeric one. A missing value does not get here and stays blank.
    if (app_seams.mac_raise_error) app_seams.mac_raise_error(3, v.type == 0 ? v.text.c_str() : "");
    return 0;
  }
  *out = record.substr(1);
  return 1;
}

// Gives the macro variables named after the definitions this row's values, so that the column
// expressions can use them. Type 5 passes a double and covers logical values as well, type 6
// passes a text; missing values assign nothing.
void define_row_variables(const REP_RESULT& row) {
  if (!app_seams.mac_assign_var || !named_definitions.at) return;
  for (std::size_t d = 0; d < row.values.size(); ++d) {
    const REP_VALUE& v = row.values[d];
    const REP_ATTR_DEF* def = named_definitions.at(static_cast<int>(d + 1));
    if (v.type < 0 || !def) continue;
    if (v.type == 1 || v.type == 2)
      app_seams.mac_assign_var(def->name, 5, &v.number);
    else
      app_seams.mac_assign_var(def->name, 6, (v.type == 3 ? join_lines(v.lines) : v.text).c_str());
  }
}

// Adds blank lines until the asked one exists. The reference is valid only until the next call
// that adds lines.
std::string& page_line(REPORT* r, int line) {
  while (static_cast<int>(r->pages.size()) <= line) r->pages.emplace_back(kPageWidth, ' ');
  return r->pages[line];
}

}  // namespace

void rep_init(REPORT* r) {
  r->stream = BFS{};
  r->stream.handle = -1;
  r->title[0] = '\0';
  r->text_kind = 0;
  r->selection_mode = 0;
  std::memset(r->head, 0, sizeof r->head);
  // Rows and items must be set up before clear_body, which frees and clears them.
  barr_init(&r->rows, sizeof(REP_ROW));
  vstore_init(&r->items);
  // From 1 on, rep_file_write saves every definition.
  r->first_definition = 1;
  clear_body(r);
  r->results.clear();
  r->pages.clear();
}

void rep_free(REPORT* r) {
  clear_body(r);
  // clear_body has initialised the array again, so it is released once more.
  barr_free(&r->rows);
  r->results.clear();
  r->pages.clear();
}

int rep_file_check_header(BFS* s, std::uint16_t* version, char* title) {
  // The smallest header is 13 bytes: the signature, the version and the title length.
  if (bfs_bytes_left(s) < kSignatureLength + 4u) return 0;
  char signature[kSignatureLength];
  if (!bfs_read_exact(s, kSignatureLength, signature) || std::memcmp(signature, kSignature, kSignatureLength) != 0)
    return 0;
  Reader in{s, 0};
  std::uint16_t length = 0;
  // The version is read straight into the reader, because text() below needs it to choose the
  // title's conversion. The version parameter is set only when the whole header is accepted.
  if (!in.u16(&in.version) || in.version > REP_VERSION || !in.u16(&length) || length > REP_TITLE_MAX) return 0;
  std::string text;
  if (!in.text(length, &text)) return 0;
  *version = in.version;
  if (title) text_copy_term(title, text.c_str(), REP_TITLE_MAX);
  return 1;
}

int rep_file_load(const char* path, REPORT* r) {
  BFS& s = r->stream;
  s = BFS{};
  s.handle = -1;
  if (!bfs_open(&s, path, 1)) return 0;
  s.quiet_eof = 1;
  // Done only once the file is open, so a path that cannot be opened leaves the report's contents
  // as they were.
  clear_body(r);
  std::uint16_t version = 0;
  if (!rep_file_check_header(&s, &version, r->title)) {
    bfs_close(&s);
    if (app_seams.mac_raise_error) app_seams.mac_raise_error(2, path);
    return 0;
  }
  Reader in{&s, version};
  const bool ok = load_body(in, r);
  bfs_close(&s);
  // A body that breaks off halfway leaves an empty report, not a partly filled one.
  if (!ok) clear_body(r);
  return ok ? 1 : 0;
}

int rep_file_write(REPORT* r) {
  Writer out{&r->stream};
  out.put(kSignature, kSignatureLength);
  out.u16(REP_VERSION);
  const std::string title = r->title;
  if (title.empty()) {
    out.u16(0);
  } else {
    out.u16(static_cast<std::uint16_t>(title.size() + 1));
    out.put(title.c_str(), static_cast<std::uint32_t>(title.size() + 1));
  }
  out.u8(r->text_kind);
  const int count = named_definitions.count ? named_definitions.count() : 0;
  // Definitions numbered below first_definition are not saved; names that refer to them resolve on
  // loading only if they are already defined then.
  for (int d = std::max(r->first_definition, 1); d <= count; ++d) {
    const REP_ATTR_DEF* def = named_definitions.at(d);
    if (!def) continue;
    out.name(def->name);
    out.name(def->text);
    out.u8(def->value_type);
    out.u8(def->options[0]);
    out.u8(def->options[1]);
    out.u16(def->word);
    const int values = named_definitions.value_count ? named_definitions.value_count(d) : 0;
    // -1 matches no index, so without a default all values get marker 1.
    const int fallback = named_definitions.default_index ? named_definitions.default_index(d) : -1;
    for (int i = 0; i < values; ++i) {
      std::int32_t n = 0;
      const void* data = named_definitions.value(d, i, &n);
      out.u8(i == fallback ? 2 : 1);
      out.u32(static_cast<std::uint32_t>(n));
      out.put(data, static_cast<std::uint32_t>(n));
    }
    // Ends the values of this definition; the 0 after the loop stands where the next name's length
    // would be and ends the definitions.
    out.u8(0);
  }
  out.u8(0);
  out.u8(r->selection_mode);
  out.u8(static_cast<std::uint8_t>(r->selection.size()));
  for (std::int32_t d : r->selection) out.field(definition_name(d));
  out.u8(static_cast<std::uint8_t>(r->grouping.size()));
  out.field(item_text(r, r->count_variable));
  for (std::int32_t ref : r->grouping) out.field(item_text(r, ref));
  out.u8(static_cast<std::uint8_t>(r->placing.size()));
  for (std::int32_t ref : r->placing) out.field(item_text(r, ref));
  out.put(r->head, REP_HEAD);
  out.u16(static_cast<std::uint16_t>(r->rows.count));
  for (std::int32_t i = 0; i < r->rows.count; ++i) {
    const auto* row = static_cast<const REP_ROW*>(barr_at(&r->rows, i));
    out.put(row->head, REP_HEAD);
    out.field(item_text(r, row->label));
    if (row->head[0] == REP_LINES) {
      for (const std::string& t : chain_texts(r, row->content)) {
        // An empty line is written as length 1 with its NUL, and reads back as an empty text.
        out.u16(static_cast<std::uint16_t>(t.size() + 1));
        out.put(t.c_str(), static_cast<std::uint32_t>(t.size() + 1));
      }
      out.u16(kChainEnd);
    } else {
      out.field(looked_up(r, row->head[0]) ? definition_name(row->content) : item_text(r, row->content));
    }
  }
  return out.ok ? 1 : 0;
}

namespace {

// There is one row state for the whole program: setting it replaces the previous row, nothing is
// stacked.
REP_ROW_STATE g_row{};

}  // namespace

const REP_ROW_STATE& rep_row_state() { return g_row; }

void rep_row_set(void* object, std::int32_t level, std::int32_t position) {
  g_row = REP_ROW_STATE{object, level, position};
}

void rep_row_clear() { g_row = REP_ROW_STATE{}; }

int rep_select(REPORT* r) {
  r->results.clear();
  // Without a scene the selection succeeds with no rows.
  if (!app_seams.scene_walk_objects || !app_seams.scene_object_value) return 1;
  Walk w{r, {}, {}, named_definitions.count ? named_definitions.count() : 0};
  // A name that is not found becomes 0, which visit treats as a missing value.
  for (std::int32_t ref : r->grouping) w.grouping.push_back(find_definition(item_text(r, ref)));
  for (std::int32_t ref : r->placing) w.placing.push_back(find_definition(item_text(r, ref)));
  const int end = app_seams.scene_walk_objects(visit, &w);
  return end >= 1 && end <= 3 ? 1 : 0;
}

// Writes header, field descriptors and records in one forward pass. The record count goes into the
// header before any record is written, so each result row must give exactly one record; a cell
// that fails ends the run with 0.
int rep_run(REPORT* r) {
  const std::vector<ReportColumn> cols = columns(r);
  const int n = static_cast<int>(cols.size());
  std::uint8_t header[DBF_HEADER_SIZE] = {};
  header[0] = 3;
  dbf_today(header + 1);
  dbf_set_count(header, static_cast<std::uint32_t>(r->results.size()));
  // 32 bytes for the header, 32 for each column and one for the terminator: three columns give 32
  // * 4 + 1 = 129.
  const int header_length = 32 * (n + 1) + 1;
  // Starts at 1 for the deletion mark ahead of the fields; columns of 10 and 20 make records of 31
  // bytes.
  int record_length = 1;
  for (const ReportColumn& c : cols) record_length += c.width;
  // Both lengths are stored low byte first: 300 becomes 44 and 1.
  header[8] = static_cast<std::uint8_t>(header_length), header[9] = static_cast<std::uint8_t>(header_length >> 8);
  header[10] = static_cast<std::uint8_t>(record_length), header[11] = static_cast<std::uint8_t>(record_length >> 8);
  Writer out{&r->stream};
  out.put(header, sizeof header);
  for (const ReportColumn& c : cols) {
    std::uint8_t d[DBF_DESCRIPTOR_SIZE] = {};
    const std::string name = item_text(r, c.row->label).substr(0, DBF_NAME_MAX);
    // The descriptor starts zeroed, so a shorter name is padded with zeros.
    std::memcpy(d, name.data(), name.size());
    d[11] = static_cast<std::uint8_t>(c.type);
    d[16] = static_cast<std::uint8_t>(c.width);
    d[17] = static_cast<std::uint8_t>(c.decimals);
    out.put(d, sizeof d);
  }
  out.u8(DBF_TERMINATOR);
  const std::string count_name = item_text(r, r->count_variable);
  // Whatever way a row ends, the row state does not outlast the run.
  struct RowState {
    ~RowState() { rep_row_clear(); }
  } row_state;
  std::int32_t position = 0;
  for (const REP_RESULT& row : r->results) {
    rep_row_set(row.object, 1, ++position);
    // Notes how full the macro state is before the row's variables are made. The unwind calls
    // after the cells get these counts, so that variables do not pile up from row to row.
    const std::int32_t l1 = mac_state ? mac_state->array1.count : 0, la = mac_state ? mac_state->block_a.count : 0;
    const std::int32_t l2 = mac_state ? mac_state->array2.count : 0, lb = mac_state ? mac_state->block_b.count : 0;
    const std::int32_t l3 = mac_state ? mac_state->array3.count : 0;
    define_row_variables(row);
    if (!count_name.empty()) {
      // Type 5 expects a double, so the integer count is converted before its address is passed.
      const double count = row.count;
      if (!app_seams.mac_assign_var || !app_seams.mac_assign_var(count_name.c_str(), 5, &count)) return 0;
    }
    // The deletion mark: a blank means the record is in use.
    out.u8(' ');
    for (const ReportColumn& c : cols) {
      std::string text;
      if (!cell(r, c, row, &text)) return 0;
      // Texts are held in code page 1251 and the table is written in 866; a character stays one
      // byte, so the column width holds.
      plat::cp1251_to_866_buf(text.data(), text.data(), text.size());
      out.put(text.data(), static_cast<std::uint32_t>(text.size()));
    }
    if (mac_state) {
      mac_state_unwind2(l1, la);
      mac_state_unwind3(l2, lb, l3);
    }
    rep_row_clear();
  }
  out.u8(DBF_END_MARK);
  return out.ok ? 1 : 0;
}

// Writes the text over what the page already has, one piece per line, going down until the text is
// used up. A start outside the page is ignored.
void rep_page_put(REPORT* r, int line, int column, int room, const char* text, int align) {
  if (line < 0 || column < 0 || column >= kPageWidth) return;
  std::string rest = text;
  // Keeps column + room within the page. As no piece is longer than room, the replacement below
  // never changes the length of a line.
  room = std::clamp(room, 1, kPageWidth - column);
  for (int l = line; !rest.empty(); ++l) {
    std::string piece = rest;
    if (static_cast<int>(piece.size()) > room) {
      // The search starts at index room, so a word that just fits is kept: with room 5, "hello
      // world" gives "hello" and "world". Without a usable blank the text is cut at room,
      // "abcdefgh" into "abcde" and "fgh".
      const std::size_t cut = rest.rfind(' ', room);
      piece = rest.substr(0, cut == std::string::npos || cut == 0 ? room : cut);
    }
    rest.erase(0, piece.size());
    while (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    int at = column;
    // The text ends at the right edge of the room: column 20, room 10 and four characters start at
    // 26.
    if (align == REP_RIGHT) at = column + room - static_cast<int>(piece.size());
    // An odd blank left over goes to the right: five characters in a room of 10 start 2 in.
    if (align == REP_CENTRE) at = column + (room - static_cast<int>(piece.size())) / 2;
    page_line(r, l).replace(at, piece.size(), piece);
  }
}

void rep_page_put_number(REPORT* r, int line, int column, double value, int width, int decimals) {
  char text[TEXT_NUMBER_SIZE];
  text_format_number(value, width, decimals, 0, 0, 0, text);
  rep_page_put(r, line, column, width, text, REP_LEFT);
}

int rep_page_run(REPORT* r, const char* path) {
  // Drops whatever was put on the pages before.
  r->pages.clear();
  const std::vector<ReportColumn> cols = columns(r);
  const std::string count_name = item_text(r, r->count_variable);
  struct RowState {
    ~RowState() { rep_row_clear(); }
  } row_state;
  for (std::size_t i = 0; i < r->results.size(); ++i) {
    // The row's attributes and count are variables of its expressions, as in a table run.
    rep_row_set(r->results[i].object, 1, static_cast<std::int32_t>(i + 1));
    const std::int32_t l1 = mac_state ? mac_state->array1.count : 0, la = mac_state ? mac_state->block_a.count : 0;
    const std::int32_t l2 = mac_state ? mac_state->array2.count : 0, lb = mac_state ? mac_state->block_b.count : 0;
    const std::int32_t l3 = mac_state ? mac_state->array3.count : 0;
    // Used both at the end of a row and when a cell fails, so the macro state is brought back
    // either way.
    const auto unwind = [&] {
      if (!mac_state) return;
      mac_state_unwind2(l1, la);
      mac_state_unwind3(l2, lb, l3);
    };
    define_row_variables(r->results[i]);
    if (!count_name.empty() && app_seams.mac_assign_var) {
      const double count = r->results[i].count;
      app_seams.mac_assign_var(count_name.c_str(), 5, &count);
    }
    int at = 0;
    for (const ReportColumn& c : cols) {
      std::string text;
      if (!cell(r, c, r->results[i], &text)) {
        unwind();
        return 0;
      }
      // The last column that fits is narrowed to the space left in the line, and columns starting
      // beyond it are dropped.
      const int width = std::min(c.width, kPageWidth - at);
      if (width <= 0) break;
      rep_page_put(r, static_cast<int>(i), at, width, text.c_str(), c.type == 'N' ? REP_RIGHT : REP_LEFT);
      // Leaves one blank between columns: widths 10 and 20 start at 0 and 11, and the next column
      // at 32.
      at += c.width + 1;
    }
    unwind();
    rep_row_clear();
  }
  return rep_page_output(r, path);
}

int rep_page_output(REPORT* r, const char* path) {
  // Tested before opening, so that no file is touched when there is no line writer.
  if (!app_seams.WriteLineCRLF) return 0;
  BFS s{};
  s.handle = -1;
  if (!bfs_open(&s, path, 0)) return 0;
  bool ok = true;
  for (const std::string& line : r->pages) {
    const std::size_t end = line.find_last_not_of(' ');
    // After a failed line the others are skipped. A line of blanks only is written as an empty
    // one.
    ok = ok && app_seams.WriteLineCRLF(&s, end == std::string::npos ? "" : line.substr(0, end + 1).c_str());
  }
  // bfs_close stands first so that the file is closed even when a line failed; a failing close
  // also makes the result 0.
  return bfs_close(&s) && ok ? 1 : 0;
}
