// Text-file and utility built-ins: putstr, getstr, replacestr, delstr,
// findstr, findstrn, findstring, getcount (CR LF lines counted from 1),
// isvardef, msglevel, infinitepb, WaitCursor, HTMatTable, protoid, protolib.
// A file named "stdout" (any case) is the message window for putstr.
// File failures are results (-1, 0; putstr also shows 13008); argument errors
// are the interpreter's. Main thread only.
#pragma once

int textfile_builtin(int code, int count, void* arguments);
void mac_textfile_builtins_install();
