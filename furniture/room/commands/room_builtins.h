// The macro built-ins that read the current room and the catalogue's
// setting texts: GetRoomInfo (1230), GetWallInfo (1231), GetWindInfo (1233),
// GetGuides, GetCutting, GetCutData and GetFReport (1235..1238). None of
// them changes the scene (the report built-in 1234 is the report runner's).
//
// Failure: without a room, for a wall or opening number out of range, or an
// array shorter than 13 elements, the result is the number 0 and the array is
// left as it was; arguments of the wrong type are reported by the argument
// readers and give no result.
#pragma once

// 1230, 1231, 1233.
int room_info_builtin(int code, int count, void* arguments);
// 1235..1238: setting texts 4, 12, 13, 14 of the in-memory catalogue (empty
// without it).
int room_setting_text_builtin(int code, int count, void* arguments);
