// The panel command's routines: the step editing over the macro request
// (its refusals, the corner values beyond a cut type's own, the order of the
// steps), the cut-place option, the messages of a build, the fittings
// carried into a rebuilt panel, a free outline that drops the items laid out
// on the old shape, fixings on lost elements, the thickness, bent and
// mirrored panels, a rebuild that fails, and shape items edited in the
// figure editor.
#include "furniture/panels/panel_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "commands/tests/modelling/modelling_env.h"
#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "frame/commands/vocabulary.h"
#include "frame/registration/ui_register.h"
#include "furniture/elements/elem_attr.h"
#include "furniture/elements/seams.h"
#include "furniture/elements/section_shapes.h"
#include "furniture/frame/vocabulary.h"
#include "furniture/panels/panel_build.h"
#include "furniture/panels/pdomain.h"
#include "furniture/tests/elem_desc_fixture.h"
#include "furniture/tests/furn_macro_fixture.h"
#include "geom/curves/contour.h"
#include "geom/model/conv_walk.h"
#include "geom/model/o_group.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "macro/tests/macro_test_env.h"
#include "render/draw/draw.h"
#include "render/draw/draw_setup.h"
#include "render/tests/draw/draw_seams_kept.h"
#include "render/views/view_coords.h"
#include "render/views/view_pick.h"
#include "render/views/view_rec.h"
#include "scene/frameobj/frame_bend.h"
#include "scene/undo/undo.h"

