// The contour record: storage, access by contour, point and piece.
#include "geom/curves/contour.h"

#include <cstring>

#include "core/alloc/alloc.h"
#include "geom/curves/contour_piece.h"
#include "geom/curves/contour_prim.h"

using contour_detail::read_piece;

namespace contour_detail {

// Rounds the points' size up to a multiple of 4, so that the int32 starts placed behind them are
// aligned: 30 bytes become (30 + 3) & ~3 = 32.
std::int64_t points_bytes(std::int64_t point_count) {
  const std::int64_t bytes = point_count * static_cast<std::int64_t>(sizeof(CNT_PT));
  return (bytes + 3) & ~std::int64_t{3};
}

// Both outputs are null whenever 0 is returned. On success the block belongs to the points pointer
// and the starts pointer merely points into it.
int alloc_arrays(std::int64_t point_count, std::int64_t contour_count, CNT_PT** points, std::int32_t** starts) {
  *points = nullptr;
  *starts = nullptr;
  if (point_count < 1 || contour_count < 1) return 0;
  // Summed in 64 bits, so a large count cannot wrap before it is compared with the int32 limit of
  // the allocator's size argument.
  const std::int64_t total = points_bytes(point_count) + contour_count * static_cast<std::int64_t>(sizeof(std::int32_t));
  if (total > INT32_MAX) return 0;
  auto* block = static_cast<std::uint8_t*>(VMalloc(static_cast<std::int32_t>(total)));
  *points = reinterpret_cast<CNT_PT*>(block);
  *starts = reinterpret_cast<std::int32_t*>(block + points_bytes(point_count));
  return 1;
}

}  // namespace contour_detail

namespace {

// Points and starts that a record may be read through.
bool sound(const CONTOUR* c) { return c && c->points && c->starts && c->point_count > 0 && c->contour_count > 0; }

// The common guard of the access routines: -1 stands for an unusable record, a contour index out
// of range, or a stored start that lies outside the points.
std::int32_t first_of(const CONTOUR* c, std::int32_t i) {
  if (!sound(c) || i < 0 || i >= c->contour_count) return -1;
  const std::int32_t s = c->starts[i];
  return s >= 0 && s < c->point_count ? s : -1;
}

// A region counts as closed even without the closed flag, so its contours too leave out their
// repeated last point.
bool last_left_out(const CONTOUR* c) { return (c->flags & (CNT_CLOSED | CNT_REGION)) != 0; }

// Lets read_piece fetch points through a call instead of a pointer. It does no range check itself;
// the point count handed to read_piece beside it sets the limit.
struct RecordPoints {
  const CONTOUR* c;
  const CNT_PT& operator()(std::int32_t i) const { return c->points[i]; }
};

}  // namespace

// Both pointers are nulled, so a second call does nothing. Never pass a header made by cnt_view:
// its points may start in the middle of another record's block.
void cnt_free_points(CONTOUR* c) {
  // The starts live in the points' allocation.
  if (c->points) VFree(c->points);
  c->points = nullptr;
  c->starts = nullptr;
}

// Releases what the records own; the array and its headers stay, and the caller still has to free
// the array.
void cnt_list_free_points(BARR* records) {
  for (std::int32_t i = 0; i < records->count; ++i) cnt_free_points(static_cast<CONTOUR*>(barr_at(records, i)));
}

void cnt_prim_list_free(BARR* prims) {
  for (std::int32_t i = 0; i < prims->count; ++i) cntprim_free(static_cast<CNT_PRIM*>(barr_at(prims, i)));
  barr_free(prims);
}

// The new arrays are made before the destination is written, so a return of 0 leaves the
// destination as it was.
int cnt_copy(const CONTOUR* source, CONTOUR* destination) {
  if (!sound(source)) return 0;
  CNT_PT* points;
  std::int32_t* starts;
  if (!contour_detail::alloc_arrays(source->point_count, source->contour_count, &points, &starts)) return 0;
  std::memcpy(points, source->points, sizeof(CNT_PT) * static_cast<std::size_t>(source->point_count));
  std::memcpy(starts, source->starts, sizeof(std::int32_t) * static_cast<std::size_t>(source->contour_count));
  *destination = *source;
  // The header assignment has just copied the source's pointers; without these two lines both
  // records would own one block and free it twice.
  destination->points = points;
  destination->starts = starts;
  return 1;
}

