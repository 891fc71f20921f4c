/*
 * Builds an octree over the scene's triangles and traces rays through it, pixel by pixel, into a
 * picture. A renderer is initialised, given meshes, built, given a view and then run; the run sets
 * up the camera, loads the shared tracer state rt_state and lets the render loop go by rows or by
 * ever finer blocks. The loop picks a sample pattern for each pixel, polls for a stop request and
 * reports progress to the row callback. Freeing drops the tree, the triangles and the image.
 */
#include "render/raytrace/ray_render.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <utility>

#include "geom/kernel/geo_progress.h"
#include "geom/kernel/mat4.h"
#include "platform/text/numfmt.h"
#include "render/palette/palette.h"

// Hooks for the surrounding program. Without a coverage or clock hook the code here does the work
// itself; an empty pump, beep or lights_eye hook is skipped.
RAY_RENDER_SEAMS ray_render_seams;
RAY_RENDER_SETTINGS ray_render_settings;

namespace {

// At or below this extent the scene's size is taken as 1, so a scene of a single point still gets
// a usable epsilon and ray length.
constexpr double kRrTinyExtent = 1e-200;
constexpr std::int64_t kRrReportMs = 1000;
constexpr std::uint32_t kRrWhite = 0x00FFFFFF;


D_POINT rr_add(const D_POINT& a, const D_POINT& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
D_POINT rr_sub(const D_POINT& a, const D_POINT& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D_POINT rr_scale(const D_POINT& a, double s) { return {a.x * s, a.y * s, a.z * s}; }

// The eight children of a cell, halves along x (bit 2), y (bit 1), z (bit 0).
void rr_split(RT_NODE* node, int level, int depth, GeoProgressRun* progress = nullptr) {
  if (level + 1 >= depth) return;  // a node at level l splits while l + 1 is below the depth
  node->children = std::make_unique<RT_NODE[]>(8);
  const float mid[3] = {(node->box[0] + node->box[3]) / 2, (node->box[1] + node->box[4]) / 2,
                        (node->box[2] + node->box[5]) / 2};
  for (int k = 0; k < 8; ++k) {
    RT_NODE& c = node->children[k];
    for (int a = 0; a < 3; ++a) {
      // Child 5 is binary 101: upper half in x, lower in y, upper in z. Neighbours share the same
      // float midpoint, which leaves no gap between them.
      const bool upper = (k >> (2 - a)) & 1;
      c.box[a] = upper ? mid[a] : node->box[a];
      c.box[a + 3] = upper ? node->box[a + 3] : mid[a];
    }
    // The progress is not passed down, so only the root's own eight children count, 8 × 100 = 800
    // in all.
    rr_split(&c, level + 1, depth);
    // Each of the root's subtrees is a hundredth of eight hundred.
    if (progress) progress->advance_by(100);
  }
}

// Gathers the leaves the box reaches; a node that fails the test drops its whole subtree. The
// pointers stay owned by the tree.
void rr_query(RT_NODE* node, const float lo[3], const float hi[3], std::vector<RT_NODE*>& out) {
  if (!rt_node_in_box(node, lo, hi)) return;
  if (!node->children) {
    out.push_back(node);
    return;
  }
  for (int k = 0; k < 8; ++k) rr_query(&node->children[k], lo, hi, out);
}

// A triangle into the leaves below node it overlaps; whether any took it.
bool rr_insert(RT_NODE* node, RT_TRI* tri, const float lo[3], const float hi[3], double margin, int* count) {
  if (!rt_node_in_box(node, lo, hi)) return false;
  bool taken = false;
  if (node->children) {
    // The |= visits each child even after one has taken the triangle, since a triangle may span
    // several leaves and must be found from any of them.
    for (int k = 0; k < 8; ++k) taken |= rr_insert(&node->children[k], tri, lo, hi, margin, count);
  } else if (rt_tri_box_overlap(node, margin)) {
    rt_node_add_tri(node, tri);
    ++*count;
    taken = true;
  }
  // Set on the way back up, so each ancestor of a leaf that took the triangle is marked too.
  if (taken) node->used = 1;
  return taken;
}

// A background_rgb of zero or more wins over the palette index; a negative one selects the index,
// with 242 replaced by 245. The result is red, green, blue in 0..1.
void rr_background(const RAY_RENDERER& r, float out[3]) {
  const int index = r.settings.background_index == 242 ? 245 : r.settings.background_index;
  const std::uint32_t rgb = r.settings.background_rgb >= 0 ? static_cast<std::uint32_t>(r.settings.background_rgb)
                                                           : pal_rgb_of_index(index);
  out[0] = pal_red(rgb) / 255.0f;
  out[1] = pal_green(rgb) / 255.0f;
  out[2] = pal_blue(rgb) / 255.0f;
}

// One sample pattern: N × N rays centred on the pixel's point.
struct RrSamplePattern {
  int n = 1;
  D_POINT first{};  // offset of the first sample from the pixel's point
  D_POINT sub_col{}, sub_row{};
  double weight = 1;
};

RrSamplePattern rr_pattern(const RAY_RENDERER& r, int n) {
  RrSamplePattern p;
  p.n = n;
  if (n < 2) return p;
  // The offset centres the grid: for n = 2 the samples lie at -1/4 and +1/4 of a step, for n = 3
  // at -1/3, 0 and +1/3. It fits only these two sizes, which ray_sampling_counts guarantees by its
  // cap of 3.
  const double w = n == 2 ? 0.25 : 1.0 / 3.0;
  p.first = rr_scale(rr_add(r.col_step, r.row_step), -w);
  p.sub_col = rr_scale(r.col_step, 1.0 / n);
  p.sub_row = rr_scale(r.row_step, 1.0 / n);
  p.weight = 1.0 / (n * n);
  return p;
}

// The run's working state.
class RrRenderLoop {
 public:
  RrRenderLoop(RAY_RENDERER& r, bool interactive) : r_(r), interactive_(interactive) {}

  // Needs the camera's steps, so it runs after ray_camera_setup, and after the image is cleared,
  // or the painted coverage would be lost.
  void prepare() {
    int n1 = 1, n2 = 1;
    ray_sampling_counts(r_.settings, &n1, &n2, &adaptive_);
    if (n1 > 1) pattern_a_ = rr_pattern(r_, n1), has_a_ = true;
    // Equal counts above 1 mean the run is not adaptive, and then pixel() uses the first pattern
    // alone.
    if (n2 > 1 && n2 != n1) pattern_b_ = rr_pattern(r_, n2), has_b_ = true;
    rr_background(r_, background_);
    const std::size_t pixels = std::size_t(r_.width) * std::size_t(r_.height);
    r_.coverage.assign(adaptive_ ? pixels : 0, 0);
    r_.covered = 0;
    if (!adaptive_) return;
    // Zero in the mask means uncovered, so the mark must stay in 1..255; 256 cast to a byte would
    // turn into 0.
    const auto mark = std::uint8_t(std::clamp(r_.settings.adaptive_mark, 1, 255));
    if (ray_render_seams.coverage) ray_render_seams.coverage(&r_, r_.coverage.data(), mark);
    else ray_coverage_mask(&r_, r_.coverage.data(), mark);
    const bool paint = interactive_ && r_.settings.show_coverage && !r_.settings.progressive;
    const std::uint32_t c0 = pal_rgb_of_index(0);
    for (int y = 0; y < r_.height; ++y)
      for (int x = 0; x < r_.width; ++x) {
        if (!r_.coverage[std::size_t(y) * std::size_t(r_.width) + std::size_t(x)]) continue;
        ++r_.covered;
        if (paint) r_.image.set_colour(x, y, c0);
      }
  }

  // False when a stop request ended the run.
  bool rows() {
    for (int row = 0; row < r_.height; ++row) {
      report(row);
      for (int col = 0; col < r_.width; ++col) {
        if (!pixel_due()) return false;
        r_.image.set_colour(col, row, pixel(row, col));
      }
      // Counts complete rows only; a stop in the middle of a row leaves that row out of the final
      // report.
      done_rows_ = row + 1;
    }
    return true;
  }

  // Starts with one block over the whole picture in the colour of its top left pixel, then halves
  // the blocks' sides from pass to pass. An interval is fresh when its start has not served as a
  // sample position before. False when a stop request ended the run.
  bool progressive() {
    struct Interval {
      int start, length;
      bool fresh;
    };
    std::vector<Interval> rows{{0, r_.height, true}}, cols{{0, r_.width, true}};
    for (;;) {
      bool drew = false;
      const bool rows_split = int(rows.size()) == r_.height;
      for (const Interval& ri : rows) {
        for (const Interval& ci : cols) {
          // Neither start is new, so an earlier pass has already traced this corner pixel and its
          // colour still stands.
          if (!ri.fresh && !ci.fresh) continue;
          if (rows_split && ri.length == 1 && ci.fresh) {
            for (int c = ci.start; c < ci.start + ci.length; ++c) {
              if (!pixel_due()) return false;
              r_.image.set_colour(c, ri.start, pixel(ri.start, c));
            }
          } else {
            if (!pixel_due()) return false;
            const std::uint32_t colour = pixel(ri.start, ci.start);
            for (int y = ri.start; y < ri.start + ri.length; ++y)
              for (int x = ci.start; x < ci.start + ci.length; ++x) r_.image.set_colour(x, y, colour);
          }
          drew = true;
        }
        if (ray_render_now_ms() - last_report_ >= kRrReportMs) tell(0, r_.height);
      }
      if (drew) tell(0, r_.height);
      if (rows_split) return true;
      // The single | evaluates both calls, so rows and columns are halved in the same pass; ||
      // would leave the columns alone while the rows still split.
      const bool split = halve(rows) | halve(cols);
      if (!split) return true;
    }
  }

  int done_rows() const { return done_rows_; }
  int reported() const { return reported_; }
  // Reports rows first to first + count - 1 and moves the mark and the time even without a
  // callback. The final 1 sets these calls apart from the opening one in view_render_run, which
  // passes 0.
  void tell(int first, int count) {
    last_report_ = ray_render_now_ms();
    reported_ = first + count;
    if (r_.row_fn && count > 0) r_.row_fn(r_.row_data, &r_.image, first, count, 1);
  }

 private:
  template <class I>
  static bool halve(std::vector<I>& list) {
    std::vector<I> out;
    bool split = false;
    for (const I& i : list) {
      if (i.length >= 2) {
        // The first half takes the odd element and keeps the start, so it is not fresh: start 0,
        // length 5 becomes 0..2, old, and 3..4, fresh.
        const int first = (i.length + 1) / 2;
        out.push_back({i.start, first, false});
        out.push_back({i.start + first, i.length - first, true});
        split = true;
      } else {
        out.push_back({i.start, i.length, false});
      }
    }
    list = std::move(out);
    return split;
  }

  void report(int row) {
    if (row > reported_ && ray_render_now_ms() - last_report_ >= kRrReportMs) tell(reported_, row - reported_);
  }

  // Looks at the window messages every message-interval rays; false on a stop request.
  bool pixel_due() {
    // The count goes up once per call, so a pixel of nine rays counts as one. An interval of zero
    // or less acts as 1.
    const std::int32_t interval = std::max(1, r_.settings.message_interval);
    if (++since_pump_ >= interval) {
      since_pump_ = 0;
      if (ray_render_seams.pump) ray_render_seams.pump();
    }
    return !r_.stop_request;
  }

  // Adds one primary ray's weighted colour to sum. The tracer keeps its state in rt_state between
  // rays, so the inside flag, depths and hit are reset first.
  void trace(const D_POINT& start, const D_POINT& end, float sum[3], double weight) {
    RT_STATE& s = rt_state;
    s.inside = 0;
    s.depth_reflection = s.depth_refraction = 0;
    s.hit = 0;
    rt_ray_from_points(&start, &end);
    ++s.counts.primary;
    float c[3];
    if (rt_trace_nearest()) {
      // The ray is set from its end points again so that shading starts from the primary ray,
      // whatever the search left in the state.
      rt_ray_from_points(&start, &end);
      rt_shade();
      // Clamped before weighting, so one very bright sample cannot outweigh the others: in a 2 × 2
      // pattern a value of 4 adds 0.25, not 1.
      for (int i = 0; i < 3; ++i) c[i] = std::clamp(s.colour[i], 0.0f, 1.0f);
    } else {
      for (int i = 0; i < 3; ++i) c[i] = background_[i];
      ++r_.background_rays;
    }
    for (int i = 0; i < 3; ++i) sum[i] += float(c[i] * weight);
  }

  std::uint32_t pixel(int row, int col) {
    const D_POINT at = rr_add(rr_add(r_.origin, rr_scale(r_.col_step, col)), rr_scale(r_.row_step, row));
    const bool parallel = r_.view.kind != 1;
    // In a parallel view start and end move by the same steps, which keeps the rays parallel; in
    // perspective all rays leave the eye.
    const D_POINT from = parallel ? rr_add(rr_add(r_.origin2, rr_scale(r_.col_step, col)), rr_scale(r_.row_step, row))
                                  : r_.view.eye;
    const RrSamplePattern* p = nullptr;
    const bool covered = adaptive_ && r_.coverage[std::size_t(row) * std::size_t(r_.width) + std::size_t(col)];
    if (!adaptive_ || covered) p = has_a_ ? &pattern_a_ : nullptr;
    else p = has_b_ ? &pattern_b_ : nullptr;
    float sum[3] = {0, 0, 0};
    if (!p) {
      trace(from, at, sum, 1.0);
    } else {
      for (int j = 0; j < p->n; ++j)
        for (int i = 0; i < p->n; ++i) {
          const D_POINT off = rr_add(p->first, rr_add(rr_scale(p->sub_col, i), rr_scale(p->sub_row, j)));
          trace(parallel ? rr_add(from, off) : from, rr_add(at, off), sum, p->weight);
        }
    }
    // The sum is clamped again because rounded weights can add up to slightly over 1. The product
    // is cut off, not rounded: 0.5 gives 127.
    const auto byte = [](float v) { return std::uint32_t(std::clamp(v, 0.0f, 1.0f) * 255); };
    return byte(sum[0]) | (byte(sum[1]) << 8) | (byte(sum[2]) << 16);
  }

  RAY_RENDERER& r_;
  bool interactive_;
  bool adaptive_ = false, has_a_ = false, has_b_ = false;
  RrSamplePattern pattern_a_, pattern_b_;
  float background_[3] = {1, 1, 1};
  std::int32_t since_pump_ = 0;
  std::int64_t last_report_ = 0;
  int reported_ = 0, done_rows_ = 0;
};

}  // namespace

std::int64_t ray_render_now_ms() {
  if (ray_render_seams.clock_ms) return ray_render_seams.clock_ms();
  using namespace std::chrono;
  // The steady clock does not jump when the system time is changed, so differences between two
  // readings hold.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The depth counts the root as level 1 and the last level is not reached: 999 primitives give
// depth 5, three splits and 8 × 8 × 8 = 512 leaves; 1000 give depth 6 and 4096 leaves.
int ray_octree_depth(std::int64_t primitives) { return primitives < 1000 ? 5 : primitives < 10000 ? 6 : 7; }

// Settings of 4 and 2 with a mark of 5 give 3 and 2, adaptive. The count outside the mask never
// exceeds the one inside it.
void ray_sampling_counts(const RAY_RENDER_SETTINGS& s, int* n_covered, int* n_other, bool* adaptive) {
  int n1 = s.n1, n2 = s.n2;
  // Without a mark there is no mask to choose by, so the larger count serves all pixels: 1 and 3
  // become 3 and 3.
  if (s.adaptive_mark == 0 && n2 >= n1) n1 = n2;
  n1 = std::min(n1, 3);
  n2 = std::min(n2, n1);
  *n_covered = std::max(n1, 1);
  *n_other = std::max(n2, 1);
  *adaptive = n1 != n2 && s.adaptive_mark > 0;
}

void view_render_image_init(RAY_RENDERER* r) {
  *r = RAY_RENDERER{};
  r->settings = ray_render_settings;
  // Holds until view_render_run clears it, so a renderer that is not yet running counts as
  // stopped.
  r->stop_request = true;
}

void ray_scene_add_mesh(RAY_RENDERER* r, RT_MESH mesh, const RT_MATERIAL& material) {
  r->meshes.push_back(std::move(mesh));
  // The build pairs mesh k with material k, so the two lists must grow together.
  r->materials.push_back(material);
  const RT_MESH& m = r->meshes.back();
  r->primitives += std::int32_t(m.tris.size());
  ++r->objects;
}

// Each call replaces the former list in leaves. The pointers in it hold only as long as the tree
// does.
int ray_octree_query(RAY_RENDERER* r, const float box[6]) {
  r->leaves.clear();
  if (!r->root) return 0;
  const float lo[3] = {box[0], box[1], box[2]}, hi[3] = {box[3], box[4], box[5]};
  rr_query(r->root.get(), lo, hi, r->leaves);
  return int(r->leaves.size());
}

int ray_octree_insert_tri(RAY_RENDERER* r, RT_TRI* tri) {
  if (!r->root) return 0;
  const float lo[3] = {tri->box[0], tri->box[1], tri->box[2]}, hi[3] = {tri->box[3], tri->box[4], tri->box[5]};
  // rt_tri_box_overlap is given no triangle, so this setup must precede the descent. The count
  // returned is of leaves, not triangles, and 0 means none took it.
  rt_tri_box_setup(tri);
  int count = 0;
  rr_insert(r->root.get(), tri, lo, hi, r->epsilon, &count);
  return count;
}

// Answers 0 when built, 1 when collecting the objects failed and 2 when there is nothing to hit.
// With first null it works on meshes added beforehand. It appends to tris without emptying it, so
// it expects a fresh renderer.
int ray_scene_build(RAY_RENDERER* r, ENT_HEADER* first, int slot, const char* progress_text) {
  if (first && !ray_scene_collect_objects(r, first, slot)) return 1;
  // Pass 1: the box of every vertex and the primitive count.
  bool any = false;
  float box[6] = {};
  for (const RT_MESH& m : r->meshes)
    for (std::size_t i = 0; i + 2 < m.positions.size(); i += 3) {
      const float p[3] = {m.positions[i], m.positions[i + 1], m.positions[i + 2]};
      if (!any) rt_box_init(box, p);
      else rt_box_extend(box, p);
      any = true;
    }
  if (r->primitives == 0 || !any) return 2;
  double f = 0;
  for (int a = 0; a < 3; ++a) f = std::max(f, double(box[a + 3]) - box[a]);
  if (!(f > kRrTinyExtent)) f = 1;
  r->epsilon = 1e-7 * f;
  double lo[3], hi[3];
  // For a box of 10 × 4 × 0 the size f is 10 and epsilon 1e-6; x and y grow by 1e-6 at each end,
  // the flat z by 0.1.
  for (int a = 0; a < 3; ++a) {
    // A flat axis gets a hundredth of the scene's size on both sides.
    const double widen = double(box[a + 3]) - box[a] < r->epsilon ? f / 100 : r->epsilon;
    lo[a] = box[a] - widen;
    hi[a] = box[a + 3] + widen;
  }
  r->box_min = {lo[0], lo[1], lo[2]};
  r->box_max = {hi[0], hi[1], hi[2]};
  // A cube's diagonal is about 1.73 times its side, so twice the longest side reaches across the
  // whole scene box.
  r->ray_length = 2 * f;
  r->depth = ray_octree_depth(r->primitives);
  // The progress runs over the primitives and 800 for the octree's cells.
  std::optional<GeoProgressRun> progress;
  if (progress_text) progress.emplace(progress_text, std::int64_t(r->primitives) + 800);
  GeoProgressRun* shown = progress ? &*progress : nullptr;
  r->root = std::make_unique<RT_NODE>();
  for (int a = 0; a < 3; ++a) r->root->box[a] = float(lo[a]), r->root->box[a + 3] = float(hi[a]);
  rr_split(r->root.get(), 1, r->depth, shown);
  // A root too shallow to split still counts its cells.
  if (shown && !r->root->children) shown->advance_by(800);
  // The random table of the soft shadows: the 15-bit generator's values in 0..1.
  r->random.resize(RT_RANDOM_COUNT);
  for (float& v : r->random) v = float(plat::rand15() / double(plat::kRand15Max));
  // Pass 2: the triangles into the leaves they overlap.
  for (std::size_t k = 0; k < r->meshes.size(); ++k) {
    const RT_MESH& m = r->meshes[k];
    for (std::size_t i = 0; i < m.tris.size(); ++i) {
      r->tris.emplace_back();
      // The leaves receive this address while tris goes on growing, so its container must not move
      // its elements.
      RT_TRI* t = &r->tris.back();
      // Must come before the insertion, which reads the triangle's box.
      rt_tri_init(t, &m, int(i), &r->materials[k]);
      ray_octree_insert_tri(r, t);
      if (shown) shown->advance();
    }
  }
  rt_octree_pack(r->root.get(), &r->packed);
  return 0;
}

void view_render_state_copy(RAY_RENDERER* r, const VIEW_PROJ* view) {
  // A copy, so the device rectangle set later by ray_camera_setup does not touch the caller's
  // view.
  r->view = *view;
  r->view_valid = true;
  if (!r->image_created)
    view_render_resize(r, view->window.dx1 - view->window.dx0 + 1, view->window.dy1 - view->window.dy0 + 1);
}

// The new picture is made before anything is replaced. On failure the old image and size remain
// and nothing is returned, so a caller has to compare the size.
void view_render_resize(RAY_RENDERER* r, int width, int height) {
  plat::Picture made;
  if (!made.create(width, height, 24)) return;
  made.clear(kRrWhite);
  r->image = std::move(made);
  r->width = width;
  r->height = height;
  r->image_created = true;
}

bool ray_camera_setup(RAY_RENDERER* r) {
  r->camera_ready = false;
  if (!r->image_created || !r->view_valid || r->width < 1 || r->height < 1) return false;
  VIEW_PROJ& v = r->view;
  view_set_device_rect_plain(&v, 0, 0, std::int16_t(r->width - 1), std::int16_t(r->height - 1));
  double x0 = v.window.wx0, y0 = v.window.wy0, x1 = v.window.wx1, y1 = v.window.wy1;
  // The scene box's depth range in view coordinates (the eye looks along -z).
  double zmin = 0, zmax = 0;
  // The bits of k choose the corner, and corner 0 starts both limits, so the initial zeros do not
  // enter the range.
  for (int k = 0; k < 8; ++k) {
    const D_POINT c = {(k & 4) ? r->box_max.x : r->box_min.x, (k & 2) ? r->box_max.y : r->box_min.y,
                       (k & 1) ? r->box_max.z : r->box_min.z};
    D_POINT p;
    mat4_xform_point(&v.to_view, &c, &p);
    zmin = k ? std::min(zmin, p.z) : p.z;
    zmax = k ? std::max(zmax, p.z) : p.z;
  }
  // Scaled about the view's axis, where the eye stands: a panned window
  // keeps its rays through the points it shows.
  const auto corners = [&](double z, double scale, D_POINT out[4]) {
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const D_POINT view_pts[4] = {
        {x0 * scale, y1 * scale, z}, {x1 * scale, y1 * scale, z}, {x0 * scale, y0 * scale, z}, {cx * scale, cy * scale, z}};
    for (int i = 0; i < 4; ++i) mat4_xform_point(&v.to_world, &view_pts[i], &out[i]);
  };
  D_POINT image_pts[4], origin_pts[4];
  D_POINT eye = v.eye;
  if (v.kind == 1) {
    // The image plane lies at the scene's far end, but never nearer than z = 0. With the eye at 10
    // and the plane at -10 the scale is 20 / 10 = 2, so the window doubles and its rays stay the
    // same.
    const double w = v.distance, depth = std::min(zmin, 0.0);
    corners(depth, w > 0 ? (w - depth) / w : 1, image_pts);
  } else {
    // Rays run from the near plane zmax to the far plane zmin. Both rectangles have the same size,
    // so one pair of steps serves both.
    corners(zmin, 1, image_pts);
    corners(zmax, 1, origin_pts);
    r->origin2 = origin_pts[0];
    eye = origin_pts[3];
  }
  r->origin = image_pts[0];
  // The first and last columns look through the window's edges, so 5 columns have 4 steps between
  // them.
  r->col_step = r->width > 1 ? rr_scale(rr_sub(image_pts[1], image_pts[0]), 1.0 / (r->width - 1)) : D_POINT{0, 0, 0};
  r->row_step = r->height > 1 ? rr_scale(rr_sub(image_pts[2], image_pts[0]), 1.0 / (r->height - 1)) : D_POINT{0, 0, 0};
  // A single column or row has no step: it looks through the rectangle's middle.
  const D_POINT half_col = r->width == 1 ? rr_scale(rr_sub(image_pts[1], image_pts[0]), 0.5) : D_POINT{0, 0, 0};
  const D_POINT half_row = r->height == 1 ? rr_scale(rr_sub(image_pts[2], image_pts[0]), 0.5) : D_POINT{0, 0, 0};
  r->origin = rr_add(r->origin, rr_add(half_col, half_row));
  if (v.kind != 1) r->origin2 = rr_add(r->origin2, rr_add(half_col, half_row));
  if (ray_render_seams.lights_eye) {
    D_POINT dir = rr_sub(image_pts[3], eye);
    const double len = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
    if (len > 0) dir = rr_scale(dir, 1 / len);
    ray_render_seams.lights_eye(&eye, &dir);
  }
  r->camera_ready = true;
  return true;
}

// Gives 1 for a complete picture and 0 when the camera or the tree is not ready or a stop came.
// The tracer state lies outside the renderer, so a callback or hook must not start another run
// meanwhile.
int view_render_run(RAY_RENDERER* r, int interactive, RayRowFn row_fn, void* data) {
  if (!ray_camera_setup(r) || !r->root) return 0;
  r->stop_request = false;
  r->running = true;
  r->start_ms = ray_render_now_ms();
  r->row_fn = row_fn;
  r->row_data = data;
  r->background_rays = 0;
  // The tracer: its settings, lights, random table and the octree.
  RT_SETTINGS& ts = rt_state.settings;
  ts = RT_SETTINGS{};
  ts.secondary_length = r->ray_length;
  ts.lights = r->lights;
  // The ambient light comes from the first light alone; with no lights the default stays.
  if (!r->lights.empty())
    for (int i = 0; i < 3; ++i) ts.ambient[i] = r->lights.front().ambient[i];
  ts.shadow_method = r->settings.shading_a;
  ts.shadow_samples = r->settings.shading_b;
  ts.max_reflection = r->settings.shading_c;
  ts.reflection_threshold = r->settings.shading_c_percent / 100.0;
  ts.max_refraction = r->settings.shading_d;
  ts.transparency_threshold = r->settings.shading_d_percent / 100.0;
  ts.random = r->random;
  rr_background(*r, ts.background);
  rt_state.root = r->root.get();
  // Packed again: triangles may have been inserted since the build.
  rt_octree_pack(r->root.get(), &r->packed);
  rt_state.packed = &r->packed;
  rt_state.counts = RT_COUNTS{};
  r->image.clear(kRrWhite);
  RrRenderLoop loop(*r, interactive != 0);
  loop.prepare();
  if (row_fn) row_fn(data, &r->image, 0, r->height, 0);
  const bool finished = interactive && r->settings.progressive ? loop.progressive() : loop.rows();
  r->elapsed_ms = ray_render_now_ms() - r->start_ms;
  // A stopped progressive run has no complete rows, so nothing more is told; a stopped row run
  // still reports the rows it finished.
  const int done = finished ? r->height : loop.done_rows();
  if (done > loop.reported()) loop.tell(loop.reported(), done - loop.reported());
  r->running = false;
  r->counts = rt_state.counts;
  // The tracer must not keep pointers into a tree that the renderer may free.
  rt_state.root = nullptr;
  rt_state.packed = nullptr;
  if (ray_render_seams.beep) ray_render_seams.beep();
  return finished ? 1 : 0;
}

// The primitive and object counts are not reset, so the renderer goes through
// view_render_image_init before it takes another scene.
void view_render_image_free(RAY_RENDERER* r) {
  r->coverage.clear();
  r->coverage.shrink_to_fit();
  r->leaves.clear();
  r->root.reset();
  r->tris.clear();
  r->meshes.clear();
  r->materials.clear();
  r->image = plat::Picture{};
  r->image_created = false;
  r->camera_ready = false;
}
