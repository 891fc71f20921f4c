// The drafting settings, the creation of drafting objects and the operations
// on Dim data that do not draw.
#include "scene/drafting/drafting.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/msg/msg.h"
#include "geom/model/curve_collect.h"
#include "geom/model/curve_ends.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_record.h"
#include "geom/model/o_seams.h"
#include "geom/model/path_joints.h"
#include "scene/drafting/dim_layout.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/draft_seams.h"
#include "scene/drafting/shape_font.h"
#include "scene/objops/objops.h"

// Whether dim_create is running, and what it handed over to the builder.
static int dim_build_running = 0;
static const DIM_PLANE* dim_build_plane = nullptr;
static double dim_build_value = 0.0;

// Nonzero from the moment dim_create_styled has accepted its arguments until it returns, so code
// reached through the seams or the layout can tell that a dimension is being made.
int dim_build_is_running() { return dim_build_running; }
DRAFT_SEAMS draft_seams = {};

namespace {

constexpr double kDefaultTextHeight = 5.0;
// In field order: no flags, height 5, width 100 per cent, no slant, no extra spacing, and a line
// gap of 50 per cent of the height, which is 2.5 here.
constexpr TEXT_STYLE kDefaultTextStyle = {0, kDefaultTextHeight, 100.0, 0.0, 0.0, 50.0};
// Directions of the second end seen from the first that turn the text over:
// strictly between π/2 and 3π/2, both raised by 3.14e-5.
constexpr double kFlipLow = 1.5708277427214323;
constexpr double kFlipHigh = 4.7124203963112254;
constexpr double kBoxSentinel = 1.0000000409184788e35;  // 1e35 as a float

// The closing zero is stored with the text, so a copy of the block can be read as a C string.
std::int32_t store_text(const char* text) {
  return draft_set_block(DRAFT_LIST_TEXTS, text, static_cast<std::int32_t>(std::strlen(text)) + 1);
}

// Formats with at most six decimals, trailing zeros dropped.
void format_plain(double v, char* out, std::size_t size) {
  if (v == 0.0) v = 0.0;  // no "-0"
  std::snprintf(out, size, "%.6f", v);
  // An infinite or undefined value prints without a point and is left as printed.
  char* dot = std::strchr(out, '.');
  if (!dot) return;
  char* end = out + std::strlen(out);
  while (end > dot + 1 && end[-1] == '0') --end;
  // With no decimals left the point goes as well: 12.000000 becomes "12", while 2.500000 stops at
  // "2.5".
  if (end == dot + 1) --end;
  *end = 0;
  // A tiny negative value passes the zero test above but still prints as "-0.000000", which the
  // trimming leaves as "-0".
  if (std::strcmp(out, "-0") == 0) std::strcpy(out, "0");
}

// Halves round away from zero. With a step of 0.1, 12.34 becomes 123 steps and so 12.3. The step
// must not be zero; both formatters below raise one under 1e-6 to 1 first.
double round_to_step(double v, double step) { return std::round(v / step) * step; }

void format_rounded(double v, double step, char* out, std::size_t size) { format_plain(round_to_step(v, step), out, size); }

}  // namespace

void draft_settings_defaults() {
  if (!drafting_state.draft_settings || !drafting_state.draft_info) return;
  DRAFT_SETTINGS& s = *drafting_state.draft_settings;
  // The templates of earlier defaults are the settings' no more.
  for (const std::int32_t t : s.templates) draft_text_release(t);
  // The block numbers are lost here, so the release has to come before it. Fields not set below
  // stay zero.
  std::memset(&s, 0, sizeof s);
  const char* templates[4] = {"<>", "<>", "R<>", "%%c<>"};
  for (int k = 0; k < 4; ++k) {
    DIM_TEXT_STYLE st{};
    st.font = drafting_state.draft_info->dim_font;
    // The text is stored once and its number goes into both the style and `templates`. The
    // settings hold that single use through `templates`, which is the array released when defaults
    // are set again; a dimension that copies the style counts its own use.
    st.text_template = store_text(templates[k]);
    st.text = kDefaultTextStyle;
    // Angles show degrees and minutes. Their step of 0 is taken as 1 by the formatters, giving
    // whole minutes; the other three kinds round to 0.1.
    st.format = k == 1 ? DIM_FORMAT_DEG_MIN : DIM_FORMAT_NUMBER;
    st.step = k == 1 ? 0.0 : 0.1;
    st.tolerance_scale = 0.6;
    s.dim_styles[k] = st;
    s.templates[k] = st.text_template;
  }
  // The flags 0x120 are DIM_FLAG_AUTO_ARROWS and DIM_FLAG_AUTO_TEXT. The extension lines start
  // without a gap and overshoot by 5, the text is centred, and arrows are 4 long with a gap of 2.
  s.dim = {0.0, 5.0, 0x120, 0, 4.0, 2.0, {0, 0}};
  s.default_arrow_kind = 1;
  s.default_8 = 8.0;
  s.dim_factor = 1.0;
  s.size_factor = 1.0;
  s.default_half = 0.5;
  s.default_one = 1.0;
  s.default_quarter_pi = 0.7853981633974483;
  s.default_w3 = 3;
  s.default_w1 = 1;
  s.default_tail_one = 1.0;
}

