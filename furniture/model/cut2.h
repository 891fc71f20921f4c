// The ".cut2" file for a panel-cutting optimiser: the material and detail
// header records, then one 156-byte record per sheet detail of the scene in
// walk order (sizes after edge deduction as 32-bit floats, quantity and
// material code in 16 bits, turn flag, edge presence and codes, material and
// detail names), little-endian, written field by field.
#pragma once

#include <string>

#include "furniture/panels/cut2_services.h"

struct ENT_HEADER;

// Writes the whole file after renumbering the units. 1, or 0 when the file
// cannot be made or written (the stream reports it; nothing is left at the
// path, an earlier file there stays).
int WriteCut2File(const char* path);
// The detail record of one visited object at its depth (1 top level): 1 with
// the record, 0 when the object gives none.
int CollectCut2Detail(const ENT_HEADER* object, int depth, CutRecord* out);
