/*
 * Answers string requests from two bounded caches, going to the reader on a miss. GetItem builds
 * on Load, so an item miss can also fill the text cache.
 */
#include "tesmar/core/resstr.h"

#include "tesmar/core/settings.h"

namespace tesmar {

std::string CResStr::Load(unsigned id) {
  if (const auto hit = texts_.find(id); hit != texts_.end()) return hit->second;
  if (texts_.size() >= kTextCapacity && !order_.empty()) {
    texts_.erase(order_.back());
    order_.pop_back();
  }
  std::string text;
  if (!reader_ || !reader_(id, text)) return {};
  // Keeps at most 511 characters, as a 512-byte buffer with its terminator would.
  if (text.size() > kEntryBuffer - 1) text.resize(kEntryBuffer - 1);
  texts_.emplace(id, text);
  order_.push_front(id);
  return text;
}

int CResStr::Split(std::string_view text, std::string_view separator, std::vector<std::string>& items) {
  SplitText(text, separator, items);
  return static_cast<int>(items.size());
}

std::string CResStr::GetItem(unsigned id, int index, char separator) {
  if (index < 0) return {};
  const std::pair<unsigned, int> key{id, index};
  if (const auto hit = items_.find(key); hit != items_.end()) return hit->second;
  std::vector<std::string> parts;
  // Empty pieces are dropped before indexing: in "a~~b" item 1 is "b".
  Split(Load(id), std::string_view(&separator, 1), parts);
  if (index > static_cast<int>(parts.size()) - 1) return {};
  if (items_.size() >= kItemCapacity) items_.erase(std::prev(items_.end()));
  std::string item = parts[static_cast<std::size_t>(index)];
  items_.emplace(key, item);
  return item;
}

}  // namespace tesmar
