// The core's service commands of the command loop: quit ends the loop,
// setname names the variable that receives the next command's result; and the
// error hook through which the expression command collects the interpreter's
// error text.
#pragma once

// Fills the frame's seam that sets the core's command handlers when work starts.
void commands_layer_init();
// Gives the service commands (and the macro layer's) their handlers.
void commands_set_handlers();

int cmd_quit();
int cmd_setname();

// The expression command's buffer (at least 256 bytes; null: none) and its
// hook: the first error is kept; a text is copied; else the pending error's
// text (mac_error_text_id, then ':' and the name when there is one), and the error is cleared.
void expression_error_buffer(char* buffer);
void expression_error_hook(const char* text);
