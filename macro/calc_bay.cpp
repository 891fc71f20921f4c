/*
 * Lays a row of elements out along one dimension and serves that to macros as a built-in. The
 * built-in reads and checks the arguments, passes plain structs to the layout, and writes results
 * back only once the layout is sound. The layout moves a cursor from one end to the other, up from
 * 0 in mode 0 and down from the total otherwise. Anchors cut the row into runs, and each run is
 * fitted between the cursor and the next anchor or the far end.
 */
#include "macro/calc_bay.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "geom/kernel/vec.h"
#include "macro/builtins.h"
#include "macro/value.h"

namespace {

constexpr double kBayMinSize = 36;
constexpr int kBayTooFew = 5946, kBayUnknownKind = 5947, kBayMisfit = 5948, kBaySmall = 5949,
              kBayWeight = 5950, kBayOutside = 5951, kBayPastEnd = 5952;
constexpr int kBayArgCount = 13044;

// A format text of the language filled and shown as a bare message.
template <typename... A>
void bay_show(int id, A... values) {
  // The language text is the format, so its fields must match the passed values in order and type:
  // the element number as an int, then doubles.
  char text[256];
  std::snprintf(text, sizeof text, txt_load(id), values...);
  msg_show(13001, text, 0);
}

int bay_refuse(BAY_REFUSAL* why, int text, int element, double first, double second) {
  *why = BAY_REFUSAL{text, element, first, second};
  return 0;
}

// A number truncated to 16 bits as the built-in reads mode, n and kinds.
int bay_short(double x) {
  // Clamped before the cast, which is undefined for values out of range; NaN fails both
  // comparisons and gives -32768. Fractions drop toward zero, so a kind of 2.9 counts as 2.
  if (!(x > -32769 && x < 32768)) return x > 0 ? 32767 : -32768;
  return static_cast<int>(std::trunc(x));
}

// Fits the waiting elements [from, to) into free space between the cursor
// and the next anchor (or the far end); the cursor moves past them.
int bay_fit(int mode, std::vector<BAY_ELEMENT>& e, std::size_t from, std::size_t to, double free, double* c,
            BAY_REFUSAL* why) {
  const double tol = geo_tolerance;
  double weights = 0;
  for (std::size_t k = from; k < to; ++k) {
    if (e[k].kind == 1) free -= e[k].size;
    if (e[k].kind == 3) weights += e[k].value;
  }
  // Elements that would overlap, or get a negative size, are refused.
  if (free < -tol) return bay_refuse(why, kBayMisfit, static_cast<int>(from) + 1, free, 0);
  if (weights > tol)
    for (std::size_t k = from; k < to; ++k)
      if (e[k].kind == 3) {
        // With 600 free and weights 1 and 2 the sizes become 200 and 400. With 90 free the first
        // would get 30, below 36, and the layout is refused.
        e[k].size = free / weights * e[k].value;
        if (e[k].size < kBayMinSize)
          return bay_refuse(why, kBayMisfit, static_cast<int>(k) + 1, e[k].size, kBayMinSize);
      }
  for (std::size_t k = from; k < to; ++k) {
    if (mode == 0) {
      e[k].position = *c;
      *c += e[k].size;
    } else {
      // Going down, the size comes off first, because the position is the lower edge in both
      // modes.
      e[k].position = *c - e[k].size;
      *c = e[k].position;
    }
  }
  return 1;
}

}  // namespace

int calc_bay_layout(int mode, double total, std::vector<BAY_ELEMENT>* elements, BAY_REFUSAL* why) {
  std::vector<BAY_ELEMENT>& e = *elements;
  const double tol = geo_tolerance;
  const std::size_t n = e.size();
  // A stretched element has no size until bay_fit shares out the room; its value is a weight.
  for (BAY_ELEMENT& x : e) x.size = x.kind == 3 ? 0 : x.value;
  double c = mode == 0 ? 0 : total;
  // First element still waiting for a place; at an anchor j the waiting run is [f, j).
  std::size_t f = 0;
  for (std::size_t j = 0; j < n; ++j) {
    if (e[j].kind != 2) continue;
    const int number = static_cast<int>(j) + 1;
    const double p = e[j].position, s = e[j].size;
    // With nothing waiting, no element can take up a difference, so the anchor's near edge must
    // meet the cursor within the tolerance.
    if (f == j) {
      if (mode == 0) {
        if (std::fabs(c - p) > tol) return bay_refuse(why, kBayMisfit, number, c, p);
        c = p + s;
        if (c > total + tol) return bay_refuse(why, kBayPastEnd, number, c, 0);
      } else {
        if (std::fabs(p + s - c) > tol) return bay_refuse(why, kBayMisfit, number, p + s, c);
        c = p;
        if (c < -tol) return bay_refuse(why, kBayPastEnd, number, c, 0);
      }
    } else {
      // Room up to the anchor's near edge: going up from 600 to an anchor at 1000 leaves 400;
      // going down from 2000 to an anchor at 1000 with size 300 leaves 700.
      if (!bay_fit(mode, e, f, j, mode == 0 ? p - c : c - p - s, &c, why)) return 0;
      // Past the anchor where it stands: fixed elements that leave a gap
      // before it must not pull what follows back over it.
      c = mode == 0 ? p + s : p;
    }
    f = j + 1;
  }
  if (f == n) {
    if (mode == 0 && std::fabs(c - total) > tol)
      return bay_refuse(why, kBayMisfit, static_cast<int>(n), c, total);
    return 1;
  }
  return bay_fit(mode, e, f, n, mode == 0 ? total - c : c, &c, why);
}

