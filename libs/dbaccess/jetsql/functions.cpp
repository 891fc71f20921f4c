// The SQL functions, the JETTEXT collation and the LIKE that translated Jet
// statements call, and the OLE date arithmetic under them.
#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "libs/dbaccess/jetsql/functions.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"
#include "platform/types/calendar.h"
#include "platform/types/variant.h"

namespace dbx {
namespace {

// ---------------------------------------------------------------------------
// Dates: OLE dates (platform/types/calendar.h) as their day and the seconds
// into it.

long long floor_div(long long a, long long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

// A day and the seconds into it as an OLE date; false outside the dates' range.
bool join_ole(long long day, long long secs, double& ole) {
  // Callers split a linear count with floor_div, so secs arrives as 0 to 86399 even for days
  // before day 0. On false ole is left unset and must not be read.
  if (day < plat::kOleFirstDay || day > plat::kOleLastDay || secs < 0 || secs >= 86400) return false;
  ole = plat::ole_from_day_time(day, static_cast<double>(secs));
  return true;
}

// Seconds on one line through all days, for differences and additions.
long long linear_seconds(const plat::OleDayTime& t) { return t.day * 86400 + t.seconds; }

// The window turns at 30: 29 becomes 2029, 30 becomes 1930, and 100 or more stays as it is.
// Callers pass no negative year, since one would be moved by 2000 as well.
int expand_year(int y) { return y < 30 ? y + 2000 : y < 100 ? y + 1900 : y; }

// Years below 100 are refused here, so two-digit years have to go through expand_year before this
// test.
bool valid_date(long long y, int m, int d) { return y >= 100 && y <= 9999 && plat::civil_date_valid(y, m, d); }

// ---------------------------------------------------------------------------
// Errors and values.

// A run-time error of a function, with the text Jet gives it.
struct FnError {
  // Points to a string literal, so throwing and copying the error allocates nothing.
  const char* message;
};
constexpr FnError kInvalidNull{"Invalid use of Null"};
constexpr FnError kInvalidCall{"Invalid procedure call or argument"};
constexpr FnError kTypeMismatch{"Type mismatch"};
constexpr FnError kOverflow{"Overflow"};
constexpr FnError kDivisionByZero{"Division by zero"};

using SqlFn = void (*)(sqlite3_context*, int, sqlite3_value**);

// Turns a function that may throw into a plain callback for SQLite. SQLite is C code and no
// exception may pass through its frames, so F reports failures as FnError. An exception type other
// than the two caught here would leave the callback, so F must not raise one.
template <SqlFn F>
void guarded(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  try {
    F(ctx, argc, argv);
  } catch (const FnError& e) {
    // The length -1 makes SQLite read up to the terminating zero; it keeps its own copy of the
    // message.
    sqlite3_result_error(ctx, e.message, -1);
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(ctx);
  }
}

bool is_null(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }

// The text must be asked for before its length: sqlite3_value_text may convert the value to UTF-8,
// and sqlite3_value_bytes then gives the length of that form. The view points into memory owned by
// the value, so it must not outlive the call or another conversion of v. Null gives an empty view.
std::string_view raw_text(sqlite3_value* v) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
  const int n = sqlite3_value_bytes(v);
  return p == nullptr ? std::string_view() : std::string_view(p, static_cast<std::size_t>(n));
}

// A number as CStr writes it: 15 significant digits, '.' for the decimal point.
std::string number_text(double x) { return plat::Variant::from_r8(x).to_utf8().value; }

// The longest result, the smallest 64-bit number, takes 20 characters with its sign, so the buffer
// cannot run short.
std::string integer_text(long long x) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, x);
  return std::string(buf, r.ptr);
}

// A value as Jet turns it into text (the caller has dealt with Null).
std::string text_of(sqlite3_value* v) {
  // The type is read before any conversion, because asking SQLite for the text of a number may
  // change what it reports as the type. Numbers are written by the helpers above, not by SQLite,
  // so that they look as CStr writes them.
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return integer_text(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return number_text(sqlite3_value_double(v));
    default: return std::string(raw_text(v));
  }
}

// A text as a number, by the grammar the Variant conversions use.
bool number_from_text(std::string_view text, double& out) {
  // Two kinds of failure are kept apart: a number too large throws Overflow, while a text that is
  // no number returns false and leaves the reaction to the caller. out is written in that case
  // too, so a caller that goes on after false must set its own value, as cysum_step does.
  const plat::VarResult<double> r = plat::Variant::from_utf8(text).to_double();
  if (r.hr == DISP_E_OVERFLOW) throw kOverflow;
  out = r.value;
  return r.ok();
}

// A numeric argument; Null, a text that is not a number and a blob are errors.
double number_of(sqlite3_value* v) {
  // The strict reading used by most numeric functions. Those that give Null for Null test is_null
  // before they come here, because a Null that arrives is reported as an error.
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: throw kInvalidNull;
    case SQLITE_INTEGER: return static_cast<double>(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return sqlite3_value_double(v);
    case SQLITE_TEXT: {
      double d;
      if (!number_from_text(raw_text(v), d)) throw kTypeMismatch;
      return d;
    }
    default: throw kTypeMismatch;
  }
}

// Works from the floor, so the fraction is 0 or more for negative numbers too. 2.5 has floor 2,
// which is even, and stays 2; 3.5 has floor 3 and becomes 4; -2.5 has floor -3, which is odd, and
// becomes -2.
double round_half_even(double x) {
  double r = std::floor(x);
  const double frac = x - r;
  if (frac > 0.5 || (frac == 0.5 && std::fmod(r, 2.0) != 0.0)) r += 1.0;
  return r;
}

// A whole-number argument as Jet's Long: rounded half to even, 32 bits.
long long long_of(sqlite3_value* v) {
  // Integers are checked directly and need no rounding; reals and texts go through number_of
  // below.
  if (sqlite3_value_type(v) == SQLITE_INTEGER) {
    const long long i = sqlite3_value_int64(v);
    if (i < std::numeric_limits<std::int32_t>::min() || i > std::numeric_limits<std::int32_t>::max()) throw kOverflow;
    return i;
  }
  const double d = number_of(v);
  // The limits are those of the rounded value: -2147483648.5 rounds to the even -2147483648 and is
  // let in, while 2147483647.5 would round to 2147483648 and is not. The test is written as a
  // negation so that a NaN, which fails every comparison, also throws.
  if (!(d >= -2147483648.5 && d < 2147483647.5)) throw kOverflow;
  return static_cast<long long>(round_half_even(d));
}

// SQLITE_TRANSIENT makes SQLite copy the bytes at once; callers pass local strings that are gone
// when the function returns.
void result_text(sqlite3_context* ctx, const std::string& s) {
  sqlite3_result_text64(ctx, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// True is -1 in Jet, so the result also works as a bit mask in jet_and and jet_or.
void result_bool(sqlite3_context* ctx, bool b) { sqlite3_result_int(ctx, b ? -1 : 0); }

// Returns an integer result for an integer argument and a real one otherwise,
// as Jet keeps the type of Int, Fix, Abs and Round.
void result_like(sqlite3_context* ctx, sqlite3_value* arg, double x) {
  // The bound keeps the cast within 64 bits, whose limit is about 9.22e18; a larger value is
  // returned as a real number instead.
  if (sqlite3_value_type(arg) == SQLITE_INTEGER && std::fabs(x) < 9.2e18)
    sqlite3_result_int64(ctx, static_cast<long long>(x));
  else
    sqlite3_result_double(ctx, x);
}

// ---------------------------------------------------------------------------
// Texts as code points, and Jet's text comparison.

std::u32string decode(std::string_view s) {
  // One element per character lets the text functions count and cut by character and not by byte.
  // utf8_next moves i forward. The byte count is an upper bound for the reservation, since a
  // character takes at least one byte.
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) out += plat::utf8_next(s, i);
  return out;
}

// The reservation is only a first guess: characters beyond ASCII take two or more bytes and the
// string grows as needed.
std::string encode(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) plat::utf8_append(out, c);
  return out;
}

// The one case folding behind the collation, the text search and LIKE. Changing it changes all
// three, and also the order in which indexes with the collation are expected to be sorted.
char32_t fold(char32_t c) { return plat::cp1251_lower_code_point(c); }

// The order of one character under JETTEXT: letters without case, ё right after е.
std::uint32_t weight(char32_t c) {
  // Code points are doubled to leave a free odd number after each letter, and ё takes the one
  // after е: е is 1077 and weighs 2154, ё weighs 2155, ж is 1078 and weighs 2156. Folding comes
  // first, so Ё lands in the same place.
  c = fold(c);
  return c == U'ё' ? 2 * static_cast<std::uint32_t>(U'е') + 1 : 2 * static_cast<std::uint32_t>(c);
}

// The weight of the character at s[i]; a malformed byte weighs by its value,
// above every character, so that different bytes never compare equal.
std::uint32_t weight_at(std::string_view s, std::size_t& i) {
  // The start is kept to see how many bytes were consumed. A real U+FFFD takes three bytes in
  // UTF-8, so the same code after a single byte marks a malformed one. The base 2 * 0x110000 lies
  // above twice the highest code point.
  const std::size_t start = i;
  const char32_t c = plat::utf8_next(s, i);
  if (c == 0xFFFD && i - start == 1) return 2 * 0x110000u + static_cast<unsigned char>(s[start]);
  return weight(c);
}

// Compares character by character and returns -1, 0 or 1. The ASCII shortcut and the weights must
// give the same order, as one comparison may use both. SQLite keeps indexes sorted by this result,
// so a change in the order makes existing indexes with this collation invalid until they are
// rebuilt.
int jet_compare(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const auto ca = static_cast<unsigned char>(a[i]);
    const auto cb = static_cast<unsigned char>(b[j]);
    if (ca < 0x80 && cb < 0x80) {
      // ASCII folds inline: an index search compares keys many times a row.
      const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c | 0x20) : c; };
      const unsigned char la = lower(ca), lb = lower(cb);
      if (la != lb) return la < lb ? -1 : 1;
      ++i, ++j;
      continue;
    }
    // Reached when at least one side is not ASCII. Both indexes advance by a whole character,
    // which may be one byte on one side and two on the other.
    const std::uint32_t wa = weight_at(a, i), wb = weight_at(b, j);
    if (wa != wb) return wa < wb ? -1 : 1;
  }
  // All shared characters were equal, so the text that still has characters left sorts later: "ab"
  // comes before "abc".
  if (i < a.size()) return 1;
  return j < b.size() ? -1 : 0;
}

// SQLite passes lengths in bytes and no terminating zero, hence the views built from pointer and
// length.
int collate_jet_text(void*, int na, const void* a, int nb, const void* b) {
  return jet_compare(std::string_view(static_cast<const char*>(a), static_cast<std::size_t>(na)),
                     std::string_view(static_cast<const char*>(b), static_cast<std::size_t>(nb)));
}

// Position (0-based) of needle in hay from `from`, or npos.
std::size_t find_text(const std::u32string& hay, const std::u32string& needle, std::size_t from, bool nocase) {
  // Positions here count characters. The loop condition keeps hay[i + k] inside the text and also
  // ends the search at once when `from` is too far right. An empty needle would match at `from`,
  // so fn_instr and fn_replace deal with that case before calling.
  if (needle.size() > hay.size()) return std::u32string::npos;
  for (std::size_t i = from; i + needle.size() <= hay.size(); ++i) {
    std::size_t k = 0;
    while (k < needle.size() && (nocase ? fold(hay[i + k]) == fold(needle[k]) : hay[i + k] == needle[k])) ++k;
    if (k == needle.size()) return i;
  }
  return std::u32string::npos;
}

// The compare argument of InStr, StrComp and Replace: 0 binary, 1 text, 2 the
// database's (text); without it, text, as Jet compares in queries.
bool text_compare(int argc, sqlite3_value** argv, int index) {
  // index is the place of the optional argument, so a call with fewer arguments gets text
  // comparison. A Null given explicitly is an error through long_of, and so is any mode outside
  // those tested below.
  if (index >= argc) return true;
  const long long mode = long_of(argv[index]);
  if (mode == 0) return false;
  if (mode == 1 || mode == 2 || mode == -1) return true;
  throw kInvalidCall;
}

// ---------------------------------------------------------------------------
// LIKE.

