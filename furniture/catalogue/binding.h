// The catalogue binding at the start of work: the table filled from one back
// end by the selector (registry value "OBDataBase" under the program key,
// DWORD; missing or 0 the in-memory catalogue), the event-hook plug-in bound
// over it and checked, the bridge opened. The steps that belong to the room
// defaults are seams, empty = done.
#pragma once

#include "furniture/catalogue/obdb.h"

// The selector as the registry holds it.
int CatalogueReadSelector();
// The table of one back end: nonzero the database back end.
OBDB_FUNCS catalogue_backend_table(int selector);
// Every slot from the back end of the selector; the plug-in marks cleared.
void CatalogueFillTable(int selector);
// With slot 0 or 1 empty, slots 0, 1, 4, 15, 18, 19 and 20 go back to the back
// end, their plug-in marks are cleared and message 29374 is reported: 0.
// Otherwise 1.
int CatalogueCheckModule(int selector);

// The steps that belong to the room defaults' code; empty entries are done (1).
struct CATALOGUE_BIND_SEAMS {
  int (*open_defaults_db)();
  void (*read_material_list)();
  int (*load_defaults)();
  void (*wall_template)();
  void (*read_openings)();
};
extern CATALOGUE_BIND_SEAMS catalogue_bind_seams;

int BindCatalogueFunctions();
void EndCatalogueSession();
// Sets the module's seams: the binding, its end, the fatal-log slot, the
// back-end selector.
void catalogue_install();
// Empties them again (tests that run the module's entry).
void catalogue_uninstall();

// What the menus ask: ";smart add" needs slot 4, the ";order ..." commands slot 15.
bool catalogue_smart_add_available();
bool catalogue_order_available();
