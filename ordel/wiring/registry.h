// The program's tables of calls into later subsystems, slot by slot: made at
// build time from the tables' declarations (cmake/wiring_tables.py), so that
// a new table is listed whatever its name.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace wiring {

struct Slot {
  const char* table;
  const char* name;  // dotted for a slot of a table's member table
  const void* address;
  std::size_t size;
};

extern const Slot all_slots[];
extern const std::size_t slot_count;

bool slot_filled(const Slot& slot);

// The list kept in the repository (ordel/wiring/empty_slots.txt) of the slots
// left empty on purpose, each with its reason; ends with a null table.
struct KeptReason {
  const char* table;
  const char* slot;
  const char* reason;
};
extern const KeptReason kept_reasons[];

// The slots' values at one moment; a later look finds the slots assigned
// again since: a slot some step filled that now holds another value. A
// value the slot held when the watch began (its initialiser's default) may
// be replaced once.
class Watch {
 public:
  Watch();
  std::vector<const Slot*> reassigned() const;
  void retake();

 private:
  std::vector<std::string> defaults_;
  std::vector<std::string> values_;
};

// Reports the slots a step assigned again: a debug build stops with the
// first named, another build writes each to standard error and keeps the
// lines for the journal (journal_reassigned) once the journal is open.
void refuse_reassigned(const Watch& watch, const char* step);

// Slots handed over on purpose: a lower layer's stand-in that an owner above
// replaces once its part exists (the watch lets them pass).
struct Handover {
  const char* table;
  const char* slot;
};
extern const Handover handovers[];
void journal_reassigned();

// "table slot reason" for each empty slot, in the registry's order; the
// reason is the kept list's, "(no reason kept)" for a slot it lacks.
std::vector<std::string> empty_slots();

}  // namespace wiring
