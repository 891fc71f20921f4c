/*
 * Assembles contours in one growing array of point records, where neighbouring pieces share a
 * point because the start of each new piece is written over the end of the one before. A close
 * settles the flags of the last point, may run the checks on a sampled chain of the contour, and
 * moves current_start on; a take copies the points into a contour record and releases the builder.
 * The order is therefore init, add, close, take, and then init again. The global calls share
 * cntb_global, and takes without a record share cnt_current, so such a take overwrites the result
 * of the one before.
 */
#include "geom/curves/contour_builder.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/msg/msg.h"
#include "core/msg/ui_text.h"
#include "core/text/resfield.h"
#include "geom/curves/chain_cross.h"
#include "geom/curves/contour_piece.h"
#include "geom/curves/work_buffers.h"
#include "geom/kernel/arc_frame.h"

// As a static it starts zeroed, so until cntb_reset has run an add finds started at 0 and fails
// with CNTB_ERR_NOT_STARTED.
static CNT_BUILDER cntb_global;
static CONTOUR cnt_current;

CNT_BUILDER* cntb_global_builder() { return &cntb_global; }
CONTOUR* cntb_current_contour() { return &cnt_current; }

namespace {

constexpr std::int32_t kPointStep = 100;
constexpr std::int32_t kContourStep = 10;
// Flags that say what a point is; the others travel as the caller's extra flags.
constexpr std::uint16_t kStructure = CNT_PT_VERTEX | CNT_PT_INNER | CNT_PT_SMOOTH | CNT_PT_LINE | CNT_PT_ARC |
                                     CNT_PT_SPLINE | CNT_PT_FIRST | CNT_PT_LAST | CNT_PT_RUN_FIRST | CNT_PT_RUN_LAST;

// The allocated sizes of cnt_current's arrays, kept here because the record's own counts tell how
// much is filled, not how much fits.
std::int32_t current_point_cap = 0;
std::int32_t current_contour_cap = 0;

CNT_PT* point(const CNT_BUILDER* b, std::int32_t i) { return static_cast<CNT_PT*>(barr_at(&b->points, i)); }

// Lets contour_detail::read_piece, which takes a callable from index to point, read straight from
// a block array without a copy.
struct BuilderPoints {
  const BARR* a;
  const CNT_PT& operator()(std::int32_t i) const { return *static_cast<const CNT_PT*>(barr_at(a, i)); }
};

CNT_PT make(const D_POINT& p, std::uint16_t flags, double value = 0, std::uint32_t tag = 0, std::uint8_t attr = 0) {
  return CNT_PT{p.x, p.y, value, flags, tag, attr};
}

// A piece's start: appended to an empty contour (as its first point), else
// written over the previous piece's end.
int write_start(CNT_BUILDER* b, CNT_PT p) {
  // Equal counts mean that the current contour has no point yet; points of contours closed earlier
  // lie below current_start.
  if (b->points.count == b->current_start) {
    p.flags |= CNT_PT_FIRST;
    return barr_append(&b->points, &p);
  }
  // The old end takes the new start's coordinates, flags, tag and attribute without any
  // comparison, so pieces must come in joining order. A complete piece has at least two points, so
  // the contour's first point is not the one overwritten.
  return barr_set(&b->points, b->points.count - 1, &p);
}

int append(CNT_BUILDER* b, const CNT_PT& p) { return barr_append(&b->points, &p); }

// The chains own blocks of their own and go before the array that lists them. Flags, current_start
// and contour_count keep their old values, so the builder needs cntb_init before it is used again.
void release(CNT_BUILDER* b) {
  for (std::int32_t i = 0; i < b->chains.count; ++i) barr_free(static_cast<BARR*>(barr_at(&b->chains, i)));
  barr_free(&b->chains);
  barr_free(&b->points);
  std::memset(&b->chains, 0, sizeof(b->chains));
  std::memset(&b->points, 0, sizeof(b->points));
  b->started = 0;
  b->error = 0;
}

D_POINT chain_first(const BARR* chain) {
  D_POINT p = {0, 0, 0};
  chain_point_at(chain, 0, &p);
  return p;
}

int fail_region(int text) {
  msg_show(text, nullptr, 0);
  return 0;
}

// The region checks of the contour from s, as a chain now kept in the list.
int check_region(CNT_BUILDER* b, std::int32_t s, BARR* chain, int self) {
  if (self != 1) return fail_region(CNT_TXT_SELF_CROSSING);
  // The new chain is already the last element, so the loops below stop before it and compare it
  // with the earlier contours alone.
  const std::int32_t last = b->chains.count - 1;
  for (std::int32_t j = 0; j < last; ++j)
    if (chain_pair_check(static_cast<const BARR*>(barr_at(&b->chains, j)), chain) != 1)
      return fail_region(CNT_TXT_CONTOURS_CROSS);
  // The chains have passed the pair checks, so one point is enough to tell on which side of
  // another contour the whole contour lies.
  const D_POINT first = chain_first(chain);
  if (last > 0) {
    // Chain 0 is the outer boundary. The answer -1 rejects the hole; a first point lying on the
    // boundary answers 0 and is let through.
    if (cnt_chain_point_inside(&first, static_cast<const BARR*>(barr_at(&b->chains, 0))) == -1)
      return fail_region(CNT_TXT_HOLE_OUTSIDE);
    for (std::int32_t j = 1; j < last; ++j)
      if (cnt_chain_point_inside(&first, static_cast<const BARR*>(barr_at(&b->chains, j))) == 1)
        return fail_region(CNT_TXT_HOLES_NESTED);
    // The other direction, for a new contour that encloses an earlier hole. With a hole of radius
    // 1 and a new one of radius 2 around it, the new first point is outside the small hole and
    // passes above, but the small one's first point is inside the new chain and fails here.
    for (std::int32_t j = 0; j < last; ++j) {
      const D_POINT other = chain_first(static_cast<const BARR*>(barr_at(&b->chains, j)));
      if (cnt_chain_point_inside(&other, chain) != -1) return fail_region(CNT_TXT_HOLES_NESTED);
    }
  }
  // The outer contour runs counter-clockwise, the holes the other way.
  int e = cnt_area_sign(chain);
  // An area within the tolerance gives 0 and a chain that cannot be read gives -2; neither has a
  // direction to correct.
  if (e != 1 && e != -1) return fail_region(CNT_TXT_NO_AREA);
  if (s == 0) {
    if (e < 0) {
      // The reversal rewrites the builder's points, while the chain kept in the list still runs
      // the old way, so the sign is set by hand afterwards.
      if (!cntb_reverse_contour(s, b)) return fail_region(CNT_TXT_NOT_REVERSED);
      e = 1;
    }
    // This is 1 whichever way the contour was given. A later contour with the same sign is a hole
    // running the wrong way and is reversed in the branch below.
    b->outer_orientation = static_cast<std::int16_t>(e);
  } else if (e == b->outer_orientation && !cntb_reverse_contour(s, b)) {
    return fail_region(CNT_TXT_NOT_REVERSED);
  }
  return 1;
}

// Samples the contour from s into a chain and checks that. Outside region mode the chain serves
// the self check and is freed at once; in region mode it stays in the list, because later contours
// are compared with it.
int validate(CNT_BUILDER* b, std::int32_t s) {
  BARR chain{};
  if (!cntb_contour_chain(b, s, &chain)) {
    barr_free(&chain);
    msg_show(TXT_ID_BARE, txt_res_field(CNTB_TXT_ERRORS, 0), 0);
    return 0;
  }
  // 0 means that the check itself failed, 1 that nothing was found. Other answers fail a region
  // but do not stop a plain contour.
  const int d = chain_self_check(&chain, (b->flags & CNT_CLOSED) != 0);
  if (d == 0) {
    barr_free(&chain);
    return 0;
  }
  if (!(b->flags & CNT_REGION)) {
    // A plain contour that crosses itself still closes; it just does not get this mark.
    if (d == 1) b->flags |= CNT_CHECKED;
    barr_free(&chain);
    return 1;
  }
  if (!barr_append(&b->chains, &chain)) {
    barr_free(&chain);
    return 0;
  }
  // The list owns the chain now; check it where it lies.
  return check_region(b, s, static_cast<BARR*>(barr_at(&b->chains, b->chains.count - 1)), d);
}

// The current record's arrays, grown to hold at least the counts.
int current_reserve(std::int32_t points, std::int32_t contours) {
  // Without an array the remembered capacities mean nothing; keeping them would let the next line
  // report room that does not exist.
  if (!cnt_current.points) current_point_cap = current_contour_cap = 0;
  if (points <= current_point_cap && contours <= current_contour_cap) return 1;
  // Rounds up to whole steps: 101 points give (101 + 99) / 100 * 100 = 200. The sum is formed in
  // 64 bits so that a count near the 32-bit limit cannot overflow.
  const std::int64_t pc = (static_cast<std::int64_t>(points) + kPointStep - 1) / kPointStep * kPointStep;
  const std::int64_t cc = (static_cast<std::int64_t>(contours) + kContourStep - 1) / kContourStep * kContourStep;
  CNT_PT* p;
  std::int32_t* s;
  if (!contour_detail::alloc_arrays(pc, cc, &p, &s)) return 0;
  // The old arrays go after the new ones have been obtained, so a failed allocation leaves them in
  // place. Their contents are not carried over, since the take fills the arrays from the start.
  cnt_free_points(&cnt_current);
  cnt_current.points = p;
  cnt_current.starts = s;
  current_point_cap = static_cast<std::int32_t>(pc);
  current_contour_cap = static_cast<std::int32_t>(cc);
  geo_work_buffer_register(&cnt_current.points);
  return 1;
}

// Started, and not past a close outside region mode (else the error code).
bool may_add(CNT_BUILDER* b) {
  if (!b->started) {
    b->error = CNTB_ERR_NOT_STARTED;
    return false;
  }
  // current_start begins at 0 and moves when a close succeeds, so a value of 1 or more means that
  // the single contour allowed outside region mode is finished.
  if (!(b->flags & CNT_REGION) && b->current_start >= 1) {
    b->error = CNTB_ERR_ALREADY_CLOSED;
    return false;
  }
  return true;
}

}  // namespace

