// Calls from the smart command and its batch walk into work that lands
// elsewhere. Each owner fills its slot; an empty slot gives the stated answer.
#pragma once

struct ENT_HEADER;

struct SMART_SEAMS {
  // The module's current document object (the one the main window's title
  // names): 1 when it exists; its name into `name` when it has one (else "").
  // Empty: there is none.
  int (*current_document)(char* name, int size) = nullptr;
  // The element library's prototype action and the prototype entries of
  // the pick list (kinds 1 to 4): the inserted object or null. Empty:
  // message 5367, nothing.
  int (*prototype_action)() = nullptr;
  ENT_HEADER* (*prototype_entry)(int kind, const char* text) = nullptr;
  // The catalogue action of a kind-7 pick-list entry. Empty: the entry is skipped.
  int (*catalogue_action)(int value) = nullptr;
};
extern SMART_SEAMS smart_seams;
