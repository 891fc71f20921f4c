// Named parameters of catalogue items for the element builders: an item is a
// record of the catalogue's materials table by its code, and its parameters
// (N1, N3, S3, ...) are that record's fields.
#pragma once

#include <cstdint>
#include <string>

// The typed value of the item's named parameter: kind 5 a number into
// number, 8 a text into text. 1 when the open catalogue's materials table has
// the item and the field; 0 otherwise (no catalogue, no table, no record).
// Read afresh each time, so an edited catalogue answers at once.
int ItemParamRead(std::int32_t item, const char* name, int* kind, double* number, std::string* text);

// Fills the module's item parameter slot.
void item_param_read_install();
