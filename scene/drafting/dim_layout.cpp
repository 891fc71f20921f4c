// A dimension's layout and the segments that draw it.
#include "scene/drafting/dim_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "scene/drafting/draft_info.h"
#include "scene/drafting/drafting.h"
#include "scene/drafting/shape_font.h"

namespace {

constexpr double kChordHeight = 0.2;

struct TextFrame {
  double cos_a = 1, sin_a = 0;
  D_POINT origin{0, 0, 0};
  int active = 0;
};
TextFrame g_frame;

void frame_out(const D_POINT* p, D_POINT* out) {
  const TextFrame& f = g_frame;
  *out = {f.origin.x + p->x * f.cos_a - p->y * f.sin_a, f.origin.y + p->x * f.sin_a + p->y * f.cos_a,
          f.origin.z + p->z};
}
void frame_in(const D_POINT* p, D_POINT* out) {
  const TextFrame& f = g_frame;
  const double x = p->x - f.origin.x, y = p->y - f.origin.y;
  *out = {x * f.cos_a + y * f.sin_a, -x * f.sin_a + y * f.cos_a, p->z - f.origin.z};
}

double dim_size_factor() { return drafting_state.draft_settings ? drafting_state.draft_settings->size_factor : 1.0; }

// A caller's callback behind the text frame.
struct FramedSink {
  DraftSegmentFn segment;
  void* user;
};
int framed_segment(const D_POINT* a, const D_POINT* b, void* user) {
  auto* s = static_cast<FramedSink*>(user);
  D_POINT p, q;
  frame_out(a, &p);
  frame_out(b, &q);
  return s->segment(&p, &q, s->user);
}

// Head of an arrowhead definition; an absent one counts as units 100 and no
// join, stop or turn.
ARROW_DEF_HEAD arrow_head(const std::uint8_t* def, std::int32_t length) {
  ARROW_DEF_HEAD h{};
  if (def && length >= static_cast<std::int32_t>(sizeof h)) std::memcpy(&h, def, sizeof h);
  if (h.units == 0) h.units = 100;
  return h;
}

// The last text measured: a layout measures the same text more than once
// (its placement, then its box), and drawing it is the dearest part of a
// dimension. A font is known by its head (file name and shape range).
struct LastMeasure {
  bool valid = false;
  double value = 0, factor = 0;
  DIM_TEXT_STYLE style{};
  std::uint8_t font_head[SHAPE_HEAD_SIZE] = {};
  std::string text_template;
  DRAFT_BOX box;
} last_measure;

void measure_text(const DIM_REC* d, const std::uint8_t* font, const char* text_template, DRAFT_BOX* box) {
  const DIM_TEXT_STYLE style = d->style;
  const double value = dim_measured_value(d), factor = dim_size_factor();
  LastMeasure& m = last_measure;
  const char* tmpl = text_template ? text_template : "";
  if (m.valid && font && m.value == value && m.factor == factor && std::memcmp(&m.style, &style, sizeof style) == 0 &&
      std::memcmp(m.font_head, font, SHAPE_HEAD_SIZE) == 0 && m.text_template == tmpl) {
    *box = m.box;
    return;
  }
  dim_text_draw(value, &style, text_template, font, factor, &draft_box_segment, box);
  m.valid = font != nullptr;
  if (!m.valid) return;
  m.value = value;
  m.factor = factor;
  m.style = style;
  std::memcpy(m.font_head, font, SHAPE_HEAD_SIZE);
  m.text_template = tmpl;
  m.box = *box;
}

// Whether the text box's sides run along the plane's axes (a text turned by
// quarter turns): its corners then bound its strokes exactly.
bool box_along_axes(const PK_POINT box[4]) {
  for (int k = 0; k < 4; ++k) {
    const D_POINT a = box[k], b = box[(k + 1) % 4];
    const double dx = std::fabs(b.x - a.x), dy = std::fabs(b.y - a.y);
    if (dx > 1e-12 * dy && dy > 1e-12 * dx) return false;
  }
  return true;
}

double line_length(const DIM_REC* d) {
  DIM_SUMMARY s;
  dim_export_record(d, &s);
  return s.length;
}

}  // namespace

int draft_box_segment(const D_POINT* a, const D_POINT* b, void* box) {
  auto* s = static_cast<DRAFT_BOX*>(box);
  vec3_bbox_extend(a, &s->lo, &s->hi);
  vec3_bbox_extend(b, &s->lo, &s->hi);
  s->drawn = 1;
  return 1;
}

