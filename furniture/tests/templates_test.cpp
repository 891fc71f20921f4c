// Element templates over the demo catalogue: descriptions filled from
// templates by kind, cleared ends, value copies that share nothing, the
// creation options choosing their placing step from the template (the steps
// and dialogs recorded through the element seams), and the dialog's refusal
// of an unknown sub-kind.
#include "furniture/elements/templates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "furniture/elements/balustrade.h"
#include "furniture/elements/runs.h"
#include "furniture/elements/seams.h"
#include "furniture/state/long_state.h"
#include "furniture/tests/demo_catalogue_fixture.h"
#include "macro/request.h"

namespace templates_test {

using furn_test::demo_oid;
const OID kSheet = demo_oid("{A0000000-0000-0000-0000-000000000001}");
const OID kPlank = demo_oid("{A0000000-0000-0000-0000-000000000007}");
const OID kWorktop = demo_oid("{E0000000-0000-0000-0000-000000000001}");
// An element for which the catalogue gives no width.
const OID kUnknown = demo_oid("{E0000000-0000-0000-0000-000000000077}");

// What the placing steps and dialogs were asked, in order.
std::vector<std::string> g_calls;
std::vector<int> g_step_answers;  // each step's answer in turn (6: another option)
// Option ids the user is taken to pick, one used up by each answer of 6.
std::vector<std::int32_t> g_chosen;
// Lines sent to the message window, caught through its seam.
std::vector<std::string> g_lines;

// Common to all recorded steps and the dialog: notes the call and gives the next scripted answer,
// or 3 when the script has run out. An answer of 6 also places the next id from g_chosen in
// inp_answer, where the option code finds the state to go on with.
int answer(const std::string& call) {
  g_calls.push_back(call);
  if (g_step_answers.empty()) return 3;
  const int r = g_step_answers.front();
  g_step_answers.erase(g_step_answers.begin());
  if (r == 6 && !g_chosen.empty()) {
    inp_answer.chosen_id = g_chosen.front();
    g_chosen.erase(g_chosen.begin());
  }
  return r;
}

// Runs the option code with each placing step, the dialog and the message window replaced by
// recorders. All of these, the templates and CurElemDesc are global, so SetUp starts them afresh
// and TearDown puts them back.
class TemplatesTest : public furn_test::DemoCatalogueOver<::testing::Test> {
 protected:
  void SetUp() override {
    DemoCatalogueOver::SetUp();
    if (HasFatalFailure()) return;
    g_calls.clear(), g_step_answers.clear(), g_chosen.clear(), g_lines.clear();
    furn_long_state_reset();
    ElemDescCopy(&CurElemDesc, ElemDesc{});
    FURN_ELEM_PLACING_SEAMS& p = furn_elem_seams.placing;
    p.between_cabinets = [](int sub_kind) { return answer("between " + std::to_string(sub_kind)); };
    p.auto_menu = [] { return answer("auto"); };
    p.by_points = [] { return answer("points"); };
    p.pick_cabinets = [] { return answer("cabinets"); };
    // The text is mode, sub-kind and flag in that order, so "run 1 7 0" is mode 1 for sub-kind 7
    // with flag 0.
    p.profile_run = [](int mode, int sub_kind, int flag) {
      return answer("run " + std::to_string(mode) + " " + std::to_string(sub_kind) + " " + std::to_string(flag));
    };
    // The dialog doubles the second size and confirms.
    furn_elem_seams.dialogs.params_dialog_run = [](ElemDesc* d, int) {
      // The change is made before the answer is known, so a cancelled dialog leaves a changed
      // description behind, and the tests can see whether it was wrongly kept.
      d->panel.sizes[1] *= 2;
      // Only an answer of 3 confirms. A scripted 2 makes the dialog return 0, as if cancelled.
      return answer("dialog " + std::to_string(d->sub_kind)) == 3 ? 1 : 0;
    };
    // Saved before collecting and muting are switched off, which is needed for lines to reach the
    // window seam.
    msg_saved_ = msg_state;
    msg_state.msg_collect = 0, msg_state.msg_mute = 0;
    msg_seams_ = msg_seams;
    msg_seams.msg_window_add_line = [](const char* text, int) { g_lines.push_back(text); };
  }
  void TearDown() override {
    msg_seams = msg_seams_;
    msg_state = msg_saved_;
    furn_elem_seams = FURN_ELEM_SEAMS{};
    furn_long_state_reset();
    ElemDescFree(&CurElemDesc);
    DemoCatalogueOver::TearDown();
  }
  // A panel template with a distinct value in nearly every field, so that a test can tell from a
  // result whether it was copied, cleared or taken from the catalogue. The width of 77 differs
  // from the catalogue's 600 for this reason.
  static ElemDesc panel_template(const OID& element) {
    ElemDesc t;
    t.kind = ELEM_PANEL, t.sub_kind = 0;
    t.element = obj_id_of(element);
    t.panel.material = obj_id_of(kSheet);
    t.panel.sizes[0] = 1234, t.panel.sizes[1] = 77, t.panel.sizes[2] = 30, t.panel.sizes[3] = 40;
    t.panel.sides[2].value = 5;
    t.panel.sides[1].attach.flags = ATTACH_PROFILE;
    t.panel.corners[3].attach.flags = ATTACH_SHAPE;
    t.panel.corners[3].cut = ElemCornerCut{2, {20, 30, 0, 0}};
    t.common_int = 4;
    t.editing = LONG_OPT_BY_POINTS;
    return t;
  }
  MSG_STATE msg_saved_{};
  MSG_SEAMS msg_seams_{};
};

// A panel takes most fields from the template but not its length, width or editing state. A
// straight profile takes only its profile and element on a cleared block, and other kinds are
// copied whole. The targets are filled with odd values first, so that a field left alone can be
// told from one that was set.
TEST_F(TemplatesTest, DescriptionsFromTemplatesByKind) {
  const ElemDesc tmpl = panel_template(kWorktop);
  for (int with_ends : {0, 1}) {
    SCOPED_TRACE(with_ends);
    ElemDesc d;
    d.editing = 17319;
    // Left in place to show that the length is set to 0 and not merely skipped.
    d.panel.sizes[0] = 999;
    ElemDescFromTemplate(&d, tmpl, with_ends);
    EXPECT_EQ(d.kind, ELEM_PANEL);
    EXPECT_EQ(d.panel.sizes[0], 0);    // the length is the placing step's
    EXPECT_EQ(d.panel.sizes[1], 600);  // the catalogue width, not the template's
    EXPECT_EQ(d.panel.sizes[2], 30);
    EXPECT_EQ(d.panel.material, tmpl.panel.material);
    EXPECT_EQ(d.element, tmpl.element);
    EXPECT_EQ(d.common_int, 4);
    EXPECT_EQ(d.panel.sides[1].attach, tmpl.panel.sides[1].attach);
    EXPECT_EQ(d.panel.corners[3].attach, tmpl.panel.corners[3].attach);
    // The attachments are copied either way. Only the cut type and the side value depend on
    // with_ends.
    EXPECT_EQ(d.panel.corners[3].cut.type, with_ends ? 2 : 0);
    EXPECT_EQ(d.panel.sides[2].value, with_ends ? 5 : 0);
    EXPECT_EQ(d.editing, 17319);  // its own editing state
  }
  // A width the catalogue cannot give is 600.
  ElemDesc d;
  ElemDescFromTemplate(&d, panel_template(kUnknown), 0);
  EXPECT_EQ(d.panel.sizes[1], 600);

  // A straight profile: its profile and element on a cleared block.
  ElemDesc profile;
  profile.kind = ELEM_PROFILE, profile.sub_kind = 4;
  profile.profile.profile = obj_id_of(kPlank);
  profile.profile.length = 800, profile.profile.start.mitre = 1;
  ElemDesc into;
  into.profile.length = 50, into.profile.arc[1] = 7, into.editing = 28608;
  // Ends are asked for here, yet the start mitre comes out 0: for a straight profile the flag does
  // not bring the template's ends over.
  ElemDescFromTemplate(&into, profile, 1);
  EXPECT_EQ(into.kind, ELEM_PROFILE);
  EXPECT_EQ(into.sub_kind, 4);
  EXPECT_EQ(into.profile.profile, profile.profile.profile);
  EXPECT_EQ(into.profile.length, 0);
  EXPECT_EQ(into.profile.start.mitre, 0);
  // The clearing of the profile block does not reach the arc values, so the earlier 7 stays.
  EXPECT_EQ(into.profile.arc[1], 7);
  EXPECT_EQ(into.editing, 28608);

  // Any other kind: the whole record, editing state too.
  ElemDesc rail;
  rail.kind = ELEM_BALUSTRADE, rail.sub_kind = 7, rail.editing = 28633, rail.rail.dims[RAIL_STEP] = 120;
  ElemDescFromTemplate(&into, rail, 0);
  EXPECT_EQ(into.kind, ELEM_BALUSTRADE);
  EXPECT_EQ(into.rail.dims[RAIL_STEP], 120);
  EXPECT_EQ(into.editing, 28633);
}

// Covers three helpers: the deep copy, the clearing of ends by kind, and the shifting of slots
// along a panel.
TEST_F(TemplatesTest, CopiesShareNothingAndEndsClear) {
  ElemDesc tmpl = panel_template(kWorktop);
  tmpl.panel_part.slots.push_back(PanelSlot{0, 0, 1, 10, 20, 5, 100, 300, 0, 1});
  ElemDesc copy;
  ElemDescCopy(&copy, tmpl);
  copy.panel_part.slots[0].along = 1;
  // The copy is changed and then freed before the template is looked at, so shared slot storage
  // would show as a wrong value or a lost slot.
  ElemDescFree(&copy);
  ASSERT_EQ(tmpl.panel_part.slots.size(), 1u);
  EXPECT_EQ(tmpl.panel_part.slots[0].along, 100);

  const struct {
    int kind;
  } kinds[] = {{ELEM_PANEL}, {ELEM_PROFILE}, {ELEM_BENT_PROFILE}, {ELEM_BALUSTRADE}};
  for (const auto& k : kinds) {
    // Each description has its panel, profile and rail blocks all filled, whatever its kind, so
    // clearing the wrong block would be noticed.
    ElemDesc d = panel_template(kWorktop);
    d.kind = k.kind;
    d.profile.start.mitre = d.profile.finish.mitre = 1;
    d.rail.start.mitre = 1;
    ElemDescClearEnds(&d);
    const bool panel = k.kind == ELEM_PANEL, profile = k.kind == ELEM_PROFILE || k.kind == ELEM_BENT_PROFILE;
    EXPECT_EQ(d.panel.corners[3].cut.type, panel ? 0 : 2) << k.kind;
    EXPECT_EQ(d.panel.sizes[2], panel ? 0 : 30) << k.kind;
    EXPECT_EQ(d.panel.corners[3].cut.v[0], 20) << k.kind;  // the cut's sizes stay
    // Both mitres are 1, so the sum is 2 when untouched and 0 only when both ends were cleared.
    EXPECT_EQ(d.profile.start.mitre + d.profile.finish.mitre, profile ? 0 : 2) << k.kind;
    // The rail's mitre stays even for a balustrade, so clearing the ends does nothing for that
    // kind.
    EXPECT_EQ(d.rail.start.mitre, 1) << k.kind;
  }

  // Slots on the start side (1, 9, -1) or on the far side (5) move.
  ElemDesc d;
  for (int position : {1, 9, -1, 5, 3}) d.panel_part.slots.push_back(PanelSlot{0, 0, position, 0, 0, 0, 100, 0, 0, 1});
  // The second argument picks the side: 1 moves the slots at positions 1, 9 and -1 from 100 to
  // 140, and 0 moves the slot at 5 from 100 to 90. Position 3 belongs to neither side and stays at
  // 100.
  ElemPanelShiftItems(&d, 1, 40);
  ElemPanelShiftItems(&d, 0, -10);
  const double along[] = {140, 140, 140, 90, 100};
  for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(d.panel_part.slots[k].along, along[k]) << k;
}

// The template's editing field holds the placing step to start with. Here 0 means not chosen yet,
// and each sub-kind then has its own first step: between cabinets for 0, by points for 1.
TEST_F(TemplatesTest, FirstUsesAndTheChosenStepAreRemembered) {
  furn_long_state.templates[0] = panel_template(kWorktop);
  furn_long_state.templates[0].editing = 0;
  furn_long_state.templates[1] = panel_template(kWorktop);
  furn_long_state.templates[1].sub_kind = 1, furn_long_state.templates[1].editing = 0;
  EXPECT_EQ(ElemOptionSub0(), 3);
  EXPECT_EQ(ElemOptionSub1(), 3);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"between 0", "points"}));

  // The user switches worktops to picked cabinets: stored, and the next use
  // starts there even after cornices ran by points.
  g_calls.clear();
  // The first step answers 6, which switches to the id in g_chosen, and the step started for that
  // id answers 3. One call of ElemOptionSub0 thus records two steps.
  g_step_answers = {6, 3};
  g_chosen = {LONG_OPT_PICK_CABINETS};
  EXPECT_EQ(ElemOptionSub0(), 3);
  EXPECT_EQ(furn_long_state.templates[0].editing, LONG_OPT_PICK_CABINETS);
  // The template began with a width of 77. The description filled from it, with the catalogue's
  // 600, has been stored back.
  EXPECT_EQ(furn_long_state.templates[0].panel.sizes[1], 600);
  EXPECT_EQ(ElemOptionSub1(), 3);
  EXPECT_EQ(ElemOptionSub0(), 3);
  // The first two entries come from the switch, "points" from the cornice, and the last from the
  // worktop starting at its remembered step.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"between 0", "cabinets", "points", "cabinets"}));

  // The parameters state opens the dialog once and ends with its answer;
  // the edited description becomes the template.
  g_calls.clear();
  furn_long_state.templates[1].editing = LONG_OPT_PARAMETERS;
  furn_long_state.templates[1].panel.sizes[1] = 300;
  EXPECT_EQ(ElemOptionSub1(), 3);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"dialog 1"}));
  // The dialog doubled 300 to 600. The width was not taken from the catalogue first, or the result
  // would be 1200.
  EXPECT_EQ(furn_long_state.templates[1].panel.sizes[1], 600);
  g_calls.clear();
  g_step_answers = {2};
  // The dialog's 0 becomes the option's answer. Its doubled width of 1200 stays in the working
  // description and does not reach the template.
  EXPECT_EQ(ElemOptionSub1(), 0);
  EXPECT_EQ(furn_long_state.templates[1].panel.sizes[1], 600);  // cancelled: unchanged

  // An unknown state answers 0 at once and stores nothing.
  g_calls.clear();
  furn_long_state.templates[1].editing = 12345;
  EXPECT_EQ(ElemOptionSub1(), 0);
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(furn_long_state.templates[1].editing, 12345);

  // Without the placing steps the user is told and nothing happens.
  furn_elem_seams.placing = FURN_ELEM_PLACING_SEAMS{};
  furn_long_state.templates[1].editing = 0;
  EXPECT_EQ(ElemOptionSub1(), 0);
  ASSERT_FALSE(g_lines.empty());
  EXPECT_NE(g_lines.back().find(txt_res_field(5367, 0)), std::string::npos);
}

