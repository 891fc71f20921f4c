// Where the workbench keeps its profile: the frame's placement and bars, the
// controls' histories.
#pragma once

namespace tesmar::qt {

// The registry key of the workbench's profile.
inline constexpr const char* kProfileKey = "Software\\Tesmar\\Tesmar";

}  // namespace tesmar::qt
