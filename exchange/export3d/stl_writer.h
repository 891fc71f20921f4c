// The ASCII STL writer: one solid without a name, a facet per triangle with
// its face's normal, numbers by the export decimals, CR LF line ends. Bodies
// are cut either by the tolerance mesher (STL_MESH) or exactly along their
// own faces.
#pragma once

struct BFS;
struct CNTR;
struct D_POINT;

// The stream being written; set by the entry's steps below.
struct STL_EXPORT_CONTEXT {
  BFS* stream;
};
extern STL_EXPORT_CONTEXT stl_context;

int stl_write_begin(BFS* stream);
int stl_write_end(BFS* stream);
// Three numbers: the first two followed by two blanks, the third by CR LF.
int stl_write_xyz(const double* xyz);
// One facet: normal, then three corners (nine numbers).
int stl_write_facet(const double* normal, const double* corners);
// The tessellator's triangle hook: the face plane's normal and the three vertices.
int stl_write_mesh_facet(const CNTR* r, int face, const int* corners, unsigned hidden);
// The objects of the scene or the selection (the STL all-objects option
// decides in the entry); 1, or 0 when an object or a write failed.
int stl_write_objects(BFS* stream, int whole_scene);