void cntb_primitive_init(CNT_PT* out, const D_POINT* source, std::int32_t kind, int direction, int continued,
                         double value) {
  std::uint16_t flags = 0;
  if (!continued) {
    if (kind == CNTP_LINE) flags = CNT_PT_LINE;
    if (kind == CNTP_ARC) flags = CNT_PT_ARC;
    if (kind == CNTP_SPLINE) flags = CNT_PT_SPLINE;
  }
  // A continued record has no kind bits, so its flags are just 1 or 2. Tag and attribute are not
  // written, so the caller must set them in a fresh record.
  out->flags = static_cast<std::uint16_t>(flags + (direction ? 1 : 2));
  out->x = source->x;
  out->y = source->y;
  out->value = value;
}

void cntb_init(CNT_BUILDER* b, int region, const MAT4* placement, int validate) {
  // Clears the builder without freeing anything, so one that still holds arrays has to be released
  // first, as cntb_reset does.
  std::memset(b, 0, sizeof(*b));
  barr_init(&b->points, sizeof(CNT_PT));
  barr_init(&b->chains, sizeof(BARR));
  mat4_identity(&b->placement);
  if (placement) mat4_premultiply(&b->placement, placement);
  // The mask means that region must carry the CNT_REGION bit itself; a nonzero value without that
  // bit gives a plain builder.
  b->flags = static_cast<std::uint16_t>(region & CNT_REGION);
  b->started = 1;
  b->validate = validate;
}

