// The furniture module's process-wide state: what its units read and write,
// and the settings it hands to the core. Its part in the program's life is
// module_life.h.
#pragma once

#include <cstdint>

#include "geom/kernel/vec.h"

struct OPT_REG_ITEM;
struct COLOUR_SETTING;

struct ModuleState {
  double tolerance;            // points nearer than this are the same (stored value 6002)
  std::int32_t link;           // 1 once the catalogue link is open
  std::int32_t link_word;
  std::int32_t served[21];     // 1: the event-hook plug-in serves that catalogue slot
  std::int32_t reserved;
};
static_assert(sizeof(ModuleState) == 104);

// The answer record of the catalogue calls: its text is the module's.
struct FURN_ANSWER {
  char* text;
  std::int32_t words[9];
};

// The named settings (12).
struct FURN_SETTINGS {
  std::int32_t draft_to_symbols, create_picture, picture_mode, order_post_processing, old_catalogue,
      more_colours_db, mark_updated, edging_colour, add_by_set, add_post_processing, long_cutting, caption_style;
};

// The furniture dialogs' options, from the work settings: where angle cuts
// come from ("Smart.LL.Cutting": 0 typed or from a collection, 1 typed only,
// no collection buttons, 2 from collections only), captions drawn as coloured
// labels ("M.Work.nCaptionStyle" nonzero) and changed fields' captions marked
// with a trailing "*" ("M.Work.MarkUpdated" nonzero).
struct DialogOptions {
  std::int32_t AngleCutSource, ColouredCaptions, MarkChanges;
};
DialogOptions furn_dialog_options();

class EventDll;

// The protocol options: registry values named by text 29316 items 0..4 and
// "OBFunc" (the 21 selected flags as bits), under the program's key.
struct DB_PROTOCOL_OPTIONS {
  std::int32_t reserved;
  char path[256];
  std::int32_t to_file;
  std::int32_t to_window;
  std::int32_t oid_format;  // 0..3: DbBridgeFormatOid
  std::int32_t selected[21];
  std::int32_t spare;
  std::int32_t on;          // to_file || to_window
  std::int32_t logged[21];  // on && selected
};

struct FURN_MODULE_STATE {
  ModuleState* furn_state = nullptr;
  FURN_ANSWER furn_answer{};
  std::int32_t furn_unique_counter = 0;  // the last UnicID issued (stored value 6003)
  D_POINT furn_room_extents_default[2] = {};  // minimum, maximum
  D_POINT furn_room_extents[2] = {};
  std::int32_t furn_catalogue_db = 0;  // nonzero: the catalogue database back end
  std::int32_t furn_room_type = 0;     // the Room object type, 0 none
  // The connection handle set by slot 0 and copied into every block.
  std::uint32_t db_bridge_connection = 0;
  // Steady-clock milliseconds taken just before and after the last material
  // or colour call, and the in-memory catalogue's total time of colour reads.
  std::int64_t db_call_start_ms = 0, db_call_end_ms = 0, db_material_ms = 0;
  std::int32_t furn_catalogue_link = 0;  // the options database's catalogue link id
  EventDll* furn_event_dll = nullptr;    // the event-hook plug-in, null until bound
  DB_PROTOCOL_OPTIONS db_protocol{};
  // The named settings and the colour settings, at their defaults.
  FURN_SETTINGS furn_settings{0, 2, 2, 0, 0, 1, 0, 0, 1, 0, 0, 0};
  std::uint8_t furn_clr_hang_up = 1, furn_clr_hang_up_all = 9, furn_clr_blink_cut = 1;
  std::int32_t furn_in_corner = 57616, furn_marker = 15, furn_rgb1 = 16760832, furn_distance_scheme = 57601;
};
extern FURN_MODULE_STATE furn_module_state;
// Back to the values at start; frees nothing.
void furn_module_state_reset();

// A row of the colour options page.
struct FURN_COLOUR_ROW {
  void* variable;
  std::int32_t text;
  std::int32_t item;
  std::uint8_t kind;
  const char* key;
};

// The settings handed to the core.
int ModuleSettingsList(int request, const OPT_REG_ITEM** out);  // hook slot 18
int ModuleColourSettings(int request, const COLOUR_SETTING** out);  // 20: 0 settings, 1 rows, 2 the count
