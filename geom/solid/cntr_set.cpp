// Contour sets: the temporary file and its slots, the summaries, adding
// contours split into pieces, loading and storing, finding by id and the
// neighbour lists.
#include "geom/solid/cntr_set.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/files/fileio.h"
#include "core/msg/kerr.h"
#include "geom/kernel/geo_progress.h"
#include "geom/solid/cntr_topo.h"
#include "platform/files/winerr.h"

namespace {

// Marks the faces cntr_chunk_faces has chosen. cntr_compact_faces tests the same bit as 0x80, so
// the two values must stay equal.
constexpr std::uint8_t kSelected = 0x80;
constexpr std::uint8_t kSkipped = 0x40;

// Returns 0 so that callers can report the full count and leave in one statement; build_lists
// ignores the value because its own failure code is 2.
int fail_size() {
  err_report_read_failure(12);
  return 0;
}

// Zero is a valid descriptor, so a record without a file needs -1 here; cntr_set_file_close tests
// for it.
void clear_file(CNTR_SET_FILE* f) {
  std::memset(f, 0, sizeof *f);
  f->file.handle = -1;
}

// Writes the record at the end of the file into a slot of its own room,
// padded so that no later piece starts inside it.
int write_at_end(CNTR_SET* set, const CNTR* r, int mode, CNTR_SLOT* out) {
  BFS* file = &set->store.file;
  if (!bfs_seek(file, -1)) return 0;
  const std::uint32_t at = bfs_tell(file);
  const std::int32_t room = cntr_file_size(r, mode);
  // Offset plus room must fit the slot's 32-bit signed fields. With a room of 1000 the last
  // accepted offset is 2147482647.
  if (at > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max() - room)) return fail_size();
  if (!cntr_file_put(file, mode, r)) return 0;
  const std::uint32_t written = bfs_tell(file) - at;
  // The slot gets the larger of the computed and the written size, because cntr_set_store later
  // compares cntr_file_size with it to decide whether a rewrite fits.
  const std::uint32_t size = std::max<std::uint32_t>(written, static_cast<std::uint32_t>(room));
  if (size > written) {
    // With 900 bytes written and a room of 1000, 100 zero bytes follow. Without them the next
    // piece would start at 900 and a longer rewrite of this one would run into it.
    const std::vector<std::uint8_t> pad(size - written, 0);
    if (!bfs_write(file, static_cast<std::uint32_t>(pad.size()), pad.data())) return 0;
  }
  *out = CNTR_SLOT{static_cast<std::int32_t>(at), static_cast<std::int32_t>(size)};
  return 1;
}

// A record without vertices keeps the empty-box constants, since nothing extends them.
void box_of(const CNTR* r, D_POINT box[2]) {
  box[0] = {GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN};
  box[1] = {GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX};
  for (int i = 1; i <= r->nv; ++i) vec3_bbox_extend(&r->verts[i], &box[0], &box[1]);
}

// The neighbour lists of the outer set's active pieces against the inner
// set's, with every box widened by g.
int build_lists(CntrBoxTest test, double g, CNTR_SET* outer, CNTR_SET* inner) {
  GeoProgressRun progress(5316, outer->sums.count);
  const D_POINT grow{g, g, g};
  // Both boxes of a pair go through this, so the reach is twice g: with g 0.5, spans 0 to 1 and
  // 1.8 to 3 become -0.5 to 1.5 and 1.3 to 3.5 and overlap.
  auto widened = [&grow](const CNTR_SUMMARY* s, D_POINT box[2]) {
    vec3_sub(&s->box[0], &grow, &box[0]);
    vec3_add(&s->box[1], &grow, &box[1]);
  };
  for (std::int32_t i = 1; i <= outer->sums.count; ++i) {
    if (geo_user_break()) return 2;
    progress.advance();
    CNTR_SUMMARY* si = cntr_set_summary(outer, i);
    // A piece that is not active keeps the list start and count it had before.
    if (si->state != CNTR_STATE_ACTIVE) continue;
    D_POINT bi[2], bj[2];
    widened(si, bi);
    // Lists are appended behind whatever nbr_index already holds, so the start has to be taken
    // before the first entry of this piece goes in.
    si->nbr_start = outer->nbr_index.count;
    si->nbr_count = 0;
    for (std::int32_t j = 1; j <= inner->sums.count; ++j) {
      const CNTR_SUMMARY* sj = cntr_set_summary(inner, j);
      // Equal numbers mean the same piece only when both arguments are the same set. Within one
      // set a close pair is entered twice, once in the list of either piece.
      if ((outer == inner && j == i) || sj->state != CNTR_STATE_ACTIVE) continue;
      widened(sj, bj);
      if (test(bi, bj)) continue;
      // Tested before the append, so nbr_index never receives an entry that the 16-bit count could
      // not cover.
      if (si->nbr_count == CNTR_COUNT_MAX) {
        fail_size();
        return 2;
      }
      if (!barr_append(&outer->nbr_index, &j)) return 2;
      ++si->nbr_count;
    }
  }
  return 1;
}

