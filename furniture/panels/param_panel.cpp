/*
 * Turns the named parameters of a furniture macro into a finished panel in the scene. The hook
 * maps a macro name to a native builder; the panel builder reads material, thickness and plate,
 * gathers base, kerfs and slots in a draft, and turns the draft into a body. The base has to come
 * first, because slots are attached to sides found on its outline. The body then gets looks and
 * edge lengths, is wrapped in a panel group, placed, and added to the scene last. The material and
 * length steps also work alone on an existing panel.
 */
#include "furniture/panels/param_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "core/app/hooks.h"
#include "core/files/bfs_le.h"
#include "core/msg/msg.h"
#include "core/msg/ui_text.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "furniture/elements/elem_attr.h"
#include "furniture/frame/hook_table.h"
#include "furniture/panels/draft.h"
#include "furniture/panels/form_finish.h"
#include "furniture/panels/panel_build.h"
#include "furniture/panels/param_values.h"
#include "furniture/panels/section_bodies.h"
#include "furniture/tobj/tobj_lookup.h"
#include "furniture/tobj/tobj_panel.h"
#include "furniture/tobj/tobj_state.h"
#include "geom/curves/contour.h"
#include "geom/curves/contour_prim.h"
#include "geom/curves/seg2d.h"
#include "geom/kernel/mat4.h"
#include "geom/kernel/vec.h"
#include "geom/model/o_ext.h"
#include "geom/model/o_record.h"
#include "geom/model/o_seams.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "platform/text/numfmt.h"
#include "render/views/ucs_frames.h"
#include "scene/objops/objops.h"
#include "scene/panel/pnl_build.h"
#include "scene/panel/pnl_codes.h"

