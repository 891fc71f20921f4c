// The toolkit's provider of the drawing surface: a panel is a window of its own
// with a compatibility-profile context whose format comes from the chosen
// configuration; configurations are EGL's. No toolkit header here.
#pragma once

#include "platform/gl/gl_provider.h"

namespace plat {

// The provider (the toolkit's application must exist while it is used).
GlProvider& gl_qt_provider();

}  // namespace plat
