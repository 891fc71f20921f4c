#include "materials/room_looks.h"

#include <string>
#include <vector>

#include "core/params/mapset.h"
#include "furniture/elements/seams.h"
#include "furniture/room/commands/room_command_seams.h"
#include "furniture/room/room_seams.h"
#include "furniture/state/mapping_sets.h"
#include "materials/organiser/organiser_entry.h"

namespace {

// The organiser's entries keep their last library path in the settings; an
// empty path in asks them to start from there. Its caption is its own, so the
// room's title text is not passed on.
int room_mappers(int /*title*/, int /*kind*/, MAPSET* const* sets, int count) {
  if (!sets || count <= 0) return 0;
  // The entry works on an array of sets, the dialogs hold pointers to theirs.
  std::vector<MAPSET> work(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    mapset_init(&work[i], MAPSET_EMPTY_CODE);
    if (sets[i]) mapset_copy(&work[i], sets[i]);
  }
  std::string path;
  const int changed = RunMaterialMappers(&path, count, work.data());
  for (int i = 0; i < count; ++i) {
    if (changed && sets[i]) mapset_copy(sets[i], &work[i]);
    mapset_free(&work[i]);
  }
  return changed;
}

// The database menu's mapping: the organiser on the first `mode` of the
// module's mapping settings (its caption is its own here too).
int module_mappers(int /*title*/, int mode) {
  if (mode <= 0) return 0;
  std::string path;
  return RunMaterialMappers(&path, mode < FURN_MAPPING_SET_COUNT ? mode : FURN_MAPPING_SET_COUNT,
                            furn_mapping_sets());
}

// A face code is the index of its look in the part's set (0 stands for all).
int room_face_textures(ENT_HEADER* part, int face, int /*title*/) {
  if (!part) return 0;
  MAPSET set;
  mapset_init(&set, MAPSET_EMPTY_CODE);
  int changed = 0;
  if (mapset_read_object(&set, part)) {
    std::string path;
    changed = RunMaterialTextures(&path, &set, face) && mapset_write_object(&set, part);
  }
  mapset_free(&set);
  return changed;
}

}  // namespace

void room_looks_install() {
  room_seams.run_material_mappers = &room_mappers;
  furn_elem_seams.param_sets.material_mappers = &module_mappers;
  room_command_seams.run_material_textures = &room_face_textures;
}

void room_looks_uninstall() {
  room_seams.run_material_mappers = nullptr;
  furn_elem_seams.param_sets.material_mappers = nullptr;
  room_command_seams.run_material_textures = nullptr;
}
