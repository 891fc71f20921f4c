/*
 * Holds one marked object and draws it as an overlay of the views. Setting a mark stores the
 * object and its mode bits in the shared state, installs the drawing callback and has the overlays
 * captured again; the callback then reads that state, walks the object in a blink colour and adds
 * axis labels as the bits ask. Clearing a mark resets object, mode and callback together.
 */
#include "render/views/mark_overlay.h"

#include "geom/model/o_entity.h"
#include "geom/model/o_model.h"
#include "render/aux/aux_draw.h"
#include "render/redraw/redraw.h"

MARK_STATE mark_state;

namespace {

constexpr std::uint8_t kBlinkSecond = 254, kBlinkFirst = 252;

int mark_label_default(int selector, const D_POINT* at, const D_POINT*, const char* text, int size,
                       const std::uint8_t colours[3]) {
  // The size is reduced to a yes or no: with label_size 22 the owner's labels pass 22 and get 1,
  // while the object's own pass 20 and get 0.
  return view_draw_text_all(selector, at, text, 1, colours, size > MARK_LABEL_SIZE_DEFAULT ? 1 : 0);
}

// Labels X, Y, Z at the frame's unit points, with its origin as the base.
int mark_frame_labels(int selector, const MAT4& frame, int size, const std::uint8_t colours[3]) {
  static const char* const kNames[3] = {"X", "Y", "Z"};
  // The unit points by the bit masks 4, 2, 1 and the origin by 0.
  const int masks[4] = {4, 2, 1, 0};
  D_POINT p[4];
  for (int i = 0; i < 4; ++i) {
    const D_POINT local = {(masks[i] & 4) ? 1.0 : 0.0, (masks[i] & 2) ? 1.0 : 0.0, (masks[i] & 1) ? 1.0 : 0.0};
    mat4_xform_point(&frame, &local, &p[i]);
  }
  auto draw = mark_state.draw_label ? mark_state.draw_label : &mark_label_default;
  for (int i = 0; i < 3; ++i)
    if (!draw(selector, &p[i], &p[3], kNames[i], size, colours)) return 0;
  return 1;
}

// Switching off clears whatever is marked without comparing it with object, which still must not
// be null.
void mark_set(ENT_HEADER* object, int on, std::uint16_t mode) {
  if (!object) return;
  if (on) {
    mark_state.object = object;
    mark_state.mode = mode;
    redraw_seams.overlay = &mark_object_draw;
  } else {
    mark_state.object = nullptr;
    mark_state.mode = 0;
    redraw_seams.overlay = nullptr;
  }
  redraw_recapture();
}

}  // namespace

void mark_object_set(ENT_HEADER* object, int on) { mark_set(object, on, MARK_HIGHLIGHT); }

void mark_object_set_axes(ENT_HEADER* object, int on) {
  if (object && on) {
    const int size = mark_state.axis_text_size;
    // label_size is one byte, so a size outside 1..255 falls back to 20; 300 would otherwise wrap
    // to 44. mark_object_set_owner_axes uses label_size as it was last left.
    mark_state.label_size = static_cast<std::uint8_t>(size > 0 && size < 256 ? size : MARK_LABEL_SIZE_DEFAULT);
  }
  mark_set(object, on, MARK_HIGHLIGHT | MARK_AXES);
}

void mark_object_set_owner_axes(ENT_HEADER* object, int on) {
  mark_set(object, on, MARK_HIGHLIGHT | MARK_AXES | MARK_OWNER_AXES);
}

int mark_object_axes(int selector, ENT_HEADER* object, int with_owner) {
  MAT4 frame;
  int mirror = 0;
  // An owner without a frame is passed over, whereas the object's own frame is required.
  if (with_owner && object->owner && omod_object_frame(object->owner, &frame, &mirror)) {
    const std::uint8_t colours[3] = {mark_state.owner_colour, mark_state.owner_colour2, mark_state.owner_colour};
    if (!mark_frame_labels(selector, frame, mark_state.label_size, colours)) return 0;
  }
  if (!omod_object_frame(object, &frame, &mirror)) return 0;
  const std::uint8_t own[3] = {14, 239, kBlinkFirst};
  return mark_frame_labels(selector, frame, mark_state.label_size - 2, own);
}

void mark_object_draw(int selector) {
  ENT_HEADER* object = mark_state.object;
  if (!object) return;
  if (mark_state.mode & MARK_HIGHLIGHT) {
    redraw_state.button_key_mode = 1;
    redraw_poll_reset();
    view_draw_object_walk(object, selector, kBlinkSecond);
    redraw_state.button_key_mode = 0;
  }
  if (mark_state.mode & MARK_AXES) mark_object_axes(selector, object, (mark_state.mode & MARK_OWNER_AXES) != 0);
}
