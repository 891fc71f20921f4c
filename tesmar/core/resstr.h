// The string cache of the workbench: whole texts of the string table by id,
// and items of texts whose items are separated by "~". Both caches are small
// and bounded: 20 whole texts (first in, first out) and 60 items (the greatest
// key goes first). Failures are not cached. Main thread only.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tesmar {

class CResStr {
 public:
  // Reads one entry of the string table (Windows-1251); false when it has none.
  using Reader = std::function<bool(unsigned id, std::string& text)>;

  static constexpr std::size_t kTextCapacity = 20;
  static constexpr std::size_t kItemCapacity = 60;
  // An entry is read into a buffer of this size, terminator included.
  static constexpr std::size_t kEntryBuffer = 512;

  explicit CResStr(Reader reader) : reader_(std::move(reader)) {}
  virtual ~CResStr() = default;

  // The whole text; empty when the table has no such entry.
  std::string Load(unsigned id);
  // Item `index` (from 0) of the text split at `separator`; empty when the
  // index is negative or past the last item. The separator is no part of the
  // cache's key.
  std::string GetItem(unsigned id, int index, char separator = '~');
  // Appends the non-empty pieces of `text` between separators; the new size.
  static int Split(std::string_view text, std::string_view separator, std::vector<std::string>& items);

  std::size_t cached_texts() const { return texts_.size(); }
  std::size_t cached_items() const { return items_.size(); }

 private:
  Reader reader_;
  std::unordered_map<unsigned, std::string> texts_;
  std::deque<unsigned> order_;  // newest first
  std::map<std::pair<unsigned, int>, std::string> items_;
};

}  // namespace tesmar
