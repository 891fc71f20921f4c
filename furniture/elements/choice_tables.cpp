/*
 * Translates between stored codes, list positions and text ids for two fixed tables. The code of
 * an entry is read from its language text at each search, so the table order alone fixes the
 * positions.
 */
#include "furniture/elements/choice_tables.h"

#include <algorithm>
#include <span>

#include "core/text/resfield.h"

namespace {

constexpr int incut_kinds[] = {5419, 5413, 29366, 29373, 29321};
constexpr int corner_cuts[] = {5400, 5401, 5402, 5403, 5404, 5405, 5407};

int index_of(std::span<const int> table, std::int32_t code, std::int32_t fallback) {
  // The whole table is searched for code before fallback is tried, so an early fallback entry
  // cannot hide a later exact match.
  for (std::int32_t wanted : {code, fallback})
    for (std::size_t i = 0; i < table.size(); ++i)
      if (txt_res_field_int(table[i], 0) == wanted) return static_cast<int>(i);
  return 0;
}

int text_id(std::span<const int> table, int position, int fallback) {
  const int last = static_cast<int>(table.size()) - 1;
  if (position < 0 || position > last) position = std::clamp(fallback, 0, last);
  return table[static_cast<std::size_t>(position)];
}

}  // namespace

// Bit 0 is tested first, so flags 9 give index 1, and going back through IncutSideFlags gives 1.
int IncutSideIndex(std::int32_t flags) { return flags & 1 ? 1 : flags & 8 ? 2 : 0; }
std::int32_t IncutSideFlags(int index) { return index == 1 ? 1 : index == 2 ? 8 : 0; }
int IncutKindIndex(std::int32_t code, std::int32_t fallback) { return index_of(incut_kinds, code, fallback); }
int IncutKindTextId(int position, int fallback) { return text_id(incut_kinds, position, fallback); }
int AngleCutTypeIndex(std::int32_t code, std::int32_t fallback) { return index_of(corner_cuts, code, fallback); }
int AngleCutTypeBitmapId(int position, int fallback) { return text_id(corner_cuts, position, fallback); }
