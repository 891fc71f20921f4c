// Applying a transformation to the selection: every selected object moved (or
// copied and the copy moved) by a matrix, with undo notes and progress; and
// the release of the scene object attached to a panel-domain item.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "geom/kernel/mat4.h"
#include "geom/model/o_model.h"

// One object (copy set: a copy of it, moved and then added to the scene)
// transformed by m, its extents added to the scene's and redrawn; hook:
// passed to the furniture module's copy hook; no_erase: it is not erased
// first. 1, 0 when it cannot be copied or transformed (a copy that cannot be
// moved is destroyed).
int obj_transform_one(ENT_HEADER* object, const MAT4* m, int copy, std::intptr_t hook, int no_erase);
// Every selected object; 1, or 0 at the first that fails (the ones done stay
// transformed, the ones not reached are drawn again).
int sel_transform_all(const MAT4* m, int copy, std::intptr_t hook);

// A panel-domain item as the release reads it: the attached scene object, the
// linked record (its flag 2 cleared), the element array (PDOMAIN_ELEM; kind
// 10 owns a block array of CNT_PRIM).
struct PDOMAIN_ELEM {
  std::int32_t kind;
  BARR prims;
};
struct PDOMAIN_LINK {
  std::uint32_t flags;
};
struct PDOMAIN_ITEM {
  ENT_HEADER* object;
  PDOMAIN_LINK* link;
  BARR elements;
};
// The domain: the object whose extents follow its items (kept in extents,
// recomputed when an item's object goes), and the data its objects are
// destroyed with.
struct PDOMAIN {
  ENT_HEADER* owner;
  void* object_data;
  D_POINT extents[2];
};
int pdomain_remove_item_object(PDOMAIN* domain, PDOMAIN_ITEM* item);
