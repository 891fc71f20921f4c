// A scene for the pick prompts: the object model and an empty scene, views 1
// and 2 side by side over the Scene client (view 1 current), and lines put
// into view 1's display list as the drawing layer records them, each with
// its display entry, so picks find them and replays draw them.
#pragma once

#include <string>
#include <vector>

#include "input/select/sel_req.h"
#include "macro/tests/macro_scene_env.h"
#include "render/displist/displist.h"
#include "render/displist/dl_format.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"
#include "ui/select/hover_pick.h"
#include "ui/select/pick_prompt.h"

namespace pick_test {

// A line between two screen points of the current view, in the scene and in
// the view's display list (the list's end mark rewritten after it).
inline ENT_HEADER* drawn_line(int x0, int y0, int x1, int y1, std::uint8_t colour = 7) {
  D_POINT a{}, b{};
  view_unproject_point(static_cast<std::int16_t>(x0), static_cast<std::int16_t>(y0), &a);
  view_unproject_point(static_cast<std::int16_t>(x1), static_cast<std::int16_t>(y1), &b);
  D_POINT wa{}, wb{};
  view_view_to_world(&a, &wa);
  view_view_to_world(&b, &wb);
  ENT_HEADER* e = obj_alloc(OT_LINE);
  *ent_data_as<LINE_DATA>(e) = LINE_DATA{wa, wb};
  e->colour = colour;
  lst_append_in_slot(0, &scene_state.scene_objects, e);
  BSTREAM* list = &views_state.view_current->display_list;
  const bool first = !list->write_chunk;
  BSTREAM_POS at = bstream_tell(list);
  std::uint8_t p[16];
  dl_encode_object({e, e->type, colour, 0, 0}, p);
  dl_put_record(list, DL_OBJECT, p);
  if (first) at = {static_cast<BSTREAM_CHUNK*>(list->chunks.first), BSTREAM_HEAD};
  e->view_pos[views_state.view_current_index] = DL_POS{at.chunk, at.offset, 0};
  const float s[4] = {static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(b.x),
                      static_cast<float>(b.y)};
  dl_encode_segment(s, p);
  dl_put_record(list, DL_SEGMENT, p);
  displist_put_end(list);
  return e;
}

inline void reset_picking() {
  sel_req = SEL_REQ{};
  sel_reset_request();
  sel_state.reject_message = 0;
  sel_state.remove_mode = 0;
  hover_pick_state.hover_pick_mode = {};
  hover_pick_state.hover_picks = HOVER_PICKS{};
  hover_pick_state.hover_highlight = 2;
  hover_pick_seams.hover_picked_objects_hook = nullptr;
}

}  // namespace pick_test
