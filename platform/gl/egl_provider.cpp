// EGL on Mesa's surfaceless platform: configurations with the OpenGL bit,
// compatibility-profile contexts (display lists, selection and feedback), a
// panel drawn into a pbuffer of its client size, windowless contexts surfaceless.
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdlib>
#include <vector>

#include "platform/gl/gl_provider.h"

namespace plat {

namespace {

// The display headless: 24 bits, the size a picture's window path fits into.
constexpr int kDisplayBits = 24, kDisplayWidth = 1920, kDisplayHeight = 1080;

// Everything hangs on init(), which runs on first need: config_of() calls it, and the other calls
// that need the display test it themselves. Callers may therefore use the methods in any order,
// and without a usable display they get false, null or zero.
class EglProvider final : public GlProvider {
 public:
  // The reason is kept from the one attempt, so later calls report the same text.
  bool available(std::string* why) override {
    if (!init()) {
      if (why) *why = why_;
      return false;
    }
    return true;
  }
  int display_bits() override { return kDisplayBits; }
  void display_size(int& width, int& height) override {
    width = kDisplayWidth;
    height = kDisplayHeight;
  }
  int format_count() override { return init() ? static_cast<int>(configs_.size()) : 0; }

  // Numbers run from 1 to format_count(); for any other, out is left untouched.
  bool describe_format(int number, GlPixelFormat& out) override {
    const EGLConfig config = config_of(number);
    if (!config) return false;
    // A failed query leaves value at 0, so the attribute reads as absent.
    auto get = [&](EGLint attribute) {
      EGLint value = 0;
      eglGetConfigAttrib(display_, config, attribute, &value);
      return static_cast<int>(value);
    };
    out = {};
    out.pixel_type = PFD_TYPE_RGBA;
    // EGL's buffer size includes alpha: channels of 8, 8, 8 and 8 bits give 32.
    out.color_bits = get(EGL_BUFFER_SIZE);
    out.red_bits = get(EGL_RED_SIZE);
    out.green_bits = get(EGL_GREEN_SIZE);
    out.blue_bits = get(EGL_BLUE_SIZE);
    out.alpha_bits = get(EGL_ALPHA_SIZE);
    // Channels packed from the low bits: blue, green, red, alpha.
    out.blue_shift = 0;
    // Each shift is the sum of the widths below it: with 8 bits each, green is at 8, red at 16,
    // alpha at 24; for 5-6-5 without alpha, green is at 5, red at 11 and alpha stays 0.
    out.green_shift = out.blue_bits;
    out.red_shift = out.green_shift + out.green_bits;
    out.alpha_shift = out.alpha_bits ? out.red_shift + out.red_bits : 0;
    out.depth_bits = get(EGL_DEPTH_SIZE);
    out.stencil_bits = get(EGL_STENCIL_SIZE);
    const int surfaces = get(EGL_SURFACE_TYPE);
    out.flags = PFD_SUPPORT_OPENGL;
    // Headless a panel is a pbuffer: a configuration that makes pbuffers serves a panel.
    if (surfaces & (EGL_WINDOW_BIT | EGL_PBUFFER_BIT)) out.flags |= PFD_DRAW_TO_WINDOW | PFD_DOUBLEBUFFER;
    // Preserved means the back buffer keeps its content over a swap, which is what the copy flag
    // promises.
    if (surfaces & EGL_SWAP_BEHAVIOR_PRESERVED_BIT) out.flags |= PFD_SWAP_COPY;
    if (get(EGL_CONFIG_CAVEAT) == EGL_SLOW_CONFIG) out.flags |= PFD_GENERIC_FORMAT;
    return true;
  }

  // The window handle is ignored. A pbuffer's size is fixed when it is made, so a panel that
  // changes size needs a new surface.
  GlSurface create_window_surface(void*, int format, int width, int height) override {
    return create_pbuffer(format, width, height);
  }
  GlSurface create_pbuffer(int format, int width, int height) override {
    const EGLConfig config = config_of(format);
    // Empty sizes are refused here, so a panel with no client area gets null.
    if (!config || width <= 0 || height <= 0) return nullptr;
    const EGLint attributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    const EGLSurface surface = eglCreatePbufferSurface(display_, config, attributes);
    // Failure becomes a plain null, the interface's only sign of "no surface".
    return surface == EGL_NO_SURFACE ? nullptr : surface;
  }
  bool pbuffer_limits(int format, GlPbufferLimits& out) override {
    const EGLConfig config = config_of(format);
    if (!config) return false;
    EGLint surfaces = 0, w = 0, h = 0, pixels = 0;
    eglGetConfigAttrib(display_, config, EGL_SURFACE_TYPE, &surfaces);
    // Without the pbuffer bit the limits mean nothing, so the answer is false and out stays as it
    // was.
    if (!(surfaces & EGL_PBUFFER_BIT)) return false;
    eglGetConfigAttrib(display_, config, EGL_MAX_PBUFFER_WIDTH, &w);
    eglGetConfigAttrib(display_, config, EGL_MAX_PBUFFER_HEIGHT, &h);
    eglGetConfigAttrib(display_, config, EGL_MAX_PBUFFER_PIXELS, &pixels);
    out = {w, h, pixels};
    return true;
  }
  // Null surfaces and a failed start both give 0 by 0.
  void surface_size(GlSurface surface, int& width, int& height) override {
    EGLint w = 0, h = 0;
    if (surface && init()) {
      eglQuerySurface(display_, surface, EGL_WIDTH, &w);
      eglQuerySurface(display_, surface, EGL_HEIGHT, &h);
    }
    width = w;
    height = h;
  }
  // EGL puts off destroying a surface that is still current until it is released.
  void destroy_surface(GlSurface surface) override {
    if (surface && init()) eglDestroySurface(display_, surface);
  }