// Gives the settings' size factor, not a height in itself. Without settings, or with a factor of
// 1e-6 or less, it answers 1 so that callers never scale a text to nothing.
double draft_text_height() {
  const double s = drafting_state.draft_settings ? drafting_state.draft_settings->size_factor : 1.0;
  return s > 1e-6 ? s : 1.0;
}

// ---- the multi-line form

void draft_text_split_lines(const char* text, const char* lines[DRAFT_TEXT_MAX_LINES]) {
  // The results point into `text` and live only as long as it does; unused entries are null. The
  // bytes 1, "ab", 0, "c", 0, 1 give "ab" and "c", the empty list 1, 1 gives no line, and a text
  // without the mark is one line.
  for (int k = 0; k < DRAFT_TEXT_MAX_LINES; ++k) lines[k] = nullptr;
  if (!text) return;
  if (text[0] != DRAFT_TEXT_LIST_MARK) {
    lines[0] = text;
    return;
  }
  const char* p = text + 1;
  for (int k = 0; k < DRAFT_TEXT_MAX_LINES && *p != DRAFT_TEXT_LIST_MARK; ++k) {
    lines[k] = p;
    p += std::strlen(p) + 1;
  }
}

// Counts every byte to be stored, closing zero or marks included: "ab" gives 3, and the list 1,
// "a", 0, "b", 0, 1 gives 6. A list must have its closing mark, since nothing else ends the walk.
std::int32_t draft_text_stored_length(const char* text) {
  if (text[0] != DRAFT_TEXT_LIST_MARK) return static_cast<std::int32_t>(std::strlen(text)) + 1;
  const char* p = text + 1;
  while (*p != DRAFT_TEXT_LIST_MARK) p += std::strlen(p) + 1;
  return static_cast<std::int32_t>(p - text) + 1;
}

// Returns copies, so the result outlives the block. Empty lines inside a list are kept, and the
// count is not held to DRAFT_TEXT_MAX_LINES. Block 0, a missing draft record or a failed copy
// gives an empty vector.
std::vector<std::string> draft_text_lines(std::int32_t block) {
  std::vector<std::string> lines;
  if (!block || !drafting_state.draft_info) return lines;
  std::int32_t n = 0;
  char* text = reinterpret_cast<char*>(draft_block_copy(block, &n));
  if (!text) return lines;
  // Bounded by the stored length: a value without its closing mark ends there.
  const char* end = text + std::max(n, 0);
  if (text[0] == DRAFT_TEXT_LIST_MARK) {
    for (const char* p = text + 1; p < end && *p != DRAFT_TEXT_LIST_MARK;) {
      const std::size_t length = strnlen(p, static_cast<std::size_t>(end - p));
      lines.emplace_back(p, length);
      p += length + 1;
    }
  } else {
    lines.emplace_back(text, strnlen(text, static_cast<std::size_t>(end - text)));
  }
  std::free(text);
  return lines;
}

// Drops the empty lines at the end of a list, rewriting the caller's buffer, and returns the new
// stored length. Empty lines between filled ones stay. A plain text is not changed.
std::int32_t draft_text_last_line(char* text) {
  const char* lines[DRAFT_TEXT_MAX_LINES];
  draft_text_split_lines(text, lines);
  int kept = 0;
  for (int k = 0; k < DRAFT_TEXT_MAX_LINES; ++k)
    if (lines[k] && *lines[k]) kept = k + 1;
  if (text[0] != DRAFT_TEXT_LIST_MARK) return static_cast<std::int32_t>(std::strlen(text)) + 1;
  // Rewriting in place: every line moves towards the start or stays.
  char* out = text;
  // A single remaining line becomes a plain text without marks: 1, "a", 0, 0, 1 turns into "a", 0
  // with length 2. It moves one byte down over itself, hence memmove. With two or more lines the
  // opening mark stays and the lines keep their places.
  if (kept >= 2) *out++ = DRAFT_TEXT_LIST_MARK;
  for (int k = 0; k < kept; ++k) {
    const std::size_t n = std::strlen(lines[k]) + 1;
    std::memmove(out, lines[k], n);
    out += n;
  }
  // A list with nothing but empty lines becomes the empty plain text, one zero byte.
  if (kept == 0) *out++ = 0;
  if (kept >= 2) *out++ = DRAFT_TEXT_LIST_MARK;
  return static_cast<std::int32_t>(out - text);
}

// ---- measuring and formatting