// Faces without a loop are left out, as cntr_chunk_faces does when it looks for its first face;
// cntr_set_add_split compares the two numbers.
int live_faces(const CNTR* r) {
  int n = 0;
  for (int f = 1; f <= r->nf; ++f) n += r->faces[f].ring != 0;
  return n;
}

// Keeps the selected faces and what they use.
int keep_selected(CNTR* r) {
  // Faces must go first: dropping one clears its side of its edges and the edge of its loops. From
  // that the edge step finds edges without a face, the vertex step then finds vertices no
  // remaining edge names, and the loop step finds empty loops.
  return cntr_compact_faces(r) && cntr_compact_edges(r) && cntr_compact_vertices(r) && cntr_compact_loops(r);
}

// The uses of all loops of face f; false for a broken face.
bool face_uses(const CNTR* r, int f, std::vector<int>* uses) {
  uses->clear();
  std::vector<int> one;
  int loops = 0;
  for (int k = r->faces[f].ring; k != 0; k = r->rings[k].next) {
    // More loops than the record holds means that the list runs in a circle, so the counter ends
    // the walk.
    if (k < 0 || k > r->nr || ++loops > r->nr || !cntr_loop_uses(r, r->rings[k].edge, &one)) return false;
    uses->insert(uses->end(), one.begin(), one.end());
  }
  return true;
}

}  // namespace

// Releases nothing, so a set that still owns a file or arrays goes through cntr_set_free instead.
void cntr_set_clear(CNTR_SET* set) {
  std::memset(set, 0, sizeof *set);
  set->store.file.handle = -1;
}

int cntr_set_file_open(CNTR_SET_FILE* f) {
  clear_file(f);
  const char* dir = std::getenv("TMPDIR");
  std::string name = dir && *dir ? dir : "/tmp";
  if (name.back() != '/') name += '/';
  name += "j7XXXXXX";
  // mkostemp replaces the X characters in place, so name holds the real file name afterwards.
  // O_CLOEXEC keeps the descriptor from programs this process starts.
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    file_report(200 + static_cast<int>(plat::win_error_from_errno(errno)), name.c_str());
    return 0;
  }
  // Gone from the folder at once: the open descriptor is the only way to it.
  ::unlink(name.c_str());
  if (!bfs_open_fd(&f->file, fd)) return 0;
  // A longer name is cut off; the last byte stays zero because clear_file zeroed the record.
  std::strncpy(f->file_name, name.c_str(), sizeof f->file_name - 1);
  barr_init(&f->slots, sizeof(CNTR_SLOT));
  return 1;
}

int cntr_set_file_close(CNTR_SET_FILE* f) {
  barr_free(&f->slots);
  // A record that was cleared but never opened has neither handle nor buffer and skips the close;
  // clearing it below makes a second call skip it too.
  if (f->file.handle != -1 || f->file.buffer) bfs_close(&f->file);
  clear_file(f);
  return 1;
}

int cntr_set_init(CNTR_SET* set) {
  cntr_set_clear(set);
  // When the file cannot be opened, both arrays stay in the zeroed state cntr_set_clear left.
  if (!cntr_set_file_open(&set->store)) return 0;
  barr_init(&set->sums, sizeof(CNTR_SUMMARY));
  barr_init(&set->nbr_index, sizeof(std::int32_t));
  return 1;
}

void cntr_set_free(CNTR_SET* set) {
  cntr_set_file_close(&set->store);
  barr_free(&set->sums);
  barr_free(&set->nbr_index);
  cntr_set_clear(set);
}

