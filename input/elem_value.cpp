/*
 * Names the small value of an element and collects the values found on a body's faces. The text is
 * built by appending to the caller's buffer, with the name taken from the fixed text ids, from the
 * list behind elem_value_seams, or from the number itself. The collection walks the body with a
 * callback that gets the caller's table through the walk's user slot; it sets marks and clears
 * none, so the caller clears the table first.
 */
#include "input/elem_value.h"

#include <cstdio>
#include <cstring>

#include "core/msg/lang_text.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "geom/solid/cntr.h"
#include "geom/solid/solid_state.h"

const std::int32_t elem_value_text_ids[15] = {6261, 6262, 6263, 6264, 6265, 6266, 6267, 6290,
                                              6309, 6310, 6311, 6312, 6313, 6314, 6315};
ELEM_VALUE_SEAMS elem_value_seams;

namespace {

void append(char* out, int cap, const char* text) {
  // Needs out to be terminated already. A full buffer is left as it is, and a text too long for
  // the rest is cut.
  const std::size_t used = std::strlen(out);
  if (cap <= 0 || used + 1 >= static_cast<std::size_t>(cap)) return;
  std::snprintf(out + used, static_cast<std::size_t>(cap) - used, "%s", text);
}

}  // namespace

int elem_value_text(const ELEM_VALUE_DESC* desc, int numbered, int zero_plain, std::uint8_t value, char* out,
                    int cap) {
  if (cap <= 0) return 0;
  out[0] = '\0';
  char number[8];
  std::snprintf(number, sizeof number, "%d", value);
  if (numbered) {
    append(out, cap, number);
    append(out, cap, ".");
  }
  if (value == 0 && zero_plain) {
    append(out, cap, txt_load(elem_value_text_ids[0]));
    return 1;
  }
  if (desc && (desc->flags & ELEM_VALUE_KEYED_LIST) && desc->list_id && elem_value_seams.list_text)
    return elem_value_seams.list_text(desc->list_id, value, out, cap);
  // There are names for 0 to 14 only: 20 gives "20", or "20." when numbered, as the number is
  // already there.
  if (value >= 15) {
    if (!numbered) append(out, cap, number);
  } else {
    append(out, cap, txt_load(elem_value_text_ids[value]));
  }
  return 1;
}

namespace {

int ev_mark_piece_values(ENT_HEADER*, OMOD_WALK* walk) {
  const CNTR* r = solid_state.cntr_work;
  if (walk->type != OT_BREP || !r) return 3;
  if (!r->faces) return 1;  // a wire piece has no faces
  auto* carried = reinterpret_cast<std::uint8_t*>(walk->user[0]);
  // Faces are counted from 1 to nf inclusive; an entry without a ring marks nothing.
  for (int f = 1; f <= r->nf; ++f)
    if (r->faces[f].ring) carried[r->faces[f].material] = 1;
  return 1;
}

}  // namespace

int elem_body_values(ENT_HEADER* body, std::uint8_t carried[256]) {
  if (!body || body->type != OT_BREP) return 0;
  OMOD_WALK walk;
  omod_walk_init(&walk);
  walk.user[0] = reinterpret_cast<std::intptr_t>(carried);
  walk.element = &ev_mark_piece_values;
  return omod_walk_object(body, &walk) != 0 ? 1 : 0;
}
