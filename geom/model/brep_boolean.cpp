#include "geom/model/brep_boolean.h"

int brep_boolean(ENT_HEADER*, ENT_HEADER*, int, ENT_LIST*) { return 0; }