struct LikeItem {
  // One step of a compiled pattern: kOne stands for any single character, kDigit for 0 to 9, kAny
  // for a run of any length including none, and kSet for a bracketed list.
  enum Kind { kChar, kOne, kDigit, kAny, kSet } kind = kChar;
  char32_t c = 0;  // kChar, folded
  // Set for a list that begins with an exclamation mark, such as [!a-c]; in_set then turns its
  // answer over.
  bool negated = false;
  // Both ends belong to the range, and a single character is stored as a range from itself to
  // itself. The ends keep the case they had in the pattern.
  std::vector<std::pair<char32_t, char32_t>> ranges;  // kSet
};

// A compiled pattern, kept by SQLite between rows. The source, the escape character and has_escape
// together tell whether it can be used again for the next row.
struct LikePattern {
  std::string source;
  char32_t escape = 0;
  bool has_escape = false;
  std::vector<LikeItem> items;
};

// The ranges are not folded, so the character is tried as it is, in lower case and in upper case:
// b matches [A-C] through B.
bool in_set(const LikeItem& item, char32_t c) {
  const char32_t lower = fold(c), upper = plat::cp1251_upper_code_point(c);
  bool hit = false;
  for (const auto& [lo, hi] : item.ranges)
    if ((lo <= c && c <= hi) || (lo <= lower && lower <= hi) || (lo <= upper && upper <= hi)) hit = true;
  // Comparing the two flags inverts the answer for a negated list: a hit in [!a-c] gives false, a
  // miss gives true.
  return hit != item.negated;
}

// Compares one item with one character. Ordinary characters were folded when the pattern was
// compiled, so only c is folded here. kAny never counts as a match, since like_match handles runs
// itself.
bool item_matches(const LikeItem& item, char32_t c) {
  switch (item.kind) {
    case LikeItem::kChar: return fold(c) == item.c;
    case LikeItem::kOne: return true;
    case LikeItem::kDigit: return c >= U'0' && c <= U'9';
    case LikeItem::kSet: return in_set(item, c);
    case LikeItem::kAny: break;
  }
  return false;
}

// Translates the pattern into items in one pass and expects p.items to be empty. Jet's wildcards *
// ? # and the SQL ones % _ are both accepted. It returns false for an escape character at the end,
// a bracket without its closing one and a range that runs backwards; fn_like reports these as an
// invalid pattern.
bool compile_like(LikePattern& p) {
  const std::u32string pat = decode(p.source);
  for (std::size_t i = 0; i < pat.size(); ++i) {
    const char32_t c = pat[i];
    LikeItem item;
    item.kind = LikeItem::kChar;
    // Tested before the wildcards, so that the escape character can make any of them literal: with
    // ! as the escape, !% stands for a percent sign.
    if (p.has_escape && c == p.escape) {
      if (++i == pat.size()) return false;
      item.c = fold(pat[i]);
    } else if (c == U'*' || c == U'%') {
      // Neighbouring runs mean the same as one, so a**b compiles to the three items a, run, b.
      if (!p.items.empty() && p.items.back().kind == LikeItem::kAny) continue;
      item.kind = LikeItem::kAny;
    } else if (c == U'?' || c == U'_') {
      item.kind = LikeItem::kOne;
    } else if (c == U'#') {
      item.kind = LikeItem::kDigit;
    } else if (c == U'[') {
      // The first closing bracket ends the list, so a closing bracket cannot itself be a member of
      // it.
      std::size_t end = i + 1;
      while (end < pat.size() && pat[end] != U']') ++end;
      if (end == pat.size()) return false;
      std::size_t k = i + 1;
      if (k == end) {  // [] stands for nothing
        i = end;
        continue;
      }
      item.kind = LikeItem::kSet;
      // An exclamation mark negates only when something follows it: [!a] is anything but a, while
      // [!] is the exclamation mark itself.
      if (pat[k] == U'!' && k + 1 < end) item.negated = true, ++k;
      for (; k < end; ++k) {
        // A hyphen makes a range only with a character on both sides inside the list. In [a-] the
        // test fails for a, and both a and the hyphen are stored as single characters.
        if (k + 2 < end && pat[k + 1] == U'-') {
          // The ends are compared by code point without folding, so [z-a] is refused.
          if (pat[k] > pat[k + 2]) return false;
          item.ranges.emplace_back(pat[k], pat[k + 2]);
          // Together with the loop's own step this moves past the whole range.
          k += 2;
        } else {
          item.ranges.emplace_back(pat[k], pat[k]);
        }
      }
      // Leaves i on the closing bracket; the loop's step then goes past it.
      i = end;
    } else {
      item.c = fold(c);
    }
    p.items.push_back(std::move(item));
  }
  return true;
}

// Single-character items and runs: greedy with a return to the last run.
bool like_match(const std::vector<LikeItem>& items, const std::u32string& text) {
  // Walks text and items together and remembers the last run. For a*bc against abbc the run first
  // takes nothing and b matches, then c meets the second b. The run takes one more character, and
  // b and c match the rest. Returning to the latest run is enough, because an earlier run taking
  // more could not open a match that the latest one misses.
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t p = 0, t = 0, star = kNone, star_t = 0;
  while (t < text.size()) {
    // Runs have to be recognized before item_matches is asked, since that function answers false
    // for them. A run starts out taking no characters.
    if (p < items.size() && items[p].kind == LikeItem::kAny) {
      star = p++;
      star_t = t;
    } else if (p < items.size() && item_matches(items[p], text[t])) {
      ++p, ++t;
    } else if (star != kNone) {
      // A mismatch after a run: the run takes one more character and matching restarts at the item
      // behind it.
      p = star + 1;
      t = ++star_t;
    } else {
      return false;
    }
  }
  while (p < items.size() && items[p].kind == LikeItem::kAny) ++p;
  // The text is used up, and the runs left at the end of the pattern have just been skipped as
  // empty. Any other item left over means no match.
  return p == items.size();
}

// Given to SQLite together with the pattern; its delete pairs with the make_unique in fn_like.
void delete_pattern(void* p) { delete static_cast<LikePattern*>(p); }

// like(pattern, text [, escape]), as SQLite calls it for `text LIKE pattern`.
void fn_like(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  // Null in the text, the pattern or the escape makes the whole comparison Null.
  for (int i = 0; i < argc; ++i)
    if (is_null(argv[i])) return sqlite3_result_null(ctx);
  const std::string_view source = raw_text(argv[0]);
  // Passing -1 reads the connection's limit without changing it. The limit is in bytes and is
  // tested before compiling, because the cost of a match grows with pattern length times text
  // length.
  const int limit = sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1);
  if (source.size() > static_cast<std::size_t>(limit))
    return sqlite3_result_error(ctx, "LIKE or GLOB pattern too complex", -1);
  char32_t escape = 0;
  if (argc == 3) {
    // The length is taken after decoding, so a Cyrillic letter, two bytes in UTF-8, is accepted as
    // one character.
    const std::u32string e = decode(raw_text(argv[2]));
    if (e.size() != 1) return sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
    escape = e[0];
  }
  const std::u32string text = decode(raw_text(argv[1]));
  // SQLite may drop the stored pattern at any time, so a null pointer is normal and just means
  // compiling again. The key is compared in full before use, including whether an escape was given
  // at all.
  const auto* cached = static_cast<const LikePattern*>(sqlite3_get_auxdata(ctx, 0));
  if (cached != nullptr && cached->source == source && cached->has_escape == (argc == 3) && cached->escape == escape)
    return sqlite3_result_int(ctx, like_match(cached->items, text) ? 1 : 0);
  // The unique_ptr frees the pattern when compiling fails; ownership goes to SQLite only through
  // release() at the end.
  auto fresh = std::make_unique<LikePattern>();
  fresh->source = std::string(source);
  fresh->has_escape = argc == 3;
  fresh->escape = escape;
  if (!compile_like(*fresh)) return sqlite3_result_error(ctx, "Invalid pattern string", -1);
  // The match runs before the pattern is handed over, because after the hand-over the items may
  // already be gone.
  sqlite3_result_int(ctx, like_match(fresh->items, text) ? 1 : 0);
  // Kept for the next row while the pattern stays the same; SQLite may free it at once.
  sqlite3_set_auxdata(ctx, 0, fresh.release(), delete_pattern);
}

// ---------------------------------------------------------------------------
// Operators the translator writes as calls.

// a & b & ...: texts joined; Null only when every part is Null.
void fn_concat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  std::string out;
  // Tells an empty result from no result: an empty text joined with Null is an empty text, but
  // Null joined with Null is Null.
  bool any = false;
  for (int i = 0; i < argc; ++i) {
    if (is_null(argv[i])) continue;
    any = true;
    out += text_of(argv[i]);
  }
  if (!any) return sqlite3_result_null(ctx);
  result_text(ctx, out);
}

// Jet rounds both operands of \ and Mod to whole numbers first.
long long whole_of(sqlite3_value* v) {
  // Unlike long_of this keeps the full 64 bits, so large integers can be divided. The negated
  // comparison below also refuses a NaN.
  if (sqlite3_value_type(v) == SQLITE_INTEGER) return sqlite3_value_int64(v);
  const double d = number_of(v);
  if (!(std::fabs(d) < 9.2e18)) throw kOverflow;
  return static_cast<long long>(round_half_even(d));
}

void fn_idiv(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (is_null(argv[0]) || is_null(argv[1])) return sqlite3_result_null(ctx);
  const long long a = whole_of(argv[0]), b = whole_of(argv[1]);
  // Null was dealt with earlier, so Null divided by zero is Null and not an error.
  if (b == 0) throw kDivisionByZero;
  // The one quotient that 64 bits cannot hold; the division itself would be undefined in C++.
  if (a == std::numeric_limits<long long>::min() && b == -1) throw kOverflow;
  sqlite3_result_int64(ctx, a / b);
}

void fn_mod(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (is_null(argv[0]) || is_null(argv[1])) return sqlite3_result_null(ctx);
  const long long a = whole_of(argv[0]), b = whole_of(argv[1]);
  if (b == 0) throw kDivisionByZero;
  // The remainder takes the sign of the left operand: -7 Mod 3 is -1. For a divisor of -1 the
  // remainder is always 0 and is given directly, since the smallest 64-bit number % -1 is
  // undefined.
  sqlite3_result_int64(ctx, b == -1 ? 0 : a % b);
}

void fn_pow(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (is_null(argv[0]) || is_null(argv[1])) return sqlite3_result_null(ctx);
  const double a = number_of(argv[0]), b = number_of(argv[1]);
  // The two cases without a finite real answer are caught before std::pow: a negative base needs a
  // whole exponent, and zero cannot take a negative one. 0 ^ 0 passes both tests and gives 1.
  if (a < 0 && b != std::trunc(b)) throw kInvalidCall;
  if (a == 0 && b < 0) throw kDivisionByZero;
  const double r = std::pow(a, b);
  if (!std::isfinite(r)) throw kOverflow;
  sqlite3_result_double(ctx, r);
}

// ---------------------------------------------------------------------------
// Null and conversions.

// jet_and, jet_or: Jet's And and Or of numbers, bit by bit over Longs. Beside
// Null, And gives 0 when the other is 0 and Or gives -1 when the other is -1
// (they are then known whatever Null stands for); anything else is Null.
void fn_and(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // With exactly one Null, the index null0 ? 1 : 0 picks the operand that is known. It still goes
  // through long_of, so a text that is no number is an error even beside Null.
  const bool null0 = is_null(argv[0]), null1 = is_null(argv[1]);
  if (null0 && null1) return sqlite3_result_null(ctx);
  if (null0 || null1) return long_of(argv[null0 ? 1 : 0]) == 0 ? sqlite3_result_int(ctx, 0) : sqlite3_result_null(ctx);
  // Both operands are sign-extended from 32 to 64 bits, so negative numbers combine as expected:
  // 12 And 10 is 8, and -1 And 6 is 6.
  sqlite3_result_int64(ctx, long_of(argv[0]) & long_of(argv[1]));
}

void fn_or(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const bool null0 = is_null(argv[0]), null1 = is_null(argv[1]);
  if (null0 && null1) return sqlite3_result_null(ctx);
  if (null0 || null1) return long_of(argv[null0 ? 1 : 0]) == -1 ? sqlite3_result_int(ctx, -1) : sqlite3_result_null(ctx);
  // The same sign extension as in fn_and: 12 Or 10 is 14, and -1 Or anything is -1.
  sqlite3_result_int64(ctx, long_of(argv[0]) | long_of(argv[1]));
}

