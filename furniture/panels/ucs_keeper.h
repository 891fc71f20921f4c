// The user frame kept while a command changes it, restored on leaving.
#pragma once

#include "geom/kernel/mat4.h"
#include "render/views/view_coords.h"

class UcsKeeper {
 public:
  UcsKeeper() : to_ucs_(view_coords_state.ucs_pair[0]), to_world_(view_coords_state.ucs_pair[1]) {}
  ~UcsKeeper() {
    view_coords_state.ucs_pair[0] = to_ucs_;
    view_coords_state.ucs_pair[1] = to_world_;
  }
  UcsKeeper(const UcsKeeper&) = delete;
  UcsKeeper& operator=(const UcsKeeper&) = delete;

 private:
  MAT4 to_ucs_, to_world_;
};
