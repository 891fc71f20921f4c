// The core's vocabulary of the command language (its tables are registered
// by vocab_register_core) and the record makers the modules' tables use.
#pragma once

#include <cstdint>

#include "frame/commands/cmdreg.h"

// A keyword as a table gives it: the keyword stage sets the rest.
constexpr KEYWORD_RECORD kw(std::int32_t id, const char* keyword, std::uint8_t min_abbrev) {
  return {id, keyword, min_abbrev, nullptr, 0, 0, -1, -1, nullptr, 0, min_abbrev, -1, -1, 0};
}

// Whether the developer commands are registered; off unless the start-up
// finds the registry value "DeveloperMode" set.
std::int32_t cmd_developer_mode_value();
void cmd_set_developer_mode(std::int32_t on);

// The core's command and keyword tables with their holders, in the order of
// registration: commands of Cmd_Z, Cmd_S, Cmd_NB, Cmd_EVA, Cmd_Null; keywords
// of Cmd_Z, Cmd_S, Cmd_NB, Cmd_EVA; then, under Cmd_Z(InHome), the developer
// commands when developer mode is on; then the built-in function tables of
// each unit; the holder goes back to 0.
void vocab_register_core();
// The two automation name tables and the property accessors (holder 0).
void vocab_register_autonames();
// Everything the start-up registers, in its order: vocab_register_core, the
// style dialogs' value lists, vocab_register_autonames, the document types,
// the prompt texts 15500..17000 for preloading, the undo change kinds.
void vocab_register_startup();
