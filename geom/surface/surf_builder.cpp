/*
 * Evaluates, samples and stores rational spline surfaces held as a control net with two knot
 * vectors. A builder is allocated by surf_builder_init and filled by its user; surf_builder_point
 * is the evaluator behind both the parameter grid and the facet samples. The builder can be packed
 * into a compact definition, which is written as a byte record into the second stream of a body's
 * shape and read back from there. surf_body_from_grid joins the two paths by faceting a sampled
 * grid and attaching the definition to the result. Writer and reader of the record share one size
 * calculation and must keep the same field order.
 */
#include "geom/surface/surf_builder.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "geom/model/o_group.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/solid/brep_stream.h"
#include "geom/solid/cntr_set.h"

namespace {

// The span of t among n control points of degree p (clamped knots): the
// last non-empty span for t at the end.
int sb_span(const double* knots, int n, int p, double t) {
  // The usable range runs from knots[p] to knots[n]. With p = 2, n = 4 and knots 0 0 0 .5 1 1 1, t
  // = 1 gives span 3 and t = 0 gives span 2. Values outside the range get the end spans too, but t
  // itself is not clamped.
  if (t >= knots[n]) {
    int k = n - 1;
    while (k > p && knots[k] == knots[k + 1]) --k;
    return k;
  }
  if (t <= knots[p]) {
    int k = p;
    while (k < n - 1 && knots[k] == knots[k + 1]) ++k;
    return k;
  }
  // The bisection keeps knots[lo] <= t < knots[hi]; in the example above t = .5 ends with lo = 3,
  // the span that begins at .5.
  int lo = p, hi = n;
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    if (t < knots[mid])
      hi = mid;
    else
      lo = mid;
  }
  return lo;
}

// The p + 1 basis values non-zero at t in the span.
void sb_basis(const double* knots, int span, int p, double t, double* out) {
  // Sixteen entries hold degrees up to 15, the limit that surf_builder_init and surf_builder_point
  // enforce. Index 0 stays unused.
  double left[16], right[16];
  out[0] = 1;
  // Raises the degree one step at a time in place, with saved carrying the part each value passes
  // to its right neighbour. For knots 0 0 0 .5 1 1 1, span 2 and t = .25, out goes from 1 to .5 .5
  // to .25 .625 .125, and the sum stays 1.
  for (int j = 1; j <= p; ++j) {
    left[j] = t - knots[span + 1 - j];
    right[j] = knots[span + j] - t;
    double saved = 0;
    for (int r = 0; r < j; ++r) {
      const double d = right[r + 1] + left[j - r];
      // A zero denominator comes from coinciding knots; its term counts as 0 by the usual spline
      // convention.
      const double temp = d != 0 ? out[r] / d : 0;
      out[r] = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    out[j] = saved;
  }
}

// Knot values where spans begin, first to last, without repeats.
std::vector<double> sb_breaks(const double* knots, int count) {
  // Knots 0 0 0 .5 1 1 1 give 0, .5, 1, so repeated knots produce no zero-width spans to sample.
  std::vector<double> v;
  for (int i = 0; i < count; ++i)
    if (v.empty() || knots[i] > v.back()) v.push_back(knots[i]);
  return v;
}

}  // namespace

void surf_error_message(int code) {
  std::string text = txt_load(5015);
  switch (code) {
    case 1: text += txt_load(5017); break;
    case 4: text += txt_load(5034); break;
    case 5: text += txt_load(5036); break;
    case 6: text += txt_load(5040); break;
    case 7: text += txt_load(5044); break;
    default:
      text += txt_load(5186);
      text += std::to_string(code);
  }
  // The text is cut to 254 characters before it is shown.
  if (text.size() > 254) text.resize(254);
  msg_show(13001, text.c_str(), 0);
}

// The builder is overwritten without being freed, so it must not own memory when passed in.
int surf_builder_init(int flags_a, int du, int dv, int flags_d, SURF_BUILDER* b) {
  *b = SURF_BUILDER{};
  b->du = static_cast<std::int16_t>(du);
  b->dv = static_cast<std::int16_t>(dv);
  b->u_density = 3;
  b->v_density = 3;
  const auto doubles = [](int n) { return static_cast<double*>(VMalloc(static_cast<std::int32_t>(n * sizeof(double)))); };
  // The chain stops at the first failure, leaving later pointers null for surf_builder_free to
  // skip. The knot arrays have room for the count + degree + 1 knots of SURF_PARAMS_MAX control
  // points.
  const bool ok = du >= 1 && dv >= 1 && du <= 15 && dv <= 15 && barr_init(&b->grid, sizeof(D_POINT)) &&
                  barr_init(&b->ctrl, sizeof(HPOINT)) && (b->u_params = doubles(SURF_PARAMS_MAX)) &&
                  (b->v_params = doubles(SURF_PARAMS_MAX)) && (b->u_knots = doubles(2 * du + 702)) &&
                  (b->v_knots = doubles(2 * dv + 702));
  if (!ok) {
    surf_builder_free(b);
    surf_error_message(1);
    return 0;
  }
  b->flags = static_cast<std::uint16_t>(b->flags | flags_a);
  b->flags2 = static_cast<std::uint16_t>(b->flags2 | flags_d);
  return 1;
}

