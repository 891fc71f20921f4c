/*
 * Fills closed planar curves with a line pattern and keeps a record on the result, from which it
 * can be built again without the curves. The command collects curves or one existing hatch, and
 * the build turns them into records, one per plane. For each record the fill routine calls back
 * with single lines, which reach the current work record through a file-wide pointer and gather in
 * a stream that is cut into Frames. Finished hatches wait in a separate list and join the scene
 * only when every record succeeded.
 */
#include "commands/construct/hatch/hatch_command.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/containers/barr.h"
#include "core/containers/bstream.h"
#include "core/msg/msg.h"
#include "render/views/display_switches.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "geom/curves/curves_state.h"
#include "geom/model/approx_settings.h"
#include "geom/model/curve_collect.h"
#include "geom/model/curve_ends.h"
#include "geom/model/curve_plane.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_seams.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "input/select/typeset.h"
#include "macro/obj_refs.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"
#include "scene/drafting/draft_info.h"
#include "scene/frameobj/frame_items.h"
#include "scene/undo/undo.h"
#include "ui/select/pick_prompt.h"
#include "ui/select/sel_prompt.h"

// Shared by new and edited hatches: picking a hatch to edit overwrites it with that hatch's style,
// and the next build reads it from here.
HATCH_STYLE hatch_style;
HATCH_SEAMS hatch_seams;

