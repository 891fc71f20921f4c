// The modelling commands typed at the command prompt over a real scene, with
// the views laid out; the scene's bodies and their volumes.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "commands/service.h"
#include "commands/views/views_setup.h"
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
#include "render/views/view_rec.h"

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
  }
  void TearDown() override {
    sel_unhighlight_all();
    lst_init(&scene_selection);
    views_free();
    MacroSceneTest::TearDown();
  }
  static void type(std::initializer_list<std::string> lines) {
    Feed feed(lines);
    mac_cmd_loop();
  }
  static std::vector<ENT_HEADER*> scene_of(int type) {
    std::vector<ENT_HEADER*> out;
    for (ENT_HEADER* e = scene_objects.first; e; e = e->links[0].next)
      if (e->type == type) out.push_back(e);
    return out;
  }
  // The object in the scene and in the macro variable of that name.
  static ENT_HEADER* named(ENT_HEADER* e, const char* name) {
    lst_append_in_slot(0, &scene_objects, e);
    EXPECT_TRUE(mac_set_output_target(mac_lookup_var(name, 0, 0)));
    EXPECT_EQ(obj_store_output(e), 1);
    return e;
  }
  static ENT_HEADER* line(const char* name, D_POINT a, D_POINT b) {
    ENT_HEADER* e = obj_alloc(OT_LINE);
    *ent_data_as<LINE_DATA>(e) = LINE_DATA{a, b};
    return named(e, name);
  }
  static int scene_count() {
    int n = 0;
    for (ENT_HEADER* e = scene_objects.first; e; e = e->links[0].next) ++n;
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
      for (int i = 1; i <= cntr_work->nv; ++i) {
        D_POINT p = cntr_work->verts[i];
        if (walk->transform) mat4_xform_point(walk->transform, &cntr_work->verts[i], &p);
        vec3_bbox_extend(&p, &box[0], &box[1]);
      }
      return 1;
    };
    omod_walk_object(e, &w);
    *lo = box[0];
    *hi = box[1];
  }
};

}  // namespace modelling_test
