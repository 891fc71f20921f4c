/*
 * Collects from a product's object tree what a section drawing needs, and exports hatches to a
 * drawing document. After SectionDrawContextInit and SectionContextSetPlane, SectionCollectProduct
 * walks the tree with SectionCollect before and SectionMarkerCheck after an object. The first sets
 * a flag for a plane or cross marker and the second clears it, so the flags tell what the walk is
 * currently inside. Cross objects, panels and note lines end up in the context, which owns the
 * copies until SectionDrawContextFree. Depth is signed throughout: negative z in section
 * coordinates lies behind the plane.
 */
#include "furniture/panels/section_context.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/msg/msg.h"
#include "core/msg/ui_text.h"
#include "core/text/numbers/numtext.h"
#include "core/text/resfield.h"
#include "furniture/drawing/drawing_doc.h"
#include "furniture/elements/seams.h"
#include "furniture/state/module_state.h"
#include "furniture/tobj/tobj_support.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "geom/model/scene_state.h"
#include "platform/text/numfmt.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_table.h"
#include "scene/drafting/draft_info.h"
#include "scene/objops/objops.h"

namespace {

constexpr int kNoCatalogueText = 5831;
constexpr int kAttributeText = 5933;  // 0 marker name, 1 note name, 2 missing, 3 wrong type, 4 tail
constexpr int kTypeNamesText = 5851;  // 0 text, 1 number
constexpr int kDuplicateText = 29458;  // 0 plane, 1 cross
constexpr int kNoteFormatText = 5936;
constexpr int kNoteLengthText = 5937;

enum : int { kMarkPlane = 1, kMarkCross = 2, kMarkPanel = 3 };

// SectionCollectProduct stores the context in this slot as an integer. SectionExportHatch reads
// the same slot as its document, so one walk cannot serve both callbacks.
SectionDrawContext* context_of(const OMOD_WALK* walk) { return reinterpret_cast<SectionDrawContext*>(walk->user[0]); }

void say(const std::string& text) { msg_show(TXT_ID_BARE, text.c_str(), 0); }

std::string field(int id, int n) {
  const char* f = txt_res_field(id, n);
  return f ? f : "";
}

// The definition named by text 5933 field n, which must be of the type; 0
// after the message.
std::int32_t definition_of(int n, int type) {
  const std::string name = field(kAttributeText, n);
  const std::int32_t number = blk_find_by_name(name.c_str());
  if (!number) {
    say(plat::c_format(field(kAttributeText, 2).c_str(), name.c_str(), field(kAttributeText, 4).c_str()));
    return 0;
  }
  const ATTR_DEF* d = blk_lookup(number);
  // A name that exists with another type is refused as well, because the value bytes are later
  // read as a double for the marker and as text for the note.
  if (!d || d->type != type) {
    const std::string kind = field(kTypeNamesText, type == ATTR_NUMBER ? 1 : 0);
    say(plat::c_format(field(kAttributeText, 3).c_str(), name.c_str(), kind.c_str()) + field(kAttributeText, 4));
    return 0;
  }
  return number;
}

// The object's marker value; false when it has none or it is no number.
bool marker_value(const SectionDrawContext* c, const ENT_HEADER* object, int* value) {
  // The value's leading bytes are a double, copied out of the character buffer. Non-finite values
  // are refused because converting them to int is undefined; the fraction is cut off, so 2.9
  // counts as 2.
  if (!c->marker_attribute) return false;
  std::vector<char> buffer(ATTR_VALUE_MAX, '\0');
  if (!obj_get_attr(c->marker_attribute, object, buffer.data())) return false;
  double v = 0;
  std::memcpy(&v, buffer.data(), sizeof v);
  if (!std::isfinite(v)) return false;
  *value = static_cast<int>(v);
  return true;
}

// Signed distance of a world point from the plane.
double distance_of(const SectionDrawContext* c, const D_POINT& p) {
  return vec3_dot(&c->plane_normal, &p) + c->plane_offset;
}

// The object's box in section coordinates (through the walk's transform).
bool section_box(SectionDrawContext* c, ENT_HEADER* object, const OMOD_WALK* walk, D_POINT box[2]) {
  // The walk's transform acts first and to_plane second, giving object to world to section.
  // Without a walk transform the object's coordinates are taken as world ones.
  MAT4 m = c->to_plane;
  if (walk->transform) {
    m = *walk->transform;
    mat4_premultiply(&m, &c->to_plane);
  }
  return obj_extents_tr(object, &box[0], &box[1], &m) != 0;
}

// A copy of the object carried into world coordinates; null when none can be made.
ENT_HEADER* world_copy(ENT_HEADER* object, const OMOD_WALK* walk) {
  ENT_HEADER* copy = nullptr;
  if (!obj_copy_tree(object, &copy, 0, nullptr) || !copy) return nullptr;
  // The copy must not keep the original's owner or list neighbours, since it will be chained into
  // the context's own lists.
  copy->owner = nullptr;
  copy->links[0] = ENT_LINKS{};
  if (walk->transform && !obj_transform_tree(copy, walk->transform)) {
    obj_destroy(copy, nullptr);
    return nullptr;
  }
  return copy;
}

// The object's own frame and box: a body's or a placed composite's.
bool own_frame(const ENT_HEADER* object, MAT4* frame, D_POINT box[2]) {
  // Gives the box before placement, which lets take_panel measure a thickness along the object's
  // own axis even when it stands rotated. For other types it returns false and leaves the outputs
  // unset.
  if (object->type == OT_BREP) {
    const auto* d = ent_data_as<BREP_DATA>(object);
    *frame = d->xform;
    box[0] = d->box[0], box[1] = d->box[1];
    return true;
  }
  if (object->type == OT_GROUP || object->type == OT_PATH || object->type == OT_PANEL) {
    const auto* d = ent_data_as<COMPOSITE_DATA>(object);
    *frame = d->placement;
    box[0] = d->box[0], box[1] = d->box[1];
    return true;
  }
  return false;
}

void take_plane(SectionDrawContext* c, ENT_HEADER* object, const OMOD_WALK* walk) {
  // The flag is set even when no box can be computed, because SectionMarkerCheck expects to find
  // it on the way out.
  c->plane_seen = 1;
  D_POINT box[2];
  if (section_box(c, object, walk, box)) c->plane_points[0] = box[0], c->plane_points[1] = box[1];
}

void take_cross(SectionDrawContext* c, ENT_HEADER* object, const OMOD_WALK* walk) {
  c->cross_seen = 1;
  D_POINT box[2];
  if (!section_box(c, object, walk, box)) return;
  const double tol = geo_tolerance;
  // Keeps objects that really pass through the plane: z from -200 to 300 is taken, while -200 to 0
  // and 10 to 300 are not, as both ends must be farther from the plane than the tolerance.
  if (!(std::fabs(box[0].z) > tol && std::fabs(box[1].z) > tol && (box[0].z < 0) != (box[1].z < 0))) return;
  D_POINT middle;
  vec3_lerp(&c->plane_points[0], &c->plane_points[1], 0.5, &middle);
  // Finds the thinnest axis of the box; extents 600, 18 and 500 give axis 1. Equal extents keep
  // the lower axis because the comparison is strict.
  int axis = 0;
  for (int k = 1; k < 3; ++k)
    if (vec3_coord(&box[1], k) - vec3_coord(&box[0], k) < vec3_coord(&box[1], axis) - vec3_coord(&box[0], axis))
      axis = k;
  SECTION_CUT_ITEM item{};
  item.copy = world_copy(object, walk);
  if (!item.copy) return;
  item.box[0] = box[0], item.box[1] = box[1];
  // The sign tells on which side of the plane object's middle the box begins: a low edge at 0 with
  // the middle at 300 gives -1.
  item.direction[axis] = vec3_coord(&box[0], axis) < vec3_coord(&middle, axis) ? -1.0 : 1.0;
  barr_append(&c->cut_objects, &item);
}

// The copy is kept for cutting whatever follows. A SECTION_PANEL_ITEM, which later becomes an
// outline, is added just for a panel wholly behind the plane, with a known TypePan and its
// thickness axis along the view.
void take_panel(SectionDrawContext* c, ENT_HEADER* object, const OMOD_WALK* walk) {
  ENT_HEADER* copy = world_copy(object, walk);
  if (!copy) return;
  lst_append(&c->panel_objects, copy);
  D_POINT box[2];
  const double tol = geo_tolerance;
  if (!section_box(c, object, walk, box) || !(box[0].z < -tol && box[1].z < -tol)) return;
  double number = 0;
  std::string text;
  int kind = 0;
  if (!TObjGetObjectParam(object, "TypePan", &number, &text, &kind)) return;
  const int type_pan = static_cast<int>(number);
  // Picks the thickness axis in the panel's own frame: 11 gives x, 12 gives z, 13 and 14 give y.
  // Other values give -1 and no outline.
  const int axis = type_pan == 11 ? 0 : type_pan == 12 ? 2 : (type_pan == 13 || type_pan == 14) ? 1 : -1;
  MAT4 frame;
  D_POINT own[2];
  if (axis < 0 || !own_frame(object, &frame, own)) return;
  if (walk->transform) mat4_premultiply(&frame, walk->transform);
  D_POINT unit{axis == 0 ? 1.0 : 0.0, axis == 1 ? 1.0 : 0.0, axis == 2 ? 1.0 : 0.0}, along, turned;
  mat4_xform_vector(&frame, &unit, &along);
  mat4_xform_vector(&c->view_matrix, &along, &turned);
  if (!vec3_normalize(&turned)) return;
  D_POINT cross;
  vec3_cross(&turned, &c->view_direction, &cross);
  // For two unit vectors the cross product's length is the sine of their angle, so this passes
  // panels seen face on, from either side, and drops those seen edge on or slanted.
  if (std::sqrt(vec3_dot(&cross, &cross)) > geo_angle_tolerance) return;
  SECTION_PANEL_ITEM item{};
  item.box[0] = box[0], item.box[1] = box[1];
  item.thickness = vec3_coord(&own[1], axis) - vec3_coord(&own[0], axis);
  item.type_pan = type_pan;
  barr_append(&c->panel_sections, &item);
}

// The five numbers of a note text, separated by "," and ending after the fifth.
bool note_numbers(const char* text, double n[5]) {
  // Accepts exactly five numbers: 50,4,30,4,2 passes, while a missing number or text after the
  // fifth fails.
  const char* p = text;
  for (int i = 0; i < 5; ++i) {
    if (i > 0) {
      if (*p != ',') return false;
      ++p;
    }
    p = text_parse_number(p, &n[i], 0);
    if (!p) return false;
  }
  return *p == '\0';
}

void add_note(SectionDrawContext* c, std::int16_t code, const D_POINT& a, const D_POINT& b, double half_width) {
  SECTION_NOTE_ITEM item{};
  item.code = code;
  item.start = a, item.end = b;
  item.half_width = half_width;
  barr_append(&c->note_lines, &item);
}

// A Line with the note attribute: 1 go on, 0 stop.
int collect_note(SectionDrawContext* c, ENT_HEADER* line, const OMOD_WALK* walk) {
  if (!c->note_attribute) return 1;
  // One byte more than the longest value, filled with zeros, so the text is terminated even at
  // full length.
  std::vector<char> buffer(ATTR_VALUE_MAX + 1, '\0');
  if (!obj_get_attr(c->note_attribute, line, buffer.data())) return 1;
  const auto* d = ent_data_as<LINE_DATA>(line);
  D_POINT a = d->start, b = d->end;
  if (walk->transform) mat4_xform_point(walk->transform, &a, &a), mat4_xform_point(walk->transform, &b, &b);
  const double tol = geo_tolerance;
  // Notes count when both ends lie behind the plane; a line that touches or crosses it is passed
  // over without a message.
  if (!(distance_of(c, a) < -tol && distance_of(c, b) < -tol)) return 1;
  const std::string name = field(kAttributeText, 1);
  double n[5];
  if (!note_numbers(buffer.data(), n)) {
    say(plat::c_format(field(kNoteFormatText, 0).c_str(), name.c_str()));
    return 0;
  }
  // The second and fourth numbers are full widths and are stored as half widths. The line's end b
  // supplies just the direction; the lengths come from the text.
  n[1] /= 2, n[3] /= 2;
  D_POINT dir;
  vec3_sub(&b, &a, &dir);
  if (vec3_distance(&a, &b) <= tol || !vec3_normalize(&dir)) {
    say(plat::c_format(field(kNoteLengthText, 0).c_str(), name.c_str()));
    return 1;
  }
  const auto along = [&](double t) { return D_POINT{a.x + t * dir.x, a.y + t * dir.y, a.z + t * dir.z}; };
  const auto code = static_cast<std::int16_t>(n[4]);
  // Equal widths merge into one line through the start: 50,4,30,4,2 along +x from 0 gives -30 to
  // 50 with half width 2 and code 2. With 50,4,30,6,2 there are two lines, 0 to 50 at half width 2
  // and 0 to -30 at half width 3.
  if (std::fabs(n[1] - n[3]) < tol) {
    add_note(c, code, along(-n[2]), along(n[0]), n[1]);
    return 1;
  }
  add_note(c, code, a, along(n[0]), n[1]);
  // The backward part is left out when its width or its length is zero.
  if (std::fabs(n[3]) > tol && std::fabs(n[2]) > tol) add_note(c, code, a, along(-n[2]), n[3]);
  return 1;
}

// Little-endian readers bounded by the blob.
struct BlobReader {
  const std::uint8_t* bytes;
  std::size_t size, at;
  // Keeps at <= size, so the subtraction cannot wrap around. A failed read moves nothing and
  // leaves the output untouched.
  bool take(void* out, std::size_t n) {
    if (size - at < n) return false;
    std::memcpy(out, bytes + at, n);
    at += n;
    return true;
  }
  bool f64(double* v) { return take(v, 8); }
};

}  // namespace

