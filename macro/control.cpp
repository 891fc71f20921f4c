/*
 * Runs the statements that steer a macro: each handler checks that it may run, asks for its
 * operands through req_ask if it has some, then changes the running frame in mac_run. Jumps,
 * returns, skipped blocks and exits all end in move_to, which only records the next position and
 * drops what was waiting on the old line. Labels, blocks and return points share the MAC_LABEL
 * record and are told apart by kind. Handlers answer 3 when the statement has done its work and 0
 * after a failure; some other operand results are handed back as they came.
 */
#include "macro/control.h"

#include <algorithm>
#include <cstring>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "macro/cmd_state.h"
#include "macro/run.h"
#include "macro/scanner.h"

namespace {

constexpr std::int32_t kGoto = 100, kIf = 101, kElse = 102, kGosub = 103, kReturn = 104, kExit = 106;
constexpr std::int32_t kOnError = 253, kOnEmpty = 254, kOffError = 255, kGetpar = 161, kGlobal = 163;

const char* current_word() {
  const CMD_RECORD* c = cmd_find(cmd_state.current);
  return c && c->number == cmd_state.current ? c->name : nullptr;
}

// The position moves: the next fetch takes line at column; what waited on
// the current line goes.
void move_to(std::int32_t line, std::int32_t column) {
  MAC_FRAME& f = mac_run.frame;
  f.next_line = line;
  f.start_column = static_cast<std::int16_t>(column);
  cmd_line.line[0] = '\0';
  cmd_line.pc = 0;
  cmd_line.deferred[0] = '\0';
  cmd_state.deferred_length = 0;
  for (CMD_BLOCK& b : cmd_state.blocks) b.deferred = -1;
  cmd_state.put_aside = 0;
  cmd_state.depth = 0;
  cmd_line.macro_feed = 1;
}

// The line exists and reaches the column.
bool reachable(std::int32_t line, std::int32_t column) {
  const MAC_LOADED* m = mac_current();
  if (!m || line < 1 || line > txtlist_count(&m->text) || column < 0) return false;
  // A column equal to the line's length is allowed, so a gosub that ends its line can be returned
  // to. A negative length counts as 0.
  return std::max(txtlist_length(&m->text, line), 0) >= column;
}

// The sign of handler tells the kind, OnError above 0 and OnEmpty below, and the two counters hold
// how many of each are set over the frames. They must change together, or mac_take_handler would
// close frames in search of a handler that is not there.
void clear_handler() {
  std::int32_t& h = mac_run.frame.handler;
  if (h > 0) --mac_run.handlers_pos;
  if (h < 0) --mac_run.handlers_neg;
  h = 0;
}

// A label operand: its entry number, or the prompt's result.
int ask_label(std::int32_t* number) {
  const int r = req_ask(nullptr, nullptr, txt_load(16205), REQ_F_LABEL);
  if (r == REQ_DONE) {
    msg_show(13289, nullptr, 0);
    return 0;
  }
  if (r == REQ_LABEL) std::memcpy(number, inp_answer.data, sizeof *number);
  return r;
}

int jump_statement(int push) {
  if (!mac_statement_allowed(push)) return 0;
  MacOperandWait wait;
  std::int32_t n = 0;
  const int r = ask_label(&n);
  if (r != REQ_LABEL) return r;
  return mac_jump(n, push) ? 3 : 0;
}

// The '{' that must follow if and else.
int ask_brace() {
  const int r = req_ask(nullptr, nullptr, "", REQ_F_BRACE);
  if (r == REQ_DONE) msg_show(13301, current_word(), 0);
  return r;
}

}  // namespace

// The mark is one bit, not a count: the end of an inner wait would clear it for an outer one too,
// so waits must not be nested.
MacOperandWait::MacOperandWait() { mac_run.running = static_cast<std::uint8_t>(mac_run.running | MAC_WAITING_OPERANDS); }
MacOperandWait::~MacOperandWait() {
  mac_run.running = static_cast<std::uint8_t>(mac_run.running & ~MAC_WAITING_OPERANDS);
}

int mac_statement_allowed(int need_feed) {
  if (mac_is_running() && (!need_feed || cmd_line.macro_feed)) return 1;
  msg_show(13283, current_word(), 0);
  return 0;
}