int arc_angles_from_points(const D_POINT* c, const D_POINT* a, const D_POINT* b, int dir, double* start,
                           double* sweep, double* radius) {
  // Only x and y count, so the points must be given in the plane of the arc.
  const double s = angle_of_xy(a->x - c->x, a->y - c->y);
  double e = angle_of_xy(b->x - c->x, b->y - c->y);
  while (e < s) e += GEO_TWO_PI;
  double w = e - s;
  // This makes `dir` 0 the shorter arc and 1 the longer one, whatever the order of the points.
  // From 0° to 90°, dir 0 gives +90° and dir 1 gives -270°; from 0° to 270° they give -90° and
  // +270°. The tolerance keeps a half circle on the positive side.
  if (w > GEO_PI + geo_angle_tolerance) dir = 1 - dir;
  if (dir == 1) w -= GEO_TWO_PI;
  *start = s;
  *sweep = w;
  *radius = std::hypot(a->x - c->x, a->y - c->y);
  // The radius comes from `a` alone; `b` gives only a direction. The three results are written
  // even when the answer is 0 for a start point on the centre.
  return *radius > geo_tolerance;
}

// Angular dimensions answer in radians and ignore both factors. Others multiply the distance
// between the ends by the dimension's own factor and the settings' one: 50 with factors 2 and 1
// gives 100.
double dim_measured_value(const DIM_REC* d) {
  const D_POINT a = d->ends[0], b = d->ends[1];
  if (d->kind == DIM_KIND_ANGULAR) {
    const D_POINT c = d->centre;
    double start = 0, sweep = 0, radius = 0;
    arc_angles_from_points(&c, &a, &b, d->arc_dir, &start, &sweep, &radius);
    return std::fabs(sweep);
  }
  const double factor = drafting_state.draft_settings ? drafting_state.draft_settings->dim_factor : 1.0;
  return vec3_distance(&a, &b) * d->length_factor * factor;
}

// Takes radians and returns the number of characters written. Any format other than the three
// degree formats gives an empty text and 0.
int dim_format_angle(int format, double angle, double step, char out[DIM_TEXT_SIZE]) {
  out[0] = 0;
  if (format < DIM_FORMAT_DEG || format > DIM_FORMAT_DEG_MIN_SEC) return 0;
  if (step < 1e-6) step = 1.0;
  double degrees = angle * 180.0 / GEO_PI;
  char minutes[24] = "", seconds[24] = "";
  if (format != DIM_FORMAT_DEG) {
    const double whole = std::trunc(degrees);
    double m = (degrees - whole) * 60.0;
    if (format == DIM_FORMAT_DEG_MIN_SEC) {
      const double whole_m = std::trunc(m);
      format_rounded((m - whole_m) * 60.0, step, seconds, sizeof seconds);
      m = whole_m;
      // Rounding can fill up a unit, so the carry runs from the smallest one upwards. With a step
      // of 1, 29° 59' 59.7" rounds to 60 seconds, which are dropped for one more minute; that
      // makes 60 minutes, dropped in turn for one more degree, and the text is just 30°.
      if (std::strncmp(seconds, "60", 2) == 0) {
        seconds[0] = 0;
        m += 1.0;
      } else {
        std::strcat(seconds, "\"");
      }
    }
    format_rounded(m, step, minutes, sizeof minutes);
    degrees = whole;
    if (std::strncmp(minutes, "60", 2) == 0) {
      minutes[0] = 0;
      degrees += 1.0;
    } else {
      std::strcat(minutes, "'");
    }
  }
  while (degrees > 360.0) degrees -= 360.0;
  char deg[24];
  format_rounded(degrees, step, deg, sizeof deg);
  // The degree sign is the single byte B0, not a UTF-8 sequence. snprintf returns the length it
  // would have needed, so the result is cut to what fits.
  const int n = std::snprintf(out, DIM_TEXT_SIZE, "%s\xB0%s%s", deg, minutes, seconds);
  return n < DIM_TEXT_SIZE ? n : DIM_TEXT_SIZE - 1;
}

// `value` is what dim_measured_value returns: radians for a degree format, a length otherwise.
// Format values 4 to 7 count as plain numbers.
char* dim_format_value(double value, const DIM_TEXT_STYLE* style, char out[DIM_TEXT_SIZE]) {
  double step = style->step;
  if (step < 1e-6) step = 1.0;
  const int format = style->format & 7;
  if (format >= DIM_FORMAT_DEG && format <= DIM_FORMAT_DEG_MIN_SEC) dim_format_angle(format, value, step, out);
  else format_rounded(value, step, out, DIM_TEXT_SIZE);
  // Dimension texts use a decimal comma: 12.34 with a step of 0.1 comes out as "12,3".
  if (char* dot = std::strchr(out, '.')) *dot = ',';
  return out;
}

// ---- Dim data

int draft_angle_flips(double a) { return a > kFlipLow && a < kFlipHigh; }

// The raised limits settle the vertical cases: a line running straight up (90°) is not turned, one
// running straight down (270°) is, so both read the same way.
int dim_text_needs_flip(const DIM_REC* d) {
  return draft_angle_flips(angle_of_xy(d->ends[1].x - d->ends[0].x, d->ends[1].y - d->ends[0].y));
}

// Ends and object points change together, so each extension line still joins its own pair. Flags
// and text position are not adapted; dim_swap_ends does that.
void dim_exchange_points(DIM_REC* d) {
  const D_POINT e0 = d->ends[0], o0 = d->objects[0];
  d->ends[0] = d->ends[1];
  d->ends[1] = e0;
  d->objects[0] = d->objects[1];
  d->objects[1] = o0;
}

