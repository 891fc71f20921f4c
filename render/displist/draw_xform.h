// The drawing transform: objects drawn where they are not stored (a list at
// an insertion matrix, an offset preview) are not moved; their items' vertex
// data is transformed just before it goes to the drawing operations. Switched
// on right before such a list is drawn and off right after; never nested.
#pragma once

#include <cstdint>

#include "geom/kernel/mat4.h"
#include "geom/kernel/vec.h"

// The interpreter's current item: vertices and normals as xyz triples, and
// the two points of point and segment items.
struct DRAW_ITEM {
  int vertex_count = 0;
  float *vertices = nullptr;
  int normal_count = 0;
  float *normals = nullptr;
  float points[2][3] = {};
};

// Mode 0 off, 1 translation only, 2 full transform; m: the upper three rows;
// normals: the 3×3 matrix that carries normals (mat4_normal_matrix).
struct DRAW_XFORM {
  int mode = 0;
  double m[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  double normals[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // 1 while the transform keeps orientation; the back end picks the winding of
  // front faces by it.
  int front_face = 1;
  // The renderer's clip state for the current box (0 outside, 1 inside, 2
  // clip each primitive) and its forced flag.
  int clip_state = 0;
  int clip_forced = 0;
  // Appearance overrides for drawing: one record, or a table matched by key.
  const void *override_record = nullptr;
  const void *override_table = nullptr;
  // The item whose vertex data the transform carries.
  DRAW_ITEM item;
};
extern DRAW_XFORM draw_xform;

// Null for both: off. A matrix: mode 2; an offset alone: mode 1.
void draw_xform_set(const MAT4 *matrix, const D_POINT *offset);
void draw_xform_positions();
void draw_xform_positions_normals();
void draw_xform_point(float point[3]);
// 1 when a transform is on (the box then clips every primitive).
int draw_xform_box_item();
int draw_override_active();
