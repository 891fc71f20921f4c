// The selection prompt over a real scene: objects typed by reference, the
// options answered on command lines, and clicks on lines drawn in view 1.
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "input/click/click_latch.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "input/select/typeset.h"
#include "scene/blocks/selection.h"
#include "scene/select/select.h"
#include "macro/obj_refs.h"
#include "macro/tests/macro_scene_env.h"
#include "render/displist/dl_format.h"
#include "render/views/view_coords.h"
#include "ui/select/hover_pick.h"
#include "ui/select/sel_prompt.h"
#include "ui/tests/scene_fixture.h"

namespace {

using macro_test::said;

// Lines the reader hands over: "<click x y>" and "<shift-click x y>" latch a
// click in the Scene and answer with an empty line, "<throw>" throws.
std::vector<std::string> g_sel_feed;
constexpr int kStaleRefusal = 12704;
// The hover drawing each request had installed, and its pick mode.
struct SelHover {
  ReqPointFn hover;
  HOVER_PICK_MODE mode;
};
std::vector<SelHover> g_sel_hovers;
int sel_fed_line(const char*, const std::int32_t*, const std::int32_t*, const char*, ReqLineFn, int) {
  g_sel_hovers.push_back({inp_req.point_callback, hover_pick_state.hover_pick_mode});
  if (g_sel_feed.empty()) return REQ_END;
  const std::string next = g_sel_feed.front();
  g_sel_feed.erase(g_sel_feed.begin());
  if (next == "<throw>") throw std::runtime_error("reader failed");
  int x = 0, y = 0;
  if (std::sscanf(next.c_str(), "<click %d %d>", &x, &y) == 2 ||
      std::sscanf(next.c_str(), "<shift-click %d %d>", &x, &y) == 2) {
    inp_click_set(x, y, next[1] == 's' ? INP_KEY_SHIFT : 0);
    cmd_line.line[0] = '\0';
    cmd_line.pc = 0;
    return 3;
  }
  // "<stale>q1": a refusal left over from elsewhere (as a hover leaves one), then q1.
  std::string text = next;
  if (text.rfind("<stale>", 0) == 0) {
    sel_state.reject_message = kStaleRefusal;
    text.erase(0, 7);
  }
  std::snprintf(cmd_line.line, sizeof cmd_line.line, "%s", text.c_str());
  cmd_line.pc = 0;
  return text.empty() ? REQ_DONE : 3;
}

class SelPromptTest : public macro_test::MacroSceneTest {
 protected:
  void SetUp() override {
    MacroSceneTest::SetUp();
    if (HasFatalFailure()) return;
    scene_test::two_views();
    saved_reader_ = macro_seams.read_line;
    macro_seams.read_line = &sel_fed_line;
    sel_prompt_state.sel_finish_after_one_setting = 0;
    sel_prompt_state.sel_auto_window = 0;
  }
  void TearDown() override {
    macro_seams.read_line = saved_reader_;
    g_sel_feed.clear();
    inp_click_clear();
    sel_unhighlight_all();
    lst_init(&scene_state.scene_selection);
    views_free();
    MacroSceneTest::TearDown();
  }

