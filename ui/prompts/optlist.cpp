/*
 * Joins two id lists by measuring both first, so that the room is checked or allocated before the
 * first id is written.
 */
#include "ui/prompts/optlist.h"

#include <cstdlib>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"

namespace {

constexpr int kOptListTooLongText = 5052;

int list_length(const std::int32_t* list) {
  int n = 0;
  while (list && list[n] != IDLIST_END) ++n;
  return n;
}

int copy_lists(const std::int32_t* a, int na, const std::int32_t* b, int nb, std::int32_t* out) {
  for (int i = 0; i < na; ++i) out[i] = a[i];
  for (int i = 0; i < nb; ++i) out[na + i] = b[i];
  out[na + nb] = IDLIST_END;
  return na + nb;
}

}  // namespace

int optlist_concat(const std::int32_t* a, const std::int32_t* b, std::int32_t* out, int capacity) {
  if (!out || capacity < 1) return 0;
  const int na = list_length(a), nb = list_length(b);
  // The extra entry is for the end mark: 3 ids and 2 ids need a capacity of 6.
  if (capacity < na + nb + 1) {
    msg_show(13004, txt_load(kOptListTooLongText), 0);
    out[0] = IDLIST_END;
    return 0;
  }
  return copy_lists(a, na, b, nb, out);
}

// Two empty lists also answer 0, but with *out holding a lone end mark, so only a null *out tells
// that memory failed.
int optlist_join_alloc(std::int32_t** out, const std::int32_t* a, const std::int32_t* b) {
  const int na = list_length(a), nb = list_length(b);
  *out = static_cast<std::int32_t*>(std::malloc(sizeof(std::int32_t) * static_cast<std::size_t>(na + nb + 1)));
  if (!*out) return 0;
  return copy_lists(a, na, b, nb, *out);
}
