// A control object that shows itself as a window: what a dialog host asks of
// an object it made from a class id. The window is the toolkit's own (a
// QWidget under Qt), passed as an opaque pointer so this layer stays free of
// any toolkit.
#pragma once

#include <string>
#include <vector>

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

class Surface2D;

// A control that draws itself without a window, on a surface of its size:
// the headless template host paints its object controls through it.
inline constexpr IID IID_IControlDraw{0x5D2F7A33, 0x1C44, 0x4E0B, {0x9A, 0x61, 0x3B, 0x0C, 0x72, 0xE8, 0x14, 0xA5}};

class IControlDraw : public IUnknown {
 public:
  virtual void DrawControl(Surface2D& surface) = 0;

 protected:
  ~IControlDraw() = default;
};

// What a dialog host asks of a control when the answer script plays the
// user on it: a row named by its path of texts (a property list: category
// and caption) set to a text as the user would type or choose it, or its
// button pressed. The control raises the events a user's edit raises.
inline constexpr IID IID_IControlScript{0x5D2F7A32, 0x1C44, 0x4E0B, {0x9A, 0x61, 0x3B, 0x0C, 0x72, 0xE8, 0x14, 0xA5}};

class IControlScript : public IUnknown {
 public:
  // False when there is no such row or it refuses the text.
  virtual bool ScriptSetRow(const std::vector<std::string>& path, const std::string& text) = 0;
  virtual bool ScriptPressRow(const std::vector<std::string>& path) = 0;

 protected:
  ~IControlScript() = default;
};

}  // namespace plat
