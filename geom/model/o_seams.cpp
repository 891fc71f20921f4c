#include "geom/model/o_seams.h"

// The single table instance; value-initialization leaves each slot null, meaning empty.
MODEL_SEAMS model_seams{};
