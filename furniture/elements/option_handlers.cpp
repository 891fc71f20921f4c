/*
 * Runs the drawing modes of sub-kinds 2, 3, 4, 5 and 9, with the global CurElemDesc as the working
 * description. A handler loads its template from furn_long_state, and run_modes then calls the
 * sub-kind's mode function, which turns the editing value into one run or dialog. Options chosen
 * during a run feed back as the next mode, and the description is stored in the template at a
 * known end. ElemOptionConfirm stands apart and only asks a question.
 */
#include "furniture/elements/option_handlers.h"

#include "core/msg/lang_text.h"
#include "frame/commands/cmdreg.h"
#include "furniture/elements/elem_desc.h"
#include "furniture/elements/panel_runs.h"
#include "furniture/elements/profile_runs.h"
#include "furniture/elements/templates.h"
#include "furniture/elements/wall_runs.h"
#include "furniture/panels/plinth_command.h"
#include "furniture/state/long_state.h"
#include "macro/request.h"
#include "macro/scanner.h"

namespace option_handlers_work {

constexpr int kConfirmPrompt = 28753;
// A bent path's radius below this is none.
constexpr double kLengthTolerance = 1e-6;

// What a mode ran to: the run's answer, or no action for the mode.
struct Step {
  // Keeps an unknown mode apart from a run that answered 0: the first leaves the template alone,
  // the second still saves it.
  bool known;
  int result;
};
constexpr Step kUnknown{false, 0};
Step ran(int result) { return {true, result}; }

Step dialog() { return ran(ElemParamsDialog(&CurElemDesc, 0, 0)); }

// The target passed by the callers equals their sub-kind, 3 for edgings and 4 for cornices.
Step profile_run(int edges, int target, int single) {
  PROFILE_RUN_PARAMS p;
  p.pick_edges = edges, p.target = target, p.single_bend = single;
  return ran(DrawProfileRun(p));
}

// A single bent piece needs a radius: none (or a negative one) is 250.
void bent_kind() {
  CurElemDesc.kind = ELEM_BENT_PROFILE;
  // A reference, so the default lands in CurElemDesc and is later saved with the template. A
  // radius of 0 becomes 250, while 120 stays.
  double& radius = CurElemDesc.profile.arc[2];
  if (radius < kLengthTolerance) radius = ELEM_DEFAULT_BEND_RADIUS;
}

Step wall_panels(std::int16_t mode) {
  switch (mode) {
    case 0:
    case LONG_OPT_BY_POINTS: return ran(DrawPanelRun(0));
    case LONG_OPT_BETWEEN_CABINETS: return ran(DrawPanelRun(1));
    case LONG_OPT_AUTO: return ran(PanelWallRunPrompt());
    case LONG_OPT_PARAMETERS: return dialog();
    default: return kUnknown;
  }
}

Step edgings(std::int16_t mode) {
  switch (mode) {
    case 0:
    case LONG_OPT_BY_POINTS: return profile_run(0, 3, 0);
    case LONG_OPT_BETWEEN_CABINETS: return profile_run(1, 3, 0);
    case LONG_OPT_PARAMETERS: return dialog();
    default: return kUnknown;
  }
}

Step cornices(std::int16_t mode) {
  switch (mode) {
    case 0:
    // The kind is set again for straight runs because an earlier bent piece leaves
    // ELEM_BENT_PROFILE in the saved template.
    case LONG_OPT_BY_POINTS: CurElemDesc.kind = ELEM_PROFILE; return profile_run(0, 4, 0);
    case LONG_OPT_BETWEEN_CABINETS: CurElemDesc.kind = ELEM_PROFILE; return profile_run(1, 4, 0);
    case LONG_OPT_BENT: bent_kind(); return profile_run(0, 4, 1);
    case LONG_OPT_PARAMETERS: return dialog();
    default: return kUnknown;
  }
}

Step plinths(std::int16_t mode) {
  switch (mode) {
    case 0:
    case LONG_OPT_BY_POINTS: CurElemDesc.kind = ELEM_PROFILE; return ran(DrawPlinthRun(0, 0));
    // The first argument selects picking between cabinets, the second a single bent piece.
    case LONG_OPT_BETWEEN_CABINETS: CurElemDesc.kind = ELEM_PROFILE; return ran(DrawPlinthRun(1, 0));
    case LONG_OPT_BENT: bent_kind(); return ran(DrawPlinthRun(0, 1));
    case LONG_OPT_AUTO: CurElemDesc.kind = ELEM_PROFILE; return ran(WallRunPrompt());
    case LONG_OPT_PARAMETERS: return dialog();
    default: return kUnknown;
  }
}

Step plinth_frame(std::int16_t mode) {
  switch (mode) {
    case 0:
    case LONG_OPT_BY_POINTS:
    // All drawing modes lead to the same build, so a mode saved as either option still works.
    case LONG_OPT_BETWEEN_CABINETS: return ran(BuildPlinth());
    case LONG_OPT_PARAMETERS: return dialog();
    default: return kUnknown;
  }
}

// Runs the editing state's mode until a run ends otherwise than with 6;
// the option chosen inside a run becomes the next mode. False for a mode
// the handler does not know.
bool run_modes(Step (*action)(std::int16_t), int* result) {
  for (;;) {
    const Step s = action(CurElemDesc.editing);
    if (!s.known) return false;
    *result = s.result;
    if (s.result != REQ_KEYWORD) return true;
    // The mode is 16 bits wide, so option ids must not exceed 32767; 17319 fits. The new value is
    // also what the template keeps, so the next call starts with it.
    CurElemDesc.editing = static_cast<std::int16_t>(inp_answer.chosen_id);
  }
}

int run_handler(int sub_kind, Step (*action)(std::int16_t)) {
  ElemDesc& tmpl = furn_long_state.templates[sub_kind];
  ElemDescCopy(&CurElemDesc, tmpl);
  // Set after the copy, which would otherwise overwrite it with the template's own value.
  CurElemDesc.sub_kind = sub_kind;
  int result = 0;
  // Leaves before the copy back, so the template is unchanged, though CurElemDesc keeps the
  // working values.
  if (!run_modes(action, &result)) return 0;
  // Reached after a cancelled or failed run too, so sizes changed in that call are kept.
  ElemDescCopy(&tmpl, CurElemDesc);
  return result;
}

}  // namespace option_handlers_work