// Copies the contour into an allocation of its own, so the result outlives c and has to be
// released with cnt_free_points.
int cnt_extract(const CONTOUR* c, CONTOUR* out, std::int32_t i) {
  const std::int32_t first = first_of(c, i);
  if (first < 0) return 0;
  const std::int32_t n = cnt_contour_last(c, i) - first + 1;
  CNT_PT* points;
  std::int32_t* starts;
  // An empty contour has last = -1, which makes n = -first, so n < 1 catches it: first 5 gives -1
  // - 5 + 1 = -5.
  if (n < 1 || !contour_detail::alloc_arrays(n, 1, &points, &starts)) return 0;
  std::memcpy(points, c->points + first, sizeof(CNT_PT) * static_cast<std::size_t>(n));
  starts[0] = 0;
  *out = *c;
  out->flags = static_cast<std::uint16_t>(c->flags & ~CNT_REGION);
  out->point_count = n;
  out->contour_count = 1;
  out->points = points;
  out->starts = starts;
  return 1;
}

// Nothing is allocated, so the view is valid while c's arrays are and must not be freed. The
// header is filled in even when the answer is 0 because the contour has too few points.
int cnt_view(const CONTOUR* c, CONTOUR* out, std::int32_t i) {
  const std::int32_t first = first_of(c, i);
  if (first < 0) return 0;
  *out = *c;
  out->flags = static_cast<std::uint16_t>(c->flags & ~CNT_REGION);
  out->point_count = cnt_contour_last(c, i) - first + 1;
  out->contour_count = 1;
  out->points = c->points + first;
  out->starts = c->starts;  // the first start is 0
  return out->point_count > 1;
}

std::int32_t cnt_index_count(const CONTOUR* c) { return c->contour_count; }

std::int32_t cnt_index_at(const CONTOUR* c, std::int32_t i) { return first_of(c, i); }

// A contour ends just before the next one's start, the last one at the end of the points: starts
// {0, 5} with 9 points give 4 and 8. Starts that do not rise, or that pass the point count, give
// -1.
std::int32_t cnt_contour_last(const CONTOUR* c, std::int32_t i) {
  if (first_of(c, i) < 0) return -1;
  const std::int32_t end = i + 1 < c->contour_count ? c->starts[i + 1] : c->point_count;
  return end > c->starts[i] && end <= c->point_count ? end - 1 : -1;
}

// A closed square is stored as 5 points; this gives 5 with the all flag and 4 without it.
std::int32_t cnt_contour_point_count(const CONTOUR* c, std::int32_t i, int all) {
  const std::int32_t first = first_of(c, i), last = cnt_contour_last(c, i);
  if (first < 0 || last < 0) return 0;
  const std::int32_t n = last - first + 1;
  return !all && last_left_out(c) ? n - 1 : n;
}

std::int32_t cnt_vertex_count(const CONTOUR* c, std::int32_t i, int all) {
  // For a bad contour first is -1, but then n is 0 and the loop below does not touch the points.
  const std::int32_t first = first_of(c, i), n = cnt_contour_point_count(c, i, all);
  std::int32_t v = 0;
  for (std::int32_t k = 0; k < n; ++k) v += (c->points[first + k].flags & CNT_PT_VERTEX) != 0;
  return v;
}

// Pieces lie between vertices, so the repeated closing vertex must be counted: a closed square has
// 5 vertices and 4 pieces.
std::int32_t cnt_piece_count(const CONTOUR* c, std::int32_t i) {
  const std::int32_t v = cnt_vertex_count(c, i, 1);
  return v > 0 ? v - 1 : 0;
}

CNT_PT* cnt_point_at(const CONTOUR* c, std::int32_t index) {
  return sound(c) && index >= 0 && index < c->point_count ? &c->points[index] : nullptr;
}

// Searches the contours in order for the one whose range holds the index. The three outputs are
// written on success alone and must not be null.
int cnt_locate_point(const CONTOUR* c, std::int32_t index, std::int32_t* contour, std::int32_t* offset,
                     int* is_vertex) {
  if (!cnt_point_at(c, index)) return 0;
  for (std::int32_t i = 0; i < c->contour_count; ++i) {
    const std::int32_t first = first_of(c, i), last = cnt_contour_last(c, i);
    // A damaged or empty contour is passed over, so the ones behind it can still be found.
    if (first < 0 || last < 0 || index < first || index > last) continue;
    *contour = i;
    *offset = index - first;
    *is_vertex = (c->points[index].flags & CNT_PT_VERTEX) != 0;
    return 1;
  }
  return 0;
}

