/*
 * Adds, moves, deletes, edits and edges the cut places of a panel's draft, each known by its item
 * key. The element commands pick an element, read it into CurElemDesc, change the draft there and
 * end in finish, which rebuilds the object and frees the description. The panel command's methods
 * change the given PanelDesc and leave the building to their caller. Both sides share incut_last,
 * the record the next cut place is made from, and two statics that feed the draw callbacks during
 * a prompt. A result of 3 means done; other results are mostly passed on from the request.
 */
#include "furniture/elements/cut_places.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/app/hooks.h"
#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "frame/commands/cmdreg.h"
#include "furniture/dialogs/panel_edges.h"
#include "furniture/elements/elem_desc.h"
#include "furniture/elements/grips.h"
#include "furniture/elements/seams.h"
#include "furniture/elements/templates.h"
#include "furniture/panels/element_command.h"
#include "furniture/panels/panel_desc.h"
#include "furniture/panels/section_bodies.h"
#include "furniture/panels/ucs_keeper.h"
#include "furniture/state/long_state.h"
#include "geom/curves/contour.h"
#include "geom/model/o_group.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_list.h"
#include "geom/model/o_types.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "input/select/typeset.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "render/aux/aux_draw.h"
#include "render/redraw/redraw.h"
#include "render/views/ucs_history.h"
#include "render/views/view_coords.h"
#include "scene/drafting/outline.h"
#include "scene/objops/objops.h"
#include "scene/panel/pnl_query.h"
#include "ui/prompts/number_ask.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/yesno.h"
#include "ui/select/pick_prompt.h"

// Kept between commands: the dialog and the numbered parameters write to it, and the add commands
// read it.
INCUT_PARAMS incut_last;