void dim_text_frame_set(double angle, const D_POINT* origin) {
  g_frame.cos_a = std::cos(angle);
  g_frame.sin_a = std::sin(angle);
  g_frame.origin = *origin;
  g_frame.active = 1;
}

void dim_text_frame_clear() { g_frame = TextFrame{}; }

// ---- text

int dim_text_draw(double value, const DIM_TEXT_STYLE* style, const char* text_template, const std::uint8_t* font,
                  double s, DraftSegmentFn segment, void* user) {
  if (!font || !text_template) return 0;
  const char* lines[DRAFT_TEXT_MAX_LINES];
  draft_text_split_lines(text_template, lines);
  char main[512] = "";
  if (lines[0]) {
    char number[DIM_TEXT_SIZE];
    dim_format_value(value, style, number);
    char shown[DIM_TEXT_SIZE + 8];
    if (char* deg = std::strchr(number, '\xB0')) {
      *deg = 0;
      std::snprintf(shown, sizeof shown, "%s%%%%d%s", number, deg + 1);
    } else {
      std::snprintf(shown, sizeof shown, "%s", number);
    }
    const char* at = std::strstr(lines[0], "<>");
    if (at)
      std::snprintf(main, sizeof main, "%.*s%s%s", static_cast<int>(at - lines[0]), lines[0], shown, at + 2);
    else
      std::snprintf(main, sizeof main, "%s", lines[0]);
  }
  const char* upper = lines[1];
  const char* lower = lines[2];
  if (upper && lower && upper[0] == '+' && lower[0] == '-' && std::strcmp(upper + 1, lower + 1) == 0) {
    const std::size_t n = std::strlen(main);
    std::snprintf(main + n, sizeof main - n, "%%%%p%s", upper + 1);
    upper = lower = nullptr;
  }
  const SHAPE_FONT_HEAD* head = reinterpret_cast<const SHAPE_FONT_HEAD*>(font);
  const double h = style->text.height * s;
  const double unit = head->above ? h / head->above : h;
  const double width_unit = unit * style->text.width_factor / 100.0;
  const double slant = 1.0 / std::tan((90.0 - style->text.oblique) * GEO_PI / 180.0);
  const double spacing = style->text.spacing * h / 100.0;
  const int flags = style->text.flags;

  D_POINT pen{0, 0, 0};
  if (!text_line_draw(font, main, flags, width_unit, unit, slant, spacing, &pen, segment, user)) return 0;
  const double t = style->tolerance_scale;
  const double u = h * t;
  double end_x = pen.x;
  const double x0 = pen.x, y0 = 0.0;
  if (lower && *lower) {
    D_POINT p{x0, y0 + h * 0.5 - u * 1.1, 0};
    if (!text_line_draw(font, lower, flags, width_unit * t, unit * t, slant, spacing * t, &p, segment, user)) return 0;
    end_x = std::max(end_x, p.x);
  }
  if (upper && *upper) {
    D_POINT p{x0, y0 + h * 0.5 + u * 0.1, 0};
    if (!text_line_draw(font, upper, flags, width_unit * t, unit * t, slant, spacing * t, &p, segment, user)) return 0;
    end_x = std::max(end_x, p.x);
  }
  if (lines[3] && *lines[3]) {
    D_POINT p{end_x, y0, 0};
    if (!text_line_draw(font, lines[3], flags, width_unit, unit, slant, spacing, &p, segment, user)) return 0;
  }
  return 1;
}

// ---- arrows

