// Calls from placement and numbering into work that comes later. Each owner
// fills its slot at start-up; an empty slot gives the stated answer.
#pragma once

#include <cstdint>

#include "geom/kernel/vec.h"

struct ENT_HEADER;

struct PLACEMENT_SEAMS {
  // The reference point of an Inbuilt list value (bytes and length); 1 when
  // read. Empty: no reference point.
  int (*inbuilt_point)(const char* value, int length, D_POINT* point);
  // The first reference point of a body; 1 when it has one. Empty: none
  // (the body then counts in its object's box).
  int (*body_reference_point)(const ENT_HEADER* body, D_POINT* point);
  // The code character of an object's element description ('=' or '>'), 0
  // without one. Empty: no element marker.
  int (*element_code)(const ENT_HEADER* object);
  // The element edits of an element object of code '=' (3) or '>' (4): the
  // input result. Empty: message 5367, 0.
  int (*element_edit)(ENT_HEADER* object, int marker);
  // Whether an object is a prototype object; empty: none is.
  int (*is_prototype_object)(const ENT_HEADER* object);
  // The prototype dialog and insertion: the inserted object or null. Empty:
  // message 13384, nothing inserted.
  ENT_HEADER* (*prototype_rebuild)(ENT_HEADER* object, const char* library, int number, int keep);
  // The unit substitution of a new object; empty: none.
  void (*unit_substitute)(ENT_HEADER* object);
};
extern PLACEMENT_SEAMS placement_seams;
