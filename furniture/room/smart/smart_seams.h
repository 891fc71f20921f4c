// Calls from the smart command and its batch walk into work that lands
// elsewhere. Each owner fills its slot; an empty slot gives the stated answer.
#pragma once

struct ENT_HEADER;

struct SMART_SEAMS {
  // The module's current document object (the one the main window's title
  // names): 1 when it exists; its name into `name` when it has one (else "").
  // Empty: there is none.
  int (*current_document)(char* name, int size) = nullptr;
  // Builds a parametric object from an article of the current set: out the
  // new object (taken out of the scene when detaching), the article name or
  // null to ask for it, keep the part list, force the parameter dialog; the
  // input result (3 made, 2 cancelled, 0 failed). Empty: message 5367, 0.
  int (*place_by_article)(ENT_HEADER** out, int detach, const char* article, int keep_parts, int force_edit) = nullptr;
  // The article lookup of the current set: 1 read (found, visible, kind out), 0
  // a statement failed. Empty: not found.
  int (*lookup_article)(const char* name, int* found, int* visible, int* kind) = nullptr;
  // Whether a catalogue set is open and the name of the current set (for
  // messages). Empty: none is open.
  int (*set_open)(char* name, int size) = nullptr;
  // The parametric-object engine's rebuild command with the smart command's
  // hint display and undo code; its input result. Empty: message 5367, 0.
  int (*rebuild_command)() = nullptr;
  // The element library's prototype action and the prototype entries of
  // the pick list (kinds 1 to 4): the inserted object or null. Empty:
  // message 5367, nothing.
  int (*prototype_action)() = nullptr;
  ENT_HEADER* (*prototype_entry)(int kind, const char* text) = nullptr;
  // The catalogue action of a kind-7 pick-list entry. Empty: the entry is skipped.
  int (*catalogue_action)(int value) = nullptr;
};
extern SMART_SEAMS smart_seams;
