/*
 * Carries out macro built-ins on arrays, text search, bits, numbered plane elements, and the data
 * of texts, dimensions and other objects. The install routine at the end ties code numbers to four
 * handlers; a handler switches on the code, the routine behind it takes the arguments with the
 * mac_get calls, and the answer goes back through mac_number_result or mac_set_result. A return of
 * 0 means the call failed, with an error set or, after a message already shown, with MAC_ERR_NONE.
 * Arrays are addressed from 1, and filling one commonly stops at its end and reports how many
 * elements were stored. The plane elements live in one static store shared by the built-ins and
 * the unobj_store functions, and keep their numbers until removed or the store is freed.
 */
#include "macro/array_builtins.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/textutil.h"
#include "geom/curves/contour.h"
#include "geom/curves/seg2d.h"
#include "geom/kernel/vec.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_mass_props.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "macro/builtins.h"
#include "macro/number_builtins.h"
#include "macro/obj_refs.h"
#include "platform/files/paths.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/drafting.h"
#include "scene/layers/layers.h"
#include "scene/undo/undo.h"

// Starts zeroed: made is 0 until the first add sets up the list. last_number is the last number
// handed out, not a count, so a removed element's number is not given again before a reset.
static UNOBJ_STORE unobj_store;

std::int32_t unobj_store_size() { return unobj_store.records.count; }

namespace {
namespace arb {

constexpr int kBareMessage = 13001;
constexpr int kKindsDisagree = 5031;
constexpr int kUnknownForm = 12806;
constexpr int kUnknownKind = 12807;
constexpr int kUnknownElement = 12808;
constexpr int kBeyondPolyline = 12810;

// Returns 0 so that a caller can report and leave in one statement. MAC_ERR_NONE is for failures
// whose message the user has already seen.
MAC_REF arb_fail(int code, const char* name = nullptr) {
  mac_set_error(code, name);
  return 0;
}

// A message shown as a bare line: the prefix, then the text of id formatted
// with the arguments; the call then fails with no error pending.
template <typename... A>
MAC_REF arb_refuse(const char* prefix, int id, A... values) {
  // The loaded text serves as the printf format, so the values passed must match its conversions
  // in number, order and type.
  char format[256];
  std::snprintf(format, sizeof format, "%s", txt_load(id));
  char text[512];
  const int n = std::snprintf(text, sizeof text, "%s", prefix);
  std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), format, values...);
  msg_show(kBareMessage, text, 0);
  return arb_fail(MAC_ERR_NONE);
}

// Zero columns marks a one-dimensional array: 3 rows by 4 columns give 12 elements, 3 rows by 0
// columns give 3.
int arb_elements(const MAC_ARRAY& a) { return a.columns ? a.rows * a.columns : a.rows; }

// Element i (1-based over all elements), or 0 past the end: filling stops
// there without an error.
MAC_REF arb_elem(const MAC_ARRAY& a, int i) { return i >= 1 && i <= arb_elements(a) ? mac_array_elem_ptr(a, i, 0) : 0; }

int arb_store_number(const MAC_ARRAY& a, int i, double x) {
  const MAC_REF e = arb_elem(a, i);
  return e && mac_store_value(e, MAC_NUMBER, &x);
}
int arb_store_text(const MAC_ARRAY& a, int i, const char* s) {
  const MAC_REF e = arb_elem(a, i);
  if (!e) return 0;
  // A longer text is cut at MAC_STRING_MAX characters.
  char text[MAC_STRING_MAX + 1];
  std::snprintf(text, sizeof text, "%s", s);
  return mac_store_value(e, MAC_STRING, text);
}
// A number of element i; 0 when it is missing or not a number (error set).
int arb_read_number(const MAC_ARRAY& a, int i, double* x) {
  const MAC_REF e = arb_elem(a, i);
  if (!e) {
    mac_set_error(MAC_ERR_INDEX_RANGE, nullptr);
    return 0;
  }
  return mac_get_number(e, x);
}

// ---- arrays

MAC_REF init_array(MAC_REF* args) {
  MAC_ARRAY a;
  if (!mac_get_array_arg(args[0], &a)) return 0;
  // The kind is looked up before the value is taken, because it decides what the buffer receives:
  // the bytes of a double or a text. Other kinds are refused, and the argument, which no getter
  // has taken, is released by hand.
  std::uint8_t tag = 0;
  if (!mac_get_type_tag(args[1], &tag)) return 0;
  if (tag != MAC_NUMBER && tag != MAC_STRING) {
    mac_release_temp(args[1]);
    return arb_fail(MAC_ERR_NONE);
  }
  char data[MAC_STRING_MAX + 1] = {};
  if (!mac_get_typed_value(args[1], tag, nullptr, data)) return 0;
  const int n = arb_elements(a);
  for (int i = 1; i <= n; ++i)
    if (!mac_store_value(mac_array_elem_ptr(a, i, 0), tag, data)) return 0;
  return mac_number_result(n);
}

// A start or count argument as a whole number (truncated; huge values clamp).
int arb_index(MAC_REF ref, int* out) {
  double x = 0;
  // 2.9 gives 2 and -2.9 gives -2. Infinity and NaN give 0, which lies before the first element.
  // The limit of 1e9 leaves room in an int for the offsets copy_array adds.
  if (!mac_get_number(ref, &x)) return 0;
  *out = std::isfinite(x) ? static_cast<int>(std::clamp(std::trunc(x), -1e9, 1e9)) : 0;
  return 1;
}

MAC_REF copy_array(int count, MAC_REF* args) {
  if (count > 5) return arb_fail(MAC_ERR_ARG_COUNT, "CopyArray");
  MAC_ARRAY target, source;
  int at = 0, from = 0, many = 0;
  if (!mac_get_array_arg(args[0], &target) || !arb_index(args[1], &at) || !mac_get_array_arg(args[2], &source) ||
      !arb_index(args[3], &from))
    return 0;
  if (count == 5 && !arb_index(args[4], &many)) return 0;
  int copied = 0;
  // Without a fifth argument the copy runs until either array ends. With target start 3 in 5
  // elements and source start 1 in 10, k runs from 0 to 2 and the answer is 3. A start below 1
  // copies nothing.
  for (int k = 0; count < 5 || k < many; ++k) {
    const MAC_REF to = arb_elem(target, at + k), in = arb_elem(source, from + k);
    if (!to || !in) break;
    std::uint8_t tag = 0;
    // An element of another kind ends the copy quietly; what was copied before it stays and is
    // counted. A failed assignment, by contrast, fails the call.
    if (!mac_get_type_tag(in, &tag) || (tag != MAC_NUMBER && tag != MAC_STRING && tag != MAC_OBJECT)) break;
    if (!mac_assign_raw(to, in)) return 0;
    ++copied;
  }
  return mac_number_result(copied);
}

// One sortable element: a number or a text.
struct SortItem {
  double number;
  std::string text;
};

