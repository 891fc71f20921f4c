// The modelling commands typed at the command prompt over a real scene, with
// the views laid out; the scene's bodies and their volumes.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "commands/modelling/curve_body_commands.h"
#include "commands/modelling/sweep_common.h"
#include "commands/service.h"
#include "commands/views/views_setup.h"
#include "core/msg/tmpl_lookup.h"
#include "geom/curves/contour_builder.h"
#include "geom/model/curve_ends.h"
#include "geom/model/o_mass_props.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "geom/solid/cntr.h"
#include "input/point_state.h"
#include "input/select/sel_list.h"
#include "macro/obj_refs.h"
#include "macro/tests/macro_scene_env.h"
#include "macro/value.h"
#include "platform/ui/dlg_template.h"
#include "render/views/view_rec.h"
#include "ui/prompts/point_prompt.h"

namespace modelling_test {

using macro_test::Feed;
using macro_test::said;

class ModellingTest : public macro_test::MacroSceneTest {
 protected:
  void SetUp() override {
    MacroSceneTest::SetUp();
    if (HasFatalFailure()) return;
    commands_set_handlers();
    views_start_layout(400, 300);
    inp_point_state_reset();
    inp_point_state.last_point = D_POINT{0, 0, 0};
    undo_set_limit(20);
    // The run-time parameter dialogs stand on the language library's "DlgBox".
    tmpl_language_finder_install();
  }
  void TearDown() override {
    plat::tmpl_set_finder(nullptr);
    sel_unhighlight_all();
    lst_init(&scene_state.scene_selection);
    views_free();
    MacroSceneTest::TearDown();
  }
  static void type(std::initializer_list<std::string> lines) {
    Feed feed(lines);
    mac_cmd_loop();
  }
  static std::vector<ENT_HEADER*> scene_of(int type) {
    std::vector<ENT_HEADER*> out;
    for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next)
      if (e->type == type) out.push_back(e);
    return out;
  }
  // The object in the scene and in the macro variable of that name.
  static ENT_HEADER* named(ENT_HEADER* e, const char* name) {
    lst_append_in_slot(0, &scene_state.scene_objects, e);
    EXPECT_TRUE(mac_set_output_target(mac_lookup_var(name, 0, 0)));
    EXPECT_EQ(obj_store_output(e), 1);
    return e;
  }
  static ENT_HEADER* line(const char* name, D_POINT a, D_POINT b) {
    ENT_HEADER* e = obj_alloc(OT_LINE);
    *ent_data_as<LINE_DATA>(e) = LINE_DATA{a, b};
    return named(e, name);
  }
  // A closed square PolyLine of side s in the xy plane from (x0, y0), not in
  // the scene; clockwise or counter-clockwise.
  static ENT_HEADER* square_polyline(double x0, double y0, double s, bool clockwise = false) {
    std::vector<D_POINT> at = {{x0, y0, 0}, {x0 + s, y0, 0}, {x0 + s, y0 + s, 0}, {x0, y0 + s, 0}};
    if (clockwise) std::swap(at[1], at[3]);
    MAT4 placement;
    mat4_identity(&placement);
    CNT_BUILDER b;
    cntb_init(&b, 0, &placement, 0);
    for (std::size_t i = 0; i + 1 < at.size(); ++i) {
      CNT_PRIM p{};
      p.kind = CNTP_LINE;
      p.g.line = {at[i], at[i + 1]};
      EXPECT_EQ(cntb_add_primitive(&b, &p, 1e-7, 0), 1);
    }
    EXPECT_EQ(cntb_close(&b, 1, 1e-7, 0), 1);
    ENT_HEADER* e = obj_alloc(OT_POLYLINE);
    EXPECT_NE(cntb_take(&b, ent_data_as<CONTOUR>(e), 1), nullptr);
    e->flags2 |= CURVE_SIMPLE;
    return e;
  }
  static int scene_count() {
    int n = 0;
    for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) ++n;
    return n;
  }
  static double volume(ENT_HEADER* e) {
    int request[MP_COUNT] = {};
    request[MP_VOLUME] = 1;
    double out[MP_COUNT] = {};
    mass_props_object(e, 1, 1, request, out);
    return out[MP_VOLUME];
  }
  // Whether a line shown holds the text of the id.
  static bool has(const std::vector<std::string>& lines, int id) {
    const std::string text = txt_load(id);
    for (const std::string& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  // The box of the body's vertices in world coordinates.
  static void world_box(ENT_HEADER* e, D_POINT* lo, D_POINT* hi) {
    static D_POINT box[2];
    box[0] = {1e300, 1e300, 1e300};
    box[1] = {-1e300, -1e300, -1e300};
    OMOD_WALK w;
    omod_walk_init(&w);
    w.element = [](ENT_HEADER*, OMOD_WALK* walk) {
      for (int i = 1; i <= solid_state.cntr_work->nv; ++i) {
        D_POINT p = solid_state.cntr_work->verts[i];
        if (walk->transform) mat4_xform_point(walk->transform, &solid_state.cntr_work->verts[i], &p);
        vec3_bbox_extend(&p, &box[0], &box[1]);
      }
      return 1;
    };
    omod_walk_object(e, &w);
    *lo = box[0];
    *hi = box[1];
  }
};

// The sweep commands with typed points ("^x,y,z") answering the value
// questions, their remembered answers and the delete-sources option at their
// start values before and after each test.
class SweepFixture : public ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    if (HasFatalFailure()) return;
    point_prompts_install();
    sweep_remembered_reset();
  }
  void TearDown() override {
    modelling_state.modcmd_delete_sources = 0;
    sweep_remembered_reset();
    ModellingTest::TearDown();
  }
};

}  // namespace modelling_test
