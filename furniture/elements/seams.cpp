/*
 * Holds the one slot table that owners and builders share.
 */
#include "furniture/elements/seams.h"

// Static storage starts each slot null, hence empty until filled.
FURN_ELEM_SEAMS furn_elem_seams;
