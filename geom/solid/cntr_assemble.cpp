// Body assembly: shells swept together piece by piece, two pieces in memory
// at a time (the work record and one neighbour record).
#include "geom/solid/cntr_assemble.h"

#include <cstring>
#include <vector>

#include "geom/kernel/geo_progress.h"
#include "geom/kernel/lines.h"
#include "geom/kernel/vec.h"

CntrBodyMaker cntr_body_maker = nullptr;
double geo_smooth_angle = GEO_PI / 6;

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
  Assembly(CNTR_SET* set, int mode, double x) : set_(set), mode_(mode), x_(static_cast<float>(x)) {}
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
    if (!n_ || cntr_set_process(&bbox_disjoint, set_, set_) != 1) return 0;
    GeoProgressRun progress(5317, set_->count);
    progress_ = &progress;
    int bodies = 0;
    set_->remaining = set_->count;
    for (;;) {
      const int first = start_shell();
      if (!first) break;
      if (!sweep_shell(first)) return 0;
      if (mode_ == 0) {
        if (raw) *raw = out_.chunks;
        out_ = BSTREAM{};
        return shell_.pieces;
      }
      if (!shell_.open && volume_ < 0 && !turn_outward()) return 0;
      shell_.chunks = out_.chunks;
      if (!cntr_body_maker || !cntr_body_maker(&shell_, list)) return 0;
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
        CNTR* w = cntr_work;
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
    CNTR* w = cntr_work;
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
  Assembly assembly(set, mode, x);
  return assembly.run(list, raw);
}
