// The construction items a command keeps for its preview: points, segments,
// circles and arcs that it converts into the 2D forms of its working plane
// and checks against that plane. Items whose flags carry any of
// CONS_ITEM_SKIP take no part. A check that fails leaves 13181 in geo_error.
// Main thread only.
#pragma once

#include <cstdint>

#include "geom/kernel/elem_data.h"
#include "geom/kernel/mat4.h"

enum : std::uint16_t { CONS_ITEM_SKIP = 0x70 };
enum : std::int32_t { CONS_ITEM_POINT = 1, CONS_ITEM_SEGMENT = 2, CONS_ITEM_CIRCLE = 3, CONS_ITEM_ARC = 4 };
enum : int { CONS_ERR_OFF_PLANE = 13181 };

struct CONS_ITEM {
  std::uint16_t flags;
  std::int32_t kind;
  union {
    LINE_DATA segment;
    CIRCLE_DATA circle;
    ARC_DATA arc;
  } record;
  D_POINT point;  // a point item's point
};

// The items of the running command, its plane (unit normal, offset: n . p + d = 0),
// the matrix into the plane's frame, and its word array (word 1 is set once
// a circle or arc that is not the last item proved to lie in the plane).
struct CONS_ITEMS {
  CONS_ITEM* items;
  int count;
  const double* plane;
  const MAT4* matrix;
  std::int16_t* words;
};
extern CONS_ITEMS cons_items;

// Item i into the plane's frame: pts[i] the item's point through the matrix;
// forms[i] by kind: a point's (x, y, 0); a segment's 2D line (a, b, c) through
// its transformed ends, a x + b y + c = 0 with (a, b) of unit length; a
// circle's or arc's transformed centre with z the radius. Skipped items and
// kinds outside 1..4 leave both untouched.
void pctx_item_to_2d(int i, D_POINT* pts, D_POINT* forms);
// 1 when each of the n points lies on the plane (n <= 0: 1); else 13181 and 0.
int pctx_points_on_plane(int n, const D_POINT* points, const double plane[4]);
// 1 when item i lies in the context's plane (skipped items and other kinds
// pass); a circle or an arc also needs its normal along the plane's.
int pctx_item_on_plane(int i);
