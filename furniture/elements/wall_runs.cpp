#include "furniture/elements/wall_runs.h"

#include <cmath>
#include <utility>

#include "core/msg/lang_text.h"
#include "frame/commands/cmdreg.h"
#include "furniture/elements/templates.h"
#include "macro/request.h"
#include "macro/scanner.h"

namespace wall_runs_work {

constexpr double kSameStart = 0.1, kSameEnds = 65, kGap = 100, kSameDirection = 0.1;
constexpr int kWallsPrompt = 28753;

bool near(const D_POINT& a, const D_POINT& b, double within) { return vec3_distance(&a, &b) < within; }
double length(const D_POINT& a, const D_POINT& b) { return vec3_distance(&a, &b); }

D_POINT direction(const WALL_RUN_SEG& s) {
  D_POINT d{s.p0.x - s.p1.x, s.p0.y - s.p1.y, s.p0.z - s.p1.z};
  vec3_normalize(&d);
  return d;
}

bool same_ends(const WALL_RUN_SEG& a, const WALL_RUN_SEG& b) {
  return (near(a.p0, b.p0, kSameEnds) && near(a.p1, b.p1, kSameEnds)) ||
         (near(a.p0, b.p1, kSameEnds) && near(a.p1, b.p0, kSameEnds));
}

// Segment j against i (same direction): merged into i, or the gap between
// them closed when the whole would pass the limit. True when i changed.
bool merge_pair(WALL_RUN_SEG& i, WALL_RUN_SEG& j, double limit) {
  if (near(j.p0, i.p1, kGap)) {
    if (length(i.p0, j.p1) > limit) {
      if (length(i.p0, j.p0) < limit) {
        i.p1 = j.p0;
        return true;
      }
      if (length(i.p1, j.p1) < limit) j.p0 = i.p1;
      return false;
    }
    j.removed = 1;
    i.p1 = j.p1;
    return true;
  }
  if (near(j.p1, i.p0, kGap)) {
    if (length(j.p0, i.p1) > limit) {
      if (length(j.p0, i.p0) < limit) {
        j.p1 = i.p0;
        return false;
      }
      if (length(j.p1, i.p1) < limit) {
        i.p0 = j.p1;
        return true;
      }
      return false;
    }
    j.removed = 1;
    i.p0 = j.p0;
    return true;
  }
  return false;
}

}  // namespace wall_runs_work

int WallSegCompare(const WALL_RUN_SEG* a, const WALL_RUN_SEG* b) {
  using wall_runs_work::kSameStart;
  if (std::fabs(a->p0.x - b->p0.x) >= kSameStart) return b->p0.x < a->p0.x ? 1 : -1;
  return b->p0.y < a->p0.y ? 1 : -1;
}

void WallRunTidySegs(double limit, double z) {
  using namespace wall_runs_work;
  std::vector<WALL_RUN_SEG>& segs = elem_run_builder().wall_segs;
  // Insertion sort: the order compares within a tolerance, which a library
  // sort may not be given.
  for (std::size_t k = 1; k < segs.size(); ++k)
    for (std::size_t m = k; m > 0 && WallSegCompare(&segs[m - 1], &segs[m]) == 1; --m) std::swap(segs[m - 1], segs[m]);
  for (WALL_RUN_SEG& s : segs) s.p0.z = s.p1.z = z;

  std::vector<char> twice(segs.size(), 0);
  for (std::size_t i = 0; i < segs.size(); ++i)
    for (std::size_t j = i + 1; j < segs.size(); ++j)
      if (!segs[i].removed && !segs[j].removed && same_ends(segs[i], segs[j])) twice[i] = twice[j] = 1;
  for (std::size_t i = 0; i < segs.size(); ++i)
    if (twice[i]) segs[i].removed = 1;

  for (std::size_t i = 0; i < segs.size(); ++i) {
    if (segs[i].removed) continue;
    D_POINT di = direction(segs[i]);
    for (std::size_t j = i + 1; j < segs.size(); ++j) {
      if (segs[j].removed) continue;
      const D_POINT dj = direction(segs[j]);
      if (!near(di, dj, kSameDirection)) continue;
      if (merge_pair(segs[i], segs[j], limit)) di = direction(segs[i]);
    }
  }
}

void RunItemsFromWallSegs() {
  ElemRunBuilder& run = elem_run_builder();
  for (const WALL_RUN_SEG& s : run.wall_segs) {
    if (s.removed) continue;
    run.current.pt_a = s.p0, run.current.pt_b = s.p1;
    ElemDescFromTemplate(&run.current.desc, CurElemDesc, 0);
    run.current.bend = 0, run.current.deleted = 0;
    run.AppendCurrent();
  }
}

int PanelWallRunPrompt() {
  static const std::int32_t options[] = {LONG_OPT_ALL_WALLS, -LONG_OPT_AUTO, LONG_OPT_BETWEEN_CABINETS,
                                         LONG_OPT_BY_POINTS, LONG_OPT_PARAMETERS, IDLIST_END};
  static const std::int32_t keywords[] = {LONG_OPT_ALL_WALLS, LONG_OPT_BETWEEN_CABINETS, LONG_OPT_BY_POINTS,
                                          LONG_OPT_PARAMETERS, IDLIST_END};
  for (;;) {
    const int r = req_ask(keywords, options, txt_load(wall_runs_work::kWallsPrompt), REQ_F_KEYWORD);
    if (r != REQ_KEYWORD) return r;
    switch (inp_answer.chosen_id) {
      // Laying wall panels along the walls is not settled: nothing is done.
      case LONG_OPT_ALL_WALLS: return 2;
      case LONG_OPT_PARAMETERS: ElemParamsDialog(&CurElemDesc, 1, 0); continue;
      default: return 6;
    }
  }
}