namespace {

// ---- Step editing over the macro request

struct Asked {
  // A null prompt or null proposed value is stored as an empty string, so the tests can search
  // both fields without a null check.
  std::string prompt, shown;
  std::vector<std::int32_t> menu;
};
// Both lists are file-level because the reader is installed as a plain function with no fixture to
// reach. g_answers is consumed from the front; g_asked keeps growing across several edits within
// one test, and TearDown empties both.
std::vector<std::string> g_answers;
std::vector<Asked> g_asked;
// Replaces the real line reader. The request is recorded before the answers are looked at, so a
// request that finds the script used up still appears in g_asked and gets REQ_END, which ends the
// dialogue.
int answer_line(const char* prompt, const std::int32_t* menu, const std::int32_t*, const char* shown, ReqLineFn,
                int) {
  g_asked.push_back({prompt ? prompt : "", shown ? shown : "", {}});
  // Copies the menu ids up to the IDLIST_END marker, which is left out; a null menu leaves the
  // list empty.
  for (const std::int32_t* m = menu; m && *m != IDLIST_END; ++m) g_asked.back().menu.push_back(*m);
  if (g_answers.empty()) return REQ_END;
  // Hands the answer over as a typed line: the text goes into the shared command line, and
  // resetting pc makes the parser read it from its start.
  std::snprintf(cmd_line.line, sizeof cmd_line.line, "%s", g_answers.front().c_str());
  g_answers.erase(g_answers.begin());
  cmd_line.pc = 0;
  return 3;
}

// Runs the step editor against scripted answers. SetUp swaps the reader after the base class has
// set itself up, and TearDown puts the old one back before the base class is torn down.
class PanelStepsTest : public furn_test::FurnMacroTest {
 protected:
  void SetUp() override {
    FurnMacroTest::SetUp();
    saved_ = macro_seams.read_line;
    macro_seams.read_line = &answer_line;
    // Reading the shown messages also empties them, so this call throws away whatever the setup
    // said.
    shown();
  }
  void TearDown() override {
    macro_seams.read_line = saved_;
    g_answers.clear(), g_asked.clear();
    FurnMacroTest::TearDown();
  }
  // Consumes the messages: a second call sees only what was said after the first. To look for two
  // texts in the same output, take shown() once and search that copy, as the refusal test does.
  static bool was_shown(const std::string& part) {
    for (const std::string& line : shown())
      if (line.find(part) != std::string::npos) return true;
    return false;
  }
  decltype(macro_seams.read_line) saved_ = nullptr;
};

// Corners count from 0 and lie 36 bytes apart from byte 80 of the outline block, so corner 1 has
// its type at byte 116. The copy through memcpy avoids reading an integer at an address that may
// not be aligned for it.
std::int32_t corner_type(const PanelDesc& d, int corner) {
  std::int32_t t = 0;
  std::memcpy(&t, d.outline.data() + 80 + 36 * corner, sizeof t);
  return t;
}

// Answering 0 to the first step request ends the edit with result 3. The single recorded request
// shows that no value was asked for, and the width is still the descriptor's initial 600.
TEST_F(PanelStepsTest, StepZeroFirstChangesNothing) {
  PanelDesc d;
  g_answers = {"0"};
  EXPECT_EQ(PanelDescPromptEdit(&d), 3);
  EXPECT_EQ(d.material, 0);
  EXPECT_EQ(d.width(), 600);
  ASSERT_EQ(g_asked.size(), 1u);
  EXPECT_EQ(g_asked[0].shown, "1");
}

TEST_F(PanelStepsTest, RefusalsNameTheRangeAndTheChoices) {
  PanelDesc d;
  // No step 55 exists, so the request is refused with the valid range and put again; the 0 then
  // ends the edit.
  g_answers = {"55", "0"};
  EXPECT_EQ(PanelDescPromptEdit(&d), 3);
  EXPECT_TRUE(was_shown("от 1 до 50"));

  // Step 3 asks for the shape: 7 is refused and 1 is taken. Step 27 asks for the cut type of
  // corner 1: 6 is refused and 7 is taken. The last 0 leaves. Had a refusal not asked again, the
  // following answers would land on the wrong requests.
  g_answers = {"3", "7", "1", "27", "6", "7", "0"};
  EXPECT_EQ(PanelDescPromptEdit(&d), 3);
  EXPECT_EQ(d.shape, 1);
  EXPECT_EQ(corner_type(d, 1), 7);
  // Taken once because reading empties the messages, and both refusals must be found in the same
  // text.
  const std::vector<std::string> lines = shown();
  bool shapes = false, cuts = false;
  for (const std::string& line : lines) {
    shapes = shapes || line.find("Свободный контур: 1") != std::string::npos;
    cuts = cuts || line.find("Срез дугой: 7") != std::string::npos;
  }
  EXPECT_TRUE(shapes);
  EXPECT_TRUE(cuts);
}

TEST_F(PanelStepsTest, ACutTypeOfTwoValuesStillAsksTheThirdAndFourth) {
  PanelDesc d;
  const std::int32_t straight = 1;  // its text declares two values
  // Sets the type of corner 0 directly, at the byte corner_type reads for it, so the script can
  // start with the corner's values.
  std::memcpy(d.outline.data() + 80, &straight, sizeof straight);
  // Pairs of step and value: 23 takes 11, 25 takes 33, 26 takes 44. The values follow the type 8
  // bytes apart from byte 84, so value 1 is at 84, value 3 at 84 + 16 = 100 and value 4 at 108.
  g_answers = {"23", "11", "25", "33", "26", "44", "0"};
  EXPECT_EQ(PanelDescPromptEdit(&d), 3);
  EXPECT_EQ(panel_outline_get(&d, 84), 11);
  EXPECT_EQ(panel_outline_get(&d, 100), 33);
  EXPECT_EQ(panel_outline_get(&d, 108), 44);
  // Asked: step, value 1, step (24 proposed), value 3 (beyond the type's
  // own: the general prompt with its name and count), step (26 proposed).
  ASSERT_GE(g_asked.size(), 5u);
  EXPECT_NE(g_asked[1].prompt.find("Катет по длине"), std::string::npos) << g_asked[1].prompt;
  EXPECT_EQ(g_asked[2].shown, "24");
  // The general prompt: the type's name and count, then the value's number.
  const auto beyond = [](int value) {
    // The expected prompt is put together from the same text resources the command uses, so
    // rewording them does not break the test. Their placeholders must still take a name and a
    // count, then the finished text and a value number.
    const std::string name = txt_res_field(5401, 1), count = txt_res_field(28762, 5), numbered = txt_res_field(28762, 6);
    char general[256], line[320];
    std::snprintf(general, sizeof general, count.c_str(), name.c_str(), 2);
    std::snprintf(line, sizeof line, numbered.c_str(), general, value);
    return std::string(line);
  };
  // Searching backwards from position 0 is a test for a prefix: the prompt must begin with this
  // text and may go on after it.
  EXPECT_EQ(g_asked[3].prompt.rfind(beyond(3), 0), 0u) << g_asked[3].prompt;
  EXPECT_EQ(g_asked[4].shown, "26");
  ASSERT_GE(g_asked.size(), 6u);
  EXPECT_EQ(g_asked[5].prompt.rfind(beyond(4), 0), 0u) << g_asked[5].prompt;
}

// Builds the word tables first, because the answer is a command word that has to be resolved. The
// old registry is freed, both vocabularies are registered while registration is open, and the
// three indexes are built from the result.
TEST_F(PanelStepsTest, TheMenusCutPlaceChoiceOpensTheCutPlaceMenu) {
  // The module's words.
  cmdreg_free();
  ui_registration_open = 1;
  vocab_register_core();
  furn_register_tables();
  ui_registration_open = 0;
  ASSERT_TRUE(cmdreg_build_command_index());
  ASSERT_TRUE(cmdreg_build_keyword_index());
  ASSERT_TRUE(cmdreg_build_function_index());
  // The one answer opens the submenu. The submenu's own request then finds no answer and gets
  // REQ_END, so the command returns after exactly two requests.
  g_answers = {"incut"};
  CmdObPanel();
  ASSERT_EQ(g_asked.size(), 2u);
  EXPECT_NE(std::find(g_asked[0].menu.begin(), g_asked[0].menu.end(), 28606), g_asked[0].menu.end());
  // The cut places' own menu: add, edit, move and delete.
  EXPECT_NE(std::find(g_asked[1].menu.begin(), g_asked[1].menu.end(), 28652), g_asked[1].menu.end());
}

TEST_F(PanelStepsTest, ABuildsMessagesWaitUntilItIsDone) {
  PanelDesc d;
  d.shape = 77;  // no such shape
  EXPECT_EQ(PanelDescBuildBody(&d, nullptr, 0), 0);
  // The build holds messages back while it runs and must release its own hold on the failing path
  // too, or later messages would stay unseen.
  EXPECT_EQ(msg_state.msg_suspend, 0);
  EXPECT_TRUE(was_shown("Неверный параметр панели"));

  // Inside another waiting, the outer one says them.
  msg_show(MSG_PENDING_SUSPEND, nullptr, 0);
  EXPECT_EQ(PanelDescBuildBody(&d, nullptr, 0), 0);
  EXPECT_EQ(msg_state.msg_suspend, 1);
  // The earlier check has already consumed the first message, so a match here could only come from
  // the second build.
  EXPECT_FALSE(was_shown("Неверный параметр панели"));
  msg_show(MSG_PENDING_REPLAY, nullptr, 0);
  EXPECT_TRUE(was_shown("Неверный параметр панели"));
}

// Checks the branching on its own, without any dialogue. The same step can lead to different
// places: after step 5 a shape 2 with outline kind 2 goes to 14, but with outline kind 1 it goes
// to 42. Likewise step 42 returns to 3 for shape 2 and goes on to 43 for shape 4.
TEST(PanelStepOrder, BranchesFollowTheShapeAndOutline) {
  struct Case {
    std::int32_t shape, outline_kind;
    int step, next;
  };
  const Case cases[] = {
      {2, 2, 3, 4},   {3, 3, 3, 6},   {4, 2, 3, 42},  {5, 2, 3, 45},  {1, 1, 3, 42},  {9, 2, 3, 42},
      {2, 1, 5, 42},  {2, 2, 5, 14},  {3, 3, 13, 14}, {3, 1, 13, 42}, {2, 1, 17, 42}, {2, 2, 17, 18},
      {3, 3, 17, 23}, {2, 2, 21, 22}, {2, 2, 41, 42}, {4, 2, 42, 43}, {2, 2, 42, 3},  {4, 2, 44, 14},
      {2, 2, 44, 3},  {5, 2, 47, 48}, {2, 2, 47, 3},  {5, 2, 50, 14}, {2, 2, 50, 3},
  };
  for (const Case& c : cases) {
    PanelDesc d;
    d.shape = c.shape, d.outline_kind = c.outline_kind;
    EXPECT_EQ(PanelDescNextStep(&d, c.step), c.next) << c.shape << " " << c.outline_kind << " " << c.step;
  }
}

// ---- Rebuilding

class PanelRebuildTest : public furn_test::ElemTest {
 protected:
  void SetUp() override {
    ElemTest::SetUp();
    // A failed assertion in the base SetUp returns only from that function, so it has to be
    // checked here before going on.
    if (HasFatalFailure()) return;
    // Starts the journal so that a rebuild is recorded and the tests can count its undo steps.
    undo_start_journal();
  }
  void TearDown() override {
    // The scene goes first, then the history. The current descriptor is global and is reset so
    // that one test's panel does not reach the next.
    obj_destroy_list(&scene_state.scene_objects);
    undo_free_history();
    PanelDescInit(&CurPanelDesc);
    ElemTest::TearDown();
  }
  // A fitting of the type in the panel with the AutoPlace value.
  static void fitting(ENT_HEADER* panel, const char* type, double auto_place) {
    // A group taken from an empty list gives a group without members, which is all a fitting needs
    // here: it is recognised by its attributes.
    ENT_LIST none;
    lst_init(&none);
    ENT_HEADER* g = omod_group_take(&none);
    elem_attr_set_text(g, "FurnType", type);
    elem_attr_set_number(g, "AutoPlace", auto_place);
    // The owner is set by hand along with the linking. Slot 0 is the chain that fittings() walks
    // through links[0].
    g->owner = panel;
    lst_append_in_slot(0, omod_member_list(panel), g);
  }
  // Lists the AutoPlace values in member order, leaving out members without that attribute, so one
  // comparison checks both the number and the values.
  static std::vector<double> fittings(ENT_HEADER* panel) {
    std::vector<double> out;
    for (ENT_HEADER* m = omod_member_list(panel)->first; m; m = m->links[0].next) {
      double a = -1;
      if (elem_attr_get_number(m, "AutoPlace", &a)) out.push_back(a);
    }
    return out;
  }
  // A 700 x 450 drawn panel in the scene.
  static ENT_HEADER* scene_panel() {
    PanelDesc d;
    furn_test::drawn_rectangle_desc(&d, 700, 450);
    d.shape = PANEL_FREE;
    ENT_HEADER* g = PanelDescMakeObject(&d, nullptr);
    // A non-fatal check, because a fatal one cannot be used in a function that returns a value.
    // Callers assert on the result themselves.
    EXPECT_NE(g, nullptr);
    if (g) lst_append_in_slot(0, &scene_state.scene_objects, g);
    return g;
  }
};

TEST_F(PanelRebuildTest, FittingsOfAutoPlaceZeroAreCopiedAndOthersPlacedAgain) {
  ENT_HEADER* old = keep(composite(OT_GROUP));
  fitting(old, "800400", 0);
  fitting(old, "040400", 0);
  fitting(old, "020100", 0);  // not a fitting
  ENT_HEADER* made = keep(composite(OT_GROUP));
  // Result 0 means no fitting has to be placed anew. The two fittings with AutoPlace 0 are copied,
  // and the member that is not a fitting stays behind although its AutoPlace is 0 as well.
  EXPECT_EQ(PanelCarryOverFittings(old, made), 0);
  EXPECT_EQ(fittings(made), (std::vector<double>{0, 0}));
  for (ENT_HEADER* m = omod_member_list(made)->first; m; m = m->links[0].next) EXPECT_EQ(m->owner, made);

  // A fitting with AutoPlace 1 is not copied; the result of 1 tells the caller that placing is
  // needed. The two fixed ones are still carried over, so the list equals the earlier one.
  fitting(old, "800400", 1);
  ENT_HEADER* again = keep(composite(OT_GROUP));
  EXPECT_EQ(PanelCarryOverFittings(old, again), 1);
  EXPECT_EQ(fittings(again), (std::vector<double>{0, 0}));
}

TEST_F(PanelRebuildTest, AFreeOutlineEmptiesTheSlotFixingAndButtLists) {
  PanelDesc d;
  furn_test::drawn_rectangle_desc(&d, 700, 450);
  // The outline is still marked as a rectangle while the shape asks for a free one. This
  // difference makes the build convert the outline and empty the lists; with both already free,
  // fixings on existing elements survive, as a later test shows.
  d.outline_kind = PANEL_RECT;
  d.shape = PANEL_FREE;
  d.slots.resize(2), d.butts.resize(1);
  PanelDescAddFixing(&d, 1, 1, 3, 0, 50, 50);
  // A null slot asks the build for a new object, which it returns through the pointer. A slot that
  // already names an object has that object replaced instead.
  ENT_HEADER* slot = nullptr;
  ASSERT_EQ(PanelDescBuildBody(&d, &slot, 0), 1);
  ASSERT_NE(slot, nullptr);
  keep(slot);
  EXPECT_TRUE(d.slots.empty());
  EXPECT_TRUE(d.butts.empty());
  EXPECT_TRUE(d.fixings.empty());
  // Reads the object back, to show that the converted shape and outline kind were stored in it and
  // not just changed in the descriptor.
  PanelDesc back;
  ASSERT_EQ(PanelDescFromObject(slot, &back, 0), 1);
  EXPECT_EQ(back.shape, PANEL_FREE);
  EXPECT_EQ(back.outline_kind, PANEL_FREE);
}

TEST_F(PanelRebuildTest, ARebuildSwapsThePanelInOneStepAndAFailedOneKeepsIt) {
  ENT_HEADER* old = scene_panel();
  ASSERT_NE(old, nullptr);
  fitting(old, "800400", 0);
  // PanelRebuild takes the new contents from CurPanelDesc and the object to replace from its
  // argument, so the descriptor must be loaded from the panel before it is changed.
  ASSERT_EQ(PanelDescFromObject(old, &CurPanelDesc, 0), 1);
  CurPanelDesc.shape = 77;  // no such shape: the build fails
  // The replacement has to be built before the old panel is touched: on failure the result is 0
  // and the same object is still the scene's only one.
  EXPECT_EQ(PanelRebuild(old), 0);
  EXPECT_EQ(scene_state.scene_objects.first, old);
  EXPECT_EQ(scene_state.scene_objects.count, 1);

  // Loaded again because the shape was spoiled for the failing attempt.
  ASSERT_EQ(PanelDescFromObject(old, &CurPanelDesc, 0), 1);
  CurPanelDesc.material = 0, CurPanelDesc.thickness = 16;
  PanelDescAddFixing(&CurPanelDesc, 1, 1, 3, 0, 50, 50);
  EXPECT_EQ(PanelRebuild(old), 3);
  ASSERT_EQ(scene_state.scene_objects.count, 1);
  ENT_HEADER* made = scene_state.scene_objects.first;
  EXPECT_NE(made, old);
  EXPECT_EQ(fittings(made), (std::vector<double>{0}));
  PanelDesc back;
  ASSERT_EQ(PanelDescFromObject(made, &back, 0), 1);
  EXPECT_EQ(back.fixings.size(), 1u);
  // Taking out the old panel and putting in the new one count as one undo step, and the failed
  // attempt before it left no step behind.
  ASSERT_EQ(undo_count(), 1);
  EXPECT_EQ(undo_history_record(0)->code, 7070);
}

// A side edited inside its cabinet: the cabinet is replaced in one step by
// one holding the new side, in the group that carries its sizes for the
// exports, and its other panels; a panel whose cabinet left the scene is
// refused with a message.
TEST_F(PanelRebuildTest, APanelInsideACabinetIsRebuiltThere) {
  ENT_HEADER* side = scene_panel();
  ASSERT_NE(side, nullptr);
  // Taking a group from the scene list moves everything in it into the group. The order of these
  // calls therefore builds the nesting: the wrapper takes the side alone, the back is added beside
  // it, and the cabinet then takes both.
  ENT_HEADER* wrapper = omod_group_take(&scene_state.scene_objects);
  // A deliberately wrong size. After the rebuild the wrapper must carry the new side's own size,
  // which is greater than 1, so a wrapper copied without being updated is noticed.
  elem_attr_set_number(wrapper, "XUnit", 1);
  lst_append_in_slot(0, &scene_state.scene_objects, wrapper);
  ENT_HEADER* back = scene_panel();
  ASSERT_NE(back, nullptr);
  ENT_HEADER* cabinet = omod_group_take(&scene_state.scene_objects);
  lst_append_in_slot(0, &scene_state.scene_objects, cabinet);
  elem_attr_set_text(cabinet, "Article", "CB");
  elem_attr_set_text(back, "ElemName", "Back");
  ASSERT_EQ(cabinet->owner, nullptr);
  ASSERT_EQ(wrapper->owner, cabinet);
  ASSERT_EQ(PanelDescFromObject(side, &CurPanelDesc, 0), 1);
  CurPanelDesc.material = 0, CurPanelDesc.thickness = 16;
  PanelDescAddFixing(&CurPanelDesc, 1, 1, 3, 0, 50, 50);
  // The side is passed, not the cabinet; the rebuild finds its way up through the owners to the
  // object that stands in the scene.
  ASSERT_EQ(PanelRebuild(side), 3);
  ASSERT_EQ(scene_state.scene_objects.count, 1);
  ENT_HEADER* made = scene_state.scene_objects.first;
  std::string text;
  EXPECT_TRUE(elem_attr_get_text(made, "Article", &text) && text == "CB");
  ENT_LIST* members = omod_member_list(made);
  // The members keep their order, wrapper first and back second, and the checks below rely on
  // that.
  ASSERT_EQ(members->count, 2);
  ENT_HEADER* new_side = omod_member_list(members->first)->first;
  ASSERT_NE(new_side, nullptr);
  double wrapped = 0, own = 0;
  EXPECT_TRUE(elem_attr_get_number(members->first, "XUnit", &wrapped));
  EXPECT_TRUE(elem_attr_get_number(new_side, "XUnit", &own));
  EXPECT_EQ(wrapped, own);
  EXPECT_GT(own, 1);
  PanelDesc first, second;
  ASSERT_EQ(PanelDescFromObject(new_side, &first, 0), 1);
  ASSERT_EQ(PanelDescFromObject(members->first->links[0].next, &second, 0), 1);
  // The fixing was added to the edited side alone, so finding none on the back shows that the
  // descriptor was not applied to the other panel.
  EXPECT_EQ(first.fixings.size(), 1u);
  EXPECT_TRUE(second.fixings.empty());
  EXPECT_TRUE(elem_attr_get_text(members->first->links[0].next, "ElemName", &text) && text == "Back");
  ASSERT_EQ(undo_count(), 1);
  EXPECT_EQ(undo_history_record(0)->code, 7070);

  std::vector<std::string> lines;
  // The hook is a lambda without captures, so it reaches the local list through this static
  // pointer. The pointer is set in a separate statement because a static initialiser runs only
  // once, even if the test is repeated.
  static std::vector<std::string>* said = nullptr;
  said = &lines;
  const auto kept = msg_seams.msg_window_add_line;
  msg_seams.msg_window_add_line = [](const char* line, int) { said->push_back(line); };
  // This group never enters the scene, so a panel owned by it has no top object there to replace.
  // The rebuild must return 0 with one message and leave the cabinet from the first half alone.
  ENT_HEADER* loose = keep(composite(OT_GROUP));
  ENT_HEADER* panel = PanelDescMakeObject(&first, nullptr);
  ASSERT_NE(panel, nullptr);
  panel->owner = loose;
  lst_append_in_slot(0, omod_member_list(loose), panel);
  ASSERT_EQ(PanelDescFromObject(panel, &CurPanelDesc, 0), 1);
  EXPECT_EQ(PanelRebuild(panel), 0);
  // Put back before the checks, so the hook no longer writes to the local list when they run.
  msg_seams.msg_window_add_line = kept;
  EXPECT_EQ(lines, std::vector<std::string>{txt_load(6502)});
  EXPECT_EQ(scene_state.scene_objects.count, 1);
}

// Counts the calls of the flip hook; file-level because the hook is a plain function.
int g_flips = 0;
int count_flip(ENT_HEADER*) { return ++g_flips; }

// The outline's side numbers in order, one per piece.
std::vector<std::int32_t> side_numbers(PanelDesc* d) {
  CONTOUR c{};
  std::vector<std::int32_t> out;
  // On failure the list is empty, which a caller sees as a wrong number of sides.
  if (!pnl_op_outline_sides(&d->section, &c, d->section.base_item)) return out;
  // The last point starts no piece, hence the bound. Inside the loop the point that closes a
  // contour is skipped as well, so an outline with a hole yields the pieces of both: a rectangle
  // with a rectangular hole gives 4 + 4 = 8 numbers.
  for (std::int32_t i = 0; i + 1 < c.point_count; ++i)
    if (!(c.points[i].flags & CNT_PT_LAST) && (c.points[i].flags & (CNT_PT_LINE | CNT_PT_ARC)))
      out.push_back(static_cast<std::int32_t>(c.points[i].tag));
  cnt_free_points(&c);
  return out;
}

TEST_F(PanelRebuildTest, AFreeOutlineNumbersItsElementsFromTenAndDropsTheOperations) {
  PanelDesc d;
  furn_test::drawn_rectangle_desc(&d, 700, 450);
  d.outline_kind = PANEL_RECT;
  d.shape = PANEL_FREE;
  const double wh[2] = {100, 50};
  PNL_PLACE at{};
  at.mode = 9, at.a[0] = 300, at.a[1] = 200, at.flags = PNL_CUT;
  // The parameter size is given in bytes, 16 for the two doubles. A result above 0 is the number
  // of the new item.
  ASSERT_GT(pnl_op_add_from_params(&d.section, 1000, sizeof wh, wh, &at), 0);
  ENT_HEADER* slot = nullptr;
  ASSERT_EQ(PanelDescBuildBody(&d, &slot, 0), 1);
  keep(slot);
  // The cut-out stays as the outline's hole.
  EXPECT_EQ(side_numbers(&d), (std::vector<std::int32_t>{10, 11, 12, 13, 14, 15, 16, 17}));
  // The cut has become part of the outline, sides 14 to 17 after the outer 10 to 13, so its
  // operation must go, or the hole would be described twice.
  EXPECT_EQ(d.section.ops.count, 0);
  EXPECT_EQ(d.bent.shape, PANEL_FREE);
}

TEST_F(PanelRebuildTest, FixingsOnElementsTheOutlineLacksAreDropped) {
  PanelDesc d;
  furn_test::drawn_rectangle_desc(&d, 700, 450);
  d.shape = d.outline_kind = PANEL_FREE;
  const std::int32_t outline = d.section.base_item;
  ASSERT_EQ(side_numbers(&d).size(), 4u);
  // The element numbers are read from the outline, not assumed, so the cases stay valid if the
  // numbering changes.
  const std::int32_t first = side_numbers(&d)[0], last = side_numbers(&d)[3];
  struct Case {
    std::int32_t contour, element;
    bool kept;
  };
  // A fixing survives only if both its contour and its element exist: the second case has a wrong
  // element, the third a wrong contour with a good element.
  const Case cases[] = {{outline, first, true}, {outline, 99, false}, {outline + 50, first, false}, {outline, last, true}};
  for (const Case& c : cases) PanelDescAddFixing(&d, c.contour, c.element, 3, 0, 50, 50);
  ENT_HEADER* slot = nullptr;
  ASSERT_EQ(PanelDescBuildBody(&d, &slot, 0), 1);
  keep(slot);
  std::vector<std::int32_t> kept, expected;
  for (const PanelFixing& f : d.fixings) kept.push_back(f.element);
  for (const Case& c : cases)
    if (c.kept) expected.push_back(c.element);
  // Comparing whole lists also checks that the surviving fixings keep the order in which they were
  // added.
  EXPECT_EQ(kept, expected);
}

TEST_F(PanelRebuildTest, TheThicknessFollowsTheMaterialUnlessALongElementMadeIt) {
  struct Case {
    std::int32_t source;
    double thickness;
  };
  // Without a catalogue the material's sheet is 16 thick.
  const Case cases[] = {{12, 18}, {100, 16}, {0, 16}};
  for (const Case& c : cases) {
    PanelDesc d;
    furn_test::drawn_rectangle_desc(&d, 700, 450);
    d.shape = d.outline_kind = PANEL_FREE;
    // 18 differs from the sheet's 16 on purpose: source 12 must keep it, while sources 100 and 0
    // must fall back to 16.
    PanelDescSetThickness(&d, 18);
    d.material_source = c.source;
    ENT_HEADER* slot = nullptr;
    ASSERT_EQ(PanelDescBuildBody(&d, &slot, 0), 1);
    keep(slot);
    PanelDesc back;
    ASSERT_EQ(PanelDescFromObject(slot, &back, 0), 1);
    EXPECT_EQ(back.thickness, c.thickness) << c.source;
  }
}

TEST_F(PanelRebuildTest, ABentPanelGetsItsBendAndLosesItWhenFlatAgain) {
  // Static, because the registered row holds the address of this variable and the address has to
  // outlive the test body.
  static BodyClassFn bend_slot = &BendBody100;
  const BODY_CLASS_ROW bend{100, 4, &bend_slot, 0x40, PANEL_BENT_BYTES};
  pnl_kinds_register(&bend, 1);
  bend_conversions_install();
  PanelDesc d;
  furn_test::drawn_rectangle_desc(&d, 700, 450);
  d.outline_kind = PANEL_RECT;
  d.shape = PANEL_BENT_ARC;
  // A chord of 800 with a rise of 50 has the radius (400 * 400 + 50 * 50) / (2 * 50) = 1625 and an
  // arc of about 808.3. The build must replace the drawn width of 700 with that developed length.
  d.bent = PanelBent{PANEL_BENT_ARC, 0, 800, 50, 0, 0, 0};
  ENT_HEADER* slot = nullptr;
  const int built = PanelDescBuildBody(&d, &slot, 0);
  // The conversions are taken out before the result is asserted, so a failed build does not leave
  // them installed for other tests.
  conv_seams = CONV_SEAMS{};
  ASSERT_EQ(built, 1);
  keep(slot);
  PanelBent b{};
  ASSERT_EQ(PanelBendRecord(&d.section, &b), 1);
  EXPECT_EQ(b.shape, PANEL_BENT_ARC);
  EXPECT_EQ(b.rise, 50);
  EXPECT_GT(d.width(), 800);  // the developed arc
  EXPECT_EQ(d.height(), 450);

  // The same descriptor is built again as a flat panel; the bend record left by the first build
  // must be removed from its section.
  d.shape = PANEL_RECT;
  ENT_HEADER* flat = nullptr;
  ASSERT_EQ(PanelDescBuildBody(&d, &flat, 0), 1);
  keep(flat);
  EXPECT_EQ(PanelBendRecord(&d.section, &b), 0);
}

TEST_F(PanelRebuildTest, ARebuiltMirroredPanelHasItsOrientationMarksFlipped) {
  furn_elem_seams.orientation.flip = &count_flip;
  for (const bool mirrored : {false, true}) {
    PanelDesc d;
    furn_test::drawn_rectangle_desc(&d, 700, 450);
    d.shape = PANEL_FREE;
    // Scaling one axis by -1 turns the placement into a mirror image, the case in which the marks
    // have to be flipped.
    if (mirrored) mat4_scale_axis(&d.placement, 1, -1);
    ENT_HEADER* old = PanelDescMakeObject(&d, nullptr);
    ASSERT_NE(old, nullptr);
    lst_append_in_slot(0, &scene_state.scene_objects, old);
    ASSERT_EQ(PanelDescFromObject(old, &CurPanelDesc, 0), 1);
    // Reset after the first panel is made, so that only calls during the rebuild are counted.
    g_flips = 0;
    EXPECT_EQ(PanelRebuild(old), 3);
    EXPECT_EQ(g_flips, mirrored ? 1 : 0) << mirrored;
  }
  furn_elem_seams.orientation.flip = nullptr;
}

// A plan view that keeps its display list, drawn through the real drawing
// layer, so that a point pick sees what the command drew and nothing else.
class PanelDrawnTest : public PanelRebuildTest {
 protected:
  void SetUp() override {
    // Added before the base SetUp and cleared after the base TearDown, so the provider is present
    // for the whole life of the objects in between.
    ASSERT_TRUE(omod_add_cell_provider(&draw_cells_provide));
    PanelRebuildTest::SetUp();
    if (HasFatalFailure()) return;
    // Constructed before draw_fill_seams changes the drawing hooks, and released in TearDown after
    // the views are freed.
    kept_.emplace();
    draw_fill_seams();
    views_init();
    view_set_current(0);
    VIEW_REC& view = views_state.view_array[0];
    view.flags = VIEW_DRAWN | VIEW_OPEN;
    int bits = 0;
    ASSERT_EQ(view_init_plan(&view.proj, 0, 0, 999, 999), 1);
    // The window takes in both places used below: x from 0 to 700 for the panel as made and from
    // 1000 to 1700 after the shift.
    ASSERT_TRUE(view_set_window(&view.proj, &bits, -500, -500, 2500, 2500));
  }
  void TearDown() override {
    // The scene is emptied here, while the views still exist; the base TearDown does it again on
    // an empty list.
    obj_destroy_list(&scene_state.scene_objects);
    undo_free_history();
    views_free();
    kept_.reset();
    PanelRebuildTest::TearDown();
    omod_clear_cell_providers();
  }
  // The top object drawn at the model point, or null.
  static ENT_HEADER* picked_at(const D_POINT& at) {
    // All type bits are set, so no kind of object is filtered out and an empty pick really means
    // nothing is drawn there.
    OMOD_TYPESET all_types{};
    for (auto& w : all_types.w) w = ~0u;
    std::int16_t sx = 0, sy = 0;
    view_project_point(&at, &sx, &sy);
    PICK_HIT hit{};
    const int r = view_pick_at_screen(sx, sy, 3, &views_state.view_array[0], 1, &all_types, &hit, 1, 0);
    // The top object is read before the hit is released. The pointer itself refers to an object of
    // the scene, so it may be returned.
    ENT_HEADER* top = r == 0 ? hit.top : nullptr;
    pick_hit_release(&hit);
    return top;
  }
  // A free 700 x 450 panel made and added to the scene; null when not made.
  static ENT_HEADER* free_panel_in_scene() {
    PanelDesc d;
    furn_test::drawn_rectangle_desc(&d, 700, 450);
    d.shape = PANEL_FREE;
    ENT_HEADER* panel = PanelDescMakeObject(&d, nullptr);
    PanelDescFree(&d);
    // Added through the scene call and not by linking it into the list, because the panel must
    // also be drawn: the tests pick it straight afterwards.
    if (panel) obj_add_to_scene(panel);
    return panel;
  }
  // Optional, so that it is created and destroyed at chosen points of SetUp and TearDown and not
  // with the fixture object.
  std::optional<DrawSeamsKept> kept_;
};

// A panel the command builds anew in the scene is in the view's list at
// once: a point on its new place picks it, its old place picks nothing.
// Both ways in: the command's rebuild and a build into a shown slot (the
// sheet's preview).
TEST_F(PanelDrawnTest, ARebuiltPanelIsPickedAtOnceWhereItNowLies) {
  for (const bool by_command : {true, false}) {
    SCOPED_TRACE(by_command ? "rebuild" : "shown slot");
    ENT_HEADER* old = free_panel_in_scene();
    ASSERT_NE(old, nullptr);
    ASSERT_EQ(picked_at({350, 0, 0}), old);

    // The shift is larger than the width of 700, so the old and new places do not overlap and a
    // pick at one cannot hit the other.
    const D_POINT shift{1000, 0, 0};
    ENT_HEADER* made = nullptr;
    if (by_command) {
      ASSERT_EQ(PanelDescFromObject(old, &CurPanelDesc, 0), 1);
      mat4_translate(&CurPanelDesc.placement, &shift);
      ASSERT_EQ(PanelRebuild(old), 3);
      made = scene_state.scene_objects.last;
    } else {
      PanelDesc moved;
      ASSERT_EQ(PanelDescFromObject(old, &moved, 0), 1);
      mat4_translate(&moved.placement, &shift);
      // The slot names the panel that is already shown. The build must replace it in the scene and
      // leave the new object in the slot.
      made = old;
      ASSERT_EQ(PanelDescBuildBody(&moved, &made, 0), 1);
      ASSERT_EQ(scene_state.scene_objects.last, made);
    }
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(picked_at({1350, 0, 0}), made);
    // The middle of the right edge after the shift: x = 1000 + 700, y = 450 / 2. The picks aim at
    // edges, where the panel's lines are drawn.
    EXPECT_EQ(picked_at({1700, 225, 0}), made);
    EXPECT_EQ(picked_at({350, 0, 0}), nullptr);
    // Clears the scene and the history and starts the journal again, so the second way begins from
    // the state SetUp left.
    obj_destroy_list(&scene_state.scene_objects);
    undo_free_history();
    undo_start_journal();
  }
}

// While the sheet is open its preview copy stands in the panel's place and
// is what a point there picks; the panel the sheet hid is picked there again
// after a cancel and after an accepted sheet whose rebuild fails.
ENT_HEADER* g_picked_in_sheet = nullptr;
// Filled in by the sheet hook while the sheet is open, and compared after the dialog has returned.
ENT_HEADER* g_preview_in_sheet = nullptr;
// What the hook returns: 0 for a cancelled sheet, 1 for an accepted one.
int g_sheet_answer = 0;

TEST_F(PanelDrawnTest, TheSheetsPreviewIsPickedAndThePanelAgainAfterIt) {
  // The hook is a lambda without captures, so it passes its findings out through the globals. It
  // picks while the preview is in place, a moment the test cannot reach from outside.
  furn_elem_seams.panel_command.sheet_run = [](PanelDesc* d, ENT_HEADER** preview, int, std::int32_t*) {
    g_preview_in_sheet = *preview;
    g_picked_in_sheet = picked_at({350, 0, 0});
    if (g_sheet_answer == 1) d->shape = 77;  // no such shape: the rebuild fails
    return g_sheet_answer;
  };
  for (const int answer : {0, 1}) {
    SCOPED_TRACE(answer);
    g_sheet_answer = answer;
    ENT_HEADER* panel = free_panel_in_scene();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(PanelDescFromObject(panel, &CurPanelDesc, 0), 1);
    ASSERT_EQ(PanelEditInDialog(panel, &CurPanelDesc, -1, nullptr), answer);
    // The dialog itself does not rebuild; the caller does so after an accepted sheet. The spoiled
    // shape makes that fail, and the panel must be visible again all the same.
    if (answer == 1) {
      EXPECT_EQ(PanelRebuild(panel), 0);
    }
    ASSERT_NE(g_preview_in_sheet, nullptr);
    EXPECT_NE(g_preview_in_sheet, panel);
    EXPECT_EQ(g_picked_in_sheet, g_preview_in_sheet);
    EXPECT_EQ(picked_at({350, 0, 0}), panel);
    EXPECT_EQ(scene_state.scene_objects.count, 1);
    obj_destroy_list(&scene_state.scene_objects);
  }
  furn_elem_seams.panel_command.sheet_run = nullptr;
  g_picked_in_sheet = g_preview_in_sheet = nullptr;
}

}  // namespace

