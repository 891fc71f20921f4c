// The macro built-ins that run scripts through the script host: fvbsscript
// (330), fmdbscript (331), fjsscript (373), fprjscript (374), ftxtscript (375);
// and ChangePInfo (157), which hands an object's parameter change to the room
// services. Each script call binds the host afresh and releases it once on
// every way out, so the library leaves memory between calls.
#pragma once

#include "macro/value.h"
#include "platform/types/variant.h"

// The macro value of a script's result: numbers (a boolean as 1 or 0, a
// currency through its text form read back in the C locale), a date as its
// text, a text in the program's code page. Any other type: message 13803 with
// the function's name, error code 0 and no value (0).
MAC_REF script_result_to_value(const plat::Variant& result, const char* function);

int script_builtin(int code, int count, void* arguments);
int change_pinfo_builtin(int code, int count, void* arguments);

// Sets script_builtin on the five rows of the core's table.
void mac_script_set_handlers();