void fn_isnull(sqlite3_context* ctx, int, sqlite3_value** argv) { result_bool(ctx, is_null(argv[0])); }

// Nz(v): v, or a zero-length text for Null (Jet's Empty where the query cannot
// tell a number from a text); Nz(v, other): other for Null.
void fn_nz(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  // The value is passed on with its type, so a number stays a number. With two arguments the
  // second is returned as it is, even when it is Null too.
  if (!is_null(argv[0])) return sqlite3_result_value(ctx, argv[0]);
  if (argc == 2) return sqlite3_result_value(ctx, argv[1]);
  sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
}

void fn_cstr(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (is_null(argv[0])) throw kInvalidNull;
  result_text(ctx, text_of(argv[0]));
}

void fn_clng(sqlite3_context* ctx, int, sqlite3_value** argv) { sqlite3_result_int64(ctx, long_of(argv[0])); }

void fn_cint(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // long_of rounds first and the narrower range is checked on the rounded value: 32767.4 gives
  // 32767, while 32767.5 rounds to the even 32768 and overflows.
  const long long v = long_of(argv[0]);
  if (v < -32768 || v > 32767) throw kOverflow;
  sqlite3_result_int64(ctx, v);
}

void fn_cdbl(sqlite3_context* ctx, int, sqlite3_value** argv) { sqlite3_result_double(ctx, number_of(argv[0])); }

void fn_csng(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const double d = number_of(argv[0]);
  // Checked before the cast, because converting a double beyond the range of float is undefined.
  // Going through float drops precision on purpose: 0.1 comes back as about 0.100000001.
  if (std::fabs(d) > std::numeric_limits<float>::max()) throw kOverflow;
  sqlite3_result_double(ctx, static_cast<double>(static_cast<float>(d)));
}

bool equal_ascii_nocase(std::string_view a, std::string_view b) {
  // Folds byte by byte through the Windows-1251 table, so it suits names written in ASCII and not
  // UTF-8 text, where a Cyrillic letter takes two bytes. The length test also lets the loop index
  // both views with one counter.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (plat::cp1251_to_lower(static_cast<unsigned char>(a[i])) != plat::cp1251_to_lower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Returns a part of the same memory and copies nothing, so the result lives only as long as s
// does.
std::string_view trim_blanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

void fn_cbool(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // The words are tried first and any other text has to be a number: "0" is False, "0.5" is True,
  // "abc" is a type mismatch. Null falls through to number_of and is an error there.
  if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
    const std::string_view t = trim_blanks(raw_text(argv[0]));
    if (equal_ascii_nocase(t, "true")) return result_bool(ctx, true);
    if (equal_ascii_nocase(t, "false")) return result_bool(ctx, false);
  }
  result_bool(ctx, number_of(argv[0]) != 0.0);
}

// jet_yesno: a value as a Yes/No field keeps it: -1 or 0 as CBool gives them,
// Null kept.
void fn_yesno(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  // Null has to be taken out here, because fn_cbool reports it as an error.
  if (is_null(argv[0])) return sqlite3_result_null(ctx);
  fn_cbool(ctx, argc, argv);
}

// A date argument: an OLE date number, or a text that reads as a date (day
// first, as a Russian system writes them) or as a number.
double date_of(sqlite3_value* v) {
  double ole;
  // The date reading comes first and a failure falls back to a number: "5.3" lacks a third part,
  // so it is no date and is read as 5.3, a moment on day 5. Null and other texts throw in
  // number_of.
  if (sqlite3_value_type(v) == SQLITE_TEXT && jet_parse_date(raw_text(v), true, ole)) return ole;
  ole = number_of(v);
  plat::OleDayTime t;
  // Only the range matters here; the split in t is thrown away and day_time_of makes its own.
  if (!plat::ole_day_time_in_range(ole, t)) throw kOverflow;
  return ole;
}

// The common way from an argument to a day and whole seconds. date_of has already refused values
// out of range, so the split needs no check of its own.
plat::OleDayTime day_time_of(sqlite3_value* v) { return plat::ole_day_time(date_of(v), plat::DayEnd::next_day); }

void result_date(sqlite3_context* ctx, long long day, long long secs) {
  double ole;
  // Where date arithmetic ends up: a day that left the range of dates becomes an invalid call
  // here, so the callers need not check their sums.
  if (!join_ole(day, secs, ole)) throw kInvalidCall;
  sqlite3_result_double(ctx, ole);
}

void fn_cdate(sqlite3_context* ctx, int, sqlite3_value** argv) { sqlite3_result_double(ctx, date_of(argv[0])); }

// A value written into a Date/Time field: a text becomes its date, a number
// and Null stay. What reads as no date is Jet's type mismatch, which the
// library reports as a value that does not convert to the field's type.
void fn_datetime(sqlite3_context* ctx, int, sqlite3_value** argv) {
  double ole;
  switch (sqlite3_value_type(argv[0])) {
    // Numbers are stored as they come, without the range test that CDate makes.
    case SQLITE_NULL: case SQLITE_INTEGER: case SQLITE_FLOAT: return sqlite3_result_value(ctx, argv[0]);
    case SQLITE_TEXT:
      if (jet_cdate_text(raw_text(argv[0]), ole)) return sqlite3_result_double(ctx, ole);
      break;
    default: break;
  }
  sqlite3_result_error(ctx, "Data type mismatch in criteria expression.", -1);
  // Must follow sqlite3_result_error, which resets the code to the general SQLITE_ERROR.
  sqlite3_result_error_code(ctx, SQLITE_MISMATCH);
}

// Val: the number at the start of a text, blanks anywhere ignored; &H and &O
// prefixes read hexadecimal and octal.
double leading_number(std::string_view s) {
  // Collects the characters of the number without the blanks between them and converts them once
  // at the end: "1 2 3.5 kg" collects 123.5.
  std::string digits;
  std::size_t i = 0;
  auto skip = [&] {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
  };
  auto is_digit = [&](std::size_t k) { return k < s.size() && s[k] >= '0' && s[k] <= '9'; };
  skip();
  // The prefix counts only at the very start; a sign before it leads to the decimal reading, which
  // then finds no digit and gives 0.
  if (i + 1 < s.size() && s[i] == '&' && (s[i + 1] == 'H' || s[i + 1] == 'h' || s[i + 1] == 'O' || s[i + 1] == 'o')) {
    const int base = (s[i + 1] == 'H' || s[i + 1] == 'h') ? 16 : 8;
    i += 2;
    long long v = 0;
    for (; i < s.size(); ++i) {
      const char c = s[i];
      int d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else break;
      // Reading stops at a digit the base does not have, such as 8 in octal, and before v could
      // pass 63 bits: with v at most the maximum shifted right by 4, v * 16 + 15 still fits. What
      // follows is ignored without an error. &HFF gives 255 and &O17 gives 15.
      if (d >= base || v > (std::numeric_limits<long long>::max() >> 4)) break;
      v = v * base + d;
    }
    return static_cast<double>(v);
  }
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) digits += s[i++];
  skip();
  // Becomes true with the first digit on either side of the point. A lone sign or point leaves it
  // false and the result is 0.
  bool any = false;
  while (is_digit(i)) digits += s[i++], any = true, skip();
  if (i < s.size() && s[i] == '.') {
    digits += s[i++];
    skip();
    while (is_digit(i)) digits += s[i++], any = true, skip();
  }
  // The exponent is read with its own index and added only when a digit follows, so "12e" is 12. D
  // is accepted as well and rewritten as e, which the conversion below understands. Blanks are not
  // skipped inside the exponent.
  if (any && i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
    std::size_t k = i + 1;
    std::string exp = "e";
    if (k < s.size() && (s[k] == '+' || s[k] == '-')) exp += s[k++];
    if (is_digit(k)) {
      while (is_digit(k)) exp += s[k++];
      digits += exp;
    }
  }
  if (!any) return 0.0;
  const double v = plat::c_strtod(digits.c_str(), nullptr);
  // A text such as 1e999 converts to infinity, which is reported and not returned.
  if (!std::isfinite(v)) throw kOverflow;
  return v;
}

void fn_val(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (is_null(argv[0])) throw kInvalidNull;
  // Numbers are turned into text first and read back by the same rules. The temporary string lives
  // until the call has returned, so the view into it stays valid.
  sqlite3_result_double(ctx, leading_number(text_of(argv[0])));
}

// ---------------------------------------------------------------------------
// Texts.

void fn_len(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (is_null(argv[0])) return sqlite3_result_null(ctx);
  // Binary values are measured in bytes, everything else in characters; a number counts the
  // characters of its written form.
  if (sqlite3_value_type(argv[0]) == SQLITE_BLOB) return sqlite3_result_int(ctx, sqlite3_value_bytes(argv[0]));
  const std::string s = text_of(argv[0]);
  long long n = 0;
  for (std::size_t i = 0; i < s.size();) plat::utf8_next(s, i), ++n;
  sqlite3_result_int64(ctx, n);
}

// A count or position argument that may not be negative.
std::size_t count_of(sqlite3_value* v) {
  const long long n = long_of(v);
  if (n < 0) throw kInvalidCall;
  return static_cast<std::size_t>(n);
}

// from and count are in characters. The early return covers an empty text and a start beyond the
// end, where substr would throw an exception that guarded does not catch. A count that is too
// large is cut to what is left, so npos means the rest.
void result_part(sqlite3_context* ctx, const std::u32string& s, std::size_t from, std::size_t count) {
  if (from >= s.size()) return sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
  result_text(ctx, encode(std::u32string_view(s).substr(from, count)));
}

void fn_mid(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (is_null(argv[0])) return sqlite3_result_null(ctx);
  // Positions count from 1, hence the subtraction below: Mid("abcd", 2, 2) takes two characters
  // from index 1 and gives "bc".
  const long long start = long_of(argv[1]);
  if (start < 1) throw kInvalidCall;
  const std::size_t count = argc == 3 ? count_of(argv[2]) : std::u32string::npos;
  result_part(ctx, decode(text_of(argv[0])), static_cast<std::size_t>(start - 1), count);
}

void fn_left(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (is_null(argv[0])) return sqlite3_result_null(ctx);
  const std::size_t n = count_of(argv[1]);
  result_part(ctx, decode(text_of(argv[0])), 0, n);
}

void fn_right(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (is_null(argv[0])) return sqlite3_result_null(ctx);
  const std::size_t n = count_of(argv[1]);
  const std::u32string s = decode(text_of(argv[0]));
  // The comparison prevents the unsigned subtraction from wrapping: Right("abc", 5) starts at 0
  // and gives the whole text, Right("abc", 2) starts at 1 and gives "bc".
  result_part(ctx, s, n >= s.size() ? 0 : s.size() - n, n);
}

// InStr([start,] text, sought [, compare]): 1-based position or 0.
void fn_instr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  // Three arguments are read as start, text and sought, so a compare mode can only be given
  // together with a start.
  const bool with_start = argc >= 3;
  const long long start = with_start ? long_of(argv[0]) : 1;
  if (start < 1) throw kInvalidCall;
  sqlite3_value* hay_v = argv[with_start ? 1 : 0];
  sqlite3_value* needle_v = argv[with_start ? 2 : 1];
  // Start and mode are checked before the texts are tested for Null, so a wrong start is an error
  // even when a text is Null.
  const bool nocase = text_compare(argc, argv, 3);
  if (is_null(hay_v) || is_null(needle_v)) return sqlite3_result_null(ctx);
  const std::u32string hay = decode(text_of(hay_v)), needle = decode(text_of(needle_v));
  const auto from = static_cast<std::size_t>(start - 1);
  // This test comes before the one for an empty sought text, so searching an empty text gives 0
  // even for an empty needle. Otherwise an empty needle is found at the start position.
  if (hay.empty() || from >= hay.size()) return sqlite3_result_int(ctx, 0);
  if (needle.empty()) return sqlite3_result_int64(ctx, start);
  const std::size_t at = find_text(hay, needle, from, nocase);
  // The position counts from the beginning of the text and not from the start argument: InStr(3,
  // "abcabc", "a") searches from index 2, finds index 3 and gives 4.
  sqlite3_result_int64(ctx, at == std::u32string::npos ? 0 : static_cast<long long>(at + 1));
}

