// Storing the current view under a name and putting a stored view back into
// a view. The table and its file section are the scene file's
// (core/scenefile/views.h); an entry's state is the camera (81 bytes), the
// world window as four doubles, the time it was stored and a zero byte.
#pragma once

#include <cstdint>

constexpr int STORED_VIEW_NAME_PREFIX = 5335;
// "The view is stored as": said with the name after each store.
constexpr int STORED_VIEW_STORED = 4280;

// Stores the current view; without a name (null or empty) the name is text
// 5335 followed by the smallest number no stored view's name has. Names are
// cut to 79 characters; the scene is marked modified. 1, or 0 when the table
// cannot grow.
int stored_view_add_current(const char* name);
// Renames the stored view at the 1-based index (cut to 79 characters; an
// empty name changes nothing) or deletes it; either marks the scene
// modified. 1, or 0 for an index out of range.
int stored_view_rename(int index, const char* name);
int stored_view_delete(int index);
// The name a view stored without one gets now.
void stored_view_next_name(char out[80]);
// Puts the stored view of that name (or, without a name, at the 1-based
// index) into view 0..3 when it is in use and not hidden: its camera with the
// scene extents and its window; the view is rebuilt and its history keeps the
// state before as a camera change. 1, or 0 with nothing changed.
int view_restore_stored(int view, const char* name, int index);
