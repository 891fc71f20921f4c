/*
 * Checks the axis-aligned boxes that the extents calls return for model objects, alone, nested,
 * hidden, transformed or drawn by a handler of their own. Small builders make one object of a
 * given kind, and expect_box compares its box with corners worked out by hand. A second path walks
 * the same object, samples each delivered element densely into a box and holds the computed box
 * against that one, so the expected numbers need no working out. Several tests rebuild the shared
 * method tables with one cell replaced: the tables are freed, a provider is added, the tables are
 * built and the providers are cleared, in that order.
 */
#include "geom/model/o_extents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include <algorithm>

#include "core/alloc/alloc.h"
#include "core/app/seams.h"
#include "geom/curves/contour_builder.h"
#include "geom/curves/curve_sample.h"
#include "geom/curves/contour_prim.h"
#include "geom/kernel/arc_frame.h"
#include "geom/tests/curves/contour_fixtures.h"
#include "geom/tests/model/model_fixture.h"

namespace {

using geo_test::near;
using model_test::ModelTest;


// The corners of a box that nothing has grown yet. The tests compare against them with tolerance
// 0, so a result that is merely very large does not pass as empty.
constexpr D_POINT kEmptyMin{GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN};
constexpr D_POINT kEmptyMax{GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX};

// The bytes are copied as they stand, so a pointer inside the data goes over to the new object. A
// caller with buffers must therefore hand in heap copies and not free them itself, as the spline
// case below does with mem_dup. The size has to match the data of the given type.
ENT_HEADER* with_data(int type, const void* data, std::size_t size) {
  ENT_HEADER* e = obj_alloc(type);
  std::memcpy(ent_data(e), data, size);
  return e;
}

// A half circle of radius 10 about the origin, from (10, 0, 0) to (-10, 0, 0) through (0, 10, 0).
ARC_DATA half_circle(double radius = 10) {
  ARC_DATA a{};
  a.radius = radius;
  a.normal = {0, 0, 1};
  a.centre = {0, 0, 0};
  a.start = {radius, 0, 0};
  a.end = {-radius, 0, 0};
  // The angles and the end points describe the same arc twice and must agree: angle 0 is the
  // start, and a sweep of pi about +z ends at (-radius, 0, 0).
  a.start_angle = 0;
  a.sweep = GEO_PI;
  return a;
}

// A Frame placed 100 along x whose items are a Line and a half circle.
ENT_HEADER* frame_of_line_and_arc() {
  ENT_HEADER* e = obj_alloc(OT_FRAME);
  auto* f = ent_data_as<FRAME_DATA>(e);
  f->placement = model_test::shifted(100, 0, 0);
  std::int32_t count = 0;
  // One buffer serves both records. The arc is larger than the line and overwrites all of its
  // bytes, so nothing of the first item is left in the second.
  std::uint8_t payload[BSTREAM_RECORD_PAYLOAD] = {};
  // The line lies below the arc, so each item supplies a part of the box: y = -3 comes from the
  // line, while x from -10 to 10 and y = 10 come from the arc. With the placement this gives (90,
  // -3, 0) to (110, 10, 0), and a skipped item would show.
  const LINE_DATA l{{0, -3, 0}, {1, -3, 0}};
  std::memcpy(payload, &l, sizeof l);
  EXPECT_EQ(bstream_put_record(&f->items, &count, 2, payload, 7, 0, 1.0f, 0), 1);
  const ARC_DATA a = half_circle();
  std::memcpy(payload, &a, sizeof a);
  EXPECT_EQ(bstream_put_record(&f->items, &count, 4, payload, 7, 0, 1.0f, 0), 1);
  return e;
}

class ExtentsTest : public ModelTest {
 protected:
  // A failed ASSERT leaves this helper alone and not the test that called it, so the caller's
  // clean-up after it still runs.
  static void expect_box(ENT_HEADER* e, D_POINT lo, D_POINT hi, double tol, const std::string& what) {
    D_POINT min, max;
    ASSERT_EQ(obj_extents(e, &min, &max), 1) << what;
    EXPECT_TRUE(near(min, lo, tol)) << what;
    EXPECT_TRUE(near(max, hi, tol)) << what;
  }
};

TEST_F(ExtentsTest, AnEmptySceneAndHiddenObjectsLeaveTheBoxEmpty) {
  // The corners start from a value that is neither empty nor right, which proves that the call
  // itself resets them.
  D_POINT min{1, 1, 1}, max{1, 1, 1};
  ASSERT_EQ(obj_extents(nullptr, &min, &max), 1);
  EXPECT_TRUE(near(min, kEmptyMin, 0));
  EXPECT_TRUE(near(max, kEmptyMax, 0));

  ENT_HEADER* shown = line({0, 0, 0}, {1, 2, 3});
  // The hidden line encloses the shown one on every axis, so counting it by mistake would change
  // both corners.
  ENT_HEADER* hidden = line({-5, -5, -5}, {9, 9, 9});
  hidden->flags |= ENT_HIDDEN;
  lst_append_in_slot(0, &scene_state.scene_objects, hidden);
  lst_append_in_slot(0, &scene_state.scene_objects, shown);
  ASSERT_EQ(obj_extents(nullptr, &min, &max), 1);  // the visible objects only
  EXPECT_TRUE(near(min, {0, 0, 0}, 0));
  EXPECT_TRUE(near(max, {1, 2, 3}, 0));
  ASSERT_EQ(obj_extents_ex(nullptr, &min, &max, nullptr, 0), 1);  // every object
  EXPECT_TRUE(near(min, {-5, -5, -5}, 0));
  // Naming a hidden object directly does not make it visible. The call still succeeds, since an
  // empty box is a valid answer and not a failure.
  ASSERT_EQ(obj_extents(hidden, &min, &max), 1);
  EXPECT_TRUE(near(min, kEmptyMin, 0));

  const MAT4 m = model_test::shifted(10, 0, 0);
  // The transform applies to the points before the box grows: x from 0 to 1 becomes 10 to 11, and
  // the other axes stay.
  ASSERT_EQ(obj_extents_tr(shown, &min, &max, &m), 1);
  EXPECT_TRUE(near(min, {10, 0, 0}, 0));
  EXPECT_TRUE(near(max, {11, 2, 3}, 0));
}

// A Line given an instance cell is shown as its box (2 x 3 x 4 at x 10)
// when box display is on.
int line_instance(ENT_HEADER*, MAT4* placement, D_POINT box[2]) {
  *placement = model_test::shifted(10, 0, 0);
  // The box is given before the placement is applied, so x from 0 to 2 ends up as 10 to 12.
  box[0] = {0, 0, 0};
  box[1] = {2, 3, 4};
  return 1;
}

// A walk handler of the Line's own that shifts it 100 along x.
int shifted_line_walk(ENT_HEADER* object, OMOD_WALK* walk) {
  const MAT4 m = model_test::shifted(100, 0, 0);
  const MAT4* outer = walk->transform;
  // The walk now points at a matrix on this function's stack. The outer pointer has to be put back
  // before returning, or the walk would go on with a dangling one.
  walk->transform = &m;
  const int r = omod_walk_default(object, walk);
  walk->transform = outer;
  return r;
}

TEST_F(ExtentsTest, ALineOnAHiddenLayerShownAsItsBoxOrWithAWalkOfItsOwnIsSeenAsTheWalkSeesIt) {
  // Layer 3 alone reports state 1, and the default extents call leaves out objects on such a layer
  // just as it leaves out those with the hidden flag.
  model_seams.layer_get_state = [](int layer) { return layer == 3 ? 1 : 0; };
  ENT_HEADER* on_hidden = line({1, 1, 1}, {2, 2, 2});
  on_hidden->layer = 3;
  D_POINT min, max;
  ASSERT_EQ(obj_extents(on_hidden, &min, &max), 1);
  EXPECT_TRUE(near(min, kEmptyMin, 0));
  EXPECT_TRUE(near(max, kEmptyMax, 0));
  ASSERT_EQ(obj_extents_ex(on_hidden, &min, &max, nullptr, 0), 1);  // every object
  EXPECT_TRUE(near(max, {2, 2, 2}, 0));
  obj_destroy(on_hidden, nullptr);

  // The tables are built from the providers, so a replaced cell takes effect only after the old
  // tables are freed and new ones are built.
  omod_free_tables();
  ASSERT_TRUE(omod_add_cell_provider(
      [] { return omod_set_cell(omod_ops.omod_op_instance, OT_LINE, omod_cell(&line_instance)); }));
  const int built = omod_build_tables();
  // The providers are cleared before the result is asserted. Otherwise a failed build would leave
  // the test at the ASSERT with its provider still registered for whatever builds the tables next.
  omod_clear_cell_providers();
  ASSERT_TRUE(built);
  ENT_HEADER* boxed = line({0, 0, 0}, {1, 1, 1});
  boxed->flags |= ENT_BOX_DISPLAY;
  expect_box(boxed, {10, 0, 0}, {12, 3, 4}, 1e-12, "shown as its box");
  // This switch in the shared scene state outranks the object's own flag, so the line's true ends
  // count again. It is set back right after the check to keep it from reaching later walks.
  scene_state.walk_box_display_off = 1;
  expect_box(boxed, {0, 0, 0}, {1, 1, 1}, 0, "box display off");
  scene_state.walk_box_display_off = 0;
  obj_destroy(boxed, nullptr);

  // The instance provider is already cleared, so this rebuild drops the box cell and brings in the
  // walk handler alone.
  omod_free_tables();
  ASSERT_TRUE(omod_add_cell_provider(
      [] { return omod_set_cell(omod_ops.omod_op_walk, OT_LINE, omod_cell(&shifted_line_walk)); }));
  const int rebuilt = omod_build_tables();
  omod_clear_cell_providers();
  ASSERT_TRUE(rebuilt);
  ENT_HEADER* own = line({0, 0, 0}, {1, 1, 1});
  expect_box(own, {100, 0, 0}, {101, 1, 1}, 0, "a walk of its own");
  obj_destroy(own, nullptr);
}

TEST_F(ExtentsTest, EachElementaryTypeGrowsTheBoxByPointsOfItsGeometry) {
  const double step = curves_state.curve_sample_step;  // division points keep within it of the curve
  struct Case {
    const char* what;
    // A function and not an object, so that each object comes into being when its turn comes and
    // is destroyed before the next one is made.
    std::function<ENT_HEADER*()> make;
    D_POINT lo, hi;
    double tol;
  };
  const Case cases[] = {
      {"point",
       [] {
         const D_POINT p{1, 2, 3};
         return with_data(OT_POINT, &p, sizeof p);
       },
       {1, 2, 3},
       {1, 2, 3},
       0},
      // The ends alone would give a box of height 0.
      {"arc",
       [] {
         const ARC_DATA a = half_circle();
         return with_data(OT_ARC, &a, sizeof a);
       },
       {-10, 0, 0},
       {10, 10, 0},
       step},
      {"arc too small to divide",
       [] {
         // With a radius of 1e-9 the division by step length has nothing to divide, yet the top of
         // the arc at y = 1e-9 must still be found. The tolerance is far below the radius, so a
         // box made of the two ends alone would fail.
         const ARC_DATA a = half_circle(1e-9);
         return with_data(OT_ARC, &a, sizeof a);
       },
       {-1e-9, 0, 0},
       {1e-9, 1e-9, 0},
       1e-24},
      {"circle",
       [] {
         // Radius 2 about (1, 1, 5) with its normal along z: x and y run from 1 - 2 = -1 to 1 + 2
         // = 3, and z stays at 5.
         const CIRCLE_DATA c{2, {0, 0, 1}, {1, 1, 5}};
         return with_data(OT_CIRCLE, &c, sizeof c);
       },
       {-1, -1, 5},
       {3, 3, 5},
       step},
      {"body piece under the body's matrix",
       [] {
         CNTR* piece = box_piece(1, 2);
         ENT_HEADER* e = body({piece}, model_test::shifted(0, 0, 5));
         // The piece is freed while the body is still to be measured, so the body cannot be
         // relying on this pointer.
         cntr_free(&piece);
         return e;
       },
       {2, 0, 5},
       {3, 1, 6},
       1e-12},
      // A quadratic whose middle control point lies at y = 10: the curve reaches 5.
      {"spline",
       [] {
         const D_POINT points[] = {{0, 0, 0}, {5, 10, 0}, {10, 0, 0}};
         SPLINE_EXTRA weights[3] = {};
         // A control point's weight sits in the y of its extra entry. Equal weights make the curve
         // an ordinary quadratic, whose height at the middle is 0.25 * 0 + 0.5 * 10 + 0.25 * 0 =
         // 5.
         for (SPLINE_EXTRA& w : weights) w.v.y = 1;
         SPLINE_DATA d{};
         d.kind = SPL_DATA_KIND | SPL_DATA_CTRL;
         // The object keeps these pointers after the lambda's own arrays are gone, hence the heap
         // copies.
         d.points = static_cast<D_POINT*>(mem_dup(points, sizeof points));
         d.extra = static_cast<SPLINE_EXTRA*>(mem_dup(weights, sizeof weights));
         d.point_count = d.extra_count = 3;
         d.degree = 2;
         return with_data(OT_SPLINE, &d, sizeof d);
       },
       {0, 0, 0},
       {10, 5, 0},
       step},
      // A line (0,0)-(1,0), then an arc through (2,1) to (3,0), lifted to z = 4.
      {"polyline",
       [] {
         ENT_HEADER* e = obj_alloc(OT_POLYLINE);
         const MAT4 m = model_test::shifted(0, 0, 4);
         CNT_BUILDER b;
         cntb_init(&b, 0, &m, 0);
         const CNT_PRIM l = contour_test::line({0, 0, 0}, {1, 0, 0});
         // The three points lie on a circle of radius 1 about (2, 0), so the arc reaches y = 1 at
         // its middle point. Together with the line, x runs from 0 to 3.
         const CNT_PRIM a = contour_test::arc({1, 0, 0}, {2, 1, 0}, {3, 0, 0});
         EXPECT_EQ(cntb_add_primitive(&b, &l, 1e-7, 0), 1);
         EXPECT_EQ(cntb_add_primitive(&b, &a, 1e-7, 0), 1);
         EXPECT_NE(cntb_take(&b, ent_data_as<CONTOUR>(e), 1), nullptr);
         return e;
       },
       {0, 0, 4},
       {3, 1, 4},
       step},
      // Items in the Frame's own coordinates, placed 100 along x.
      {"frame items", &frame_of_line_and_arc,
       {90, -3, 0},
       {110, 10, 0},
       step},
      {"light",
       [] {
         LIGHT_DATA l{};
         const D_POINT p{7, 8, 9};
         // The light's record is plain bytes, so the position is copied to its offset instead of
         // being assigned. The expected box is that single point: nothing else about a light
         // widens it.
         std::memcpy(l.record + LIGHT_POSITION_AT, &p, sizeof p);
         return with_data(OT_LIGHT, &l, sizeof l);
       },
       {7, 8, 9},
       {7, 8, 9},
       0},
  };
  for (const Case& c : cases) {
    ENT_HEADER* e = c.make();
    expect_box(e, c.lo, c.hi, c.tol, c.what);
    obj_destroy(e, nullptr);
  }
}

// ---- every kind against its points sampled densely ----

// What a walk delivers, sampled densely in world space.
struct Samples {
  D_POINT box[2] = {kEmptyMin, kEmptyMax};
  // The point comes by value, which lets it be transformed in place. A null matrix leaves it as it
  // is.
  void add(const MAT4* m, D_POINT p) {
    if (m) mat4_xform_point(m, &p, &p);
    box_extend(&p, box);
  }
};
// Evenly spaced over a full circle, 4096 steps are about 0.0015 radian each. An extreme between
// two samples is then missed by at most about 3e-7 of the radius, well inside the 1e-5 margin used
// in the comparison.
constexpr int kDense = 4096;

// Serves circles and arcs alike: ARC_DATA converts to the circle type, and is_arc says whether the
// arc's own fields count.
void sample_arc(Samples* s, const MAT4* m, const CIRCLE_DATA* d, int is_arc) {
  ARC_EVAL eval;
  arc_local_matrix(&eval, d, is_arc, 1.0);
  // The bound is inclusive so that both end points are sampled, as an arc's extreme often lies at
  // an end.
  for (int i = 0; i <= kDense; ++i) {
    D_POINT p;
    arc_point_at(&eval, static_cast<double>(i) / kDense, &p);
    s->add(m, p);
  }
}

void sample_element(int type, const void* data, const MAT4* m, Samples* s);

void sample_contour(const CONTOUR* c, const MAT4* m, Samples* s) {
  // One primitive is reused for every element, cleared before the first read and released after
  // the last, because a spline element holds its pieces in an array.
  CNT_PRIM p;
  cntprim_clear(&p);
  for (std::int32_t k = 0; k < c->contour_count; ++k) {
    const std::int32_t last = cnt_contour_last(c, k);
    // Both at and last are point indices. The loop includes the last point, which starts no
    // element but still belongs to the box.
    for (std::int32_t at = cnt_index_at(c, k); at >= 0 && at <= last;) {
      std::int32_t next = at + 1;
      // The condition itself reads the element into p, and the spline branch below looks at what
      // was read here. The at < last test comes first because no element starts at the last point.
      if (at < last && cnt_get_element(c, &p, at, nullptr, nullptr, &next) && p.kind == CNTP_ARC) {
        ARC_DATA a;
        // The contour stores an arc as three points on it, while the sampler needs centre, radius
        // and sweep.
        ASSERT_TRUE(arc_from_3points(&p.g.arc[0], &p.g.arc[1], &p.g.arc[2], &a));
        sample_arc(s, m, &a, 1);
      } else if (at < last && p.kind == CNTP_SPLINE) {
        for (std::int32_t q = 0; q < p.g.spline.pieces.count; ++q)
          for (int i = 0; i <= kDense; ++i) {
            D_POINT pt;
            bezier_piece_point(static_cast<const BEZIER_PIECE*>(barr_at(&p.g.spline.pieces, q)),
                               static_cast<double>(i) / kDense, &pt);
            s->add(m, pt);
          }
      } else {
        // Drops whatever step the reader proposed, so that each point of a straight run is visited
        // in turn. A straight piece has its extremes at its ends, and the points alone are enough.
        next = at + 1;  // lines, and points that start nothing: the point itself
      }
      // Contour points are taken as flat, with z = 0. The matrix lifts them to their plane, for
      // instance to z = 4 in the polyline cases.
      s->add(m, D_POINT{c->points[at].x, c->points[at].y, 0});
      // Moves on by at least one point even if next did not advance, so the loop ends.
      at = next > at ? next : at + 1;
    }
  }
  cntprim_free(&p);
}

void sample_element(int type, const void* data, const MAT4* m, Samples* s) {
  switch (type) {
    case OT_POINT:
      s->add(m, *static_cast<const D_POINT*>(data));
      break;
    case OT_LINE:
      // A transform that keeps lines straight also keeps their extremes at the two ends, so
      // nothing between them needs sampling.
      for (int i = 0; i <= 1; ++i) s->add(m, i ? static_cast<const LINE_DATA*>(data)->end : static_cast<const LINE_DATA*>(data)->start);
      break;
    case OT_CIRCLE:
    case OT_ARC:
      sample_arc(s, m, static_cast<const CIRCLE_DATA*>(data), type == OT_ARC);
      break;
    case OT_SPLINE: {
      SPLINE sp;
      // Builds an evaluable curve from the stored form, whether that holds control points or
      // points to pass through. The curve has to be released after sampling.
      ASSERT_TRUE(spline_from_object_data(static_cast<const SPLINE_DATA*>(data), &sp));
      const int p = spline_effective_degree(&sp);
      for (int i = 0; i <= kDense; ++i) {
        D_POINT pt;
        ASSERT_TRUE(spline_eval_point(&sp, p, static_cast<double>(i) / kDense, &pt));
        s->add(m, pt);
      }
      spline_free(&sp);
      break;
    }
    case OT_POLYLINE:
      sample_contour(static_cast<const CONTOUR*>(data), m, s);
      break;
    case OT_BREP: {
      // The data pointer is not used for a body. The corners come from the piece record that the
      // walk has ready while it delivers the element, so this works only inside the callback. The
      // vertices are counted from 1.
      const CNTR* r = omod_walk_piece_record();
      for (int i = 1; i <= r->nv; ++i) s->add(m, r->verts[i]);
      break;
    }
    case OT_LIGHT: {
      D_POINT p;
      std::memcpy(&p, static_cast<const std::uint8_t*>(data) + LIGHT_POSITION_AT, sizeof p);
      s->add(m, p);
      break;
    }
    case OT_FRAME: {
      const BSTREAM& items = static_cast<const FRAME_DATA*>(data)->items;
      // Items lie one after another as a head of 12 bytes and a payload whose length is not stored
      // with it but follows from the type code. An arc, code 4, has 120 bytes of data, so the next
      // head begins 132 bytes further on.
      for (std::int32_t read = 0; read < items.total;) {
        std::uint8_t head[12];
        // The payload is read as bytes and then used as a typed structure, so it needs the
        // strictest alignment.
        alignas(std::max_align_t) std::uint8_t payload[BSTREAM_RECORD_PAYLOAD] = {};
        const BSTREAM_POS at{items.chunks.first, static_cast<std::uint16_t>(BSTREAM_HEAD + read)};
        ASSERT_TRUE(bstream_read_at(at, 12, head));
        std::int32_t code;
        std::memcpy(&code, head, 4);
        const std::int32_t size = omod_type_data_size_of_code(code);
        ASSERT_TRUE(bstream_read_at(BSTREAM_POS{at.chunk, static_cast<std::uint16_t>(at.offset + 12)}, size, payload));
        // The item's code is turned into an object type and the item sampled like a free-standing
        // object. The matrix goes on unchanged, since the Frame's placement has to be in the
        // walk's transform already.
        sample_element(omod_type_by_code(code), payload, m, s);
        read += 12 + size;
      }
      break;
    }
    // A type without a sampler fails loudly; otherwise its points would be missing from the
    // reference box without notice.
    default:
      ADD_FAILURE() << "no sampler for type " << type;
  }
}

// Builds the reference box by running the ordinary walk with a callback that samples each element.
// Groups, inserts and paths are thus taken apart by the walk, and the sampler sees just their
// elements.
Samples sample(ENT_HEADER* e, const MAT4* m) {
  Samples s;
  OMOD_WALK w;
  omod_walk_init(&w);
  w.mode = 1;
  w.transform = m;
  // The callback is a plain function without captures, so the address of the samples travels in a
  // user slot of the walk. They live on this stack frame, which outlasts the walk.
  w.user[0] = reinterpret_cast<std::intptr_t>(&s);
  w.element = [](ENT_HEADER* object, OMOD_WALK* walk) {
    sample_element(walk->type, ent_data(object), walk->transform, reinterpret_cast<Samples*>(walk->user[0]));
    return 1;
  };
  EXPECT_EQ(omod_walk_object(e, &w), 1);
  return s;
}

ENT_HEADER* spline_object(std::initializer_list<D_POINT> points, int degree, std::int16_t kind,
                          std::initializer_list<double> weights, std::initializer_list<double> knots,
                          std::initializer_list<SPLINE_EXTRA> tangents = {}) {
  ENT_HEADER* e = obj_alloc(OT_SPLINE);
  auto* d = ent_data_as<SPLINE_DATA>(e);
  d->kind = kind;
  d->degree = static_cast<std::int16_t>(degree);
  d->point_count = static_cast<std::int16_t>(points.size());
  d->points = static_cast<D_POINT*>(mem_dup(points.begin(), static_cast<std::int32_t>(points.size() * sizeof(D_POINT))));
  // Tangents and weights share one array, tangents first and each weight in the y of an entry. The
  // count covers both, and an object with neither gets no array.
  std::vector<SPLINE_EXTRA> extra(tangents);
  for (double w : weights) extra.push_back(SPLINE_EXTRA{{0, w, 0}, 0});
  d->extra_count = static_cast<std::int16_t>(extra.size());
  if (!extra.empty())
    d->extra = static_cast<SPLINE_EXTRA*>(mem_dup(extra.data(), static_cast<std::int32_t>(extra.size() * sizeof(SPLINE_EXTRA))));
  d->knot_count = static_cast<std::int16_t>(knots.size());
  if (knots.size())
    d->knots = static_cast<double*>(mem_dup(knots.begin(), static_cast<std::int32_t>(knots.size() * sizeof(double))));
  return e;
}

ENT_HEADER* polyline_of(std::initializer_list<CNT_PT> points, std::uint16_t flags) {
  ENT_HEADER* e = obj_alloc(OT_POLYLINE);
  std::vector<CNT_PT> pts(points);
  // One contour that begins at point 0.
  std::int32_t starts[1] = {0};
  CONTOUR source{};
  source.placement = model_test::identity();
  source.flags = flags;
  source.point_count = static_cast<std::int32_t>(pts.size());
  source.contour_count = 1;
  source.points = pts.data();
  source.starts = starts;
  // The source merely borrows local arrays. The copy must give the object arrays of its own,
  // because these are gone when the function returns.
  EXPECT_TRUE(cnt_copy(&source, ent_data_as<CONTOUR>(e)));
  return e;
}

// Every kind of object the program makes, plain and under a turned, unevenly
// scaled and moved transform: its box holds every point sampled densely along
// it and lies within a hair of their box. A circle of centre (2, 2) and radius
// 1.5, and a spline whose curve ends at its control points' corners, are
// checked against their exact numbers too.
TEST_F(ExtentsTest, EveryKindsBoxIsTheBoxOfItsPointsSampledDensely) {
  struct Case {
    const char* what;
    std::function<ENT_HEADER*()> make;
  };
  const Case cases[] = {
      {"point", [] { const D_POINT p{1, 2, 3}; return with_data(OT_POINT, &p, sizeof p); }},
      {"line", [] { return line({1, -2, 3}, {-4, 5, 0.5}); }},
      {"circle", [] { const CIRCLE_DATA c{1.5, {0, 0, 1}, {2, 2, 0}}; return with_data(OT_CIRCLE, &c, sizeof c); }},
      {"tilted circle",
       [] {
         CIRCLE_DATA c{3, {1, 2, 2}, {1, -1, 4}};
         // The vector (1, 2, 2) has length 3 and becomes (1/3, 2/3, 2/3), the unit normal that the
         // circle's frame is built from.
         vec3_normalize(&c.normal);
         return with_data(OT_CIRCLE, &c, sizeof c);
       }},
      {"half arc", [] { const ARC_DATA a = half_circle(); return with_data(OT_ARC, &a, sizeof a); }},
      {"arc across angle 0",
       [] {
         ARC_DATA a{};
         a.radius = 2;
         a.normal = {0, 0, 1};
         a.centre = {1, 1, 1};
         a.start_angle = 5.5;
         // The arc runs from 5.5 to 6.9 radians and passes 2 pi, about 6.28, where x = 1 + 2 = 3.
         // Its ends reach only about 2.42 and 2.63, so a test for extremes that ignores the wrap
         // would cut the box short.
         a.sweep = 1.4;
         a.start = {1 + 2 * std::cos(5.5), 1 + 2 * std::sin(5.5), 1};
         a.end = {1 + 2 * std::cos(6.9), 1 + 2 * std::sin(6.9), 1};
         return with_data(OT_ARC, &a, sizeof a);
       }},
      {"arc turning back",
       [] {
         ARC_DATA a = half_circle(4);
         // A negative sweep runs clockwise, from (4, 0, 0) to (0, -4, 0). Taken as positive it
         // would put the arc in the wrong quadrant.
         a.sweep = -GEO_PI / 2;
         a.end = {0, -4, 0};
         return with_data(OT_ARC, &a, sizeof a);
       }},
      {"rational cubic, knots over 0..3",
       [] {
         // Six control points of degree 3 need 6 + 3 + 1 = 10 knots. The end knots are repeated
         // four times, which makes the curve start and end exactly at its first and last control
         // points.
         return spline_object({{0, 8, 0}, {0.5, 8.5, 0}, {1, 8, 0}, {1.5, 8.5, 0}, {2, 8, 0}, {2.5, 8.5, 0}}, 3,
                              SPL_DATA_KIND | SPL_DATA_CTRL, {0.8, 1, 1, 0.8, 1, 1},
                              {0, 0, 0, 0, 1, 2, 3, 3, 3, 3});
       }},
      {"spline through points", [] { return spline_object({{0, 0, 0}, {3, 4, 0}, {6, -1, 2}, {9, 3, 0}}, 3, SPL_DATA_KIND, {}, {}); }},
      {"closed spline through points",
       [] {
         return spline_object({{0, 0, 0}, {4, 0, 0}, {4, 4, 1}, {0, 4, 0}}, 3, SPL_DATA_KIND | SPL_DATA_CLOSED, {}, {});
       }},
      {"spline with a tangent",
       [] {
         // The points lie on the curve here, and the single extra entry is a tangent and not a
         // weight.
         return spline_object({{0, 0, 0}, {2, 2, 0}, {4, 0, 0}}, 2, SPL_DATA_KIND, {}, {}, {SPLINE_EXTRA{{0, 10, 0}, 0}});
       }},
      {"polyline of points without piece flags",
       [] {
         return polyline_of({{0, 5, 0, CNT_PT_LINE | CNT_PT_FIRST, 0, 0}, {0.5, 5.25, 0, CNT_PT_LINE, 1, 0},
                             {1, 5, 0, CNT_PT_LAST, 2, 0}},
                            CNT_LINES_ONLY);
       }},
      {"polyline of a line, an arc and a spline run",
       [] {
         ENT_HEADER* e = obj_alloc(OT_POLYLINE);
         const MAT4 m = model_test::shifted(0, 0, 4);
         CNT_BUILDER b;
         cntb_init(&b, 0, &m, 0);
         const CNT_PRIM l = contour_test::line({0, 0, 0}, {1, 0, 0});
         const CNT_PRIM a = contour_test::arc({1, 0, 0}, {2, 1, 0}, {3, 0, 0});
         CNT_PRIM r = contour_test::spline_run(3, 0.5);
         for (int k = 0; k < 2; ++k)
           for (HPOINT& q : static_cast<BEZIER_PIECE*>(barr_at(&r.g.spline.pieces, k))->points) q.x += 3;
         EXPECT_EQ(cntb_add_primitive(&b, &l, 1e-7, 0), 1);
         EXPECT_EQ(cntb_add_primitive(&b, &a, 1e-7, 0), 1);
         EXPECT_EQ(cntb_add_primitive(&b, &r, 1e-7, 0), 1);
         // The primitive is released before the contour is taken from the builder, so the builder
         // must hold its own copy of the pieces.
         cntprim_free(&r);
         EXPECT_NE(cntb_take(&b, ent_data_as<CONTOUR>(e), 1), nullptr);
         return e;
       }},
      {"path of a line and an arc",
       [] {
         ENT_HEADER* p = composite(OT_PATH);
         add(p, line({-10, 0, 0}, {10, 0, 0}));
         const ARC_DATA a = half_circle();
         add(p, with_data(OT_ARC, &a, sizeof a));
         return p;
       }},
      {"group placed",
       [] {
         ENT_HEADER* g = composite(OT_GROUP);
         ent_data_as<GROUP_DATA>(g)->placement = model_test::shifted(5, 0, 1);
         // The circle stands in the plane y = 0. Placed by (5, 0, 1) it spans x from 4 to 6 and z
         // from 0 to 2, and the line raises the top to z = 4.
         const CIRCLE_DATA c{1, {0, 1, 0}, {0, 0, 0}};
         add(g, with_data(OT_CIRCLE, &c, sizeof c));
         add(g, line({0, 0, 0}, {0, 0, 3}));
         return g;
       }},
      {"insert of a block",
       [] {
         const std::int32_t b = block();
         const ARC_DATA a = half_circle(2);
         lst_append_in_slot(0, &block_at(b)->members, with_data(OT_ARC, &a, sizeof a));
         MAT4 turned = model_test::identity();
         // The turn about x tips the half circle out of its plane, so its top goes from y = 2 to 2
         // * cos(0.7), about 1.53, and gains a z extent.
         mat4_rotate_axis(&turned, -1, 0.7);
         return insert(b, turned);
       }},
      {"box body", [] { CNTR* piece = box_piece(1, 2, {3, 1, 2}); ENT_HEADER* e = body({piece}, model_test::shifted(0, 0, 5)); cntr_free(&piece); return e; }},
      {"frame of a line and an arc", &frame_of_line_and_arc},
      {"light",
       [] {
         LIGHT_DATA l{};
         const D_POINT p{7, 8, 9};
         std::memcpy(l.record + LIGHT_POSITION_AT, &p, sizeof p);
         return with_data(OT_LIGHT, &l, sizeof l);
       }},
      {"panel",
       [] {
         ENT_HEADER* p = composite(OT_PANEL);
         const CIRCLE_DATA c{2, {1, 0, 0}, {0, 3, 0}};
         add(p, with_data(OT_CIRCLE, &c, sizeof c));
         return p;
       }},
  };
  MAT4 skewed = model_test::identity();
  const D_POINT axis{1, 2, 3}, shift{10, -20, 30};
  mat4_rotate_about_line(&skewed, &shift, &axis, 0.9);
  MAT4 stretch = model_test::identity();
  // Doubling x and halving z after the turn makes circles into ellipses. The box of a transformed
  // local box would then be too large, so the extremes have to be found on the transformed shape.
  stretch.m[0] = 2;
  stretch.m[10] = 0.5;
  mat4_premultiply(&skewed, &stretch);
  mat4_translate(&skewed, &shift);
  for (const Case& c : cases) {
    ENT_HEADER* e = c.make();
    for (const MAT4* m : std::vector<const MAT4*>{nullptr, &skewed}) {
      SCOPED_TRACE(std::string(c.what) + (m ? " under a transform" : ""));
      const Samples s = sample(e, m);
      // Fails if the walk delivered no point at all, as comparing with an empty box would say
      // nothing.
      ASSERT_LE(s.box[0].x, s.box[1].x);
      D_POINT lo, hi;
      ASSERT_EQ(obj_extents_tr(e, &lo, &hi, m), 1);
      // The tolerances grow with the largest side, but the floor of 1 keeps them above zero for a
      // point or a light, whose box has no size.
      const double size = std::max({s.box[1].x - s.box[0].x, s.box[1].y - s.box[0].y, s.box[1].z - s.box[0].z, 1.0});
      for (int k = 0; k < 3; ++k) {
        const double got_lo = vec3_coord(&lo, k), got_hi = vec3_coord(&hi, k);
        const double seen_lo = vec3_coord(&s.box[0], k), seen_hi = vec3_coord(&s.box[1], k);
        // The two directions are held to different margins. For a half circle of size 20 the box
        // may miss a sampled point by 2e-8 at most, while it may stand out beyond the samples by
        // 2e-4, because sampling falls slightly short of the true extreme.
        EXPECT_LE(got_lo, seen_lo + 1e-9 * size) << "axis " << k;
        EXPECT_GE(got_hi, seen_hi - 1e-9 * size) << "axis " << k;
        EXPECT_GE(got_lo, seen_lo - 1e-5 * size) << "axis " << k;
        EXPECT_LE(got_hi, seen_hi + 1e-5 * size) << "axis " << k;
      }
    }
    obj_destroy(e, nullptr);
  }
  // The numbers themselves.
  const CIRCLE_DATA c{1.5, {0, 0, 1}, {2, 2, 0}};
  ENT_HEADER* circle = with_data(OT_CIRCLE, &c, sizeof c);
  expect_box(circle, {0.5, 0.5, 0}, {3.5, 3.5, 0}, 1e-12, "circle of radius 1.5 about (2, 2)");
  obj_destroy(circle, nullptr);
  // Picks the rational cubic by its place in the table, so a case inserted before it shifts this
  // index. The curve starts at (0, 8, 0) and ends at (2.5, 8.5, 0), and with positive weights it
  // cannot leave the box of its control points.
  ENT_HEADER* cubic = cases[7].make();
  expect_box(cubic, {0, 8, 0}, {2.5, 8.5, 0}, 1e-9, "cubic ending at its last control point");
  obj_destroy(cubic, nullptr);
}

TEST_F(ExtentsTest, AnInsertsBoxFollowsItsPlacement) {
  const std::int32_t b = block();
  lst_append_in_slot(0, &block_at(b)->members, line({0, 0, 0}, {1, 2, 3}));
  ENT_HEADER* moved = insert(b, model_test::shifted(5, 6, 7));
  expect_box(moved, {5, 6, 7}, {6, 8, 10}, 1e-12, "moved");
  MAT4 turned = model_test::identity();
  // The line's end (1, 2, 3) goes to (-2, 1, 3), which gives x from -2 to 0 and y from 0 to 1. The
  // negative axis number goes with an angle in radians.
  mat4_rotate_axis(&turned, -3, GEO_HALF_PI);  // about z: (x, y) -> (-y, x)
  ENT_HEADER* rotated = insert(b, turned);
  expect_box(rotated, {-2, 0, 0}, {0, 1, 3}, 1e-12, "turned");
  // A group of both: the union.
  ENT_HEADER* g = composite(OT_GROUP);
  add(g, moved);
  add(g, rotated);
  expect_box(g, {-2, 0, 0}, {6, 8, 10}, 1e-12, "group");
  // Destroying the group takes its two inserts with it, so they are not destroyed separately.
  obj_destroy(g, nullptr);
}

TEST_F(ExtentsTest, AnElementWithoutARoutineOrAnUnreadableItemFailsWithEmptyCorners) {
  // A Frame item of a code no type has.
  ENT_HEADER* f = obj_alloc(OT_FRAME);
  std::int32_t count = 0;
  const std::uint8_t payload[BSTREAM_RECORD_PAYLOAD] = {};
  // Writing an item of an unknown code succeeds. The failure arises when the extents call has to
  // read it back.
  ASSERT_EQ(bstream_put_record(&ent_data_as<FRAME_DATA>(f)->items, &count, 999, payload, 0, 0, 0.0f, 0), 1);
  D_POINT min, max;
  // On failure the corners are set to empty, so a caller that overlooks the result does not go on
  // with part of a box.
  EXPECT_EQ(obj_extents(f, &min, &max), 0);
  EXPECT_TRUE(near(min, kEmptyMin, 0));
  EXPECT_TRUE(near(max, kEmptyMax, 0));
  obj_destroy(f, nullptr);

  // A table whose Line has no extents routine.
  omod_free_tables();
  ASSERT_TRUE(omod_add_cell_provider([] { return omod_set_cell(omod_ops.omod_op_extents, OT_LINE, 0); }));
  const int built = omod_build_tables();
  omod_clear_cell_providers();
  ASSERT_TRUE(built);
  ENT_HEADER* l = line({0, 0, 0}, {1, 1, 1});
  // Empties the captured messages first, so that the check below sees what this call alone
  // reported.
  lines().clear();
  EXPECT_EQ(obj_extents(l, &min, &max), 0);
  EXPECT_TRUE(near(max, kEmptyMax, 0));
  EXPECT_FALSE(lines().empty());  // the read failure is shown
  obj_destroy(l, nullptr);
}

TEST_F(ExtentsTest, TheBuiltTableFillsTheExtentsSeamAndTheItemSizes) {
  D_POINT lo, hi;
  // Code that reaches the extents routine through the seam depends on the tables being built:
  // building fills the two pointers, and freeing sets them back to null.
  ASSERT_NE(model_seams.obj_extents, nullptr);
  ENT_HEADER* l = line({1, 2, 3}, {4, 5, 6});
  ASSERT_EQ(model_seams.obj_extents(l, &lo, &hi), 1);
  EXPECT_TRUE(near(hi, {4, 5, 6}, 0));
  obj_destroy(l, nullptr);
  ASSERT_NE(app_seams.obj_type_data_size, nullptr);
  // An arc item holds 15 doubles: four points of three coordinates, the radius, the start angle
  // and the sweep, so 15 * 8 = 120 bytes. A code without a type gives 0.
  EXPECT_EQ(app_seams.obj_type_data_size(4), 120);
  EXPECT_EQ(app_seams.obj_type_data_size(999), 0);
  omod_free_tables();
  EXPECT_EQ(model_seams.obj_extents, nullptr);
  EXPECT_EQ(app_seams.obj_type_data_size, nullptr);
  // Leaves the shared tables built again, as the test found them.
  ASSERT_TRUE(omod_build_tables());
}

}  // namespace