// Map changes one code point at a time. The output is built separately because a mapped character
// may need a different number of bytes.
template <char32_t (*Map)(char32_t)>
void fn_case(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (is_null(argv[0])) return sqlite3_result_null(ctx);
  const std::string s = text_of(argv[0]);
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) plat::utf8_append(out, Map(plat::utf8_next(s, i)));
  result_text(ctx, out);
}

// Trim, LTrim and RTrim remove spaces only, as Jet does (not tabs).
template <bool Left, bool Right>
void fn_trim(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (is_null(argv[0])) return sqlite3_result_null(ctx);
  const std::string s = text_of(argv[0]);
  // Working on bytes is enough, since a space byte never occurs inside a longer UTF-8 character.
  // The comparisons of b with e stop both loops in a text made of spaces only, which becomes
  // empty.
  std::size_t b = 0, e = s.size();
  if (Left)
    while (b < e && s[b] == ' ') ++b;
  if (Right)
    while (e > b && s[e - 1] == ' ') --e;
  result_text(ctx, s.substr(b, e - b));
}

void fn_space(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const std::size_t n = count_of(argv[0]);
  // count_of allows up to 2147483647; larger requests than this limit are refused before any
  // memory is taken.
  if (n > 1000000000) throw kOverflow;
  result_text(ctx, std::string(n, ' '));
}

// The character of a Windows-1251 code, as Chr gives it.
std::string char_of_code(long long code) {
  if (code < 0 || code > 255) throw kInvalidCall;
  std::string out;
  // The table gives the Unicode character and the result is stored as UTF-8: code 192 becomes the
  // letter А, two bytes long.
  plat::utf8_append(out, plat::cp1251_code_point(static_cast<unsigned char>(code)));
  return out;
}

void fn_chr(sqlite3_context* ctx, int, sqlite3_value** argv) { result_text(ctx, char_of_code(long_of(argv[0]))); }

void fn_asc(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (is_null(argv[0])) throw kInvalidNull;
  const std::string s = text_of(argv[0]);
  if (s.empty()) throw kInvalidCall;
  std::size_t i = 0;
  plat::utf8_next(s, i);
  // Only the first character is converted, the i bytes that utf8_next consumed. The cast to
  // unsigned keeps codes above 127 positive: А gives 192.
  const std::string b = plat::utf8_to_cp1251(std::string_view(s).substr(0, i));
  sqlite3_result_int(ctx, static_cast<unsigned char>(b[0]));
}

// String(n, c): n copies of the first character of c, or of the character of code c.
void fn_string(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (is_null(argv[0]) || is_null(argv[1])) return sqlite3_result_null(ctx);
  const std::size_t n = count_of(argv[0]);
  if (n > 100000000) throw kOverflow;
  std::string unit;
  const int type = sqlite3_value_type(argv[1]);
  if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
    // Codes wrap around at 256, negative ones too, which C++ leaves negative after %: 320 becomes
    // 64 and -1 becomes 255. char_of_code therefore never refuses them here.
    long long code = long_of(argv[1]) % 256;
    unit = char_of_code(code < 0 ? code + 256 : code);
  } else {
    // A text that looks like a number is still a text: "65" repeats the character 6, while the
    // number 65 repeats A.
    const std::string s = text_of(argv[1]);
    if (s.empty()) throw kInvalidCall;
    std::size_t i = 0;
    plat::utf8_next(s, i);
    unit = s.substr(0, i);
  }
  std::string out;
  out.reserve(unit.size() * n);
  for (std::size_t k = 0; k < n; ++k) out += unit;
  result_text(ctx, out);
}

void fn_strcomp(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  const bool nocase = text_compare(argc, argv, 2);
  if (is_null(argv[0]) || is_null(argv[1])) return sqlite3_result_null(ctx);
  const std::string a = text_of(argv[0]), b = text_of(argv[1]);
  // The binary comparison goes by the bytes of UTF-8, which is the order of the code points, so
  // upper and lower case differ.
  const int c = nocase ? jet_compare(a, b) : a.compare(b);
  sqlite3_result_int(ctx, c < 0 ? -1 : c > 0 ? 1 : 0);
}

// Replace(text, find, with [, start [, count [, compare]]]): the text from
// `start` on, with up to `count` (-1: all) occurrences replaced.
void fn_replace(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  // The numeric arguments are validated before the texts are tested for Null, so a wrong start or
  // count is an error in any case.
  const long long start = argc > 3 ? long_of(argv[3]) : 1;
  const long long count = argc > 4 ? long_of(argv[4]) : -1;
  if (start < 1 || count < -1) throw kInvalidCall;
  const bool nocase = text_compare(argc, argv, 5);
  for (int i = 0; i < 3; ++i)
    if (is_null(argv[i])) return sqlite3_result_null(ctx);
  const std::u32string text = decode(text_of(argv[0]));
  const std::u32string find = decode(text_of(argv[1]));
  const std::u32string with = decode(text_of(argv[2]));
  const auto from = static_cast<std::size_t>(start - 1);
  // A start beyond the end leaves nothing to return. The characters before start are dropped from
  // the result: Replace("abcabc", "b", "x", 3) gives "caxc".
  if (from >= text.size()) return sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
  std::u32string out;
  std::size_t at = from;
  long long done = 0;
  // An empty search text would match everywhere without moving forward, so the loop is skipped and
  // the text is returned from start on.
  while (!find.empty() && (count < 0 || done < count)) {
    const std::size_t hit = find_text(text, find, at, nocase);
    if (hit == std::u32string::npos) break;
    out.append(text, at, hit - at);
    out += with;
    // The search goes on behind the match and never looks at inserted text: Replace("aaa", "aa",
    // "a") replaces the first two characters, keeps the third and gives "aa".
    at = hit + find.size();
    ++done;
  }
  out.append(text, at, std::u32string::npos);
  result_text(ctx, encode(out));
}

// ---------------------------------------------------------------------------
// Numbers.

void fn_int(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (is_null(argv[0])) return sqlite3_result_null(ctx);
  // Rounds down, so negative numbers move away from zero: Int(-2.5) is -3, where Fix gives -2.
  result_like(ctx, argv[0], std::floor(number_of(argv[0])));
}

void fn_fix(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (is_null(argv[0])) return sqlite3_result_null(ctx);
  result_like(ctx, argv[0], std::trunc(number_of(argv[0])));
}

void fn_sgn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (is_null(argv[0])) return sqlite3_result_null(ctx);
  const double d = number_of(argv[0]);
  sqlite3_result_int(ctx, d > 0 ? 1 : d < 0 ? -1 : 0);
}

void fn_abs(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (is_null(argv[0])) return sqlite3_result_null(ctx);
  if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
    // Integers are handled without going through double, which would lose digits above 2^53. The
    // smallest 64-bit number has no positive counterpart and is refused.
    const long long i = sqlite3_value_int64(argv[0]);
    if (i == std::numeric_limits<long long>::min()) throw kOverflow;
    return sqlite3_result_int64(ctx, i < 0 ? -i : i);
  }
  sqlite3_result_double(ctx, std::fabs(number_of(argv[0])));
}

// Round(x [, decimals]): half to even on the scaled value, as Jet rounds.
void fn_round(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (is_null(argv[0])) return sqlite3_result_null(ctx);
  const long long places = argc == 2 ? long_of(argv[1]) : 0;
  if (places < 0) throw kInvalidCall;
  // An integer has no decimals to round and is returned unchanged, but only after the number of
  // places was checked.
  if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) return sqlite3_result_value(ctx, argv[0]);
  const double x = number_of(argv[0]);
  // 10^22 is the largest power of ten that a double holds exactly; with more places the value is
  // returned as it is.
  if (places > 22) return result_like(ctx, argv[0], x);
  const double scale = std::pow(10.0, static_cast<double>(places));
  const double scaled = x * scale;
  // From about 2^52, near 4.5e15, a double has no fraction left, so there is nothing to round.
  if (!(std::fabs(scaled) < 4.5e15)) return result_like(ctx, argv[0], x);
  // Ties go to the even neighbour on the scaled value: Round(0.125, 2) scales to 12.5 and gives
  // 0.12, Round(0.375, 2) scales to 37.5 and gives 0.38.
  result_like(ctx, argv[0], round_half_even(scaled) / scale);
}

// Sqr, Atn, Cos, Sin, Tan, Exp, Log: Jet's math, an invalid argument an error.
template <double (*F)(double), bool (*Valid)(double)>
void fn_math(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (is_null(argv[0])) return sqlite3_result_null(ctx);
  const double x = number_of(argv[0]);
  // The argument is tested before F is called; otherwise the NaN of a negative square root would
  // be reported as an overflow. Exp(1000) passes this test, becomes infinite and is the overflow
  // caught below.
  if (!Valid(x)) throw kInvalidCall;
  const double r = F(x);
  if (!std::isfinite(r)) throw kOverflow;
  sqlite3_result_double(ctx, r);
}

bool any_number(double) { return true; }
// Zero is allowed for the square root but not for the logarithm, which has no value there.
bool not_negative(double x) { return x >= 0; }
bool positive(double x) { return x > 0; }
// These wrappers give the template one plain function of a double each; the std versions are
// overloaded.
double sqrt_of(double x) { return std::sqrt(x); }
double atan_of(double x) { return std::atan(x); }
double cos_of(double x) { return std::cos(x); }
double sin_of(double x) { return std::sin(x); }
double tan_of(double x) { return std::tan(x); }
double exp_of(double x) { return std::exp(x); }
double log_of(double x) { return std::log(x); }

// Hex and Oct: a whole number (rounded half to even) in 16 bits when it fits
// an Integer, else in 32; negative numbers in two's complement.
template <int Base>
void fn_radix(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (is_null(argv[0])) return sqlite3_result_null(ctx);
  const long long n = long_of(argv[0]);
  // The cast to 16 or 32 bits produces the two's complement form: -1 gives FFFF in base 16, -40000
  // does not fit 16 bits and gives FFFF63C0.
  const std::uint32_t bits =
      n >= -32768 && n <= 32767 ? static_cast<std::uint16_t>(n) : static_cast<std::uint32_t>(n);
  char buf[16];
  const auto r = std::to_chars(buf, buf + sizeof buf, bits, Base);
  std::string s(buf, r.ptr);
  // std::to_chars writes lower-case letters, which Hex gives in upper case.
  for (char& c : s)
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 32);
  result_text(ctx, s);
}

// Currency: ten-thousandths held exactly.
std::int64_t currency_of(double x) {
  // Returns the amount as a whole number of ten-thousandths. It is not set when the conversion
  // fails, so the throw must come before any use.
  std::int64_t units;
  if (!jet_currency_units(x, units)) throw kOverflow;
  return units;
}

// The way back from ten-thousandths: 1.23456 is held as 12346 units and comes back as 1.2346.
double money_value(std::int64_t units) { return static_cast<double>(units) / 10000.0; }

// CCur: the conversion (Null an error).
void fn_ccur(sqlite3_context* ctx, int, sqlite3_value** argv) {
  sqlite3_result_double(ctx, money_value(currency_of(number_of(argv[0]))));
}

// jet_money: a value as a Currency field stores it. Null stays Null, and a
// value that is no number stays as it is, for the field's own checks.
void fn_money(sqlite3_context* ctx, int, sqlite3_value** argv) {
  double x;
  // Integers reach the default branch and stay as they are, since they have no decimals to round.
  // A text that is a number is converted and rounded; any other text falls through unchanged.
  switch (sqlite3_value_type(argv[0])) {
    case SQLITE_FLOAT: x = sqlite3_value_double(argv[0]); break;
    case SQLITE_TEXT:
      if (number_from_text(raw_text(argv[0]), x)) break;
      [[fallthrough]];
    default: return sqlite3_result_value(ctx, argv[0]);
  }
  sqlite3_result_double(ctx, money_value(currency_of(x)));
}

// ---------------------------------------------------------------------------
// Aggregates. Each keeps its state in SQLite's aggregate context, zeroed at
// the first row; the final step also runs for a group without rows.

