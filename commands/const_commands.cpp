/*
 * Loads sets of named constants, either from a table file chosen in a prompt or from the default
 * table. The picking command asks for the file first, then for the set's number, and hands both to
 * const_load_sets.
 */
#include "commands/const_commands.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "core/app/app_record.h"
#include "core/msg/txt.h"
#include "core/text/ftype.h"
#include "core/text/helpers.h"
#include "frame/commands/cmdreg.h"
#include "macro/constants.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "ui/prompts/fileprompt.h"

namespace {

constexpr std::int32_t kVarSetWord = 203, kConstSetWord = 204;
constexpr int kAskTable = 16300, kAskSet = 16301, kTableKind = 24;
constexpr int kFilterText = 5308;

}  // namespace

int cmd_dbvarset() {
  char path[260] = "";
  if (app_record) text_copy_limited(path, app_record->constants_folder, sizeof path, 0);
  const char* ext = ftype_ext(kTableKind);
  char mask[16];
  std::snprintf(mask, sizeof mask, "*%s", ext);
  char filter[128];
  // The loaded text is the format string and receives the mask twice.
  std::snprintf(filter, sizeof filter, txt_load(kFilterText), mask, mask);
  const std::string prompt = txt_load(kAskTable);
  // The typed null ends the variable list of extensions; a bare 0 would be passed as an int.
  if (inp_file_name_prompt_va(path, prompt.c_str(), 0, 0, filter, ext, static_cast<const char*>(nullptr)) != 3)
    return 0;
  // Kept before the set is asked for, so the choice of table stays even if that question is left.
  if (app_record) text_copy_limited(app_record->constants_folder, path, sizeof app_record->constants_folder, 0);
  const std::string ask = txt_load(kAskSet);
  int r = req_ask(nullptr, nullptr, ask.c_str(), REQ_F_REAL | REQ_F_NUMBER);
  // An empty line that opened the file dialog has ended the line: ask on a new one.
  if (r == REQ_DONE) r = req_ask(nullptr, nullptr, ask.c_str(), REQ_F_REAL | REQ_F_NUMBER);
  if (r != REQ_REAL && r != REQ_INTEGER) return 0;
  // A real answer is cut toward zero: 2.9 loads set 2.
  const auto set = static_cast<std::int32_t>(std::trunc(req_answer_number()));
  const_load_sets(path, &set, 1, 0);
  return 3;
}

int cmd_dbconstset() {
  const std::int32_t set0 = 0;
  const_load_sets(nullptr, &set0, 1, 1);
  return 3;
}

void const_commands_set_handlers() {
  cmd_set_handler(kVarSetWord, &cmd_dbvarset);
  cmd_set_handler(kConstSetWord, &cmd_dbconstset);
}
