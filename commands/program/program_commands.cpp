/*
 * Implements a set of program-level commands, which program_commands_set_handlers ties to their
 * command numbers. Most of them put a question through the request functions, act on the answer by
 * changing shared program or scene state, and return 3 when done or 0 on failure; an ended
 * question often returns its own result. The two commands that make a picture share
 * preview_command, which replaces the scene's stored preview after asking for a view and a fit.
 * lookback_file_check stands apart and tests the block structure of an open file.
 */
#include "commands/program/program_commands.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "commands/program/umenu_dialogs.h"
#include "core/app/appsvc.h"
#include "core/app/app_state.h"
#include "core/app/product.h"
#include "core/app/app_record.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/msg/ui_text.h"
#include "core/text/textutil.h"
#include "frame/autosave/autosave.h"
#include "frame/commands/cmdreg.h"
#include "frame/language.h"
#include "macro/cmd_state.h"
#include "macro/cmdloop.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "platform/ui/ui.h"
#include "render/preview/preview.h"
#include "scene/file/scene_file_state.h"
#include "scene/file/scene_info.h"
#include "ui/dialogs/dlg_entries.h"
#include "ui/dialogs/scene_info_dlg.h"
#include "ui/prompts/view_prompts.h"
#include "ui/prompts/yesno.h"

namespace {

// Closes the keyword lists handed to the requests.
constexpr std::int32_t kEnd = 32767;
constexpr std::int32_t kSwitch = 17033, kStart = 17917, kStop = 17918;
constexpr std::int32_t kJcf = 17932, kOpen = 17605, kNew = 17606;
constexpr std::int32_t kName = 17900, kUpdate = 17901;
constexpr std::int32_t kRend = 17726;

constexpr int kWakeupPrompt = 16706, kLanguagePrompt = 16701, kLanguageRange = 13700, kLanguageChosen = 13701;
constexpr int kRegNumberName = 4112, kRegNameName = 4116;
constexpr int kLanguagePage = 10;
constexpr int kToolsPrompt = 16336, kUmenuPrompt = 16700, kCommentPrompt = 15574;
constexpr int kViewPrompt = 15763, kFitPrompt = 15754;
constexpr int kPictureLibraryKind = 18;
constexpr std::uint32_t kWakeupFlags = 1030, kLanguageFlags = 292, kToolsFlags = 1024, kUmenuFlags = 9216,
                        kCommentFlags = 0x202020;

// The language number's check: within 1..count, else 13700 with the range.
int language_number_check(double value) {
  // Serves as the request's check callback: 1 accepts the number, 0 refuses it once the message is
  // shown.
  const int count = lang_state.lang_count;
  if (value >= 1 && value <= count) return 1;
  char text[256];
  // The loaded text is the format itself and has to take two integers.
  std::snprintf(text, sizeof text, txt_load(kLanguageRange), 1, count);
  msg_show(TXT_ID_BARE, text, 0);
  return 0;
}

// The preview picture of a view asked for: colour when kind is 2 or 3 ("Rend"
// switches 2 to 3 when offered), else the monochrome one.
int preview_command(int kind, bool offer_rend) {
  static const std::int32_t kRendWords[] = {kRend, kEnd};
  std::int16_t view = 0;
  for (;;) {
    const int r = ask_layer_number(offer_rend ? kRendWords : nullptr, offer_rend ? kRendWords : nullptr,
                                   txt_load(kViewPrompt), &view, 1);
    if (r == REQ_KEYWORD && offer_rend) {
      // The switch to 3 lasts for the rest of the command, and the view is then asked for again.
      kind = 3;
      continue;
    }
    // An empty answer opens the scene information dialog and makes no picture.
    if (r == REQ_EMPTY) return scene_info_dialog(plat::ui().main_window()) ? 3 : 0;
    if (r != 3) return r;
    break;
  }
  int fit = 1;
  const int r = req_ask_yes_no(&fit, txt_load(kFitPrompt), 0, 0, 0, nullptr, 0);
  if (r != 3) return r;
  SCENE_INFO* info = scene_file_state.scene_info_current;
  if (!info) return 0;
  // Both questions are answered by now, so ending one of them does not reach this clearing.
  scene_info_clear_preview(info);
  plat::UiBackend& ui = plat::ui();
  const plat::CursorHandle kept = ui.set_cursor(ui.wait_cursor());
  scene_preview_render(info, fit, kind == 1 ? 0 : 1, view, kind);
  title_mark_modified(1);
  ui.set_cursor(kept);
  return 3;
}

}  // namespace

