#include "core/app/seams.h"

#include "core/text/strtools.h"

SETTINGS_NEIGHBOURS settings_neighbours{};
NAMED_DEFINITIONS named_definitions{};
OBJECT_SERVICES object_services{};
MODULE_DEFAULTS_SERVICES module_defaults_services{};
DRAWING_STATE_ACCESS drawing_state_access{};

SYSVAR_NEIGHBOURS sysvar_neighbours{};

ARRAY_BUILTIN_SEAMS array_builtin_seams{};
MATERIAL_LIBRARY_SEAMS material_library_seams{};

namespace {

// Set up as a constant: no other unit's static start-up code sees the table
// before it is set up, nor has a slot it fills overwritten.
constexpr APP_SEAMS seams_at_start() {
  APP_SEAMS s{};
  s.path_shorten = &text_path_shorten_copy;
  return s;
}

}  // namespace

constinit APP_SEAMS app_seams = seams_at_start();
