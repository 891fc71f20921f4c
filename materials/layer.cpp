/*
 * Connects the materials code to the rest of the program by filling function pointers that other
 * modules call, so those modules need not link to it directly. The small functions at the top
 * adapt the signatures of those hooks to the library's own calls. materials_layer_init fills the
 * hooks, runs the installers of the dialogs and other parts, and only then creates the library
 * manager if there is none yet.
 */
#include "materials/layer.h"

#include <cstdint>
#include <cstdlib>

#include "commands/materials/mat_commands.h"
#include "commands/materials/photo_render.h"
#include "core/app/seams.h"
#include "frame/seams.h"
#include "furniture/elements/seams.h"
#include "furniture/room/room_seams.h"
#include "geom/model/o_seams.h"
#include "materials/dialogs/rey_setting.h"
#include "materials/dialogs/mappers_dlg.h"
#include "materials/dialogs/mat_assign.h"
#include "materials/dialogs/mattable_dlg.h"
#include "materials/dialogs/objmat_dlg.h"
#include "materials/dialogs/texcalc_dlg.h"
#include "materials/library_table.h"
#include "materials/manager/draw_looks.h"
#include "materials/manager/looks.h"
#include "materials/manager/manager.h"
#include "materials/manager/scene_looks.h"
#include "materials/organiser/browse_dlg.h"
#include "materials/organiser/findopts_dlg.h"
#include "materials/organiser/org_mappers_dlg.h"
#include "materials/organiser/organiser_dlg.h"
#include "materials/organiser/organiser_entry.h"
#include "materials/organiser/sets_dlg.h"
#include "materials/organiser/textures_dlg.h"
#include "materials/room_looks.h"
#include "materials/scene_browse.h"
#include "materials/trees/mat_tree.h"
#include "render/ops/render_hooks.h"

namespace {

int find_look_by_name(const char* name) { return MatLibFindLookByName(name); }

// Groups travel through the frame as their tree index.
void* add_group(void* parent, const char* key, const char* name) {
  // The pointer is never followed; it only carries a number. A null parent is therefore index 0.
  const auto folder = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(parent));
  return reinterpret_cast<void*>(static_cast<std::intptr_t>(MatLibAddBuiltinFolder(folder, key, name)));
}

void add_material(void* group, const char* key, const char* name, const float ambient[3], const float diffuse[3],
                  const float specular[3], float shininess, const float extra[7]) {
  // One flat array in a fixed order: ambient in 0 to 2, diffuse in 3 to 5, specular in 6 to 8,
  // shininess in 9 and the seven extra values in 10 to 16.
  float values[17];
  for (int k = 0; k < 3; ++k) {
    values[k] = ambient[k];
    values[3 + k] = diffuse[k];
    values[6 + k] = specular[k];
  }
  values[9] = shininess;
  for (int k = 0; k < 7; ++k) values[10 + k] = extra[k];
  const auto folder = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(group));
  // A group the manager refused (0) must not put its materials into In itself.
  if (folder) MatLibAddBuiltinMaterial(folder, key, name, values);
}

void load_file_list() {
  // The hook stays installed even when no manager exists, so it has to be looked up at each call
  // and a missing one means nothing to do.
  if (MatLibManager* m = matlib_manager()) m->LoadFileList();
}

// A path of the furniture module's own list (its hook 44 took the list over).
void add_listed_file(const char* path) { MatLibLoadFile(path, nullptr); }

void forget_textures() {
  if (MatLibManager* m = matlib_manager()) m->ReleaseTextures();
}

}  // namespace

void materials_layer_init() {
  app_seams.mat_lib_find_look_by_name = find_look_by_name;
  frame_seams.matlib.add_group = add_group;
  frame_seams.matlib.add_material = add_material;
  frame_seams.matlib.load_file_list = load_file_list;
  frame_seams.matlib.save_state = MatLibSaveFileList;
  // The furniture side can destroy the library through this hook, the same function that is
  // registered for the program's exit below.
  furn_elem_seams.matlib.release = MatLibDestroy;
  frame_seams.matlib.show_look = mat_show_look_swatch;
  model_seams.matlib_resolve_look_id = MatLibResolveLookId;
  rey_setting_install();
  photo_render_install();
  room_seams.mat_lib_manager_add = add_listed_file;
  render_hooks.matlib_forget_textures = forget_textures;
  material_library_seams.library_table = matlib_library_table;
  mattable_dialog_install();
  texcalc_dialog_install();
  objmat_dialog_install();
  mappers_dialog_install();
  mat_assign_install();
  // Turns the loader's result into the plain 1 or 0 of the hook, whose signature has no room for
  // the third argument.
  mat_seams.table_file = [](const char* path, int library) { return mat_load_file(path, library, nullptr) ? 1 : 0; };
  matlib_scene_looks_install();
  matlib_draw_looks_install();
  matorg_install();
  findopts_dialog_install();
  organizer_dialog_install();
  sets_dialog_install();
  browse_dialog_install();
  textures_dialog_install();
  org_mappers_dialog_install();
  room_looks_install();
  scene_browse_install();
  // Creation comes last, when the hooks are already in place. The test keeps a repeated call from
  // making a second manager or registering the exit function again while one exists.
  if (!matlib_manager()) {
    MatLibCreate();
    std::atexit(MatLibDestroy);
  }
}
