/*
 * Forwards the save and export calls to writers installed at run time. The setters store function
 * pointers, three of them here and the scene writer in the shared app_seams; a slot call tests its
 * pointer and passes the arguments through unchanged. Setting null empties a slot again.
 */
#include "geom/model/o_slots.h"

#include <string>

#include "core/msg/jou.h"
#include "core/msg/txt.h"
#include "core/text/resfield.h"

namespace {

Export3dFn g_export_3d = nullptr;
ExportMetafileFn g_export_metafile = nullptr;
ExportPictureFn g_export_picture = nullptr;

// Joins resource text 5990 and the slot's name into one journal line; its 0 becomes the slot's own
// answer.
int missing(const char* what) {
  jou_append((std::string(txt_res_field(5990, 0)) + what).c_str(), 1, 0);
  return 0;
}

}  // namespace

void slot_set_save_scene(SceneWriterFn writer) { app_seams.scene_writer = writer; }
void slot_set_export_3d(Export3dFn writer) { g_export_3d = writer; }
void slot_set_export_metafile(ExportMetafileFn writer) { g_export_metafile = writer; }
void slot_set_export_picture(ExportPictureFn writer) { g_export_picture = writer; }
ExportMetafileFn slot_export_metafile_writer() { return g_export_metafile; }

// Reads app_seams at call time, so a writer placed there directly is used too.
int slot_save_scene(const char* path, int mode, std::int32_t* count, void* info, void* a, void* b) {
  return app_seams.scene_writer ? app_seams.scene_writer(path, mode, count, info, a, b) : missing("slot_save_scene");
}

int slot_export_3d(int kind, const char* path, ENT_LIST* objects) {
  return g_export_3d ? g_export_3d(kind, path, objects) : missing("slot_export_3d");
}

int slot_export_metafile(int kind, const char* path, int view, const double* window_min, const double* window_max,
                         const double* origin, const double* size, int flag_b, int collect, std::int32_t* count) {
  // Without a writer *count is left untouched, so the caller must initialize it.
  return g_export_metafile
             ? g_export_metafile(kind, path, view, window_min, window_max, origin, size, flag_b, collect, count)
             : 0;
}

int slot_export_picture(int width, int height, int dpi, int flags, int view, int colours, int quality,
                        int background, int a, int b, int c, const char* path) {
  return g_export_picture ? g_export_picture(width, height, dpi, flags, view, colours, quality, background, a, b, c,
                                             path)
                          : 0;
}
