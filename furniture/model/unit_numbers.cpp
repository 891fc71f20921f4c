/*
 * Numbers the scene's furniture units and measures panels and long elements for the exports.
 * Numbering is one walk in which an enclosing unit gets its number before its members, so that
 * they can read it from their owners; a run record carries the counters through the recursion. The
 * measuring functions work from unpacked panel data, or from an element description joined with
 * catalogue names and whatever the long-element slots supply.
 */
#include "furniture/model/unit_numbers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "furniture/attrs/attr_defs.h"
#include "furniture/catalogue/db_records.h"
#include "furniture/catalogue/requests.h"
#include "furniture/elements/elem_attr.h"
#include "core/text/resfield.h"
#include "furniture/catalogue/memory/catalogue.h"
#include "furniture/elements/elem_desc.h"
#include "furniture/model/seams.h"
#include "geom/curves/contour.h"
#include "geom/curves/contour_prim.h"
#include "geom/curves/seg2d.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_seams.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_table.h"
#include "scene/panel/pnl_build.h"
#include "scene/panel/pnl_codes.h"
#include "scene/panel/pnl_work.h"

namespace {

bool carries(const ENT_HEADER* object, const char* name) { return elem_attr_present(object, name) != 0; }

struct NumberingRun {
  // Goes on across top-level objects, while the position below starts again at each of them.
  double running = 1;
  std::int32_t position = 0;  // nested units of the current top-level object
};

// The "NUnit" of the nearest enclosing object that has one; 0 without.
double enclosing_unit(const ENT_HEADER* object) {
  // The search begins at the owner, so a unit never reads back the number it has just been given.
  for (const ENT_HEADER* o = object->owner; o; o = o->owner) {
    double v = 0;
    if (elem_attr_get_number(o, FurnAttrName(FA_NUnit), &v)) return v;
  }
  return 0;
}

// Two units directly inside a first unit give "NUnit" 1, 2, 3 and "ULayers" 0, 1, 1; the nested
// two get "PorNumber" 1 and 2. An object that is no unit takes no number, but its members are
// still walked.
void number_unit(ENT_HEADER* object, int depth, NumberingRun* run) {
  if (HasAttrOrSmallValue(FurnAttrName(FA_ObjType), FurnAttrName(FA_UnitCode), object)) {
    elem_attr_set_number(object, FurnAttrName(FA_NUnit), run->running);
    run->running += 1;
    elem_attr_set_number(object, FurnAttrName(FA_ULayers), enclosing_unit(object));
    // Top-level units keep their own number; nested ones count within it,
    // whatever that number is.
    if (depth > 1) elem_attr_set_number(object, FurnAttrName(FA_PorNumber), ++run->position);
  }
  if (object->type != OT_GROUP) return;
  for (ENT_HEADER* m = ent_data_as<COMPOSITE_DATA>(object)->members.first; m; m = m->links[0].next)
    number_unit(m, depth + 1, run);
}

void number_object(ENT_HEADER* object, NumberingRun* run) {
  // A nested unit at any depth draws on this same counter, so it must be cleared before each
  // top-level object.
  run->position = 0;
  number_unit(object, 1, run);
}

}  // namespace

int HasAttrOrSmallValue(const char* value_name, const char* presence_name, const ENT_HEADER* object) {
  if (!object) return 0;
  // Presence decides first: an object with the presence attribute counts as a unit whatever its
  // value attribute holds.
  if (carries(object, presence_name)) return 1;
  if (!carries(object, value_name)) return 0;
  double v = 0;
  return !elem_attr_get_number(object, value_name, &v) || v <= 9 ? 1 : 0;
}

int ReadTextAttr(const char* name, const ENT_HEADER* object, char* out, int limit) {
  std::string text;
  if (!out || limit < 1 || !elem_attr_get_text(object, name, &text)) return 0;
  // A limit of 250 keeps at most 249 characters, and a limit of 1 gives an empty text; longer text
  // is cut without notice.
  const std::size_t keep = std::min<std::size_t>(text.size(), static_cast<std::size_t>(std::min(limit, 512) - 1));
  std::memcpy(out, text.data(), keep);
  out[keep] = '\0';
  return 1;
}