// The order of two elements, -1, 0 or 1, the direction's sign applied. Numbers
// within the angle tolerance are equal, equal infinities too; NaN goes last
// either way, so the order stays total and the partition stays in its range.
int sort_compare(const SortItem& a, const SortItem& b, bool numbers, int sign) {
  if (numbers) {
    const bool na = std::isnan(a.number), nb = std::isnan(b.number);
    // The sign is left out here on purpose, so NaN goes to the end in a descending sort too.
    if (na || nb) return na == nb ? 0 : na ? 1 : -1;
    if (a.number == b.number) return 0;
    const double d = a.number - b.number;
    if (std::isfinite(d) && std::fabs(d) <= geo_angle_tolerance) return 0;
    // With sign -1, comparing 3 to 5 gives d = -2 and the answer 1, which puts 5 first.
    return d < 0 ? -sign : sign;
  }
  const int c = std::strcmp(a.text.c_str(), b.text.c_str());
  return c < 0 ? -sign : c > 0 ? sign : 0;
}

// Quicksort: the last element of the range is the pivot, Hoare's partition;
// the scans never leave the range.
void sort_range(std::vector<SortItem>& v, int lo, int hi, bool numbers, int sign) {
  const auto at = [&](int k) -> const SortItem& { return v[static_cast<std::size_t>(k)]; };
  while (lo < hi) {
    // The pivot is a copy, since the swaps below move the element it was taken from.
    const SortItem pivot = at(hi);
    int i = lo - 1, j = hi + 1;
    // The scans stop on elements equal to the pivot. For 2, 3, 1 the pivot is 1: the first pass
    // swaps the ends to 1, 3, 2, then i stops at index 1 and j at index 0. The range splits into
    // index 0 alone and indexes 1 to 2.
    for (;;) {
      do ++i;
      while (i < hi && sort_compare(at(i), pivot, numbers, sign) < 0);
      do --j;
      while (j > lo && sort_compare(at(j), pivot, numbers, sign) > 0);
      if (i >= j) break;
      std::swap(v[static_cast<std::size_t>(i)], v[static_cast<std::size_t>(j)]);
    }
    if (i <= lo) i = lo + 1;  // each side smaller than the range
    // The smaller side recursively, the larger one in the loop.
    if (i - lo < hi - i + 1) {
      sort_range(v, lo, i - 1, numbers, sign);
      lo = i;
    } else {
      sort_range(v, i, hi, numbers, sign);
      hi = i - 1;
    }
  }
}

// Sorts column c (0 for a one-dimensional array); 1 sorted, 0 for a mixture
// or another kind, -1 failed with an error.
int sort_column(const MAC_ARRAY& a, int c, int sign) {
  // The column is read completely before anything is written back, so a mixture of kinds leaves it
  // as it was.
  std::vector<SortItem> items(static_cast<std::size_t>(a.rows));
  std::vector<MAC_REF> refs(items.size());
  std::uint8_t kind = 0;
  for (int r = 0; r < a.rows; ++r) {
    // A two-dimensional array is addressed by row and column from 1, a one-dimensional one by
    // element with column 0.
    const MAC_REF e = a.columns ? mac_array_elem_ptr(a, r + 1, c + 1) : mac_array_elem_ptr(a, r + 1, 0);
    if (!e) return -1;
    std::uint8_t tag = 0;
    char data[MAC_STRING_MAX + 1] = {};
    std::int32_t size = 0;
    if (!mac_peek(e, &tag, &size, data, sizeof data)) return -1;
    // The first row sets the kind, so the comparison with it starts at the second row.
    if ((tag != MAC_NUMBER && tag != MAC_STRING) || (r > 0 && tag != kind)) return 0;
    kind = tag;
    if (tag == MAC_NUMBER)
      std::memcpy(&items[static_cast<std::size_t>(r)].number, data, sizeof(double));
    else
      items[static_cast<std::size_t>(r)].text = data;
    refs[static_cast<std::size_t>(r)] = e;
  }
  const bool numbers = kind == MAC_NUMBER;
  sort_range(items, 0, a.rows - 1, numbers, sign);
  // The references kept their row order while the values were sorted, so writing item r to
  // reference r puts the column in order.
  for (std::size_t r = 0; r < items.size(); ++r) {
    const int ok = numbers ? mac_store_value(refs[r], MAC_NUMBER, &items[r].number)
                           : mac_store_value(refs[r], MAC_STRING, items[r].text.c_str());
    if (!ok) return -1;
  }
  return 1;
}

MAC_REF sort_array(int count, MAC_REF* args) {
  if (count != 1 && count != 2) {
    // The arguments have not been read yet, so they are released here before the call is refused.
    for (int i = 0; i < count; ++i) mac_release_temp(args[i]);
    return arb_fail(MAC_ERR_ARG_COUNT, "SortArray");
  }
  MAC_ARRAY a;
  double direction = 1;
  if (!mac_get_array_arg(args[0], &a)) return 0;
  if (count == 2 && !mac_get_number(args[1], &direction)) return 0;
  // With one row or none there is nothing to order, and the answer is 1 without a look at the
  // kinds.
  if (a.rows <= 1) return mac_number_result(1);
  const int sign = direction != 0 ? 1 : -1;
  // Columns are sorted independently, so values that shared a row do not stay together. The
  // maximum with 1 gives a one-dimensional array its single pass.
  for (int c = 0; c < std::max<int>(1, a.columns); ++c) {
    const int r = sort_column(a, c, sign);
    if (r < 0) return 0;
    // Columns before the mixed one are already sorted and stay so.
    if (r == 0) return mac_number_result(0);
  }
  return mac_number_result(1);
}

// What InList compares: the first argument's kind and value.
struct ListValue {
  // The tag tells which of the three values below is filled.
  std::uint8_t tag = 0;
  double number = 0;
  char text[MAC_STRING_MAX + 1] = "";
  std::int32_t object = 0;
};

int read_list_value(MAC_REF ref, std::uint8_t tag, ListValue* out) {
  out->tag = tag;
  switch (tag) {
    case MAC_NUMBER: return mac_get_number(ref, &out->number);
    case MAC_STRING: return mac_get_string_arg(ref, out->text);
    default: return mac_get_typed_value(ref, MAC_OBJECT, nullptr, &out->object);
  }
}

bool list_matches(const ListValue& a, const ListValue& b) {
  switch (a.tag) {
    // Numbers match when they differ by less than the tolerance, and texts match without regard to
    // case.
    case MAC_NUMBER: return std::fabs(a.number - b.number) < geo_tolerance;
    case MAC_STRING: return text_cmp_nocase(a.text, b.text) == 0;
    default: return a.object == b.object;
  }
}

