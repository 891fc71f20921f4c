// Puts the project pane, the find pane, the new-item dialog and the
// preferences into the frame's seams (before the frame is made).
#pragma once

namespace tesmar::qt {

void install_project_parts();

}  // namespace tesmar::qt