namespace cut_places_work {

constexpr int kKindNames = 29367, kNumberTexts = 29375, kCorrectText = 29480, kPanelTexts = 29495;
constexpr int kNotMade = 40090;
constexpr int kMessage = 13001;
// Number 2 is the kind, 3 the shape code, 4 to 15 the shape's parameters and 16 to 19 the flags of
// sides B to E.
constexpr int kFirstNumber = 2, kLastNumber = 19;

std::string field(int text, int n) {
  const char* t = txt_res_field(text, n);
  return t ? t : "";
}

std::string formatted(int text, int n, std::initializer_list<std::string_view> args) {
  return text_format_strings(field(text, n), args);
}

// The side flag of a side code; null for a code that is no side.
const std::int32_t* side_flag(const INCUT_PARAMS& p, std::int32_t side) {
  // The letters do not follow the codes: B is 7, C is 3, D is 1 and E is 5.
  switch (side) {
    case 7: return &p.side_b;
    case 3: return &p.side_c;
    case 1: return &p.side_d;
    case 5: return &p.side_e;
    default: return nullptr;
  }
}

double distance(const D_POINT& a, const D_POINT& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The centre of the circle through three plan points; false when they lie
// on one line.
bool circle_centre(const D_POINT& a, const D_POINT& b, const D_POINT& c, D_POINT* centre) {
  const double d = 2 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
  const double scale = std::max({std::fabs(a.x - c.x), std::fabs(a.y - c.y), std::fabs(b.x - c.x), 1.0});
  // The determinant d grows with the square of the size, so the limit does too: points spread over
  // 1000 count as one line up to 1e-6.
  if (std::fabs(d) <= 1e-12 * scale * scale) return false;
  const double a2 = a.x * a.x + a.y * a.y, b2 = b.x * b.x + b.y * b.y, c2 = c.x * c.x + c.y * c.y;
  *centre = {(a2 * (b.y - c.y) + b2 * (c.y - a.y) + c2 * (a.y - b.y)) / d,
             (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / d, 0};
  return true;
}

// The foot of the point on the edge's line (an arc's circle) and the
// distance to it.
double project(const CUT_EDGE& e, const D_POINT& p, D_POINT* foot) {
  D_POINT centre{};
  // An arc whose three points lie on one line has no centre and is treated as a straight edge
  // below.
  if (e.arc && circle_centre(e.a, e.mid, e.b, &centre)) {
    const double radius = distance(centre, e.a), away = distance(centre, p);
    // The centre itself is as near to every point of the circle: take the crown.
    *foot = away > 0 ? D_POINT{centre.x + (p.x - centre.x) * radius / away, centre.y + (p.y - centre.y) * radius / away, 0}
                     : e.mid;
    return distance(*foot, p);
  }
  const double dx = e.b.x - e.a.x, dy = e.b.y - e.a.y;
  const double l2 = dx * dx + dy * dy;
  // The foot is not held between the ends: for an edge from (0,0) to (100,0) the point (120,5)
  // gives (120,0) at distance 5. An edge without length gives its start.
  const double t = l2 > 0 ? ((p.x - e.a.x) * dx + (p.y - e.a.y) * dy) / l2 : 0;
  *foot = {e.a.x + t * dx, e.a.y + t * dy, 0};
  return distance(*foot, p);
}

bool is_side(std::int32_t side) { return side == 1 || side == 3 || side == 5 || side == 7; }

// The side code of an outline piece: the outline shapes give the pieces of
// side k the face code 7 + k; corners and cut-outs have others (0).
std::int32_t piece_side(std::uint8_t attribute) {
  // Attributes 7, 8, 9 and 10 give sides 1, 3, 5 and 7.
  return attribute >= 7 && attribute <= 10 ? 2 * (attribute - 7) + 1 : 0;
}

}  // namespace cut_places_work

// A code that is no side is refused like a side whose flag is 0.
int IncutSideAllowed(const INCUT_PARAMS& p, std::int32_t side) {
  const std::int32_t* flag = cut_places_work::side_flag(p, side);
  return flag && *flag ? 1 : 0;
}

double IncutSnap(const INCUT_PARAMS& p) { return (p.kind & INCUT_TURNED) ? INCUT_SNAP_TURNED : INCUT_SNAP; }

// Collects the edges a cut place may sit on, at most INCUT_MAX_EDGES, and leaves the four outline
// corners in corners for CutPlacePlacement. The result is 0 both when there is no outline and when
// the record allows none of its sides.
int CutPlaceEdges(DRAFT* draft, const INCUT_PARAMS& p, CUT_EDGE out[INCUT_MAX_EDGES], double corners[8]) {
  using namespace cut_places_work;
  CONTOUR outline{};
  if (!draft_outline(draft, &outline, corners)) return 0;
  // Each piece of the base contour on a side is an edge of its own, so a
  // shaped or bowed (faceted) side is met where it runs.
  int n = 0;
  bool coded = false;
  // Just the first contour is walked; later contours of the outline give no edges.
  const std::int32_t last = outline.contour_count > 1 ? outline.starts[1] - 1 : outline.point_count - 1;
  for (std::int32_t i = 0; i <= last; ++i) {
    const CNT_PT& a = outline.points[i];
    if (!(a.flags & (CNT_PT_LINE | CNT_PT_ARC | CNT_PT_SPLINE)) || (a.flags & (CNT_PT_INNER | CNT_PT_LAST)))
      continue;
    const std::int32_t side = piece_side(a.attribute);
    if (!side) continue;
    // Set before the side is checked against the record, so an outline whose coded sides are all
    // disallowed returns no edges and does not fall through to the corner quadrilateral.
    coded = true;
    std::int32_t j = i + 1;
    while (j <= last && (outline.points[j].flags & CNT_PT_INNER)) ++j;
    // Inner points have been skipped, so b is the next piece's start; past the last point it wraps
    // to the first and closes the contour.
    const CNT_PT& b = outline.points[j <= last ? j : 0];
    if (n >= INCUT_MAX_EDGES || !IncutSideAllowed(p, side)) continue;
    CUT_EDGE& e = out[n++];
    e = {{a.x, a.y, 0}, {b.x, b.y, 0}, side};
    // An arc keeps its middle point (a spline piece stands as its chord).
    if ((a.flags & CNT_PT_ARC) && i + 1 < j) e.arc = 1, e.mid = {outline.points[i + 1].x, outline.points[i + 1].y, 0};
  }
  cnt_free_points(&outline);
  if (coded) return n;
  // An outline without side codes: the sides of its corner quadrilateral.
  for (int k = 0; k < 4 && n < INCUT_MAX_EDGES; ++k) {
    // Side 1 runs from corner 0 to corner 1, side 3 from 1 to 2, side 5 from 2 to 3 and side 7
    // from 3 back to 0.
    const std::int32_t side = 2 * k + 1;
    if (!IncutSideAllowed(p, side)) continue;
    const int j = (k + 1) % 4;
    out[n++] = {{corners[2 * k], corners[2 * k + 1], 0}, {corners[2 * j], corners[2 * j + 1], 0}, side};
  }
  return n;
}

std::int32_t CutPlaceEdgePoint(const CUT_EDGE* edges, int count, const D_POINT& point, double snap, D_POINT* at) {
  using namespace cut_places_work;
  int nearest = -1;
  double best = 0;
  D_POINT foot{};
  for (int i = 0; i < count; ++i) {
    D_POINT f;
    const double d = project(edges[i], point, &f);
    // With equal distances the earlier edge stays, so a point on a shared corner takes the side
    // that comes first in the list.
    if (nearest < 0 || d < best) nearest = i, best = d, foot = f;
  }
  // A distance of exactly snap still counts as on the edge. Without edges the point is free.
  if (nearest < 0 || best > snap) {
    *at = {point.x, point.y, 0};
    return INCUT_FREE;
  }
  *at = foot;
  return edges[nearest].side;
}

int CutPlacePlacement(const double corners[8], std::int32_t side, const D_POINT& at, const INCUT_PARAMS& p,
                      PNL_PLACE* out) {
  using namespace cut_places_work;
  PNL_PLACE place{};
  place.mode = side;
  if (is_side(side)) {
    const int k = (side - 1) / 2;
    // A place on a side is stored as its straight distance from the side's first corner. Side 5
    // starts at corner 2, so with that corner at (600,400) the point (450,400) gives 150.
    place.a[0] = distance({corners[2 * k], corners[2 * k + 1], 0}, at);
  } else if (side == INCUT_FREE || side == INCUT_FREE_OLD) {
    place.a[0] = at.x, place.a[1] = at.y;
  } else {
    return 0;
  }
  // A turned cut place is the same shape rotated by half a turn.
  place.a[4] = (p.kind & INCUT_TURNED) ? std::numbers::pi : 0;
  place.normal = {0, 0, 1};
  place.direction = {1, 0, 0};
  place.flags = p.kind;
  *out = place;
  return 1;
}

// Snaps the plan point to an allowed side, turns it into a placement and adds the operation. The
// result is the new item, or 0 for a contour code, a failed placement or a refusal by the draft.
std::int32_t CutPlaceAddAt(DRAFT* draft, const INCUT_PARAMS& p, const D_POINT& point) {
  // The contour store's code takes a contour, which a record of numbers is not.
  std::int32_t kind = 0;
  double block[INCUT_MAX_PARAMS];
  const std::int32_t size = IncutBlock(p, &kind, block);
  if (kind == INCUT_CONTOUR_CODE) return 0;
  CUT_EDGE edges[INCUT_MAX_EDGES];
  double corners[8] = {};
  const int count = CutPlaceEdges(draft, p, edges, corners);
  D_POINT at{};
  const std::int32_t side = CutPlaceEdgePoint(edges, count, point, IncutSnap(p), &at);
  PNL_PLACE place{};
  if (!CutPlacePlacement(corners, side, at, p, &place)) return 0;
  // Negative results become 0, so callers need to test just for > 0.
  return std::max(0, draft_add_cut(draft, kind, size, block, &place));
}

int CutPlaceIs(const PNL_OP& op) {
  const std::int32_t m = op.place.mode;
  if (m == INCUT_FREE_OLD) {
    // Slots are free items too, but the slot list owns them.
    std::int32_t kind = 0, length = 0;
    const std::uint8_t* params = nullptr;
    // An old free item counts only when its parameters can be loaded and do not describe a slot.
    return op.reference > 0 && pnl_ref_load_params(op.reference, &kind, &length, &params) && kind != INCUT_SLOT_SHAPE;
  }
  return m == 1 || m == 3 || m == 5 || m == 7 || m == INCUT_FREE;
}

int CutPlaceCount(const DRAFT* draft) {
  int n = 0;
  for (std::int32_t i = 0; i < draft->ops.count; ++i) n += CutPlaceIs(*pnl_op_at(draft, i));
  return n;
}

int CutPlacesClear(DRAFT* draft) {
  std::vector<std::int32_t> items;
  for (std::int32_t i = 0; i < draft->ops.count; ++i) {
    const PNL_OP* op = pnl_op_at(draft, i);
    // Keys are collected first because removing items while walking draft->ops would shift the
    // positions still to be read.
    if (CutPlaceIs(*op)) items.push_back(op->item);
  }
  int removed = 0;
  for (std::int32_t item : items) removed += pnl_op_remove_item(draft, item) ? 1 : 0;
  return removed;
}

int OB_CorrectOneCutPlace(DRAFT* draft, std::int32_t key, double dx, double dy) {
  using namespace cut_places_work;
  int moved = 0;
  for (std::int32_t i = 0; i < draft->ops.count; ++i) {
    PNL_OP* op = pnl_op_at(draft, i);
    // The walk goes on after a match, so each operation with this item key is moved.
    if (op->item != key) continue;
    double& x = op->place.a[0];
    double& y = op->place.a[1];
    switch (op->place.mode) {
      case 1:
      case INCUT_FREE:
      case INCUT_FREE_OLD: x += dx, y += dy; break;
      // The place counts along its own side, so the plan move is turned into that side's axes. On
      // side 3 a move of (10,25) adds 25 to x and takes 10 from y; on side 7 it takes 25 from x
      // and adds 10 to y.
      case 3: x += dy, y -= dx; break;
      case 5: x -= dx, y -= dy; break;
      case 7: x -= dy, y += dx; break;
      default: {
        const std::string text = field(kCorrectText, 0) + " (OB_CorrectOneCutPlace, " +
                                 std::to_string(op->place.mode) + ")";
        msg_show(kMessage, text.c_str(), 0);
        // An unknown mode is reported and skipped without counting as moved.
        continue;
      }
    }
    moved = 1;
  }
  return moved;
}

// Reads the band of a cut place back from its treatment's name, which holds id and par as two
// numbers: "412#7" gives 412 and 7. Both stay 0 without a band or with a name of another form, and
// the last matching assignment wins.
void CutPlaceSectionGet(DRAFT* draft, std::int32_t key, std::int32_t* id, std::int32_t* par) {
  *id = 0, *par = 0;
  for (std::int32_t i = 0; i < draft->assigns.count; ++i) {
    const PNL_ASSIGN a = *pnl_assign_at(draft, i);
    if (a.item != key || a.kind != SECTION_BAND) continue;
    char name[256] = {};
    int material = 0, colour = 0;
    if (pnl_treatment_get(a.treatment, nullptr, nullptr, nullptr, name, nullptr) &&
        std::sscanf(name, "%d#%d", &material, &colour) == 2)
      *id = material, *par = colour;
  }
}

int CutPlaceSectionSet(DRAFT* draft, std::int32_t key, std::int32_t id, std::int32_t par, double thickness) {
  // An unknown key is refused before a band is made for it.
  if (!pnl_op_find_by_item(draft, key, nullptr, nullptr, nullptr)) return 0;
  std::int32_t body = 0;
  // The band is made first, so that a failure leaves the old one.
  if (id != 0 && (body = GetSectionBody(id, par, 1, thickness)) <= 0) return 0;
  // With id 0 this removal is the whole job and the method returns 1.
  pnl_assign_remove_matching(draft, key, -1, SECTION_BAND);
  return body ? pnl_assign_add_by_treatment(draft, key, -1, body) > 0 : 1;
}

int IncutNumberCheck(int number, std::string* message) {
  using namespace cut_places_work;
  if (number >= kFirstNumber && number <= kLastNumber) return 1;
  *message = formatted(kNumberTexts, 0, {std::to_string(kFirstNumber), std::to_string(kLastNumber)});
  return 0;
}

// Sets one value of the record by its number and explains a refusal in message. A refused value
// leaves the record as it was.
int IncutParamSet(INCUT_PARAMS* p, int number, double value, std::string* message) {
  using namespace cut_places_work;
  if (!IncutNumberCheck(number, message)) return 0;
  // Kind and shape code are whole numbers, so 2.6 is taken as 3; parameters below keep the value
  // as given.
  const auto whole = static_cast<std::int32_t>(std::lround(value));
  if (number == 2) {
    if (whole != 1 && whole != INCUT_TURNED) {
      *message = field(kNumberTexts, 1);
      const std::int32_t allowed[2] = {1, INCUT_TURNED};
      for (int i = 0; i < 2; ++i)
        *message += "\n\t" + field(kKindNames, i) + ": " + std::to_string(allowed[i]);
      return 0;
    }
    p->kind = whole;
  } else if (number == 3) {
    if (!IncutShapeKnown(whole, message)) return 0;
    const std::vector<INCUT_SHAPE> shapes = IncutShapes();
    const auto known = std::find_if(shapes.begin(), shapes.end(), [&](const INCUT_SHAPE& s) { return s.code == whole; });
    p->code = whole;
    // The count follows the new shape, while the values in par stay from before.
    p->par_count = static_cast<std::int32_t>(known->params.size());
  } else if (number <= 15) {
    // Number 4 is par[0] and number 15 is par[11].
    p->par[number - 4] = value;
    // A parameter past the count makes the count reach it.
    p->par_count = std::max(p->par_count, number - 3);
  } else {
    // The order is that of the numbers, so 16 sets side B and 19 sets side E.
    std::int32_t* flags[4] = {&p->side_b, &p->side_c, &p->side_d, &p->side_e};
    *flags[number - 16] = value != 0 ? 1 : 0;
  }
  return 1;
}

// Expresses a contour's frame in the panel's plan as a free placement. The result is 1 when both
// normals point the same way, 3 when they are opposed, and 0 when the planes are not parallel or a
// matrix cannot be used.
int ContourCutoutPlace(const MAT4& contour_frame, const MAT4& panel_matrix, PNL_PLACE* out) {
  MAT4 to_plan;
  if (!mat4_invert(&panel_matrix, &to_plan)) return 0;
  MAT4 local = contour_frame;
  mat4_premultiply(&local, &to_plan);  // plan <- contour
  const D_POINT z{0, 0, 1}, x{1, 0, 0}, origin{0, 0, 0};
  D_POINT normal, axis, at;
  mat4_xform_normal(&local, &z, &normal);
  const double length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
  if (length <= 0) return 0;
  // Parallel planes: the normal has no part in the plan.
  if (std::hypot(normal.x, normal.y) > geo_angle_tolerance * length) return 0;
  const int opposite = normal.z < 0;
  mat4_xform_vector(&local, &x, &axis);
  mat4_xform_point(&local, &origin, &at);
  PNL_PLACE place{};
  place.mode = INCUT_FREE;
  place.a[0] = at.x, place.a[1] = at.y;
  // The turn is the plan angle of the contour's own x axis: an axis along plan y gives a quarter
  // turn.
  place.a[4] = std::atan2(axis.y, axis.x);
  place.normal = {0, 0, 1};
  place.direction = {1, 0, 0};
  place.flags = opposite ? 3 : 1;
  // A mirrored panel flips the mirror bit of the stored flags, but the returned 1 or 3 still
  // speaks of the normals alone.
  if (mat4_is_mirror(&panel_matrix)) place.flags ^= PNL_MIRROR_Y;
  *out = place;
  return opposite ? 3 : 1;
}

std::int32_t ContourCutoutAddContour(PanelDesc* part, CONTOUR* contour) {
  using namespace cut_places_work;
  PNL_PLACE place{};
  if (!ContourCutoutPlace(contour->placement, part->placement, &place)) {
    msg_show(kMessage, field(kPanelTexts, 3).c_str(), 0);
    return 0;
  }
  // The position now lives in place, so the contour's own frame must be cleared or it would be
  // applied twice. This has to follow ContourCutoutPlace, which reads that frame.
  mat4_identity(&contour->placement);
  return std::max(0, pnl_op_add(&part->section, &place, PNL_FROM_PARAMS, INCUT_CONTOUR_CODE, 0, contour, 0, nullptr));
}

// ---- display and pick ----

ENT_HEADER* CutPlacesDisplay(DRAFT* draft, const MAT4& panel_matrix, int colour) {
  ENT_LIST list;
  lst_init(&list);
  for (std::int32_t i = 0; i < draft->ops.count; ++i) {
    const PNL_OP op = *pnl_op_at(draft, i);
    // The key must be positive and fit 15 bits, because it travels in two bytes and CutPlaceKeyOf
    // reads them back as a signed number with -1 for none.
    if (op.item <= 0 || op.item > 0x7FFF || !CutPlaceIs(op)) continue;
    ENT_HEADER* shown = pnl_op_outline_object(draft, op.item);
    if (!shown) continue;
    // The outline comes in the panel's plan and is moved to where the panel stands.
    obj_transform_tree(shown, &panel_matrix);
    shown->flags |= 0x1000 | 4;
    // The key as a 2-byte blob, so that a pick gives it back.
    auto* blob = static_cast<std::uint8_t*>(VMalloc(4));
    // The length field 2 comes first, then the key with its low byte first: key 300 is stored as
    // 2, 0, 44, 1.
    blob[0] = 2, blob[1] = 0;
    blob[2] = static_cast<std::uint8_t>(op.item), blob[3] = static_cast<std::uint8_t>(op.item >> 8);
    mem_free_null(&shown->blob);
    shown->blob = blob;
    // A negative colour leaves the object's own.
    if (colour >= 0) shown->colour = static_cast<std::uint8_t>(colour);
    lst_append(&list, shown);
  }
  return obj_make_group(&list);
}

std::int32_t CutPlaceKeyOf(const ENT_HEADER* object) {
  // Only a blob of exactly two bytes is taken for a key, so objects with longer descriptions give
  // -1.
  if (!object || !object->blob || object->blob[0] != 2 || object->blob[1] != 0) return -1;
  return static_cast<std::int16_t>(object->blob[2] | (object->blob[3] << 8));
}

namespace cut_places_work {

constexpr int kPickTexts = 29232, kElemPrompt = 29452, kSectionTexts = 29371, kNotAvailable = 5367;
enum : std::int32_t {
  kOptAccept = 17002, kOptAll = 17003, kOptDialog = 17319, kOptNumber = 17940, kOptNoSection = 28569,
  kOptSectionId = 28560,
};

bool macro_ended() { return inp_req.input_mode == 8; }

void show(const std::string& text) { msg_show(kMessage, text.c_str(), 0); }

// The point the last request answered.
D_POINT answered_point() { return {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]}; }

// A point asked with the prompt and no options: 3 with it, else the request's result.
int ask_point(const char* prompt, D_POINT* out) {
  const int r = inp_get_point(0, 0, nullptr, nullptr, prompt, nullptr);
  if (r != 3) return r;
  *out = answered_point();
  return 3;
}

// The members a pick may give: the group's, or the one object itself.
std::vector<ENT_HEADER*> shown_members(ENT_HEADER* group) {
  std::vector<ENT_HEADER*> out;
  if (!group) return out;
  // A shown object that is not a group is its own single member.
  if (group->type != OT_GROUP) return {group};
  for (ENT_HEADER* e = ent_data_as<COMPOSITE_DATA>(group)->members.first; e; lst_next(e, &e)) out.push_back(e);
  return out;
}

// The shown object nearest a picked point: its box in the plan holding the
// point, else the nearest box centre.
ENT_HEADER* shown_at(ENT_HEADER* group, const D_POINT& at) {
  ENT_HEADER* best = nullptr;
  double best_d = 0;
  for (ENT_HEADER* e : shown_members(group)) {
    D_POINT lo{}, hi{};
    if (!obj_extents(e, &lo, &hi)) continue;
    // Both parts are 0 while the point is within the box in x and y, so height plays no role.
    const double dx = std::max({lo.x - at.x, 0.0, at.x - hi.x}), dy = std::max({lo.y - at.y, 0.0, at.y - hi.y});
    // The tiny share of the centre distance decides among boxes that all hold the point: with
    // centres 10 and 40 away the values are 1e-8 and 4e-8, and the nearer centre wins.
    const double d = std::hypot(dx, dy) + 1e-9 * std::hypot((lo.x + hi.x) / 2 - at.x, (lo.y + hi.y) / 2 - at.y);
    if (!best || d < best_d) best = e, best_d = d;
  }
  return best;
}

// The plan frame of the picked element: its placement after its panel's own.
MAT4 element_frame(ENT_HEADER* picked) {
  MAT4 frame = CurElemDesc.panel_part.placement;
  mat4_premultiply(&frame, ent_data_as<MAT4>(picked));
  return frame;
}

int pick_element(const std::int32_t* options, ENT_HEADER** object) {
  // The hook is replaced for this one pick and put back before the result is looked at, so
  // cancelling restores it too.
  const HookFn saved = app_hooks[HOOK_RESOLVE_PICK];
  hook_set(HOOK_RESOLVE_PICK, &PickPanelLongElement);
  sel_reset_request();
  bitset_add(&sel_req.allowed_types, OT_GROUP);
  bitset_add(&sel_req.allowed_types, OT_BREP);
  int type = 0, picked = 0;
  const int r = inp_pick_object(0, field(kElemPrompt, 0).c_str(), options, options, 0, PICK_HIGHLIGHT, nullptr, &type,
                                object, &picked);
  app_hooks[HOOK_RESOLVE_PICK] = saved;
  // The answer is resolved to its panel element once more here; it may come back null, which
  // pick_and_read tests.
  if (r == 3) *object = PickPanelLongElement(*object);
  return r;
}

// The element pick that repeats on what is no panel element; the description
// is read into CurElemDesc. Options answer as the request gave them.
int pick_and_read(const std::int32_t* options, ENT_HEADER** picked) {
  for (;;) {
    const int r = pick_element(options, picked);
    if (r != 3) return r;
    if (*picked && ElemDescFromObject(*picked, &CurElemDesc, 0) && CurElemDesc.kind == ELEM_PANEL) return 3;
    // What was read from an unsuitable object is released before the next try reads into the same
    // description.
    ElemDescFree(&CurElemDesc);
    if (*picked) obj_unhighlight_redraw(*picked);
  }
}

// The element rebuilt in its place when changed (3); the picked object is
// unhighlighted first, since the replacement takes it out of the scene.
int finish(ENT_HEADER* picked, int changed) {
  if (picked) obj_unhighlight_redraw(picked);
  sel_unhighlight_all();
  int result = changed;
  if (changed == 3 && ElemReplaceObject(picked) != 3) result = 0;
  ElemDescFree(&CurElemDesc);
  return result;
}

int run_incut_dialog(INCUT_PARAMS* p) {
  const auto dialog = furn_elem_seams.cut_places.incut_dialog;
  return dialog ? dialog(p) : 1;  // without the dialog the record stands as it is
}

// One parameter of the remembered record set by number (option 17940).
int ask_parameter(INCUT_PARAMS* p) {
  int number = 0;
  std::string message;
  for (;;) {
    // The number is asked until it lies in range; any result but 3 ends the method with the record
    // untouched.
    const int r = req_ask_int(0, nullptr, nullptr, &number, field(kNumberTexts, 3).c_str(), nullptr, 1, nullptr);
    if (r != 3) return r;
    if (IncutNumberCheck(number, &message)) break;
    show(message);
  }
  const std::vector<INCUT_SHAPE> shapes = IncutShapes();
  // Looked up once before the loop: the shape code changes only by an accepted answer, and that
  // ends the method.
  const auto shape = std::find_if(shapes.begin(), shapes.end(), [&](const INCUT_SHAPE& s) { return s.code == p->code; });
  for (;;) {
    double value = 0;
    int r = 0;
    if (number >= 16) {
      const char letters[] = "BCDE";
      const std::int32_t flags[4] = {p->side_b, p->side_c, p->side_d, p->side_e};
      // The current flag is the proposed answer; numbers 16 to 19 pick letter and flag by the same
      // offset.
      int yes = flags[number - 16];
      r = req_ask_yes_no(&yes, formatted(kNumberTexts, 8, {std::string(1, letters[number - 16])}).c_str(), 0, 0, 0,
                         nullptr, 0);
      value = yes;
    } else {
      std::string prompt;
      if (number == 2) {
        prompt = formatted(kNumberTexts, 4, {field(kKindNames, (p->kind & INCUT_TURNED) ? 1 : 0)});
        value = p->kind;
      } else if (number == 3) {
        prompt = formatted(kNumberTexts, 5, {shape != shapes.end() ? shape->name : std::to_string(p->code)});
        value = p->code;
      } else {
        // The label is the shape's own parameter name, or a general text with the shape's
        // parameter count when the number lies past it or the shape is unknown.
        const int k = number - 4;
        const std::string label =
            shape != shapes.end() && k < static_cast<int>(shape->params.size())
                ? shape->params[k]
                : formatted(kNumberTexts, 6, {std::to_string(shape != shapes.end() ? shape->params.size() : 0)});
        prompt = formatted(kNumberTexts, 7, {std::to_string(number - 3), label});
        value = p->par[k];
      }
      r = req_ask_double(0, nullptr, nullptr, &value, prompt.c_str(), nullptr);
    }
    if (r != 3) return r;
    // A refused value is explained and asked for again; the record changes only through this call.
    if (IncutParamSet(p, number, value, &message)) return 3;
    show(message);
  }
}

// What the edge point's preview marks: the sides of the panel at the frame.
struct EdgePreview {
  MAT4 frame{}, to_plan{};
  CUT_EDGE edges[INCUT_MAX_EDGES];
  int count = 0;
  double snap = 0;
};
// The draw callback receives just the cursor's x and y, so ask_edge_point leaves the frame, edges
// and snap distance here before it starts the prompt.
EdgePreview edge_preview;

// The projection of the cursor on the nearest side, or the cursor itself
// beyond the snap distance.
int draw_edge_point(int x, int y) {
  const EdgePreview& e = edge_preview;
  D_POINT view{}, world{}, plan{}, at{}, shown{};
  view_unproject_point(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), &view);
  view_view_to_world(&view, &world);
  mat4_xform_point(&e.to_plan, &world, &plan);
  plan.z = 0;
  // The same snapping as in CutPlaceAddAt, so the marker stands where a click would put the cut
  // place.
  CutPlaceEdgePoint(e.edges, e.count, plan, e.snap, &at);
  mat4_xform_point(&e.frame, &at, &shown);
  static constexpr std::uint8_t kColours[3] = {7, 0, 0};
  view_draw_marker_all(-1, &shown, 5, 3, kColours);
  return 1;
}

// The point on an allowed side (or free) of the draft at the frame, asked
// in the panel's own frame: 3 with the plan point, else the request's result.
int ask_edge_point(DRAFT* draft, const INCUT_PARAMS& p, const MAT4& frame, D_POINT* plan) {
  EdgePreview& e = edge_preview;
  e.frame = frame;
  // A frame without an inverse ends the request here, since neither preview nor answer could be
  // brought into the plan.
  if (!mat4_invert(&frame, &e.to_plan)) return 0;
  double corners[8] = {};
  e.count = CutPlaceEdges(draft, p, e.edges, corners);
  e.snap = IncutSnap(p);
  UcsKeeper keeper;
  ucs_set_current(&frame);
  D_POINT at{};
  const int r = inp_get_point(0, 0, nullptr, nullptr, field(kPickTexts, 3).c_str(), &draw_edge_point);
  if (r != 3) return r;
  at = answered_point();
  // The point is returned as picked, not snapped; CutPlaceAddAt finds the edge itself.
  mat4_xform_point(&e.to_plan, &at, plan);
  plan->z = 0;
  return 3;
}

// Adds the cut place of the record at the plan point; a refused one (its
// shape's numbers or generator) is said, not passed over.
std::int32_t add_said(DRAFT* draft, const INCUT_PARAMS& p, const D_POINT& plan) {
  const std::int32_t item = CutPlaceAddAt(draft, p, plan);
  if (item > 0) return item;
  // The bare code serves as the name unless a known shape supplies a better one.
  std::string name = std::to_string(p.code);
  for (const INCUT_SHAPE& s : IncutShapes())
    if (s.code == p.code) name = s.name;
  show(formatted(kNotMade, 0, {name}));
  return 0;
}

// The record's shape must be known before a point is asked.
int shape_checked(const INCUT_PARAMS& p) {
  std::string message;
  if (IncutShapeKnown(p.code, &message)) return 1;
  show(message);
  return 0;
}

// Shows the cut places and picks one (or 17003 with offer_all): 3 with the
// key, REQ_KEYWORD for 17003, 0 when there is nothing to show or no pick.
int pick_key(DRAFT* draft, const MAT4& frame, int offer_all, std::int32_t* key) {
  ENT_HEADER* group = CutPlacesDisplay(draft, frame, furn_long_state.grip_colour);
  if (!group) {
    show(field(kPanelTexts, 0));
    return 0;
  }
  ENT_HEADER* picked = nullptr;
  const int r = CutPlacePick(group, &picked, offer_all);
  *key = r == 3 ? CutPlaceKeyOf(picked) : -1;
  // The key has been read by now; picked points into the group and is gone after this.
  obj_destroy(group, nullptr);
  if (r == 3 && *key < 0) return 0;
  return r;
}

// The draw callback of the pick prompt: the shown cut places.
ENT_HEADER* shown_group = nullptr;
// Draws the group that CutPlacePick leaves in shown_group for the length of its prompt, since the
// callback's arguments cannot carry it.
int draw_shown(int, int) {
  if (shown_group) view_draw_object_walk(shown_group, -1, shown_group->colour);
  return 1;
}

// Asks where the picked cut place goes, in the panel's own frame: 3 with
// the move in the plan.
int ask_move(const MAT4& frame, D_POINT* shift) {
  UcsKeeper keeper;
  ucs_set_current(&frame);
  D_POINT from{}, to{};
  int r = ask_point(field(kPickTexts, 0).c_str(), &from);
  if (r != 3) return r;
  r = ask_point(field(kPickTexts, 1).c_str(), &to);
  if (r != 3) return r;
  MAT4 to_plan;
  if (!mat4_invert(&frame, &to_plan)) return 0;
  D_POINT a, b;
  // Both points go through the full transform and are then subtracted, so the frame's origin
  // cancels out and the shift is a pure plan vector.
  mat4_xform_point(&to_plan, &from, &a);
  mat4_xform_point(&to_plan, &to, &b);
  *shift = {b.x - a.x, b.y - a.y, 0};
  return 3;
}

}  // namespace cut_places_work

