// The scan, attribute and layer built-ins over the sample scene of the macro
// checks (scene/tools/sample_scene.h, macro_scene_fill): the group g with
// its lines l1..l3, the insert i and the circle c as object variables.
#pragma once

#include <string>

#include "input/select/sel_req.h"
#include "macro/attr_builtins.h"
#include "macro/calc_bay.h"
#include "macro/layer_builtins.h"
#include "macro/obj_refs.h"
#include "macro/scene_builtins.h"
#include "macro/store_check.h"
#include "macro/tests/macro_scene_env.h"
#include "core/records/report.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_seams.h"
#include "scene/layers/layers.h"
#include "scene/tools/sample_scene.h"

namespace macro_test {

class MacroSampleTest : public MacroSceneTest {
 protected:
  void SetUp() override {
    MacroSceneTest::SetUp();
    if (HasFatalFailure()) return;
    mac_layer_builtins_install();
    mac_attr_builtins_install();
    mac_scene_builtins_install();
    mac_calc_bay_install();
    mac_store_check_install();
    blk_create_stores();
    attr_seams_install();
    ASSERT_TRUE(layer_table_reset());
    ASSERT_TRUE(macro_scene_fill());
    sel_req = SEL_REQ{};
    sel_reset_request();
    g = scene_state.scene_objects.first;
    i = g->links[0].next;
    c = i->links[0].next;
    ENT_HEADER* m = ent_data_as<GROUP_DATA>(g)->members.first;
    for (ENT_HEADER*& l : l_) {
      l = m;
      m = m->links[0].next;
    }
    for (auto [name, e] : {std::pair{"g", g}, {"i", i}, {"c", c}, {"l1", l_[0]}, {"l2", l_[1]}, {"l3", l_[2]}})
      refer(name, e);
  }
  void TearDown() override {
    rep_row_clear();
    sel_req = SEL_REQ{};
    layer_table_free();
    MacroSceneTest::TearDown();
    attr_seams_remove();
    blk_free_stores();
  }
  // The variable refers to the object.
  static void refer(const char* name, ENT_HEADER* e) {
    const std::int32_t reference = mac_ref_number(e);
    ASSERT_TRUE(mac_store_value(mac_lookup_var(name, 0, 0), MAC_OBJECT, &reference));
    e->flags2 |= ENT2_REFERENCED;
  }
  // The object an expression's value refers to; null for another value.
  static ENT_HEADER* object_of(const std::string& expression) {
    mac_interp.pc = expression.c_str();
    int form = 0;
    if (!mac_eval(&form)) return nullptr;
    std::int32_t reference = 0;
    return mac_get_typed_value(mac_pop(), MAC_OBJECT, nullptr, &reference) ? mac_ref_object(reference) : nullptr;
  }
  // Runs statements of the form "x=..." (their values are not looked at).
  static void let(std::initializer_list<const char*> statements) {
    for (const char* s : statements) ASSERT_EQ(value_text(s).rfind("<error", 0), std::string::npos) << s;
  }

  ENT_HEADER* g = nullptr;
  ENT_HEADER* i = nullptr;
  ENT_HEADER* c = nullptr;
  ENT_HEADER* l_[3] = {};
};

}  // namespace macro_test