  // A line in the scene from (x1, y1) to (x2, y2), named in the macro as name
  // and drawn into view 1's display list.
  ENT_HEADER* add_line(const char* name, double x1, double y1, double x2, double y2) {
    ENT_HEADER* e = obj_alloc(OT_LINE);
    *ent_data_as<LINE_DATA>(e) = LINE_DATA{{x1, y1, 0}, {x2, y2, 0}};
    lst_append_in_slot(0, &scene_state.scene_objects, e);
    const std::int32_t ref = mac_ref_number(e);
    const MAC_REF var = mac_lookup_var(name, 0, 0);
    EXPECT_TRUE(var && mac_store_value(var, MAC_OBJECT, &ref));
    D_POINT a{x1, y1, 0}, b{x2, y2, 0}, va, vb;
    view_world_to_view(&a, &va);
    view_world_to_view(&b, &vb);
    std::uint8_t p[16];
    dl_encode_object({e, e->type, 7, 0, 0}, p);
    BSTREAM* list = &views_state.view_array[0].display_list;
    if (list->total == 0) {  // a record first, so that the stream has a chunk to point into
      const std::uint8_t attr[1] = {3};
      EXPECT_TRUE(dl_put_record(list, DL_ATTR, attr));
    }
    const BSTREAM_POS at = bstream_tell(list);
    e->view_pos[0] = {at.chunk, at.offset, 0};  // where the window test finds its entry
    EXPECT_TRUE(dl_put_record(list, DL_OBJECT, p));
    const float s[4] = {static_cast<float>(va.x), static_cast<float>(va.y), static_cast<float>(vb.x),
                        static_cast<float>(vb.y)};
    dl_encode_segment(s, p);
    EXPECT_TRUE(dl_put_record(list, DL_SEGMENT, p));
    return e;
  }
  void end_lists() { EXPECT_TRUE(dl_put_record(&views_state.view_array[0].display_list, DL_END, nullptr)); }
  // The click text at a world point.
  static std::string click_at(double x, double y, bool shift = false) {
    D_POINT w{x, y, 0}, v;
    view_world_to_view(&w, &v);
    std::int16_t sx = 0, sy = 0;
    view_project_xy(&v, &sx, &sy);
    return std::string(shift ? "<shift-click " : "<click ") + std::to_string(sx) + " " + std::to_string(sy) + ">";
  }
  // Runs the prompt on the lines.
  // Without keep, the last run's selection is consumed first, as a command does.
  int run(std::vector<std::string> lines, int many_per_pick = 0, bool keep = false) {
    if (!keep) {
      sel_unhighlight_all();
      lst_init(&scene_state.scene_selection);
    }
    g_sel_feed = std::move(lines);
    sel_reset_request();
    shown();
    return sel_select_objects(0, nullptr, nullptr, "Objects", many_per_pick);
  }
  static std::vector<ENT_HEADER*> selection() {
    std::vector<ENT_HEADER*> out;
    for (ENT_HEADER* e = scene_state.scene_selection.first; e; e = e->links[1].next) out.push_back(e);
    return out;
  }
  static std::string number(int id, int n) { return said(id, std::to_string(n)); }

