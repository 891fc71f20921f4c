// The core types' own cells of the handler rows, as omod_fill_core_rows
// installs them. Declared here for the table build and the tests.
#pragma once

#include "geom/model/o_model.h"
#include "geom/solid/cntr_assemble.h"

// Cells every row of that handler type starts with.
int omod_default_describe(ENT_HEADER* object, char* buffer, int size);
int omod_default_empty_piece(ENT_HEADER* object, void* context);
int omod_default_write(ENT_HEADER* object, BFS* stream);
int omod_default_frame(ENT_HEADER* object, MAT4* frame);
template <typename... A>
int omod_return_1(A...) {
  return 1;
}

// release (row 8)
int omod_release_brep(ENT_HEADER* object);
// The body maker of assembly (cntr_assemble.h): a "BRep" object of the shell.
int omod_make_brep(const CNTR_SHELL* shell, ENT_LIST* list);
int omod_release_spline(ENT_HEADER* object);
int omod_release_frame(ENT_HEADER* object);
int omod_release_polyline(ENT_HEADER* object);
// reverse (row 14)
int omod_reverse_arc(ENT_HEADER* object);
int omod_reverse_toggle(ENT_HEADER* object);
int omod_reverse_insert(ENT_HEADER* object);
// transform (row 16)
int omod_transform_matrix(void* data, const MAT4* m);
int omod_transform_point(void* data, const MAT4* m);
int omod_transform_line(void* data, const MAT4* m);
int omod_transform_circle(void* data, const MAT4* m);
int omod_transform_arc(void* data, const MAT4* m);
int omod_transform_spline(void* data, const MAT4* m);
int omod_transform_note(void* data, const MAT4* m);
// A light record (a Light's data or a record attached to another object):
// the position moves as a point and, unless the light is a point light, the
// direction as a vector, made unit again; (1, 0, 0) when it vanishes.
int omod_transform_light(void* data, const MAT4* m);
// frame (row 30)
int omod_frame_leading(ENT_HEADER* object, MAT4* frame);
int omod_frame_dim(ENT_HEADER* object, MAT4* frame);
int omod_frame_point(ENT_HEADER* object, MAT4* frame);
int omod_frame_line(ENT_HEADER* object, MAT4* frame);
int omod_frame_circle(ENT_HEADER* object, MAT4* frame);
// closure (row 33): geom/model/closed_state.h, through its cell provider.
// copy (row 35)
int omod_copy_bytes(const ENT_HEADER* source, ENT_HEADER* copy);
int omod_copy_composite(const ENT_HEADER* source, ENT_HEADER* copy);
int omod_copy_brep(const ENT_HEADER* source, ENT_HEADER* copy);
int omod_copy_insert(const ENT_HEADER* source, ENT_HEADER* copy);
int omod_copy_frame(const ENT_HEADER* source, ENT_HEADER* copy);
int omod_copy_spline(const ENT_HEADER* source, ENT_HEADER* copy);
int omod_copy_polyline(const ENT_HEADER* source, ENT_HEADER* copy);
