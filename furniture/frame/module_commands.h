// The module's menu commands, their state providers, the picture strips of
// their buttons, and its menus and toolbars: what the module adds while the
// core sets up its interface (hook slots 6 and 7).
#pragma once

#include <cstdint>

// The state word answers.
constexpr std::uint16_t FURN_STATE_GREYED = 0x200, FURN_STATE_CHECKED = 0x100;

// One command: id, command text (null: none) and its state provider.
enum FurnProvider : std::uint8_t {
  FP_NONE, FP_ROOM, FP_ORDER, FP_FIXING, FP_LONG, FP_BROWSER, FP_OBJECTS, FP_TWO_OBJECTS
};
struct FURN_COMMAND_ROW {
  std::int32_t id;
  const char* text;
  FurnProvider provider;
};
// The commands of each group in registration order; AddModuleCommands' and
// AddProjectCommands' (the texts of prototype macros built at registration).
const FURN_COMMAND_ROW* furn_module_command_rows(int* count);
const FURN_COMMAND_ROW* furn_project_command_rows(int* count);
// The command text of a prototype macro ";macro GetProtoMac("Vevor.ptl")+"<file>" <args>;".
const char* furn_proto_macro_text(const char* file_and_args);

// One picture strip and the commands whose buttons take its pictures in
// turn (2n and 2n + 1 for the n-th).
struct FURN_STRIP {
  const char* name;
  const std::int32_t* commands;
  int count;
};
const FURN_STRIP* furn_module_strips(int* count);
const FURN_STRIP* furn_project_strips(int* count);

// One toolbar: name, caption text, style flag.
struct FURN_TOOLBAR {
  const char* name;
  std::int32_t caption;
  std::uint16_t flag;
};
const FURN_TOOLBAR* furn_first_toolbars(int* count);
const FURN_TOOLBAR* furn_further_toolbars(int* count);

// Hook slot 6, in its order: the key of 28481, the commands, the dialog
// commands and placeholders, the module's strips, the project commands.
void AddModuleCommands();
void AddProjectCommands();
// Hook slot 7: toolbars, menus, the browser sub-panel, pop-up menus.
void AddModulePanels();

// The state providers (query, command id, out state, text buffer, size).
int RoomCommandState(int query, std::int32_t id, std::uint16_t* state, std::intptr_t a, std::intptr_t b);
int OrderCommandState(int query, std::int32_t id, std::uint16_t* state, std::intptr_t a, std::intptr_t b);
int FixingCommandState(int query, std::int32_t id, std::uint16_t* state, std::intptr_t a, std::intptr_t b);
int LongCommandState(int query, std::int32_t id, std::uint16_t* state, std::intptr_t a, std::intptr_t b);
int BrowserPanelState(int query, std::int32_t id, std::uint16_t* state, std::intptr_t a, std::intptr_t b);

// The furniture browser's sub-panel (0 before AddModulePanels).
std::int32_t furn_browser_subpanel();

// Fill hook slot 6 and slot 7 of the module's later slots; empty both.
void module_commands_install();
void module_panels_install();
void module_commands_uninstall();