namespace {

constexpr int kParamTexts = 29469;
constexpr int kFieldWrong = 0, kFieldMissing = 1, kFieldCatalogue = 2, kCaptionPanel = 5;
constexpr int kBuildTexts = 5966;
constexpr int kFieldKerf = 3, kFieldSlot = 4;
constexpr const char* kPanelMacro = "r_panNew.mac";

constexpr std::int32_t kPlateCode = 2, kKerfCode = 500;
constexpr std::int32_t kSlotStraight = 1000, kSlotStepped = 1005, kSlotAngled = 1006;
// The plate block holds the two sizes at 0 and 8, four 36-byte edge records from 80 (80 + 4 * 36 =
// 224), then four bend doubles from 224 to 256. Bytes not written stay zero.
constexpr int kPlateBytes = 288, kEdgeRecords = 80, kEdgeBytes = 36, kBendValues = 224;
constexpr int kSlotPlaceBytes = 28;
// In radians for slot angles; a kerf length below it also counts as not given.
constexpr double kAngleTolerance = 1e-6;
constexpr double kDefaultThickness = 18;

// Side codes of the plate's sides B, C, D, E.
constexpr std::int32_t kSideB = 7, kSideD = 1;
// Indexed by slot number less one, so slot 1 lies on B, 2 on C, 3 on D and 4 on E.
constexpr std::int32_t kSlotSides[4] = {7, 3, 1, 5};

std::string number_text(double v) { return plat::c_format("%g", v); }

void say(const std::string& text) { msg_show(TXT_ID_BARE, text.c_str(), 0); }

// The calculation stack as the message after a failure's line.
void say_stack() {
  std::string stack;
  TObjFormatCalcStack(&stack, false);
  say(stack);
}

// A build that stops for a missing parameter says so once.
struct Reader {
  // Once ok is false, later reads skip the lookup and return 0 or an empty text. Callers can
  // therefore read several values in a row and test ok once, and just the first missing name is
  // reported.
  bool ok = true;
  double number(const char* name) {
    double v = 0;
    if (ok && !param_set_number(name, &v)) fail(name);
    return ok ? v : 0;
  }
  double number(const char* base, int i) { return number(param_set_name(base, i).c_str()); }
  std::string text(const char* base, int i) {
    std::string v;
    const std::string name = param_set_name(base, i);
    if (ok && !param_set_text(name.c_str(), &v)) fail(name.c_str());
    return ok ? v : std::string();
  }
  void fail(const char* name) {
    ok = false;
    param_report_missing(kCaptionPanel, name);
  }
};

// The whole-number part, as the parameters' integers are read.
int whole(double v) { return std::isfinite(v) && std::fabs(v) < 2e9 ? static_cast<int>(v) : 0; }

// The edge record of an edge angle type; false for a type outside 0..5.
bool edge_record(int type, double p1, double p2, std::uint8_t* at) {
  std::int32_t code = 0;
  double v[3] = {};
  switch (type) {
    case 0: break;
    case 1: code = 1, v[0] = p1, v[1] = p2; break;
    case 2: code = 4, v[0] = p1; break;
    case 3: code = 2, v[0] = p1, v[1] = p2; break;
    case 4: code = 5, v[0] = p1; break;
    // Shares code 2 with type 3 and differs in the third value: p1 = 10 and p2 = 4 store 10, 4, 4.
    case 5: code = 2, v[0] = p1, v[1] = p2, v[2] = std::min(p1, p2); break;
    default: return false;
  }
  sf::image_put(at, 0, code);
  for (int k = 0; k < 3; ++k) sf::image_put(at, static_cast<std::size_t>(4 + 8 * k), v[k]);
  return true;
}

// The material parameters, or the message for the one that failed.
bool read_material(TObjPanelMaterial* record) {
  // An empty table stands in when no parameter set is active, so the read below fails through the
  // usual messages.
  const TObjVisibleParams none{};
  const TObjVisibleParams& p = tobj_state && tobj_state->visible.names ? tobj_state->visible : none;
  // The record is read from number cells: a text entry goes as its number.
  std::vector<double> numbers(static_cast<std::size_t>(std::max(p.count, 0)));
  std::vector<void*> cells(numbers.size());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    cells[i] = p.values ? p.values[i] : nullptr;
    if (cells[i] && p.types && tobj_type_is_text(p.types[i])) {
      numbers[i] = std::strtod(static_cast<const char*>(cells[i]), nullptr);
      // The cell points into numbers, which got its full size up front; growing it here would
      // leave earlier cells dangling.
      cells[i] = &numbers[i];
    }
  }
  int failed = 0;
  if (TObjGetPanelMaterialParams(record, kPanelMacro, p.count, p.names, cells.data(), &failed)) return true;
  // A nonzero number from the reader goes into the catalogue message; with zero, the cause is
  // looked for among the names below.
  if (failed) {
    say(plat::c_format(txt_res_field(kParamTexts, kFieldCatalogue), failed));
    return false;
  }
  // The first name missing in the order they are read.
  double v = 0, group = 0;
  // The result needs no check: if gCode is missing, group stays 0 and the loop reports gCode
  // first. The group also decides which material name is expected, PanMater for 21 and PanMater1
  // otherwise.
  param_set_number("gCode", &group);
  const char* names[] = {"gCode", whole(group) == 21 ? "PanMater" : "PanMater1", "PanDir", "DVP",
                         "RefineA", "RefineF", "BandColor1", "BandColor2", "BandColor3", "BandColor4"};
  for (const char* name : names) {
    if (!param_set_number(name, &v)) {
      param_report_missing(kCaptionPanel, name);
      return false;
    }
  }
  // Every name is there yet the read failed: a material value the
  // record could not take.
  param_report_missing(kCaptionPanel, "gCode");
  return false;
}

// OptThick, or the material's stored sheet thickness, else 18.
bool read_thickness(Reader& in, const TObjPanelMaterial& m, double* t) {
  *t = in.number("OptThick");
  // OptThick must exist even when the material is to supply the thickness; a value below the
  // tolerance, zero or negative included, is what asks for that.
  if (!in.ok) return false;
  if (*t >= geo_tolerance) return true;
  int kind = 0;
  double number = 0;
  std::string text;
  const int found = TObjReadStoredValue(m.group, m.material, 1, &kind, &number, &text);
  if (found < 0) return false;  // a damaged stream has been reported
  if (found == 0) {
    *t = kDefaultThickness;
    return true;
  }
  // A stored value that is not a number is refused with a message; the default serves just the
  // case where nothing is stored.
  if (kind != TOBJ_KIND_NUMBER) {
    say(plat::c_format(txt_res_field(kParamTexts, kFieldCatalogue), 1));
    return false;
  }
  *t = number;
  return true;
}

