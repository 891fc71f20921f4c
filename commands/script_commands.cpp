/*
 * Gathers what a script call needs through prompts and then runs it through the bound script
 * library; a separate routine starts the workbench program. The kind of script selects a table row
 * with the file prompt and file mask, and the file, the module where one is needed, the function
 * and the arguments are asked in that order. The library is bound after the answers are in, so a
 * prompt that ends the command leaves nothing to release. Once it is bound, the cleanup runs
 * whether or not the script succeeded.
 */
#include "commands/script_commands.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/app/appsvc.h"
#include "core/binding/libbind.h"
#include "core/files/filetest.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/textutil.h"
#include "frame/commands/cmdreg.h"
#include "macro/scanner.h"
#include "ui/files/filedlg.h"

namespace {

constexpr std::int32_t kMdb = 17951, kVbs = 17952, kJs = 17954, kProject = 17955;
constexpr int kAskKind = 16800, kAskModule = 16803, kAskFunction = 16804, kAskArguments = 16805;
constexpr int kFilterText = 5308, kDialogTitle = 15566;
constexpr int kNoFile = 12529, kScriptFailed = 13803, kNotStarted = 4209, kEcho = 13001;

struct Kind {
  std::int32_t id;
  int prompt;
  const char* pattern;
};
constexpr Kind kKinds[] = {
    {kMdb, 16801, "*.mdb"}, {kVbs, 16802, "*.vbs"}, {kJs, 16806, "*.js"}, {kProject, 16807, "*.jzp"}};

// Null for an id outside kKinds, which callers use to turn away unknown keywords.
const Kind* kind_of(std::int32_t id) {
  for (const Kind& k : kKinds)
    if (k.id == id) return &k;
  return nullptr;
}

// A text answer; an empty one (Enter) is "" when allowed. False for anything else.
bool ask_text(int prompt, std::string& out) {
  // The request's reset loads a text of its own over txt_load's buffer.
  const std::string text = txt_load(prompt);
  const int r = req_ask(nullptr, nullptr, text.c_str(), REQ_F_STRING | REQ_F_EMPTY_STRING);
  if (r == REQ_STRING) {
    out = req_answer_text();
    return true;
  }
  // Both ways of answering with nothing succeed with "", so a caller that needs text must test for
  // an empty string itself, as script_run_kind does for the module and the function.
  if (r == REQ_EMPTY || r == REQ_DONE) {
    out.clear();
    return true;
  }
  return false;
}

// The script's file: typed, or picked in the file dialog on an empty answer
// (and then echoed as if typed). A file that does not exist ends the command.
bool ask_file(const Kind& kind, std::string& path) {
  if (!ask_text(kind.prompt, path)) return false;
  if (path.empty()) {
    char filter[300];
    // The filter text takes the pattern twice, so for VBScript "*.vbs" fills both places.
    std::snprintf(filter, sizeof filter, txt_load(kFilterText), kind.pattern, kind.pattern);
    char chosen[PATH_BUFFER_SIZE] = "";
    if (!file_dialog_filtered(filter, 1, chosen, txt_load(kDialogTitle), 0)) return false;
    path = chosen;
    char quoted[TEXT_QUOTE_SIZE];
    text_quote(chosen, quoted);
    msg_show(kEcho, quoted, 4);
  }
  if (!file_exists(path.c_str(), 0)) {
    msg_show(kNoFile, path.c_str(), 0);
    return false;
  }
  return true;
}

}  // namespace

int tesmar_start() {
  char path[PATH_BUFFER_SIZE];
  path_in_program_folder(path, kTesmarProgram);
  if (!proc_start_args({path}, nullptr)) {
    msg_show(kNotStarted, path, 0);
    return 0;
  }
  return 3;
}

int script_run_choose() {
  const std::int32_t keys[] = {kMdb, kVbs, kJs, kProject, IDLIST_END};
  const std::string text = txt_load(kAskKind);
  const int r = req_ask(keys, keys, text.c_str(), REQ_F_KEYWORD);
  // Other results of the prompt are not passed on to the caller; they become 0.
  if (r != REQ_KEYWORD || kind_of(inp_answer.chosen_id) == nullptr) return 0;
  return script_run_kind(inp_answer.chosen_id);
}

int script_run_kind(std::int32_t id) {
  const Kind* kind = kind_of(id);
  if (kind == nullptr) return 0;
  std::string path, module, function, arguments;
  if (!ask_file(*kind, path)) return 0;
  // Other kinds stop at the first test and are not asked for a module; for the database kind an
  // empty module ends the command.
  if (id == kMdb && (!ask_text(kAskModule, module) || module.empty())) return 0;
  if (!ask_text(kAskFunction, function) || function.empty()) return 0;
  // Arguments are optional: a cancelled prompt counts as none and the script still runs, whereas
  // the same answer to the function prompt ends the command.
  if (!ask_text(kAskArguments, arguments)) arguments.clear();

  if (!script_bind_library()) return 0;
  int ok = 0;
  switch (id) {
    case kMdb:
      ok = lib_bindings.scriptb.J7DoScriptMdb(path.c_str(), module.c_str(), function.c_str(), arguments.c_str(),
                                              nullptr);
      break;
    case kVbs:
      ok = lib_bindings.scriptb.J7DoHostFunc(0, 0, path.c_str(), function.c_str(), arguments.c_str(), nullptr);
      break;
    case kJs: ok = lib_bindings.scriptb.DoTalkJs(path.c_str(), function.c_str(), arguments.c_str(), nullptr); break;
    // Only kProject gets here, since kind_of has already turned away ids that are not in the
    // table.
    default: ok = lib_bindings.scriptb.DoTalkProjFn(path.c_str(), function.c_str(), arguments.c_str(), nullptr); break;
  }
  script_call_cleanup(nullptr, nullptr, nullptr, nullptr, 1);
  if (ok) return 3;
  msg_show(kScriptFailed, path.c_str(), 0);
  return 0;
}
