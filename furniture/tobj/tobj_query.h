// The engine's catalogue lookups: an article and its visibility in the
// current set's catalogue, the current product, and the cached compositions.
#pragma once

#include <cstdint>

#include "core/params/ocarray.h"
#include "furniture/tobj/tobj_state.h"

// Module settings read by the engine.
int tobj_user_level();    // "TObj.UserLevel", 0: every product and parameter
int tobj_article_kind();  // "TObj.ArticleKind": 2 checks kind 3, else kind 0

// Outputs start as found 0, visible 1, code -1, kind -1 (code and kind may be
// null); 1, or 0 when a statement fails (visible 0).
int TObjLookupArticle(const char* name, int* found, int* visible, int* code, int* kind);
// Makes the product current; 1, or 0 after 5841 (level) or 12596 (unknown).
int TObjSelectProduct(std::int32_t code, int force, int* has_rows);
// The product's cached children (their counts cleared); 0 when the cache holds
// none. Sends no statement.
int TObjQueryComposition(std::int32_t code, OCArray<_COMPOSITION_ITEM>** items);