namespace {
// Both bits are read before either is cleared, otherwise the second would be lost.
std::uint16_t swap_bits(std::uint16_t flags, std::uint16_t a, std::uint16_t b) {
  const bool has_a = flags & a, has_b = flags & b;
  flags = static_cast<std::uint16_t>(flags & ~(a | b));
  if (has_a) flags |= b;
  if (has_b) flags |= a;
  return flags;
}
}  // namespace

// Exchanges the ends and everything tied to one of them, so that the extension line switches
// follow their points. With automatic arrows the outward flags are left as they are. A text
// parameter counts from the first end, so 0.25 becomes 0.75.
void dim_swap_ends(DIM_REC* d) {
  dim_exchange_points(d);
  std::uint16_t flags = swap_bits(d->d.flags, DIM_FLAG_NO_EXT1, DIM_FLAG_NO_EXT2);
  if (!(flags & DIM_FLAG_AUTO_ARROWS)) flags = swap_bits(flags, DIM_FLAG_OUT1, DIM_FLAG_OUT2);
  d->d.flags = flags;
  if (d->d.placement == DIM_TEXT_AT_PARAM || d->d.placement == DIM_TEXT_LEADER) d->text_pos = 1.0 - d->text_pos;
}

void dim_export_record(const DIM_REC* d, DIM_SUMMARY* out) {
  // Clearing first leaves box_valid and the text box at zero until a layout fills them.
  std::memset(out, 0, sizeof *out);
  out->kind = d->kind;
  out->ends[0] = d->ends[0];
  out->ends[1] = d->ends[1];
  out->arc_dir = d->arc_dir;
  const D_POINT a = d->ends[0], b = d->ends[1];
  if (d->kind == DIM_KIND_ANGULAR) {
    const D_POINT c = d->centre;
    out->centre = c;
    double start = 0, sweep = 0, radius = 0;
    arc_angles_from_points(&c, &a, &b, d->arc_dir, &start, &sweep, &radius);
    out->start_angle = start;
    out->sweep = sweep;
    out->radius = radius;
    out->value = std::fabs(sweep);
    out->length = std::fabs(sweep) * radius;
  } else {
    // For dimensions that are not angular this field carries the direction of the line. `length`
    // is the bare distance, while `value` includes the length factors.
    out->sweep = angle_of_xy(b.x - a.x, b.y - a.y);
    out->length = vec3_distance(&a, &b);
    out->value = dim_measured_value(d);
  }
}

namespace {

// The dimension's own plane points, in order; their count.
int plane_points(const DIM_REC* d, D_POINT pts[7]) {
  int n = 0;
  pts[n++] = d->ends[0];
  pts[n++] = d->ends[1];
  pts[n++] = d->objects[0];
  pts[n++] = d->objects[1];
  if (d->kind == DIM_KIND_ANGULAR || d->kind == DIM_KIND_RADIAL) pts[n++] = d->centre;
  if (d->d.placement == DIM_TEXT_AT_POINT || (d->d.placement == DIM_TEXT_LEADER && d->leader)) {
    pts[n++] = d->text_pts[0];
    pts[n++] = d->text_pts[1];
  }
  return n;
}

// Reads the points back in the order plane_points wrote them. Both choose by kind, placement and
// leader, so the two must change together and those fields must not change between the calls. The
// most is seven points: four, the centre and two for the text.
void put_plane_points(DIM_REC* d, const D_POINT pts[7]) {
  int n = 0;
  d->ends[0] = pts[n++];
  d->ends[1] = pts[n++];
  d->objects[0] = pts[n++];
  d->objects[1] = pts[n++];
  if (d->kind == DIM_KIND_ANGULAR || d->kind == DIM_KIND_RADIAL) d->centre = pts[n++];
  if (d->d.placement == DIM_TEXT_AT_POINT || (d->d.placement == DIM_TEXT_LEADER && d->leader)) {
    d->text_pts[0] = pts[n++];
    d->text_pts[1] = pts[n++];
  }
}

// Runs the layout when the dimension has its template and font.
int rebuild_layout(DIM_REC* d, DraftSegmentFn segment, void* user, int text_box_only = 0) {
  // Returns 0 when the font or template is missing or a step fails. Without a segment function
  // only the layout is computed. The template is a copy and freed here; the font bytes are not.
  const std::int32_t font_no = d->style.font, template_no = d->style.text_template;
  if (!font_no || !template_no) return 0;
  std::int32_t n = 0;
  const std::uint8_t* font = draft_font_bytes(font_no, &n);
  std::uint8_t* tmpl = draft_block_copy(template_no, &n);
  int ok = 0;
  if (font && tmpl) {
    ok = dim_build(d, font, reinterpret_cast<const char*>(tmpl));
    if (ok && segment)
      ok = dim_generate_geometry(d, font, reinterpret_cast<const char*>(tmpl), segment, user, text_box_only);
  }
  std::free(tmpl);
  return ok;
}

}  // namespace

