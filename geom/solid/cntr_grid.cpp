// Polygon records from point grids: poles, transposition, chunk sizes, the
// chunk topologies, pole fans, seams and the conversion into a contour set.
#include "geom/solid/cntr_grid.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

#include "core/msg/kerr.h"
#include "geom/solid/cntr_assemble.h"
#include "geom/solid/cntr_topo.h"

namespace {


// The chunking state of the one grid being converted.
struct Chunking {
  // The caller's grid, which may be transposed in place. Null means that no conversion is running,
  // and next_chunk then fails.
  PT_GRID* grid = nullptr;
  int rows = 0, cols = 0;
  GRID_POLES poles{};
  int a = 0, b = 0;                   // chunk size in rows and columns
  // Grid row and column of the current chunk's first point, and the column to which c0 returns for
  // each new band.
  int r0 = 0, c0 = 0, band_start = 0;
  int rows_end = 0, cols_end = 0;     // past the last row and column that are not poles
  // Wider than the record's id, so it can be compared with the limit before it is narrowed.
  std::int32_t next_id = 0;
  int across = 0;
  int place = 0;                      // 1 first of its band, -1 last, 0 other
  // The current chunk's edge numbers by cell.
  int e = 0, f = 0;
  // Indexed by the chunk point an edge starts from; 0 where the point has no edge in that
  // direction.
  std::vector<int> down, right;
};
Chunking g_chunk;

const GRID_PT& point_at(const PT_GRID* grid, int r, int c) {
  return *static_cast<const GRID_PT*>(barr_at(&grid->points, r * grid->cols + c));
}

// Vertices count from 1, row by row: with 4 columns, row 1 and column 2 give 7. This holds only
// after begin_layout has set the column count.
int vertex(int i, int k) { return i * g_chunk.f + k + 1; }
int& down_edge(int i, int k) { return g_chunk.down[static_cast<std::size_t>(i * g_chunk.f + k)]; }
int& right_edge(int i, int k) { return g_chunk.right[static_cast<std::size_t>(i * g_chunk.f + k)]; }


int add_edge(CNTR* r, int a, int b, std::uint16_t flags) {
  const int e = cntr_add_edge(r, a, b);
  if (e > 0) r->edges[e].flags = flags;
  return e;
}

// One face of one loop through the uses; its tag goes into the face's material byte.
int add_face(CNTR* r, std::initializer_list<int> uses, std::uint8_t tag) {
  // Ring and face must exist before the sides can name them. The ring starts at the first use of
  // the list.
  const int k = cntr_add_ring(r, *uses.begin());
  const int f = k ? cntr_add_face(r, k) : 0;
  if (!f) return 0;
  r->faces[f].material = tag;
  const int* u = uses.begin();
  for (std::size_t i = 0; i < uses.size(); ++i) {
    // The sign of a use picks the side it fills, so each use may belong to one face only. The last
    // use leads back to the first, which closes the loop.
    cntr_use_face_slot(r, u[i]) = static_cast<std::int16_t>(f);
    cntr_use_next_slot(r, u[i]) = static_cast<std::int16_t>(u[(i + 1) % uses.size()]);
  }
  return f;
}

int append_vertex(CNTR* r, const D_POINT& p) {
  // The top of the array is reserved for vertices handed out downwards from vtop, so the array
  // grows as soon as the two ends meet.
  if (r->nv >= r->vtop && !cntr_grow(r, CNTR_GROW_VERTS, 0, 0, 0)) return 0;
  r->verts[++r->nv] = p;
  return r->nv;
}

// The record flags of a grid edge's two bits; 0 when neither is set.
std::uint16_t point_flags(std::uint16_t bits, std::uint16_t bit2, std::uint16_t bit1) {
  return static_cast<std::uint16_t>(((bits & bit2) ? 2 : 0) | ((bits & bit1) ? 1 : 0));
}

void apply_point_flags(CNTR* r) {
  const Chunking& s = g_chunk;
  for (int i = 0; i < s.e; ++i) {
    for (int k = 0; k < s.f; ++k) {
      const std::uint16_t bits = point_at(s.grid, s.r0 + i, s.c0 + k).flags;
      const std::uint16_t d = point_flags(bits, GRID_DOWN_FLAG2, GRID_DOWN_FLAG1);
      const std::uint16_t rt = point_flags(bits, GRID_RIGHT_FLAG2, GRID_RIGHT_FLAG1);
      // A set grid flag replaces the default smooth flag entirely. The last row has no down edge
      // and the last column no right edge in this chunk; without the tests, edge number 0 would be
      // written.
      if (i < s.e - 1 && d) r->edges[down_edge(i, k)].flags = d;
      if (k < s.f - 1 && rt) r->edges[right_edge(i, k)].flags = rt;
    }
  }
}

// Must run before any vertex or edge is numbered, since both depend on the column count stored
// here. Clearing the tables drops the edge numbers of the chunk before.
int begin_layout(int a, int b) {
  g_chunk.e = a;
  g_chunk.f = b;
  g_chunk.down.assign(static_cast<std::size_t>(a * b), 0);
  g_chunk.right.assign(static_cast<std::size_t>(a * b), 0);
  return 1;
}

std::uint8_t cell_tag(int i, int k) {
  const Chunking& s = g_chunk;
  // A cell takes the tag of its corner with the lowest row and column. Without a grid the topology
  // can still be laid out, with tag 0.
  return s.grid ? point_at(s.grid, s.r0 + i, s.c0 + k).tag : 0;
}

// Both uses of the fan edge from the chunk row's vertex k to the pole.
int fan(CNTR* r, int row, int grid_row, bool start) {
  const Chunking& s = g_chunk;
  const GRID_PT* pole = nullptr;
  const D_POINT& p = start ? s.poles.first_row : s.poles.last_row;
  // The pole comes after the e × f grid vertices, so the numbers given by vertex() stay right.
  const int v = append_vertex(r, p);
  if (!v) return 0;
  std::vector<int> spokes(static_cast<std::size_t>(s.f));
  for (int k = 0; k < s.f; ++k) {
    pole = s.grid ? &point_at(s.grid, grid_row, s.c0 + k) : nullptr;
    const std::uint16_t bits = pole ? pole->flags : 0;
    // The spokes run where the grid had its down edges next to the pole, so they take the flags of
    // those. Unlike other grid edges they are never left without the sharp or the smooth flag.
    const std::uint16_t flags = static_cast<std::uint16_t>(((bits & GRID_DOWN_FLAG1) ? CNTR_EDGE_SHARP : CNTR_EDGE_SMOOTH) |
                                                           ((bits & GRID_DOWN_FLAG2) ? 2 : 0));
    spokes[static_cast<std::size_t>(k)] = add_edge(r, vertex(row, k), v, flags);
    if (!spokes[static_cast<std::size_t>(k)]) return 0;
  }
  for (int k = 0; k + 1 < s.f; ++k) {
    const int g = spokes[static_cast<std::size_t>(k)], h = spokes[static_cast<std::size_t>(k + 1)];
    const std::uint8_t tag = s.grid ? point_at(s.grid, grid_row, s.c0 + k).tag : 0;
    const int rt = right_edge(row, k);
    // The cell below the first row already uses its right edges forwards, and the cell above the
    // last row uses them backwards. The start fan therefore takes -rt and the end fan rt, which
    // makes all faces turn the same way.
    if (!(start ? add_face(r, {g, -h, -rt}, tag) : add_face(r, {-g, rt, h}, tag))) return 0;
  }
  return 1;
}

// Gives vertex u's place to w in every edge, then merges each edge that now
// doubles another: the uses of the later one go over to the free sides of
// the earlier one, which leaves the later one without faces.
void merge_vertices(CNTR* r, const std::vector<int>& to) {
  for (int i = 1; i <= r->ne; ++i) {
    CNTR_EDGE& e = r->edges[i];
    e.vstart = static_cast<std::int16_t>(to[static_cast<std::size_t>(e.vstart)]);
    e.vend = static_cast<std::int16_t>(to[static_cast<std::size_t>(e.vend)]);
  }
  // The key is the unordered vertex pair, so an edge running the other way is found as a double
  // too.
  std::map<std::pair<int, int>, int> first;
  for (int y = 1; y <= r->ne; ++y) {
    const CNTR_EDGE& ey = r->edges[y];
    const std::pair<int, int> key{std::min<int>(ey.vstart, ey.vend), std::max<int>(ey.vstart, ey.vend)};
    const auto [it, fresh] = first.emplace(key, y);
    if (fresh) continue;
    const int x = it->second;
    // With x from 2 to 5 and y from 5 to 2 this is -1, so use y goes over to use -x and use -y to
    // use x.
    const int same = r->edges[x].vstart == ey.vstart ? 1 : -1;
    // Each use of y takes the matching use of x, which must be free.
    bool free = true;
    // Both uses are tested before either one moves; otherwise an edge could end up half merged. If
    // a side is taken, y stays an edge of its own.
    for (int s : {y, -y})
      if (cntr_use_face_slot(r, s) > 0 && cntr_use_face_slot(r, s > 0 ? same * x : -same * x) != 0) free = false;
    if (!free) continue;
    for (int s : {y, -y}) {
      if (cntr_use_face_slot(r, s) <= 0) continue;
      const int target = s > 0 ? same * x : -same * x;
      // The use before s in its loop now leads to the target.
      int before = s;
      // Sides hold only the next use, so the one before is found by going round the loop. The
      // bound ends the search on a chain that does not come back.
      for (int steps = 0; cntr_use_next(r, before) != s && steps <= 2 * r->ne; ++steps)
        before = cntr_use_next(r, before);
      cntr_use_face_slot(r, target) = cntr_use_face_slot(r, s);
      // A loop that turns straight back on y would keep naming y after the move, so its link is
      // set to the other side of x instead.
      cntr_use_next_slot(r, target) = cntr_use_next_slot(r, s) == -s ? static_cast<std::int16_t>(-target) : cntr_use_next_slot(r, s);
      if (before != s) cntr_use_next_slot(r, before) = static_cast<std::int16_t>(target);
      // A ring that started at the moved use would otherwise start at an edge without a face.
      for (int k = 1; k <= r->nr; ++k)
        if (r->rings[k].edge == s) r->rings[k].edge = static_cast<std::int16_t>(target);
      cntr_use_face_slot(r, s) = 0;
      cntr_use_next_slot(r, s) = 0;
    }
  }
}

int close_seams(CNTR* r, int a, int b) {
  auto same = [r](int u, int w) { return vec3_equal_tol(&r->verts[u], &r->verts[w], geo_tolerance); };
  bool rows = a >= 2, cols = b >= 2;
  // A seam closes only if the two border lines agree at every point; one pair out of tolerance
  // leaves the border open.
  for (int k = 0; rows && k < b; ++k) rows = same(vertex(0, k), vertex(a - 1, k));
  for (int i = 0; cols && i < a; ++i) cols = same(vertex(i, 0), vertex(i, b - 1));
  if (!rows && !cols) return 0;
  std::vector<int> to(static_cast<std::size_t>(r->nv + 1));
  for (int v = 0; v <= r->nv; ++v) to[static_cast<std::size_t>(v)] = v;
  if (cols)
    for (int i = 0; i < a; ++i) to[static_cast<std::size_t>(vertex(i, b - 1))] = vertex(i, 0);
  // Going through the map carries the corner all the way: in a 3 × 3 chunk closed both ways,
  // vertex 9 goes to the target of 3, which is 1. This needs the columns to be mapped first.
  if (rows)
    for (int k = 0; k < b; ++k) to[static_cast<std::size_t>(vertex(a - 1, k))] = to[static_cast<std::size_t>(vertex(0, k))];
  merge_vertices(r, to);
  return 1;
}

// The next chunk into the record: 1, 0 when none is left, -1 on failure.
int next_chunk(CNTR* r, int mode) {
  // Chunks go along a band of rows, then to the next band. Neighbours share a row or column of
  // points, so the step is one less than the size: with 10 columns and b = 4 they start at 0, 3
  // and 6.
  Chunking& s = g_chunk;
  if (!s.grid) return -1;
  r->type = CNTR_TYPE_FULL;
  if (s.c0 < s.cols_end - 1) {
    s.place = s.c0 == s.band_start ? 1 : 0;
  } else {
    s.c0 = s.band_start;
    s.r0 += s.a - 1;
    s.place = 1;
    // Tested only when a band is finished, so a single row between two poles still yields its
    // band, made of the fans alone.
    if (s.r0 >= s.rows_end - 1) return 0;
  }
  // The id must leave the counter room to count this piece.
  if (s.next_id >= CNTR_COUNT_MAX) {
    err_report_read_failure(12);
    return -1;
  }
  cntr_reset(r);
  r->id = static_cast<std::int16_t>(s.next_id++);
  // The last chunk of a band, or the last band, is cut to what is left.
  const int r1 = std::min(s.r0 + s.a, s.rows_end), c1 = std::min(s.c0 + s.b, s.cols_end);
  // A band of one chunk counts as first, not last.
  if (c1 >= s.cols_end) s.place = s.place == 1 ? 1 : -1;
  const int e = r1 - s.r0, f = c1 - s.c0;
  // The topology comes first because it sets the column count that vertex() needs for placing the
  // points below.
  if (!(mode == GRID_QUADS ? grid_edges_quads(r, e, f) : grid_edges_triangles(r, e, f))) return -1;
  // Leaves room for the grid points and for one pole at each end.
  const int dv = e * f + 2 - r->cap_v;
  if (dv > 0 && !cntr_grow(r, dv, 0, 0, 0)) return -1;
  for (int i = 0; i < e; ++i)
    for (int k = 0; k < f; ++k) r->verts[vertex(i, k)] = point_at(s.grid, s.r0 + i, s.c0 + k).p;
  // Must be set before the fans, which append their pole after the last counted vertex.
  r->nv = static_cast<std::int16_t>(e * f);
  apply_point_flags(r);
  int fans = 0;
  // Only the first band starts at row 1, since each step down adds at least one row. Later bands
  // get no fan here.
  if (s.r0 == 1 && (s.poles.flags & GRID_POLE_FIRST_ROW)) {
    if (!grid_pole_fan_start(r, e, f, mode)) return -1;
    fans |= 1;
  }
  if (r1 == s.rows_end && (s.poles.flags & GRID_POLE_LAST_ROW)) {
    if (!grid_pole_fan_end(r, e, f, mode)) return -1;
    fans |= 2;
  }
  // Only a chunk that spans the grid in one direction can meet itself. Otherwise the seam lies
  // between two pieces and is left open here.
  if (s.a == s.rows || s.b == s.cols) {
    const int closed = mode == GRID_QUADS ? grid_close_quads(r, e, f, fans) : grid_close_triangles(r, e, f, fans);
    // A chunk without faces is a polyline: edge compaction would take all of it.
    if (closed && ((r->nf > 0 && !cntr_compact_edges(r)) || !cntr_compact_vertices(r))) return -1;
  }
  s.c0 += s.b - 1;
  return 1;
}

// Runs the whole conversion: begin, then per chunk fetch, check, smooth and add. On failure the
// pieces already added stay in the set, so the caller has to end it.
int grid_to_set(CNTR_SET* set, std::int16_t* counter, PT_GRID* grid, double angle, int mode) {
  if (!cntr_work_acquire()) return 0;
  CNTR* r = solid_state.cntr_work;
  r->type = CNTR_TYPE_FULL;
  int result = 0;
  if (grid_chunk_begin(grid->rows, grid->cols, grid, *counter, mode)) {
    for (;;) {
      const int got = mode == GRID_QUADS ? grid_chunk_quads(r) : grid_chunk_triangles(r);
      if (got == 0) {
        result = 1;
        break;
      }
      // The check also fills the face planes, so it comes before the smoothing step.
      if (got < 0 || !cntr_check(r)) break;
      if (angle != 0) cntr_smooth_edges(r, static_cast<float>(angle));
      if (!cntr_set_add(r, set)) break;
      // Counted only after the piece is in the set, which keeps it in step with the ids given out
      // by next_chunk.
      ++*counter;
    }
  }
  // Reached on success and on failure alike, so the shared state and the work record are given
  // back either way.
  grid_chunk_end();
  cntr_work_release();
  return result;
}

}  // namespace

