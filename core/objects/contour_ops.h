// Thin operations on contours for the construction tools: an offset contour
// and a polygon graph built from a source, both written into an output list.
// The work is the geometry's and the modelling's; they are reached through
// these seams, filled above the core by the construction tools' polygon graph
// (offset, build, convert, output), which is not built yet. While a slot is
// empty the operation answers 0 and writes nothing.
#pragma once

struct CONTOUR_SEAMS {
  // A working copy of a contour; null when it cannot be copied.
  void* (*copy)(const void* contour);
  // Brings the copy's elements into the current coordinate frame.
  void (*to_current_frame)(void* work);
  // A polygon graph offset from the contour by the distance; null on failure.
  void* (*offset_graph)(const void* work, double distance);
  // A polygon graph from a source with an evaluator; null on failure.
  void* (*build_graph)(void* context, const void* source, void* evaluator);
  // Converts a graph in place for output; 0 on failure.
  int (*convert_graph)(void* graph);
  // Writes a graph into the output list (freeing it): the result given back.
  int (*write_graph)(void* graph, void* output);
  void (*free_work)(void* work);
  void (*free_graph)(void* graph);
};
extern CONTOUR_SEAMS contour_seams;

// The offset contour written into the list: the writer's result, 0 when the
// contour cannot be copied or no graph comes of it.
int contour_offset(const void* contour, double distance, void* output);
// The graph of the source, converted and written into the list; 0 when any step fails.
int contour_graph_output(void* context, void* output, const void* source, void* evaluator);
