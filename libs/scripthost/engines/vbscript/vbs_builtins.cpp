// VBScript's functions and named constants. Arguments arrive by value, or as
// references to plain variables (no copy of an array for UBound); each
// function reads them through arg(). Texts are UTF-16 inside; Windows-1251
// only where they meet the UI backend and the class table.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>

#include "engines/vbscript/vbs_date_literal.h"
#include "engines/vbscript/vbs_parse.h"
#include "engines/vbscript/vbscript.h"
#include "platform/com/safearray.h"
#include "platform/com/varops.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"
#include "platform/types/calendar.h"
#include "platform/ui/ui.h"

namespace scripteng::vbs {

using plat::Variant;

namespace {

// Follows a reference to a variable by one step and returns the variable itself, so nothing is
// copied and the result lives only as long as that variable or slot. A reference holding a null
// pointer comes back as it is instead of being followed.
const Variant& arg(Variant* a, int i) {
  const Variant& v = a[i];
  return v.vt() == (plat::VT_BYREF | plat::VT_VARIANT) && v.byref() ? *static_cast<const Variant*>(v.byref()) : v;
}

// True both for a call that is too short and for a place left empty, as in f(1, , 3), which
// arrives as an error value with DISP_E_PARAMNOTFOUND. The count is tested first, so arg() does
// not read past the end of the array.
bool missing(Variant* a, int n, int i) {
  return i >= n || (arg(a, i).vt() == plat::VT_ERROR && arg(a, i).scode() == DISP_E_PARAMNOTFOUND);
}

// Does not compare i with the argument count, so optional arguments need a missing() test before
// they get here.
Variant val(VbsEngine& en, Variant* a, int i) { return en.plain(arg(a, i)); }

bool is_null(VbsEngine& en, Variant* a, int i) { return val(en, a, i).vt() == plat::VT_NULL; }

// Null is refused before the conversion so that it gives its own error; other failures pass on the
// HRESULT of to_double().
double num(VbsEngine& en, Variant* a, int i) {
  const Variant v = val(en, a, i);
  if (v.vt() == plat::VT_NULL) raise(kInvalidNull);
  const auto d = v.to_double();
  if (!d) raise_hr(d.hr);
  return d.value;
}

std::int32_t lng(VbsEngine& en, Variant* a, int i) {
  const Variant v = val(en, a, i);
  if (v.vt() == plat::VT_NULL) raise(kInvalidNull);
  const auto r = v.to_int32();
  if (!r) raise_hr(r.hr);
  return r.value;
}

// The fallback covers an argument left empty as well as one beyond the end, but not Null, which
// still raises in lng().
std::int32_t lng_or(VbsEngine& en, Variant* a, int n, int i, std::int32_t fallback) {
  return missing(a, n, i) ? fallback : lng(en, a, i);
}

std::u16string str(VbsEngine& en, Variant* a, int i) { return text_of(val(en, a, i)); }

// Only the value 1 turns case folding on; 0, 2 or any other number compares exactly.
bool text_compare(VbsEngine& en, Variant* a, int n, int i) { return !missing(a, n, i) && lng(en, a, i) == 1; }

Variant text(std::u16string s) { return text_value(std::move(s)); }

// Turns infinity and NaN into an overflow error, so results such as that of Exp(1000) do not reach
// the script as numbers.
Variant real(double d) {
  if (!std::isfinite(d)) raise(kOverflow);
  return Variant::from_r8(d);
}

// --- conversions ---

Variant f_cbool(VbsEngine& en, Frame&, Variant* a, int) {
  const Variant v = val(en, a, 0);
  if (v.vt() == plat::VT_NULL) raise(kInvalidNull);
  // The words are tried before the number, since to_double() decides about any other text. A null
  // BSTR stands for empty text: SysStringLen gives 0 for it and the fallback literal keeps the
  // pointer valid.
  if (v.vt() == plat::VT_BSTR) {
    const std::u16string t = plat::text_lower(std::u16string(v.bstr() ? v.bstr() : u"", SysStringLen(v.bstr())));
    if (t == u"true" || t == u"#true#") return Variant::from_bool(true);
    if (t == u"false" || t == u"#false#") return Variant::from_bool(false);
  }
  // Every failed conversion is reported as a type mismatch here, unlike num(), which passes on the
  // HRESULT.
  const auto d = v.to_double();
  if (!d) raise(kTypeMismatch);
  return Variant::from_bool(d.value != 0);
}

// Rounds halves to the even neighbour, working from the floor: 2.5 has floor 2, which is even and
// stays 2; 3.5 has floor 3 and becomes 4; -2.5 has floor -3 and becomes -2. The kind picks the
// result type: 0 a byte, 1 a 16-bit and otherwise a 32-bit integer.
Variant whole_of(VbsEngine& en, Variant* a, double lo, double hi, int kind) {
  const double d = num(en, a, 0);
  double r = std::floor(d);
  const double frac = d - r;
  if (frac > 0.5 || (frac == 0.5 && std::fmod(r, 2.0) != 0.0)) r += 1.0;
  // The range is tested after rounding, so 255.4 still fits a byte while 255.5 becomes 256 and
  // overflows. Written as a negated test it also catches NaN, and it has to come before the casts,
  // which are undefined for values outside the target type.
  if (!(r >= lo && r <= hi)) raise(kOverflow);
  if (kind == 0) return Variant::from_ui1(static_cast<std::uint8_t>(r));
  if (kind == 1) return Variant::from_i2(static_cast<std::int16_t>(r));
  return Variant::from_i4(static_cast<std::int32_t>(r));
}

Variant f_cbyte(VbsEngine& en, Frame&, Variant* a, int) { return whole_of(en, a, 0, 255, 0); }
Variant f_cint(VbsEngine& en, Frame&, Variant* a, int) { return whole_of(en, a, -32768, 32767, 1); }
Variant f_clng(VbsEngine& en, Frame&, Variant* a, int) { return whole_of(en, a, -2147483648.0, 2147483647.0, 2); }

Variant f_csng(VbsEngine& en, Frame&, Variant* a, int) {
  const double d = num(en, a, 0);
  // Tested before the cast, because converting a double beyond the range of float is undefined.
  if (std::fabs(d) > std::numeric_limits<float>::max()) raise(kOverflow);
  return Variant::from_r4(static_cast<float>(d));
}

Variant f_cdbl(VbsEngine& en, Frame&, Variant* a, int) { return real(num(en, a, 0)); }

// Currency is a 64-bit count of ten-thousandths: 1.23456 becomes 12345.6 units, rounds to 12346
// and reads back as 1.2346. The limit of 9.2e18 lies just below 2^63, so the cast stays in range,
// and the negated test refuses NaN too.
Variant f_ccur(VbsEngine& en, Frame&, Variant* a, int) {
  const double units = std::nearbyint(num(en, a, 0) * 10000.0);
  if (!(std::fabs(units) < 9.2e18)) raise(kOverflow);
  return Variant::from_cy(static_cast<std::int64_t>(units));
}

Variant f_cstr(VbsEngine& en, Frame&, Variant* a, int) { return text(str(en, a, 0)); }

// Dates written as the platform writes them (day first, dots), as literals
// write them (month first), or ISO.
bool date_from_text(std::u16string_view t, double& out) {
  std::string s;
  for (char16_t c : t) {
    // Text beyond ASCII cannot be a date here, and refusing it makes the narrowing to char in the
    // next line lossless.
    if (c > 0x7F) return false;
    s += static_cast<char>(c);
  }
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  // A dot anywhere selects the day-first form; text without one goes whole to parse_date_literal()
  // at the end.
  const std::size_t dot = s.find('.');
  if (dot != std::string::npos) {
    int d = 0, m = 0, y = 0, used = 0;
    // The %n stores how many characters were read and is not counted in the result, which is why
    // success is 3 and not 4. The text after that position is the optional time.
    if (std::sscanf(s.c_str(), "%d.%d.%d%n", &d, &m, &y, &used) != 3) return false;
    // Two-digit years fall between 1930 and 2029: 29 gives 2029 and 30 gives 1930.
    if (y < 100) y += y < 30 ? 2000 : 1900;
    if (m < 1 || m > 12 || d < 1 || d > 31 || y > 9999) return false;
    double day = static_cast<double>(plat::ole_day_from_civil(y, m, d));
    const std::string rest = s.substr(static_cast<std::size_t>(used));
    if (rest.find_first_not_of(' ') != std::string::npos) {
      double time;
      // The rest has to be a time alone. A literal that carries a date gives a value outside 0 to
      // 1 and is refused, so a second date cannot be added to the first.
      if (!parse_date_literal(rest, time) || time >= 1.0 || time < 0) return false;
      // In an OLE date the fraction counts away from zero on negative days: 29.12.1899 6:00 is day
      // -1 with time 0.25, stored as -1.25. Adding the time there would give -0.75, which is 18:00
      // on the next day.
      day = day < 0 ? day - time : day + time;
    }
    out = day;
    return true;
  }
  return parse_date_literal(s, out);
}

// What a VT_DATE holds: 01.01.0100 0:00 to the end of 31.12.9999; not NaN.
bool in_date_range(double d) {
  // The lower bound lies a whole day under the first day because the times of a negative day run
  // downwards from it. Both bounds are exclusive.
  return d > static_cast<double>(plat::kOleFirstDay - 1) && d < static_cast<double>(plat::kOleLastDay + 1);
}

// Text is read by date_from_text() and everything else as a day number. Text that is no date and
// values that do not convert are type mismatches, while a number outside the calendar is an
// invalid call.
double date_arg(VbsEngine& en, Variant* a, int i) {
  const Variant v = val(en, a, i);
  if (v.vt() == plat::VT_NULL) raise(kInvalidNull);
  if (v.vt() == plat::VT_BSTR) {
    double d;
    if (!date_from_text(std::u16string_view(v.bstr() ? v.bstr() : u"", SysStringLen(v.bstr())), d)) raise(kTypeMismatch);
    return d;
  }
  const auto d = v.to_double();
  if (!d) raise(kTypeMismatch);
  if (!in_date_range(d.value)) raise(kInvalidCall);
  return d.value;
}

Variant f_cdate(VbsEngine& en, Frame&, Variant* a, int) { return Variant::from_date(date_arg(en, a, 0)); }

// --- text ---

Variant f_len(VbsEngine& en, Frame&, Variant* a, int) {
  // Null gives Null and not an error, so it is tested before the text is taken. The length counts
  // UTF-16 units, so a character outside the basic plane counts as two.
  if (is_null(en, a, 0)) return Variant::null();
  return Variant::from_i4(static_cast<std::int32_t>(str(en, a, 0).size()));
}

// Refusing negative counts here lets the callers cast to size_t; a cast -1 would turn into a huge
// length.
std::int32_t count_arg(VbsEngine& en, Variant* a, int i) {
  const std::int32_t n = lng(en, a, i);
  if (n < 0) raise(kInvalidCall);
  return n;
}

// The count is checked before the text, so a negative count raises an error even when the text is
// Null.
Variant f_left(VbsEngine& en, Frame&, Variant* a, int) {
  const std::int32_t n = count_arg(en, a, 1);
  if (is_null(en, a, 0)) return Variant::null();
  const std::u16string s = str(en, a, 0);
  return text(s.substr(0, std::min<std::size_t>(s.size(), static_cast<std::size_t>(n))));
}

Variant f_right(VbsEngine& en, Frame&, Variant* a, int) {
  const std::int32_t n = count_arg(en, a, 1);
  if (is_null(en, a, 0)) return Variant::null();
  const std::u16string s = str(en, a, 0);
  // Limiting the count to the length keeps the subtraction below from wrapping: Right("ab", 5)
  // takes k = 2 and starts at 0.
  const std::size_t k = std::min<std::size_t>(s.size(), static_cast<std::size_t>(n));
  return text(s.substr(s.size() - k));
}

Variant f_mid(VbsEngine& en, Frame&, Variant* a, int n) {
  const std::int32_t start = lng(en, a, 1);
  if (start < 1) raise(kInvalidCall);
  // A length left out becomes the largest integer, which substr() cuts down to what remains.
  const std::int32_t length = missing(a, n, 2) ? std::numeric_limits<std::int32_t>::max() : count_arg(en, a, 2);
  if (is_null(en, a, 0)) return Variant::null();
  const std::u16string s = str(en, a, 0);
  // Without this test substr() would throw std::out_of_range for a start more than one past the
  // end. Within range the 1-based start moves down by one: Mid("abcd", 3) cuts from index 2 and
  // gives "cd".
  if (static_cast<std::size_t>(start) > s.size()) return text(u"");
  return text(s.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length)));
}

