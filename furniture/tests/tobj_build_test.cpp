// The demo cabinet computed into the scene by the real interpreter running the
// shipped product macros: its group of boxes, their places and descriptions;
// a caller's count of shelves, a product that contains itself, a failing
// component and a product with nothing to compute.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <cstdlib>
#include <string>
#include <vector>

#include "commands/tests/modelling/modelling_env.h"
#include "core/app/hooks.h"
#include "core/msg/lang_text.h"
#include "core/text/resfield.h"
#include "dabrix/CADODataBase.h"
#include "frame/commands/cmdreg.h"
#include "frame/commands/vocabulary.h"
#include "frame/panels/panel_store.h"
#include "frame/registration/ui_register.h"
#include "furniture/frame/vocabulary.h"
#include "furniture/elements/elem_attr.h"
#include "furniture/options/options_db.h"
#include "furniture/panels/panel_build.h"
#include "furniture/panels/panel_cut.h"
#include "furniture/panels/panel_desc.h"
#include "furniture/panels/param_panel.h"
#include "furniture/frame/hook_table.h"
#include "geom/model/o_ext.h"
#include "geom/model/o_seams.h"
#include "furniture/tests/main_db_copy.h"
#include "furniture/tests/tobj_compute_fixture.h"
#include "furniture/tests/tobj_place_fixture.h"
#include "furniture/tobj/tobj_build.h"
#include "furniture/tobj/tobj_descr.h"
#include "furniture/tobj/tobj_engine.h"
#include "furniture/tobj/tobj_macro.h"
#include "furniture/tobj/tobj_panel.h"
#include "furniture/tobj/tobj_query.h"
#include "furniture/tobj/tobj_rules.h"
#include "geom/curves/contour.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_record.h"
#include "geom/surface/outline_steps.h"
#include "furniture/tobj/tobj_state.h"
#include "macro/control.h"
#include "platform/text/numfmt.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_seams.h"
#include "scene/attr/attr_table.h"
#include "scene/named/named_tables.h"
#include "scene/panel/pnl_build.h"
#include "scene/panel/pnl_registry.h"
#include "scene/panel/pnl_work.h"

