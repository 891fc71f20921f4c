// The button that shows a palette colour index in dialogs: a push button face
// with a sunken swatch of the colour and, when asked, the index written on it.
// The owning dialog sets the fields and redraws the button; it draws through
// the dialog host's owner drawing on any 2D surface.
#pragma once

#include <cstdint>

#include "platform/ui/dlg_template.h"

class CClrIdxBtn {
 public:
  CClrIdxBtn() = default;
  virtual ~CClrIdxBtn() = default;

  // Draws a button item (ODT_BUTTON); any other item is left alone.
  virtual void DrawItem(const plat::DrawItem* item);

  std::uint8_t m_nColorIndex = 0;  // 242: no colour, the face stays empty
  int m_bShowNumber = 0;
  int m_bFocusFrame = 0;  // a focus rectangle when focused, and a wider margin
};
