// Shared between the units of the layer table.
#pragma once

struct BFS;

// Positions a stream opened on a scene file (".j7") or a configuration file
// (".cfg") at its layer section; 1, or 0 when the file has none or cannot be read.
int layer_seek_scene_section(BFS* stream);
int layer_seek_config_section(BFS* stream);