namespace {

class TObjBuildTest : public furn_test::MainDbCopyOver<modelling_test::ModellingTest> {
 protected:
  void SetUp() override {
    MainDbCopyOver::SetUp();
    if (HasFatalFailure()) return;
    furn_test::register_module_vocabulary();
    if (HasFatalFailure()) return;
    ASSERT_EQ(TObjEngineStartup(), 1);
    shown();
  }
  void TearDown() override {
    TObjEngineRelease();
    attr_seams_remove();
    blk_free_stores();
    MainDbCopyOver::TearDown();
  }
  static void exec(const char* sql) { ASSERT_TRUE(furn_options_db()->Execute(sql)) << sql; }
  static void restart() {
    TObjEngineRelease();
    ASSERT_EQ(TObjEngineStartup(), 1);
  }
  // Builds the product at the top of a fresh stack; its result.
  int build(std::int32_t product, const char* func, const furn_test::Rows* caller = nullptr) {
    EXPECT_EQ(TObjParseCalcStack(std::to_string(product).c_str()), 1);
    TObjBuildArgs a{};
    a.func = func;
    a.product = product;
    a.article = "ШК600";
    if (caller)
      a.caller = TObjCallerTable{caller->count(), caller->names.data(), caller->values.data(), caller->types.data(),
                                 caller->flags.data(), nullptr, nullptr, nullptr};
    tobj_placement_reset(&a.place);
    a.new_object = &made_;
    return TObjBuildProduct(a);
  }
  // Each member's box as "x0..x1 y0..y1 z0..z1" and its place in the product.
  static std::vector<std::string> members(ENT_HEADER* group) {
    std::vector<std::string> out;
    for (ENT_HEADER* e = ent_data_as<COMPOSITE_DATA>(group)->members.first; e; e = e->links[0].next) {
      D_POINT lo, hi;
      world_box(e, &lo, &hi);
      std::string bytes;
      TObjDescrHead head;
      int error = 0;
      const bool described = tobj_object_description(e, &bytes) && tobj_descr_parse_head(bytes.data(), &head, &error);
      out.push_back(plat::c_format("%g..%g %g..%g %g..%g ", lo.x, hi.x, lo.y, hi.y, lo.z, hi.z) +
                    (described ? head.stack : "-"));
    }
    return out;
  }
  ENT_HEADER* made_ = nullptr;
};

TEST_F(TObjBuildTest, TheDemoCabinetIsOneGroupOfFiveBoxes) {
  ASSERT_EQ(build(100, ""), 3);
  ASSERT_EQ(scene_count(), 1);
  ASSERT_NE(made_, nullptr);
  EXPECT_EQ(made_, scene_state.scene_objects.first);
  EXPECT_EQ(members(made_), (std::vector<std::string>{
                                "0..16 0..560 0..720 100;101,1(1)",
                                "584..600 0..560 0..720 100;101,1(2)",
                                "16..584 0..560 0..16 100;102,2(1)",
                                "16..584 0..560 704..720 100;102,3(1)",
                                "16..584 0..560 352..368 100;102,4(1)",
                            }));
  EXPECT_EQ(scene_of(OT_BREP).size(), 0u);  // all inside the group
  // The description reads back with the catalogue's width.
  int count = 0;
  char** names = nullptr;
  std::int32_t* types = nullptr;
  void** values = nullptr;
  ASSERT_EQ(TObjReadObjectInfo(made_, 2, &count, &names, nullptr, &types, &values, nullptr, nullptr, nullptr, nullptr),
            1);
  const int w = TObjFindName("W", names, count, 0);
  ASSERT_GE(w, 0);
  EXPECT_EQ(*static_cast<double*>(values[w]), 600);
  for (int i = 0; i < count; ++i) {
    std::free(names[i]);
    std::free(values[i]);
  }
  std::free(names);
  std::free(types);
  std::free(values);
  EXPECT_EQ(tobj_state->stack->code, 100);  // the stack as the build found it
  EXPECT_EQ(tobj_state->stack->next, nullptr);
  // Its attributes, the order code from the const.
  ASSERT_EQ(TObjLoadConsts(0, nullptr, "test"), 1);
  ASSERT_EQ(TObjSetProductAttributes(100, made_), 1);
  std::vector<char> value(ATTR_VALUE_MAX + 1);
  ASSERT_TRUE(obj_get_attr(blk_find_by_name("Article"), made_, value.data()));
  EXPECT_STREQ(value.data(), "ORD-600");
  // A cabinet, not a sheet: the exports take it as a unit of its panels.
  ASSERT_TRUE(obj_get_attr(blk_find_by_name("FurnType"), made_, value.data()));
  EXPECT_STREQ(value.data(), "000100");
}

TEST_F(TObjBuildTest, ACallersShelfCountBuildsEachPass) {
  furn_test::Rows caller;
  caller.add("N", 1, "3");
  ASSERT_EQ(build(100, "", &caller), 3);
  const std::vector<std::string> boxes = members(made_);
  ASSERT_EQ(boxes.size(), 7u);
  EXPECT_EQ(boxes[4], "16..584 0..560 176..192 100;102,4(1)");
  EXPECT_EQ(boxes[5], "16..584 0..560 352..368 100;102,4(2)");
  EXPECT_EQ(boxes[6], "16..584 0..560 528..544 100;102,4(3)");
}

TEST_F(TObjBuildTest, FailuresAndNothingToCompute) {
  // A product that contains itself stops at the stack check.
  exec("INSERT INTO TProduct VALUES (104, 'Loop', '', '', 0, 0)");
  exec("INSERT INTO TComposition VALUES (9, 104, 104, '1', 1)");
  // A second component whose macro is missing.
  exec("INSERT INTO TProduct VALUES (105, 'Pair', '', '', 0, 0)");
  exec("INSERT INTO TProduct VALUES (106, 'Broken', 'Missing.mac', '', 0, 0)");
  exec("INSERT INTO TComposition VALUES (10, 105, 101, '1', 1)");
  exec("INSERT INTO TComposition VALUES (11, 105, 106, '1', 2)");
  exec("INSERT INTO TProduct VALUES (103, 'Plain', '', '', 0, 0)");
  restart();

  EXPECT_EQ(build(104, ""), 0);
  EXPECT_EQ(scene_count(), 0);
  const std::vector<std::string> said = shown();
  EXPECT_NE(std::find(said.begin(), said.end(), plat::c_format(txt_res_field(5973, 17), 104)), said.end());
  EXPECT_EQ(made_, nullptr);

  EXPECT_EQ(build(105, ""), 0);
  // What the first component made is grouped for the caller to take back.
  ASSERT_EQ(scene_count(), 1);
  ASSERT_NE(made_, nullptr);
  EXPECT_EQ(members(made_).size(), 1u);
  obj_destroy(made_, &scene_state.scene_objects);

  // No reference and no composition: nothing made, done.
  shown();
  EXPECT_EQ(build(103, ""), 3);
  EXPECT_EQ(scene_count(), 0);
  EXPECT_EQ(made_, nullptr);
  EXPECT_TRUE(shown().empty());
}

}  // namespace

