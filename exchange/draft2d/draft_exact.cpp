// The exact mode's first pass and its second: segments collected, sorted and
// merged along their lines; the curves the replay names rebuilt from the
// pieces of them that are visible.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "exchange/draft2d/draft_output.h"
#include "geom/kernel/geo_progress.h"
#include "geom/kernel/vec.h"
#include "geom/model/o_types.h"
#include "render/displist/dl_replay.h"
#include "render/displist/dl_view_replay.h"
#include "scene/drafting/draft_types.h"
#include "scene/frameobj/frame_items.h"

namespace {

// The largest difference between two dy/dx values that still counts as the same slope. It is a
// plain ratio and stays fixed, while the run's tolerance for coordinates grows with the view's
// window.
constexpr double dx_kSlopeTolerance = 0.0001;
// Titles of the joining's progress ("~"-separated: DXF first, the scene output third); the break.
constexpr int TXT_DRAFT_JOIN_TITLES = 5985, TXT_USER_BREAK = 13003;
constexpr double dx_kTwoPi = 2 * std::numbers::pi;

using dx_P2 = DRAFT_P2;

// x and y are tested apart, so the points that count as near fill a square around b, not a circle.
bool dx_near(dx_P2 a, dx_P2 b, double tol) { return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol; }
dx_P2 dx_start_of(const DRAFT_SEG_ENTRY& s) { return {s.x0, s.y0}; }
dx_P2 dx_end_of(const DRAFT_SEG_ENTRY& s) { return {s.x1, s.y1}; }
void dx_reverse(DRAFT_SEG_ENTRY& s) { std::swap(s.x0, s.x1), std::swap(s.y0, s.y1); }

// Needs x0 and x1 to differ: the sloped list takes only segments whose x extent exceeds the
// tolerance, which keeps the division defined.
double dx_slope(const DRAFT_SEG_ENTRY& s) { return (s.y1 - s.y0) / (s.x1 - s.x0); }
// Slopes of about 1 and more, of either sign, are measured along y, flatter ones along x.
// Collecting and key building must share this test, or a segment could be keyed with its start
// beyond its end.
bool dx_steep(double k) { return std::fabs(k) > 1 - geo_angle_tolerance; }
// The signed distance of the line from the origin, which tells parallel lines apart. From (0, 5)
// to (4, 8) the slope is 0.75 and the result 5 / 1.25 = 4.
double dx_origin_distance(const DRAFT_SEG_ENTRY& s, double k) { return (s.y0 - k * s.x0) / std::sqrt(k * k + 1); }

// -1, 0 or 1; equal within the tolerance.
int dx_cmp(double a, double b, double tol) { return std::fabs(a - b) <= tol ? 0 : a < b ? -1 : 1; }

// A switch that is off lets any pair through on that attribute. With the three off, pieces merge
// across owners, colours and widths, and the merged segment keeps the values of its first piece.
bool dx_matching(const DRAFT_SEG_ENTRY& a, const DRAFT_SEG_ENTRY& b) {
  return (!draft_options.same_owner || a.owner == b.owner) && (!draft_options.same_colour || a.colour == b.colour) &&
         (!draft_options.same_width || a.width == b.width);
}

// Owners numbered in the order the run meets them (0: none), so two owners never share a number.
std::int32_t dx_id_of(const ENT_HEADER* e) {
  if (!e) return 0;
  auto& ids = draft_run.owner_ids;
  const auto found = ids.find(e);
  if (found != ids.end()) return found->second;
  // Numbers run from 1 without gaps, so join_segments can turn them back into owners through a
  // plain array.
  const auto id = static_cast<std::int32_t>(ids.size() + 1);
  ids.emplace(e, id);
  return id;
}

enum dx_ListKind { dx_HORIZONTAL, dx_VERTICAL, dx_SLOPED };

// Keys of the sort order; the last two are where the segment starts and ends along its line.
struct dx_Keys {
  double k[4];
  // 3 for a horizontal or vertical segment (line, start, end), 4 for a sloped one (slope,
  // distance, start, end).
  int count;
};
dx_Keys dx_keys_of(const DRAFT_SEG_ENTRY& s, dx_ListKind kind) {
  if (kind == dx_HORIZONTAL) return {{s.y0, s.x0, s.x1, 0}, 3};
  if (kind == dx_VERTICAL) return {{s.x0, s.y0, s.y1, 0}, 3};
  const double k = dx_slope(s);
  return dx_steep(k) ? dx_Keys{{k, dx_origin_distance(s, k), s.y0, s.y1}, 4} : dx_Keys{{k, dx_origin_distance(s, k), s.x0, s.x1}, 4};
}

// Sorts by line and then by start, so one forward sweep finds what a segment can absorb. It relies
// on draft_collect_line having turned the segments to run upward along their line. On y = 5 the
// pieces 0 to 4, 3 to 7, 7 to 9 and 12 to 14 become 0 to 9 and 12 to 14: the end grows from 4 to 7
// to 9, and 12 lies beyond it. Absorbed pieces stay in the list with state 1, which the writers
// skip.
void dx_sort_and_merge(std::vector<DRAFT_SEG_ENTRY>& list, dx_ListKind kind) {
  const double tol = draft_run.tolerance;
  const auto tol_of = [&](int i) { return kind == dx_SLOPED && i == 0 ? dx_kSlopeTolerance : tol; };
  std::vector<dx_Keys> keys(list.size());
  std::vector<std::size_t> order(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) keys[i] = dx_keys_of(list[i], kind), order[i] = i;
  // Keys within their tolerance tie and the next key decides, so pieces of one line whose y
  // differs by rounding are still ordered by x.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    for (int i = 0; i < keys[a].count; ++i)
      if (const int c = dx_cmp(keys[a].k[i], keys[b].k[i], tol_of(i))) return c < 0;
    return false;
  });
  std::vector<DRAFT_SEG_ENTRY> sorted;
  std::vector<dx_Keys> sorted_keys;
  sorted.reserve(list.size()), sorted_keys.reserve(list.size());
  // List and keys are reordered together, so one index serves both in the sweep below.
  for (std::size_t i : order) sorted.push_back(list[i]), sorted_keys.push_back(keys[i]);
  list.swap(sorted);
  const int lines = kind == dx_SLOPED ? 2 : 1;   // keys naming the line
  const int along = kind == dx_SLOPED ? 2 : 1;   // where the extent along it starts
  for (std::size_t i = 0; i < list.size(); ++i) {
    DRAFT_SEG_ENTRY& cur = list[i];
    if (cur.state != 0) continue;
    dx_Keys& ck = sorted_keys[i];
    for (std::size_t j = i + 1; j < list.size(); ++j) {
      DRAFT_SEG_ENTRY& next = list[j];
      // A piece with another owner, colour or width is stepped over without ending the search,
      // since a matching one may follow it on the same line.
      if (next.state != 0 || !dx_matching(cur, next)) continue;
      const dx_Keys& nk = sorted_keys[j];
      // The order puts later pieces further along or on another line, so the first matching piece
      // past the end, or off the line, stops the search.
      bool beyond = nk.k[along] > ck.k[along + 1] + tol;
      for (int l = 0; l < lines; ++l) beyond = beyond || std::fabs(nk.k[l] - ck.k[l]) > tol_of(l);
      if (beyond) break;
      // A piece lying wholly inside the current one is absorbed without moving the end. Otherwise
      // the end point and its key move together, as the next comparison reads the key.
      if (nk.k[along + 1] > ck.k[along + 1]) {
        cur.x1 = next.x1, cur.y1 = next.y1;
        ck.k[along + 1] = nk.k[along + 1];
      }
      next.state = 1;
    }
    cur.state = 2;
  }
}