int CutPlacePick(ENT_HEADER* group, ENT_HEADER** picked, int offer_all) {
  using namespace cut_places_work;
  static const std::int32_t all[] = {kOptAll, IDLIST_END};
  static const std::int32_t none[] = {IDLIST_END};
  const std::int32_t* options = offer_all ? all : none;
  shown_group = group;
  const int r = inp_get_point(0, 0, options, options, field(kPickTexts, 2).c_str(), &draw_shown);
  // Cleared at once, because the caller destroys the group after the pick.
  shown_group = nullptr;
  if (r != 3) return r;
  *picked = shown_at(group, answered_point());
  return *picked ? 3 : 0;
}

int CutPlaceAdd() {
  using namespace cut_places_work;
  static const std::int32_t options[] = {kOptNumber, kOptDialog, IDLIST_END};
  // Tells whether an option has already set the record in this run; if so, the dialog is not
  // opened again after the element is picked.
  bool set = false;
  ENT_HEADER* picked = nullptr;
  for (;;) {
    const int r = pick_and_read(options, &picked);
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kOptNumber) {
      const int asked = ask_parameter(&incut_last);
      if (asked == 3) set = true;
      else if (asked != 2) return asked;
      continue;
    }
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kOptDialog) {
      if (!furn_elem_seams.cut_places.incut_dialog) msg_show(kNotAvailable, nullptr, 0);
      else if (run_incut_dialog(&incut_last)) set = true;
      continue;
    }
    // Finishing without a pick counts as done unless the input mode shows the macro has ended.
    // Nothing is left to release, as pick_and_read holds a description only when it returns 3.
    if (r != 3) return r == REQ_DONE && !macro_ended() ? 3 : r;
    break;
  }
  if (!set && !run_incut_dialog(&incut_last)) return finish(picked, 0);
  // Checked before the point is asked, so an unknown shape does not cost the user a click.
  if (!shape_checked(incut_last)) return finish(picked, 0);
  D_POINT plan{};
  const int r = ask_edge_point(&CurElemDesc.panel_part.section, incut_last, element_frame(picked), &plan);
  if (r != 3) return finish(picked, r);
  return finish(picked, add_said(&CurElemDesc.panel_part.section, incut_last, plan) > 0 ? 3 : 0);
}