namespace {

TEST_F(TObjBuildTest, WhatProductMacrosReadOfTheEngine) {
  furn_test::Rows table;
  table.add("W", 1, "600");
  table.add("Decor", 5, "Дуб");
  TObjSetMacroTable(table.count(), table.names.data(), table.values.data(), table.types.data());
  EXPECT_EQ(macro_test::value_text("gettobjprm(\"w\")"), "600");
  EXPECT_EQ(macro_test::value_text("gettobjprm(\"Decor\")"), "Дуб");
  EXPECT_EQ(macro_test::value_text("gettobjprm(\"Nope\")"), "<error 12>");
  TObjSetMacroTable(0, nullptr, nullptr, nullptr);

  // The value list of a user type: values in row 1, texts in row 2.
  ASSERT_TRUE(mac_define_array("s", 2, 5));
  ASSERT_TRUE(mac_define_array("one", 1, 5));
  EXPECT_EQ(macro_test::value_text("getsubsts(21,s)"), "2");
  EXPECT_EQ(macro_test::value_text("s[1,2]"), "2");
  EXPECT_EQ(macro_test::value_text("s[2,2]"), "Правое");
  EXPECT_EQ(macro_test::value_text("getsubsts(21,one)"), "0");

  // Parts of a built cabinet by product, and values of its description.
  ASSERT_EQ(build(100, ""), 3);
  ASSERT_TRUE(mac_set_output_target(mac_lookup_var("o", 0, 0)));
  ASSERT_EQ(obj_store_output(made_), 1);
  ASSERT_TRUE(mac_define_array("parts", 5, 0));
  ASSERT_TRUE(macro_test::value_text("parts[5]=7") == "7");
  EXPECT_EQ(macro_test::value_text("gettobjbyid(o,102,parts)"), "3");
  EXPECT_EQ(macro_test::value_text("gettobjpval(parts[1],\"L\",0)"), "568");
  EXPECT_EQ(macro_test::value_text("gettobjbyid(o,999,parts)"), "0");
  EXPECT_EQ(macro_test::value_text("parts[5]"), "7");  // untouched
  EXPECT_EQ(macro_test::value_text("gettobjpval(o,\"W\",0)"), "600");
  EXPECT_EQ(macro_test::value_text("gettobjpval(o,\"Nope\",\"как есть\")"), "как есть");
  EXPECT_EQ(tobj_state->stack->code, 100);  // the engine's state as it was

  // Typed integer input against the value list.
  TObjSetTypeCheckValue(21);
  EXPECT_EQ(TObjCheckTypedValue(2), 1);
  shown();
  EXPECT_EQ(TObjCheckTypedValue(3), 0);
  EXPECT_EQ(shown(), std::vector<std::string>{plat::c_format(txt_load(5944), 3, 21)});
}

}  // namespace

namespace {

TEST_F(TObjBuildTest, AModuleMacroRunsToItsEndAndGivesItsResult) {
  const std::string folder = folder_.str();
  std::ofstream(folder + "ok.mac") << "global g;\ndefarrays a[2];\na[1]=5\ng=a[1]*2\n";
  std::ofstream(folder + "bad.mac") << "global h;\nh=1\nnosuchcommand 1\nh=2\n";
  EXPECT_EQ(TObjRunModuleMacro("ok.mac", folder.c_str(), 0, nullptr), 3);
  EXPECT_EQ(macro_test::value_text("g"), "10");
  EXPECT_EQ(TObjRunModuleMacro("bad.mac", folder.c_str(), 0, nullptr), 0);
  EXPECT_EQ(macro_test::value_text("h"), "1");
  EXPECT_EQ(TObjRunModuleMacro("missing.mac", folder.c_str(), 0, nullptr), 0);
  EXPECT_FALSE(mac_is_running());
  // The module may take the run over.
  tobj_macro_seams.macro_file = [](const char*) { return 7; };
  EXPECT_EQ(TObjRunModuleMacro("ok.mac", folder.c_str(), 0, nullptr), 7);
  tobj_macro_seams.macro_file = [](const char*) { return 2; };
  EXPECT_EQ(TObjRunModuleMacro("ok.mac", folder.c_str(), 0, nullptr), 3);
  tobj_macro_seams = TOBJ_MACRO_SEAMS{};
}

}  // namespace

