// "cutdraft" over a small product typed at the pick: the drawing saved beside
// the scene, handed to a recording document, the drawing state kept; the
// drawing's file name and the dimensions' offsets.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/app/app_state.h"
#include "core/msg/lang_text.h"
#include "core/text/resfield.h"
#include "furniture/panels/section_command.h"
#include "furniture/panels/section_context.h"
#include "furniture/tests/furn_macro_fixture.h"
#include "furniture/tests/section_fixture.h"
#include "furniture/tobj/tobj_descr.h"
#include "geom/tests/model/model_fixture.h"
#include "macro/obj_refs.h"
#include "macro/value.h"
#include "platform/text/codepage.h"
#include "scene/file/scene_body.h"
#include "scene/file/scene_file_state.h"
#include "scene/file/scene_info.h"
#include "scene/tests/drafting/draft_fixture.h"
#include "core/app/hooks.h"
#include "core/msg/tmpl_lookup.h"
#include "frame/commands/cmdreg.h"
#include "platform/ui/ui_headless.h"
#include "ui/dialogs/vimlist_dlg.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"

namespace {

constexpr int kSectionCaptionText = 27180;

using furn_test::doc_calls;
using macro_test::Feed;

// The body builders of the model tests.
struct Bodies : model_test::ModelTest {
  using ModelTest::body;
  using ModelTest::box_piece;
};

TEST(SectionDrawingPath, BesideTheSceneOrUnnamed) {
  struct Case {
    const char* scene;
    const char* path;
  } cases[] = {
      {"/tmp/room/kitchen.j7", "/tmp/room/kitchen_Последний чертеж разреза.j7"},
      {"/tmp/a.b/kitchen", "/tmp/a.b/kitchen_Последний чертеж разреза.j7"},
      {"", "БезИмени_Последний чертеж разреза.j7"},
      {"/tmp/room/", "БезИмени_Последний чертеж разреза.j7"},
      {nullptr, "БезИмени_Последний чертеж разреза.j7"},
  };
  for (const Case& k : cases) EXPECT_EQ(SectionDrawingPath(k.scene), k.path) << (k.scene ? k.scene : "null");
}

// Box 0..100 in each axis, gap 27: the line goes beyond the box on the side's
// axis; a side off the axes keeps a zero offset.
TEST(SectionDimensionOffset, OutsideTheBoxOnItsSide) {
  const D_POINT box[2] = {{0, 0, 0}, {100, 100, 100}};
  struct Case {
    D_POINT side, expected;
  } cases[] = {
      {{1, 0, 0}, {100 - 10 + 27, 0, 0}},
      {{-1, 0, 0}, {-((40 - 0) + 27), 0, 0}},
      {{0, 1, 0}, {0, 100 - 20 + 27, 0}},
      {{0, -1, 0}, {0, -((60 - 0) + 27), 0}},
      {{0, 0, 1}, {0, 0, 100 - 0 + 27}},
      {{0.6, 0.8, 0}, {0, 0, 0}},
      {{0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& k : cases) {
    const D_POINT got = SectionDimensionOffset(k.side, {10, 20, 0}, {40, 60, 0}, box, 27);
    EXPECT_TRUE(geo_test::near(got, k.expected)) << k.side;
  }
}

class SectionCommandTest : public furn_test::FurnMacroTest {
 protected:
  void SetUp() override {
    // The scene writer's cells join the method table as it is built.
    ASSERT_TRUE(scene_file_install());
    FurnMacroTest::SetUp();
    if (HasFatalFailure()) return;
    link_.link = 1;
    kept_state_ = furn_module_state.furn_state;
    furn_module_state.furn_state = &link_;
    marker_ = blk_create(txt_res_field(5933, 0), "", ATTR_NUMBER, 10, 0, 0, nullptr);
    ASSERT_GT(blk_create(txt_res_field(5933, 1), "", ATTR_TEXT, 60, 0, 0, nullptr), 0);
    ASSERT_GT(blk_create(txt_load(5810), txt_load(5805), ATTR_LINES, 30, 255, 2, nullptr), 0);
    kept_doc_ = drawing_doc_seams;
    kept_seams_ = furn_elem_seams.section;
    furn_elem_seams.section = FURN_ELEM_SECTION_SEAMS{};
    furn_test::install_recording_document();
    font_ = draft_test::test_font();
    draft_test::draft_setup(font_);
    kept_info_ = scene_file_state.scene_info_current;
    info_ = scene_info_new();
    scene_info_set_path(info_, plat::utf8_to_cp1251(folder_.str() + "kitchen.j7").c_str());
    scene_file_state.scene_info_current = info_;
    section_draw_output = 0;
  }
  void TearDown() override {
    scene_file_state.scene_info_current = kept_info_;
    vfree_if_set(info_);
    draft_info_free();
    drawing_doc_seams = kept_doc_;
    furn_elem_seams.section = kept_seams_;
    furn_module_state.furn_state = kept_state_;
    section_draw_output = 0;
    FurnMacroTest::TearDown();
    omod_clear_cell_providers();
  }

  void mark(ENT_HEADER* e, double value) {
    ASSERT_TRUE(obj_set_attr(marker_, e, reinterpret_cast<const char*>(&value)));
  }
  static ENT_HEADER* group() {
    ENT_HEADER* g = obj_alloc(OT_GROUP);
    ent_data_as<COMPOSITE_DATA>(g)->placement = model_test::identity();
    return g;
  }
  static ENT_HEADER* add(ENT_HEADER* owner, ENT_HEADER* member) {
    lst_append_in_slot(0, &ent_data_as<COMPOSITE_DATA>(owner)->members, member);
    member->owner = owner;
    return member;
  }
  static ENT_HEADER* box_at(D_POINT lo, D_POINT size) {
    MAT4 m = model_test::identity();
    mat4_translate(&m, &lo);
    CNTR* piece = Bodies::box_piece(1, 0, size);
    ENT_HEADER* b = Bodies::body({piece}, m);
    cntr_free(&piece);
    ent_data_as<BREP_DATA>(b)->box[1] = size;
    return b;
  }
  // A product in the scene, named "a": its cut plane group holds one panel
  // from z = panel_z, 16 thick.
  ENT_HEADER* product(double panel_z) {
    ENT_HEADER* p = group();
    ENT_HEADER* plane = add(p, group());
    mark(plane, 1);
    mark(add(plane, box_at({0, 0, panel_z}, {600, 400, 16})), 3);
    if (behind_) {
      // A shelf behind the plane, its thickness along the view.
      ENT_HEADER* shelf = add(plane, box_at({100, 50, -60}, {300, 200, 16}));
      mark(shelf, 3);
      char name[] = "TypePan";
      char* names[] = {name};
      double type_pan = 12;
      void* values[] = {&type_pan};
      const std::int32_t types[] = {1};
      EXPECT_EQ(TObjWriteDescription(shelf, 100, "P", 1, names, values, types, nullptr, nullptr, nullptr, 0, nullptr,
                                     nullptr, nullptr, nullptr),
                1);
    }
    lst_append_in_slot(0, &scene_state.scene_objects, p);
    EXPECT_TRUE(mac_set_output_target(mac_lookup_var("a", 0, 0)));
    EXPECT_EQ(obj_store_output(p), 1);
    return p;
  }

  // As the file system names it (the literal is Windows-1251).
  std::string drawing_file() const {
    return folder_.str() + plat::cp1251_to_utf8("kitchen_Последний чертеж разреза.j7");
  }

  // What the command must leave as it found it.
  struct State {
    std::uint8_t colour, line_type, width;
    std::vector<std::uint8_t> settings;
    bool operator==(const State&) const = default;
  };
  static State state() {
    const auto* s = reinterpret_cast<const std::uint8_t*>(drafting_state.draft_settings);
    return {scene_state.ent_defaults.colour, scene_state.ent_defaults.line_type, scene_state.ent_defaults.line_width,
            std::vector<std::uint8_t>(s, s + sizeof(DRAFT_SETTINGS))};
  }

  ordel_test::TempFolder folder_{"cutdraft"};
  std::int32_t marker_ = 0;
  bool behind_ = false;

 private:
  ModuleState link_{};
  ModuleState* kept_state_ = nullptr;
  DRAWING_DOC_SEAMS kept_doc_{};
  FURN_ELEM_SECTION_SEAMS kept_seams_{};
  SCENE_INFO* kept_info_ = nullptr;
  SCENE_INFO* info_ = nullptr;
  std::vector<std::uint8_t> font_;
};

// The panel crosses the plane z = 0 seen from above: its section is saved
// beside the scene and handed to the document; the scene and the drawing
// state stay as they were.
TEST_F(SectionCommandTest, TheDrawingIsSavedBesideTheSceneAndExported) {
  scene_state.ent_defaults.colour = 5;
  scene_state.ent_defaults.line_width = 2;
  const State before = state();
  behind_ = true;
  ENT_HEADER* p = product(-8);
  const std::int32_t objects = lst_count(&scene_state.scene_objects);
  section_draw_output = 1;
  static int exported = 0;
  exported = 0;
  furn_elem_seams.section.export_dialog = [](const char*, int (*walk)(void*)) { return ++exported, walk(nullptr); };
  {
    Feed feed{"a", "0,0,0", "0,0,100"};
    EXPECT_EQ(CmdCutDraft(), 3);
  }
  EXPECT_EQ(exported, 1);
  // The cut of the 600 × 400 panel, then the shelf's outline, in the plane's
  // frame, at the contour width (style 1).
  const std::vector<std::string> expected = {
      "L 0 0 0 400 1",       "L 0 400 600 400 1",   "L 600 400 600 0 1",   "L 600 0 0 0 1",
      "L 100 50 400 50 1",   "L 400 50 400 250 1",  "L 400 250 100 250 1", "L 100 250 100 50 1",
  };
  EXPECT_EQ(doc_calls(), expected);
  EXPECT_TRUE(std::filesystem::exists(drawing_file()));
  EXPECT_TRUE(macro_test::g_lines.empty());
  EXPECT_EQ(state(), before);
  EXPECT_EQ(lst_count(&scene_state.scene_objects), objects);
  EXPECT_EQ(scene_state.scene_objects.first, p);
}

// With the module's output 0 the drawing is shown in the temporary object
// list window, captioned by the command, before it is saved.
std::vector<std::string> g_listed;
int look_at_list(void*, const char*, void*, int) {
  for (const CViewImage* image : vimlist_state.list->images) g_listed.push_back(image->title);
  return 1;
}

TEST_F(SectionCommandTest, TheDrawingIsShownInTheListWindow) {
  section_command_install();
  tmpl_language_finder_install();
  hook_set(HOOK_VIEW_IMAGES_PRINT, &look_at_list);
  g_listed.clear();
  ordel_test::HeadlessBoxes boxes;
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\npress 203\nesc\n").empty());
  product(-8);
  {
    Feed feed{"a", "0,0,0", "0,0,100"};
    EXPECT_EQ(CmdCutDraft(), 3);
  }
  EXPECT_EQ(g_listed, std::vector<std::string>{txt_res_field(kSectionCaptionText, 1)});
  EXPECT_TRUE(std::filesystem::exists(drawing_file()));
  hook_set(HOOK_VIEW_IMAGES_PRINT, static_cast<HookViewImagesFn>(nullptr));
  plat::tmpl_set_finder(nullptr);
  cmd_set_handler(SECTION_DRAW_COMMAND, nullptr);
}

TEST_F(SectionCommandTest, ACancelledPickLeavesTheStateAndMakesNothing) {
  scene_state.ent_defaults.line_width = 4;
  const State before = state();
  product(-8);
  {
    Feed feed{"<esc>"};
    EXPECT_EQ(CmdCutDraft(), 0);
  }
  EXPECT_EQ(state(), before);
  EXPECT_FALSE(std::filesystem::exists(drawing_file()));
}

// A Panel object's body is cut like a bare body.
TEST_F(SectionCommandTest, PanelObjectsAreCutThroughTheirBodies) {
  ENT_HEADER* p = group();
  ENT_HEADER* plane = add(p, group());
  mark(plane, 1);
  ENT_HEADER* panel = add(plane, obj_alloc(OT_PANEL));
  ent_data_as<PANEL_DATA>(panel)->placement = model_test::identity();
  ENT_HEADER* body = box_at({0, 0, -8}, {200, 100, 16});
  ent_data_as<PANEL_DATA>(panel)->body = body;
  body->owner = panel;
  mark(panel, 3);
  lst_append_in_slot(0, &scene_state.scene_objects, p);
  section_draw_output = 1;
  furn_elem_seams.section.export_dialog = [](const char*, int (*walk)(void*)) { return walk(nullptr); };
  SectionDrawContext context;
  ASSERT_EQ(SectionDrawContextInit(&context), 1);
  EXPECT_EQ(SectionDrawProduct(&context, p, {0, 0, 0}, {0, 0, 1}), 3);
  ASSERT_EQ(doc_calls().size(), 4u);
  EXPECT_EQ(doc_calls()[1].rfind("L 0 100 200 100 ", 0), 0u) << doc_calls()[1];
  EXPECT_TRUE(std::filesystem::exists(drawing_file()));
}

// A dimension the generator gives goes outside the drawing's box on its side:
// the shelf's box ends at x = 400, so a line at x = 100 with side +x moves by
// 400 - 100 + 27 (gap: 18 / 1 × 1.5).
TEST_F(SectionCommandTest, DimensionsAreSetOutsideTheDrawingsBox) {
  behind_ = true;
  ENT_HEADER* p = product(-8);
  section_draw_output = 1;
  furn_elem_seams.section.export_dialog = [](const char*, int (*walk)(void*)) { return walk(nullptr); };
  furn_elem_seams.section.dimensions_generate = [](SectionDrawContext*, const SectionDrawSettings*,
                                                   std::vector<SectionDimRecord>* records) {
    const D_POINT a{100, 0, 0}, b{100, 50, 0};
    records->push_back({a, b, {1, 0, 0}, obj_new_line(&a, &b)});
    records->push_back({a, b, {-1, 0, 0}, nullptr});
    return 1;
  };
  SectionDrawContext context;
  ASSERT_EQ(SectionDrawContextInit(&context), 1);
  EXPECT_EQ(SectionDrawProduct(&context, p, {0, 0, 0}, {0, 0, 1}), 3);
  ASSERT_EQ(doc_calls().size(), 9u);
  EXPECT_EQ(doc_calls()[8].rfind("L 427 0 427 50 ", 0), 0u) << doc_calls()[8];
}

// Nothing lies across or behind the plane: 13508, result 3, no file.
TEST_F(SectionCommandTest, AProductWithNothingBehindThePlaneSaysSo) {
  ENT_HEADER* p = product(10);
  SectionDrawContext context;
  ASSERT_EQ(SectionDrawContextInit(&context), 1);
  macro_test::g_lines.clear();
  EXPECT_EQ(SectionDrawProduct(&context, p, {0, 0, 0}, {0, 0, 1}), 3);
  ASSERT_EQ(macro_test::g_lines.size(), 1u);
  EXPECT_EQ(macro_test::g_lines[0].text, txt_load(13508));
  EXPECT_FALSE(std::filesystem::exists(drawing_file()));
  EXPECT_TRUE(doc_calls().empty());
}

}  // namespace
