// DIMENSION entities of the DXF import made into dimension objects.
#include <cmath>
#include <cstring>
#include <string>

#include "core/msg/msg.h"
#include "core/text/numbers/numtext.h"
#include "core/text/resfield.h"
#include "exchange/import/dxf_import.h"
#include "geom/kernel/mat4.h"
#include "geom/kernel/vec.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "scene/blocks/blockdefs.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/drafting.h"
#include "scene/import/dxf_common.h"
#include "scene/import/dxf_entities.h"
#include "scene/import/frg/import_buffer.h"
#include "scene/layers/layers.h"

namespace {

constexpr int kDimFailed = 13338, kDimDxfTitle = 5004;
constexpr std::size_t kExplicitRoom = 255;

// Codes 10..16 of the entity; 11, 12 and 16 are in object coordinates.
enum { kDefPoint, kTextPoint, kInsertPoint, kExt1, kExt2, kRadiusPoint, kArcPoint, kDimPointCount };

struct DxfDimEntity {
  std::string block, text, override_text;
  int colour = 0, layer = 0, type = 0;
  D_POINT p[kDimPointCount] = {};
  D_POINT extrusion{0, 0, 1};
  DXF_DIM_TOLERANCES tolerances;
  double height = -1, step = -1, arrow = -1, ext_gap = -1, ext_overshoot = -1;
};

// The style overrides of the extended data: 1001 "ACAD", 1000 "DSTYLE",
// 1002 "{" open them; inside, a 1070 names a variable and the next group is
// its value; any other 1000 or 1002 text closes them.
struct DxfDimOverrides {
  int opening = 0;  // 1 after "ACAD", 2 after "DSTYLE", 3 open
  int variable = -1;

  void take(const DXF_GROUP* g, DxfDimEntity* d) {
    if (opening == 3) {
      if (variable >= 0) {
        value(variable, g, d);
        variable = -1;
      } else if (g->code == 1070) {
        variable = g->int_value;
      } else if (g->code == 1000 || g->code == 1002) {
        opening = 0;
      }
      return;
    }
    if (g->code == 1001) opening = std::strcmp(g->text, "ACAD") == 0 ? 1 : 0;
    else if (g->code == 1000) opening = opening == 1 && std::strcmp(g->text, "DSTYLE") == 0 ? 2 : 0;
    else if (g->code == 1002) opening = opening == 2 && std::strcmp(g->text, "{") == 0 ? 3 : 0;
  }

  static void value(int variable, const DXF_GROUP* g, DxfDimEntity* d) {
    const double real = g->code == 1040 ? g->real_value : g->int_value;
    switch (variable) {
      case 3:
        if (g->code == 1000) d->override_text = g->text;
        break;
      case 41: d->arrow = real; break;
      case 42: d->ext_gap = real; break;
      case 44: d->ext_overshoot = real; break;
      case 45: d->step = real; break;
      case 47: d->tolerances.plus = real; break;
      case 48: d->tolerances.minus = real; break;
      case 71: d->tolerances.shown = g->int_value != 0; break;
      case 140: d->height = real; break;
      default: break;
    }
  }
};

// The text without its font changes: "\f" (or "\F") up to the next ';'.
std::string dim_text_without_fonts(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'f' || text[i + 1] == 'F')) {
      const std::size_t end = text.find(';', i + 2);
      if (end == std::string::npos) break;
      i = end;
      continue;
    }
    out += text[i];
  }
  return out;
}

// A tolerance as the dimension texts write numbers: three decimals at most,
// a decimal comma.
std::string dim_tolerance_text(double value) {
  char n[TEXT_NUMBER_SIZE];
  std::string t = text_format_number_trim(value, 0, 3, 1, 0, n);
  for (char& c : t)
    if (c == '.') c = ',';
  return t;
}

// The style group of the DXF type: linear, angular, radius, diameter.
int dim_style_group(int type) {
  switch (type) {
    case 2:
    case 5: return 1;
    case 4: return 2;
    case 3: return 3;
    default: return 0;
  }
}