void cntb_reset(int region) {
  // A build left unfinished gives its lists back first.
  if (cntb_global.started) release(&cntb_global);
  cntb_init(&cntb_global, region, nullptr, 1);
}

int cntb_add_primitive(CNT_BUILDER* b, const CNT_PRIM* p, double tol, std::uint16_t extra) {
  if (!may_add(b)) return 0;
  const std::uint16_t x = extra;
  int ok = 1;
  switch (p->kind) {
    case CNTP_LINE:
    case CNTP_ARC: {
      const D_POINT& s = p->kind == CNTP_LINE ? p->g.line.start : p->g.arc[0];
      const D_POINT& e = p->kind == CNTP_LINE ? p->g.line.end : p->g.arc[2];
      // A full circle given as one arc has coinciding ends and is refused here too; it has to come
      // as two or more arcs.
      if (pt2_equal_tol(&s, &e, tol)) {
        b->error = CNTB_ERR_NULL_PIECE;
        return 0;
      }
      // An arc whose three points lie on one line has no circle through them. It is written as a
      // line, which takes two points instead of three.
      if (p->kind == CNTP_ARC && !g2_collinear3(&p->g.arc[0], &p->g.arc[1], &p->g.arc[2])) {
        // The start alone carries link and attribute, as they belong to the edge beginning there.
        // The end has zeros until the next piece's start is written over it.
        ok = write_start(b, make(s, CNT_PT_ARC | CNT_PT_VERTEX | x, 0, p->link, p->attribute)) &&
             append(b, make(p->g.arc[1], CNT_PT_INNER | x)) && append(b, make(e, CNT_PT_VERTEX | x));
      } else {
        ok = write_start(b, make(s, CNT_PT_LINE | CNT_PT_VERTEX | x, 0, p->link, p->attribute)) &&
             append(b, make(e, CNT_PT_VERTEX | x));
      }
      break;
    }
    case CNTP_SPLINE: {
      const BARR* run = &p->g.spline.pieces;
      // Each piece of degree n writes n + 1 points and shares its start with the end before it, so
      // a run of two cubics in an empty contour gives 4 + 3 = 7 points. The start's value holds
      // the degree, the inner points' values their weights.
      for (std::int32_t k = 0; ok && k < run->count; ++k) {
        const auto* piece = static_cast<const BEZIER_PIECE*>(barr_at(run, k));
        const int n = piece->degree;
        // A piece of degree n has n + 1 control points, so n must stay below BEZIER_MAX_POINTS.
        if (n < 1 || n >= BEZIER_MAX_POINTS) return 0;
        std::uint16_t f = CNT_PT_SPLINE | CNT_PT_VERTEX | x;
        // A run of a single piece gets both marks. They show where one spline ends and the next
        // begins when two runs follow each other.
        if (k == 0) f |= CNT_PT_RUN_FIRST;
        if (k == run->count - 1) f |= CNT_PT_RUN_LAST;
        const HPOINT* q = piece->points;
        const D_POINT start = {q[0].x, q[0].y, 0};
        ok = write_start(b, make(start, f, n, k == 0 ? p->link : 0, k == 0 ? p->attribute : 0));
        for (int j = 1; ok && j < n; ++j) ok = append(b, make({q[j].x, q[j].y, 0}, CNT_PT_INNER | x, q[j].w));
        if (ok) ok = append(b, make({q[n].x, q[n].y, 0}, CNT_PT_VERTEX | x));
      }
      break;
    }
    // Other kinds, such as a point, write nothing and still count as success.
    default:
      break;
  }
  if (!ok) return 0;
  b->error = 0;
  return 1;
}