// Removes plain spaces only; tabs, line breaks and no-break spaces stay. The second loop stops at
// b, so a text of nothing but spaces ends with b equal to e and gives empty text.
template <bool Left, bool Right>
Variant f_trim(VbsEngine& en, Frame&, Variant* a, int) {
  if (is_null(en, a, 0)) return Variant::null();
  std::u16string s = str(en, a, 0);
  std::size_t b = 0, e = s.size();
  if (Left)
    while (b < e && s[b] == u' ') ++b;
  if (Right)
    while (e > b && s[e - 1] == u' ') --e;
  return text(s.substr(b, e - b));
}

Variant f_lcase(VbsEngine& en, Frame&, Variant* a, int) {
  if (is_null(en, a, 0)) return Variant::null();
  return text(plat::text_lower(str(en, a, 0)));
}

Variant f_ucase(VbsEngine& en, Frame&, Variant* a, int) {
  if (is_null(en, a, 0)) return Variant::null();
  return text(plat::text_upper(str(en, a, 0)));
}

Variant f_space(VbsEngine& en, Frame&, Variant* a, int) {
  const std::int32_t n = count_arg(en, a, 0);
  // Checked before the string is built, so a huge count raises a script error and does not try to
  // allocate.
  if (static_cast<std::size_t>(n) > kMaxStringLength) raise(kOutOfString);
  return text(std::u16string(static_cast<std::size_t>(n), u' '));
}

Variant f_string(VbsEngine& en, Frame&, Variant* a, int) {
  const std::int32_t n = count_arg(en, a, 0);
  // The count has been checked by now, so a negative count is an error even with a Null character
  // argument.
  if (is_null(en, a, 1)) return Variant::null();
  const Variant c = val(en, a, 1);
  char16_t ch;
  // Text supplies its first UTF-16 unit and so must not be empty; any other value is taken as a
  // character code.
  if (c.vt() == plat::VT_BSTR) {
    const std::u16string s = text_of(c);
    if (s.empty()) raise(kInvalidCall);
    ch = s[0];
  } else {
    // Codes wrap at 256, and since % keeps the sign in C++, negative ones are lifted by 256: 321
    // becomes 65, "A", and -1 becomes 255. The byte is then read as Windows-1251, so 192 gives the
    // Cyrillic capital "А".
    const std::int32_t code = lng(en, a, 1) % 256;
    ch = plat::cp1251_to_utf16(std::string(1, static_cast<char>(code < 0 ? code + 256 : code)))[0];
  }
  if (static_cast<std::size_t>(n) > kMaxStringLength) raise(kOutOfString);
  return text(std::u16string(static_cast<std::size_t>(n), ch));
}

Variant f_strreverse(VbsEngine& en, Frame&, Variant* a, int) {
  std::u16string s = str(en, a, 0);
  std::reverse(s.begin(), s.end());
  return text(std::move(s));
}

// The code is that of the Windows-1251 byte and not of the UTF-16 unit. Going through unsigned
// char keeps the upper half positive: the Cyrillic capital "А" is 192 and not -64.
Variant f_asc(VbsEngine& en, Frame&, Variant* a, int) {
  const std::u16string s = str(en, a, 0);
  if (s.empty()) raise(kInvalidCall);
  const std::string b = plat::utf16_to_cp1251(s.substr(0, 1));
  return Variant::from_i2(static_cast<std::int16_t>(static_cast<unsigned char>(b[0])));
}

// The unit is returned as a signed 16-bit number, so units from 0x8000 up come out negative:
// U+FFFD gives -3. f_chrw() accepts that form and turns it back.
Variant f_ascw(VbsEngine& en, Frame&, Variant* a, int) {
  const std::u16string s = str(en, a, 0);
  if (s.empty()) raise(kInvalidCall);
  return Variant::from_i2(static_cast<std::int16_t>(s[0]));
}

Variant f_chr(VbsEngine& en, Frame&, Variant* a, int) {
  const std::int32_t c = lng(en, a, 0);
  if (c < 0 || c > 255) raise(kInvalidCall);
  return text(plat::cp1251_to_utf16(std::string(1, static_cast<char>(c))));
}

Variant f_chrw(VbsEngine& en, Frame&, Variant* a, int) {
  const std::int32_t c = lng(en, a, 0);
  // Takes both the signed form that AscW returns and the plain one up to 65535: -3 and 65533 give
  // the same character.
  if (c < -32768 || c > 65535) raise(kInvalidCall);
  return text(std::u16string(1, static_cast<char16_t>(c < 0 ? c + 65536 : c)));
}

// Returns an index counted from 0, or npos. With fold set both texts are lowered whole, and
// callers use the index on the original text, which relies on lowering to keep the length.
std::size_t find_text(const std::u16string& s, const std::u16string& f, std::size_t from, bool fold) {
  if (!fold) return s.find(f, from);
  return plat::text_lower(s).find(plat::text_lower(f), from);
}

Variant f_instr(VbsEngine& en, Frame&, Variant* a, int n) {
  // InStr([start,] s1, s2[, compare])
  int first = 0;
  std::int32_t start = 1;
  // The number of arguments decides the layout: with two the texts come first, with three or four
  // the first argument is the start. A compare argument therefore needs a start before it.
  if (n >= 3) {
    if (is_null(en, a, 0)) raise(kInvalidNull);
    start = lng(en, a, 0);
    if (start < 1) raise(kInvalidCall);
    first = 1;
  }
  const bool fold = n == 4 && text_compare(en, a, n, 3);
  if (is_null(en, a, first) || is_null(en, a, first + 1)) return Variant::null();
  const std::u16string s = str(en, a, first), f = str(en, a, first + 1);
  // Tested before the empty search text, so searching in empty text gives 0 even for an empty
  // search text, while InStr("abc", "") gives 1.
  if (static_cast<std::size_t>(start) > s.size()) return Variant::from_i4(0);
  if (f.empty()) return Variant::from_i4(start);
  const std::size_t at = find_text(s, f, static_cast<std::size_t>(start - 1), fold);
  // Positions count from 1 and are measured from the beginning of s, not from start: InStr(2,
  // "abcabc", "a") searches from index 1, finds index 3 and returns 4.
  return Variant::from_i4(at == std::u16string::npos ? 0 : static_cast<std::int32_t>(at + 1));
}

