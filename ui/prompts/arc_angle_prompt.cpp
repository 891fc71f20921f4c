/*
 * Asks for an arc's angle until something other than the option answers, and changes the record
 * and the caller's angle only for a typed value.
 */
#include "ui/prompts/arc_angle_prompt.h"

#include <cstdint>

#include "core/msg/txt.h"
#include "geom/model/conv_walk.h"
#include "macro/scanner.h"
#include "ui/prompts/point_value.h"

int arc_angle_prompt(ARC_RECORD* arc, double* angle, ReqPointFn preview) {
  static const std::int32_t kOptions[] = {17311, 0x7fff};
  for (;;) {
    // Reloaded each round, so a redraw starts again from the caller's angle.
    double value = *angle;
    const int r = req_get_point_ex(1, nullptr, kOptions, txt_load(15858), 0x20, nullptr, preview,
                                   nullptr, &value);
    if (r == REQ_KEYWORD) continue;  // the option only redraws: ask again
    if (r == REQ_LABEL) {
      *angle = value;
      arc->angle = value;
      if (preview) preview(0, 0);
    }
    return r;
  }
}
