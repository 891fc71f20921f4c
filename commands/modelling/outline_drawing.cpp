/*
 * Turns the visible segments reported by the hidden-line pass into flat Line or PolyLine objects
 * on the selection list. The pass calls take_segment for them; it either makes a Line at once or
 * gathers a run, which finish_run joins into chains when the source changes and once more at the
 * end. A Drawing passed through the user pointer carries the state between calls. New objects are
 * appended at the end of the selection, and the clean-up after a failure depends on that order.
 */
#include "commands/modelling/outline_drawing.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <vector>

#include "geom/curves/contour_builder.h"
#include "geom/curves/contour_prim.h"
#include "geom/kernel/mat4.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "render/draw/hidden_view.h"
#include "render/views/view_rec.h"
#include "scene/drafting/drafting.h"
#include "scene/frameobj/frame_hidden.h"

OUTLINE_DRAWING_STATE outline_drawing_state;

namespace {

struct Segment {
  D_POINT a, b;
};

// The source gives a run its colour, line type and width, whereas previous follows the latest
// segment and is what the continue test compares with.
struct Drawing {
  int as_polylines = 0;
  OutlineContinueFn continue_test = nullptr;
  std::intptr_t value = 0;
  double tol = 0;
  ENT_HEADER* source = nullptr;  // of the current run: its first segment's
  ENT_HEADER* previous = nullptr;  // of the last segment
  std::vector<Segment> run;      // the segments of the current run, as they came
  int failed = 0;
};

void copy_attributes(const ENT_HEADER* from, ENT_HEADER* to) {
  to->colour = from->colour;
  to->line_type = from->line_type;
  to->line_width = from->line_width;
}

int add_to_selection(ENT_HEADER* e) {
  D_POINT lo, hi;
  obj_extents(e, &lo, &hi);
  // Slot 1 is the selection's link. Appending at the tail lets obj_build_from_outline find its own
  // objects after the old last one.
  lst_append_in_slot(1, &scene_state.scene_selection, e);
  return 1;
}

// One PolyLine of an open contour of lines through the points.
int make_polyline(const Drawing& d, const D_POINT* points, std::size_t n) {
  if (n < 2) return 1;
  ENT_HEADER* e = obj_alloc(OT_POLYLINE);
  if (!e) return 0;
  MAT4 identity;
  mat4_identity(&identity);
  CNT_BUILDER b;
  cntb_init(&b, 0, &identity, 0);
  int ok = 1;
  for (std::size_t i = 1; ok && i < n; ++i) {
    CNT_PRIM l{};
    l.kind = CNTP_LINE;
    l.g.line = {points[i - 1], points[i]};
    ok = cntb_add_primitive(&b, &l, d.tol, 0);
  }
  // Reached after a failed primitive as well, with ok passed on so that the builder is finished
  // either way.
  if (!cntb_take(&b, ent_data_as<CONTOUR>(e), ok)) {
    obj_destroy(e, nullptr);
    return 0;
  }
  copy_attributes(d.source, e);
  return add_to_selection(e);
}

// The end points of the run's segments on a grid of the tolerance, so that
// the segment meeting a chain's end is found among a few.
class EndIndex {
 public:
  // A tolerance of zero or less is replaced, since key divides by it.
  EndIndex(const std::vector<Segment>& run, double tol) : tol_(tol > 0 ? tol : 1e-9) {
    for (std::size_t i = 0; i < run.size(); ++i) {
      cells_[key(run[i].a)].push_back(i);
      cells_[key(run[i].b)].push_back(i);
    }
  }
  // An unused segment with an end at p, or -1.
  long find(const std::vector<Segment>& run, const std::vector<char>& used, const D_POINT& p) const {
    const auto k = key(p);
    // Ends that match can round into neighbouring cells: with a tolerance of 0.01, 0.0149 falls in
    // cell 1 and 0.0151 in cell 2. The nine cells are therefore searched and the real distance
    // tested. z is left out because a drawing lies at one height.
    for (long dx = -1; dx <= 1; ++dx)
      for (long dy = -1; dy <= 1; ++dy) {
        const auto it = cells_.find({k.first + dx, k.second + dy});
        if (it == cells_.end()) continue;
        for (std::size_t i : it->second)
          if (!used[i] && (vec3_equal_tol(&run[i].a, &p, tol_) || vec3_equal_tol(&run[i].b, &p, tol_)))
            return static_cast<long>(i);
      }
    return -1;
  }