// Moves the points into the model, finds the new plane, and expresses the points in a fresh frame
// for it. Nothing in `d` changes until the new frame is known, so an answer of 0 leaves the
// dimension as it was.
int dim_transform(DIM_REC* d, const MAT4* m) {
  MAT4 f = d->frame;
  // The frame's origin, its x and z axis points, and its turn about z.
  D_POINT origin{f[3], f[7], f[11]};
  double angle_z = 0, angle_x = 0, turn = 0, sx = 1, sy = 1, sz = 1;
  mat4_decompose(&f, &origin, &angle_z, &angle_x, &turn, &sx, &sy, &sz);
  D_POINT pts[7];
  const int n = plane_points(d, pts);
  const D_POINT unit_o{0, 0, 0}, unit_z{0, 0, 1};
  D_POINT axis0, axis1;
  mat4_xform_point(&f, &unit_o, &axis0);
  mat4_xform_point(&f, &unit_z, &axis1);
  D_POINT old_normal;
  vec3_sub(&axis1, &axis0, &old_normal);
  MAT4 nf = f;
  mat4_premultiply(&nf, m);
  for (int k = 0; k < n; ++k) mat4_xform_point(&nf, &pts[k], &pts[k]);
  mat4_xform_point(m, &axis0, &axis0);
  mat4_xform_point(m, &axis1, &axis1);
  D_POINT normal;
  // Taking the difference of two moved points cancels the translation in `m`. A transform that
  // collapses the axis gives no normal and is refused.
  vec3_sub(&axis1, &axis0, &normal);
  if (!vec3_normalize(&normal)) return 0;
  // Keeps the plane facing the side it faced before. Mirroring through the dimension's own plane
  // would turn the normal to its opposite, and this turns it back.
  if (vec3_dot(&normal, &old_normal) < -1e-6) vec3_negate(&normal, &normal);
  // Frame to model: turn by the old angle about z, then lay z onto the normal.
  MAT4 to_plane;
  mat4_identity(&to_plane);
  mat4_align_z_to_dir(&to_plane, &normal, 0);
  mat4_rotate_axis(&to_plane, -3, turn);
  MAT4 frame;
  // `to_plane` takes model points into the plane, so the stored frame, which goes from plane to
  // model, is its inverse.
  if (!mat4_invert(&to_plane, &frame)) return 0;
  for (int k = 0; k < n; ++k) mat4_xform_point(&to_plane, &pts[k], &pts[k]);
  // The stored points must have z = 0. Their common distance from the model origin along the
  // normal is taken from the first end and put into the frame instead: at a height of 12 the
  // points drop to 0 and the frame moves 12 along the normal.
  const double height = pts[0].z;
  for (int k = 0; k < n; ++k) pts[k].z = 0.0;
  const D_POINT lift{0, 0, height};
  D_POINT shift;
  mat4_xform_vector(&frame, &lift, &shift);
  mat4_translate(&frame, &shift);
  d->frame = frame;
  put_plane_points(d, pts);
  // The result is ignored: a dimension without font or template is still moved.
  rebuild_layout(d, nullptr, nullptr);
  return 1;
}

int dim_rebuild_from_block(DIM_REC* d, DraftSegmentFn segment, void* user) {
  return rebuild_layout(d, segment, user);
}

int dim_rebuild_outline(DIM_REC* d, DraftSegmentFn segment, void* user) {
  return rebuild_layout(d, segment, user, 1);
}

namespace {
// The layout emits segments in the dimension's plane; this carries the frame that takes them to
// the model along with the caller's routine and its data.
struct DimWalk {
  MAT4 frame;
  DraftSegmentFn routine;
  void* data;
  int last;
};
int dim_walk_one(const D_POINT* a, const D_POINT* b, void* user) {
  auto* w = static_cast<DimWalk*>(user);
  D_POINT pa, pb;
  mat4_xform_point(&w->frame, a, &pa);
  mat4_xform_point(&w->frame, b, &pb);
  // The routine's answer is passed on, as 0 means stop, and kept as the result of the walk. Since
  // it starts at 0, a dimension that draws nothing also answers 0.
  w->last = w->routine(&pa, &pb, w->data);
  return w->last;
}
}  // namespace

int dim_walk_segments(ENT_HEADER* dimension, DraftSegmentFn routine, void* data) {
  if (!dimension || dimension->type != OT_DIM || !routine) return 0;
  DIM_REC d;
  std::memcpy(&d, ent_data(dimension), sizeof d);
  DimWalk w{d.frame, routine, data, 0};
  // The rebuild works on the copy: the stored dimension stays as it is.
  return rebuild_layout(&d, &dim_walk_one, &w) ? w.last : 0;
}

// ---- objects

namespace {

// Copies `size` bytes without checking them against the type, so `data` must be that type's own
// record.
ENT_HEADER* new_object(int type, const void* data, std::size_t size) {
  ENT_HEADER* e = obj_alloc(type);
  if (!e) return nullptr;
  omod_set_default_attrs(e);
  std::memcpy(ent_data(e), data, size);
  return e;
}

}  // namespace

