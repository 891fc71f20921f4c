#include "libs/reports/qt/registry.h"

#include <cstdint>
#include <unordered_map>

namespace repvex {
namespace {

struct Entry {
  Kind kind;
  void* object;
};

// Everything runs on the caller's one thread: no lock.
std::unordered_map<std::uintptr_t, Entry>& table() {
  static std::unordered_map<std::uintptr_t, Entry> t;
  return t;
}
// Tokens step by 16 from a base no small integer reaches, so a count or an
// index passed by mistake is refused too.
std::uintptr_t g_next = 0x52500000;

}  // namespace

void* reg_add(Kind kind, void* object) {
  g_next += 16;
  table()[g_next] = {kind, object};
  return reinterpret_cast<void*>(g_next);
}

void reg_remove(void* token) { table().erase(reinterpret_cast<std::uintptr_t>(token)); }

void* reg_find(void* token, Kind kind) {
  const auto it = table().find(reinterpret_cast<std::uintptr_t>(token));
  return it != table().end() && it->second.kind == kind ? it->second.object : nullptr;
}

std::size_t reg_live() { return table().size(); }

}  // namespace repvex