int cntr_set_append_piece(CNTR_SET* set, const CNTR* r, int mode) {
  // Checked before writing, because the slot number returned here is kept in a 16-bit field of the
  // summary.
  if (set->store.slots.count >= CNTR_COUNT_MAX) return fail_size();
  CNTR_SLOT slot;
  if (!write_at_end(set, r, mode, &slot) || !barr_append(&set->store.slots, &slot)) return 0;
  return set->store.slots.count;
}

int cntr_set_add(CNTR* r, CNTR_SET* set) {
  if (set->count >= CNTR_COUNT_MAX) return fail_size();
  // Zeroed fields make the new piece active, with no mark and an empty neighbour list.
  CNTR_SUMMARY s{};
  box_of(r, s.box);
  for (int i = 0; i < 3; ++i) {
    // The record keeps its box as six numbers: the minimum in 0 to 2, the maximum in 3 to 5.
    r->box[i] = vec3_coord(&s.box[0], i);
    r->box[i + 3] = vec3_coord(&s.box[1], i);
  }
  // Follows the box update, since the record is written with its box. The summary comes last and
  // so never names a slot that was not written.
  const int slot = cntr_set_append_piece(set, r, r->type);
  if (!slot) return 0;
  s.id = r->id;
  s.slot = static_cast<std::int16_t>(slot);
  if (!barr_append(&set->sums, &s)) return 0;
  ++set->count;
  return 1;
}

// The number is a slot number, not a summary number: callers holding a summary pass its slot
// field.
int cntr_set_load(CNTR_SET* set, int n, CNTR* r) {
  const CNTR_SLOT* slot = cntr_set_slot(set, n);
  if (!slot || !bfs_seek(&set->store.file, slot->offset)) return 0;
  return cntr_file_get(r, &set->store.file);
}

int cntr_set_store(CNTR_SET* set, int n, const CNTR* r, int mode) {
  auto* slot = static_cast<CNTR_SLOT*>(barr_at(&set->store.slots, n - 1));
  if (!slot) return 0;
  if (cntr_file_size(r, mode) <= slot->size)
    return bfs_seek(&set->store.file, slot->offset) && cntr_file_put(&set->store.file, mode, r);
  // The slot keeps its number and gets a new place, so summaries stay valid while the old room
  // lies unused. write_at_end fills the slot as its last step, so after a failed write it still
  // names the old piece.
  return write_at_end(set, r, mode, slot);
}

// A linear search, so of several summaries with one id the earliest added wins. On a miss neither
// output is touched.
int cntr_set_find(const CNTR_SET* set, int id, CNTR_SUMMARY* out, int* number) {
  for (std::int32_t i = 1; i <= set->sums.count; ++i) {
    const CNTR_SUMMARY* s = cntr_set_summary(set, i);
    if (s->id != id) continue;
    if (out) *out = *s;
    if (number) *number = i;
    return 1;
  }
  cntr_report_error(1004);
  return 0;
}

CNTR_SUMMARY* cntr_set_summary(const CNTR_SET* set, int n) {
  return static_cast<CNTR_SUMMARY*>(barr_at(&set->sums, n - 1));
}

const CNTR_SLOT* cntr_set_slot(const CNTR_SET* set, int n) {
  return static_cast<const CNTR_SLOT*>(barr_at(&set->store.slots, n - 1));
}

std::int32_t cntr_set_neighbour(const CNTR_SET* set, int n, int k) {
  const CNTR_SUMMARY* s = cntr_set_summary(set, n);
  // Zero can stand for "no such neighbour" because summaries are numbered from 1.
  if (!s || k < 0 || k >= s->nbr_count) return 0;
  const auto* v = static_cast<const std::int32_t*>(barr_at(&set->nbr_index, s->nbr_start + k));
  return v ? *v : 0;
}

int cntr_set_process(CntrBoxTest test, CNTR_SET* a, CNTR_SET* b) { return build_lists(test, 0, a, b); }

// The arguments change places: b is the outer set, so its summaries and its nbr_index receive the
// lists.
int cntr_set_process_grown(CntrBoxTest test, double g, CNTR_SET* a, CNTR_SET* b) {
  return build_lists(test, g, b, a);
}

void cntr_set_mark_done(CNTR_SET* set) {
  set->remaining = 0;
  for (std::int32_t i = 1; i <= set->sums.count; ++i) {
    CNTR_SUMMARY* s = cntr_set_summary(set, i);
    // Dropped and outside pieces become finished as well, so their earlier state can no longer be
    // told afterwards.
    if (s->state != CNTR_STATE_ACTIVE)
      s->state = CNTR_STATE_FINISHED;
    else
      ++set->remaining;
  }
}