// With contour set it adds a drawn contour as a cut-out instead of deleting. Otherwise it removes
// the picked cut place, or all of them by the option.
int CutPlaceDelete(int contour) {
  using namespace cut_places_work;
  ENT_HEADER* picked = nullptr;
  int r = pick_and_read(nullptr, &picked);
  if (r != 3) return r;
  const MAT4 frame = element_frame(picked);
  if (contour) {
    ENT_HEADER* drawn = nullptr;
    OMOD_TYPESET types{};
    for (int t : {OT_PATH, OT_CIRCLE, OT_SPLINE, OT_POLYLINE}) bitset_add(&types, t);
    r = inp_pick_object_filtered(&types, 0, field(kPickTexts, 2).c_str(), nullptr, &drawn);
    if (r != 3 || !drawn) return finish(picked, r == 3 ? 0 : r);
    // The panel part's plane is the element's, for the parallel check.
    const MAT4 saved = CurElemDesc.panel_part.placement;
    CurElemDesc.panel_part.placement = frame;
    const std::int32_t item = ContourCutoutAdd(&CurElemDesc.panel_part, drawn);
    // The element's frame was only borrowed for the parallel check; the description gets its own
    // placement back before finish.
    CurElemDesc.panel_part.placement = saved;
    return finish(picked, item > 0 ? 3 : 0);
  }
  std::int32_t key = -1;
  r = pick_key(&CurElemDesc.panel_part.section, frame, 1, &key);
  if (r == REQ_KEYWORD && inp_answer.chosen_id == kOptAll) {
    CutPlacesClear(&CurElemDesc.panel_part.section);
    return finish(picked, 3);
  }
  // A 0 from pick_key, nothing shown or nothing hit, still ends as done, and the element is
  // rebuilt unchanged.
  if (r != 3) return finish(picked, r == 0 ? 3 : r);
  return finish(picked, pnl_op_remove_item(&CurElemDesc.panel_part.section, key) ? 3 : 0);
}

