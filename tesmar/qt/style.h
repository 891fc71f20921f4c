// The six paint styles of the frame: palettes with small style sheets on
// Fusion, chosen by the "GUIStyle" setting.
#pragma once

class QApplication;

namespace tesmar::qt {

enum class PaintStyle { basic, xp, office2003, studio2005, office2007, office2010_black };

// 0 basic, 1 XP, 2 Office 2003, 3 Visual Studio 2005, 5 Office 2010 black,
// anything else (4 included) Office 2007.
PaintStyle paint_style_of(int gui_style);
void apply_paint_style(PaintStyle style);

}  // namespace tesmar::qt
