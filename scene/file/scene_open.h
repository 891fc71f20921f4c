// Reading a scene file into the current scene: the objects appended to the
// scene list, the extents grown, the views fitted when the scene was empty,
// and, for a plain load, the new objects noted in the undo step and reported.
// The file may be a plain path or a member of a file library ("lib|member",
// the library a compound file or a ZIP archive), which is read whole and
// loaded from memory.
#pragma once

#include <cstdint>

#include "geom/kernel/mat4.h"
#include "scene/file/scene_file_state.h"

struct SCENE_INFO;

// What the reading asks of the layers above the scene. Each is called only
// when set.
struct SCENE_OPEN_SEAMS {
  // The scene was empty and now holds the loaded objects: the views fit the
  // scene extents when the program fits after loading and no navigation
  // holds the views, and the grids are recomputed. Empty: nothing.
  void (*views_fit_scene)();
  // Sets or clears the modified mark of the main window's title. Empty: nothing.
  int (*title_mark)(int modified);
};
extern SCENE_OPEN_SEAMS scene_open_seams;

// Reads the file (or, with memory set, the size bytes there, the path then
// naming them) into the scene list; the information record and transform go
// to the loader unchanged. A failed load shows 12654 with the path, appends
// nothing and gives no load report. Always 3.
int scene_read_into(const char* path, SCENE_INFO* info, const MAT4* transform, int draw, const void* memory,
                    std::int32_t size);

// Loads a plain path or a library member into the scene: with replace set the
// file's information goes to the current scene information record, else the
// objects are placed by the matrix (null: as they are). 3, or 0 when a
// library member cannot be read (message 12529 with the path).
int maclib_load_info(const char* path, int replace, const MAT4* matrix, int draw, void* reserved);

// The layer counts that the load report compares: layers in use that are
// shown, and those that are hidden.
void scene_layer_counts(std::int32_t* visible, std::int32_t* hidden);
