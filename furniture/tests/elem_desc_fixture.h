// Furniture element tests: the module's attributes (furn_fixture.h) and the
// panel registries with a W x H rectangle generator (kind 1000), and panel
// groups made of a Panel member whose outline is such a rectangle.
#pragma once

#include <cstdint>
#include <vector>

#include "furniture/panels/panel_desc.h"
#include "furniture/tests/furn_fixture.h"
#include "geom/surface/outline_steps.h"
#include "geom/surface/section_shape.h"
#include "scene/named/named_tables.h"
#include "scene/panel/pnl_registry.h"
#include "scene/panel/pnl_work.h"

namespace furn_test {

inline int rectangle_corners(const void* params, std::int32_t size, double corners[8]) {
  if (size < 16) return 0;
  double v[2];
  std::memcpy(v, params, sizeof v);
  const double c[8] = {0, 0, v[0], 0, v[0], v[1], 0, v[1]};
  std::copy(c, c + 8, corners);
  return 1;
}

class ElemTest : public FurnTest {
 protected:
  void SetUp() override {
    FurnTest::SetUp();
    if (HasFatalFailure()) return;
    pnl_registry_init();
    named_tables_seams_install();
    const SHAPE_KIND_ROW rectangle{1000, &shape_rectangle, nullptr, &rectangle_corners};
    pnl_generators_register(&rectangle, 1);
  }
  void TearDown() override {
    for (ENT_HEADER* e : made_) obj_destroy(e, nullptr);
    named_tables_seams_remove();
    pnl_registry_free();
    FurnTest::TearDown();
  }
  // A Panel object of thickness 16 on a w by h rectangle.
  static ENT_HEADER* panel(double w, double h) {
    PNL_WORK work;
    pnl_work_init(&work);
    work.thickness = 16;
    const double wh[2] = {w, h};
    EXPECT_GT(pnl_base_set_from_params(&work, 1000, sizeof wh, wh), 0);
    PNL_PACKED packed;
    pnl_work_pack(&work, &packed);
    pnl_work_free(&work);
    return pnl_object_create(&packed);
  }
  // A group (kept until the test ends) holding a w by h panel.
  ENT_HEADER* panel_group(double w = 700, double h = 450) {
    ENT_HEADER* g = keep(composite(OT_GROUP));
    add(g, panel(w, h));
    return g;
  }
  ENT_HEADER* keep(ENT_HEADER* e) {
    made_.push_back(e);
    return e;
  }
  // A copy of the object's blob with its length cut to n bytes.
  static std::uint8_t* cut_blob(const std::uint8_t* blob, std::int32_t n) {
    auto* b = static_cast<std::uint8_t*>(VMalloc(n + 2));
    b[0] = static_cast<std::uint8_t>(n & 0xFF);
    b[1] = static_cast<std::uint8_t>(n >> 8);
    std::memcpy(b + 2, blob + 2, static_cast<std::size_t>(n));
    return b;
  }
  static std::int32_t blob_length(const ENT_HEADER* e) { return e->blob[0] | e->blob[1] << 8; }

  std::vector<ENT_HEADER*> made_;
};

// A 16 mm panel description whose outline is a drawn w by h rectangle (kind 1).
inline void drawn_rectangle_desc(PanelDesc* d, double w, double h) {
  PanelDescInit(d);
  d->thickness = d->section.thickness = 16;
  CONTOUR outline{};
  OutlineSteps o(geo_tolerance, 0, 0);
  o.polygon({{0, 0, 0}, {w, 0, 0}, {w, h, 0}, {0, h, 0}});
  EXPECT_NE(o.take(&outline), nullptr);
  EXPECT_GT(pnl_base_set_from_params(&d->section, 1, 0, &outline), 0);
  cnt_free_points(&outline);
  d->set_size(w, h);
}

}  // namespace furn_test