int cmd_autosave() { return autosave_run() ? 3 : 0; }

// Takes a word or a number of seconds. The switch word flips the present state and is accepted
// without being shown; start and stop set the state outright.
int cmd_wakeup() {
  static const std::int32_t kAccepted[] = {kSwitch, kStart, kStop, kEnd};
  static const std::int32_t kShown[] = {kStart, kStop, kEnd};
  const int r = req_ask(kAccepted, kShown, txt_load(kWakeupPrompt), kWakeupFlags);
  CMD_STATE& s = cmd_state;
  if (r == REQ_KEYWORD) {
    const std::int32_t word = inp_answer.chosen_id;
    s.wakeup_off = word == kSwitch ? !s.wakeup_off : word == kStop;
  } else if (r == REQ_REAL || r == REQ_INTEGER) {
    // Seconds become milliseconds without their sign: 1.5 gives 1500 and -2 gives 2000. Larger
    // values are held at the 32-bit maximum, because the cast would otherwise be undefined. Less
    // than a millisecond becomes 0, which turns the wakeup off.
    const double ms = std::fabs(req_answer_number() * 1000.0);
    const auto interval = ms < 2147483647.0 ? static_cast<std::int32_t>(ms) : std::int32_t{2147483647};
    s.wakeup_off = interval == 0;
    // The timer runs again with the new interval at the next command prompt.
    if (interval != s.wakeup_interval) {
      autowakeup_stop();
      s.wakeup_interval = interval;
    }
  } else {
    return r;
  }
  if (s.wakeup_off) autowakeup_stop();
  return 3;
}

// The number shown and typed counts from 1 while the stored index counts from 0, so index 2 is
// offered as 3. An empty answer opens the options dialog at the language page.
int cmd_language() {
  req_reset();
  req_set_prompt(txt_load(kLanguagePrompt));
  req_set_flags(kLanguageFlags);
  char current[16];
  std::snprintf(current, sizeof current, "%d", lang_state.lang_current + 1);
  req_set_default_text(current);
  req_set_check_callback(&language_number_check);
  const int r = req_run();
  if (r == REQ_EMPTY) {
    RunOptionsDialog(0, kLanguagePage);
    return 3;
  }
  if (r != REQ_INTEGER) return r;
  int index = static_cast<int>(req_answer_number()) - 1;
  // Keeps the index inside the language table whatever number the request let through.
  if (index < 0) index = 0;
  if (index >= lang_state.lang_count) index = lang_state.lang_count - 1;
  // The choice takes effect at the next start, which loads its library: one
  // that is not there would end that start.
  if (!lang_library_loadable(index)) {
    char text[1024];
    txt_language_missing_text(text, sizeof text, index);
    msg_show(TXT_ID_BARE, text, 0);
    return 0;
  }
  // Set only after the library check, so a refused language leaves the present one in place.
  lang_state.lang_current = index;
  // Texts by id share rotating buffers: each is copied before the next is loaded.
  const std::string name = txt_load(lang_state.lang_table[index].name_text_id);
  const std::string chosen = txt_load(kLanguageChosen);
  char shown[512];
  std::snprintf(shown, sizeof shown, chosen.c_str(), name.c_str());
  msg_show(TXT_ID_BARE, shown, 1);
  const std::string number_name = txt_load(kRegNumberName);
  const std::string name_name = txt_load(kRegNameName);
  // The names these values are stored under are loaded texts themselves. The index is written
  // counting from 0, not as the user typed it.
  reg_write_int(number_name.c_str(), index);
  reg_write_string_fwd(name_name.c_str(), name.c_str());
  return 3;
}

int cmd_tools() {
  static const std::int32_t kFirst[] = {kJcf, kEnd};
  static const std::int32_t kSecond[] = {kNew, kOpen, kEnd};
  // This call with 1 is matched by a call with 0 on both ways out of the questions, before the
  // dialog opens.
  mac_block_counter(1);
  int r = req_ask(kFirst, kFirst, txt_load(kToolsPrompt), kToolsFlags);
  if (r != REQ_KEYWORD) {
    mac_block_counter(0);
    return 0;
  }
  r = req_ask(kSecond, kSecond, txt_load(kToolsPrompt), kToolsFlags);
  mac_block_counter(0);
  if (r != REQ_KEYWORD) return r;
  char file[APP_PATH_SIZE] = "";
  char data[APP_PATH_SIZE] = "";
  const int create = inp_answer.chosen_id == kNew;
  // A new library starts with an empty file name; opening one starts from the name the product
  // information gives.
  if (!create) app_product_info(kPictureLibraryKind, file);
  return RunCompoundLibraryDialog(nullptr, file, data, create) ? 3 : 0;
}

