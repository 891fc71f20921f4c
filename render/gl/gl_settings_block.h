// The 13-byte rendering-settings block and its presets, which the back end
// keeps in its state and the settings unit loads, stores and probes.
#pragma once

#include <cstdint>

struct GL_SETTINGS {
  std::uint8_t b[13];
};
inline constexpr GL_SETTINGS gl_settings_defaults = {{1, 2, 2, 0, 0, 0, 6, 0, 1, 2, 3, 4, 5}};
inline constexpr GL_SETTINGS gl_presets[4] = {
    {{1, 2, 2, 0, 0, 0, 6, 0, 1, 2, 3, 4, 5}},
    {{1, 2, 2, 1, 1, 0, 6, 0, 1, 2, 3, 4, 5}},
    {{1, 2, 2, 4, 1, 0, 6, 0, 1, 2, 3, 4, 5}},
    {{1, 2, 2, 2, 2, 0, 6, 0, 1, 2, 3, 4, 5}},
};

enum : std::uint8_t {
  GLS_BLUE_FIRST = 0x01, GLS_PACKED = 0x02, GLS_REVERSED = 0x04, GLS_NO_PBUFFER = 0x08, GLS_BUFFER_SWITCH = 0x10,
};
