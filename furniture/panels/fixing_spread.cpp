/*
 * Turns one fixing table row and one panel edge into model copies inside a fixing group.
 * SpreadFixingRow measures the edge and asks FixingSpreadPlan for the places, which the rule's
 * type computes as distances from P1, reads from a table or gets from a macro. PlaceFixingPiece
 * then builds each piece's matrix, copies the hole's model, moves the copy and appends it to the
 * group. The fixing tables are shared by all these steps: plans point at their hole records, and
 * those records keep the loaded models. Macro rules also pass values through the interpreter's
 * global store, which has to be filled before the run and read after it.
 */
#include "furniture/panels/fixing_spread.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>
#include <string>

#include "core/app/app_state.h"
#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "furniture/catalogue/memory/catalogue.h"
#include "furniture/catalogue/memory/setting_texts.h"
#include "furniture/elements/elem_attr.h"
#include "furniture/elements/proto_library.h"
#include "furniture/elements/seams.h"
#include "furniture/panels/fixing_tables.h"
#include "furniture/tobj/tobj_macro.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_group.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "macro/obj_refs.h"
#include "macro/value.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"
#include "render/views/ucs_frames.h"
#include "scene/blocks/block_insert.h"
#include "scene/objops/objops.h"

// Read anew for each piece matrix, so a change affects only the pieces placed after it.
int fixing_half_turn = 0;

