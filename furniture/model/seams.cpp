/*
 * Holds the one table of slots, empty until owners fill them.
 */
#include "furniture/model/seams.h"

FURN_MODEL_SEAMS furn_model_seams;
