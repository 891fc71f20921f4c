/*
 * Looks up named values in the visible parameter table of the current computation and words the
 * two messages about a bad parameter. Both getters find the name's index first and use it for the
 * parallel value and type arrays.
 */
#include "furniture/panels/param_values.h"

#include <cstdlib>

#include "core/msg/msg.h"
#include "core/msg/ui_text.h"
#include "core/text/resfield.h"
#include "furniture/tobj/tobj_lookup.h"
#include "furniture/tobj/tobj_state.h"
#include "platform/text/numfmt.h"

namespace {

constexpr int kParamTexts = 29469;
constexpr int kFieldWrong = 0, kFieldMissing = 1;

void say(const std::string& text) { msg_show(TXT_ID_BARE, text.c_str(), 0); }

}  // namespace

std::string param_set_name(const char* base, int number) { return std::string(base) + std::to_string(number); }

// On 0, out is left untouched, so a caller's preset value survives. A text with no leading number
// still counts as found and gives 0.
int param_set_number(const char* name, double* out) {
  if (!tobj_state || !tobj_state->visible.names) return 0;
  const TObjVisibleParams& p = tobj_state->visible;
  const int i = TObjFindName(name, p.names, p.count, 0);
  if (i < 0 || !p.values || !p.values[i]) return 0;
  const int type = p.types ? p.types[i] : 1;
  *out = tobj_type_is_text(type) ? std::strtod(static_cast<const char*>(p.values[i]), nullptr)
                                 : *static_cast<const double*>(p.values[i]);
  return 1;
}

int param_set_text(const char* name, std::string* out) {
  if (!tobj_state || !tobj_state->visible.names) return 0;
  const TObjVisibleParams& p = tobj_state->visible;
  const int i = TObjFindName(name, p.names, p.count, 0);
  if (i < 0 || !p.values || !p.values[i]) return 0;
  // Without a type array the entry is treated as type 1.
  const int type = p.types ? p.types[i] : 1;
  *out = tobj_cell_text(type, p.values[i]);
  return 1;
}

void param_report_missing(int caption, const char* name) {
  // Held in a local so that its c_str stays valid through the formatting call.
  const std::string head = txt_res_field(kParamTexts, caption);
  say(plat::c_format(txt_res_field(kParamTexts, kFieldMissing), head.c_str(), name));
}

void param_report_wrong(int caption, const std::string& value, const char* name) {
  const std::string head = txt_res_field(kParamTexts, caption);
  say(plat::c_format(txt_res_field(kParamTexts, kFieldWrong), head.c_str(), value.c_str(), name));
}
