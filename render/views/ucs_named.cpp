/*
 * Keeps the named frames in one vector, with g_older counting those at its end that were present
 * at the last boundary mark. Additions go in at the front, so the newer frames are the ones before
 * size minus g_older, and a transform touches just these. The scene file code reaches the list
 * through the seams that ucs_named_install fills. ucs_undo_kind works on the global UCS pair
 * instead, and pushes the pair's frame onto the UCS history before replacing it.
 */
#include "render/views/ucs_named.h"

#include <cstring>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/text/codepage.h"
#include "render/views/ucs_history.h"
#include "render/views/view_coords.h"
#include "scene/file/scene_file_seams.h"

namespace {

// Index 0 is the head, the newest frame.
std::vector<UCS_NAMED> g_frames;
// How many frames at the list's end belong to its older part.
std::size_t g_older = 0;

// Both sides of a comparison are cut alike, so a name longer than 30 characters still finds the
// frame stored under its cut form.
std::string_view cut_name(const char* name) { return {name, strnlen(name, UCS_NAME_MAX)}; }

int frame_at_seam(std::int32_t index, char name[SCENE_FRAME_NAME_SIZE], MAT4* matrix) {
  const UCS_NAMED* f = ucs_named_at(index);
  if (!f) return 0;
  // Copies the whole array with its terminator; the static_assert below keeps the two sizes equal.
  std::memcpy(name, f->name, sizeof f->name);
  *matrix = f->matrix;
  return 1;
}

}  // namespace

static_assert(SCENE_FRAME_NAME_SIZE == UCS_NAME_MAX + 1);

std::int32_t ucs_named_count() { return static_cast<std::int32_t>(g_frames.size()); }

const UCS_NAMED* ucs_named_at(std::int32_t index) {
  if (index < 0 || index >= ucs_named_count()) return nullptr;
  // Points into the vector, so adding or deleting a frame can make it invalid or leave it on
  // another frame.
  return &g_frames[static_cast<std::size_t>(index)];
}

UCS_NAMED* ucs_named_find(const char* name) {
  if (!name) return nullptr;
  const std::string_view wanted = cut_name(name);
  for (UCS_NAMED& f : g_frames)
    if (plat::cp1251_equal_nocase(cut_name(f.name), wanted)) return &f;
  return nullptr;
}

int ucs_named_add(const char* name, const MAT4* matrix) {
  if (!name || !*name || !matrix) return 0;
  // Zeroed first, so a name cut to 30 characters keeps its terminator.
  UCS_NAMED f{};
  const std::string_view n = cut_name(name);
  std::memcpy(f.name, n.data(), n.size());
  f.matrix = *matrix;
  try {
    g_frames.insert(g_frames.begin(), f);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}

int ucs_named_set(const char* name, const MAT4* matrix) {
  if (UCS_NAMED* f = ucs_named_find(name)) {
    // A known name without a matrix fails and keeps its old matrix.
    if (!matrix) return 0;
    f->matrix = *matrix;
    return 1;
  }
  return ucs_named_add(name, matrix);
}

int ucs_named_delete(const char* name) {
  const UCS_NAMED* f = ucs_named_find(name);
  if (!f) return 0;
  // The position decides which part shrinks: with five frames and g_older 2, positions 3 and 4 are
  // in the older part.
  const std::size_t at = static_cast<std::size_t>(f - g_frames.data());
  // A frame of the older part leaves it smaller.
  if (at >= g_frames.size() - g_older) --g_older;
  g_frames.erase(g_frames.begin() + static_cast<std::ptrdiff_t>(at));
  return 1;
}

void ucs_named_mark_boundary() { g_older = g_frames.size(); }

void ucs_named_transform(const MAT4* matrix) {
  const std::size_t newer = g_frames.size() - g_older;
  for (std::size_t i = 0; i < newer; ++i) mat4_premultiply(&g_frames[i].matrix, matrix);
}

namespace {

void ucs_named_clear() {
  g_frames.clear();
  g_frames.shrink_to_fit();
  g_older = 0;
}

}  // namespace

void ucs_release_all() {
  ucs_named_clear();
  ucs_history_clear();
}

void ucs_named_set_aside(UCS_NAMED_KEPT* kept) {
  kept->frames = std::move(g_frames);
  kept->older = g_older;
  // A moved-from vector is not certain to be empty, so it is cleared here, and g_older goes back
  // to 0 with it.
  ucs_named_clear();
}

void ucs_named_take_back(UCS_NAMED_KEPT* kept) {
  g_frames = std::move(kept->frames);
  g_older = kept->older;
  *kept = UCS_NAMED_KEPT{};
}

int ucs_undo_kind(std::int32_t code, ENT_HEADER*, void* out, const void* value) {
  if (code != UCS_UNDO_KIND) return 0;
  // Without an out buffer the call only answers that the kind is handled, and a value is ignored.
  if (!out) return 1;
  MAT4 to_ucs;
  MAT4 to_world;
  if (value) {
    // The value is copied and inverted before out is written, so both may be the same buffer, and
    // a failed inversion leaves out untouched.
    std::memcpy(&to_ucs, value, sizeof to_ucs);
    // A record that cannot be inverted leaves the pair as it is.
    if (!mat4_invert(&to_ucs, &to_world)) return 0;
  }
  std::memcpy(out, &view_coords_state.ucs_pair[0], sizeof(MAT4));
  if (value) {
    // Taking a change back or forth is itself a change the history keeps.
    ucs_history_push();
    view_coords_state.ucs_pair[0] = to_ucs;
    view_coords_state.ucs_pair[1] = to_world;
  }
  return 1;
}

void ucs_named_install() {
  SCENE_FILE_SEAMS& s = scene_file_seams;
  s.frame_count = &ucs_named_count;
  s.frame_at = &frame_at_seam;
  s.frame_exists = [](const char* name) { return ucs_named_find(name) ? 1 : 0; };
  s.frame_add = &ucs_named_add;
  s.frames_mark_loaded = &ucs_named_mark_boundary;
  s.frames_transform = &ucs_named_transform;
}
