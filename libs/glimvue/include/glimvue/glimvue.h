// The material preview control as its callers see it: its class, type
// library and interface ids, ProgIDs and the dispatch ids of its methods.
#pragma once

#include "platform/com/dispatch.h"

namespace glimvue {

inline constexpr plat::CLSID kClassId{0x242B1B8E, 0xED92, 0x11D4, {0xB3, 0x35, 0xF8, 0xE5, 0xB4, 0xA7, 0xB5, 0x60}};
inline constexpr plat::GUID kTypeLibrary{0x200581C6, 0xEEDA, 0x11D4, {0xB3, 0x35, 0xB2, 0xC0, 0x37, 0x60, 0x3F, 0x63}};
inline constexpr plat::IID IID_INvxViewCtrl{0x200581D2, 0xEEDA, 0x11D4, {0xB3, 0x35, 0xB2, 0xC0, 0x37, 0x60, 0x3F, 0x63}};
inline constexpr const char* kProgId = "Glimvue.NvxViewCtrl.1";
inline constexpr const char* kVersionIndependentProgId = "Glimvue.NvxViewCtrl";
// The library's name as the class table records it (the program folder's libGlimvue.so).
inline constexpr const char* kLibraryName = "Glimvue.dll";

// Methods: integer components 0..255 and float ones 0..1, neither clamped.
enum : plat::DISPID {
  kSetBkColor = 1,
  kSetSphColor = 2,
  kSetSphDiffuse = 3,
  kSetSphEmission = 4,
  kSetSphSpecular = 5,
  kSetSphTransparent = 6,
  kSetSphShininnes = 7,
  kSetSphColorF = 8,
  kSetSphDiffuseF = 9,
  kSetSphEmissionF = 10,
  kSetSphSpecularF = 11,
};

}  // namespace glimvue
