// The writer slots: the scene-file writer and three export writers, installed
// once at start-up. A slot without a writer writes nothing: the save and 3D
// export slots then answer 0 and say in the journal that no writer is
// installed; the metafile and picture slots answer 0.
#pragma once

#include <cstdint>

#include "core/app/seams.h"

struct ENT_LIST;

using Export3dFn = int (*)(int kind, const char* path, ENT_LIST* objects);
using ExportMetafileFn = int (*)(int view, const char* path, ENT_LIST* objects, float* x0, float* y0, float* x1,
                                 float* y1, int a, int b);
using ExportPictureFn = int (*)(int width, int height, int dpi, int flags, int view, int colours, int quality,
                                int background, int a, int b, int c, const char* path);

// Slot 1 is the core's scene_writer seam, which the fatal path uses too.
void slot_set_save_scene(SceneWriterFn writer);
void slot_set_export_3d(Export3dFn writer);
void slot_set_export_metafile(ExportMetafileFn writer);
void slot_set_export_picture(ExportPictureFn writer);

int slot_save_scene(const char* path, int mode, std::int32_t* count, void* info, void* a, void* b);
int slot_export_3d(int kind, const char* path, ENT_LIST* objects);
int slot_export_metafile(int view, const char* path, ENT_LIST* objects, float* x0, float* y0, float* x1, float* y1,
                         int a, int b);
int slot_export_picture(int width, int height, int dpi, int flags, int view, int colours, int quality,
                        int background, int a, int b, int c, const char* path);