int SectionDrawContextInit(SectionDrawContext* context) {
  // Zeroed before the first check, so a failed call leaves an empty context.
  std::memset(static_cast<void*>(context), 0, sizeof *context);
  if (!furn_module_state.furn_state || !furn_module_state.furn_state->link) {
    say(field(kNoCatalogueText, 0));
    return 0;
  }
  lst_init(&context->panel_objects);
  lst_init(&context->created_objects);
  barr_init(&context->panel_sections, sizeof(SECTION_PANEL_ITEM));
  barr_init(&context->cut_objects, sizeof(SECTION_CUT_ITEM));
  barr_init(&context->note_lines, sizeof(SECTION_NOTE_ITEM));
  mat4_identity(&context->to_plane);
  mat4_identity(&context->view_matrix);
  context->marker_attribute = definition_of(0, ATTR_NUMBER);
  // The note definition is looked up after the marker's has been found, so a failure shows one
  // message instead of two.
  context->note_attribute = context->marker_attribute ? definition_of(1, ATTR_TEXT) : 0;
  if (context->marker_attribute && context->note_attribute) return 1;
  SectionDrawContextFree(context);
  std::memset(static_cast<void*>(context), 0, sizeof *context);
  return 0;
}

void SectionDrawContextFree(SectionDrawContext* context) {
  // The copies hang on the array's items and lie in no list, so they must be destroyed before the
  // array that holds their pointers is freed.
  for (std::int32_t i = 0; i < context->cut_objects.count; ++i) {
    auto* item = static_cast<SECTION_CUT_ITEM*>(barr_at(&context->cut_objects, i));
    if (item->copy) obj_destroy(item->copy, nullptr);
    item->copy = nullptr;
  }
  barr_free(&context->panel_sections);
  barr_free(&context->cut_objects);
  barr_free(&context->note_lines);
  obj_destroy_list(&context->panel_objects);
  obj_destroy_list(&context->created_objects);
}

