// The room dialogs: the standard room ("STANDARD_ROOM"), the room defaults
// ("SET_ROOM_DEF"), one wall ("SET_WALL") and one opening ("SET_WIND"). Each edits a copy and writes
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
struct WALL_OPENING;

// The record's values, looks, hanging levels and flags; also the opening
// defaults' copy the dialog hands to its button 203 (written back on OK).
int StandardRoomDialog(ROOM_PARAMS* room);
int RoomDefaultsDialog(ROOM_PARAMS* room);
// The wall's values (ParamSetCopy, no openings); the hanging levels of the
// module's room parameters gain the levels typed into combo 233.
int WallDialog(ParamSet* record);

// One opening ("SET_WIND"): width, height, depth, elevation and offset; a
// window or door gets depth and offset 0 (the wall refits them), a lug
// offset 0.
int OpeningDialog(WALL_OPENING* item);

// The defaults of the five opening kinds ("SET_WDEFS") edited in place (the
// calling dialog's copy): 3 OK, 0 Cancel (entries switched away from keep
// what was typed; the calling dialog discards its copy on its Cancel).
int OpeningDefaultsDialog(WALL_OPENING* items);

// Fills room_seams.standard_room_dialog.
void room_dialogs_install();
void room_dialogs_uninstall();
