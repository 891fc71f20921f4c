/*
 * Lists the objects that global macro variables and array elements refer to, paired with display
 * names. Both entry points run walk with a pass filter, gather the hits in a vector and only then
 * fill the caller's container, one as text lines and the other as records. A failure at any step
 * empties or frees that container, so no partial result is left behind.
 */
#include "macro/objnames.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/app/mac_errors.h"
#include "geom/model/o_entity.h"
#include "input/txtlist.h"
#include "macro/obj_refs.h"
#include "macro/value.h"

namespace {

struct Named {
  std::string name;
  ENT_HEADER* object;
};

using Filter = bool (*)(ENT_HEADER* found, ENT_HEADER* given, std::uint32_t mask, int sense);

std::string var_name(const MAC_VAR& v) {
  // The bounded length copes with a name that fills its field without a terminator.
  return std::string(v.name, strnlen(v.name, std::min<std::size_t>(sizeof v.name, MAC_NAME_MAX)));
}

ENT_HEADER* object_of(const MAC_VALUE& value) {
  if (value.tag != MAC_OBJECT) return nullptr;
  std::int32_t reference = 0;
  std::memcpy(&reference, value.data, sizeof reference);
  return mac_ref_object(reference);
}

// Every object reference of the global table that passes; false when an
// array's elements are not all in the element store.
bool walk(Filter pass, ENT_HEADER* given, std::uint32_t mask, int sense, std::vector<Named>& out) {
  if (!mac_state) return true;
  const auto* vars = static_cast<const MAC_VAR*>(mac_state->array1.data);
  for (std::int32_t i = 0; i < mac_state->array1.count; ++i) {
    const MAC_VAR& v = vars[i];
    if (v.value.tag == MAC_OBJECT) {
      // A reference that no longer resolves to an object gives null and is skipped without error.
      ENT_HEADER* o = object_of(v.value);
      if (o && pass(o, given, mask, sense)) out.push_back({var_name(v), o});
      continue;
    }
    if (v.value.tag != MAC_ARRAY_TAG) continue;
    MAC_ARRAY a{};
    std::memcpy(&a, v.value.data, sizeof a);
    if (a.first < 0) continue;  // a local array's elements are not the table's
    // Zero columns marks a one-dimensional array, so rows alone is the count; 3 rows of 4 columns
    // give 12.
    const std::int32_t count = a.columns ? std::int32_t(a.rows) * a.columns : a.rows;
    // The sum is taken in 64 bits so that a large first index cannot wrap past the bound.
    if (a.rows < 0 || a.columns < 0 || std::int64_t(a.first) + count > mac_state->block_a.count) return false;
    for (std::int32_t k = 0; k < count; ++k) {
      const auto* e = static_cast<const MAC_VALUE*>(barr_at(&mac_state->block_a, a.first + k));
      ENT_HEADER* o = e ? object_of(*e) : nullptr;
      if (!o || !pass(o, given, mask, sense)) continue;
      // Elements lie row by row: with 4 columns, k = 5 becomes [2,2]; in one dimension it becomes
      // [6].
      char place[32];
      if (a.columns)
        std::snprintf(place, sizeof place, "[%d,%d]", int(k / a.columns + 1), int(k % a.columns + 1));
      else
        std::snprintf(place, sizeof place, "[%d]", int(k + 1));
      std::string name = var_name(v) + place;
      // The cut makes the name fit OBJNAME_ITEM with its terminator; a long variable name can lose
      // part of its index.
      if (name.size() > std::size_t(OBJNAME_MAX)) name.resize(OBJNAME_MAX);
      out.push_back({name, o});
    }
  }
  return true;
}

bool pass_to_list(ENT_HEADER* o, ENT_HEADER* given, std::uint32_t mask, int) {
  if (given) return o == given;
  return mask == 0 || (o->flags & mask) != 0;
}

bool pass_collect(ENT_HEADER* o, ENT_HEADER* given, std::uint32_t mask, int sense) {
  if (given) return o == given;
  if (mask == 0) return true;
  // With mask 4, flags 5 pass for sense 1 and flags 3 pass for sense 0.
  return ((o->flags & mask) != 0) == (sense != 0);
}

void sort_names(std::vector<Named>& names) {
  // Stable, so equal names keep the order of the walk.
  std::stable_sort(names.begin(), names.end(),
                   [](const Named& a, const Named& b) { return objname_compare(a.name.c_str(), b.name.c_str()) < 0; });
}

int fail() {
  mac_set_error(MAC_ERR_INTERNAL, nullptr);
  mac_call_error_hook(nullptr);
  return 0;
}

int compare_items(const void* a, const void* b) {
  return objname_compare(static_cast<const OBJNAME_ITEM*>(a)->name, static_cast<const OBJNAME_ITEM*>(b)->name);
}

}  // namespace

int objname_compare(const char* a, const char* b) {
  const auto* x = reinterpret_cast<const unsigned char*>(a);
  const auto* y = reinterpret_cast<const unsigned char*>(b);
  for (; *x && *x == *y; ++x, ++y) {
  }
  // The terminator counts as the lowest byte, so "ab" sorts before "abc".
  return *x < *y ? -1 : *x > *y ? 1 : 0;
}

int objnames_to_list(TXT_LIST* list, ENT_HEADER* object, std::uint32_t mask) {
  if (!list || (!list->store && !txtlist_init(list, OBJNAME_LIST_WIDTH))) return fail();
  txtlist_reset(list, OBJNAME_LIST_WIDTH);
  std::vector<Named> names;
  if (!walk(&pass_to_list, object, mask, 0, names)) {
    txtlist_clear(list);
    return fail();
  }
  sort_names(names);
  for (const Named& n : names)
    if (!txtlist_add(list, n.name.c_str())) {
      txtlist_clear(list);
      return fail();
    }
  return 1;
}

int objnames_collect(BARR* array, ENT_HEADER* object, std::uint32_t mask, int sense) {
  // A null array answers 0 without raising an error; a failed setup goes through fail.
  if (!array || !barr_init(array, sizeof(OBJNAME_ITEM))) return array ? fail() : 0;
  std::vector<Named> names;
  bool ok = walk(&pass_collect, object, mask, sense, names);
  for (std::size_t i = 0; ok && i < names.size(); ++i) {
    // Zeroing the record leaves selected at 0.
    OBJNAME_ITEM item{};
    std::snprintf(item.name, sizeof item.name, "%s", names[i].name.c_str());
    item.object = names[i].object;
    ok = barr_append(array, &item) != 0;
  }
  if (!ok) {
    barr_free(array);
    return fail();
  }
  barr_sort(array, &compare_items);
  return 1;
}