Variant f_instrrev(VbsEngine& en, Frame&, Variant* a, int n) {
  // A start left out is the same as -1 and means the end of the text; zero and lower numbers are
  // refused.
  const std::int32_t start = lng_or(en, a, n, 2, -1);
  if (start == 0 || start < -1) raise(kInvalidCall);
  const bool fold = text_compare(en, a, n, 3);
  if (is_null(en, a, 0) || is_null(en, a, 1)) return Variant::null();
  std::u16string s = str(en, a, 0), f = str(en, a, 1);
  if (fold) s = plat::text_lower(s), f = plat::text_lower(f);
  // The limit is how many leading characters the match may use, so the match has to end, not just
  // begin, within it.
  const std::size_t limit = start == -1 ? s.size() : static_cast<std::size_t>(start);
  if (limit > s.size()) return Variant::from_i4(0);
  if (f.empty()) return Variant::from_i4(static_cast<std::int32_t>(limit));
  // Keeps limit - f.size() below from wrapping around.
  if (f.size() > limit) return Variant::from_i4(0);
  // rfind() takes the last index at which a match may begin. InStrRev("abcabc", "bc", 5) has limit
  // 5 and searches back from index 3, so it passes over the match at index 4, which would end
  // beyond the limit, finds index 1 and returns 2.
  const std::size_t at = s.rfind(f, limit - f.size());
  return Variant::from_i4(at == std::u16string::npos ? 0 : static_cast<std::int32_t>(at + 1));
}

Variant f_strcomp(VbsEngine& en, Frame&, Variant* a, int n) {
  if (is_null(en, a, 0) || is_null(en, a, 1)) return Variant::null();
  std::u16string x = str(en, a, 0), y = str(en, a, 1);
  if (text_compare(en, a, n, 2)) x = plat::text_lower(x), y = plat::text_lower(y);
  // Compares UTF-16 units and not by the order of a language, so "ё" sorts after "я". Only the
  // sign of compare() has a meaning, hence the reduction to -1, 0 or 1.
  const int c = x.compare(y);
  return Variant::from_i2(static_cast<std::int16_t>(c < 0 ? -1 : c > 0 ? 1 : 0));
}

Variant f_replace(VbsEngine& en, Frame&, Variant* a, int n) {
  // Replace(expression, find, with[, start[, count[, compare]]]); the result starts at start.
  if (is_null(en, a, 0)) return Variant::null();
  const std::u16string s = str(en, a, 0), f = str(en, a, 1), w = str(en, a, 2);
  const std::int32_t start = lng_or(en, a, n, 3, 1);
  const std::int32_t count = lng_or(en, a, n, 4, -1);
  if (start < 1 || count < -1) raise(kInvalidCall);
  const bool fold = text_compare(en, a, n, 5);
  if (static_cast<std::size_t>(start) > s.size()) return text(u"");
  const std::u16string src = s.substr(static_cast<std::size_t>(start - 1));
  // An empty search text has to leave here: find() would keep matching it at the same place and
  // the loop below would not advance.
  if (f.empty() || count == 0) return text(src);
  // The search runs over hay while the kept pieces are cut from src, so a folded search leaves the
  // case of the other text alone. The indexes fit both only while lowering keeps the length.
  const std::u16string hay = fold ? plat::text_lower(src) : src;
  const std::u16string needle = fold ? plat::text_lower(f) : f;
  std::u16string out;
  std::size_t at = 0;
  std::int32_t done = 0;
  // Each turn copies the text before the hit and then the replacement. Replace("aXbX", "X", "-",
  // 1, 1) builds "a-", moves to index 2, stops at the count, and the tail "bX" is added after the
  // loop, giving "a-bX". The replacement is not searched again. A count of -1 sets no limit.
  for (;;) {
    const std::size_t hit = hay.find(needle, at);
    if (hit == std::u16string::npos || (count >= 0 && done >= count)) break;
    out.append(src, at, hit - at);
    out += w;
    // Tested at each replacement, so a long replacement text stops soon after passing the limit
    // and not when the whole result has been built.
    if (out.size() > kMaxStringLength) raise(kOutOfString);
    at = hit + needle.size();
    ++done;
  }
  out.append(src, at, std::u16string::npos);
  return text(std::move(out));
}

// --- arrays ---

Variant vector_of(std::vector<Variant> items) {
  // The array counts from 0, so an empty list gives an array without elements, whose upper bound
  // is -1. The items are moved into the cells, and the array is handed to the returned Variant
  // without being destroyed here.
  plat::SAFEARRAY* sa = plat::SafeArrayCreateVector(plat::VT_VARIANT, 0, static_cast<std::uint32_t>(items.size()));
  if (sa == nullptr) raise(kOutOfMemory);
  auto* cells = static_cast<Variant*>(sa->pvData);
  for (std::size_t i = 0; i < items.size(); ++i) cells[i] = std::move(items[i]);
  return Variant::from_array(sa);
}

Variant f_array(VbsEngine&, Frame&, Variant* a, int n) {
  std::vector<Variant> items;
  // A slot may hold a reference to a variable; the array stores the resolved value in its place,
  // read through arg().
  for (int i = 0; i < n; ++i) items.push_back(arg(a, i).resolved());
  return vector_of(std::move(items));
}

// Returns the array in place, without copying it or passing on ownership. An array held by
// reference has one more level of pointer. With allocated set, a dynamic array that has no storage
// yet, a null pointer, is a subscript error, so callers may read the bounds at once.
plat::SAFEARRAY* array_arg(Variant* a, int i, bool allocated) {
  const Variant& v = arg(a, i);
  if (!v.is_array()) raise(kTypeMismatch);
  plat::SAFEARRAY* sa = v.is_byref() ? *static_cast<plat::SAFEARRAY**>(v.byref()) : v.array();
  if (allocated && sa == nullptr) raise(kSubscript);
  return sa;
}

// Dimensions count from 1 and the first is the default. The test against cDims comes before the
// two calls, whose results are not looked at. After Dim a(2, 3), UBound(a, 2) gives 3.
Variant bound(VbsEngine& en, Variant* a, int n, bool upper) {
  plat::SAFEARRAY* sa = array_arg(a, 0, true);
  const std::int32_t dim = lng_or(en, a, n, 1, 1);
  if (dim < 1 || dim > sa->cDims) raise(kSubscript);
  std::int32_t out = 0;
  if (upper) plat::SafeArrayGetUBound(sa, static_cast<std::uint32_t>(dim), &out);
  else plat::SafeArrayGetLBound(sa, static_cast<std::uint32_t>(dim), &out);
  return Variant::from_i4(out);
}

Variant f_ubound(VbsEngine& en, Frame&, Variant* a, int n) { return bound(en, a, n, true); }
Variant f_lbound(VbsEngine& en, Frame&, Variant* a, int n) { return bound(en, a, n, false); }

Variant f_join(VbsEngine& en, Frame&, Variant* a, int n) {
  plat::SAFEARRAY* sa = array_arg(a, 0, true);
  if (sa->cDims != 1) raise(kInvalidCall);
  const std::u16string sep = missing(a, n, 1) ? u" " : str(en, a, 1);
  std::u16string out;
  // Walks the cells as they lie in memory, counted from 0, which does not depend on the lower
  // bound and is correct for one dimension only, hence the test above.
  const auto* cells = static_cast<const Variant*>(sa->pvData);
  for (std::uint32_t i = 0; i < sa->rgsabound[0].cElements; ++i) {
    if (i) out += sep;
    std::u16string piece;
    // Each element is reduced to a plain value first; one that has no text form stops the whole
    // join with a type mismatch.
    if (FAILED(plat::VarText(en.plain(cells[i]), piece))) raise(kTypeMismatch);
    out += piece;
    if (out.size() > kMaxStringLength) raise(kOutOfString);
  }
  return text(std::move(out));
}

Variant f_split(VbsEngine& en, Frame&, Variant* a, int n) {
  if (is_null(en, a, 0)) raise(kInvalidNull);
  const std::u16string s = str(en, a, 0);
  const std::u16string sep = missing(a, n, 1) ? u" " : str(en, a, 1);
  const std::int32_t limit = lng_or(en, a, n, 2, -1);
  if (limit < -1) raise(kInvalidCall);
  const bool fold = text_compare(en, a, n, 3);
  std::vector<Variant> items;
  // Empty text and a limit of 0 give an array without elements, not one with an empty string in
  // it.
  if (s.empty() || limit == 0) return vector_of({});
  // An empty separator gives the whole text as one item; in the loop below find() would match it
  // without moving on.
  if (sep.empty()) return vector_of({text(s)});
  const std::u16string hay = fold ? plat::text_lower(s) : s;
  const std::u16string needle = fold ? plat::text_lower(sep) : sep;
  std::size_t at = 0;
  for (;;) {
    // Stops one item short of the limit, because the rest of the text becomes the last item:
    // Split("a,b,c", ",", 2) gives "a" and "b,c". With -1 the test does not apply.
    if (limit > 0 && static_cast<std::int32_t>(items.size()) == limit - 1) break;
    const std::size_t hit = hay.find(needle, at);
    if (hit == std::u16string::npos) break;
    items.push_back(text(s.substr(at, hit - at)));
    at = hit + needle.size();
  }
  // The tail is added even when it is empty, so "a,b," gives three items, the last one empty.
  items.push_back(text(s.substr(at)));
  return vector_of(std::move(items));
}

