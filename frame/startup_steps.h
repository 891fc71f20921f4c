// The start-up step runner: the logo window runs the start-up steps one by
// one on its timer, showing after each the text that it carries; without a
// screen the ticks follow one another at once. Each text also goes to the
// journal.
#pragma once

#include <cstdint>

struct LOGO_STATE {
  std::int32_t cursor;          // the next step's index; 0 when all ran
  std::int32_t busy;            // a step is running
  std::int32_t result;          // 1 while every step succeeded
  std::int32_t progress;        // steps done
  std::int32_t progress_range;  // the steps and one
};
// The start-up steps' progress.
const LOGO_STATE& logo_state_value();

constexpr int LOGO_TEXT_MAX = 120;

// Runs every start-up step; a step that fails ends the program (fatal error
// 403). 1 when all ran.
int logo_show();
// One tick of the logo's timer: 1 while steps remain.
int logo_tick();