// Judges each border by two neighbouring points at a corner; the rest of the border is not
// compared. With 3 rows and 4 columns the pairs are 0 and 1, 0 and 4, 10 and 11, 7 and 11.
GRID_POLES grid_find_poles(int cols, const PT_GRID* grid, int rows) {
  GRID_POLES p{};
  const int n = rows * cols;
  if (rows < 2 || cols < 2 || grid->points.count < n) return p;
  auto at = [grid](int i) { return static_cast<const GRID_PT*>(barr_at(&grid->points, i))->p; };
  auto same = [&](int i, int j) {
    const D_POINT a = at(i), b = at(j);
    return vec3_equal_tol(&a, &b, geo_tolerance);
  };
  if (same(0, 1)) p.flags |= GRID_POLE_FIRST_ROW, p.first_row = at(0);
  if (same(0, cols)) p.flags |= GRID_POLE_FIRST_COL, p.first_col = at(0);
  if (same(n - 2, n - 1)) p.flags |= GRID_POLE_LAST_ROW, p.last_row = at(n - 1);
  if (same((rows - 1) * cols - 1, n - 1)) p.flags |= GRID_POLE_LAST_COL, p.last_col = at(n - 1);
  return p;
}

// Builds the new array completely before the old one is freed, so a failure leaves the grid
// untouched. Swapping rows and columns also reverses the turning direction of the cells.
int grid_transpose(PT_GRID* grid) {
  const int rows = grid->rows, cols = grid->cols;
  BARR t;
  if (!barr_init(&t, sizeof(GRID_PT))) return 0;
  for (int r = 0; r < cols; ++r) {
    for (int c = 0; c < rows; ++c) {
      GRID_PT q = point_at(grid, c, r);
      const std::uint16_t down = q.flags & (GRID_DOWN_FLAG1 | GRID_DOWN_FLAG2);
      const std::uint16_t right = q.flags & (GRID_RIGHT_FLAG1 | GRID_RIGHT_FLAG2);
      // Down and right edges change places, and with them their flags.
      q.flags = static_cast<std::uint16_t>((q.flags & 0x0FFF) | down << 1 | right >> 1);
      if (!barr_append(&t, &q)) {
        barr_free(&t);
        return 0;
      }
    }
  }
  barr_free(&grid->points);
  // The array's storage passes to the grid here, so t must not be freed.
  grid->points = t;
  grid->rows = static_cast<std::int16_t>(cols);
  grid->cols = static_cast<std::int16_t>(rows);
  return 1;
}