namespace {

constexpr int kFixingTexts = 29474;
// Fields of 29474 this unit fills.
constexpr int kNoHole = 6, kNoOrder = 7, kNoModelFile = 8, kRuleFailed = 9, kNoMacroName = 10;
// Searching for a spacing gives up after this many spaces.
constexpr int kMostSpaces = 100000;

void say(int field) { msg_show(13001, txt_res_field(kFixingTexts, field), 0); }
void say(int field, std::int32_t id) { msg_show(13001, plat::c_format(txt_res_field(kFixingTexts, field), id).c_str(), 0); }
void say(int field, const std::string& text) {
  msg_show(13001, plat::c_format(txt_res_field(kFixingTexts, field), text.c_str()).c_str(), 0);
}

// A file the tables name, found in the folder without regard to case; a name
// with a folder part (or "..") is refused.
std::optional<std::string> file_in(const std::string& folder, const std::string& name) {
  if (name.find_first_of("/\\") != std::string::npos) return std::nullopt;
  // Table strings are in code page 1251 while the file search works in UTF-8, so the name is
  // converted on the way in and the result on the way out.
  const auto found = plat::find_data_file(plat::cp1251_to_utf8(folder), plat::cp1251_to_utf8(name));
  if (!found) return std::nullopt;
  return plat::utf8_to_cp1251(*found);
}

// Binary search, so tables.holes must stay sorted by rising HLID. The result points into the
// tables, and a plan holding it is valid only while that record stays in place.
OBFIX_HOLE* hole_in(FixingTables& tables, std::int32_t id) {
  auto it = std::lower_bound(tables.holes.begin(), tables.holes.end(), id,
                             [](const OBFIX_HOLE& h, std::int32_t key) { return h.HLID < key; });
  return it != tables.holes.end() && it->HLID == id ? &*it : nullptr;
}

// A linear search that needs no sorting; of two orders with the same HOID the first wins.
const OBFIX_ORDER* order_in(const FixingTables& tables, std::int32_t id) {
  for (const OBFIX_ORDER& o : tables.orders)
    if (o.HOID == id) return &o;
  return nullptr;
}

// Decimal digit counted from the right, place 0 being the units: digit(1203, 2) is 2. HOMarg packs
// four settings this way: alignment (0), spacing cut to the step (1), mirror pattern (2) and
// ignoring the piece's extents (3).
int digit(std::int32_t value, int place) {
  for (int i = 0; i < place; ++i) value /= 10;
  return std::abs(value % 10);
}

// The mirror pattern of counted and stepped rules for piece k of n.
int mirrored(int pattern, int k, int n) {
  if (pattern == 0) return 0;
  // Every second piece: 0, 1, 0, 1 for four pieces.
  if (pattern == 1) return k % 2;
  // All but the last piece: 1, 1, 1, 0 for four pieces, and 0 for a single one.
  return k < n - 1 ? 1 : 0;
}

// One rule applied to one edge of length d. The margins left and right already include the piece's
// extents mn and mx, so they apply to its reference point. align is 0 from the left, 1 centred,
// anything else from the right. The order is held by reference and must outlive the Rule.
struct Rule {
  const OBFIX_ORDER& o;
  double d, mn, mx, left, right;
  int align;
};

// Type 1: a count of pieces spread between the margins.
void by_count(const Rule& r, std::vector<double>* xs, int* pattern_pieces) {
  const int wanted = static_cast<int>(std::trunc(r.o.HONumb));
  if (wanted <= 0) return;
  // Smallest spacing allowed: the step plus what the piece reaches beyond its reference point on
  // both sides. Step 32 with mn -10 and mx 15 gives 57.
  const double least = r.o.HOLStep + std::max(r.mx, 0.0) - std::min(r.mn, 0.0);
  // Drops pieces until the row fits between the margins. With 5 wanted, least 57, both margins 50
  // and d 300, five need 328 and four need 271, so n is 4.
  int n = wanted;
  while (n >= 1 && !((n - 1) * least + r.left + r.right < r.d + 0.1)) --n;
  // Not even the two margins fit. One piece may still go in if more than one was wanted, checked
  // against its own margin and a clearance of 10 at the other end, or 10 at both ends when
  // centred.
  if (n == 0) {
    const bool one = r.align == 0   ? r.left + r.mx + 10 < r.d + 0.1
                     : r.align == 1 ? 20 + r.mx - r.mn < r.d + 0.1
                                    : 10 - r.mn + r.right < r.d + 0.1;
    if (wanted > 1 && one) n = 1;
  }
  if (n == 1) {
    xs->push_back(r.align == 0 ? r.left : r.align == 1 ? r.d / 2 : r.d - r.right);
    *pattern_pieces = 0;
    return;
  }
  // Also keeps the division by n - 1 below from meeting zero.
  if (n < 2) return;
  double s = (r.d - r.left - r.right) / (n - 1);
  // Cuts the spacing down to a whole multiple of the step. For four pieces on d 300 with margins
  // 50 and step 32, 66.67 becomes 64 and the row is 192 long.
  if (digit(r.o.HOMarg, 1) && r.o.HOLStep != 0) s = std::trunc(s / r.o.HOLStep) * r.o.HOLStep;
  const double t = (n - 1) * s;
  // The alignment decides where the length lost by that cut goes. In the same example, with mn and
  // mx 0, the row starts at 50 from the left, 54 centred and 58 from the right.
  const double x0 = r.align == 0   ? r.left
                    : r.align == 1 ? std::trunc((r.d - t) / 2 - (r.mn + r.mx) / 4 + 0.1)
                                   : std::trunc(r.d - r.right - t);
  for (int k = 0; k < n; ++k) xs->push_back(x0 + k * s);
}

// Type 2: as few pieces as keep the spacing at most HONumb, on the step grid.
bool by_step(const Rule& r, std::vector<double>* xs) {
  const double step = r.o.HOLStep, widest = r.o.HONumb;
  // An edge no longer than the widest spacing takes a single piece at the aligned position.
  if (r.d <= widest + 0.1) {
    xs->push_back(r.align == 0 ? r.left : r.align == 1 ? std::trunc((r.d - r.mn) / 2 + 0.1) : r.d - r.right);
    return true;
  }
  // No step, or a spacing no piece count can reach: the search would not end.
  if (step == 0 || widest < -0.1) return false;
  const double w = r.d - r.o.HOLLeft - r.o.HOLRight - r.mn + r.mx;
  for (int m = 1; m <= kMostSpaces; ++m) {
    // The spacing for m spaces, brought to the step grid; the 0.1 terms keep values just under a
    // whole number from losing a unit. With w 700, step 32 and widest 200, m = 1 to 3 give 672,
    // 352 and 224, and m = 4 gives 160, so five pieces are placed.
    const double s = step * std::trunc(std::trunc(w / m + 0.1) / step + 0.1);
    if (s > widest + 0.1) continue;
    const double t = m * s;
    const double x0 = r.align == 0   ? r.left
                      : r.align == 1 ? std::trunc((r.d - r.mx - t) / 2 + 0.1)
                                     : r.d - t - r.right;
    for (int k = 0; k <= m; ++k) xs->push_back(x0 + k * s);
    return true;
  }
  // No count was found; the caller reports the failed rule and nothing is placed.
  return false;
}

// Type 4: both ends, one or two more inside and one in the middle of a gap
// still too wide.
void ends_and_between(const Rule& r, std::vector<double>* xs) {
  const double step = r.o.HOLStep, l = r.left, e = r.d - r.right;
  // Too little room between the margins for two pieces, so one goes in the middle of the whole
  // edge, whatever the alignment.
  if (r.d - l - r.right <= step) {
    xs->push_back(r.d / 2);
    return;
  }
  // The ends go in first, so the list does not run in order along the edge.
  xs->push_back(l);
  xs->push_back(e);
  const double gap = e - l;
  if (gap <= r.o.HONumb) return;
  // At three steps or more, the pieces set one step in from each end stay at least a step apart.
  // With l 50, e 950, step 100 and HONumb 600 they stand at 150 and 850, and the inner gap of 700
  // adds one at 500.
  if (gap >= 3 * step) {
    xs->push_back(l + step);
    xs->push_back(e - step);
    const double inner = (e - step) - (l + step);
    if (inner > r.o.HONumb) xs->push_back((l + step + e - step) / 2);
  } else {
    xs->push_back(l + gap / 2);
  }
}

// Type 3: the positions of the last table row whose length the edge reaches.
void by_table(FixingTables& tables, const OBFIX_ORDER& o, double d, std::vector<FIXING_PLACE>* out) {
  const OBFIX_TABLE* chosen = nullptr;
  // Each match replaces the one before, so rows sharing a number must be stored by rising TLength.
  // With rows of 300, 600 and 900, an edge of 700 takes the 600 row. Table number 0 matches no
  // row.
  for (const OBFIX_TABLE& row : tables.tables)
    if (o.table_number != 0 && row.table_number == o.table_number && row.TLength - 0.1 <= d) chosen = &row;
  if (!chosen) return;
  // The stored count is limited to the size of the row's arrays before it is used as an index
  // bound.
  const int count = std::clamp(chosen->KOTV, 0, OBFIX_POSITIONS);
  for (int j = 0; j < count; ++j) {
    OBFIX_HOLE* hole = hole_in(tables, chosen->NOTV[j]);
    if (!hole) {
      say(kNoHole, chosen->NOTV[j]);
      continue;
    }
    // The table's X goes in as the offset dx with position 0; the piece matrix adds the two, so X
    // is measured from P1.
    out->push_back({hole, 0, 0, chosen->X[j], chosen->Y[j], chosen->Z[j]});
  }
}

// The placement macro's variables live in the global store, where the macro
// reaches them with "global", whatever scope the command was started from.
class GlobalNames {
 public:
  // Saves the interpreter's scope flags and clears them, so names looked up during this object's
  // life resolve globally.
  GlobalNames() : locals_(mac_interp.locals_active), marked_(mac_interp.scope_marked) {
    mac_interp.locals_active = 0;
    mac_interp.scope_marked = 0;
  }
  // Restores the flags on every way out, including the early returns of the functions using it.
  ~GlobalNames() {
    mac_interp.locals_active = locals_;
    mac_interp.scope_marked = marked_;
  }
  GlobalNames(const GlobalNames&) = delete;
  GlobalNames& operator=(const GlobalNames&) = delete;

