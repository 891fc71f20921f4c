// Named user coordinate frames: the scene's list of frames kept under a name
// (at most 30 characters, compared without regard to case, Cyrillic
// included), newest first, each with its frame matrix (frame to world). The
// scene file carries them; a new scene starts without any. Also the undo of
// the global UCS pair (change kind 15), whose record holds the pair's
// world-to-UCS matrix.
//
// Nothing here shows a message: adding answers 0 for an empty name or
// without memory, finding answers null for a name not in the list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geom/kernel/mat4.h"

struct ENT_HEADER;

constexpr int UCS_NAME_MAX = 30;
constexpr std::int32_t UCS_UNDO_KIND = 15;

struct UCS_NAMED {
  char name[UCS_NAME_MAX + 1];
  MAT4 matrix;
};

std::int32_t ucs_named_count();
// By position from the head (0 the newest); null outside the list.
const UCS_NAMED* ucs_named_at(std::int32_t index);
UCS_NAMED* ucs_named_find(const char* name);
// A new frame at the head (the name cut to 30 characters); 1, or 0 for an
// empty name or without memory. A name already in the list is not looked for.
int ucs_named_add(const char* name, const MAT4* matrix);
// The frame of that name takes the matrix, or a new one is added at the head.
int ucs_named_set(const char* name, const MAT4* matrix);
// 1 when a frame of that name was removed.
int ucs_named_delete(const char* name);
// Marks the frames held now as the older part (the scene reader, before each
// file): what a load adds comes before them, and ucs_named_transform works on
// those.
void ucs_named_mark_boundary();
// Premultiplies the matrix of every frame from the head up to the older part
// (frame := matrix x frame).
void ucs_named_transform(const MAT4* matrix);
// Frees the list and the UCS history (a new scene, the end of the program).
void ucs_release_all();

// The list of a scene set aside while another is read in its place: taken
// out whole (the list is then empty), and given back in place of what the
// read left when the read failed.
struct UCS_NAMED_KEPT {
  std::vector<UCS_NAMED> frames;
  std::size_t older = 0;
};
void ucs_named_set_aside(UCS_NAMED_KEPT* kept);
void ucs_named_take_back(UCS_NAMED_KEPT* kept);

// The handler of change kind 15: the global pair's world-to-UCS matrix into
// `out` (when given); a `value` becomes the pair (its inverse the other half).
// 1, or 0 for another kind or a value that cannot be inverted.
int ucs_undo_kind(std::int32_t code, ENT_HEADER* object, void* out, const void* value);

// The scene file's named frames come from this list (writing, and reading
// without replacing a name the list holds).
void ucs_named_install();