CNT_PT* cnt_nth_vertex_point(const CONTOUR* c, std::int32_t n, int all) {
  if (!sound(c) || n < 0) return nullptr;
  for (std::int32_t i = 0; i < c->contour_count; ++i) {
    const std::int32_t first = first_of(c, i), count = cnt_contour_point_count(c, i, all);
    for (std::int32_t k = 0; first >= 0 && k < count; ++k) {
      CNT_PT* p = &c->points[first + k];
      // n counts down at vertices alone, because the flag is tested first; with n = 1 the first
      // vertex lowers it to 0 and the second is returned.
      if ((p->flags & CNT_PT_VERTEX) && n-- == 0) return p;
    }
  }
  return nullptr;
}

// Unlike cnt_nth_vertex_point without its all flag, this also counts the contour's last point. The
// index output is relative to the whole record, not to the contour.
CNT_PT* cnt_find_vertex(const CONTOUR* c, std::int32_t n, std::int32_t i, std::int32_t* index) {
  const std::int32_t first = first_of(c, i), last = cnt_contour_last(c, i);
  if (first < 0 || last < 0 || n < 0) return nullptr;
  for (std::int32_t k = first; k <= last; ++k)
    if ((c->points[k].flags & CNT_PT_VERTEX) && n-- == 0) {
      if (index) *index = k;
      return &c->points[k];
    }
  return nullptr;
}

// Reads the whole piece just to learn where it ends, then frees it, so a call costs as much as
// fetching the piece.
std::int32_t cnt_piece_span(const CONTOUR* c, std::int32_t start) {
  CNT_PRIM p;
  std::int32_t next = 0;
  if (!sound(c) || !read_piece(RecordPoints{c}, c->point_count, start, &p, &next)) return 0;
  const bool piece = p.kind != CNTP_POINT;
  cntprim_free(&p);
  return piece ? next - start : 0;
}

// The cursor is an offset from the contour's first point and turns -1 together with the delivery
// of the last one: 4 points give 0, 1, 2, 3, -1. A loop can therefore run while the cursor is not
// negative.
int cnt_next_point(const CONTOUR* c, CNT_PT* out, std::int32_t i, std::int32_t* cursor, int all) {
  const std::int32_t first = first_of(c, i), n = cnt_contour_point_count(c, i, all);
  if (*cursor < 0 || first < 0 || *cursor >= n) {
    *cursor = -1;
    return 0;
  }
  *out = c->points[first + *cursor];
  *cursor = *cursor + 1 < n ? *cursor + 1 : -1;
  return 1;
}

int cnt_next_point_all(const CONTOUR* c, CNT_PT* out, std::int32_t* cursor) { return cnt_next_point(c, out, 0, cursor, 1); }

int cnt_get_element(const CONTOUR* c, CNT_PRIM* p, std::int32_t s, std::uint16_t* start_flags,
                    std::uint16_t* end_flags, std::int32_t* next) {
  // Freed before any check, so the old piece is gone even when the call returns 0.
  cntprim_free(p);
  std::int32_t n = 0;
  if (!sound(c) || !read_piece(RecordPoints{c}, c->point_count, s, p, &n)) return 0;
  if (start_flags) *start_flags = c->points[s].flags;
  if (end_flags) *end_flags = c->points[n].flags;
  if (next) *next = n;
  return 1;
}

int cnt_get_element_at(const CONTOUR* c, CNT_PRIM* p, std::int32_t s) {
  return cnt_get_element(c, p, s, nullptr, nullptr, nullptr);
}

// The cursor is relative to the contour while the indices of cnt_get_element are relative to the
// record, hence the additions and subtractions of first.
int cnt_next_element(const CONTOUR* c, CNT_PRIM* p, std::int32_t i, std::int32_t* cursor,
                     std::uint16_t* start_flags, std::uint16_t* end_flags) {
  const std::int32_t first = first_of(c, i), last = cnt_contour_last(c, i);
  // The last point starts no piece, so the walk ends on reaching it, one point earlier than in
  // cnt_next_point.
  if (*cursor < 0 || first < 0 || last < 0 || first + *cursor >= last) {
    *cursor = -1;
    return 0;
  }
  std::int32_t next = 0;
  // A piece that runs past the contour's end would take points of the next contour, so it ends the
  // walk as a failure.
  if (!cnt_get_element(c, p, first + *cursor, start_flags, end_flags, &next) || next > last) {
    *cursor = -1;
    return 0;
  }
  *cursor = next >= last ? -1 : next - first;
  return 1;
}

