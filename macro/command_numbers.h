// The numbers of the core commands that the macro layer names itself: the
// command loop ends with quit and queues macros, the scanner recognises else,
// macro and setname inside a line, and cancel gets its handler here.
#pragma once

#include <cstdint>

constexpr std::int32_t kCommandQuit = 1;
constexpr std::int32_t kCommandMacro = 37;
constexpr std::int32_t kCommandSetname = 38;
constexpr std::int32_t kCommandElse = 102;
constexpr std::int32_t kCommandCancel = 2025;
