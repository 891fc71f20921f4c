#pragma once

#include <cstdint>

#include "platform/ui/ui.h"

// A view font and its settings.
struct FONT_RECORD {
  plat::LogFont font;
  std::int32_t value_a;
  std::int32_t value_b;
  std::int32_t extra[3];
  std::int32_t size_step;  // 1..10
};