int dim_arrow_layout(std::uint8_t* work, const DIM_REC* d, DIM_ARROWS* out) {
  std::memset(out, 0, sizeof *out);
  const double s = dim_size_factor();
  for (int k = 0; k < 2; ++k) {
    const std::uint8_t kind = d->d.arrow_kind[k];
    if (kind == 0) continue;
    const std::uint16_t out_flag = k == 0 ? DIM_FLAG_OUT1 : DIM_FLAG_OUT2;
    const bool flag_set = d->d.flags & out_flag;
    std::int32_t length = 0;
    if (work) draft_get_item(DRAFT_LIST_ARROWS, kind, work, &length);
    const ARROW_DEF_HEAD h = arrow_head(work, length);
    double a = s * d->d.arrow_size / h.units;
    const bool marked = flag_set && h.may_turn;
    const double clearance = s * (d->d.arrow_gap + d->d.arrow_size);
    if (marked) out->out_clear[k] = clearance;
    else out->in_clear[k] = clearance;
    if ((k == 0) == flag_set) a = -a;
    out->box[2 * k] = {a * h.box_tip_x, a * h.box_y1, 0};
    out->box[2 * k + 1] = {a * h.box_far_x, a * h.box_y2, 0};
    const double join = std::fabs(a * h.join), stop = std::fabs(a * h.tip_stop);
    out->stops[2 * k] = flag_set ? stop : join;
    out->stops[2 * k + 1] = flag_set ? join : stop;
    if (!marked && !h.may_turn) out->in_clear[k] = join;
    out->outward[k] = marked;
  }
  return 1;
}

namespace {

// Arrowheads are drawn in their own units about (0, 0), then turned and moved.
struct TurnedSink {
  double c, s;
  D_POINT origin;
  DraftSegmentFn segment;
  void* user;
};
int turned_segment(const D_POINT* a, const D_POINT* b, void* user) {
  auto* t = static_cast<TurnedSink*>(user);
  const D_POINT p{t->origin.x + a->x * t->c - a->y * t->s, t->origin.y + a->x * t->s + a->y * t->c, t->origin.z};
  const D_POINT q{t->origin.x + b->x * t->c - b->y * t->s, t->origin.y + b->x * t->s + b->y * t->c, t->origin.z};
  return t->segment(&p, &q, t->user);
}

}  // namespace

int draft_draw_arrowhead(double size, double before, double after, double angle, const D_POINT* origin, int turned,
                         const std::uint8_t* definition, DraftSegmentFn segment, void* user) {
  return draft_draw_arrowhead_sized(size, before, after, angle, origin, turned, definition, 0, segment, user);
}

int draft_draw_arrowhead_sized(double size, double before, double after, double angle, const D_POINT* origin,
                               int turned, const std::uint8_t* definition, std::int32_t length,
                               DraftSegmentFn segment, void* user) {
  if (!definition) return 1;
  if (length <= 0) length = DRAFT_WORK_SIZE;
  if (length < static_cast<std::int32_t>(sizeof(ARROW_DEF_HEAD))) return 1;
  const ARROW_DEF_HEAD h = arrow_head(definition, length);
  if (turned) angle += GEO_PI;
  const double unit = size / h.units;
  const D_POINT dir{std::cos(angle), std::sin(angle), 0};
  if (before > h.join * unit) {
    const D_POINT a{origin->x + dir.x * h.join * unit, origin->y + dir.y * h.join * unit, origin->z};
    const D_POINT b{origin->x + dir.x * before, origin->y + dir.y * before, origin->z};
    if (!segment(&a, &b, user)) return 0;
  }
  if (after > geo_tolerance) {
    const double s0 = -h.tip_stop * unit;
    const D_POINT a{origin->x + dir.x * s0, origin->y + dir.y * s0, origin->z};
    const D_POINT b{a.x - dir.x * after, a.y - dir.y * after, origin->z};
    if (!segment(&a, &b, user)) return 0;
  }
  TurnedSink sink{std::cos(angle), std::sin(angle), *origin, segment, user};
  D_POINT at{0, 0, 0};
  return draft_stroke_program(definition + sizeof(ARROW_DEF_HEAD), definition + length, unit, unit, 0.0, &at,
                              &turned_segment, &sink);
}

// ---- arcs

int arc_chord_count(const DRAFT_ARC* arc, double e) {
  const double r = arc->radius;
  const double step = e > r / 2 ? GEO_PI / 3 : 2 * std::asin(std::sqrt(e * (2 * r - e)) / r);
  const int n = static_cast<int>(std::fabs(std::trunc(arc->sweep / step))) + 1;
  return std::max(n, 3);
}

void dim_arc_point_at(const DRAFT_ARC* arc, double t, D_POINT* out) {
  if (t <= 0) {
    *out = arc->start;
  } else if (t >= 1) {
    *out = arc->end;
  } else {
    const double a = arc->start_angle + t * arc->sweep;
    *out = {arc->centre.x + arc->radius * std::cos(a), arc->centre.y + arc->radius * std::sin(a), arc->centre.z};
  }
}

