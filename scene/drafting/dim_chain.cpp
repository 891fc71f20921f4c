#include "scene/drafting/dim_chain.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/alloc/alloc.h"
#include "geom/kernel/lines.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_list.h"
#include "geom/model/o_types.h"
#include "scene/drafting/dim_layout.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/drafting.h"
#include "scene/select/select.h"

namespace {

// Points further apart than this along the axis are dimensioned (model units).
constexpr double kChainMinDistance = 1.0;

// A dimension from P to S through the line point L along the axis.
ENT_HEADER* chain_dimension(const D_POINT& p, const D_POINT& s, const D_POINT& l, int axis, double value,
                            double second) {
  ENT_HEADER* e = dim_create(&p, &s, &l, 0, nullptr, nullptr, value, second > 0 ? second : 1.0);
  if (!e || (axis != 0 && axis != 1)) return e;
  DIM_REC* d = ent_data_as<DIM_REC>(e);
  MAT4 identity;
  mat4_identity(&identity);
  d->frame = identity;
  d->objects[0] = p;
  d->objects[1] = s;
  d->ends[0] = axis == 0 ? D_POINT{p.x, l.y, p.z} : D_POINT{l.x, p.y, p.z};
  d->ends[1] = axis == 0 ? D_POINT{s.x, l.y, p.z} : D_POINT{l.x, s.y, p.z};
  std::int32_t n = 0;
  const std::uint8_t* font = d->style.font ? draft_font_bytes(d->style.font, &n) : nullptr;
  char* tmpl = d->style.text_template ? reinterpret_cast<char*>(draft_block_copy(d->style.text_template, &n)) : nullptr;
  if (font && tmpl) dim_build(d, font, tmpl);
  std::free(tmpl);
  return e;
}

D_POINT chain_model_point(const DIM_REC* d, const D_POINT& p) {
  const MAT4 frame = d->frame;
  D_POINT out;
  mat4_xform_point(&frame, &p, &out);
  return out;
}

void chain_put(std::vector<std::uint8_t>* out, const void* value, std::size_t size) {
  // Little-endian hosts only write their bytes as they are; others turn them.
  const auto* b = static_cast<const std::uint8_t*>(value);
  for (std::size_t k = 0; k < size; ++k) {
    const std::uint16_t probe = 1;
    const bool little = *reinterpret_cast<const std::uint8_t*>(&probe) == 1;
    out->push_back(little ? b[k] : b[size - 1 - k]);
  }
}
template <typename T>
void chain_put(std::vector<std::uint8_t>* out, T value) {
  chain_put(out, &value, sizeof value);
}
template <typename T>
T chain_get(const std::uint8_t* at) {
  std::uint8_t b[sizeof(T)];
  const std::uint16_t probe = 1;
  const bool little = *reinterpret_cast<const std::uint8_t*>(&probe) == 1;
  for (std::size_t k = 0; k < sizeof(T); ++k) b[k] = little ? at[k] : at[sizeof(T) - 1 - k];
  T v;
  std::memcpy(&v, b, sizeof v);
  return v;
}

}  // namespace

double pt_axis_distance(int axis, const D_POINT* a, const D_POINT* b) {
  if (axis == 0) return std::fabs(a->x - b->x);
  if (axis == 1) return std::fabs(a->y - b->y);
  return vec3_distance(a, b);
}

ENT_HEADER* obj_set_style3(ENT_HEADER* object, std::uint8_t line_type, std::uint8_t attribute, std::uint8_t colour) {
  if (!object) return nullptr;
  object->line_type = line_type;
  object->line_width = attribute;
  object->colour = colour;
  return object;
}

namespace {

// An end dimension of a continuous chain whose text is wider than its span
// puts the text outside, away from the chain.
void chain_fit_end_text(ENT_HEADER* e, bool is_first, bool reversed, int axis) {
  DIM_REC* r = ent_data_as<DIM_REC>(e);
  const D_POINT a = r->objects[0], b = r->objects[1];
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", std::fabs(a.x - b.x));
  const double w = static_cast<double>(std::strlen(text)) * r->style.text.height * draft_text_height();
  if (w > pt_axis_distance(axis, &a, &b)) {
    r->d.flags = static_cast<std::uint16_t>(r->d.flags & ~DIM_FLAG_AUTO_TEXT);
    r->d.placement = is_first ? (reversed ? DIM_TEXT_AFTER : DIM_TEXT_BEFORE)
                              : (reversed ? DIM_TEXT_BEFORE : DIM_TEXT_AFTER);
  }
}

// The descriptor that rebuilds the chain: its flags, direction, base, style,
// step and value, and the points far enough apart to be measured.
void chain_describe(DIM_CHAIN* descriptor, const std::vector<D_POINT>& at, int kind, bool baseline, int include_last,
                    int axis, const D_POINT* offset, const std::int32_t style[6], const D_POINT* step, double value) {
  descriptor->chain_flags = (baseline ? kind : 0) | (include_last ? 0 : DIM_CHAIN_LAST_LEFT) |
                            (axis == 0 ? DIM_CHAIN_HORIZONTAL : axis == 1 ? DIM_CHAIN_VERTICAL : 0);
  D_POINT dir = *offset;
  vec3_normalize(&dir);
  descriptor->dir = dir;
  descriptor->base = {at[0].x + offset->x, at[0].y + offset->y, at[0].z + offset->z};
  for (int k = 0; k < 6; ++k) descriptor->style[k] = style ? style[k] : 0;
  descriptor->step = vec3_length(step);
  descriptor->value = value;
  descriptor->points.RemoveAll();
  descriptor->points.Add(at[0]);
  D_POINT kept = at[0];
  for (std::size_t k = 1; k < at.size(); ++k) {
    const D_POINT& s = at[k];
    if (pt_axis_distance(axis, &kept, &s) > kChainMinDistance) {
      descriptor->points.Add(s);
      kept = s;
    }
  }
}

}  // namespace

