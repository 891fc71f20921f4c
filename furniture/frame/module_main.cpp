#include "furniture/frame/module_main.h"

#include "core/alloc/alloc.h"
#include "core/app/seams.h"
#include "frame/startup.h"
#include "furniture/elements/preware_lib.h"
#include "furniture/elements/proto_library.h"
#include "furniture/elements/project_files.h"
#include "furniture/elements/proto_build.h"
#include "furniture/elements/project_links.h"

// The prototype services' state at the module's end.
void furniture_release_elements() {
  ReleaseMatLibManager();
  ClearProtoLibHistory();
  ClearProtoDbHistory();
  FreeProtoPreviewEntity();
  PrewareLibRelease();
}

// The work starts: the project's views, then the prepared-part libraries.
void furniture_work_started() {
  LoadProjectViewList();
  PrewareLibStart();
}

int ModuleStart(void* instance, void*, const char* command_line, int show_mode) {
  mem_state.mem_debug_level = 0;
  app_state.diag_mode = 0;

  return app_core_init(instance, command_line, show_mode);
}

