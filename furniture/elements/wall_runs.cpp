/*
 * Turns the walls of a room into pending pieces of a run. WallRunCollectIn puts one inner face per
 * fitting wall into the run builder's wall_segs, WallRunTidySegs sorts and merges them, and
 * RunItemsFromWallSegs makes pieces of those left, which are then joined and linked. The stages
 * share one builder, so their order matters: pieces made before the tidying would include
 * duplicates. CurElemDesc supplies both the merge limit and the description of the pieces.
 */
#include "furniture/elements/wall_runs.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/msg/lang_text.h"
#include "frame/commands/cmdreg.h"
#include "furniture/elements/templates.h"
#include "furniture/room/placement/place_room.h"
#include "furniture/room/room_object.h"
#include "macro/request.h"
#include "macro/scanner.h"

namespace wall_runs_work {

constexpr double kSameStart = 0.1, kSameEnds = 65, kGap = 100, kSameDirection = 0.1;
constexpr int kWallsPrompt = 28753;

bool near(const D_POINT& a, const D_POINT& b, double within) { return vec3_distance(&a, &b) < within; }
double length(const D_POINT& a, const D_POINT& b) { return vec3_distance(&a, &b); }

// The vector runs from p1 to p0, which is harmless because directions are just compared with each
// other. Two segments on one line drawn opposite ways differ by 2 and so do not merge.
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
  // Here j continues i at its end. With i from 0 to 1000, j from 1050 to 3000 and limit 2500, the
  // whole would be 3000, so i is stretched to 1050 and both stay; with limit 4000, i becomes 0 to
  // 3000 and j is removed.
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
  // Here j lies before i, as happens when segments run towards smaller x: the sort goes by p0, so
  // i from 1000 to 0 comes ahead of j from 2050 to 1050.
  if (near(j.p1, i.p0, kGap)) {
    if (length(j.p0, i.p1) > limit) {
      if (length(j.p0, i.p0) < limit) {
        // Only j changes here, so the answer is false and the caller keeps i's direction.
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

constexpr double kFloorBase = 250, kHighTop = 1500;
constexpr int kPlinths = 5, kWall = 101;

// The footprint side of a wall that faces the room: of its two long sides
// the one nearer the middle of the room's plan points.
WALL_RUN_SEG inner_face(const PLACE_DESC& wall, const D_POINT& middle) {
  const D_POINT* c = wall.corners;
  const D_POINT m01{(c[0].x + c[1].x) / 2, (c[0].y + c[1].y) / 2, 0}, m23{(c[2].x + c[3].x) / 2, (c[2].y + c[3].y) / 2, 0};
  const double d01 = std::hypot(m01.x - middle.x, m01.y - middle.y), d23 = std::hypot(m23.x - middle.x, m23.y - middle.y);
  WALL_RUN_SEG s;
  // Both choices run the same way along the wall. With corners (0,0), (3000,0), (3000,100),
  // (0,100) and the middle at (1500,2000), the distances are 2000 and 1900, so the face runs from
  // corner 3 to corner 2.
  if (d01 <= d23) s.p0 = c[0], s.p1 = c[1];
  else s.p0 = c[3], s.p1 = c[2];
  return s;
}

D_POINT plan_middle(ENT_HEADER* room) {
  D_POINT m{};
  const int n = RoomPointCount(room);
  // Room points are numbered from 1. With no points the loop is skipped and the middle stays at
  // the origin.
  for (int k = 1; k <= n; ++k)
    if (const ROOM_POINT* p = RoomPoint(room, k)) m.x += p->x / n, m.y += p->y / n;
  return m;
}

}  // namespace wall_runs_work

int WallSegCompare(const WALL_RUN_SEG* a, const WALL_RUN_SEG* b) {
  using wall_runs_work::kSameStart;
  // Starts whose x differs by less than 0.1 are ordered by y. Equal starts give -1, so the
  // insertion sort does not swap them.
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

  // Duplicates are marked first and removed afterwards, so with three coinciding segments each
  // still finds a partner and all three go.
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
      // A merge can turn i slightly, so its direction is taken anew before the later segments are
      // compared with it.
      if (merge_pair(segs[i], segs[j], limit)) di = direction(segs[i]);
    }
  }
}

void RunItemsFromWallSegs() {
  ElemRunBuilder& run = elem_run_builder();
  for (const WALL_RUN_SEG& s : run.wall_segs) {
    if (s.removed) continue;
    run.current.pt_a = s.p0, run.current.pt_b = s.p1;
    // The description is refilled for each segment, so changes made to one piece do not carry over
    // into the next.
    ElemDescFromTemplate(&run.current.desc, CurElemDesc, 0);
    run.current.bend = 0, run.current.deleted = 0;
    run.AppendCurrent();
  }
}

int PanelWallRunPrompt() {
  // The automatic option is negated in this list and absent from the keywords, whereas
  // WallRunPrompt passes one list for both.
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
      // The dialog's answer is ignored, so OK and cancel both lead back to the prompt; continue
      // acts on the loop, not the switch.
      case LONG_OPT_PARAMETERS: ElemParamsDialog(&CurElemDesc, 1, 0); continue;
      default: return 6;
    }
  }
}

