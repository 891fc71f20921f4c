#include "macro/handles.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// A handle is generation * kSlots + index + 1: an index alone would let a
// stale number reach the object that took its slot later.
constexpr std::int64_t kSlots = 1 << 16;
constexpr std::uint32_t kGenerations = 1 << 15;  // keeps handles below 2^31

struct Entry {
  int kind = 0;  // 0: free
  std::uint32_t generation = 0;
  void* object = nullptr;
  MacHandleClose close = nullptr;
  std::uint64_t opened = 0;  // order of opening, for closing the newest first
};

std::vector<Entry> g_entries;
std::uint64_t g_opened = 0;

Entry* live_entry(int kind, double handle) {
  if (!(handle >= 1) || handle >= static_cast<double>(kSlots) * kGenerations || std::floor(handle) != handle)
    return nullptr;
  const auto h = static_cast<std::int64_t>(handle);
  const auto index = static_cast<std::size_t>((h - 1) % kSlots);
  const auto generation = static_cast<std::uint32_t>((h - 1) / kSlots);
  if (index >= g_entries.size()) return nullptr;
  Entry& e = g_entries[index];
  if (e.kind == 0 || e.kind != kind || e.generation != generation) return nullptr;
  return &e;
}

void close_entry(Entry& e) {
  const MacHandleClose close = e.close;
  void* object = e.object;
  // Freed before the close runs, so a close that reaches the table sees the slot gone.
  e.kind = 0;
  e.object = nullptr;
  e.close = nullptr;
  e.generation = (e.generation + 1) % kGenerations;
  if (close) close(object);
}

}  // namespace

double mac_handle_open(int kind, void* object, MacHandleClose close) {
  if (kind <= 0) return 0;
  std::size_t index = 0;
  while (index < g_entries.size() && g_entries[index].kind != 0) ++index;
  if (index == g_entries.size()) {
    if (g_entries.size() >= static_cast<std::size_t>(kSlots)) return 0;
    g_entries.emplace_back();
  }
  Entry& e = g_entries[index];
  e.kind = kind;
  e.object = object;
  e.close = close;
  e.opened = ++g_opened;
  return static_cast<double>(static_cast<std::int64_t>(e.generation) * kSlots + static_cast<std::int64_t>(index) + 1);
}

void* mac_handle_object(int kind, double handle) {
  const Entry* e = live_entry(kind, handle);
  return e ? e->object : nullptr;
}

bool mac_handle_close(int kind, double handle) {
  Entry* e = live_entry(kind, handle);
  if (!e) return false;
  close_entry(*e);
  return true;
}

void mac_handles_close_all() {
  for (;;) {
    Entry* newest = nullptr;
    for (Entry& e : g_entries)
      if (e.kind != 0 && (!newest || e.opened > newest->opened)) newest = &e;
    if (!newest) return;
    close_entry(*newest);
  }
}

int mac_handle_count(int kind) {
  int n = 0;
  for (const Entry& e : g_entries)
    if (e.kind != 0 && (kind == 0 || e.kind == kind)) ++n;
  return n;
}