int dim_angle_layout(const D_POINT* centre, const D_POINT* first, const D_POINT* second, int arc_dir, double p,
                     D_POINT* point, double* angle, int* turned) {
  double start = 0, sweep = 0, r = 0;
  arc_angles_from_points(centre, first, second, arc_dir, &start, &sweep, &r);
  if (r < geo_tolerance || std::fabs(sweep) < geo_angle_tolerance) return 0;
  const double sign = sweep < 0 ? -1.0 : 1.0;
  const double arc_len = std::fabs(sweep) * r;
  double a;
  if (p >= 0 && p <= 1) {
    const double at = start + p * sweep;
    *point = {centre->x + r * std::cos(at), centre->y + r * std::sin(at), centre->z};
    a = at + sign * GEO_HALF_PI;
  } else if (p < 0) {
    a = start + sign * GEO_HALF_PI;
    const double back = -p * arc_len;
    *point = {first->x - back * std::cos(a), first->y - back * std::sin(a), first->z};
  } else {
    a = start + sweep + sign * GEO_HALF_PI;
    const double on = (p - 1) * arc_len;
    *point = {second->x + on * std::cos(a), second->y + on * std::sin(a), second->z};
  }
  a = std::fmod(a, GEO_TWO_PI);
  if (a < 0) a += GEO_TWO_PI;
  *turned = draft_angle_flips(a);
  if (*turned) a = std::fmod(a + GEO_PI, GEO_TWO_PI);
  *angle = a;
  return 1;
}

// ---- clipping

int dim_clip_segment(double width, double height, DraftSegmentFn segment, void* user, const D_POINT* a,
                     const D_POINT* b) {
  if (width < geo_tolerance || height < geo_tolerance) return segment(a, b, user);
  D_POINT p, q;
  frame_in(a, &p);
  frame_in(b, &q);
  // The part inside the box is [t0, t1] of the segment (Liang–Barsky).
  double t0 = 0, t1 = 1;
  const double dx = q.x - p.x, dy = q.y - p.y;
  const double pe[4] = {-dx, dx, -dy, dy};
  const double qe[4] = {p.x, width - p.x, p.y, height - p.y};
  bool inside = true;
  for (int k = 0; k < 4 && inside; ++k) {
    if (pe[k] == 0) {
      if (qe[k] < 0) inside = false;
      continue;
    }
    const double t = qe[k] / pe[k];
    if (pe[k] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) inside = false;
  }
  if (!inside) return segment(a, b, user);
  auto piece = [&](double u0, double u1) {
    if (u1 - u0 <= 1e-12) return 1;
    D_POINT s, e;
    vec3_lerp(a, b, u0, &s);
    vec3_lerp(a, b, u1, &e);
    if (vec3_distance(&s, &e) <= geo_tolerance) return 1;
    return segment(&s, &e, user);
  };
  return piece(0, t0) && piece(t1, 1);
}

// ---- layout

int dim_build(DIM_REC* d, const std::uint8_t* font, const char* text_template) {
  if (dim_text_needs_flip(d)) dim_swap_ends(d);
  if (!(d->d.flags & (DIM_FLAG_AUTO_ARROWS | DIM_FLAG_AUTO_TEXT))) return 1;
  const double s = dim_size_factor();
  DRAFT_BOX box;
  measure_text(d, font, text_template, &box);
  const double r = box.drawn ? (box.hi.x - box.lo.x) * 1.1 : 0.0;
  const double len = line_length(d);
  const D_POINT e0 = d->ends[0], c = d->centre;
  const bool first_is_centre = vec3_equal_tol(&e0, &c, geo_tolerance);
  if (d->d.flags & DIM_FLAG_AUTO_TEXT) {
    if (len > r) d->d.placement = DIM_TEXT_CENTRED;
    else if (d->kind == DIM_KIND_RADIAL) d->d.placement = first_is_centre ? DIM_TEXT_AFTER : DIM_TEXT_BEFORE;
  }
  if (d->d.flags & DIM_FLAG_AUTO_ARROWS) {
    d->d.flags = static_cast<std::uint16_t>(d->d.flags & ~(DIM_FLAG_OUT1 | DIM_FLAG_OUT2));
    const double free_len = std::max(0.0, d->d.placement == DIM_TEXT_CENTRED ? len - r : len);
    const int kind = d->d.flags & DIM_FLAG_KINDS_SET ? std::max(d->d.arrow_kind[0], d->d.arrow_kind[1])
                     : drafting_state.draft_settings ? drafting_state.draft_settings->default_arrow_kind
                                                     : 0;
    if (kind != 0) {
      if (!drafting_state.draft_info || !drafting_state.draft_info->work) return 0;
      std::int32_t length = 0;
      if (!draft_get_item(DRAFT_LIST_ARROWS, kind, drafting_state.draft_info->work, &length)) return 0;
      const ARROW_DEF_HEAD h = arrow_head(drafting_state.draft_info->work, length);
      const double g = length ? s * d->d.arrow_size / h.units * h.box_far_x : 0.0;
      d->d.flags |= DIM_FLAG_KINDS_SET;
      d->d.arrow_kind[0] = d->d.arrow_kind[1] = static_cast<std::uint8_t>(kind);
      if (d->kind == DIM_KIND_RADIAL) d->d.arrow_kind[first_is_centre ? 0 : 1] = 0;
      if (3 * g > free_len && h.may_turn) d->d.flags |= DIM_FLAG_OUT1 | DIM_FLAG_OUT2;
    }
  }
  return 1;
}