// The plate as read: sizes and thickness for the kerf and slot arithmetic, and the same sizes
// again inside the block that becomes the draft's base item.
struct Plate {
  double t = 0, size_d = 0, size_b = 0, coor[3] = {};
  int type = 0;
  std::uint8_t block[kPlateBytes] = {};
};

// The order of the reads decides which missing name the user is told about.
bool read_plate(Reader& in, Plate* p) {
  p->size_d = in.number("SizeD");
  p->size_b = in.number("SizeB");
  p->type = whole(in.number("TypePan"));
  p->coor[0] = in.number("CoorX");
  p->coor[1] = in.number("CoorY");
  p->coor[2] = in.number("CoorZ");
  sf::image_put(p->block, 0, p->size_d);
  sf::image_put(p->block, 8, p->size_b);
  for (int i = 1; i <= 4 && in.ok; ++i) {
    const double type = in.number("AnglTy", i);
    const double p1 = in.number("AnglP1", i);
    const double p2 = in.number("AnglP2", i);
    if (!in.ok) return false;
    // Record i starts at 80 + 36 * (i - 1), so edge 2 is at 116 and edge 4 at 188. A bad type is
    // reported here and ends the build although in.ok is still true.
    if (!edge_record(whole(type), p1, p2, p->block + kEdgeRecords + kEdgeBytes * (i - 1))) {
      param_report_wrong(kCaptionPanel, number_text(whole(type)), param_set_name("AnglTy", i).c_str());
      return false;
    }
    sf::image_put(p->block, static_cast<std::size_t>(kBendValues + 8 * (i - 1)), in.number("BendSi", i));
    // Read for its presence: a missing band text ends the build like a missing number.
    in.text("BandSi", i);
  }
  return in.ok;
}

// The first letter of a side or face text: 0 for none ("" or "X").
char letter(const std::string& text) {
  // The cast to unsigned char is needed because toupper is undefined for negative char values.
  const char c = text.empty() ? 'X' : static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return c == 'X' ? 0 : c;
}

// Kerf j; false only for a missing parameter.
bool add_kerf(Reader& in, DRAFT* d, const Plate& p, int j) {
  // The seven parameters are read before any is judged, so even a kerf switched off with X must
  // have its full set.
  double depth = in.number("KerfDe", j);
  const std::string face = in.text("KerfAF", j);
  const std::string side = in.text("KerfBD", j);
  const double width = in.number("KerfWi", j);
  double length = in.number("KerfLe", j);
  const double from = in.number("KerfDi", j);
  const double edge = in.number("KerfDs", j);
  if (!in.ok) return false;
  // Has to precede the face switch: there the depth may turn negative, and this comparison would
  // no longer catch it.
  if (depth >= p.t) depth = 0;
  double direction = 0;
  switch (letter(face)) {
    case 0: return true;
    case 'A': direction = -1; break;
    // The two faces mirror each other: a depth of 5 goes in as 5 with normal z -1 for A, and as -5
    // with normal z +1 for F.
    case 'F': direction = 1, depth = -depth; break;
    default:
      param_report_wrong(kCaptionPanel, face, param_set_name("KerfAF", j).c_str());
      say_stack();
      return true;
  }
  std::int32_t code = 0;
  switch (letter(side)) {
    case 0: return true;
    case 'B': code = kSideB; break;
    case 'D': code = kSideD; break;
    default:
      param_report_wrong(kCaptionPanel, side, param_set_name("KerfBD", j).c_str());
      say_stack();
      return true;
  }
  // Without a length the kerf runs the whole plate side plus 2, so a side of 600 gives 602.
  if (length < kAngleTolerance) length = (code == kSideB ? p.size_b : p.size_d) + 2;
  // The offset counts from the start on D and back from size_b on B. With length 100, offset 50
  // and size_b 600 the centre is 100 on D and 500 on B.
  const double centre = code == kSideD ? from + length / 2 : p.size_b - length - from + length / 2;
  const double block[5] = {length / 2, width, 0, 0, 0};
  PNL_PLACE place{};
  place.mode = code;
  place.a[0] = centre;
  // KerfDs reaches to the near flank of the kerf, while the placement wants its centre line: 20
  // with width 4 gives 22.
  place.a[1] = edge + width / 2;
  place.a[3] = depth;
  place.normal = D_POINT{0, 0, direction};
  place.flags = PNL_CUT;
  // A refused cut is shown and the kerf left out; the return value stays true so that the build
  // goes on.
  if (draft_add_cut(d, kKerfCode, sizeof block, block, &place) <= 0)
    tobj_show_failure(plat::c_format(txt_res_field(kBuildTexts, kFieldKerf), j).c_str());
  return true;
}

