// The engine's catalogue lookups: an article and its visibility in the
// current set's catalogue, the current product, and the cached compositions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/objects/dbhelp.h"
#include "core/params/ocarray.h"
#include "furniture/tobj/tobj_state.h"

class CADORecordset;

// Module settings read by the engine.
int tobj_user_level();    // "TObj.UserLevel", 0: every product and parameter
int tobj_article_kind();  // "TObj.ArticleKind": 2 checks kind 3, else kind 0

// A statement with bound values on the engine's recordset: the recordset, or
// null after 5861 naming `shown` (the statement as it reads with the values).
CADORecordset* tobj_bound_query(const char* sql, const std::vector<DB_VALUE>& values, const std::string& shown);

// Outputs start as found 0, visible 1, code -1, kind -1 (code and kind may be
// null); 1, or 0 when a statement fails (visible 0).
int TObjLookupArticle(const char* name, int* found, int* visible, int* code, int* kind);
// Reads the one article of the name into the wanted columns (null: not
// wanted; the caller frees them with std::free, texts one by one); 1 when
// exactly one article has the name, else 0 after 5847 (none; not for an
// empty name or when quiet) or 5848 (several).
int TObjReadArticles(const char* name, int* count, char*** names, std::int32_t** product_codes, char*** prompts,
                     char*** pictures, std::int32_t** article_codes, int quiet);
// Makes the product current; 1, or 0 after 5841 (level) or 12596 (unknown).
int TObjSelectProduct(std::int32_t code, int force, int* has_rows);
// The product's cached children (their counts cleared); 0 when the cache holds
// none. Sends no statement.
int TObjQueryComposition(std::int32_t code, OCArray<_COMPOSITION_ITEM>** items);

// Array positions (from 0) of a cached branch-parameter table (kind 2).
enum : int {
  TOBJ_BR_NAMES = 0,  // owned texts
  TOBJ_BR_VALUE_TEXTS = 1,
  TOBJ_BR_CELLS = 2,  // owned, empty until the computation fills them
  TOBJ_BR_PROMPTS = 3,
  TOBJ_BR_TYPES = 4,  // plain 32-bit integers
  TOBJ_BR_ZERO = 5,
  TOBJ_BR_CHILD_CODES = 6,
  TOBJ_BR_CHILD_NUMBERS = 7,
  TOBJ_BR_GROUPS = 8,  // 0 own plain parameters, 1 branch mode 1, 2 branch mode 0
  TOBJ_BR_CONST_INDEX = 9,
};
// The product's own plain parameters and the branch parameters of its
// children, read once and then served from the cache (the arrays stay the
// cache's). A null address: the column is not wanted. 1, or 0 after 5861.
int TObjQueryBranchParams(std::int32_t code, int* count, char*** names, char*** value_texts, void*** cells,
                          std::int32_t** types, std::int32_t** zero, std::int32_t** child_codes,
                          std::int32_t** child_numbers, std::int32_t** groups, std::int32_t** const_index,
                          char*** prompts);

// The article's parameter rows for the current set (a set's own row hides the
// general one of the same parameter), in their order, into eight new columns
// the caller frees (texts and cells one by one; paths null when empty). Each
// value is checked by evaluation (context: the article's name). 1, also with
// count 0; 0 after 5861, 5806 or a value that does not evaluate.
int QPGetArticleParams(const char* article_name, std::int32_t article_code, int* count, std::int32_t** products,
                       char*** names, char*** prompts, std::int32_t** types, void*** values, std::int32_t** flags,
                       std::int32_t** levels, char*** paths);
// The product's cached input parameters (an empty table when it has none; no
// statement). Names, prompts, types, levels, dependences, const indices and
// conditions are the cache's own arrays; the public flags and the value cells
// are new copies the caller frees. The cached values of rows named like a
// const take the const's current value, and then each is defined as a macro
// variable (in a scope of its own when mark is set). 1 when they all are.
int TObjQueryInParams(std::int32_t code, int* count, char*** names, char*** prompts, std::int32_t** types,
                      void*** values, std::int32_t** publics, std::int32_t** levels, std::int32_t** dependence_ids,
                      char*** dependence_names, std::int32_t** const_index, char*** conditions, int mark);
