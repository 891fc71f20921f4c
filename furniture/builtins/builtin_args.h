// What the furniture module's macro built-ins share: a macro array argument
// read and written element by element (1-based), and the two ways they
// report a refused call (the interpreter's error hook, or a message box).
#pragma once

#include <cstdint>
#include <string>

#include "macro/value.h"

struct ENT_HEADER;

class MacArr {
 public:
  // Reads an array argument; false (the interpreter's error set) for anything else.
  bool take(MAC_REF argument);
  // How many elements the array has.
  int size() const;
  // Element k as a number; false when it is missing or no number.
  bool get(int k, double* x) const;
  // Element k as a number, or the fallback when the array has no element k;
  // false when it is there but no number.
  bool get_or(int k, double fallback, double* x) const;
  // Element k as a text (up to 255 bytes); false when missing or no text.
  bool text(int k, std::string* out) const;
  // The object element k refers to; null when it is none.
  ENT_HEADER* object(int k) const;
  // Stores a number into element k; false when the array has no element k.
  bool put(int k, double x) const;
  bool put_object(int k, ENT_HEADER* object) const;

 private:
  MAC_REF element(int k) const;
  MAC_ARRAY array_{};
};

// The label, then the text (item of the ~-separated text), to the
// interpreter's error hook; the error code is cleared afterwards.
void builtin_report(const std::string& label, int text_id, int item);
// The item of the text as a plain message box, after the label when one is given.
void builtin_message(int text_id, int item, const std::string& label = {});

// A macro number as a whole number: truncated, kept within the 32-bit range, 0 when not finite.
std::int32_t arg_whole(double x);
