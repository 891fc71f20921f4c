/*
 * Turns the segments a metafile reader finds into line elements of the import list:
 * import_wmf_install links the two sides, import_wmf_file starts the reader, and add_segment
 * receives its segments.
 */
#include "commands/import/import_wmf.h"

#include "commands/import/import_command.h"
#include "geom/kernel/elem_data.h"
#include "geom/model/o_types.h"
#include "render/pictures/wmf.h"
#include "scene/import/frg/import_buffer.h"

namespace {

// Where the segments of the running import go.
struct Target {
  ENT_LIST* list;
  int collect;
};

int add_segment(BFS*, void* arg, const double from[3], const double to[3], int colour) {
  const auto* target = static_cast<const Target*>(arg);
  if (!target || !target->list) return 0;
  const LINE_DATA line{{from[0], from[1], from[2]}, {to[0], to[1], to[2]}};
  return import_add_element(OT_LINE, colour, &line, target->list, &import_elements, target->collect);
}

}  // namespace

int import_wmf_file(const char* path, ENT_LIST* list, int collect) {
  // Lives on the stack, so the reader may use the pointer only until wmf_import returns.
  Target target{list, collect};
  return wmf_import(path, list, nullptr, &target);
}

void import_wmf_install() {
  import_kind_seams.wmf = &import_wmf_file;
  wmf_seams.import_segment = &add_segment;
}
