// The platform's buffer regions (buffer-save method 3): a region per slot (0
// the back colour, 1 depth with stencil) made at the view's size, remade
// larger before a save when the view grew. Their entry points are looked up
// by name only when the platform advertises the extension, which EGL never
// does, so the method is offered nowhere yet; tests fill the table.
#pragma once

#include "render/gl/gl_backend.h"

struct GL_ARB_REGION_PROCS {
  void* (*create)(void* device, int layer, unsigned type) = nullptr;
  void (*remove)(void* region) = nullptr;
  int (*save)(void* region, int x, int y, int width, int height) = nullptr;
  int (*restore)(void* region, int x, int y, int width, int height, int from_x, int from_y) = nullptr;
};
extern GL_ARB_REGION_PROCS gl_arb_region_procs;

// Region types of the two slots.
enum : unsigned { GL_ARB_REGION_BACK = 2, GL_ARB_REGION_DEPTH_STENCIL = 12 };

// The region of the slot at the rectangle's size (rect: x, y, width,
// height); 1 made, 0 (handle and size cleared) when it could not be.
int arb_region_create(int slot, const int* rect, GL_CTX* ctx);
void arb_region_delete(int slot, GL_CTX* ctx);
// A region smaller than the rectangle is made again at its size first. The
// create's answer when it failed, else the save's.
int arb_region_save(int slot, const int* rect, GL_CTX* ctx);
int arb_region_restore(int slot, const int* rect, GL_CTX* ctx);
// Whether all four entry points are there.
int arb_regions_available();
