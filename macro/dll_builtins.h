// Calls into plug-ins from macros: DllLoad (370), DllFree (371) and DllFunc
// (372) in dll_load_builtin, DllFuncExec (369) in dll_exec_builtin. Plug-ins
// are shared objects that follow macro/plugin/ordel_macro_plugin.h; modules
// loaded by DllLoad are handles of the interpreter's handle table
// (macro/handles.h).
#pragma once

#include <string>

int dll_load_builtin(int code, int count, void* arguments);
int dll_exec_builtin(int code, int count, void* arguments);
// Sets the two handlers on the four rows of the built-in table.
void mac_dll_set_handlers();

// The folder plug-ins are loaded from by a bare name: "plugins/" in the
// program folder (UTF-8, ending with '/').
std::string mac_plugin_folder();