MAC_REF in_list(int count, MAC_REF* args) {
  std::uint8_t tag = 0;
  if (!mac_get_type_tag(args[0], &tag)) return 0;
  if (tag != MAC_NUMBER && tag != MAC_STRING && tag != MAC_OBJECT) {
    for (int i = 0; i < count; ++i) mac_release_temp(args[i]);
    return arb_fail(MAC_ERR_INTERNAL, "InList");
  }
  ListValue value, item;
  if (!read_list_value(args[0], tag, &value)) return 0;
  // Releases the arguments not yet taken, from the given index on, shows the message and fails the
  // call.
  const auto disagree = [&](int from) {
    for (int i = from; i < count; ++i) mac_release_temp(args[i]);
    msg_show(kKindsDisagree, nullptr, 0);
    return arb_fail(MAC_ERR_NONE);
  };
  bool found = false;
  for (int i = 1; i < count; ++i) {
    std::uint8_t t = 0;
    if (!mac_get_type_tag(args[i], &t)) return 0;
    if (t == tag) {
      if (!read_list_value(args[i], tag, &item)) return 0;
      // The search goes on after a match so that the remaining arguments are taken and checked
      // too. A value of another kind after a match still fails the call.
      found = list_matches(value, item) || found;
      continue;
    }
    if (t != MAC_ARRAY_TAG) return disagree(i);
    MAC_ARRAY a;
    if (!mac_get_array_arg(args[i], &a)) return 0;
    // An array argument counts as a list of its elements, and these must have the first argument's
    // kind as well.
    for (int k = 1; k <= arb_elements(a); ++k) {
      const MAC_REF e = mac_array_elem_ptr(a, k, 0);
      std::uint8_t et = 0;
      if (!e || !mac_get_type_tag(e, &et)) return 0;
      // Argument i was already taken as an array, so the release starts with the one after it.
      if (et != tag) return disagree(i + 1);
      if (!read_list_value(e, tag, &item)) return 0;
      found = list_matches(value, item) || found;
    }
  }
  return mac_number_result(found ? 1 : 0);
}

// Case-blind search as the system folds letters.
const char* find_nocase(const char* text, const char* sought) {
  // An empty sought text matches at the first position. The end of the text is tested after the
  // comparison, so a match that ends exactly there is still found.
  const std::size_t n = std::strlen(sought);
  for (const char* p = text;; ++p) {
    std::size_t k = 0;
    // The cast to unsigned char keeps letters above 127 from reaching text_to_lower as negative
    // values.
    while (k < n && p[k] && text_to_lower(static_cast<unsigned char>(p[k])) ==
                                text_to_lower(static_cast<unsigned char>(sought[k])))
      ++k;
    if (k == n) return p;
    if (!*p) return nullptr;
  }
}

MAC_REF in_str(MAC_REF* args) {
  double start = 0, mode = 0;
  char text[MAC_STRING_MAX + 1], sought[MAC_STRING_MAX + 1];
  if (!mac_get_number(args[0], &start) || !mac_get_string_arg(args[1], text) ||
      !mac_get_string_arg(args[2], sought) || !mac_get_number(args[3], &mode))
    return 0;
  const int len = static_cast<int>(std::strlen(text));
  // A start below 1 or NaN counts as 1. A start past the last character answers 0, and so does an
  // empty text, whose length of 0 is below the smallest start.
  const double from = std::isnan(start) || start < 1 ? 1 : std::trunc(start);
  if (from > len) return mac_number_result(0);
  const char* at = std::trunc(mode) == 1 ? find_nocase(text + static_cast<int>(from) - 1, sought)
                                               : std::strstr(text + static_cast<int>(from) - 1, sought);
  // The position counts from the beginning of the whole text, not from the start. For "banana",
  // start 3 and "an", the search begins at "nana", the match lies at offset 3 and the answer is 4.
  // No match gives 0.
  return mac_number_result(at ? static_cast<double>(at - text + 1) : 0);
}

// ---- bits

// The low 32 bits of the number truncated toward zero.
std::uint32_t low_bits(double x) {
  // The remainder is taken as a double because converting an out-of-range double to an integer is
  // undefined. -1 becomes 4294967295, with all 32 bits set, and 4294967301 becomes 5. Infinity and
  // NaN give 0.
  if (!std::isfinite(x)) return 0;
  double m = std::fmod(std::trunc(x), 4294967296.0);
  if (m < 0) m += 4294967296.0;
  return static_cast<std::uint32_t>(m);
}

// ---- plane elements

UNOBJ_RECORD* unobj_at(std::int32_t index) {
  return static_cast<UNOBJ_RECORD*>(barr_at(&unobj_store.records, index));
}

std::int32_t unobj_index(std::int32_t number) {
  // Numbers outside those handed out are turned away without a search.
  if (!unobj_store.made || number < 1 || number > unobj_store.last_number) return -1;
  // A number is not a position, because a removal closes the gap: after adding 1, 2, 3 and
  // removing 2, number 3 sits at index 1.
  for (std::int32_t i = 0; i < unobj_store.records.count; ++i)
    if (unobj_at(i)->number == number) return i;
  return -1;
}

const char* unobj_kind_name(int kind) {
  switch (kind) {
    case CNTP_POINT: return "'Point'";
    case CNTP_LINE: return "'Line'";
    default: return "'Arc'";
  }
}

MAC_REF unobj_add(MAC_REF* args) {
  std::int16_t kind = 0, form = 0;
  MAC_ARRAY a;
  if (!mac_get_short(args[0], &kind) || !mac_get_short(args[1], &form) || !mac_get_array_arg(args[2], &a)) return 0;
  static const int kNeeds[] = {2, 4, 6, 4};
  if (kind < 0 || kind > 3 || (kind == 3 && form != 0)) return arb_refuse("AddUnObj2D. ", kUnknownKind, kind);
  // Form 1 exists for points alone and gives the two values in polar form. A circle with a nonzero
  // form was already refused above as an unknown kind.
  if (form != 0 && !(kind == 0 && form == 1))
    return arb_refuse("AddUnObj2D. ", kUnknownForm, unobj_kind_name(kind), form);
  double v[6] = {};
  for (int i = 0; i < kNeeds[kind]; ++i)
    if (!arb_read_number(a, i + 1, &v[i])) return 0;
  CNT_PRIM e;
  cntprim_clear(&e);
  switch (kind) {
    case 0:
      if (form == 1)
        seg2d_point_polar_origin(&e, v[0], v[1]);
      else
        seg2d_set_point(&e, v[0], v[1]);
      break;
    case 1: seg2d_set_line(&e, v[0], v[1], v[2], v[3]); break;
    case 2: seg2d_set_arc(&e, v[0], v[1], v[2], v[3], v[4], v[5]); break;
    // The fourth value is truncated before the test, so 0.5 counts as 0.
    default: seg2d_set_circle(&e, v[0], v[1], v[2], std::trunc(v[3]) != 0); break;
  }
  const std::int32_t number = unobj_store_add(&e);
  if (!number) return arb_fail(MAC_ERR_NO_MEMORY);
  return mac_number_result(number);
}