Variant f_filter(VbsEngine& en, Frame&, Variant* a, int n) {
  plat::SAFEARRAY* sa = array_arg(a, 0, true);
  if (sa->cDims != 1) raise(kInvalidCall);
  const std::u16string match = str(en, a, 1);
  const bool include = missing(a, n, 2) || lng(en, a, 2) != 0;
  const bool fold = text_compare(en, a, n, 3);
  std::vector<Variant> items;
  const auto* cells = static_cast<const Variant*>(sa->pvData);
  for (std::uint32_t i = 0; i < sa->rgsabound[0].cElements; ++i) {
    const std::u16string t = text_of(en.plain(cells[i]));
    const bool has = find_text(t, match, 0, fold) != std::u16string::npos;
    // One comparison serves both modes: with include the matching texts are kept, without it the
    // others. Elements come back as text, whatever type they had.
    if (has == include) items.push_back(text(t));
  }
  return vector_of(std::move(items));
}

// --- numbers ---

Variant f_abs(VbsEngine& en, Frame&, Variant* a, int) {
  const Variant v = val(en, a, 0);
  Variant r;
  // The whole Variant goes to VarAbs() and not a double from num(), so the type of the result and
  // the handling of Null are decided there. f_int(), f_fix() and f_round() work the same way.
  if (HRESULT hr = plat::VarAbs(&v, &r); FAILED(hr)) raise_hr(hr);
  return r;
}

// Int rounds down and Fix cuts towards zero, so they differ below zero: -2.5 gives -3 here and -2
// in f_fix().
Variant f_int(VbsEngine& en, Frame&, Variant* a, int) {
  const Variant v = val(en, a, 0);
  Variant r;
  if (HRESULT hr = plat::VarInt(&v, &r); FAILED(hr)) raise_hr(hr);
  return r;
}

Variant f_fix(VbsEngine& en, Frame&, Variant* a, int) {
  const Variant v = val(en, a, 0);
  Variant r;
  if (HRESULT hr = plat::VarFix(&v, &r); FAILED(hr)) raise_hr(hr);
  return r;
}

Variant f_round(VbsEngine& en, Frame&, Variant* a, int n) {
  const Variant v = val(en, a, 0);
  const std::int32_t d = lng_or(en, a, n, 1, 0);
  if (d < 0) raise(kInvalidCall);
  Variant r;
  if (HRESULT hr = plat::VarRound(&v, d, &r); FAILED(hr)) raise_hr(hr);
  return r;
}

Variant f_sgn(VbsEngine& en, Frame&, Variant* a, int) {
  const double d = num(en, a, 0);
  return Variant::from_i2(static_cast<std::int16_t>(d > 0 ? 1 : d < 0 ? -1 : 0));
}

// The function is a template argument, so each instance has the plain signature that the table of
// built-ins needs. real() turns results that are not finite into an overflow.
template <double (*Fn)(double)>
Variant f_math(VbsEngine& en, Frame&, Variant* a, int) {
  return real(Fn(num(en, a, 0)));
}

// The std functions are overloaded; these wrappers give f_math one definite double version to take
// the address of.
double d_atan(double x) { return std::atan(x); }
double d_cos(double x) { return std::cos(x); }
double d_sin(double x) { return std::sin(x); }
double d_tan(double x) { return std::tan(x); }
double d_exp(double x) { return std::exp(x); }

Variant f_log(VbsEngine& en, Frame&, Variant* a, int) {
  const double x = num(en, a, 0);
  // Caught here, because the logarithm of zero or less would give infinity or NaN, which real()
  // would report as an overflow and not as an invalid call.
  if (x <= 0) raise(kInvalidCall);
  return real(std::log(x));
}

Variant f_sqr(VbsEngine& en, Frame&, Variant* a, int) {
  const double x = num(en, a, 0);
  // Zero is allowed; a negative number would give NaN and be reported as an overflow.
  if (x < 0) raise(kInvalidCall);
  return real(std::sqrt(x));
}

Variant radix_text(VbsEngine& en, Variant* a, bool hex) {
  const Variant v = val(en, a, 0);
  if (v.vt() == plat::VT_NULL) return Variant::null();
  if (v.vt() == plat::VT_EMPTY) return text(u"0");
  const std::int32_t x = lng(en, a, 0);
  // A negative value of a 16-bit type is shown in 16 bits, a Long in 32: Hex(-1) on an Integer
  // masks to 0xFFFF and gives "FFFF", on a Long "FFFFFFFF". True counts as a 16-bit -1 and gives
  // "FFFF" as well.
  const bool word = (v.vt() == plat::VT_I2 || v.vt() == plat::VT_UI1 || v.vt() == plat::VT_BOOL) && x < 0;
  const std::uint32_t u = word ? static_cast<std::uint32_t>(x) & 0xFFFFu : static_cast<std::uint32_t>(x);
  const std::string s = plat::c_format(hex ? "%X" : "%o", u);
  return text(plat::cp1251_to_utf16(s));
}

Variant f_hex(VbsEngine& en, Frame&, Variant* a, int) { return radix_text(en, a, true); }
Variant f_oct(VbsEngine& en, Frame&, Variant* a, int) { return radix_text(en, a, false); }

Variant f_rgb(VbsEngine& en, Frame&, Variant* a, int) {
  std::int32_t c[3];
  for (int i = 0; i < 3; ++i) {
    c[i] = lng(en, a, i);
    if (c[i] < 0) raise(kInvalidCall);
    // Values above 255 are lowered to 255, while negative ones are an error.
    if (c[i] > 255) c[i] = 255;
  }
  // Red sits in the lowest byte: RGB(1, 2, 3) is 1 + 512 + 196608 = 197121, and RGB(255, 0, 0)
  // equals vbRed.
  return Variant::from_i4(c[0] + c[1] * 256 + c[2] * 65536);
}

// The generator VBScript's Rnd documents: x = (x * 1140671485 + 12820163) mod 2^24.
Variant f_rnd(VbsEngine& en, Frame&, Variant* a, int n) {
  const double x = missing(a, n, 0) ? 1.0 : num(en, a, 0);
  // A negative argument replaces the state with one made from the bits of its float form, so the
  // same negative number gives the same result again. The memcpy reads the bits without breaking
  // the aliasing rules, and the top byte is folded in because the mask would drop it.
  if (x < 0) {
    const float f = static_cast<float>(x);
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    en.rnd_seed = (bits + (bits >> 24)) & 0xFFFFFFu;
  }
  // Zero skips the step, so Rnd(0) gives the number of the current state again. The unsigned
  // product may wrap at 2^32 without harm, since 2^24 divides it and the mask keeps the low 24
  // bits.
  if (x != 0) en.rnd_seed = (en.rnd_seed * 1140671485u + 12820163u) & 0xFFFFFFu;
  // A 24-bit state fits a float exactly, so the result reaches at most 16777215 / 16777216 and
  // stays below 1.
  en.last_rnd = static_cast<float>(en.rnd_seed) / 16777216.0f;
  return Variant::from_r4(en.last_rnd);
}

bool numeric_text(const Variant& v) {
  return v.vt() == plat::VT_BSTR && v.to_double().ok();
}

// --- type information ---

Variant f_isarray(VbsEngine&, Frame&, Variant* a, int) { return Variant::from_bool(arg(a, 0).is_array()); }
// Like its neighbours, this looks at the argument through arg() and not val(), so an object is
// judged as an object and its plain value is not asked for.
Variant f_isempty(VbsEngine&, Frame&, Variant* a, int) { return Variant::from_bool(arg(a, 0).vt() == plat::VT_EMPTY); }
Variant f_isnull(VbsEngine&, Frame&, Variant* a, int) { return Variant::from_bool(arg(a, 0).vt() == plat::VT_NULL); }

// Goes by the type alone, so Nothing, an object type with a null pointer, counts as an object too.
Variant f_isobject(VbsEngine&, Frame&, Variant* a, int) {
  const auto vt = arg(a, 0).vt();
  return Variant::from_bool(vt == plat::VT_DISPATCH || vt == plat::VT_UNKNOWN);
}

Variant f_isnumeric(VbsEngine& en, Frame&, Variant* a, int) {
  const Variant& v = arg(a, 0);
  if (v.vt() == plat::VT_DISPATCH) {
    // An object is judged by its plain value. If getting that raises a script error the answer is
    // False, because a test should not stop the script; other exceptions pass through.
    try {
      const Variant p = en.plain(v);
      return Variant::from_bool(p.vt() != plat::VT_NULL && (p.vt() != plat::VT_BSTR || numeric_text(p)) &&
                                p.to_double().ok());
    } catch (const VbsError&) {
      return Variant::from_bool(false);
    }
  }
  // Decided by type, not by whether a conversion would succeed: Empty and Boolean are numeric,
  // while a Date falls to the default and is not.
  switch (v.vt()) {
    case plat::VT_EMPTY: case plat::VT_I2: case plat::VT_I4: case plat::VT_R4: case plat::VT_R8: case plat::VT_CY:
    case plat::VT_BOOL: case plat::VT_UI1:
      return Variant::from_bool(true);
    case plat::VT_BSTR: return Variant::from_bool(numeric_text(v));
    default: return Variant::from_bool(false);
  }
}

// Accepts dates and text that date_from_text() can read. Plain numbers give False, although CDate
// takes them.
Variant f_isdate(VbsEngine&, Frame&, Variant* a, int) {
  const Variant& v = arg(a, 0);
  if (v.vt() == plat::VT_DATE) return Variant::from_bool(true);
  double d;
  return Variant::from_bool(v.vt() == plat::VT_BSTR &&
                            date_from_text(std::u16string_view(v.bstr() ? v.bstr() : u"", SysStringLen(v.bstr())), d));
}

