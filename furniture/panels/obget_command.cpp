/*
 * Asks a macro's user for a prompt text, a mode and one or two variables, then repeats an object
 * pick until a part is found or the pick ends, and writes the part's code into the variables. The
 * niche mode branches off to NicheMeasure before any variable is asked. Toggle answers flip a
 * field of panel_side_switches and start the next round. The object pick finds the panel or
 * profile, and ObGetPickPart then finds the side or end on it.
 */
#include "furniture/panels/obget_command.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/msg/txt.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "furniture/elements/profile_desc.h"
#include "furniture/panels/lcmove_command.h"
#include "furniture/panels/panel_desc.h"
#include "furniture/panels/side_geometry.h"
#include "furniture/panels/side_pick.h"
#include "geom/curves/contour.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_record.h"
#include "input/select/sel_req.h"
#include "macro/cmdloop.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "macro/value.h"
#include "render/views/view_coords.h"
#include "scene/panel/pnl_codes.h"
#include "ui/select/pick_prompt.h"

namespace obget_work {

constexpr int kTextPrompt = 16207, kModePrompt = 16234, kVariablePrompt = 16229;
constexpr int kSideTexts = 28756, kEndTexts = 28757;
constexpr std::int32_t kQuick = 28519, kInteractive = 28541;
constexpr std::int32_t kFixings = 28538, kButts = 28539, kEdging = 28540, kEndData = 28542;
constexpr std::int32_t kToggles[] = {kFixings, kButts, kEdging, kEndData, IDLIST_END};

// The default prompt and the tail of the interactive pick's prompt, by mode.
std::string default_prompt(std::int32_t mode) {
  if (mode == OBGET_SIDE) return txt_res_field(kSideTexts, 4);
  if (mode == OBGET_END) return txt_res_field(kEndTexts, 3);
  return {};
}
std::string pick_tail(std::int32_t mode) {
  return mode == OBGET_SIDE ? txt_res_field(kSideTexts, 5) : txt_res_field(kEndTexts, 4);
}

ENT_HEADER* owner_with(ENT_HEADER* picked, int (*has)(const ENT_HEADER*)) {
  // The search begins with the picked object itself and climbs its owners, so the nearest match
  // wins; a null pick gives null.
  for (ENT_HEADER* e = picked; e; e = e->owner)
    if (has(e)) return e;
  return nullptr;
}
ENT_HEADER* panel_finder(ENT_HEADER* picked) { return owner_with(picked, &IsObjBlob61); }
ENT_HEADER* profile_finder(ENT_HEADER* picked) { return owner_with(picked, &IsObjBlob62); }

// The switch a toggle option flips.
int* toggle_switch(std::int32_t id) {
  switch (id) {
    case kFixings: return &panel_side_switches.fixings;
    case kButts: return &panel_side_switches.butts;
    case kEdging: return &panel_side_switches.edging;
    case kEndData: return &panel_side_switches.end_data;
    default: return nullptr;
  }
}

void show_checks() {
  // The result of toggle_switch is used without a test, so an id added to kToggles needs its own
  // case there.
  for (const std::int32_t* id = kToggles; *id != IDLIST_END; ++id) keyword_set_checked(*id, *toggle_switch(*id));
}

MAC_REF ask_variable(int* r) {
  *r = req_ask(nullptr, nullptr, txt_load(kVariablePrompt), REQ_F_VARIABLE);
  // 0 stands for no variable, and the caller finds the kind of answer in r. The reference lies in
  // the answer as raw bytes, hence the memcpy.
  if (*r != REQ_VARIABLE) return 0;
  MAC_REF ref = 0;
  std::memcpy(&ref, inp_answer.data, sizeof ref);
  return ref;
}

int store(MAC_REF ref, double value) { return mac_store_value(ref, MAC_NUMBER, &value); }

// One object pick under the mode's finder and hover: the request as the
// command found it comes back afterwards.
int pick_object(std::int32_t mode, const std::string& prompt, const std::int32_t* options, ENT_HEADER** object,
                int* clicked) {
  SEL_REQ_SAVE saved;
  sel_request_save(&saved);
  sel_reset_request();
  const bool sides = mode == OBGET_SIDE;
  // Finder and hover are set after the reset and must suit the same mode: panels for sides,
  // profiles for ends.
  sel_req.root_finder = sides ? &panel_finder : &profile_finder;
  sel_set_pick_filter(sides ? &SideMacroHover : &ProfileEndMacroHover);
  int type = 0;
  *object = nullptr;
  const int r = inp_pick_object_same_list(1, prompt.c_str(), options, 0, 0, nullptr, &type, object, clicked);
  sel_request_restore(&saved);
  // A typed object is not resolved by the view pick.
  if (r == REQ_LABEL && *object) *object = sides ? panel_finder(*object) : profile_finder(*object);
  return r;
}

}  // namespace obget_work

std::string ObGetPromptText(const char* answer, std::int32_t mode) {
  std::string text = answer ? answer : "";
  // The cut counts bytes: an answer of 90 is shortened to 79. A null answer is treated like an
  // empty one.
  if (text.size() > OBGET_PROMPT_MAX) text.resize(OBGET_PROMPT_MAX);
  return text.empty() ? obget_work::default_prompt(mode) : text;
}

