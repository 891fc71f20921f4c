// The commands that reach the script side of the suite: starting the script
// workbench, and running a script the user names. Each returns 3 when done,
// 0 when it ended without running anything.
#pragma once

#include <cstdint>

// Starts the workbench program of the program folder and goes on without
// waiting for it.
int tesmar_start();
// Asks for the kind of script (script database, VBScript, JScript, project)
// and runs script_run_kind with it.
int script_run_choose();
// Asks for the file (and the module of a script database), the function and
// its arguments, binds the script host and runs the function; the host is
// released once afterwards. kind: keyword 17951, 17952, 17954 or 17955.
int script_run_kind(std::int32_t kind);

// The workbench's program name.
inline constexpr const char* kTesmarProgram = "Tesmar";
