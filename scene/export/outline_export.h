// The outline export walk: every object of a list walked, each element's
// outline built into the work polygon record by its type's outline
// operation (the method table's outline row), the pieces of bodies taken as
// they are, each projected onto the exporter's plane and handed to the
// exporter's writer.
//
// A user break shows 13003 and ends the walk with 1 (the exporter decides
// what a partial file means); an outline that fails its check, a writer that
// answers 0 or a failed projection end it with 0.
#pragma once

#include <cstdint>

#include "geom/kernel/mat4.h"

struct ENT_HEADER;
struct ENT_LIST;
struct OMOD_WALK;

struct OUTLINE_EXPORT {
  void* target;              // the writer's own data
  std::int32_t count_value;  // handed to the writer
  std::int32_t output_value;
  std::int16_t kind;         // 2, or 1 for a closed outline (a body's)
  MAT4 view;                 // world to the export plane (x, y kept)
  // The projected outline is the work polygon record; nonzero for success.
  int (*writer)(void* target, std::int32_t count, int colour, std::int32_t output);
  // Called for every node with the walk's arguments; 1 goes on. Null: all.
  int (*node_filter)(ENT_HEADER* object, OMOD_WALK* walk);
  int colour;  // the resolved colour of the element being written
};

// State of the work record's outline: 0 empty, 1 a single outline, 2 a body
// of several outlines, 3 a closed outline.
extern int outline_state;

// Walks the list (link slot 0) with the exporter's filter and writer; the
// two values become its count and output values. 1 walked or stopped by
// the user, 0 failed.
int outline_export_walk(const ENT_LIST* list, OUTLINE_EXPORT* exporter, std::int32_t count_value,
                        std::int32_t output_value);
// Projects the work record and hands it to the writer (its state set); 1,
// or 0 when the projection, the check or the writer fails. The record is
// emptied afterwards.
int outline_finish(OMOD_WALK* walk, OUTLINE_EXPORT* exporter);
// The work record's vertices through the view matrix with z dropped: 1, or
// 2 when no edge keeps a length (nothing to write).
int proj_contour_to_plane(const OUTLINE_EXPORT* exporter);
