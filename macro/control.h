// Program control of macros: labels and goto, gosub and return, if and else
// with brace blocks, exit, the OnError / OnEmpty / OffError handlers, global
// declarations and getpar. Each statement is a command word whose handler
// reads its operands through the input request and moves the running frame:
// a jump sets the frame's next line and start column, and the move happens
// at the next line fetch.
//
// Failure: a statement outside a running macro shows 13283 with its word;
// a missing label name 13289; if / else without operands or '{' 13301; return
// without a return point 13302; getpar without a parameter left 13284; a
// damaged label or return table 13282 ("GOTO", "RETURN", "IF"); a full return
// table 13281. The handler then answers 0.
#pragma once

#include <cstdint>

// Jumps to label entry n of the running macro, remembering the return point
// (this line, this column) when push is set.
int mac_jump(std::int32_t n, int push);
int mac_return();
// Moves past the block whose '{' is at the current position.
int mac_skip_block();
// Ends the current macro at the next line fetch; its caller goes on.
int mac_exit_macro();
// The command loop's handlers: after a failed command (after_error 1) the
// nearest OnError target, else (0) the nearest target of either kind; the
// levels without one are ended. 1 when control moved to the label.
int mac_take_handler(int after_error);

int cmd_goto();
int cmd_if();
int cmd_else();
int cmd_gosub();
int cmd_return();
int cmd_exit();
int cmd_onerror_group();
int cmd_global();
int cmd_getpar();

// Gives the control words above their handlers in the command registry.
void mac_control_set_handlers();

// Marks a statement reading its operands (the macro's end meanwhile is
// reported, 13285); every way out clears the mark.
class MacOperandWait {
 public:
  MacOperandWait();
  ~MacOperandWait();
  MacOperandWait(const MacOperandWait&) = delete;
  MacOperandWait& operator=(const MacOperandWait&) = delete;
};

// 1 when a statement may run: a macro runs (and, with need_feed, its feed is
// on); else message 13283 with the running command's word and 0.
int mac_statement_allowed(int need_feed);
