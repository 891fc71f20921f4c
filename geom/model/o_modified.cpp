// The changed mark of objects.
#include "geom/model/o_record.h"
#include "geom/model/o_seams.h"

int obj_set_modified(ENT_HEADER* object) {
  if (model_seams.change_accept && !model_seams.change_accept(object)) return 0;
  // The mark lives in the 16-bit flag word: bit 0x200 of the 32-bit flags
  // would draw the object as edges only.
  object->flags2 |= ENT2_CHANGED;
  return 1;
}