ENT_HEADER* obj_new_line(const D_POINT* a, const D_POINT* b) {
  const LINE_DATA d{*a, *b};
  return new_object(OT_LINE, &d, sizeof d);
}

ENT_HEADER* obj_new_circle(const D_POINT* centre, double radius, const D_POINT* axis) {
  const CIRCLE_DATA d{radius, *axis, *centre};
  ENT_HEADER* e = new_object(OT_CIRCLE, &d, sizeof d);
  if (e) e->flags2 |= CURVE_CLOSED;
  return e;
}

namespace {
template <typename T>
ENT_HEADER* new_composite(int type, ENT_HEADER* owner, T** data) {
  ENT_HEADER* e = obj_alloc(type);
  if (!e) return nullptr;
  auto* d = ent_data_as<T>(e);
  mat4_identity(&d->placement);
  // The box starts inside out, minimum above maximum, so the first point it is extended by sets
  // both corners.
  d->box[0] = {kBoxSentinel, kBoxSentinel, kBoxSentinel};
  d->box[1] = {-kBoxSentinel, -kBoxSentinel, -kBoxSentinel};
  lst_init(&d->members);
  // Only the back pointer is set; the object is not entered in the owner's member list here.
  e->owner = owner;
  if (data) *data = d;
  return e;
}
}  // namespace

ENT_HEADER* path_new(ENT_HEADER* owner, PATH_DATA** data) {
  ENT_HEADER* e = new_composite<PATH_DATA>(OT_PATH, owner, data);
  if (e) ent_data_as<PATH_DATA>(e)->path_flags = 0;
  return e;
}

ENT_HEADER* group_new(ENT_HEADER* owner, GROUP_DATA** data) { return new_composite<GROUP_DATA>(OT_GROUP, owner, data); }

// When no extents can be had, the old box stays and the answer is 0. Otherwise the answer is that
// of the contour check.
int group_update_extents(ENT_HEADER* group) {
  D_POINT lo, hi;
  if (!obj_extents(group, &lo, &hi)) return 0;
  auto* d = ent_data_as<GROUP_DATA>(group);
  d->box[0] = lo;
  d->box[1] = hi;
  return path_check_contour(group);
}

double path_area(ENT_HEADER* path, const D_POINT* normal) {
  constexpr std::uint16_t kClosedPlanar = CURVE_FLAT | CURVE_CLOSED | CURVE_SIMPLE;
  if (!path || path->type != OT_PATH || (path->flags2 & kClosedPlanar) != kClosedPlanar) return 0.0;
  BARR points;
  if (!obj_collect_curves(&points, path, 0)) return 0.0;
  const std::int32_t n = points.count;
  const D_POINT p0 = n > 0 ? curve_pt_at(&points, 0).p : D_POINT{0, 0, 0};
  D_POINT sum{0, 0, 0};
  // Adds up a fan of triangles from the first point; cross products of opposite sense cancel, so
  // concave outlines come out right. The last point is left out as the repeat of the first: a 10
  // by 10 square in five points takes i = 2 and 3, sums to length 200 and gives area 100.
  for (std::int32_t i = 2; i <= n - 2; ++i) {
    const D_POINT pa = curve_pt_at(&points, i - 1).p, pb = curve_pt_at(&points, i).p;
    D_POINT a, b, c;
    vec3_sub(&pa, &p0, &a);
    vec3_sub(&pb, &p0, &b);
    vec3_cross(&a, &b, &c);
    vec3_add(&sum, &c, &sum);
  }
  barr_free(&points);
  const double len = std::sqrt(vec3_dot(&sum, &sum));
  const double area = len / 2.0;
  // The area is negative when the path runs clockwise seen against `normal`.
  return vec3_dot(&sum, normal) < -geo_tolerance ? -area : area;
}

void box_extents_transformed(D_POINT* min, D_POINT* max, const MAT4* m, const D_POINT* box_min,
                             const D_POINT* box_max) {
  *min = {GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN};
  *max = {GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX};
  // The bits of k pick the corner: k = 5 is maximum x, minimum y, maximum z. All eight are needed,
  // because a rotation can make any of them an extreme.
  for (int k = 0; k < 8; ++k) {
    const D_POINT c{k & 1 ? box_max->x : box_min->x, k & 2 ? box_max->y : box_min->y, k & 4 ? box_max->z : box_min->z};
    D_POINT t;
    mat4_xform_point(m, &c, &t);
    vec3_bbox_extend(&t, min, max);
  }
}

void draft_redraw_batch(ENT_HEADER* object) {
  obj_redraw_batch_begin();
  if (model_seams.obj_redraw) model_seams.obj_redraw(object, 0);
  obj_redraw_batch_end();
}

// ---- dimensions

namespace {

constexpr std::int32_t kMsgNoTextPoint = 13338;

}  // namespace

