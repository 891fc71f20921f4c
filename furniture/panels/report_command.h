// "LoadFR": a report file of the report engine (".fp3") chosen in the file
// dialog, loaded as the runner's template and shown through the runner.
#pragma once

constexpr int LOAD_FR_COMMAND = 7068;

// 3 shown; 0 when the dialog was cancelled (no runner made) or the file does
// not load (message 13001 with text 29403 and the path).
int LoadFRCommand();
void report_command_install();