int mac_jump(std::int32_t n, int push) {
  const MAC_LOADED* m = mac_current();
  if (!m || n < 0 || n >= static_cast<std::int32_t>(m->labels.size()) ||
      m->labels[static_cast<std::size_t>(n)].kind != MAC_ENTRY_LABEL) {
    msg_show(13282, "GOTO", 0);
    return 0;
  }
  const MAC_LABEL target = m->labels[static_cast<std::size_t>(n)];
  if (push) {
    if (mac_run.returns.size() >= static_cast<std::size_t>(MAC_MAX_RETURNS)) {
      msg_show(13281, nullptr, 0);
      return 0;
    }
    MAC_LABEL back{};
    back.kind = MAC_ENTRY_RETURN;
    back.line = mac_run.frame.current_line;
    // The label operand has been read by now, so the return goes on with what follows it on the
    // gosub line.
    back.column = cmd_line.pc;
    mac_run.returns.push_back(back);
  }
  if (!reachable(target.line, target.column)) {
    // The return point was pushed before the target was checked; without this a failed gosub would
    // leave one behind.
    if (push) mac_run.returns.pop_back();
    msg_show(13282, "GOTO", 0);
    return 0;
  }
  move_to(target.line, target.column);
  return 1;
}

int mac_return() {
  auto& returns = mac_run.returns;
  // Return points made by calling macros lie at the bottom of the shared list. With
  // returns_at_open 2 and 2 entries left, this macro has none of its own and must not take its
  // caller's.
  if (static_cast<std::int32_t>(returns.size()) <= mac_run.frame.returns_at_open) {
    msg_show(13302, nullptr, 0);
    return 0;
  }
  const MAC_LABEL back = returns.back();
  if (back.kind != MAC_ENTRY_RETURN) {
    msg_show(13282, "RETURN", 0);
    return 0;
  }
  returns.pop_back();
  if (!reachable(back.line, back.column)) {
    msg_show(13302, nullptr, 0);
    return 0;
  }
  move_to(back.line, back.column);
  return 1;
}

int mac_skip_block() {
  const MAC_LOADED* m = mac_current();
  if (m) {
    for (const MAC_LABEL& e : m->labels) {
      if (e.kind != MAC_ENTRY_BLOCK || e.line != mac_run.frame.current_line || e.column != cmd_line.pc) continue;
      // Execution goes on just behind the closing brace: one in column 7 resumes at 8.
      move_to(e.close_line, e.close_column + 1);
      return 1;
    }
  }
  msg_show(13282, "IF", 0);
  return 0;
}

int mac_exit_macro() {
  move_to(0, 0);
  return 3;
}

int mac_take_handler(int after_error) {
  if (!mac_is_running()) return 0;
  // The counters answer first, so no frame is closed when there is no fitting handler at any
  // level.
  if (after_error ? mac_run.handlers_pos <= 0 : mac_run.handlers_pos + mac_run.handlers_neg <= 0) return 0;
  auto wanted = [&] { return after_error ? mac_run.frame.handler > 0 : mac_run.frame.handler != 0; };
  while (!wanted()) {
    if (mac_run.stack.empty() || !mac_close()) return 0;
  }
  const std::int32_t h = mac_run.frame.handler;
  // The handler is spent before the jump, so an error in the code at its label is not sent back to
  // the same label. Stored numbers are one off: entry 4 is kept as 5 or -5 and comes back as 4.
  clear_handler();
  return mac_jump((h > 0 ? h : -h) - 1, 0);
}

int cmd_goto() { return jump_statement(0); }
int cmd_gosub() { return jump_statement(1); }

int cmd_return() {
  if (!mac_statement_allowed(0)) return 0;
  return mac_return() ? 3 : 0;
}

int cmd_exit() {
  if (!mac_statement_allowed(0)) return 0;
  return mac_exit_macro();
}

