// Scene objects under the names of the macro variables that refer to them:
// a variable of tag 16 by its name, an object element of an array by the
// array's name and its place, name[i] for one dimension and name[row,column]
// for two, counted from 1 as the element is addressed in a macro. Global
// variables are walked in table order, an array's elements in element order;
// two variables naming one object both appear.
//
// Failure: a list or array that cannot grow, or an array whose elements the
// element store lacks, sets the interpreter's error 11, calls its error hook
// and answers 0 with the list emptied (the array freed). Main thread only.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"

struct ENT_HEADER;
struct TXT_LIST;

constexpr int OBJNAME_MAX = 27;       // characters of a display name
constexpr int OBJNAME_LIST_WIDTH = 30;

// One name the selection dialog works on.
struct OBJNAME_ITEM {
  char name[OBJNAME_MAX + 1];
  ENT_HEADER* object;
  std::uint8_t selected;  // set by the dialog
};

// The names of the objects that pass: the given object, or with none every
// object when mask is 0, else those whose flags share a bit with mask. The
// list is set up for lines of 30 characters and sorted by objname_compare.
int objnames_to_list(TXT_LIST* list, ENT_HEADER* object, std::uint32_t mask);
// The same as OBJNAME_ITEM records in array (set up here; selected 0). With no
// object and a nonzero mask, an object passes when whether its flags share a
// bit with mask equals sense (1 those that have a masked flag, 0 those without).
int objnames_collect(BARR* array, ENT_HEADER* object, std::uint32_t mask, int sense);
// Byte by byte as unsigned values: -1, 0 or 1 (so "B" comes before "a").
int objname_compare(const char* a, const char* b);
