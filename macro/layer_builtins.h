// The layer and selection-filter built-ins: fltrtype, fltrlayer, fltrcolor and
// fltrparamobj write the user filters of the selection request with their
// lock bytes, so a filter a macro sets outlasts the request's resets (and the
// macro) until a call with mode 0 or the filter dialog removes it;
// existslayer, countlayers and namelayers read the layer table (a record whose
// skip word is set does not count as a layer here).
#pragma once

int fltrtype_builtin(int code, int count, void* arguments);      // 416
int fltrlayer_builtin(int code, int count, void* arguments);     // 417
int fltrcolor_builtin(int code, int count, void* arguments);     // 498
int fltrparamobj_builtin(int code, int count, void* arguments);  // 527
int existslayer_builtin(int code, int count, void* arguments);   // 420
int countlayers_builtin(int code, int count, void* arguments);   // 421
int namelayers_builtin(int code, int count, void* arguments);    // 422
// Sets the seven handlers on their rows of the built-in table.
void mac_layer_builtins_install();