Variant f_typename(VbsEngine&, Frame&, Variant* a, int) {
  return text(plat::cp1251_to_utf16(type_name_of(arg(a, 0))));
}

Variant f_vartype(VbsEngine&, Frame&, Variant* a, int) {
  const Variant& v = arg(a, 0);
  // Arrays are reported as arrays of Variant whatever the flags say: 8192 + 12 = 8204.
  if (v.is_array()) return Variant::from_i4(plat::VT_ARRAY | plat::VT_VARIANT);
  return Variant::from_i4(v.vt() & plat::VT_TYPEMASK);
}

// --- dates and times ---

struct Parts {
  // Month and day count from 1. The order matches the index that f_part takes: 0 is the year and 5
  // the second.
  int y, m, d, hh, mi, ss;
};

// A date's day and time as its text shows them: the time rounded to the
// second, one that rounds up to midnight on the next day (only the last
// moments of 31.12.9999, which has none, stay on it at 23:59:59).
plat::OleDayTime day_time_of(double date) {
  const plat::OleDayTime t = plat::ole_day_time(date, plat::DayEnd::next_day);
  return t.day > plat::kOleLastDay ? plat::ole_day_time(date, plat::DayEnd::last_second) : t;
}

// Not the same as floor() before 30.12.1899: -1.75 is 18:00 on day -1, while floor() would give
// day -2.
double day_of(double date) { return static_cast<double>(day_time_of(date).day); }

// Moves a date on by days (fractions for hours and less), on the straight
// count that runs through 30.12.1899.
double date_plus(double date, double days) {
  // Adding to the stored value directly goes wrong on negative days. 29.12.1899 6:00 is -1.25, or
  // -0.75 on the straight count; 12 hours more give -0.25 there, which is stored as -1.75, 18:00
  // of the same day. A direct sum would be -0.75, a time on the next day.
  return plat::ole_from_linear_days(plat::ole_to_linear_days(date) + days);
}

Parts parts_of(double date) {
  const plat::OleDayTime t = day_time_of(date);
  const plat::CivilDate c = plat::civil_from_ole_day(t.day);
  // Splits the seconds of the day: 3725 gives hour 1, minute 62 % 60 = 2 and second 5.
  return {c.year, c.month, c.day, t.seconds / 3600, t.seconds / 60 % 60, t.seconds % 60};
}

// Day and time are joined by the calendar function and not added, since on negative days the time
// has to move away from zero.
double serial_of(int y, int m, int d, int hh = 0, int mi = 0, int ss = 0) {
  return plat::ole_from_day_time(plat::ole_day_from_civil(y, m, d), hh * 3600.0 + mi * 60.0 + ss);
}

// The range check for calculated dates; date_arg() checks the numbers that come in, this one the
// results.
Variant date_value(double d) {
  if (!in_date_range(d)) raise(kInvalidCall);
  return Variant::from_date(d);
}

