// The model database written: the record of each element's class, and the
// whole scene walked into a new file in one transaction.
#pragma once

#include "furniture/model/modeldb.h"

// The record of the class the FurnType selects.
ELEM_RECORD* ModelDbMakeRecord(const char* furn_type);

// Writes the model database of the scene into a new file. 1 when every
// element was read and written, else 0.
int ModelDbWrite(const char* path, int writePrices);