D_POINT dim_sub(const D_POINT& a, const D_POINT& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D_POINT dim_along(const D_POINT& from, D_POINT dir, double length) {
  if (!vec3_normalize(&dir)) return from;
  return {from.x + dir.x * length, from.y + dir.y * length, from.z + dir.z * length};
}

// Where the lines a0-a1 and b0-b1 of the plane meet; false for parallel ones.
bool dim_lines_meet(const D_POINT& a0, const D_POINT& a1, const D_POINT& b0, const D_POINT& b1, D_POINT* at) {
  const double dx = a1.x - a0.x, dy = a1.y - a0.y, ex = b1.x - b0.x, ey = b1.y - b0.y;
  const double det = dx * ey - dy * ex;
  const double scale = std::hypot(dx, dy) * std::hypot(ex, ey);
  if (scale <= 0 || std::fabs(det) <= 1e-12 * scale) return false;
  const double t = ((b0.x - a0.x) * ey - (b0.y - a0.y) * ex) / det;
  *at = {a0.x + dx * t, a0.y + dy * t, a0.z};
  return true;
}

// The end of the line farther from the vertex: the leg's direction.
D_POINT dim_far_end(const D_POINT& vertex, const D_POINT& a, const D_POINT& b) {
  return vec3_distance(&vertex, &a) >= vec3_distance(&vertex, &b) ? a : b;
}

// The points handed to dim_create in the dimension's plane (z 0), its option;
// false when the type gives no placement.
bool dim_points_for(const DxfDimEntity& d, const D_POINT* q, D_POINT out[3], int* option) {
  switch (d.type) {
    case 0:
    case 1:
      out[0] = q[kExt2];
      out[1] = q[kExt1];
      out[2] = q[kDefPoint];
      *option = 0;
      return true;
    case 2: {
      D_POINT vertex;
      if (!dim_lines_meet(q[kDefPoint], q[kRadiusPoint], q[kExt1], q[kExt2], &vertex)) return false;
      const double radius = vec3_distance(&vertex, &q[kArcPoint]);
      out[0] = vertex;
      out[1] = dim_along(vertex, dim_sub(dim_far_end(vertex, q[kExt1], q[kExt2]), vertex), radius);
      out[2] = dim_far_end(vertex, q[kDefPoint], q[kRadiusPoint]);
      *option = 1;
      return true;
    }
    case 5: {
      const D_POINT vertex = q[kRadiusPoint];
      out[0] = vertex;
      out[1] = dim_along(vertex, dim_sub(q[kExt1], vertex), vec3_distance(&vertex, &q[kDefPoint]));
      out[2] = q[kExt2];
      *option = 1;
      return true;
    }
    case 3:
      out[0] = q[kDefPoint];
      out[1] = q[kRadiusPoint];
      out[2] = q[kTextPoint];
      *option = 3;
      return true;
    case 4:
      out[0] = q[kDefPoint];
      out[1] = q[kRadiusPoint];
      out[2] = q[kTextPoint];
      *option = 2;
      return true;
    default:
      return false;
  }
}

// The dimension object of the entity, or null (13338 shown) when it cannot
// be placed; nothing without a font or template in its style group.
ENT_HEADER* dim_make(const DxfDimEntity& d) {
  DRAFT_SETTINGS* settings = drafting_state.draft_settings;
  if (!settings) return nullptr;
  DIM_TEXT_STYLE style = settings->dim_styles[dim_style_group(d.type)];
  if (!style.font || !style.text_template) return nullptr;
  if (d.height > 0) style.text.height = d.height;
  if (d.step >= 0) style.step = d.step;
  // The overrides of the graphic part go into the current dimension style.
  if (d.arrow >= 0) settings->dim.arrow_size = d.arrow;
  if (d.ext_gap >= 0) settings->dim.ext_gap = d.ext_gap;
  if (d.ext_overshoot >= 0) settings->dim.ext_overshoot = d.ext_overshoot;

  // The plane's frame: object coordinates from the extrusion, lifted to the
  // definition point's elevation.
  MAT4 to_world, to_local;
  if (!ocs_from_extrusion(&d.extrusion, &to_world, &to_local)) {
    mat4_identity(&to_world);
    mat4_identity(&to_local);
  }
  D_POINT q[kDimPointCount];
  for (int k = 0; k < kDimPointCount; ++k) {
    const bool own = k == kTextPoint || k == kInsertPoint || k == kArcPoint;
    if (own) q[k] = d.p[k];
    else mat4_xform_point(&to_local, &d.p[k], &q[k]);
  }
  const double elevation = q[kDefPoint].z;
  for (D_POINT& p : q) p.z = 0;
  MAT4 frame;
  mat4_identity(&frame);
  const D_POINT lift{0, 0, elevation};
  mat4_translate(&frame, &lift);
  mat4_premultiply(&frame, &to_world);

  D_POINT points[3];
  int option = 0;
  ENT_HEADER* e = nullptr;
  if (dim_points_for(d, q, points, &option)) {
    const std::string text = dxf_dimension_template(d.text, d.override_text, d.type, d.tolerances);
    // An angle is placed by the builder in the plane of its world points.
    if (option == 1)
      for (D_POINT& p : points) mat4_xform_point(&frame, &p, &p);
    e = dim_create_styled(&points[0], &points[1], &points[2], option, text.c_str(), nullptr, 0, 1.0, &style);
    if (e && option != 1) ent_data_as<DIM_REC>(e)->frame = frame;
  }
  if (!e) msg_show(kDimFailed, nullptr, 0);
  return e;
}

}  // namespace

