/*
 * Decodes hatch pattern blocks and fills a rectangle with their lines. families_of is the shared
 * reader: hatch_pattern_extent uses it to decide whether a pattern is usable, and hatch_fill_rect
 * calls that check before reading the families again to draw. For each family the rectangle is
 * turned into a frame where the lines are horizontal, each line is cut to the rectangle and split
 * into dashes, and the pieces are turned back for the callback. The check has to come first,
 * because the loops rely on a spacing and a dash period above zero.
 */
#include "ui/styles/hatch_pattern.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "geom/kernel/plane2.h"
#include "scene/drafting/draft_info.h"

namespace {

constexpr std::size_t kNameSize = 9;
constexpr std::size_t kFamiliesAt = 10;
constexpr double kFar = 1e35;
// Half the length of a dot.
constexpr double kDotHalf = 0.05;
constexpr double kDegree = 0.017453292519943295;

// Builds the value from its lowest byte upwards, so neither the alignment of the block nor the
// byte order of the machine matters.
double read_f64(const std::uint8_t* p) {
  std::uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

void put_f64(std::uint8_t* p, double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

struct Family {
  std::vector<double> values;  // angle, origin x, y, offset, spacing, dashes
};

// The families the block holds, up to the first that runs past its end; a
// family with fewer than five values is kept (the extent check refuses it).
std::vector<Family> families_of(const std::vector<std::uint8_t>& p) {
  std::vector<Family> out;
  if (p.size() < kFamiliesAt) return out;
  const int count = static_cast<std::int8_t>(p[kNameSize]);
  std::size_t at = kFamiliesAt;
  for (int f = 0; f < count; ++f) {
    if (at >= p.size()) break;
    const int n = static_cast<std::int8_t>(p[at]);
    // A family of n values takes 1 + 8n bytes. With n = 5 that is 41, so one starting at byte 10
    // ends at 51, exactly the size of the default block. The count is signed, and a negative one
    // ends the reading.
    if (n < 0 || at + 1 + 8 * static_cast<std::size_t>(n) > p.size()) break;
    Family fam;
    for (int i = 0; i < n; ++i) fam.values.push_back(read_f64(&p[at + 1 + 8 * static_cast<std::size_t>(i)]));
    out.push_back(std::move(fam));
    at += 1 + 8 * static_cast<std::size_t>(n);
  }
  return out;
}

double dash_sum(const Family& f) {
  double sum = 0;
  for (std::size_t i = 5; i < f.values.size(); ++i) sum += std::fabs(f.values[i]);
  return sum;
}

// An edge of the rectangle in a family's frame, its first y not above its second.
struct Edge {
  double x1, y1, x2, y2;
  bool flat;
  // A flat edge has almost no height to divide by, so its first x stands for the whole edge.
  double x_at(double y) const { return flat ? x1 : x1 + (y - y1) * (x2 - x1) / (y2 - y1); }
};

}  // namespace

std::vector<std::uint8_t> hatch_pattern_default_block() {
  std::vector<std::uint8_t> b(HATCH_DEFAULT_SIZE, 0);
  std::memcpy(b.data(), "Default", 7);
  b[kNameSize] = 1;
  b[kFamiliesAt] = 5;
  // Only the fifth value, the spacing, is set; angle, origin and offset stay zero from the fill of
  // the vector.
  put_f64(&b[kFamiliesAt + 1 + 8 * 4], HATCH_DEFAULT_SPACING);
  return b;
}

// An answer of 0 can mean entry 0 or the fallback, so comparing it with the index reveals a failed
// read only for other indexes.
std::uint16_t hatch_pattern_default(int index, std::vector<std::uint8_t>* out) {
  std::vector<std::uint8_t> work(DRAFT_WORK_SIZE);
  std::int32_t length = 0;
  if (index >= 0 && draft_get_item(DRAFT_LIST_HATCHES, index, work.data(), &length) && length > 0) {
    out->assign(work.begin(), work.begin() + length);
    return static_cast<std::uint16_t>(index);
  }
  *out = hatch_pattern_default_block();
  return 0;
}

std::string hatch_pattern_name(const std::vector<std::uint8_t>& pattern) {
  std::string name;
  for (std::size_t i = 0; i < std::min(pattern.size(), kNameSize - 1) && pattern[i]; ++i)
    name += static_cast<char>(pattern[i]);
  return name;
}

int hatch_pattern_extent(const std::vector<std::uint8_t>& pattern, double min_length, double scale,
                         double* min_spacing, double* max_spacing) {
  double low = kFar, high = 0;
  for (const Family& f : families_of(pattern)) {
    if (f.values.size() < 5) return 0;
    const double spacing = std::fabs(f.values[4]);
    // Written as a negated comparison so that a NaN spacing is refused too.
    if (!(scale * spacing > min_length)) return 0;
    if (f.values.size() > 5 && !(scale * dash_sum(f) > min_length)) return 0;
    low = std::min(low, spacing);
    high = std::max(high, spacing);
  }
  if (min_spacing) *min_spacing = low;
  if (max_spacing) *max_spacing = high;
  return 1;
}

int hatch_fill_rect(const D_POINT* a, const D_POINT* b, const std::vector<std::uint8_t>& pattern, double angle,
                    double scale, HatchRectFn segment, void* user) {
  // A pattern without spacing would never leave its first line.
  if (!hatch_pattern_extent(pattern, 0, scale, nullptr, nullptr)) return 0;
  const D_POINT corners[4] = {{a->x, a->y, 0}, {a->x, b->y, 0}, {b->x, b->y, 0}, {b->x, a->y, 0}};
  const double dot = scale * geo_angle_tolerance;
  int emitted = 0;
  for (Family f : families_of(pattern)) {
    // Starts at 1 because value 0 is the angle, which must not grow with the scale.
    for (std::size_t i = 1; i < f.values.size(); ++i) f.values[i] *= scale;
    double offset = f.values[3], spacing = f.values[4];
    if (spacing < 0) spacing = -spacing, offset = -offset;
    const std::vector<double> dashes(f.values.begin() + 5, f.values.end());
    const double period = dash_sum(f);

    // to_frame undoes the turn of the fill, the family's origin and the family's own angle. In
    // this frame the lines lie at whole multiples of the spacing, and from_frame takes the
    // segments back.
    G2_MAT3 to_frame, from_frame;
    g2_mat3_identity(&to_frame);
    g2_mat3_rotate(&to_frame, -angle * kDegree);
    const D_POINT origin{-f.values[1], -f.values[2], 0};
    g2_translate_by(&to_frame, &origin);
    g2_mat3_rotate(&to_frame, -f.values[0] * kDegree);
    if (!g2_mat3_invert(&to_frame, &from_frame)) continue;

    D_POINT in_frame[4];
    double ymin = kFar, ymax = -kFar;
    for (int i = 0; i < 4; ++i) {
      g2_mat3_xform_point(&to_frame, &corners[i], &in_frame[i]);
      ymin = std::min(ymin, in_frame[i].y);
      ymax = std::max(ymax, in_frame[i].y);
    }
    Edge edges[4];
    for (int i = 0; i < 4; ++i) {
      D_POINT p = in_frame[i], q = in_frame[(i + 1) % 4];
      if (p.y > q.y) std::swap(p, q);
      edges[i] = {p.x, p.y, q.x, q.y, q.y - p.y < geo_angle_tolerance};
    }
    // The first line at or above ymin, found by its number: a rectangle far
    // from the pattern's origin costs no more than one near it.
    const double k = std::ceil(ymin / spacing);
    double y = k * spacing, d = k * offset;
    for (; y < ymax; y += spacing, d += offset) {
      double xs[2];
      int crossings = 0;
      // The lower end counts and the upper one does not, so a line through a side corner meets one
      // edge there instead of two, and a horizontal edge is never hit.
      for (const Edge& e : edges)
        if (crossings < 2 && e.y1 <= y && y < e.y2) xs[crossings++] = e.x_at(y);
      if (crossings < 2) continue;
      const double x0 = std::min(xs[0], xs[1]), x1 = std::max(xs[0], xs[1]);
      // Gives 1 to go on, 0 when the callback stops and -1 at the segment limit; the tests after
      // the dashes turn these into the function's own answers.
      auto emit = [&](double s, double t) {
        if (emitted >= HATCH_FILL_MAX_SEGMENTS) return -1;
        ++emitted;
        const D_POINT fs{s, y, 0}, ft{t, y, 0};
        D_POINT p0, p1;
        g2_mat3_xform_point(&from_frame, &fs, &p0);
        g2_mat3_xform_point(&from_frame, &ft, &p1);
        p0.z = p1.z = 0;
        return segment(&p0, &p1, user) ? 1 : 0;
      };
      int r = 1;
      if (dashes.empty()) {
        r = emit(x0, x1);
      } else {
        double p = d;
        // Brings the start of the dashes to x0 or less than a period before it. With period 4 and
        // x0 = 10, a phase of 21 moves back three periods to 9, and a phase of 1 moves forward
        // two, also to 9.
        if (p > x0) p -= std::ceil((p - x0) / period) * period;
        // Whole periods that end before the span are passed at once.
        if (x0 - p > period) p += std::floor((x0 - p) / period) * period;
        for (std::size_t i = 0; r == 1; i = (i + 1) % dashes.size()) {
          const double len = dashes[i];
          // A gap is negative, so subtracting it moves p forward.
          if (len <= -dot) {
            if (p >= x1) break;
            p -= len;
            continue;
          }
          const bool is_dot = std::fabs(len) < dot;
          const double s = is_dot ? p - kDotHalf : p;
          if (s >= x1) break;
          // Pieces are cut to the span: a dash of 3 starting at 9 in a span from 10 to 11 is
          // handed over as 10 to 11. A dot is centred on p and does not advance it.
          const double t = std::min(is_dot ? p + kDotHalf : p + len, x1);
          if (!is_dot) p += len;
          if (t > x0) r = emit(std::max(s, x0), t);
        }
      }
      if (r == -1) return 0;
      if (r == 0) return 1;
    }
  }
  return 1;
}
