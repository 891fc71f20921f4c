/*
 * Walks the scene or the selection for the 3D writers and gives access to their stored options.
 * exp3d_write_list opens a progress level, hands the objects to the writer's callback and steps
 * the level; the destructor closes it when the walk returns, also after a failure. The options lie
 * in settings memory found by block id, and the accessors copy them in and out with the width that
 * belongs to the id.
 */
#include "exchange/export3d/export_walk.h"

#include <cstring>

#include "core/settings/setblocks.h"
#include "geom/kernel/geo_progress.h"
#include "geom/model/o_entity.h"
#include "geom/model/scene_state.h"
#include "scene/blocks/selection.h"
#include "scene/objops/objops.h"

namespace {

// A progress level that closes on every path.
class ListProgress {
 public:
  ListProgress(const char* title, std::int32_t total) {
    if (geo_progress.begin) level_ = geo_progress.begin(title, total, nullptr);
  }
  ~ListProgress() {
    if (level_ >= 0 && level_ < 6 && geo_progress.end) geo_progress.end(level_, done_);
  }
  // A copy would end the same level a second time.
  ListProgress(const ListProgress&) = delete;
  ListProgress& operator=(const ListProgress&) = delete;
  void step() {
    ++done_;
    if (level_ >= 0 && level_ < 6 && geo_progress.step) geo_progress.step(level_, done_);
  }

 private:
  // Stays -1 when there is no begin seam; only levels 0 to 5 are passed on to step and end.
  int level_ = -1;
  std::int32_t done_ = 0;
};

bool is_16bit(std::int16_t id) { return id == EXP_DXF_RELEASE || id == EXP_DECIMALS; }

}  // namespace

std::int32_t exp3d_list_count(int whole_scene) {
  return whole_scene ? scene_state.scene_objects.count : scene_state.scene_selection.count;
}

int exp3d_write_list(int whole_scene, const char* title, int (*write)(ENT_HEADER*, void*), void* user) {
  ListProgress progress(title, exp3d_list_count(whole_scene));
  if (whole_scene) {
    for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) {
      if (!write(e, user)) return 0;
      progress.step();
    }
    return 1;
  }
  int ok = 1;
  for (ENT_HEADER* e = scene_state.scene_selection.first; e;) {
    // The link is read first, because sel_list_take may change the selection links this walk
    // follows.
    ENT_HEADER* next = e->links[1].next;
    sel_list_take(e);
    obj_redraw_plain(e);
    if (ok && !write(e, user)) ok = 0;
    progress.step();
    e = next;
  }
  return ok;
}

std::int32_t exp3d_option(std::int16_t id) {
  const void* v = settings_block_variable(id);
  if (!v) return 0;
  // A 16-bit block must be read as 16 bits, or bytes beyond it would end up in the value.
  if (is_16bit(id)) {
    std::int16_t s;
    std::memcpy(&s, v, sizeof s);
    return s;
  }
  std::int32_t i;
  std::memcpy(&i, v, sizeof i);
  return i;
}

void exp3d_option_set(std::int16_t id, std::int32_t value) {
  void* v = settings_block_variable(id);
  if (!v) return;
  if (is_16bit(id)) {
    // Larger values lose their upper bits: 70000 would be stored as 4464.
    const auto s = static_cast<std::int16_t>(value);
    std::memcpy(v, &s, sizeof s);
  } else {
    std::memcpy(v, &value, sizeof value);
  }
}

double exp3d_option_real(std::int16_t id) {
  double d = 0;
  if (const void* v = settings_block_variable(id)) std::memcpy(&d, v, sizeof d);
  return d;
}

void exp3d_option_real_set(std::int16_t id, double value) {
  if (void* v = settings_block_variable(id)) std::memcpy(v, &value, sizeof value);
}

void exp3d_options_defaults() {
  exp3d_option_set(EXP_DXF_BINARY, 0);
  exp3d_option_set(EXP_DXF_ALL, 1);
  exp3d_option_set(EXP_DXF_NORMALS_UP, 0);
  exp3d_option_set(EXP_DXF_RELEASE, 12);
  exp3d_option_set(EXP_DECIMALS, 4);
  exp3d_option_set(EXP_STL_VALUE, 3);
  exp3d_option_set(EXP_STL_ALL, 1);
  exp3d_option_set(EXP_STL_TOLERANCE_MESH, 1);
  exp3d_option_real_set(EXP_STL_CHORD, 10.0);
  exp3d_option_set(EXP_STL_MESH_FLAG, 1);
}
