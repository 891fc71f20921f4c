// The macro statements that reach the user-interface components, outside
// programs and files: macro (run a macro file with parameters), expression,
// get, readstr, execute, wait and MacroMode. Each returns 3 on success and
// otherwise the result of the prompt that ended it (0 on failure).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

int cmd_macro();
int cmd_expression();
int cmd_get();
int cmd_execute();
int cmd_wait();
int cmd_macromode();

// The parameters of the macro command: values appended to the running
// macros' parameters until the list ends; the keyword "oem", first, marks the
// file as DOS text (*dos). 3, or 0 with the parameters cut back to *start.
int macro_ask_arguments(int* dos, std::int32_t* start);

// Neighbours the statements call once they exist. Each empty one makes its
// statement show 5367 with the word and fail.
struct STATEMENT_NEIGHBOURS {
  // The point prompt of the views with a caption (vector: a rubber band from
  // the last point): 3 or 11 with the point, 2 finished without one, others
  // as the prompt ended.
  int (*point_prompt)(const char* caption, int vector, double point[3]);
  // A point into the current coordinate mode.
  void (*to_coordinate_mode)(const double in[3], double out[3]);
  // The point-with-value prompt from the last point (angle: radians): 3 with
  // the value, 2 finished without one.
  int (*value_prompt)(const char* caption, int angle, double* value);
  // Runs a program and returns once it ended (the settings' wait box):
  // -1 not started, 1 ended, 2 left running.
  int (*wait_run)(const std::vector<std::string>& args);
};
extern STATEMENT_NEIGHBOURS statement_neighbours;

// Gives the statements above their handlers in the command registry.
void statements_set_handlers();

// The expression command's buffer (at least 256 bytes; null: none) and its
// hook: the first error is kept; a text is copied; else the pending error's
// text (mac_error_text_id, then ':' and the name when there is one), and the error is cleared.
void expression_error_buffer(char* buffer);
void expression_error_hook(const char* text);
