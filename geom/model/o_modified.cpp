// The changed mark of objects.
#include "geom/model/o_record.h"
#include "geom/model/o_seams.h"

int obj_set_modified(ENT_HEADER* object) {
  if (model_seams.change_accept && !model_seams.change_accept(object)) return 0;
  object->flags |= ENT_EDGES_ONLY;
  return 1;
}
