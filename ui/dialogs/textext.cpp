/*
 * Measures a text through the platform layer, taking a null text as empty and skipping an output
 * pointer that is null.
 */
#include "ui/dialogs/textext.h"

int text_extent_in_font(const char* text, plat::FontHandle font, int* width, int* height) {
  int cx = 0, cy = 0;
  if (!font) font = plat::ui().dialog_font();
  const bool measured = font != nullptr;
  if (measured) plat::ui().text_size(font, text ? text : "", &cx, &cy);
  if (width) *width = cx;
  if (height) *height = cy;
  return measured ? 1 : 0;
}