ENT_HEADER* dim_chain_build(const BARR* points, int kind, const D_POINT* offset, const D_POINT* step,
                            const std::int32_t style[6], double value, int axis, BARR* info, int include_last,
                            double second_value, DIM_CHAIN* descriptor) {
  const std::int32_t count = points ? points->count : 0;
  if (count < 2) return nullptr;
  std::vector<D_POINT> at(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i)
    if (!barr_get(points, i, &at[static_cast<std::size_t>(i)])) return nullptr;
  const bool zero_step = std::fabs(step->x) < geo_tolerance && std::fabs(step->y) < geo_tolerance &&
                         std::fabs(step->z) < geo_tolerance;
  const bool baseline = kind == 1 || kind == 2;
  D_POINT p = at[0], q = at[0];
  D_POINT l{p.x + offset->x, p.y + offset->y, p.z + offset->z};
  ENT_LIST made{};
  lst_init(&made);
  bool straight_seen = false, reversed_seen = false;
  ENT_HEADER* first = nullptr;
  ENT_HEADER* last = nullptr;
  bool first_reversed = false, last_reversed = false;
  const std::int32_t end = baseline && !include_last ? count - 1 : count;
  for (std::int32_t k = 1; k < end; ++k) {
    const D_POINT s = at[static_cast<std::size_t>(k)];
    const double d = pt_axis_distance(axis, &q, &s);
    if (!(d > kChainMinDistance)) continue;
    ENT_HEADER* e = chain_dimension(p, s, l, axis, value, second_value);
    if (!e) continue;
    if (info) {
      const DIM_CHAIN_INFO record{{p.x, p.y}, {s.x, s.y}, {l.x, l.y}, d};
      barr_append(info, &record);
    }
    DIM_REC* r = ent_data_as<DIM_REC>(e);
    const D_POINT own_first = chain_model_point(r, r->objects[0]);
    const bool reversed = !vec3_equal_tol(&own_first, &p, geo_tolerance);
    if (baseline) {
      (reversed ? reversed_seen : straight_seen) = true;
      r->d.arrow_kind[straight_seen ? 1 : 0] = 4;
      r->d.arrow_kind[reversed_seen ? 1 : 0] = 0;
      r->d.flags = static_cast<std::uint16_t>(r->d.flags & ~DIM_FLAG_AUTO_ARROWS);
      if (zero_step) {
        r->d.flags = static_cast<std::uint16_t>(r->d.flags & ~DIM_FLAG_AUTO_TEXT);
        r->d.placement = DIM_TEXT_AT_PARAM;
        const double whole = vec3_distance(&s, &p);
        const double ratio = whole > 0 ? vec3_distance(&s, &q) / whole / 2 : 0.5;
        r->text_pos = reversed ? ratio : 1 - ratio;
      }
    }
    if (!first) {
      first = e;
      first_reversed = reversed;
    }
    last = e;
    last_reversed = reversed;
    lst_append(&made, e);
    if (baseline) {
      l = {l.x + step->x, l.y + step->y, l.z + step->z};
    } else {
      if (axis == 0) {
        l.x += s.x - p.x;
      } else if (axis == 1) {
        l.y += s.y - p.y;
      } else {
        l = chain_model_point(r, r->ends[reversed ? 0 : 1]);
      }
      p = s;
    }
    q = s;
  }
  if (!first) return nullptr;
  // A continuous chain's end dimensions put a text that does not fit outside.
  if (!baseline && drafting_state.draft_settings) {
    chain_fit_end_text(first, true, first_reversed, axis);
    if (last != first) chain_fit_end_text(last, false, last_reversed, axis);
  }
  ENT_HEADER* result = obj_make_group(&made, 1);
  if (!result) return nullptr;
  if (descriptor) {
    chain_describe(descriptor, at, kind, baseline, include_last, axis, offset, style, step, value);
    obj_attach_block(result, descriptor);
  }
  return result;
}