// Halves the larger side until points, edges and faces stay within the limits for one record,
// never going below 2. Starting from 20 × 20, the columns drop to 11, then the rows, and 11 × 11
// has 121 points and, as triangles, 200 faces, which fits. The column count is the first argument.
void grid_fit_chunk(int* b, int* a, int mode) {
  auto fits = [mode](int rows, int cols) {
    const int k = mode == GRID_QUADS ? 2 * cols - 2 : 3 * cols - 2;
    const int faces = mode == GRID_QUADS ? (rows - 1) * (cols - 1) : (cols - 1) * (2 * rows - 2);
    return rows * cols <= 125 && rows * k - cols <= 400 && faces < 203;
  };
  while (!fits(*a, *b) && (*a > 2 || *b > 2)) {
    if (*b < *a)
      *a = *a / 2 + 1;
    else
      *b = *b / 2 + 1;
  }
}

int grid_chunk_begin(int rows, int cols, PT_GRID* grid, std::int16_t first_id, int mode) {
  g_chunk = Chunking{};
  // The counts passed in must match the grid, because points are later read by index from rows and
  // columns alone.
  if (!grid || rows < 2 || cols < 2 || rows != grid->rows || cols != grid->cols ||
      grid->points.count != rows * cols)
    return 0;
  Chunking& s = g_chunk;
  s.poles = grid_find_poles(cols, grid, rows);
  if (s.poles.flags & (GRID_POLE_FIRST_COL | GRID_POLE_LAST_COL)) {
    // Fans are built only at rows, so poles on columns are turned into poles on rows. The poles
    // are then looked up again, as their places have changed.
    if (!grid_transpose(grid)) return 0;
    std::swap(rows, cols);
    s.poles = grid_find_poles(cols, grid, rows);
  }
  s.grid = grid;
  s.rows = rows;
  s.cols = cols;
  // A pole row is left out of the chunks; its points all become the single vertex of the fan.
  s.r0 = (s.poles.flags & GRID_POLE_FIRST_ROW) ? 1 : 0;
  s.c0 = s.band_start = (s.poles.flags & GRID_POLE_FIRST_COL) ? 1 : 0;
  s.rows_end = rows - ((s.poles.flags & GRID_POLE_LAST_ROW) ? 1 : 0);
  s.cols_end = cols - ((s.poles.flags & GRID_POLE_LAST_COL) ? 1 : 0);
  // Two poles and no row between them: nothing to facet.
  if (s.rows_end - s.r0 < 1) {
    g_chunk = Chunking{};
    return 0;
  }
  s.a = rows - s.r0;
  s.b = cols - s.c0;
  grid_fit_chunk(&s.b, &s.a, mode);
  if (cols - s.c0 == s.b) {
    s.across = 1;
  } else {
    // Each chunk covers b - 1 new columns. With b = 4, 10 columns need 3 chunks, and 11 need a
    // fourth.
    s.across = cols / (s.b - 1);
    if ((s.b - 1) * s.across + 1 < cols) ++s.across;
  }
  s.next_id = first_id;
  // At least 1 on success, so callers can use the number of chunks across as the answer.
  return s.across;
}