double dx_polar(dx_P2 p, const D_POINT& c) { return std::atan2(p.y - c.y, p.x - c.x); }
// The signed angle from a to b about c, in (-pi, pi].
double dx_turn(dx_P2 a, dx_P2 b, const D_POINT& c) {
  // The raw difference can be off by a full turn where atan2 jumps: from 170 to -170 degrees it is
  // -340, which the loop below brings to 20. A single step must turn less than half a circle for
  // its direction to come out right.
  double d = dx_polar(b, c) - dx_polar(a, c);
  while (d > std::numbers::pi) d -= dx_kTwoPi;
  while (d <= -std::numbers::pi) d += dx_kTwoPi;
  return d;
}

// A visible piece of an object: its ends and, for curves, the angle it turns.
struct dx_Piece {
  dx_P2 s, e;
  double turned = 0;
};

void dx_keep_line(const dx_Piece& p) {
  DRAFT_RUN& r = draft_run;
  if (dx_near(p.s, p.e, r.tolerance)) return;
  // Starting from the open object carries over its colour, width, object and path; only the kind
  // and the ends are replaced.
  DRAFT_PRIMITIVE out = r.open;
  out.kind = OT_LINE;
  out.line.start = {p.s.x, p.s.y, 0}, out.line.end = {p.e.x, p.e.y, 0};
  r.primitives.push_back(out);
}

