// Side and end prompts over a real scene and views (the modelling commands'
// fixture): the panel registries with the W x H rectangle generator (kind
// 1000) and a panel group built on it, freed after each test.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "commands/tests/modelling/modelling_env.h"
#include "furniture/elements/profile_desc.h"
#include "furniture/panels/panel_desc.h"
#include "furniture/tests/elem_desc_fixture.h"
#include "geom/kernel/mat4.h"
#include "geom/model/o_panel.h"

namespace furn_test {

class SidePromptTest : public modelling_test::ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    if (HasFatalFailure()) return;
    pnl_registry_init();
    named_tables_seams_install();
    const SHAPE_KIND_ROW rectangle{1000, &shape_rectangle, nullptr, &rectangle_corners};
    pnl_generators_register(&rectangle, 1);
    view_set_current(0);
  }
  void TearDown() override {
    if (group_) obj_destroy(group_, nullptr);
    named_tables_seams_remove();
    pnl_registry_free();
    panel_values_free();
    ModellingTest::TearDown();
  }
  // A group (freed after the test unless handed to the scene) with a 100 x
  // 60 rectangle panel (x -50..50, y 0..60), 16 thick, and its description.
  ENT_HEADER* panel_group() {
    PNL_WORK work;
    pnl_work_init(&work);
    work.thickness = 16;
    const double wh[2] = {100, 60};
    EXPECT_GT(pnl_base_set_from_params(&work, 1000, sizeof wh, wh), 0);
    PNL_PACKED packed;
    pnl_work_pack(&work, &packed);
    pnl_work_free(&work);
    group_ = obj_alloc(OT_GROUP);
    mat4_identity(&ent_data_as<COMPOSITE_DATA>(group_)->placement);
    ENT_HEADER* p = pnl_object_create(&packed);
    lst_append_in_slot(0, &ent_data_as<COMPOSITE_DATA>(group_)->members, p);
    p->owner = group_;
    PanelDesc d;
    PanelDescInit(&d);
    d.thickness = 16;
    EXPECT_EQ(PanelDescToBlob(group_, &d), 1);
    PanelDescFree(&d);
    return group_;
  }
  // A straight profile group (freed after the test unless handed to the
  // scene) whose path runs from (0, 0, 0) to (100, 0, 0): its placement
  // undoes the quarter turn the path is drawn with.
  ENT_HEADER* profile_group() {
    group_ = obj_alloc(OT_GROUP);
    MAT4& place = ent_data_as<COMPOSITE_DATA>(group_)->placement;
    mat4_identity(&place);
    const D_POINT origin{0, 0, 0}, y{0, 1, 0};
    mat4_rotate_about_line(&place, &origin, &y, std::acos(-1.0) / 2);
    ProfileDesc d;
    ObjBlob62Init(&d);
    d.path[0] = 100;
    EXPECT_EQ(ProfileDescToBlob(group_, &d), 1);
    return group_;
  }
  ENT_HEADER* group_ = nullptr;
};

}  // namespace furn_test
