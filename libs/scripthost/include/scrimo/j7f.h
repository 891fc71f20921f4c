// The host object that every script of the library sees as "J7F" (its members
// are global names too): identifiers and dispatch ids. Nothing is registered;
// the member table is the object's type information. The header declares no
// functions; how the members fail (an empty result, never an error to the
// script) is the host's part of the library.
#pragma once

#include "platform/com/dispatch.h"

namespace scrimo {

// Dispatch interface and type library identifiers of the plain and the debugging host.
inline constexpr plat::IID IID_CHost_Proxy{0x941E2C6E, 0x787B, 0x4D6A, {0xBB, 0xA3, 0xCC, 0x38, 0x8A, 0x06, 0x14, 0x41}};
inline constexpr plat::IID IID_CHost_ProxyD{0xA6A36AE2, 0x1BA8, 0x4E02, {0x96, 0xBF, 0x4D, 0x0E, 0xF4, 0xC4, 0xAF, 0x91}};
inline constexpr plat::GUID LIBID_CHost_Proxy{0xFF8112E5, 0xD4EB, 0x43AF, {0xB6, 0x80, 0x96, 0x0A, 0xC2, 0x61, 0x8A, 0x62}};
inline constexpr plat::GUID LIBID_CHost_ProxyD{0xCE7206DE, 0x3C98, 0x4977, {0xB3, 0x1B, 0x86, 0xE9, 0x51, 0x86, 0x53, 0x93}};

enum J7FDispId : plat::DISPID {
  DISPID_CreateActiveX = 1,
  DISPID_QuitApp = 2,
  DISPID_Display = 3,
  DISPID_ExtCall0 = 4,  // ExtCall1 to ExtCall5 follow: 5 to 9
  DISPID_ExtCall5 = 9,
};

}  // namespace scrimo
