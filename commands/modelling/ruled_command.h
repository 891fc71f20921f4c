// The command word ruled (1061): a ruled surface between two picked curves
// (Line, Circle, Arc, Path, Spline). Each curve gets a start point (an open
// one at the end nearer the pick, a closed one where the user points on it)
// and a direction shown by an arrow; undo (17007) takes the last pick back,
// 17263 and 17433 turn the last curve round. Then the surface number (1 to
// 10, the larger of the curves' own values by default; Enter opens the
// options dialog) and, for two closed curves, whether to close the surface.
// 3 when the surface was added (one undo step 1061), 0 after a failure, else
// the result that ended a prompt. Nothing carries over between runs.
#pragma once

#include <cstdint>

#include "geom/kernel/vec.h"

struct ENT_HEADER;

struct RULED_PICK {
  ENT_HEADER* curve;
  D_POINT start;
  double param;   // 0 or 1 on an open curve; the nearest point's on a closed one
  int reversed;
};
// The command's state, left as the last run ended (for the options dialog and the tests).
struct RULED_STATE {
  RULED_PICK picks[2];
  int count;
  std::int16_t number;   // the surface number, 1..10
  int closed_option;
};
extern RULED_STATE ruled_state;

// The start of an open curve: the end nearer the pick as the view shows it
// (the end when equally near: start parameter 1, reversed); without a pick
// the curve's own start. 1, or 0 when the curve has no ends.
int ruled_open_start(ENT_HEADER* curve, const D_POINT* pick, RULED_PICK* out);
// Asks a point (prompt 15759) and takes the curve's point nearest to it. 1,
// or 0 when no point was given or none was found.
int ruled_pick_start_on_closed(ENT_HEADER* curve, D_POINT* start, double* param);
// The arrow of the curve's direction at the start (turned when reversed); 0
// (message 13004) when the direction cannot be found.
int ruled_show_direction(ENT_HEADER* curve, const D_POINT* start, int reversed);
// The surface number's check: 1..10, else message 13001 with text 5147.
int ruled_number_check(double value);
// The default surface number of a curve: a Spline's degree, 2 otherwise.
int ruled_curve_number(const ENT_HEADER* curve);
// "DlgBox": the number as a choice of 1..10 and the closed check box
// (enabled for two closed curves only). 3 when accepted, else 0.
int ruled_options_dialog(int closed_count);

int cmd_ruled();
void ruled_command_set_handler();