 private:
  std::uint8_t locals_, marked_;
};

// Both the size of the declared arrays and the upper limit on the count read back.
constexpr int kMacroPieces = 20;
// macro_places reads these by index, so the order id, x, y, z must be kept.
const char* const kMacroArrays[4] = {"id_hol", "x_hol", "y_hol", "z_hol"};

bool set_number(const char* name, double value) {
  const MAC_REF r = mac_lookup_var(name, 0, 0);
  return r && mac_store_value(r, MAC_NUMBER, &value);
}

// The array, declared with 20 elements when there is none, every element 0.
bool clear_array(const char* name) {
  const MAC_REF r = mac_define_array(name, kMacroPieces, 0);
  MAC_ARRAY a{};
  if (!r || !mac_get_array_arg(r, &a)) return false;
  const double zero = 0;
  // Macro arrays count from 1. Zeroing them all keeps values of an earlier run from being taken
  // for pieces of this one.
  for (int i = 1; i <= kMacroPieces; ++i) {
    const MAC_REF e = mac_array_elem_ptr(a, i, 0);
    if (!e || !mac_store_value(e, MAC_NUMBER, &zero)) return false;
  }
  return true;
}

bool read_element(const char* name, int i, double* value) {
  const MAC_REF r = mac_lookup_var(name, 1, 0);
  MAC_ARRAY a{};
  if (!r || !mac_get_array_arg(r, &a)) return false;
  const MAC_REF e = mac_array_elem_ptr(a, i, 0);
  return e && mac_get_number(e, value);
}

bool prepare_macro(const OBFIX_ORDER& o, double d, const FIXING_EDGE_CONTEXT& edge) {
  GlobalNames global;
  // Only type 6 rules are told which panel, contour and element they work on; type 5 gets just the
  // edge length.
  if (o.HOType == 6) {
    const std::int32_t panel = edge.panel ? mac_ref_number(edge.panel) : 0;
    const MAC_REF r = mac_lookup_var("hpanel", 0, 0);
    if (!r || !mac_store_value(r, MAC_OBJECT, &panel)) return false;
    if (!set_number("idpoly", edge.contour) || !set_number("iditem", edge.element)) return false;
  }
  for (const char* name : kMacroArrays)
    if (!clear_array(name)) return false;
  // With the count reset, a macro that never sets numfixmac places nothing instead of repeating
  // the previous count.
  return set_number("numfixmac", 0) && set_number("length", d);
}

// The folder of the prototype library the catalogue database names (the
// library says when it cannot be found), else the tables' own folder.
std::string macro_folder(const FixingTables& tables) {
  if (!catmem_catalogue || catmem_catalogue->text3.empty()) return tables.folder;
  const std::string database = plat::utf8_to_cp1251(catmem_native_path(catmem_catalogue->text3));
  char library[PROTO_PATH_SIZE] = "";
  if (!LocateProtoLibrary(database.c_str(), library, 0)) return tables.folder;
  return plat::path_with_trailing_separator(plat::path_folder(library));
}

// Types 5 and 6: the pieces a placement macro in the library's folder names in
// ID_hol, X_hol, Y_hol and Z_hol (NumFixMac of them), each placed from
// position 0 with its X as the offset along the edge. 1 done; 0 failed; -1
// when the file is missing (said here).
int macro_places(FixingTables& tables, const OBFIX_ORDER& o, double d, const FIXING_EDGE_CONTEXT& edge,
                 std::vector<FIXING_PLACE>* out) {
  const std::string folder = macro_folder(tables);
  const auto path = file_in(folder, o.HOTable);
  if (!path) {
    say(kNoModelFile, folder + o.HOTable);
    // Kept apart from 0 so that the caller does not add a second message to the one just shown.
    return -1;
  }
  const int kept_error = app_state.mac_error_code;
  // The variables must be in place before the macro starts. The scope flags are already restored
  // when it runs, so it works in the scope of the command.
  bool ok = prepare_macro(o, d, edge) && TObjRunModuleMacro(path->c_str(), "", 0, nullptr) == 3;
  if (ok) {
    GlobalNames global;
    double count = 0;
    const MAC_REF r = mac_lookup_var("numfixmac", 1, 0);
    if (!r || !mac_get_number(r, &count)) count = 0;
    // The macro's count is cut to a whole number and held within the arrays' bounds.
    const int n = std::clamp(static_cast<int>(count), 0, kMacroPieces);
    // An unreadable element ends the loop as a failure, but pieces already added stay in the plan.
    // An unknown hole is only reported and skipped.
    for (int k = 1; k <= n && ok; ++k) {
      double id = 0, x = 0, y = 0, z = 0;
      ok = read_element(kMacroArrays[0], k, &id) && read_element(kMacroArrays[1], k, &x) &&
           read_element(kMacroArrays[2], k, &y) && read_element(kMacroArrays[3], k, &z);
      if (!ok) break;
      OBFIX_HOLE* hole = hole_in(tables, static_cast<std::int32_t>(id));
      if (!hole) {
        say(kNoHole, static_cast<std::int32_t>(id));
        continue;
      }
      out->push_back({hole, 0, 0, x, y, z});
    }
  }
  // The rule's failure is said by the caller; the running macro goes on.
  if (!ok) app_state.mac_error_code = kept_error;
  return ok ? 1 : 0;
}

}  // namespace

