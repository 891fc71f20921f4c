/*
 * Runs an object selection as a command and leaves the picked objects in the scene's selection
 * list. It first clears the old selection and request, then repeats the selection prompt: an
 * option keyword changes the prompt text or the final highlighting and brings the prompt back, and
 * other results end the loop. Failing or cancelling also sets cmd_state.state to 2.
 */
#include "commands/select_command.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "geom/model/scene_state.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "macro/cmdloop.h"
#include "macro/scanner.h"
#include "scene/blocks/selection.h"
#include "scene/objops/objops.h"
#include "ui/select/sel_prompt.h"

namespace {

constexpr std::int32_t kSelectCommand = 228;
constexpr int kSelectPrompt = 16002;
constexpr int kPromptTextPrompt = 5893;
constexpr std::int32_t kOptPromptText = 17393;
constexpr std::int32_t kOptHighlight = 17457;
constexpr std::int32_t kListEnd = 32767;

// Asks a new prompt text, the current one offered quoted; 13 with it in text.
int ask_prompt_text(char* text, std::size_t size) {
  // Large enough for the 256-byte prompt of cmd_select: 255 characters, two quotes and the
  // terminator take 258 bytes.
  char shown[300];
  std::snprintf(shown, sizeof shown, "\"%s\"", text);
  req_reset();
  req_set_prompt(txt_load(kPromptTextPrompt));
  req_set_flags(REQ_F_STRING);
  req_set_default_text(shown);
  const int r = req_run();
  // Cleared whatever the answer was, so that the old prompt text is not left as the default of a
  // later request.
  req_set_default_text("");
  if (r == REQ_STRING) std::snprintf(text, size, "%s", req_answer_text());
  return r;
}

}  // namespace

int cmd_select() {
  if (scene_state.scene_objects.count == 0) {
    msg_show(MSG_SEL_NO_OBJECTS, nullptr, 1);
    cmd_state.state = 2;
    return 0;
  }
  sel_unhighlight_all();
  sel_empty();
  sel_reset_request();
  char prompt[256];
  // Copied out of txt_load's buffer, which later loads reuse; ask_prompt_text also writes the
  // user's own text into this copy for the next round.
  std::snprintf(prompt, sizeof prompt, "%s", txt_load(kSelectPrompt));
  std::int32_t options[] = {kOptPromptText, kOptHighlight, KW_DONE, kListEnd};
  bool highlight = false;
  int r = 0;
  for (;;) {
    r = sel_select_objects(0, options, options, prompt, 0);
    if (r != REQ_KEYWORD) break;
    const std::int32_t id = inp_answer.chosen_id;
    if (id == kOptPromptText) {
      const int t = ask_prompt_text(prompt, sizeof prompt);
      if (t != REQ_STRING) {
        cmd_state.state = 2;
        return t == REQ_DONE ? REQ_DONE : 0;
      }
      // The next round passes -17393 in this place instead of 17393; the list keeps its length and
      // its end mark.
      options[0] = -kOptPromptText;
    } else if (id == kOptHighlight) {
      highlight = true;
      options[1] = -kOptHighlight;
    } else {
      break;
    }
  }
  // Ending without a pick is a success with an empty list, so the state is left alone here.
  if (r == REQ_DONE) {
    sel_unhighlight_all();
    sel_empty();
    return 3;
  }
  if (r == 3) {
    // The picks left the objects highlighted; without StayBlink they are drawn
    // plainly again and stay selected.
    for (ENT_HEADER* e = scene_state.scene_selection.first; e; e = e->links[1].next) {
      if (highlight) {
        obj_highlight(e);
      } else {
        e->flags2 &= static_cast<std::uint16_t>(~ENT2_MARKER);
        obj_redraw_plain(e);
      }
    }
    return 3;
  }
  cmd_state.state = 2;
  return 0;
}

void select_command_set_handlers() { cmd_set_handler(kSelectCommand, &cmd_select); }