ENT_HEADER* dim_chain_rebuild(const DIM_CHAIN* chain, BARR* info, double second_value) {
  if (!chain || chain->points.IsEmpty()) return nullptr;
  BARR points{};
  barr_init(&points, sizeof(D_POINT));
  for (const D_POINT& p : chain->points) barr_append(&points, &p);
  const int kind = chain->chain_flags & DIM_CHAIN_BASELINE1 ? 1 : chain->chain_flags & DIM_CHAIN_BASELINE2 ? 2 : 0;
  const D_POINT first = chain->points[0];
  const D_POINT offset{chain->base.x - first.x, chain->base.y - first.y, chain->base.z - first.z};
  const D_POINT step{chain->dir.x * chain->step, chain->dir.y * chain->step, chain->dir.z * chain->step};
  const int axis = chain->chain_flags & DIM_CHAIN_HORIZONTAL ? 0 : chain->chain_flags & DIM_CHAIN_VERTICAL ? 1 : 3;
  const int include_last = chain->chain_flags & DIM_CHAIN_LAST_LEFT ? 0 : 1;
  ENT_HEADER* e =
      dim_chain_build(&points, kind, &offset, &step, chain->style, chain->value, axis, info, include_last, second_value,
                      nullptr);
  barr_free(&points);
  if (e) obj_attach_block(e, chain);
  return e;
}

int obj_attach_block(ENT_HEADER* object, const DIM_CHAIN* chain) {
  if (!object || !chain) return 0;
  const std::vector<std::uint8_t> block = dim_chain_block(chain);
  if (block.size() < 4 || block.size() - 2 > 0xFFFF) return 0;
  auto* copy = static_cast<std::uint8_t*>(mem_dup(block.data(), static_cast<std::int32_t>(block.size())));
  mem_free_null(&object->blob);
  object->blob = copy;
  return 1;
}

bool obj_has_chain_block(const ENT_HEADER* object) {
  const std::uint8_t* b = object ? object->blob : nullptr;
  return b && (b[0] | b[1] << 8) >= 2 && static_cast<std::int16_t>(b[2] | b[3] << 8) == DIM_CHAIN_BLOCK_TYPE;
}

int dim_chain_of_object(const ENT_HEADER* object, DIM_CHAIN* out) {
  if (!obj_has_chain_block(object)) return 0;
  const std::uint8_t* b = object->blob;
  return dim_chain_from_block(b, (b[0] | b[1] << 8) + 2, out);
}

std::vector<std::uint8_t> dim_chain_block(const DIM_CHAIN* chain) {
  std::vector<std::uint8_t> out;
  const std::int32_t n = chain->points.GetCount();
  chain_put<std::uint16_t>(&out, static_cast<std::uint16_t>(98 + 24 * n));
  chain_put<std::int16_t>(&out, DIM_CHAIN_BLOCK_TYPE);
  chain_put<std::int32_t>(&out, chain->chain_flags);
  chain_put<std::int32_t>(&out, n);
  for (const D_POINT& p : {chain->dir, chain->base}) {
    chain_put(&out, p.x);
    chain_put(&out, p.y);
    chain_put(&out, p.z);
  }
  for (std::int32_t w : chain->style) chain_put(&out, w);
  chain_put(&out, chain->step);
  chain_put(&out, chain->value);
  for (const D_POINT& p : chain->points) {
    chain_put(&out, p.x);
    chain_put(&out, p.y);
    chain_put(&out, p.z);
  }
  return out;
}

int dim_chain_from_block(const std::uint8_t* block, std::int32_t length, DIM_CHAIN* out) {
  if (!block || length < 100) return 0;
  const auto size = chain_get<std::uint16_t>(block);
  const auto type = chain_get<std::int16_t>(block + 2);
  const auto n = chain_get<std::int32_t>(block + 8);
  if (type != DIM_CHAIN_BLOCK_TYPE || n < 0 || n > (length - 100) / 24 || size != 98 + 24 * n) return 0;
  DIM_CHAIN c;
  c.chain_flags = chain_get<std::int32_t>(block + 4);
  const std::uint8_t* at = block + 12;
  auto point = [&at] {
    const D_POINT p{chain_get<double>(at), chain_get<double>(at + 8), chain_get<double>(at + 16)};
    at += 24;
    return p;
  };
  c.dir = point();
  c.base = point();
  for (std::int32_t& w : c.style) {
    w = chain_get<std::int32_t>(at);
    at += 4;
  }
  c.step = chain_get<double>(at);
  c.value = chain_get<double>(at + 8);
  at += 16;
  for (std::int32_t k = 0; k < n; ++k) c.points.Add(point());
  out->chain_flags = c.chain_flags;
  out->dir = c.dir;
  out->base = c.base;
  for (int k = 0; k < 6; ++k) out->style[k] = c.style[k];
  out->step = c.step;
  out->value = c.value;
  out->points.Copy(c.points);
  return 1;
}
