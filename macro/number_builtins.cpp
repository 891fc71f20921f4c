/*
 * Carries out a group of macro built-ins picked by code: number_builtin unpacks the argument
 * references and passes them to one handler, which returns a result reference, or 0 when it fails.
 * Handlers that fill arrays write straight into the macro's elements, so a failure part way leaves
 * the earlier elements stored. GetSnap and ReSnap share one stack of saved drawing states, created
 * on the first push and freed at shutdown. The recordset handlers go through copy_field, which
 * relies on mac_field_value to turn a database value into a number or a text.
 */
#include "macro/number_builtins.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/app/seams.h"
#include "core/containers/barr.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/numbers/numtext.h"
#include "core/text/resfield.h"
#include "geom/kernel/vec.h"
#include "geom/model/scene_state.h"
#include "input/point_state.h"
#include "dabrix/CADORecordset.h"
#include "macro/adb_wrappers.h"
#include "macro/builtins.h"
#include "macro/handles.h"
#include "macro/value.h"
#include "platform/text/codepage.h"
#include "platform/types/variant.h"

// Named: the unity build joins sources, and their anonymous namespaces with them.
namespace number_impl {

constexpr std::int32_t kNoSnap = 17058;

// Returns the 0 reference, so a handler can report and leave in one statement; where a bool is
// wanted, comparing the result with 0 gives false.
MAC_REF fail(int code, const char* name) {
  mac_set_error(code, name);
  return 0;
}

bool read_number(MAC_REF ref, double* out) { return mac_get_number(ref, out) != 0; }

// A macro number as a whole count or position: truncated, held within int.
int whole(double x) {
  // Clamping lets a NaN through, and converting one to int is undefined, so it becomes 0 first.
  if (std::isnan(x)) return 0;
  // 2.9 gives 2, -2.9 gives -2 and 1e12 gives 2147483647. The lower limit is one above the
  // smallest int, which leaves room for the decrement in record_to_array.
  return static_cast<int>(std::clamp(std::trunc(x), -2147483647.0, 2147483647.0));
}

// --- numbers and texts ---

MAC_REF sgn(int count, const MAC_REF* args) {
  double x = 0, tolerance = 0;
  if (!read_number(args[0], &x)) return 0;
  if (count > 1 && !read_number(args[1], &tolerance)) return 0;
  // A negative tolerance would make the two tests below overlap: with -1, an x of 0 would count as
  // less than 1 and give -1.
  tolerance = std::max(tolerance, 0.0);
  // The band includes its ends: with a tolerance of 0.5, 0.5 gives 0 and 0.6 gives 1.
  return mac_number_result(x < -tolerance ? -1 : x > tolerance ? 1 : 0);
}

MAC_REF round_to_step(int count, const MAC_REF* args) {
  double x = 0, step = 1;
  if (!read_number(args[0], &x)) return 0;
  if (count > 1 && !read_number(args[1], &step)) return 0;
  const double s = std::fabs(step);
  if (s < geo_angle_tolerance) return fail(MAC_ERR_DIV_ZERO, "round");
  return mac_number_result(std::floor(x / s + 0.5) * s);
}

MAC_REF remainder_of(const MAC_REF* args) {
  double x = 0, y = 0;
  if (!read_number(args[0], &x) || !read_number(args[1], &y)) return 0;
  // The limit is the shared geometry tolerance, which a macro can change through obf_set_eps, so
  // the same divisor may be accepted at one time and refused at another.
  if (std::fabs(y) <= geo_tolerance) return fail(MAC_ERR_DIV_ZERO, "fmod");
  // The result takes the sign of x: -7 and 3 give -1.
  return mac_number_result(std::fmod(x, y));
}

// Positions count from 1 and the length is 1 unless given. For "ABCDE", 2 and 3, `at` is 1 and n
// is 3, the zero goes to index 4, and the result is "BCD".
MAC_REF mid(int count, const MAC_REF* args) {
  char s[MAC_STRING_MAX + 1];
  double start = 1, length = 1;
  if (!mac_get_string_arg(args[0], s) || !read_number(args[1], &start)) return 0;
  if (count == 3 && !read_number(args[2], &length)) return 0;
  const int len = static_cast<int>(std::strlen(s));
  const int at = std::max(whole(start), 1) - 1;
  // An empty text ends here whatever the start, since `at` is at least 0.
  if (at >= len) return fail(MAC_ERR_MID_START, "Mid");
  // A length below 1 counts as 1, and one past the end is cut, which keeps at + n within the text
  // for the zero written next.
  const int n = std::min(std::max(whole(length), 1), len - at);
  s[at + n] = '\0';
  return mac_set_result(MAC_STRING, s + at);
}

// A part that reads whole as one number (blanks around it allowed).
bool part_number(const char* s, double* x) {
  const char* p = text_skip_blanks(s);
  // A blank part is no number, so the caller stores it as text.
  if (!*p) return false;
  const char* end = text_parse_number(p, x, 0);
  return end && *text_skip_blanks(end) == '\0';
}

// Stores the parts in order from element 1 and returns how many were stored. Elements beyond that
// count keep their old values, so the macro needs the result to know where the new ones end.
MAC_REF split_by_delimiter(int count, const MAC_REF* args) {
  char s[MAC_STRING_MAX + 1], separator[MAC_STRING_MAX + 1];
  MAC_ARRAY a;
  double keep = 0;
  if (!mac_get_string_arg(args[0], s) || !mac_get_string_arg(args[1], separator) || !mac_get_array_arg(args[2], &a))
    return 0;
  if (count > 3 && !read_number(args[3], &keep)) return 0;
  std::vector<std::string> parts;
  text_split(s, separator, parts, keep >= 1 ? 0 : 1);
  // A one-dimensional array has 0 columns, which would make the product 0, so its rows alone are
  // the count.
  const int elements = a.columns ? a.rows * a.columns : a.rows;
  const int n = std::min<int>(elements, static_cast<int>(parts.size()));
  for (int k = 0; k < n; ++k) {
    // With column 0 the index is a running number over the whole array: a 3 by 4 array is filled
    // through 1 to 12.
    const MAC_REF e = mac_array_elem_ptr(a, k + 1, 0);
    double x = 0;
    const bool ok = part_number(parts[k].c_str(), &x) ? mac_store_value(e, MAC_NUMBER, &x)
                                                      : mac_store_value(e, MAC_STRING, parts[k].c_str());
    if (!ok) return 0;
  }
  return mac_number_result(n);
}

// --- arrays ---

MAC_REF array_dimension(int count, const MAC_REF* args) {
  if (count > 2) return fail(MAC_ERR_TOO_MANY_ARGS, "GetDimArray");
  MAC_ARRAY a;
  double which = 1;
  if (!mac_get_array_arg(args[0], &a)) return 0;
  if (count > 1 && !read_number(args[1], &which)) return 0;
  // For a 3 by 4 array the selectors 1, 2 and 3 give 3, 4 and 12; for a one-dimensional array of 5
  // they give 5, 0 and 0. Other selectors give the rows.
  if (which == 2) return mac_number_result(a.columns);
  if (which == 3) return mac_number_result(a.columns ? a.rows * a.columns : 0);
  return mac_number_result(a.rows);
}

// Folds just the letters A to Z; other bytes, accented and Cyrillic letters among them, must match
// exactly.
bool latin_equal_nocase(const char* a, const char* b) {
  const auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
  for (; *a && *b; ++a, ++b)
    if (fold(static_cast<unsigned char>(*a)) != fold(static_cast<unsigned char>(*b))) return false;
  // At least one text has ended here, so this is true only when both have: "AB" does not match
  // "ABC".
  return *a == *b;
}

// What FindInArray looks for.
struct Sought {
  std::uint8_t tag = 0;
  double number = 0;
  char text[MAC_STRING_MAX + 1] = "";
  std::int32_t object = 0;
};

bool read_sought(MAC_REF ref, Sought* out) {
  if (!mac_get_type_tag(ref, &out->tag)) return false;
  switch (out->tag) {
    case MAC_NUMBER: return read_number(ref, &out->number);
    case MAC_STRING: return mac_get_string_arg(ref, out->text) != 0;
    case MAC_OBJECT: return mac_get_typed_value(ref, MAC_OBJECT, nullptr, &out->object) != 0;
    default: {
      // Unset and void values report as reading does; other kinds never match.
      double unused = 0;
      if (out->tag <= MAC_VOID && out->tag != MAC_ARRAY_TAG) return read_number(ref, &unused);
      // No accessor has read this argument, so its temporary is given back here. The search still
      // runs, and element_matches gives 0 for such kinds.
      mac_release_temp(ref);
      return true;
    }
  }
}

// 1 equal, 0 not, -1 the element has no value (error 12 set).
int element_matches(MAC_REF e, const Sought& sought) {
  const MAC_VALUE* v = mac_slot(e);
  if (!v) return -1;
  const std::uint8_t tag = v->tag;
  // Object references are re-tagged to these low tags when their object is removed or destroyed,
  // so such an element stops the search with an error instead of being passed over.
  if (tag <= 2) {
    double unused = 0;
    read_number(e, &unused);  // reports the missing value with the array's name
    return -1;
  }
  // Kinds are not converted: the number 5 does not match the text "5".
  if (tag != sought.tag) return 0;
  switch (tag) {
    case MAC_NUMBER: {
      // Read where it lies: an element is no temporary to release.
      double x = 0;
      // Copying the bytes avoids relying on the alignment of the slot's data; the comparison after
      // it is exact, with no tolerance.
      std::memcpy(&x, v->data, sizeof x);
      return x == sought.number;
    }
    case MAC_STRING: {
      char s[MAC_STRING_MAX + 1];
      return mac_get_string_arg(e, s) ? latin_equal_nocase(s, sought.text) : -1;
    }
    case MAC_OBJECT: {
      std::int32_t object = 0;
      return mac_get_typed_value(e, MAC_OBJECT, nullptr, &object) ? object == sought.object : -1;
    }
    default: return 0;
  }
}

// Returns the position of the first match, counted from 1, or 0 when there is none. An element
// without a value met before a match ends the search with an error.
MAC_REF find_in_array(int count, const MAC_REF* args) {
  if (count > 4) return fail(MAC_ERR_TOO_MANY_ARGS, "FindInArray");
  MAC_ARRAY a;
  Sought sought;
  double start = 1, many = 0;
  if (!mac_get_array_arg(args[0], &a) || !read_sought(args[1], &sought)) return 0;
  if (count > 2 && !read_number(args[2], &start)) return 0;
  if (count > 3 && !read_number(args[3], &many)) return 0;
  int first = std::max(1, whole(start));
  int last = a.rows;
  if (count > 3) {
    // A start past the end goes back to 1 only when a count was given; without one the loop does
    // not run and the result is 0.
    if (first > a.rows) first = 1;
    // Start 3 and count 4 give 6, so elements 3 to 6 are compared; a count of 0 or less compares
    // none. The sum is 64-bit because start 2 with the largest int would overflow.
    last = static_cast<int>(std::min<std::int64_t>(a.rows, std::int64_t{first} - 1 + std::max(whole(many), 0)));
  }
  for (int i = first; i <= last; ++i) {
    const int m = element_matches(mac_array_elem_ptr(a, i, 0), sought);
    if (m < 0) return 0;
    if (m) return mac_number_result(i);
  }
  return mac_number_result(0);
}

// --- bodies ---

MAC_REF penetrate(const MAC_REF* args) {
  std::int32_t first = 0, second = 0;
  if (!mac_get_typed_value(args[0], MAC_OBJECT, nullptr, &first)) return fail(MAC_ERR_TYPE, "Penetrate");
  if (!mac_get_typed_value(args[1], MAC_OBJECT, nullptr, &second)) return fail(MAC_ERR_TYPE, "Penetrate");
  // A body paired with itself, or no relation service installed, gives -1 without an error.
  if (first == second || !app_seams.body_pair_relation) return mac_number_result(-1);
  return mac_number_result(app_seams.body_pair_relation(first, second));
}

// --- the drawing-state stack ---

struct SNAP_ENTRY {
  std::uint8_t switches[3];
  std::int32_t snap_mode;
  std::int32_t display;
  std::int16_t style;
  std::uint8_t colour;
  std::uint8_t layer;
  std::int16_t line_type;
  std::uint8_t weight;
  std::uint8_t filter_on;
  std::uint8_t filter_types[32];
  double ucs[9];  // origin, origin + x, origin + y (world)
};

BARR g_snap_stack{};
// Tells whether the stack has been initialised; its count may be read and its memory freed only
// while this is true.
bool g_snap_ready = false;

// The point prompts' default switches: relative, ortho, polar.
void switches_get(std::uint8_t out[3]) {
  const INP_POINT_STATE& p = inp_point_state;
  out[0] = static_cast<std::uint8_t>(p.relative_default);
  out[1] = static_cast<std::uint8_t>(p.ortho_default);
  out[2] = static_cast<std::uint8_t>(p.polar_default);
}

// The order of the three bytes must match switches_get, since saved entries pass from one to the
// other.
void switches_set(const std::uint8_t in[3]) {
  inp_point_state.relative_default = in[0];
  inp_point_state.ortho_default = in[1];
  inp_point_state.polar_default = in[2];
}

SNAP_ENTRY snap_read() {
  const DRAWING_STATE_ACCESS& s = drawing_state_access;
  // Zeroed first, so a value whose getter is not installed is saved as 0 rather than left
  // undefined.
  SNAP_ENTRY e{};
  switches_get(e.switches);
  if (s.snap_mode_get) e.snap_mode = s.snap_mode_get();
  if (s.display_get) e.display = s.display_get();
  if (s.style_get) e.style = s.style_get();
  e.colour = scene_state.ent_defaults.colour;
  e.layer = scene_state.ent_defaults.layer;
  e.line_type = scene_state.ent_defaults.line_type;
  e.weight = scene_state.ent_defaults.line_width;
  if (s.type_filter_get) s.type_filter_get(&e.filter_on, e.filter_types);
  if (s.ucs_get) s.ucs_get(e.ucs);
  return e;
}

// Puts back what snap_read saved, and skips a value whose setter is not installed.
void snap_write(const SNAP_ENTRY& e) {
  const DRAWING_STATE_ACCESS& s = drawing_state_access;
  // The UCS first: the last point's copy follows it.
  if (s.ucs_set) s.ucs_set(e.ucs);
  switches_set(e.switches);
  if (s.snap_mode_set) s.snap_mode_set(e.snap_mode);
  if (s.display_set) s.display_set(e.display);
  if (s.style_set) s.style_set(e.style);
  scene_state.ent_defaults.colour = e.colour;
  scene_state.ent_defaults.layer = e.layer;
  // The entry keeps the line type in 16 bits but the default is written as 8; snap_read took it
  // from that same default.
  scene_state.ent_defaults.line_type = static_cast<std::uint8_t>(e.line_type);
  scene_state.ent_defaults.line_width = e.weight;
  if (s.type_filter_set) s.type_filter_set(e.filter_on, e.filter_types);
}

// Pushes the current state, then clears the three switches and the snap mode for the macro. The
// state is changed only after the push worked, so running out of memory leaves the drawing
// settings as they were. The result is the new depth.
MAC_REF get_snap() {
  if (!g_snap_ready) {
    if (!barr_init(&g_snap_stack, sizeof(SNAP_ENTRY))) return fail(MAC_ERR_NO_MEMORY, "GetSnap");
    g_snap_ready = true;
  }
  const SNAP_ENTRY e = snap_read();
  if (!barr_append(&g_snap_stack, &e)) return fail(MAC_ERR_NO_MEMORY, "GetSnap");
  const DRAWING_STATE_ACCESS& s = drawing_state_access;
  const std::uint8_t cleared[3] = {0, 0, 0};
  switches_set(cleared);
  if (s.snap_mode_set) s.snap_mode_set(kNoSnap);
  return mac_number_result(g_snap_stack.count);
}

// Restores a saved state by its level from the top, 1 being the latest. At depth 5, level 2 makes
// `at` 3: entry 3 is restored, entries 3 and 4 are dropped, and the result is the remaining depth,
// 3.
MAC_REF re_snap(int count, const MAC_REF* args) {
  double level = 1;
  if (count > 0 && !read_number(args[0], &level)) return 0;
  const int depth = mac_snap_depth();
  if (level < 1 || level > depth) {
    const std::string said = std::string(txt_load(5820)) + " " + std::to_string(depth);
    msg_show(13001, said.c_str(), 0);
    // The message has already told the user the allowed depth, so the handler fails without an
    // error code of its own.
    return fail(MAC_ERR_NONE, nullptr);
  }
  const std::int32_t at = depth - whole(level);
  SNAP_ENTRY e{};
  // The entry is copied out before the stack is cut, because cutting drops that entry too.
  barr_get(&g_snap_stack, at, &e);
  barr_truncate(&g_snap_stack, at);
  snap_write(e);
  return mac_number_result(at);
}

// --- stores freed at shutdown ---

constexpr int kMaxStores = 8;
// Filled from the front without gaps, so the first empty slot ends the list.
void (*g_stores[kMaxStores])() = {};

// --- recordsets ---

// The recordset behind a macro's number; null for a number the handle table
// does not hold, which reads as an empty recordset.
CADORecordset* recordset_arg(MAC_REF ref, bool* ok) {
  double number = 0;
  *ok = read_number(ref, &number);
  // `ok` speaks only for reading the number; an unknown handle leaves it true with a null
  // recordset, which callers treat as having no records.
  return *ok ? static_cast<CADORecordset*>(mac_handle_get(MAC_HANDLE_RECORDSET, number)) : nullptr;
}

bool read_int(MAC_REF ref, int* out) {
  double x = 0;
  if (!read_number(ref, &x)) return false;
  *out = whole(x);
  return true;
}

// A record range from the arguments at `at` (none: all; one: 1 to it; two:
// from, to); false when it does not lie within 1..records.
bool record_range(const MAC_REF* args, int given, int records, int* first, int* last, bool* ok) {
  *first = 1;
  *last = records;
  *ok = true;
  if (given == 1) *ok = read_int(args[0], last);
  if (given == 2) *ok = read_int(args[0], first) && read_int(args[1], last);
  // A range outside the records returns false with *ok still true, and callers answer 0 items;
  // only an unreadable argument clears *ok and makes them fail. With 10 records, 3 to 20 is the
  // first case.
  return *ok && *first >= 1 && *last <= records && *last >= *first;
}

// One field of the current record into an array element. Type checks (a
// code of 0 or less, or one without a macro value) only when asked. A NULL
// leaves the element as it was.
bool copy_field(CADORecordset* rs, int field, MAC_REF element, bool check_type, const char* name) {
  plat::Variant v;
  const int type = adb_rs_get_ifield(rs, field, nullptr, &v);
  double x = 0;
  std::string text;
  const MacFieldValue kind = mac_field_value(type, v, &x, &text);
  // Lets a whole column of an unsupported type pass once its first record was checked; a value
  // that does not convert still fails below.
  if (kind == MAC_FIELD_UNSUPPORTED && !check_type) return true;
  switch (kind) {
    case MAC_FIELD_NUMBER: return mac_store_value(element, MAC_NUMBER, &x) != 0;
    case MAC_FIELD_TEXT: return mac_store_value(element, MAC_STRING, text.c_str()) != 0;
    case MAC_FIELD_NULL: return true;
    default: return fail(MAC_ERR_TYPE, name) != 0;
  }
}

MAC_REF table_to_array(int count, const MAC_REF* args) {
  constexpr const char* kName = "TableToArray";
  bool ok = false;
  CADORecordset* rs = recordset_arg(args[0], &ok);
  MAC_ARRAY a;
  int first_field = 0, last_field = 0;
  if (!ok || !mac_get_array_arg(args[1], &a) || !read_int(args[2], &first_field) || !read_int(args[3], &last_field))
    return 0;
  const int records = rs ? adb_rs_row_count(rs) : 0;
  const int fields = rs ? adb_rs_col_count(rs) : 0;
  if (records <= 0 || fields <= 0) return mac_number_result(0);
  int first = 0, last = 0;
  // Only 5 or 6 arguments carry a record range; with another count all records are taken.
  const int given = count == 5 || count == 6 ? count - 4 : 0;
  if (!record_range(args + 4, given, records, &first, &last, &ok)) return ok ? mac_number_result(0) : 0;
  // Field numbers count from 0 and both ends are included, whereas record numbers count from 1.
  if (first_field < 0 || last_field >= fields || last_field < first_field) return mac_number_result(0);
  // Fields go down the rows, records across the columns; both cut to the array.
  const int field_count = std::min(last_field - first_field + 1, static_cast<int>(a.rows));
  // A one-dimensional array has 0 columns, so nothing is copied and the result is 0.
  const int record_count = std::min(last - first + 1, static_cast<int>(a.columns));
  for (int f = 0; f < field_count; ++f)
    for (int r = 0; r < record_count; ++r) {
      // The fields form the outer loop, so the recordset must be moved to the record again for
      // each cell before copy_field reads its current record.
      if (adb_rs_goto(rs, first + r) != 1) return fail(MAC_ERR_TYPE, kName);
      const MAC_REF e = mac_array_elem_ptr(a, f + 1, r + 1);
      if (!e || !copy_field(rs, first_field + f, e, r == 0, kName)) return 0;
    }
  // Counts cells visited, so a NULL that left its element alone is included: 2 fields over 5
  // records give 10.
  return mac_number_result(field_count * record_count);
}

// Copies one field, named by its position or its name, down the rows of the array for a range of
// records, and returns the number of records visited.
MAC_REF field_to_array(int count, const MAC_REF* args) {
  constexpr const char* kName = "FieldToArray";
  bool ok = false;
  CADORecordset* rs = recordset_arg(args[0], &ok);
  if (!ok) return 0;
  std::uint8_t tag = 0;
  int field = 0;
  if (!mac_get_type_tag(args[1], &tag)) return 0;
  if (tag == MAC_NUMBER) {
    std::int16_t position = 0;
    if (!mac_get_short(args[1], &position)) return 0;
    field = position;
  } else if (tag == MAC_STRING) {
    char name[MAC_STRING_MAX + 1];
    if (!mac_get_string_arg(args[1], name)) return 0;
    // Without a recordset the -1 is never used, because the record count below is then 0 and the
    // handler returns.
    field = rs ? adb_rs_field_num(rs, name) : -1;
  } else {
    mac_release_temp(args[1]);
    return fail(MAC_ERR_TYPE, kName);
  }
  MAC_ARRAY a;
  if (!mac_get_array_arg(args[2], &a)) return 0;
  const int records = rs ? adb_rs_row_count(rs) : 0;
  if (records <= 0) return mac_number_result(0);
  int first = 0, last = 0;
  const int given = count == 4 || count == 5 ? count - 3 : 0;
  if (!record_range(args + 3, given, records, &first, &last, &ok)) return ok ? mac_number_result(0) : 0;
  const int n = std::min(last - first + 1, static_cast<int>(a.rows));
  for (int k = 0; k < n; ++k) {
    if (adb_rs_goto(rs, first + k) != 1) return fail(MAC_ERR_TYPE, kName);
    const MAC_REF e = mac_array_elem_ptr(a, k + 1, 0);
    // The type is checked on the first record only, as the field stays the same throughout the
    // loop.
    if (!e || !copy_field(rs, field, e, k == 0, kName)) return 0;
  }
  return mac_number_result(n);
}

MAC_REF record_to_array(int count, const MAC_REF* args) {
  constexpr const char* kName = "RecToArray";
  bool ok = false;
  CADORecordset* rs = recordset_arg(args[0], &ok);
  MAC_ARRAY a;
  int record = 0, from = 0, to = 0;
  if (!ok || !read_int(args[1], &record) || !mac_get_array_arg(args[2], &a)) return 0;
  const int fields = rs ? adb_rs_col_count(rs) : 0;
  to = fields - 1;
  if (count == 4 && !read_int(args[3], &to)) return 0;
  // With four arguments the last one is a count of fields: 3 becomes 2, so fields 0 to 2 are
  // copied. With five, the last two are a first and last field, both included.
  if (count == 4) --to;
  if (count == 5 && (!read_int(args[3], &from) || !read_int(args[4], &to))) return 0;
  if (fields <= 0 || from < 0 || to >= fields || to < from) return mac_number_result(0);
  // A record that cannot be reached gives 0 items here, while the two range handlers treat it as
  // an error.
  if (adb_rs_goto(rs, record) != 1) return mac_number_result(0);
  const int n = std::min(to - from + 1, static_cast<int>(a.rows));
  for (int k = 0; k < n; ++k) {
    const MAC_REF e = mac_array_elem_ptr(a, k + 1, 0);
    // The type is checked at each step, because each step reads a different field.
    if (!e || !copy_field(rs, from + k, e, true, kName)) return 0;
  }
  return mac_number_result(n);
}

}  // namespace number_impl