int calc_bay_builtin(int, int count, void* arguments) {
  MAC_REF* args = mac_args(arguments);
  const auto release_from = [&](int i) {
    for (; i < count; ++i) mac_release_temp(args[i]);
  };
  double mode_in = 0, total = 0, n_in = 0;
  if (!mac_get_number(args[0], &mode_in) || !mac_get_number(args[1], &total) || !mac_get_number(args[2], &n_in)) {
    release_from(1);
    return 0;
  }
  const int mode = bay_short(mode_in), n = bay_short(n_in);
  // Three leading arguments and three for each element, so n = 2 needs a count of 9.
  if (n < 1 || count != 3 * n + 3) {
    release_from(3);
    if (n < 1)
      msg_show(kBayTooFew, nullptr, 0);
    else
      msg_show(kBayArgCount, "CalcBay", 0);
    mac_set_error(MAC_ERR_NONE, nullptr);
    return 0;
  }
  const double tol = geo_tolerance;
  std::vector<BAY_ELEMENT> e(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    const int at = 3 + 3 * k;
    const auto fail = [&]() {
      mac_set_error(MAC_ERR_NONE, nullptr);
      return 0;
    };
    double kind = 0;
    if (!mac_get_number(args[at], &kind)) return 0;
    BAY_ELEMENT& x = e[static_cast<std::size_t>(k)];
    x.kind = bay_short(kind);
    // The position is read only for an anchor; for the other kinds that argument just receives the
    // result.
    if (x.kind == 2 && !mac_get_number(args[at + 2], &x.position)) return 0;
    if ((x.kind >= 1 && x.kind <= 3) && !mac_get_number(args[at + 1], &x.value)) return 0;
    switch (x.kind) {
      case 1:
      case 2:
        if (x.value < kBayMinSize) {
          bay_show(kBaySmall, k + 1, x.value, kBayMinSize);
          return fail();
        }
        if (x.kind == 2 && (x.position < -tol || x.position > total - x.value + tol)) {
          bay_show(kBayOutside, k + 1, x.position, x.position < -tol ? 0.0 : total - x.value);
          return fail();
        }
        break;
      case 3:
        if (x.value < tol) {
          bay_show(kBayWeight, k + 1, x.value);
          return fail();
        }
        break;
      default: {
        char kind_text[16];
        std::snprintf(kind_text, sizeof kind_text, "%d", x.kind);
        msg_show(kBayUnknownKind, kind_text, 0);
        return fail();
      }
    }
  }
  BAY_REFUSAL why{};
  // A refused layout returns the number 0, which the macro can test; the bad input above ends
  // without a result.
  if (!calc_bay_layout(mode, total, &e, &why)) {
    if (why.text == kBayPastEnd)
      bay_show(why.text, why.element, why.first);
    else
      bay_show(why.text, why.element, why.first, why.second);
    return mac_number_result(0);
  }
  // Every member must take a value before any is written: all or none.
  for (int k = 0; k < n; ++k)
    for (const int at : {4 + 3 * k, 5 + 3 * k})
      if (!mac_slot(args[at])) {
        mac_call_error_hook(nullptr);
        return 0;
      }
  for (int k = 0; k < n; ++k) {
    const BAY_ELEMENT& x = e[static_cast<std::size_t>(k)];
    // The size replaces the value in the caller's variable, so a stretched element's weight is
    // gone after the call.
    if (!mac_store_value(args[4 + 3 * k], MAC_NUMBER, &x.size)) return 0;
    if (!mac_store_value(args[5 + 3 * k], MAC_NUMBER, &x.position)) return 0;
  }
  return mac_number_result(1);
}

void mac_calc_bay_install() {
  static const std::int16_t kCodes[] = {473, -1};
  mac_builtin_set_handler(&calc_bay_builtin, kCodes);
}
