#include "furniture/model/seams.h"

#include "furniture/elements/item_params.h"
#include "furniture/elements/long_catalogue.h"
#include "furniture/elements/project_files.h"

FURN_MODEL_SEAMS furn_model_seams;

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
}
