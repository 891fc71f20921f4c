// Object service commands: objident (1044) stores a picked object's
// reference into a macro variable; frame (1042) packs picked Lines, Circles
// and Arcs into Frames of at most 32,000 items (a Group of them beyond);
// browse (1043) opens or inserts an item the library browser chose;
// place (1040) carries an object's own frame onto the user coordinate
// system; renew (1039) lays the main window out again. 3 when done, else the
// code that ended a prompt (0 on a failure).
#pragma once

struct ENT_HEADER;

int cmd_objident();
int cmd_frame();
int cmd_place();
int cmd_renew();
int cmd_browse();

// The item browse inserted last (260 bytes, Windows-1251); the path it starts
// from is the application's remembered browse folder (ui/dialogs/sel_by_name.h).
extern char browse_last_inserted[260];

// The frame an object carries (the leading matrix of a placed object's
// data: Group, Path, Panel, Insert, Frame, Text, BRep, PolyLine); 0 for a
// type without one.
int obj_own_frame(ENT_HEADER* object, struct MAT4* out);

void object_service_commands_set_handlers();