// The row names its order by HFB and, for types 1, 2 and 4, its hole by HFIDH; the other types get
// holes from the table or the macro. A missing order or hole is reported and gives an empty plan,
// while an unknown type gives one silently.
std::vector<FIXING_PLACE> FixingSpreadPlan(FixingTables& tables, const OBFIX_FIX& row, double d, double mn, double mx,
                                           const FIXING_EDGE_CONTEXT& edge) {
  std::vector<FIXING_PLACE> places;
  const OBFIX_ORDER* o = order_in(tables, row.HFB);
  if (!o) {
    say(kNoOrder, row.HFB);
    return places;
  }
  OBFIX_HOLE* hole = nullptr;
  if (o->HOType == 1 || o->HOType == 2 || o->HOType == 4) {
    hole = hole_in(tables, row.HFIDH);
    if (!hole) {
      say(kNoHole, row.HFIDH);
      return places;
    }
  }
  // Must come before the Rule is built, as its margins are derived from mn and mx.
  if (digit(o->HOMarg, 3) != 0) mn = mx = 0;
  // A negative mn widens the left margin: HOLLeft 30 with mn -5 gives 35. A positive mx does the
  // same on the right.
  const Rule r{*o, d, mn, mx, o->HOLLeft - mn, o->HOLRight + mx, digit(o->HOMarg, 0)};
  std::vector<double> xs;
  int pattern = digit(o->HOMarg, 2);
  switch (o->HOType) {
    case 1: by_count(r, &xs, &pattern); break;
    case 2:
      if (!by_step(r, &xs)) say(kRuleFailed);
      break;
    case 3: by_table(tables, *o, d, &places); return places;
    case 4:
      ends_and_between(r, &xs);
      // Mirroring goes by index, which says nothing about the place on the edge for this type's
      // list.
      pattern = 0;
      break;
    case 5:
    case 6:
      if (o->HOTable.empty()) say(kNoMacroName, row.HFB);
      else if (macro_places(tables, *o, d, edge, &places) == 0) say(kRuleFailed);
      return places;
    default: return places;
  }
  const int n = static_cast<int>(xs.size());
  // The row's HFX, HFY and HFZ are the same offsets for every piece; only the position and the
  // mirror flag vary.
  for (int k = 0; k < n; ++k) places.push_back({hole, xs[k], mirrored(pattern, k, n), row.HFX, row.HFY, row.HFZ});
  return places;
}

