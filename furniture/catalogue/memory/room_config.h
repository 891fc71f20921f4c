// The room-defaults record as the in-memory back end gives it (slot 3, load):
// the catalogue's two folders, the room block from the room information and
// the first long element of each type with its materials. The record's
// layout is the plug-in header's (ordel/event_plugin.h).
#pragma once

// Fills the record (ORDEL_CONFIG_SIZE bytes, direction load). 1, or 0 when
// the catalogue object or the long table is missing or the room information
// cannot be read again.
int catmem_room_config_load(void* record);