namespace {

// The demo catalogue's panel with a cut (110): what its composition leaves (a
// 600 x 400 panel, 16 thick and raised by 100, and a 100 x 50 contour after
// it) grouped and described with the product's parameters, then cut.
class TObjCutPanelTest : public TObjBuildTest {
 protected:
  void SetUp() override {
    TObjBuildTest::SetUp();
    if (HasFatalFailure()) return;
    pnl_registry_init();
    named_tables_seams_install();
    panel_desc_install();
    panel_cut_install();
    ASSERT_GT(blk_create("ElemName", "", ATTR_TEXT, 40, 0, 2, nullptr), 0);
    ASSERT_GT(blk_create("PriceID", "", ATTR_NUMBER, 10, 0, 2, nullptr), 0);
  }
  void TearDown() override {
    panel_cut_uninstall();
    panel_desc_uninstall();
    named_tables_seams_remove();
    pnl_registry_free();
    TObjBuildTest::TearDown();
  }
  static ENT_HEADER* panel() {
    PanelDesc d;
    PanelDescInit(&d);
    PanelDescSetThickness(&d, 16);
    CONTOUR outline{};
    OutlineSteps o(geo_tolerance, 0, 0);
    o.polygon({{0, 0, 0}, {600, 0, 0}, {600, 400, 0}, {0, 400, 0}});
    EXPECT_NE(o.take(&outline), nullptr);
    EXPECT_GT(pnl_base_set_from_params(&d.section, 1, 0, &outline), 0);
    cnt_free_points(&outline);
    d.set_size(600, 400);
    const D_POINT up{0, 0, 100};
    mat4_translate(&d.placement, &up);
    return PanelDescMakeObject(&d, nullptr);
  }
  static ENT_HEADER* contour(const MAT4& at) {
    CONTOUR c{};
    OutlineSteps o(geo_tolerance, 0, 0);
    o.polygon({{0, 0, 0}, {100, 0, 0}, {100, 50, 0}, {0, 50, 0}});
    EXPECT_NE(o.take(&c), nullptr);
    c.placement = at;
    return ent_alloc_typed(OT_POLYLINE, &c);
  }
  // The group as the composition leaves it, CutType set as given.
  ENT_HEADER* group(const MAT4& at, double cut_type) {
    EXPECT_EQ(TObjParseCalcStack("110"), 1);
    ENT_HEADER* p = panel();
    EXPECT_NE(p, nullptr);
    obj_add_to_scene(p);
    obj_add_to_scene(contour(at));
    TObjInputTable t{};
    std::int32_t* publics = nullptr;
    EXPECT_EQ(TObjQueryInParams(110, &t.count, &t.names, &t.prompts, &t.types, &t.values, &publics, &t.levels,
                                &t.dependence_ids, &t.dependence_names, &t.const_index, &t.conditions, 1),
              1);
    t.flags = publics;
    const int i = TObjFindName("CutType", t.names, t.count, 0);
    EXPECT_GE(i, 0);
    *static_cast<double*>(t.values[i]) = cut_type;
    TObjPlacement place;
    tobj_placement_reset(&place);
    ENT_HEADER* g = nullptr;
    EXPECT_EQ(TObjGroupNewObjects(2, 110, "", t, place, &g), 1);
    for (int k = 0; k < t.count; ++k) std::free(t.values[k]);
    std::free(t.values);
    std::free(publics);
    return g;
  }
  static MAT4 at(double x, double y, double z, double turn_z, double tilt_y = 0, double flip_x = 0) {
    MAT4 m;
    mat4_identity(&m);
    if (flip_x) mat4_rotate_axis(&m, 1, flip_x);
    if (tilt_y) mat4_rotate_axis(&m, 2, tilt_y);
    mat4_rotate_axis(&m, 3, turn_z);
    const D_POINT by{x, y, z};
    mat4_translate(&m, &by);
    return m;
  }
  // The sheet's volume through the panel's outline area: the area times 16.
  static double area(ENT_HEADER* panel_group) {
    PanelDesc d;
    EXPECT_EQ(PanelDescFromObject(panel_group, &d, 1), 1);
    CONTOUR outline{};
    double corners[8];
    EXPECT_EQ(pnl_outline_build(&d.section, &outline, corners, nullptr, nullptr), 1);
    const double a = std::fabs(cnt_area(&outline));
    cnt_free_points(&outline);
    return a;
  }
};

TEST_F(TObjCutPanelTest, TheContourIsCutIntoThePanelWhichStaysTheGroupsOnlyMember) {
  struct Case {
    double cut_type;
    MAT4 contour;
    double area;  // of the rebuilt outline
  } const cases[] = {
      {1, at(200, 150, 100, 0), 600 * 400 - 100 * 50},        // a hole
      {1, at(250, 100, 116, 90), 600 * 400 - 100 * 50},       // turned, on the top face
      {2, at(550, 150, 100, 0), 600 * 400 + 50 * 50},         // added where it sticks out
      {1, at(200, 30, 100, 0, 0, 180), 600 * 400 - 100 * 30},  // seen from the back: a notch below y 30
  };
  for (const Case& c : cases) {
    ENT_HEADER* g = group(c.contour, c.cut_type);
    ASSERT_NE(g, nullptr);
    ENT_HEADER* old_panel = ent_data_as<COMPOSITE_DATA>(g)->members.first;
    ASSERT_EQ(elem_attr_set_text(old_panel, "ElemName", "Полка"), 1);
    ENT_HEADER* slot = g;
    ASSERT_EQ(TObjAddCutToPanel("AddCutToPanel", &slot), 3) << c.cut_type;
    auto* members = &ent_data_as<COMPOSITE_DATA>(g)->members;
    ASSERT_EQ(members->count, 1);
    ENT_HEADER* rebuilt = members->first;
    EXPECT_EQ(rebuilt->owner, g);
    EXPECT_EQ(IsObjBlob61(rebuilt), 1);
    EXPECT_NEAR(area(rebuilt), c.area, 1e-6) << c.cut_type;
    D_POINT lo, hi;
    world_box(rebuilt, &lo, &hi);
    EXPECT_NEAR(lo.z, 100, 1e-9);  // in the old panel's frame
    EXPECT_NEAR(hi.z, 116, 1e-9);
    std::string name;
    EXPECT_EQ(elem_attr_get_text(rebuilt, "ElemName", &name), 1);  // carried over
    EXPECT_EQ(name, "Полка");
    double material = 0;
    EXPECT_EQ(elem_attr_get_number(rebuilt, "PriceID", &material), 1);
    EXPECT_EQ(material, 40);  // PanMater1 of the catalogue
    obj_destroy(g, &scene_state.scene_objects);
  }
  EXPECT_TRUE(shown().empty());
}

// What the module hears of through the built-object hook, while the panel is
// still in its own frame.
struct BuiltHeard {
  int calls = 0;
  ENT_HEADER* object = nullptr;
  TObjPanelMaterial record{};
  double top = 0;
};
BuiltHeard heard;
struct BuiltBox : modelling_test::ModellingTest {
  using ModellingTest::world_box;
};

void hear_built(ENT_HEADER* object, void* record) {
  ++heard.calls;
  heard.object = object;
  heard.record = *static_cast<const TObjPanelMaterial*>(record);
  D_POINT lo, hi;
  BuiltBox::world_box(object, &lo, &hi);
  heard.top = hi.z;
}

TEST_F(TObjCutPanelTest, TheRebuiltPanelReachesTheBuiltHookWithItsMaterialRecord) {
  for (const bool set : {false, true}) {
    heard = BuiltHeard{};
    app_hooks[HOOK_PARAM_OBJECT_BUILT] = nullptr;
    if (set) hook_set(HOOK_PARAM_OBJECT_BUILT, &hear_built);
    ENT_HEADER* g = group(at(200, 150, 100, 0), 1);
    ASSERT_NE(g, nullptr);
    ENT_HEADER* slot = g;
    ASSERT_EQ(TObjAddCutToPanel("AddCutToPanel", &slot), 3) << set;
    auto* members = &ent_data_as<COMPOSITE_DATA>(g)->members;
    ASSERT_EQ(members->count, 1);  // the cut is the same either way
    EXPECT_NEAR(area(members->first), 600 * 400 - 100 * 50, 1e-6);
    if (set) {
      EXPECT_EQ(heard.calls, 1);
      EXPECT_EQ(heard.object, members->first);
      EXPECT_EQ(heard.record.material, 40);  // PanMater1 of the catalogue
      EXPECT_NEAR(heard.top, 16, 1e-9);      // before it goes into the old panel's frame
    } else {
      EXPECT_EQ(heard.calls, 0);
    }
    obj_destroy(g, &scene_state.scene_objects);
  }
  app_hooks[HOOK_PARAM_OBJECT_BUILT] = nullptr;
  EXPECT_TRUE(shown().empty());
}

TEST_F(TObjCutPanelTest, ATiltedContourLeavesTheGroupAsItWas) {
  ENT_HEADER* g = group(at(200, 150, 100, 0, 30), 1);
  ASSERT_NE(g, nullptr);
  ENT_HEADER* slot = g;
  EXPECT_EQ(TObjAddCutToPanel("AddCutToPanel", &slot), 0);
  EXPECT_EQ(shown(), std::vector<std::string>{plat::c_format(txt_res_field(5999, 8), "AddCutToPanel")});
  EXPECT_EQ(ent_data_as<COMPOSITE_DATA>(g)->members.count, 2);
  obj_destroy(g, &scene_state.scene_objects);
}

}  // namespace
namespace {

// The module's own routine in the slot, as the program fills it: the rebuilt
// panel's body gets the record's looks and its outline's edge lengths (the
// cut hole is no edge).
TEST_F(TObjCutPanelTest, TheModulesBuiltHookDressesTheRebuiltPanel) {
  param_panel_install();
  model_seams.matlib_resolve_look_id = [](std::int32_t n) { return n + 1000; };
  for (const char* n : {"Facer_B", "Facer_C", "Facer_D", "Facer_E"})
    ASSERT_GT(blk_create(n, "", ATTR_NUMBER, 10, 0, 2, nullptr), 0);
  app_hooks[HOOK_PARAM_OBJECT_BUILT] = furn_later_slots.param_object_built;
  ENT_HEADER* g = group(at(200, 150, 100, 0), 1);
  ASSERT_NE(g, nullptr);
  ENT_HEADER* slot = g;
  EXPECT_EQ(TObjAddCutToPanel("AddCutToPanel", &slot), 3);
  static ENT_HEADER* body;
  body = nullptr;
  OMOD_WALK find;
  omod_walk_init(&find);
  find.pre = [](ENT_HEADER* n, OMOD_WALK*) {
    if (!body && pnl_tag_of(n) == PNL_TAG_PART) body = n;
    return 1;
  };
  omod_walk_object(ent_data_as<COMPOSITE_DATA>(g)->members.first, &find);
  ASSERT_NE(body, nullptr);
  const struct {
    const char* name;
    double value;
  } lengths[] = {{"Facer_B", 0}, {"Facer_C", 600}, {"Facer_D", 1000}, {"Facer_E", 400}};
  for (const auto& l : lengths) {
    double v = -1;
    EXPECT_EQ(elem_attr_get_number(body, l.name, &v), 1) << l.name;
    EXPECT_NEAR(v, l.value, 1e-6) << l.name;
  }
  EXT_WORK* w = ext_work_alloc();
  ASSERT_NE(w, nullptr);
  ext_unpack(body, w);
  EXPECT_EQ(w->material[0], 1006);  // the catalogue's material has no look: 6
  EXPECT_EQ(w->material[5], 1006);
  EXPECT_EQ(w->mapping[0].angle, 90.0f);
  ext_work_release(w);
  param_panel_uninstall();
  model_seams.matlib_resolve_look_id = nullptr;
  app_hooks[HOOK_PARAM_OBJECT_BUILT] = nullptr;
  obj_destroy(g, &scene_state.scene_objects);
  EXPECT_TRUE(shown().empty());
}

}  // namespace