int CutPlaceMove() {
  using namespace cut_places_work;
  ENT_HEADER* picked = nullptr;
  int r = pick_and_read(nullptr, &picked);
  if (r != 3) return r;
  const MAT4 frame = element_frame(picked);
  std::int32_t key = -1;
  r = pick_key(&CurElemDesc.panel_part.section, frame, 0, &key);
  if (r != 3) return finish(picked, r == 0 ? 3 : r);
  D_POINT shift{};
  r = ask_move(frame, &shift);
  if (r != 3) return finish(picked, r);
  // A key that matches no movable operation gives 0, and finish then skips the rebuild.
  return finish(picked, OB_CorrectOneCutPlace(&CurElemDesc.panel_part.section, key, shift.x, shift.y) ? 3 : 0);
}

int CutPlaceSection() {
  using namespace cut_places_work;
  ENT_HEADER* picked = nullptr;
  int r = pick_and_read(nullptr, &picked);
  if (r != 3) return r;
  DRAFT* draft = &CurElemDesc.panel_part.section;
  std::int32_t key = -1;
  r = pick_key(draft, element_frame(picked), 0, &key);
  if (r != 3) return finish(picked, r == 0 ? 3 : r);
  // A copy, so the section chosen for this cut place does not alter the remembered record.
  INCUT_PARAMS p = incut_last;
  CutPlaceSectionGet(draft, key, &p.section_id, &p.section_par);
  r = CutPlaceSectionAsk(&CurElemDesc, &p);
  if (r != 3) return finish(picked, r);
  if (!CutPlaceSectionSet(draft, key, p.section_id, p.section_par, CurElemDesc.panel_part.section.thickness))
    return finish(picked, 0);
  return finish(picked, 3);
}

