#include "ui/dialogs/zwarn.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "frame/help.h"

namespace {

unsigned icon_type(int icon) {
  static constexpr unsigned kIcons[] = {0, plat::MB_ICONERROR, plat::MB_ICONQUESTION, plat::MB_ICONWARNING,
                                        plat::MB_ICONINFORMATION, 0};
  return kIcons[std::clamp(icon, 0, 5)];
}

}  // namespace

void zwarn_keyword_caption(std::int32_t id, char* out, int size) {
  const KEYWORD_RECORD* k = keyword_find(id);
  std::string caption = k->prompt ? k->prompt : "";
  if (k->hot_pos >= 1 && static_cast<std::size_t>(k->hot_pos) <= caption.size()) caption.insert(k->hot_pos - 1u, 1, '&');
  std::snprintf(out, static_cast<std::size_t>(size), "%s", caption.c_str());
}

int zwarn_run(plat::WindowHandle parent, const char* caption, const char* text, std::int16_t alignment,
              const std::int32_t* options, std::int16_t default_option, std::int16_t cancel_option,
              std::int16_t help_option, std::int32_t help_topic, std::int16_t* chosen, int vertical,
              std::int16_t icon, std::int16_t beep) {
  plat::UiButtonBox box;
  box.caption = caption ? caption : "";
  box.text = text ? text : "";
  box.alignment = alignment == 1 || alignment == 2 ? alignment : 0;
  for (const std::int32_t* o = options; o && *o != IDLIST_END; ++o) {
    char name[260];
    zwarn_keyword_caption(*o, name, sizeof name);
    box.buttons.emplace_back(name);
  }
  const int count = static_cast<int>(box.buttons.size());
  box.default_button = default_option < count ? default_option : -1;
  box.cancel_button = cancel_option < count ? cancel_option : -1;
  box.help_button = help_option < count ? help_option : -1;
  box.vertical = vertical != 0;
  box.icon = icon_type(icon);
  box.font = plat::ui().dialog_font();

  const int sound = std::clamp<int>(beep, -1, 4);
  if (sound == -1) plat::ui().beep(0);
  else if (sound > 0) plat::ui().beep(icon_type(sound));

  for (;;) {
    const int answer = plat::ui().button_box(parent, box);
    if (answer < 0 || answer >= count) return 0;
    if (answer == box.help_button) {
      help_show_topic(help_topic);
      continue;
    }
    if (chosen) *chosen = static_cast<std::int16_t>(answer);
    return 1;
  }
}

int zwarn_ask(plat::WindowHandle parent, const char* caption, const char* text, const std::int32_t* options,
              std::int16_t default_option, std::int16_t cancel_option, std::int16_t help_option,
              std::int32_t help_topic, std::int16_t* chosen) {
  return zwarn_run(parent, caption, text, 0, options, default_option, cancel_option, help_option, help_topic,
                   chosen, 0, 0, 0);
}

int zwarn_ask_default(plat::WindowHandle parent) {
  static constexpr std::int32_t kAnswers[] = {17105, 17106, 17001, IDLIST_END};
  char caption[TXT_BUFFER_SIZE], text[TXT_BUFFER_SIZE];
  txt_lang_string(15680, caption, sizeof caption);
  txt_lang_string(16202, text, sizeof text);
  std::int16_t chosen = 1;
  if (!zwarn_ask(parent, caption, text, kAnswers, 0, 2, -1, 0, &chosen)) return 1;
  return chosen;
}
