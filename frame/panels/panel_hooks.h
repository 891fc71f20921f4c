// The state hooks of the panel and window commands, and the filling of the
// slots through which the frame, the menu commands, the configuration files
// and the panel layout reach the panels and their windows.
#pragma once

#include <cstdint>

// The panel whose context menu opened last (menuid_context_panel): query 1
// marks 1351..1362 as check items; query 0 gives their states (disabled where
// the panel's style or contents do not allow them, checked by its options).
int panel_view_state_hook(int query, std::int32_t menu_id, std::uint16_t* state, std::intptr_t a, std::intptr_t b);
// The window commands: enabled by the open MDI children, the modeless dialogs
// and the report list; the commands of each window kind carry its icon.
int window_list_state_hook(int query, std::int32_t menu_id, std::uint16_t* state, std::intptr_t a, std::intptr_t b);
// Fills the slots: the panels' window calls, the two hooks, the rebuild after
// menu and configuration changes, the docked panels moved with the bands,
// the panels rebuilt and refreshed when a window kind becomes current.
void panel_hooks_install();
