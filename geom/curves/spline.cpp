// The spline record, its object data, homogeneous points and the messages.
#include "geom/curves/spline.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/msg/ui_text.h"
#include "platform/libraries/boundary.h"

namespace {

// The params array has no capacity field of its own; its length is always derived from these two,
// so this must be read before either of them changes.
int params_cap(const SPLINE* s) { return s->fit_cap > s->ctrl_cap ? s->fit_cap : s->ctrl_cap; }

void free_null(void* p) {
  if (p) VFree(p);
}

// A new block of `want` elements holding the first `keep` of `old`.
void* resized(const void* old, int keep, int want, std::size_t size) {
  // The new block comes zero-filled, so elements past keep start at zero. The old block is not
  // released here, and a want of 0 also gives null, which the caller has to tell apart from a
  // failed allocation.
  void* block = spl_alloc(want, static_cast<std::int64_t>(size));
  if (block && old && keep > 0) std::memcpy(block, old, static_cast<std::size_t>(keep) * size);
  return block;
}

int max_of(int a, int b) { return a > b ? a : b; }

// Object data a record can be built from without reading past its arrays.
bool data_sound(const SPLINE_DATA* d) {
  // Masking out the two optional bits must leave exactly the base kind: 0x304 passes, 0x305 does
  // not.
  if ((d->kind & ~(SPL_DATA_CLOSED | SPL_DATA_CTRL)) != SPL_DATA_KIND) return false;
  if (d->point_count < 0 || d->extra_count < 0 || d->knot_count < 0 || d->degree < 1) return false;
  if ((d->point_count > 0 && !d->points) || (d->extra_count > 0 && !d->extra) || (d->knot_count > 0 && !d->knots))
    return false;
  const int f = d->point_count;
  for (int i = 0; i < f; ++i)
    if (!vec3_is_finite(&d->points[i])) return false;
  for (int i = 0; i < d->knot_count; ++i)
    if (!std::isfinite(d->knots[i]) || (i > 0 && d->knots[i] < d->knots[i - 1])) return false;
  // The degree is lowered to what f points can carry: 3 points with degree 5 give 2. Without
  // points it is -1, which fails below as soon as knots come with the data.
  int p = d->degree < f - 1 ? d->degree : f - 1;
  if (d->kind & SPL_DATA_CTRL) {
    // Fewer weights than points are accepted, as the fill gives the remaining points weight 1.
    // More weights than points are refused.
    if (d->extra_count > f) return false;
    for (int i = 0; i < d->extra_count; ++i) {
      const double w = d->extra[i].v.y;
      if (!std::isfinite(w) || w <= 0) return false;
    }
    // 4 control points of degree 3 need 4 + 3 + 1 = 8 knots, unless the knots are left to be
    // computed.
    return d->knot_count == 0 || (p >= 1 && d->knot_count == f + p + 1);
  }
  // This table repeats the choice spline_fill_from_object_data makes among the tangent records:
  // the first valid record for an index wins, while duplicates and indices out of range are
  // skipped. The two must stay in step, or the knot count checked here would belong to another
  // interpolation kind than the one rebuilt.
  std::vector<SPLINE_TANGENT> tangents(static_cast<std::size_t>(f > 0 ? f : 1), SPLINE_TANGENT{});
  int given = 0;
  for (int i = 0; i < d->extra_count; ++i) {
    const SPLINE_EXTRA& e = d->extra[i];
    if (!vec3_is_finite(&e.v)) return false;
    if (e.index >= 0 && e.index < f && !tangents[e.index].given) {
      tangents[e.index] = {e.v, 1};
      ++given;
    }
  }
  if (d->knot_count == 0) return true;
  if (p < 1) return false;
  const int kind = spline_kind_of(d->kind & SPL_DATA_CLOSED ? SPL_CLOSED : 0, given, tangents.data());
  return d->knot_count == spline_fit_knot_count(kind, f, p, d->points, tangents.data());
}

}  // namespace

void* spl_alloc(std::int64_t count, std::int64_t size) {
  if (count <= 0 || size <= 0) return nullptr;
  // Dividing instead of multiplying keeps the test itself from overflowing. For 8-byte elements
  // the limit is 268435455, or 2147483640 bytes, which still fits the 32-bit size passed to
  // VMalloc.
  if (count > (std::int64_t{1} << 31) / size - 1) return nullptr;
  if (plat::fault_code("spline.alloc") != S_OK) return nullptr;
  return VMalloc(static_cast<std::int32_t>(count * size));
}

