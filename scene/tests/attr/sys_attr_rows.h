// The row adder the tests hand to sys_attr_defs_register: each system
// attribute defined with its title text (the program's adder lives in frame/).
#pragma once

#include "core/msg/lang_text.h"
#include "scene/attr/attr_defs.h"

namespace scene_test {

inline int add_sys_attr_row(const char* name, int title_id, int type, double width, double decimals, int flags,
                            const void* fallback) {
  return attr_def_create(name, txt_load(title_id), type, width, decimals, flags, fallback) > 0;
}

}  // namespace scene_test
