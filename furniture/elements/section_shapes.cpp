#include "furniture/elements/section_shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/files/bfs_le.h"
#include "furniture/elements/profile_rail.h"
#include "furniture/panels/panel_desc.h"
#include "geom/kernel/mat4.h"
#include "geom/model/conv_walk.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/surface/surf_state.h"
#include "scene/objops/objops.h"
#include "scene/panel/pnl_work.h"
#include "geom/surface/outline_steps.h"
#include "scene/named/named_tables.h"
#include "scene/panel/pnl_registry.h"

std::uint8_t elem_module_settings[ELEM_SETTINGS_BYTES];

namespace {

// The first n doubles of the block (the rest zero); false when fewer than
// `need` are there.
bool values(std::int32_t size, const void* params, int need, int n, double* out) {
  if (!params || size < need * 8) return false;
  std::fill(out, out + n, 0.0);
  const int have = std::min(n, size / 8);
  for (int i = 0; i < have; ++i) out[i] = sf::image_get<double>(static_cast<const std::uint8_t*>(params), 8 * i);
  return true;
}

// The clockwise arc of radius r from where the outline is to the point.
void arc_cw(OutlineSteps& o, double r, double x, double y) {
  const D_POINT to{x, y, 0};
  D_POINT m{};
  if (!arc_mid_point(&to, &o.at, r, &m)) {
    o.ok = false;
    return;
  }
  o.arc(m.x, m.y, x, y);
}

CONTOUR* done(OutlineSteps& o, CONTOUR* out, std::int32_t* made) {
  CONTOUR* c = o.take(out);
  if (made) *made = c ? 1 : 0;
  return c;
}

}  // namespace

CONTOUR* ShapeSegment600(std::int32_t size, const void* params, CONTOUR* out, std::int32_t* made) {
  const double t = geo_tolerance;
  double v[3];
  if (made) *made = 0;
  if (!values(size, params, 2, 3, v) || v[0] < t || v[1] < t) return nullptr;
  const double x = v[0], y = v[1], z = v[2];
  OutlineSteps o(t, 0, 0);
  if (std::fabs(z) < t) {
    o.move(-x / 2, 0);
    o.arc(0, -y, x / 2, 0);
    return done(o, out, made);
  }
  // The main arc's circle: centre (0, k), radius R. Each shoulder is the
  // circle of radius |z| touching the axis at (e, 0) from below and the main
  // circle (from outside for z > 0, inside for z < 0): centres R + z apart.
  const double k = (x * x / 4 - y * y) / (2 * y), R = y + k, r = std::fabs(z);
  const double d = R + z, q = d * d - (k + r) * (k + r);
  if (d <= t || q <= 0) return nullptr;
  const double e = std::sqrt(q);
  if (e < std::min(x / 2, x / 2 + 5 * z) - t || e > std::max(x / 2, x / 2 + 5 * z) + t || e < t) return nullptr;
  // Where the shoulder meets the main arc, and its arc's middle.
  const D_POINT f{e, -r, 0};
  const D_POINT touch{R * f.x / d, k + R * (f.y - k) / d, 0};
  const double mid = (std::atan2(touch.y - f.y, touch.x - f.x) + std::acos(0.0)) / 2;
  const D_POINT m{f.x + r * std::cos(mid), f.y + r * std::sin(mid), 0};
  o.move(e, 5);
  o.line(-e, 5);
  o.line(-e, 0);
  o.arc(-m.x, m.y, -touch.x, touch.y);
  o.arc(0, -y, touch.x, touch.y);
  o.arc(m.x, m.y, e, 0);
  return done(o, out, made);
}