int CutPlaceEdit() {
  using namespace cut_places_work;
  ENT_HEADER* picked = nullptr;
  int r = pick_and_read(nullptr, &picked);
  if (r != 3) return r;
  DRAFT* draft = &CurElemDesc.panel_part.section;
  const MAT4 frame = element_frame(picked);
  for (;;) {
    std::int32_t key = -1;
    r = pick_key(draft, frame, 0, &key);
    if (r != 3) return finish(picked, r == 0 ? 3 : r);
    INCUT_PARAMS p{};
    if (!CutPlaceRecordGet(draft, key, &p)) continue;  // a contour cut-out is not edited here
    const auto dialog = furn_elem_seams.cut_places.incut_dialog;
    if (!dialog) {
      msg_show(kNotAvailable, nullptr, 0);
      return finish(picked, 0);
    }
    // Leaving the dialog without accepting puts nothing into the draft but still ends as done.
    if (!dialog(&p)) return finish(picked, 3);
    return finish(picked, CutPlaceRecordPut(draft, key, p) ? 3 : 0);
  }
}

// Fills a record from a stored operation for the edit dialog. It fails for an unknown key and for
// contour cut-outs, whose parameters are not a list of numbers.
int CutPlaceRecordGet(DRAFT* draft, std::int32_t key, INCUT_PARAMS* out) {
  std::int32_t kind = 0, length = 0;
  const std::uint8_t* params = nullptr;
  PNL_PLACE place{};
  if (!pnl_op_params(draft, key, &kind, &length, &params) || !pnl_op_place_get(draft, key, &place)) return 0;
  if (kind == INCUT_CONTOUR_CODE) return 0;
  INCUT_PARAMS p{};
  p.par_count = 0;  // the dialog sets it from the shape
  p.kind = place.flags;
  p.code = IncutShapeOfKind(kind);
  // The length is in bytes and is held to the size of par; parameters the block lacks stay 0 from
  // the initialisation.
  std::memcpy(p.par, params, std::clamp<std::int32_t>(length, 0, sizeof p.par));
  *out = p;
  return 1;
}

