/*
 * Turns 1-based definition numbers into records, number n sitting at index n - 1 of the array.
 * Only a record marked in use counts: blk_lookup answers null for others, while blk_at and
 * blk_next end the program.
 */
#include "scene/attr/attr_table.h"

#include "core/alloc/alloc.h"

ATTR_TABLE attr_table{};

namespace {

ATTR_DEF* def_slot(std::int32_t number) {
  return number >= 1 ? static_cast<ATTR_DEF*>(barr_at(&attr_table.defs, number - 1)) : nullptr;
}

}  // namespace

void blk_fatal(const void* where) { sys_fatal_error(302, where); }

ATTR_DEF* blk_lookup(std::int32_t number) {
  ATTR_DEF* d = def_slot(number);
  return d && d->list == ATTR_IN_USE ? d : nullptr;
}

ATTR_DEF* blk_at(std::int32_t number) {
  ATTR_DEF* d = blk_lookup(number);
  if (!d) blk_fatal(def_slot(number));
  return d;
}

std::int32_t blk_next(std::int32_t number) {
  const std::int32_t next = blk_at(number)->link.next;
  if (next && !blk_lookup(next)) blk_fatal(def_slot(number));
  return next;
}
