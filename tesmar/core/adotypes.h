// The ADO data types the database side shows: each code with its Russian name
// (items of texts 132 to 140 of the string table) and whether it is offered
// when a field or parameter is defined.
#pragma once

#include <string>
#include <vector>

#include "tesmar/core/resstr.h"

namespace tesmar {

class CAdoTypes {
 public:
  struct Entry {
    int code;
    std::string name;
    bool offered;
  };

  // Takes the names from the cache once.
  explicit CAdoTypes(CResStr& texts);

  // Empties `list` and appends the names in table order: every entry, or only
  // the offered ones when `all` is 0. Returns 1.
  int ListTypeNames(std::vector<std::string>& list, int all) const;
  // The code of the first offered entry of exactly that name: 1, else 0.
  int FindTypeByName(const std::string& name, int& code) const;
  // The name of the first entry (offered only, when asked) of that code: 1;
  // else "?" and 0.
  int GetTypeName(int code, std::string& name, int offered_only) const;

  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

}  // namespace tesmar