int cntb_add_primitive_plain(CNT_BUILDER* b, const CNT_PRIM* p, double tol) { return cntb_add_primitive(b, p, tol, 0); }
int cntb_global_add(const CNT_PRIM* p, double tol) { return cntb_add_primitive_plain(&cntb_global, p, tol); }
int cntb_global_add_flags(const CNT_PRIM* p, double tol, std::uint16_t extra) {
  return cntb_add_primitive(&cntb_global, p, tol, extra);
}

int cntb_add_contour(CNT_BUILDER* b, const CONTOUR* c, const MAT4* m) {
  if (!may_add(b)) return 0;
  // The contour's own placement is not applied to its points; a caller who needs it passes it as
  // m.
  if (!c || (c->flags & CNT_REGION) || c->contour_count != 1 || c->point_count < 2 || !c->points) {
    b->error = CNTB_ERR_BAD_CONTOUR;
    return 0;
  }
  // Taken before the loop, because the first append already changes the count.
  const bool empty = b->points.count == b->current_start;
  for (std::int32_t i = 0; i < c->point_count; ++i) {
    CNT_PT p = c->points[i];
    if (m) {
      D_POINT q = {p.x, p.y, 0};
      mat4_xform_point(m, &q, &q);
      p.x = q.x;
      p.y = q.y;
    }
    // The first mark belongs to the contour being built, not to the one copied, so it is set or
    // cleared by position. The last mark is dropped below because cntb_take reads it as the sign
    // of a contour already closed.
    if (i == 0) p.flags = static_cast<std::uint16_t>(empty ? p.flags | CNT_PT_FIRST : p.flags & ~CNT_PT_FIRST);
    if (i == c->point_count - 1) p.flags &= static_cast<std::uint16_t>(~CNT_PT_LAST);
    if (!append(b, p)) return 0;
  }
  b->error = 0;
  return 1;
}