int grid_chunk_quads(CNTR* r) { return next_chunk(r, GRID_QUADS); }
int grid_chunk_triangles(CNTR* r) { return next_chunk(r, GRID_TRIANGLES); }
void grid_chunk_end() { g_chunk = Chunking{}; }

int grid_edges_quads(CNTR* r, int a, int b) {
  begin_layout(a, b);
  for (int i = 0; i + 1 < a; ++i) {
    for (int k = 0; k + 1 < b; ++k) {
      if (!(down_edge(i, k) = add_edge(r, vertex(i, k), vertex(i + 1, k), CNTR_EDGE_SMOOTH))) return 0;
      if (!(right_edge(i, k) = add_edge(r, vertex(i, k), vertex(i, k + 1), CNTR_EDGE_SMOOTH))) return 0;
    }
    if (!(down_edge(i, b - 1) = add_edge(r, vertex(i, b - 1), vertex(i + 1, b - 1), CNTR_EDGE_SMOOTH))) return 0;
  }
  for (int k = 0; k + 1 < b; ++k)
    if (!(right_edge(a - 1, k) = add_edge(r, vertex(a - 1, k), vertex(a - 1, k + 1), CNTR_EDGE_SMOOTH))) return 0;
  // Faces wait until all edges exist, since a cell needs the edges of the next row and column.
  // Each inner edge is used forwards by one cell and backwards by the other, as a consistent
  // surface requires.
  for (int i = 0; i + 1 < a; ++i)
    for (int k = 0; k + 1 < b; ++k)
      if (!add_face(r, {-down_edge(i, k), right_edge(i, k), down_edge(i, k + 1), -right_edge(i + 1, k)},
                    cell_tag(i, k)))
        return 0;
  return 1;
}