// The length of the outline's stretch starting at point i (0 for none).
double stretch_length(const CONTOUR* c, std::int32_t i) {
  const std::int32_t n = c->point_count;
  const CNT_PT& p = c->points[i];
  if ((p.flags & CNT_PT_LINE) && i + 1 < n) return std::hypot(c->points[i + 1].x - p.x, c->points[i + 1].y - p.y);
  if ((p.flags & CNT_PT_ARC) && i + 2 < n) {
    CNT_PRIM arc{};
    arc.kind = CNTP_ARC;
    for (int k = 0; k < 3; ++k) arc.g.arc[k] = D_POINT{c->points[i + k].x, c->points[i + k].y, 0};
    return seg2d_arc_length(&arc);
  }
  if (p.flags & CNT_PT_SPLINE) {
    double sum = 0;
    for (std::int32_t j = i; j + 1 < n; ++j) {
      // The spline's length is the sum of the chords between its stored points.
      sum += std::hypot(c->points[j + 1].x - c->points[j].x, c->points[j + 1].y - c->points[j].y);
      if (c->points[j + 1].flags & CNT_PT_VERTEX) break;
    }
    return sum;
  }
  return 0;
}

// The plate generator marks each stretch with the plate side it belongs to
// (attributes 7..10 for D, C, E, B; a cut corner goes with one of its
// sides) while the outline numbers its stretches in order; the plate side code
// (1 D, 3 C, 5 E, 7 B) of a stretch, else the stretch's own side number.
std::int32_t plate_face(const CNT_PT& p) {
  switch (p.attribute) {
    case 7: return 1;
    case 8: return 3;
    case 9: return 5;
    case 10: return 7;
    default: return code_high(static_cast<std::int32_t>(p.tag));
  }
}

// Both numbers are kept because a slot is chosen by plate side but attached to the draft by the
// outline's own side number.
struct Stretch {
  std::int32_t side;  // the outline's own number
  std::int32_t face;  // as plate_face
  double length;
};

// The stretches of the item's outline.
std::vector<Stretch> outline_stretches(const CONTOUR& outline, std::int32_t item) {
  std::vector<Stretch> out;
  for (std::int32_t i = 0; i < outline.point_count; ++i) {
    const auto code = static_cast<std::int32_t>(outline.points[i].tag);
    // The tag's low part is the item and its high part the side number; stretches that belong to
    // other items are dropped.
    if (code_low3(code) != item) continue;
    const double length = stretch_length(&outline, i);
    // A point with none of these flags starts no stretch.
    if (!(outline.points[i].flags & (CNT_PT_LINE | CNT_PT_ARC | CNT_PT_SPLINE))) continue;
    out.push_back({code_high(code), plate_face(outline.points[i]), length});
  }
  return out;
}

// The outline sides a slot on a plate side runs on: sides D and E with
// the corners that go with them, B and C only their longest stretch.
std::vector<std::int32_t> slot_sides(const std::vector<Stretch>& stretches, std::int32_t face) {
  std::vector<std::int32_t> out;
  // Points into the caller's vector, which must stay unchanged while this runs. The strict
  // comparison below keeps the first of equally long stretches.
  const Stretch* longest = nullptr;
  for (const Stretch& p : stretches) {
    if (p.face != face) continue;
    if (face == 1 || face == 5) out.push_back(p.side);
    if (!longest || p.length > longest->length) longest = &p;
  }
  // Reached with an empty list just for B and C, since D and E have added theirs in the loop. With
  // no stretch on the side the result is empty and no slot is added.
  if (out.empty() && longest) out.push_back(longest->side);
  return out;
}