int cntb_global_add_contour(const CONTOUR* c, const MAT4* m) { return cntb_add_contour(&cntb_global, c, m); }

int cntb_close(CNT_BUILDER* b, int line, double tol, std::uint16_t extra) {
  b->error = 0;
  if (!b->started) {
    b->error = CNTB_ERR_NOT_STARTED;
    return 0;
  }
  const std::int32_t s = b->current_start;
  // Also catches a second close in a row: after the first, current_start equals the point count
  // and the difference is 0.
  if (b->points.count - s < 2) {
    b->error = CNTB_ERR_NOTHING_TO_CLOSE;
    return 0;
  }
  // A copy, since it is still needed for the closing line; the end is a pointer because it is
  // changed in place.
  const CNT_PT f = *point(b, s);
  CNT_PT* l = point(b, b->points.count - 1);
  std::uint16_t c = 0;
  const D_POINT fp = {f.x, f.y, 0}, lp = {l->x, l->y, 0};
  if (pt2_equal_tol(&fp, &lp, tol)) {
    // The end takes the start's exact coordinates, because later tests for a closed contour
    // compare them with == and would miss a gap within the tolerance.
    l->x = f.x;
    l->y = f.y;
    b->flags |= CNT_CLOSED;
    c = (l->flags & CNT_PT_ARC) ? CNT_PT_ARC : (l->flags & CNT_PT_SPLINE) ? CNT_PT_SPLINE : CNT_PT_LINE;
  } else if ((b->flags & CNT_REGION) || line) {
    // The old end becomes the start of the closing line, and a copy of the first point its end.
    // The value is cleared because the first point of a spline holds a degree there.
    l->flags |= CNT_PT_LINE;
    CNT_PT copy = f;
    copy.value = 0;
    copy.tag = l->tag;
    copy.attribute = l->attribute;
    if (!append(b, copy)) return 0;
    b->flags |= CNT_CLOSED;
    c = CNT_PT_LINE;
  }
  // Fetched again, as the closing line may have added a point. All earlier flags are replaced, so
  // extra flags of the last piece remain only if they are passed to the close as well.
  point(b, b->points.count - 1)->flags = static_cast<std::uint16_t>(extra | c | CNT_PT_LAST | CNT_PT_VERTEX);
  ++b->contour_count;
  if (b->validate && !validate(b, s)) return 0;
  // Reached after the checks have passed; from here on new pieces start a new contour, or are
  // refused outside region mode.
  b->current_start = b->points.count;
  return 1;
}

int cntb_close_plain(CNT_BUILDER* b, int line, double tol) { return cntb_close(b, line, tol, 0); }
int cntb_close_contour(int line, double tol) { return cntb_close_plain(&cntb_global, line, tol); }
int cntb_global_close(int line, double tol, std::uint16_t extra) { return cntb_close(&cntb_global, line, tol, extra); }