namespace {

// The numbers belong to the export, not to the user's work: writing them
// leaves the scene's changed mark as it was.
class QuietNumbering {
 public:
  // The hook is taken out for the lifetime of this guard and put back by the destructor, so the
  // guard must exist before the first number is written.
  QuietNumbering() : mark_(model_seams.mark_modified) { model_seams.mark_modified = nullptr; }
  ~QuietNumbering() { model_seams.mark_modified = mark_; }
  QuietNumbering(const QuietNumbering&) = delete;
  QuietNumbering& operator=(const QuietNumbering&) = delete;

 private:
  void (*mark_)();
};

}  // namespace

int RenumberUnitsForExport() {
  const ElemAttrNames names;
  const QuietNumbering quiet;
  NumberingRun run;
  // One run record serves the whole list; a new one for each object would start the numbers from 1
  // again.
  for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) number_object(e, &run);
  return 1;
}

int RenumberUnitsInObject(ENT_HEADER* object) {
  if (!object) return 0;
  const ElemAttrNames names;
  const QuietNumbering quiet;
  NumberingRun run;
  number_object(object, &run);
  return 1;
}

int PanelSideLengths(const CONTOUR* outline, double lengths[8]) {
  std::fill(lengths, lengths + 8, 0.0);
  if (!outline || !outline->points) return 0;
  const std::int32_t n = outline->point_count;
  for (std::int32_t i = 0; i < n; ++i) {
    const CNT_PT p = outline->points[i];
    // The point that begins an element carries its code. Two lines of 200 and 150 coded for side 3
    // give 350 in lengths[2]; points with a side outside 1 to 8 are passed over, which also keeps
    // the index in range.
    const std::int32_t side = code_high(static_cast<std::int32_t>(p.tag));
    if (side < 1 || side > 8) continue;
    double length = 0;
    // A line needs the next point and an arc the next two. Nothing wraps round from the last point
    // to the first, so an outline has to repeat its start point for its closing edge to be
    // counted.
    if ((p.flags & CNT_PT_LINE) && i + 1 < n) {
      const CNT_PT q = outline->points[i + 1];
      length = std::hypot(q.x - p.x, q.y - p.y);
    } else if ((p.flags & CNT_PT_ARC) && i + 2 < n) {
      CNT_PRIM arc{};
      arc.kind = CNTP_ARC;
      arc.g.arc[0] = {p.x, p.y, 0};
      arc.g.arc[1] = {outline->points[i + 1].x, outline->points[i + 1].y, 0};
      arc.g.arc[2] = {outline->points[i + 2].x, outline->points[i + 2].y, 0};
      length = seg2d_arc_length(&arc);
    } else {
      continue;
    }
    lengths[side - 1] += length;
  }
  return 1;
}

int ObjectPanelSideLengths(ENT_HEADER* object, double lengths[8]) {
  // Cleared before any test, so a caller that ignores the result reads zeros after a failure.
  std::fill(lengths, lengths + 8, 0.0);
  while (object && object->type == OT_GROUP) object = ent_data_as<COMPOSITE_DATA>(object)->members.first;
  // An empty group ends the descent with null and is refused here as well.
  if (!object || object->type != OT_PANEL) return 0;
  PNL_WORK view, work;
  if (!pnl_work_unpack(&view, ent_data_as<PNL_PACKED>(object), 0)) return 0;
  const int copied = pnl_work_copy(&view, &work);
  // The view is released before the copy's result is looked at, so both ways out free it; from
  // here on only the copy is used.
  pnl_work_release(&view);
  if (!copied) return 0;
  CONTOUR outline{};
  double corners[8] = {};
  double size = 0;
  std::int32_t failures = 0;
  int ok = pnl_outline_build(&work, &outline, corners, &size, &failures);
  if (ok) ok = PanelSideLengths(&outline, lengths);
  // Reached whether or not the outline was built, so its points and the working copy are freed in
  // both cases.
  cnt_free_points(&outline);
  pnl_work_release(&work);
  return ok;
}

OID ElemDescMaterial(const ElemDesc& d) {
  switch (d.kind) {
    case 1:
      return oid_of(d.panel.material);
    case 4:
      return oid_of(d.rail.material);
    default:
      return oid_of(d.profile.profile);
  }
}