int WallRunCollectIn(ENT_HEADER* room, int sub_kind) {
  using namespace wall_runs_work;
  std::vector<PLACE_DESC> elements;
  if (!room || !PlaceCollectRoom(room, &elements)) return 0;
  ElemRunBuilder& run = elem_run_builder();
  run.wall_segs.clear();
  const D_POINT middle = plan_middle(room);
  // The common height is the highest face start found, but not below 0, since the maximum begins
  // there.
  double z = 0;
  int walls = 0;
  for (PLACE_DESC& d : elements) {
    if (d.obj_type == kWall) {
      // Each wall is counted before the height test, so a room whose walls all fail it still
      // answers 1, with no pieces made.
      ++walls;
      const double base = d.corners[0].z, top = d.corners[4].z;
      if (sub_kind == kPlinths ? base <= kFloorBase : top >= kHighTop) {
        const WALL_RUN_SEG s = inner_face(d, middle);
        z = std::max(z, s.p0.z);
        run.wall_segs.push_back(s);
      }
    }
    // Each collected description is released here, wall or not, so the loop must not be left
    // early.
    PlaceDescFree(&d);
  }
  if (!walls) return 0;
  WallRunTidySegs(RunMergeLimit(CurElemDesc), z);
  RunItemsFromWallSegs();
  // The pieces now hold their own end points, so the segments can go before joining and linking.
  run.wall_segs.clear();
  RunJoinItems();
  RunLinkNeighbours();
  return 1;
}

int WallRunCollect(int sub_kind) {
  ENT_HEADER* room = nullptr;
  if (!FindRoomObject(&room)) return 0;
  return WallRunCollectIn(room, sub_kind);
}

int WallRunBuild() {
  // The answer is dropped, so the command counts as done even when nothing was laid.
  WallRunCollect(wall_runs_work::kPlinths);
  return 3;
}

int WallRunPrompt() {
  static const std::int32_t options[] = {LONG_OPT_ALL_WALLS, LONG_OPT_AUTO, LONG_OPT_PICK_CABINETS,
                                         LONG_OPT_BETWEEN_CABINETS, LONG_OPT_BY_POINTS, LONG_OPT_PARAMETERS,
                                         IDLIST_END};
  for (;;) {
    const int r = req_ask(options, options, txt_load(wall_runs_work::kWallsPrompt), REQ_F_KEYWORD);
    if (r != REQ_KEYWORD) return r;
    switch (inp_answer.chosen_id) {
      case LONG_OPT_ALL_WALLS: return WallRunBuild();
      case LONG_OPT_PARAMETERS: ElemParamsDialog(&CurElemDesc, 1, 0); continue;
      default: return 6;
    }
  }
}