CONTOUR* cntb_take(CNT_BUILDER* b, CONTOUR* out, int finish) {
  if (!b->started) {
    b->error = CNTB_ERR_NOT_STARTED;
    return nullptr;
  }
  CONTOUR* r = out ? out : &cnt_current;
  CONTOUR* result = nullptr;
  const std::int32_t before = b->points.count;
  // A last point without the last mark means an open contour. It is closed without the line flag,
  // and when that fails the whole build is dropped.
  if (!finish || (before > 0 && !(point(b, before - 1)->flags & CNT_PT_LAST) &&
                  !cntb_close_plain(b, 0, geo_tolerance))) {
    release(b);
    return nullptr;
  }
  // Counted anew, because closing in region mode may have added the end of a closing line.
  const std::int32_t n = b->points.count;
  // The contours are where the first points are; the count follows them.
  std::int32_t firsts = 0;
  for (std::int32_t i = 0; i < n; ++i) firsts += (point(b, i)->flags & CNT_PT_FIRST) != 0;
  r->placement = b->placement;
  r->flags = b->flags;
  r->point_count = 0;
  r->contour_count = 0;
  if (n == 0 || firsts == 0) {
    // The pointers of out are overwritten without being freed, so it must own no arrays on entry.
    // The shared record keeps its arrays for the next take.
    if (out) {
      r->points = nullptr;
      r->starts = nullptr;
    }
  } else if (out ? contour_detail::alloc_arrays(n, firsts, &r->points, &r->starts) : current_reserve(n, firsts)) {
    std::int32_t k = 0;
    for (std::int32_t i = 0; i < n; ++i) {
      r->points[i] = *point(b, i);
      if (r->points[i].flags & CNT_PT_FIRST) r->starts[k++] = i;
    }
    r->point_count = n;
    r->contour_count = k;
    // Has to follow the counts: with point_count still 0 the call would return without marking
    // anything.
    cnt_mark_smooth_vertices(r);
    result = r;
  }
  release(b);
  return result;
}

CONTOUR* cntb_get_contour(CONTOUR* out, int finish) { return cntb_take(&cntb_global, out, finish); }

int cntb_build_from_prims(const BARR* prims, CONTOUR* out, int region, double tol, int line, int strict,
                          int reverse) {
  cntb_reset(region);
  const std::int32_t n = prims ? prims->count : 0;
  for (std::int32_t k = 0; k < n; ++k) {
    const auto* p = static_cast<const CNT_PRIM*>(barr_at(prims, reverse ? n - 1 - k : k));
    int ok;
    if (reverse) {
      // Reversed on a copy of its own; the caller's list stays as it was.
      CNT_PRIM r = *p;
      // Copying the struct copies just the header of a spline's array, whose blocks stay the
      // caller's. Without an array of its own, the reversal and the free below would act on the
      // caller's pieces.
      if (p->kind == CNTP_SPLINE) {
        barr_init(&r.g.spline.pieces, sizeof(BEZIER_PIECE));
        for (std::int32_t j = 0; j < p->g.spline.pieces.count; ++j)
          barr_append(&r.g.spline.pieces, barr_at(&p->g.spline.pieces, j));
      }
      cntprim_reverse(&r);
      ok = cntb_global_add(&r, tol);
      cntprim_free(&r);
    } else {
      ok = cntb_global_add(p, tol);
    }
    if (!ok && strict) {
      cntb_get_contour(nullptr, 0);
      return 0;
    }
  }
  // Closed here with the caller's line flag and tolerance; left to cntb_take, the contour would be
  // closed without a line and with geo_tolerance.
  if (!cntb_close_contour(line, tol) && strict) {
    cntb_get_contour(nullptr, 0);
    return 0;
  }
  return cntb_get_contour(out, 1) != nullptr;
}

