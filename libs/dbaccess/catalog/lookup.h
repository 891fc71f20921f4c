// The one look-up of the catalogue's collections: a table's columns, indexes
// and keys (its fresh objects or its stored definitions) and the columns of an
// index or a key. An item is found by a position from 0 or by a name compared
// without regard to case, Cyrillic included; the first of equal names counts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "libs/dbaccess/engine/errors.h"
#include "libs/dbaccess/engine/ref.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"

namespace dbx::cat {

// A position in a collection or a name.
using ItemKey = std::variant<long, std::string>;

// Two names the same to the catalogue.
inline bool same_name(std::string_view a, std::string_view b) { return plat::cp1251_equal_nocase(a, b); }

// An item's name: a definition's, or an object's.
template <class Def>
  requires requires(const Def& d) { d.name; }
const std::string& name_of(const Def& def) {
  return def.name;
}
template <class T>
std::string name_of(const Ref<T>& item) {
  return item->name();
}

// Where the first item of that name stands; items.size() when none does.
template <class Item>
std::size_t named_position(const std::vector<Item>& items, std::string_view name) {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (same_name(name_of(items[i]), name)) return i;
  return items.size();
}

// The first item of that name, or null.
template <class Item>
Item* find_named(std::vector<Item>& items, std::string_view name) {
  const std::size_t at = named_position(items, name);
  return at < items.size() ? &items[at] : nullptr;
}
template <class Item>
const Item* find_named(const std::vector<Item>& items, std::string_view name) {
  const std::size_t at = named_position(items, name);
  return at < items.size() ? &items[at] : nullptr;
}

// Where the item that `key` names stands. Raises kErrItemNotFound, naming the
// kind of item in the genitive (`what`: "поля", "индекса") and, when given, the
// table that lacks it.
template <class Item>
std::size_t item_position(const std::vector<Item>& items, const ItemKey& key, std::string_view what,
                          std::string_view table = {}) {
  if (const long* i = std::get_if<long>(&key)) {
    if (*i >= 0 && *i < static_cast<long>(items.size())) return static_cast<std::size_t>(*i);
    raise(kErrItemNotFound, plat::c_format("Нет %.*s с номером %ld", static_cast<int>(what.size()), what.data(), *i));
  }
  const std::string& name = std::get<std::string>(key);
  const std::size_t at = named_position(items, name);
  if (at < items.size()) return at;
  std::string message = "Нет " + std::string(what) + " '" + name + "'";
  if (!table.empty()) message += " в таблице '" + std::string(table) + "'";
  raise(kErrItemNotFound, message);
}

// The stored item that an attached object stands for. Raises kErrItemNotFound
// when it has gone from its table meanwhile (`what` capitalized, in the
// genitive: "Поля", "Индекса").
template <class Item>
Item& still_stored(std::vector<Item>& items, std::string_view name, std::string_view what, std::string_view table) {
  if (Item* item = find_named(items, name)) return *item;
  raise(kErrItemNotFound,
        std::string(what) + " '" + std::string(name) + "' больше нет в таблице '" + std::string(table) + "'");
}

// The item of that name; raises as item_position does.
template <class Item>
Item& named_item(std::vector<Item>& items, std::string_view name, std::string_view what, std::string_view table) {
  return items[item_position(items, ItemKey(std::string(name)), what, table)];
}

}  // namespace dbx::cat
