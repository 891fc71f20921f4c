// Object service commands: objident (1044) stores a picked object's
// reference into a macro variable; frame (1042) packs picked Lines, Circles
// and Arcs into Frames of at most 32,000 items (a Group of them beyond);
// browse (1043) opens or inserts an item the library browser chose;
// place (1040) carries an object's own frame onto the user coordinate
// system; renew (1039) lays the main window out again. 3 when done, else the
// code that ended a prompt (0 on a failure).
#pragma once

struct ENT_HEADER;
struct TXT_LIST;

int cmd_objident();
int cmd_frame();
int cmd_place();
int cmd_renew();
int cmd_browse();

// The item browse inserted last (260 bytes, Windows-1251); the path it starts
// from is the application's remembered browse folder (ui/dialogs/sel_by_name.h).
extern char browse_last_inserted[260];

// The action editor objident offers when Enter is typed at its variable
// question: the title, the object's identification list (the names macro
// variables give it) and the text (in: its first name, at most 25
// characters; out: the entry chosen, size bytes); 1 when an entry was chosen.
// Empty until the action editor is built: Enter stores nothing.
struct OBJIDENT_SEAMS {
  int (*action_edit)(const char* title, TXT_LIST* list, char* text, int size);
};
extern OBJIDENT_SEAMS objident_seams;
// The chosen entry as a variable's name: without "[" its first 12
// characters; a "[" beyond them follows the first 12; one within them leaves
// the text as it is.
void objident_shorten(char* text);

// The frame an object carries (the leading matrix of a placed object's
// data: Group, Path, Panel, Insert, Frame, Text, BRep, PolyLine); 0 for a
// type without one.
int obj_own_frame(ENT_HEADER* object, struct MAT4* out);

void object_service_commands_set_handlers();