  decltype(macro_seams.read_line) saved_reader_ = nullptr;
};

TEST_F(SelPromptTest, TheFirstPickReplacesThePreviousSelectionAndPreviousKeepsIt) {
  ENT_HEADER* a = add_line("q1", 0, 0, 10, 0);
  ENT_HEADER* b = add_line("q2", 0, 5, 10, 5);
  end_lists();
  lst_append_in_slot(1, &scene_state.scene_selection, a);  // the last command's selection
  EXPECT_EQ(run({"q2", ""}, 0, true), 3);
  EXPECT_EQ(selection(), (std::vector<ENT_HEADER*>{b}));
  EXPECT_EQ(shown(), (std::vector<std::string>{number(MSG_SEL_ADDED, 1), number(MSG_SEL_FINAL, 1)}));

  // b keeps its selected bit, as a command leaves it.
  EXPECT_EQ(run({"previous", "q2", ""}, 0, true), 3);
  EXPECT_EQ(selection(), (std::vector<ENT_HEADER*>{b}));  // b alone was the previous one
  lst_init(&scene_state.scene_selection);
  b->flags2 = 0;
  lst_append_in_slot(1, &scene_state.scene_selection, a);
  EXPECT_EQ(run({"previous", "q2", ""}, 0, true), 3);
  EXPECT_EQ(selection(), (std::vector<ENT_HEADER*>{a, b}));
  EXPECT_TRUE(a->flags2 & ENT2_SELECTED);
}

TEST_F(SelPromptTest, UndoTakesBackTheLastFiveStepsOneStepAtATime) {
  for (int i = 0; i < 16; ++i) add_line(("q" + std::to_string(i)).c_str(), 0, i * 5.0, 10, i * 5.0);
  end_lists();
  // Steps of 2, 5 and 1 objects (last n counts the selected ones as well).
  EXPECT_EQ(run({"last 2", "last 7", "last 8", "undo", "undo", "undo", ""}), 2);
  const std::vector<std::string> lines = shown();
  const std::vector<std::string> expected = {
      number(MSG_SEL_ADDED, 2),  number(MSG_SEL_ADDED, 5),  number(MSG_SEL_ADDED, 1), number(MSG_SEL_UNDONE, 1),
      number(MSG_SEL_UNDONE, 5), number(MSG_SEL_UNDONE, 2), said(MSG_SEL_NOTHING)};
  EXPECT_EQ(lines, expected);
  EXPECT_TRUE(selection().empty());

  // Six steps: the first (2 objects) falls out of the history, so the sixth
  // undo takes one object and one stays.
  EXPECT_EQ(run({"last 2", "q10", "q9", "q8", "q7", "q6", "undo", "undo", "undo", "undo", "undo", "undo", ""}),
            3);
  EXPECT_EQ(selection().size(), 1u);
  const std::vector<std::string> after = shown();
  EXPECT_EQ(after.back(), number(MSG_SEL_FINAL, 1));
}

TEST_F(SelPromptTest, CountsThatDoNotFitAreRefusedOrCutShort) {
  for (int i = 0; i < 6; ++i) add_line(("q" + std::to_string(i)).c_str(), 0, i * 5.0, 10, i * 5.0);
  end_lists();
  // A negative count is asked again; a count beyond the list stops at its start.
  EXPECT_EQ(run({"last -1", "2", "last 40", ""}), 3);
  std::vector<std::string> lines = shown();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], number(MSG_SEL_ADDED, 2));
  EXPECT_EQ(lines[2], number(MSG_SEL_ADDED, 4));
  EXPECT_EQ(selection().size(), 6u);

  // Undo after objects were removed: what is there goes, and the prompt goes on.
  EXPECT_EQ(run({"last 5", "remove", "q5", "q4", "select", "undo", "q0", ""}), 3);
  lines = shown();
  const std::vector<std::string> expected = {number(MSG_SEL_ADDED, 5),  number(MSG_SEL_REMOVED, 1),
                                             number(MSG_SEL_REMOVED, 1), number(MSG_SEL_LEFT_REMOVE, 3),
                                             number(MSG_SEL_UNDONE, 3),  number(MSG_SEL_ADDED, 1),
                                             number(MSG_SEL_FINAL, 1)};
  EXPECT_EQ(lines, expected);
}

TEST_F(SelPromptTest, APromptEndedByAnExceptionUnselectsWhatItSelected) {
  ENT_HEADER* a = add_line("q1", 0, 0, 10, 0);
  end_lists();
  EXPECT_THROW(run({"q1", "<throw>"}), std::runtime_error);
  EXPECT_TRUE(selection().empty());
  EXPECT_FALSE(a->flags2 & ENT2_SELECTED);
  // A break does the same.
  EXPECT_EQ(run({"q1", "cancel"}), 0);
  EXPECT_TRUE(selection().empty());
  EXPECT_FALSE(a->flags2 & ENT2_SELECTED);
  // A break before anything was taken leaves the last command's selection.
  lst_append_in_slot(1, &scene_state.scene_selection, a);
  EXPECT_EQ(run({"cancel"}, 0, true), 0);
  EXPECT_EQ(selection(), (std::vector<ENT_HEADER*>{a}));
}

TEST_F(SelPromptTest, TheRemoveStageStartedOverTheLastSelectionPutsBackWithoutDroppingIt) {
  ENT_HEADER* a = add_line("q1", 0, 0, 10, 0);
  ENT_HEADER* b = add_line("q2", 0, 5, 10, 5);
  ENT_HEADER* c = add_line("q3", 0, 10, 10, 10);
  end_lists();
  for (ENT_HEADER* e : {a, b, c}) sel_list_put(e);  // as the last command left them
  sel_prompt_state.sel_start_remove = 1;
  EXPECT_EQ(run({"q1", "undo", "select", ""}, 0, true), 3);
  EXPECT_EQ(selection(), (std::vector<ENT_HEADER*>{b, c, a}));
  for (ENT_HEADER* e : {a, b, c}) EXPECT_TRUE(e->flags2 & ENT2_SELECTED);
  const std::vector<std::string> lines = shown();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), number(MSG_SEL_FINAL, 3));
  for (const std::string& l : lines) EXPECT_EQ(l.find('-'), std::string::npos) << l;  // no negative count
}

