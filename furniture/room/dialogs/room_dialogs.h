// The room dialogs: the standard room ("STANDARD_ROOM"), the room defaults
// ("SET_ROOM_DEF") and one wall ("SET_WALL"). Each edits a copy and writes
// it back only on OK; 3 for OK, 0 for Cancel (or a template the language
// library lacks).
//
// Values are number fields (expressions allowed); a value out of its range
// shows the value-range message (text 13984: field 1 "greater than zero",
// field 2 "not negative") and keeps the focus on its field; nothing is
// written back before OK.
#pragma once

struct ParamSet;
struct ROOM_PARAMS;

// The record's values, looks, hanging levels and flags; also the opening
// defaults' copy the dialog hands to its button 203 (written back on OK).
int StandardRoomDialog(ROOM_PARAMS* room);
int RoomDefaultsDialog(ROOM_PARAMS* room);
// The wall's values (ParamSetCopy, no openings); the hanging levels of the
// module's room parameters gain the levels typed into combo 233.
int WallDialog(ParamSet* record);

// Fills room_seams.standard_room_dialog.
void room_dialogs_install();
void room_dialogs_uninstall();