int DbBridgeGetLongMaterialNames(const ElemDesc& d, std::string* long_name, OID* long_id, std::string* material_name,
                                 OID* material_id) {
  DB_LONG_INFO l{};
  const OID element = oid_of(d.element);
  if (!DbBridgeGetLongById(&l, &element)) return 0;
  *long_name = std::string(l.name, strnlen(l.name, sizeof l.name)) + " ";
  DB_MATERIAL_INFO m{};
  const OID material = ElemDescMaterial(d);
  // A panel's material is asked for with 1 as the last argument, those of the other kinds with 2.
  if (!DbBridgeGetMaterial(&m, &material, d.kind == 1 ? 1 : 2)) return 0;
  *material_name = std::string(m.name, strnlen(m.name, sizeof m.name));
  *long_id = l.id;
  *material_id = m.id;
  return 1;
}

// Fills the record in two steps: sizes and end cuts by the element's kind, then names and ids from
// the catalogue. The second step may fail without changing the result 1; the name then stays the
// resource text set at the start.
int LongElementCutData(ENT_HEADER* object, LongCutData* out) {
  *out = LongCutData{};
  out->name = txt_res_field(29470, 0);
  ElemDesc d;
  if (!object || !ElemDescFromObject(object, &d, 0)) return 0;
  out->kind = d.kind;
  out->sub_kind = d.sub_kind;
  double length = 0, width = 0;
  // With no resolver, or when it fails, the catalogue sizes are not used and y and z keep their
  // initial values.
  const bool resolved = furn_model_seams.longs.resolve && furn_model_seams.longs.resolve(&d, &length, &width);
  auto end_of = [&](int k, const ElemEnd& e) {
    out->type[k] = e.mitre;
    out->params[k][0] = e.angle;
  };
  switch (d.kind) {
    case 1:
      out->x = out->cut_length = d.panel.sizes[0];
      // The panel's catalogue length is reduced by two of its own sizes: 600 with sizes of 2 and 2
      // gives a y of 596.
      if (resolved) out->y = length - d.panel.sizes[2] - d.panel.sizes[3], out->z = width;
      for (int k = 0; k < 4; ++k) {
        out->type[k] = d.panel.corners[k].cut.type;
        for (int v = 0; v < 4; ++v) out->params[k][v] = d.panel.corners[k].cut.v[v];
      }
      break;
    case 2: {
      out->x = d.profile.length;
      double start = 0, finish = 0;
      if (furn_model_seams.longs.end_cut_reductions) furn_model_seams.longs.end_cut_reductions(&d, &start, &finish);
      // A length of 2000 with reductions of 30 and 20 gives a cut length of 1950; without the slot
      // both reductions are 0 and the full length stays.
      out->cut_length = out->x - start - finish;
      if (resolved) out->y = width, out->z = length;
      // A profile has two ends only, and they take places 2 and 3 of the four that a panel fills
      // with its corners.
      end_of(2, d.profile.start);
      end_of(3, d.profile.finish);
      break;
    }
    case 3: {
      out->x = d.profile.length;
      double own = 0;
      // The "Length" attribute of the enclosing group is preferred, then the element's own, and
      // last the description's length.
      const ENT_HEADER* holder = object->owner && object->owner->type == OT_GROUP ? object->owner : object;
      const char* length = FurnAttrName(FA_Length);
      out->cut_length =
          elem_attr_get_number(holder, length, &own) || elem_attr_get_number(object, length, &own) ? own : out->x;
      break;
    }
    default:
      out->x = out->cut_length = d.rail.dims[0];
      break;
  }
  std::string long_name, material_name;
  OID long_id{}, material_id{};
  if (DbBridgeGetLongMaterialNames(d, &long_name, &long_id, &material_name, &material_id)) {
    out->name = long_name + material_name;
    out->material_name = material_name;
    out->long_id = db_oid_number(long_id);
    const std::int32_t price = db_oid_number(material_id);
    // A negative id is resolved through the catalogue in memory, or becomes 0 when none is loaded.
    out->price_id = price >= 0 ? price : catmem_catalogue ? catmem_catalogue->Resolve(price) : 0;
  }
  ElemDescFree(&d);
  return 1;
}
