#include "furniture/tobj/tobj_support.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/msg/ui_text.h"
#include "core/text/resfield.h"
#include "furniture/tobj/tobj_build.h"
#include "furniture/tobj/tobj_descr.h"
#include "furniture/tobj/tobj_engine.h"
#include "furniture/tobj/tobj_lookup.h"
#include "furniture/tobj/tobj_macro.h"
#include "furniture/tobj/tobj_state.h"
#include "furniture/util/engine_tables.h"
#include "geom/model/o_attr.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_table.h"

int tobj_global_macro_state = TOBJ_GLOBAL_IDLE;
TOBJ_SUPPORT_SEAMS tobj_support_seams;

namespace {

constexpr int kSetValuesKind = 7;
constexpr int kRunEnded = 3;
constexpr int kEngineNotStartedText = 5831;

}  // namespace

std::int32_t GetTObjIdAttr(const ENT_HEADER* object) {
  const std::int32_t definition = tobj_descr_definition();
  if (!definition || !object) return 0;
  ATTR_DEF def{};
  blk_get(definition, &def);
  if (def.type != ATTR_TEXT && def.type != ATTR_LINES) return 0;
  std::unique_ptr<char[]> buffer(new char[ATTR_VALUE_MAX + 1]());
  if (!obj_get_attr(definition, const_cast<ENT_HEADER*>(object), buffer.get())) return 0;
  const char* p = buffer.get();
  if (*p == '\x01') ++p;
  if (*p == ';') {
    p = std::strchr(p + 1, ';');
    if (!p) return 0;
    ++p;
  }
  char* end = nullptr;
  const long id = std::strtol(p, &end, 10);
  if (end == p || id < INT32_MIN || id > INT32_MAX) return 0;
  return static_cast<std::int32_t>(id);
}

void TObjCacheFree(int all) {
  if (all) {
    tobj_cache_clear();
    return;
  }
  // From the end, so that the positions still to visit hold.
  for (int i = tobj_cache_count() - 1; i >= 0; --i)
    if (tobj_cache_at(i)->kind != kSetValuesKind) tobj_cache_remove(i);
}

void TObjEngineReset() {
  TObjEngineRelease();
  tobj_cache_clear();
  tobj_tables_free();
  TObjObjectNamesFree(1);
  TObjTextListFree(1);
  TObjFavouritesFree(1);
  TObjCompositionFree(1);
  TObjInParamsFree();
  tobj_dependence_clear();
}

int RunGlobalTObjMacro() {
  if (!tobj_state || !tobj_state->db) return 1;
  if (tobj_global_macro_state == TOBJ_GLOBAL_DONE) return 1;
  if (tobj_global_macro_state == TOBJ_GLOBAL_PENDING) {
    cur_set_wait();
    const int run = tobj_support_seams.run_macro ? tobj_support_seams.run_macro("global_tobj.mac")
                                                  : TObjRunModuleMacro("global_tobj.mac", tobj_macro_folder().c_str(), 0, nullptr);
    cur_restore();
    if (run == kRunEnded) {
      tobj_global_macro_state = TOBJ_GLOBAL_DONE;
      return 1;
    }
  }
  TObjEngineReset();
  tobj_global_macro_state = TOBJ_GLOBAL_IDLE;
  msg_show(TXT_ID_BARE, txt_res_field(kEngineNotStartedText, 0), 0);
  return 0;
}