CONTOUR* ShapeRect601(std::int32_t size, const void* params, CONTOUR* out, std::int32_t* made) {
  const double t = geo_tolerance;
  double v[3];
  if (made) *made = 0;
  if (!values(size, params, 3, 3, v) || v[0] < t || v[1] < t) return nullptr;
  const double x = v[0], y = v[1], z = v[2], r = std::fabs(z), s = x / 2;  // s: the shift to centre it
  OutlineSteps o(t, 0, 0);
  if (r < t) {
    o.polygon({{-s, -y, 0}, {-s, 0, 0}, {x - s, 0, 0}, {x - s, -y, 0}});
  } else if (z < 0) {
    if (2 * r > std::min(x, y) + t) return nullptr;
    o.move(-s, -y + r);
    o.line(-s, -r);
    arc_cw(o, r, r - s, 0);
    o.line(x - r - s, 0);
    arc_cw(o, r, x - s, -r);
    o.line(x - s, -y + r);
    arc_cw(o, r, x - r - s, -y);
    o.line(r - s, -y);
    arc_cw(o, r, -s, -y + r);
  } else {
    if (r > y / 2 + t || 2 * r > x + t) return nullptr;
    o.move(-r - s, 0);
    o.line(-r - s, 5);
    o.line(x + r - s, 5);
    o.line(x + r - s, 0);
    o.arc_r(r, x - s, -r);  // opening outward
    o.line(x - s, -y + r);
    arc_cw(o, r, x - r - s, -y);
    o.line(r - s, -y);
    arc_cw(o, r, -s, -y + r);
    o.line(-s, -r);
    o.arc_r(r, -r - s, 0);
  }
  return done(o, out, made);
}

CONTOUR* ShapeQuad602(std::int32_t size, const void* params, CONTOUR* out, std::int32_t* made) {
  const double t = geo_tolerance;
  double v[3];
  if (made) *made = 0;
  if (!values(size, params, 3, 3, v) || v[0] < t || v[1] < t) return nullptr;
  OutlineSteps o(t, 0, 0);
  o.polygon({{-v[2], -v[1], 0}, {-v[2], 0, 0}, {v[0], 0, 0}, {v[0], -v[1], 0}});
  return done(o, out, made);
}

CONTOUR* ShapeEdge603(std::int32_t size, const void* params, CONTOUR* out, std::int32_t* made) {
  const double t = geo_tolerance;
  double v[4];
  if (made) *made = 0;
  if (!values(size, params, 4, 4, v)) return nullptr;
  const double a = v[0], b = v[1], c = v[2], d = v[3];
  if (a < 0.1 || b < 0.1 || c < 0.1 || d < 0.1 || c + d > a - 0.1 || c + d > b - 0.1) return nullptr;
  OutlineSteps o(t, 0, 0);
  o.polygon({{-5, 5, 0}, {-5, -a, 0}, {b - d - c, -a, 0}});
  o.arc_r(c, b - d, c - a);
  o.line(b - d, -d);
  arc_cw(o, d, b, 0);
  o.line(b, 5);
  return done(o, out, made);
}

void ElemModuleSetUp() {
  static const SHAPE_KIND_ROW rows[] = {
      {600, &ShapeSegment600, nullptr, nullptr},
      {601, &ShapeRect601, nullptr, nullptr},
      {602, &ShapeQuad602, nullptr, nullptr},
      {603, &ShapeEdge603, nullptr, nullptr},
  };
  static BodyClassFn bend_slot = &BendBody100;
  static const BODY_CLASS_ROW bend{100, 4, &bend_slot, 0x40, PANEL_BENT_BYTES};
  // Without the scene's tables (a module started on its own) there is nothing to register into.
  if (named_tables.shape_kinds.element_size) pnl_generators_register(rows, 4);
  if (named_tables.body_classes.element_size) pnl_kinds_register(&bend, 1);
  std::uint8_t* s = elem_module_settings;
  std::memset(s, 0, ELEM_SETTINGS_BYTES);
  sf::image_put(s, 0, std::int32_t{1});
  sf::image_put(s, 4, std::int32_t{600});
  sf::image_put(s, 8, std::int32_t{3});
  sf::image_put(s, 12, 300.0);
  sf::image_put(s, 20, 100.0);
  sf::image_put(s, 28, 20.0);
  for (int i = 0; i < 4; ++i) sf::image_put(s, static_cast<std::size_t>(108 + 4 * i), std::int32_t{1});
  PanelDescInit(&CurPanelDesc);
  profile_rail_install();
}

