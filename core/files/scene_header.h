// The header of a scene file as the scene loader reads it: signature, access,
// and the stored extents.
#pragma once

#include <cstdint>

struct BFS;

// The scene frame's table of four 81-byte view lines (the cameras).
constexpr int SCENE_FRAME_TABLE_SIZE = 324;

struct SCENE_EXTENT_POINT {
  double x, y, z;
};

// On a stream opened by the scene loader: the signature and access checks of the
// scene files, the optional 324-byte block of versions 172 and later, then the
// stored extents (an empty extent becomes the cube -100..100). 1, or 0 with the
// checks' text id (or 12576) shown through the message service.
int scene_read_header(BFS* stream, SCENE_EXTENT_POINT* min, SCENE_EXTENT_POINT* max, void* info,
                      std::uint8_t* version);

// The table of the scene frame the last scene_read_header read: its count (0
// when the frame had none, the bytes then untouched) and its bytes.
int scene_header_frame_table(std::uint8_t out[SCENE_FRAME_TABLE_SIZE]);
