#include "furniture/model/seams.h"

#include <vector>

#include "furniture/elements/item_params.h"
#include "furniture/elements/long_catalogue.h"
#include "furniture/elements/position_numbers.h"

FURN_MODEL_SEAMS furn_model_seams;

namespace model_seams_work {

int price_text(int price_id, const char* name, std::string* value) {
  char text[512];
  if (!ObjGetTextParam(price_id, name, text, sizeof text)) return 0;
  *value = text;
  return 1;
}

// The position key lists of one production export, held from the check
// before it to its end.
PositionKeyList held_keys[3];

int collect_keys(int renumber) { return CollectPositionNumberLists(&held_keys[0], &held_keys[1], &held_keys[2], renumber); }

void release_keys() {
  for (PositionKeyList& list : held_keys) PositionKeyList().swap(list);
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
  furn_model_seams.exports.collect_keys = &collect_keys;
  furn_model_seams.exports.release_keys = &release_keys;
}