MAC_REF unobj_get(MAC_REF* args) {
  double number = 0;
  MAC_ARRAY a;
  if (!mac_get_number(args[0], &number)) return 0;
  const MAC_REF kind_out = args[1];
  if (!mac_get_array_arg(args[2], &a)) return 0;
  const std::int32_t n = std::isfinite(number) ? static_cast<std::int32_t>(std::clamp(number, -1e9, 1e9)) : 0;
  // A fraction finds nothing: 2.5 gives n = 2, which differs from the number asked for. NaN gives
  // n = 0 and fails the same comparison.
  const CNT_PRIM* e = number == n ? unobj_store_find(n) : nullptr;
  if (!e) return arb_refuse("GetUnObj2D. ", kUnknownElement, n);
  double v[6] = {};
  int values = 0;
  switch (e->kind) {
    case CNTP_POINT:
      v[0] = e->g.point.x, v[1] = e->g.point.y, values = 2;
      break;
    case CNTP_LINE:
      v[0] = e->g.line.start.x, v[1] = e->g.line.start.y, v[2] = e->g.line.end.x, v[3] = e->g.line.end.y;
      values = 4;
      break;
    case CNTP_ARC:
      // The points go out in the order 0, 2, 1, so the last pair in the array is the point stored
      // in the middle.
      v[0] = e->g.arc[0].x, v[1] = e->g.arc[0].y, v[2] = e->g.arc[2].x, v[3] = e->g.arc[2].y;
      v[4] = e->g.arc[1].x, v[5] = e->g.arc[1].y, values = 6;
      break;
    case CNTP_CIRCLE:
      v[0] = e->g.circle.centre.x, v[1] = e->g.circle.centre.y, v[2] = e->g.circle.radius;
      v[3] = e->g.circle.dir ? 1 : 0, values = 4;
      break;
    // A spline run, which unobj_store_add accepts, has no form as an array and is refused here,
    // before the kind or the array is written.
    default: return arb_refuse("GetUnObj2D. ", kUnknownKind, static_cast<int>(e->kind));
  }
  // The store call for MAC_NUMBER reads a double, so the kind is widened first.
  const double kind = e->kind;
  if (!mac_store_value(kind_out, MAC_NUMBER, &kind)) return 0;
  // A short array is filled as far as it goes: a line has 4 values, and an array of 3 elements
  // gives the answer 3.
  int stored = 0;
  while (stored < values && arb_store_number(a, stored + 1, v[stored])) ++stored;
  return mac_number_result(stored);
}

const CONTOUR* polyline_contour(ENT_HEADER* object) {
  // Null for an object of another type, which polyline_walk treats as having no pieces.
  return object && object->type == OT_POLYLINE ? static_cast<const CONTOUR*>(ent_data(object)) : nullptr;
}

// Hands every piece of the PolyLine's contours in order to visit (which
// answers whether to go on); GetNumPline counts what PlnUnObjArr walks. The
// pieces visited, or -1 when a contour cannot be read.
template <class Visit>
std::int32_t polyline_walk(const CONTOUR* c, Visit visit) {
  // Pieces are numbered from 1 across the contours: if the first contour has 4, the second one
  // starts at 5.
  std::int32_t n = 0;
  bool more = true;
  for (std::int32_t i = 0; more && c && i < cnt_index_count(c); ++i) {
    BARR pieces;
    if (!cnt_contour_prims(c, i, &pieces)) return -1;
    for (std::int32_t k = 0; more && k < pieces.count; ++k) {
      ++n;
      more = visit(n, static_cast<const CNT_PRIM*>(barr_at(&pieces, k)));
    }
    // The list is freed after its contour, even when visit has asked to stop, so visit must copy a
    // piece it wants to keep.
    cnt_prim_list_free(&pieces);
  }
  return n;
}

std::int32_t polyline_piece_count(const CONTOUR* c) {
  return polyline_walk(c, [](std::int32_t, const CNT_PRIM*) { return true; });
}

MAC_REF unobj_from_polyline(MAC_REF* args) {
  ENT_HEADER* object = mac_ref_arg(args[0]);
  if (!object) return 0;
  double first = 0;
  MAC_ARRAY a;
  if (!mac_get_number(args[1], &first) || !mac_get_array_arg(args[2], &a)) return 0;
  const CONTOUR* c = polyline_contour(object);
  if (!c) return mac_number_result(0);
  // The pieces are counted first so that a start past the end can be reported before anything is
  // stored.
  const std::int32_t n = polyline_piece_count(c);
  if (n < 0) return arb_fail(MAC_ERR_NONE);
  const double from = std::isfinite(first) ? std::max(1.0, std::trunc(first)) : 1.0;
  if (from > n) {
    // The refusal's own return value is dropped: the message is shown, but the macro gets 0 as an
    // answer rather than a failed call.
    arb_refuse("", kBeyondPolyline, "PlnUnObjArr", n);
    return mac_number_result(0);
  }
  int stored = 0;
  const std::int32_t walked = polyline_walk(c, [&](std::int32_t at, const CNT_PRIM* piece) {
    if (at < from) return true;
    // Room in the array is checked before the add, so that no element enters the store without a
    // place for its number. With 10 pieces, start 4 and 5 elements, pieces 4 to 8 are stored,
    // piece 9 stops the walk and the answer is 5.
    const std::int32_t number = stored < arb_elements(a) ? unobj_store_add(piece) : 0;
    if (!number || !arb_store_number(a, stored + 1, number)) return false;
    ++stored;
    return true;
  });
  if (walked < 0) return arb_fail(MAC_ERR_NONE);
  return mac_number_result(stored);
}

// ---- texts, dimensions and object data

MAC_REF obj_props(MAC_REF* args) {
  ENT_HEADER* object = mac_ref_arg(args[0]);
  MAC_ARRAY a;
  if (!object || !mac_get_array_arg(args[1], &a)) return 0;
  const LAYER_RECORD* layer = layer_at(&layer_table, object->layer);
  int n = 0;
  // A value is stored if those before it were, so n is the length of the filled beginning of the
  // array.
  if (arb_store_number(a, 1, object->colour)) ++n;
  if (n == 1 && arb_store_text(a, 2, layer ? layer->name : "")) ++n;
  if (n == 2 && arb_store_number(a, 3, object->line_type)) ++n;
  // The object's line width is divided by ten on the way out: a stored 5 is given as 0.5.
  if (n == 3 && arb_store_number(a, 4, object->line_width / 10.0)) ++n;
  if (n == 4 && arb_store_number(a, 5, object->line_scale)) ++n;
  return mac_number_result(n);
}

// The lines as a stored text: one line as it is, several between the marks.
// A line cannot start with the mark (it would open or close the list), so
// leading marks are dropped.
std::string joined_lines(const std::vector<std::string>& lines) {
  const auto bare = [](const std::string& l) {
    // A line made of marks alone has no other character to find; the minimum turns that result
    // into the line's length, which yields an empty line.
    return l.substr(std::min(l.find_first_not_of(DRAFT_TEXT_LIST_MARK), l.size()));
  };
  if (lines.size() == 1) return bare(lines[0]);
  // Two lines "a" and "b" become mark, a, zero, b, zero, mark: 6 characters. Because of the zeros
  // inside, the length must come from size(), not from strlen.
  std::string text(1, DRAFT_TEXT_LIST_MARK);
  for (const std::string& l : lines) text += bare(l) + '\0';
  return text + DRAFT_TEXT_LIST_MARK;
}

