#include "exchange/layer.h"

#include "commands/ray_prefs.h"
#include "exchange/commands/export_commands.h"
#include "exchange/draft2d/draft_output.h"
#include "exchange/draft2d/export2d_settings.h"
#include "exchange/export3d/exp3d_dispatch.h"
#include "exchange/export3d/export_walk.h"
#include "exchange/import/import_install.h"
#include "exchange/kompas/cdw_doc.h"
#include "exchange/kompas/kompas_dlg.h"
#include "exchange/print/print_run.h"
#include "furniture/elements/seams.h"

void exchange_layer_init() {
  exp3d_options_defaults();
  exp3d_install();
  export_commands_install();
  draft_output_install();
  export2d_settings_init(&raster1_settings);
  kompas_install();
  // The section drawing carries and exports the drafting blobs of the drawing program's scale.
  furn_elem_seams.section.print_scale = [] { return *draft_blob_tag_ptr(); };
  print_install();
  import_readers_install();
  // One P61 byte: the JPEG quality here is the ray tracer's picture percentage.
  ray_prefs_p61 = &export_command_state.jpeg_quality;
}