int ObGetPickPart(std::int32_t mode, ENT_HEADER* object, int quick, const D_POINT* view_point,
                  const std::string& prompt, std::int32_t* code) {
  using namespace obget_work;
  const bool sides = mode == OBGET_SIDE;
  // A hit here returns REQ_LABEL just like the prompts below, so the caller need not know which
  // way the code was found. A miss falls through to the prompt.
  if (quick && view_point) {
    const int hit = sides ? SideHitForMacro(view_point->x, view_point->y, object, code, 0)
                          : ProfileEndHitForMacro(view_point->x, view_point->y, object, code, 0);
    if (hit) return REQ_LABEL;
  }
  static const std::int32_t no_options[] = {IDLIST_END};
  const std::string asked = prompt + pick_tail(mode);
  if (sides) {
    PanelBent bent{};
    double thickness = 0;
    MAT4 placement{};
    CONTOUR outline{};
    if (PanelSidesPreview(&bent, &thickness, &placement, object, &outline)) cnt_free_points(&outline);
    // The outline is emptied once the preview's points are released, so the prompt starts from a
    // blank contour and the last cnt_free_points works on what the prompt left in it.
    outline = CONTOUR{};
    const int r = SidePickPrompt(asked.c_str(), object, no_options, &placement, &outline, &thickness, code);
    cnt_free_points(&outline);
    return r;
  }
  RailPath path;
  MAT4 matrix{};
  ProfilePreview(object, &path, &matrix);
  return ProfileEndPickPrompt(asked.c_str(), object, no_options, code);
}

int ObGetCommand() {
  using namespace obget_work;
  panel_side_switches = PANEL_SIDE_SWITCHES{};
  show_checks();
  // An empty string is accepted as an answer, because it selects the mode's default prompt.
  if (req_ask(nullptr, nullptr, txt_load(kTextPrompt), REQ_F_STRING | REQ_F_EMPTY_STRING) != REQ_STRING) return 0;
  const std::string given = req_answer_text();
  static const std::int32_t modes[] = {OBGET_SIDE, OBGET_END, OBGET_NICHE, IDLIST_END};
  if (req_ask(modes, modes, txt_load(kModePrompt), REQ_F_KEYWORD) != REQ_KEYWORD) return 0;
  const std::int32_t mode = inp_answer.chosen_id;
  if (mode == OBGET_NICHE) return NicheMeasure(ObGetPromptText(given.c_str(), mode).c_str());
  if (mode != OBGET_SIDE && mode != OBGET_END) return 0;
  const bool sides = mode == OBGET_SIDE;
  const std::string prompt = ObGetPromptText(given.c_str(), mode);

  MAC_REF refs[2] = {0, 0};
  // A side needs two variables and an end one. They are asked before any pick, so a missing
  // variable ends the command with nothing stored.
  for (int i = 0; i < (sides ? 2 : 1); ++i) {
    int r = 0;
    refs[i] = ask_variable(&r);
    if (!refs[i]) return 0;
  }

  int quick = 1;
  int result = 0;
  // Paired with the call with 0 after the loop. The loop is left by break alone, so a return added
  // inside it would skip that second call.
  mac_block_counter(1);
  for (;;) {
    // The list holds the id of the current state, and choosing it switches to the other: with
    // quick at 1 it offers 28519, and that answer sets quick to 0.
    std::vector<std::int32_t> options{quick ? kQuick : kInteractive};
    if (sides) options.insert(options.end(), {kEdging, kFixings, kButts});
    else options.push_back(kEndData);
    options.push_back(IDLIST_END);
    show_checks();
    ENT_HEADER* object = nullptr;
    int clicked = 0;
    const int r = pick_object(mode, prompt, options.data(), &object, &clicked);
    if (r == REQ_KEYWORD) {
      const std::int32_t id = inp_answer.chosen_id;
      if (id == kQuick || id == kInteractive) quick = id == kInteractive;
      else if (int* on = toggle_switch(id)) *on = !*on;
      continue;
    }
    if (r != REQ_LABEL || !object) break;
    D_POINT at{};
    if (clicked) view_unproject_point(sel_state.sel_pick_at[0], sel_state.sel_pick_at[1], &at);
    std::int32_t code = 0;
    const int picked = ObGetPickPart(mode, object, quick, clicked ? &at : nullptr, prompt, &code);
    // A part prompt that ends without a pick ends the whole command with its result; the object is
    // not asked for again.
    if (picked != REQ_LABEL) {
      result = picked;
      break;
    }
    // The second store runs only when the first succeeded. A failure in either makes the result 0,
    // though the first variable may already hold its new value.
    const bool stored = sides ? store(refs[0], code_low3(code)) && store(refs[1], code_high(code))
                              : store(refs[0], code) != 0;
    obj_set_modified(object);
    result = stored ? REQ_LABEL : 0;
    break;
  }
  mac_block_counter(0);
  show_checks();
  return result;
}

void obget_command_install() { cmd_set_handler(OBGET_COMMAND, &ObGetCommand); }