// Slot k's block and placement; false with nothing to add.
struct Slot {
  std::int32_t code = 0, size = 0;
  double block[5] = {};
  double place[2] = {};
};

// shift is a fraction of the thickness. With t = 18, depth 3, shift 0.5 and 45 degrees, v is 12,
// so the block gets 18, a remainder of 6 and tan(45) * 6 = 6. A negative angle fills entries 3 and
// 4 instead of 1 and 2.
bool angled_slot(double t, double shift, double depth, double degrees, Slot* s) {
  const double a = degrees * std::numbers::pi / 180;
  if (std::fabs(a) < kAngleTolerance) return false;
  s->code = kSlotAngled;
  s->size = 40;
  s->place[0] = 0.5;
  if (a > 0) {
    const double v = depth + shift * t;
    if (v > t - geo_tolerance) return false;
    s->block[0] = t, s->block[1] = t - v, s->block[2] = std::tan(a) * (t - v);
    // When the cut begins outside the plate, the block grows by the excess and its centre moves by
    // half of it: shift -0.5 in the example gives v = -9 + 3 = -6, a size of 24 and an offset of
    // 3.
    if (v < 0) s->block[0] = t - v, s->place[1] = -v / 2;
  } else {
    const double w = t - depth + shift * t;
    // Nothing would be left to cut, so the slot is dropped without a message.
    if (w < geo_tolerance) return false;
    s->block[0] = t, s->block[3] = w, s->block[4] = std::tan(-a) * w;
    if (w > t) s->block[0] = w, s->place[1] = (w - t) / 2;
  }
  return true;
}

// Slot k; false only for a missing parameter.
bool add_slot(Reader& in, DRAFT* d, std::int32_t item, const std::vector<Stretch>& stretches, double t, int k) {
  // SlotTy alone must exist for an unused slot; the other names are read once the type asks for
  // them.
  const int type = whole(in.number("SlotTy", k));
  if (!in.ok) return false;
  Slot s;
  switch (type) {
    case 0: return true;
    case 1: {
      const double shift = in.number("SlotSh", k), depth = in.number("SlotDe", k), width = in.number("SlotWi", k);
      if (!in.ok) return false;
      s.code = kSlotStraight, s.size = 16;
      s.block[0] = width, s.block[1] = depth;
      s.place[0] = shift;
      break;
    }
    case 2: {
      // SlotWi changes meaning with the type: a width for type 1, an angle in degrees here, and a
      // mode from 0 to 2 for type 3.
      const double shift = in.number("SlotSh", k), depth = in.number("SlotDe", k), angle = in.number("SlotWi", k);
      if (!in.ok) return false;
      if (!angled_slot(t, shift, depth, angle, &s)) return true;
      break;
    }
    case 3: {
      const double depth = in.number("SlotDe", k);
      const int mode = whole(in.number("SlotWi", k));
      if (!in.ok) return false;
      if (mode < 0 || mode > 2) {
        param_report_wrong(kCaptionPanel, number_text(mode), param_set_name("SlotWi", k).c_str());
        say_stack();
        return true;
      }
      s.code = kSlotStepped, s.size = 24;
      // Mode 0 puts the depth in entry 1, mode 1 in entry 2, mode 2 in both: a depth of 9 gives 9
      // and 0, 0 and 9, or 9 and 9.
      s.block[0] = t, s.block[1] = mode == 1 ? 0 : depth, s.block[2] = mode == 0 ? 0 : depth;
      s.place[0] = 0.5;
      break;
    }
    default:
      param_report_wrong(kCaptionPanel, number_text(type), param_set_name("SlotTy", k).c_str());
      say_stack();
      return true;
  }
  std::uint8_t place[kSlotPlaceBytes] = {};
  sf::image_put(place, 0, s.place[0]);
  sf::image_put(place, 8, s.place[1]);
  // A slot on side D or E runs round its corners too.
  for (std::int32_t face : slot_sides(stretches, kSlotSides[k - 1])) {
    // Stops at the first refusal, so a slot that runs over several sides shows one message; sides
    // already added stay in the draft.
    if (draft_add_face_feature(d, item, face, SECTION_BUTT, s.code, s.size, s.block, kSlotPlaceBytes, place) <= 0) {
      tobj_show_failure(plat::c_format(txt_res_field(kBuildTexts, kFieldSlot), k).c_str());
      break;
    }
  }
  return true;
}

