// The looks a scene file keeps: the manager's side of the scene's looks
// table (core/scenefile/materials.h) and of the objects' material numbers.
// While a scene is written, every look its objects use is marked (-1) and
// gets its number in the file as it is written; the objects then store that
// number. Reading maps the file's numbers back to looks.
#pragma once

#include <cstdint>

// The look and the looks its material needs (its texture) are used by the scene being written.
void MatLibMarkUsed(std::int32_t look);
// The reverse for an object that no longer uses the look: the look and its
// texture chain lose the used mark they got (numbered looks keep their number).
void MatLibReleaseLook(std::int32_t look);
// The look's number in the file being written, or 0.
std::int32_t MatLibSaveNumber(std::int32_t look);
// The look a number of the file being read stands for, or 0.
std::int32_t MatLibLookOfSaveNumber(std::int32_t n);

// Fills the scene looks table's seam and the objects' material numbering.
void matlib_scene_looks_install();
