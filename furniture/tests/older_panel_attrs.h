// The attributes of the older panels, which the furniture module itself does
// not define: "CurvePath", "FurnPath", "PathSide", "Fix", "FRZTRC",
// "CNPropil". The tests, the exports' scene tool and the model database
// benchmark define them alike.
#pragma once

#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_table.h"

namespace furn_test {

// Null when all are defined, else the name of the first that was not.
inline const char* older_panel_attributes_define() {
  struct Def {
    const char* name;
    int type;
  } const defs[] = {{"CurvePath", ATTR_NUMBER}, {"FurnPath", ATTR_NUMBER}, {"PathSide", ATTR_NUMBER},
                    {"Fix", ATTR_LINES},        {"FRZTRC", ATTR_TEXT},     {"CNPropil", ATTR_TEXT}};
  for (const Def& d : defs)
    if (attr_def_create(d.name, d.name, d.type, d.type == ATTR_NUMBER ? 10 : 30, d.type == ATTR_NUMBER ? 3 : 255, 0,
                        nullptr) <= 0)
      return d.name;
  return nullptr;
}

}  // namespace furn_test
