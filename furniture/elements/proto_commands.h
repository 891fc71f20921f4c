// The prototype commands: "protoobj" (202) inserts a prototype of a library
// chosen in the chooser "PROTO_LIST", the only prototype of a library, or one
// named by library and id on the command line, or rebuilds a placed
// prototype object with edited parameters; "protoobj2" (2026) is not
// available (5367). Beside them the chooser with a "no prototype" line and
// the choice of a library, prototype and parameter text for callers that keep
// them without building.
//
// Results are the command results (3 done, 0 refused or failed with the
// library texts' messages, else the prompt's answer that ended the command).
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/ui.h"

constexpr std::int32_t PROTO_COMMAND = 202, PROTO_COMMAND2 = 2026;

int CmdProtoObj();
int CmdProtoObj2();
int CmdInsertProto();
int CmdEditProtoObject();
// A prototype of the current library: at once for the single-prototype
// option or a command-line id, else from the chooser (whose other-library
// button goes through the history); its id, 0 when none was chosen.
std::int32_t LoadProtoList();
// The chooser with the "no prototype" line (id 0) first, the given id
// preselected: the chosen id, 0 for none (or a table that does not open),
// -1 cancelled.
std::int32_t RunProtoChooser(plat::WindowHandle owner, std::int32_t id);
// Library, prototype and parameter text chosen for a caller that keeps them
// (build 1: the text built at once, EditProtoParams in build mode); 3 or 0.
int ChooseProtoAndParams(plat::WindowHandle owner, std::string* library, std::int32_t* id, std::string* text,
                         int build);
// Makes the library a parameter text names current (nothing is built): 0,
// or the prompt's answer that ended the search.
int PrepareProtoFromInfo(const std::string& text);

// Gives "protoobj" and "protoobj2" their handlers.
void proto_commands_install();
