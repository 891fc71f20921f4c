/*
 * Asks for one text and passes it to the service panel as a sub-panel name; the name is kept in a
 * local string because the failure message needs it again after the panel call.
 */
#include "commands/servicepanel_command.h"

#include <string>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/bars/bar_windows.h"
#include "frame/commands/cmdreg.h"
#include "macro/request.h"
#include "macro/scanner.h"

namespace {

constexpr int kPrompt = 16344, kMsgNoPage = 13401;
constexpr std::uint32_t kTextFlags = 8192;

}  // namespace

int cmd_servicepanel() {
  const int r = req_ask(nullptr, nullptr, txt_load(kPrompt), kTextFlags);
  if (r != REQ_STRING) return r;
  const std::string name = req_answer_text();
  if (servpanel_show_by_name(name.c_str())) return 3;
  msg_show(kMsgNoPage, name.c_str(), 0);
  return 0;
}

void servicepanel_command_set_handlers() { cmd_set_handler(CMD_SERVICEPANEL, &cmd_servicepanel); }
