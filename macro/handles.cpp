/*
 * Hands out numbers that stand for objects and turns them back into pointers, all against one
 * global table. A number is the slot's generation times 65536 plus its index plus 2. Opening
 * reuses the last freed slot or adds one, and lookups by number go through find, which checks
 * index, kind and generation. A freed slot keeps its generation, so its old number no longer
 * matches once the slot is reused, until the generation wraps.
 */
#include "macro/handles.h"

#include <cmath>

namespace mac_handles_impl {

// index + 2 in the low 16 bits, the generation above: exact in a double.
constexpr double kSpan = 65536.0;
// The highest index is 65533, and 65533 + 2 = 65535 still fits the low 16 bits.
constexpr std::int32_t kMaxSlots = 65534;

MAC_HANDLE_TABLE g_table;

MAC_HANDLE_TABLE& table() { return g_table; }

MAC_HANDLE_SLOT* find(MAC_HANDLE_KIND kind, double number) {
  // Every use of a recordset looks its number up: one comparison refuses NaN,
  // infinities and numbers out of range alike, and the conversion truncates.
  if (!(number >= kSpan && number < kSpan * 65536.0)) return nullptr;
  const auto n = static_cast<std::int64_t>(number);
  // Low words 0 and 1 give a negative index and are refused below. 65538 splits into low word 2
  // and high word 1: index 0, generation 1.
  const std::int64_t index = (n & 0xFFFF) - 2;
  const auto generation = static_cast<std::uint16_t>(n >> 16);
  auto& slots = table().slots;
  if (index < 0 || index >= static_cast<std::int64_t>(slots.size())) return nullptr;
  MAC_HANDLE_SLOT& s = slots[static_cast<std::size_t>(index)];
  return s.kind == kind && s.generation == generation && s.object ? &s : nullptr;
}

void release(MAC_HANDLE_SLOT& s) {
  s.object = nullptr;
  s.close = nullptr;
  s.kind = MAC_HANDLE_FREE;
  // The index comes from the slot's address, so s must be an element of the table's own vector.
  table().free.push_back(static_cast<std::int32_t>(&s - table().slots.data()));
}

}  // namespace mac_handles_impl

double mac_handle_open(MAC_HANDLE_KIND kind, void* object, MacHandleClose close) {
  if (!object || kind == MAC_HANDLE_FREE) return 0;
  MAC_HANDLE_TABLE& t = mac_handles_impl::table();
  std::int32_t index = 0;
  // The slot first numbered 65538 comes back after a close as 131074 (2 * 65536 + 0 + 2).
  if (!t.free.empty()) {
    index = t.free.back();
    t.free.pop_back();
  } else {
    if (static_cast<std::int32_t>(t.slots.size()) >= mac_handles_impl::kMaxSlots) return 0;
    index = static_cast<std::int32_t>(t.slots.size());
    t.slots.push_back({nullptr, nullptr, 0, MAC_HANDLE_FREE});
  }
  MAC_HANDLE_SLOT& s = t.slots[static_cast<std::size_t>(index)];
  // Generation 0 is never given, so a number is never below 65536.
  s.generation = static_cast<std::uint16_t>(s.generation == 0xFFFF ? 1 : s.generation + 1);
  s.object = object;
  s.close = close;
  s.kind = kind;
  return s.generation * mac_handles_impl::kSpan + index + 2;
}

void* mac_handle_get(MAC_HANDLE_KIND kind, double number) {
  const MAC_HANDLE_SLOT* s = mac_handles_impl::find(kind, number);
  return s ? s->object : nullptr;
}

void* mac_handle_take(MAC_HANDLE_KIND kind, double number) {
  MAC_HANDLE_SLOT* s = mac_handles_impl::find(kind, number);
  if (!s) return nullptr;
  void* object = s->object;
  mac_handles_impl::release(*s);
  return object;
}

double mac_handle_number_of(MAC_HANDLE_KIND kind, const void* object) {
  const auto& slots = mac_handles_impl::table().slots;
  for (std::size_t i = 0; i < slots.size(); ++i)
    if (slots[i].kind == kind && slots[i].object == object) return slots[i].generation * mac_handles_impl::kSpan + static_cast<double>(i) + 2;
  return 0;
}

int mac_handle_borrowed(MAC_HANDLE_KIND kind, double number) {
  const MAC_HANDLE_SLOT* s = mac_handles_impl::find(kind, number);
  return s && !s->close ? 1 : 0;
}

void mac_close_handles() {
  for (const bool connections : {false, true}) {
    for (MAC_HANDLE_SLOT& s : mac_handles_impl::table().slots) {
      if (s.kind == MAC_HANDLE_FREE || (s.kind == MAC_HANDLE_DATABASE) != connections) continue;
      void* object = s.object;
      const MacHandleClose close = s.close;
      // Release wipes the slot, so object and closer are copied out first; the number is already
      // dead while the closer runs.
      mac_handles_impl::release(s);
      if (close) close(object);
    }
  }
}

void mac_handles_reset() {
  mac_close_handles();
  // Generations start from 1 again, so a number from before the reset can match a new object.
  mac_handles_impl::g_table = MAC_HANDLE_TABLE{};
}

int mac_handle_count() {
  int n = 0;
  for (const MAC_HANDLE_SLOT& s : mac_handles_impl::table().slots) n += s.kind != MAC_HANDLE_FREE;
  return n;
}
