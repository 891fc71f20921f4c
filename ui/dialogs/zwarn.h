// The core's warning box: a caption, a text, an optional icon and one button
// for each answer, the answers being keywords of the command registry given by
// text id in a list ending with IDLIST_END. The box answers with the index of
// the button chosen. Texts are Windows-1251.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/dlg_template.h"
#include "platform/ui/ui.h"

// What the box runs with; zwarn_run fills it.
struct ZWARN_PARAMS {
  const char* caption;       // null: the template's
  const char* text;          // null: none
  std::int16_t alignment;    // 1 centred, 2 right, else left
  const std::int32_t* options;
  std::int16_t option_count;  // counted when the box opens
  std::int16_t default_option;  // negative: Enter does nothing
  std::int16_t cancel_option;   // negative: Esc and the close box do nothing
  std::int16_t help_option;     // negative: none
  std::int32_t help_topic;
  std::int16_t chosen;
  std::int32_t vertical;
  std::int32_t icon;  // 0..5
  std::int32_t beep;  // -1..4
};

// Icons: 0 none, 1 stop sign, 2 question mark, 3 exclamation mark, 4
// information sign, 5 an empty icon place. Beeps: 0 none, -1 the default
// beep, 1..4 the sounds of those icons.
//
// Runs the box on the template "ZWarn_Dlg": its procedure makes the text, the
// icon and a button 500 + i for answer i. 1 when an answer was chosen (its
// index in *chosen), 0 when a control could not be made, -1 when the
// template is missing. A headless answer script's "button N" presses button
// 500 + N ("button cancel" is Esc); its dialog steps work as on any dialog. default_option is what Enter chooses,
// cancel_option what Esc and the close box choose (negative: nothing); the
// help option opens help at help_topic and asks again. alignment: 1 centred,
// 2 right, else left; vertical stacks the buttons.
int zwarn_run(plat::WindowHandle parent, const char* caption, const char* text, std::int16_t alignment,
              const std::int32_t* options, std::int16_t default_option, std::int16_t cancel_option,
              std::int16_t help_option, std::int32_t help_topic, std::int16_t* chosen, int vertical,
              std::int16_t icon, std::int16_t beep);
// The same with the text left-aligned, the buttons in a row, no icon and no beep.
int zwarn_ask(plat::WindowHandle parent, const char* caption, const char* text, const std::int32_t* options,
              std::int16_t default_option, std::int16_t cancel_option, std::int16_t help_option,
              std::int32_t help_topic, std::int16_t* chosen);
// "Save the changes?" (texts 15680, 16202) answered yes (0), no (1) or
// cancel (2); Enter is yes, Esc cancel. 2 when the box could not be shown, so
// nothing is thrown away.
int zwarn_ask_default(plat::WindowHandle parent);

// A keyword's name as a button shows it, '&' before its hot letter.
void zwarn_keyword_caption(std::int32_t id, char* out, int size);

std::intptr_t zwarn_dlg_proc(plat::TmplDialog& dialog, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                             void* context);

// The last box as it was built (client pixels), for the journal and tests.
struct ZWARN_LAYOUT {
  int width = 0, height = 0;  // the client area
  plat::UiRect text{0, 0, 0, 0};
  plat::UiRect icon{0, 0, 0, 0};
  std::vector<plat::UiRect> buttons;
  std::vector<std::string> captions;
};
const ZWARN_LAYOUT& zwarn_last_layout();
