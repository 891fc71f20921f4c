/*
 * Asks for a switch keyword, finds the flag behind it, then asks for on or off and stores the
 * answer as 0 or 1. The flag is written in place through the pointer from switch_flag, so the undo
 * step has to be opened and filled first. Leaving at either question returns before that step is
 * begun.
 */
#include "commands/modelling/switch_command.h"

#include <cstdint>
#include <string>

#include "core/msg/txt.h"
#include "core/settings/switches.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "macro/scanner.h"
#include "scene/undo/undo.h"
#include "ui/dialogs/dlg_entries.h"

namespace {

constexpr std::int32_t kSwitchCommand = 21, kSwitchOn = 17031, kSwitchOff = 17032;
constexpr std::int32_t kSwitchKeywords[] = {17034, 17035, 17036, 17037, 17038, 17039, 17040, 17041,
                                            17042, 17043, 17044, 17045, 17046, 17047, 17048, 17383,
                                            17384, 17385, 17386, 17387, 17477, 17483, IDLIST_END};
constexpr int kOptionsPage = 16;
constexpr std::int32_t kDefaultsUndoKind = 14;

// The switch's name as the question shows it.
std::string switch_name(std::int32_t keyword) {
  if (keyword < SWITCH_FIRST_KEYWORD + SWITCH_TABLE_COUNT) return txt_load(keyword - 1011);
  if (keyword <= 17387) {
    // One text at a time: a load reuses the buffer of the one before.
    std::string name = txt_load(15913);
    // Keyword 17383 reads text 15913 followed by 15903; 17387 ends with 15907 instead.
    return name + txt_load(15903 + (keyword - 17383));
  }
  const char* field = txt_res_field(15918, keyword == 17477 ? 4 : 5);
  return field ? field : "";
}

int ask(const char* prompt, const std::int32_t* keywords, const std::int32_t* options, std::uint32_t flags) {
  req_reset();
  req_set_prompt(prompt);
  req_set_keyword_list(keywords);
  req_set_option_list(options);
  req_set_flags(flags);
  return req_run();
}

}  // namespace

int cmd_switch() {
  int r = ask(txt_load(16329), kSwitchKeywords, kSwitchKeywords, 1120);
  if (r == REQ_EMPTY) {
    RunOptionsDialog(0, kOptionsPage);
    return 0;
  }
  if (r != REQ_KEYWORD) return r;
  const std::int32_t keyword = inp_answer.chosen_id;
  std::int32_t* flag = switch_flag(keyword);
  if (!flag) return 0;
  std::string question = switch_name(keyword) + " ";
  // Text 16330 goes with a flag that is 0, 16331 with one of any other value.
  question += txt_load(16330 + (*flag ? 1 : 0));
  if (question.size() > 255) question.resize(255);
  const std::int32_t answers[] = {kSwitchOn, kSwitchOff, IDLIST_END};
  // The keyword list takes both words, but the options hold just the one that would change the
  // state: a switch that is on offers 17032.
  const std::int32_t offered[] = {*flag ? kSwitchOff : kSwitchOn, IDLIST_END};
  r = ask(question.c_str(), answers, offered, 1024);
  if (r != REQ_KEYWORD) return r;
  // The saves must precede the write below, or the step would hold the new value instead of the
  // old one.
  undo_begin_step(kSwitchCommand);
  undo_save_object_data(kDefaultsUndoKind, nullptr);
  undo_save_object_data(UNDO_KIND_SWITCHES, nullptr);
  *flag = inp_answer.chosen_id == kSwitchOn ? 1 : 0;
  undo_commit_step();
  return 3;
}

void switch_command_set_handler() { cmd_set_handler(kSwitchCommand, &cmd_switch); }
