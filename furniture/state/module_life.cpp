/*
 * Carries the module through its life: allocating and filling its state, starting and ending work,
 * keeping a second instance out, and following the scene through new, load and append. Work
 * outside this code goes through optional hooks in two tables of function pointers, and an unset
 * hook is skipped. The shared state block must be allocated before its tolerance can be registered
 * as a stored value, and it is freed last at shutdown. Load and append both rebuild elements
 * first, then give out unique numbers, then refresh the furniture context.
 */
#include "furniture/state/module_life.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/alloc/alloc.h"
#include "core/app/app_state.h"
#include "core/files/bfs.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/app/product.h"
#include "core/settings/opt.h"
#include "core/text/resfield.h"
#include "furniture/builtins/builtin_records.h"
#include "furniture/builtins/matrec.h"
#include "furniture/elements/balustrade.h"
#include "furniture/elements/bent_profile.h"
#include "furniture/elements/panel_element.h"
#include "furniture/elements/runs.h"
#include "furniture/elements/section_shapes.h"
#include "furniture/frame/neighbours.h"
#include "geom/model/scene_state.h"
#include "furniture/options/option_records.h"
#include "furniture/reports/run_fr.h"
#include "furniture/room/browser/furn_browser.h"
#include "furniture/room/defaults_tables.h"
#include "furniture/room/furniture_defaults.h"
#include "furniture/state/long_state.h"
#include "furniture/state/module_state.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "scene/blocks/selection.h"
#include "scene/info/scene_stamp.h"
#include "scene/params/colours.h"
#include "scene/params/param_blocks.h"
#include "core/app/seams.h"

MODULE_LIFE_SEAMS module_life_seams{};

namespace {

constexpr double kTolerance = 10.0;

// Runs a hook that takes no arguments and whose result is not needed; null is skipped.
template <typename F>
void call(F* f) {
  if (f) f();
}

// Without a registered room type the answer is 0, so the append check finds no surplus room.
int count_rooms() {
  int n = 0;
  for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next)
    if (furn_module_state.furn_room_type && e->type == furn_module_state.furn_room_type) ++n;
  return n;
}

// Searches from the tail, so after an append it meets an appended room before one the scene
// already had.
ENT_HEADER* last_room() {
  for (ENT_HEADER* e = scene_state.scene_objects.last; e; e = e->links[0].prev)
    if (furn_module_state.furn_room_type && e->type == furn_module_state.furn_room_type) return e;
  return nullptr;
}

// Descriptor of the held lock file, or -1 when this process holds none. The lock lasts as long as
// it stays open.
int g_lock_fd = -1;

}  // namespace

// Answers 0 only when the state block cannot be allocated, and then nothing else has been set up.
int ModuleStateInit() {
  furn_module_state.furn_state = static_cast<ModuleState*>(VMalloc(sizeof(ModuleState)));
  if (!furn_module_state.furn_state) return 0;
  std::memset(furn_module_state.furn_state, 0, sizeof *furn_module_state.furn_state);
  furn_module_state.furn_state->tolerance = kTolerance;
  furn_module_state.furn_room_extents_default[0] = D_POINT{-500, -500, -500};
  furn_module_state.furn_room_extents_default[1] = D_POINT{5000, 5000, 4000};
  furn_module_state.furn_room_extents[0] = furn_module_state.furn_room_extents_default[0];
  furn_module_state.furn_room_extents[1] = furn_module_state.furn_room_extents_default[1];
  // An empty scene shows a room's size rather than the core's small cube.
  scene_state.scene_default_extents[0] = D_POINT{5000, 5000, 4000};
  scene_state.scene_default_extents[1] = D_POINT{-500, -500, -500};
  prog_version_numbers[0] = 7;
  prog_version_numbers[1] = 4;
  ModuleDbConnect();
  furn_module_state.furn_answer = FURN_ANSWER{};
  call(furn_neighbours.smart_init);
  furn_module_state.furn_catalogue_db = furn_neighbours.catalogue_backend ? furn_neighbours.catalogue_backend() : 0;
  call(furn_neighbours.elem_defaults_init);
  ElemModuleSetUp();
  // The builders of panel elements, bent profiles and balustrades.
  panel_element_install();
  bent_profile_install();
  balustrade_install();
  return 1;
}