int CutPlaceRecordPut(DRAFT* draft, std::int32_t key, const INCUT_PARAMS& p) {
  PNL_PLACE place{};
  // The stored placement is the starting point, so side and position survive the edit and only the
  // flags and the turn are replaced.
  if (!pnl_op_place_get(draft, key, &place)) return 0;
  place.flags = p.kind;
  place.a[4] = (p.kind & INCUT_TURNED) ? std::numbers::pi : 0;
  std::int32_t kind = 0;
  double block[INCUT_MAX_PARAMS];
  const std::int32_t size = IncutBlock(p, &kind, block);
  return pnl_op_replace_from_params(draft, key, kind, size, block, &place) > 0 ? 1 : 0;
}

int CutPlaceSectionAsk(ElemDesc* desc, INCUT_PARAMS* p) {
  using namespace cut_places_work;
  static const std::int32_t options[] = {kOptAccept, kOptNoSection, kOptSectionId, kOptDialog, IDLIST_END};
  const int r = req_ask(options, options, field(kSectionTexts, 0).c_str(), REQ_F_KEYWORD | REQ_F_LINE_EMPTY);
  // An empty answer keeps the section the record came with.
  if (r == REQ_DONE || r == REQ_EMPTY) return 3;
  if (r != REQ_KEYWORD) return 0;
  switch (inp_answer.chosen_id) {
    case kOptAccept: return 3;
    case kOptNoSection: p->section_id = 0, p->section_par = 0; return 3;
    case kOptSectionId: {
      int id = p->section_id;
      // A cancelled answer means no section.
      if (req_ask_int(0, nullptr, nullptr, &id, field(kSectionTexts, 1).c_str(), nullptr, 1, nullptr) != 3) id = 0;
      // A typed id comes without a par, so the old one is reset and not paired with the new
      // section.
      p->section_id = id, p->section_par = 0;
      return 3;
    }
    case kOptDialog: {
      const auto dialog = furn_elem_seams.cut_place_edging.CEdgingIncutDlg;
      if (!dialog) {
        msg_show(kNotAvailable, nullptr, 0);
        return 0;
      }
      return dialog(desc, p) ? 3 : 0;
    }
    default: return 0;
  }
}