void surf_builder_free(SURF_BUILDER* b) {
  // A zeroed builder has element size 0 and null pointers, so a partly built or already freed one
  // can be passed here.
  if (b->grid.element_size) barr_free(&b->grid);
  if (b->ctrl.element_size) barr_free(&b->ctrl);
  for (double** p : {&b->u_params, &b->v_params, &b->u_knots, &b->v_knots})
    if (*p) VFree(*p);
  *b = SURF_BUILDER{};
}

int surf_builder_point(const SURF_BUILDER* b, double u, double v, D_POINT* out) {
  const int nu = b->nu, nv = b->nv, du = b->du, dv = b->dv;
  // Refuses a net or knot vector too short for the indexing below, and degrees too high for the
  // 16-entry basis arrays. On 0 the output point is untouched.
  if (nu < du + 1 || nv < dv + 1 || b->ctrl.count < nu * nv || b->u_knot_count < nu + du + 1 ||
      b->v_knot_count < nv + dv + 1 || du > 15 || dv > 15)
    return 0;
  const int su = sb_span(b->u_knots, nu, du, u), sv = sb_span(b->v_knots, nv, dv, v);
  double bu[16], bv[16];
  sb_basis(b->u_knots, su, du, u, bu);
  sb_basis(b->v_knots, sv, dv, v, bv);
  HPOINT sum{0, 0, 0, 0};
  for (int j = 0; j <= dv; ++j)
    for (int i = 0; i <= du; ++i) {
      // Only the (du + 1) x (dv + 1) control points ending at column su and row sv influence this
      // point; the net index is row times nu plus column.
      const auto* h = static_cast<const HPOINT*>(barr_at(&b->ctrl, (sv - dv + j) * nu + (su - du + i)));
      const double k = bu[i] * bv[j];
      sum.x += k * h->x;
      sum.y += k * h->y;
      sum.z += k * h->z;
      sum.w += k * h->w;
    }
  // Coordinates and weights are summed with the same factors and become a point only here, which
  // is what makes the surface rational.
  hpoint_to_point(&sum, out, nullptr);
  return 1;
}

int surf_builder_fill_grid(SURF_BUILDER* b) {
  // The old grid is dropped first, so a failure partway leaves it incomplete.
  barr_truncate(&b->grid, 0);
  for (int j = 0; j < b->nv; ++j)
    for (int i = 0; i < b->nu; ++i) {
      D_POINT p;
      // At degree 1 x 1 the control points are themselves the surface points, so neither knots nor
      // parameters are consulted.
      if (b->du == 1 && b->dv == 1) {
        hpoint_to_point(static_cast<const HPOINT*>(barr_at(&b->ctrl, j * b->nu + i)), &p, nullptr);
      } else if (!surf_builder_point(b, b->u_params[i], b->v_params[j], &p)) {
        return 0;
      }
      if (!barr_append(&b->grid, &p)) return 0;
    }
  return 1;
}

