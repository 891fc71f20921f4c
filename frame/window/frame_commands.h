// The frame's own commands and the parts of its window that the commands
// touch: menu ids of the window, help and close menus, the Scene window's
// title, the frame's layout, the standard materials, and the command routines
// "nosuchfeature" and "preprint". Texts are Windows-1251.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/ui.h"

// A menu id that neither the recent-file lists nor the user menu take goes to
// the menu-command tables of the current mode. 0.
int frame_on_command(std::uint32_t id, plat::WindowHandle control);
// Window menu ids (1050.., 1100.., 1150.., 1020..1029, 1201..1206, 1320..1326).
int frame_window_command(std::int32_t menu_id);
// Help menu ids 1330..1336.
void frame_help_command(std::int32_t menu_id);
// 1300 closes the frame; 1302 toggles its check state.
int frame_close_command(std::int32_t menu_id);

// The prompt's context menu at a client point packed as two 16-bit halves
// (x low); with key flags, the context menu when Shift (4) is held, else the
// whole prompt menu. 1.
int frame_show_context_menu(plat::WindowHandle window, std::uint32_t packed_point);
int frame_show_context_menu_ex(plat::WindowHandle window, unsigned key_flags, int x, int y);

// Asks every MDI child but the Scene window's kind (and, with a kind filter,
// only children of that kind) to close; 0 when one refused, which stops it.
int frame_close_children(std::int32_t kind_filter);

// The Scene window's title: the text when given, else the scene's path, else
// text 5059; the module may change it; " *" while the scene has unsaved changes.
void scene_window_set_title(const char* text);
std::string scene_window_title(const char* text);
// The frame's client area below its separator line, shared by the panel
// areas and the MDI client.
void frame_layout();

// The material group of text 6273 with the six standard materials.
void app_add_standard_materials();

// "nosuchfeature": text 5367 in an error box; 0.
int cmd_nosuchfeature();
// "preprint": the print preview; 3.
int cmd_preprint();

// The "mailto:" address of an e-mail address: every byte but letters, digits
// and "-._~@" percent-encoded.
std::string mailto_url(const char* address);
