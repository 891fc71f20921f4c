// The polygon text dump: for outside programs that read planar polygon
// models, one value a line and no keywords. A count of bodies and groups,
// then per body or group object its faces (plane, colour, loops as point
// numbers) and its point table, every point once.
#pragma once

#include <cstdint>

struct BFS;
struct ENT_HEADER;

// The dump's options (edited on the export options page).
struct POLYDUMP_OPTIONS {
  std::int32_t all_objects = 1;         // 0: the selection
  std::int32_t colours[3] = {128, 32, 64};  // by class: 0 others, 1, 2
  std::int32_t pick[3] = {1, 1, 1};     // the classes picked for a selection export: others, 1, 2
};
extern POLYDUMP_OPTIONS polydump_options;

// The object's class by its numeric attribute "Type": 1 or 2, else 0.
int obj_type_attr_class(const ENT_HEADER* object);
// Bodies and groups of the list (the scene's objects or the selection),
// groups' members included; nothing else is counted.
std::int32_t polydump_count_objects(int whole_scene);
// The whole dump of the scene (whole_scene 1) or the selection; 1, or 0 when
// a write or an object failed (a user break shows message 13003).
int polygon_dump_write(BFS* stream, int whole_scene);