int grid_edges_triangles(CNTR* r, int a, int b) {
  begin_layout(a, b);
  std::vector<int> diagonal(static_cast<std::size_t>(a * b), 0);
  auto diag = [&](int i, int k) -> int& { return diagonal[static_cast<std::size_t>(i * b + k)]; };
  for (int i = 0; i + 1 < a; ++i) {
    for (int k = 0; k + 1 < b; ++k) {
      if (!(down_edge(i, k) = add_edge(r, vertex(i, k), vertex(i + 1, k), CNTR_EDGE_SMOOTH))) return 0;
      // The diagonal is marked flat because it is no grid line but only splits the cell.
      if (!(diag(i, k) = add_edge(r, vertex(i, k), vertex(i + 1, k + 1), CNTR_EDGE_FLAT))) return 0;
      if (!(right_edge(i, k) = add_edge(r, vertex(i, k), vertex(i, k + 1), CNTR_EDGE_SMOOTH))) return 0;
    }
    if (!(down_edge(i, b - 1) = add_edge(r, vertex(i, b - 1), vertex(i + 1, b - 1), CNTR_EDGE_SMOOTH))) return 0;
  }
  for (int k = 0; k + 1 < b; ++k)
    if (!(right_edge(a - 1, k) = add_edge(r, vertex(a - 1, k), vertex(a - 1, k + 1), CNTR_EDGE_SMOOTH))) return 0;
  // The two triangles of a cell use its diagonal in opposite directions and share the cell's tag.
  for (int i = 0; i + 1 < a; ++i) {
    for (int k = 0; k + 1 < b; ++k)
      if (!add_face(r, {right_edge(i, k), down_edge(i, k + 1), -diag(i, k)}, cell_tag(i, k))) return 0;
    for (int k = 0; k + 1 < b; ++k)
      if (!add_face(r, {-down_edge(i, k), diag(i, k), -right_edge(i + 1, k)}, cell_tag(i, k))) return 0;
  }
  return 1;
}