// ---- The outline in the figure editor (over the command loop's views)

namespace {

// Adds to the modelling environment what a panel edited in the figure editor needs: the core undo
// kinds, the panel registry, the named tables and the panel domain. TearDown removes them before
// the base class goes.
class PanelOutlineEditTest : public modelling_test::ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    if (HasFatalFailure()) return;
    int n = 0;
    const UNDO_KIND_ROW* rows = undo_core_kinds(&n);
    for (int k = 0; k < n; ++k) undo_kind_add(rows[k].code, rows[k].size, rows[k].redraw_flags, rows[k].handler);
    pnl_registry_init();
    named_tables_seams_install();
    pdomain_install();
  }
  void TearDown() override {
    named_tables_seams_remove();
    pnl_registry_free();
    undo_kinds_clear();
    undo_clear_history();
    ModellingTest::TearDown();
  }
};

TEST_F(PanelOutlineEditTest, TheOutlineEditedInTheFigureEditorBecomesTheFreeOutline) {
  PanelDesc d;
  furn_test::drawn_rectangle_desc(&d, 700, 450);
  d.outline_kind = PANEL_RECT;
  d.slots.resize(1);
  ENT_HEADER* preview = nullptr;
  {
    // The corner at 700,0 is picked, then moved to 700,100, and the editor is closed. The feed
    // lives in its own block, so the scripted input ends with the edit.
    macro_test::Feed feed{"700,0,0", "700,100,0", "done"};
    // Item 0 stands for the outline itself; 3 means that the edit was made and a preview was
    // built.
    EXPECT_EQ(PanelEditShapeItem(&d, &preview, 0), 3);
  }
  ASSERT_NE(preview, nullptr);
  // The preview belongs to the caller here and is destroyed by hand. The pointer is cleared
  // because the last check expects it to stay null when nothing is edited.
  obj_destroy(preview, nullptr);
  preview = nullptr;
  EXPECT_EQ(d.shape, PANEL_FREE);
  EXPECT_EQ(d.outline_kind, PANEL_FREE);
  CONTOUR outline{};
  double corners[8];
  ASSERT_EQ(draft_outline(&d.section, &outline, corners), 1);
  bool moved = false, old = false;
  for (std::int32_t i = 0; i < outline.point_count; ++i) {
    // Looks through all points for the corner's new place and its old one. Both results matter:
    // finding the old corner too would mean a point was added instead of moved.
    moved |= std::fabs(outline.points[i].x - 700) < 1e-9 && std::fabs(outline.points[i].y - 100) < 1e-9;
    old |= std::fabs(outline.points[i].x - 700) < 1e-9 && std::fabs(outline.points[i].y) < 1e-9;
  }
  cnt_free_points(&outline);
  EXPECT_TRUE(moved);
  EXPECT_FALSE(old);
  // An item the panel lacks edits nothing.
  EXPECT_EQ(PanelEditShapeItem(&d, &preview, d.outline_item + 1), 0);
  EXPECT_EQ(preview, nullptr);
}

