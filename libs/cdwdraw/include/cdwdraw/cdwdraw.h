// The drawing program's view control as its callers see it: its class, the
// dispatch ids of the control, of its document and of the parameter objects
// the document hands out, and the factory of controls without a window (for
// hosts that link the objects themselves). Texts are Windows-1251.
#pragma once

#include "platform/com/dispatch.h"

namespace cdwdraw {

inline constexpr plat::CLSID kClassId{0x6B943E71, 0x5CA2, 0x435D, {0xAF, 0xA3, 0xD7, 0x81, 0x7B, 0x13, 0xAC, 0xA2}};
inline constexpr const char* kProgId = "CDWDRAW.DraftCtrl.1";
// The library's name as the class table records it (the program folder's libCdwdraw.so).
inline constexpr const char* kLibraryName = "Cdwdraw.dll";

// The control.
enum : plat::DISPID { kControlDocument = 5, kControlViewCommand = 24 };
// View commands.
enum : int { kViewFit = 1, kViewZoomIn = 2, kViewZoomOut = 3, kViewPan = 4, kViewRedraw = 5, kViewClear = 6 };

// The document.
enum : plat::DISPID {
  kDocState = 1,
  kDocAddLine = 2,
  kDocAddCircle = 4,
  kDocSecond = 5,
  kDocParam = 9,
  kDocAddText = 17,
  kDocEndObject = 19,
  kDocChooseFile = 42,
  kDocBeginHatch = 56,
  kDocAddDimension = 78,
  kDocClose = 82,
  kDocSaveAs = 150,
};
// Kinds of parameter objects (kDocParam).
enum : int { kParamDimension = 45, kParamTextItem = 111 };

// A dimension parameter's parts.
enum : plat::DISPID { kDimText = 1, kDimDrawing = 3, kDimSource = 5 };
// The drawing part: its initialisation and its values.
enum : plat::DISPID { kDrawingInit = 10 };
// The source part: its initialisation; values 1..6 are the three points'
// x and y, 7 the orientation, 8 the kind.
enum : plat::DISPID { kSourceInit = 9, kSourceOrientation = 7, kSourceKind = 8 };
// The text part.
enum : plat::DISPID { kTextInit = 5, kTextValue = 2, kTextFlag = 7, kTextItems = 8 };
// A text item's text; the item array's append.
enum : plat::DISPID { kItemText = 1, kItemsAppend = 7 };

// Makes a control without a window (CreateControlWindow answers null), one reference.
plat::IDispatch* make_control();
// The factory of such controls.
plat::IClassFactory& headless_factory();

}  // namespace cdwdraw
