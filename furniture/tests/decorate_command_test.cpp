// "decorating" over a scene with the engine running: the finishing text,
// plain elements wrapped once, members of plain groups refused, and the
// editor's answer taken or the wrapping kept when it is cancelled; with the
// catalogue's finishing products, what the run finishes rebuilt by the engine.
#include "furniture/panels/decorate_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "commands/modelling/prim_solids.h"
#include "core/app/hooks.h"
#include "core/msg/lang_text.h"
#include "core/text/resfield.h"
#include "frame/registration/ui_register.h"
#include "frame/seams.h"
#include "furniture/attrs/attr_defs.h"
#include "furniture/elements/elem_attr.h"
#include "furniture/elements/elem_desc.h"
#include "furniture/panels/param_panel.h"
#include "furniture/tests/tobj_compute_fixture.h"
#include "furniture/tests/plate_element_fixture.h"
#include "furniture/tests/tobj_place_fixture.h"
#include "furniture/tobj/tobj_descr.h"
#include "furniture/tobj/tobj_mark.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_group.h"
#include "geom/model/o_list.h"
#include "macro/tests/macro_scene_env.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"

namespace {

int g_editor_answer = 2;
int g_editor_calls = 0;

class DecorateCommandTest : public furn_test::TObjComputeTest {
 protected:
  void SetUp() override {
    TObjComputeTest::SetUp();
    if (HasFatalFailure()) return;
    frame_seams.attributes.define = &attr_def_create;
    ui_registration_open = 1;
    AddModuleAttributes();
    ui_registration_open = 0;
    g_editor_answer = 2;
    g_editor_calls = 0;
    tobj_mark_seams.editor_run = [](ENT_HEADER**, ENT_HEADER** made) {
      ++g_editor_calls;
      if (g_editor_answer != 3) return g_editor_answer;
      // The editor's result stands in the scene with the values the user gave.
      *made = macro_test::scene_line(50);
      const std::string text = DecorFinishingText(200, 300);
      EXPECT_TRUE(obj_set_attr(tobj_descr_definition(), *made, text.data()));
      return 3;
    };
  }
  void TearDown() override {
    tobj_mark_seams.editor_run = nullptr;
    frame_seams.attributes.define = nullptr;
    std::memset(furn_attrs, 0, sizeof furn_attrs);
    TObjComputeTest::TearDown();
  }
  // A long element: a group placed at x 1000 holding a box.
  static ENT_HEADER* element() {
    const D_POINT size{500, 20, 700}, corner{0, 0, 0};
    ENT_HEADER* box = solid_make_box(&size, &corner, nullptr);
    ENT_LIST list{};
    lst_append(&list, box);
    ENT_HEADER* g = omod_group_take(&list);
    MAT4 m;
    mat4_identity(&m);
    const D_POINT at{1000, 0, 0};
    mat4_translate(&m, &at);
    obj_transform_tree(g, &m);
    EXPECT_TRUE(elem_attr_set_number(g, "LongsType", 3));
    lst_append_in_slot(0, &scene_state.scene_objects, g);
    return g;
  }
  static std::vector<ENT_HEADER*> scene() {
    std::vector<ENT_HEADER*> out;
    for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) out.push_back(e);
    return out;
  }
  static std::string description(const ENT_HEADER* e) {
    std::string text;
    if (!tobj_object_description(e, &text)) return "<none>";
    while (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
  }
  static double min_x(ENT_HEADER* e) {
    D_POINT lo{}, hi{};
    return obj_extents(e, &lo, &hi) ? std::round(lo.x) : -1;
  }
};

TEST_F(DecorateCommandTest, FinishingTextReadsBack) {
  const std::string text = DecorFinishingText(15600, 1111);
  static const char kWant[] = "\x01" "7777;Отделка длинномера\0" "7777\0" "156;OtdGr=15600\0" "23;OtdA=1111\0" "\x01";
  EXPECT_EQ(text, std::string(kWant, sizeof kWant - 1));
  ENT_HEADER* line = macro_test::scene_line(0);
  ASSERT_TRUE(obj_set_attr(tobj_descr_definition(), line, DecorFinishingText(42, 7).data()));
  std::int32_t group = 0, article = 0;
  ASSERT_EQ(decor_read_values(line, &group, &article), 1);
  EXPECT_EQ(group, 42);
  EXPECT_EQ(article, 7);
  EXPECT_EQ(decor_object_type(line), 7777);
}

TEST_F(DecorateCommandTest, APlainElementIsWrappedOnceAndKeptWhenTheEditorIsCancelled) {
  ENT_HEADER* e = element();
  const double x = min_x(e);
  const int steps = undo_count();
  macro_test::select_object(e);
  EXPECT_EQ(DecoratingRun(), 2);  // the editor cancelled
  std::vector<ENT_HEADER*> now = scene();
  ASSERT_EQ(now.size(), 1u);
  ENT_HEADER* wrapped = now[0];
  ASSERT_NE(wrapped, e);
  EXPECT_EQ(description(wrapped), DecorFinishingText(DECOR_DEFAULT_GROUP, DECOR_DEFAULT_ARTICLE));
  double v = -1;
  EXPECT_TRUE(elem_attr_get_number(wrapped, "ObjType", &v));
  EXPECT_EQ(v, 2);
  EXPECT_TRUE(elem_attr_get_number(wrapped, "PlaceType", &v));
  EXPECT_EQ(v, 4);
  EXPECT_EQ(min_x(wrapped), x);  // the body stays where it stood
  EXPECT_EQ(undo_count(), steps + 1);

  // The finishing group is edited, not wrapped again.
  macro_test::select_object(wrapped);
  EXPECT_EQ(DecoratingRun(), 2);
  EXPECT_EQ(scene(), std::vector<ENT_HEADER*>{wrapped});
  EXPECT_EQ(undo_count(), steps + 1);
  EXPECT_EQ(g_editor_calls, 2);

  ASSERT_EQ(undo_steps_back(1), 1);
  EXPECT_EQ(scene(), std::vector<ENT_HEADER*>{e});
}

TEST_F(DecorateCommandTest, AMemberOfAPlainGroupIsRefused) {
  ENT_HEADER* line = macro_test::line(0);
  ENT_LIST list{};
  lst_append(&list, line);
  ENT_HEADER* g = omod_group_take(&list);
  lst_append_in_slot(0, &scene_state.scene_objects, g);
  const int steps = undo_count();
  shown();
  macro_test::select_object(line);
  EXPECT_EQ(DecoratingRun(), 3);
  EXPECT_EQ(shown(), std::vector<std::string>{txt_res_field(29452, 2)});
  EXPECT_EQ(scene(), std::vector<ENT_HEADER*>{g});
  EXPECT_EQ(g_editor_calls, 0);
  EXPECT_EQ(undo_count(), steps);
}

TEST_F(DecorateCommandTest, TheEditorsValuesReplaceTheFirstAndGoToTheRest) {
  ENT_HEADER* a = element();
  ENT_HEADER* b = element();
  macro_test::select_object(a);
  macro_test::select_object(b);
  g_editor_answer = 3;
  const int steps = undo_count();
  EXPECT_EQ(DecoratingRun(), 3);
  EXPECT_EQ(g_editor_calls, 1);  // once, for the first
  std::vector<ENT_HEADER*> now = scene();
  ASSERT_EQ(now.size(), 2u);
  // The second wrapped in place, its finishing kept as it was (its member is
  // a plain box, which the finishing step cannot build again); the first
  // replaced by the editor's result, which stands last.
  EXPECT_EQ(description(now[0]), DecorFinishingText(DECOR_DEFAULT_GROUP, DECOR_DEFAULT_ARTICLE));
  EXPECT_EQ(now[0]->type, OT_GROUP);
  std::int32_t group = 0, article = 0;
  ASSERT_EQ(decor_read_values(now[1], &group, &article), 1);
  EXPECT_EQ(group, 200);
  EXPECT_EQ(article, 300);
  EXPECT_EQ(now[1]->type, OT_LINE);
  EXPECT_EQ(undo_count(), steps + 1);
  ASSERT_EQ(undo_steps_back(1), 1);
  EXPECT_EQ(scene(), (std::vector<ENT_HEADER*>{a, b}));
}

}  // namespace