// Local time in whole seconds. localtime_r fills a buffer of the caller, so no static one is
// shared between threads.
double now_serial() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  return serial_of(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

Variant f_now(VbsEngine&, Frame&, Variant*, int) { return Variant::from_date(now_serial()); }
Variant f_date(VbsEngine&, Frame&, Variant*, int) { return Variant::from_date(std::floor(now_serial())); }
Variant f_time(VbsEngine&, Frame&, Variant*, int) {
  const double n = now_serial();
  // The fraction alone is a time on day 0. Taking it by floor() is right because the present lies
  // on the positive side of the day count.
  return Variant::from_date(n - std::floor(n));
}

Variant f_timer(VbsEngine&, Frame&, Variant*, int) {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  // Seconds since local midnight with milliseconds. A float has 24 significant bits, so from 65536
  // seconds on, late in the evening, the value moves in steps of 1/128 second.
  return Variant::from_r4(static_cast<float>(tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec) + static_cast<float>(ms) / 1000.0f);
}

template <int Which>
Variant f_part(VbsEngine& en, Frame&, Variant* a, int) {
  if (is_null(en, a, 0)) return Variant::null();
  const Parts p = parts_of(date_arg(en, a, 0));
  const int v[] = {p.y, p.m, p.d, p.hh, p.mi, p.ss};
  return Variant::from_i2(static_cast<std::int16_t>(v[Which]));
}

// Gives 1 for the day that opens the week and 7 for the last; first has to be 1 (Sunday) to 7.
// Adding 7 before the second remainder corrects negative days: day 0, a Saturday, gives (-1 + 7) %
// 7 + 1 = 7. With first = 2 a Sunday becomes (1 - 2 + 7) % 7 + 1 = 7.
int weekday_of(double date, int first) {
  const auto day = static_cast<long>(day_of(date));
  const int sunday_based = static_cast<int>(((day - 1) % 7 + 7) % 7) + 1;  // 1 = Sunday (31.12.1899 was a Sunday)
  return (sunday_based - first + 7) % 7 + 1;
}

Variant f_weekday(VbsEngine& en, Frame&, Variant* a, int n) {
  if (is_null(en, a, 0)) return Variant::null();
  std::int32_t first = lng_or(en, a, n, 1, 1);
  if (first == 0) first = 2;  // the system's first day: Monday here
  if (first < 1 || first > 7) raise(kInvalidCall);
  return Variant::from_i2(static_cast<std::int16_t>(weekday_of(date_arg(en, a, 0), first)));
}

Variant f_dateserial(VbsEngine& en, Frame&, Variant* a, int) {
  int y = lng(en, a, 0);
  // The same window for two-digit years as in date_from_text(): 0 to 29 are 2000 to 2029, 30 to 99
  // are 1930 to 1999.
  if (y >= 0 && y < 100) y += y < 30 ? 2000 : 1900;
  const std::int32_t m = lng(en, a, 1), d = lng(en, a, 2);
  if (std::abs(m) > 100000 || std::abs(d) > 10000000) raise(kInvalidCall);
  // Counts from the first of the month, so days outside the month run on into its neighbours:
  // DateSerial(2024, 2, 30) is 1.3.2024 and DateSerial(2024, 1, 0) is 31.12.2023. A month outside
  // 1 to 12 is passed to the calendar function as it is.
  return date_value(static_cast<double>(plat::ole_day_from_civil(y, m, 1) + (d - 1)));
}

Variant f_timeserial(VbsEngine& en, Frame&, Variant* a, int) {
  // Everything is added up in seconds first, so minutes and seconds may exceed 59: TimeSerial(1,
  // 90, 0) is 9000 seconds, which is 2:30.
  const double secs = num(en, a, 0) * 3600 + num(en, a, 1) * 60 + num(en, a, 2);
  return date_value(secs / 86400.0);
}

Variant f_datevalue(VbsEngine& en, Frame&, Variant* a, int) {
  // Uses day_of(), so a time that rounds up to midnight moves the result to the next day, in step
  // with what Day and Year give for the same value.
  return Variant::from_date(day_of(date_arg(en, a, 0)));
}

Variant f_timevalue(VbsEngine& en, Frame&, Variant* a, int) {
  return Variant::from_date(day_time_of(date_arg(en, a, 0)).seconds / 86400.0);
}

// Intervals of DateAdd, DateDiff and DatePart.
enum class DateUnit { year, quarter, month, day_of_year, day, weekday, week, hour, minute, second };

// Case does not matter. The month is "m" and the minute "n". There is no return after the final
// raise(), so the function depends on raise() not coming back.
DateUnit interval(VbsEngine& en, Variant* a, int i) {
  const std::u16string s = plat::text_lower(str(en, a, i));
  if (s == u"yyyy") return DateUnit::year;
  if (s == u"q") return DateUnit::quarter;
  if (s == u"m") return DateUnit::month;
  if (s == u"y") return DateUnit::day_of_year;
  if (s == u"d") return DateUnit::day;
  if (s == u"w") return DateUnit::weekday;
  if (s == u"ww") return DateUnit::week;
  if (s == u"h") return DateUnit::hour;
  if (s == u"n") return DateUnit::minute;
  if (s == u"s") return DateUnit::second;
  raise(kInvalidCall);
}

Variant f_dateadd(VbsEngine& en, Frame&, Variant* a, int) {
  const DateUnit u = interval(en, a, 0);
  // Fractions are cut towards zero: 1.9 counts as 1 and -1.9 as -1.
  const double k = std::trunc(num(en, a, 1));
  const double d = date_arg(en, a, 2);
  // With at most ten million, the product with 12 for years stays well inside an int.
  if (std::fabs(k) > 1e7) raise(kInvalidCall);
  switch (u) {
    case DateUnit::year: case DateUnit::quarter: case DateUnit::month: {
      Parts p = parts_of(d);
      const int months = static_cast<int>(k) * (u == DateUnit::year ? 12 : u == DateUnit::quarter ? 3 : 1);
      // Works on months counted from 0. January less one month is -1: the division gives 0 and the
      // remainder -1, so the lines below add 12 and borrow a year, which makes December of the
      // year before.
      int y = p.y + (p.m - 1 + months) / 12;
      int m = (p.m - 1 + months) % 12;
      if (m < 0) m += 12, --y;
      ++m;
      const int last = plat::days_in_month(y, m);
      // The day is held to the length of the target month: 31.1.2024 plus one month is 29.2.2024,
      // and 29.2.2024 plus one year is 28.2.2025.
      return date_value(serial_of(y, m, std::min(p.d, last), p.hh, p.mi, p.ss));
    }
    // The three day units all add plain days; "w" does not skip weekends.
    case DateUnit::day: case DateUnit::day_of_year: case DateUnit::weekday: return date_value(date_plus(d, k));
    case DateUnit::week: return date_value(date_plus(d, 7 * k));
    case DateUnit::hour: return date_value(date_plus(d, k / 24.0));
    case DateUnit::minute: return date_value(date_plus(d, k / 1440.0));
    case DateUnit::second: return date_value(date_plus(d, k / 86400.0));
  }
  return Variant();
}

Variant f_datediff(VbsEngine& en, Frame&, Variant* a, int n) {
  const DateUnit u = interval(en, a, 0);
  const double d1 = date_arg(en, a, 1), d2 = date_arg(en, a, 2);
  std::int32_t first = lng_or(en, a, n, 3, 1);
  if (first == 0) first = 2;
  const Parts p1 = parts_of(d1), p2 = parts_of(d2);
  // Hours, minutes and seconds are measured on the straight count, since the stored values run
  // backwards within a day before 30.12.1899.
  const double line1 = plat::ole_to_linear_days(d1), line2 = plat::ole_to_linear_days(d2);
  double r = 0;
  switch (u) {
    // Years, quarters and months count calendar boundaries and not elapsed time: 31.12.2023 to
    // 1.1.2024 is one year, one quarter and one month.
    case DateUnit::year: r = p2.y - p1.y; break;
    case DateUnit::quarter: r = (p2.y * 4 + (p2.m - 1) / 3) - (p1.y * 4 + (p1.m - 1) / 3); break;
    case DateUnit::month: r = (p2.y * 12 + p2.m) - (p1.y * 12 + p1.m); break;
    case DateUnit::day: case DateUnit::day_of_year: r = day_of(d2) - day_of(d1); break;
    // Counts full spans of seven days between the dates: six days apart gives 0 and thirteen gives
    // 1.
    case DateUnit::weekday: r = std::trunc((day_of(d2) - day_of(d1)) / 7); break;
    // Moves both dates back to the first day of their weeks and counts the weeks between, so with
    // Sunday first, a Saturday and the Sunday after it are one week apart.
    case DateUnit::week: {
      const double w1 = day_of(d1) - (weekday_of(d1, first) - 1);
      const double w2 = day_of(d2) - (weekday_of(d2, first) - 1);
      r = (w2 - w1) / 7;
      break;
    }
    // Counts the hour marks passed, so 10:59 to 11:01 gives 1. The small addition covers times
    // such as 3:00 that a double holds slightly too low; without it they would fall into the hour
    // before. Minutes work the same way.
    case DateUnit::hour: r = std::floor(line2 * 24 + 1e-9) - std::floor(line1 * 24 + 1e-9); break;
    case DateUnit::minute: r = std::floor(line2 * 1440 + 1e-7) - std::floor(line1 * 1440 + 1e-7); break;
    // Seconds are rounded to the nearest and not cut down, for the same inexact fractions.
    case DateUnit::second: r = static_cast<double>(std::llround(line2 * 86400) - std::llround(line1 * 86400)); break;
  }
  // Seconds pass the limit of a Long after about 68 years, so the range is tested before the cast.
  if (std::fabs(r) > 2147483647.0) raise(kOverflow);
  return Variant::from_i4(static_cast<std::int32_t>(r));
}

Variant f_datepart(VbsEngine& en, Frame&, Variant* a, int n) {
  const DateUnit u = interval(en, a, 0);
  const double d = date_arg(en, a, 1);
  std::int32_t first = lng_or(en, a, n, 2, 1);
  if (first == 0) first = 2;
  const Parts p = parts_of(d);
  int r = 0;
  switch (u) {
    case DateUnit::year: r = p.y; break;
    case DateUnit::quarter: r = (p.m - 1) / 3 + 1; break;
    case DateUnit::month: r = p.m; break;
    // The first of January is day 1, hence the added one.
    case DateUnit::day_of_year: r = static_cast<int>(day_of(d) - static_cast<double>(plat::ole_day_from_civil(p.y, 1, 1))) + 1; break;
    case DateUnit::day: r = p.d; break;
    case DateUnit::weekday: r = weekday_of(d, first); break;
    case DateUnit::week: {
      const auto jan1 = static_cast<double>(plat::ole_day_from_civil(p.y, 1, 1));
      // Week 1 is the one that holds January 1, however short, and a new week begins on each first
      // day. 1.1.2023 was a Sunday, place 7 when Monday is first: that day gives (0 + 6) / 7 + 1 =
      // 1, and 2.1.2023 gives (1 + 6) / 7 + 1 = 2.
      r = static_cast<int>((day_of(d) - jan1 + (weekday_of(jan1, first) - 1)) / 7) + 1;
      break;
    }
    case DateUnit::hour: r = p.hh; break;
    case DateUnit::minute: r = p.mi; break;
    case DateUnit::second: r = p.ss; break;
  }
  return Variant::from_i4(r);
}

// Names under the locale the scripts see (1049).
constexpr const char16_t* kMonths[] = {u"январь", u"февраль", u"март", u"апрель", u"май", u"июнь",
                                       u"июль", u"август", u"сентябрь", u"октябрь", u"ноябрь", u"декабрь"};
// The genitive forms, which Russian needs after a day number; f_formatdatetime() uses them for the
// long date.
constexpr const char16_t* kMonthsOf[] = {u"января", u"февраля", u"марта", u"апреля", u"мая", u"июня",
                                         u"июля", u"августа", u"сентября", u"октября", u"ноября", u"декабря"};
constexpr const char16_t* kMonthsShort[] = {u"янв", u"фев", u"мар", u"апр", u"май", u"июн",
                                            u"июл", u"авг", u"сен", u"окт", u"ноя", u"дек"};
// Starts with Sunday, which f_weekdayname() counts on when it works out the index; the short names
// keep the same order.
constexpr const char16_t* kDays[] = {u"воскресенье", u"понедельник", u"вторник", u"среда",
                                     u"четверг", u"пятница", u"суббота"};
constexpr const char16_t* kDaysShort[] = {u"Вс", u"Пн", u"Вт", u"Ср", u"Чт", u"Пт", u"Сб"};

Variant f_monthname(VbsEngine& en, Frame&, Variant* a, int n) {
  const std::int32_t m = lng(en, a, 0);
  if (m < 1 || m > 12) raise(kInvalidCall);
  const bool abbrev = !missing(a, n, 1) && lng(en, a, 1) != 0;
  return text((abbrev ? kMonthsShort : kMonths)[m - 1]);
}

Variant f_weekdayname(VbsEngine& en, Frame&, Variant* a, int n) {
  const std::int32_t w = lng(en, a, 0);
  const bool abbrev = !missing(a, n, 1) && lng(en, a, 1) != 0;
  std::int32_t first = lng_or(en, a, n, 2, 1);
  if (first == 0) first = 2;
  if (w < 1 || w > 7 || first < 1 || first > 7) raise(kInvalidCall);
  // Turns a place in the week into an index from Sunday: with Monday first (2), day 1 gives (0 +
  // 1) % 7 = 1, Monday, and day 7 gives (6 + 1) % 7 = 0, Sunday.
  const int index = (w - 1 + first - 1) % 7;
  return text((abbrev ? kDaysShort : kDays)[index]);
}

// --- formatting (C locale: '.' decimals, ',' groups when asked) ---

std::u16string format_number(double x, int digits, int leading, int parens, int group) {
  // Any negative number of digits means the default of two.
  if (digits < 0) digits = 2;
  if (digits > 99) raise(kInvalidCall);
  // A number that rounds to zero loses its sign: -0.004 with two digits lies under the threshold
  // of 0.005 and is written "0.00", not "-0.00".
  const bool negative = x < 0 && std::fabs(x) >= 0.5 * std::pow(10.0, -digits);
  std::string s = plat::c_format("%.*f", digits, std::fabs(x));
  std::size_t point = s.find('.');
  std::string whole = s.substr(0, point == std::string::npos ? s.size() : point);
  std::string frac = point == std::string::npos ? std::string() : s.substr(point);
  if (group == -1 && whole.size() > 3) {
    std::string grouped;
    for (std::size_t i = 0; i < whole.size(); ++i) {
      // A comma goes in wherever a multiple of three digits remains: 1234567 gets one before index
      // 1 and one before index 4, giving 1,234,567.
      if (i && (whole.size() - i) % 3 == 0) grouped += ',';
      grouped += whole[i];
    }
    whole = grouped;
  }
  // The zero is dropped only when decimals follow, so 0.5 may become ".50" but a bare "0" is kept.
  if (whole == "0" && !frac.empty() && leading == 0) whole.clear();
  std::string out = whole + frac;
  if (negative) out = parens == -1 ? "(" + out + ")" : "-" + out;
  return plat::cp1251_to_utf16(out);
}

Variant format_common(VbsEngine& en, Variant* a, int n, double scale, const char16_t* suffix) {
  const double x = num(en, a, 0) * scale;
  // Left-out arguments mean two decimals, a leading zero, a minus sign and no grouping.
  // vbUseDefault (-2) leads to the same choices, because parentheses and grouping ask for exactly
  // -1 and the leading zero goes only for 0.
  std::u16string s = format_number(x, lng_or(en, a, n, 1, -1), lng_or(en, a, n, 2, -1), lng_or(en, a, n, 3, 0),
                                   lng_or(en, a, n, 4, 0));
  return text(s + suffix);
}

Variant f_formatnumber(VbsEngine& en, Frame&, Variant* a, int n) { return format_common(en, a, n, 1, u""); }
Variant f_formatcurrency(VbsEngine& en, Frame&, Variant* a, int n) { return format_common(en, a, n, 1, u""); }
// The scale is applied before rounding: 0.256 becomes 25.6 and is written "25.60%".
Variant f_formatpercent(VbsEngine& en, Frame&, Variant* a, int n) { return format_common(en, a, n, 100, u"%"); }

Variant f_formatdatetime(VbsEngine& en, Frame&, Variant* a, int n) {
  const double d = date_arg(en, a, 0);
  const std::int32_t kind = lng_or(en, a, n, 1, 0);
  const Parts p = parts_of(d);
  std::string s;
  switch (kind) {
    // The general form is the text a Date turns into elsewhere, so it stays in step with
    // text_of().
    case 0: return text(text_of(Variant::from_date(d)));
    case 1:
      // Gives a text such as "5 мая 2024 г.", with the month names indexed from 0.
      return text(plat::cp1251_to_utf16(plat::c_format("%d ", p.d)) + kMonthsOf[p.m - 1] +
                  plat::cp1251_to_utf16(plat::c_format(" %d ", p.y)) + u"г.");
    case 2: s = plat::c_format("%02d.%02d.%04d", p.d, p.m, p.y); break;
    case 3: s = plat::c_format("%d:%02d:%02d", p.hh, p.mi, p.ss); break;
    case 4: s = plat::c_format("%02d:%02d", p.hh, p.mi); break;
    default: raise(kInvalidCall);
  }
  return text(plat::cp1251_to_utf16(s));
}

// --- the host ---

Variant f_msgbox(VbsEngine& en, Frame&, Variant* a, int n) {
  // The UI backend takes Windows-1251, so prompt and title are converted here, and the style
  // number is passed on unchanged.
  const std::string prompt = plat::utf16_to_cp1251(str(en, a, 0));
  const std::int32_t type = lng_or(en, a, n, 1, 0);
  const std::string title = missing(a, n, 2) ? std::string("VBScript") : plat::utf16_to_cp1251(str(en, a, 2));
  const int answer = plat::ui().message_box(en.site().window(), prompt.c_str(), title.c_str(), static_cast<unsigned>(type));
  return Variant::from_i4(answer);
}

Variant f_inputbox(VbsEngine& en, Frame&, Variant* a, int n) {
  const std::string prompt = plat::utf16_to_cp1251(str(en, a, 0));
  const std::string title = missing(a, n, 1) ? std::string("VBScript") : plat::utf16_to_cp1251(str(en, a, 1));
  std::string answer = missing(a, n, 2) ? std::string() : plat::utf16_to_cp1251(str(en, a, 2));
  // The variable goes in holding the default text and comes back holding the reply. When
  // ask_text() returns false the script gets empty text, the same as for an empty reply.
  if (!plat::ui().ask_text(en.site().window(), prompt.c_str(), title.c_str(), answer)) return text(u"");
  return text(plat::cp1251_to_utf16(answer));
}

Variant f_createobject(VbsEngine& en, Frame&, Variant* a, int) {
  const std::string progid = plat::utf16_to_cp1251(str(en, a, 0));
  const plat::ComPtr<plat::IDispatch> object = create_script_object(progid);
  if (!object) raise_named(kCantCreate, progid);
  // The ComPtr drops its reference on return, so the Variant has to hold one of its own, which
  // from_dispatch() takes.
  return Variant::from_dispatch(object.get());
}

// Raises at every call, like f_loadpicture() below; the table entry still lets the name resolve as
// a built-in.
Variant f_getobject(VbsEngine&, Frame&, Variant*, int) { raise(kCantCreate); }
Variant f_loadpicture(VbsEngine&, Frame&, Variant*, int) { raise(kInvalidCall); }

Variant f_getref(VbsEngine& en, Frame&, Variant* a, int) {
  const std::string name = plat::utf16_to_cp1251(str(en, a, 0));
  Proc* proc = en.find_proc(lower_key(name));
  if (proc == nullptr) raise(kInvalidCall);
  plat::IDispatch* ref = new_function_ref(en.life(), proc);
  Variant v = Variant::from_dispatch(ref);
  // The new object arrives with a reference that belongs to this function. The Variant has taken
  // its own by now, so this one is given back; without it the object would not be freed.
  ref->Release();
  return v;
}

// Passes on the frame of the caller, which lets the text reach the local variables there. Execute
// does the same, and the last argument of execute_text() tells it apart from ExecuteGlobal.
Variant f_eval(VbsEngine& en, Frame& f, Variant* a, int) { return en.eval_text(plat::utf16_to_cp1251(str(en, a, 0)), f); }

Variant f_execute(VbsEngine& en, Frame& f, Variant* a, int) {
  en.execute_text(plat::utf16_to_cp1251(str(en, a, 0)), f, false);
  return Variant();
}

Variant f_executeglobal(VbsEngine& en, Frame& f, Variant* a, int) {
  en.execute_text(plat::utf16_to_cp1251(str(en, a, 0)), f, true);
  return Variant();
}

Variant f_err(VbsEngine& en, Frame&, Variant*, int) { return Variant::from_dispatch(en.err_object()); }

Variant f_getlocale(VbsEngine& en, Frame&, Variant*, int) { return Variant::from_i4(static_cast<std::int32_t>(en.locale)); }

Variant f_setlocale(VbsEngine& en, Frame&, Variant* a, int n) {
  // Read before the change, because the function returns the earlier setting. A missing argument
  // or 0 selects 1049.
  const Variant old = Variant::from_i4(static_cast<std::int32_t>(en.locale));
  const std::int32_t lcid = lng_or(en, a, n, 0, 1049);
  en.locale = static_cast<plat::LCID>(lcid == 0 ? 1049 : lcid);
  return old;
}

Variant f_scriptengine(VbsEngine&, Frame&, Variant*, int) { return text(u"VBScript"); }
Variant f_major(VbsEngine&, Frame&, Variant*, int) { return Variant::from_i4(5); }
Variant f_minor(VbsEngine&, Frame&, Variant*, int) { return Variant::from_i4(8); }
Variant f_build(VbsEngine&, Frame&, Variant*, int) { return Variant::from_i4(1); }

// Stands for no practical limit on the number of arguments.
constexpr int kMany = 1 << 20;

// Each entry gives the name, the least and greatest number of arguments, and the function. The
// position is the number that builtin_index() hands out and builtin_at() takes back. The functions
// read their required arguments without looking at the count, so the least number must cover every
// argument that is not guarded by missing() or a test of n.
constexpr Builtin kBuiltins[] = {
    {"Abs", 1, 1, f_abs},
    {"Array", 0, kMany, f_array},
    {"Asc", 1, 1, f_asc},
    {"AscW", 1, 1, f_ascw},
    {"Atn", 1, 1, f_math<d_atan>},
    {"CBool", 1, 1, f_cbool},
    {"CByte", 1, 1, f_cbyte},
    {"CCur", 1, 1, f_ccur},
    {"CDate", 1, 1, f_cdate},
    {"CDbl", 1, 1, f_cdbl},
    {"Chr", 1, 1, f_chr},
    {"ChrW", 1, 1, f_chrw},
    {"CInt", 1, 1, f_cint},
    {"CLng", 1, 1, f_clng},
    {"Cos", 1, 1, f_math<d_cos>},
    {"CreateObject", 1, 2, f_createobject},
    {"CSng", 1, 1, f_csng},
    {"CStr", 1, 1, f_cstr},
    {"Date", 0, 0, f_date},
    {"DateAdd", 3, 3, f_dateadd},
    {"DateDiff", 3, 5, f_datediff},
    {"DatePart", 2, 4, f_datepart},
    {"DateSerial", 3, 3, f_dateserial},
    {"DateValue", 1, 1, f_datevalue},
    {"Day", 1, 1, f_part<2>},
    {"Err", 0, 0, f_err},
    {"Eval", 1, 1, f_eval},
    {"Execute", 1, 1, f_execute},
    {"ExecuteGlobal", 1, 1, f_executeglobal},
    {"Exp", 1, 1, f_math<d_exp>},
    {"Filter", 2, 4, f_filter},
    {"Fix", 1, 1, f_fix},
    {"FormatCurrency", 1, 5, f_formatcurrency},
    {"FormatDateTime", 1, 2, f_formatdatetime},
    {"FormatNumber", 1, 5, f_formatnumber},
    {"FormatPercent", 1, 5, f_formatpercent},
    {"GetLocale", 0, 0, f_getlocale},
    {"GetObject", 0, 2, f_getobject},
    {"GetRef", 1, 1, f_getref},
    {"Hex", 1, 1, f_hex},
    {"Hour", 1, 1, f_part<3>},
    {"InputBox", 1, 7, f_inputbox},
    {"InStr", 2, 4, f_instr},
    {"InStrRev", 2, 4, f_instrrev},
    {"Int", 1, 1, f_int},
    {"IsArray", 1, 1, f_isarray},
    {"IsDate", 1, 1, f_isdate},
    {"IsEmpty", 1, 1, f_isempty},
    {"IsNull", 1, 1, f_isnull},
    {"IsNumeric", 1, 1, f_isnumeric},
    {"IsObject", 1, 1, f_isobject},
    {"Join", 1, 2, f_join},
    {"LBound", 1, 2, f_lbound},
    {"LCase", 1, 1, f_lcase},
    {"Left", 2, 2, f_left},
    {"Len", 1, 1, f_len},
    {"LoadPicture", 1, 1, f_loadpicture},
    {"Log", 1, 1, f_log},
    {"LTrim", 1, 1, f_trim<true, false>},
    {"Mid", 2, 3, f_mid},
    {"Minute", 1, 1, f_part<4>},
    {"Month", 1, 1, f_part<1>},
    {"MonthName", 1, 2, f_monthname},
    {"MsgBox", 1, 5, f_msgbox},
    {"Now", 0, 0, f_now},
    {"Oct", 1, 1, f_oct},
    {"Replace", 3, 6, f_replace},
    {"RGB", 3, 3, f_rgb},
    {"Right", 2, 2, f_right},
    {"Rnd", 0, 1, f_rnd},
    {"Round", 1, 2, f_round},
    {"RTrim", 1, 1, f_trim<false, true>},
    {"ScriptEngine", 0, 0, f_scriptengine},
    {"ScriptEngineBuildVersion", 0, 0, f_build},
    {"ScriptEngineMajorVersion", 0, 0, f_major},
    {"ScriptEngineMinorVersion", 0, 0, f_minor},
    {"Second", 1, 1, f_part<5>},
    {"SetLocale", 0, 1, f_setlocale},
    {"Sgn", 1, 1, f_sgn},
    {"Sin", 1, 1, f_math<d_sin>},
    {"Space", 1, 1, f_space},
    {"Split", 1, 4, f_split},
    {"Sqr", 1, 1, f_sqr},
    {"StrComp", 2, 3, f_strcomp},
    {"String", 2, 2, f_string},
    {"StrReverse", 1, 1, f_strreverse},
    {"Tan", 1, 1, f_math<d_tan>},
    {"Time", 0, 0, f_time},
    {"Timer", 0, 0, f_timer},
    {"TimeSerial", 3, 3, f_timeserial},
    {"TimeValue", 1, 1, f_timevalue},
    {"Trim", 1, 1, f_trim<true, true>},
    {"TypeName", 1, 1, f_typename},
    {"UBound", 1, 2, f_ubound},
    {"UCase", 1, 1, f_ucase},
    {"VarType", 1, 1, f_vartype},
    {"Weekday", 1, 2, f_weekday},
    {"WeekdayName", 1, 3, f_weekdayname},
    {"Year", 1, 1, f_part<0>},
};

// A null text marks a numeric constant; otherwise the number is not used.
struct Constant {
  const char* name;
  std::int32_t number;
  const char16_t* text;  // for the texts
};

// Colours keep red in the lowest byte, as RGB does. vbObjectError lies above the range of a signed
// 32-bit number and so is cast to its negative form, -2147221504.
constexpr Constant kConstants[] = {
    {"vbCr", 0, u"\r"}, {"vbLf", 0, u"\n"}, {"vbCrLf", 0, u"\r\n"}, {"vbNewLine", 0, u"\r\n"},
    {"vbTab", 0, u"\t"}, {"vbNullString", 0, u""}, {"vbBack", 0, u"\b"}, {"vbFormFeed", 0, u"\f"},
    {"vbVerticalTab", 0, u"\v"},
    {"vbTrue", -1, nullptr}, {"vbFalse", 0, nullptr}, {"vbUseDefault", -2, nullptr},
    {"vbBinaryCompare", 0, nullptr}, {"vbTextCompare", 1, nullptr}, {"vbDatabaseCompare", 2, nullptr},
    {"vbEmpty", 0, nullptr}, {"vbNull", 1, nullptr}, {"vbInteger", 2, nullptr}, {"vbLong", 3, nullptr},
    {"vbSingle", 4, nullptr}, {"vbDouble", 5, nullptr}, {"vbCurrency", 6, nullptr}, {"vbDate", 7, nullptr},
    {"vbString", 8, nullptr}, {"vbObject", 9, nullptr}, {"vbError", 10, nullptr}, {"vbBoolean", 11, nullptr},
    {"vbVariant", 12, nullptr}, {"vbDataObject", 13, nullptr}, {"vbDecimal", 14, nullptr}, {"vbByte", 17, nullptr},
    {"vbArray", 8192, nullptr},
    {"vbOKOnly", 0, nullptr}, {"vbOKCancel", 1, nullptr}, {"vbAbortRetryIgnore", 2, nullptr},
    {"vbYesNoCancel", 3, nullptr}, {"vbYesNo", 4, nullptr}, {"vbRetryCancel", 5, nullptr},
    {"vbCritical", 16, nullptr}, {"vbQuestion", 32, nullptr}, {"vbExclamation", 48, nullptr},
    {"vbInformation", 64, nullptr}, {"vbDefaultButton1", 0, nullptr}, {"vbDefaultButton2", 256, nullptr},
    {"vbDefaultButton3", 512, nullptr}, {"vbDefaultButton4", 768, nullptr}, {"vbApplicationModal", 0, nullptr},
    {"vbSystemModal", 4096, nullptr}, {"vbMsgBoxHelpButton", 16384, nullptr},
    {"vbMsgBoxSetForeground", 65536, nullptr}, {"vbMsgBoxRight", 524288, nullptr},
    {"vbMsgBoxRtlReading", 1048576, nullptr},
    {"vbOK", 1, nullptr}, {"vbCancel", 2, nullptr}, {"vbAbort", 3, nullptr}, {"vbRetry", 4, nullptr},
    {"vbIgnore", 5, nullptr}, {"vbYes", 6, nullptr}, {"vbNo", 7, nullptr},
    {"vbUseSystemDayOfWeek", 0, nullptr}, {"vbSunday", 1, nullptr}, {"vbMonday", 2, nullptr},
    {"vbTuesday", 3, nullptr}, {"vbWednesday", 4, nullptr}, {"vbThursday", 5, nullptr}, {"vbFriday", 6, nullptr},
    {"vbSaturday", 7, nullptr}, {"vbUseSystem", 0, nullptr}, {"vbFirstJan1", 1, nullptr},
    {"vbFirstFourDays", 2, nullptr}, {"vbFirstFullWeek", 3, nullptr},
    {"vbGeneralDate", 0, nullptr}, {"vbLongDate", 1, nullptr}, {"vbShortDate", 2, nullptr},
    {"vbLongTime", 3, nullptr}, {"vbShortTime", 4, nullptr},
    {"vbObjectError", static_cast<std::int32_t>(0x80040000u), nullptr},
    {"vbBlack", 0x000000, nullptr}, {"vbRed", 0x0000FF, nullptr}, {"vbGreen", 0x00FF00, nullptr},
    {"vbYellow", 0x00FFFF, nullptr}, {"vbBlue", 0xFF0000, nullptr}, {"vbMagenta", 0xFF00FF, nullptr},
    {"vbCyan", 0xFFFF00, nullptr}, {"vbWhite", 0xFFFFFF, nullptr},
};

}  // namespace

