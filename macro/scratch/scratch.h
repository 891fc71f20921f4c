// Scratch variables: a process-wide store of numbered sets, each holding named
// groups of named variables (a number or a text each). A substitution group
// lists the values a quantity may take; a variable of an ordinary group that
// names one must hold one of its values. A set travels as a text list value
// (0x01, zero-terminated lines, 0x01): in a scratch file (a little-endian
// 32-bit length, then the list) or as the value of a text-list attribute of an
// object or of the scene.
//
// Failure: every operation answers 1 (or a set id) on success and 0 on
// failure after showing its message; the counts answer -1 without one.
// Nothing is rolled back: a group made on the way, or a set made for a load,
// stays. All texts are Windows-1251. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ENT_HEADER;

enum : int { SCRATCH_NUMBER = 0, SCRATCH_TEXT = 1 };

struct SCRATCH_VARIABLE {
  std::string name;       // 1..12 characters of the letter set, digits after the first
  std::string reference;  // the substitution group the value must come from; empty: free
  int type = SCRATCH_NUMBER;
  double number = 0;
  std::string text;
};

struct SCRATCH_GROUP {
  std::string name;  // 1..32 characters, no ';', '"' or '='
  std::vector<SCRATCH_VARIABLE> variables;
  int substitution = 0;
  int type = SCRATCH_NUMBER;  // of a substitution group's values
};

struct SCRATCH_SET {
  std::int32_t id = 0;
  std::vector<SCRATCH_GROUP> groups;
};

// The store in creation order; null until the first set and after the last goes.
const std::vector<SCRATCH_SET>* scratch_store_get();

std::int32_t scratch_init();
int scratch_delete_set(std::int32_t set);
// Deletes the oldest set; 0 when none is left.
int scratch_delete_oldest();
// Deletes every set from the first on (shutdown).
void scratch_free_all();
int scratch_add_subst_group(std::int32_t set, const char* group, int type);
int scratch_set_variable(std::int32_t set, const char* group, const char* name, int type, double number,
                         const char* text, const char* reference);
int scratch_read_variable(std::int32_t set, const char* group, const char* name, int* type, double* number,
                          std::string* text, std::string* reference);
int scratch_delete_variable(std::int32_t set, const char* group, const char* name);
int scratch_delete_group(std::int32_t set, const char* group);
// Groups of the kind (substitution 0 or 1); -1 when there is no such set.
int scratch_count_groups(std::int32_t set, int substitution);
// Variables of the group; -1 when the set or the group is missing.
int scratch_count_variables(std::int32_t set, const char* group);
int scratch_group_names(std::int32_t set, int substitution, std::vector<std::string>* names);
int scratch_variable_names(std::int32_t set, const char* group, std::vector<std::string>* names);
// One macro variable per variable of the group, same name and value.
int scratch_group_to_macro_vars(std::int32_t set, const char* group);

// The set's text list in a new VMalloc block (the caller VFrees it).
int scratch_serialize(std::int32_t set, void** block, std::int32_t* length);
// A new set from a text list of length bytes; its id, or 0 on bad data (the
// new set stays with what was read before the bad line).
std::int32_t scratch_deserialize(const void* block, std::int32_t length);

int scratch_save_file(std::int32_t set, const char* path);
// The new set's id, or 0 (a missing file says nothing).
std::int32_t scratch_load_file(const char* path);

int scratch_save_object_attr(std::int32_t set, const char* attribute, ENT_HEADER* object);
int scratch_save_scene_attr(std::int32_t set, const char* attribute);
std::int32_t scratch_load_object_attr(const char* attribute, const ENT_HEADER* object);
std::int32_t scratch_load_scene_attr(const char* attribute);

// Name checks (each shows why a name is refused).
int scratch_check_group_name(const char* name);
int scratch_check_var_name(const char* name);
