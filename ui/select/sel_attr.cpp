// The attribute expression of the selection prompt: its test on one object
// and the prompt that asks it.
#include <cstdio>
#include <cstring>

#include "core/alloc/alloc.h"
#include "core/app/mac_errors.h"
#include "core/app/seams.h"
#include "core/containers/macstate.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/records/report.h"
#include "geom/model/o_attr.h"
#include "macro/cmdloop.h"
#include "macro/eval.h"
#include "macro/scanner.h"
#include "macro/value.h"
#include "scene/attr/attr_values.h"
#include "ui/select/sel_prompt.h"

namespace {

// The object an attribute expression is evaluated for (null outside one).
ENT_HEADER* sel_attr_current_object = nullptr;

constexpr int kExprPromptText = 16151;
// A text; an empty answer (Enter, or ',') opens the dialog.
constexpr std::uint32_t kExprPromptFlags = REQ_F_STRING | REQ_F_COMMA_EMPTY | REQ_F_LINE_EMPTY;
constexpr int kExprRefCapacity = 100;

// Every attribute of the object's set as a variable of its type; 0 on failure.
int attr_define_variables(const ENT_HEADER* object) {
  const std::int32_t set = obj_attr_set_id(object);
  if (!set) return 1;
  ATTR_SET_REC record{};
  ATTR_PAIR* pairs = attr_load_pairs(set, &record);
  if (!pairs) return 0;
  int ok = 1;
  for (int i = 0; ok && i < record.count; ++i)
    if (pairs[i].definition) ok = attr_to_macro_var(pairs[i].definition, pairs[i].value);
  VFree(pairs);
  return ok;
}

}  // namespace

int sel_eval_attr_expr(ENT_HEADER* object, const char* text, int* match) {
  *match = 0;
  if (!mac_state || !text) return 0;
  int result = 0;
  {
    // The attribute variables shadow the macro's own and vanish afterwards.
    MacOwnEvaluation scope;
    if (attr_define_variables(object)) {
      sel_attr_current_object = object;
      // A report row under way gets its own row back afterwards.
      const REP_ROW_STATE outer_row = rep_row_state();
      rep_row_set(object, 0, 0);
      mac_reset_expression();
      mac_interp.pc = text;
      int form = 0;
      MAC_REF ref = mac_eval(&form) ? mac_pop() : 0;
      sel_attr_current_object = nullptr;
      rep_row_set(outer_row.object, outer_row.level, outer_row.position);
      if (ref) {
        const char* end = mac_interp.expression_end;
        while (*end == ' ' || *end == '\t') ++end;
        std::uint8_t tag = 0;
        std::uint8_t data[MAC_STRING_MAX + 1] = {};
        std::int32_t size = 0;
        if (*end != '\0') {
          msg_show(MSG_SEL_EXPR_TRAILING, nullptr, 0);
          result = 1;
        } else if (!mac_peek(ref, &tag, &size, nullptr, 0)) {
          result = 0;
        } else if (tag == MAC_NUMBER) {
          double value = 0;
          result = mac_get_number(ref, &value) ? 3 : 0;
          *match = result == 3 && value != 0;
        } else if (tag == MAC_RECORD) {
          result = mac_get_typed_value(ref, MAC_RECORD, &size, data) ? 3 : 0;
          *match = result == 3 && data[0] != 0;
        } else {
          msg_show(MSG_SEL_EXPR_TYPE, nullptr, 0);
          result = 1;
        }
      } else if (app_state.mac_error_code == MAC_ERR_NO_VALUE) {
        // An attribute this object does not carry: simply no match.
        mac_set_error(MAC_ERR_NONE, nullptr);
        result = 3;
      } else {
        mac_call_error_hook(nullptr);
        result = 1;
      }
      mac_reset_expression();
    }
  }
  return result;
}

int inp_attr_expr_prompt(char* text) {
  for (;;) {
    char shown[SEL_EXPR_MAX + 3];
    std::snprintf(shown, sizeof shown, "\"%s\"", text);
    req_reset();
    req_set_prompt(txt_load(kExprPromptText));
    req_set_flags(kExprPromptFlags);
    req_set_default_text(shown);
    int r = req_run();
    req_set_default_text("");
    if (r == REQ_EMPTY) {
      r = uses_AttrExpressionString(text);
      if (r != 3) return r;
      if (!text[0]) continue;
      return 3;
    }
    if (r != REQ_STRING) return r;
    char typed[SEL_EXPR_MAX + 1];
    std::snprintf(typed, sizeof typed, "%s", req_answer_text());
    MAC_REF refs[kExprRefCapacity];
    int count = 0;
    int valid = 0;
    if (typed[0]) {
      MacOwnEvaluation scope;  // names first met here stay out of the macro's variables
      valid = mac_collect_refs(typed, kExprRefCapacity, refs, &count);
    }
    if (valid) {
      std::memcpy(text, typed, sizeof typed);
      return 3;
    }
    if (typed[0]) mac_call_error_hook(nullptr);
    if (cmd_check_break()) return 0;
  }
}
