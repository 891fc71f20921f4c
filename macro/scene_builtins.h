// The scene scan and group built-ins: counts and lists of the scene's objects
// and of groups and paths (written into macro arrays as object references),
// holders, setting and removing attribute values, an object's colour and
// emptying the selection list. One handler serves the fifteen codes.
//
// The walks: the "leaves" walks pass through groups and paths without
// counting them; an insert counts as one object and its block is not
// entered; scanscene counts every object it visits.
#pragma once

#include <cstdint>

struct ENT_HEADER;

int scene_group_builtin(int code, int count, void* arguments);
// Sets the handler on its fifteen rows of the built-in table.
void mac_scene_builtins_install();

// The walk routines. Leaves (groups and paths passed through) or every
// visited object; each object found is handed to visit (null: only counted),
// which answers 1 to go on and 0 to stop. The number found, -1 when a walk failed.
using SceneScanFn = int (*)(ENT_HEADER* object, void* data);
std::int32_t scene_scan_list(ENT_HEADER* first, int leaves, SceneScanFn visit, void* data);
std::int32_t scene_scan_object(ENT_HEADER* object, int leaves, SceneScanFn visit, void* data);