void dx_keep_arc(const dx_Piece& p) {
  DRAFT_RUN& r = draft_run;
  // Meeting ends alone do not make an arc empty: one that went all the way round also ends where
  // it began, and its turn keeps it.
  if (dx_near(p.s, p.e, r.tolerance) && std::fabs(p.turned) < geo_angle_tolerance) return;
  DRAFT_PRIMITIVE out = r.open;
  const D_POINT c = out.arc.centre;
  out.kind = OT_ARC;
  out.arc.start = {p.s.x, p.s.y, c.z}, out.arc.end = {p.e.x, p.e.y, c.z};
  out.arc.start_angle = dx_polar(p.s, c);
  // Both angles come from atan2, so the difference may have the wrong sign. A piece from 170 to
  // -170 degrees that turned +20 gives -340 here and 20 after the correction.
  double sweep = dx_polar(p.e, c) - out.arc.start_angle;
  // The sweep the pieces turned tells the direction and whether it wraps.
  if (p.turned > 0 && sweep <= 0) sweep += dx_kTwoPi;
  // The clockwise case: from -170 to 170 degrees the difference is 340, and the sweep becomes -20.
  if (p.turned < 0 && sweep >= 0) sweep -= dx_kTwoPi;
  out.arc.sweep = sweep;
  // The start angle and sweep were measured counter-clockwise in the drawing plane, so the normal
  // has to be +z whatever the copied record held.
  out.arc.normal = {0, 0, 1};
  r.primitives.push_back(out);
}

