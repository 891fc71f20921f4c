// The scene's machining works for the model database: the panels'
// treatments (the named bodies of the scene's tables), each with its kind as
// the work's type, its shape's generator kind and parameters as the polygon
// and its kind's record as the data block.
#pragma once

#include <cstdint>

struct MODEL_WORK_DATA;

// The work with the smallest id above `after` (0: the first); with two works
// or more only those some object uses. 1, its id 0 when there are no more.
int SceneWorkNext(std::int32_t after, MODEL_WORK_DATA* out);