int cnt_next_element_args(const CONTOUR* c, CNT_PRIM* p, std::int32_t i, std::int32_t* cursor) {
  return cnt_next_element(c, p, i, cursor, nullptr, nullptr);
}

int cnt_next_element0(const CONTOUR* c, CNT_PRIM* p, std::int32_t* cursor) {
  return cnt_next_element(c, p, 0, cursor, nullptr, nullptr);
}

// For two lines over points 0, 1, 2 this returns points 0 and 1; with the all flag the cursor goes
// on to 2 and a third call returns the last point.
CNT_PT* cnt_next_piece_start(const CONTOUR* c, std::int32_t i, std::int32_t* cursor, int all) {
  const std::int32_t first = first_of(c, i), last = cnt_contour_last(c, i);
  if (*cursor < 0 || first < 0 || last < 0 || first + *cursor > last) {
    *cursor = -1;
    return nullptr;
  }
  const std::int32_t s = first + *cursor;
  if (s == last) {
    *cursor = -1;
    return all ? &c->points[s] : nullptr;
  }
  // A span of 0 means that no piece starts here: the point is still returned, but the walk cannot
  // go on and the cursor becomes -1.
  const std::int32_t span = cnt_piece_span(c, s);
  *cursor = span > 0 && (s + span < last || all) ? *cursor + span : -1;
  return &c->points[s];
}

int cnt_get_nth_element(const CONTOUR* c, CNT_PRIM* p, std::int32_t n, std::int32_t i, std::uint16_t* start_flags,
                        std::uint16_t* end_flags) {
  std::int32_t index = 0;
  // Without such a vertex the primitive is freed all the same, so a failed call leaves no earlier
  // piece in it, as with cnt_get_element.
  if (!cnt_find_vertex(c, n, i, &index)) {
    cntprim_free(p);
    return 0;
  }
  return cnt_get_element(c, p, index, start_flags, end_flags, nullptr);
}

int cnt_get_nth_element_plain(const CONTOUR* c, CNT_PRIM* p, std::int32_t n, std::int32_t i) {
  return cnt_get_nth_element(c, p, n, i, nullptr, nullptr);
}

// The walk ends when the cursor is -1 or a step returns 0. The output is initialised first, so it
// must not hold an array that is still needed.
int cnt_contour_prims(const CONTOUR* c, std::int32_t i, BARR* out) {
  barr_init(out, sizeof(CNT_PRIM));
  if (first_of(c, i) < 0) return 0;
  CNT_PRIM p{};
  std::int32_t cursor = 0;
  while (cursor >= 0) {
    if (!cnt_next_element_args(c, &p, i, &cursor)) break;
    if (!barr_append(out, &p)) {
      // This piece did not get into the array, so it is freed by itself before the pieces that
      // did.
      cntprim_free(&p);
      cnt_prim_list_free(out);
      return 0;
    }
    cntprim_clear(&p);  // the array owns the pieces now
  }
  return 1;
}

// The primitive is temporary and freed after the conversion. The last flag is written as soon as a
// piece has been read, even if converting it fails.
int cnt_next_geo_elem(const CONTOUR* c, std::int32_t* cursor, GEO_ELEM* out, int* last) {
  CNT_PRIM p{};
  geo_elem_clear(out);
  if (!cnt_next_element0(c, &p, cursor)) return 0;
  *last = *cursor < 0;
  const int ok = cntprim_to_elem(&p, out);
  cntprim_free(&p);
  return ok;
}

namespace {

// A contour without the flags counts as closed when its end points agree exactly, with no
// tolerance. A single point is not closed.
bool closed_contour(const CONTOUR* c, std::int32_t first, std::int32_t last) {
  const CNT_PT &f = c->points[first], &l = c->points[last];
  return last > first && ((c->flags & (CNT_CLOSED | CNT_REGION)) || (f.x == l.x && f.y == l.y));
}

}  // namespace