int dim_text_box_layout(DIM_SUMMARY* layout, const DIM_REC* d, const char* text_template, const std::uint8_t* font,
                        const DIM_ARROWS* arrows) {
  DRAFT_BOX box;
  layout->box_valid = 1;
  measure_text(d, font, text_template, &box);
  if (!box.drawn) {
    layout->box_width = layout->box_height = 0;
    layout->box_valid = 0;
    std::memset(layout->box, 0, sizeof layout->box);
    return 1;
  }
  const double w = box.hi.x - box.lo.x, ht = box.hi.y - box.lo.y;
  double m = ht / 5, a = w * 0.5, theta = 0;
  D_POINT point{};
  const std::uint8_t placement = d->d.placement;
  if (placement == DIM_TEXT_AT_POINT) {
    const D_POINT t0 = d->text_pts[0], t1 = d->text_pts[1];
    theta = angle_of_xy(t1.x - t0.x, t1.y - t0.y);
    if (draft_angle_flips(theta)) theta = std::fmod(theta + GEO_PI, GEO_TWO_PI);
    point = t0;
    m = 0;
  } else if (placement == DIM_TEXT_LEADER && d->leader) {
    const D_POINT p0 = d->text_pts[0], p1 = d->text_pts[1];
    const bool long_leader = vec3_distance(&p0, &p1) > w;
    const D_POINT from = long_leader ? p1 : p0, to = long_leader ? p0 : p1;
    theta = angle_of_xy(to.x - from.x, to.y - from.y);
    point = from;
    if (draft_angle_flips(theta)) {
      theta = std::fmod(theta + GEO_PI, GEO_TWO_PI);
      a = w;
    } else {
      a = 0;
    }
  } else {
    const double len = layout->length;
    if (len <= geo_tolerance) return 0;
    double p;
    switch (placement) {
      case DIM_TEXT_CENTRED: p = 0.5; break;
      case DIM_TEXT_BEFORE: p = -((w / 10 + w / 2 - arrows->box[0].x) / len); break;
      case DIM_TEXT_AFTER: p = (w / 10 + w / 2 + arrows->box[3].x) / len + 1; break;
      case DIM_TEXT_AT_PARAM:
      case DIM_TEXT_LEADER: p = d->text_pos; break;
      default: return 0;
    }
    const D_POINT e0 = d->ends[0], e1 = d->ends[1];
    if (d->kind == DIM_KIND_ANGULAR) {
      const D_POINT c = d->centre;
      int turned = 0;
      if (!dim_angle_layout(&c, &e0, &e1, d->arc_dir, p, &point, &theta, &turned)) return 0;
    } else {
      vec3_lerp(&e0, &e1, p, &point);
      theta = angle_of_xy(e1.x - e0.x, e1.y - e0.y);
      if (draft_angle_flips(theta)) theta = std::fmod(theta + GEO_PI, GEO_TWO_PI);
    }
    a = w / 2;
  }
  const double c = std::cos(theta), sn = std::sin(theta);
  const D_POINT origin{point.x - a * c - m * sn, point.y - a * sn + m * c, point.z};
  dim_text_frame_set(theta, &origin);
  layout->box_width = w;
  layout->box_height = ht;
  const D_POINT corners[4] = {{0, 0, 0}, {w, 0, 0}, {w, ht, 0}, {0, ht, 0}};
  for (int k = 0; k < 4; ++k) {
    D_POINT q;
    frame_out(&corners[k], &q);
    layout->box[k] = q;
  }
  return 1;
}