// Expects the key in lower case and returns -1 for an unknown name. The map is built at the first
// call, and C++ makes that initialisation happen once even with several threads.
int builtin_index(const std::string& key) {
  static const std::unordered_map<std::string, int> index = [] {
    std::unordered_map<std::string, int> m;
    for (std::size_t i = 0; i < std::size(kBuiltins); ++i) m.emplace(lower_key(kBuiltins[i].name), static_cast<int>(i));
    return m;
  }();
  const auto it = index.find(key);
  return it == index.end() ? -1 : it->second;
}

// Does not check the index, so the -1 of builtin_index() must be dealt with before.
const Builtin& builtin_at(int index) { return kBuiltins[index]; }

// Leaves out untouched when the name is unknown. The map holds pointers into the constant table,
// which lasts as long as the program.
bool builtin_constant(const std::string& key, Variant& out) {
  static const std::unordered_map<std::string, const Constant*> index = [] {
    std::unordered_map<std::string, const Constant*> m;
    for (const Constant& c : kConstants) m.emplace(lower_key(c.name), &c);
    return m;
  }();
  const auto it = index.find(key);
  if (it == index.end()) return false;
  out = it->second->text ? Variant::from_text(it->second->text) : Variant::from_i4(it->second->number);
  return true;
}

// Returns string literals, so the caller has nothing to free. Arrays are tested first because
// their type carries extra flags that no case below would match.
const char* type_name(const Variant& v) {
  if (v.is_array()) return "Variant()";
  switch (v.vt()) {
    case plat::VT_EMPTY: return "Empty";
    case plat::VT_NULL: return "Null";
    case plat::VT_I2: return "Integer";
    case plat::VT_I4: return "Long";
    case plat::VT_R4: return "Single";
    case plat::VT_R8: return "Double";
    case plat::VT_CY: return "Currency";
    case plat::VT_DATE: return "Date";
    case plat::VT_BSTR: return "String";
    // An object type with a null pointer is Nothing.
    case plat::VT_DISPATCH: return v.dispatch() ? "Object" : "Nothing";
    case plat::VT_ERROR: return "Error";
    case plat::VT_BOOL: return "Boolean";
    case plat::VT_UI1: return "Byte";
    case plat::VT_UNKNOWN: return "Unknown";
    default: return "Unknown";
  }
}

std::string type_name_of(const Variant& v) {
  if (v.vt() == plat::VT_DISPATCH && v.dispatch()) {
    // Instances of classes written in the script report the name of their class as it was
    // declared; other objects fall through to the general name.
    if (Instance* inst = own_instance(v.dispatch())) return inst->cls->name;
  }
  return type_name(v);
}

}  // namespace scripteng::vbs