// Pointers are cleared once freed and the lock descriptor goes back to -1, so the state block and
// lock are not released twice if this runs again.
void ModuleShutdown() {
  furn_builtin_records_reset();
  // The long-element templates and pending pieces hold section records:
  // given back while their stores are still there.
  elem_run_builder().Reset();
  furn_long_state_reset();
  call(furn_neighbours.panel_desc_free);
  call(furn_neighbours.free_fixing_array);
  call(furn_neighbours.smart_free);
  call(furn_neighbours.catalogue_free);
  mem_free_null(&furn_module_state.furn_answer.text);
  ReportRunListClear();
  matrec_cache_free();
  // The browser page goes with the module, while the toolkit is still there.
  BrowserPanelDestroy();
  FreeFurnitureDefaults();
  FreeStdOpeningTables();
  ModuleDbDisconnect();
  if (module_life_seams.furn_elements_release) module_life_seams.furn_elements_release();
  if (module_life_seams.furn_plinth_release) module_life_seams.furn_plinth_release();
  if (module_life_seams.furn_free_scrambled) module_life_seams.furn_free_scrambled();
  furn_instance_lock_release();
  if (furn_module_state.furn_state) {
    VFree(furn_module_state.furn_state);
    furn_module_state.furn_state = nullptr;
  }
}

namespace {

// The counter as stored never lies below a number the scene holds (a macro
// may set UnicID itself): the next open would raise it, and so change the scene.
int write_unique_counter(std::int16_t, BFS* stream) {
  std::int32_t& counter = furn_module_state.furn_unique_counter;
  if (furn_neighbours.largest_unic_id) counter = std::max(counter, furn_neighbours.largest_unic_id());
  std::uint8_t bytes[4];
  // Lowest byte first whatever the machine's byte order; 40 is written as 40, 0, 0, 0. The
  // unsigned cast keeps the shift free of sign bits.
  for (int k = 0; k < 4; ++k) bytes[k] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(counter) >> (8 * k));
  return bfs_write(stream, 4, bytes) ? 1 : 0;
}

}  // namespace

// The tolerance is registered by address, so this has to run after ModuleStateInit; without the
// state block 6002 is left out. The counter has its own writer, which corrects it just before
// saving.
void AddModuleStoredValues() {
  if (furn_module_state.furn_state) attr_def_add_kind3(6002, &furn_module_state.furn_state->tolerance, sizeof furn_module_state.furn_state->tolerance, nullptr, nullptr);
  if (app_seams.attr_def_add)
    app_seams.attr_def_add(4, 6003, &furn_module_state.furn_unique_counter, sizeof furn_module_state.furn_unique_counter,
                           &write_unique_counter, nullptr);
}

// Answers 1 only when another holder has the lock. If the file cannot be opened the answer is 0,
// so an unwritable folder does not keep the program from starting.
int furn_instance_lock_taken() {
  if (g_lock_fd >= 0) return 0;  // this process holds it
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string folder = runtime && *runtime ? runtime : "/tmp";
  folder += "/Vorn/";
  std::error_code ignored;
  // A failure here is not reported; it shows up as the open below failing, which counts as not
  // taken.
  std::filesystem::create_directories(folder, ignored);
  char kind5[260] = {};
  app_product_info(5, kind5);
  const std::string path = folder + kind5 + ".lock";
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return 0;
  // Zeroed start and length mean the whole file, and open-file-description locks require the
  // process id field to be 0.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  // This kind of lock belongs to the open file, not the process, and the call does not wait. The
  // system drops it when the descriptor closes, even after a crash, so a leftover file blocks
  // nobody.
  if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
    ::close(fd);
    return errno == EAGAIN || errno == EACCES ? 1 : 0;
  }
  g_lock_fd = fd;  // kept until the module ends
  return 0;
}

void furn_instance_lock_release() {
  if (g_lock_fd >= 0) ::close(g_lock_fd);
  g_lock_fd = -1;
}

