/*
 * Keeps one buffer region per slot, with handle and size in the context, and reaches the driver
 * through a global table of entry points: a save remakes a region that is too small before filling
 * it, and a restore copies it back.
 */
#include "render/gl/gl_regions.h"

GL_ARB_REGION_PROCS gl_arb_region_procs;

int arb_regions_available() {
  const GL_ARB_REGION_PROCS& p = gl_arb_region_procs;
  return p.create && p.remove && p.save && p.restore;
}

int arb_region_create(int slot, const int* rect, GL_CTX* ctx) {
  void* region = gl_arb_region_procs.create
                     ? gl_arb_region_procs.create(ctx->window, 0,
                                                  slot == 1 ? GL_ARB_REGION_DEPTH_STENCIL : GL_ARB_REGION_BACK)
                     : nullptr;
  ctx->data[slot] = region;
  ctx->saved_width[slot] = region ? rect[2] : 0;
  ctx->saved_height[slot] = region ? rect[3] : 0;
  return region != nullptr;
}

void arb_region_delete(int slot, GL_CTX* ctx) {
  if (ctx->data[slot] && gl_arb_region_procs.remove) gl_arb_region_procs.remove(ctx->data[slot]);
  ctx->data[slot] = nullptr;
}

int arb_region_save(int slot, const int* rect, GL_CTX* ctx) {
  // One short side is enough: a region of 800 x 600 is remade for 900 x 500. A failed create
  // leaves size 0, so the next save tries again.
  if (ctx->saved_width[slot] < rect[2] || ctx->saved_height[slot] < rect[3]) {
    arb_region_delete(slot, ctx);
    if (!arb_region_create(slot, rect, ctx)) return 0;
  }
  if (!ctx->data[slot] || !gl_arb_region_procs.save) return 0;
  return gl_arb_region_procs.save(ctx->data[slot], 0, 0, rect[2], rect[3]);
}

int arb_region_restore(int slot, const int* rect, GL_CTX* ctx) {
  if (!ctx->data[slot] || !gl_arb_region_procs.restore) return 0;
  return gl_arb_region_procs.restore(ctx->data[slot], 0, 0, rect[2], rect[3], 0, 0);
}
