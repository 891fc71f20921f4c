// The frame's interface at start-up: the screen's capabilities, the set-up of
// the interface, the check of the required controls, the start-up steps and
// the first of them, which builds every menu, panel and command table.
#pragma once

#include <cstdint>

#include "core/settings/opt.h"

constexpr int FATAL_INTERFACE = 402;
constexpr int FATAL_STARTUP_STEP = 403;
constexpr int FATAL_FRAME_WINDOW = 404;

// The screen's capabilities, the palette flag and the size of "H" in the
// program's font, into the interface record.
void app_read_display_caps();
// The dialog kit, the named fonts and cursors, the display capabilities, the
// window classes and kinds (fatal error 402 when they fail, and when the
// module's interface hook answers 0), then the control check. 1 or 0.
int app_init_interface();
// Each control that text 13992 lists must be registered with its file present,
// or be registered from the program folder; what it finds is queued (text
// 13993) when reporting. 1 when every control is good or registered.
int app_check_controls(int report);
// The same for a list of the form of text 13992: the offset K of the class
// ids, the count N, N file names, then (from field K + 2) N class ids.
int app_check_control_list(const char* list, int report);
// A library's own registration (its DllRegisterServer export); 1 done.
int app_register_com_server(const char* path);
// The start-up steps: open registration, register them, close it. 1 or 0.
int app_register_startup_steps();
// The first start-up step: registrations of the core and the module, the
// menus, panels, tables and indexes. 1 or 0.
int app_build_interface();

// Whether single-character keys serve as hot keys ("M.Work.bHK_SingleChar"), a
// registered setting of the core.
inline std::int32_t& hk_single_char = reg_settings.reg_hk_single_char;
