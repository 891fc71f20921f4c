// Text-file and utility built-ins: putstr, getstr, replacestr, delstr,
// findstr, findstrn, findstring, getcount (CR LF lines counted from 1),
// isvardef, msglevel, infinitepb, WaitCursor, HTMatTable, protoid, protolib.
// A file named "stdout" (any case) is the message window for putstr.
// File failures are results (-1, 0; putstr also shows 13008); argument errors
// are the interpreter's. Main thread only.
#pragma once

#include <string>

struct ENT_HEADER;

namespace mac_textfile {
// The "$ProtoInfo" value of an object: library name and prototype text.
// -1 when the object has none, 0 when it has another form, 1 with both.
int proto_info(ENT_HEADER* object, std::string* library, std::string* prototype);
}  // namespace mac_textfile

int textfile_builtin(int code, int count, void* arguments);
void mac_textfile_builtins_install();
