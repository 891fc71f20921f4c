// Labelled picking marks: while the element command asks for a part of an
// element (a corner, a side, an edge) it shows small marks on the element's
// sketch through the rubber-band preview (marker slot 1); the input request's
// point callback labels the mark nearest to the cursor. One list at a time.
#pragma once

#include <cstdint>

#include "geom/kernel/vec.h"

constexpr int MARK_LABEL_SIZE = 251;  // 250 characters and the end
constexpr int MARK_SHAPE_MAX = 50;
constexpr double MARK_HOVER_RADIUS = 300;

struct PICK_MARK {
  D_POINT point;
  D_POINT direction;  // the label stands 5 % of the way towards it
  char label[MARK_LABEL_SIZE];
};

struct PICK_MARK_LIST {
  PICK_MARK* marks = nullptr;
  int capacity = 0;
  int count = 0;
  int nearest = 0;  // -1 while no mark is near the cursor
};
extern PICK_MARK_LIST pick_marks;

// Fills the two lists of a mark shape (at most `max` values each); 0 when it cannot.
using MarkShapeFn = int (*)(std::int32_t* xs, std::int32_t* ys, int max);

// Frees a previous list and makes room for `capacity` marks (count 0, nearest 0).
void MarkListAlloc(int capacity);
// Frees the list (count 0, nearest 0) and redraws the input markers.
void MarkListFree();
// point = p + t (q − p); second (when asked) = point + (q − p) × (0, 0, −1),
// beside the segment in the XY plane at the segment's length.
void MarkPointAlong(const D_POINT* p, const D_POINT* q, double t, D_POINT* point, D_POINT* second);
// The integer fields of two comma-separated texts (x and y); the count, 0 when
// the x text has none or more than max.
int MarkShapeFromTexts(std::int32_t* ys, int x_text, int y_text, std::int32_t* xs, int max);
// Adds a mark and draws it in marker slot 1: at from, or with towards at
// MarkPointAlong(from, towards, t), its shape from the two texts or the shape
// function scaled per axis, its colours decoded from the colour code. 1 with
// the mark's point in *out; 0 when the list is full (nothing drawn, the list
// unchanged).
int AddMark(const D_POINT* from, const D_POINT* towards, double t, const char* label, int x_text, int y_text,
            MarkShapeFn shape, D_POINT* out, int with_direction, double x_scale, double y_scale, int colour_code);
// The nearest mark to a world point closer than 300 in XY (the first of
// equals), -1 none; it becomes the list's nearest index.
int MarkNearest(const D_POINT* cursor);
// The input request's point callback: the cursor's point, the nearest mark's
// label drawn beside it. 0 when the cursor gives no point, else 1.
int MarkHoverCallback(int x, int y);