// The sums are formed as int, so they pass 32767 without wrapping before they are compared. The
// params need no test, as their length is the larger of two capacities tested here.
int spline_check_room(int n, const SPLINE* s) {
  if (s->fit_cap + n <= SPL_MAX_COUNT && s->ctrl_cap + n <= SPL_MAX_COUNT && s->knot_cap + n <= SPL_MAX_COUNT &&
      s->tangent_cap + n <= SPL_MAX_COUNT)
    return 1;
  spline_error_message(SPL_ERR_CAPACITY);
  return 0;
}

int spline_reserve(SPLINE* s, int fit, int ctrl, int knots, int tangents) {
  // A request below the present capacity is raised to it, so nothing shrinks and passing 0 leaves
  // that array's size alone.
  fit = max_of(fit, s->fit_cap);
  ctrl = max_of(ctrl, s->ctrl_cap);
  knots = max_of(knots, s->knot_cap);
  tangents = max_of(tangents, s->tangent_cap);
  if (fit > SPL_MAX_COUNT || ctrl > SPL_MAX_COUNT || knots > SPL_MAX_COUNT || tangents > SPL_MAX_COUNT) {
    spline_error_message(SPL_ERR_CAPACITY);
    return 0;
  }
  if (fit == s->fit_cap && ctrl == s->ctrl_cap && knots == s->knot_cap && tangents == s->tangent_cap) return 1;
  const int pcap = max_of(fit, ctrl);
  // All five new blocks are made before an old one is released, so that a failure can drop the new
  // ones and leave the record as it was. This costs holding both sets for a moment.
  auto* nf = static_cast<D_POINT*>(resized(s->fit_points, s->fit_cap, fit, sizeof(D_POINT)));
  auto* nt = static_cast<SPLINE_TANGENT*>(resized(s->tangents, s->tangent_cap, tangents, sizeof(SPLINE_TANGENT)));
  auto* nc = static_cast<HPOINT*>(resized(s->ctrl, s->ctrl_cap, ctrl, sizeof(HPOINT)));
  // params_cap still sees the old capacities here, which is the number of parameters to copy; the
  // capacity fields are overwritten only at the end.
  auto* np = static_cast<double*>(resized(s->params, params_cap(s), pcap, sizeof(double)));
  auto* nk = static_cast<double*>(resized(s->knots, s->knot_cap, knots, sizeof(double)));
  // Null counts as failure only where elements were asked for.
  if ((fit > 0 && !nf) || (tangents > 0 && !nt) || (ctrl > 0 && !nc) || (pcap > 0 && !np) || (knots > 0 && !nk)) {
    for (void* p : {static_cast<void*>(nf), static_cast<void*>(nt), static_cast<void*>(nc),
                    static_cast<void*>(np), static_cast<void*>(nk)})
      free_null(p);
    spline_error_message(SPL_ERR_GROW);
    return 0;
  }
  free_null(s->fit_points);
  free_null(s->tangents);
  free_null(s->ctrl);
  free_null(s->params);
  free_null(s->knots);
  s->fit_points = nf;
  s->tangents = nt;
  s->ctrl = nc;
  s->params = np;
  s->knots = nk;
  s->fit_cap = static_cast<std::int16_t>(fit);
  s->ctrl_cap = static_cast<std::int16_t>(ctrl);
  s->knot_cap = static_cast<std::int16_t>(knots);
  s->tangent_cap = static_cast<std::int16_t>(tangents);
  return 1;
}