// Answers 1 to go on and 0 after telling the user that another instance runs. With the option off,
// no lock is taken at all.
int CheckRunningInstance() {
  if (!opt_get_int("M.App.SingleInstance", 0)) return 1;
  const int other =
      module_life_seams.furn_other_instance ? module_life_seams.furn_other_instance() : furn_instance_lock_taken();
  if (!other) return 1;
  char product[260] = {};
  app_product_info(0, product);
  std::string text = txt_load(13724);
  // Only the first placeholder is filled; a text without one is shown unchanged.
  const std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, product);
  msg_show(13001, text.c_str(), 255);
  return 0;
}

// Answers 0 when the catalogue cannot be bound, before the engine is started. A later attempt
// binds again but does not give the handlers twice.
int StartModuleWork() {
  // The command index and the menus exist once start-up is complete.
  static bool handlers_given = false;
  if (!handlers_given) {
    handlers_given = true;
    if (module_life_seams.furn_set_handlers) module_life_seams.furn_set_handlers();
  }
  if (module_life_seams.furn_bind_catalogue && !module_life_seams.furn_bind_catalogue()) return 0;
  if (module_life_seams.furn_start_engine) module_life_seams.furn_start_engine();
  if (module_life_seams.furn_work_started) module_life_seams.furn_work_started();
  return 1;
}

// Ends in the reverse order of the start: the engine first, then the catalogue.
void EndModuleWork() {
  call(module_life_seams.furn_end_engine);
  call(module_life_seams.furn_end_catalogue);
}

int BeforeNewScene() {
  if (furn_neighbours.free_fixing_tables) furn_neighbours.free_fixing_tables(1);
  return 1;
}

// Numbering starts again from 0, and the context is refreshed only after the old records and
// counter are gone.
int AfterNewScene() {
  furn_builtin_records_reset();
  call(furn_neighbours.furniture_context_clear);
  call(furn_neighbours.smart_init);
  furn_module_state.furn_unique_counter = 0;
  call(furn_neighbours.furniture_context_refresh);
  return 1;
}

int AfterSceneLoad() {
  call(furn_neighbours.furniture_context_clear);
  // The elements built again from their descriptions are what the file
  // holds: that alone leaves the scene unchanged. Numbers given below do change it.
  const std::int32_t changed = app_state.scene_changed;
  // Null means the whole scene, from its first object.
  RebuildLoadedPanels(nullptr);
  app_state.scene_changed = changed;
  if (furn_neighbours.ensure_unique_ids) furn_neighbours.ensure_unique_ids(nullptr);
  call(furn_neighbours.furniture_context_refresh);
  return 1;
}

// Takes the objects after start, or the whole scene for null. Both passes look up the first object
// afresh, since the rebuild may have changed the list.
void RebuildLoadedPanels(ENT_HEADER* start) {
  if (furn_neighbours.rebuild_panel) {
    for (ENT_HEADER* e = start ? start->links[0].next : scene_state.scene_objects.first; e;) {
      // Read before the rebuild, so the walk does not depend on the element still being linked
      // afterwards.
      ENT_HEADER* next = e->links[0].next;
      furn_neighbours.rebuild_panel(e);
      e = next;
    }
  }
  // Listed without the selected mark: the list offers them as the previous
  // selection, and a pick must still be able to take each of them.
  for (ENT_HEADER* e = start ? start->links[0].next : scene_state.scene_objects.first; e; e = e->links[0].next)
    if (!sel_list_holds(e)) lst_append_in_slot(1, &scene_state.scene_selection, e);
}

// Expects the scene's last object from before the append, null if it was empty. Answers 0 when a
// surplus room cannot be removed or nothing new remains.
int AfterSceneAppend(ENT_HEADER* last_before) {
  RebuildLoadedPanels(last_before);
  // One room is kept: a scene with a room that gains two more counts 3, so two are removed from
  // the tail, with a message for each.
  while (count_rooms() >= 2) {
    msg_show(13001, txt_res_field(29105, 4), 255);
    // A refused removal keeps the count: the append fails instead of asking again.
    if (!obj_delete_from_scene(last_room())) return 0;
  }
  // Checked after the removal, because an append that brought nothing but a room ends up adding
  // nothing.
  if (scene_state.scene_objects.last == last_before) {
    msg_show(13001, txt_res_field(29105, 5), 255);
    return 0;
  }
  if (furn_neighbours.ensure_unique_ids) furn_neighbours.ensure_unique_ids(last_before);
  call(furn_neighbours.furniture_context_refresh);
  return 1;
}