std::string dxf_dimension_template(const std::string& text, const std::string& override_text, int kind,
                                   const DXF_DIM_TOLERANCES& tolerances) {
  const std::string own = dim_text_without_fonts(text);
  const std::size_t at = own.find("<>");
  if (!own.empty() && at == std::string::npos) return own.substr(0, kExplicitRoom);
  const std::string prefix = at == std::string::npos ? "" : own.substr(0, at);
  const std::string suffix = at == std::string::npos ? "" : own.substr(at + 2);
  const std::size_t o_at = override_text.find("<>");
  const std::string o_prefix = o_at == std::string::npos ? "" : override_text.substr(0, o_at);
  const std::string o_suffix = o_at == std::string::npos ? "" : override_text.substr(o_at + 2);
  const std::string o_after = o_at == std::string::npos ? override_text : "";
  const std::string mark(1, DRAFT_TEXT_LIST_MARK);
  const char* sign = kind == 3 ? "%%c" : kind == 4 ? "R" : "";
  std::string t = mark + prefix + o_prefix + sign + "<>" + o_after + '\0';
  if (tolerances.shown) {
    t += "+" + dim_tolerance_text(tolerances.plus) + o_after + '\0';
    t += "-" + dim_tolerance_text(tolerances.minus) + o_after + '\0';
  } else {
    t += std::string(2, '\0');
  }
  t += o_suffix + suffix + '\0' + mark;
  return t;
}

int dxf_read_dimension(ENT_LIST* list, std::int32_t first_block) {
  DXF_GROUP* g = dxf_group_current;
  DxfDimEntity d;
  d.colour = scene_state.ent_defaults.colour;
  d.layer = import_settings.into_current_layer ? layer_current() : 0;
  DxfDimOverrides overrides;
  for (;;) {
    if (!dxf_read_group(g)) return 0;
    if (g->code == 0) break;
    if (g->code >= 1000) {
      overrides.take(g, &d);
      continue;
    }
    switch (g->code) {
      case 1: d.text = g->text; break;
      case 2: d.block = g->text; break;
      case 8: d.layer = dxf_entity_layer(g->text, &d.colour); break;
      case 62: d.colour = dxf_colour_to_index(g->int_value); break;
      case 70: d.type = g->flags_value & 15; break;
      case 210: d.extrusion = g->point; break;
      default:
        if (g->code >= 10 && g->code <= 16) d.p[g->code - 10] = g->point;
        break;
    }
  }
  if (d.type >= 6) {
    msg_show(13001, txt_res_field(kDimDxfTitle, 1), 1);
    return 1;
  }
  std::int32_t index = first_block < 0 ? 0 : first_block;
  if (d.block.empty() || !blockdef_find(d.block.c_str(), &index)) return 1;
  ENT_HEADER* e = dim_make(d);
  if (!e) return 1;
  e->colour = static_cast<std::uint8_t>(d.colour);
  e->layer = static_cast<std::uint8_t>(d.layer);
  lst_append(list, e);
  return 1;
}