// The visible span of the open object from its collected segments.
void dx_rebuild_curve() {
  DRAFT_RUN& r = draft_run;
  const int kind = r.open.kind;
  const double tol = r.tolerance;
  const D_POINT c = r.open.arc.centre;
  const bool curve = kind == OT_ARC || kind == OT_CIRCLE;
  std::vector<dx_Piece> pieces;
  dx_Piece chain{};
  bool broken = false;
  std::size_t n = 0;
  // The segments come in drawing order and are chained end to end, and each gap starts a new
  // piece. The copy lets a segment be reversed without touching the list.
  for (DRAFT_SEG_ENTRY s : r.open_segments) {
    if (n++ == 0) {
      chain = {dx_start_of(s), dx_end_of(s), curve ? dx_turn(dx_start_of(s), dx_end_of(s), c) : 0};
      continue;
    }
    // The first segment's direction is arbitrary. If the second one meets its start, the chain is
    // turned round so that it can grow at its end, and the turned angle changes sign with it.
    if (n == 2 && (dx_near(dx_start_of(s), chain.s, tol) || dx_near(dx_end_of(s), chain.s, tol)))
      std::swap(chain.s, chain.e), chain.turned = -chain.turned;
    if (dx_near(dx_end_of(s), chain.e, tol)) dx_reverse(s);
    if (dx_near(dx_start_of(s), chain.e, tol)) {
      chain.e = dx_end_of(s);
      if (curve) chain.turned += dx_turn(dx_start_of(s), dx_end_of(s), c);
      continue;
    }
    if (dx_near(chain.s, chain.e, tol)) continue;  // closed on itself: what follows is drawn over it
    // A gap: the finished stretch is set aside and a new chain starts. The last chain is not in
    // pieces, so the code below handles it separately.
    pieces.push_back(chain);
    chain = {dx_start_of(s), dx_end_of(s), curve ? dx_turn(dx_start_of(s), dx_end_of(s), c) : 0};
    broken = true;
  }
  if (kind == OT_LINE) {
    for (const dx_Piece& p : pieces) dx_keep_line(p);
    dx_keep_line(chain);
    return;
  }
  // Meeting ends are not enough for a whole circle, because a chain that runs out and back also
  // closes, with a turn near zero. More than half a turn rules that out.
  if (kind == OT_CIRCLE && !broken && dx_near(chain.s, chain.e, tol) && std::fabs(chain.turned) > std::numbers::pi) {
    DRAFT_PRIMITIVE out = r.open;
    out.kind = OT_CIRCLE;
    r.primitives.push_back(out);
    return;
  }
  std::size_t first = 0;
  // A circle drawn from 0 degrees and hidden between 90 and 180 leaves a piece from 0 to 90 and a
  // last chain from 180 to 360. They meet at the start point and become one arc turning 270
  // degrees.
  if (kind == OT_CIRCLE && !pieces.empty()) {
    // The piece before the first gap may be the rest of the last one, through the circle's start.
    const dx_Piece& f = pieces[0];
    // Assumes the first piece will be absorbed, so the output loop skips it; the final else puts
    // it back. The first two cases join pieces running the same way and add the turns, the other
    // two take the piece backwards and subtract.
    first = 1;
    if (dx_near(f.s, chain.e, tol)) chain.e = f.e, chain.turned += f.turned;
    else if (dx_near(f.e, chain.s, tol)) chain.s = f.s, chain.turned += f.turned;
    else if (dx_near(f.s, chain.s, tol)) chain.s = f.e, chain.turned -= f.turned;
    else if (dx_near(f.e, chain.e, tol)) chain.e = f.s, chain.turned -= f.turned;
    else first = 0;
  }
  for (std::size_t i = first; i < pieces.size(); ++i) dx_keep_arc(pieces[i]);
  dx_keep_arc(chain);
}

}  // namespace

// Keeps the colour for the segments and objects that follow, cut to 8 bits, and returns the one
// before it.
int draft_collect_colour(int colour) {
  const int was = draft_run.colour;
  draft_run.colour = static_cast<std::uint8_t>(colour);
  return was;
}

void draft_collect_width(int width) { draft_run.width = static_cast<std::uint8_t>(width); }

void draft_collect_object_begin(const VP2_MAP*, int kind, const void* record, ENT_HEADER* object, ENT_HEADER* path) {
  DRAFT_RUN& r = draft_run;
  if (r.open_flag) draft_collect_object_end();
  // Set before the early return below, so the loose segments of an object without a usable record
  // still carry its owner number.
  r.open_owner = path ? path : object;
  if (kind < 0 || !record) return;
  r.open = DRAFT_PRIMITIVE{};
  r.open.kind = kind;
  // Colour and width are taken as they stand at the start of the object. A change while it is
  // being drawn reaches its segments, but not the line or arc rebuilt from them.
  r.open.colour = r.colour, r.open.width = r.width;
  r.open.object = object, r.open.path = path;
  if (kind == OT_LINE) r.open.line = *static_cast<const LINE_DATA*>(record);
  else if (kind == OT_ARC) r.open.arc = *static_cast<const ARC_DATA*>(record);
  else if (kind == OT_CIRCLE) static_cast<CIRCLE_DATA&>(r.open.arc) = *static_cast<const CIRCLE_DATA*>(record);
  else if (kind == OT_TEXT) r.open.placement = static_cast<const TEXT_REC*>(record)->placement;
  r.open_flag = true;
  r.open_segments.clear();
}

