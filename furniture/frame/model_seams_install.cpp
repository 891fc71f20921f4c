// Fills the model database's and the exports' slots (furn_model_seams) with
// their owners in the catalogue, the elements and the panels; kept with the
// module's start-up so that the model code includes none of them.
#include "furniture/model/seams.h"

#include "furniture/elements/item_params.h"
#include "furniture/elements/long_catalogue.h"
#include "furniture/elements/project_files.h"
#include "furniture/elements/proto_tables.h"
#include "furniture/model/scene_works.h"
#include "furniture/panels/band_records.h"
#include "furniture/panels/panel_desc.h"

namespace model_seams_work {

int price_text(int price_id, const char* name, std::string* value) {
  char text[512];
  if (!ObjGetTextParam(price_id, name, text, sizeof text)) return 0;
  *value = text;
  return 1;
}

// The export asks for "CUSTOM.J7" of the root folder, which is where the
// file set saves the scene.
int project_scene(const char* /*path*/) {
  char path[MODULE_PATH_SIZE];
  return WriteCustomScene(path, 1);
}

// Over every object of the scene; the parameter table counts the articles' objects too.
int units_report(const char* output, const char* report) { return RunModuleReport(output, report, 1); }
int proto_param_table(const char* path) { return WritePOutTbl(path, 1, 1); }
int proto_list_file(const char* path) { return WriteProtoInstanceTable(1, 0, path); }

// A facing is a mark of the panel description: its type and material ids and
// its face, 5 for side A and any other for side F; the last one wins.
int facing_ids(const PanelDesc* d, int side, int* type, int* colour) {
  *type = *colour = 0;
  if (!d) return 0;
  int found = 0;
  for (const PanelMark& m : d->marks)
    if ((m.face == 5) == (side == 0)) *type = m.first, *colour = m.reference, found = 1;
  return found;
}

}  // namespace model_seams_work

void furn_model_seams_install() {
  using namespace model_seams_work;
  furn_model_seams.longs.resolve = &LongDescResolveCatalogue;
  furn_model_seams.longs.end_cut_reductions = &LongEndCutReductions;
  furn_model_seams.prices.num_param = [](int price_id, const char* name, double* value) {
    return ObjGetNumParam(price_id, name, value);
  };
  furn_model_seams.prices.text_param = &price_text;
  furn_model_seams.exports.write_project_scene = &project_scene;
  furn_model_seams.exports.run_report = &units_report;
  furn_model_seams.exports.write_proto_param_table = &proto_param_table;
  furn_model_seams.exports.write_proto_list_file = &proto_list_file;
  furn_model_seams.panels.facing_ids = &facing_ids;
  furn_model_seams.scene.works_next = &SceneWorkNext;
  furn_model_seams.bands.strip = &PanelBandStrip;
  furn_model_seams.bands.definition = &PanelBandDefinition;
}