int spline_init(int degree, std::int32_t flags, SPLINE* s, int n) {
  // The record is cleared without releasing anything, so arrays it already owns must be freed by
  // the caller first. The nulls also let spline_free clean up after a partial allocation below.
  std::memset(s, 0, sizeof(*s));
  // The sum is taken in 64 bits so that large arguments cannot wrap. As degree is not negative,
  // the limit also holds for n, and the casts to 16 bits lose nothing.
  if (degree < 0 || n < 0 || std::int64_t{degree} + n + 1 > SPL_MAX_COUNT) {
    spline_error_message(SPL_ERR_CAPACITY);
    return 0;
  }
  s->flags = flags;
  s->degree = static_cast<std::int16_t>(degree);
  const std::int64_t knots = std::int64_t{degree} + n + 1;
  s->fit_points = spl_alloc_of<D_POINT>(n);
  s->tangents = spl_alloc_of<SPLINE_TANGENT>(n);
  s->ctrl = spl_alloc_of<HPOINT>(n);
  s->params = spl_alloc_of<double>(n);
  s->knots = spl_alloc_of<double>(knots);
  // With n = 0 the first four arrays are rightly null, but at least one knot is always requested.
  if ((n > 0 && (!s->fit_points || !s->tangents || !s->ctrl || !s->params)) || !s->knots) {
    spline_free(s);
    spline_error_message(SPL_ERR_MEMORY);
    return 0;
  }
  s->fit_cap = s->ctrl_cap = s->tangent_cap = static_cast<std::int16_t>(n);
  s->knot_cap = static_cast<std::int16_t>(knots);
  return 1;
}

void spline_free(SPLINE* s) {
  free_null(s->fit_points);
  free_null(s->tangents);
  free_null(s->ctrl);
  free_null(s->params);
  free_null(s->knots);
  // Zeroing the pointers and counts means that a second call finds nothing to free.
  std::memset(s, 0, sizeof(*s));
}

int spline_free_cb(void* record) {
  spline_free(static_cast<SPLINE*>(record));
  return 1;
}

int spline_grow(SPLINE* s, int n) {
  if (!spline_check_room(n, s)) return 0;
  if (n <= 0) return 1;
  return spline_reserve(s, s->fit_cap + n, s->ctrl_cap + n, s->knot_cap + n, s->tangent_cap + n);
}

// For example, degree 5 with 3 defining points gives 2, and a single point gives 0. The stored
// degree is untouched, so it takes effect again once enough points exist.
int spline_effective_degree(const SPLINE* s) {
  const int m = (s->flags & SPL_RATIONAL) ? s->ctrl_count : s->fit_count;
  int p = s->degree;
  while (p > 0 && m < p + 1) --p;
  return p;
}

int spline_from_bezier(const BEZIER_PIECE* piece, SPLINE* s, int weighted) {
  const int n = piece->degree;
  if (n < 1 || n >= BEZIER_MAX_POINTS) {
    std::memset(s, 0, sizeof(*s));
    spline_error_message(SPL_ERR_DEGREE);
    return 0;
  }
  // Capacity n + 1 brings n + (n + 1) + 1 knots, exactly the clamped vector of one Bézier piece:
  // degree 3 has 4 points and 8 knots.
  if (!spline_init(n, SPL_RATIONAL | SPL_FROM_BEZIER, s, n + 1)) return 0;
  for (int i = 0; i <= n; ++i) {
    const HPOINT& h = piece->points[i];
    if (weighted) {
      const D_POINT p = {h.x, h.y, h.z};
      hpoint_from_point(&s->ctrl[i], &p, h.w);
    } else {
      s->ctrl[i] = h;
    }
    // Parameters are evenly spaced over 0..1; a cubic gets 0, 1/3, 2/3 and 1.
    s->params[i] = static_cast<double>(i) / n;
  }
  s->fit_count = s->ctrl_count = static_cast<std::int16_t>(n + 1);
  s->tangent_count = 0;
  if (!nurbs_prepare(s, SPLK_OPEN, 1)) return 0;
  return spline_solve(s, SPLK_OPEN);
}

void spline_data_free(SPLINE_DATA* data) {
  free_null(data->points);
  free_null(data->extra);
  free_null(data->knots);
  std::memset(data, 0, sizeof(*data));
}