TEST_F(SelPromptTest, ARefusalLeftFromElsewhereIsNotShownForAnObjectSelectedAlready) {
  add_line("q1", 0, 0, 10, 0);
  end_lists();
  EXPECT_EQ(run({"q1", "<stale>q1", ""}), 3);
  EXPECT_EQ(shown(), (std::vector<std::string>{number(MSG_SEL_ADDED, 1), number(MSG_SEL_ADDED, 0),
                                               number(MSG_SEL_FINAL, 1)}));
  EXPECT_EQ(sel_state.reject_message, 0);
}

TEST_F(SelPromptTest, TheHoverPreviewsWhatTheNextPickWouldTakeInEachStage) {
  add_line("q1", 0, 0, 10, 0);
  add_line("q2", 0, 5, 10, 5);
  end_lists();
  g_sel_hovers.clear();
  EXPECT_EQ(run({"q1", "remove", "q1", ""}, 1), 2);
  ASSERT_EQ(g_sel_hovers.size(), 4u);
  for (std::size_t i = 0; i < g_sel_hovers.size(); ++i) {
    const SelHover& h = g_sel_hovers[i];
    EXPECT_EQ(h.hover, &hover_show_picks) << i;
    EXPECT_EQ(h.mode.by, HOVER_BY_POINT) << i;
    EXPECT_EQ(h.mode.many, 1) << i;
    EXPECT_EQ(h.mode.want_selected, i >= 2 ? 1 : 0) << i;  // the remove stage previews selected objects
  }
  // The one-object prompts find the defaults again.
  EXPECT_EQ(hover_pick_state.hover_pick_mode.many, 0);
  EXPECT_EQ(hover_pick_state.hover_pick_mode.want_selected, 0);
}

TEST_F(SelPromptTest, OneClickOnTwoOverlappingLinesTakesBothOnlyWithManyPerPick) {
  ENT_HEADER* a = add_line("q1", 0, 0, 10, 0);
  ENT_HEADER* b = add_line("q2", 2, 0, 8, 0);
  end_lists();
  EXPECT_EQ(run({click_at(5, 0), ""}, 1), 3);
  EXPECT_EQ(selection(), (std::vector<ENT_HEADER*>{a, b}));
  EXPECT_EQ(run({click_at(5, 0), ""}, 0), 3);
  EXPECT_EQ(selection().size(), 1u);
  // One per pick: a click on a selected object takes the next one under the box.
  EXPECT_EQ(run({click_at(5, 0), click_at(5, 0), ""}, 0), 3);
  EXPECT_EQ(selection().size(), 2u);
  // The option switches it.
  EXPECT_EQ(run({"full", click_at(5, 0), ""}, 0), 3);
  EXPECT_EQ(selection().size(), 2u);
}

TEST_F(SelPromptTest, FinishAfterOneEndsAtTheFirstObjectUnlessShiftIsHeld) {
  add_line("q1", 0, 0, 10, 0);
  add_line("q2", 0, 20, 10, 20);
  end_lists();
  sel_prompt_state.sel_finish_after_one_setting = 1;
  EXPECT_EQ(run({click_at(5, 0), "not read"}, 1), 3);
  EXPECT_EQ(selection().size(), 1u);
  EXPECT_EQ(g_sel_feed.size(), 1u);
  // Shift keeps the prompt open: the second click adds the other line.
  EXPECT_EQ(run({click_at(5, 0, true), click_at(5, 20, true), ""}, 1), 3);
  EXPECT_EQ(selection().size(), 2u);
  // Without the setting, Shift ends it after the one object.
  sel_prompt_state.sel_finish_after_one_setting = 0;
  EXPECT_EQ(run({click_at(5, 0, true), "not read"}, 1), 3);
  EXPECT_EQ(selection().size(), 1u);
}

