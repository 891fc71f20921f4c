/*
 * Asks for one drawing attribute at a time and stores it when the answer differs from the value in
 * force. The questions about object defaults share defaults_step, which wraps the change in an
 * undo step. The background colour goes to the core colours instead and redraws the views. Line
 * type, line width and the two coefficients share one handler that tells them apart by the running
 * command's number.
 */
#include "commands/construct/attr_commands.h"

#include <cmath>
#include <cstdint>

#include "commands/drafting/dim_scale.h"
#include "frame/commands/cmdreg.h"
#include "geom/model/scene_state.h"
#include "macro/cmd_state.h"
#include "render/palette/palette.h"
#include "render/screen/screen_maps.h"
#include "scene/params/colours.h"
#include "scene/undo/undo.h"
#include "ui/prompts/value_prompts.h"

namespace {

constexpr std::int32_t kColor = 7, kBgColor = 1056, kLtype = 177, kLwidth = 178, kGrfCoeff = 1078, kValCoeff = 1084;
constexpr std::int32_t kDefaultsUndoKind = 14;
// Coefficients closer than this are the same.
constexpr double kCoeffSame = 1e-6;
constexpr int kLastPlainColour = 239;

// Records the defaults as they are, lets `change` set them and commits.
template <typename Fn>
void defaults_step(std::int32_t command, Fn&& change) {
  undo_begin_step(command);
  // Must come before the change, since undo brings back what is saved here.
  undo_save_object_data(kDefaultsUndoKind, nullptr);
  change(scene_state.ent_defaults);
  undo_commit_step();
}

int ask_line_type(std::int32_t command) {
  std::int16_t value = scene_state.ent_defaults.line_type;
  const int r = ask_line_type_index(&value);
  if (r == 3 && value != scene_state.ent_defaults.line_type)
    defaults_step(command, [&](ENT_DEFAULTS& d) { d.line_type = static_cast<std::uint8_t>(value); });
  return r;
}

int ask_graphic_coeff(std::int32_t command) {
  double value = scene_state.ent_defaults.line_scale;
  const int r = ask_length_or_factor(&value, 0);
  // The sign of the answer is dropped on storing: with 1 in force, -2 stores 2.
  if (r == 3 && std::fabs(value - scene_state.ent_defaults.line_scale) >= kCoeffSame)
    defaults_step(command, [&](ENT_DEFAULTS& d) { d.line_scale = std::fabs(value); });
  return r;
}

int ask_value_coeff(std::int32_t command) {
  const double old = scene_state.ent_defaults.value_coeff;
  // The stored coefficient is the reciprocal of the scale the user sees: 0.02 is offered as 50,
  // and an answer of 100 stores 0.01. A coefficient of 1e-6 or less offers 1, which avoids
  // dividing by zero.
  double scale = old > kCoeffSame ? 1 / old : 1;
  const int r = dim_scale_prompt(&scale, scale);
  // The prompt refuses a scale of nearly 0.
  if (r != 3 || std::fabs(scale) < kCoeffSame) return r;
  const double coeff = 1 / std::fabs(scale);
  if (std::fabs(coeff - old) >= kCoeffSame) defaults_step(command, [&](ENT_DEFAULTS& d) { d.value_coeff = coeff; });
  return r;
}

int ask_width(std::int32_t command) {
  std::int16_t value = scene_state.ent_defaults.line_width;
  const int r = ask_line_width(&value);
  if (r == 3 && value != scene_state.ent_defaults.line_width)
    defaults_step(command, [&](ENT_DEFAULTS& d) { d.line_width = static_cast<std::uint8_t>(value); });
  return r;
}

}  // namespace

int cmd_color() {
  int value = scene_state.ent_defaults.colour;
  const int r = ask_colour_index(&value, 0);
  // The range test comes before the narrowing to one byte. An answer outside 0 to 239 changes
  // nothing, though 3 is still returned.
  if (r == 3 && value >= 0 && value <= kLastPlainColour && value != scene_state.ent_defaults.colour)
    defaults_step(kColor, [&](ENT_DEFAULTS& d) { d.colour = static_cast<std::uint8_t>(value); });
  return r;
}

int cmd_bgcolor() {
  int value = core_colours.clr_curr_vp;
  const int r = ask_colour_index(&value, 0);
  if (r == 3 && value >= 0 && value <= kLastPlainColour && value != core_colours.clr_curr_vp) {
    core_colours.clr_curr_vp = static_cast<std::uint8_t>(value);
    // The palette is told of the new background before the views are redrawn with it.
    pal_view_backgrounds_chosen();
    view_refresh_all();
  }
  return r;
}

int cmd_line_attr() {
  const std::int32_t command = cmd_state.current;
  switch (command) {
    case kLtype: return ask_line_type(command);
    case kGrfCoeff: return ask_graphic_coeff(command);
    case kValCoeff: return ask_value_coeff(command);
    // Serves lwidth, the one remaining word registered for this handler.
    default: return ask_width(command);
  }
}

void attr_words_set_handlers() {
  cmd_set_handler(kColor, &cmd_color);
  cmd_set_handler(kBgColor, &cmd_bgcolor);
  for (std::int32_t word : {kLtype, kLwidth, kGrfCoeff, kValCoeff}) cmd_set_handler(word, &cmd_line_attr);
}
