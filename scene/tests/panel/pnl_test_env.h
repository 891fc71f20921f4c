// Shared set-up of the panel tests: the registries with a W x H rectangle
// generator of kind 1000 that also gives its corners (corner 0 at the lower
// left, then counter-clockwise), and helpers that read outlines.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "geom/model/o_panel.h"
#include "geom/surface/section_shape.h"
#include "geom/tests/model/model_fixture.h"
#include "scene/panel/pnl_registry.h"

namespace pnl_test {

// Needs two doubles, 16 bytes, and gives 0 for less. The width is centred and the bottom lies on y
// = 0: 100 x 50 gives (-50, 0), (50, 0), (50, 50), (-50, 50).
inline int rectangle_corners(const void* params, std::int32_t size, double corners[8]) {
  if (size < 16) return 0;
  double v[2];
  std::memcpy(v, params, sizeof v);
  const double c[8] = {-v[0] / 2, 0, v[0] / 2, 0, v[0] / 2, v[1], -v[0] / 2, v[1]};
  std::copy(c, c + 8, corners);
  return 1;
}

struct Box {
  double x0, y0, x1, y1;
};
inline Box box_of(const CONTOUR& c) {
  // Starts inside out so that the first point sets all four sides; a contour without points
  // returns it that way, with x0 above x1.
  Box b{1e300, 1e300, -1e300, -1e300};
  for (std::int32_t i = 0; i < c.point_count; ++i) {
    b.x0 = std::min(b.x0, double{c.points[i].x});
    b.y0 = std::min(b.y0, double{c.points[i].y});
    b.x1 = std::max(b.x1, double{c.points[i].x});
    b.y1 = std::max(b.y1, double{c.points[i].y});
  }
  return b;
}

// Fixture that sets up the registries before registering the generator in them, and removes the
// seams before freeing the registries.
class PnlTest : public model_test::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    if (HasFatalFailure()) return;
    pnl_registry_init();
    named_tables_seams_install();
    const SHAPE_KIND_ROW rectangle{1000, &shape_rectangle, nullptr, &rectangle_corners};
    pnl_generators_register(&rectangle, 1);
  }
  void TearDown() override {
    named_tables_seams_remove();
    pnl_registry_free();
    // A global that outlives the fixture; a test that turned replacement on would otherwise change
    // the next one.
    pnl_replace_definitions = 0;
    ModelTest::TearDown();
  }
  // Returns the shape's id; a name already in use gives back its existing id.
  static std::int32_t rect(const char* name, double w, double h) {
    const double wh[2] = {w, h};
    return pnl_shape_define(name, 1000, sizeof wh, wh);
  }
  static std::int32_t uses(std::int32_t shape_id) {
    const NAMED_SHAPE* s = pnl_shape_find_by_id(shape_id, nullptr);
    // -1 tells a missing shape from one that exists with no uses.
    return s ? s->use_count : -1;
  }
  static std::int32_t treatment_uses(std::int32_t id) {
    const NAMED_BODY* t = pnl_treatment_find_by_id(id, nullptr);
    return t ? t->use_count : -1;
  }
  static std::int32_t live_items() { return panel_values_live(); }
};

}  // namespace pnl_test