// The drafting's own placement of a new dimension: aligned to the two points,
// its line through the text point.
ENT_HEADER* dim_place_default(DIM_REC* d, int option, const D_POINT points[3], const std::uint8_t* font,
                              const char* text_template) {
  const D_POINT p1 = points[0], p2 = points[1], t = points[2];
  MAT4 identity;
  mat4_identity(&identity);
  d->frame = identity;
  d->objects[0] = p1;
  d->objects[1] = p2;
  d->ends[0] = p1;
  d->ends[1] = p2;
  switch (option) {
    case 0: {
      D_POINT u{p2.x - p1.x, p2.y - p1.y, 0};
      if (!vec3_normalize(&u)) return nullptr;
      // The signed distance of the text point from the line p1 to p2, positive on its left. For
      // (0,0), (10,0) and text at (4,3) it is 3, so the dimension line runs from (0,3) to (10,3).
      const double off = (t.x - p1.x) * -u.y + (t.y - p1.y) * u.x;
      d->ends[0] = {p1.x - u.y * off, p1.y + u.x * off, 0};
      d->ends[1] = {p2.x - u.y * off, p2.y + u.x * off, 0};
      d->kind = DIM_KIND_LINEAR;
      break;
    }
    // The first point is the centre and the second lies on the curve. The dimension line reaches
    // both directly, so no extension lines are drawn; the same holds for the diameter below.
    case 2:
      d->kind = DIM_KIND_RADIAL;
      d->centre = p1;
      d->d.flags |= DIM_FLAG_NO_EXT1 | DIM_FLAG_NO_EXT2;
      break;
    case 3:
      d->kind = DIM_KIND_LINEAR;
      d->d.flags |= DIM_FLAG_NO_EXT1 | DIM_FLAG_NO_EXT2;
      break;
    default:
      return nullptr;
  }
  // A layout that fails refuses the dimension, but one without font or template is made with no
  // layout.
  if (font && text_template && !dim_build(d, font, text_template)) return nullptr;
  ENT_HEADER* e = obj_alloc(OT_DIM);
  if (!e) return nullptr;
  std::memcpy(ent_data(e), d, sizeof *d);
  omod_set_default_attrs(e);
  return e;
}

ENT_HEADER* dim_create(const D_POINT* first, const D_POINT* second, const D_POINT* text_point, int option,
                       const char* text, const DIM_PLANE* plane, double value, double length_factor) {
  return dim_create_styled(first, second, text_point, option, text, plane, value, length_factor, nullptr);
}

ENT_HEADER* dim_create_styled(const D_POINT* first, const D_POINT* second, const D_POINT* text_point, int option,
                              const char* text, const DIM_PLANE* plane, double value, double length_factor,
                              const DIM_TEXT_STYLE* style) {
  if (!drafting_state.draft_settings || option < 0 || option > 3) return nullptr;
  static constexpr std::int32_t kOptions[4] = {2, 1, 3, 5};
  // Set only after the argument check. From here on there is a single return, at the end, which
  // clears it again; an added early return would leave it set.
  dim_build_running = 1;
  dim_build_plane = plane;
  dim_build_value = value;
  const std::int32_t answers[3] = {kOptions[option], 14, 1};

  DIM_REC d;
  std::memset(&d, 0, sizeof d);
  d.style = style ? *style : drafting_state.draft_settings->dim_styles[0];
  d.d = drafting_state.draft_settings->dim;
  d.length_factor = length_factor;

  const std::uint8_t* font = nullptr;
  char* tmpl = nullptr;
  std::int32_t n = 0;
  std::int32_t own_template = 0;
  if (d.style.font && d.style.text_template) {
    font = draft_font_bytes(d.style.font, &n);
    // The text is copied because dropping its empty last lines rewrites it in place. If the copy
    // or the storing fails, the style's template stays in use.
    if (text) {
      const auto len = static_cast<std::size_t>(draft_text_stored_length(text));
      char* own = static_cast<char*>(std::malloc(len));
      if (own) {
        std::memcpy(own, text, len);
        const std::int32_t stored = draft_text_last_line(own);
        if (const std::int32_t b = draft_set_block(DRAFT_LIST_TEXTS, own, stored)) d.style.text_template = own_template = b;
        std::free(own);
      }
    }
    tmpl = reinterpret_cast<char*>(draft_block_copy(d.style.text_template, &n));
  }

  D_POINT points[3] = {*first, *second, *text_point};
  ENT_HEADER* e = nullptr;
  const int found = draft_seams.dim_resolve_point ? draft_seams.dim_resolve_point(text_point, &points[2]) : 1;
  if (!found) {
    msg_show(kMsgNoTextPoint, nullptr, 0);
  } else if (draft_seams.dim_builder) {
    e = draft_seams.dim_builder(&d, answers, points);
    if (e) omod_set_default_attrs(e);
  } else {
    e = dim_place_default(&d, option, points, font, tmpl);
  }
  std::free(tmpl);
  // The dimension is one more user of the template it keeps (the style's,
  // shared with the settings); a template made for it that it does not keep goes.
  const std::int32_t kept = e ? ent_data_as<DIM_REC>(e)->style.text_template : 0;
  // The template is read from the finished object, since a builder may have chosen another. A
  // shared one gains a use, a kept own one passes on the use it was stored with, and an own one
  // not kept is released.
  if (kept && kept != own_template) draft_text_use(kept);
  if (own_template && kept != own_template) draft_text_release(own_template);
  dim_build_running = 0;
  return e;
}