 private:
  std::pair<long long, long long> key(const D_POINT& p) const {
    return {std::llround(p.x / tol_), std::llround(p.y / tol_)};
  }
  double tol_;
  std::map<std::pair<long long, long long>, std::vector<std::size_t>> cells_;
};

// The run's segments joined end to end into chains, each chain a PolyLine
// (a new one every OUTLINE_DRAWING_POLYLINE_POINTS points).
int finish_run(Drawing& d) {
  std::vector<Segment> run;
  // Empties the shared run first, so the next segment starts a new one and sets its source.
  run.swap(d.run);
  if (run.empty() || !d.source) return 1;
  const EndIndex index(run, d.tol);
  std::vector<char> used(run.size(), 0);
  for (std::size_t first = 0; first < run.size(); ++first) {
    if (used[first]) continue;
    used[first] = 1;
    std::deque<D_POINT> chain{run[first].a, run[first].b};
    // The chain grows from its back until nothing meets it, then from its front, so it does not
    // matter which segment came first.
    for (bool at_end : {true, false})
      for (;;) {
        const D_POINT& tip = at_end ? chain.back() : chain.front();
        const long next = index.find(run, used, tip);
        if (next < 0) break;
        used[static_cast<std::size_t>(next)] = 1;
        const Segment& s = run[static_cast<std::size_t>(next)];
        // Segments may arrive in either direction. At tip (1,0), a segment from (2,0) to (1,0)
        // adds (2,0).
        const D_POINT far = vec3_equal_tol(&s.a, &tip, d.tol) ? s.b : s.a;
        if (at_end)
          chain.push_back(far);
        else
          chain.push_front(far);
      }
    const std::vector<D_POINT> points(chain.begin(), chain.end());
    const std::size_t limit = OUTLINE_DRAWING_POLYLINE_POINTS;
    // Each PolyLine after the first starts where the one before ended.
    for (std::size_t from = 0; from + 1 < points.size(); from += limit - 1)
      if (!make_polyline(d, &points[from], std::min(limit, points.size() - from))) return 0;
  }
  return 1;
}

int take_segment(ENT_HEADER* object, std::uint8_t, std::uint8_t, const D_POINT* a, const D_POINT* b, void* user) {
  Drawing& d = *static_cast<Drawing*>(user);
  // The pass has set the tolerance by the scene's extents.
  d.tol = geo_tolerance;
  // Dropped only when both differences are below the tolerance; a segment seen end on shrinks to
  // such a point.
  if (std::fabs(a->x - b->x) < d.tol && std::fabs(a->y - b->y) < d.tol) return 1;
  const double z = outline_drawing_state.elevation;
  const D_POINT p{a->x, a->y, z}, q{b->x, b->y, z};
  if (!d.as_polylines) {
    ENT_HEADER* e = obj_new_line(&p, &q);
    if (!e) {
      d.failed = 1;
      return 0;
    }
    copy_attributes(object, e);
    return add_to_selection(e);
  }
  // Without a continue test a change of source always ends the run. The old run must be finished
  // before this segment is added, or it would get the wrong attributes.
  if (d.previous && object != d.previous &&
      !(d.continue_test && d.continue_test(d.previous, object, object->colour, object->line_type, d.value))) {
    if (!finish_run(d)) {
      d.failed = 1;
      return 0;
    }
  }
  if (d.run.empty()) d.source = object;
  d.previous = object;
  d.run.push_back({p, q});
  return 1;
}

}  // namespace

int obj_build_from_outline(ENT_LIST* list, int slot, const D_POINT* direction, int as_polylines,
                           OutlineContinueFn continue_test, std::intptr_t value) {
  if (!list || !list->first) return 1;
  VIEW_REC view{};
  if (!direction || !frame_hl_view_along(direction, &view.proj)) return 0;
  Drawing d;
  d.as_polylines = as_polylines;
  d.continue_test = continue_test;
  d.value = value;
  // Remembers where the selection ended; null means it was empty, and the clean-up then starts at
  // its first object.
  ENT_HEADER* const last = scene_state.scene_selection.last;
  int ok = view_hidden_segments(list, slot, list->first, view_hidden_line_mode(), &view, &take_segment, &d);
  // The last run has no following segment to end it, so it is finished here.
  if (ok && !d.failed && as_polylines) ok = finish_run(d);
  if (ok && !d.failed) return 1;
  // Everything this drawing made goes again.
  ENT_HEADER* e = last ? last->links[1].next : scene_state.scene_selection.first;
  while (e) {
    // Read before the object is unlinked and destroyed, after which its link is gone.
    ENT_HEADER* next = e->links[1].next;
    lst_remove_in_slot(1, &scene_state.scene_selection, e);
    obj_destroy(e, nullptr);
    e = next;
  }
  return 0;
}
