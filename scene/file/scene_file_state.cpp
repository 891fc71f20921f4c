/*
 * Defines the one shared scene file state, value-initialised at start-up.
 */
#include "scene/file/scene_file_state.h"

SCENE_FILE_STATE scene_file_state{};
