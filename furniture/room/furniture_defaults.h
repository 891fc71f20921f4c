// The module's defaults record, one per process and replaced whole on every
// load: the paths, the standard-room parameters and the long-element rows of
// the defaults database, and the object group tree; beside it the wall
// template from which new walls are made.
#pragma once

#include <cstdint>

#include "furniture/elements/elem_desc.h"
#include "furniture/options/option_records.h"
#include "furniture/plugins/include/ordel/event_plugin.h"
#include "furniture/room/defaults_tables.h"
#include "furniture/room/wall_record.h"

struct FURN_DEFAULTS {
  FURN_DEFAULTS();
  ~FURN_DEFAULTS();
  FURN_DEFAULTS(const FURN_DEFAULTS&) = delete;
  FURN_DEFAULTS& operator=(const FURN_DEFAULTS&) = delete;

  char root_path[256]{};
  char model_path[256]{};
  ROOM_PARAMS room;
  // The module's stored room block (value 999 and the mapping lists
  // 1004..1008), as the options hold it at load time.
  ROOM_SET2 module_options;
  std::int32_t module_values[2]{};  // 1 and 200000
  GROUP_TREE groups{};
  // The long-element defaults as the LLDefs rows hold them, row n for type n
  // (the configuration record's row layout).
  std::uint8_t long_rows[10][ORDEL_CONFIG_LONG_ROW_SIZE]{};
  // Description n made from row n (long_defaults.h); saving writes it back
  // over the row.
  ElemDesc long_defaults[10];
};
// Null before the first load.
extern FURN_DEFAULTS* furn_defaults;

// The template of new walls (made on first use).
ParamSet& furn_wall_template();
// The template's values and looks from the record's room parameters.
void WallTemplateFromDefaults();

// A new record from the configuration record (the bridge's slot 3), the
// stored module options over the room parameters, the group tree; installed
// in place of the old one. 1.
int LoadFurnitureDefaults();
// The record back through the bridge and the module options, then loaded
// again. 1, or 0 when there is no record.
int SaveFurnitureDefaults();
void FreeFurnitureDefaults();
