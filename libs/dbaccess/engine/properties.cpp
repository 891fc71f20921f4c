/*
 * Looks up provider properties by index or by name and writes them through their setters, turning
 * a failed lookup or a read-only property into a library error.
 */
#include "libs/dbaccess/engine/properties.h"

#include "libs/dbaccess/engine/errors.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"

namespace dbx {

const Property& Properties::item(long index) const {
  if (index < 0 || index >= count())
    raise(kErrItemNotFound, plat::c_format("Нет свойства с номером %ld", index));
  return items_[static_cast<std::size_t>(index)];
}

const Property& Properties::item(std::string_view name) const {
  // A linear search: of two properties with equal names, the one added first is found.
  for (const Property& p : items_)
    if (plat::cp1251_equal_nocase(p.name, name)) return p;
  raise(kErrItemNotFound, "Нет свойства '" + std::string(name) + "'");
}

void Properties::set(const Property& p, const plat::Variant& value) const {
  // Calling an empty std::function would throw std::bad_function_call instead of a library error.
  if (!p.set) raise(kErrIllegalOperation, "Свойство '" + p.name + "' доступно только для чтения");
  p.set(value);
}

}  // namespace dbx