// The normal must have unit length, or offsets and depths are not distances. With normal (0, 0, 1)
// and offset -500 the origin is (0, 0, 500), and a world point at z 300 gets section z -200. If
// the frame cannot be inverted, to_plane keeps its earlier value.
void SectionContextSetPlane(SectionDrawContext* context, const D_POINT* normal, double offset) {
  context->plane_normal = *normal;
  context->plane_offset = offset;
  context->view_direction = *normal;
  // The frame: z along the normal, origin the plane's point nearest the origin.
  MAT4 frame;
  mat4_identity(&frame);
  mat4_align_z_to_dir(&frame, normal, 1);
  MAT4 to_world;
  if (!mat4_invert(&frame, &to_world)) return;
  const D_POINT origin{-offset * normal->x, -offset * normal->y, -offset * normal->z};
  mat4_translate(&to_world, &origin);
  mat4_invert(&to_world, &context->to_plane);
  mat4_identity(&context->view_matrix);
}

int SectionMarkerCheck(ENT_HEADER* object, OMOD_WALK* walk) {
  SectionDrawContext* c = context_of(walk);
  int value = 0;
  if (!c || !marker_value(c, object, &value)) return 1;
  std::int32_t* flag = value == kMarkPlane ? &c->plane_seen : value == kMarkCross ? &c->cross_seen : nullptr;
  if (!flag) return 1;
  // A flag still set belongs to the object being left and is cleared, so a later marker of the
  // same kind can be taken. A flag already clear means the markers did not pair up, and the walk
  // stops with the duplicate message.
  if (*flag) {
    *flag = 0;
    return 1;
  }
  say(field(kDuplicateText, value == kMarkPlane ? 0 : 1));
  return 0;
}