// Sum of Currency values, exact: whole ten-thousandths added as integers.
struct CurrencySum {
  // Running total in ten-thousandths. Zeroed memory is a valid empty sum, so no first-row setup is
  // needed.
  std::int64_t units;
  // Tells a group whose values were all Null, which gives Null, from one that adds up to 0.
  bool any;
};

void cysum_step(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // Null rows return before the state is requested, so a group of nothing but Nulls never
  // allocates it.
  if (is_null(argv[0])) return;
  auto* sum = static_cast<CurrencySum*>(sqlite3_aggregate_context(ctx, sizeof(CurrencySum)));
  if (!sum) return sqlite3_result_error_nomem(ctx);
  // As SQLite's Sum counts them: a text that is no number, or a blob, as 0.
  double x = 0;
  switch (sqlite3_value_type(argv[0])) {
    case SQLITE_INTEGER: case SQLITE_FLOAT: x = sqlite3_value_double(argv[0]); break;
    case SQLITE_TEXT:
      if (!number_from_text(raw_text(argv[0]), x)) x = 0;
      break;
    default: break;
  }
  // Each value is rounded to ten-thousandths before it is added. Three times 0.1 is 1000 + 1000 +
  // 1000 units, exactly 0.3, where adding doubles would drift.
  if (__builtin_add_overflow(sum->units, currency_of(x), &sum->units)) throw kOverflow;
  sum->any = true;
}

void cysum_final(sqlite3_context* ctx) {
  // Size 0 asks for the existing state without creating one, so a group without rows gets a null
  // pointer. The final functions are registered without the guarded wrapper and must not throw.
  const auto* sum = static_cast<CurrencySum*>(sqlite3_aggregate_context(ctx, 0));
  if (!sum || !sum->any) return sqlite3_result_null(ctx);
  sqlite3_result_double(ctx, money_value(sum->units));
}

// First and Last: the value of the group's first or last row, Null included.
struct Kept {
  // A private copy owned by this state. The arguments of a step are valid only during that call,
  // so the value has to be duplicated.
  sqlite3_value* value;
  bool any;
};

template <bool Last>
void kept_step(sqlite3_context* ctx, int, sqlite3_value** argv) {
  auto* kept = static_cast<Kept*>(sqlite3_aggregate_context(ctx, sizeof(Kept)));
  if (!kept) return sqlite3_result_error_nomem(ctx);
  // First stops at the flag and not at the value, so a Null in the first row counts as the first
  // value. Last replaces its copy on every row.
  if (kept->any && !Last) return;
  sqlite3_value* copy = sqlite3_value_dup(argv[0]);
  if (!copy) return sqlite3_result_error_nomem(ctx);
  // The old copy is freed only after the new one exists; if duplicating fails, the state still
  // holds a valid value. On the first row the pointer is null, which sqlite3_value_free accepts.
  sqlite3_value_free(kept->value);
  kept->value = copy;
  kept->any = true;
}

void kept_final(sqlite3_context* ctx) {
  auto* kept = static_cast<Kept*>(sqlite3_aggregate_context(ctx, 0));
  if (!kept || !kept->any) return sqlite3_result_null(ctx);
  // SQLite copies the value into the result, so the duplicate can be freed right after. The
  // pointer is cleared so that nothing freed stays reachable.
  sqlite3_result_value(ctx, kept->value);
  sqlite3_value_free(kept->value);
  kept->value = nullptr;
}

// StDev, StDevP, Var, VarP over the values that are not Null (Welford's sums).
struct Spread {
  std::int64_t n;
  // mean is the average so far and m2 the sum of squared distances from it. Updating both per row
  // avoids subtracting two large sums at the end.
  double mean, m2;
};

void spread_step(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (is_null(argv[0])) return;
  auto* s = static_cast<Spread*>(sqlite3_aggregate_context(ctx, sizeof(Spread)));
  if (!s) return sqlite3_result_error_nomem(ctx);
  const double x = number_of(argv[0]);
  ++s->n;
  // delta uses the mean before the update and the last line the mean after it; this order is what
  // makes m2 exact. For 2, 4, 6 the mean goes 2, 3, 4 and m2 goes 0, 2, 8, so Var is 8 / 2 = 4 and
  // VarP is 8 / 3.
  const double delta = x - s->mean;
  s->mean += delta / static_cast<double>(s->n);
  s->m2 += delta * (x - s->mean);
}

// Sample measures need two values, population ones one.
template <bool Sample, bool Root>
void spread_final(sqlite3_context* ctx) {
  const auto* s = static_cast<Spread*>(sqlite3_aggregate_context(ctx, 0));
  const std::int64_t n = s ? s->n : 0;
  // Also covers the missing state of a group without rows, since n is then 0, and keeps the
  // divisor below from being zero.
  if (n < (Sample ? 2 : 1)) return sqlite3_result_null(ctx);
  const double variance = s->m2 / static_cast<double>(Sample ? n - 1 : n);
  sqlite3_result_double(ctx, Root ? std::sqrt(variance) : variance);
}

// ---------------------------------------------------------------------------
// Dates.

