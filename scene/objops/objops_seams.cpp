/*
 * Defines the two program-wide tables of calls, with their slots starting null.
 */
#include "scene/objops/objops_seams.h"

OBJOPS_VIEWS objops_views{};
OBJOPS_SEAMS objops_seams{};