void draft_collect_object_end() {
  DRAFT_RUN& r = draft_run;
  if (r.open_flag) {
    const int kind = r.open.kind;
    // A line, circle or arc with no collected segment is not visible and leaves nothing. Other
    // kinds, such as texts, are kept whole on the branch below, and the strokes collected for them
    // are dropped.
    if ((kind == OT_LINE || kind == OT_CIRCLE || kind == OT_ARC) && !r.open_segments.empty()) dx_rebuild_curve();
    else if (kind != OT_LINE && kind != OT_CIRCLE && kind != OT_ARC) r.primitives.push_back(r.open);
  }
  r.open_flag = false;
  r.open_segments.clear();
  r.open_owner = nullptr;
}

void draft_collect_line(const VP2_MAP*, double x0, double y0, double x1, double y1) {
  DRAFT_RUN& r = draft_run;
  double c[4];
  // What lies outside the window is cut away before anything is stored, so an object crossing the
  // edge is rebuilt from its inner part.
  if (!dl_clip_line(x0, y0, x1, y1, r.map.wx0, r.map.wy0, r.map.wx1, r.map.wy1, c)) return;
  DRAFT_SEG_ENTRY s{0, r.colour, r.width, dx_id_of(r.open_owner), c[0], c[1], c[2], c[3]};
  const double dx = s.x1 - s.x0, dy = s.y1 - s.y0, tol = r.tolerance;
  if (std::fabs(dx) <= tol && std::fabs(dy) <= tol) return;
  // Inside an open object the drawing order is kept, because dx_rebuild_curve chains neighbours.
  // Loose segments go to the list of their direction instead.
  if (r.open_flag) {
    r.open_segments.push_back(s);
  } else if (std::fabs(dy) <= tol) {
    if (s.x0 > s.x1) dx_reverse(s);
    r.horizontal.push_back(s);
  } else if (std::fabs(dx) <= tol) {
    if (s.y0 > s.y1) dx_reverse(s);
    r.vertical.push_back(s);
  } else {
    // Turned to run upward along the axis that will key it. From (0, 10) to (2, 4) the slope is
    // -3, which is steep, so it is stored from (2, 4) to (0, 10).
    if (dx_steep(dy / dx) ? s.y0 > s.y1 : s.x0 > s.x1) dx_reverse(s);
    r.sloped.push_back(s);
  }
}

int draft_sort_and_merge() {
  // The lists are merged one by one, so pieces that were sorted into different lists stay
  // separate.
  dx_sort_and_merge(draft_run.horizontal, dx_HORIZONTAL);
  dx_sort_and_merge(draft_run.vertical, dx_VERTICAL);
  dx_sort_and_merge(draft_run.sloped, dx_SLOPED);
  return 1;
}

