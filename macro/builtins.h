// The built-in function table of the macro language: the core's static tables
// of rows (name, code, argument rule, handler), registered with the command
// registry under their units' holders, assembled into the registration array,
// indexed by name, called by the evaluator with the argument rules checked,
// optionally timed, and listed. A row whose family comes later keeps its name,
// code and rule and has the placeholder handler, which says so and fails.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/commands/cmdreg.h"
#include "macro/macro_state.h"
#include "macro/value.h"

// Registers the static tables of one holder (the seam
// frame_seams.command_loop.builtins_register).
void mac_builtins_register(std::uint8_t holder);
// Takes the registry's assembled array into the interpreter and builds the name index.
int mac_builtin_sort_index();
void mac_builtins_free();
// Counts the name indexes made and dropped: a reference found by name stays
// that name's while the count is the same. 0 while no index is in use.
std::uint32_t mac_builtin_index_generation();

// The name's reference (index + 1) x 8 + 2, or 0 with MAC_ERR_UNKNOWN_FUNCTION and the name.
MAC_REF mac_builtin_lookup(const char* name);
// The same for a name already folded to lower case (as the lexer gives it).
MAC_REF mac_builtin_lookup_folded(const char* name, int length);
// The call step: the function reference lies on the value stack beneath its
// count arguments; the handler's result, or 0.
MAC_REF mac_builtin_call(int count);
// The row being called (for handlers that serve many names).
const BUILTIN_ROW* mac_builtin_current();
// The name of the built-in with that code (the first row that has it), or null.
const char* mac_builtin_name(int code);
// Sets a family's handler on every row of the core's tables that has one of
// the codes (the codes end with -1); the number of rows changed.
int mac_builtin_set_handler(BuiltinHandler handler, const std::int16_t* codes);
// Gives every row back the handler it was built with (the interpreter's release does).
void mac_builtin_handlers_restore();

// Timing of built-in calls: menu command 1388 switches it, 1389 clears every
// row's run count and time. 1 when the id was one of them.
int mac_builtin_timing_command(std::int32_t menu_id);
// The switch a menu id shows checked: 1388 the timing switch; 1 while on.
// View navigation's switch (1309) is not kept yet: always off.
int mac_builtin_switch_on(std::int32_t menu_id);

// The holder's name as the function list shows it.
const char* mac_builtin_holder_name(std::int32_t holder);
// The function list: one line a row in registration order, columns
// NN, Name, Code, Holder, ParCount (">=" and the minimum for a variable
// count), and RunCount, RunTime while timing is on; tab-separated.
std::vector<std::string> mac_builtin_listing();

// The placeholder of families still to come: message 5367 with the name, MAC_ERR_NONE.
int mac_builtin_not_yet(int code, int count, void* arguments);
