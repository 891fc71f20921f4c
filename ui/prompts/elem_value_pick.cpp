/*
 * Asks for an element in a loop until it yields a value from 0 to 255 or the input ends otherwise.
 * A hit face answers directly; a body hit without a face has its carried values marked in
 * g_carried, against which carried_value then checks the typed number.
 */
#include "ui/prompts/elem_value_pick.h"

#include <cstring>

#include "core/app/break_check.h"
#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "input/elem_value.h"
#include "macro/cmdloop.h"
#include "ui/prompts/number_ask.h"

ELEM_VALUE_PICK_SEAMS elem_value_pick_seams{nullptr, &elem_body_values};

namespace {

constexpr int kPicked = 3, kCancelled = 2, kKeyword = 6;
constexpr int kTypedValuePrompt = 6318, kNoElements = 13416, kNotCarried = 13418;

// The values the typed answer may take: the check has no context of its own.
std::uint8_t g_carried[256];

int carried_value(double value) {
  // The range test must come first, since the value indexes the 256 entries.
  if (value >= 0 && value <= 255 && g_carried[static_cast<int>(value)]) return 1;
  msg_show(kNotCarried, nullptr, 0);
  return 0;
}

int finish(int r) {
  mac_block_counter(0);
  return r;
}

}  // namespace

int elem_value_pick(const char* prompt, const std::int32_t* options, const std::int32_t* keywords,
                    ENT_HEADER** body, std::uint8_t* value) {
  mac_block_counter(1);
  for (;;) {
    if (!elem_value_pick_seams.pick_element) return finish(kCancelled);
    ENT_HEADER* picked = nullptr;
    int found = -1, no_elements = 0;
    const int r = elem_value_pick_seams.pick_element(prompt, options, keywords, &picked, &found, &no_elements);
    if (r == kCancelled || r == kKeyword) return finish(r);
    if (r != kPicked) return r;
    *body = picked;
    // Zero is a valid value, so only a negative number means that no face was hit.
    if (found >= 0) {
      *value = static_cast<std::uint8_t>(found);
      return finish(kPicked);
    }
    if (no_elements) {
      msg_show(kNoElements, nullptr, 0);
      if (user_break_check()) return 0;
      continue;
    }
    // Cleared for each body, so that values marked for an earlier one are not accepted.
    std::memset(g_carried, 0, sizeof g_carried);
    if (!elem_value_pick_seams.body_values || !elem_value_pick_seams.body_values(picked, g_carried)) return 0;
    int typed = 0;
    const int a = req_ask_int(0, nullptr, nullptr, &typed, txt_load(kTypedValuePrompt), &carried_value, 1, nullptr);
    if (a == kPicked) {
      *value = static_cast<std::uint8_t>(typed);
      return finish(kPicked);
    }
    if (a == kCancelled) return finish(kCancelled);
    return a;
  }
}