// ---- generation

namespace {

struct Gen {
  const DIM_REC* d;
  DIM_SUMMARY lay;
  DIM_ARROWS arrows;
  DRAFT_ARC arc;  // angular dimensions
  double len;
  DraftSegmentFn segment;
  void* user;

  int clip(const D_POINT* a, const D_POINT* b) {
    if (!lay.box_valid) return segment(a, b, user);
    return dim_clip_segment(lay.box_width, lay.box_height, segment, user, a, b);
  }
  D_POINT straight_at(double dist) const {
    const D_POINT a = lay.ends[0], b = lay.ends[1];
    D_POINT p;
    vec3_lerp(&a, &b, dist / len, &p);
    return p;
  }
  // Unit tangent in the direction of travel at the start (0) or end (1).
  D_POINT tangent(int end) const {
    const double sign = arc.sweep < 0 ? -1.0 : 1.0;
    const double a = arc.start_angle + (end ? arc.sweep : 0) + sign * GEO_HALF_PI;
    return {std::cos(a), std::sin(a), 0};
  }
  int piece(double d0, double d1) {
    if (d1 - d0 <= geo_tolerance) return 1;
    if (d->kind != DIM_KIND_ANGULAR) {
      const D_POINT a = straight_at(d0), b = straight_at(d1);
      return clip(&a, &b);
    }
    // Before the arc along its start tangent, on it in chords, past it along its end tangent.
    if (d0 < 0) {
      const D_POINT t = tangent(0);
      const double e = std::min(d1, 0.0);
      const D_POINT a{arc.start.x + t.x * d0, arc.start.y + t.y * d0, arc.start.z};
      const D_POINT b{arc.start.x + t.x * e, arc.start.y + t.y * e, arc.start.z};
      if (vec3_distance(&a, &b) > geo_tolerance && !clip(&a, &b)) return 0;
    }
    const double a0 = std::max(d0, 0.0), a1 = std::min(d1, len);
    if (a1 - a0 > geo_tolerance) {
      const double t0 = a0 / len, t1 = a1 / len;
      DRAFT_ARC sub = arc;
      sub.sweep = arc.sweep * (t1 - t0);
      const int n = arc_chord_count(&sub, kChordHeight);
      D_POINT prev;
      dim_arc_point_at(&arc, t0, &prev);
      for (int k = 1; k <= n; ++k) {
        D_POINT q;
        dim_arc_point_at(&arc, t0 + (t1 - t0) * k / n, &q);
        if (!clip(&prev, &q)) return 0;
        prev = q;
      }
    }
    if (d1 > len) {
      const D_POINT t = tangent(1);
      const double s0 = std::max(d0, len) - len, s1 = d1 - len;
      const D_POINT a{arc.end.x + t.x * s0, arc.end.y + t.y * s0, arc.end.z};
      const D_POINT b{arc.end.x + t.x * s1, arc.end.y + t.y * s1, arc.end.z};
      if (vec3_distance(&a, &b) > geo_tolerance && !clip(&a, &b)) return 0;
    }
    return 1;
  }
  // Parameter of a point projected onto the dimension line (angular: onto
  // the arc, or the tangent past the nearer end).
  double param_of(const D_POINT& p) const {
    if (d->kind != DIM_KIND_ANGULAR) {
      const D_POINT e0 = lay.ends[0], e1 = lay.ends[1];
      D_POINT dir, v;
      vec3_sub(&e1, &e0, &dir);
      vec3_sub(&p, &e0, &v);
      return (v.x * dir.x + v.y * dir.y) / (len * len);
    }
    const double sign = arc.sweep < 0 ? -1.0 : 1.0;
    double rel = angle_of_xy(p.x - arc.centre.x, p.y - arc.centre.y) - arc.start_angle;
    rel = std::fmod(rel * sign, GEO_TWO_PI);
    if (rel < 0) rel += GEO_TWO_PI;
    const double q = rel / std::fabs(arc.sweep);
    if (q <= 1) return q;
    // Past the end, or (the rest of the turn) before the start.
    const double past = (GEO_TWO_PI - std::fabs(arc.sweep)) / 2;
    if (rel - std::fabs(arc.sweep) < past) {
      const D_POINT t = tangent(1);
      return 1 + ((p.x - arc.end.x) * t.x + (p.y - arc.end.y) * t.y) / len;
    }
    const D_POINT t = tangent(0);
    return ((p.x - arc.start.x) * t.x + (p.y - arc.start.y) * t.y) / len;
  }
  bool inside_box(const D_POINT& p) const {
    if (!lay.box_valid) return false;
    D_POINT q;
    frame_in(&p, &q);
    const double tol = geo_tolerance;
    return q.x > tol && q.x < lay.box_width - tol && q.y > tol && q.y < lay.box_height - tol;
  }
};

// The extension lines from the measured objects, gap and overshoot scaled;
// how many were stored.
int extension_lines(const DIM_REC* d, double s, DRAFT_SEGMENT stored[5]) {
  int n_stored = 0;
  for (int k = 0; k < 2; ++k) {
    if (d->d.flags & (k == 0 ? DIM_FLAG_NO_EXT1 : DIM_FLAG_NO_EXT2)) continue;
    const D_POINT from = d->objects[k], to = d->ends[k];
    D_POINT dir;
    vec3_sub(&to, &from, &dir);
    const double l = std::sqrt(vec3_dot(&dir, &dir));
    if (l <= 0) continue;
    const double gap = s * d->d.ext_gap, over = s * d->d.ext_overshoot;
    if ((l - gap) / l <= 1e-6) continue;
    const D_POINT u{dir.x / l, dir.y / l, dir.z / l};
    stored[n_stored++] = {{from.x + u.x * gap, from.y + u.y * gap, from.z + u.z * gap},
                          {to.x + u.x * over, to.y + u.y * over, to.z + u.z * over}};
  }
  return n_stored;
}

// The pieces of the dimension line between the arrows, run past its ends as
// far as the text and outward arrows need.
void line_pieces(const Gen& g, const DIM_REC* d, bool leader, double pieces[4][2]) {
  double before = 0, after = 0;
  if (leader) {
    const double t = d->text_pos;
    before = std::max(0.0, -t * g.len);
    after = (std::max(t, 1.0) - 1) * g.len;
  } else if (g.lay.box_valid && g.len > geo_tolerance) {
    double q0 = 0, q1 = 1;
    for (const D_POINT c : g.lay.box) {
      const D_POINT corner = c;
      const double q = g.param_of(corner);
      q0 = std::min(q0, q);
      q1 = std::max(q1, q);
    }
    before = -q0 * g.len;
    after = (q1 - 1) * g.len;
  }
  before = std::max(before, g.arrows.out_clear[0]);
  after = std::max(after, g.arrows.out_clear[1]);

  const double* st = g.arrows.stops;  // inner 1, outer 1, inner 2, outer 2
  const double all[4][2] = {{-before, -st[1]}, {st[0], g.len - st[2]}, {0, 0}, {g.len + st[3], g.len + after}};
  std::memcpy(pieces, all, sizeof all);
  if (d->d.flags & DIM_FLAG_SPLIT) {
    pieces[1][1] = g.arrows.in_clear[0];
    pieces[2][0] = g.len - g.arrows.in_clear[1];
    pieces[2][1] = g.len - st[2];
  }
}

// The leader's segments after the extension lines: from the line to the
// text, and under the text as far as its box; how many are stored now.
int leader_segments(const Gen& g, const DIM_REC* d, bool leader, DRAFT_SEGMENT stored[5], int n_stored) {
  if (d->d.placement == DIM_TEXT_LEADER && d->leader >= 2 && n_stored < 5) {
    const D_POINT on = g.len > geo_tolerance ? g.straight_at(d->text_pos * g.len) : D_POINT(g.lay.ends[0]);
    const D_POINT t1 = d->text_pts[0];
    if (!vec3_equal_tol(&on, &t1, geo_tolerance)) stored[n_stored++] = {on, t1};
  }
  if (leader && n_stored < 5) {
    D_POINT a = d->text_pts[0], b = d->text_pts[1];
    D_POINT dir;
    vec3_sub(&b, &a, &dir);
    const double l = std::sqrt(vec3_dot(&dir, &dir));
    if (l > geo_tolerance && g.lay.box_valid) {
      double hi = l;
      for (const D_POINT c : g.lay.box)
        hi = std::max(hi, ((c.x - a.x) * dir.x + (c.y - a.y) * dir.y) / l);
      b = {a.x + dir.x / l * hi, a.y + dir.y / l * hi, a.z};
    }
    stored[n_stored++] = {a, b};
  }
  return n_stored;
}

// The arrowheads at the two ends, but not inside the text's box.
int arrowheads(Gen& g, const DIM_REC* d, double s, DraftSegmentFn segment, void* user) {
  for (int k = 0; k < 2; ++k) {
    const std::uint8_t kind = d->d.arrow_kind[k];
    const D_POINT at = d->ends[k];
    if (!kind || g.inside_box(at)) continue;
    std::int32_t length = 0;
    if (!draft_get_item(DRAFT_LIST_ARROWS, kind, drafting_state.draft_info->work, &length)) return 0;
    if (length == 0) continue;
    double angle;
    if (d->kind == DIM_KIND_ANGULAR) {
      const double sign = g.lay.sweep < 0 ? -1.0 : 1.0;
      angle = k == 0 ? g.lay.start_angle + sign * GEO_HALF_PI : g.lay.start_angle + g.lay.sweep - sign * GEO_HALF_PI;
    } else {
      const D_POINT e0 = d->ends[0], e1 = d->ends[1];
      angle = angle_of_xy(e1.x - e0.x, e1.y - e0.y) + (k == 0 ? 0 : GEO_PI);
    }
    if (!draft_draw_arrowhead_sized(s * d->d.arrow_size, 0, 0, angle, &at, g.arrows.outward[k], drafting_state.draft_info->work,
                                    length, segment, user))
      return 0;
  }
  return 1;
}

// The text in its frame, or (text_box_only, a box along the axes) its box.
int text_or_box(const Gen& g, DIM_REC* d, const std::uint8_t* font, const char* text_template, double s,
                DraftSegmentFn segment, void* user, int text_box_only) {
  if (text_box_only && box_along_axes(g.lay.box)) {
    for (int k = 0; k < 4; ++k) {
      const D_POINT a = g.lay.box[k], b = g.lay.box[(k + 1) % 4];
      if (!segment(&a, &b, user)) return 0;
    }
    return 1;
  }
  FramedSink sink{segment, user};
  const DIM_TEXT_STYLE style = d->style;
  return dim_text_draw(g.lay.value, &style, text_template, font, s, &framed_segment, &sink) ? 1 : 0;
}

}  // namespace

