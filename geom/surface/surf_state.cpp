/*
 * Keeps the one process-wide record the body builders share, with helpers for its segment setting,
 * for error messages and for grids of sampled points. A grid gets its width first, is filled point
 * by point along the rows, and is then read by row and column. Appending does not touch the row
 * count, which the filler must set.
 */
#include "geom/surface/surf_state.h"

#include <string>

#include "core/msg/msg.h"
#include "core/msg/txt.h"

SURF_STATE surf_state{};

void surf_state_reset() { surf_state = SURF_STATE{}; }

int segment_count_set(int n) {
  if (n < 3 || n > 32766) {
    msg_show(12561, nullptr, 0);
    return 0;
  }
  surf_state.segment_count_setting = static_cast<std::int16_t>(n);
  return 1;
}

void modcmd_error_message(int code) {
  std::string text = txt_load(5209);
  if (code >= 1001 && code <= 1005) {
    text += txt_load(5181 + (code - 1001));
  } else if (code == 1006) {
    text += txt_load(5208);
  } else {
    text += txt_load(5186);
    text += std::to_string(code);
  }
  // The message line holds 254 characters.
  if (text.size() > 254) text.resize(254);
  msg_show(13001, text.c_str(), 0);
}

int surf_grid_init(SURF_GRID* grid, int cols) {
  grid->rows = 0;
  grid->cols = static_cast<std::int16_t>(cols);
  grid->points = BARR{};
  return barr_init(&grid->points, sizeof(GRID_PT));
}

// An element size of 0 marks a zeroed or already freed grid, so freeing twice, or before any init,
// does nothing.
void surf_grid_free(SURF_GRID* grid) {
  if (grid->points.element_size) barr_free(&grid->points);
  grid->points = BARR{};
  grid->rows = grid->cols = 0;
}

int surf_grid_append(SURF_GRID* grid, const D_POINT& p, std::uint16_t flags, std::uint8_t attr) {
  GRID_PT g{};
  g.p = p;
  g.flags = flags;
  g.tag = attr;
  return barr_append(&grid->points, &g);
}

GRID_PT* surf_grid_at(const SURF_GRID* grid, int r, int c) {
  if (r < 0 || c < 0 || c >= grid->cols) return nullptr;
  const std::int32_t i = r * grid->cols + c;
  // The limit is the number of stored points, not rows, so a grid can be read while it fills: with
  // 3 columns and 5 points, (1, 1) is index 4 and exists, (1, 2) is index 5 and gives null.
  if (i >= grid->points.count) return nullptr;
  return static_cast<GRID_PT*>(barr_at(&grid->points, i));
}
