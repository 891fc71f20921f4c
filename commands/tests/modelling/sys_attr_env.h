// The modelling commands over a scene whose system attributes ("$Material",
// "$Mass", "$LookNum" …) are defined, with boxes made as bodies.
#pragma once

#include <algorithm>
#include <iterator>

#include "scene/tests/attr/sys_attr_rows.h"
#include "commands/tests/modelling/modelling_env.h"
#include "geom/tests/model/curve_bodies.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_seams.h"
#include "scene/attr/sys_attrs.h"

namespace modelling_test {

class SysAttrTest : public ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    if (HasFatalFailure()) return;
    blk_create_stores();
    attr_seams_install();
    sys_attr_defs_register(&scene_test::add_sys_attr_row);
  }
  void TearDown() override {
    obj_destroy_list(&scene_state.scene_objects);
    undo_free_history();
    attr_seams_remove();
    blk_free_stores();
    std::fill(std::begin(sys_attrs_state.sys_attr_defs), std::end(sys_attrs_state.sys_attr_defs), 0);
    ModellingTest::TearDown();
  }
  static ENT_HEADER* box(const char* name, D_POINT lo, D_POINT hi) {
    return named(curve_bodies::body(curve_bodies::box(lo, hi)), name);
  }
};

}  // namespace modelling_test
