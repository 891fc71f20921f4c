// The material library object as its callers see it: its class, type
// library and interface ids, its ProgIDs and the dispatch ids of its eleven
// methods. Every method answers S_OK or S_FALSE (never an error); texts are
// BSTRs. Material numbers (IndexByName, IndexSelect, GetMaterialIndex) count
// from 1, while NameByIndex and IsValidIndex take the 0-based record position.
// hParentWnd is a window number of plat::window_id, never a pointer.
#pragma once

#include "platform/com/dispatch.h"

namespace texvault {

inline constexpr plat::CLSID kClassId{0x1A2027F9, 0x395D, 0x4D6D, {0x8F, 0x8D, 0x8E, 0x22, 0x46, 0x19, 0xA0, 0xFF}};
inline constexpr plat::GUID kTypeLibrary{0xEF4FF9E7, 0x3B7E, 0x4492, {0x8E, 0xB1, 0x8C, 0x2F, 0x5E, 0x84, 0x20, 0xD2}};
inline constexpr plat::IID IID_IRariZedLib{0xC4D5F053, 0x6C1A, 0x4B0A, {0x96, 0x09, 0xCF, 0x32, 0x31, 0x7C, 0xCE, 0xAB}};
inline constexpr plat::IID DIID_IRariZedLibEvents{
    0x5CB0E20F, 0x33D5, 0x4441, {0x8D, 0xF9, 0x77, 0x7A, 0x9F, 0x9D, 0xA6, 0xBA}};
inline constexpr const char* kProgId = "Texvault.RariZedLib.1";
inline constexpr const char* kVersionIndependentProgId = "Texvault.RariZedLib";
// The library's name as the class table records it (the program folder's libTexvault.so).
inline constexpr const char* kLibraryName = "Texvault.dll";

enum : plat::DISPID {
  kEditTexvaultKeeper = 1,    // (long hParentWnd, BSTR szLibPath)
  kCreateTexvaultKeeper = 2,  // (BSTR szLibPath)
  kGetMaterialIndex = 3,      // (long hParentWnd, BSTR szLibPath) -> long: chosen number, 0 none, -1 cancelled
  kOpen = 4,                  // (long hParentWnd, BSTR szLibPath)
  kClose = 5,
  kEdit = 6,
  kIndexByName = 7,           // (BSTR szMatName) -> long: material number or -1
  kIndexSelect = 8,           // () -> long
  kTotal = 9,                 // () -> long: records, removed ones included
  kNameByIndex = 10,          // (long nIdx) -> BSTR ("???" for a removed record)
  kIsValidIndex = 11,         // (long nIdx) -> long 1/0
};

}  // namespace texvault