int ElemOptionSub2() { return option_handlers_work::run_handler(2, &option_handlers_work::wall_panels); }
int ElemOptionSub3() { return option_handlers_work::run_handler(3, &option_handlers_work::edgings); }
int ElemOptionSub4() { return option_handlers_work::run_handler(4, &option_handlers_work::cornices); }
int ElemOptionSub5() { return option_handlers_work::run_handler(5, &option_handlers_work::plinths); }

int ElemOptionSub9() {
  using namespace option_handlers_work;
  ElemDesc& tmpl = furn_long_state.templates[9];
  // Unlike run_handler, this goes through ElemDescFromTemplate and clears the ends, so end
  // settings from earlier work do not reach the plinth frame.
  ElemDescFromTemplate(&CurElemDesc, tmpl, 0);
  ElemDescClearEnds(&CurElemDesc);
  CurElemDesc.sub_kind = 9;
  // The mode last chosen for the plinth frame, not what another sub-kind left.
  CurElemDesc.editing = tmpl.editing;
  int result = 0;
  if (!run_modes(&plinth_frame, &result)) return 0;
  // Only a finished build is supplied, and this must happen before CurElemDesc is freed.
  if (result == 3) SupplyPlinth();
  ElemDescFree(&CurElemDesc);
  ElemDescCopy(&tmpl, CurElemDesc);
  return result;
}

int ElemOptionConfirm() {
  static const std::int32_t options[] = {LONG_OPT_PARAMETERS, IDLIST_END};
  const int r = req_ask(options, options, txt_load(option_handlers_work::kConfirmPrompt), REQ_F_KEYWORD);
  // Anything but a chosen option, such as a cancel, is passed on unchanged; chosen_id is read only
  // after a keyword answer.
  if (r != REQ_KEYWORD) return r;
  return inp_answer.chosen_id == LONG_OPT_PARAMETERS ? 3 : 0;
}