int PanelBentSizes(const PanelBent* b, double* radius, double* developed) {
  const double half = b->chord / 2, h = std::fabs(b->rise);
  if ((b->shape != PANEL_BENT_ARC && b->shape != PANEL_BENT_RUNS) || half <= geo_tolerance || h < 0.1) return 0;
  const double r = (half * half + h * h) / (2 * h);
  // Beyond a half circle the arc takes the long way round.
  const double angle = 2 * (h > r ? std::acos(-1.0) - std::asin(half / r) : std::asin(half / r));
  if (radius) *radius = r;
  if (developed) *developed = r * angle;
  return 1;
}

int BendAxis(double thickness, const MAT4* matrix, D_POINT points[3], const PanelBent* record, double* ratio,
             double* radius) {
  double r = 0, length = 0;
  if (!PanelBentSizes(record, &r, &length)) return 0;
  const double angle = length / r;
  const bool down = record->rise < -0.1;
  // The axis keeps one way for both sides of the bend (the caller's half-arc
  // turn carries the rise's sign). Shape 5: the arc follows the first
  // straight run; past a half turn the axis runs the other way.
  double sign = 1;
  const double run = record->shape == PANEL_BENT_RUNS ? record->run1 : 0;
  if (record->shape == PANEL_BENT_RUNS && angle >= std::acos(-1.0)) sign = -sign;
  D_POINT p[3];
  // The axis lies square to the developed size, which the outline takes
  // from the width (x) unless the axis flag gives it to the height (y).
  p[0] = down ? D_POINT{0, 0, r + thickness} : D_POINT{0, 0, -r};
  if (record->axis) p[0].y += run;
  else p[0].x += run;
  p[1] = p[0];
  // Axis × run points up, so the half-arc turn levels the bend.
  if (record->axis) p[1].x += 100 * sign;
  else p[1].y -= 100 * sign;
  p[2] = {p[0].x, p[0].y, down ? thickness : 0};
  for (int i = 0; i < 3; ++i) mat4_xform_point(matrix, &p[i], &points[i]);
  if (ratio) *ratio = r > 0.1 ? angle : 0;
  if (radius) *radius = r;
  return 1;
}

namespace {

constexpr std::int32_t kBendKind = 100;

}  // namespace

namespace {

// The bodies of the conversion of one flat body, or false (nothing kept).
bool bend_one(ENT_HEADER* body, const D_POINT points[4], double radius, double angle,
              std::vector<ENT_HEADER*>* made) {
  CONV_RESULT result;
  if (!conv_walk(body, points, radius, angle, 0, &result)) return false;
  auto* top = static_cast<CONV_ENTRY*>(barr_at(&result.entries, 0));
  while (ENT_HEADER* m = top ? top->objects.first : nullptr) {
    lst_remove_in_slot(0, &top->objects, m);
    made->push_back(m);
  }
  conv_result_free(&result);
  return true;
}

}  // namespace

int BendAxisOfItem(PNL_WORK* work, const MAT4* matrix, D_POINT points[3], PanelBent* record, double* ratio,
                   double* radius) {
  PanelBent b{};
  if (!work || !PanelBendRecord(work, &b)) return 0;
  if (record) *record = b;
  return BendAxis(work->thickness, matrix, points, &b, ratio, radius);
}

D_POINT BendRunDirection(const PanelBent* record) {
  return record->axis ? D_POINT{0, 100, 0} : D_POINT{100, 0, 0};
}

int BendMirrorScaleAxis(const PanelBent* record) { return record->axis ? 2 : 1; }