int SectionCollect(ENT_HEADER* object, OMOD_WALK* walk) {
  SectionDrawContext* c = context_of(walk);
  if (!c) return 1;
  int value = 0;
  if (marker_value(c, object, &value)) {
    switch (value) {
      case kMarkPlane:
        if (c->plane_seen) {
          say(field(kDuplicateText, 0));
          return 0;
        }
        take_plane(c, object, walk);
        break;
      case kMarkCross:
        if (c->cross_seen) {
          say(field(kDuplicateText, 1));
          return 0;
        }
        take_cross(c, object, walk);
        break;
      case kMarkPanel:
        // Panels count inside the plane object and outside a cross object, as the two flags show
        // at this moment of the walk.
        if (c->plane_seen && !c->cross_seen) take_panel(c, object, walk);
        break;
      default: break;
    }
  }
  // Notes are examined for plain lines whatever their marker, so a line may carry both attributes.
  if (walk->type == OT_LINE) return collect_note(c, object, walk);
  return 1;
}

int SectionCollectProduct(SectionDrawContext* context, ENT_HEADER* product) {
  OMOD_WALK w;
  omod_walk_init(&w);
  w.mode = 0;
  w.pre = &SectionCollect;
  w.post = &SectionMarkerCheck;
  w.user[0] = reinterpret_cast<std::intptr_t>(context);
  return omod_walk_object(product, &w);
}

