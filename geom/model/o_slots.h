// The writer slots: the scene-file writer and three export writers, installed
// once at start-up. A slot without a writer writes nothing: the save and 3D
// export slots then answer 0 and say in the journal that no writer is
// installed; the metafile and picture slots answer 0.
#pragma once

#include <cstdint>

#include "core/app/seams.h"

struct ENT_LIST;

using Export3dFn = int (*)(int kind, const char* path, ENT_LIST* objects);
// The 2D export of a view: the output kind (0 plotter, 1 picture, 2 fragment,
// 3 DXF, 6 metafile, 308 scene objects), the file, the view, its window
// (minimum and maximum x, y), the origin and size of the output, flag b and
// the collect switch; the number of objects written into *count.
using ExportMetafileFn = int (*)(int kind, const char* path, int view, const double* window_min,
                                 const double* window_max, const double* origin, const double* size, int flag_b,
                                 int collect, std::int32_t* count);
// The picture export of a view: raster width and height, the kind (7 bitmap,
// 305 JPEG, 306 GIF, 307 TGA) in place of dpi, flags, the view, the print
// mode in place of colours, the JPEG quality, the background colour, then
// use-view-extents, the pen and the percentage value.
using ExportPictureFn = int (*)(int width, int height, int dpi, int flags, int view, int colours, int quality,
                                int background, int a, int b, int c, const char* path);

// Slot 1 is the core's scene_writer seam, which the fatal path uses too.
void slot_set_save_scene(SceneWriterFn writer);
void slot_set_export_3d(Export3dFn writer);
void slot_set_export_metafile(ExportMetafileFn writer);
void slot_set_export_picture(ExportPictureFn writer);
// The installed 2D export (null: none).
ExportMetafileFn slot_export_metafile_writer();

int slot_save_scene(const char* path, int mode, std::int32_t* count, void* info, void* a, void* b);
int slot_export_3d(int kind, const char* path, ENT_LIST* objects);
int slot_export_metafile(int kind, const char* path, int view, const double* window_min, const double* window_max,
                         const double* origin, const double* size, int flag_b, int collect, std::int32_t* count);
int slot_export_picture(int width, int height, int dpi, int flags, int view, int colours, int quality,
                        int background, int a, int b, int c, const char* path);
