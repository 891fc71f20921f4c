/*
 * Runs each contour operation as a chain of calls through the shared contour_seams table, passing
 * opaque pointers from slot to slot and giving back the writer's result.
 */
#include "core/objects/contour_ops.h"

CONTOUR_SEAMS contour_seams{};

int contour_offset(const void* contour, double distance, void* output) {
  const CONTOUR_SEAMS& s = contour_seams;
  if (!s.copy || !s.offset_graph || !s.write_graph) return 0;
  void* work = s.copy(contour);
  if (!work) return 0;
  if (s.to_current_frame) s.to_current_frame(work);
  void* graph = s.offset_graph(work, distance);
  if (s.free_work) s.free_work(work);
  return graph ? s.write_graph(graph, output) : 0;
}

int contour_graph_output(void* context, void* output, const void* source, void* evaluator) {
  const CONTOUR_SEAMS& s = contour_seams;
  if (!s.build_graph || !s.write_graph) return 0;
  void* graph = s.build_graph(context, source, evaluator);
  if (!graph) return 0;
  if (s.convert_graph && !s.convert_graph(graph)) {
    // Only a failed conversion frees the graph here; write_graph frees the one it is given.
    if (s.free_graph) s.free_graph(graph);
    return 0;
  }
  return s.write_graph(graph, output);
}
