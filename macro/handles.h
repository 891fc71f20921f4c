// Handles that macros hold for outside objects (database connections and
// recordsets, plug-in modules): numbers made of a table index and a
// generation, never an address, checked on every use, so a closed or made-up
// number is refused rather than followed. 0 is never a handle. Every handle a
// macro left open is closed when the last macro level ends (and when the
// interpreter's state is released). Main thread only.
#pragma once

enum MacHandleKind : int {
  MAC_HANDLE_CONNECTION = 1,
  MAC_HANDLE_RECORDSET = 2,
  MAC_HANDLE_MODULE = 3,
};

// Closes the object behind a handle (its kind's own release).
using MacHandleClose = void (*)(void* object);

// A new handle for the object, or 0 when the table is full (the caller still
// owns the object then). close is called once, when the handle is closed.
double mac_handle_open(int kind, void* object, MacHandleClose close);
// The object of a live handle of that kind; null for 0, a closed handle, a
// handle of another kind or any other number.
void* mac_handle_object(int kind, double handle);
// Closes a live handle of that kind (its close runs); false when it is none.
bool mac_handle_close(int kind, double handle);
// Closes every live handle, the newest first.
void mac_handles_close_all();
// Live handles of a kind (0: of every kind).
int mac_handle_count(int kind);
