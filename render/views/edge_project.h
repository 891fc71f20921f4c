// A body's edges projected into a view as one group of 2D segments of its
// display list: the edges chosen by the drawing mode, clipped by the view's
// planes, divided for perspective.
#pragma once

#include <cstdint>
#include <vector>

#include "core/containers/bstream.h"
#include "geom/kernel/viewdef.h"

struct PROJ_EDGE {
  int start, end;  // 1-based into the vertices
  std::uint32_t flags;
};

// What the projection scan prepares for one body.
struct PROJ_INPUT {
  std::vector<D_POINT> vertices;  // world coordinates; vertex k is vertices[k - 1]
  std::vector<PROJ_EDGE> edges;
  std::vector<std::uint8_t> skip;  // per edge; empty: none skipped
  // Per edge the world normals of the faces on its two sides; has_face says
  // which are there.
  std::vector<D_POINT> normals[2];
  std::vector<std::uint8_t> has_face[2];
  std::vector<std::int16_t> ids;  // per edge, or empty: the edge's number
  std::uint32_t mask = 0;         // flags of edges always drawn
  int mode = 0;                   // 1 flagged only, 3 flagged and outline, else outline and flagged front edges
};

// Appends the segments to out; nothing when no edge is drawn. 1, or 0 when
// the stream could not be written.
int edges_project(BSTREAM* out, const VIEW_PROJ* view, const PROJ_INPUT* input);