int surf_builder_to_definition(const SURF_BUILDER* b, SURF_DEF* def) {
  *def = SURF_DEF{};
  if (b->nu < b->du + 1 || b->nv < b->dv + 1) {
    surf_error_message(5);
    return 0;
  }
  const int n = b->nu * b->nv;
  // The definition holds its point count in 16 bits: a 200 x 200 net, 40000 points, is refused,
  // here without a message.
  if (n > 32767 || b->ctrl.count < n) return 0;
  MAT4 back;
  // Inverted before anything is allocated, so a frame that cannot be inverted needs no cleanup.
  if (!mat4_invert(&surf_state.construction_frame, &back)) return 0;
  def->points = static_cast<D_POINT*>(VMalloc(static_cast<std::int32_t>(n * sizeof(D_POINT))));
  def->knots = static_cast<double*>(VMalloc(static_cast<std::int32_t>((b->u_knot_count + b->v_knot_count) * sizeof(double))));
  def->params = static_cast<SURF_PARAM*>(VMalloc(static_cast<std::int32_t>(n * sizeof(SURF_PARAM))));
  if (!def->points || !def->knots || !def->params) {
    surf_definition_free(def);
    surf_error_message(1);
    return 0;
  }
  for (int j = 0; j < b->nv; ++j)
    for (int i = 0; i < b->nu; ++i) {
      const int k = j * b->nu + i;
      double w = 1;
      D_POINT p;
      hpoint_to_point(static_cast<const HPOINT*>(barr_at(&b->ctrl, k)), &p, &w);
      // The stored point is Cartesian, so its weight travels separately in the parameter record.
      mat4_xform_point(&back, &p, &def->points[k]);
      def->params[k] = SURF_PARAM{b->u_params[i], w, b->v_params[j], 0};
    }
  // surf_definition_record reads nu + du + 1 and then nv + dv + 1 values from this array, so the
  // builder's knot counts have to equal those sums.
  std::memcpy(def->knots, b->u_knots, static_cast<std::size_t>(b->u_knot_count) * sizeof(double));
  std::memcpy(def->knots + b->u_knot_count, b->v_knots, static_cast<std::size_t>(b->v_knot_count) * sizeof(double));
  // The closed bits move from 0x1000 and 0x2000 to 0x100 and 0x200; a surface closed both ways
  // gets 0x704.
  def->flags = static_cast<std::uint16_t>(0x400 | 4 | ((b->flags & SURF_CLOSED_FIRST) ? 0x100 : 0) |
                                          ((b->flags & SURF_CLOSED_SECOND) ? 0x200 : 0));
  def->nu = b->nu;
  def->nv = b->nv;
  def->n = static_cast<std::int16_t>(n);
  def->du = b->du;
  def->dv = b->dv;
  def->u_density = b->u_density;
  def->v_density = b->v_density;
  def->reserved = b->reserved;
  return 1;
}

void surf_definition_free(SURF_DEF* def) {
  if (def->points) VFree(def->points);
  if (def->knots) VFree(def->knots);
  if (def->params) VFree(def->params);
  *def = SURF_DEF{};
}

// The grid's points are not cleared here, so it has to arrive initialised and empty. After a
// failure it may hold part of a row that rows does not count.
int surf_builder_sample(const SURF_BUILDER* b, SURF_GRID* grid) {
  if (b->nu < b->du + 1 || b->nv < b->dv + 1) return 0;
  const std::vector<double> ub = sb_breaks(b->u_knots, b->u_knot_count), vb = sb_breaks(b->v_knots, b->v_knot_count);
  if (ub.size() < 2 || vb.size() < 2) return 0;
  const auto samples = [](const std::vector<double>& breaks, int density, std::vector<double>* t,
                          std::vector<char>* on_line) {
    // Each span adds its start and density inner samples but not its end, which the next span
    // supplies. Breaks 0, .5, 1 with density 3 give 0, .125, .25 and so on to 1: nine samples,
    // with the first, fifth and ninth on knot lines.
    for (std::size_t s = 0; s + 1 < breaks.size(); ++s)
      for (int k = 0; k <= density; ++k) {
        t->push_back(breaks[s] + (breaks[s + 1] - breaks[s]) * k / (density + 1));
        on_line->push_back(k == 0 ? 1 : 0);
      }
    // The last break starts no span and is added separately.
    t->push_back(breaks.back());
    on_line->push_back(1);
  };
  std::vector<double> us, vs;
  std::vector<char> u_line, v_line;
  samples(ub, std::max<int>(0, b->u_density), &us, &u_line);
  samples(vb, std::max<int>(0, b->v_density), &vs, &v_line);
  // The grid counts its columns and rows in 16 bits.
  if (us.size() > 32767 || vs.size() > 32767) return 0;
  grid->cols = static_cast<std::int16_t>(us.size());
  grid->rows = 0;
  for (std::size_t j = 0; j < vs.size(); ++j) {
    for (std::size_t i = 0; i < us.size(); ++i) {
      D_POINT p;
      if (!surf_builder_point(b, us[i], vs[j], &p)) return 0;
      // A line of constant u runs down the rows and one of constant v along a row, hence the down
      // flag for u and the right flag for v. A sample where two knot lines cross carries both.
      const std::uint16_t flags =
          static_cast<std::uint16_t>((u_line[i] ? GRID_DOWN_FLAG2 : 0) | (v_line[j] ? GRID_RIGHT_FLAG2 : 0));
      if (!surf_grid_append(grid, p, flags, 0)) return 0;
    }
    ++grid->rows;
  }
  return 1;
}

