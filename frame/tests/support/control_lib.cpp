// A control library for the control check's tests: its registration writes
// the class's entries as a control library's would.
#include "platform/com/classes.h"
#include "platform/com/guid.h"
#include "platform/libraries/export.h"

ORDEL_EXPORT std::int32_t DllRegisterServer() {
  const auto clsid = plat::guid_from_text("{11111111-2222-3333-4444-555555555555}");
  return clsid ? plat::register_class("OrdelTest.Control", *clsid, "FrameTestControl.dll") : -1;
}