// The points of the built outline's second contour (a cut-out's hole).
std::vector<D_POINT> hole_points(PanelDesc* d) {
  CONTOUR c{};
  double corners[8], size = 0;
  std::int32_t failures = 0;
  std::vector<D_POINT> out;
  if (!pnl_outline_build(&d->section, &c, corners, &size, &failures)) return out;
  // Contour 0 is the outer one. Points are taken from the start of contour 1 to the end, so with
  // several holes their points would come together in one list.
  if (c.contour_count > 1)
    for (std::int32_t i = c.starts[1]; i < c.point_count; ++i) out.push_back({c.points[i].x, c.points[i].y, 0});
  cnt_free_points(&c);
  return out;
}

// Compares with a tolerance, since the points have passed through typed text and the item's
// placement.
bool has_point(const std::vector<D_POINT>& points, double x, double y) {
  for (const D_POINT& p : points)
    if (std::fabs(p.x - x) < 1e-6 && std::fabs(p.y - y) < 1e-6) return true;
  return false;
}

// Writes a point as the user would type it, with z always 0: 350 and 200 give "350,200,0". The
// format keeps six significant digits, enough for the coordinates used here.
std::string typed(double x, double y) {
  char line[64];
  std::snprintf(line, sizeof line, "%g,%g,0", x, y);
  return line;
}

