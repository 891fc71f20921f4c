// Changing one prototype parameter of an object made from a prototype
// library: the object's "$ProtoInfo" list (the library, the prototype number,
// then pairs of parameter id and value, closed by "0") is rewritten so that it
// holds the new value, or loses the pair when the value is the prototype's
// default. The parameters come from the current library's ".ptp" table.
//
// Failure: 0 and the object as it was; a table that does not open or close is
// reported by the record file's message.
#pragma once

struct ENT_HEADER;

// 1 when the object's "$ProtoInfo" was rewritten; 0 without a current library,
// table, prototype number or parameter of that name (case ignored) in the
// object's prototype.
int ChangeProtoParameter(ENT_HEADER* object, const char* name, double value);

// Fills and empties the core's seam of the macro built-in ChangePInfo.
void proto_param_install();
void proto_param_uninstall();
