// The STL and polygon-dump export entries: each writes its file whole or not
// at all (a new file beside the target renamed over it when complete), with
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
};
extern MODEL_EXPORT_SEAMS model_export_seams;

struct MODEL_EXPORT_STATE {
  int stl_whole_scene = 1;
  int dump_whole_scene = 1;
  // Set by the STL writer when a face could not be cut (the export goes on);
  // cleared by export_stl before it writes.
  int stl_problem = 0;
};
extern MODEL_EXPORT_STATE model_export_state;

// 1 written; 0 when a writer is missing or failed, the old file (if any)
// then stays as it was. A face the writer could not cut is shown after the
// file is closed.
int export_stl(const char* path);
int export_polygon_dump(const char* path);
