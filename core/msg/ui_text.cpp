#include "core/msg/ui_text.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>

#include "core/msg/txt.h"

const TEXT_ID_PAIR* txt_load_or_unknown(int id) {
  static char buffer[TXT_PAIR_BUFFER_SIZE];
  static TEXT_ID_PAIR pair{0, buffer};
  if (txt_lang_string(id, buffer, sizeof buffer) == 0 && id != TXT_ID_BARE) {
    id = TXT_ID_MISSING;
    txt_lang_string(id, buffer, sizeof buffer);
  }
  pair.id = id;
  return &pair;
}

int ResStrList::Load(int id, char separator) {
  // List texts may outgrow the usual 255 characters: grow until the whole text fits.
  constexpr int max_size = 1 << 16;
  std::string text;
  for (int size = 1024;; size *= 2) {
    text.assign(static_cast<std::size_t>(size), '\0');
    const int length = txt_lang_string(id, text.data(), size);
    if (length < size - 1 || size >= max_size) {
      text.resize(static_cast<std::size_t>(length));
      break;
    }
  }
  SetText(std::move(text), separator);
  id_ = id;
  return count_;
}

int ResStrList::SetText(std::string text, char separator) {
  text_ = std::move(text);
  separator_ = separator;
  id_ = 0;
  offsets_.clear();
  // A separator in the first position starts no item; one in the last starts an empty one.
  if (!text_.empty()) {
    offsets_.push_back(0);
    for (std::size_t p = 1; p < text_.size(); ++p)
      if (text_[p] == separator_) offsets_.push_back(static_cast<int>(p + 1));
  }
  count_ = static_cast<int>(offsets_.size());
  return count_;
}

int ResStrList::GetItemNumber(int n) const {
  const std::string item = GetItem(n);
  // strtol, not atoi: atoi's overflow is undefined.
  const long value = std::strtol(item.c_str(), nullptr, 10);
  return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

std::string ResStrList::GetItem(int n) const {
  if (n < 0 || n >= count_) return {};
  const std::size_t begin = static_cast<std::size_t>(offsets_[n]);
  const std::size_t end = n + 1 < count_ ? static_cast<std::size_t>(offsets_[n + 1] - 1) : text_.size();
  return text_.substr(begin, end - begin);
}
