#include "scene/solid/bool_walk.h"

int bool_state_init(BOOL_STATE*, ENT_HEADER*, std::int32_t) { return 0; }
void bool_state_free(BOOL_STATE*) {}
ENT_LIST* bool_state_level(BOOL_STATE*) { return nullptr; }
int bool_walk_enter(ENT_HEADER*, OMOD_WALK*) { return 0; }
int bool_walk_leave(ENT_HEADER*, OMOD_WALK*) { return 0; }
int bool_apply_to_object(ENT_HEADER*, ENT_HEADER*, std::int32_t, ENT_LIST*) { return 0; }
int bool_combine_set(ENT_LIST*, ENT_LIST*) { return 0; }
