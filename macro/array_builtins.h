// The array, bit, text-search, text and dimension data, and plane-element
// built-ins: InitArray, CopyArray, SortArray, InList, the bit tests, InStr;
// GetRectText, GetObjProp, GetTextInfo/GetTextLine/PutTextInfo,
// getdiminfo/PutDimInfo, SurfSquare, ExportVI, getprotomac, gettobjmac; and
// the store of plane elements (points, lines, three-point arcs, circles) that
// AddUnObj2D .. PlnUnObjArr work on.
//
// Plane elements are numbered from 1 in the order they are added; a number is
// never handed out again while the program runs, so a freed one stays
// unknown. The store lives until mac_unobj_store_free (shutdown).
#pragma once

#include <cstdint>

#include "core/app/seams.h"
#include "core/containers/barr.h"
#include "geom/curves/contour_prim.h"

// One stored plane element.
struct UNOBJ_RECORD {
  std::int32_t number;
  CNT_PRIM element;
};
// The store: records in the order added (BARR of UNOBJ_RECORD, made on first
// use) and the highest number handed out.
struct UNOBJ_STORE {
  BARR records;
  std::int32_t last_number;
  std::int32_t made;
};
// The records held now.
std::int32_t unobj_store_size();

// Appends an element (copied) under the next number; that number, or 0 when
// the store cannot grow.
std::int32_t unobj_store_add(const CNT_PRIM* element);
// The element of a number; null when unknown (never given, or freed).
const CNT_PRIM* unobj_store_find(std::int32_t number);
// Frees the element of a number; 1, or 0 when unknown.
int unobj_store_remove(std::int32_t number);
// Frees every element and the store; numbering starts again only in a new process
// (the counter is kept unless reset is set, which tests use).
void mac_unobj_store_free(int reset = 0);

// Element i (1-based over all elements) of an array value: storing stops
// quietly past the end (0); reading past it or a value that is no number
// fails with the interpreter's error.
struct MAC_ARRAY;
int mac_array_store_number(const MAC_ARRAY& a, int i, double x);
int mac_array_read_number(const MAC_ARRAY& a, int i, double* x);

// What these built-ins ask of later subsystems: ARRAY_BUILTIN_SEAMS in core/app/seams.h.


int array_builtin(int code, int count, void* arguments);       // 477, 478, 535, 536, 503
int bit_builtin(int code, int count, void* arguments);         // 495..497, 537..539
int text_data_builtin(int code, int count, void* arguments);   // 484, 476, 480..483, 441, 501, 499, 443, 444
int unobj_builtin(int code, int count, void* arguments);       // 522..525, 528..530
// Sets the four handlers on their rows of the built-in table.
void mac_array_builtins_install();