  GlContext create_context(int format, GlContext share) override {
    const EGLConfig config = config_of(format);
    if (!config) return nullptr;
    // The bound API is per-thread state and starts as OpenGL ES; init() bound it only for the
    // thread that ran it, so it is bound again here.
    eglBindAPI(EGL_OPENGL_API);
    const EGLint attributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                 EGL_NONE};
    const EGLContext context =
        eglCreateContext(display_, config, share ? static_cast<EGLContext>(share) : EGL_NO_CONTEXT, attributes);
    return context == EGL_NO_CONTEXT ? nullptr : context;
  }
  void destroy_context(GlContext context) override {
    if (context && init()) eglDestroyContext(display_, context);
  }
  bool make_current(GlSurface surface, GlContext context) override {
    if (!init()) return false;
    // Releasing needs all three handles empty; EGL rejects a surface without a context.
    if (!context) return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT) == EGL_TRUE;
    eglBindAPI(EGL_OPENGL_API);
    const EGLSurface s = surface ? static_cast<EGLSurface>(surface) : EGL_NO_SURFACE;
    // One surface serves both drawing and reading; with none the context is current surfaceless.
    return eglMakeCurrent(display_, s, s, context) == EGL_TRUE;
  }
  // Swapping a pbuffer has no effect in EGL, yet it counts as success.
  bool swap(GlSurface surface) override { return surface && init() && eglSwapBuffers(display_, surface) == EGL_TRUE; }
  // EGL may return a non-null pointer for a function the context lacks, so callers must check
  // version or extensions first.
  void* proc_address(const char* name) override { return reinterpret_cast<void*>(eglGetProcAddress(name)); }

 private:
  // Initialises once; a failure stays (the vendor library is missing or refuses).
  bool init() {
    // display_ is assigned only at the very end of a successful run, so it doubles as the result
    // of the first attempt.
    if (tried_) return display_ != EGL_NO_DISPLAY;
    tried_ = true;
    // The driver's shader cache would write into the user's cache folder behind
    // the program's back; pictures are small and compile fast without it.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    // The final 0 keeps a value the user already set. Both variables must be in place before
    // eglInitialize loads the driver, which reads them.
    setenv("MESA_GLSL_CACHE_DISABLE", "true", 0);
    // An extension function has to be looked up at run time; when it is missing, display stays
    // empty and the check below reports it.
    auto platform_display =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay display = EGL_NO_DISPLAY;
    if (platform_display) display = platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
      why_ = "no EGL display (surfaceless platform)";
      return false;
    }
    if (!eglBindAPI(EGL_OPENGL_API)) {
      why_ = "EGL has no OpenGL API";
      return false;
    }
    EGLint count = 0;
    // The first call only asks for the number, the second fills the array of that size.
    eglGetConfigs(display, nullptr, 0, &count);
    std::vector<EGLConfig> all(static_cast<std::size_t>(count));
    if (count > 0) eglGetConfigs(display, all.data(), count, &count);
    for (EGLConfig config : all) {
      EGLint renderable = 0;
      eglGetConfigAttrib(display, config, EGL_RENDERABLE_TYPE, &renderable);
      // Configurations for OpenGL ES alone are dropped, so a format number is a position in this
      // filtered list, not EGL's own config id.
      if (renderable & EGL_OPENGL_BIT) configs_.push_back(config);
    }
    if (configs_.empty()) {
      why_ = "EGL offers no OpenGL configuration";
      return false;
    }
    display_ = display;
    return true;
  }
  // The one place where numbers become configurations: 1 gives configs_[0], while 0 and size + 1
  // give null.
  EGLConfig config_of(int number) {
    if (!init() || number < 1 || number > static_cast<int>(configs_.size())) return nullptr;
    return configs_[static_cast<std::size_t>(number - 1)];
  }

  bool tried_ = false;
  EGLDisplay display_ = EGL_NO_DISPLAY;
  // Filled once by init() and not changed after, so format numbers stay valid for the whole run.
  std::vector<EGLConfig> configs_;
  std::string why_;
};

}  // namespace

// Constructing the provider opens nothing; the display waits for the first call that needs it.
GlProvider& gl_egl_provider() {
  static EglProvider provider;
  return provider;
}

}  // namespace plat
