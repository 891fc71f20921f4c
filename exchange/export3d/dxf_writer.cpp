/*
 * Writes scene objects as DXF, text or binary, through the one output context that dxf_context
 * points to. dxf_context_begin has to come first, since the group writers, the walk callbacks and
 * the body hooks take the stream, the release and their running state from it. dxf_write_objects
 * gathers the used blocks and dimensions, writes the BLOCKS section and then walks the objects for
 * ENTITIES; header and tables are separate calls that belong before it. In the walk, the before
 * and after steps open and close polylines, and the element step writes the geometry between them.
 */
#include "exchange/export3d/dxf_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/files/bfs.h"
#include "core/text/numbers/numtext.h"
#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "exchange/export3d/brep_tess.h"
#include "exchange/export3d/export_walk.h"
#include "geom/curves/contour.h"
#include "geom/curves/contour_prim.h"
#include "geom/curves/curve_sample.h"
#include "geom/curves/curves_state.h"
#include "geom/curves/spline.h"
#include "geom/kernel/geo_progress.h"
#include "geom/model/curve_ends.h"
#include "geom/model/curve_plane.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_model.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "geom/model/scene_state.h"
#include "geom/solid/cntr.h"
#include "geom/solid/solid_state.h"
#include "platform/text/numfmt.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/draft_types.h"
#include "scene/drafting/drafting.h"
#include "scene/import/dxf_common.h"
#include "scene/import/dxf_groups.h"
#include "scene/layers/layers.h"
#include "scene/objops/objops.h"
#include "scene/select/select.h"

DXF_EXPORT_CONTEXT* dxf_context = nullptr;

