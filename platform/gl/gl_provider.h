// The surface under the drawing back end: one provider of configurations,
// contexts, surfaces and entry points. Two exist: EGL on Mesa (headless, under
// the offscreen toolkit platform and in every test) and the toolkit's windows.
// GL calls themselves go through the system's dispatch library, which serves
// whichever provider's context is current. No GL header here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// Pixel-format flags of a configuration, with their Windows values.
enum : std::uint32_t {
  PFD_DOUBLEBUFFER = 0x1, PFD_STEREO = 0x2, PFD_DRAW_TO_WINDOW = 0x4, PFD_DRAW_TO_BITMAP = 0x8,
  PFD_SUPPORT_GDI = 0x10, PFD_SUPPORT_OPENGL = 0x20, PFD_GENERIC_FORMAT = 0x40, PFD_NEED_PALETTE = 0x80,
  PFD_NEED_SYSTEM_PALETTE = 0x100, PFD_SWAP_EXCHANGE = 0x200, PFD_SWAP_COPY = 0x400,
  PFD_SWAP_LAYER_BUFFERS = 0x800, PFD_GENERIC_ACCELERATED = 0x1000,
  PFD_DEPTH_DONTCARE = 0x20000000, PFD_DOUBLEBUFFER_DONTCARE = 0x40000000, PFD_STEREO_DONTCARE = 0x80000000u,
};
constexpr int PFD_TYPE_RGBA = 0, PFD_TYPE_COLORINDEX = 1;

// One configuration as a pixel-format descriptor.
struct GlPixelFormat {
  std::uint32_t flags = 0;
  int pixel_type = PFD_TYPE_RGBA;
  int color_bits = 0, red_bits = 0, red_shift = 0, green_bits = 0, green_shift = 0, blue_bits = 0, blue_shift = 0,
      alpha_bits = 0, alpha_shift = 0;
  int depth_bits = 0, stencil_bits = 0;
};

struct GlPbufferLimits {
  int max_width = 0, max_height = 0, max_pixels = 0;  // 0 pixels: no limit of its own
};

using GlSurface = void*;   // null: none (a windowless context draws surfaceless)
using GlContext = void*;

class GlProvider {
 public:
  virtual ~GlProvider() = default;
  // Whether it can serve at all; `why` says what is missing when not.
  virtual bool available(std::string* why = nullptr) = 0;
  // Bits per pixel and size of the display.
  virtual int display_bits() = 0;
  virtual void display_size(int& width, int& height) = 0;
  // The configurations with the OpenGL bit, numbered from 1 in the provider's order.
  virtual int format_count() = 0;
  virtual bool describe_format(int number, GlPixelFormat& out) = 0;
  // A panel's surface: a window of the toolkit (`window` its handle) or, headless,
  // a pbuffer of its client size.
  virtual GlSurface create_window_surface(void* window, int format, int width, int height) = 0;
  virtual GlSurface create_pbuffer(int format, int width, int height) = 0;
  virtual bool pbuffer_limits(int format, GlPbufferLimits& out) = 0;
  virtual void surface_size(GlSurface surface, int& width, int& height) = 0;
  virtual void destroy_surface(GlSurface surface) = 0;
  // A compatibility-profile context sharing lists with `share` (may be null).
  virtual GlContext create_context(int format, GlContext share) = 0;
  virtual void destroy_context(GlContext context) = 0;
  // Null context: none current. A context with no surface draws surfaceless.
  virtual bool make_current(GlSurface surface, GlContext context) = 0;
  virtual bool swap(GlSurface surface) = 0;
  virtual void* proc_address(const char* name) = 0;
  // The platform's own extension string beside GL_EXTENSIONS (empty here).
  virtual std::string platform_extensions() { return {}; }
};

// The provider in use: the one a program or test set, else the EGL provider.
GlProvider& gl_provider();
// Sets the provider (null: back to EGL); the caller keeps ownership.
void gl_set_provider(GlProvider* provider);
GlProvider& gl_egl_provider();

}  // namespace plat