// The plate's orientation; false for a TypePan of no orientation.
bool orientation(const Plate& p, MAT4* m) {
  // Starts from identity, which is already the answer for type 12; 11 is turned once and shifted
  // by the thickness, 13 and 14 are turned twice.
  mat4_identity(m);
  switch (p.type) {
    case 11: {
      mat4_rotate_axis(m, -2, -std::numbers::pi / 2);
      const D_POINT along{p.t, 0, 0};
      mat4_translate(m, &along);
      return true;
    }
    case 12: return true;
    case 13:
    case 14:
      mat4_rotate_axis(m, -2, -std::numbers::pi / 2);
      mat4_rotate_axis(m, -3, -std::numbers::pi / 2);
      return true;
    default: return false;
  }
}

// The resolved library look of a look number (none: 0).
std::int32_t resolved(double look) {
  const auto n = static_cast<std::int32_t>(look);
  // A missing resolver and a failed lookup both end as look 0, so callers need no error path.
  if (!model_seams.matlib_resolve_look_id) return 0;
  const std::int32_t id = model_seams.matlib_resolve_look_id(n);
  return id < 0 ? 0 : id;
}

void set_face(EXT_WORK* w, int face, std::int32_t look, float angle) {
  // Checks the body's part count and the array size, so callers may name faces a body does not
  // have; those are skipped.
  if (face < 0 || face >= w->part_count || face >= EXT_PARTS) return;
  w->own[face] = 1;
  w->material[face] = look;
  w->mapping[face].angle = angle;
}

void param_built(ENT_HEADER* object, void* record) {
  // Without a record nothing is done, not even the edge lengths.
  if (record) ApplyPanelMaterials(object, static_cast<const TObjPanelMaterial*>(record));
}

int read_stored(std::int32_t group, std::int32_t material, std::int32_t property, int* kind, double* number,
                std::string* text) {
  // Folds the reader's three outcomes into two: absent (0) and damaged (negative) both become 0.
  return TObjReadStoredValue(group, material, property, kind, number, text) == 1;
}

}  // namespace

int RunMacroNativeHook(const char* name) {
  if (!name) return 2;
  if (text_cmp_nocase(name, "Otdelka") == 0) return ApplyFinishingMacro();
  if (text_cmp_nocase(name, kPanelMacro) == 0) return BuildPanelFromParams();
  if (text_cmp_nocase(name, "Polyline") == 0) return ContourFromFormMacro();
  return 2;
}

