/*
 * Compares raw bytes of the registered slots over time to find a slot that was filled and later
 * given another value. A Watch copies the slots' bytes, and a later comparison against the live
 * tables yields the changed ones. Slots named in the handover list are let through, and the rest
 * end a debug build or are queued as lines until the journal can take them. The same byte view
 * serves the list of slots still empty.
 */
#include "ordel/wiring/registry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/msg/jou.h"

namespace wiring {

namespace {

// The length is passed explicitly, so zero bytes inside a pointer value stay in the copy.
std::string value_of(const Slot& slot) { return {static_cast<const char*>(slot.address), slot.size}; }

std::vector<std::string>& pending_lines() {
  static std::vector<std::string> lines;
  return lines;
}

}  // namespace

// A slot counts as filled once one of its bytes is non-zero; a slot of size 0 is empty.
bool slot_filled(const Slot& slot) {
  const auto* bytes = static_cast<const unsigned char*>(slot.address);
  for (std::size_t i = 0; i < slot.size; ++i)
    if (bytes[i]) return true;
  return false;
}

Watch::Watch() {
  retake();
  // Taken once: later retakes move values_ on while defaults_ keeps the values from construction.
  defaults_ = values_;
}

void Watch::retake() {
  values_.clear();
  values_.reserve(slot_count);
  for (std::size_t i = 0; i < slot_count; ++i) values_.push_back(value_of(all_slots[i]));
}

// With default D, a change D to A passes because the earlier value equals the default; after a
// retake, A to B is found.
std::vector<const Slot*> Watch::reassigned() const {
  std::vector<const Slot*> found;
  for (std::size_t i = 0; i < slot_count; ++i) {
    const std::string& before = values_[i];
    // Empty or still the default: a first assignment.
    if (before.find_first_not_of('\0') == std::string::npos || before == defaults_[i]) continue;
    if (value_of(all_slots[i]) != before) found.push_back(&all_slots[i]);
  }
  return found;
}

// The macro layer sends messages to the terminal and the journal until a
// command window exists to take them (headless at once, on Qt when its window opens).
const Handover handovers[] = {{"msg_seams", "msg_window_add_line"},
                              // The snap modes' stand-in answers until a configuration loads the modes.
                              {"osnap_seams", "mode_list"},
                              {nullptr, nullptr}};

namespace {

bool handed_over(const Slot& slot) {
  for (const Handover* h = handovers; h->table; ++h)
    if (std::strcmp(h->table, slot.table) == 0 && std::strcmp(h->slot, slot.name) == 0) return true;
  return false;
}

}  // namespace

void refuse_reassigned(const Watch& watch, const char* step) {
  for (const Slot* slot : watch.reassigned()) {
    if (handed_over(*slot)) continue;
    const std::string line =
        std::string("Ordel: ") + slot->table + "." + slot->name + " is assigned a second time (" + step + ")";
#ifndef NDEBUG
    std::fprintf(stderr, "%s\n", line.c_str());
    std::abort();
#else
    std::fprintf(stderr, "%s\n", line.c_str());
    pending_lines().push_back(line);
#endif
  }
}

void journal_reassigned() {
  for (const std::string& line : pending_lines()) jou_append(line.c_str(), 1, 0);
  pending_lines().clear();
}

std::vector<std::string> empty_slots() {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < slot_count; ++i) {
    const Slot& slot = all_slots[i];
    if (slot_filled(slot)) continue;
    const char* reason = "(no reason kept)";
    // The search runs to the null table without stopping, so the last matching entry gives the
    // reason.
    for (const KeptReason* kept = kept_reasons; kept->table; ++kept)
      if (std::strcmp(kept->table, slot.table) == 0 && std::strcmp(kept->slot, slot.name) == 0) reason = kept->reason;
    out.push_back(std::string(slot.table) + " " + slot.name + " " + reason);
  }
  return out;
}

}  // namespace wiring