// The third point is P1 moved along (P3 - P1) x (P2 - P1), so it stands square to the panel's
// plane. P1 at the origin, P2 (1,0,0) and P3 (0,1,0) give (0,0,-1). P3 must lie off the line P1P2,
// or the product is zero and no plane is defined.
MAT4 FixingEdgeFrame(const D_POINT& p1, const D_POINT& p2, const D_POINT& p3) {
  const D_POINT a{p3.x - p1.x, p3.y - p1.y, p3.z - p1.z}, e{p2.x - p1.x, p2.y - p1.y, p2.z - p1.z};
  const D_POINT normal{a.y * e.z - a.z * e.y, a.z * e.x - a.x * e.z, a.x * e.y - a.y * e.x};
  const D_POINT in_plane{p1.x + normal.x, p1.y + normal.y, p1.z + normal.z};
  MAT4 frame;
  ucs_from_three_points(&p1, &p2, &in_plane, &frame);
  return frame;
}

// Works in the edge's own coordinates, with x running from P1, and goes to world coordinates last.
// The order of the steps matters, since each acts on the result of those before it.
MAT4 FixingPieceMatrix(const OBFIX_HOLE& hole, double x, int mirror, const D_POINT& p1, const D_POINT& p2,
                       const D_POINT& p3, double t, int side, double dx, double dy, double dz) {
  MAT4 m;
  mat4_identity(&m);
  // Turned before it is moved, so the piece rotates about its own origin.
  mat4_rotate_axis(&m, 1, hole.HLAlf);
  // HLKY and HLKZ are shares of the panel thickness, added to the fixed offsets: t 16 with HLKY
  // 0.5 contributes 8.
  const D_POINT q{x + dx, dy + hole.HLKY * t + hole.HLY, dz + hole.HLKZ * t + hole.HLZ};
  mat4_translate(&m, &q);
  // The turning axis passes through the piece's own position, so a half turn keeps its place along
  // the edge.
  const D_POINT axis_point{x + dx, 0, 0}, up{0, 0, 1};
  // Two half turns cancel: only one of the flag and the side turns the piece.
  if ((fixing_half_turn != 0) != (side != 0)) mat4_rotate_about_line(&m, &axis_point, &up, std::numbers::pi);
  if (mirror) {
    // Mirrors about x, not x + dx, so the offset changes side too: with x 100 and dx 5 the piece
    // moves from 105 to 95.
    const D_POINT back{-x, 0, 0}, forth{x, 0, 0};
    mat4_translate(&m, &back);
    mat4_scale_axis(&m, 1, -1);
    mat4_translate(&m, &forth);
  }
  const MAT4 frame = FixingEdgeFrame(p1, p2, p3);
  mat4_premultiply(&m, &frame);
  return m;
}