int grid_pole_fan_start(CNTR* r, int, int, int) { return fan(r, 0, 0, true); }

// The fan joins the chunk's last row, and the flags and tags come from the last grid row before
// the pole.
int grid_pole_fan_end(CNTR* r, int a, int, int) { return fan(r, a - 1, g_chunk.rows_end - 1, false); }

int grid_close_quads(CNTR* r, int a, int b, int) { return close_seams(r, a, b); }
int grid_close_triangles(CNTR* r, int a, int b, int) { return close_seams(r, a, b); }

int grid_to_cntr_set_quads(CNTR_SET* set, std::int16_t* counter, PT_GRID* grid, double angle) {
  return grid_to_set(set, counter, grid, angle, GRID_QUADS);
}

int grid_to_cntr_set_triangles(CNTR_SET* set, std::int16_t* counter, PT_GRID* grid, double angle) {
  return grid_to_set(set, counter, grid, angle, GRID_TRIANGLES);
}

int grid_to_contours(PT_GRID* grid, ENT_LIST* out) {
  CNTR_SET set;
  if (!cntr_set_init(&set)) return 0;
  // Starting near the bottom of the 16-bit range leaves the most ids before next_chunk refuses.
  std::int16_t counter = -32767;
  if (!grid_to_cntr_set_triangles(&set, &counter, grid, 0)) {
    // Mode 2 makes no body and only ends the set, so the pieces added before the failure are
    // released.
    cntr_set_make_bodies(&set, 2, 0, out, nullptr);
    return 0;
  }
  // Making the bodies also ends the set. The smoothing angle is applied at this stage, which is
  // why the conversion above was given 0.
  return cntr_set_make_bodies(&set, 1, solid_state.geo_smooth_angle, out, nullptr) > 0 ? 1 : 0;
}
