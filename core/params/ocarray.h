// The program's growable array of plain records, with the archive form that
// its files and blobs keep: the element count (16 bits, or 0xFFFF followed by
// 32 bits from 0xFFFF on), then each element field by field, little-endian.
// A record type takes part in the archive form through three functions found
// by its type: ocarray_item_bytes (its archived size), ocarray_item_write and
// ocarray_item_read.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/files/bfs.h"

// The count of the archive form; 1, or 0 on a failed write or read.
int ocarray_write_count(BFS* stream, std::uint32_t count);
int ocarray_read_count(BFS* stream, std::uint32_t* count);

template <class T>
class OCArray {
 public:
  int GetSize() const { return static_cast<int>(items_.size()); }
  int GetCount() const { return GetSize(); }
  bool IsEmpty() const { return items_.empty(); }
  // New elements are zeroed.
  void SetSize(int n) { items_.resize(n > 0 ? static_cast<std::size_t>(n) : 0); }
  void RemoveAll() { items_.clear(); }
  // The new element's index.
  int Add(const T& item) {
    items_.push_back(item);
    return GetSize() - 1;
  }
  void InsertAt(int index, const T& item) { items_.insert(items_.begin() + index, item); }
  void RemoveAt(int index, int count = 1) { items_.erase(items_.begin() + index, items_.begin() + index + count); }
  const T& GetAt(int index) const { return items_[static_cast<std::size_t>(index)]; }
  T& ElementAt(int index) { return items_[static_cast<std::size_t>(index)]; }
  void SetAt(int index, const T& item) { items_[static_cast<std::size_t>(index)] = item; }
  T& operator[](int index) { return ElementAt(index); }
  const T& operator[](int index) const { return GetAt(index); }
  T* GetData() { return items_.data(); }
  const T* GetData() const { return items_.data(); }
  void Copy(const OCArray& source) { items_ = source.items_; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

  // Writes (storing) or reads the archive form; 1, or 0. A read takes no more
  // elements than the stream's remaining bytes can hold and leaves the array
  // as it was when it fails.
  int Serialize(BFS* stream, int storing) {
    if (storing) {
      if (!ocarray_write_count(stream, static_cast<std::uint32_t>(items_.size()))) return 0;
      for (const T& item : items_)
        if (!ocarray_item_write(stream, item)) return 0;
      return 1;
    }
    std::uint32_t count = 0;
    if (!ocarray_read_count(stream, &count)) return 0;
    if (count > bfs_bytes_left(stream) / ocarray_item_bytes(static_cast<const T*>(nullptr))) return 0;
    std::vector<T> items(count);
    for (T& item : items)
      if (!ocarray_item_read(stream, item)) return 0;
    items_ = std::move(items);
    return 1;
  }

 private:
  std::vector<T> items_;
};
