/*
 * Serves the GL interface through the toolkit's windows and contexts, while configuration numbers
 * and their descriptions still come from the EGL provider. A number is turned into a surface
 * format that window and context both request, so that they fit each other. A panel's surface is a
 * separate top-level window whose mouse events are redirected to the panel. A context made current
 * without a surface gets an offscreen one, kept with it until the context is destroyed. The
 * toolkit application must exist before surfaces or contexts are made.
 */
#include "platform/gl/qt/qt_gl_provider.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QScreen>
#include <QWindow>

#include <map>
#include <memory>

#include "platform/ui/guard.h"
#include "platform/ui/window.h"

namespace plat {

namespace {

// An unknown number leaves the channel sizes at the toolkit's defaults. The result is a request:
// the toolkit may settle on a different format.
QSurfaceFormat format_of(int number) {
  GlPixelFormat pf;
  QSurfaceFormat f;
  f.setRenderableType(QSurfaceFormat::OpenGL);
  f.setProfile(QSurfaceFormat::CompatibilityProfile);
  f.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
  if (gl_egl_provider().describe_format(number, pf)) {
    f.setRedBufferSize(pf.red_bits);
    f.setGreenBufferSize(pf.green_bits);
    f.setBlueBufferSize(pf.blue_bits);
    f.setAlphaBufferSize(pf.alpha_bits);
    f.setDepthBufferSize(pf.depth_bits);
    f.setStencilBufferSize(pf.stencil_bits);
  }
  return f;
}

// The panel's window takes the mouse over its view: its events go the way of
// the window layer's own (the capture and its loops first), as the panel's
// in the panel's pixels.
class MouseToPanel final : public QObject {
 public:
  // The panel is held by handle only and may be gone before this window, hence the wnd_exists()
  // checks before each delivery.
  MouseToPanel(WindowHandle panel, QObject* parent) : QObject(parent), panel_(panel) {}

 protected:
  // Returning true ends an event here; false lets the window handle it as usual, which expose and
  // resize events need.
  bool eventFilter(QObject*, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type == QEvent::Wheel) {
      const auto* w = static_cast<QWheelEvent*>(event);
      const QPoint at = w->globalPosition().toPoint();
      // The toolkit counts 120 per wheel notch, the same step as Windows, so the delta passes
      // unscaled. The position given is the global one.
      if (wnd_exists(panel_))
        call_guarded("panel wheel", [&] { wnd_deliver_wheel(panel_, keys(w->buttons(), w->modifiers()), w->angleDelta().y(), at.x(), at.y()); });
      return true;
    }
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick)
      return false;
    const auto* m = static_cast<QMouseEvent*>(event);
    // A bare window gets the second press of a double click twice: as a press
    // and then as the double click. The double click alone stands for it.
    if (type == QEvent::MouseButtonPress && (m->flags() & Qt::MouseEventCreatedDoubleClick)) return true;
    const Qt::MouseButton b = m->button();
    WndEvent e;
    // A double click travels as ButtonDown; the separate flag passed to wnd_deliver_mouse tells it
    // apart.
    e.kind = type == QEvent::MouseMove ? WndEvent::Move : type == QEvent::MouseButtonRelease ? WndEvent::ButtonUp : WndEvent::ButtonDown;
    // A move has no button of its own and falls through to Left; the buttons held during it are in
    // keys.
    e.button = b == Qt::RightButton ? WndEvent::Right : b == Qt::MiddleButton ? WndEvent::Middle : WndEvent::Left;
    // The event carries screen coordinates, while the position inside this window goes separately
    // as the panel's own pixels.
    const QPoint global = m->globalPosition().toPoint();
    e.x = global.x();
    e.y = global.y();
    e.keys = keys(m->buttons(), m->modifiers());
    const QPoint at = m->position().toPoint();
    if (wnd_exists(panel_))
      call_guarded("panel mouse", [&] { wnd_deliver_mouse(panel_, e, type == QEvent::MouseButtonDblClick, at.x(), at.y()); });
    // Swallowed even when the panel no longer exists.
    return true;
  }

 private:
  // Folds held buttons and modifiers into one mask: a left drag with Shift gives MK_LBUTTON |
  // MK_SHIFT.
  static unsigned keys(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
    return ((buttons & Qt::LeftButton) ? MK_LBUTTON : 0u) | ((buttons & Qt::RightButton) ? MK_RBUTTON : 0u) |
           ((buttons & Qt::MiddleButton) ? MK_MBUTTON : 0u) | ((mods & Qt::ShiftModifier) ? MK_SHIFT : 0u) |
           ((mods & Qt::ControlModifier) ? MK_CONTROL : 0u) | ((mods & Qt::AltModifier) ? MK_ALT : 0u);
  }
  WindowHandle panel_;
};

// A surface: a window, or for a windowless context an offscreen surface.
struct Surface {
  std::unique_ptr<QWindow> window;
  std::unique_ptr<QOffscreenSurface> offscreen;
  // The cast gives both branches the common base type and adjusts the pointer, since QSurface is
  // not the first base of QWindow. Null when neither is set.
  QSurface* surface() const { return window ? static_cast<QSurface*>(window.get()) : offscreen.get(); }
};

