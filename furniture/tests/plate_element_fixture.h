// An element builder for tests: a 300 x 200 plate of 16 (a panel draft) in a
// group of its own, as the element's body.
#pragma once

#include <cstdint>

#include "core/files/bfs_le.h"
#include "furniture/elements/elem_desc.h"
#include "furniture/panels/draft.h"
#include "geom/kernel/mat4.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"

namespace furn_test {

inline ENT_HEADER* plate_element(ElemDesc*) {
  DRAFT d;
  draft_info_init(&d);
  draft_set_thickness(&d, 16);
  std::uint8_t block[288] = {};
  sf::image_put(block, 0, 300.0);
  sf::image_put(block, 8, 200.0);
  if (draft_add_base(&d, 2, sizeof block, block) <= 0) {
    draft_build(&d, 0);
    return nullptr;
  }
  ENT_HEADER* panel = draft_build(&d, 1);
  if (!panel) return nullptr;
  ENT_HEADER* group = obj_alloc(OT_GROUP);
  mat4_identity(&ent_data_as<COMPOSITE_DATA>(group)->placement);
  lst_append_in_slot(0, &ent_data_as<COMPOSITE_DATA>(group)->members, panel);
  panel->owner = group;
  return group;
}

}  // namespace furn_test