int number_builtin(int code, int count, void* arguments) {
  using namespace number_impl;
  const MAC_REF* args = mac_args(arguments);
  switch (code) {
    case 381: return get_snap();
    case 382: return sgn(count, args);
    case 383: return table_to_array(count, args);
    case 384: return re_snap(count, args);
    case 385: return field_to_array(count, args);
    case 386: return record_to_array(count, args);
    case 387: return array_dimension(count, args);
    case 388: return mid(count, args);
    case 389:
    case 390: {
      double x = 0;
      if (!read_number(args[0], &x)) return 0;
      return mac_number_result(code == 389 ? std::floor(x) : std::ceil(x));
    }
    case 391: return round_to_step(count, args);
    case 392: return remainder_of(args);
    case 393: return find_in_array(count, args);
    case 494: return penetrate(args);
    case 500: return split_by_delimiter(count, args);
    // Reached only when the interpreter sends a code this switch lacks, so the table in
    // mac_number_builtins_install and the cases must be kept alike.
    default: return fail(MAC_ERR_INTERNAL, nullptr);
  }
}

void mac_number_builtins_install() {
  static const std::int16_t codes[] = {381, 382, 383, 384, 385, 386, 387, 388, 389, 390, 391, 392, 393, 494, 500, -1};
  mac_builtin_set_handler(&number_builtin, codes);
}

