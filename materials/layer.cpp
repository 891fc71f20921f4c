#include "materials/layer.h"

#include "core/app/seams.h"
#include "materials/manager/looks.h"

namespace {
int find_look_by_name(const char* name) { return MatLibFindLookByName(name); }
}  // namespace

void materials_layer_init() { app_seams.mat_lib_find_look_by_name = find_look_by_name; }
