// The provider properties of an object: a small collection by index or name,
// each property read (and, where allowed, written) through its owner.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types/variant.h"

namespace dbx {

struct Property {
  std::string name;  // Windows-1251
  int type;          // ado::DataType of the value
  std::function<plat::Variant()> get;
  std::function<void(const plat::Variant&)> set;  // empty: read-only
};

class Properties {
 public:
  void add(Property p) { items_.push_back(std::move(p)); }
  long count() const { return static_cast<long>(items_.size()); }
  // Raise kErrItemNotFound for an index out of range or an unknown name
  // (names compare without regard to case).
  const Property& item(long index) const;
  const Property& item(std::string_view name) const;
  // Raises kErrIllegalOperation for a read-only property.
  void set(const Property& p, const plat::Variant& value) const;

 private:
  std::vector<Property> items_;
};

}  // namespace dbx