TEST_F(PanelOutlineEditTest, ACutOutIsEditedInItsOwnPlaceOnThePanel) {
  const SHAPE_KIND_ROW rectangle{1000, &shape_rectangle, nullptr, &furn_test::rectangle_corners};
  // The cut-out is stored as parameters of kind 1000, so a generator for that kind must be
  // registered before its contour can be built.
  pnl_generators_register(&rectangle, 1);
  PanelDesc d;
  furn_test::drawn_rectangle_desc(&d, 700, 450);
  d.shape = d.outline_kind = PANEL_FREE;
  const double wh[2] = {100, 50};
  PNL_PLACE at{};
  at.mode = 9, at.a[0] = 300, at.a[1] = 200, at.flags = PNL_CUT;
  const std::int32_t item = pnl_op_add_from_params(&d.section, 1000, sizeof wh, wh, &at);
  ASSERT_GT(item, 0);
  // The hole's corner is read from the built outline, in panel coordinates, and typed back in that
  // form. This shows that the item is edited where it lies on the panel and not around its own
  // origin.
  const std::vector<D_POINT> before = hole_points(&d);
  ASSERT_GE(before.size(), 4u);
  const D_POINT corner = before[0];
  ENT_HEADER* preview = nullptr;
  {
    macro_test::Feed feed{typed(corner.x, corner.y), typed(corner.x, corner.y - 30), "done"};
    // Passing the item's number edits the cut-out alone; the outline kind checked at the end stays
    // as it was.
    EXPECT_EQ(PanelEditShapeItem(&d, &preview, item), 3);
  }
  ASSERT_NE(preview, nullptr);
  obj_destroy(preview, nullptr);
  const std::vector<D_POINT> after = hole_points(&d);
  EXPECT_TRUE(has_point(after, corner.x, corner.y - 30));
  EXPECT_FALSE(has_point(after, corner.x, corner.y));
  EXPECT_EQ(d.outline_kind, PANEL_FREE);
}