// Pieces cover different numbers of points, so the one before cannot be found by stepping back
// from v; the walk starts at the contour's first point. On success the caller owns the piece.
int cnt_piece_before(const CONTOUR* c, std::int32_t v, CNT_PRIM* p, std::int32_t* start) {
  std::int32_t i, offset;
  int is_vertex = 0;
  cntprim_free(p);
  if (!cnt_locate_point(c, v, &i, &offset, &is_vertex) || !is_vertex) return 0;
  const std::int32_t first = first_of(c, i), last = cnt_contour_last(c, i);
  std::int32_t target = v;
  // No piece ends at the first point itself; in a closed contour the piece ending at the repeated
  // last point takes its place.
  if (v == first) {
    if (!closed_contour(c, first, last)) return 0;
    target = last;
  }
  // The pieces from the contour's start, up to the one that ends at the target.
  std::int32_t s = first, next = 0;
  while (s < target) {
    if (!read_piece(RecordPoints{c}, c->point_count, s, p, &next)) return 0;
    if (next == target) {
      if (start) *start = s;
      return 1;
    }
    cntprim_free(p);
    // A piece that does not advance would keep the loop running for ever.
    if (next <= s) return 0;
    s = next;
  }
  return 0;
}

// The last point starts no piece, so in a closed contour the search moves to the first point,
// which has the same position.
int cnt_piece_after(const CONTOUR* c, std::int32_t v, CNT_PRIM* p, std::int32_t* next) {
  std::int32_t i, offset;
  int is_vertex = 0;
  cntprim_free(p);
  if (!cnt_locate_point(c, v, &i, &offset, &is_vertex) || !is_vertex) return 0;
  const std::int32_t first = first_of(c, i), last = cnt_contour_last(c, i);
  if (v == last) {
    if (!closed_contour(c, first, last)) return 0;
    v = first;
  }
  std::int32_t n = 0;
  // A vertex of no piece is read successfully as a point; here that counts as no piece.
  if (!read_piece(RecordPoints{c}, c->point_count, v, p, &n) || p->kind == CNTP_POINT) {
    cntprim_free(p);
    return 0;
  }
  if (next) *next = n;
  return 1;
}

int cnt_pieces_around(const CONTOUR* c, std::int32_t v, CNT_PRIM* before, int* has_before, CNT_PRIM* after,
                      int* has_after, std::int32_t indices[2]) {
  // An index stays -1 when its piece is missing, since the two calls write it on success alone.
  std::int32_t a = -1, b = -1;
  *has_before = cnt_piece_before(c, v, before, &a);
  *has_after = cnt_piece_after(c, v, after, &b);
  if (indices) {
    indices[0] = a;
    indices[1] = b;
  }
  return *has_before || *has_after;
}

// The ordinal counts vertices within the contour, the index counts points of the whole record. A
// closing point is found as the first point, ordinal 0, because the search runs forward.
int cnt_find_vertex_at_point(const D_POINT* q, const CONTOUR* c, CNT_PT* out, double tol, std::int32_t* contour,
                             std::int32_t* ordinal, std::int32_t* index) {
  if (!sound(c)) return 0;
  for (std::int32_t i = 0; i < c->contour_count; ++i) {
    const std::int32_t first = first_of(c, i), last = cnt_contour_last(c, i);
    std::int32_t n = 0;
    for (std::int32_t k = first; first >= 0 && k <= last; ++k) {
      const CNT_PT& p = c->points[k];
      if (!(p.flags & CNT_PT_VERTEX)) continue;
      const D_POINT xy = {p.x, p.y, 0};
      if (pt2_equal_tol(&xy, q, tol)) {
        if (out) *out = p;
        if (contour) *contour = i;
        if (ordinal) *ordinal = n;
        if (index) *index = k;
        return 1;
      }
      ++n;
    }
  }
  return 0;
}

// With no point taken the box stays the empty one. A NaN coordinate fails the comparisons and
// changes nothing; z of both corners is not written.
void g2_bbox(const CNT_PT* points, std::int32_t count, D_POINT* min, D_POINT* max, int vertices_only) {
  min->x = min->y = GEO_BOX_EMPTY_MIN;
  max->x = max->y = GEO_BOX_EMPTY_MAX;
  for (std::int32_t i = 0; i < count; ++i) {
    const CNT_PT& p = points[i];
    if (vertices_only && !(p.flags & CNT_PT_VERTEX)) continue;
    if (p.x < min->x) min->x = p.x;
    if (p.y < min->y) min->y = p.y;
    if (p.x > max->x) max->x = p.x;
    if (p.y > max->y) max->y = p.y;
  }
}