MAC_REF text_info(int code, MAC_REF* args) {
  ENT_HEADER* object = mac_ref_arg(args[0]);
  MAC_ARRAY a;
  if (!object || !mac_get_array_arg(args[1], &a)) return 0;
  if (object->type != OT_TEXT) return mac_number_result(-1);
  // Work is done on a copy of the record, so a failure on the way leaves the object as it was.
  TEXT_REC t;
  std::memcpy(&t, ent_data(object), sizeof t);
  const std::vector<std::string> lines = draft_text_lines(t.text);
  int n = 0;
  if (code == 481) {
    for (const std::string& line : lines) {
      if (!arb_store_text(a, n + 1, line.c_str())) break;
      ++n;
    }
    return mac_number_result(n);
  }
  if (code == 480) {
    const double values[5] = {t.style.height, t.style.width_factor, t.style.oblique, t.style.spacing,
                              t.style.line_spacing};
    // Element 1 takes the font file name, 2 to 6 the five values, 7 the line count and 8 the first
    // line. The counter n makes the filling stop at the first element that cannot be stored.
    if (arb_store_text(a, 1, draft_font_file_name(t.font).c_str())) ++n;
    while (n >= 1 && n < 6 && arb_store_number(a, n + 1, values[n - 1])) ++n;
    if (n == 6 && arb_store_number(a, 7, static_cast<double>(lines.size()))) ++n;
    if (n == 7 && arb_store_text(a, 8, lines.empty() ? "" : lines[0].c_str())) ++n;
    return mac_number_result(n);
  }
  // PutTextInfo: the font by name, then the five values, as far as the array goes.
  char name[MAC_STRING_MAX + 1];
  const MAC_REF first = arb_elem(a, 1);
  if (!first || !mac_get_string_arg(first, name)) return 0;
  // Loaded on demand as the drafting loads fonts; one that cannot be loaded
  // (its message shown) fails the call with the text unchanged.
  int error = 0;
  const std::int32_t font = draft_load_file(name, &error);
  if (font <= 0) return arb_fail(MAC_ERR_NONE);
  t.font = font;
  n = 1;
  // Preset with the present style, so values the array does not reach stay unchanged. An array of
  // 3 elements sets the font, height and width factor and answers 3.
  double v[5] = {t.style.height, t.style.width_factor, t.style.oblique, t.style.spacing, t.style.line_spacing};
  for (; n < 6 && arb_elem(a, n + 1); ++n)
    if (!mac_get_number(arb_elem(a, n + 1), &v[n - 1])) return 0;
  t.style.height = v[0];
  t.style.width_factor = v[1];
  t.style.oblique = v[2];
  t.style.spacing = v[3];
  t.style.line_spacing = v[4];
  // Font and style determine the size of the text, so its stored extents are brought up to date
  // before the record goes back.
  text_update_extents(&t);
  // Saved while the object still holds its old record; after the copy below there would be nothing
  // left to restore.
  undo_save_object_data(UNDO_KIND_TEXT_DATA, object);
  undo_save_object_data(2, object);  // the flag word, which the change mark below sets
  std::memcpy(ent_data(object), &t, sizeof t);
  obj_set_modified(object);
  draft_redraw_batch(object);
  return mac_number_result(n);
}

// The dimension's record as numbers and texts in the macro's order (48
// elements): points 3-17 and 41-46 in world coordinates.
struct DimValues {
  // Indexed by the macro's element number, so entry 0 is unused, and 18 to 22 too, whose values
  // are in text.
  double number[49] = {};
  std::string text[5];  // elements 18..22
};

void dim_points(const DIM_REC& d, D_POINT p[7]) {
  // dim_read and dim_write both rely on this order: the first five points are elements 3 to 17,
  // the last two 41 to 46.
  p[0] = d.ends[0], p[1] = d.ends[1], p[2] = d.objects[0], p[3] = d.objects[1], p[4] = d.centre;
  p[5] = d.text_pts[0], p[6] = d.text_pts[1];
}

void dim_read(const DIM_REC& d, DimValues* v) {
  double* x = v->number;
  x[1] = dim_measured_value(&d);
  x[2] = d.kind;
  const MAT4 frame = d.frame;
  D_POINT p[7];
  dim_points(d, p);
  for (int k = 0; k < 7; ++k) {
    D_POINT w;
    mat4_xform_point(&frame, &p[k], &w);
    // Point 0 starts at element 3, point 4 at 15, point 5 at 41 and point 6 at 44.
    double* at = &x[k < 5 ? 3 + 3 * k : 41 + 3 * (k - 5)];
    at[0] = w.x, at[1] = w.y, at[2] = w.z;
  }
  const std::vector<std::string> lines = draft_text_lines(d.style.text_template);
  // Element 18 the first line, 19..22 the lines after it.
  for (std::size_t k = 0; k < 5 && k < lines.size(); ++k) v->text[k] = lines[k];
  const double rest[] = {d.style.text.height, d.style.text.width_factor, d.style.text.oblique, d.style.text.spacing,
                         d.style.text.line_spacing, static_cast<double>(d.style.format), d.style.step,
                         d.style.tolerance_scale, d.d.ext_gap, d.d.ext_overshoot, static_cast<double>(d.d.flags),
                         static_cast<double>(d.d.placement), d.d.arrow_size, d.d.arrow_gap,
                         static_cast<double>(d.d.arrow_kind[0]), static_cast<double>(d.d.arrow_kind[1]), d.text_pos,
                         static_cast<double>(d.leader)};
  // The table above fills elements 23 to 40 in sequence, so its order must match the numbered
  // assignments in dim_write.
  for (int k = 0; k < 18; ++k) x[23 + k] = rest[k];
  x[47] = d.arc_dir;
  x[48] = d.length_factor;
}

// A byte or 16-bit field takes the whole number truncated; out of range it
// wraps as the field's width does.
double dim_clip(double x) { return std::isfinite(x) ? std::trunc(std::clamp(x, -2e9, 2e9)) : 0; }
template <class T>
T dim_field(double x) {
  // The detour through a 64-bit integer keeps the first conversion in range, and the narrowing
  // then wraps: 300 in an unsigned byte becomes 44.
  return static_cast<T>(static_cast<std::int64_t>(dim_clip(x)));
}

bool dim_is_text(int position) { return position >= 18 && position <= 22; }

