// The macro built-ins that walk a panel's outline: BeginPanel (1240),
// EndPanel, GetNContPan, GetPanelEl and GetPanElWrk (1244). One walk is
// open at a time; it is module state, closed at shutdown and by `new`.
#pragma once

int panel_walk_builtin(int code, int count, void* arguments);
// Frees the open walk (EndPanel without a result).
void panel_walk_close();