// Returns the number of pieces actually added, 0 when no tables are loaded.
int SpreadFixingRow(const OBFIX_FIX& row, ENT_HEADER* group, const D_POINT& p1, const D_POINT& p2, const D_POINT& p3,
                    std::int32_t contour, std::int32_t element, double t, int side, double mn, double mx,
                    std::int32_t karkas) {
  FixingTables* tables = fixing_tables();
  if (!tables) return 0;
  const double d = std::hypot(p2.x - p1.x, p2.y - p1.y, p2.z - p1.z);
  // The panel is taken from the group's owner, so the group must already belong to its panel for a
  // type 6 macro to receive it.
  const FIXING_EDGE_CONTEXT edge{group ? group->owner : nullptr, contour, element};
  int placed = 0;
  for (const FIXING_PLACE& p : FixingSpreadPlan(*tables, row, d, mn, mx, edge))
    placed += PlaceFixingPiece(p.hole, p.x, p.mirror, p1, p2, p3, t, side, p.dx, p.dy, p.dz, group, karkas);
  return placed;
}

namespace {

// The hole's model as one object, loaded once from the tables' folder.
ENT_HEADER* hole_model(OBFIX_HOLE* hole) {
  // Only a successful load is remembered; after a failure the next piece with this hole tries
  // again and reports again.
  if (hole->loaded_model) return hole->loaded_model;
  const FixingTables* tables = fixing_tables();
  if (!tables || hole->model_file.empty()) return nullptr;
  const auto path = file_in(tables->folder, hole->model_file);
  if (!path) {
    say(kNoModelFile, tables->folder + hole->model_file);
    return nullptr;
  }
  ENT_LIST inserted;
  lst_init(&inserted);
  if (block_insert_from_file(path->c_str(), 0, nullptr, 0, &inserted, 0, nullptr) != 3 || !inserted.first) {
    obj_destroy_list(&inserted);
    return nullptr;
  }
  ENT_HEADER* model = nullptr;
  // A file holding exactly one group is used as it is, and taken off the list so that the model
  // outlives it. Anything else is wrapped in a new group, which needs its box computed.
  if (inserted.count == 1 && inserted.first->type == OT_GROUP) {
    model = inserted.first;
    lst_remove(&inserted, model);
  } else {
    model = omod_group_take(&inserted);
    if (model) FixingGroupBox(model);
  }
  if (!model) obj_destroy_list(&inserted);
  hole->loaded_model = model;
  return model;
}

}  // namespace