namespace {

dx_P2 elem_start(const DRAFT_PRIMITIVE& p) {
  return p.kind == OT_LINE ? dx_P2{p.line.start.x, p.line.start.y} : dx_P2{p.arc.start.x, p.arc.start.y};
}
dx_P2 elem_end(const DRAFT_PRIMITIVE& p) {
  return p.kind == OT_LINE ? dx_P2{p.line.end.x, p.line.end.y} : dx_P2{p.arc.end.x, p.arc.end.y};
}
bool elems_touch(const DRAFT_CHAIN_ELEMENT& a, const DRAFT_CHAIN_ELEMENT& b, double tol) {
  return dx_near(a.s, b.s, tol) || dx_near(a.s, b.e, tol) || dx_near(a.e, b.s, tol) || dx_near(a.e, b.e, tol);
}
// The primitive itself is left alone; the flag tells the writer that the ends are exchanged, and a
// second reversal cancels the first.
void elem_reverse(DRAFT_CHAIN_ELEMENT& e) {
  std::swap(e.s, e.e);
  e.reversed = !e.reversed;
}

// The elements of one path, each turned to continue from the one before, written as polylines
// that break where two elements do not meet.
void write_path_chain(std::vector<DRAFT_CHAIN_ELEMENT>& chain) {
  const double tol = draft_run.tolerance;
  const std::size_t n = chain.size();
  std::vector<bool> break_after(n, false);
  for (std::size_t i = 0; i < n; ++i) {
    if (i + 1 == n) break;
    DRAFT_CHAIN_ELEMENT &cur = chain[i], &next = chain[i + 1];
    if (!elems_touch(cur, next, tol)) {
      break_after[i] = true;
      continue;
    }
    // The current element has to end where the next one begins. With (0, 0) to (5, 0) followed by
    // (0, 0) to (0, 3), the first is turned to run from (5, 0) to (0, 0).
    if (dx_near(cur.s, next.s, tol) || dx_near(cur.s, next.e, tol)) {
      // Only the first of a run may still turn; later ones continue from the one before.
      if (i == 0 || break_after[i - 1]) elem_reverse(cur);
    }
    if (dx_near(next.e, cur.e, tol)) elem_reverse(next);
  }
  std::size_t first = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!break_after[i] && i + 1 != n) continue;
    // Closed needs one unbroken run over the whole chain, with at least two elements and its two
    // ends meeting.
    const bool closed = first == 0 && i + 1 == n && n >= 2 && dx_near(chain[0].s, chain[n - 1].e, tol);
    draft_out_polyline_begin(chain[first], closed);
    for (std::size_t k = first; k <= i; ++k) draft_out_polyline_element(chain[k]);
    draft_out_polyline_end();
    first = i + 1;
  }
  chain.clear();
}

// Holds a pointer to the primitive, so the list it lives in must not grow until the chain has been
// written.
DRAFT_CHAIN_ELEMENT element_of(const DRAFT_PRIMITIVE& p) {
  return {&p, elem_start(p), elem_end(p), false};
}

