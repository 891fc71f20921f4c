/*
 * Writes coordinates as text, keeps the labels and numbers of the running request in inp_req, and
 * rounds values and points to the steps held in macro_state. Labels are set before their numbers,
 * because the number count is held to the label count; the default text is then built from both.
 * The snapping functions only read their settings and leave the value unchanged when switched off.
 */
#include "macro/input_aids.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/text/numbers/numtext.h"
#include "geom/kernel/lines.h"
#include "input/numtext.h"
#include "input/point_state.h"
#include "macro/request.h"
#include "platform/text/numfmt.h"
#include "render/views/view_rec.h"

char* fmt_fixed_c(double value, int width, int decimals, char* out, int size) {
  // The sign is looked for in the printed text, since rounding decides it: -0.0004 with three
  // decimals prints as -0.000 and is written again from 0.0.
  plat::c_snprintf(out, static_cast<std::size_t>(size), "%*.*f", width, decimals, value);
  // A coordinate a hair below zero is echoed as zero, not "-0.000".
  if (text_is_negative_zero(out)) plat::c_snprintf(out, static_cast<std::size_t>(size), "%*.*f", width, decimals, 0.0);
  return out;
}

char* fmt_point_c(const D_POINT* point, char* out) {
  // Each coordinate is cut to fit the room of the three.
  char x[20], y[20], z[20];
  fmt_fixed_c(point->x, 8, 3, x, sizeof x);
  fmt_fixed_c(point->y, 8, 3, y, sizeof y);
  fmt_fixed_c(point->z, 8, 3, z, sizeof z);
  // Three texts of at most 19 characters, two separators of 2 and the terminator make 62 bytes,
  // within FMT_POINT_SIZE.
  std::snprintf(out, FMT_POINT_SIZE, "%s, %s, %s", x, y, z);
  return out;
}

void req_set_value_labels(int n, const char* label1, const char* label2, const char* label3) {
  const char* given[REQ_VALUE_LABELS] = {label1, label2, label3};
  const int count = std::clamp(n, 0, REQ_VALUE_LABELS);
  inp_req.label_count = static_cast<std::int16_t>(count);
  for (int i = 0; i < count; ++i) inp_req.labels[i] = given[i] ? given[i] : "";
  // Fewer labels drop the numbers beyond them: three numbers under one new label leave one.
  inp_req.number_count = std::min(inp_req.number_count, inp_req.label_count);
}

void req_set_default_numbers(int n, const double* values) {
  const int count = std::clamp(n, 0, static_cast<int>(inp_req.label_count));
  inp_req.number_count = static_cast<std::int16_t>(count);
  if (count > 0) std::memcpy(inp_req.numbers, values, sizeof(double) * static_cast<std::size_t>(count));
}

int req_default_text_build(int, int, char* text) {
  text[0] = '\0';
  if (inp_req.label_count <= 0) return 0;
  std::size_t used = 0;
  auto append = [&](const char* part) {
    // One byte is kept back for the terminator; a part that does not fit is cut.
    const std::size_t n = std::min(std::strlen(part), REQ_DEFAULT_TEXT_SIZE - 1 - used);
    std::memcpy(text + used, part, n);
    used += n;
    text[used] = '\0';
  };
  for (int i = 0; i < inp_req.label_count; ++i) {
    append(inp_req.labels[i]);
    char number[TEXT_NUMBER_SIZE];
    if (i < inp_req.number_count) {
      // The default decimals, as wide as the number needs.
      text_format_number(inp_req.numbers[i], -1, num_length_decimals, 1, 0, 0, number);
      append(std::strlen(number) >= 11 ? "*****" : number);
    } else {
      append(num_text_unknown(number));
    }
  }
  return 1;
}

void snap_grid_reset() { macro_state.snap_grid = {{10, 15 * GEO_PI / 180}, 0, 0, {}, 10}; }

void snap_round_value(int axis, double* value) {
  if (axis < 0 || axis > 1 || !macro_state.snap_grid.snap_on) return;
  const double step = macro_state.snap_grid.snap_step[axis];
  if (step < geo_tolerance) return;
  *value = num_round_to_step(*value, step);
}

int snap_point_to_grid(const D_POINT* in, D_POINT* out) {
  *out = *in;
  // The mask folds the view index onto four flags, so index 5 reads flag 1.
  if (!macro_state.snap_grid.grid_on || !views_state.view_current || !macro_state.snap_grid.grid_view[views_state.view_current_index & 3])
    return 0;
  const double step = macro_state.snap_grid.grid_step;
  if (inp_point_state.ortho) {
    const D_POINT from = inp_point_state.last_point;
    // Equal moves count as along y. From (0, 0) to (23, 4) the x move is larger, so x is rounded
    // while y and z stay those of the last point.
    const bool along_x = std::fabs(in->x - from.x) > std::fabs(in->y - from.y);
    *out = from;
    if (along_x)
      out->x = num_round_to_step(in->x, step);
    else
      out->y = num_round_to_step(in->y, step);
    return 1;
  }
  *out = {num_round_to_step(in->x, step), num_round_to_step(in->y, step), num_round_to_step(in->z, step)};
  return 1;
}
