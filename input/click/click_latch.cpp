/*
 * Holds one waiting click in a global record, where a new click overwrites the last, and pumps
 * window events in bounded passes.
 */
#include "input/click/click_latch.h"

#include "core/app/app_record.h"
#include "frame/window/frame_host.h"

INP_CLICK inp_click{};

namespace {
constexpr std::uint8_t kPendingClick = 2;
}

void inp_click_set(int x, int y, std::uint16_t keys) {
  inp_click.pending = 1;
  inp_click.from_view = 1;
  inp_click.x = static_cast<std::int16_t>(x);
  inp_click.y = static_cast<std::int16_t>(y);
  inp_click.keys = keys;
  if (ui_record) ui_record->pending_flag = kPendingClick;
}

// Position and keys keep their old values, so they mean something only while pending is set.
void inp_click_clear() {
  inp_click.pending = 0;
  inp_click.from_view = 0;
}

int inp_pump_messages(int n) {
  for (int i = 0; i < n; ++i)
    if (!frame_host().pump_pass()) return 0;
  return 1;
}