// Joining: chains of merged segments that meet one to one, written as polylines.
// False when the user broke it off (what was written stays).
bool join_segments() {
  DRAFT_RUN& r = draft_run;
  // Ends are compared within geo_tolerance here, not within the run's merge tolerance.
  const double tol = geo_tolerance;
  std::vector<DRAFT_SEG_ENTRY*> all;
  for (auto* list : {&r.horizontal, &r.vertical, &r.sloped})
    for (DRAFT_SEG_ENTRY& s : *list)
      if (s.state != 1) all.push_back(&s);
  const auto degenerate = [&](const DRAFT_SEG_ENTRY* s) {
    return std::fabs(s->x1 - s->x0) < tol && std::fabs(s->y1 - s->y0) < tol;
  };
  const auto touches = [&](const DRAFT_SEG_ENTRY* s, dx_P2 p) { return dx_near(dx_start_of(*s), p, tol) || dx_near(dx_end_of(*s), p, tol); };
  const auto far_end = [&](const DRAFT_SEG_ENTRY* s, dx_P2 p) { return dx_near(dx_start_of(*s), p, tol) ? dx_end_of(*s) : dx_start_of(*s); };
  // The owners by their run numbers: each chain takes its first segment's layer and line type.
  std::vector<const ENT_HEADER*> owners(r.owner_ids.size() + 1, nullptr);
  for (const auto& [object, id] : r.owner_ids)
    if (id > 0 && static_cast<std::size_t>(id) < owners.size()) owners[std::size_t(id)] = object;
  std::vector<bool> used(all.size(), false);
  GeoProgressRun progress(txt_res_field(TXT_DRAFT_JOIN_TITLES, 0), static_cast<std::int64_t>(all.size()));
  for (std::size_t i = 0; i < all.size() && r.write_ok; ++i) {
    progress.advance();
    if (used[i]) continue;
    // Asked once before each chain, so a chain that was begun is written in full.
    if (geo_user_break()) {
      msg_show(TXT_USER_BREAK, nullptr, 0);
      return false;
    }
    used[i] = true;
    const std::int32_t owner = all[i]->owner;
    draft_out_take_layer(owner > 0 && static_cast<std::size_t>(owner) < owners.size() ? owners[std::size_t(owner)]
                                                                                       : nullptr);
    if (degenerate(all[i])) continue;
    std::vector<std::size_t> chain{i};
    dx_P2 a = dx_start_of(*all[i]), b = dx_end_of(*all[i]);
    // An end grows while exactly one other segment meets it. Segments already written count
    // too, so a chain never runs through a point where three or more meet.
    std::vector<bool> in_chain(all.size(), false);
    in_chain[i] = true;
    for (;;) {
      std::size_t at_a = 0, at_b = 0, one_a = 0, one_b = 0;
      for (std::size_t j = 0; j < all.size(); ++j) {
        if (in_chain[j] || degenerate(all[j]) || !dx_matching(*all[i], *all[j])) continue;
        if (touches(all[j], a)) ++at_a, one_a = j;
        if (touches(all[j], b)) ++at_b, one_b = j;
        if (at_a > 1 || at_b > 1) break;
      }
      // A branch at either end stops the growth at both, even if the other end has a single
      // neighbour.
      if (at_a > 1 || at_b > 1 || (at_a != 1 && at_b != 1)) break;
      bool grew = false;
      if (at_a == 1 && !used[one_a]) {
        used[one_a] = in_chain[one_a] = grew = true;
        chain.insert(chain.begin(), one_a), a = far_end(all[one_a], a);
      }
      // When one segment closes the loop it is the neighbour at both ends. The step above has then
      // marked it used, so it is not added twice.
      if (at_b == 1 && !used[one_b]) {
        used[one_b] = in_chain[one_b] = grew = true;
        chain.push_back(one_b), b = far_end(all[one_b], b);
      }
      if (!grew) break;
    }
    // The segments of the chain, each turned to continue from the one before.
    std::vector<DRAFT_SEG_ENTRY> run;
    dx_P2 at = a;
    for (std::size_t k : chain) {
      DRAFT_SEG_ENTRY s = *all[k];
      if (!dx_near(dx_start_of(s), at, tol)) dx_reverse(s);
      at = dx_end_of(s);
      run.push_back(s);
    }
    const auto set = [](const DRAFT_SEG_ENTRY& s) {
      if (dl_replay_hooks.colour) dl_replay_hooks.colour(s.colour);
      if (dl_replay_hooks.width) dl_replay_hooks.width(s.width);
    };
    set(run[0]);
    // A segment that found no partner goes out as a plain line, without a polyline around it.
    if (run.size() == 1) {
      if (dl_replay_hooks.line) dl_replay_hooks.line(&r.map, run[0].x0, run[0].y0, run[0].x1, run[0].y1);
      continue;
    }
    const DRAFT_SEG_ENTRY &f = *all[chain.front()], &l = *all[chain.back()];
    // Two joined segments touch by definition, so closing is tested from three on, where the last
    // meets the first only if the chain comes round.
    const bool closed = run.size() >= 3 && (touches(&l, dx_start_of(f)) || touches(&l, dx_end_of(f)));
    // This stand-alone line only carries the colour and width for opening the polyline; its ends
    // are not filled in.
    DRAFT_PRIMITIVE head{};
    head.kind = OT_LINE, head.colour = run[0].colour, head.width = run[0].width;
    draft_out_polyline_begin({&head, {}, {}, false}, closed);
    for (const DRAFT_SEG_ENTRY& s : run) {
      set(s);
      if (dl_replay_hooks.line) dl_replay_hooks.line(&r.map, s.x0, s.y0, s.x1, s.y1);
    }
    draft_out_polyline_end();
  }
  return true;
}

