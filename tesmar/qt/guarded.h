// The frame's and the panes' handlers run guarded.
#pragma once

#include <functional>

namespace tesmar::qt {

// Runs a handler; what it throws is shown in a box captioned "Tesmar" and the
// program goes on.
void guarded(const char* where, const std::function<void()>& handler);

}  // namespace tesmar::qt