int spline_to_object_data(const SPLINE* s, SPLINE_DATA* data) {
  std::memset(data, 0, sizeof(*data));
  // The control points are counted in the fit form too, so a fit record must have been solved
  // before it can be stored.
  if (s->ctrl_count < s->degree + 1) {
    msg_show(SPL_TXT_TOO_FEW_CTRL, nullptr, 0);
    return 0;
  }
  const bool rational = (s->flags & SPL_RATIONAL) != 0;
  data->kind = static_cast<std::int16_t>(SPL_DATA_KIND | (rational ? SPL_DATA_CTRL : 0) |
                                         ((s->flags & SPL_CLOSED) ? SPL_DATA_CLOSED : 0));
  data->degree = s->degree;
  const int n = rational ? s->ctrl_count : s->fit_count;
  int extras = 0;
  if (rational) {
    extras = n;
  } else {
    // The given marks are counted rather than taking tangent_count, so the allocation matches what
    // the copy loop below writes.
    for (int i = 0; i < n; ++i) extras += s->tangents[i].given ? 1 : 0;
  }
  data->points = spl_alloc_of<D_POINT>(n);
  data->extra = spl_alloc_of<SPLINE_EXTRA>(extras);
  data->knots = spl_alloc_of<double>(s->knot_count);
  if ((n > 0 && !data->points) || (extras > 0 && !data->extra) || (s->knot_count > 0 && !data->knots)) {
    spline_data_free(data);
    return 0;
  }
  if (rational) {
    for (int i = 0; i < n; ++i) {
      double w = 1;
      hpoint_to_point(&s->ctrl[i], &data->points[i], &w);
      data->extra[i] = {{0, w, 0}, 0};
    }
  } else {
    int e = 0;
    for (int i = 0; i < n; ++i) {
      data->points[i] = s->fit_points[i];
      if (s->tangents[i].given) data->extra[e++] = {s->tangents[i].v, static_cast<std::int16_t>(i)};
    }
  }
  if (s->knot_count > 0) std::memcpy(data->knots, s->knots, sizeof(double) * static_cast<std::size_t>(s->knot_count));
  // The counts are set only once the arrays are filled; after a failed allocation data is all
  // zero.
  data->point_count = static_cast<std::int16_t>(n);
  data->extra_count = static_cast<std::int16_t>(extras);
  data->knot_count = s->knot_count;
  return 1;
}

int spline_from_object_data(const SPLINE_DATA* data, SPLINE* s) {
  std::memset(s, 0, sizeof(*s));
  if (!data_sound(data)) {
    spline_error_message(SPL_ERR_DEGREE);
    return 0;
  }
  const bool rational = (data->kind & SPL_DATA_CTRL) != 0;
  // The fit form needs a row per given tangent and, closed, two more control points and knots.
  const int n = rational ? data->point_count : data->point_count + data->extra_count + 2;
  if (!spline_init(data->degree, 0, s, n)) return 0;
  // The zeros keep the other capacities as they are; only the knots grow.
  if (data->knot_count > s->knot_cap && !spline_reserve(s, 0, 0, data->knot_count, 0)) {
    spline_free(s);
    return 0;
  }
  return spline_fill_from_object_data(data, s);
}

int spline_fill_from_object_data(const SPLINE_DATA* data, SPLINE* s) {
  // The data is checked before the record is touched, so refused data leaves the old curve in
  // place.
  if ((s->flags & SPL_FROM_BEZIER) || !data_sound(data)) {
    spline_error_message(SPL_ERR_DEGREE);
    return 0;
  }
  const bool rational = (data->kind & SPL_DATA_CTRL) != 0;
  const int f = data->point_count;
  // 5 fit points with 2 tangents ask for 9 entries, and at degree 3 for at least 13 knots.
  const int need = rational ? f : f + data->extra_count + 2;
  if (!spline_reserve(s, need, need, max_of(data->knot_count, need + data->degree + 1), need)) return 0;
  s->flags = (rational ? SPL_RATIONAL : 0) | ((data->kind & SPL_DATA_CLOSED) ? SPL_CLOSED : 0);
  s->degree = data->degree;
  // The record may have held a longer curve, so whole capacities are cleared, not just the part in
  // use. A stale given mark would make the loop below skip a new tangent.
  std::memset(s->fit_points, 0, sizeof(D_POINT) * static_cast<std::size_t>(s->fit_cap));
  std::memset(s->tangents, 0, sizeof(SPLINE_TANGENT) * static_cast<std::size_t>(s->tangent_cap));
  std::memset(s->ctrl, 0, sizeof(HPOINT) * static_cast<std::size_t>(s->ctrl_cap));
  std::memset(s->params, 0, sizeof(double) * static_cast<std::size_t>(params_cap(s)));
  std::memset(s->knots, 0, sizeof(double) * static_cast<std::size_t>(s->knot_cap));
  s->ctrl_count = 0;
  s->tangent_count = 0;
  // In the control-point form these are the Cartesian control points, and fit_count equals
  // ctrl_count.
  for (int i = 0; i < f; ++i) s->fit_points[i] = data->points[i];
  s->fit_count = static_cast<std::int16_t>(f);
  if (rational) {
    for (int i = 0; i < f; ++i)
      hpoint_from_point(&s->ctrl[i], &data->points[i], i < data->extra_count ? data->extra[i].v.y : 1.0);
    s->ctrl_count = static_cast<std::int16_t>(f);
  } else {
    for (int i = 0; i < data->extra_count; ++i) {
      const SPLINE_EXTRA& e = data->extra[i];
      if (e.index < 0 || e.index >= f || s->tangents[e.index].given) continue;
      s->tangents[e.index] = {e.v, 1};
      ++s->tangent_count;
    }
  }
  if (data->knot_count > 0) {
    std::memcpy(s->knots, data->knots, sizeof(double) * static_cast<std::size_t>(data->knot_count));
    s->knot_count = data->knot_count;
    // Knots over another range than 0..1 give the same curve brought to it,
    // which evaluation and sampling then cover whole.
    const double k0 = s->knots[0], k1 = s->knots[s->knot_count - 1];
    // The ends were read beforehand because the loop overwrites them. Knots 0, 0, 2, 4, 4 become
    // 0, 0, 0.5, 1, 1; a vector without extent is left alone, as it would divide by zero.
    if ((k0 != 0 || k1 != 1) && k1 > k0)
      for (int i = 0; i < s->knot_count; ++i) s->knots[i] = (s->knots[i] - k0) / (k1 - k0);
    // Flag 0 keeps the stored knots instead of having them computed anew.
    return spline_rebuild(s, 0);
  }
  // This count leaves out tangent rows and closing; flag 1 has the knots computed, and the count
  // then follows from that.
  s->knot_count = static_cast<std::int16_t>(data->degree + f + 1);
  return spline_rebuild(s, 1);
}