int PlaceFixingPiece(OBFIX_HOLE* hole, double x, int mirror, const D_POINT& p1, const D_POINT& p2, const D_POINT& p3,
                     double t, int side, double dx, double dy, double dz, ENT_HEADER* group, std::int32_t karkas) {
  // Pieces can only be members of a group; anything else counts as nothing placed.
  if (!hole || !group || group->type != OT_GROUP) return 0;
  const MAT4 m = FixingPieceMatrix(*hole, x, mirror, p1, p2, p3, t, side, dx, dy, dz);
  ENT_HEADER* model = hole_model(hole);
  if (!model) return 0;
  ENT_HEADER* copy = nullptr;
  // The cached model serves every later piece of this hole, so only a copy is ever transformed.
  if (!obj_copy_tree(model, &copy, 0, nullptr) || !copy) return 0;
  // A mirroring matrix reverses handedness, so the copy's orientation is flipped to match. The
  // hook may be unset, and the step is then skipped.
  if (mirror && furn_elem_seams.orientation.flip) furn_elem_seams.orientation.flip(copy);
  obj_transform_tree(copy, &m);
  copy->owner = group;
  // The group takes the copy as a member here, but its box is not recomputed; FixingGroupBox does
  // that separately.
  lst_append_in_slot(0, &ent_data_as<COMPOSITE_DATA>(group)->members, copy);
  SetFixingPieceAttributes(karkas, copy, hole);
  return 1;
}

void FixingGroupBox(ENT_HEADER* group) {
  auto* d = ent_data_as<COMPOSITE_DATA>(group);
  MAT4 to_own;
  // A placement that cannot be inverted leaves the old box untouched.
  if (!mat4_invert(&d->placement, &to_own)) return;
  // Starts inside out so that the first member sets both corners. A group without measurable
  // members keeps this empty box.
  D_POINT box[2] = {{GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN},
                    {GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX}};
  for (ENT_HEADER* m = d->members.first; m; m = m->links[0].next) {
    D_POINT lo{}, hi{};
    // Extents are taken through the inverse placement, which puts the box in the group's own
    // coordinates. Members with no extents are passed over so they cannot distort it.
    if (!obj_extents_tr(m, &lo, &hi, &to_own) || lo.x > hi.x) continue;
    box_extend(&lo, box);
    box_extend(&hi, box);
  }
  d->box[0] = box[0];
  d->box[1] = box[1];
}

void SetFixingPieceAttributes(std::int32_t karkas, ENT_HEADER* piece, const OBFIX_HOLE* hole) {
  elem_attr_set_number(piece, "ObjType", 0);
  elem_attr_set_number(piece, "PlaceType", 0);
  elem_attr_set_number(piece, "KarkasNumb", karkas);
  elem_attr_set_text(piece, "FurnType", "040400");
  elem_attr_set_number(piece, "AutoPlace", 1);
  elem_attr_set_text(piece, "UnitCode", "9100");
  // Without a hole the piece keeps the general attributes but gets no price or name from here.
  if (!hole) return;
  elem_attr_set_number(piece, "PriceID", hole->HLFix);
  if (!hole->material_name.empty()) elem_attr_set_text(piece, "ElemName", hole->material_name.c_str());
}
