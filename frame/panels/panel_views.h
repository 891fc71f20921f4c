// Whether a tool panel is shown in the current window kind, and showing or
// hiding it, as the panel list dialog and the automation objects do.
#pragma once

#include <cstdint>

// 1 when the current window kind's dock list has an entry for the panel that
// is not hidden (DOCK_HIDDEN), else 0.
int panel_is_visible(std::int32_t panel);
// Opens the panel with the frame's default flags; when it exists, applies the
// stored layout (showing) or the menu layout (hiding) and refreshes the panels.
void panel_set_visible(std::int32_t panel, int show);
