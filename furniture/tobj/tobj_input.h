// The input parameters of one product before it is built: the catalogue's
// rows, then what the calling product hands down, what the user set on the
// parts of an existing object, the article's rows and the set's rows.
#pragma once

#include <cstdint>

// Names, prompts, types, levels, dependences, const indices and conditions
// are the query cache's; values, flags and the standard triple are owned.
struct TObjInputTable {
  int count;
  char** names;
  char** prompts;
  std::int32_t* types;
  void** values;
  std::int32_t* flags;
  std::int32_t* levels;
  std::int32_t* dependence_ids;
  char** dependence_names;
  std::int32_t* const_index;
  char** conditions;
  std::int32_t* std_types;
  void** std_values;  // null entry: the standard value
  std::int32_t* std_flags;
};
// Frees the owned arrays and empties the table.
void tobj_input_free(TObjInputTable* table);

// The calling product's rows (none for a top-level product).
struct TObjCallerTable {
  int count;
  char* const* names;
  void* const* values;
  const std::int32_t* types;
  const std::int32_t* flags;
  const std::int32_t* std_types;  // may be null
  void* const* std_values;        // may be null
  const std::int32_t* std_flags;  // may be null
};

// While set (the rebuild command's override), set rows apply even to
// parameters whose value has a source.
extern int tobj_set_override;

// 1 with the table filled (the caller frees it with tobj_input_free), or 0
// with nothing left to free after the failure was shown with the stack.
int CalcInputParameters(const TObjCallerTable& caller, std::int32_t product, TObjInputTable* out,
                        int check_validity, int skip_article_rows);
