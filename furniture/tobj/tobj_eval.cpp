/*
 * Turns rows of parameter expressions into value cells, one row at a time in array order. Each
 * selected row becomes an assignment text shaped by its type, goes through the typed evaluator,
 * and its result replaces the row's old cell. Results can also feed the placement and the consts;
 * the placement is written only where a standard name matches, so it needs a starting state first.
 */
#include "furniture/tobj/tobj_eval.h"

#include <cstdlib>
#include <string>

#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/msg/ui_text.h"
#include "core/text/helpers.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "core/text/typedval.h"
#include "furniture/tobj/tobj_consts.h"
#include "furniture/tobj/tobj_state.h"
#include "platform/text/numfmt.h"

void tobj_placement_reset(TObjPlacement* place) { *place = TObjPlacement{{0, 0, 0}, {0, 1, 0}, 0, {}}; }

namespace {

std::string macro_quoted(const std::string& text) {
  char out[TEXT_QUOTE_SIZE];
  text_quote(text.c_str(), out);
  return out;
}

// The order of tobj_std_names decides the target: 0 to 2 are the position, 3 to 5 the direction,
// the rest the angle.
void set_standard(TObjPlacement* place, const char* name, double value) {
  for (int i = 0; i < TOBJ_STD_COUNT; ++i) {
    if (text_cmp_nocase(name, tobj_std_names[i]) != 0) continue;
    if (i < 3) place->position[i] = value;
    else if (i < 6) place->direction[i - 3] = value;
    else place->angle = value;
  }
}

}  // namespace

// Stops at the first failing row: rows before it keep their new cells, and that row and those
// after it keep the old ones.
int TObjEvalParamRows(int count, char* const* names, char* const* expressions, void** cells,
                      const std::int32_t* types, const std::int32_t* child_codes, const std::int32_t* child_numbers,
                      std::int32_t component, std::int32_t child, TObjPlacement* place, const std::int32_t* groups,
                      int mode, const char* context, const std::int32_t* const_index) {
  for (int i = 0; i < count; ++i) {
    // With component 7 and child 2, a row marked 7/2 or with child code 0 passes, while 7/3 is
    // left out.
    if (component && child_codes[i] != 0 && (child_codes[i] != component || child_numbers[i] != child)) continue;
    if (mode == 1 ? groups[i] != 0 : groups[i] == 0) continue;
    const int type = types[i];
    if (!tobj_type_allowed(type)) {
      msg_show(TXT_ID_BARE, (plat::c_format(txt_load(5806), type) + ": " + names[i]).c_str(), 0);
      return 0;
    }
    const std::string expression = expressions[i] ? expressions[i] : "";
    std::string text = std::string(names[i]) + "=";
    int wanted = 5;
    double number = 0;
    std::string result;
    if (type == 4 || type == 8) {
      // The expression gives the text that is evaluated in its place.
      if (!value_from_text_typed(&number, result, expression.c_str(), 6, context, nullptr)) return 0;
      text += result;
      wanted = type == 4 ? 6 : 5;
    } else if (type == 5) {
      // Quoted, so that an expression such as 10+5 stays those characters instead of being
      // computed.
      text += macro_quoted(expression);
      wanted = 6;
    } else {
      text += expression;
      wanted = type == 6 ? 6 : 5;
    }
    if (!value_from_text_typed(&number, result, text.c_str(), wanted, context, nullptr)) return 0;
    void* cell = nullptr;
    if (tobj_type_is_text(type)) {
      cell = tobj_text_new(type == 6 ? macro_quoted(result) : result);
    } else {
      // Checked before the old cell is freed, so a value outside the list changes nothing in this
      // row.
      if (type >= 21 && !ParamStoreContains(type, number)) {
        msg_show(TXT_ID_BARE, plat::c_format(txt_load(5839), names[i], text_number_slot(number, 0, 3)).c_str(), 0);
        msg_show(TXT_ID_BARE, plat::c_format(txt_res_field(5904, 3), type).c_str(), 0);
        msg_show(TXT_ID_BARE, txt_load(5889), 0);
        return 0;
      }
      cell = tobj_cell_number(number);
      set_standard(place, names[i], number);
    }
    if (!cell) return 0;
    std::free(cells[i]);
    cells[i] = cell;
    if (const_index && const_index[i] >= 0) tobj_const_set(names[i], type, cell);
  }
  return 1;
}
