/*
 * Puts two questions through the input request and reduces its result codes to the few the callers
 * act on. The on/off prompt turns a keyword, or an empty or default answer, into a state of 0 or
 * 1. The block name prompt loops until blockdef_find agrees with must_exist. Both pair a counter
 * call before the request with one after it, so every way out must pass the end of the function.
 */
#include "ui/prompts/onoff_prompt.h"

#include <cstdio>

#include "core/msg/msg.h"
#include "macro/cmdloop.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "scene/blocks/blockdefs.h"
#include "ui/dialogs/warnbox.h"

namespace {

constexpr std::uint32_t kOnOffFlags = 1424;
constexpr std::uint32_t kBlockNameFlags = 10592;
constexpr int kMsgBlockMissing = 12567, kMsgBlockExists = 12566;
constexpr int kNameMax = 255;

}  // namespace

int prompt_choice_accepts(int current, std::int32_t keyword) {
  if (keyword == KW_ON) return 1;
  if (keyword == KW_SWITCH) return current ? 0 : 1;
  return 0;
}

int prompt_on_off(int* state) {
  static const std::int32_t keywords[] = {KW_ON, KW_OFF, KW_SWITCH, 32767};
  mac_block_counter(1);
  int r = req_ask(keywords, keywords, nullptr, kOnOffFlags);
  if (r == REQ_KEYWORD) {
    *state = prompt_choice_accepts(*state, inp_answer.chosen_id);
    r = 3;
  } else if (r == REQ_SECOND || r == REQ_EMPTY) {
    *state = 1;
    r = 3;
  } else if (r == REQ_RETRY) {
    r = 2;
  }
  mac_block_counter(0);
  return r;
}

int inp_block_name_prompt(const char* prompt, char* name, int must_exist, int no_block) {
  mac_block_counter_if(no_block, 1);
  int r = 0;
  bool picked = false;
  for (;;) {
    req_reset();
    req_set_prompt(prompt ? prompt : "");
    req_set_flags(kBlockNameFlags);
    r = req_run();
    if (r == REQ_EMPTY) {
      char chosen[BLOCK_NAME_BUFFER];
      // The list works on a copy, so closing it without a choice leaves the caller's name as it
      // was.
      std::snprintf(chosen, sizeof chosen, "%s", name);
      if (!block_name_pick(prompt, chosen, must_exist)) {
        r = 0;
        break;
      }
      std::snprintf(name, kNameMax + 1, "%s", chosen);
      picked = true;
    } else if (r == REQ_STRING) {
      std::snprintf(name, kNameMax + 1, "%s", req_answer_text());
    } else {
      break;
    }
    std::int32_t index = 0;
    const bool found = blockdef_find(name, &index) != 0;
    // One test serves both modes: with must_exist a found name passes, without it a name not found
    // passes.
    if (found == (must_exist != 0)) {
      r = 3;
      break;
    }
    msg_show(must_exist ? kMsgBlockMissing : kMsgBlockExists, name, 0);
    // A macro that gave the name cannot give another: the command stops. So
    // does a name from the list, which offers only names in use: asking
    // again would offer the same list for ever.
    if (picked || cmd_check_break()) {
      r = 0;
      break;
    }
  }
  mac_block_counter_if(no_block, 0);
  return r;
}