// Kerfs 1 to 6 and slots 1 to 4 are tried in turn. From draft_info_init on, each way out must pass
// the draft to draft_build, with 0 to give up or 1 to get the body.
int BuildPanelFromParams() {
  TObjPanelMaterial material{};
  if (!read_material(&material)) return 0;
  Reader in;
  Plate p;
  if (!read_thickness(in, material, &p.t) || !read_plate(in, &p)) return 0;
  DRAFT d;
  draft_info_init(&d);
  draft_set_thickness(&d, p.t);
  const std::int32_t base = draft_add_base(&d, kPlateCode, kPlateBytes, p.block);
  if (base <= 0) {
    draft_build(&d, 0);
    return 0;
  }
  for (int j = 1; j <= 6; ++j)
    if (!add_kerf(in, &d, p, j)) {
      draft_build(&d, 0);
      return 0;
    }
  std::vector<Stretch> stretches;
  CONTOUR outline{};
  const PNL_PAIR pair{base, d.base_ref};
  // If the outline cannot be built the stretches stay empty and no slot is placed, yet the slot
  // parameters are still read and a missing one still ends the build.
  if (pnl_ref_build_outline(&pair, &outline, nullptr)) {
    stretches = outline_stretches(outline, base);
    // The stretches hold copied values, so the outline's points can go before the slots are added.
    cnt_free_points(&outline);
  }
  for (int k = 1; k <= 4; ++k)
    if (!add_slot(in, &d, base, stretches, p.t, k)) {
      draft_build(&d, 0);
      return 0;
    }
  ENT_HEADER* body = draft_build(&d, 1);
  if (!body) return 0;
  ApplyPanelMaterials(body, &material);
  MAT4 m;
  if (!orientation(p, &m)) {
    param_report_wrong(kCaptionPanel, number_text(p.type), "TypePan");
    // TypePan is judged after the body exists, and the body is not yet in the scene, so it has to
    // be destroyed here.
    obj_destroy(body, nullptr);
    return 0;
  }
  // A panel group as the panel menu makes one, so that the menu edits it and
  // the exports read its sizes.
  PanelDesc desc;
  desc.material = material.material;
  PanelDescSetThickness(&desc, p.t);
  desc.direction = material.grain_angle;
  desc.shape = desc.outline_kind = PANEL_RECT;
  std::copy(p.block, p.block + kPlateBytes, desc.outline.begin());
  desc.outline_item = base;
  ENT_HEADER* panel = PanelDescWrapBody(body, &desc);
  if (!panel) return 0;
  // The last text serves 13 and 14, as orientation has turned away the other types.
  elem_attr_set_text(panel, "FurnType", p.type == 11 ? "010200" : p.type == 12 ? "010100" : "010300");
  const D_POINT at{p.coor[0], p.coor[1], p.coor[2]};
  mat4_translate(&m, &at);
  MAT4 from_ucs;
  ucs_get_matrix_first(&from_ucs);
  // The position is already in m, so CoorX, CoorY and CoorZ are taken in the UCS frame and carried
  // on from there.
  mat4_premultiply(&m, &from_ucs);
  obj_transform_tree(panel, &m);
  obj_add_to_scene(panel);
  return 3;
}

int ApplyPanelMaterials(ENT_HEADER* panel, const TObjPanelMaterial* record) {
  if (!panel) return 0;
  // A panel group (as the cut step rebuilds it) holds the Panel object whose
  // edges are measured.
  ENT_HEADER* measured = panel;
  if (panel->type == OT_GROUP)
    for (ENT_HEADER* m = ent_data_as<COMPOSITE_DATA>(panel)->members.first; m; m = m->links[0].next)
      if (m->type == OT_PANEL) {
        measured = m;
        break;
      }
  SetPanelFacerLengths(measured);
  // A null record means that just the lengths are refreshed, which counts as success.
  if (!record) return 1;
  EXT_WORK* work = ext_work_alloc();
  if (!work) return 1;  // the pool has said why
  OMOD_WALK walk;
  omod_walk_init(&walk);
  // The visitor gets both pointers through integer slots, so record and work must outlive the
  // walk; work is released after it.
  walk.user[0] = reinterpret_cast<std::intptr_t>(record);
  walk.user[1] = reinterpret_cast<std::intptr_t>(work);
  walk.pre = &PanelFaceMaterialWalk;
  omod_walk_object(panel, &walk);
  ext_work_release(work);
  return 1;
}