// Writes the values back; texts go to new blocks. 0 with the store's code in *error.
int dim_write(DIM_REC* d, const DimValues& v, int handled, int* error) {
  const double* x = v.number;
  // A field is written back if the macro's array reached its element; the others keep what the
  // record holds.
  const auto has = [&](int position) { return position <= handled; };
  if (has(2)) d->kind = dim_field<std::int16_t>(x[2]);
  MAT4 inverse;
  const MAT4 frame = d->frame;
  // World points can be turned back into the dimension's own coordinates through the inverse frame
  // alone. Without an inverse the stored points are kept.
  const bool invertible = mat4_invert(&frame, &inverse) != 0;
  D_POINT p[7];
  dim_points(*d, p);
  for (int k = 0; k < 7 && invertible; ++k) {
    const int at = k < 5 ? 3 + 3 * k : 41 + 3 * (k - 5);
    // A point needs all three coordinates: an array that ends at element 16 leaves the point in 15
    // to 17 untouched.
    if (!has(at + 2)) continue;
    const D_POINT w{x[at], x[at + 1], x[at + 2]};
    mat4_xform_point(&inverse, &w, &p[k]);
  }
  d->ends[0] = p[0], d->ends[1] = p[1], d->objects[0] = p[2], d->objects[1] = p[3], d->centre = p[4];
  d->text_pts[0] = p[5], d->text_pts[1] = p[6];
  if (has(18)) {
    // Element 18 is the first line and 19..22 the lines after it (those the
    // array stops before keep their old text), one text in the multi-line
    // form when more than one line is left; stored as a new block only when
    // it differs from the old one.
    std::vector<std::string> parts(std::begin(v.text), std::end(v.text));
    while (parts.size() > 1 && parts.back().empty()) parts.pop_back();
    const std::vector<std::string> old = draft_text_lines(d->style.text_template);
    const std::string text = joined_lines(parts);
    if (old.empty() || joined_lines(old) != text) {
      // The size counts the zeros between the lines, and the extra 1 covers the closing zero.
      const auto length = static_cast<std::int32_t>(text.size() + 1);
      const std::int32_t block = draft_set_block(DRAFT_LIST_TEXTS, text.c_str(), length);
      if (block <= 0) {
        *error = DRAFT_ERR_DATA;
        return 0;
      }
      // The dimension's use of its old text ends here.
      draft_text_release(d->style.text_template);
      d->style.text_template = block;
    }
  }
  const auto num = [&](int position, auto set) {
    if (has(position)) set(x[position]);
  };
  num(23, [&](double a) { d->style.text.height = a; });
  num(24, [&](double a) { d->style.text.width_factor = a; });
  num(25, [&](double a) { d->style.text.oblique = a; });
  num(26, [&](double a) { d->style.text.spacing = a; });
  num(27, [&](double a) { d->style.text.line_spacing = a; });
  num(28, [&](double a) { d->style.format = dim_field<std::uint8_t>(a); });
  num(29, [&](double a) { d->style.step = a; });
  num(30, [&](double a) { d->style.tolerance_scale = a; });
  num(31, [&](double a) { d->d.ext_gap = a; });
  num(32, [&](double a) { d->d.ext_overshoot = a; });
  num(33, [&](double a) { d->d.flags = dim_field<std::uint16_t>(a); });
  num(34, [&](double a) { d->d.placement = dim_field<std::uint8_t>(a); });
  num(35, [&](double a) { d->d.arrow_size = a; });
  num(36, [&](double a) { d->d.arrow_gap = a; });
  num(37, [&](double a) { d->d.arrow_kind[0] = dim_field<std::uint8_t>(a); });
  num(38, [&](double a) { d->d.arrow_kind[1] = dim_field<std::uint8_t>(a); });
  num(39, [&](double a) { d->text_pos = a; });
  num(40, [&](double a) { d->leader = dim_field<std::uint8_t>(a); });
  num(47, [&](double a) { d->arc_dir = dim_field<std::uint8_t>(a); });
  num(48, [&](double a) { d->length_factor = a; });
  return 1;
}

MAC_REF dim_info(bool put, MAC_REF* args) {
  ENT_HEADER* object = mac_ref_arg(args[0]);
  MAC_ARRAY a;
  if (!object || !mac_get_array_arg(args[1], &a)) return 0;
  if (object->type != OT_DIM) return mac_number_result(-1);
  DIM_REC d;
  std::memcpy(&d, ent_data(object), sizeof d);
  DimValues v;
  // The current values are read for a put as well; elements past the end of the array then go back
  // as they came.
  dim_read(d, &v);
  constexpr int kAll = 48;
  int handled = 0;
  for (int position = 1; position <= kAll; ++position) {
    const MAC_REF e = arb_elem(a, position);
    if (!e) break;
    const bool text = dim_is_text(position);
    if (!put) {
      const int ok = text ? arb_store_text(a, position, v.text[position - 18].c_str())
                          : arb_store_number(a, position, v.number[position]);
      if (!ok) return 0;
    } else if (position > 1) {
      if (text) {
        char s[MAC_STRING_MAX + 1];
        if (!mac_get_string_arg(e, s)) return 0;
        v.text[position - 18] = s;
      } else {
        if (!mac_get_number(e, &v.number[position])) return 0;
        const bool whole = position == 2 || position == 28 || position == 33 || position == 34 ||
                           position == 37 || position == 38 || position == 40 || position == 47;
        // Fields that are stored as whole numbers are truncated here already.
        if (whole) v.number[position] = dim_clip(v.number[position]);
      }
    }
    handled = position;
  }
  if (handled == 0) return arb_fail(MAC_ERR_INDEX_RANGE);
  if (!put) return mac_number_result(handled);
  int error = 0;
  // The step keeps the record before dim_write replaces its template text.
  undo_save_object_data(UNDO_KIND_DIM_DATA, object);
  // The flag word is saved, and the change mark and redraw below are made, when the array covers
  // all 48 elements. A shorter array updates the record without them.
  if (handled == kAll) undo_save_object_data(2, object);  // the flag word, which the change mark below sets
  if (!dim_write(&d, v, handled, &error)) return mac_number_result(-1 - error);
  // Runs on the copy after the new values are in and before it replaces the object's record.
  dim_rebuild_from_block(&d, nullptr, nullptr);
  std::memcpy(ent_data(object), &d, sizeof d);
  if (handled == kAll) {
    obj_set_modified(object);
    draft_redraw_batch(object);
  }
  return mac_number_result(handled);
}

// The lines of a text drawn with the current text style: its width and height.
int text_extent(const std::vector<std::string>& lines, double* width, double* height) {
  if (!drafting_state.draft_info) return 0;
  const std::string text = joined_lines(lines);
  const D_POINT origin{0, 0, 0};
  // The size is found by making a real text object at the origin, reading its box and destroying
  // it again. The drafting settings must exist, since the text height comes from them.
  ENT_HEADER* e = obj_new_text(&origin, 0, drafting_state.draft_info->text_style.height, 0, text.c_str(), 0);
  if (!e) return 0;
  TEXT_REC t;
  // The record is copied out first, because the object's data must not be read after obj_destroy.
  std::memcpy(&t, ent_data(e), sizeof t);
  obj_destroy(e, nullptr);
  const D_POINT lo = t.box[0], hi = t.box[1];
  *width = hi.x - lo.x;
  *height = hi.y - lo.y;
  return 1;
}

MAC_REF rect_text(int count, MAC_REF* args) {
  std::uint8_t tag = 0;
  if (!mac_get_type_tag(args[0], &tag)) return 0;
  // Releases the arguments and fails the call, for refusals decided here rather than by a getter.
  const auto refuse = [&](int code, const char* name) {
    for (int i = 0; i < count; ++i) mac_release_temp(args[i]);
    return arb_fail(code, name);
  };
  double width = 0, height = 0;
  int lines = 0;
  // The kind of the first argument selects the form: an existing text object, whose stored box is
  // used, a single string, or an array of lines with an optional start and count.
  if (tag == MAC_OBJECT) {
    if (count > 3) return refuse(MAC_ERR_ARG_COUNT, "GetRectText");
    ENT_HEADER* object = mac_ref_arg(args[0]);
    if (!object) return 0;
    if (object->type != OT_TEXT) return arb_fail(MAC_ERR_TYPE, "GetRectText(Text,,)");
    TEXT_REC t;
    std::memcpy(&t, ent_data(object), sizeof t);
    const D_POINT lo = t.box[0], hi = t.box[1];
    width = hi.x - lo.x;
    height = hi.y - lo.y;
    lines = static_cast<int>(draft_text_lines(t.text).size());
  } else {
    std::vector<std::string> texts;
    if (tag == MAC_STRING) {
      char s[MAC_STRING_MAX + 1];
      if (!mac_get_string_arg(args[0], s)) return 0;
      // Arguments after the third have no meaning for a single string and are released unread.
      for (int i = 3; i < count; ++i) mac_release_temp(args[i]);
      texts.emplace_back(s);
    } else if (tag == MAC_ARRAY_TAG) {
      if (count > 5) return refuse(MAC_ERR_ARG_COUNT, "GetRectText");
      MAC_ARRAY a;
      double first = 1, many = 0;
      if (!mac_get_array_arg(args[0], &a)) return 0;
      if (count > 3 && !mac_get_number(args[3], &first)) return 0;
      if (count > 4 && !mac_get_number(args[4], &many)) return 0;
      // Written as a negated comparison so that NaN is refused along with values below 1.
      if (!(first >= 1)) return refuse(MAC_ERR_INDEX_RANGE, "GetRectText(,,,iBeg,)");
      if (count > 4 && !(many >= 1)) {
        msg_show(12528, "GetRectText(,,,,Num)", 0);
        return arb_fail(MAC_ERR_NONE);
      }
      const double all = arb_elements(a);
      const int begin = static_cast<int>(std::min(first, all + 1));
      const int last = static_cast<int>(count > 4 ? std::min(all, first + many - 1) : all);
      for (int i = begin; i <= last; ++i) {
        char s[MAC_STRING_MAX + 1];
        if (!mac_get_string_arg(mac_array_elem_ptr(a, i, 0), s)) return 0;
        texts.emplace_back(s);
      }
    } else {
      return refuse(MAC_ERR_TYPE, "GetRectText(Text,,,,)");
    }
    lines = static_cast<int>(texts.size());
    // With no lines nothing is measured, and width and height stay 0.
    if (lines > 0 && !text_extent(texts, &width, &height)) return arb_fail(MAC_ERR_NONE);
  }
  if (!mac_store_value(args[1], MAC_NUMBER, &width) || !mac_store_value(args[2], MAC_NUMBER, &height)) return 0;
  return mac_number_result(lines);
}

