// Field values of the catalogue dialogs, the catalogue and the settings read
// as numbers and texts, and texts stored as values.
#pragma once

#include <string>

#include "platform/types/variant.h"

// A non-empty text (Windows-1251) becomes a text value; an empty one null,
// never an empty text.
void SetVariantFromString(const char* text, plat::Variant& out);
// Whole-number types give their value, VT_R4 and VT_R8 theirs cut toward
// zero: true, with *text (when given) the number as the program writes it.
// Any other type: false, 0 and an empty text. v is cleared afterwards.
bool VariantToInt(plat::Variant& v, std::string* text, int& out);
// Null gives 0 and an empty text, VT_R4 and VT_R8 their value, anything else
// VariantToInt's whole number (its result is the result). v is cleared.
bool VariantToDouble(plat::Variant& v, std::string* text, double& out);