std::int32_t ContourCutoutAdd(PanelDesc* part, ENT_HEADER* contour) {
  // A piece of a path stands for the path.
  while (contour && contour->owner && contour->owner->type == OT_PATH &&
         (contour->type == OT_LINE || contour->type == OT_ARC || contour->type == OT_PATH ||
          contour->type == OT_SPLINE))
    contour = contour->owner;
  // A null object ends up here as well, since the climb to the owning path stops on null.
  if (!contour) return 0;
  CONTOUR c{};
  const CONTOUR_ITEM item{contour, 0};
  if (!contour_entity_prepare(&item, &c, 0)) return 0;
  const std::int32_t made = ContourCutoutAddContour(part, &c);
  cnt_free_points(&c);
  return made;
}

// Hooks the five element commands into the option table; those options reach this code only after
// this call.
void cut_places_install() {
  elem_option_handlers.cut_place_delete = &CutPlaceDelete;
  elem_option_handlers.cut_place_add = &CutPlaceAdd;
  elem_option_handlers.cut_place_move = &CutPlaceMove;
  elem_option_handlers.cut_place_section = &CutPlaceSection;
  elem_option_handlers.cut_place_edit = &CutPlaceEdit;
}

// ---- the panel command's side ----

int CutPlaceAddToPanel(PanelDesc* part) {
  using namespace cut_places_work;
  // Dialog and shape check come before the point. This side draws in part->placement alone,
  // without an element matrix, and leaves the rebuild to the caller.
  if (!run_incut_dialog(&incut_last) || !shape_checked(incut_last)) return 0;
  D_POINT plan{};
  const int r = ask_edge_point(&part->section, incut_last, part->placement, &plan);
  if (r != 3) return r;
  return add_said(&part->section, incut_last, plan) > 0 ? 3 : 0;
}

int CutPlaceDeleteFromPanel(PanelDesc* part, ENT_HEADER* panel) {
  using namespace cut_places_work;
  (void)panel;
  std::int32_t key = -1;
  const int r = pick_key(&part->section, part->placement, 1, &key);
  if (r == REQ_KEYWORD && inp_answer.chosen_id == kOptAll) {
    // The option counts as done even when there was nothing to clear.
    CutPlacesClear(&part->section);
    return 3;
  }
  if (r != 3) return r == 0 ? 3 : r;
  return pnl_op_remove_item(&part->section, key) ? 3 : 0;
}

int CutPlaceMoveInPanel(PanelDesc* part, ENT_HEADER* panel) {
  using namespace cut_places_work;
  (void)panel;
  std::int32_t key = -1;
  int r = pick_key(&part->section, part->placement, 0, &key);
  if (r != 3) return r == 0 ? 3 : r;
  D_POINT shift{};
  r = ask_move(part->placement, &shift);
  if (r != 3) return r;
  return OB_CorrectOneCutPlace(&part->section, key, shift.x, shift.y) ? 3 : 0;
}

int CutPlaceEditInPanel(PanelDesc* part, ENT_HEADER* panel) {
  using namespace cut_places_work;
  (void)panel;
  std::int32_t key = -1;
  const int r = pick_key(&part->section, part->placement, 0, &key);
  if (r != 3) return r == 0 ? 3 : r;
  // The editor builds a preview of its own; the menu's caller builds the
  // panel again.
  const auto edit = furn_elem_seams.cut_places.edit_shape_item;
  if (!edit) return msg_show(kNotAvailable, nullptr, 0), 0;
  ENT_HEADER* preview = nullptr;
  const int edited = edit(part, &preview, key);
  // The preview is the editor's by-product and is owned here once it has been handed back,
  // whatever the result.
  if (preview) obj_destroy(preview, nullptr);
  return edited;
}

// Asks for the action first and the panel second, reads the panel into part and runs the action on
// it. The picked object is handed back in panel; 3 means that part was changed or the action ended
// without a pick.
int PanelCutPlaceMenu(PanelDesc* part, ENT_HEADER** panel) {
  using namespace cut_places_work;
  constexpr int kMenuTexts = 28756;
  static const std::int32_t options[] = {28606, 28652, 28655, 28653, 28625, IDLIST_END};
  const int r = req_ask(options, options, field(kMenuTexts, 0).c_str(), REQ_F_KEYWORD);
  if (r != REQ_KEYWORD) return r;
  // Copied now because the picks that follow write their own answers to inp_answer.
  const std::int32_t chosen = inp_answer.chosen_id;
  sel_reset_request();
  bitset_add(&sel_req.allowed_types, OT_GROUP);
  bitset_add(&sel_req.allowed_types, OT_PANEL);
  int type = 0, clicked = 0;
  *panel = nullptr;
  const int picked = inp_pick_object(0, field(kMenuTexts, 3).c_str(), nullptr, nullptr, 0, PICK_HIGHLIGHT, nullptr,
                                     &type, panel, &clicked);
  if (picked != 3 || !*panel) return picked == 3 ? 0 : picked;
  // An object without a readable panel description leaves a freshly initialised part, not a
  // half-read one.
  if (!PanelDescFromObject(*panel, part, 0)) PanelDescInit(part);
  UcsKeeper keeper;
  ucs_set_current(&part->placement);
  switch (chosen) {
    case 28606: {
      ENT_HEADER* drawn = nullptr;
      OMOD_TYPESET types{};
      for (int t : {OT_PATH, OT_CIRCLE, OT_SPLINE, OT_POLYLINE}) bitset_add(&types, t);
      const int c = inp_pick_object_filtered(&types, 0, field(kPanelTexts, 1).c_str(), nullptr, &drawn);
      if (c != 3 || !drawn) return c == 3 ? 0 : c;
      return ContourCutoutAdd(part, drawn) > 0 ? 3 : 0;
    }
    case 28625: return CutPlaceDeleteFromPanel(part, *panel);
    case 28652: return CutPlaceAddToPanel(part);
    case 28653: return CutPlaceMoveInPanel(part, *panel);
    // Of the offered options only 28655 gets here.
    default: return CutPlaceEditInPanel(part, *panel);
  }
}