// ---- texts and notes

namespace {

// The text's box in its own frame: what its strokes cover, drawn as the
// object draws them; the origin alone when nothing is drawn.
void text_own_extents(TEXT_REC* t) {
  DRAFT_BOX box;
  const TEXT_STYLE style = t->style;
  draft_draw_text_blocks(t->font, t->text, &style, nullptr, &draft_box_segment, &box);
  if (!box.drawn) box.lo = box.hi = {0, 0, 0};
  t->box[0] = box.lo;
  t->box[1] = box.hi;
}

}  // namespace

void text_update_extents(TEXT_REC* t) { text_own_extents(t); }

void draft_texts_refit(ENT_LIST* list) {
  if (!list) return;
  for (ENT_HEADER* e = list->first; e; e = e->links[0].next) {
    if (e->type == OT_TEXT) {
      auto* t = ent_data_as<TEXT_REC>(e);
      // A text that draws nothing keeps its empty box.
      if (t->box[0].x <= t->box[1].x) text_own_extents(t);
    } else if (e->type == OT_GROUP || e->type == OT_PATH) {
      auto* d = ent_data_as<COMPOSITE_DATA>(e);
      // Members first, so that the composite's box is built from boxes already refitted.
      draft_texts_refit(&d->members);
      D_POINT lo, hi;
      if (obj_extents(e, &lo, &hi)) d->box[0] = lo, d->box[1] = hi;
    }
  }
}

ENT_HEADER* obj_new_text(const D_POINT* position, double angle, double height, int mirrored, const char* text,
                         int lift) {
  if (!drafting_state.draft_info || !text) return nullptr;
  TEXT_REC t;
  std::memset(&t, 0, sizeof t);
  t.style = drafting_state.draft_info->text_style;
  t.style.height = height;
  t.font = drafting_state.draft_info->text_font;
  t.text = draft_set_block(DRAFT_LIST_TEXTS, text, draft_text_stored_length(text));
  MAT4 m;
  mat4_identity(&m);
  // The lift is a quarter of the drawn height in the text's own up direction: height 5 at scale 1
  // gives 1.25. It comes before the turns, so it follows the text's angle, and a mirrored text is
  // shifted to the other side. The position must come last.
  if (lift) {
    const D_POINT up{0,
                     height * (drafting_state.draft_settings ? drafting_state.draft_settings->size_factor : 1.0) *
                         drafting_state.draft_drawing_scale / 4,
                     0};
    mat4_translate(&m, &up);
  }
  if (mirrored) mat4_rotate_axis(&m, -1, GEO_PI);
  mat4_rotate_axis(&m, -3, angle);
  mat4_translate(&m, position);
  t.placement = m;
  ENT_HEADER* e = obj_alloc(OT_TEXT);
  if (!e) {
    // The stored text has no object to own it, so its use is given back.
    draft_text_release(t.text);
    return nullptr;
  }
  omod_set_default_attrs(e);
  // The box at the size the text is drawn (the size factor alone): the
  // drawing scale only lifts it.
  text_own_extents(&t);
  std::memcpy(ent_data(e), &t, sizeof t);
  return e;
}

ENT_HEADER* obj_new_note(const std::int32_t values[6], const char* text, std::int32_t length,
                         const D_POINT* origin, const D_POINT* direction) {
  if (!drafting_state.draft_info) return nullptr;
  NOTE_REC n;
  std::memset(&n, 0, sizeof n);
  for (int k = 0; k < 6; ++k) n.values[k] = values[k];
  // No text gives block 0, but text_length keeps the length as passed.
  n.text = text && length > 0 ? draft_set_block(DRAFT_LIST_TEXTS, text, length) : 0;
  n.text_length = length;
  n.style = drafting_state.draft_info->text_style;
  n.font = drafting_state.draft_info->text_font;
  n.size = drafting_state.draft_settings ? drafting_state.draft_settings->dim.arrow_size : 0.0;
  MAT4 m;
  mat4_identity(&m);
  // The turn uses only the x and y of the direction, while the second point adds all three: origin
  // (10,0,0) with direction (0,5,0) turns by 90° and ends at (10,5,0).
  mat4_rotate_axis(&m, -3, angle_of_xy(direction->x, direction->y));
  mat4_translate(&m, origin);
  n.placement = m;
  n.points[0] = *origin;
  n.points[1] = {origin->x + direction->x, origin->y + direction->y, origin->z + direction->z};
  ENT_HEADER* e = obj_alloc(OT_NOTE);
  if (!e) {
    draft_text_release(n.text);
    return nullptr;
  }
  omod_set_default_attrs(e);
  std::memcpy(ent_data(e), &n, sizeof n);
  return e;
}
