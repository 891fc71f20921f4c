// Finding the layer section in scene and configuration files.

#include "core/files/bfs.h"
#include "scene/layers/layers_internal.h"

int layer_seek_scene_section(BFS*) { return 0; }

int layer_seek_config_section(BFS*) { return 0; }
