// The frame's own commands and the parts of its window that the commands
// touch: menu ids of the window, help and close menus, the Scene window's
// title, and the command routines "nosuchfeature" and "preprint". Texts are
// Windows-1251.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/ui.h"

// The frame's menu ids. The window menu closes (every child but the Scene
// window's kind), minimises or restores every child at its base id, or the
// children of the n-th registered window kind at base + n (n from 1); it
// restores the n-th open modeless dialog (n from 0), runs the modeless
// dialogs' and the report runner's commands, and arranges and activates the
// children. The help menu opens help, the product's addresses and the about
// box; the close menu closes the frame and toggles its check state.
constexpr std::int32_t FRAME_WINDOW_KINDS_MAX = 48;  // kinds with commands of their own
enum : std::int32_t {
  MENU_WINDOW_CLOSE_BY_KIND = 1050,
  MENU_WINDOW_MINIMIZE_BY_KIND = 1100,
  MENU_WINDOW_RESTORE_BY_KIND = 1150,
  MENU_DIALOG_RESTORE_FIRST = 1020,
  MENU_DIALOG_RESTORE_LAST = 1049,  // the window-list submenu holds at most 30 dialogs
  MENU_DIALOGS_FIRST = 1201,
  MENU_DIALOGS_LAST = 1206,
  MENU_ARRANGE_FIRST = 1320,
  MENU_ARRANGE_LAST = 1326,
  MENU_HELP_FIRST = 1330,
  MENU_HELP_LAST = 1336,
  MENU_CLOSE_FRAME = 1300,
  MENU_CLOSE_CHECK = 1302,
};

// A menu id that neither the recent-file lists nor the user menu take goes to
// the menu-command tables of the current mode. 0.
int frame_on_command(std::uint32_t id, plat::WindowHandle control);
// The window menu's ids.
int frame_window_command(std::int32_t menu_id);
// The help menu's ids.
void frame_help_command(std::int32_t menu_id);
// MENU_CLOSE_FRAME closes the frame; MENU_CLOSE_CHECK toggles its check state.
int frame_close_command(std::int32_t menu_id);

// The prompt's context menu at a client point of the window (null: a screen
// point) packed as two 16-bit halves (x low); with key flags, the context
// menu when Shift (4) is held, else the whole prompt menu. 1.
int frame_show_context_menu(plat::WindowHandle window, std::uint32_t packed_point);
int frame_show_context_menu_ex(plat::WindowHandle window, unsigned key_flags, int x, int y);

// Asks every MDI child but the Scene window's kind (and, with a kind filter,
// only children of that kind) to close; 0 when one refused, which stops it.
int frame_close_children(std::int32_t kind_filter);

// The Scene window's title: the text when given, else the scene's path, else
// text 5059; the module may change it; " *" while the scene has unsaved changes.
void scene_window_set_title(const char* text);
std::string scene_window_title(const char* text);

// "nosuchfeature": text 5367 in an error box; 0.
int cmd_nosuchfeature();
// "preprint": the print preview; 3.
int cmd_preprint();

// The "mailto:" address of an e-mail address: every byte but letters, digits
// and "-._~@" percent-encoded.
std::string mailto_url(const char* address);