bool local_now(long long& day, long long& secs) {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  if (localtime_r(&now, &tm) == nullptr) return false;
  day = plat::ole_day_from_civil(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  // A leap second is reported as 60 and is cut to 59; at the end of a day it would otherwise make
  // 86400 seconds, which join_ole refuses.
  secs = tm.tm_hour * 3600 + tm.tm_min * 60 + std::min(tm.tm_sec, 59);
  return true;
}

void fn_now(sqlite3_context* ctx, int, sqlite3_value**) {
  long long day, secs;
  if (!local_now(day, secs)) return sqlite3_result_error(ctx, "no local time", -1);
  result_date(ctx, day, secs);
}

void fn_date(sqlite3_context* ctx, int, sqlite3_value**) {
  long long day, secs;
  if (!local_now(day, secs)) return sqlite3_result_error(ctx, "no local time", -1);
  result_date(ctx, day, 0);
}

void fn_time(sqlite3_context* ctx, int, sqlite3_value**) {
  long long day, secs;
  if (!local_now(day, secs)) return sqlite3_result_error(ctx, "no local time", -1);
  // A time alone is stored on day 0, 30.12.1899, the same day that jet_parse_date uses for a text
  // with only a time.
  result_date(ctx, 0, secs);
}

enum class Part { kYear, kMonth, kDay, kHour, kMinute, kSecond };

template <Part P>
void fn_part(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (is_null(argv[0])) return sqlite3_result_null(ctx);
  const plat::OleDayTime t = day_time_of(argv[0]);
  const auto [y, m, d] = plat::civil_from_ole_day(t.day);
  // P is fixed when compiling, so each registered name gets its own function. The time parts come
  // from whole seconds into the day: 45296 is hour 12, minute 34, second 56.
  switch (P) {
    case Part::kYear: return sqlite3_result_int(ctx, y);
    case Part::kMonth: return sqlite3_result_int(ctx, m);
    case Part::kDay: return sqlite3_result_int(ctx, d);
    case Part::kHour: return sqlite3_result_int64(ctx, t.seconds / 3600);
    case Part::kMinute: return sqlite3_result_int64(ctx, t.seconds / 60 % 60);
    case Part::kSecond: return sqlite3_result_int64(ctx, t.seconds % 60);
  }
}

// The first day of the week argument: 1 Sunday .. 7 Saturday; 0 the system's
// (Monday, as on a Russian system); Sunday when absent.
int first_weekday(int argc, sqlite3_value** argv, int index) {
  if (index >= argc) return 1;
  const long long f = long_of(argv[index]);
  if (f == 0) return 2;
  if (f < 1 || f > 7) throw kInvalidCall;
  return static_cast<int>(f);
}

// 1..7 from the first day of the week; OLE day 0 was a Saturday.
int weekday_of(long long day, int first) {
  // The double remainder keeps the result positive for days before 1899: day 0 gives 7, a
  // Saturday, and day -1 gives 6, a Friday.
  const long long sunday_based = ((day + 6) % 7 + 7) % 7 + 1;  // 1 = Sunday
  // Shifts the count to the chosen first day. With Monday, 2, as the first, a Sunday gives (1 - 2
  // + 7) % 7 + 1 = 7.
  return static_cast<int>((sunday_based - first + 7) % 7 + 1);
}

void fn_weekday(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  const int first = first_weekday(argc, argv, 1);
  if (is_null(argv[0])) return sqlite3_result_null(ctx);
  sqlite3_result_int(ctx, weekday_of(day_time_of(argv[0]).day, first));
}

enum class Interval { kYear, kQuarter, kMonth, kDayOfYear, kDay, kWeekday, kWeek, kHour, kMinute, kSecond };

Interval interval_of(sqlite3_value* v) {
  if (is_null(v)) throw kInvalidNull;
  // The name must match as a whole and in any case, so y is the day of the year and yyyy the year;
  // m is the month and n the minute.
  const std::string_view s = raw_text(v);
  static constexpr std::pair<std::string_view, Interval> kNames[] = {
      {"yyyy", Interval::kYear}, {"q", Interval::kQuarter},  {"m", Interval::kMonth},
      {"y", Interval::kDayOfYear}, {"d", Interval::kDay},     {"w", Interval::kWeekday},
      {"ww", Interval::kWeek},    {"h", Interval::kHour},    {"n", Interval::kMinute},
      {"s", Interval::kSecond}};
  for (const auto& [name, interval] : kNames)
    if (equal_ascii_nocase(s, name)) return interval;
  throw kInvalidCall;
}

// DateAdd(interval, number, date): months keep the day where the month has it
// and otherwise end on its last day. The number is truncated to a whole one.
void fn_dateadd(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const Interval what = interval_of(argv[0]);
  // Cuts toward zero: 1.9 adds 1 and -1.9 adds -1. A Null number is an error, while a Null date,
  // tested next, gives Null.
  const double amount = std::trunc(number_of(argv[1]));
  if (is_null(argv[2])) return sqlite3_result_null(ctx);
  // The bound keeps the products below within 64 bits: 7 * 10^12 weeks' days times 86400 seconds
  // is about 6e17.
  if (std::fabs(amount) > 1e12) throw kInvalidCall;
  const auto n = static_cast<long long>(amount);
  plat::OleDayTime t = day_time_of(argv[2]);
  long long months = 0, days = 0, seconds = 0;
  switch (what) {
    case Interval::kYear: months = 12 * n; break;
    case Interval::kQuarter: months = 3 * n; break;
    case Interval::kMonth: months = n; break;
    case Interval::kDayOfYear: case Interval::kDay: case Interval::kWeekday: days = n; break;
    case Interval::kWeek: days = 7 * n; break;
    case Interval::kHour: seconds = 3600 * n; break;
    case Interval::kMinute: seconds = 60 * n; break;
    case Interval::kSecond: seconds = n; break;
  }
  if (months != 0) {
    const auto [y, m, d] = plat::civil_from_ole_day(t.day);
    // Counts months from year 0 with January as 0, so that adding is plain arithmetic. 31.01.2023
    // plus one month gives 24277, which splits into year 2023 and month 2, and the day is cut from
    // 31 to 28.
    const long long total = static_cast<long long>(y) * 12 + (m - 1) + months;
    // floor_div keeps the remainder at 0 to 11 for a negative total too, so nm is always a valid
    // month.
    const long long ny = floor_div(total, 12);
    const int nm = static_cast<int>(total - ny * 12) + 1;
    if (ny < 100 || ny > 9999) throw kInvalidCall;
    t.day = plat::ole_day_from_civil(ny, nm, std::min(d, plat::days_in_month(ny, nm)));
  }
  // The time of day is kept through a change of months, and added seconds may run over into other
  // days. The sum is split again with floor_div so that the seconds stay within 0 to 86399.
  const long long linear = linear_seconds(t) + days * 86400 + seconds;
  const long long day = floor_div(linear, 86400);
  result_date(ctx, day, linear - day * 86400);
}

// DateDiff(interval, date1, date2 [, firstdayofweek]): the number of interval
// boundaries from date1 to date2 (negative when date2 is earlier).
void fn_datediff(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  const Interval what = interval_of(argv[0]);
  const int first = first_weekday(argc, argv, 3);
  if (is_null(argv[1]) || is_null(argv[2])) return sqlite3_result_null(ctx);
  const plat::OleDayTime a = day_time_of(argv[1]), b = day_time_of(argv[2]);
  const auto [ya, ma, da] = plat::civil_from_ole_day(a.day);
  const auto [yb, mb, db] = plat::civil_from_ole_day(b.day);
  const long long la = linear_seconds(a), lb = linear_seconds(b);
  long long r = 0;
  switch (what) {
    case Interval::kYear: r = yb - ya; break;
    // Numbers the quarters continuously over the years. From 31.12.2023 to 01.01.2024 it is 8096 -
    // 8095 = 1, although only a day has passed; years and months are counted the same way.
    case Interval::kQuarter: r = (yb * 4 + (mb - 1) / 3) - (ya * 4 + (ma - 1) / 3); break;
    case Interval::kMonth: r = (yb * 12 + mb) - (ya * 12 + ma); break;
    case Interval::kDayOfYear: case Interval::kDay: r = b.day - a.day; break;
    // Whole periods of seven days between the dates, cut toward zero, and not week boundaries: 13
    // days give 1.
    case Interval::kWeekday: r = (b.day - a.day) / 7; break;
    case Interval::kWeek: {
      const long long anchor = 1 + (first - 1);  // OLE day 1 was a Sunday
      // Counts how often the first day of the week is reached. With Sunday first the anchor is 1;
      // from Saturday, day 7, to Sunday, day 8, the floors are 0 and 1, so the result is 1.
      r = floor_div(b.day - anchor, 7) - floor_div(a.day - anchor, 7);
      break;
    }
    // Full hours are numbered from day 0, so 10:59 to 11:00 is one hour. floor_div keeps the
    // boundaries right for negative counts.
    case Interval::kHour: r = floor_div(lb, 3600) - floor_div(la, 3600); break;
    case Interval::kMinute: r = floor_div(lb, 60) - floor_div(la, 60); break;
    case Interval::kSecond: r = lb - la; break;
  }
  sqlite3_result_int64(ctx, r);
}

// DateSerial(year, month, day): months and days beyond their ranges carry over.
void fn_dateserial(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const long long y = long_of(argv[0]), m = long_of(argv[1]), d = long_of(argv[2]);
  const long long year = y >= 0 && y < 100 ? expand_year(static_cast<int>(y)) : y;
  // Month 0 is December of the year before: for 2024 and 0 the total is 24287, which splits into
  // 2023 and month 12.
  const long long total = year * 12 + (m - 1);
  const long long ny = floor_div(total, 12);
  const int nm = static_cast<int>(total - ny * 12) + 1;
  // Wider than the range of dates at the lower end, because the day argument may still move the
  // date; result_date makes the final check.
  if (ny < 1 || ny > 9999) throw kInvalidCall;
  // The day is added as an offset from the first of the month, so 0 is the last day of the month
  // before: DateSerial(2024, 3, 0) is 29.02.2024.
  result_date(ctx, plat::ole_day_from_civil(ny, nm, 1) + d - 1, 0);
}

// TimeSerial(hour, minute, second): a time of day; beyond their ranges the
// parts carry over into the hour and into days before or after 30.12.1899.
void fn_timeserial(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // The arguments are 32-bit values held in 64 bits, so the products cannot overflow.
  // TimeSerial(25, 0, 0) is 90000 seconds, day 1 at 01:00; TimeSerial(0, -1, 0) is day -1 at
  // 23:59.
  const long long total = long_of(argv[0]) * 3600 + long_of(argv[1]) * 60 + long_of(argv[2]);
  const long long day = floor_div(total, 86400);
  result_date(ctx, day, total - day * 86400);
}

// The week of the year that a day falls in, weeks starting on `first`; the
// first week is the one with 1 January (1), with four days of the year (2) or
// the first whole one (3). A day before the first week is in the last week of
// the year before.
long long week_of_year(long long day, int first, int rule) {
  // The year is a variable because a day before the first week is counted again from the previous
  // year. 1 January 2023, a Sunday, with Monday first and rule 2 has lead 6 and gives week 0; it
  // is retried as 31 December 2022 and gives 52.
  int y = plat::civil_from_ole_day(day).year;
  for (;;) {
    const long long jan1 = plat::ole_day_from_civil(y, 1, 1);
    const int lead = weekday_of(jan1, first) - 1;  // days of that week before 1 January
    const long long week = floor_div(day - jan1 + lead, 7) + 1;
    // shift is 1 when the week holding 1 January does not count as the first. That week has 7 -
    // lead days in the year, so the rule of four days needs lead to be at most 3, and the rule of
    // a whole week needs 0.
    const long long shift = rule == 2 ? (lead <= 3 ? 0 : 1) : rule == 3 ? (lead == 0 ? 0 : 1) : 0;
    // The test on y ends the walk at the first year that dates can have.
    if (week - shift >= 1 || y <= 100) return week - shift;
    // The last day of the year before stands in for the day, which then falls into that year's
    // last week.
    day = jan1 - 1;
    --y;
  }
}

// DatePart(interval, date [, firstdayofweek [, firstweekofyear]]); 0 for
// either is the system's setting: on a Russian system, Monday and the first
// week of four days.
void fn_datepart(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  const Interval what = interval_of(argv[0]);
  const int first = first_weekday(argc, argv, 2);
  int rule = 1;
  if (argc > 3) {
    const long long r = long_of(argv[3]);
    if (r < 0 || r > 3) throw kInvalidCall;
    // Without the argument the week of 1 January is the first; an explicit 0 means the system's
    // setting, which is rule 2 here.
    rule = r == 0 ? 2 : static_cast<int>(r);
  }
  if (is_null(argv[1])) return sqlite3_result_null(ctx);
  const plat::OleDayTime t = day_time_of(argv[1]);
  const auto [y, m, d] = plat::civil_from_ole_day(t.day);
  long long r = 0;
  switch (what) {
    case Interval::kYear: r = y; break;
    case Interval::kQuarter: r = (m - 1) / 3 + 1; break;
    case Interval::kMonth: r = m; break;
    case Interval::kDayOfYear: r = t.day - plat::ole_day_from_civil(y, 1, 1) + 1; break;
    case Interval::kDay: r = d; break;
    case Interval::kWeekday: r = weekday_of(t.day, first); break;
    case Interval::kWeek: r = week_of_year(t.day, first, rule); break;
    case Interval::kHour: r = t.seconds / 3600; break;
    case Interval::kMinute: r = t.seconds / 60 % 60; break;
    case Interval::kSecond: r = t.seconds % 60; break;
  }
  sqlite3_result_int64(ctx, r);
}

// ---------------------------------------------------------------------------
// Format: the common named formats and simple custom ones, written as a
// Russian system writes them (decimal comma, a no-break space between groups
// of digits, dd.mm.yyyy, month names in Russian).

constexpr const char8_t* kMonthNames[12] = {u8"январь", u8"февраль", u8"март",     u8"апрель",
                                            u8"май",    u8"июнь",    u8"июль",     u8"август",
                                            u8"сентябрь", u8"октябрь", u8"ноябрь", u8"декабрь"};
// The form used beside a day number, as in a date written out. format_date takes it when the
// format contains a d.
constexpr const char8_t* kMonthGenitive[12] = {u8"января", u8"февраля", u8"марта",     u8"апреля",
                                               u8"мая",    u8"июня",    u8"июля",      u8"августа",
                                               u8"сентября", u8"октября", u8"ноября", u8"декабря"};
constexpr const char8_t* kMonthShort[12] = {u8"янв", u8"фев", u8"мар", u8"апр", u8"май", u8"июн",
                                            u8"июл", u8"авг", u8"сен", u8"окт", u8"ноя", u8"дек"};
// Starts with Sunday at index 0, matching weekday_of with Sunday first minus 1.
constexpr const char8_t* kDayNames[7] = {u8"воскресенье", u8"понедельник", u8"вторник", u8"среда",
                                         u8"четверг",     u8"пятница",     u8"суббота"};
constexpr const char8_t* kDayShort[7] = {u8"Вс", u8"Пн", u8"Вт", u8"Ср", u8"Чт", u8"Пт", u8"Сб"};
constexpr const char8_t* kYearMark = u8" г.";
constexpr std::string_view kGroupSeparator = "\xC2\xA0";  // U+00A0

// The bytes are UTF-8 already, the encoding of the results; only the character type changes.
std::string u8s(const char8_t* s) { return std::string(reinterpret_cast<const char*>(s)); }

std::string two_digits(long long v) { return plat::c_format("%02lld", v); }

std::string format_date(double ole, std::string_view f) {
  plat::OleDayTime t;
  if (!plat::ole_day_time_in_range(ole, t)) throw kOverflow;
  const auto [y, m, d] = plat::civil_from_ole_day(t.day);
  const long long hh = t.seconds / 3600, mi = t.seconds / 60 % 60, ss = t.seconds % 60;
  const int wd = weekday_of(t.day, 1) - 1;  // 0 = Sunday
  // Both facts are needed before the first letter is written: an hour comes before the AM/PM that
  // makes it a 12-hour one, and a month may come before the day that decides its form.
  bool twelve = false, day_shown = false;
  for (std::size_t i = 0; i + 1 < f.size(); ++i) {
    if ((f[i] == 'A' || f[i] == 'a') && (f[i + 1] == 'M' || f[i + 1] == 'm' || f[i + 1] == '/')) twelve = true;
    if (f[i] == 'd' || f[i] == 'D') day_shown = true;
  }
  std::string out;
  bool after_hour = false;
  for (std::size_t i = 0; i < f.size();) {
    const char c = f[i];
    const char lc = static_cast<char>(plat::cp1251_to_lower(static_cast<unsigned char>(c)));
    if (c == '"') {
      // Quoted text is copied without its quotes; a missing closing quote takes the rest of the
      // format.
      const std::size_t end = f.find('"', i + 1);
      out += f.substr(i + 1, (end == std::string_view::npos ? f.size() : end) - i - 1);
      i = end == std::string_view::npos ? f.size() : end + 1;
      continue;
    }
    if (c == '\\' && i + 1 < f.size()) {
      out += f[i + 1];
      i += 2;
      continue;
    }
    // Tested before the runs of letters, since the m in it would otherwise be read as a month or
    // minute. The case of the marker decides the case of the output.
    if (f.substr(i, 5) == "AM/PM" || f.substr(i, 5) == "am/pm") {
      const bool upper = c == 'A';
      out += hh < 12 ? (upper ? "AM" : "am") : (upper ? "PM" : "pm");
      i += 5;
      continue;
    }
    if (f.substr(i, 3) == "A/P" || f.substr(i, 3) == "a/p") {
      out += hh < 12 ? (c == 'A' ? "A" : "a") : (c == 'A' ? "P" : "p");
      i += 3;
      continue;
    }
    // Counts equal letters in any case; the length of the run chooses the form, such as d, dd or
    // dddd.
    std::size_t run = 1;
    while (i + run < f.size() && plat::cp1251_to_lower(static_cast<unsigned char>(f[i + run])) == lc) ++run;
    // Hours 0 and 12 are both shown as 12, and 13 as 1.
    const long long hour = twelve ? (hh % 12 == 0 ? 12 : hh % 12) : hh;
    bool token = true;
    switch (lc) {
      // Five and six letters stand for the short and the long date and call this function again.
      // Those inner formats have at most two d, so the recursion ends after one level.
      case 'd':
        if (run == 1) out += integer_text(d);
        else if (run == 2) out += two_digits(d);
        else if (run == 3) out += u8s(kDayShort[wd]);
        else if (run == 4) out += u8s(kDayNames[wd]);
        else if (run == 5) out += format_date(ole, "dd.mm.yyyy");
        else out += format_date(ole, "d mmmm yyyy") + u8s(kYearMark);
        break;
      case 'm':
        // One or two m after an hour are minutes: mm is the minute in hh:mm and the month in
        // dd.mm. Three or more are always the name of a month.
        if (after_hour && run <= 2) out += run == 1 ? integer_text(mi) : two_digits(mi);
        else if (run == 1) out += integer_text(m);
        else if (run == 2) out += two_digits(m);
        else if (run == 3) out += u8s(kMonthShort[m - 1]);
        else out += u8s(day_shown ? kMonthGenitive[m - 1] : kMonthNames[m - 1]);
        break;
      case 'y':
        // A single y is the day of the year, not a short year.
        if (run == 1) out += integer_text(t.day - plat::ole_day_from_civil(y, 1, 1) + 1);
        else if (run <= 3) out += two_digits(y % 100);
        else out += plat::c_format("%04d", y);
        break;
      case 'h': out += run == 1 ? integer_text(hour) : two_digits(hour); break;
      case 'n': out += run == 1 ? integer_text(mi) : two_digits(mi); break;
      case 's': out += run == 1 ? integer_text(ss) : two_digits(ss); break;
      case 'q': out += integer_text((m - 1) / 3 + 1); break;
      case 'w': out += integer_text(weekday_of(t.day, 1)); break;
      case 'c': out += plat::Variant::from_date(ole).to_utf8().value; break;
      // The slash is the date separator, which is a dot in the Russian form.
      case '/': out += std::string(run, '.'); token = false; break;
      default: out += f.substr(i, run); token = false; break;
    }
    // Separators leave the flag alone, so in hh:mm the m still knows that it follows an hour. Any
    // other date or time part clears it.
    if (token) after_hour = lc == 'h';
    i += run;
  }
  return out;
}

// One section of a numeric format: literal text around one run of digit
// placeholders ("0", "#"), grouping commas and a decimal point.
std::string format_number_section(double x, std::string_view f, bool with_sign) {
  std::string prefix, suffix;
  int int_zeros = 0, frac_zeros = 0, frac_hashes = 0, percent = 0;
  bool grouping = false, point = false, body_started = false, body_done = false;
  // Text before the first placeholder goes in front of the number, later text behind it.
  auto literal = [&](std::string_view s) { (body_started ? suffix : prefix) += s; };
  for (std::size_t i = 0; i < f.size(); ++i) {
    const char c = f[i];
    const bool placeholder = c == '0' || c == '#';
    // Only the first point belongs to the number, and a comma only once placeholders have begun.
    // After any other character the number is closed, and later 0 or # are copied as text.
    if (!body_done && (placeholder || (c == '.' && !point) || (c == ',' && body_started))) {
      body_started = true;
      if (c == '.') point = true;
      else if (c == ',') grouping = !point;
      else if (point) (c == '0' ? frac_zeros : frac_hashes)++;
      else if (c == '0') int_zeros++;
      continue;
    }
    if (body_started) body_done = true;
    if (c == '"') {
      const std::size_t end = f.find('"', i + 1);
      literal(f.substr(i + 1, (end == std::string_view::npos ? f.size() : end) - i - 1));
      i = end == std::string_view::npos ? f.size() : end;
    } else if (c == '\\' && i + 1 < f.size()) {
      literal(f.substr(++i, 1));
    } else {
      if (c == '%') ++percent;
      literal(f.substr(i, 1));
    }
  }
  // Each percent sign multiplies by 100, before the sign and the digits are taken: 0.256 under
  // 0.0% gives 25,6%.
  for (int k = 0; k < percent; ++k) x *= 100.0;
  const bool negative = x < 0;
  // The shortest decimal that reads back as x, rounded half away from zero.
  char buf[400];
  // Fixed notation can need more than 300 digits for very large or very small values, hence the
  // large buffer.
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::fixed);
  std::string digits(buf, r.ptr);
  const std::size_t dot = digits.find('.');
  std::string ip = digits.substr(0, dot), fp = dot == std::string::npos ? "" : digits.substr(dot + 1);
  const std::size_t keep = static_cast<std::size_t>(frac_zeros + frac_hashes);
  // Rounding is done on the decimal text, so 1.005 with two places gives 1.01 although its binary
  // value lies slightly below.
  if (fp.size() > keep) {
    const bool up = fp[keep] >= '5';
    fp.resize(keep);
    if (up) {
      // Carries through whole and decimal digits as one string. 9.995 with two places gives 999,
      // the nines turn into 000, a 1 is put in front, and 1000 splits again into 10 and 00.
      std::string all = ip + fp;
      std::size_t k = all.size();
      while (k > 0 && all[k - 1] == '9') all[--k] = '0';
      if (k == 0) all.insert(all.begin(), '1');
      else ++all[k - 1];
      ip = all.substr(0, all.size() - keep);
      fp = all.substr(all.size() - keep);
    }
  }
  while (static_cast<int>(fp.size()) > frac_zeros && fp.back() == '0') fp.pop_back();
  while (static_cast<int>(fp.size()) < frac_zeros) fp += '0';
  // Without a 0 before the point the zero is not shown: 0.5 under #.## gives ",5".
  if (ip == "0" && int_zeros == 0) ip.clear();
  while (static_cast<int>(ip.size()) < int_zeros) ip.insert(ip.begin(), '0');
  // Tested on the digits after rounding, so -0.001 under 0.00 is written as "0,00" without a
  // minus.
  const bool zero = ip.find_first_not_of('0') == std::string::npos && fp.find_first_not_of('0') == std::string::npos;
  if (grouping) {
    std::string g;
    for (std::size_t k = 0; k < ip.size(); ++k) {
      // A separator goes where the number of digits still to come is a multiple of three: 1234567
      // is split before the 2 and before the 5.
      if (k > 0 && (ip.size() - k) % 3 == 0) g += kGroupSeparator;
      g += ip[k];
    }
    ip = g;
  }
  std::string out = with_sign && negative && !zero ? "-" : "";
  out += prefix;
  // The decimal comma is written whenever the format has a point, even with no decimals left: 5
  // under 0.## gives "5,". A section without placeholders yields only its text.
  if (body_started) out += ip + (point ? "," + fp : "");
  return out + suffix;
}

