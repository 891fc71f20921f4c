/*
 * Lets macros read and change the panel held in panel_buffer, with a number n choosing what the
 * array argument carries. pan6_builtin handles n = 1 (new or load) and 999 (release) itself and
 * passes the rest to get_par or set_par, whose helpers answer -1 for a refusal. Other numbers need
 * a panel in the buffer first. An operation takes three calls in order: n = 7 puts its shape into
 * g_cut, 8 its place, and 9 adds it to the panel. Likewise n = 14 sets the record that a later n =
 * 13 attaches to its section.
 */
#include "furniture/builtins/panel_params.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "furniture/builtins/builtin_args.h"
#include "furniture/elements/incut_shapes.h"
#include "furniture/elements/section_shapes.h"
#include "furniture/panels/panel_build.h"
#include "furniture/panels/section_bodies.h"
#include "geom/curves/contour.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "macro/builtins.h"
#include "scene/panel/pnl_registry.h"

namespace pan6 {

constexpr int kNotLoaded = 29404, kParamText = 29480, kDraftText = 29494;
// Byte offsets in the outline block. The four points take eight doubles from 16 to 79. Side k
// (from 0) starts at 80 + 36 * k with a 4-byte code and four doubles, so value 1 of side 1 is at
// 80 + 36 + 4 + 8 = 128. The sides end at 224, where the first facing begins.
constexpr int kSideOffset = 80, kSideBytes = 36, kFacingA = 224, kFacingB = 256, kQuad = 16;
// kStoredContour marks a shape handed over as a contour instead of a block of numbers. kBendKind
// is the treatment kind that set_type clears away.
constexpr std::int32_t kStoredContour = 1, kBendKind = 100;

PanelDesc& P() { return panel_buffer; }

std::string label(bool set, int n) {
  // Reading treats 18 and 25 alike, so its label names both, as in "GetPan6Par(18/25,...)".
  // Writing tells them apart and names the one used.
  const std::string number = n == 18 || n == 25 ? (set ? std::to_string(n) : "18/25") : std::to_string(n);
  return std::string(set ? "SetPan6Par(" : "GetPan6Par(") + number + ",...)";
}

double side_value(int side, int i) { return panel_outline_get(&P(), kSideOffset + kSideBytes * side + 4 + 8 * i); }
std::int32_t side_code(int side) {
  std::int32_t code = 0;
  std::memcpy(&code, P().outline.data() + kSideOffset + kSideBytes * side, 4);
  return code;
}

// Side texts of holes and grooves; -1 for a text that names none.
int hole_side(const std::string& s) {
  if (s == "B") return 7;
  if (s == "C") return 3;
  if (s == "D") return 1;
  if (s == "E") return 5;
  if (s == "Free") return 9;
  return -1;
}
int groove_side(const std::string& s) {
  static const char* const names[] = {"B", "C", "D", "E", "1", "2", "3", "4"};
  // The letters give the odd codes of hole_side; the digits run backwards through the even ones,
  // from "1" for 8 to "4" for 2.
  static const int codes[] = {7, 3, 1, 5, 8, 6, 4, 2};
  for (int i = 0; i < 8; ++i)
    if (s == names[i]) return codes[i];
  return -1;
}

// Count 1..12; 0 or anything else 1 (anything else with the message).
std::uint8_t repeat_count(double r, bool quiet_zero) {
  // Truncated first, so 12.9 counts as 12 and 0.5 as 0, while 13 falls back to 1 with the message.
  const int n = static_cast<int>(r);
  if (n >= 1 && n <= 12) return static_cast<std::uint8_t>(n);
  if (!(quiet_zero && n == 0)) builtin_message(kParamText, 9);
  return 1;
}

// Fills four elements in a row starting at `at`: two ids, the flags and the length. It begins at 2
// for n = 3 and at 3 for n = 10, after the elements the caller has read.
bool put_band(const MacArr& a, int at, std::int32_t item, std::int32_t side) {
  std::int32_t id1 = 0, id2 = 0, flags = 0;
  double length = 0;
  panel_edge_info(&P(), item, side, &id1, &id2, &flags, &length);
  return a.put(at, id1) && a.put(at + 1, id2) && a.put(at + 2, flags) && a.put(at + 3, length);
}

// Items listed for n = 7, 8, 9 with arr[1] = 0: the count, or -1.
double list_items(const MacArr& a) {
  // The first call, without a buffer, asks for the count alone; the second fills a list of just
  // that size.
  const std::int32_t count = panel_list_draft_items(&P(), nullptr, 0);
  std::vector<std::int32_t> ids(static_cast<std::size_t>(count));
  panel_list_draft_items(&P(), ids.data(), count);
  // Stops at the array's end but still answers the full count: five items and an array of four
  // store three ids in elements 2 to 4 and answer 5, so the macro can see that its array was too
  // small.
  for (std::int32_t i = 0; i < count && i + 2 <= a.size(); ++i)
    if (!a.put(i + 2, ids[static_cast<std::size_t>(i)])) return -1;
  return count;
}

double get_item(int n, const MacArr& a) {
  double id = 0;
  if (!a.get(1, &id)) return -1;
  if (std::fabs(id) < 1e-7) return list_items(a);
  PNL_OP* op = nullptr;
  PNL_PAIR pair{};
  std::int32_t index = -1;
  if (!pnl_op_find_by_item(&P().section, static_cast<std::int32_t>(id), &op, &pair, &index)) {
    builtin_report(label(false, n) + " " + std::to_string(static_cast<std::int32_t>(id)), kDraftText, 11);
    return -1;
  }
  const PNL_PLACE& pl = op->place;
  if (n == 9) {
    // The repeat count sits in bits 4 to 11 of the flags, where set_item_add puts it: 0x31 gives
    // 3. None stored reads as 1.
    const int r = (pl.flags >> 4) & 0xFF;
    return a.put(2, r ? r : 1) ? 0 : -1;
  }
  if (n == 8)
    return a.put(2, pl.mode) && a.put(3, pl.a[0]) && a.put(4, pl.a[1]) && a.put(5, pl.a[4] * 180 / std::numbers::pi) &&
                   a.put(6, pl.a[3])
               ? 0
               : -1;
  std::int32_t kind = 0, length = 0;
  const std::uint8_t* params = nullptr;
  // An operation without a readable reference is reported as kind 0 with no parameters, not as a
  // failure.
  if (op->reference <= 0 || !pnl_ref_load_params(op->reference, &kind, &length, &params)) kind = 0, length = 0;
  if (!a.put(2, pl.flags & 9) || !a.put(3, kind)) return -1;
  if (kind == kStoredContour) return a.put(4, 0) && a.put(5, 0) ? 0 : -1;
  // The parameters are packed doubles: a block of 24 bytes gives 3 values, stored in elements 6 to
  // 8.
  const int m = length / 8;
  if (!a.put(4, 1) || !a.put(5, m)) return -1;
  for (int i = 0; i < m; ++i) {
    double v = 0;
    std::memcpy(&v, params + 8 * i, 8);
    if (!a.put(6 + i, v)) return -1;
  }
  return 0;
}

double get_outline(const MacArr& a) {
  PanelDesc& d = P();
  // Element 1 tells the outline kind, but the rest follows the shape, because set_type gives bent
  // panels the outline kind of a rectangle. A contour outline fills element 1 alone.
  if (!a.put(1, d.outline_kind)) return -1;
  bool ok = true;
  switch (d.shape) {
    case PANEL_RECT: ok = a.put(2, d.width()) && a.put(3, d.height()); break;
    case PANEL_FOUR_POINTS:
      for (int i = 0; i < 8 && ok; ++i) ok = a.put(2 + i, panel_outline_get(&d, kQuad + 8 * i));
      break;
    case PANEL_BENT_ARC: ok = a.put(2, d.bent.chord) && a.put(3, d.bent.rise) && a.put(4, d.height()); break;
    case PANEL_BENT_RUNS:
      ok = a.put(2, d.bent.chord) && a.put(3, d.bent.rise) && a.put(4, d.bent.run1) && a.put(5, d.bent.run2) &&
           a.put(6, d.height()) && a.put(7, d.bent.spare);
      break;
    default: break;
  }
  return ok ? 1 : -1;
}

double get_slot(const MacArr& a) {
  double i = 0;
  if (!a.get(1, &i)) return -1;
  const std::vector<PanelSlot>& slots = P().slots;
  const auto count = static_cast<double>(slots.size());
  // Index 0 or below asks for the number of slots, and one past the end answers 0. A valid index
  // fills the array and answers the number of slots too.
  if (i < 1e-7) return count;
  const auto k = static_cast<std::size_t>(i);
  if (k < 1 || k > slots.size()) return 0;
  const PanelSlot& s = slots[k - 1];
  const double values[6] = {s.across, s.width, s.depth, s.along, s.length, s.angle};
  bool ok = a.put(2, s.face) && a.put(3, s.position);
  for (int v = 0; v < 6 && ok; ++v) ok = a.put(4 + v, values[v]);
  return ok && a.put(10, s.passes) ? count : -1;
}

double get_groove(const MacArr& a) {
  double i = 0;
  if (!a.get(1, &i)) return -1;
  const std::vector<PanelButt>& butts = P().butts;
  const auto count = static_cast<double>(butts.size());
  if (i < 1e-7) return count;
  const auto k = static_cast<std::size_t>(i);
  if (k < 1 || k > butts.size()) return 0;
  const PanelButt& g = butts[k - 1];
  bool ok = a.put(2, g.type) && a.put(3, g.element) && a.put(4, g.part) && a.put(5, g.option);
  for (int v = 0; v < 6 && ok; ++v) {
    // Elements 6 to 8 are the sizes. Elements 9 to 11 come from the extra bytes, read as three
    // doubles from offset 0.
    double x = v < 3 ? g.size[v] : 0;
    if (v >= 3) std::memcpy(&x, g.extra.data() + 8 * (v - 3), 8);
    ok = a.put(6 + v, x);
  }
  return ok ? count : -1;
}

double get_fixing(const MacArr& a) {
  double k1 = 0, k2 = 0;
  if (!a.get(1, &k1) || !a.get(2, &k2)) return -1;
  for (const PanelFixing& f : P().fixings)
    if (f.contour == static_cast<std::int32_t>(k1) && f.element == static_cast<std::int32_t>(k2))
      return a.put(3, f.kind) && a.put(4, f.flags) && a.put(5, f.first) && a.put(6, f.second) ? 0 : -1;
  // A pair that has no fixing also answers 0 and leaves elements 3 to 6 as they were.
  return 0;
}

double get_links(const MacArr& a) {
  double m = 0;
  if (!a.get(1, &m)) return -1;
  const std::vector<PanelMark>& marks = P().marks;
  if (std::fabs(m) < 1e-7) return static_cast<double>(marks.size());
  const auto n = std::min(static_cast<std::size_t>(std::max(m, 0.0)), marks.size());
  for (std::size_t j = 0; j < n; ++j) {
    // Three elements for each mark, so the second mark (j = 1) fills 4 to 6. The first one
    // overwrites element 1, which held the request.
    const auto at = static_cast<int>(3 * j);
    if (!a.put(at + 1, marks[j].face) || !a.put(at + 2, marks[j].first) || !a.put(at + 3, marks[j].reference))
      return -1;
  }
  return m;
}

double get_par(int n, const MacArr& a) {
  PanelDesc& d = P();
  double x = 0;
  switch (n) {
    // The material goes into the array and the thickness is the result.
    case 2: return a.put(1, d.material) ? d.thickness : -1;
    case 3: return a.get(1, &x) && put_band(a, 2, d.outline_item, static_cast<std::int32_t>(x)) ? 1 : -1;
    case 4: {
      if (!a.get(1, &x)) return -1;
      const int k = static_cast<int>(x);
      if (k < 1 || k > 4) {
        builtin_message(kParamText, 3);
        return -1;
      }
      bool ok = a.put(2, side_code(k - 1));
      for (int i = 0; i < 4 && ok; ++i) ok = a.put(3 + i, side_value(k - 1, i));
      return ok ? 1 : -1;
    }
    case 5:
    case 6:
      // Both facings have the same layout of four doubles; n only picks the offset.
      for (int i = 0; i < 4; ++i)
        if (!a.put(1 + i, panel_outline_get(&d, (n == 5 ? kFacingA : kFacingB) + 8 * i))) return -1;
      return 1;
    case 7:
    case 8:
    case 9: return get_item(n, a);
    case 10: {
      double s = 0;
      if (!a.get(1, &x) || !a.get(2, &s)) return -1;
      return put_band(a, 3, static_cast<std::int32_t>(x), static_cast<std::int32_t>(s)) ? 1 : -1;
    }
    case 11: return get_outline(a);
    case 17: return get_slot(a);
    case 18:
    case 25: return get_groove(a);
    case 19: return a.put(1, d.direction) ? d.direction : -1;
    case 21: return get_fixing(a);
    case 24: return get_links(a);
    // Numbers that can only be set, such as 22 and 23, end here when read.
    default: return -1;
  }
}

// --- SetPan6Par

double set_new() { return panel_buffer_new(); }

// Bands of n = 3 (the outline) and n = 10 (any item): from element `from` on.
double set_band(const MacArr& a, int from, std::int32_t item) {
  double s = 0, b = 0, c = 0, w = 1;
  if (!a.get(from, &s) || !a.get(from + 1, &b)) return -1;
  // The last two values matter only when a band is given, so a removal (b below 1) works with two
  // elements.
  if (b >= 1 && (!a.get_or(from + 2, 0, &c) || !a.get_or(from + 3, 1, &w))) return -1;
  const auto side = static_cast<std::int32_t>(s);
  PNL_WORK* work = &P().section;
  // The old band goes before the new one is made, so a side does not end up with two. With b below
  // 1 the removal is the whole job.
  pnl_assign_remove_matching(work, item, side, SECTION_BAND);
  if (b < 1) return 1;
  const std::int32_t body = GetSectionBody(static_cast<std::int32_t>(b), static_cast<std::int32_t>(c), w, P().thickness);
  if (body <= 0 || pnl_assign_add_by_treatment(work, item, side, body) <= 0) return -1;
  return 1;
}

// Sides and facings (n = 4, 5, 6): refused on a contour outline.
double set_outline_values(int n, const MacArr& a) {
  PanelDesc& d = P();
  if (d.outline_kind == PANEL_FREE) {
    builtin_message(kParamText, 5);
    return -1;
  }
  double v[5] = {};
  int first = 0;
  if (n == 4) {
    double k = 0;
    if (!a.get(1, &k)) return -1;
    const int side = static_cast<int>(k);
    if (side < 1 || side > 4) {
      builtin_message(kParamText, 3);
      return -1;
    }
    // A missing element counts as 0, but one that is there and no number fails. For a side, the
    // five values are read before the block changes.
    for (int i = 0; i < 5; ++i)
      if (!a.get_or(2 + i, 0, &v[i])) return -1;
    const auto code = static_cast<std::int32_t>(v[0]);
    std::memcpy(d.outline.data() + kSideOffset + kSideBytes * (side - 1), &code, 4);
    for (int i = 0; i < 4; ++i) panel_outline_put(&d, kSideOffset + kSideBytes * (side - 1) + 4 + 8 * i, v[1 + i]);
  } else {
    first = n == 5 ? kFacingA : kFacingB;
    for (int i = 0; i < 4; ++i) {
      if (!a.get_or(1 + i, 0, &v[i])) return -1;
      panel_outline_put(&d, first + 8 * i, v[i]);
    }
  }
  // The block only describes the outline; the outline itself has to be built anew from it, and a
  // failure there is a refusal.
  return PanelDescRebuildOutline(&d) ? 1 : -1;
}

// Type 1: a closed contour object becomes the outline, in its own plane,
// its box moved to the origin; the panel's placement takes the plane and the move.
// A copy of the contour turned counterclockwise with its box moved to the
// origin; lo and hi the box where it was.
bool contour_at_origin(const CONTOUR* source, CONTOUR* c, D_POINT* lo, D_POINT* hi) {
  if (!cnt_copy(source, c)) return false;
  // A negative area means clockwise. Both users of this function rely on one turning direction.
  if (cnt_area(c) < 0) cnt_reverse_contour(c, 0);
  cnt_validate(c, 1, nullptr);
  g2_bbox(c->points, c->point_count, lo, hi, 0);
  // A box from (10, 20) to (110, 70) ends up from (0, 0) to (100, 50), while lo and hi keep the
  // old corners. The caller owns the copied points and must free them.
  for (std::int32_t i = 0; i < c->point_count; ++i) c->points[i].x -= lo->x, c->points[i].y -= lo->y;
  return true;
}

double set_contour_outline(const MacArr& a) {
  PanelDesc& d = P();
  ENT_HEADER* object = a.object(2);
  if (!object || object->type != OT_POLYLINE) {
    msg_show(13111, "SetPan6Par(11,...)", 0);
    return -1;
  }
  const CONTOUR* source = ent_data_as<CONTOUR>(object);
  // Needs a closed contour or region with three points or more.
  if (!(source->flags & (CNT_CLOSED | CNT_REGION)) || source->point_count < 3) {
    builtin_message(5981, 0);
    return -1;
  }
  CONTOUR c{};
  D_POINT lo{}, hi{};
  if (!contour_at_origin(source, &c, &lo, &hi)) return -1;
  MAT4 placement;
  mat4_identity(&placement);
  // The moved contour's (0, 0) has to land where lo was, so this shift is combined with the
  // contour's own placement. With lo at (10, 20) the panel stays on the object it was made from.
  const D_POINT move{lo.x, lo.y, 0};
  mat4_translate(&placement, &move);
  mat4_premultiply(&placement, &c.placement);
  // The panel's placement now holds the plane; left on the contour as well, it would count twice.
  mat4_identity(&c.placement);
  const std::int32_t item = pnl_base_set_from_params(&d.section, kStoredContour, 0, &c);
  // Freed before the result is tested, so a refusal does not leak the copy. The panel's own fields
  // change only after that test.
  cnt_free_points(&c);
  if (item <= 0) return -1;
  d.outline_item = item;
  d.outline_kind = PANEL_FREE;
  d.shape = PANEL_FREE;
  d.placement = placement;
  d.set_size(hi.x - lo.x, hi.y - lo.y);
  return 1;
}

// The bend angle of an angle-bent panel: a negative one turned once round, then kept within 0..360.
double bend_angle(double degrees) {
  if (!std::isfinite(degrees)) return 0;
  // -90 becomes 270. After this one turn -400 is still -40 and is held to 0, and 400 is held to
  // 360.
  if (degrees < 0) degrees += 360;
  return std::clamp(degrees, 0.0, 360.0);
}

// Bent panels (types 4 and 5): the bend record from arr[2] on, the developed
// size on the bent side and the straight length L on the other.
int set_bent(PanelDesc* d, int type, const double* v) {
  // Starts from an empty record, so an arc does not inherit the runs of an earlier panel.
  d->bent = PanelBent{};
  d->bent.shape = type;
  d->bent.chord = v[0], d->bent.rise = v[1];
  // For an arc the third and fourth values are the length and the direction. The type with runs
  // uses these places for its angle and second run, so its length and direction move to v[4] and
  // v[6].
  double length = v[2], along = v[3];
  if (type == PANEL_BENT_RUNS) {
    d->bent.run1 = bend_angle(v[2]);
    d->bent.run2 = v[3];
    length = v[4];
    d->bent.spare = std::fabs(v[5]) > 1e-7 ? 1 : 0;
    along = v[6];
  }
  d->bent.axis = std::fabs(along) > 1e-7 ? 1 : 0;
  // The given length goes to the width when the axis flag is set and to the height otherwise; the
  // other side keeps its value until PanelDescBentSizes.
  if (d->bent.axis) d->set_size(length, d->height());
  else d->set_size(d->width(), length);
  d->shape = type;
  return PanelDescBentSizes(d);
}

double set_type(const MacArr& a) {
  PanelDesc& d = P();
  double t = 0;
  if (!a.get(1, &t)) return -1;
  const int type = static_cast<int>(t);
  if (type < 1 || type > 5) {
    builtin_message(kParamText, 4);
    return -1;
  }
  double v[8] = {};
  // Type 3 reads its own eight numbers below and the contour type takes an object, so both count 0
  // here. A short array of the counted types is refused before the panel changes.
  const int count = type == PANEL_RECT ? 2 : type == PANEL_BENT_ARC ? 4 : type == PANEL_BENT_RUNS ? 7 : 0;
  for (int i = 0; i < count; ++i)
    if (!a.get(2 + i, &v[i])) return -1;
  // The bend text of the type before goes whatever the new type is.
  pnl_assign_remove_matching(&d.section, -1, -1, kBendKind);
  if (type == PANEL_FREE) return set_contour_outline(a);
  switch (type) {
    case PANEL_RECT: d.set_size(v[0], v[1]); break;
    case PANEL_FOUR_POINTS: {
      double xy[8];
      for (int i = 0; i < 8; ++i)
        if (!a.get(2 + i, &xy[i])) return -1;
      for (int i = 0; i < 8; ++i) panel_outline_put(&d, kQuad + 8 * i, xy[i]);
      // The size is that of the box around the points: (0, 0), (100, 10), (90, 60) and (0, 50)
      // give 100 by 60.
      double lo[2] = {xy[0], xy[1]}, hi[2] = {xy[0], xy[1]};
      for (int i = 1; i < 4; ++i)
        for (int k = 0; k < 2; ++k) lo[k] = std::min(lo[k], xy[2 * i + k]), hi[k] = std::max(hi[k], xy[2 * i + k]);
      d.set_size(hi[0] - lo[0], hi[1] - lo[1]);
      break;
    }
    default:
      if (!set_bent(&d, type, v)) return -1;
      break;
  }
  d.shape = type;
  // Bent panels keep a plain rectangle as their outline; d.shape alone tells them from flat ones.
  d.outline_kind = type == PANEL_FOUR_POINTS ? PANEL_FOUR_POINTS : PANEL_RECT;
  if (!PanelDescRebuildOutline(&d)) return -1;
  if (type != PANEL_BENT_ARC && type != PANEL_BENT_RUNS) return 1;
  // A bent panel also carries its bend as a treatment on item 0, side 0, in place of the one
  // removed above. Without it the call is refused.
  const std::int32_t bend = panel_bend_item(&d.bent);
  return bend > 0 && pnl_assign_add_by_treatment(&d.section, 0, 0, bend) > 0 ? 1 : -1;
}

// n = 14: the 28-byte joint record of the named bodies made next; the mode keeps its low byte.
double set_joint_record(const MacArr& a) {
  double first = 0, second = 0, mode = 0, id = 0, colour = 0;
  if (!a.get(1, &first) || !a.get(2, &second) || !a.get(3, &mode) || !a.get_or(4, 0, &id) ||
      !a.get_or(5, 0, &colour))
    return -1;
  // The low byte of the mode is kept, so 257 becomes 1. The record stays with the panel, where n =
  // 13 reads it.
  P().band = PanelBandWork{first, second, arg_whole(mode) & 0xFF, arg_whole(id), arg_whole(colour)};
  return 1;
}

// The joint record of n = 14 as the named bodies carry it.
constexpr int kJointBytes = 28;
// Written field by field at fixed offsets, 8 + 8 + 4 + 4 + 4 = 28 bytes. Copying the struct whole
// could bring in padding and another order.
void joint_bytes(const PanelBandWork& j, std::uint8_t out[kJointBytes]) {
  std::memcpy(out, &j.a, 8);
  std::memcpy(out + 8, &j.b, 8);
  std::memcpy(out + 16, &j.band_id, 4);
  std::memcpy(out + 20, &j.band_colour, 4);
  std::memcpy(out + 24, &j.extra, 4);
}

// n = 13: a contour object as a named section body, oriented and moved to the origin; its id.
double set_named_section(const MacArr& a) {
  std::string name;
  if (!a.text(1, &name) || name.empty()) return -1;
  ENT_HEADER* object = a.object(2);
  if (!object || object->type != OT_POLYLINE) {
    builtin_report(label(true, 13), kDraftText, 2);
    return -1;
  }
  CONTOUR c{};
  D_POINT lo{}, hi{};
  if (!contour_at_origin(ent_data_as<CONTOUR>(object), &c, &lo, &hi)) return -1;
  // The section keeps its shape only; unlike for an outline, the place of the drawn contour is
  // dropped.
  mat4_identity(&c.placement);
  std::uint8_t joint[kJointBytes];
  joint_bytes(P().band, joint);
  const std::int32_t id =
      pnl_treatment_define_params(name.c_str(), SECTION_BAND, kStoredContour, 0, &c, kJointBytes, joint);
  cnt_free_points(&c);
  return id > 0 ? id : -1;
}

// n = 16: a body (treatment id) on one segment of a draft item.
double set_item_body(const MacArr& a) {
  double item = 0, side = 0, body = 0;
  if (!a.get(1, &item) || !a.get(2, &side) || !a.get(3, &body)) return -1;
  // The body is a treatment id, the kind of number n = 13 answers. 0 and below are refused before
  // the panel is asked.
  const std::int32_t id = arg_whole(body);
  if (id <= 0) return -1;
  return pnl_assign_add_by_treatment(&P().section, arg_whole(item), arg_whole(side), id) > 0 ? 1 : -1;
}

double set_hole(const MacArr& a) {
  double face = 0, v[6] = {}, count = 0;
  std::string text;
  // The text "A" means face 1 and other texts face 0; without a text the element must be a number.
  if (a.text(1, &text)) face = text == "A" ? 1 : 0;
  else if (!a.get(1, &face)) return -1;
  int side = -1;
  if (a.text(2, &text)) {
    side = hole_side(text);
    if (side < 0) {
      builtin_message(kParamText, 1);
      return -1;
    }
  } else {
    double s = 0;
    if (!a.get(2, &s)) return -1;
    const int k = static_cast<int>(s);
    // A number that is no side code, such as 4, becomes 9, the code of "Free", whereas an unknown
    // text is refused above.
    side = k == 1 || k == 3 || k == 5 || k == 7 ? k : 9;
  }
  for (int i = 0; i < 5; ++i)
    if (!a.get(3 + i, &v[i])) return -1;
  if (!a.get_or(8, 0, &v[5]) || !a.get_or(9, 0, &count)) return -1;
  PanelSlot s;
  s.face = std::fabs(face) > 1e-7 ? 1 : 0;
  s.position = side;
  s.across = v[0], s.width = v[1], s.depth = v[2], s.along = v[3], s.length = v[4], s.angle = v[5];
  // A count of 0 or a missing one gives 5 passes on face 1 and 6 on the other; other counts go
  // through repeat_count.
  if (static_cast<int>(count) == 0) s.passes = s.face ? 5 : 6;
  else s.passes = repeat_count(count, false);
  P().slots.push_back(s);
  return 1;
}

double set_groove(int n, const MacArr& a) {
  PanelButt g;
  double kind = 0, v[3] = {};
  // The two layouts differ. n = 18 takes the side, the type and three sizes, and works on the
  // outline item. n = 25 takes the type, the element and part, a count and the sizes from element
  // 5 on.
  if (n == 18) {
    std::string text;
    double side = 0;
    if (a.text(1, &text)) {
      const int code = groove_side(text);
      if (code < 0) {
        builtin_message(kParamText, 2);
        return -1;
      }
      side = code;
    } else if (!a.get(1, &side)) {
      return -1;
    }
    if (!a.get(2, &kind)) return -1;
    if (kind < 1 || kind > 3 || kind != std::trunc(kind)) {
      builtin_message(kParamText, 6);
      return -1;
    }
    for (int i = 0; i < 3; ++i)
      if (!a.get(3 + i, &v[i])) return -1;
    g.element = P().outline_item, g.part = static_cast<std::int32_t>(side);
  } else {
    double k1 = 0, k2 = 0;
    if (!a.get(1, &kind) || !a.get(2, &k1) || !a.get(3, &k2)) return -1;
    if (kind < 0 || kind > 3 || kind != std::trunc(kind)) {
      builtin_message(kParamText, 6);
      return -1;
    }
    g.element = static_cast<std::int32_t>(k1), g.part = static_cast<std::int32_t>(k2);
    std::vector<PanelButt>& butts = P().butts;
    // Type 0 removes the first groove with this element and part. When there is none the message
    // appears, but the call still answers 1.
    if (kind == 0) {
      const auto at = std::find_if(butts.begin(), butts.end(),
                                   [&](const PanelButt& b) { return b.element == g.element && b.part == g.part; });
      if (at == butts.end()) builtin_message(kParamText, 10);
      else butts.erase(at);
      return 1;
    }
    double count = 0;
    if (!a.get(4, &count)) return -1;
    g.option = repeat_count(count, false);
    for (int i = 0; i < 3; ++i)
      if (!a.get(5 + i, &v[i])) return -1;
  }
  g.type = static_cast<std::int32_t>(kind);
  for (int i = 0; i < 3; ++i) g.size[i] = v[i];
  P().butts.push_back(g);
  return 1;
}

double set_fixing(const MacArr& a) {
  double k1 = 0, k2 = 0, code = 0, v1 = 0, v2 = 0, code2 = 0;
  if (!a.get(1, &k1) || !a.get(2, &k2) || !a.get(3, &code)) return -1;
  const auto key1 = static_cast<std::int32_t>(k1), key2 = static_cast<std::int32_t>(k2);
  if (static_cast<std::int32_t>(code) == 0) {
    // Matching fixings are blanked in place, so the list keeps its length and order.
    for (PanelFixing& f : P().fixings)
      if (f.contour == key1 && f.element == key2) f = PanelFixing{};
    return 1;
  }
  if (!a.get_or(4, 0, &code2) || !a.get_or(5, 0, &v1) || !a.get_or(6, 0, &v2)) return -1;
  PanelDescAddFixing(&P(), key1, key2, 3, static_cast<std::int32_t>(code), v1, v2);
  return 1;
}

double set_links(const MacArr& a) {
  double number = 0, x = 0, y = 0;
  if (!a.get(1, &number)) return -1;
  // A negative number clears the list. Others add one mark, which get_links gives back in the same
  // order of three values.
  if (number < 0) {
    P().marks.clear();
    return 1;
  }
  if (!a.get(2, &x) || !a.get(3, &y)) return -1;
  PanelMark m;
  m.first = static_cast<std::int32_t>(x), m.reference = static_cast<std::int32_t>(y);
  m.face = static_cast<std::int32_t>(number), m.enabled = 1;
  P().marks.push_back(m);
  return 1;
}

double set_shift(const MacArr& a) {
  std::string text;
  std::int32_t side = 9;
  if (a.text(1, &text)) {
    const int code = hole_side(text);
    // A text that names no side leaves 9 here, where set_hole would refuse it.
    if (code > 0 && code != 9) side = code;
  } else {
    double s = 0;
    if (!a.get(1, &s)) return -1;
    const int k = static_cast<int>(s);
    side = k == 1 || k == 3 || k == 5 || k == 7 ? k : 9;
  }
  double x = 0;
  if (!a.get(2, &x)) return -1;
  panel_shift_items(&P(), side, x);
  return 1;
}

// The operation being put together by n = 7, 8 and 9.
struct CutWork {
  // Mode 1 uses the contour, the other modes the values. The place takes its flags from the mode,
  // so n = 7 has to come before n = 8.
  std::int32_t mode = 0, kind = 0, count = 0;
  double values[15] = {};
  CONTOUR contour{};
  PNL_PLACE place{};
};
// Lives on between macro calls. It owns the contour's points, which set_item_add and pan6_reset
// free.
CutWork g_cut;

// The value count of an operation kind (the option texts' field 2), -1 for none of the five.
int cut_kind_values(std::int32_t kind) {
  // Field 0 of each text is the kind and field 2 its number of values, held to 15 because that is
  // the size of the values array.
  for (int id : {5419, 5413, 29366, 29373, 29321})
    if (txt_res_field_int(id, 0) == kind) return std::clamp(txt_res_field_int(id, 2), 0, 15);
  return -1;
}

double set_cut(const MacArr& a) {
  double mode = 0, kind = 0;
  if (!a.get(1, &mode) || !a.get(2, &kind)) return -1;
  const auto m = static_cast<std::int32_t>(mode);
  if (m != 0 && m != 1 && m != 8) {
    builtin_report(label(true, 7), kDraftText, 9);
    return -1;
  }
  const int count = cut_kind_values(static_cast<std::int32_t>(kind));
  if (count < 0) {
    builtin_report(label(true, 7), kDraftText, 10);
    return -1;
  }
  CutWork& c = g_cut;
  if (m == 1) {
    ENT_HEADER* object = a.object(3);
    if (!object || object->type != OT_POLYLINE) {
      builtin_report(label(true, 7), kDraftText, 2);
      return -1;
    }
    CONTOUR copy{};
    if (!cnt_copy(ent_data_as<CONTOUR>(object), &copy)) return -1;
    MAT4 inverse;
    // Brings the contour from the drawing into the panel's own coordinates. A placement that
    // cannot be inverted leaves it where it is.
    if (!mat4_invert(&P().placement, &inverse)) mat4_identity(&inverse);
    cnt_transform_apply(&inverse, &copy);
    cnt_free_points(&c.contour);
    // The plain copy takes over the points, so `copy` is not freed; the former contour was
    // released just before.
    c.contour = copy;
  } else {
    double v[15] = {};
    for (int i = 0; i < count; ++i)
      if (!a.get_or(4 + i, 0, &v[i])) return -1;
    // The whole array is replaced, zeros included, so no value of an earlier operation with more
    // parameters remains.
    std::copy(v, v + 15, c.values);
  }
  // Set last, so a refused call leaves the former mode, kind and count standing.
  c.mode = m, c.kind = static_cast<std::int32_t>(kind), c.count = count;
  return 1;
}

// The same codes that hole_side gives for its texts.
bool item_kind_known(std::int32_t kind) { return kind == 9 || kind == 7 || kind == 3 || kind == 1 || kind == 5; }

double set_item_place(const MacArr& a) {
  double v[5] = {};
  for (int i = 0; i < 5; ++i)
    if (!a.get(1 + i, &v[i])) return -1;
  const auto kind = static_cast<std::int32_t>(v[0]);
  if (!item_kind_known(kind)) {
    builtin_report(label(true, 8), kParamText, 0);
    return -1;
  }
  PNL_PLACE& p = g_cut.place;
  p = PNL_PLACE{};
  p.mode = kind;
  // Element 4 is the angle in degrees, so 90 is stored as 1.5708 in a[4], and element 5 goes to
  // a[3]; get_item reverses both steps.
  p.a[0] = v[1], p.a[1] = v[2], p.a[3] = v[4], p.a[4] = v[3] * std::numbers::pi / 180;
  p.normal = D_POINT{0, 0, 1}, p.direction = D_POINT{1, 0, 0};
  p.flags = g_cut.mode & 9;
  return 1;
}

double set_item_add(const MacArr& a) {
  double r = 0;
  if (!a.get(1, &r)) return -1;
  const std::uint8_t repeat = repeat_count(r, true);
  CutWork& c = g_cut;
  if (!item_kind_known(c.place.mode)) {
    builtin_message(kParamText, 0);
    return -1;
  }
  // Clears bits 4 to 11 and puts the count there, 3 as 0x30, while the mode bits set by n = 8
  // stay.
  c.place.flags = (c.place.flags & ~0xFF0) | (repeat << 4);
  std::int32_t item = 0;
  // Mode 1 without a contour, for instance on a second n = 9, gives item 0 and so a refusal.
  if (c.mode == 1)
    item = c.contour.points ? pnl_op_add(&P().section, &c.place, PNL_FROM_PARAMS, kStoredContour, 0, &c.contour, 0, nullptr) : 0;
  else {
    // The cut kind names its shape as a cut place's code does; the mode
    // only gives the item's flags.
    INCUT_PARAMS shape{};
    shape.code = c.kind;
    shape.par_count = c.count;
    std::copy(c.values, c.values + std::min(c.count, INCUT_MAX_PARAMS), shape.par);
    std::int32_t kind = 0;
    double block[INCUT_MAX_PARAMS];
    // Turns the cut kind and its values into the shape kind and number block that the panel's
    // operations are stored with.
    const std::int32_t size = IncutBlock(shape, &kind, block);
    item = pnl_op_add(&P().section, &c.place, PNL_FROM_PARAMS, kind, size, block, 0, nullptr);
  }
  // The contour is given up whether or not the item was added. Values and place stay, so in the
  // other modes n = 9 can be repeated with a new n = 8 alone.
  cnt_free_points(&c.contour);
  c.contour = CONTOUR{};
  return item > 0 ? item : -1;
}

double set_par(int n, const MacArr& a) {
  PanelDesc& d = P();
  double x = 0;
  switch (n) {
    case 2:
      if (!a.get(1, &x)) return -1;
      PanelDescSetMaterial(&d, static_cast<std::int32_t>(x));
      // Answers the thickness the panel has once the material is set.
      return d.thickness;
    case 3: return set_band(a, 1, d.outline_item);
    case 4:
    case 5:
    case 6: return set_outline_values(n, a);
    case 7: return set_cut(a);
    case 8: return set_item_place(a);
    case 9: return set_item_add(a);
    case 10: {
      if (!a.get(1, &x)) return -1;
      // n = 10 names its item in element 1, so the band's values start at 2; n = 3 always means
      // the outline and starts at 1.
      return set_band(a, 2, static_cast<std::int32_t>(x));
    }
    case 11: return set_type(a);
    case 13: return set_named_section(a);
    case 14: return set_joint_record(a);
    case 16: return set_item_body(a);
    case 17: return set_hole(a);
    case 18:
    case 25: return set_groove(n, a);
    case 19:
      if (!a.get(1, &x)) return -1;
      d.direction = x;
      return x;
    case 21: return set_fixing(a);
    case 22:
      if (!a.get(1, &x)) return -1;
      d.colour_mode = static_cast<std::int32_t>(x);
      return x;
    case 23: return set_shift(a);
    case 24: return set_links(a);
    default: return -1;
  }
}

}  // namespace pan6