namespace decorate_command_test {

// With the demo catalogue's finishing products the engine rebuilds what
// "decorating" finishes: a sheet part (product 772, placed by an article of
// its own) and a plain element wrapped into a finishing group (7777, whose
// "Otdelka" step builds the element again).
class DecorateFinishedTest : public furn_test::TObjPlaceTest {
 protected:
  void SetUp() override {
    TObjPlaceTest::SetUp();
    if (HasFatalFailure()) return;
    frame_seams.attributes.define = &attr_def_create;
    ui_registration_open = 1;
    AddModuleAttributes();
    ui_registration_open = 0;
    saved_builders_ = elem_builders;
    elem_builders.profile = &furn_test::plate_element;
    hook_set(HOOK_PARAM_OBJECT_QUERY, &RunMacroNativeHook);
    g_editor_calls = 0;
    // The editor gives group 200 and article 300.
    tobj_mark_seams.editor_run = [](ENT_HEADER**, ENT_HEADER** made) {
      ++g_editor_calls;
      *made = macro_test::scene_line(50);
      EXPECT_TRUE(obj_set_attr(tobj_descr_definition(), *made, DecorFinishingText(200, 300).data()));
      return 3;
    };
  }
  void TearDown() override {
    tobj_mark_seams.editor_run = nullptr;
    hook_set<HookFn>(HOOK_PARAM_OBJECT_QUERY, nullptr);
    elem_builders = saved_builders_;
    frame_seams.attributes.define = nullptr;
    std::memset(furn_attrs, 0, sizeof furn_attrs);
    TObjPlaceTest::TearDown();
  }
  // The values of the description's parameter lines of that name.
  static std::vector<std::string> values_of(const ENT_HEADER* e, const char* name) {
    std::string bytes;
    std::vector<std::string> out;
    if (!tobj_object_description(e, &bytes)) return out;
    for (std::size_t i = 1, end; i < bytes.size() && (end = bytes.find('\0', i)) != std::string::npos; i = end + 1) {
      const std::string line = bytes.substr(i, end - i);
      const std::size_t semi = line.find(';'), eq = line.find('=');
      if (semi == std::string::npos || eq == std::string::npos || eq < semi) continue;
      if (line.compare(semi + 1, eq - semi - 1, name) != 0) continue;
      out.push_back(line.substr(eq + 1, line.find(';', eq) - eq - 1));
    }
    return out;
  }
  ElemBuilders saved_builders_{};
};

TEST_F(DecorateFinishedTest, AllFinishedObjectsCarryOneOtdGrAndOtdAAndOtdFFollowsOtdA) {
  exec("INSERT INTO TArticles VALUES (4, 'ЛД500', 772, 'Листовая деталь', '', 16, 500, 300, 'ORD-LD', 0, 100, 0)");
  restart();
  ASSERT_EQ(TObjPlaceByArticle(nullptr, 0, "ЛД500", 0, 0), 3);
  ENT_HEADER* sheet = last();
  ASSERT_EQ(decor_object_type(sheet), DECOR_OBJECT_TYPE);
  ElemDesc d;
  d.kind = ELEM_PROFILE;
  ENT_HEADER* piece = ElemDescToObject(&d);
  ElemDescFree(&d);
  ASSERT_NE(piece, nullptr);
  ENT_LIST one{};
  lst_append(&one, piece);
  ENT_HEADER* element = omod_group_take(&one);
  ASSERT_TRUE(elem_attr_set_number(element, "LongsType", 3));
  lst_append_in_slot(0, &scene_state.scene_objects, element);
  macro_test::select_object(sheet);
  macro_test::select_object(element);
  const int steps = undo_count();
  EXPECT_EQ(DecoratingRun(), 3);
  EXPECT_EQ(g_editor_calls, 1);
  std::vector<ENT_HEADER*> now;
  for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) now.push_back(e);
  ASSERT_EQ(now.size(), 2u);
  int sheets = 0;
  for (ENT_HEADER* e : now) {
    EXPECT_NE(e, sheet);
    EXPECT_NE(e, element);
    EXPECT_EQ(values_of(e, "OtdGr"), std::vector<std::string>{"200"});
    EXPECT_EQ(values_of(e, "OtdA"), std::vector<std::string>{"300"});
    if (decor_object_type(e) != DECOR_OBJECT_TYPE) continue;
    ++sheets;
    EXPECT_EQ(values_of(e, "OtdF"), std::vector<std::string>{"300"});
  }
  EXPECT_EQ(sheets, 1);
  EXPECT_EQ(undo_count(), steps + 1);
  // Undone, the scene is as it was, order included; done again, as the run left it.
  const auto scene = [] {
    std::vector<ENT_HEADER*> out;
    for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) out.push_back(e);
    return out;
  };
  const std::vector<ENT_HEADER*> after = scene();
  ASSERT_EQ(undo_steps_back(1), 1);
  EXPECT_EQ(scene(), (std::vector<ENT_HEADER*>{sheet, element}));
  ASSERT_EQ(undo_steps_forward(1), 1);
  EXPECT_EQ(scene(), after);
}

}  // namespace decorate_command_test