int SetPanelFacerLengths(ENT_HEADER* object) {
  if (!object || object->type != OT_PANEL) return 0;
  DRAFT view;
  DRAFT work;
  if (!draft_from_panel(&view, object, 0)) return 0;
  const int copied = pnl_work_copy(&view, &work);
  // The view is needed just for the copy and is released whether or not the copy succeeded.
  pnl_work_release(&view);
  if (!copied) return 0;
  // Kept apart because work is released before the stretches are picked by item.
  const std::int32_t item = work.base_item;
  CONTOUR outline{};
  double corners[8] = {};
  double size = 0;
  std::int32_t failures = 0;
  const int built = pnl_outline_build(&work, &outline, corners, &size, &failures);
  pnl_work_release(&work);
  if (!built) return 0;
  double b = 0, c = 0, dd = 0, e = 0;
  for (const Stretch& p : outline_stretches(outline, item)) {
    if (p.face < 1 || p.face > 8) continue;
    // plate_face gives 1, 3, 5 or 7 for marked stretches; even numbers come from the outline's own
    // side numbering and are sorted in with a neighbouring side.
    if (p.face == 7) b += p.length;
    else if (p.face == 3) c += p.length;
    else if (p.face >= 4 && p.face <= 6) e += p.length;
    else dd += p.length;
  }
  cnt_free_points(&outline);
  ENT_HEADER* body = ent_data_as<PANEL_DATA>(object)->members.first;
  while (body && pnl_tag_of(body) != PNL_TAG_PART) body = body->links[0].next;
  // A panel without a tagged part has nowhere to hold the lengths, so 0 is returned with no
  // attribute set.
  if (!body) return 0;
  elem_attr_set_number(body, "Facer_B", b);
  elem_attr_set_number(body, "Facer_C", c);
  elem_attr_set_number(body, "Facer_D", dd);
  elem_attr_set_number(body, "Facer_E", e);
  return 1;
}

int PanelFaceMaterialWalk(ENT_HEADER* node, OMOD_WALK* walk) {
  // Nodes of no interest return 1 just as handled ones do.
  if (!node || node->type != OT_BREP || walk->mark == 2) return 1;
  // The sheet body is tagged itself, or its owner is.
  ENT_HEADER* owner = node->owner;
  if (pnl_tag_of(node) != PNL_TAG_PART && !(owner && pnl_tag_of(owner) == PNL_TAG_PART)) return 1;
  const auto* m = reinterpret_cast<const TObjPanelMaterial*>(walk->user[0]);
  auto* w = reinterpret_cast<EXT_WORK*>(walk->user[1]);
  // The work area is shared by the bodies of the walk: each is unpacked, changed and packed again,
  // and without ext_pack its changes would be lost.
  ext_unpack(node, w);
  const std::int32_t look = resolved(m->main_value);
  for (int face = 0; face < w->part_count && face < EXT_PARTS; ++face) {
    // The main look goes on all faces first; bands and faces 5 and 6 then replace it, so this loop
    // must stay ahead of them.
    set_face(w, face, look, m->grain_angle);
    w->mapping[face].selector14 = 0;
  }
  rend_info_set_prop(&w->defaults, 11, m->property11 / 100);
  // Bands are numbered against the faces: band 1 goes to face 4 and band 4 to face 1. A band of 0
  // leaves the main look.
  for (int i = 1; i <= 4; ++i)
    if (m->band[i - 1] != 0) set_face(w, 5 - i, resolved(m->band[i - 1]), 0);
  set_face(w, 5, resolved(m->edge_a_main), m->grain_angle);
  set_face(w, 6, resolved(m->edge_f_main), m->grain_angle);
  for (int face : {5, 6})
    if (face < w->part_count) tex_map_set_prop(&w->mapping[face], 14, m->property23);
  ext_pack(node, w);
  if (m->property11 > 0) (owner ? owner : node)->flags |= 0x8000;
  return 1;
}

void param_panel_install() {
  furn_later_slots.param_object_query = reinterpret_cast<HookFn>(&RunMacroNativeHook);
  furn_later_slots.param_object_built = reinterpret_cast<HookFn>(&param_built);
  // Fills the reader slot just when it is empty, so a reader set earlier stays.
  if (!tobj_panel_seams.read_stored_value) tobj_panel_seams.read_stored_value = &read_stored;
}

void param_panel_uninstall() {
  furn_later_slots.param_object_query = nullptr;
  furn_later_slots.param_object_built = nullptr;
  // Clears the slot just when it still holds this module's reader, leaving another one in place.
  if (tobj_panel_seams.read_stored_value == &read_stored) tobj_panel_seams.read_stored_value = nullptr;
}
