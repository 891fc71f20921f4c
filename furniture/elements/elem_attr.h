// Furniture attributes of built elements set and read by name. A definition
// that is missing, or a value of another kind, is skipped (0).
#pragma once

#include <cstdint>
#include <string>

struct ENT_HEADER;

int elem_attr_set_number(ENT_HEADER* object, const char* name, double value);
int elem_attr_set_text(ENT_HEADER* object, const char* name, const char* value);
// A yes/no attribute.
int elem_attr_set_flag(ENT_HEADER* object, const char* name, int value);
int elem_attr_get_flag(const ENT_HEADER* object, const char* name, int* value);
// 1 with the value when the object has the attribute.
int elem_attr_get_number(const ENT_HEADER* object, const char* name, double* value);
int elem_attr_get_text(const ENT_HEADER* object, const char* name, std::string* value);