int BendBody100(void* work, void* first, void*, int) {
  auto* w = static_cast<PNL_WORK*>(work);
  auto* panel = static_cast<ENT_HEADER*>(first);
  if (!w || !panel || panel->type != OT_PANEL) return 0;
  MAT4 identity;
  mat4_identity(&identity);
  D_POINT axis[3];
  PanelBent b{};
  double angle = 0, radius = 0;
  if (!BendAxisOfItem(w, &identity, axis, &b, &angle, &radius)) return 0;
  // The bend takes the material's start on the panel (the axis's foot), a
  // point across the axis it runs towards, and the centre last: the axis
  // points come centre first.
  const D_POINT across = BendRunDirection(&b);
  const D_POINT foot = axis[2];
  const D_POINT towards{foot.x + across.x, foot.y + across.y, foot.z + across.z};
  const D_POINT points[4] = {foot, towards, foot, axis[0]};
  // Arcs of shape 4 keep their chord error at 5 % of the rise.
  const std::int16_t steps = surf_state.segment_count_setting;
  if (b.shape == PANEL_BENT_ARC) {
    const double e = std::acos((radius - 0.05 * std::fabs(b.rise)) / radius);
    if (e > 0) segment_count_set(static_cast<int>(std::clamp(1 - std::trunc(-2 * std::acos(-1.0) / e), 3.0, 32766.0)));
  }
  auto* data = ent_data_as<PANEL_DATA>(panel);
  std::vector<ENT_HEADER*> made;
  bool ok = true;
  for (ENT_HEADER* m = data->members.first; m && ok; m = m->links[0].next)
    if (m->type == OT_BREP) ok = bend_one(m, points, radius, angle, &made);
  surf_state.segment_count_setting = steps;
  if (!ok || made.empty()) {
    for (ENT_HEADER* m : made) obj_destroy(m, nullptr);
    return 0;
  }
  MAT4 place;
  mat4_identity(&place);
  if (b.rise < -0.1) {
    const D_POINT down{0, 0, -w->thickness};
    mat4_translate(&place, &down);
  }
  const D_POINT dir{axis[1].x - axis[0].x, axis[1].y - axis[0].y, axis[1].z - axis[0].z};
  MAT4 turn;
  mat4_identity(&turn);
  mat4_rotate_about_line(&turn, &axis[0], &dir, (b.rise < 0 ? -1 : 1) * angle / 2);
  mat4_premultiply(&place, &turn);
  if (b.shape == PANEL_BENT_RUNS && b.spare) mat4_scale_axis(&place, BendMirrorScaleAxis(&b), -1);
  // The flat bodies go; the bent ones take their place.
  std::vector<ENT_HEADER*> flat;
  for (ENT_HEADER* m = data->members.first; m; m = m->links[0].next)
    if (m->type == OT_BREP) flat.push_back(m);
  for (ENT_HEADER* m : flat) {
    lst_remove_in_slot(0, &data->members, m);
    obj_destroy(m, nullptr);
  }
  for (ENT_HEADER* m : made) {
    obj_transform_tree(m, &place);
    pnl_tag_part(m);
    m->owner = panel;
    lst_append_in_slot(0, &data->members, m);
  }
  return 0;  // no data of its own left in the staging buffer
}

std::int32_t panel_bend_item(const PanelBent* b) {
  if (b->shape != PANEL_BENT_ARC && b->shape != PANEL_BENT_RUNS) return 0;
  auto num = [](double v) {
    char t[64];
    std::snprintf(t, sizeof t, "%.3f", v);
    std::string s(t);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
  };
  std::string name = "ObPanBend#" + std::to_string(b->shape) + "#" + std::to_string(b->axis) + "#" + num(b->chord) +
                     "#" + num(b->rise);
  if (b->shape == PANEL_BENT_RUNS)
    name += "#" + num(b->run1) + "#" + num(b->run2) + "#" + std::to_string(b->spare);
  std::uint8_t record[PANEL_BENT_BYTES];
  sf::image_put(record, 0, b->shape);
  sf::image_put(record, 4, b->axis);
  sf::image_put(record, 8, b->chord);
  sf::image_put(record, 16, b->rise);
  sf::image_put(record, 24, b->run1);
  sf::image_put(record, 32, b->run2);
  sf::image_put(record, 40, b->spare);
  return pnl_treatment_define_params(name.c_str(), kBendKind, 0, 0, nullptr, PANEL_BENT_BYTES, record);
}