// Position (2, 0, 0) with weight 0.5 is stored as (1, 0, 0, 0.5).
void hpoint_from_point(HPOINT* out, const D_POINT* p, double w) { *out = {p->x * w, p->y * w, p->z * w, w}; }

void hpoint_to_point(const HPOINT* h, D_POINT* out, double* w) {
  const double d = h->w == 0 ? 1.0 : h->w;
  // The caller gets the stored weight, so a zero is reported as 0 although the division used 1.
  if (w) *w = h->w;
  *out = {h->x / d, h->y / d, h->z / d};
}

// The weight counts as a fourth coordinate: (1, 0, 0, 1) and (2, 0, 0, 2) are the same position
// but lie √2 apart here, while hpoint_distance_cart gives 0.
double hpoint_distance(const HPOINT* a, const HPOINT* b) {
  const double dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z, dw = a->w - b->w;
  return std::sqrt(dx * dx + dy * dy + dz * dz + dw * dw);
}

double hpoint_distance_cart(const HPOINT* a, const HPOINT* b) {
  D_POINT pa, pb;
  hpoint_to_point(a, &pa, nullptr);
  hpoint_to_point(b, &pb, nullptr);
  return vec3_distance(&pa, &pb);
}

void spline_error_message(int code) {
  // An item left at 0 marks a code without a text of its own, which is then shown as a number.
  int item = 0;
  switch (code) {
    case SPL_ERR_MEMORY: item = SPL_TXT_MEMORY; break;
    case SPL_ERR_GROW: item = SPL_TXT_GROW; break;
    case SPL_ERR_CAPACITY: item = SPL_TXT_CAPACITY; break;
    case SPL_ERR_DEGREE: item = SPL_TXT_DEGREE; break;
    case SPL_ERR_EDIT: item = SPL_TXT_EDIT; break;
    default: break;
  }
  char text[255];
  int len = std::snprintf(text, sizeof text, "%s", txt_load(SPL_TXT_PREFIX));
  // snprintf answers the length it wanted to write, not what fitted. A prefix of 300 characters is
  // clamped to 254, leaving room for just the terminator; a negative answer counts as empty.
  len = len < 0 ? 0 : len > 254 ? 254 : len;
  const int room = static_cast<int>(sizeof text) - len;
  if (item)
    std::snprintf(text + len, static_cast<std::size_t>(room), "%s", txt_load(item));
  else
    std::snprintf(text + len, static_cast<std::size_t>(room), "%s%d", txt_load(SPL_TXT_OTHER), code);
  msg_show(TXT_ID_BARE, text, 0);
}

void num_swap(double* a, double* b) {
  const double t = *a;
  *a = *b;
  *b = t;
}
