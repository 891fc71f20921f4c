// The mappings of printing: a world window on a device rectangle, from two
// corners or from the current view (its stored window or its drawing
// extents), and the printing's cached drawing object. Pure computations: no
// printer is needed.
#pragma once

#include "geom/kernel/vp2.h"
#include "platform/ui/ui.h"

// The view as printing takes it: its kind, its stored world window and its
// drawing extents (minimum x, y, maximum x, y; a first value of 1e35: none).
struct PRINT_VIEW {
  int type;  // 1: the extents are taken as they are
  float window[4];
  float extents[4];
};

// The cached object (a pen or brush of the printer's context) and how it goes.
struct PRINT_CACHE {
  void* object;
  void (*release)(void* object);
};
// The cached object; set replaces it without releasing the one before.
const PRINT_CACHE& print_cache_value();
void print_cache_set(const PRINT_CACHE& cache);
void print_mapping_release();

// 1 when made; 0 when a device coordinate lies beyond ±32,767 or the world
// window has no width or no height (nothing is divided by it).
int print_mapping_from_window(VP2_MAP* mapping, const plat::UiRect& device, const float first[2],
                              const float second[2]);
// The view's window (on a page, or when the extents are empty) or its extents,
// widened by 10 both ways where they have no size (not for views of kind 1),
// on the device rectangle; the mapped rectangle comes back in `device` and,
// times printer units per millimetre, in `output`. 1 when made.
int print_mapping_from_view(VP2_MAP* mapping, const PRINT_VIEW& view, plat::UiRect* output, plat::UiRect* device,
                            int page, double units_per_mm);
