// What the database grids need of the layers above: the macro language for
// formulas and the program's texts. The macro interpreter's set-up fills the
// slots (macro/layer.cpp) and empties them when the interpreter goes. While
// the evaluation slots are empty nothing is evaluated and every formula shows
// "Error!"; while the text slot is empty the grids use their own wording.
#pragma once

#include <cstdint>

#include "platform/types/variant.h"

namespace gridkit::db {

struct AdoGridSeams {
  // Evaluates a text from its first character: 1 with a number (VT_R8) or a
  // text (VT_BSTR) in *out; 0 when it fails or gives a value of another kind.
  // Texts are Windows-1251.
  int (*evaluate)(const char* text, plat::Variant* out) = nullptr;
  // The interpreter's five variable-stack levels: noted before the variables
  // of an evaluation are made, and lowered back to afterwards, so that those
  // variables go again.
  void (*note_levels)(std::int32_t levels[5]) = nullptr;
  void (*unwind_levels)(const std::int32_t levels[5]) = nullptr;
  // The program's text of an id into buf (Windows-1251, at most cap - 1
  // characters): its length, or 0 when the language library has none.
  int (*text)(int id, char* buf, int cap) = nullptr;
};
extern AdoGridSeams adogrid_seams;

}  // namespace gridkit::db
