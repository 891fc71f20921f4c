/*
 * Builds the mapping that carries a world window onto a device rectangle, and keeps one cached
 * drawing object for the printing. The view variant chooses its world window, hands it to the
 * corner variant and then narrows the caller's rectangle to what the mapping covers. The cache is
 * one record shared by the set, read and release functions.
 */
#include "frame/print_maps.h"

#include <cmath>

namespace {

PRINT_CACHE print_cache{};

constexpr int kDeviceLimit = 32767;
constexpr float kEmpty = 1e35f;
constexpr float kWiden = 10.0f;

// The mapping stores device coordinates in 16 bits, so all four edges are tested before the casts
// cut them down.
bool device_fits(const plat::UiRect& r) {
  for (int v : {r.left, r.top, r.right, r.bottom})
    if (v > kDeviceLimit || v < -kDeviceLimit) return false;
  return true;
}

int round_units(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

void print_mapping_release() {
  if (print_cache.object && print_cache.release) print_cache.release(print_cache.object);
  // With the object cleared, a second release does nothing.
  print_cache.object = nullptr;
}

int print_mapping_from_window(VP2_MAP* mapping, const plat::UiRect& device, const float first[2],
                              const float second[2]) {
  if (!mapping || !device_fits(device)) return 0;
  if (first[0] == second[0] || first[1] == second[1]) return 0;
  vp2_init(mapping);
  mapping->wx0 = first[0];
  mapping->wx1 = second[0];
  mapping->wy0 = first[1];
  mapping->wy1 = second[1];
  mapping->dx0 = static_cast<std::int16_t>(device.left);
  mapping->dy0 = static_cast<std::int16_t>(device.top);
  mapping->dx1 = static_cast<std::int16_t>(device.right);
  mapping->dy1 = static_cast<std::int16_t>(device.bottom);
  return vp2_update(mapping) == 0 ? 1 : 0;
}

int print_mapping_from_view(VP2_MAP* mapping, const PRINT_VIEW& view, plat::UiRect* output, plat::UiRect* device,
                            int page, double units_per_mm) {
  if (!mapping || !device) return 0;
  float w[4];
  if (page || view.extents[0] >= kEmpty) {
    for (int i = 0; i < 4; ++i) w[i] = view.window[i];
  } else {
    for (int i = 0; i < 4; ++i) w[i] = view.extents[i];
    if (view.type != 1) {
      for (int axis = 0; axis < 2; ++axis) {
        // A flat axis would be refused by the corner variant: x from 5 to 5 becomes -5 to 15.
        if (w[axis] == w[axis + 2]) {
          w[axis] -= kWiden;
          w[axis + 2] += kWiden;
        }
      }
    }
  }
  const float first[2] = {w[0], w[1]}, second[2] = {w[2], w[3]};
  // On failure the caller's rectangles stay as they were.
  if (!print_mapping_from_window(mapping, *device, first, second)) return 0;
  // The part of the device rectangle the window covers.
  std::int16_t x0, y0, x1, y1;
  vp2_world_to_device(mapping, w[0], w[3], &x0, &y0);
  vp2_world_to_device(mapping, w[2], w[1], &x1, &y1);
  *device = {x0, y0, x1, y1};
  if (output)
    *output = {round_units(x0 * units_per_mm), round_units(y0 * units_per_mm), round_units(x1 * units_per_mm),
               round_units(y1 * units_per_mm)};
  return 1;
}

const PRINT_CACHE& print_cache_value() { return print_cache; }

void print_cache_set(const PRINT_CACHE& cache) { print_cache = cache; }
