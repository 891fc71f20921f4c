/*
 * Opens the database that holds the room defaults and plugs the room's readers and writers into
 * the seam tables through which other modules call them. Installing reads nothing; it only sets
 * pointers, and the reading happens when the binding calls them. Those readers work on the one
 * options connection that OpenDefaultsDatabase leaves open, so the opening step has to succeed
 * before they can deliver anything.
 */
#include "furniture/room/defaults_db.h"

#include <string>

#include "core/app/product.h"
#include "core/app/seams.h"
#include "core/binding/dbbind.h"
#include "core/files/filetest.h"
#include "core/msg/msg.h"
#include "dabrix/CADODataBase.h"
#include "furniture/catalogue/binding.h"
#include "furniture/catalogue/upgrade/upgrade.h"
#include "furniture/frame/hook_table.h"
#include "furniture/catalogue/catalogue_seams.h"
#include "furniture/options/options_db.h"
#include "furniture/room/defaults_tables.h"
#include "furniture/room/furniture_defaults.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"

int OpenDefaultsDatabase() {
  char name[260] = {};
  app_product_info(13, name);
  const std::string path = plat::utf8_to_cp1251(plat::program_folder()) + name;
  if (!file_exists(path.c_str(), 0)) {
    msg_show(13007, path.c_str(), 0);
    return 0;
  }
  // An open connection is reused without comparing its file with the path; after OptionsDbOpen the
  // pointer is fetched again because the earlier one may be null.
  CADODataBase* db = furn_options_db();
  if (!db || !db->IsOpen()) {
    if (!OptionsDbOpen(path.c_str())) {
      msg_show(29340, dbb_jet_connection(path).c_str(), 0);
      return 0;
    }
    db = furn_options_db();
  }
  // The upgrade also runs on a reused connection, so its failure closes a connection this call did
  // not open.
  if (RunCatalogueUpgrade(db)) return 1;
  OptionsDbClose();
  return 0;
}

namespace {

void room_read_material_list() { ReadMaterialLibraryList(); }

// The module's main database (the defaults database) for the macros; the
// custom-units connection (1) is not the room's.
void* module_db_connection(int which) { return which == 0 ? furn_options_db() : nullptr; }

// Their results do not stop the binding.
void room_read_openings() {
  // This order matters: ReadStdOpenings begins by freeing the entries of furn_opening_defaults,
  // which ReadOpeningDefaults then fills.
  ReadStdOpenings();
  ReadOpeningDefaults();
}

}  // namespace

void room_defaults_install() {
  catalogue_bind_seams.open_defaults_db = &OpenDefaultsDatabase;
  catalogue_bind_seams.read_openings = &room_read_openings;
  catalogue_bind_seams.read_material_list = &room_read_material_list;
  catalogue_bind_seams.load_defaults = &LoadFurnitureDefaults;
  catalogue_bind_seams.wall_template = &WallTemplateFromDefaults;
  furn_later_slots.material_files_load = reinterpret_cast<HookFn>(&MaterialListHook);
  furn_later_slots.material_files_store = reinterpret_cast<HookFn>(&WriteMaterialLibraryList);
  catalogue_seams.furn_room_config_db_load = &ReadConfiguration;
  catalogue_seams.furn_room_config_db_save = &WriteConfiguration;
  app_seams.module_db_connection = &module_db_connection;
}

void room_defaults_uninstall() {
  catalogue_bind_seams.open_defaults_db = nullptr;
  catalogue_bind_seams.read_openings = nullptr;
  catalogue_bind_seams.read_material_list = nullptr;
  catalogue_bind_seams.load_defaults = nullptr;
  catalogue_bind_seams.wall_template = nullptr;
  furn_later_slots.material_files_load = nullptr;
  furn_later_slots.material_files_store = nullptr;
  // Without this reset a later install would read the material list before its hook had run again.
  material_list_announced = 0;
  catalogue_seams.furn_room_config_db_load = nullptr;
  catalogue_seams.furn_room_config_db_save = nullptr;
  app_seams.module_db_connection = nullptr;
}
