/*
 * Keeps one unowned provider pointer, consulted on every call; null selects the EGL provider.
 */
#include "platform/gl/gl_provider.h"

namespace plat {

namespace {
GlProvider* g_provider = nullptr;
}

GlProvider& gl_provider() { return g_provider ? *g_provider : gl_egl_provider(); }
void gl_set_provider(GlProvider* provider) { g_provider = provider; }

}  // namespace plat
