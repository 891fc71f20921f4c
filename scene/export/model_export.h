// The STL, polygon-dump, 3D DXF and VRML export entries: each writes its
// file whole or not at all (a new file beside the target renamed over it when complete), with
// the head, the objects' facets and the end written by the format's writers
// through the seams below.
#pragma once

struct BFS;

// Filled by the owner of the 3D model writers. A writer answers 1, or 0 after
// a failed write; objects gets 1 to write every scene object, 0 for the
// selected ones only.
struct MODEL_EXPORT_SEAMS {
  int (*stl_head)(BFS* stream);
  int (*stl_objects)(BFS* stream, int whole_scene);
  int (*stl_end)(BFS* stream);
  int (*dump_head)(BFS* stream);
  int (*dump_objects)(BFS* stream, int whole_scene);
  int (*dump_end)(BFS* stream);
  // The 3D DXF writer: its header section (the 3D form), the start of the
  // entities, then the objects; it counts its warnings in the state below.
  int (*dxf_header)(BFS* stream);
  int (*dxf_entities)(BFS* stream);
  int (*dxf_objects)(BFS* stream, int whole_scene);
  // The VRML writer: its header, the default lights, the scene's objects.
  int (*vrml_header)(BFS* stream);
  int (*vrml_lights)(BFS* stream);
  int (*vrml_objects)(BFS* stream, int whole_scene);
};
extern MODEL_EXPORT_SEAMS model_export_seams;

struct MODEL_EXPORT_STATE {
  int stl_whole_scene = 1;
  int dump_whole_scene = 1;
  // Set by the STL writer when a face could not be cut (the export goes on);
  // cleared by export_stl before it writes.
  int stl_problem = 0;
  // The 3D DXF export: every scene object (1, as at start) or the selection.
  int dxf3d_whole_scene = 1;
  // Warnings the DXF writer counted; cleared by dxf3d_export_file before it writes.
  int dxf3d_warnings = 0;
};
extern MODEL_EXPORT_STATE model_export_state;

// 1 written; 0 when a writer is missing or failed, the old file (if any)
// then stays as it was. A face the writer could not cut is shown after the
// file is closed.
int export_stl(const char* path);
int export_polygon_dump(const char* path);
// The 3D DXF file (warnings counted by the writer shown after a whole file
// with text 5001) and the VRML file of the whole scene; 1 written, else 0
// with the old file (if any) left as it was.
int dxf3d_export_file(const char* path);
int vrml_export_file(const char* path);
