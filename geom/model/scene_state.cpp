#include "geom/model/scene_state.h"

ENT_LIST scene_objects{};
ENT_LIST scene_selection{};
D_POINT scene_extents[2] = {{GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN},
                            {GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX}};
BARR block_table{};
ENT_DEFAULTS ent_defaults{};
std::int32_t obj_live_count = 0;

BLOCK_DEF* block_at(std::int32_t index) { return static_cast<BLOCK_DEF*>(barr_at(&block_table, index)); }

void scene_extents_clear() {
  scene_extents[0] = {GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN};
  scene_extents[1] = {GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX};
}
