// The start and release of the parametric-object engine at the start and end
// of work: the engine record on the options connection with the product rows,
// the value lists and kinds of the user types and the exclusion list.
#pragma once

#include <cstdint>
#include <string>

struct TOBJ_SEAMS {
  // Runs "global_tobj.mac" once the engine's data is loaded; 0 stops the
  // start. Empty: counted as run.
  int (*run_global_macro)() = nullptr;
  // The module's types by dependence: each parameter with a dependence takes
  // the type the module's "AssignDependenceType" gives (negated while the
  // parameter it depends on has no value); 1, or 0 after telling why.
  // Empty: the types are kept, 1.
  int (*assign_dependence_types)(int count, char* const* names, std::int32_t* types, void* const* values,
                                 const std::int32_t* dependence_ids, char* const* dependence_names) = nullptr;
};
extern TOBJ_SEAMS tobj_seams;

// Array positions (from 0) of a cached input-parameter table (kind 1).
enum : int {
  TOBJ_IN_NAMES = 0,  // owned texts
  TOBJ_IN_PROMPTS = 1,
  TOBJ_IN_VALUES = 2,  // owned cells by type
  TOBJ_IN_DEPENDENCE_NAMES = 3,
  TOBJ_IN_TYPES = 4,  // plain 32-bit integers
  TOBJ_IN_PUBLIC = 5,
  TOBJ_IN_LEVELS = 6,
  TOBJ_IN_DEPENDENCE_IDS = 7,
  TOBJ_IN_CONST_INDEX = 8,  // position among the consts by name, -1 for none
  TOBJ_IN_CONDITIONS = 12,  // owned texts
};

// Array positions (from 0) of a cached attribute table (kind 6).
enum : int {
  TOBJ_AT_NAMES = 0,  // owned texts
  TOBJ_AT_PROMPTS = 1,
  TOBJ_AT_VALUES = 2,  // AttrMemo for type 3, else AttrValue
  TOBJ_AT_CODES = 4,   // plain 32-bit integers
  TOBJ_AT_TYPES = 5,
  TOBJ_AT_N1 = 6,
  TOBJ_AT_N2 = 7,
  TOBJ_AT_HANDLES = 8,  // the attribute definition, 0 until it is looked up
};

// 1, or 0 after message 5831 with no engine record left. Preloads the query
// cache with kind 1 (input parameters), kind 3 (compositions) and kind 6
// (attribute values over their templates) for the
// products that have such rows.
int TObjEngineStartup();
// A row of the catalogue's template attributes (TTemplAttrs).
struct TObjTemplAttr {
  std::int32_t code;
  std::string name, prompt;
  std::int32_t type, n1, n2;
};

// Makes sure "Article", "Stand" and "UnitName" are defined (else text 5933
// item 2 with the name and 0), then reads the template attributes in code
// order and clears the attribute link of every cached attribute table
// (kind 6) row whose code has no template. 1, or 0 when the table does not
// read (the rows kept before stay).
int TObjLoadTemplateAttrs();
// The template row of the code; null when none was read.
const TObjTemplAttr* tobj_template_attr(std::int32_t code);
// The template row of the attribute name (letter case ignored); null when none.
const TObjTemplAttr* tobj_template_attr_named(const char* name);

// Frees the record and every table and clears the query cache.
void TObjEngineRelease();
void tobj_install();


// The kind word of a user type (TUserTypes); 0 and false when unknown.
bool tobj_user_type_kind(int type, std::int32_t* kind);
// 1 when a value of type `value_type` fits a parameter of type `param_type`:
// equal types, both texts, both numbers, or user types of the same kind.
// Else the reason (5930 for an unknown user type, 5809 otherwise) goes into
// out when given, or is shown, followed by `second` when given; 0.
int TObjCheckTypeMatch(int param_type, int value_type, const char* name, const char* second, std::string* out);
// The consts' names in name order, as the engine's start read them.
char* const* tobj_const_names(int* count);
// Whether the name is one the standard placement lines leave out (TStdExclude).
bool tobj_std_excluded(const char* name);