MAC_REF export_view_image(int count, MAC_REF* args) {
  const auto refuse = [&](int code, const char* name) {
    for (int i = 0; i < count; ++i) mac_release_temp(args[i]);
    return arb_fail(code, name);
  };
  // The short form has five arguments; the long one adds the picture kind and two flags.
  if (count != 5 && count != 8) return refuse(MAC_ERR_ARG_COUNT, "ExportVI");
  MAC_ARRAY objects, view;
  double many = 0, flag = 0, kind = 0, fx = 0, fy = 0;
  char path[MAC_STRING_MAX + 1];
  if (!mac_get_array_arg(args[0], &objects) || !mac_get_number(args[1], &many) || !mac_get_array_arg(args[2], &view) ||
      !mac_get_string_arg(args[3], path) || !mac_get_number(args[4], &flag))
    return 0;
  if (count == 8 && (!mac_get_number(args[5], &kind) || !mac_get_number(args[6], &fx) || !mac_get_number(args[7], &fy)))
    return 0;
  std::vector<void*> list;
  // NaN and negative counts give 0 objects, and larger ones are held to 65534.
  const int n = std::isfinite(many) ? static_cast<int>(std::clamp(many, 0.0, 65534.0)) : 0;
  for (int i = 1; i <= n; ++i) {
    const MAC_REF e = arb_elem(objects, i);
    ENT_HEADER* object = e ? mac_ref_arg(e) : nullptr;
    // An element that exists but yields no object has failed in mac_ref_arg; one past the end of
    // the array gets the index error here.
    if (!object) return e ? 0 : arb_fail(MAC_ERR_INDEX_RANGE, "ExportVI");
    list.push_back(object);
  }
  double direction[3] = {};
  for (int k = 0; k < 3; ++k)
    if (!arb_read_number(view, k + 1, &direction[k])) return 0;
  // The angle is GEO_PI if the three direction components are zero, and 0 otherwise.
  const double angle =
      std::fabs(direction[0]) + std::fabs(direction[1]) + std::fabs(direction[2]) == 0 ? GEO_PI : 0;
  const auto set = [](double x) { return std::fabs(x) >= geo_angle_tolerance ? 1 : 0; };
  const ARRAY_BUILTIN_SEAMS& s = array_builtin_seams;
  if (count == 5) {
    // The short form passes -1 as the kind and answers 0 whatever the export reports.
    if (s.view_image_export)
      s.view_image_export(list.data(), static_cast<int>(list.size()), direction, angle, set(flag), path, -1, 0, 0);
    return mac_number_result(0);
  }
  const int kinds = s.picture_kind_count ? s.picture_kind_count() : 0;
  const int k = std::isfinite(kind) ? static_cast<int>(std::clamp(kind, -1.0, 1e6)) : -1;
  // Without a kind count from the seam there are no kinds, so the long form is then refused.
  if (k < 0 || k >= kinds) {
    msg_show(4173, nullptr, 0);
    return arb_fail(MAC_ERR_NONE);
  }
  std::string file = path;
  const char* extension = s.picture_kind_extension ? s.picture_kind_extension(k) : nullptr;
  // The kind's extension replaces the one in the path: "view.old" with extension "bmp" becomes
  // "view.bmp". The dot is added if the extension comes without it.
  if (extension && *extension) {
    file = plat::path_without_extension(file);
    file += *extension == '.' ? extension : std::string(".") + extension;
  }
  if (!s.view_image_export ||
      !s.view_image_export(list.data(), static_cast<int>(list.size()), direction, angle, set(flag), file.c_str(), k,
                           set(fx), set(fy)))
    return mac_number_result(0);
  msg_show(12560, file.c_str(), 1);
  return mac_number_result(1);
}

}  // namespace arb
}  // namespace

// ---- the store

std::int32_t unobj_store_add(const CNT_PRIM* element) {
  using namespace arb;
  // The list is set up on first use, and again on the first add after mac_unobj_store_free.
  if (!unobj_store.made) {
    barr_init(&unobj_store.records, sizeof(UNOBJ_RECORD));
    unobj_store.made = 1;
  }
  UNOBJ_RECORD r;
  std::memset(&r, 0, sizeof r);
  r.number = unobj_store.last_number + 1;
  // A plain copy, which for a spline still shares the caller's list of pieces. The block below
  // replaces that with a list of its own.
  r.element = *element;
  if (element->kind == CNTP_SPLINE) {
    // A spline run owns its pieces: the store keeps a copy of its own.
    barr_init(&r.element.g.spline.pieces, element->g.spline.pieces.element_size);
    for (std::int32_t k = 0; k < element->g.spline.pieces.count; ++k)
      if (!barr_append(&r.element.g.spline.pieces, barr_at(&element->g.spline.pieces, k))) {
        barr_free(&r.element.g.spline.pieces);
        return 0;
      }
  }
  // If the record cannot be stored, its own pieces are freed and no number is used up, since
  // last_number grows on success alone.
  if (!barr_append(&unobj_store.records, &r)) {
    cntprim_free(&r.element);
    return 0;
  }
  return ++unobj_store.last_number;
}

const CNT_PRIM* unobj_store_find(std::int32_t number) {
  using namespace arb;
  const std::int32_t i = unobj_index(number);
  // The pointer leads into the store's own record, so it should be used before elements are
  // removed or the store is freed.
  return i < 0 ? nullptr : &unobj_at(i)->element;
}

int unobj_store_remove(std::int32_t number) {
  using namespace arb;
  const std::int32_t i = unobj_index(number);
  if (i < 0) return 0;
  // The element's own data goes first; once the record is deleted, nothing would refer to it any
  // more.
  cntprim_free(&unobj_at(i)->element);
  barr_delete_at(&unobj_store.records, i);
  return 1;
}