ENT_HEADER* surf_body_from_grid(const SURF_DEF* def, SURF_GRID* grid) {
  CNTR_SET set{};
  if (!cntr_set_init(&set)) return nullptr;
  surf_state.poly_counter = -32767;
  if (!grid_to_cntr_set_quads(&set, &surf_state.poly_counter, grid, 0.0)) {
    cntr_set_free(&set);
    return nullptr;
  }
  ENT_HEADER* out = nullptr;
  if (obj_pick_and_group(&set, &out) <= 0) return nullptr;
  // A null definition is allowed and gives a plain body. When a given one cannot be attached the
  // body is destroyed, so the caller never receives one that lacks it.
  if (def && !surf_body_keep_definition(out, def)) {
    obj_destroy(out, nullptr);
    return nullptr;
  }
  return out;
}

namespace {

constexpr int kRecordHead = 20;
constexpr int kParamSize = 26;

std::uint16_t sb_get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// Bytes go out lowest first by shifting, so the record does not depend on the machine's byte
// order; sb_get_f64 reverses this.
void sb_put_f64(std::vector<std::uint8_t>* out, double v) {
  std::uint64_t u;
  std::memcpy(&u, &v, 8);
  for (int i = 0; i < 8; ++i) out->push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}
double sb_get_f64(const std::uint8_t* p) {
  std::uint64_t u = 0;
  for (int i = 0; i < 8; ++i) u |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  double v;
  std::memcpy(&v, &u, 8);
  return v;
}

// The counts of a record: points, knots (both directions) and its size.
struct SbCounts {
  std::int64_t n, knots_u, knots_v, size;
};
// For nu = 4, nv = 3, du = 3, dv = 2 there are 12 points and 8 + 6 knots, so the size is 20 + 288
// + 112 + 312 = 732 bytes. The arithmetic is 64-bit because counts read from a damaged head could
// overflow 32 bits.
SbCounts sb_counts(std::int64_t nu, std::int64_t nv, std::int64_t du, std::int64_t dv) {
  SbCounts c{nu * nv, nu + du + 1, nv + dv + 1, 0};
  c.size = kRecordHead + c.n * 24 + (c.knots_u + c.knots_v) * 8 + c.n * kParamSize;
  return c;
}

BREP_STREAM* sb_shape(const ENT_HEADER* body) {
  return body && body->type == OT_BREP ? brep_stream_at(ent_data_as<BREP_DATA>(body)->stream) : nullptr;
}

int sb_keep(ENT_HEADER* body, const std::vector<std::uint8_t>& record) {
  BREP_STREAM* e = sb_shape(body);
  if (!e) return 0;
  BSTREAM s{};
  // The new stream is written in full before the old one is released, so a failed write leaves the
  // former definition in place.
  if (!bstream_write(&s, static_cast<std::int32_t>(record.size()), record.data())) {
    bstream_free(&s);
    return 0;
  }
  if (e->count2 > 0) {
    BSTREAM old{};
    old.chunks = e->chunks2;
    bstream_free(&old);
  }
  // The shape takes over the chunks, which is why s is not freed on success.
  e->chunks2 = s.chunks;
  e->count2 = 1;
  return 1;
}

}  // namespace

std::vector<std::uint8_t> surf_definition_record(const SURF_DEF* def) {
  const SbCounts c = sb_counts(def->nu, def->nv, def->du, def->dv);
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(c.size));
  // This order is fixed by surf_definition_from_record, which picks the values out by index.
  const std::int16_t head[10] = {static_cast<std::int16_t>(def->flags), def->nu, def->nv, def->n, def->c,
                                 def->du, def->dv, def->reserved, def->u_density, def->v_density};
  for (std::int16_t v : head) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8));
  }
  for (std::int64_t i = 0; i < c.n; ++i) {
    sb_put_f64(&out, def->points[i].x);
    sb_put_f64(&out, def->points[i].y);
    sb_put_f64(&out, def->points[i].z);
  }
  for (std::int64_t i = 0; i < c.knots_u + c.knots_v; ++i) sb_put_f64(&out, def->knots[i]);
  for (std::int64_t i = 0; i < c.n; ++i) {
    sb_put_f64(&out, def->params[i].u);
    sb_put_f64(&out, def->params[i].w);
    sb_put_f64(&out, def->params[i].v);
    out.push_back(static_cast<std::uint8_t>(def->params[i].zero));
    out.push_back(static_cast<std::uint8_t>(def->params[i].zero >> 8));
  }
  return out;
}