int SectionDrawAttributes(const ENT_HEADER* object, const ENT_HEADER*, std::int16_t* colour,
                          std::uint8_t* line_setting) {
  // Reads the current entity defaults, not the settings, so the caller must have put the drawing's
  // colour and width there first. A null output is skipped.
  if (!object) return 0;
  if (colour) *colour = scene_state.ent_defaults.colour;
  if (line_setting) *line_setting = scene_state.ent_defaults.line_width;
  return 1;
}

int SectionLineStyle(int width, int line_type) {
  // The small addend keeps a product just under a whole number from dropping one step. At scale
  // 1.0 the limit is 10: width 10 with type 3 gives 9, width 3 with type 0 gives 2, width 3 with
  // type 5 gives 3, and width 10 with type 0 gives 1.
  const int s = static_cast<int>(std::floor(drafting_state.draft_drawing_scale * 10.0 + 1e-9));
  if (width == s && line_type == 3) return 9;
  if (width < s && line_type == 0) return 2;
  if (width < s && line_type == 5) return 3;
  return 1;
}

int SectionExportHatch(ENT_HEADER* object, OMOD_WALK* walk) {
  if (walk->type != OT_FRAME || !object->blob || !furn_elem_seams.section.print_scale) return 1;
  std::uint16_t size = 0;
  std::memcpy(&size, object->blob, 2);
  // The reader starts behind the 2-byte size, which does not count itself, so the limit is size +
  // 2.
  BlobReader r{object->blob, static_cast<std::size_t>(size) + 2, 2};
  std::uint32_t tag = 0;
  if (!r.take(&tag, 4) || tag != furn_elem_seams.section.print_scale()) return 1;
  double angle = 0, stored = 0, level = 0;
  std::uint16_t pattern = 0;
  std::uint8_t mode = 0;
  MAT4 plane;
  std::int32_t count = 0;
  // The fields are packed and must be read in this order, as each read sets the position of the
  // next. After them come four doubles, 32 bytes, for each line: 70 remaining bytes hold two
  // lines, and a count of 3 is refused below.
  if (!r.f64(&angle) || !r.f64(&stored) || !r.take(&pattern, 2) || !r.take(&mode, 1) || !r.f64(&level) ||
      !r.take(plane.m, sizeof plane.m) || !r.take(&count, 4))
    return 1;
  // A count the bytes cannot hold is damage: nothing of it is read.
  if (count < 0 || static_cast<std::size_t>(count) > (r.size - r.at) / 32) return 1;
  void* doc = reinterpret_cast<void*>(walk->user[0]);
  const int style = SectionLineStyle(object->colour, object->line_type);
  // Opened after the checks have passed, so a blob that is refused leaves no hatch open in the
  // document.
  if (drawing_doc_seams.begin_hatch) drawing_doc_seams.begin_hatch(doc, 1, 45.0, stored * 5.0, stored * 5.0, 0, 0);
  for (std::int32_t i = 0; i < count; ++i) {
    double v[4];
    for (double& x : v) r.f64(&x);
    D_POINT a{v[0], v[1], level}, b{v[2], v[3], level};
    // The ends are stored flat at one level; the blob's plane places them first, then the walk's
    // transform, and the document receives x and y.
    mat4_xform_point(&plane, &a, &a);
    mat4_xform_point(&plane, &b, &b);
    if (walk->transform) mat4_xform_point(walk->transform, &a, &a), mat4_xform_point(walk->transform, &b, &b);
    if (drawing_doc_seams.add_line) drawing_doc_seams.add_line(doc, a.x, a.y, b.x, b.y, style);
  }
  if (drawing_doc_seams.end_object) drawing_doc_seams.end_object(doc);
  return 3;
}
