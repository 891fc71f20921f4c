// Body assembly: shells swept together piece by piece, two pieces in memory
// at a time (the work record and one neighbour record).
#include "geom/solid/cntr_assemble.h"

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "geom/kernel/geo_progress.h"
#include "geom/kernel/lines.h"
#include "geom/kernel/vec.h"
#include "geom/solid/cntr_topo.h"

namespace {

// A free side of edge k: +k for side A, -k for side B, 0 when both are taken.
int free_use(const CNTR* r, int k) {
  if (r->sides[k].face_a == 0) return k;
  if (r->sides[k].face_b == 0) return -k;
  return 0;
}

// The use of edge k on its face side (the way the face runs it), for a free side s.
int face_use(int s) { return -s; }

bool has_free_edge(const CNTR* r) {
  for (int k = 1; k <= r->ne; ++k)
    if (free_use(r, k)) return true;
  return false;
}

// The plane of the face that runs the use u, into the record's plane array
// (element 0, the scratch plane, when the record has none of its own).
const CNTR_PLANE* use_plane(CNTR* r, int u) {
  const int f = u > 0 ? r->sides[u].face_a : r->sides[-u].face_b;
  if (f < 1 || f > r->nf || !r->planes) return nullptr;
  return cntr_face_plane(r, f) ? &r->planes[f] : nullptr;
}

class Assembly {
 public:
  // A gap below 0: only coincident edges join.
  Assembly(CNTR_SET* set, int mode, double x, double gap)
      : set_(set), mode_(mode), x_(static_cast<float>(x)), gap_(gap) {}
  ~Assembly() {
    cntr_free(&n_);
    bstream_free(&out_);
    if (have_work_) cntr_work_release();
    cntr_set_free(set_);
    cntr_free_global_index();
  }
  Assembly(const Assembly&) = delete;
  Assembly& operator=(const Assembly&) = delete;

  int run(ENT_LIST* list, LST_HEAD* raw) {
    if (mode_ == 2) return 0;
    if (!cntr_work_acquire()) return 0;
    have_work_ = true;
    n_ = cntr_new(CNTR_TYPE_FULL, CNTR_PIECE_VERTS, CNTR_PIECE_EDGES, CNTR_PIECE_RINGS, CNTR_PIECE_FACES, 1);
    if (!n_) return 0;
    const int listed = gap_ < 0 ? cntr_set_process(&bbox_disjoint, set_, set_)
                                : cntr_set_process_grown(&bbox_disjoint, gap_, set_, set_);
    if (listed != 1) return 0;
    GeoProgressRun progress(5317, set_->count);
    progress_ = &progress;
    int bodies = 0;
    set_->remaining = set_->count;
    for (;;) {
      const int first = start_shell();
      if (!first) break;
      if (!sweep_shell(first)) return 0;
      if (mode_ == 0) {
        if (!raw) return shell_.pieces;  // nobody to take the stream: it goes with the assembly
        *raw = out_.chunks;
        out_ = BSTREAM{};
        return shell_.pieces;
      }
      if (!shell_.open && volume_ < 0 && !turn_outward()) return 0;
      shell_.chunks = out_.chunks;
      if (!solid_seams.cntr_body_maker || !solid_seams.cntr_body_maker(&shell_, list)) return 0;
      out_ = BSTREAM{};
      ++bodies;
      cntr_set_mark_done(set_);
      if (set_->remaining == 0) break;
    }
    return bodies;
  }

 private:
  // The first summary without a mark, marked 1; its number, 0 when none is left.
  int start_shell() {
    for (int i = 1; i <= set_->sums.count; ++i) {
      CNTR_SUMMARY* s = cntr_set_summary(set_, i);
      if (s->mark != 0 || s->state != CNTR_STATE_ACTIVE) continue;
      s->mark = 1;
      bstream_free(&out_);
      out_ = BSTREAM{};
      positions_.clear();
      shell_ = CNTR_SHELL{};
      for (int k = 0; k < 3; ++k) shell_.box[k] = GEO_BOX_EMPTY_MIN, shell_.box[k + 3] = GEO_BOX_EMPTY_MAX;
      volume_ = 0;
      largest_ = -32767;
      return i;
    }
    return 0;
  }