void mac_unobj_store_free(int reset) {
  using namespace arb;
  if (unobj_store.made) {
    // Elements may own lists of pieces, so they are freed one by one before the list that holds
    // them.
    for (std::int32_t i = 0; i < unobj_store.records.count; ++i) cntprim_free(&unobj_at(i)->element);
    barr_free(&unobj_store.records);
    unobj_store.made = 0;
  }
  // Without reset the numbering goes on: if 7 was the last number, the next element is 8. With it,
  // numbering starts at 1 again.
  if (reset) unobj_store.last_number = 0;
}

// ---- handlers

int array_builtin(int code, int count, void* arguments) {
  using namespace arb;
  MAC_REF* args = mac_args(arguments);
  switch (code) {
    case 477: return init_array(args);
    case 478: return copy_array(count, args);
    case 535: return sort_array(count, args);
    case 536: return in_list(count, args);
    case 503: return in_str(args);
    default: return arb_fail(MAC_ERR_INTERNAL);
  }
}

int bit_builtin(int code, int, void* arguments) {
  using namespace arb;
  MAC_REF* args = mac_args(arguments);
  double a = 0, b = 0;
  if (!mac_get_number(args[0], &a) || !mac_get_number(args[1], &b)) return 0;
  const std::uint32_t x = low_bits(a);
  std::uint32_t y = low_bits(b);
  // From code 537 on, the second argument is a bit number from 1, not a mask: 1 gives 1 and 32
  // gives 2147483648. The mask with 31 keeps the shift in range, so 33 means bit 1 again.
  if (code >= 537) y = 1u << ((y - 1) & 31);
  std::uint32_t r = 0;
  // The pairs share their operation: 495 and 537 clear bits, 496 and 538 set them, 497 and 539
  // test whether some are set in both.
  switch (code) {
    case 495:
    case 537: r = x & ~y; break;
    case 496:
    case 538: r = x | y; break;
    case 497:
    case 539: r = (x & y) != 0; break;
    default: return arb_fail(MAC_ERR_INTERNAL);
  }
  // The result is handed back as a signed number, so with the top bit alone set it is -2147483648.
  return mac_number_result(static_cast<std::int32_t>(r));
}

int unobj_builtin(int code, int, void* arguments) {
  using namespace arb;
  MAC_REF* args = mac_args(arguments);
  switch (code) {
    case 522: return unobj_add(args);
    case 523: return unobj_get(args);
    case 524: {
      double number = 0;
      if (!mac_get_number(args[0], &number)) return 0;
      // The range is checked before the cast to a 32-bit integer, and a fraction or an unknown
      // number answers 0 without an error.
      const bool whole = std::isfinite(number) && std::fabs(number) < 2e9 && number == std::trunc(number);
      return mac_number_result(whole && unobj_store_remove(static_cast<std::int32_t>(number)) ? 1 : 0);
    }
    // The last number handed out, which can exceed the number of elements still stored.
    case 525: return mac_number_result(unobj_store.last_number);
    case 528: return mac_number_result(0);
    case 529: {
      ENT_HEADER* object = mac_ref_arg(args[0]);
      if (!object) return 0;
      // An object that is not a PolyLine has no contour and answers 0.
      const std::int32_t n = polyline_piece_count(polyline_contour(object));
      return n < 0 ? arb_fail(MAC_ERR_NONE) : mac_number_result(n);
    }
    case 530: return unobj_from_polyline(args);
    default: return arb_fail(MAC_ERR_INTERNAL);
  }
}

int text_data_builtin(int code, int count, void* arguments) {
  using namespace arb;
  MAC_REF* args = mac_args(arguments);
  switch (code) {
    case 476: return obj_props(args);
    case 480:
    case 481:
    case 482: return text_info(code, args);
    case 441:
    // Code 441 reads the dimension into the array, 483 writes it back.
    case 483: return dim_info(code == 483, args);
    case 484: return rect_text(count, args);
    case 501: {
      ENT_HEADER* object = mac_ref_arg(args[0]);
      if (!object) return 0;
      int request[MP_COUNT] = {};
      double out[MP_COUNT] = {};
      request[MP_AREA] = 1;
      // A body that cannot be walked has said why: the call fails.
      if (!mass_props_object(object, 1, 1, request, out)) return arb_fail(MAC_ERR_NONE);
      return mac_number_result(out[MP_AREA]);
    }
    case 499: return export_view_image(count, args);
    case 443: {
      char name[MAC_STRING_MAX + 1], folder[512] = "";
      if (!mac_get_string_arg(args[0], name)) return 0;
      // With no seam or no folder found, the answer is an empty text.
      if (!array_builtin_seams.proto_library_folder || !array_builtin_seams.proto_library_folder(name, folder))
        folder[0] = 0;
      std::string answer = folder;
      // Quotation marks are removed before the text is cut to the longest a macro can hold.
      answer.erase(std::remove(answer.begin(), answer.end(), '"'), answer.end());
      answer.resize(std::min<std::size_t>(answer.size(), MAC_STRING_MAX));
      return mac_set_result(MAC_STRING, answer.c_str());
    }
    case 444: {
      char name[MAC_STRING_MAX + 1];
      if (!mac_get_string_arg(args[0], name)) return 0;
      const char *file = nullptr, *text = nullptr;
      std::string answer;
      // File names are compared without their folders and without regard to case. If they differ
      // or there is no text, the answer is empty.
      if (array_builtin_seams.param_engine_record && array_builtin_seams.param_engine_record(&file, &text) && file &&
          text_cmp_nocase(std::string(plat::path_file_name(file)).c_str(),
                          std::string(plat::path_file_name(name)).c_str()) == 0 && text)
        answer.assign(text, std::min<std::size_t>(std::strlen(text), MAC_STRING_MAX));
      return mac_set_result(MAC_STRING, answer.c_str());
    }
    default: return arb_fail(MAC_ERR_INTERNAL);
  }
}

int mac_array_store_number(const MAC_ARRAY& a, int i, double x) { return arb::arb_store_number(a, i, x); }
int mac_array_read_number(const MAC_ARRAY& a, int i, double* x) { return arb::arb_read_number(a, i, x); }

void mac_array_builtins_install() {
  // The lists end with -1. A code must stand in the list of the handler whose switch knows it, or
  // the call ends in MAC_ERR_INTERNAL.
  static const std::int16_t kArrays[] = {477, 478, 535, 536, 503, -1};
  static const std::int16_t kBits[] = {495, 496, 497, 537, 538, 539, -1};
  static const std::int16_t kUnobj[] = {522, 523, 524, 525, 528, 529, 530, -1};
  mac_builtin_set_handler(&array_builtin, kArrays);
  mac_builtin_set_handler(&bit_builtin, kBits);
  mac_builtin_set_handler(&unobj_builtin, kUnobj);
  static const std::int16_t kTexts[] = {484, 476, 480, 481, 482, 441, 483, 501, 499, 443, 444, -1};
  mac_builtin_set_handler(&text_data_builtin, kTexts);
  // Registers the freeing of the plane elements; the wrapper is needed because the routine takes
  // an argument.
  mac_builtin_store_add([] { mac_unobj_store_free(); });
}