// Splits at semicolons outside quotes and not after a backslash. There is always at least one
// section, which format_number relies on when it takes s[0].
std::vector<std::string_view> format_sections(std::string_view f) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  bool quoted = false;
  for (std::size_t i = 0; i < f.size(); ++i) {
    if (f[i] == '"') quoted = !quoted;
    else if (f[i] == '\\') ++i;
    else if (f[i] == ';' && !quoted) out.push_back(f.substr(start, i - start)), start = i + 1;
  }
  out.push_back(f.substr(start));
  return out;
}

std::string format_number(double x, std::string_view f) {
  const std::vector<std::string_view> s = format_sections(f);
  // The second section gets the value without its sign and writes none, since it has its own way
  // to show a negative: -5 under 0.00;(0.00) gives "(5,00)". An empty section falls back to the
  // first, with a minus.
  if (x < 0 && s.size() >= 2 && !s[1].empty()) return format_number_section(-x, s[1], false);
  if (x == 0 && s.size() >= 3 && !s[2].empty()) return format_number_section(x, s[2], true);
  return format_number_section(x, s[0], true);
}

// Whether a custom format is for dates: it has date letters and no digit placeholders.
bool is_date_format(std::string_view f) {
  bool date = false;
  for (std::size_t i = 0; i < f.size(); ++i) {
    const char c = static_cast<char>(plat::cp1251_to_lower(static_cast<unsigned char>(f[i])));
    if (c == '"') {
      const std::size_t end = f.find('"', i + 1);
      // A quote that is not closed makes the rest literal, so no more letters count.
      if (end == std::string_view::npos) break;
      i = end;
    } else if (c == '\\') {
      ++i;
    } else if (c == '0' || c == '#') {
      // One digit placeholder outside quotes decides for a number, whatever letters came before
      // it.
      return false;
    } else if (std::strchr("dmyhnsqwc", c) != nullptr) {
      date = true;
    }
  }
  return date;
}

// Starts from the same text as CStr and only changes the decimal point to a comma.
std::string general_number(double x) {
  std::string s = number_text(x);
  for (char& c : s)
    if (c == '.') c = ',';
  return s;
}

void fn_format(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (is_null(argv[0])) return sqlite3_result_null(ctx);
  // A Null format is treated like a missing one.
  const std::string_view f = argc == 2 && !is_null(argv[1]) ? raw_text(argv[1]) : std::string_view();
  // Read before the value is looked at as text, because such a conversion may change the type
  // SQLite reports.
  const int type = sqlite3_value_type(argv[0]);
  double x = 0;
  const bool numeric = type == SQLITE_INTEGER || type == SQLITE_FLOAT ||
                       (type == SQLITE_TEXT && number_from_text(raw_text(argv[0]), x));
  // For a text x was already filled while testing whether it is a number.
  if (numeric && type != SQLITE_TEXT) x = sqlite3_value_double(argv[0]);

  // Currency as a Russian system of the time writes it: "1 234,56р." (the sign in UTF-8).
  static constexpr std::pair<std::string_view, std::string_view> kNumberFormats[] = {
      {"fixed", "0.00"}, {"standard", "#,##0.00"}, {"percent", "0.00%"}, {"currency", "#,##0.00\"\xD1\x80.\""}};
  static constexpr std::pair<std::string_view, std::string_view> kDateFormats[] = {
      {"short date", "dd.mm.yyyy"}, {"long date", "dddddd"}, {"long time", "h:nn:ss"},
      {"short time", "hh:nn"},      {"general date", "c"}};
  std::string_view number_format, date_format;
  for (const auto& [name, pattern] : kNumberFormats)
    if (equal_ascii_nocase(f, name)) number_format = pattern;
  for (const auto& [name, pattern] : kDateFormats)
    if (equal_ascii_nocase(f, name)) date_format = pattern;
  // A format that is none of the known names is taken as a pattern and sorted into dates or
  // numbers by its characters.
  if (date_format.empty() && number_format.empty() && !f.empty() && !equal_ascii_nocase(f, "general number")) {
    if (is_date_format(f)) date_format = f;
    else number_format = f;
  }

  if (!date_format.empty()) {
    // A number is formatted as the date it stands for, while a text is first read as a date. A
    // text that is neither a date nor a number is returned unchanged.
    double ole = x;
    if (type == SQLITE_TEXT && !jet_parse_date(raw_text(argv[0]), true, ole) && !numeric)
      return sqlite3_result_value(ctx, argv[0]);
    if (type == SQLITE_BLOB) throw kTypeMismatch;
    return result_text(ctx, format_date(ole, date_format));
  }
  // A text that is no number ignores a numeric format and comes back as it is.
  if (!numeric) return result_text(ctx, text_of(argv[0]));
  if (number_format.empty()) return result_text(ctx, general_number(x));
  result_text(ctx, format_number(x, number_format));
}

// ---------------------------------------------------------------------------

struct FnDef {
  const char* name;
  // -1 accepts any number of arguments. Otherwise the count is exact, so a function with optional
  // arguments has one row per count.
  int args;
  SqlFn fn;
  // True when equal arguments give equal results, which lets SQLite reuse a result within a
  // statement. The functions that read the clock must stay false.
  bool deterministic;
};