int cmd_umenu() {
  static const std::int32_t kWords[] = {kName, kUpdate, kEnd};
  const int r = req_ask(kWords, kWords, txt_load(kUmenuPrompt), kUmenuFlags);
  if (r == REQ_KEYWORD && inp_answer.chosen_id == kUpdate) {
    umenu_dialog_run(plat::ui().main_window());
  } else if (r == REQ_STRING) {
    umenu_set_file_name(req_answer_text());
  }
  // Reached after any answer, so an ended question also counts as done.
  return 3;
}

// Offers the present title, quoted, as the default answer. Typed text replaces the title directly,
// and an empty answer opens the information dialog.
int cmd_comment() {
  SCENE_INFO* info = scene_file_state.scene_info_current;
  char quoted[TEXT_QUOTE_SIZE] = "";
  if (info) text_quote(scene_info_title(info), quoted);
  req_reset();
  req_set_prompt(txt_load(kCommentPrompt));
  req_set_flags(kCommentFlags);
  req_set_default_text(quoted);
  const int r = req_run();
  if (r == REQ_STRING) {
    // Without a scene record there is nothing to hold the title.
    if (!info) return 0;
    scene_info_set_title(info, req_answer_text());
    title_mark_modified(1);
    return 3;
  }
  if (r == REQ_EMPTY) {
    // The command counts as done even if the dialog reports no change, but only a reported change
    // marks the scene as modified.
    if (scene_info_dialog(plat::ui().main_window())) title_mark_modified(1);
    return 3;
  }
  return r;
}

int cmd_clearpicture() {
  if (SCENE_INFO* info = scene_file_state.scene_info_current) scene_info_clear_preview(info);
  return 3;
}

int cmd_colorpicture() { return preview_command(2, true); }

int cmd_picture() {
  // The stored picture goes before the questions, so ending them early leaves the scene without
  // one. cmd_colorpicture keeps it until both are answered.
  if (SCENE_INFO* info = scene_file_state.scene_info_current) scene_info_clear_preview(info);
  return preview_command(1, false);
}

// Reads on from the file's current position and accepts it only if each block is complete and the
// next byte is 3. With a count of 2 that is 516 + 60 + 224 + 256 = 1056 bytes before the closing
// byte. The file is left open where reading stopped.
int lookback_file_check(std::FILE* file) {
  std::uint8_t block[288];
  for (const std::size_t size : {36u, 192u, 288u}) {
    if (std::fread(block, 1, size, file) != size) return 0;
  }
  std::uint8_t last[60];
  if (std::fread(last, 1, sizeof last, file) != sizeof last) return 0;
  std::int32_t count = 0;
  // The count is in the last four of the 60 bytes, in the machine's own byte order. Zero or a
  // negative count skips the loop.
  std::memcpy(&count, last + 56, sizeof count);
  for (std::int32_t i = 0; i < count; ++i) {
    if (std::fread(block, 1, 112, file) != 112) return 0;
  }
  if (std::fread(block, 1, 256, file) != 256) return 0;
  // At the end of the file fgetc returns EOF, which is not 3, so a missing closing byte fails too.
  return std::fgetc(file) == 3 ? 1 : 0;
}

void program_commands_set_handlers() {
  cmd_set_handler(CMD_AUTOSAVE, &cmd_autosave);
  cmd_set_handler(CMD_WAKEUP, &cmd_wakeup);
  cmd_set_handler(CMD_LANGUAGE, &cmd_language);
  cmd_set_handler(CMD_TOOLS, &cmd_tools);
  cmd_set_handler(CMD_UMENU, &cmd_umenu);
  cmd_set_handler(CMD_COMMENT, &cmd_comment);
  cmd_set_handler(CMD_CLEARPICTURE, &cmd_clearpicture);
  cmd_set_handler(CMD_COLORPICTURE, &cmd_colorpicture);
  cmd_set_handler(CMD_PICTURE, &cmd_picture);
}