  int sweep_shell(int first) {
    for (;;) {
      int taken = 0;
      for (int i = first; i <= set_->sums.count; ++i) {
        CNTR_SUMMARY* s = cntr_set_summary(set_, i);
        if (s->state == CNTR_STATE_FINISHED || s->state < 0) continue;
        if (s->mark != 0 && s->state == CNTR_STATE_TAKEN) continue;
        CNTR* w = solid_state.cntr_work;
        if (!cntr_set_load(set_, s->slot, w)) return 0;
        if (s->mark == 0) {
          const int mark = linked_mark(w);
          if (mark < 0) return 0;
          if (mark == 0) continue;
          s = cntr_set_summary(set_, i);
          s->mark = static_cast<std::int16_t>(mark);
          if (mark == -1) cntr_flip(w, 1);
        }
        s->state = CNTR_STATE_TAKEN;
        if (!join_neighbours(i, w) || !write_piece(w)) return 0;
        ++taken;
      }
      if (taken == 0) return 1;
    }
  }

  // The mark of the first marked piece across a linked edge; 0 none, -2 on failure.
  int linked_mark(const CNTR* w) {
    for (int k = 1; k <= w->ne; ++k) {
      const CNTR_SIDES& sd = w->sides[k];
      for (int side = 0; side < 2; ++side) {
        const int face = side ? sd.face_b : sd.face_a;
        if (face >= 0) continue;
        CNTR_SUMMARY other;
        if (!cntr_set_find(set_, side ? sd.next_b : sd.next_a, &other, nullptr)) return -2;
        if (other.mark) return other.mark;
      }
    }
    return 0;
  }

  // Links the free edges of the piece in the work record to those of its neighbours.
  int join_neighbours(int i, CNTR* p) {
    const CNTR_SUMMARY* sp = cntr_set_summary(set_, i);
    const int count = sp->nbr_count;
    for (int k = 0; k < count; ++k) {
      const int j = cntr_set_neighbour(set_, i, k);
      CNTR_SUMMARY* sm = cntr_set_summary(set_, j);
      if (!sm || sm->state == CNTR_STATE_TAKEN || sm->state == CNTR_STATE_FINISHED) continue;
      if (!cntr_set_load(set_, sm->slot, n_)) return 0;
      bool changed = false;
      if (gap_ >= 0) {
        // Each step snaps one end or splits one edge; the edge counts bound them.
        for (int steps = 0;; ++steps) {
          const int r = weld_step(p);
          if (r < 0 || steps > 4 * (CNTR_PIECE_EDGES + CNTR_PIECE_VERTS)) return 0;
          if (r == 0) break;
          changed = true;
        }
      }
      for (int e = 1; e <= p->ne; ++e) {
        const int se = free_use(p, e);
        if (!se) continue;
        const int sf = find_join(p, e, &sm->mark);
        if (!sf) continue;
        changed = true;
        link(p, se, sf, sm->id);
      }
      sm = cntr_set_summary(set_, j);
      if (!changed) continue;
      if (sm->mark != 0 && !has_free_edge(n_)) {
        if (!write_piece(n_)) return 0;
        sm = cntr_set_summary(set_, j);
        sm->state = CNTR_STATE_TAKEN;
      } else if (!cntr_set_store(set_, sm->slot, n_, n_->type)) {
        return 0;
      }
    }
    return 1;
  }