namespace contour_detail {

namespace {

struct PieceBuffer {
  std::vector<D_POINT> points;
};

int buffer_point(const D_POINT* p, int, void* context) {
  static_cast<PieceBuffer*>(context)->points.push_back(*p);
  return 1;
}

}  // namespace

// The points are gathered first and passed on afterwards, because the last one is marked as a
// vertex and is not known until sampling has ended.
int piece_points(const CNT_PRIM* p, CurveSampleSink sink, void* context) {
  PieceBuffer buffer;
  switch (p->kind) {
    case CNTP_LINE:
      buffer.points = {p->g.line.start, p->g.line.end};
      break;
    case CNTP_ARC: {
      ARC_DATA arc;
      ARC_EVAL eval;
      if (!arc_from_3points(&p->g.arc[0], &p->g.arc[1], &p->g.arc[2], &arc)) return 0;
      const int n = arc_local_matrix(&eval, &arc, 1, curves_state.curve_sample_step);
      if (n < 1) return 0;
      // n steps give n + 1 points: for n = 4 the fractions are 0, 0.25, 0.5, 0.75 and 1.
      for (int i = 0; i <= n; ++i) {
        D_POINT q;
        arc_point_at(&eval, static_cast<double>(i) / n, &q);
        buffer.points.push_back({q.x, q.y, 0});
      }
      // The ends exactly as the contour holds them.
      buffer.points.front() = p->g.arc[0];
      buffer.points.back() = p->g.arc[2];
      break;
    }
    case CNTP_SPLINE:
      if (!bezier_run_sample(&p->g.spline.pieces, curves_state.curve_sample_step, buffer_point, &buffer)) return 0;
      break;
    default:
      return 0;
  }
  const std::size_t last = buffer.points.size() - 1;
  for (std::size_t i = 0; i <= last; ++i) {
    D_POINT q = buffer.points[i];
    q.z = 0;
    if (!sink(&q, i == 0 || i == last ? CHAIN_VERTEX : CHAIN_SAMPLE, context)) return 0;
  }
  return 1;
}

}  // namespace contour_detail

namespace {

int collect_point(const D_POINT* p, int, void* context) {
  static_cast<std::vector<D_POINT>*>(context)->push_back(*p);
  return 1;
}

}  // namespace

int cntb_contour_chain(const CNT_BUILDER* b, std::int32_t from, BARR* chain) {
  barr_init(chain, sizeof(CHAIN_PT));
  const std::int32_t n = b->points.count;
  std::int32_t s = from;
  std::vector<D_POINT> piece;
  while (s < n - 1) {
    CNT_PRIM p;
    std::int32_t next = 0;
    if (!contour_detail::read_piece(BuilderPoints{&b->points}, n, s, &p, &next)) return 0;
    // The array end is tested first. It also ends a contour that has not been closed and so has no
    // last mark yet.
    const bool last = next >= n - 1 || (point(b, next)->flags & CNT_PT_LAST);
    if (p.kind != CNTP_POINT) {
      piece.clear();
      const int ok = contour_detail::piece_points(&p, collect_point, &piece);
      cntprim_free(&p);
      if (!ok) return 0;
      // A piece's end is the next piece's start; only the last piece keeps it.
      const std::size_t count = last ? piece.size() : piece.size() - 1;
      // An arc sampled at five points adds four when another piece follows and five when it is the
      // last, so no joint appears twice.
      for (std::size_t k = 0; k < count; ++k) {
        const CHAIN_PT c = {piece[k], static_cast<std::uint16_t>(k == 0 || k + 1 == piece.size() ? CHAIN_VERTEX
                                                                                                : CHAIN_SAMPLE),
                            0};
        // The chain keeps what was added before a failure, so the caller frees it in either case,
        // as validate does.
        if (!barr_append(chain, &c)) return 0;
      }
    }
    if (last) break;
    s = next;
  }
  return 1;
}

std::int32_t cntb_read_piece(std::int32_t start, const BARR* points, CNT_PRIM* p, int* last, int* closed,
                             std::int32_t* contour_start) {
  const std::int32_t n = points->count;
  std::int32_t next = 0;
  if (!contour_detail::read_piece(BuilderPoints{points}, n, start, p, &next)) return 0;
  const BuilderPoints at{points};
  // The found start is handed back, so a caller walking the pieces of one contour searches once;
  // for the next contour it must be made negative again.
  if (*contour_start < 0) {
    std::int32_t k = start;
    while (k > 0 && !(at(k).flags & CNT_PT_FIRST)) --k;
    *contour_start = k;
  }
  std::int32_t end = next;
  while (end < n - 1 && !(at(end).flags & CNT_PT_LAST)) ++end;
  *last = next == end;
  const CNT_PT &f = at(*contour_start), &l = at(end);
  *closed = f.x == l.x && f.y == l.y && end > *contour_start;
  // The end point is shared with the next piece and not counted: an arc of three points at index 4
  // gives 2, and start + 2 = 6 is where the next piece begins.
  return next - start;
}