int cmd_if() {
  if (!mac_statement_allowed(1)) return 0;
  MacOperandWait wait;
  int r = req_ask(nullptr, nullptr, txt_load(16206), REQ_F_REAL | REQ_F_NUMBER);
  if (r == REQ_DONE) msg_show(13301, current_word(), 0);
  if (r != REQ_REAL) return 0;
  const double condition = req_answer_number();
  r = ask_brace();
  if (r != REQ_LABEL) return 0;
  // Only an exact 0 skips the block; 0.5 runs it. Skipping is what lets a following else run.
  if (condition == 0) {
    if (!mac_skip_block()) return 0;
    macro_state.mac_else_allowed = 1;
  }
  return 3;
}

int cmd_else() {
  if (!mac_statement_allowed(1)) return 0;
  MacOperandWait wait;
  const bool runs = macro_state.mac_else_allowed != 0;
  // The permission is used up here whatever follows, so one skipped if lets one else run.
  macro_state.mac_else_allowed = 0;
  const int r = ask_brace();
  if (r == REQ_DONE) return 0;
  if (r != REQ_LABEL) return r;
  return runs || mac_skip_block() ? 3 : 0;
}

int cmd_onerror_group() {
  if (!mac_statement_allowed(1)) return 0;
  const std::int32_t word = cmd_state.current;
  if (word == kOffError) {
    clear_handler();
    return 3;
  }
  MacOperandWait wait;
  std::int32_t n = 0;
  const int r = ask_label(&n);
  if (r != REQ_LABEL) return r;
  // The old handler goes first to keep the counters right. The label number is stored plus 1
  // because 0 means no handler and entry 0 must stay usable.
  clear_handler();
  if (word == kOnEmpty) {
    mac_run.frame.handler = -(n + 1);
    ++mac_run.handlers_neg;
  } else {
    mac_run.frame.handler = n + 1;
    ++mac_run.handlers_pos;
  }
  return 3;
}

int cmd_global() {
  if (!mac_statement_allowed(0)) return 0;
  MacOperandWait wait;
  bool declared = false;
  for (;;) {
    const int r = req_ask(nullptr, nullptr, txt_load(16223), REQ_F_GLOBALS | REQ_F_KEYWORD);
    if (r == REQ_GLOBALS) {
      declared = true;
      continue;
    }
    if (r == REQ_DONE) return declared ? 3 : 2;
    return 0;
  }
}

int cmd_getpar() {
  if (!mac_statement_allowed(0)) return 0;
  MacOperandWait wait;
  MAC_FRAME& f = mac_run.frame;
  if (f.next_param > static_cast<std::int32_t>(mac_run.params.size())) {
    msg_show(13284, nullptr, 0);
    return 0;
  }
  for (;;) {
    const int r = req_ask(nullptr, nullptr, txt_load(16204), REQ_F_VARIABLE | REQ_F_KEYWORD);
    if (r == REQ_DONE) return 3;
    if (r != REQ_VARIABLE) return 0;
    if (f.next_param < 0) {
      msg_show(13282, "GETPAR", 0);
      return 0;
    }
    if (f.next_param >= static_cast<std::int32_t>(mac_run.params.size())) {
      msg_show(13284, nullptr, 0);
      return 0;
    }
    MAC_REF ref = 0;
    std::memcpy(&ref, inp_answer.data, sizeof ref);
    const MAC_PARAM& p = mac_run.params[static_cast<std::size_t>(f.next_param)];
    if (!mac_store_value(ref, p.tag, p.data.data())) return 0;
    // Counted only after the store, so a refused value leaves its parameter to be read again.
    ++f.next_param;
  }
}

void mac_control_set_handlers() {
  cmd_set_handler(kGoto, &cmd_goto);
  cmd_set_handler(kIf, &cmd_if);
  cmd_set_handler(kElse, &cmd_else);
  cmd_set_handler(kGosub, &cmd_gosub);
  cmd_set_handler(kReturn, &cmd_return);
  cmd_set_handler(kExit, &cmd_exit);
  cmd_set_handler(kOnError, &cmd_onerror_group);
  cmd_set_handler(kOnEmpty, &cmd_onerror_group);
  cmd_set_handler(kOffError, &cmd_onerror_group);
  cmd_set_handler(kGlobal, &cmd_global);
  cmd_set_handler(kGetpar, &cmd_getpar);
}