  // One change that brings a free edge of the neighbour closer to lying on a
  // free edge of p: an end of it snapped onto an end of that edge, or one of
  // the two edges split where the other ends. 1 changed, 0 nothing left, -1 failure.
  int weld_step(CNTR* p) {
    const double tol = geo_tolerance;
    for (int e = 1; e <= p->ne; ++e) {
      const int se = free_use(p, e);
      if (!se) continue;
      const int pu = face_use(se);
      const int ia = cntr_use_start(p, pu), ib = cntr_use_end(p, pu);
      const D_POINT a = p->verts[ia], b = p->verts[ib];
      D_POINT d;
      vec3_sub(&b, &a, &d);
      const double len2 = vec3_dot(&d, &d), len = std::sqrt(len2);
      if (len <= tol) continue;
      auto param = [&](const D_POINT& q) {
        D_POINT w;
        vec3_sub(&q, &a, &w);
        return vec3_dot(&w, &d) / len2;
      };
      auto on_line = [&](double t) { return D_POINT{a.x + t * d.x, a.y + t * d.y, a.z + t * d.z}; };
      for (int f = 1; f <= n_->ne; ++f) {
        const int sf = free_use(n_, f);
        if (!sf) continue;
        const int mu = face_use(sf);
        int ends[2] = {cntr_use_start(n_, mu), cntr_use_end(n_, mu)};
        double t[2];
        bool near = true;
        for (int k = 0; k < 2; ++k) {
          t[k] = param(n_->verts[ends[k]]);
          const D_POINT q = on_line(t[k]);
          near = near && vec3_distance(&q, &n_->verts[ends[k]]) <= gap_;
        }
        if (!near) continue;
        if (t[0] > t[1]) std::swap(t[0], t[1]), std::swap(ends[0], ends[1]);
        const double slack = gap_ / len;
        if (t[1] <= slack || t[0] >= 1 - slack) continue;  // no overlap
        for (int k = 0; k < 2; ++k) {
          D_POINT& v = n_->verts[ends[k]];
          const bool at_start = std::fabs(t[k]) <= slack, at_end = std::fabs(t[k] - 1) <= slack;
          if (at_start || at_end) {
            const D_POINT& corner = at_start ? a : b;
            if (v.x == corner.x && v.y == corner.y && v.z == corner.z) continue;
            v = corner;
            return 1;
          }
          if (t[k] > 0 && t[k] < 1) {
            v = on_line(t[k]);
            const int nv = cntr_add_vertex(p, &v);
            if (!nv) return -1;
            return cntr_split_edge_at_vertex(p, e, nv) > 0 ? 1 : -1;
          }
          // Beyond e: e's end moves onto f's line and splits f there.
          const int corner = t[k] < 0 ? ia : ib;
          const D_POINT& c = n_->verts[ends[0]];
          D_POINT g, w;
          vec3_sub(&n_->verts[ends[1]], &c, &g);
          vec3_sub(&p->verts[corner], &c, &w);
          const double s = vec3_dot(&w, &g) / vec3_dot(&g, &g);
          p->verts[corner] = D_POINT{c.x + s * g.x, c.y + s * g.y, c.z + s * g.z};
          const int nv = cntr_add_vertex(n_, &p->verts[corner]);
          if (!nv) return -1;
          return cntr_split_edge_at_vertex(n_, f, nv) > 0 ? 1 : -1;
        }
      }
    }
    return 0;
  }

  // The free side of a free edge of the neighbour that joins edge e of p
  // (flipping the neighbour first when it runs the same way and has no mark yet); 0 none.
  int find_join(const CNTR* p, int e, std::int16_t* mark) {
    const int pu = face_use(free_use(p, e));
    const D_POINT& a = p->verts[cntr_use_start(p, pu)];
    const D_POINT& b = p->verts[cntr_use_end(p, pu)];
    const double tol = geo_tolerance;
    for (int f = 1; f <= n_->ne; ++f) {
      int sf = free_use(n_, f);
      if (!sf) continue;
      const int mu = face_use(sf);
      const D_POINT& c = n_->verts[cntr_use_start(n_, mu)];
      const D_POINT& d = n_->verts[cntr_use_end(n_, mu)];
      const bool same = vec3_equal_tol(&a, &c, tol) && vec3_equal_tol(&b, &d, tol);
      const bool crossed = vec3_equal_tol(&a, &d, tol) && vec3_equal_tol(&b, &c, tol);
      if (!same && !crossed) continue;
      if (*mark == 0) {
        if (same) {
          cntr_flip(n_, 1);
          *mark = -1;
          sf = free_use(n_, f);
        } else {
          *mark = 1;
        }
      }
      return sf;
    }
    return 0;
  }