namespace {

constexpr std::int32_t kHatch = 1062, kKwStyle = 17319, kKwEdit = 17200;
constexpr int kHatchPrompt = 15710, kHatchEditPrompt = 15831, kMsgTooDense = 13350, kMsgRecordTooLong = 12700;
// Four bytes without a closing zero, so it is compared by length and not as a string.
constexpr char kHatchTag[4] = {'D', 'A', 'S', 'H'};

// Appends the raw bytes of the value. The type decides how many, which is why callers cast to the
// exact width the record needs.
template <typename T>
void hatch_put(std::vector<std::uint8_t>* out, T v) {
  std::uint8_t b[sizeof(T)];
  std::memcpy(b, &v, sizeof v);
  out->insert(out->end(), b, b + sizeof b);
}
// Copied bytewise because the record packs its fields without gaps, so a double may start at an
// odd offset such as 25.
template <typename T>
T hatch_get(const std::uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The pattern used when the drafting record holds none of that number:
// one family of solid lines 3 units apart.
std::vector<std::uint8_t> hatch_default_pattern() {
  // Ten head bytes with the number of families in byte 9, then for each family a count byte and
  // that many doubles, the fifth being the spacing: 10 + 1 + 40 = 51 bytes here.
  std::vector<std::uint8_t> p(10, 0);
  p[9] = 1;
  p.push_back(5);
  for (double v : {0.0, 0.0, 0.0, 0.0, 3.0}) hatch_put(&p, v);
  return p;
}

// An item shorter than the ten head bytes has no family count and is replaced by the default, as
// is a missing one. The buffer is cut to the real length, which later serves as the pattern's
// size.
std::vector<std::uint8_t> hatch_pattern(std::uint16_t number) {
  if (drafting_state.draft_info) {
    std::vector<std::uint8_t> buffer(DRAFT_WORK_SIZE);
    std::int32_t length = 0;
    if (draft_get_item(DRAFT_LIST_HATCHES, number, buffer.data(), &length) && length >= 10) {
      buffer.resize(static_cast<std::size_t>(length));
      return buffer;
    }
  }
  return hatch_default_pattern();
}

// Whether a family of the pattern at this scale lies closer than the limit.
bool hatch_too_dense(const std::vector<std::uint8_t>& p, double scale, double limit) {
  // Steps from family to family by the count byte. The fifth double, 32 bytes in, is the spacing:
  // 3 at scale 0.5 gives 1.5 to hold against the limit. A family with fewer than five values has
  // no spacing and is passed over; data that ends early ends the check.
  std::size_t at = 10;
  for (int f = 0; f < p[9] && at < p.size(); ++f) {
    const int n = p[at++];
    if (at + 8 * static_cast<std::size_t>(n) > p.size()) return false;
    if (n >= 5 && std::fabs(hatch_get<double>(&p[at + 32]) * scale) < limit) return true;
    at += 8 * static_cast<std::size_t>(n);
  }
  return false;
}

// The build's work record, which the line emitter reaches.
struct HatchWork {
  // The boundary's height in plane coordinates, given to both ends of a line before the plane
  // matrix turns them into the model.
  double z = 0;
  MAT4 plane;
  BSTREAM stream;
  ENT_LIST frames{};
  // Lines in the stream that are not yet in a Frame.
  std::int16_t count = 0;
};
// Set only while the fill runs, as it points to a local of hatch_one.
HatchWork* g_hatch_work = nullptr;

// The count goes by address because the emitter carries on from the value left there.
ENT_HEADER* hatch_frame_of_stream(HatchWork* w) {
  const ENT_DEFAULTS& d = scene_state.ent_defaults;
  return frame_from_stream(&w->stream, &w->count, d.colour, d.line_width);
}

// The user pointer is not needed, as the emitter finds its work through the file-wide pointer.
int hatch_fill_cb(double x1, double y1, double x2, double y2, void*) { return hatch_emit_line(x1, y1, x2, y2); }

// A curve group: closed planar curves of one plane.
struct HatchGroup {
  D_POINT normal;
  // Signed to go with the normal of the group's first curve.
  double d;
  std::vector<ENT_HEADER*> curves;
};

// A circle has no ends to ask for and counts as closed; any other curve must report ends with the
// closed flag.
bool hatch_curve_closed(ENT_HEADER* e) {
  std::uint16_t kind = 0;
  return e->type == OT_CIRCLE || (geo_curve_endpoints(e, &kind) && (kind & CURVE_CLOSED));
}

// The selected closed planar curves grouped by plane; false when one is
// neither closed nor planar.
bool hatch_collect_groups(std::vector<HatchGroup>* groups) {
  const double e = geo_tolerance;
  for (ENT_HEADER* c = scene_state.scene_selection.first; c; c = c->links[1].next) {
    double plane[4] = {}, line[6] = {};
    if (!hatch_curve_closed(c) || obj_plane_get(c, plane, line) != 1) {
      // One unsuitable curve refuses the whole selection.
      msg_show(13111, nullptr, 0);
      return false;
    }
    D_POINT n{plane[0], plane[1], plane[2]};
    bool placed = false;
    for (HatchGroup& g : *groups) {
      // Planes match also with opposite normals, in which case the distance changes sign: (0,0,1)
      // with 5 and (0,0,-1) with -5 give the dot product -1 and compare 5 with 5, so they are one
      // plane.
      const double dot = vec3_dot(&g.normal, &n);
      if (std::fabs(std::fabs(dot) - 1) < geo_angle_tolerance && std::fabs(g.d - (dot > 0 ? plane[3] : -plane[3])) < e) {
        g.curves.push_back(c);
        placed = true;
        break;
      }
    }
    if (!placed) groups->push_back(HatchGroup{n, plane[3], {c}});
  }
  return true;
}

// While it lives, the approximation value of curves and bodies (and the
// sampling step the curve collection reads) is the display's one.
class HatchSampling {
 public:
  // The old values are saved in the initialisers, before the body replaces them. An accuracy that
  // is zero, negative or not finite leaves both settings as they are.
  HatchSampling() : deviation_(approx_settings.approx_chord_deviation), step_(curves_state.curve_sample_step) {
    const double v = display_accuracy();
    if (v > 0 && std::isfinite(v)) {
      approx_settings.approx_chord_deviation = v;
      curves_state.curve_sample_step = v;
    }
  }
  // Being a destructor, it restores the settings also on the early returns of the sampling.
  ~HatchSampling() {
    approx_settings.approx_chord_deviation = deviation_;
    curves_state.curve_sample_step = step_;
  }
  // A copy would write the saved values back a second time, at the end of its own life.
  HatchSampling(const HatchSampling&) = delete;
  HatchSampling& operator=(const HatchSampling&) = delete;

 private:
  double deviation_, step_;
};

// The plane matrix turning the normal onto z, and the group's boundary in plane coordinates.
bool hatch_boundary(const HatchGroup& g, HATCH_RECORD* r) {
  // The plane faces the viewer of the current view, so that the pattern's
  // angle reads as the user sees it.
  D_POINT normal = g.normal;
  if (views_state.view_current) {
    // A direction is seen as the difference of two transformed points, which cancels the view's
    // shift: origin at depth 4 and normal at depth 3 mean that the normal points away, and it is
    // reversed.
    const D_POINT origin{0, 0, 0};
    D_POINT o, n;
    view_world_to_view(&origin, &o);
    view_world_to_view(&normal, &n);
    if (n.z < o.z) normal = {-normal.x, -normal.y, -normal.z};
  }
  MAT4 to_local;
  if (!ocs_from_extrusion(&normal, &r->plane, &to_local)) return false;
  // The boundary is sampled at the display's approximation value, not the
  // bodies' one: both holders of the latter take it and get theirs back.
  const HatchSampling sampling;
  bool first = true;
  for (ENT_HEADER* c : g.curves) {
    BARR pts;
    if (!obj_collect_curves(&pts, c, 0)) return false;
    D_POINT prev{};
    for (std::int32_t i = 0; i < pts.count; ++i) {
      D_POINT p;
      const CURVE_PT cp = curve_pt_at(&pts, i);
      mat4_xform_point(&to_local, &cp.p, &p);
      // The curves share one plane, so the first point's height holds for the whole group.
      if (first) r->z = p.z;
      first = false;
      // Edges join neighbouring points of the same curve, so 5 points give 4 edges and no edge
      // leads from one curve to the next.
      if (i > 0) r->edges.push_back(HATCH_EDGE{prev.x, prev.y, p.x, p.y});
      prev = p;
    }
    barr_free(&pts);
  }
  return !r->edges.empty();
}

// The hatch object from the work's Frames: one Frame, or a Group of them.
ENT_HEADER* hatch_object(HatchWork* w) {
  // The lines still in the stream make the last, partly filled Frame.
  if (w->count > 0) {
    ENT_HEADER* f = hatch_frame_of_stream(w);
    if (!f) return nullptr;
    lst_append_in_slot(0, &w->frames, f);
  }
  // No lines at all; the caller tells this from a failure by the empty count and list.
  if (w->frames.count == 0) return nullptr;
  if (w->frames.count == 1) {
    ENT_HEADER* f = w->frames.first;
    lst_remove_in_slot(0, &w->frames, f);
    return f;
  }
  ENT_HEADER* g = obj_alloc(OT_GROUP);
  if (!g) return nullptr;
  auto* gd = ent_data_as<GROUP_DATA>(g);
  mat4_identity(&gd->placement);
  // Starts inside-out and takes in both corners of each Frame's box.
  D_POINT box[2] = {{GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN},
                    {GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX}};
  while (ENT_HEADER* f = w->frames.first) {
    lst_remove_in_slot(0, &w->frames, f);
    f->owner = g;
    lst_append_in_slot(0, &gd->members, f);
    box_extend(&ent_data_as<FRAME_DATA>(f)->box[0], box);
    box_extend(&ent_data_as<FRAME_DATA>(f)->box[1], box);
  }
  gd->box[0] = box[0];
  gd->box[1] = box[1];
  return g;
}

// Null for other types, and then no placement is carried over.
MAT4* hatch_placement(ENT_HEADER* e) {
  if (e->type == OT_FRAME) return &ent_data_as<FRAME_DATA>(e)->placement;
  if (e->type == OT_GROUP) return &ent_data_as<GROUP_DATA>(e)->placement;
  return nullptr;
}

// The rebuilt hatch takes the old one's place and drawing attributes; by-layer
// or unset values of an old Group become the current ones on a new Frame.
void hatch_take_place(ENT_HEADER* old, ENT_HEADER* made) {
  // The new lines come from the stored plane and boundary, so the placement the old object has by
  // now must be carried over, or the hatch would jump back.
  if (MAT4* from = hatch_placement(old))
    if (MAT4* to = hatch_placement(made)) *to = *from;
  const ENT_DEFAULTS& d = scene_state.ent_defaults;
  made->layer = old->layer;
  made->colour = old->colour;
  made->line_type = old->line_type;
  made->line_scale = old->line_scale;
  made->line_width = old->line_width;
  if (old->type == OT_GROUP && made->type == OT_FRAME) {
    if (made->layer == LAYER_NONE) made->layer = d.layer;
    if (made->colour == COLOUR_BY_LAYER) made->colour = d.colour;
    if (made->line_type == LAYER_NONE) made->line_type = d.line_type;
    if (made->line_scale == 0) made->line_scale = static_cast<float>(d.line_scale);
    if (made->line_width == 0) made->line_width = d.line_width;
  }
  attr_share(old, made);
}

// One plane's hatch into out; the old hatch (when editing) replaced or deleted.
bool hatch_one(const HATCH_RECORD& r, const std::vector<std::uint8_t>& pattern, double scale, ENT_HEADER* old,
               ENT_LIST* out) {
  HatchWork w;
  w.z = r.z;
  w.plane = r.plane;
  bstream_init(&w.stream);
  BARR edges;
  barr_init(&edges, sizeof(HATCH_EDGE));
  bool ok = true;
  // After the first failure the remaining steps are skipped, but the clean-up below still runs.
  for (const HATCH_EDGE& e : r.edges) ok = ok && barr_append(&edges, &e);
  g_hatch_work = &w;
  ok = ok && hatch_fill(&edges, pattern.data(), static_cast<std::int32_t>(pattern.size()), scale, &hatch_fill_cb,
                        nullptr, r.style.angle);
  // Cleared before the work record goes out of scope.
  g_hatch_work = nullptr;
  barr_free(&edges);
  ENT_HEADER* made = ok ? hatch_object(&w) : nullptr;
  // Nothing made is a failure only if lines or Frames are left over. With neither, the pattern
  // simply put no line inside the boundary.
  const bool failed = !ok || (!made && (w.count > 0 || w.frames.count > 0));
  bstream_free(&w.stream);
  // Frames that went into the result are already unlinked, so this destroys only leftovers of a
  // failure.
  obj_destroy_list(&w.frames);
  if (failed) {
    if (made) obj_destroy(made, nullptr);
    return false;
  }
  // An edit that yields no lines removes the old hatch and still succeeds, with nothing added to
  // the list.
  if (!made) {
    if (old) obj_delete_from_scene(old);
    return true;
  }
  const std::vector<std::uint8_t> block = hatch_record_block(r);
  if (block.empty()) {
    // The hatch is kept all the same, but without a record it cannot be picked for editing.
    msg_show(kMsgRecordTooLong, nullptr, 0);
  } else {
    made->blob = blob16_copy(block.data());
  }
  if (old) {
    hatch_take_place(old, made);
    // Last, because its placement and attributes are read just before.
    obj_delete_from_scene(old);
  }
  lst_append_in_slot(0, out, made);
  return true;
}

// The closed-curve filter of the pick: closed and planar curves not selected yet.
ENT_HEADER* hatch_curve_filter(ENT_HEADER* object) {
  // An already selected curve is refused, so it cannot enter the boundary twice. The object itself
  // is returned and not its root, so a curve inside a group can be used on its own.
  if (!object || (object->flags2 & ENT2_SELECTED)) return nullptr;
  double plane[4] = {}, line[6] = {};
  return hatch_curve_closed(object) && obj_plane_get(object, plane, line) == 1 ? object : nullptr;
}

}  // namespace

std::vector<std::uint8_t> hatch_record_block(const HATCH_RECORD& r) {
  const std::size_t size = HATCH_RECORD_HEAD + 32 * r.edges.size();
  // The size must fit the 16-bit field. With 165 bytes ahead of the edges, 2042 edges give 65509
  // and fit, while 2043 give 65541 and yield an empty block.
  if (size >= 65535) return {};
  std::vector<std::uint8_t> out;
  out.reserve(size + 2);
  // The field does not count its own two bytes: 4 edges give 165 + 128 = 293 here and a block of
  // 295 bytes. The order of the fields below is fixed by the offsets in hatch_record_read, so the
  // two must change together.
  hatch_put(&out, static_cast<std::uint16_t>(size));
  out.insert(out.end(), kHatchTag, kHatchTag + 4);
  hatch_put(&out, r.style.angle);
  hatch_put(&out, r.style.scale);
  hatch_put(&out, r.style.pattern);
  hatch_put(&out, r.style.scale_mode);
  hatch_put(&out, r.z);
  for (double v : r.plane.m) hatch_put(&out, v);
  hatch_put(&out, static_cast<std::int32_t>(r.edges.size()));
  for (const HATCH_EDGE& e : r.edges)
    for (double v : {e.x1, e.y1, e.x2, e.y2}) hatch_put(&out, v);
  // The fields fill all but the last two bytes, which are set to zero.
  out.resize(size + 2, 0);
  return out;
}

// Returns 0 for an object without a block, with another tag or with a count that does not fit. The
// record is read into a local first, so the caller's one is then untouched.
int hatch_record_read(const ENT_HEADER* object, HATCH_RECORD* out) {
  const std::uint8_t* b = object ? object->blob : nullptr;
  if (!b) return 0;
  // The block holds its size field and the size it names after it.
  const std::size_t size = hatch_get<std::uint16_t>(b);
  // The size is tested first so that the tag's bytes are known to exist.
  if (size < HATCH_RECORD_HEAD - 2 || std::memcmp(b + 2, kHatchTag, 4) != 0) return 0;
  const std::size_t have = size + 2;
  if (have < HATCH_RECORD_HEAD) return 0;
  // Offset 161 is the sum of the fields before it: 2 size, 4 tag, 16 angle and scale, 2 pattern, 1
  // mode, 8 height and 128 matrix.
  const std::int32_t n = hatch_get<std::int32_t>(b + 161);
  // Dividing the room by 32 instead of multiplying the count keeps a huge count from overflowing;
  // negative ones are sorted out before the cast.
  if (n < 0 || static_cast<std::size_t>(n) > (have - HATCH_RECORD_HEAD) / 32) return 0;
  HATCH_RECORD r;
  r.style.angle = hatch_get<double>(b + 6);
  r.style.scale = hatch_get<double>(b + 14);
  r.style.pattern = hatch_get<std::uint16_t>(b + 22);
  r.style.scale_mode = b[24];
  r.z = hatch_get<double>(b + 25);
  for (int i = 0; i < 16; ++i) r.plane.m[i] = hatch_get<double>(b + 33 + 8 * i);
  for (std::int32_t i = 0; i < n; ++i) {
    const std::uint8_t* p = b + HATCH_RECORD_HEAD + 32 * i;
    r.edges.push_back(HATCH_EDGE{hatch_get<double>(p), hatch_get<double>(p + 8), hatch_get<double>(p + 16),
                                 hatch_get<double>(p + 24)});
  }
  *out = std::move(r);
  return 1;
}

// Takes a line in plane coordinates. 0 means that no fill is running or that the line could not be
// stored.
int hatch_emit_line(double x1, double y1, double x2, double y2) {
  HatchWork* w = g_hatch_work;
  if (!w) return 0;
  const D_POINT a{x1, y1, w->z}, b{x2, y2, w->z};
  D_POINT wa, wb;
  mat4_xform_point(&w->plane, &a, &wa);
  mat4_xform_point(&w->plane, &b, &wb);
  // A line shorter than the tolerance is left out and still counts as success, so the fill goes
  // on.
  if (vec3_equal_tol(&wa, &wb, geo_tolerance)) return 1;
  // A full stream becomes a Frame before the next line goes in, so no Frame exceeds the limit.
  if (w->count >= FRAME_ITEM_LIMIT) {
    ENT_HEADER* f = hatch_frame_of_stream(w);
    if (!f) return 0;
    lst_append_in_slot(0, &w->frames, f);
  }
  const ENT_DEFAULTS& d = scene_state.ent_defaults;
  // Zeroed because the line's two points need not fill the whole payload.
  std::uint8_t payload[BSTREAM_RECORD_PAYLOAD] = {};
  const LINE_DATA line{wa, wb};
  std::memcpy(payload, &line, sizeof line);
  std::int32_t n = w->count;
  if (!bstream_put_record(&w->stream, &n, omod_table.codes[OT_LINE], payload, d.colour, d.line_type,
                          static_cast<float>(d.line_scale), d.line_width))
    return 0;
  // Written back only after the record was stored, so a failed one is not counted.
  w->count = static_cast<std::int16_t>(n);
  return 1;
}

int hatch_build(ENT_LIST* out, int edit) {
  std::vector<HATCH_RECORD> records;
  ENT_HEADER* old = nullptr;
  if (edit) {
    old = scene_state.scene_selection.first;
    if (!old) return 0;
    // Taken out of the selection before it is replaced, since the caller walks that chain
    // afterwards and the old hatch may then be deleted.
    lst_remove_in_slot(1, &scene_state.scene_selection, old);
    old->links[1] = ENT_LINKS{};
    old->flags2 &= static_cast<std::uint16_t>(~ENT2_SELECTED);
    HATCH_RECORD r;
    if (!hatch_record_read(old, &r)) return 0;
    // Only the style is new; plane, height and edges stay as recorded, so the original curves need
    // not exist any more.
    r.style = hatch_style;
    records.push_back(std::move(r));
  }
  const std::vector<std::uint8_t> pattern = hatch_pattern(hatch_style.pattern);
  double scale = hatch_style.scale;
  // In mode 0 the scale is relative to the text height: scale 2 with height 3.5 gives 7. The
  // record keeps the 2, so a later rebuild uses the height valid then.
  if (hatch_style.scale_mode == 0 && drafting_state.draft_info) scale *= drafting_state.draft_info->text_style.height;
  // Checked before any boundary is sampled, as the number of lines grows without bound when the
  // spacing nears zero.
  if (hatch_too_dense(pattern, scale, 10 * geo_tolerance)) {
    msg_show(kMsgTooDense, nullptr, 0);
    return 0;
  }
  if (!edit) {
    std::vector<HatchGroup> groups;
    if (!hatch_collect_groups(&groups)) return 0;
    for (const HatchGroup& g : groups) {
      HATCH_RECORD r;
      r.style = hatch_style;
      if (!hatch_boundary(g, &r)) return 0;
      records.push_back(std::move(r));
    }
  }
  // An edit has exactly one record, so the old hatch is replaced once. On a failure, hatches
  // already finished stay in the list for the caller to destroy.
  for (const HATCH_RECORD& r : records)
    if (!hatch_one(r, pattern, scale, old, out)) return 0;
  return 1;
}

// Without a dialog the current style counts as confirmed.
int hatch_style_edit() { return hatch_seams.style_dialog ? hatch_seams.style_dialog(&hatch_style) : 3; }

// The record sits on the hatch's outermost object, so a pick on one Frame of a Group leads to the
// Group. Null for a locked layer or an object without a readable record.
ENT_HEADER* hatch_pick_filter(ENT_HEADER* object) {
  ENT_HEADER* root = obj_root(object);
  if (!root || (model_seams.ent_on_flagged_layer && model_seams.ent_on_flagged_layer(root, 0))) return nullptr;
  HATCH_RECORD r;
  return hatch_record_read(root, &r) ? root : nullptr;
}

int cmd_hatch() {
  static const std::int32_t options[] = {kKwStyle, kKwEdit, IDLIST_END};
  // Opened before the questions, so each way out below has to cancel or commit it.
  undo_begin_step(kHatch);
  int edit = 0;
  for (;;) {
    sel_reset_request();
    sel_req.root_finder = &hatch_curve_filter;
    bitset_add(&sel_req.allowed_types, omod_table.none);
    bitset_add_list(&sel_req.allowed_types, {OT_PATH, OT_SPLINE, OT_CIRCLE, OT_ARC, OT_POLYLINE});
    const int r = sel_select_objects(0, options, options, txt_load(kHatchPrompt), 0);
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kKwStyle) {
      // Only 0 ends the command; any other answer, a cancelled dialog included, returns to the
      // selection.
      if (hatch_style_edit() == 0) {
        undo_cancel_step();
        return 0;
      }
      continue;
    }
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kKwEdit) {
      sel_reset_request();
      sel_req.root_finder = &hatch_pick_filter;
      bitset_add(&sel_req.allowed_types, omod_table.none);
      bitset_add_list(&sel_req.allowed_types, {OT_FRAME, OT_GROUP});
      int type = 0, picked = 0;
      ENT_HEADER* object = nullptr;
      int p = inp_pick_object(0, txt_load(kHatchEditPrompt), nullptr, nullptr, 0, 0, nullptr, &type, &object, &picked);
      // Run again on the answer, to get from the picked object to the root that holds the record.
      ENT_HEADER* hatch = p == REQ_LABEL && object ? hatch_pick_filter(object) : nullptr;
      if (p == REQ_LABEL && !hatch) {
        msg_show(MSG_PICK_REFUSED, nullptr, 0);
        p = 0;
      }
      HATCH_RECORD record;
      // The dialog starts from the picked hatch's style, which stays current even if the dialog is
      // then left.
      if (hatch && hatch_record_read(hatch, &record)) hatch_style = record.style;
      if (p == REQ_LABEL) p = hatch_style_edit();
      if (p != REQ_LABEL) {
        sel_unhighlight_all();
        undo_cancel_step();
        return p;
      }
      sel_unhighlight_all();
      while (ENT_HEADER* e = scene_state.scene_selection.first) lst_remove_in_slot(1, &scene_state.scene_selection, e);
      // hatch_build takes the first selected object as the hatch to edit, so the selection is
      // reduced to this one.
      lst_append_in_slot(1, &scene_state.scene_selection, hatch);
      edit = 1;
      break;
    }
    if (r != REQ_LABEL) {
      undo_cancel_step();
      return r;
    }
    break;
  }
  sel_unhighlight_all();
  ENT_LIST made{};
  const int built = hatch_build(&made, edit);
  // Done whatever the build's result. The selected flag has to go as well, or hatch_curve_filter
  // would refuse these curves the next time.
  while (ENT_HEADER* e = scene_state.scene_selection.first) {
    lst_remove_in_slot(1, &scene_state.scene_selection, e);
    e->links[1] = ENT_LINKS{};
    e->flags2 &= static_cast<std::uint16_t>(~ENT2_SELECTED);
  }
  if (!built) {
    // None of these is in the scene yet, so destroying them is enough.
    obj_destroy_list(&made);
    undo_cancel_step();
    return 0;
  }
  ENT_HEADER* last = nullptr;
  while (ENT_HEADER* e = made.first) {
    lst_remove_in_slot(0, &made, e);
    obj_set_modified(e);
    obj_add_to_scene(e);
    undo_note_added(e);
    last = e;
  }
  undo_commit_step();
  // Null when the pattern left no lines in any boundary, which still ends as success.
  if (last) obj_store_output(last);
  return 3;
}

void hatch_set_handler() { cmd_set_handler(kHatch, &cmd_hatch); }