int cntb_reverse_contour(std::int32_t from, CNT_BUILDER* b) {
  const std::int32_t n = b->points.count;
  if (from < 0 || from >= n - 1) return 0;
  std::vector<CNT_PRIM> pieces;
  std::vector<std::uint16_t> extras;
  std::int32_t s = from;
  bool ok = true;
  while (ok && s < n - 1) {
    CNT_PRIM p;
    std::int32_t next = 0;
    ok = contour_detail::read_piece(BuilderPoints{&b->points}, n, s, &p, &next) != 0;
    if (!ok) break;
    pieces.push_back(p);
    extras.push_back(static_cast<std::uint16_t>(point(b, s)->flags & ~kStructure));
    if (point(b, next)->flags & CNT_PT_LAST) {
      s = next;
      break;
    }
    s = next;
  }
  const std::int32_t end = s;
  // Written again from the last piece on, through a builder of its own.
  CNT_BUILDER t;
  // Neither region mode nor validation, and no close, so may_add accepts piece after piece.
  cntb_init(&t, 0, nullptr, 0);
  for (std::size_t k = pieces.size(); ok && k-- > 0;) {
    cntprim_reverse(&pieces[k]);
    // With a tolerance of 0, short pieces already in the contour are not refused for having nearly
    // equal ends.
    ok = cntb_add_primitive(&t, &pieces[k], 0, extras[k]) != 0;
  }
  // The result is written over the old points, so it must have exactly as many. An arc whose
  // points lie on one line would come back with two points instead of three; the call then answers
  // 0 and the contour stays untouched.
  ok = ok && t.points.count == end - from + 1;
  if (ok) {
    // The copy below overwrites the end point, which carries the contour's last mark and closing
    // flags, so these are saved and put back.
    const std::uint16_t last_flags = point(b, end)->flags;
    for (std::int32_t i = 0; i < t.points.count; ++i) barr_set(&b->points, from + i, barr_at(&t.points, i));
    CNT_PT* last = point(b, end);
    last->flags = last_flags;
    last->value = 0;
  }
  for (CNT_PRIM& p : pieces) cntprim_free(&p);
  release(&t);
  return ok;
}

void cntb_report_error(const CNT_BUILDER* b) {
  if (b->error == 0) return;
  // These codes are the field numbers of the text as well, so they are passed on directly.
  if (b->error >= CNTB_ERR_NOT_STARTED && b->error <= CNTB_ERR_NOTHING_TO_CLOSE) {
    msg_show(TXT_ID_BARE, txt_res_field(CNTB_TXT_ERRORS, b->error), 0);
    return;
  }
  char text[MSG_TEXT_MAX + 1];
  const char* format = txt_res_field(CNTB_TXT_ERRORS, 6);
  std::snprintf(text, sizeof text, "%s", format ? format : "");
  // The field is a format with one integer placeholder; anything else is shown as it stands.
  const char* mark = std::strstr(text, "%d");
  // The text is not used as a format itself. It qualifies when its first percent sign is the %d
  // and none follows: "Error %d" with code 9 shows "Error 9", while "50% at %d" is shown
  // unchanged.
  if (mark && !std::strchr(mark + 2, '%') && std::strchr(text, '%') == mark) {
    char shown[MSG_TEXT_MAX + 1];
    std::snprintf(shown, sizeof shown, "%.*s%d%s", static_cast<int>(mark - text), text, b->error, mark + 2);
    msg_show(TXT_ID_BARE, shown, 0);
  } else {
    msg_show(TXT_ID_BARE, text, 0);
  }
}

void cntb_global_report_error() { cntb_report_error(&cntb_global); }