class QtGlProvider final : public GlProvider {
 public:
  bool available(std::string* why) override {
    if (!qGuiApp) {
      if (why) *why = "no toolkit application";
      return false;
    }
    // Configurations are EGL's, so none there means no service here. The comma expression stores
    // the reason and yields false; with a null why the && is false already.
    return gl_egl_provider().format_count() > 0 || (why && (*why = "no configurations", false));
  }
  int display_bits() override {
    const QScreen* s = QGuiApplication::primaryScreen();
    // Without a screen, 24 bits is assumed, while display_size() then gives 0 by 0.
    return s ? s->depth() : 24;
  }
  void display_size(int& width, int& height) override {
    const QScreen* s = QGuiApplication::primaryScreen();
    width = s ? s->size().width() : 0;
    height = s ? s->size().height() : 0;
  }
  int format_count() override { return gl_egl_provider().format_count(); }
  bool describe_format(int number, GlPixelFormat& out) override {
    return gl_egl_provider().describe_format(number, out);
  }
  // The panel's own window, the size of the panel's client area, whose mouse
  // goes to the panel's procedure; placing it in the panel is the views' part.
  GlSurface create_window_surface(void* panel, int format, int width, int height) override {
    // Owned here until release() hands it over; the caller gives it back through
    // destroy_surface(). The handle is a Surface, not the QWindow in it.
    auto s = std::make_unique<Surface>();
    s->window = std::make_unique<QWindow>();
    // The window is the filter's parent, so the filter is deleted along with it.
    if (panel) s->window->installEventFilter(new MouseToPanel(panel, s->window.get()));
    // Surface type and format must be set before show(), which creates the native window with
    // them.
    s->window->setSurfaceType(QSurface::OpenGLSurface);
    s->window->setFormat(format_of(format));
    s->window->resize(width, height);
    s->window->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    s->window->show();
    // Drawn into only once it is on the screen.
    for (int i = 0; i < 200 && !s->window->isExposed(); ++i) QGuiApplication::processEvents(QEventLoop::AllEvents, 5);
    // The wait is bounded to 200 rounds, so the surface is returned even if the window has not
    // been exposed by then.
    return s.release();
  }
  // Pictures take the window path: the toolkit offers no pbuffer of a chosen size.
  GlSurface create_pbuffer(int, int, int) override { return nullptr; }
  bool pbuffer_limits(int, GlPbufferLimits&) override { return false; }
  // Reads the window's present size, so it follows a later resize, unlike a fixed pbuffer.
  void surface_size(GlSurface surface, int& width, int& height) override {
    const auto* s = static_cast<Surface*>(surface);
    width = s && s->window ? s->window->width() : 0;
    height = s && s->window ? s->window->height() : 0;
  }
  void destroy_surface(GlSurface surface) override { delete static_cast<Surface*>(surface); }
  GlContext create_context(int format, GlContext share) override {
    auto context = std::make_unique<QOpenGLContext>();
    context->setFormat(format_of(format));
    if (share) context->setShareContext(static_cast<QOpenGLContext*>(share));
    // The toolkit can create a context although sharing failed and then clears its share context.
    // That counts as failure here, because display lists of the other context would be missing.
    if (!context->create() || (share && !context->shareContext())) return nullptr;
    formats_[context.get()] = format;
    return context.release();
  }
  void destroy_context(GlContext context) override {
    auto* c = static_cast<QOpenGLContext*>(context);
    // The entries are keyed by address and must go with the context: a later one at the same
    // address would otherwise inherit its offscreen surface.
    offscreen_.erase(c);
    formats_.erase(c);
    delete c;
  }
  bool make_current(GlSurface surface, GlContext context) override {
    if (!context) {
      // Only the calling thread's current context is released; having none is a success too.
      if (QOpenGLContext* c = QOpenGLContext::currentContext()) c->doneCurrent();
      return true;
    }
    auto* c = static_cast<QOpenGLContext*>(context);
    QSurface* target = surface ? static_cast<Surface*>(surface)->surface() : nullptr;
    if (!target) {
      // A windowless context draws through an offscreen surface of its own.
      std::unique_ptr<QOffscreenSurface>& o = offscreen_[c];
      // Made on first use and reused on later calls, in the context's actual format so that the
      // two are compatible.
      if (!o) {
        o = std::make_unique<QOffscreenSurface>();
        o->setFormat(c->format());
        o->create();
      }
      target = o.get();
    }
    return c->makeCurrent(target);
  }
  // Swaps with whichever context is current, so make_current() on this surface has to come first;
  // without a context or window the answer is false.
  bool swap(GlSurface surface) override {
    QOpenGLContext* c = QOpenGLContext::currentContext();
    const auto* s = static_cast<Surface*>(surface);
    if (!c || !s || !s->window) return false;
    c->swapBuffers(s->window.get());
    return true;
  }
  // The toolkit resolves names through a context, so with none current the result is null.
  void* proc_address(const char* name) override {
    QOpenGLContext* c = QOpenGLContext::currentContext();
    return c ? reinterpret_cast<void*>(c->getProcAddress(name)) : nullptr;
  }

 private:
  std::map<QOpenGLContext*, std::unique_ptr<QOffscreenSurface>> offscreen_;
  std::map<QOpenGLContext*, int> formats_;
};

}  // namespace

// Construction touches nothing of the toolkit, so the reference may be taken before the
// application object exists.
GlProvider& gl_qt_provider() {
  static QtGlProvider provider;
  return provider;
}

}  // namespace plat
