/*
 * Connects the import command's global table of kind slots, and the DXF group reader slot, to the
 * readers of this directory. Each lambda only adapts a reader's 32-bit count to the int its slot
 * returns, and the IGES reader then fills its own converter operations.
 */
#include "exchange/import/import_install.h"

#include "commands/import/import_command.h"
#include "exchange/import/dxf_import.h"
#include "exchange/import/iges_import.h"
#include "exchange/import/small_imports.h"
#include "scene/import/dxf_common.h"

void import_readers_install() {
  // A reference, so the assignments below reach the global table itself and not a copy.
  IMPORT_KIND_SEAMS& k = import_kind_seams;
  k.dxf = [](BFS* s, ENT_LIST* list) { return static_cast<int>(dxf_import(s, list)); };
  k.stl = [](BFS* s, ENT_LIST* list, const MAT4* scale) { return static_cast<int>(stl_import(s, list, scale)); };
  k.plt = [](BFS* s, ENT_LIST* list, int collect) { return static_cast<int>(plt_import(s, list, collect)); };
  k.pic = [](BFS* s, ENT_LIST* list, int collect) { return static_cast<int>(pic_import(s, list, collect)); };
  k.exchange_entity = [](BFS* s, ENT_LIST* list) { return static_cast<int>(iges_import(s, list)); };
  k.grid = [](BFS* s, ENT_LIST* list) { return static_cast<int>(grid_import(s, list)); };
  import_reader_seams.dxf_read_group = &dxf_read_group;
  iges_reader_install();
}