// Grows the chunk face by face across shared edges. A face's new vertices, edges and loops are
// counted before it is selected, so the face that would break a limit stays out. If that is the
// very first face, nothing is selected and the result is 0, which callers take as failure.
int cntr_chunk_faces(CNTR* r) {
  if (!r->faces || !r->sides || !r->rings) return 0;
  // Entries of an earlier chunk must not pass for borders of this one.
  if (auto* nbrs = static_cast<CNTR_NBR*>(r->nbrs)) std::memset(nbrs, 0, (r->cap_e + 1) * sizeof(CNTR_NBR));
  for (int f = 1; f <= r->nf; ++f) r->faces[f].flags &= static_cast<std::uint8_t>(~kSelected);
  std::vector<char> vertex_mark(r->nv + 1, 0), ring_mark(r->nr + 1, 0);
  int verts = 0, edges = 0, rings = 0, selected = 0;
  bool stopped = false, broken = false;
  std::vector<int> uses;
  int f = 1;
  while (f <= r->nf && r->faces[f].ring == 0) ++f;
  // Counts just what the face adds. On a cube the first face costs 4 vertices, 4 edges and 1 loop;
  // a second one beside it adds 2, 3 and 1.
  auto mark_face = [&](int face) {
    if (!face_uses(r, face, &uses)) return false;
    for (int k = r->faces[face].ring; k != 0; k = r->rings[k].next)
      if (!ring_mark[k]) ring_mark[k] = 1, ++rings;
    for (int u : uses) {
      // Taking the start of each use is enough, since in a closed loop the end of one use is the
      // start of the next.
      const int v = cntr_use_start(r, u);
      if (v < 1 || v > r->nv) return false;
      if (!vertex_mark[v]) vertex_mark[v] = 1, ++verts;
      CNTR_EDGE& e = r->edges[u > 0 ? u : -u];
      if (!(e.flags & CNTR_EDGE_SPLIT_MARK)) e.flags |= CNTR_EDGE_SPLIT_MARK, ++edges;
    }
    return true;
  };
  while (f <= r->nf) {
    if (!mark_face(f)) {
      broken = true;
      break;
    }
    // Reaching a limit exactly is allowed: 250 vertices pass, 251 stop the chunk.
    if (verts > CNTR_PIECE_VERTS || edges > CNTR_PIECE_EDGES || rings > CNTR_PIECE_RINGS ||
        selected >= CNTR_PIECE_FACES) {
      stopped = true;
      break;
    }
    r->faces[f].flags |= kSelected;
    if (++selected >= CNTR_PIECE_FACES) {
      stopped = true;
      break;
    }
    // The first face across an edge of the selection that is not selected yet.
    int next = 0;
    for (int g = 1; g <= r->nf && !next; ++g) {
      if (!(r->faces[g].flags & kSelected)) continue;
      face_uses(r, g, &uses);
      for (int u : uses) {
        // A positive use belongs to face_a and a negative one to face_b, so the neighbour is on
        // the opposite side.
        const int across = u > 0 ? r->sides[u].face_b : r->sides[-u].face_a;
        if (across > 0 && across <= r->nf && !(r->faces[across].flags & kSelected)) {
          next = across;
          break;
        }
      }
    }
    // The connected part is used up. Since stopped stays false, no border is looked for.
    if (!next) break;
    f = next;
  }
  if (stopped && selected > 0) {
    // Border edges: their dihedral angles from fresh face planes.
    std::vector<CNTR_PLANE> planes(r->nf + 1);
    std::vector<char> planed(r->nf + 1, 0);
    // A shallow copy whose planes point to the scratch array, so the record's own planes are not
    // overwritten.
    CNTR view = *r;
    view.planes = planes.data();
    auto plane = [&](int face) {
      if (!planed[face] && !cntr_face_plane(&view, face)) return static_cast<const CNTR_PLANE*>(nullptr);
      planed[face] = 1;
      return static_cast<const CNTR_PLANE*>(&planes[face]);
    };
    auto* nbrs = static_cast<CNTR_NBR*>(r->nbrs);
    for (int i = 1; i <= r->ne && !broken; ++i) {
      const int fa = r->sides[i].face_a, fb = r->sides[i].face_b;
      if (fa <= 0 || fb <= 0 || fa > r->nf || fb > r->nf) continue;
      // The negations reduce the flag bits to yes or no; edges with both faces inside or both
      // outside the chunk are no border.
      if (!(r->faces[fa].flags & kSelected) == !(r->faces[fb].flags & kSelected)) continue;
      const CNTR_PLANE *pa = plane(fa), *pb = pa ? plane(fb) : nullptr;
      const float angle = pb ? cntr_dihedral_checked(r, i, pa, pb) : 0.0f;
      // Zero is the failure answer for an angle.
      if (angle == 0) {
        broken = true;
        break;
      }
      // Holds the id at the time of the cut, before cntr_set_add_split gives the remainder a new
      // one.
      if (nbrs) nbrs[i] = CNTR_NBR{angle, r->id};
    }
  }
  // Runs after a broken face too, since the marks sit in the record's own edge flags.
  for (int i = 1; i <= r->ne; ++i) r->edges[i].flags &= static_cast<std::uint16_t>(~CNTR_EDGE_SPLIT_MARK);
  return broken ? 0 : selected;
}

