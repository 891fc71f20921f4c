// The command word ServicePanel (235): shows the service panel's sub-panel
// whose name it is given (the furniture module's menu items 28071 and 28072
// run it as ";ServicePan "AddMenuSubPan"" and ";ServicePan "OrdObjSubPan"",
// the word's shortest abbreviation being eight letters).
//
// Results: 3 shown; 0 when the service panel is not shown or no sub-panel has
// that name (message 13401 with the name); the request's own result when the
// answer is not a text.
#pragma once

#include <cstdint>

constexpr std::int32_t CMD_SERVICEPANEL = 235;

int cmd_servicepanel();

// Gives command 235 its handler.
void servicepanel_command_set_handlers();