int dim_generate_geometry(DIM_REC* d, const std::uint8_t* font, const char* text_template, DraftSegmentFn segment,
                          void* user, int text_box_only) {
  if (!drafting_state.draft_info || !drafting_state.draft_info->work) return 0;
  const double s = dim_size_factor();
  Gen g{};
  g.d = d;
  g.segment = segment;
  g.user = user;
  dim_export_record(d, &g.lay);
  g.len = g.lay.length;
  if (!dim_arrow_layout(drafting_state.draft_info->work, d, &g.arrows)) return 0;
  dim_text_frame_clear();
  if (!dim_text_box_layout(&g.lay, d, text_template, font, &g.arrows)) return 0;
  if (d->kind == DIM_KIND_ANGULAR)
    g.arc = {g.lay.radius, g.lay.centre, g.lay.ends[0], g.lay.ends[1], g.lay.start_angle, g.lay.sweep};

  // Extension lines and leader, drawn after the dimension line.
  DRAFT_SEGMENT stored[5];
  int n_stored = extension_lines(d, s, stored);
  const bool leader = d->d.placement == DIM_TEXT_LEADER && d->leader;
  double pieces[4][2];
  line_pieces(g, d, leader, pieces);
  n_stored = leader_segments(g, d, leader, stored, n_stored);

  for (const auto& p : pieces)
    if (p[1] - p[0] > geo_tolerance && !g.piece(p[0], p[1])) return 0;
  for (int k = 0; k < n_stored; ++k) {
    const D_POINT a = stored[k].a, b = stored[k].b;
    if (!g.clip(&a, &b)) return 0;
  }
  if (!arrowheads(g, d, s, segment, user)) return 0;
  if (g.lay.box_valid) return text_or_box(g, d, font, text_template, s, segment, user, text_box_only);
  return 1;
}