  // Links free side se of p with free side sf of the neighbour record.
  void link(CNTR* p, int se, int sf, std::int16_t m_id) {
    const int e = se > 0 ? se : -se, f = sf > 0 ? sf : -sf;
    const CNTR_PLANE* pa = use_plane(p, face_use(se));
    const CNTR_PLANE* pb = use_plane(n_, face_use(sf));
    const float a = pa && pb ? cntr_dihedral(p, face_use(se), pa, pb) : 0.0f;
    if (a == 0) {
      p->edges[e].flags = CNTR_EDGE_SHARP;
      n_->edges[f].flags = CNTR_EDGE_SHARP;
      cntr_use_next_slot(p, se) = 0;
      cntr_use_next_slot(n_, sf) = 0;
      if (p->angles) p->angles[e] = 0;
      if (n_->angles) n_->angles[f] = 0;
      return;
    }
    cntr_use_face_slot(p, se) = static_cast<std::int16_t>(-e);
    cntr_use_next_slot(p, se) = m_id;
    cntr_use_face_slot(n_, sf) = static_cast<std::int16_t>(-f);
    cntr_use_next_slot(n_, sf) = p->id;
    if (p->angles) p->angles[e] = a;
    if (n_->angles) n_->angles[f] = a;
    if (p->edges[e].flags && n_->edges[f].flags) return;
    const bool smooth = a >= static_cast<float>(GEO_PI - x_) && a <= static_cast<float>(GEO_PI + x_);
    for (CNTR_EDGE* g : {&p->edges[e], &n_->edges[f]})
      g->flags = smooth ? static_cast<std::uint16_t>((g->flags | CNTR_EDGE_SMOOTH) & ~CNTR_EDGE_SHARP)
                        : static_cast<std::uint16_t>(CNTR_EDGE_SHARP);
  }

  // Closes a piece of the shell: free edges open it, its volume, box and id
  // count, and it joins the output stream.
  int write_piece(CNTR* r) {
    for (int k = 1; k <= r->ne; ++k)
      if (free_use(r, k)) {
        r->edges[k].flags = CNTR_EDGE_SHARP;
        shell_.open = 1;
      }
    if (mode_ == 1 && !shell_.open) cntr_volume6(r, &volume_);
    for (int k = 1; k <= r->nv; ++k)
      for (int c = 0; c < 3; ++c) {
        const double v = vec3_coord(&r->verts[k], c);
        if (v < shell_.box[c]) shell_.box[c] = v;
        if (v > shell_.box[c + 3]) shell_.box[c + 3] = v;
      }
    if (r->id > largest_) largest_ = r->id;
    if (set_->classify) cntr_edge_classify(r, x_);
    progress_->advance();
    BSTREAM_POS at = bstream_tell(&out_);
    if (!cntr_stream_put(&out_, r, 0)) return 0;
    if (!at.chunk) at.chunk = out_.chunks.first;  // the stream's first item
    positions_.push_back(at);
    if (shell_.pieces == CNTR_COUNT_MAX) return 0;
    ++shell_.pieces;
    shell_.next_id = static_cast<std::int16_t>(largest_ + 1);
    return 1;
  }

  // Every piece of a closed shell of negative volume turned the other way in place.
  int turn_outward() {
    CNTR* w = solid_state.cntr_work;
    for (const BSTREAM_POS& at : positions_) {
      bstream_reader_open(at);
      if (!cntr_stream_get(w)) return 0;
      cntr_flip(w, 1);
      if (!cntr_stream_rewrite(at, w, 0)) return 0;
    }
    volume_ = -volume_;
    return 1;
  }

  CNTR_SET* set_;
  int mode_;
  float x_;
  double gap_;
  bool have_work_ = false;
  CNTR* n_ = nullptr;
  BSTREAM out_{};
  std::vector<BSTREAM_POS> positions_;
  CNTR_SHELL shell_{};
  double volume_ = 0;
  int largest_ = -32767;
  GeoProgressRun* progress_ = nullptr;
};

}  // namespace

int cntr_set_make_bodies(CNTR_SET* set, int mode, double x, ENT_LIST* list, LST_HEAD* raw) {
  Assembly assembly(set, mode, x, -1);
  return assembly.run(list, raw);
}

int cntr_set_weld_bodies(CNTR_SET* set, int mode, double x, ENT_LIST* list, LST_HEAD* raw, double gap) {
  Assembly assembly(set, mode, x, gap < 0 ? 0 : gap);
  return assembly.run(list, raw);
}