int pan6_builtin(int code, int, void* arguments) {
  using namespace pan6;
  MAC_REF* args = mac_args(arguments);
  double number = 0;
  if (!mac_get_number(args[0], &number)) {
    // The array has not been taken yet on this path, so its temporary is released here.
    mac_release_temp(args[1]);
    return 0;
  }
  MacArr a;
  // Held to a small range before the cast, because converting a double outside the int range is
  // undefined. A non-finite number becomes -1 and is refused below.
  const int n = std::isfinite(number) ? static_cast<int>(std::clamp(number, -1e6, 1e6)) : -1;
  const bool set = code == 1247;
  // Releasing works from both built-ins and with no panel loaded, so it comes before the array is
  // looked at.
  if (n == 999) {
    mac_release_temp(args[1]);
    panel_buffer_release();
    return mac_number_result(1);
  }
  // A new panel needs nothing from the array, which is released unread. Reading with n = 1 loads
  // the object in element 1 instead.
  if (n == 1 && set) {
    mac_release_temp(args[1]);
    return mac_number_result(set_new());
  }
  if (!a.take(args[1])) return 0;
  if (n == 1) return mac_number_result(panel_buffer_load(a.object(1)));
  if (n < 1 || n > 999) return mac_number_result(-1);
  // From here on the helpers use the buffer without asking again, so an empty one must be refused
  // at this point.
  if (!panel_buffer_loaded()) {
    builtin_report(label(set, n), kNotLoaded, 0);
    return mac_number_result(-1);
  }
  return mac_number_result(set ? set_par(n, a) : get_par(n, a));
}

void pan6_reset() {
  // The points are freed first; overwriting g_cut would lose the pointer to them.
  cnt_free_points(&pan6::g_cut.contour);
  pan6::g_cut = pan6::CutWork{};
}
