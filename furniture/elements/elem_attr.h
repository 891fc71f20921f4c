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
// 1 when the object has the attribute, of whatever kind.
int elem_attr_present(const ENT_HEADER* object, const char* name);

// While one lives the definitions found by name are remembered, for a walk
// that reads many objects' attributes and changes no definition meanwhile.
// Nested ones share the outermost's memory.
class ElemAttrNames {
 public:
  ElemAttrNames();
  ~ElemAttrNames();
  ElemAttrNames(const ElemAttrNames&) = delete;
  ElemAttrNames& operator=(const ElemAttrNames&) = delete;
};
