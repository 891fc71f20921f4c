// A control object that shows itself as a window: what a dialog host asks of
// an object it made from a class id. The window is the toolkit's own (a
// QWidget under Qt), passed as an opaque pointer so this layer stays free of
// any toolkit.
#pragma once

#include "platform/com/dispatch.h"

namespace plat {

inline constexpr IID IID_IControlWindow{0x5D2F7A31, 0x1C44, 0x4E0B, {0x9A, 0x61, 0x3B, 0x0C, 0x72, 0xE8, 0x14, 0xA5}};

class IControlWindow : public IUnknown {
 public:
  // Makes the control's window as a child of parent; null when it cannot.
  // The window belongs to its parent; the object outlives it or notices its end.
  virtual void* CreateControlWindow(void* parent) = 0;

 protected:
  ~IControlWindow() = default;
};

}  // namespace plat