// Joining for the scene output: the merged segments in groups of one owner,
// colour and width (as matched), each group packed into Frame objects of at
// most 32,000 lines that join the output list.
void join_into_frames() {
  DRAFT_RUN& r = draft_run;
  std::vector<const DRAFT_SEG_ENTRY*> all;
  for (auto* list : {&r.horizontal, &r.vertical, &r.sloped})
    for (const DRAFT_SEG_ENTRY& s : *list)
      if (s.state != 1) all.push_back(&s);
  std::vector<bool> used(all.size(), false);
  GeoProgressRun progress(txt_res_field(TXT_DRAFT_JOIN_TITLES, 2), static_cast<std::int64_t>(all.size()));
  for (std::size_t first = 0; first < all.size() && r.write_ok; ++first) {
    progress.advance();
    if (used[first]) continue;
    const DRAFT_SEG_ENTRY& head = *all[first];
    const std::uint8_t colour = r.monochrome ? 0 : head.colour;
    BSTREAM items;
    bstream_init(&items);
    std::int16_t count = 0;
    ENT_HEADER source{};
    source.colour = colour, source.line_scale = 1.0f, source.line_width = head.width;
    for (std::size_t j = first; j < all.size() && r.write_ok; ++j) {
      if (used[j] || !dx_matching(head, *all[j])) continue;
      used[j] = true;
      const DRAFT_SEG_ENTRY& s = *all[j];
      const D_POINT a{s.x0, s.y0, 0}, b{s.x1, s.y1, 0};
      // Flushed before the append, so the line that finds the frame full becomes the first of the
      // next one.
      if (count >= FRAME_ITEM_LIMIT && !frame_flush(&items, &count, colour, 0)) r.write_ok = 0;
      // With width matching off a group can mix widths, so each line brings its own, while the
      // Frame's colour comes from the group's first segment.
      source.line_width = s.width;
      if (r.write_ok && !frame_append_line(&items, &a, &b, &source, &count)) r.write_ok = 0;
      if (r.write_ok) ++r.count;
    }
    if (r.write_ok && !frame_flush(&items, &count, colour, 0)) r.write_ok = 0;
    // Errors clear write_ok instead of returning, so the items are freed on failure too.
    bstream_free(&items);
  }
}

}  // namespace

void draft_emit_exact() {
  DRAFT_RUN& r = draft_run;
  const auto colour = [](int c) {
    if (dl_replay_hooks.colour) dl_replay_hooks.colour(c);
  };
  const auto width = [](int w) {
    if (dl_replay_hooks.width) dl_replay_hooks.width(w);
  };
  const bool chains = r.code == DRAFT_DXF || r.code == DRAFT_SCENE;
  // Joined segments: DXF polylines, Frame objects of the scene output.
  if (r.code == DRAFT_DXF && draft_options.join) {
    // After a break by the user the exact primitives below are not written either.
    if (!join_segments()) return;
  } else if (r.code == DRAFT_SCENE && draft_options.join) {
    join_into_frames();
  } else {
    for (auto* list : {&r.horizontal, &r.vertical, &r.sloped})
      for (const DRAFT_SEG_ENTRY& s : *list) {
        if (s.state == 1 || !r.write_ok) continue;
        colour(s.colour), width(s.width);
        if (dl_replay_hooks.line) dl_replay_hooks.line(&r.map, s.x0, s.y0, s.x1, s.y1);
      }
  }
  // Lines and arcs of one path go together as a chain, written when the path changes.
  std::vector<DRAFT_CHAIN_ELEMENT> chain;
  const ENT_HEADER* chain_path = nullptr;
  for (const DRAFT_PRIMITIVE& p : r.primitives) {
    if (!r.write_ok) break;
    const bool member = chains && p.path && (p.kind == OT_LINE || p.kind == OT_ARC);
    // The pending chain goes out before the new primitive sets its colour and width, which keeps
    // the output in drawing order.
    if (!chain.empty() && (!member || p.path != chain_path)) write_path_chain(chain);
    colour(p.colour), width(p.width);
    if (member) {
      chain_path = p.path;
      chain.push_back(element_of(p));
    } else {
      draft_out_primitive(p);
    }
  }
  // No further primitive follows to push out the last chain, so it is written here.
  if (!chain.empty() && r.write_ok) write_path_chain(chain);
}