TEST_F(SelPromptTest, AWindowTakesWhatLiesInsideACrossingWindowWhatItCrossesToo) {
  add_line("q1", 0, 0, 10, 0);
  add_line("q2", 0, 5, 10, 5);
  add_line("q3", 0, 20, 10, 20);
  end_lists();
  EXPECT_EQ(run({"window -1,-1 11,6", ""}), 3);
  EXPECT_EQ(selection().size(), 2u);
  EXPECT_EQ(run({"window cross 5,-1 6,25", ""}), 3);
  EXPECT_EQ(selection().size(), 3u);
  EXPECT_EQ(sel_prompt_state.sel_window_mode, 2);
  // Equal corners are refused and the second is asked again.
  EXPECT_EQ(run({"window -1,19 -1,19", "11,21", ""}), 3);
  EXPECT_EQ(selection().size(), 1u);
  EXPECT_EQ(shown()[0], said(MSG_SEL_SAME_CORNER));
  // With the auto-window setting a click on empty space starts a window there.
  sel_prompt_state.sel_auto_window = 1;
  EXPECT_EQ(run({click_at(14, 12), "-0.5,-0.5", ""}), 3);
  EXPECT_EQ(selection().size(), 2u);
  sel_prompt_state.sel_auto_window = 0;
}

// With the owners checked, all and window go down into a group whose type the
// object filter leaves out and take its lines.
TEST_F(SelPromptTest, CheckedOwnersLetAllAndWindowTakeThePartsTheFilterAllows) {
  ENT_LIST members;
  lst_init(&members);
  for (double y : {0.0, 5.0}) {
    ENT_HEADER* e = obj_alloc(OT_LINE);
    *ent_data_as<LINE_DATA>(e) = LINE_DATA{{0, y, 0}, {10, y, 0}};
    lst_append_in_slot(0, &members, e);
  }
  ENT_HEADER* group = obj_make_group(&members, 0);
  ASSERT_NE(group, nullptr);
  lst_append_in_slot(0, &scene_state.scene_objects, group);
  // The group's entry in view 1: its two segments.
  BSTREAM* list = &views_state.view_array[0].display_list;
  const std::uint8_t attr[1] = {3};
  ASSERT_TRUE(dl_put_record(list, DL_ATTR, attr));
  const BSTREAM_POS at = bstream_tell(list);
  group->view_pos[0] = {at.chunk, at.offset, 0};
  std::uint8_t p[16];
  dl_encode_object({group, group->type, 7, 0, 0}, p);
  ASSERT_TRUE(dl_put_record(list, DL_OBJECT, p));
  for (double y : {0.0, 5.0}) {
    D_POINT a{0, y, 0}, b{10, y, 0}, va, vb;
    view_world_to_view(&a, &va);
    view_world_to_view(&b, &vb);
    const float seg[4] = {static_cast<float>(va.x), static_cast<float>(va.y), static_cast<float>(vb.x),
                          static_cast<float>(vb.y)};
    dl_encode_segment(seg, p);
    ASSERT_TRUE(dl_put_record(list, DL_SEGMENT, p));
  }
  end_lists();
  // A window takes each line it holds whole, also when the group sticks out.
  struct Case {
    const char* line;
    std::size_t taken;
  };
  for (const Case& c : {Case{"all", 2}, Case{"window -1,-1 11,6", 2}, Case{"window -1,-1 11,1", 1},
                        Case{"window 1,-1 11,6", 0}}) {
    sel_unhighlight_all();
    lst_init(&scene_state.scene_selection);
    g_sel_feed = {c.line, ""};
    sel_reset_request();
    sel_req.check_owners = 1;
    sel_req.root_finder = &sel_accept_picked;
    bitset_add_list(&sel_req.filter_types, {omod_table.none, OT_LINE});
    EXPECT_EQ(sel_select_objects(0, nullptr, nullptr, "Objects", 0), c.taken ? 3 : 2) << c.line;
    const std::vector<ENT_HEADER*> got = selection();
    ASSERT_EQ(got.size(), c.taken) << c.line;
    for (ENT_HEADER* e : got) EXPECT_EQ(e->owner, group) << c.line;
    if (c.taken == 1) {
      EXPECT_EQ(ent_data_as<LINE_DATA>(got[0])->start.y, 0.0) << c.line;
    }
  }
  sel_unhighlight_all();
  lst_init(&scene_state.scene_selection);
}

}  // namespace
