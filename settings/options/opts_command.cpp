#include "settings/options/opts_command.h"

#include <cmath>

#include "core/msg/txt.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "settings/options/opts_dlg.h"

namespace {
constexpr int kPrompt = 16718;
constexpr std::uint32_t kNumberOrEmpty = REQ_F_NUMBER | REQ_F_COMMA_EMPTY | REQ_F_LINE_EMPTY;
}  // namespace

int cmd_options() {
  const int r = req_ask(nullptr, nullptr, txt_load(kPrompt), kNumberOrEmpty);
  int node = 0;
  if (r == REQ_REAL || r == REQ_INTEGER) node = int(std::lround(req_answer_number()));
  else if (r != REQ_EMPTY) return r;
  // A number that names no node opens at the last one used.
  if (opts_tree_row(node) < 0) node = 0;
  opts_dialog_run(0, node);
  return 3;
}