// Null handling follows Jet: conversions (CStr, CLng, Val, Asc, Chr...) call a
// Null an error; text, number and date functions give Null for a Null value.
constexpr FnDef kFunctions[] = {
    {"jet_concat", -1, guarded<fn_concat>, true},
    {"jet_idiv", 2, guarded<fn_idiv>, true},
    {"jet_mod", 2, guarded<fn_mod>, true},
    {"jet_pow", 2, guarded<fn_pow>, true},
    {"jet_isnull", 1, guarded<fn_isnull>, true},
    {"jet_and", 2, guarded<fn_and>, true},
    {"jet_or", 2, guarded<fn_or>, true},
    {"jet_yesno", 1, guarded<fn_yesno>, true},
    {"jet_left", 2, guarded<fn_left>, true},
    {"jet_right", 2, guarded<fn_right>, true},
    {"like", 2, guarded<fn_like>, true},
    {"like", 3, guarded<fn_like>, true},
    {"nz", 1, guarded<fn_nz>, true},
    {"nz", 2, guarded<fn_nz>, true},
    {"len", 1, guarded<fn_len>, true},
    {"mid", 2, guarded<fn_mid>, true},
    {"mid", 3, guarded<fn_mid>, true},
    {"instr", 2, guarded<fn_instr>, true},
    {"instr", 3, guarded<fn_instr>, true},
    {"instr", 4, guarded<fn_instr>, true},
    {"ucase", 1, guarded<fn_case<plat::cp1251_upper_code_point>>, true},
    {"lcase", 1, guarded<fn_case<plat::cp1251_lower_code_point>>, true},
    {"trim", 1, guarded<fn_trim<true, true>>, true},
    {"ltrim", 1, guarded<fn_trim<true, false>>, true},
    {"rtrim", 1, guarded<fn_trim<false, true>>, true},
    {"val", 1, guarded<fn_val>, true},
    {"cstr", 1, guarded<fn_cstr>, true},
    {"clng", 1, guarded<fn_clng>, true},
    {"cint", 1, guarded<fn_cint>, true},
    {"cdbl", 1, guarded<fn_cdbl>, true},
    {"csng", 1, guarded<fn_csng>, true},
    {"cbool", 1, guarded<fn_cbool>, true},
    {"cdate", 1, guarded<fn_cdate>, true},
    {"now", 0, guarded<fn_now>, false},
    {"date", 0, guarded<fn_date>, false},
    {"time", 0, guarded<fn_time>, false},
    {"year", 1, guarded<fn_part<Part::kYear>>, true},
    {"month", 1, guarded<fn_part<Part::kMonth>>, true},
    {"day", 1, guarded<fn_part<Part::kDay>>, true},
    {"hour", 1, guarded<fn_part<Part::kHour>>, true},
    {"minute", 1, guarded<fn_part<Part::kMinute>>, true},
    {"second", 1, guarded<fn_part<Part::kSecond>>, true},
    {"weekday", 1, guarded<fn_weekday>, true},
    {"weekday", 2, guarded<fn_weekday>, true},
    {"dateadd", 3, guarded<fn_dateadd>, true},
    {"datediff", 3, guarded<fn_datediff>, true},
    {"datediff", 4, guarded<fn_datediff>, true},
    {"dateserial", 3, guarded<fn_dateserial>, true},
    {"format", 1, guarded<fn_format>, true},
    {"format", 2, guarded<fn_format>, true},
    {"int", 1, guarded<fn_int>, true},
    {"fix", 1, guarded<fn_fix>, true},
    {"sgn", 1, guarded<fn_sgn>, true},
    {"abs", 1, guarded<fn_abs>, true},
    {"round", 1, guarded<fn_round>, true},
    {"round", 2, guarded<fn_round>, true},
    {"chr", 1, guarded<fn_chr>, true},
    {"asc", 1, guarded<fn_asc>, true},
    {"space", 1, guarded<fn_space>, true},
    {"string", 2, guarded<fn_string>, true},
    {"strcomp", 2, guarded<fn_strcomp>, true},
    {"strcomp", 3, guarded<fn_strcomp>, true},
    {"replace", 3, guarded<fn_replace>, true},
    {"replace", 4, guarded<fn_replace>, true},
    {"replace", 5, guarded<fn_replace>, true},
    {"replace", 6, guarded<fn_replace>, true},
    {"hex", 1, guarded<fn_radix<16>>, true},
    {"oct", 1, guarded<fn_radix<8>>, true},
    {"sqr", 1, guarded<fn_math<sqrt_of, not_negative>>, true},
    {"atn", 1, guarded<fn_math<atan_of, any_number>>, true},
    {"cos", 1, guarded<fn_math<cos_of, any_number>>, true},
    {"sin", 1, guarded<fn_math<sin_of, any_number>>, true},
    {"tan", 1, guarded<fn_math<tan_of, any_number>>, true},
    {"exp", 1, guarded<fn_math<exp_of, any_number>>, true},
    {"log", 1, guarded<fn_math<log_of, positive>>, true},
    {"ccur", 1, guarded<fn_ccur>, true},
    {"jet_money", 1, guarded<fn_money>, true},
    {"jet_datetime", 1, guarded<fn_datetime>, true},
    {"timeserial", 3, guarded<fn_timeserial>, true},
    {"datepart", 2, guarded<fn_datepart>, true},
    {"datepart", 3, guarded<fn_datepart>, true},
    {"datepart", 4, guarded<fn_datepart>, true},
};

// An aggregate with one argument. The step is wrapped by guarded and may throw; the final function
// is called by SQLite directly and may not.
struct AggregateDef {
  const char* name;
  SqlFn step;
  void (*final)(sqlite3_context*);
};

constexpr AggregateDef kAggregates[] = {
    {"jet_cysum", guarded<cysum_step>, cysum_final},
    {"first", guarded<kept_step<false>>, kept_final},
    {"last", guarded<kept_step<true>>, kept_final},
    {"stdev", guarded<spread_step>, spread_final<true, true>},
    {"stdevp", guarded<spread_step>, spread_final<false, true>},
    {"var", guarded<spread_step>, spread_final<true, false>},
    {"varp", guarded<spread_step>, spread_final<false, false>},
};

// SQLite's own functions that are Jet's too, with the arguments Jet gives them.
constexpr std::pair<std::string_view, int> kBuiltIn[] = {
    {"count", 0}, {"count", 1}, {"sum", 1}, {"avg", 1}, {"min", 1}, {"max", 1}, {"iif", 3},
    // Written under their Jet names, called under the translator's.
    {"left", 2}, {"right", 2}, {"isnull", 1}};

// The FTS3 tokenizer function hands out and takes C pointers: no statement may call it.
void fn_refused(sqlite3_context* ctx, int, sqlite3_value**) {
  sqlite3_result_error(ctx, "the function is switched off", -1);
}

}  // namespace

// Gives other code the order of the collation, so that comparisons outside SQLite agree with those
// inside.
int jet_text_compare(std::string_view a, std::string_view b) { return jet_compare(a, b); }

bool jet_ole_from_civil(int year, int month, int day, int seconds, double& ole) {
  return plat::ole_from_civil(year, month, day, seconds, ole);
}

bool jet_ole_to_civil(double ole, int& year, int& month, int& day, int& seconds) {
  return plat::civil_from_ole(ole, year, month, day, seconds);
}

// Reads a date, a time or both, and the whole text has to be used up. day_first decides only for /
// and -: "3/4/2024" is 3 April with it and 4 March without. It differs by caller: literals between
// # signs pass false, function arguments true.
bool jet_parse_date(std::string_view text, bool day_first, double& ole) {
  std::size_t i = 0;
  auto blanks = [&] {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  };
  // A run of up to `max` digits; its length in `len`.
  auto number = [&](int& value, int& len, int max) {
    // The limit on digits keeps the value small; digits beyond it are left in the text and fail
    // the next test.
    value = 0, len = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && len < max) value = value * 10 + (text[i++] - '0'), ++len;
    return len > 0;
  };
  blanks();
  int a, la, b, lb, c, lc;
  // The date used when only a time is given, which is day 0 of OLE dates.
  int year = 1899, month = 12, day = 30;
  long long secs = 0;
  bool has_date = false;
  // Kept because the first number may turn out to be an hour: in "12:30" the 12 is read, no date
  // separator follows, and reading starts again from here.
  const std::size_t start = i;
  if (number(a, la, 4) && i < text.size() && (text[i] == '.' || text[i] == '/' || text[i] == '-')) {
    const char sep = text[i++];
    // Both separators must be the same, so "1.2/2024" is no date.
    if (!number(b, lb, 2) || i >= text.size() || text[i] != sep) return false;
    ++i;
    if (!number(c, lc, 4)) return false;
    // Four digits in front mean year, month, day with any separator. A dot always means the day
    // first.
    if (la == 4) year = a, month = b, day = c;
    else if (sep == '.' || day_first) day = a, month = b, year = c;
    else month = a, day = b, year = c;
    // Only a year of one or two digits is expanded; when the year stood first, c was the day.
    if (la != 4 && lc <= 2) year = expand_year(year);
    if (!valid_date(year, month, day)) return false;
    has_date = true;
    // Accepts the T between date and time, as in 2024-03-05T10:15.
    if (i < text.size() && text[i] == 'T') ++i;
    blanks();
  } else {
    i = start;
  }
  if (i < text.size()) {
    int h, lh, mi, lm, s = 0, ls;
    if (!number(h, lh, 2) || i >= text.size() || text[i] != ':') return false;
    ++i;
    // Minutes and seconds may go without their leading zero ("9:7"), as CDate reads them.
    if (!number(mi, lm, 2)) return false;
    if (i < text.size() && text[i] == ':') {
      ++i;
      if (!number(s, ls, 2)) return false;
    }
    blanks();
    if (i + 1 < text.size() && (text[i + 1] == 'M' || text[i + 1] == 'm')) {
      const char ap = text[i];
      if (ap != 'A' && ap != 'a' && ap != 'P' && ap != 'p') return false;
      if (h < 1 || h > 12) return false;
      // 12 AM is hour 0 and 12 PM is hour 12: the remainder turns 12 into 0 before the afternoon's
      // 12 hours are added.
      h = h % 12 + ((ap == 'P' || ap == 'p') ? 12 : 0);
      i += 2;
      blanks();
    }
    if (h > 23 || mi > 59 || s > 59) return false;
    secs = h * 3600 + mi * 60 + s;
  } else if (!has_date) {
    return false;
  }
  // Anything left over, such as a word after the time, makes the whole text invalid.
  if (i != text.size()) return false;
  return plat::ole_from_civil(year, month, day, static_cast<int>(secs), ole);
}

bool jet_cdate_text(std::string_view text, double& ole) {
  if (jet_parse_date(text, true, ole)) return true;
  // Reads texts as date_of does but reports failure by returning false: a number is accepted when
  // it lies in the range of dates, and ole is taken from it only then.
  const plat::VarResult<double> number = plat::Variant::from_utf8(text).to_double();
  plat::OleDayTime t;
  if (!number.ok() || !plat::ole_day_time_in_range(number.value, t)) return false;
  ole = number.value;
  return true;
}

// Has to succeed on a connection before translated statements run there, since they use the
// collation and the functions by name. It stops at the first error and returns its code; what was
// registered until then stays.
int jet_setup_connection(sqlite3* db) {
  int rc = sqlite3_create_collation_v2(db, kJetTextCollation, SQLITE_UTF8, nullptr, collate_jet_text, nullptr);
  if (rc != SQLITE_OK) return rc;
  for (const FnDef& f : kFunctions) {
    // SQLITE_INNOCUOUS lets the functions be used in views, triggers and other parts of the schema
    // even where SQLite restricts those.
    const int flags = SQLITE_UTF8 | SQLITE_INNOCUOUS | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
    // A name SQLite already has, such as round, replace or date, is replaced only for this number
    // of arguments; its own versions with other counts remain. Registering like also redirects the
    // LIKE operator to fn_like.
    rc = sqlite3_create_function_v2(db, f.name, f.args, flags, nullptr, f.fn, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return rc;
  }
  for (const AggregateDef& a : kAggregates) {
    rc = sqlite3_create_function_v2(db, a.name, 1, SQLITE_UTF8 | SQLITE_INNOCUOUS | SQLITE_DETERMINISTIC, nullptr,
                                    nullptr, a.step, a.final, nullptr);
    if (rc != SQLITE_OK) return rc;
  }
  // Both forms of the function are covered, the one that reads a tokenizer and the one that sets
  // it.
  for (int args : {1, 2}) {
    rc = sqlite3_create_function_v2(db, "fts3_tokenizer", args, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, fn_refused,
                                    nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return rc;
  }
  // With the two DQS options off, a name in double quotes that matches no column is an error and
  // does not silently become a text.
  for (const int option : {SQLITE_DBCONFIG_DQS_DML, SQLITE_DBCONFIG_DQS_DDL, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER}) {
    rc = sqlite3_db_config(db, option, 0, nullptr);
    if (rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}

// The translator asks this before it writes a call, so a name or number of arguments not listed is
// refused there. Count(*) arrives with 0 arguments, which is why count is listed with 0 as well as
// 1.
bool jet_function_known(std::string_view name, int args) {
  const auto same = [&](std::string_view known) { return equal_ascii_nocase(name, known); };
  for (const FnDef& f : kFunctions)
    if ((f.args == args || f.args == -1) && same(f.name)) return true;
  for (const AggregateDef& a : kAggregates)
    if (args == 1 && same(a.name)) return true;
  for (const auto& [known, count] : kBuiltIn)
    if (count == args && same(known)) return true;
  return false;
}

bool jet_currency_units(double value, std::int64_t& units) {
  // Currency's range is 2^63 ten-thousandths either way.
  if (!(std::fabs(value) < 922337203685477.0)) return false;
  // Rounds halves away from zero, unlike Round and CLng: 0.03125 is 312.5 units and becomes 313.
  // The range test above also refuses a NaN and leaves units unset.
  units = std::llround(value * 10000.0);
  return true;
}

}  // namespace dbx