// The sheet asks for the outline to be edited (answer 2), then is accepted.
int g_sheet_calls = 0;
int sheet_edits_outline(PanelDesc*, ENT_HEADER**, int, std::int32_t* item) {
  // The counter is compared before it is raised: the first call sees 0 and asks for the edit of
  // item 0, the outline, and the next call accepts.
  if (g_sheet_calls++ > 0) return 1;
  *item = 0;
  return 2;
}

TEST_F(PanelOutlineEditTest, TheSheetsOutlineEditReplacesTheOutlineOfThePanelsCopy) {
  PanelDesc d;
  furn_test::drawn_rectangle_desc(&d, 700, 450);
  d.shape = d.outline_kind = PANEL_FREE;
  ENT_HEADER* panel = PanelDescMakeObject(&d, nullptr);
  ASSERT_NE(panel, nullptr);
  lst_append_in_slot(0, &scene_state.scene_objects, panel);
  // Kept for comparison, because the panel is hidden behind its preview during the dialog and must
  // get the same flags back.
  const std::uint32_t flags = panel->flags;
  furn_elem_seams.panel_command.sheet_run = &sheet_edits_outline;
  g_sheet_calls = 0;
  int accepted = 0;
  {
    // Empties the messages, so the search for the refused word sees only what this edit says.
    shown();
    // Restricted: no contour may be taken out of the figure.
    macro_test::Feed feed{"extract", "700,450,0", "800,450,0", "done"};
    // The edited outline comes back in the descriptor; the panel object is not changed by the
    // dialog.
    accepted = PanelEditInDialog(panel, &d, -1, nullptr);
  }
  // The word was refused (said back), the edit went on.
  bool refused = false;
  for (const std::string& line : shown()) refused = refused || line.find(": extract") != std::string::npos;
  EXPECT_TRUE(refused);
  furn_elem_seams.panel_command.sheet_run = nullptr;
  EXPECT_EQ(accepted, 1);
  // The sheet must open a second time after the outline edit, since that edit does not count as
  // accepting it.
  EXPECT_EQ(g_sheet_calls, 2);
  // The preview copy is gone; the panel itself waits, as it was, for the rebuild.
  ASSERT_EQ(scene_state.scene_objects.count, 1);
  EXPECT_EQ(scene_state.scene_objects.first, panel);
  EXPECT_EQ(panel->flags, flags);
  CONTOUR outline{};
  double corners[8];
  ASSERT_EQ(draft_outline(&d.section, &outline, corners), 1);
  std::vector<D_POINT> points;
  for (std::int32_t i = 0; i < outline.point_count; ++i) points.push_back({outline.points[i].x, outline.points[i].y, 0});
  cnt_free_points(&outline);
  // The edit moved the corner from 700,450 to 800,450, so the descriptor must hold the new point
  // and no longer the old one.
  EXPECT_TRUE(has_point(points, 800, 450));
  EXPECT_FALSE(has_point(points, 700, 450));
  // Unlinked before it is destroyed, so the scene list does not keep a pointer to a freed object.
  lst_remove(&scene_state.scene_objects, panel);
  obj_destroy(panel, nullptr);
}

}  // namespace
