// The macro built-in OBEngine(command, numbers, texts): a numbered command
// with numbers and texts passed to the catalogue engine (slot 20), the arrays
// given back what the engine answered when its result is 0 or more.
#pragma once

int ob_engine_builtin(int code, int count, void* arguments);
