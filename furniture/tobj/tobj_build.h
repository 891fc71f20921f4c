// Computing a catalogue product into the scene: by its macro, or as a
// composition of components each built as many times as its count says, and
// what a product made gathered into one described group.
#pragma once

#include <cstdint>
#include <string>

#include "furniture/tobj/tobj_eval.h"
#include "geom/kernel/mat4.h"
#include "furniture/tobj/tobj_input.h"
#include "geom/kernel/mat4.h"

struct ENT_HEADER;

// The folder product macros are run from (the program folder's "tobj").
std::string tobj_macro_folder();

struct TObjBuildArgs {
  const char* func;  // the computation reference: a macro file name, or empty
  std::int32_t product;
  const char* article;
  TObjCallerTable caller;
  TObjPlacement place;
  ENT_HEADER** new_object;  // out: the group made, or null
  int check_validity;
  int skip_article_rows;
};

// A composition when the reference is empty or the cache holds one for the
// product, else the product's macro; then the cut step for "AddCutToPanel".
// 3 done (also when nothing was made), 0 failed; the macro path gives its
// run's result. The calculation stack's top names where the product stands.
int TObjBuildProduct(const TObjBuildArgs& args);
int TObjComputeComposition(const TObjBuildArgs& args);
int TObjRunMacroProduct(const TObjBuildArgs& args);

// The placement as a matrix: the angle about z (degrees), then (0, 1, 0)
// turned onto the direction, then the move.
void tobj_placement_matrix(const TObjPlacement& place, MAT4* out);
// Puts the last n objects of the scene into a new Group in their order (n 0:
// an empty group) whose matrix is the placement, adds it to the scene and
// describes it with the parameters; 1, or 0 (nothing changed when the group
// could not be made).
int TObjGroupNewObjects(int n, std::int32_t product, const char* article, const TObjInputTable& params,
                        const TObjPlacement& place, ENT_HEADER** new_object);