// Each round cuts off one chunk, stores it and goes on with the rest until a chunk covers all that
// is left. A record with id 7 and a counter of 12 that falls into three pieces stores ids 7, 12
// and 13 and leaves the counter at 14.
int cntr_set_add_split(CNTR_SET* set, std::int16_t* counter, CNTR* r) {
  // A neighbour array the caller owns stays; one made here goes again.
  const bool own = r->nbrs == nullptr;
  if (own && !cntr_nbr_alloc(r)) return 0;
  auto finish = [&](int ok) {
    if (own) cntr_nbr_free(r);
    cntr_snapshot_discard();
    return ok;
  };
  for (;;) {
    const int n = cntr_chunk_faces(r);
    if (n <= 0) return finish(0);
    if (n >= live_faces(r)) {
      // No compaction runs on this path, so the work bits it would have cleared are cleared here.
      for (int f = 1; f <= r->nf; ++f) r->faces[f].flags &= static_cast<std::uint8_t>(~(kSelected | kSkipped));
      return finish(cntr_set_add(r, set));
    }
    if (*counter >= CNTR_COUNT_MAX) return finish(fail_size());
    // The snapshot is taken with the selection bits set, because the flip below needs them again
    // once the record is back.
    if (!cntr_snapshot_take(r) || !keep_selected(r) || !cntr_set_add(r, set) || !cntr_snapshot_restore(r))
      return finish(0);
    r->id = (*counter)++;
    // Flipping turns the stored chunk off and the rest on, so the same compaction now keeps the
    // rest.
    for (int f = 1; f <= r->nf; ++f) r->faces[f].flags ^= kSelected;
    if (!keep_selected(r)) return finish(0);
  }
}

int contour_sets_transform(BARR* sets, const MAT4* matrix) {
  // One work record serves all pieces, sized for the piece limits so that loading seldom has to
  // grow it.
  CNTR* r = cntr_new(CNTR_TYPE_FULL, CNTR_PIECE_VERTS, CNTR_PIECE_EDGES, CNTR_PIECE_RINGS, CNTR_PIECE_FACES, 0);
  if (!r) return 0;
  int ok = 1;
  for (std::int32_t k = 0; ok && k < sets->count; ++k) {
    auto* set = static_cast<CNTR_SET*>(barr_at(sets, k));
    for (int n = 1; ok && n <= set->sums.count; ++n) {
      CNTR_SUMMARY* s = cntr_set_summary(set, n);
      // Loading and storing go by the summary's slot, which need not equal n.
      ok = cntr_set_load(set, s->slot, r);
      if (!ok) break;
      for (int i = 1; i <= r->nv; ++i) mat4_xform_point(matrix, &r->verts[i], &r->verts[i]);
      if (r->type == CNTR_TYPE_FULL && !cntr_check(r)) {
        ok = 0;
        break;
      }
      // Must come after the vertices have moved and before the store, which writes the box along
      // with the record.
      box_of(r, s->box);
      for (int i = 0; i < 3; ++i) {
        r->box[i] = vec3_coord(&s->box[0], i);
        r->box[i + 3] = vec3_coord(&s->box[1], i);
      }
      ok = cntr_set_store(set, s->slot, r, r->type);
    }
  }
  cntr_free(&r);
  return ok;
}