// Checks which profile run each remembered state leads to, and the sizes a baluster start puts
// back.
TEST_F(TemplatesTest, ProfileOptionsAndBalusterResets) {
  // A reference to the stored template, so the later changes through it act on what the option
  // reads.
  ElemDesc& rail = furn_long_state.templates[7];
  rail.kind = ELEM_BALUSTRADE;
  const double dims[10] = {50, 900, 40, 60, 60, 40, 140, 1500, 0, 35};
  std::copy(dims, dims + 10, rail.rail.dims);
  furn_long_state.templates[6].kind = ELEM_PROFILE;
  // A bent run sets the last flag. For sub-kind 6 it also asks for sub-kind 4 in the call, while
  // for balusters the sub-kind stays 7.
  const struct {
    int sub_kind;
    std::int16_t state;
    const char* call;
  } cases[] = {{7, 0, "run 0 7 0"},           {7, LONG_OPT_BETWEEN_CABINETS, "run 1 7 0"},
               {7, LONG_OPT_BENT, "run 0 7 1"}, {6, LONG_OPT_BENT, "run 0 4 1"},
               {6, LONG_OPT_BY_POINTS, "run 0 6 0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    g_calls.clear();
    furn_long_state.templates[c.sub_kind].editing = c.state;
    EXPECT_EQ(c.sub_kind == 7 ? ElemOptionBalusters() : ElemOptionSub6(), 3);
    EXPECT_EQ(g_calls, std::vector<std::string>{c.call});
    // Even where the run was asked for sub-kind 4, the current description keeps the option's own
    // sub-kind 6.
    EXPECT_EQ(CurElemDesc.sub_kind, c.sub_kind);
  }
  // Every baluster start resets the step, the rail heights and the radius,
  // whatever the template held.
  rail.rail.dims[RAIL_STEP] = 300, rail.rail.dims[RAIL_TOP] = 70, rail.rail.dims[RAIL_RADIUS] = 10;
  rail.editing = 0;
  EXPECT_EQ(ElemOptionBalusters(), 3);
  // Read from the stored template, so the reset values must have been saved and not just used for
  // the run. The step goes from 300 to 50, the top rail from 70 to 15 and the radius from 10 to
  // 200, while the height of 900 is kept.
  const double* got = furn_long_state.templates[7].rail.dims;
  EXPECT_EQ(got[RAIL_STEP], 50);
  EXPECT_EQ(got[RAIL_TOP], 15);
  EXPECT_EQ(got[RAIL_BOTTOM], 15);
  EXPECT_EQ(got[RAIL_RADIUS], 200);
  EXPECT_EQ(got[RAIL_HEIGHT], 900);
}

TEST_F(TemplatesTest, ParamsDialogRefusesAnUnknownSubKind) {
  ElemDesc d = panel_template(kWorktop);
  // One past the last sub-kind, as the templates run from 0 to 9.
  d.sub_kind = 10;
  EXPECT_EQ(ElemParamsDialog(&d, 1, 0), 0);
  EXPECT_EQ(d.filled, 1);
  // The refusal comes before the dialog is opened, and the message names the number that was
  // refused.
  EXPECT_TRUE(g_calls.empty());
  ASSERT_FALSE(g_lines.empty());
  EXPECT_NE(g_lines.back().find(txt_res_field(29668, 0)), std::string::npos);
  EXPECT_NE(g_lines.back().find("10"), std::string::npos);

  d.sub_kind = 2;
  // A confirmed dialog, which itself returns 1, is answered as 3 here. The width of 77 doubled to
  // 154 shows that the edit went into the caller's own description.
  EXPECT_EQ(ElemParamsDialog(&d, 0, 0), 3);
  EXPECT_EQ(d.panel.sizes[1], 154);
}

TEST_F(TemplatesTest, TemplatesStartFromTheKindAndTheDefaultElement) {
  ElemTemplatesInit();
  // The kind for each sub-kind, by position: 0 to 2 are panels, 7 is the balustrade and the rest
  // are profiles. They are written as plain numbers, so renumbering the kinds would fail here.
  const int kinds[10] = {1, 1, 1, 2, 2, 2, 2, 4, 2, 2};
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(furn_long_state.templates[k].kind, kinds[k]) << k;
    EXPECT_EQ(furn_long_state.templates[k].sub_kind, k);
    // Zero makes the first use of each option pick its own default step.
    EXPECT_EQ(furn_long_state.templates[k].editing, 0);
  }
}

}  // namespace templates_test