int mac_snap_depth() { return number_impl::g_snap_ready ? number_impl::g_snap_stack.count : 0; }

void mac_builtin_store_add(void (*free_store)()) {
  for (auto& slot : number_impl::g_stores) {
    // A routine already listed is not added again, so a built-in may register its store on each
    // call, as obf_get_csg does.
    if (slot == free_store) return;
    if (!slot) {
      slot = free_store;
      return;
    }
  }
}

void mac_number_builtins_shutdown() {
  using namespace number_impl;
  if (g_snap_ready) barr_free(&g_snap_stack);
  // Back to the unused state, so mac_snap_depth gives 0 and a later GetSnap can initialise the
  // stack again.
  g_snap_stack = BARR{};
  g_snap_ready = false;
  // The routines stay listed after they run, so each must cope with being called when its store is
  // already empty.
  for (auto& slot : g_stores)
    if (slot) slot();
}

MacFieldValue mac_field_value(int type_code, const plat::Variant& value, double* number, std::string* text) {
  switch (type_code) {
    // The type is judged before the value, so a NULL in a field of such a type counts as
    // unsupported rather than as NULL.
    case 0: case 9: case 10: case 12: case 13: case 64: case 128: case 132:
    case 136: case 138: case 139: case 204: case 205:
      return MAC_FIELD_UNSUPPORTED;
    default: break;
  }
  if (type_code < 0) return MAC_FIELD_UNSUPPORTED;
  const plat::Variant v = value.resolved();
  if (v.is_null()) return MAC_FIELD_NULL;
  switch (type_code) {
    case 2: case 3: case 4: case 5: case 6: case 14: case 16: case 17: case 18:
    case 19: case 20: case 21: case 131: case 11: {
      const auto x = v.to_double();
      if (!x) return MAC_FIELD_BAD_VALUE;
      // A boolean's true is -1; false stays a plain 0.
      *number = type_code == 11 && x.value != 0 ? -x.value : x.value;
      return MAC_FIELD_NUMBER;
    }
    default: {
      const auto s = v.to_utf8();
      if (!s) return MAC_FIELD_BAD_VALUE;
      *text = plat::utf8_to_cp1251(s.value);
      // The length is taken after conversion, at one byte a character: 200 Cyrillic letters are
      // 400 bytes in UTF-8 but 200 here, and fit. *text is already filled even when the result is
      // a bad value, so callers must go by the result.
      return text->size() > static_cast<std::size_t>(MAC_STRING_MAX) ? MAC_FIELD_BAD_VALUE : MAC_FIELD_TEXT;
    }
  }
}
