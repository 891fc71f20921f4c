#include "scene/objops/objops_seams.h"

OBJOPS_VIEWS objops_views{};
void (*obj_change_event)(ENT_HEADER* object, int code) = nullptr;
int (*sel_transform_object)(ENT_HEADER* object, const MAT4* m, int copy, int filter, int erased) = nullptr;
int (*path_rebuild_from_members)(ENT_HEADER* path) = nullptr;