// The definition is reset without being freed, so it must not own memory on entry; after a 1 the
// caller releases it with surf_definition_free.
int surf_definition_from_record(const std::uint8_t* record, std::size_t size, SURF_DEF* def) {
  *def = SURF_DEF{};
  if (size < kRecordHead) return 0;
  std::int16_t v[10];
  for (int k = 0; k < 10; ++k) v[k] = static_cast<std::int16_t>(sb_get16(record + 2 * k));
  const std::int16_t nu = v[1], nv = v[2], n = v[3], du = v[5], dv = v[6];
  // n is a signed 16-bit value, so requiring nu x nv to equal it also bounds the allocations
  // below.
  if (du < 1 || dv < 1 || nu < du + 1 || nv < dv + 1 || static_cast<std::int64_t>(nu) * nv != n) return 0;
  const SbCounts c = sb_counts(nu, nv, du, dv);
  // A longer record is accepted and its tail ignored.
  if (static_cast<std::int64_t>(size) < c.size) return 0;
  def->points = static_cast<D_POINT*>(VMalloc(static_cast<std::int32_t>(c.n * sizeof(D_POINT))));
  def->knots = static_cast<double*>(VMalloc(static_cast<std::int32_t>((c.knots_u + c.knots_v) * sizeof(double))));
  def->params = static_cast<SURF_PARAM*>(VMalloc(static_cast<std::int32_t>(c.n * sizeof(SURF_PARAM))));
  const std::uint8_t* p = record + kRecordHead;
  // Values are checked as they are read but judged once at the end, so a single place frees the
  // arrays.
  bool finite = true;
  auto take = [&p, &finite]() {
    const double x = sb_get_f64(p);
    p += 8;
    finite = finite && std::isfinite(x);
    return x;
  };
  for (std::int64_t i = 0; i < c.n; ++i) {
    // Declarators are evaluated left to right, so the three reads follow the record's order.
    const double x = take(), y = take(), z = take();
    def->points[i] = D_POINT{x, y, z};
  }
  for (std::int64_t i = 0; i < c.knots_u + c.knots_v; ++i) def->knots[i] = take();
  for (std::int64_t i = 0; i < c.n; ++i) {
    // The weight sits between the two parameters in the record; t is the second direction's
    // parameter.
    const double u = take(), w = take(), t = take();
    def->params[i] = SURF_PARAM{u, w, t, sb_get16(p)};
    p += 2;
  }
  if (!finite) {
    surf_definition_free(def);
    return 0;
  }
  def->flags = static_cast<std::uint16_t>(v[0]);
  def->nu = nu;
  def->nv = nv;
  def->n = n;
  def->c = v[4];
  def->du = du;
  def->dv = dv;
  def->reserved = v[7];
  def->u_density = v[8];
  def->v_density = v[9];
  return 1;
}

int surf_body_keep_definition(ENT_HEADER* body, const SURF_DEF* def) {
  const std::vector<std::uint8_t> record = surf_definition_record(def);
  if (body && body->type == OT_GROUP) {
    int kept = 0;
    // Direct members that are not BReps are passed over, and a Group without any BRep yields 0. If
    // one member fails, those before it already have the new definition.
    for (ENT_HEADER* m = ent_data_as<GROUP_DATA>(body)->members.first; m; m = m->links[0].next)
      if (m->type == OT_BREP) {
        if (!sb_keep(m, record)) return 0;
        ++kept;
      }
    return kept > 0;
  }
  return sb_keep(body, record);
}

int surf_body_definition(const ENT_HEADER* body, SURF_DEF* def) {
  *def = SURF_DEF{};
  const BREP_STREAM* e = sb_shape(body);
  if (!e || e->count2 <= 0 || !e->chunks2.first) return 0;
  const BSTREAM_POS at{e->chunks2.first, static_cast<std::uint16_t>(BSTREAM_HEAD)};
  // The head is read first to learn the full size, then the whole record is read again from the
  // same position.
  std::uint8_t head[kRecordHead];
  if (!bstream_read_at(at, kRecordHead, head)) return 0;
  // The counts are taken as unsigned here, so a negative one turns into a large size instead of a
  // negative one; surf_definition_from_record does the real checking.
  const SbCounts c = sb_counts(sb_get16(head + 2), sb_get16(head + 4), sb_get16(head + 10), sb_get16(head + 12));
  // The stream reader takes a 32-bit length, so a larger size is refused before the buffer is
  // allocated.
  if (c.size > INT32_MAX) return 0;
  std::vector<std::uint8_t> record(static_cast<std::size_t>(c.size));
  if (!bstream_read_at(at, static_cast<std::int32_t>(c.size), record.data())) return 0;
  return surf_definition_from_record(record.data(), record.size(), def);
}
