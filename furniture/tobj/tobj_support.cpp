#include "furniture/tobj/tobj_support.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/msg/ui_text.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "furniture/tobj/tobj_build.h"
#include "furniture/tobj/tobj_descr.h"
#include "furniture/tobj/tobj_engine.h"
#include "furniture/tobj/tobj_lookup.h"
#include "furniture/tobj/tobj_macro.h"
#include "furniture/tobj/tobj_state.h"
#include "furniture/util/engine_tables.h"
#include "geom/model/o_attr.h"
#include "platform/text/numfmt.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_table.h"

int tobj_global_macro_state = TOBJ_GLOBAL_IDLE;
TOBJ_SUPPORT_SEAMS tobj_support_seams;

namespace {

constexpr int kSetValuesKind = 7;
constexpr int kRunEnded = 3;
constexpr int kEngineNotStartedText = 5831;
constexpr int kDependenceText = 5955;

// The master's value as a whole number: a number cell, or a text that is one.
bool master_number(int type, const void* cell, std::int32_t* out) {
  double x = 0;
  if (tobj_type_is_text(type)) {
    const char* text = static_cast<const char*>(cell);
    char* end = nullptr;
    x = std::strtod(text, &end);
    if (end == text || *end != '\0') return false;
  } else {
    x = *static_cast<const double*>(cell);
  }
  if (!std::isfinite(x) || std::fabs(x) >= 2147483648.0) return false;
  *out = static_cast<std::int32_t>(std::trunc(x));
  return true;
}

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

int TObjGetObjectParam(const ENT_HEADER* object, const char* name, double* number, std::string* text, int* kind) {
  std::string bytes;
  if (!tobj_object_description(object, &bytes)) return 0;
  TObjDescrHead head;
  int error = 0;
  if (!tobj_descr_parse_head(bytes.data(), &head, &error)) return 0;
  if (!name || !*name) {
    *kind = 0;
    *number = head.product;
    return 1;
  }
  for (const char* p = head.params; *p != '\x01';) {
    std::int32_t type = 0, flags = 0;
    char* entry = nullptr;
    void* value = nullptr;
    if (!TObjParseParamLine(&p, &type, 0, &entry, &value, &flags, nullptr, nullptr, nullptr)) return 0;
    const bool found = entry && text_cmp_nocase(entry, name) == 0;
    if (found) {
      *kind = type;
      if (tobj_type_is_text(type)) *text = value ? static_cast<const char*>(value) : "";
      else *number = value ? *static_cast<const double*>(value) : 0.0;
    }
    std::free(entry);
    std::free(value);
    if (found) return 1;
  }
  return 0;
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

int TObjAssignDependenceTypes(int count, char* const* names, std::int32_t* types, void* const* values,
                              const std::int32_t* dependence_ids, char* const* dependence_names) {
  if (!dependence_ids || !dependence_names) return 1;
  for (int i = 0; i < count; ++i) {
    if (!dependence_ids[i] || !dependence_names[i] || !*dependence_names[i]) continue;
    const int j = TObjFindName(dependence_names[i], names, count, 0);
    if (j < 0 || !values[j]) {
      types[i] = -types[i];
      continue;
    }
    std::int32_t value = 0, type = 0;
    if (!master_number(types[j], values[j], &value) || !TObjDependenceLookup(dependence_ids[i], value, &type)) {
      msg_show(TXT_ID_BARE,
               plat::c_format(txt_res_field(kDependenceText, 1), names[i] ? names[i] : "",
                              static_cast<int>(dependence_ids[i]), static_cast<int>(value))
                   .c_str(),
               0);
      return 0;
    }
    types[i] = type;
  }
  return 1;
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
