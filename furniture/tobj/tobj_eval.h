// Rows of parameter expressions evaluated for a computation (a product's own
// rows and the rows it hands to a component), and the placement they may set.
#pragma once

#include <cstdint>

#include "furniture/tobj/tobj_descr.h"

// A component's placement and the sources of the seven standard parameters.
struct TObjPlacement {
  double position[3];
  double direction[3];
  double angle;
  std::int32_t std_flags[TOBJ_STD_COUNT];
};
// Position 0, direction (0, 1, 0), angle 0, no sources.
void tobj_placement_reset(TObjPlacement* place);

// Evaluates the selected rows ("name=" + the expression by type) into their
// cells (the old cell freed). Mode 1 takes group 0, mode 0 groups 1 and 2;
// with a component (not 0) only rows of no child or of that component and
// child. A row named like a const also sets the const; a number named like a
// standard name sets the placement. 1, or 0 after 5806, the evaluator's words,
// or 5839/5904/5889 for a user type's value outside its list.
int TObjEvalParamRows(int count, char* const* names, char* const* expressions, void** cells,
                      const std::int32_t* types, const std::int32_t* child_codes, const std::int32_t* child_numbers,
                      std::int32_t component, std::int32_t child, TObjPlacement* place, const std::int32_t* groups,
                      int mode, const char* context, const std::int32_t* const_index);
