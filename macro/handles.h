// The numbers a macro holds for library objects it opened (database
// connections, recordsets, loaded modules): an index into the handle table
// kept here and the slot's generation, never an address. Every use looks the
// number up for its kind, so a closed, foreign or made-up number is refused
// before it reaches a library. What a macro leaves open is closed when the last
// macro level ends.
#pragma once

#include <cstdint>
#include <vector>

enum MAC_HANDLE_KIND : std::uint8_t {
  MAC_HANDLE_FREE = 0,
  MAC_HANDLE_DATABASE = 1,
  MAC_HANDLE_RECORDSET = 2,
  MAC_HANDLE_MODULE = 3,
};

// Closes an object the table holds (its kind's own release).
using MacHandleClose = void (*)(void* object);

struct MAC_HANDLE_SLOT {
  void* object;
  MacHandleClose close;
  std::uint16_t generation;
  std::uint8_t kind;
};

struct MAC_HANDLE_TABLE {
  std::vector<MAC_HANDLE_SLOT> slots;
  std::vector<std::int32_t> free;  // indexes of free slots
};

// The number for a new object (at least 2: 0 means none, 0 and 1 stay free for
// the connections given by the furniture module), or 0 when the table is full.
double mac_handle_open(MAC_HANDLE_KIND kind, void* object, MacHandleClose close);
// The object behind a number of that kind (truncated toward zero), or null.
void* mac_handle_get(MAC_HANDLE_KIND kind, double number);
// Forgets the number without closing its object; the object, or null.
void* mac_handle_take(MAC_HANDLE_KIND kind, double number);
// The number an object already has under that kind, or 0.
double mac_handle_number_of(MAC_HANDLE_KIND kind, const void* object);
// 1 when the number names an object the table holds without owning (no closer).
int mac_handle_borrowed(MAC_HANDLE_KIND kind, double number);
// Closes every object still held: recordsets and modules before connections.
void mac_close_handles();
// mac_close_handles, then the slots and their generations are forgotten (the
// interpreter's set-up starts numbering afresh).
void mac_handles_reset();
// Objects held now (for tests).
int mac_handle_count();