namespace {

// Indexed by the DXF_ entity numbers, so the order must follow that enumeration up to
// DXF_DIMSTYLE; a name out of place mislabels entities without any error.
constexpr const char* kEntityNames[] = {
    "SECTION", "ENDSEC", "HEADER",   "TABLES", "TABLE",  "ENDTAB", "LTYPE",  "LAYER",    "STYLE",
    "VIEW",    "BLOCKS", "ENTITIES", "EOF",    "LINE",   "POINT",  "CIRCLE", "ARC",      "TRACE",
    "SOLID",   "TEXT",   "SHAPE",    "BLOCK",  "ENDBLK", "INSERT", "ATTDEF", "ATTRIB",   "POLYLINE",
    "VERTEX",  "SEQEND", "3DLINE",   "3DFACE", "DIMENSION", "DSTYLE", "ACAD", "DIMSTYLE"};

constexpr double kAngleTolerance = 1e-6;

DXF_EXPORT_CONTEXT& ctx() { return *dxf_context; }
BFS* out() { return dxf_context->stream; }

int put(BFS* s, const void* p, std::size_t n) { return bfs_write(s, static_cast<std::uint32_t>(n), p); }

// The code: text right-aligned in three (four) places; binary one byte or 255 and 16 bits.
int write_code(BFS* s, int code) {
  if (dxf_context && dxf_context->binary) {
    // Codes from 255 up need the escape byte 255 and then 16 bits, low byte first: 1070 is 0x042E
    // and goes out as 255, 0x2E, 0x04. Code 255 itself takes the long form too, or a reader would
    // mistake it for the escape.
    if (code < 255) {
      const auto b = static_cast<std::uint8_t>(code);
      return put(s, &b, 1);
    }
    const std::uint8_t b[3] = {255, static_cast<std::uint8_t>(code & 0xFF), static_cast<std::uint8_t>(code >> 8)};
    return put(s, b, 3);
  }
  char t[16];
  const int n = plat::c_snprintf(t, sizeof t, code < 1000 ? "%3d\r\n" : "%4d\r\n", code);
  return put(s, t, static_cast<std::size_t>(n));
}

bool is_binary() { return dxf_context && dxf_context->binary; }

int unknown_code(int code) {
  char t[16];
  plat::c_snprintf(t, sizeof t, "%d", code);
  msg_show(12577, t, 0);
  return 0;
}

// Writes the value in the form its code asks for.
int write_value(BFS* s, int code, const char* text, double real, std::int32_t integer, int given) {
  const DxfValueKind kind = dxf_group_value_kind(code);
  if (kind == DXF_VALUE_NONE) return unknown_code(code);
  // Comments are left out of a binary file but count as written, so callers need no test of their
  // own.
  if (code == 999 && is_binary()) return 1;
  if (!write_code(s, code)) return 0;
  if (given == 1 && kind == DXF_VALUE_REAL) real = integer;
  if (given == 2 && kind != DXF_VALUE_TEXT && kind != DXF_VALUE_REAL && kind != DXF_VALUE_CHUNK) integer = static_cast<std::int32_t>(std::lround(real));
  char t[TEXT_NUMBER_SIZE + 16];
  switch (kind) {
    case DXF_VALUE_TEXT:
      if (!text) text = "";
      // The closing zero is written as well; it is how a reader of the binary form finds the end
      // of the string.
      if (is_binary()) return put(s, text, std::strlen(text) + 1);
      return put(s, text, std::strlen(text)) && put(s, "\r\n", 2);
    case DXF_VALUE_REAL:
      if (is_binary()) {
        std::uint8_t b[8];
        std::uint64_t u;
        std::memcpy(&u, &real, 8);
        // Shifting the bit pattern out byte by byte gives the low byte first whatever the byte
        // order of the machine.
        for (int i = 0; i < 8; ++i) b[i] = static_cast<std::uint8_t>(u >> (8 * i));
        return put(s, b, 8);
      }
      export_format_real(real, t);
      return put(s, t, std::strlen(t)) && put(s, "\r\n", 2);
    case DXF_VALUE_INT16:
      if (is_binary()) {
        const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(integer));
        const std::uint8_t b[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
        return put(s, b, 2);
      }
      plat::c_snprintf(t, sizeof t, "%6d\r\n", static_cast<int>(static_cast<std::int16_t>(integer)));
      return put(s, t, std::strlen(t));
    case DXF_VALUE_INT8:
      if (is_binary()) {
        const auto b = static_cast<std::uint8_t>(integer);
        return put(s, &b, 1);
      }
      plat::c_snprintf(t, sizeof t, "%6d\r\n", static_cast<int>(static_cast<std::int8_t>(integer)));
      return put(s, t, std::strlen(t));
    case DXF_VALUE_CHUNK: {
      // Text hex digits; binary a length byte and the bytes (at most 127 of them).
      if (!text) text = "";
      if (!is_binary()) return put(s, text, std::strlen(text)) && put(s, "\r\n", 2);
      std::uint8_t b[128] = {};
      std::size_t n = 0;
      // Two digits make one byte and an odd last digit is dropped: "0A1F3" gives the length 2 and
      // the bytes 0A 1F. The limit of 127 keeps b[1 + n] inside the 128 bytes of b.
      for (const char* p = text; p[0] && p[1] && n < 127; p += 2) {
        unsigned v = 0;
        if (std::sscanf(p, "%2x", &v) != 1) break;
        b[1 + n++] = static_cast<std::uint8_t>(v);
      }
      b[0] = static_cast<std::uint8_t>(n);
      return put(s, b, n + 1);
    }
    case DXF_VALUE_INT64:
    case DXF_VALUE_INT32:
    default:
      if (is_binary() && kind == DXF_VALUE_INT64) {
        const auto v = static_cast<std::uint64_t>(static_cast<std::int64_t>(integer));
        std::uint8_t b[8];
        for (int i = 0; i < 8; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
        return put(s, b, 8);
      }
      if (is_binary()) {
        const auto v = static_cast<std::uint32_t>(integer);
        const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                   static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
        return put(s, b, 4);
      }
      plat::c_snprintf(t, sizeof t, "%12d\r\n", static_cast<int>(integer));
      return put(s, t, std::strlen(t));
  }
}

int g(int code, const char* text) { return dxf_write_group(out(), code, text); }
int gr(int code, double v) { return dxf_write_group_real(out(), code, v); }
int gi(int code, std::int32_t v) { return dxf_write_group_int(out(), code, v); }
int gp(int code, const D_POINT& p) { return dxf_write_group_point(out(), code, &p); }
int g0(int entity) { return g(0, dxf_entity_name(entity)); }

// --- Layers and line types ------------------------------------------------

std::string layer_name(int layer) {
  if (layer == -2) return "DEFPOINTS";
  if (layer < 0 || layer == 255) return "0";
  const LAYER_RECORD* r = layer_at(&layer_table, layer);
  if (!r) return "0";
  char name[LAYER_NAME_SIZE + 1];
  std::memcpy(name, r->name, LAYER_NAME_SIZE);
  name[LAYER_NAME_SIZE] = '\0';
  dxf_clean_name(name);
  return name;
}

// Also 0 when the drafting data or the index of this list is absent, so callers need to test
// neither.
std::int32_t line_type_count() {
  const DRAFT_INFO* d = drafting_state.draft_info;
  return d && d->indexes[DRAFT_LIST_LINETYPES - DRAFT_LIST_ARROWS] ? d->lists[DRAFT_LIST_LINETYPES].count : 0;
}

// The line type's name and dash lengths; false when the list has no such entry.
bool line_type_get(int number, std::string* name, std::vector<double>* dashes) {
  std::vector<std::uint8_t> item(DRAFT_WORK_SIZE);
  std::int32_t length = 0;
  if (number < 0 || number >= line_type_count()) return false;
  draft_get_item(DRAFT_LIST_LINETYPES, number, item.data(), &length);
  if (length <= DRAFT_NAME_SIZE) return false;
  item[DRAFT_NAME_SIZE - 1] = 0;
  *name = reinterpret_cast<const char*>(item.data());
  dashes->clear();
  const int n = item[DRAFT_NAME_SIZE];
  for (int k = 0; k < n && DRAFT_NAME_SIZE + 1 + 8 * (k + 1) <= length; ++k) {
    double v;
    std::memcpy(&v, item.data() + DRAFT_NAME_SIZE + 1 + 8 * k, 8);
    dashes->push_back(v);
  }
  return true;
}

// Fewer than two dashes make no pattern, so such a type is named CONTINUOUS. dxf_write_tables
// draws the line at the same count, and the two have to stay in step.
std::string line_type_name(int line_type) {
  if (line_type == -2) return "BYLAYER";
  std::string name;
  std::vector<double> dashes;
  if (line_type < 0 || line_type == 255 || !line_type_get(line_type, &name, &dashes) || dashes.size() < 2)
    return "CONTINUOUS";
  return name;
}

// The line type's own name, as LINE, CIRCLE and ARC carry it after the head.
std::string own_line_type_name(int line_type) {
  std::string name;
  std::vector<double> dashes;
  // Unlike line_type_name, this takes type 0 for CONTINUOUS and accepts a type with fewer than two
  // dashes.
  if (line_type <= 0 || line_type == 255 || !line_type_get(line_type, &name, &dashes)) return "CONTINUOUS";
  return name;
}

// -1 makes dxf_write_entity_head leave out group 62; colours by block are treated like those by
// layer here.
int colour_of(std::uint8_t c) { return c == COLOUR_BY_LAYER || c == COLOUR_BY_BLOCK ? -1 : c; }

// --- Geometry helpers -----------------------------------------------------

D_POINT normalised(D_POINT n) {
  const double l = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  return l > 0 ? D_POINT{n.x / l, n.y / l, n.z / l} : D_POINT{0, 0, 1};
}
// Used to leave out group 210, because +z is the default extrusion direction in DXF.
bool is_up(const D_POINT& n) { return std::fabs(n.x) < 1e-12 && std::fabs(n.y) < 1e-12 && n.z > 0; }
D_POINT to_ocs(const MAT4& world_to_ocs, const D_POINT& p) {
  D_POINT q;
  mat4_xform_point(&world_to_ocs, &p, &q);
  return q;
}
// DXF gives flat entities in object coordinates, a frame that follows from the normal alone. When
// no frame can be made the identity is used and points pass through unchanged.
MAT4 ocs_of(const D_POINT& n) {
  MAT4 to_world, to_local;
  if (!ocs_from_extrusion(&n, &to_world, &to_local)) mat4_identity(&to_local);
  return to_local;
}
double degrees(double radians) { return radians * 180.0 / M_PI; }

// 48 when the line type scale is not 1.
int scale_group(const OMOD_WALK* w) {
  const double scale = w->width == 0 ? 1.0 : w->width;
  return std::fabs(scale - 1) > kAngleTolerance ? gr(48, scale) : 1;
}

int head_of(int entity, const OMOD_WALK* w) {
  return dxf_write_entity_head(entity, colour_of(w->colour), w->layer, w->line_type);
}

// A VERTEX of the open polyline at a world point.
int polyline_vertex(const D_POINT& p, double bulge) {
  DXF_EXPORT_CONTEXT& c = ctx();
  if (!dxf_write_entity_head(DXF_VERTEX, c.colour, c.layer, c.line_type)) return 0;
  if (!c.planar) return gp(10, p) && gi(70, 32);
  if (!gp(10, to_ocs(c.ocs, p))) return 0;
  return bulge == 0 || gr(42, bulge);
}

// --- Entities -------------------------------------------------------------

int dxf_line(ENT_HEADER* object, OMOD_WALK* w) {
  LINE_DATA d;
  obj_copy_geo_transformed(object, w, &d);
  DXF_EXPORT_CONTEXT& c = ctx();
  // Inside a path only the start is written, because the next element begins where this one ends
  // and would double the point. The end waits in last_vertex, which dxf_walk_after writes if the
  // path is open. A reversed element swaps its ends first.
  if (c.depth > 0) {
    if (w->flag_word & ENT2_REVERSED_PATH) std::swap(d.start, d.end);
    c.last_vertex = d.end;
    return polyline_vertex(d.start, 0);
  }
  return head_of(DXF_LINE, w) && g(6, own_line_type_name(w->line_type).c_str()) && scale_group(w) &&
         gp(10, d.start) && gp(11, d.end);
}

int dxf_point(ENT_HEADER* object, OMOD_WALK* w) {
  D_POINT p;
  obj_copy_geo_transformed(object, w, &p);
  return head_of(DXF_POINT, w) && gp(10, p);
}

int dxf_circle(ENT_HEADER* object, OMOD_WALK* w) {
  CIRCLE_DATA d;
  obj_copy_geo_transformed(object, w, &d);
  const D_POINT n = normalised(d.normal);
  const MAT4 ocs = ocs_of(n);
  if (!head_of(DXF_CIRCLE, w) || !g(6, own_line_type_name(w->line_type).c_str()) || !scale_group(w) ||
      !gp(10, to_ocs(ocs, d.centre)) || !gr(40, d.radius))
    return 0;
  return is_up(n) || gp(210, n);
}

int dxf_arc(ENT_HEADER* object, OMOD_WALK* w) {
  ARC_DATA d;
  obj_copy_geo_transformed(object, w, &d);
  DXF_EXPORT_CONTEXT& c = ctx();
  D_POINT n = normalised(d.normal);
  if (c.depth > 0) {
    // Running the arc backwards exchanges its ends and also its sense of rotation, hence the new
    // sign of the sweep.
    if (w->flag_word & ENT2_REVERSED_PATH) {
      std::swap(d.start, d.end);
      d.sweep = -d.sweep;
    }
    c.last_vertex = d.end;
    // Vertices of a polyline in space have no bulge, so here the arc becomes the straight side
    // between its ends.
    if (!c.planar) return polyline_vertex(d.start, 0);
    // The bulge is read about the path's normal. An arc whose own normal points the opposite way
    // turns the other way when seen from there.
    if (n.x * c.normal.x + n.y * c.normal.y + n.z * c.normal.z < -kAngleTolerance) d.sweep = -d.sweep;
    // A bulge is the tangent of a quarter of the sweep: a half circle gives tan(pi/4) = 1, a
    // quarter circle about 0.414, and a clockwise arc a negative value.
    return polyline_vertex(d.start, std::tan(d.sweep / 4));
  }
  const MAT4 ocs = ocs_of(n);
  const D_POINT centre = to_ocs(ocs, d.centre), s = to_ocs(ocs, d.start), e = to_ocs(ocs, d.end);
  double a0 = degrees(std::atan2(s.y - centre.y, s.x - centre.x));
  double a1 = degrees(std::atan2(e.y - centre.y, e.x - centre.x));
  // A DXF ARC runs counter-clockwise from group 50 to group 51, so a clockwise arc from 90 to 0
  // degrees is written as 0 to 90.
  if (d.sweep < 0) std::swap(a0, a1);
  if (!head_of(DXF_ARC, w) || !g(6, own_line_type_name(w->line_type).c_str()) || !scale_group(w) ||
      !gp(10, centre) || !gr(40, d.radius) || !gr(50, a0) || !gr(51, a1))
    return 0;
  return is_up(n) || gp(210, n);
}

// The block's name in the file; null when it is not among the used blocks.
const DXF_USED_BLOCK* used_block(std::int32_t block) {
  for (const DXF_USED_BLOCK& b : ctx().blocks)
    if (b.block == block) return &b;
  return nullptr;
}

// An INSERT holds no matrix, so the placement, combined with the walk's transform, is taken apart.
// The last column gives the origin, the z axis the extrusion, and the x axis both the angle and
// the one scale used for all three directions. With the x axis (0, 2, 0) and z up this is scale 2
// and angle 90. A block that is not in the context's list makes the write fail.
int dxf_write_insert(ENT_HEADER* object, OMOD_WALK* w) {
  const auto* d = ent_data_as<INSERT_DATA>(object);
  const DXF_USED_BLOCK* b = used_block(d->block);
  if (!b) return 0;
  MAT4 m = d->placement;
  if (w->transform) mat4_premultiply(&m, w->transform);
  const D_POINT origin{m.m[3], m.m[7], m.m[11]};
  const D_POINT x{m.m[0], m.m[4], m.m[8]}, z{m.m[2], m.m[6], m.m[10]};
  const D_POINT n = normalised(z);
  const MAT4 ocs = ocs_of(n);
  D_POINT xo;
  const D_POINT zero{0, 0, 0};
  const D_POINT zo = to_ocs(ocs, zero);
  xo = to_ocs(ocs, x);
  const double scale = std::sqrt(x.x * x.x + x.y * x.y + x.z * x.z);
  const double angle = degrees(std::atan2(xo.y - zo.y, xo.x - zo.x));
  const int colour = object->colour == COLOUR_BY_LAYER || object->colour == COLOUR_BY_BLOCK ? -1 : w->colour;
  return dxf_write_entity_head(DXF_INSERT, colour, w->layer, w->line_type) && g(2, b->name.c_str()) &&
         gp(10, to_ocs(ocs, origin)) && gr(41, scale) && gr(42, scale) && gr(43, scale) && gr(50, angle) &&
         gp(210, n);
}

// --- Texts ------------------------------------------------------------------

// One TEXT a line; each further line lower in the text's own frame by the
// font's line pitch and the style's line spacing.
int dxf_text(ENT_HEADER* object, OMOD_WALK* w) {
  const TEXT_REC t = *ent_data_as<const TEXT_REC>(object);
  std::int32_t font_length = 0;
  const std::uint8_t* font = draft_font_bytes(t.font, &font_length);
  const std::vector<std::string> lines = t.text ? draft_text_lines(t.text) : std::vector<std::string>{};
  if (!font || font_length < static_cast<std::int32_t>(sizeof(SHAPE_FONT_HEAD)) || lines.empty()) return 0;
  SHAPE_FONT_HEAD head;
  std::memcpy(&head, font, sizeof head);
  // When a transform is present the text's own placement is not applied on top of it, which is why
  // dxf_write_text_as hands the whole placement over as the transform.
  const MAT4 m = w->transform ? *w->transform : static_cast<MAT4>(t.placement);
  const D_POINT x{m.m[0], m.m[4], m.m[8]};
  const D_POINT n = normalised(D_POINT{m.m[2], m.m[6], m.m[10]});
  const MAT4 ocs = ocs_of(n);
  const double scale = std::sqrt(x.x * x.x + x.y * x.y + x.z * x.z);
  const double own_height = std::fabs(draft_text_height() * t.style.height);
  const double p = head.above, q = head.below;
  // head.above font units are scaled to the text height. With above 6, below 2, height 3 and a
  // spacing of 50, d is 0.5 and the pitch 0.5 * 8 + 1.5 = 5.5, so the third line stands at y =
  // -11.
  const double d = p > 0 ? own_height / p : own_height;
  const double pitch = d * (p + q) + own_height * t.style.line_spacing / 100;
  const D_POINT zero{0, 0, 0};
  const D_POINT o = to_ocs(ocs, zero), xo = to_ocs(ocs, x);
  const double rotation = degrees(std::atan2(xo.y - o.y, xo.x - o.x));
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const D_POINT own{0, -pitch * static_cast<double>(k), 0};
    D_POINT at;
    mat4_xform_point(&m, &own, &at);
    // The width factor is held in percent: 80 is written as 0.8. The height is multiplied by the
    // length of the x axis, so an enlarged placement enlarges the text.
    if (!head_of(DXF_TEXT, w) || !gp(10, to_ocs(ocs, at)) || !g(1, lines[k].c_str()) ||
        !gr(40, own_height * scale) || !gr(41, std::fabs(t.style.width_factor) / 100) || !gr(50, rotation) ||
        !gr(51, t.style.oblique) || !gp(210, n))
      return 0;
  }
  return 1;
}

// --- Dimensions -------------------------------------------------------------

bool dim_written(const ENT_HEADER* e) {
  return e->type == OT_DIM && ent_data_as<const DIM_REC>(e)->kind >= 0 && ent_data_as<const DIM_REC>(e)->kind <= 3;
}

// The dimension's definition points: the dimension line's ends, the
// extension lines' origins and the centre, through its plane and the walk.
struct DimPoints {
  D_POINT p[5];
  D_POINT normal;
};
// Without a walk the points stay where the dimension's own frame puts them, as
// dxf_write_dimension_block uses them; with one they also go through the walk's transform. The
// normal follows the same two steps.
DimPoints dim_points(const DIM_REC& d, const OMOD_WALK* w) {
  const MAT4 frame = d.frame;
  const D_POINT own[5] = {d.ends[0], d.ends[1], d.objects[0], d.objects[1], d.centre};
  DimPoints out{};
  for (int i = 0; i < 5; ++i) {
    mat4_xform_point(&frame, &own[i], &out.p[i]);
    if (w && w->transform) mat4_xform_point(w->transform, &out.p[i], &out.p[i]);
  }
  MAT4 m = frame;
  if (w && w->transform) mat4_premultiply(&m, w->transform);
  out.normal = normalised(D_POINT{m.m[2], m.m[6], m.m[10]});
  return out;
}

double angle_of(const D_POINT& a, const D_POINT& b) { return std::atan2(b.y - a.y, b.x - a.x); }
// The angle is counted in quarter turns and compared with the nearest whole number, so 0, 90, 180
// and -90 degrees all qualify.
bool right_angled(double a) {
  const double q = a / (M_PI / 2);
  return std::fabs(q - std::round(q)) * (M_PI / 2) <= kAngleTolerance;
}

// The text of group 1 and what the extended data takes from the text block:
// the value marker of the kind kept as "<>" with the text around it; a suffix
// that ends with both tolerance lines moved out as the post text; the fourth
// line appended; tolerances from the second and third lines.
struct DimText {
  std::string text, post;
  bool tolerances = false;
  double upper = 0, lower = 0;
};

double tolerance_number(std::string t) {
  std::replace(t.begin(), t.end(), ',', '.');  // values are written with a decimal comma
  double v = 0;
  text_parse_number(t.c_str(), &v, 0);
  return v;
}

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// For kind 2 the template "2xR<> H7" is split at "R<>" into "2x" and " H7" and gives "2x<> H7":
// the R or %%c directly before the marker goes, the rest stays. Without a template the text stays
// empty, and the caller then writes no group 1.
DimText dim_text(const DIM_REC& d, int kind) {
  DimText out;
  if (!d.style.text_template) return out;
  const std::vector<std::string> lines = draft_text_lines(d.style.text_template);
  if (lines.empty()) return out;
  const std::string marker = kind == 2 ? "R<>" : kind == 3 ? "%%c<>" : "<>";
  const std::string& main = lines[0];
  const std::size_t at = main.find(marker);
  if (main == marker) {
    out.text = "<>";
  } else if (at == std::string::npos) {
    out.text = main;
  } else {
    const std::string prefix = main.substr(0, at), suffix = main.substr(at + marker.size());
    out.text = prefix + "<>";
    if (!suffix.empty() && lines.size() > 2 && ends_with(suffix, lines[1]) && ends_with(suffix, lines[2]))
      out.post = suffix;
    else
      out.text += suffix;
  }
  if (lines.size() > 3) out.text += lines[3];
  // 255 characters is the longest string a DXF group of these releases takes.
  if (out.text.size() > 255) out.text.resize(255);
  if (lines.size() > 1 && !lines[1].empty()) out.tolerances = true, out.upper = tolerance_number(lines[1]);
  // The sign is dropped because DXF counts the lower tolerance as an amount below the size: "-0,2"
  // becomes 0.2.
  if (lines.size() > 2 && !lines[2].empty()) out.tolerances = true, out.lower = std::fabs(tolerance_number(lines[2]));
  return out;
}

int dxf_write_dimension(ENT_HEADER* object, OMOD_WALK* w) {
  DXF_EXPORT_CONTEXT& c = ctx();
  const DIM_REC d = *ent_data_as<const DIM_REC>(object);
  const int kind = d.kind;
  if (kind < 0 || kind > 3) return 1;
  // The number only names the block; dxf_write_dimension_block builds the same form of name from
  // the position in c.dimensions. Both depend on one order of dimensions, so a change to either
  // traversal needs the matching change in the other.
  const std::size_t index = c.dimension_next++;
  const std::string name = "*D" + std::to_string(index);
  const DimPoints q = dim_points(d, w);
  const D_POINT mid{(q.p[0].x + q.p[1].x) / 2, (q.p[0].y + q.p[1].y) / 2, (q.p[0].z + q.p[1].z) / 2};
  const MAT4 ocs = ocs_of(q.normal);
  // Group 70 in DXF: 0 is rotated, 1 aligned, 3 diameter, 4 radius, 5 angular by three points.
  // Kind 0 starts as rotated and becomes aligned when its line is slanted and has the direction of
  // the two object points. With both at 30 degrees it is 1; with the line at 0 or 90 degrees it
  // stays 0.
  int type = kind == 1 ? 5 : kind == 2 ? 4 : kind == 3 ? 3 : 0;
  const double line_angle = angle_of(q.p[0], q.p[1]);
  if (kind == 0 && !right_angled(line_angle) && std::fabs(line_angle - angle_of(q.p[2], q.p[3])) <= kAngleTolerance)
    type = 1;
  // The definition points are written in world coordinates, while the middle point in group 11
  // goes through the object frame.
  int ok = head_of(DXF_DIMENSION, w) && g(2, name.c_str()) && g(3, "STANDARD") &&
           (kind == 1 ? gp(15, q.p[4]) : gp(10, q.p[0])) && gp(11, to_ocs(ocs, mid)) && gi(70, type);
  const DimText text = dim_text(d, kind);
  if (ok && !text.text.empty()) ok = g(1, text.text.c_str());
  if (ok && !is_up(q.normal)) ok = gp(210, q.normal);
  if (ok && kind == 0) {
    ok = gp(13, q.p[3]) && gp(14, q.p[2]);
    // A missing group 50 means angle 0, so the angle is written only for a rotated dimension whose
    // line is not horizontal.
    if (ok && type == 0 && std::fabs(line_angle) > kAngleTolerance) ok = gr(50, degrees(line_angle));
  } else if (ok && kind == 1) {
    ok = gp(13, q.p[2]) && gp(14, q.p[3]) && gp(10, mid);
  } else if (ok) {
    ok = gp(15, q.p[1]) && gr(40, 0.0);
  }
  // The extended data overrides dimension style variables in pairs: a 1070 names the variable by
  // its DIMSTYLE group code, and the next group holds the value, 1040 for a real and 1070 for an
  // integer. The pairs must stay whole and between the two 1002 braces. Those for tolerances are
  // written only if the text has any.
  auto pair_r = [](int var, double v) { return gi(1070, var) && gr(1040, v); };
  auto pair_i = [](int var, int v) { return gi(1070, var) && gi(1070, v); };
  const bool tol = text.tolerances;
  ok = ok && g(1001, "ACAD") && g(1000, "DSTYLE") && g(1002, "{") && pair_r(140, d.style.text.height) &&
       (!tol || (pair_r(47, text.upper) && pair_i(71, 1))) && pair_i(74, 0) && (!tol || pair_r(48, text.lower)) &&
       pair_i(73, 0) && (!tol || (pair_r(146, 0.5) && pair_i(272, 3))) && pair_i(77, 1) && pair_r(45, d.style.step);
  // Variable 3 is the text around the measurement, a string, so its value follows in group 1000.
  if (ok && !text.post.empty()) ok = gi(1070, 3) && g(1000, text.post.c_str());
  return ok && pair_r(147, 2.0) && pair_r(42, d.d.ext_gap) && pair_r(44, d.d.ext_overshoot) && pair_i(271, 0) &&
         pair_r(41, d.d.arrow_size) && g(1002, "}");
}

// Goes down into objects with members but not through an INSERT: the dimensions of a block belong
// to its definition, and dxf_write_objects collects them from there, once for each block. slot
// counts for the top list only; member lists are linked through slot 0.
void collect_dimensions(ENT_HEADER* e, int slot, std::vector<ENT_HEADER*>* out) {
  for (; e; e = e->links[slot].next) {
    if (dim_written(e)) out->push_back(e);
    else if (e->type != OT_INSERT)
      if (const ENT_LIST* m = omod_member_list(e)) collect_dimensions(m->first, 0, out);
  }
}

// Colour -2 comes out as by block, so the lines take the colour of the DIMENSION that shows them.
// z is set to 0 to keep the block flat.
int dim_block_line(const D_POINT* a, const D_POINT* b, void*) {
  return dxf_write_entity_head(DXF_LINE, -2, 0, -2) && gp(10, D_POINT{a->x, a->y, 0}) &&
         gp(11, D_POINT{b->x, b->y, 0});
}

int dxf_write_dimension_block(ENT_HEADER* e, std::size_t index) {
  const std::string name = "*D" + std::to_string(index);
  const DIM_REC d = *ent_data_as<const DIM_REC>(e);
  if (!dxf_write_entity_head(DXF_BLOCK, -1, -1, -1) || !g(2, name.c_str()) || !gi(70, 1) ||
      !gp(10, D_POINT{0, 0, 0}) || !g(3, name.c_str()) || !g(1, ""))
    return 0;
  dim_walk_segments(e, dim_block_line, nullptr);
  const DimPoints q = dim_points(d, nullptr);
  static constexpr int kPointSets[4][5] = {{0, 2, 3, -1, -1}, {0, 1, 2, 3, 4}, {0, 1, -1, -1, -1}, {0, 1, -1, -1, -1}};
  // d.kind is used as an index without a test, which holds because dim_written lets only kinds 0
  // to 3 into the list. -1 ends a short row. Layer -2 puts the points on DEFPOINTS.
  for (int k : kPointSets[d.kind]) {
    if (k < 0) break;
    if (!dxf_write_entity_head(DXF_POINT, 0, -2, -1) || !gp(10, D_POINT{q.p[k].x, q.p[k].y, 0})) return 0;
  }
  return g0(DXF_ENDBLK);
}

// --- Splines and PolyLines --------------------------------------------------

// The plane of a point run (its normal from the point farthest from the
// first and the one farthest from the line through both) and whether every
// point lies in it; a straight run lies in any plane (normal +z).
bool run_plane(const std::vector<D_POINT>& pts, D_POINT* normal) {
  *normal = D_POINT{0, 0, 1};
  if (pts.size() < 3) return true;
  auto sub = [](const D_POINT& a, const D_POINT& b) { return D_POINT{a.x - b.x, a.y - b.y, a.z - b.z}; };
  auto cross = [](const D_POINT& u, const D_POINT& v) {
    return D_POINT{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
  };
  auto len2 = [](const D_POINT& v) { return v.x * v.x + v.y * v.y + v.z * v.z; };
  const D_POINT& a = pts[0];
  std::size_t far = 0;
  for (std::size_t i = 1; i < pts.size(); ++i)
    if (len2(sub(pts[i], a)) > len2(sub(pts[far], a))) far = i;
  const D_POINT ab = sub(pts[far], a);
  D_POINT n{0, 0, 0};
  for (const D_POINT& p : pts) {
    const D_POINT c = cross(ab, sub(p, a));
    if (len2(c) > len2(n)) n = c;
  }
  const double l = std::sqrt(len2(n));
  // n is still a cross product here, so its length is compared with the square of the longest
  // distance. If it is tiny against that, the points form a straight run and +z stands.
  if (!(l > 1e-12 * (1 + len2(ab)))) return true;
  n = D_POINT{n.x / l, n.y / l, n.z / l};
  const double d = n.x * a.x + n.y * a.y + n.z * a.z;
  for (const D_POINT& p : pts)
    if (std::fabs(n.x * p.x + n.y * p.y + n.z * p.z - d) > geo_tolerance * 10) return false;
  *normal = n;
  return true;
}

bool same_point(const D_POINT& a, const D_POINT& b) {
  return std::fabs(a.x - b.x) <= geo_tolerance && std::fabs(a.y - b.y) <= geo_tolerance &&
         std::fabs(a.z - b.z) <= geo_tolerance;
}

// These DXF releases have no spline entity, so the curve is sampled with curve_sample_step and
// written as a polyline, or as vertices of the path it belongs to.
int dxf_spline(ENT_HEADER* object, OMOD_WALK* w) {
  SPLINE s{};
  std::vector<D_POINT> pts;
  if (spline_from_object_data(ent_data_as<const SPLINE_DATA>(object), &s)) {
    D_POINT p;
    if (spline_sample_begin(&s, curves_state.curve_sample_step, 0, &p)) {
      pts.push_back(p);
      while (spline_sample_next(&s, &p)) pts.push_back(p);
    }
  }
  spline_free(&s);
  if (pts.empty()) return 1;  // nothing to write of a spline that cannot be evaluated
  if (w->transform)
    for (D_POINT& p : pts) mat4_xform_point(w->transform, &p, &p);
  DXF_EXPORT_CONTEXT& c = ctx();
  if (c.depth > 0) {
    if (w->flag_word & ENT2_REVERSED_PATH) std::reverse(pts.begin(), pts.end());
    // The last point is held back in last_vertex, since the next element of the path writes it as
    // its own start.
    for (std::size_t i = 0; i + 1 < pts.size(); ++i)
      if (!polyline_vertex(pts[i], 0)) return 0;
    c.last_vertex = pts.back();
    return 1;
  }
  D_POINT n;
  const bool planar = run_plane(pts, &n);
  const bool closed = pts.size() > 2 && same_point(pts.front(), pts.back());
  // Flag 1 makes the reader draw the closing side itself, so the repeated end point has to go. The
  // flags come to 1 for a flat closed curve and 9 for a closed one in space; an open flat one
  // gives 0 and needs no group 70.
  if (closed) pts.pop_back();
  const int flags = (planar ? 0 : 8) | (closed ? 1 : 0);
  if (!head_of(DXF_POLYLINE, w) || !g(6, own_line_type_name(w->line_type).c_str()) || !scale_group(w) ||
      !gi(66, 1) || !gp(10, D_POINT{0, 0, 0}))
    return 0;
  if (planar && !is_up(n) && !gp(210, n)) return 0;
  if (flags && !gi(70, flags)) return 0;
  const MAT4 ocs = ocs_of(n);
  for (const D_POINT& p : pts) {
    if (!head_of(DXF_VERTEX, w)) return 0;
    if (planar ? !gp(10, to_ocs(ocs, p)) : !(gp(10, p) && gi(70, 32))) return 0;
  }
  return g0(DXF_SEQEND);
}

// The contour's plane to world: the walk's matrix, which takes in the
// contour's placement, or the placement alone outside a walk.
const MAT4& contour_to_world(const CONTOUR* c, const OMOD_WALK* w) { return w->transform ? *w->transform : c->placement; }

// A contour point in world coordinates.
D_POINT contour_world(const CONTOUR* c, const OMOD_WALK* w, double x, double y) {
  const D_POINT plane{x, y, 0};
  D_POINT p;
  mat4_xform_point(&contour_to_world(c, w), &plane, &p);
  return p;
}

// The signed sweep of the arc through a, m, b (plane points), counter-clockwise positive.
double arc_sweep(const D_POINT& a, const D_POINT& m, const D_POINT& b) {
  const double d = 2 * (a.x * (m.y - b.y) + m.x * (b.y - a.y) + b.x * (a.y - m.y));
  // Three points on one line have no circle; the sweep 0 gives a bulge of 0 and so a straight
  // side.
  if (std::fabs(d) < 1e-300) return 0;
  const double a2 = a.x * a.x + a.y * a.y, m2 = m.x * m.x + m.y * m.y, b2 = b.x * b.x + b.y * b.y;
  const double cx = (a2 * (m.y - b.y) + m2 * (b.y - a.y) + b2 * (a.y - m.y)) / d;
  const double cy = (a2 * (b.x - m.x) + m2 * (a.x - b.x) + b2 * (m.x - a.x)) / d;
  const double t0 = std::atan2(a.y - cy, a.x - cx), t1 = std::atan2(b.y - cy, b.x - cx);
  const bool ccw = (m.x - a.x) * (b.y - a.y) - (m.y - a.y) * (b.x - a.x) > 0;
  double sweep = t1 - t0;
  if (ccw) {
    while (sweep <= 0) sweep += 2 * M_PI;
  } else {
    while (sweep >= 0) sweep -= 2 * M_PI;
  }
  return sweep;
}

// Each contour of the object becomes a POLYLINE of its own. A primitive writes its start, and its
// end is only kept in last. An open contour writes that after the loop; a closed one returns to
// its first vertex through flag 1.
int dxf_polyline_object(ENT_HEADER* object, OMOD_WALK* w) {
  const CONTOUR* contour = ent_data_as<const CONTOUR>(object);
  DXF_EXPORT_CONTEXT& c = ctx();
  const MAT4& to_world = contour_to_world(contour, w);
  D_POINT n = normalised(D_POINT{to_world.m[2], to_world.m[6], to_world.m[10]});
  // Seen along a normal turned upward the plane's turns reverse.
  const bool turned = c.normals_up && n.x == 0 && n.y == 0 && n.z == -1;
  if (turned) n.z = 1;
  const MAT4 ocs = ocs_of(n);
  // Turning the normal over changes the side from which bulges are read, so each takes the
  // opposite sign: 0.414 is written as -0.414.
  const double sign = turned ? -1 : 1;
  for (std::int32_t i = 0; i < contour->contour_count; ++i) {
    BARR prims{};
    if (!cnt_contour_prims(contour, i, &prims)) continue;
    const bool closed = (contour->flags & (CNT_CLOSED | CNT_REGION)) != 0;
    int ok = 1;
    const CNT_PT* first = cnt_point_at(contour, contour->starts ? contour->starts[i] : 0);
    const D_POINT start = first ? contour_world(contour, w, first->x, first->y) : D_POINT{};
    auto vertex = [&](const D_POINT& world, double bulge) {
      return head_of(DXF_VERTEX, w) && gp(10, to_ocs(ocs, world)) && (bulge == 0 || gr(42, bulge));
    };
    // A flat polyline gives its height once, as z of this point. The start's z in the object frame
    // serves for the whole contour, because its points share one plane.
    ok = head_of(DXF_POLYLINE, w) && gi(66, 1) && (!closed || gi(70, 1)) &&
         gp(10, D_POINT{0, 0, to_ocs(ocs, start).z});
    // line_width counts tenths: 25 is written as a width of 2.5 at both ends.
    if (ok && object->line_width) ok = gr(40, object->line_width / 10.0) && gr(41, object->line_width / 10.0);
    if (ok && !is_up(n)) ok = gp(210, n);
    D_POINT last = start;
    for (std::int32_t k = 0; ok && k < prims.count; ++k) {
      const auto* p = static_cast<const CNT_PRIM*>(barr_at(&prims, k));
      switch (p->kind) {
        case CNTP_LINE:
          ok = vertex(contour_world(contour, w, p->g.line.start.x, p->g.line.start.y), 0);
          last = contour_world(contour, w, p->g.line.end.x, p->g.line.end.y);
          break;
        case CNTP_ARC:
          ok = vertex(contour_world(contour, w, p->g.arc[0].x, p->g.arc[0].y),
                      std::tan(sign * arc_sweep(p->g.arc[0], p->g.arc[1], p->g.arc[2]) / 4));
          last = contour_world(contour, w, p->g.arc[2].x, p->g.arc[2].y);
          break;
        case CNTP_CIRCLE: {
          const auto& ci = p->g.circle;
          // One side cannot hold a full turn, so the circle is written as two half turns of bulge
          // 1 or -1, from the right end of the diameter to the left one and back. dir chooses the
          // sense.
          const double b = sign * (ci.dir ? 1.0 : -1.0);
          ok = vertex(contour_world(contour, w, ci.centre.x + ci.radius, ci.centre.y), b) &&
               vertex(contour_world(contour, w, ci.centre.x - ci.radius, ci.centre.y), b);
          last = contour_world(contour, w, ci.centre.x + ci.radius, ci.centre.y);
          break;
        }
        case CNTP_SPLINE: {
          std::vector<D_POINT> pts;
          if (bezier_run_sample(&p->g.spline.pieces, curves_state.curve_sample_step, curve_sample_collect, &pts)) {
            for (std::size_t q = 0; ok && q + 1 < pts.size(); ++q)
              ok = vertex(contour_world(contour, w, pts[q].x, pts[q].y), 0);
            if (!pts.empty()) last = contour_world(contour, w, pts.back().x, pts.back().y);
          }
          break;
        }
        default:
          break;
      }
    }
    if (ok && !closed) ok = vertex(last, 0);
    ok = ok && g0(DXF_SEQEND);
    // Freed before ok is tested, so a failed write does not leak the list.
    cnt_prim_list_free(&prims);
    if (!ok) return 0;
  }
  return 1;
}

// --- Bodies ---------------------------------------------------------------

int dxf_face_mark(const CNTR*, int) {
  // The position before each face lets dxf_face_rewind go back to it. If the face is then refused,
  // whatever was written since is overwritten by what follows, and the export goes on with
  // faces_skipped set.
  ctx().face_mark = bfs_tell(out());
  return 1;
}
int dxf_face_rewind(const CNTR*, int, int failed) {
  if (!failed) return 1;
  ctx().faces_skipped = 1;
  return bfs_tell(out()) == ctx().face_mark || bfs_seek(out(), ctx().face_mark);
}

int dxf_write_3dface(const CNTR* r, int, const int* v, unsigned hidden) {
  DXF_EXPORT_CONTEXT& c = ctx();
  // A 3DFACE has four corners, and the third is repeated as the fourth. Its side from third to
  // fourth has no length and is always hidden (4), while the triangle's last side becomes the
  // fourth one (8). Hidden bits 0 and 2, a value of 5, therefore give 1 + 4 + 8 = 13.
  const int flags = static_cast<int>((hidden & 3u) | 4u | ((hidden & 4u) ? 8u : 0u));
  return dxf_write_entity_head(DXF_3DFACE, c.colour, c.layer, c.line_type) && gi(70, flags) &&
         gp(10, r->verts[v[0]]) && gp(11, r->verts[v[1]]) && gp(12, r->verts[v[2]]) && gp(13, r->verts[v[2]]);
}

// 192 is 128 + 64 and marks a polyface vertex that has a position; a face record carries 128 alone
// and a dummy point. The vertices have to be written before the faces, which refer to them by
// number.
int dxf_write_mesh_vertices(const CNTR* r) {
  DXF_EXPORT_CONTEXT& c = ctx();
  for (int i = 1; i <= r->nv; ++i)
    if (!dxf_write_entity_head(DXF_VERTEX, c.colour, c.layer, c.line_type) || !gi(70, 192) || !gp(10, r->verts[i]))
      return 0;
  return 1;
}

// Faces count vertices through the whole mesh, so the vertices of earlier pieces are added: corner
// 3 after a piece of 8 vertices becomes 11. A negative index hides the side that starts there, so
// with hidden bit 0 group 71 holds -11.
int dxf_write_mesh_face(const CNTR*, int, const int* v, unsigned hidden) {
  DXF_EXPORT_CONTEXT& c = ctx();
  if (!dxf_write_entity_head(DXF_VERTEX, c.colour, c.layer, c.line_type) || !gi(70, 128) || !gp(10, D_POINT{0, 0, 0}))
    return 0;
  for (int i = 0; i < 3; ++i) {
    const std::int32_t n = v[i] + c.vertex_base;
    if (!gi(71 + i, (hidden & (1u << i)) ? -n : n)) return 0;
  }
  return 1;
}

// Runs as the last hook of a piece, because the faces before it still need the old base.
int dxf_mesh_vertex_base_add(const CNTR* r) {
  ctx().vertex_base += r->nv;
  return 1;
}

// Writes a body without faces as its visible edges, as LINEs for release 10 and otherwise as face
// records with two indices. The base is raised here directly, since brep_tessellate and its
// vertex_count hook do not run for such a piece.
int dxf_write_brep_edges(const CNTR* r) {
  DXF_EXPORT_CONTEXT& c = ctx();
  if (c.release == 10) {
    for (int e = 1; e <= r->ne; ++e) {
      if (r->edges[e].flags & BREP_EDGE_HIDDEN) continue;
      if (!dxf_write_entity_head(DXF_LINE, c.colour, c.layer, c.line_type) || !gp(10, r->verts[r->edges[e].vstart]) ||
          !gp(11, r->verts[r->edges[e].vend]))
        return 0;
    }
    return 1;
  }
  if (!dxf_write_mesh_vertices(r)) return 0;
  for (int e = 1; e <= r->ne; ++e) {
    if (r->edges[e].flags & BREP_EDGE_HIDDEN) continue;
    if (!dxf_write_entity_head(DXF_VERTEX, c.colour, c.layer, c.line_type) || !gi(70, 128) ||
        !gp(10, D_POINT{0, 0, 0}) || !gi(71, r->edges[e].vstart + c.vertex_base) ||
        !gi(72, r->edges[e].vend + c.vertex_base))
      return 0;
  }
  c.vertex_base += r->nv;
  return 1;
}

int dxf_brep_piece(OMOD_WALK* w) {
  CNTR* r = solid_state.cntr_work;
  if (!r) return 3;
  if (w->transform)
    for (int i = 1; i <= r->nv; ++i) mat4_xform_point(w->transform, &r->verts[i], &r->verts[i]);
  // By now the vertices of the shared work record have been transformed in place, so nothing after
  // this point may apply the walk's transform again.
  if (r->type == CNTR_TYPE_WIRE || !r->faces) return dxf_write_brep_edges(r);
  if (!cntr_check(r)) return 0;
  // The hooks are process-wide, so they are emptied before they are set and again after the call,
  // also when it failed. Release 10 gets separate 3DFACEs and needs neither the vertex list nor
  // the running base.
  brep_tess_hooks = BREP_TESS_HOOKS{};
  if (ctx().release == 10) {
    brep_tess_hooks.triangle = dxf_write_3dface;
  } else {
    brep_tess_hooks.triangle = dxf_write_mesh_face;
    brep_tess_hooks.vertex_list = dxf_write_mesh_vertices;
    brep_tess_hooks.vertex_count = dxf_mesh_vertex_base_add;
  }
  brep_tess_hooks.before_face = dxf_face_mark;
  brep_tess_hooks.face_end = dxf_face_rewind;
  const int ok = brep_tessellate(r);
  brep_tess_hooks = BREP_TESS_HOOKS{};
  return ok;
}

// --- The walk ---------------------------------------------------------------

int dxf_walk_geometry(ENT_HEADER* object, OMOD_WALK* w) {
  switch (w->type) {
    case OT_POINT: return dxf_point(object, w);
    case OT_LINE: return dxf_line(object, w);
    case OT_CIRCLE: return dxf_circle(object, w);
    case OT_ARC: return dxf_arc(object, w);
    case OT_BREP: return dxf_brep_piece(w);
    case OT_SPLINE: return dxf_spline(object, w);
    case OT_POLYLINE: return dxf_polyline_object(object, w);
    case OT_TEXT: return dxf_text(object, w);
    case OT_DIM: return dxf_write_dimension(object, w);
    default: return 1;  // notes and other types write nothing
  }
}

// Stores the head, the plane and the frame of the path in the context, where polyline_vertex and
// dxf_arc read them for the elements that follow. A path without a plane becomes a polyline in
// space: flag 8, or 9 when it is closed, and planar 0.
int dxf_begin_polyline(ENT_HEADER* object, OMOD_WALK* w) {
  DXF_EXPORT_CONTEXT& c = ctx();
  std::uint16_t kind = 0;
  geo_curve_endpoints(object, &kind);
  c.colour = static_cast<std::int16_t>(colour_of(w->colour));
  c.layer = w->layer;
  c.line_type = w->line_type;
  c.closed = (kind & CURVE_CLOSED) ? 1 : 0;
  double plane[4] = {}, line[6] = {};
  const bool planar = obj_plane_get(object, plane, line) == 1;
  int flags = c.closed | (planar ? 0 : 8);
  if (!dxf_write_entity_head(DXF_POLYLINE, c.colour, c.layer, c.line_type) || !gi(66, 1)) return 0;
  if (flags && !gi(70, flags)) return 0;
  if (!planar) {
    c.planar = 0;
    return gp(10, D_POINT{0, 0, 0});
  }
  D_POINT n{plane[0], plane[1], plane[2]};
  if (w->transform) {
    const MAT4& m = *w->transform;
    // Only the 3 x 3 part is applied: a normal is a direction and must not be moved by the shift.
    n = D_POINT{m.m[0] * n.x + m.m[1] * n.y + m.m[2] * n.z, m.m[4] * n.x + m.m[5] * n.y + m.m[6] * n.z,
                m.m[8] * n.x + m.m[9] * n.y + m.m[10] * n.z};
  }
  n = normalised(n);
  // No sign has to be changed here, because dxf_arc compares the normal of each arc with c.normal
  // and turns its bulge when they disagree.
  if (c.normals_up && n.x == 0 && n.y == 0 && n.z == -1) n.z = 1;
  c.planar = 1;
  c.normal = n;
  c.ocs = ocs_of(n);
  D_POINT start{};
  geo_curve_end_point(object, &start, 0);
  const double elevation = to_ocs(c.ocs, start).z;
  if (!gp(10, D_POINT{0, 0, elevation})) return 0;
  if (object->line_width && (!gr(40, object->line_width / 10.0) || !gr(41, object->line_width / 10.0))) return 0;
  return is_up(n) || gp(210, n);
}

int dxf_walk_before(ENT_HEADER* object, OMOD_WALK* w) {
  DXF_EXPORT_CONTEXT& c = ctx();
  if (!c.include_hidden && ((object->flags & ENT_HIDDEN) || obj_hidden_or_on_hidden_layers(object))) return 3;
  switch (object->type) {
    case OT_PATH:
      // Paths can be nested. The outermost alone opens a POLYLINE; inner ones raise the depth, and
      // their elements add vertices to the same polyline.
      if (++c.depth == 1) return dxf_begin_polyline(object, w);
      return 1;
    case OT_BREP:
      c.colour = static_cast<std::int16_t>(colour_of(w->colour));
      c.layer = w->layer;
      c.line_type = w->line_type;
      // Face indices count within their own POLYLINE, so the base starts from 0 for each body.
      // Release 10 writes loose faces and lines and opens nothing here.
      c.vertex_base = 0;
      c.work[0] = 0, c.work[1] = 4;
      if (c.release == 10) return 1;
      return dxf_write_entity_head(DXF_POLYLINE, c.colour, c.layer, c.line_type) && gi(70, 64) && gi(66, 1) &&
             gp(10, D_POINT{0, 0, 0});
    case OT_INSERT: {
      // The INSERT stands for the whole content of the block, which the BLOCKS section holds, so
      // success answers 3, as for a hidden object, and not 1. A failed write stays 0.
      const int r = dxf_write_insert(object, w);
      return r ? 3 : 0;
    }
    default:
      return 1;
  }
}

int dxf_walk_after(ENT_HEADER* object, OMOD_WALK*) {
  DXF_EXPORT_CONTEXT& c = ctx();
  if (object->type == OT_PATH) {
    // Only the end of the outermost path closes the polyline. An open path still owes the end of
    // its last element; in a closed one that is the first vertex and is not repeated.
    if (--c.depth > 0) return 1;
    int ok = 1;
    if (!c.closed) ok = polyline_vertex(c.last_vertex, 0);
    ok = ok && g0(DXF_SEQEND);
    // A later CIRCLE or ARC must not see this polyline's plane.
    c.planar = 0;
    c.closed = 0;
    return ok;
  }
  if (object->type == OT_BREP && c.release != 10) return g0(DXF_SEQEND);
  return 1;
}

// Each object gets a fresh walk, and the depth starts at 0, so a walk that broke off inside a path
// cannot make the next object write loose vertices.
int dxf_write_object(ENT_HEADER* object, void*) {
  OMOD_WALK walk;
  omod_walk_init(&walk);
  walk.pre = dxf_walk_before;
  walk.element = dxf_walk_geometry;
  walk.post = dxf_walk_after;
  ctx().depth = 0;
  return omod_walk_object(object, &walk) != 0;
}

// --- Blocks -------------------------------------------------------------------

void collect_blocks(const ENT_HEADER* e, int slot, std::vector<std::int32_t>* found) {
  for (; e; e = e->links[slot].next) {
    if (e->type == OT_INSERT) {
      const std::int32_t b = ent_data_as<const INSERT_DATA>(e)->block;
      bool known = false;
      for (std::int32_t k : *found) known = known || k == b;
      if (!known && block_at(b)) {
        found->push_back(b);
        collect_blocks(block_at(b)->members.first, 0, found);
      }
    } else if (const ENT_LIST* m = omod_member_list(const_cast<ENT_HEADER*>(e))) {
      collect_blocks(m->first, 0, found);
    }
  }
}

void dxf_collect_blocks(int whole_scene) {
  DXF_EXPORT_CONTEXT& c = ctx();
  std::vector<std::int32_t> found;
  // The scene is linked through slot 0 and the selection through slot 1, so the list and the slot
  // must be chosen together.
  collect_blocks(whole_scene ? scene_state.scene_objects.first : scene_state.scene_selection.first, whole_scene ? 0 : 1,
                 &found);
  int counter = 0;
  for (std::int32_t b : found) {
    char name[32];
    dxf_latin_name(block_at(b)->name, name);
    std::string n = name;
    // Different names can become equal: "Door" and "DOOR" both turn into DOOR, and the second is
    // then called J7_BLOCK0. Each new name is tested against the whole list again, as a block may
    // already be called that.
    for (bool taken = true; taken;) {
      taken = false;
      for (const DXF_USED_BLOCK& u : c.blocks) taken = taken || (u.uses > 0 && u.name == n);
      if (taken) n = "J7_BLOCK" + std::to_string(counter++);
    }
    c.blocks.push_back({1, b, n});
  }
}

int dxf_write_blocks() {
  DXF_EXPORT_CONTEXT& c = ctx();
  // With neither blocks nor dimensions the section is left out, which counts as success.
  if (c.blocks.empty() && c.dimensions.empty()) return 1;
  if (!g0(DXF_SECTION) || !g(2, "BLOCKS")) return 0;
  for (const DXF_USED_BLOCK& b : c.blocks) {
    const BLOCK_DEF* def = block_at(b.block);
    if (!def || b.uses <= 0) continue;
    if (!dxf_write_entity_head(DXF_BLOCK, -1, -1, -1) || !g(2, b.name.c_str())) return 0;
    // A changed name is explained by a comment with the original one; in a binary file write_value
    // passes over it.
    if (b.name != def->name) {
      const std::string comment = std::string(txt_load(5003)) + def->name + "\"";
      if (!g(999, comment.c_str())) return 0;
    }
    if (!gp(10, D_POINT{0, 0, 0}) || !gi(70, 64)) return 0;
    // The members go through the same walk as the objects of ENTITIES, so dimensions inside blocks
    // draw their numbers before those of the scene.
    for (ENT_HEADER* m = def->members.first; m; m = m->links[0].next)
      if (!dxf_write_object(m, nullptr)) return 0;
    if (!g0(DXF_ENDBLK)) return 0;
  }
  for (std::size_t i = 0; i < c.dimensions.size(); ++i)
    if (!dxf_write_dimension_block(c.dimensions[i], i)) return 0;
  return g0(DXF_ENDSEC);
}

}  // namespace

// The 2D drawing's texts and dimensions, written as the 3D export writes them.
int dxf_write_text_as(ENT_HEADER* object, const MAT4* placement, int colour, int layer) {
  // A walk filled by hand. The fields not set here stay 0 from the braces, among them the line
  // type and the width, and scale_group takes a width of 0 as scale 1.
  OMOD_WALK w{};
  w.transform = placement;
  w.colour = static_cast<std::uint8_t>(colour);
  w.layer = static_cast<std::int16_t>(layer);
  return dxf_text(object, &w);
}

// Draws the next *D number from the context just as the walk does, so these calls count in the
// same sequence.
int dxf_write_dimension_as(ENT_HEADER* object, const MAT4* transform, int colour, int layer) {
  OMOD_WALK w{};
  w.transform = transform;
  w.colour = static_cast<std::uint8_t>(colour);
  w.layer = static_cast<std::int16_t>(layer);
  return dxf_write_dimension(object, &w);
}

int dxf_dimension_has_block(const ENT_HEADER* object) { return dim_written(object) ? 1 : 0; }

int dxf_write_blocks_section() { return dxf_write_blocks(); }

int dxf_include_hidden = 0;

// Clears the whole context and makes it the current one, so c and the stream have to live until
// the last group is written. A release outside 10 to 12 is taken as 12.
void dxf_context_begin(DXF_EXPORT_CONTEXT* c, BFS* stream) {
  *c = DXF_EXPORT_CONTEXT{};
  c->stream = stream;
  c->layer = -1;
  c->binary = exp3d_option(EXP_DXF_BINARY) ? 1 : 0;
  const std::int32_t release = exp3d_option(EXP_DXF_RELEASE);
  c->release = release >= 10 && release <= 12 ? release : 12;
  c->normals_up = exp3d_option(EXP_DXF_NORMALS_UP) ? 1 : 0;
  // Copied here, so changing dxf_include_hidden later has no effect on an export already begun.
  c->include_hidden = dxf_include_hidden ? 1 : 0;
  dxf_context = c;
}

int dxf_write_group(BFS* stream, int code, const char* text) { return write_value(stream, code, text, 0, 0, 0); }
int dxf_write_group_real(BFS* stream, int code, double value) { return write_value(stream, code, nullptr, value, 0, 2); }
int dxf_write_group_int(BFS* stream, int code, std::int32_t value) {
  return write_value(stream, code, nullptr, 0, value, 1);
}
// The coordinates lie 10 codes apart: 10 writes 10, 20 and 30, and 210 writes 210, 220 and 230.
int dxf_write_group_point(BFS* stream, int code, const D_POINT* p) {
  return dxf_write_group_real(stream, code, p->x) && dxf_write_group_real(stream, code + 10, p->y) &&
         dxf_write_group_real(stream, code + 20, p->z);
}

const char* dxf_entity_name(int entity) {
  return entity >= 0 && entity <= DXF_DIMSTYLE ? kEntityNames[entity] : "";
}

// A colour of 0 or more is translated into a DXF colour. -2 writes 0, which means by block, and
// other negatives write no group 62, which means by layer.
int dxf_write_entity_head(int entity, int colour, int layer, int line_type) {
  if (!g0(entity) || !g(8, layer_name(layer).c_str()) || !g(6, line_type_name(line_type).c_str())) return 0;
  if (colour >= 0) return gi(62, index_to_dxf_colour(static_cast<std::int16_t>(colour)));
  if (colour == -2) return gi(62, 0);
  return 1;
}

// The texts are written as the program holds them, in Windows-1251; a reader
// told nothing takes them for Latin-1.
constexpr char kDxfCodePage[] = "ANSI_1251";

int dxf_write_header(int scene) {
  DXF_EXPORT_CONTEXT& c = ctx();
  if (c.binary) {
    // The mark is 22 bytes long: 18 characters, CR LF, 0x1A and the closing zero, which belongs to
    // it and is counted by sizeof.
    static const char kSentinel[22] = "AutoCAD Binary DXF\r\n\x1a";
    if (!put(out(), kSentinel, sizeof kSentinel)) return 0;
  }
  D_POINT lo = c.extents[0], hi = c.extents[1];
  if (scene) {
    lo = scene_state.scene_extents[0], hi = scene_state.scene_extents[1];
    // A low corner beyond the high one is no usable box, so both become the origin.
    if (lo.x > hi.x || lo.y > hi.y || lo.z > hi.z) lo = hi = D_POINT{0, 0, 0};
  }
  double arrow = 0.18, ext_offset = 0.0625, ext_extension = 0.18, step = 0, height = 0.18, text_factor = 1,
         linear_factor = 1;
  if (const DRAFT_SETTINGS* s = drafting_state.draft_settings) {
    arrow = s->dim.arrow_size, ext_offset = s->dim.ext_gap, ext_extension = s->dim.ext_overshoot;
    step = s->dim_styles[0].step, height = s->dim_styles[0].text.height;
    text_factor = s->size_factor, linear_factor = s->dim_factor;
  }
  auto var = [](const char* name) { return g(9, name); };
  // Each variable is a group 9 with its name followed directly by its value, so the calls have to
  // stay in pairs. Releases 11 and 12 share AC1009. $DIMDEC follows the rounding step: 1 gives no
  // decimals, 0.5 gives one.
  return g(999, txt_load(5002)) && g0(DXF_SECTION) && g(2, "HEADER") && var("$ACADVER") &&
         g(1, c.release == 10 ? "AC1006" : "AC1009") && var("$DWGCODEPAGE") && g(3, kDxfCodePage) && var("$EXTMIN") && gp(10, lo) && var("$EXTMAX") &&
         gp(10, hi) && var("$DIMSCALE") && gr(40, 0.0) && var("$DIMASZ") && gr(40, arrow) && var("$DIMEXO") &&
         gr(40, ext_offset) && var("$DIMEXE") && gr(40, ext_extension) && var("$DIMRND") && gr(40, step) &&
         var("$DIMDEC") && gi(70, step > 0.5 ? 0 : 1) && var("$DIMTXT") && gr(40, height * text_factor) &&
         var("$DIMTIH") && gi(70, 0) && var("$DIMTIX") && gi(70, 0) && var("$DIMTOH") && gi(70, 0) &&
         var("$DIMTAD") && gi(70, 1) && var("$DIMASO") && gi(70, 1) && var("$DIMLFAC") && gr(40, linear_factor) &&
         var("$DIMGAP") && gr(40, 2.0) && g0(DXF_ENDSEC);
}

int dxf_write_tables() {
  const std::int32_t layers = layer_table.count;
  const std::int32_t types = line_type_count();
  if (layers < 1 && types < 1) return 1;
  if (!g0(DXF_SECTION) || !g(2, "TABLES")) return 0;
  if (types > 0) {
    if (!g0(DXF_TABLE) || !g(2, "LTYPE") || !gi(70, types)) return 0;
    for (int i = 0; i < types; ++i) {
      std::string name;
      std::vector<double> dashes;
      // The answer need not be tested: after a failure dashes is empty and the entry is written as
      // CONTINUOUS, so the number of entries still agrees with group 70.
      line_type_get(i, &name, &dashes);
      if (!g0(DXF_LTYPE)) return 0;
      if (dashes.size() >= 2) {
        // Group 40 is the length of the whole pattern. Gaps are negative, so 5 and -2 add up to 7.
        double sum = 0;
        for (double d : dashes) sum += std::fabs(d);
        if (!g(2, name.c_str()) || !gi(70, 0) || !g(3, name.c_str()) || !gi(72, 65) ||
            !gi(73, static_cast<std::int32_t>(dashes.size())) || !gr(40, sum))
          return 0;
        for (double d : dashes)
          if (!gr(49, d)) return 0;
      } else if (!g(2, "CONTINUOUS") || !gi(70, 0) || !g(3, "Solid line") || !gi(72, 65) || !gi(73, 0) ||
                 !gr(40, 0.0)) {
        return 0;
      }
    }
    if (!g0(DXF_ENDTAB)) return 0;
  }
  if (layers > 0) {
    if (!g0(DXF_TABLE) || !g(2, "LAYER") || !gi(70, layers)) return 0;
    for (int i = 0; i < layers; ++i) {
      // A missing record still gets an entry, with colour 7 and, through 255, the type CONTINUOUS,
      // so the table stays as long as announced.
      const LAYER_RECORD* r = layer_at(&layer_table, i);
      if (!g0(DXF_LAYER) || !g(2, layer_name(i).c_str()) ||
          !gi(62, index_to_dxf_colour(static_cast<std::int16_t>(r ? r->colour : 7))) ||
          !g(6, line_type_name(r ? r->line_type : 255).c_str()) || !gi(70, 0))
        return 0;
    }
    if (!g0(DXF_ENDTAB)) return 0;
  }
  // STANDARD is the style each DIMENSION names in group 3. The values below are fixed; those of a
  // single dimension come with it as extended data.
  if (!g0(DXF_TABLE) || !g(2, "DIMSTYLE") || !gi(70, 1) || !g0(DXF_DIMSTYLE) || !g(2, "STANDARD") || !gi(70, 0))
    return 0;
  for (int code = 3; code <= 7; ++code)
    if (!g(code, "")) return 0;
  static constexpr struct {
    int code;
    double value;
  } kReals[] = {{40, 1.0},   {41, 0.18}, {42, 0.0625}, {43, 0.38}, {44, 0.18}, {45, 0.0},  {46, 0.0},
                {47, 0.0},   {48, 0.0},  {140, 0.18},  {141, 0.09}, {142, 0.0}, {143, 25.4}, {144, 1.0},
                {145, 0.0},  {146, 1.0}, {147, 0.09}};
  for (const auto& r : kReals)
    if (!gr(r.code, r.value)) return 0;
  static constexpr int kInts[][2] = {{71, 0}, {72, 0}, {73, 1}, {74, 1}, {75, 0}, {76, 0},  {77, 0},
                                     {78, 0}, {170, 0}, {171, 2}, {172, 0}, {173, 0}, {174, 0}, {175, 0},
                                     {176, 0}, {177, 0}, {178, 0}};
  for (const auto& i : kInts)
    if (!gi(i[0], i[1])) return 0;
  return g0(DXF_ENDTAB) && g0(DXF_ENDSEC);
}

int dxf_write_objects(int whole_scene) {
  DXF_EXPORT_CONTEXT& c = ctx();
  c.blocks.clear();
  dxf_collect_blocks(whole_scene);
  // The dimensions in the order they are written: the used blocks' first.
  c.dimensions.clear();
  // The numbers are positions in c.dimensions, so counting restarts before the BLOCKS section,
  // where the first of them are used.
  c.dimension_next = 0;
  for (const DXF_USED_BLOCK& b : c.blocks)
    if (const BLOCK_DEF* def = block_at(b.block)) collect_dimensions(def->members.first, 0, &c.dimensions);
  collect_dimensions(whole_scene ? scene_state.scene_objects.first : scene_state.scene_selection.first,
                     whole_scene ? 0 : 1, &c.dimensions);
  // The BLOCKS section comes first because INSERT and DIMENSION refer to its blocks by name.
  int ok = dxf_write_blocks() && g0(DXF_SECTION) && g(2, "ENTITIES");
  ok = ok && exp3d_write_list(whole_scene, "ENTITIES", dxf_write_object, nullptr);
  ok = ok && g0(DXF_ENDSEC) && g0(DXF_EOF);
  // Both lists are emptied, also after a failure, so the context keeps no pointers into the scene.
  c.blocks.clear();
  c.dimensions.clear();
  return ok;
}

void dxf_latin_name(const char* source, char* target) {
  // A letter's position in these tables is its index in kLatin, so the three must stay equally
  // long and need one byte per letter, in the same code page as the names.
  static const char kCapitals[] = "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЫЬЪЭЮЯ";
  static const char kSmall[] = "абвгдежзийклмнопрстуфхцчшщыьъэюя";
  static const char kLatin[] = "ABVGDEGZIIKLMNOPRSTUFHCTSSI__EUA";
  int n = 0;
  // At most 31 characters are taken, so target needs room for 32 with the closing zero. A null
  // source gives an empty name.
  for (; source && source[n] && n < 31; ++n) {
    const char ch = source[n];
    const auto u = static_cast<unsigned char>(ch);
    // Stays for a character that no branch below accepts, such as a blank: "Door 1" becomes
    // "DOOR_1".
    char t = '_';
    if (const char* p = u >= 0x80 ? std::strchr(kCapitals, ch) : nullptr) {
      t = kLatin[p - kCapitals];
    } else if (const char* q = u >= 0x80 ? std::strchr(kSmall, ch) : nullptr) {
      t = kLatin[q - kSmall];
    } else if (u >= 0x80) {
      t = '$';
    } else if (ch >= 'a' && ch <= 'z') {
      t = static_cast<char>(ch - 'a' + 'A');
    } else if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '$' || ch == '-' || ch == '_') {
      t = ch;
    }
    target[n] = t;
  }
  target[n] = '\0';
}
