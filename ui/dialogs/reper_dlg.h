// The view direction dialog ("Reper") over a camera record: the direction's
// elevation and azimuth (or the twist about it) set with two scroll bars, an
// axis cross showing the three axes as seen along the direction, the
// direction's components and the twist in degrees. The `view` command edits
// its camera record with it, "NewReper" its direction frame record (whose
// Cancel also shows the frame the dialog started with again).
#pragma once

#include <cstdint>
#include <string>

#include "geom/kernel/viewdef.h"
#include "platform/ui/ui.h"

enum : int {
  REPER_ELEVATION_BAR = 581,  // vertical, 0..180
  REPER_SECOND_BAR = 591,     // horizontal, 0..360: azimuth (mode 0) or twist (mode 1)
  REPER_PREVIEW = 479,
  REPER_X = 101, REPER_Y = 102, REPER_Z = 103, REPER_TWIST = 104,
  REPER_SWITCH = 431,
  REPER_APPLY = 201,
  REPER_HELP = 80,
};
// A record with this flag is never applied to a view.
constexpr std::uint8_t REPER_NOT_APPLIED = 0x10;

// The three angles (radians) the dialog starts from for a direction (eye
// minus target, any length) and the record's twist: a direction along z
// keeps its twist in the azimuth. Elevation in [-π/2, π/2], azimuth and
// twist in [0, 2π).
struct REPER_ANGLES {
  double elevation = 0, azimuth = 0, twist = 0;
};
REPER_ANGLES reper_angles_from(const D_POINT& direction, double twist);
// The scroll positions of the angles: the elevation's, and the second bar's
// for the mode (0 azimuth, 1 twist).
int reper_elevation_position(double elevation);
int reper_second_position(const REPER_ANGLES& a, int mode);
// A scroll code (SB_*) on a bar at pos with that maximum; *beep when the bar
// was already at the end it was moved towards.
int reper_scroll(unsigned code, int pos, int thumb, int maximum, bool* beep);
// The unit direction of an elevation and azimuth.
D_POINT reper_direction(double elevation, double azimuth);
// A number as the dialog's fields show it: 3 decimals, C locale, no blanks.
std::string reper_number_text(double value);

// Which record the dialog edits.
enum class ReperRecord { camera, frame };
// Runs the dialog over the main window for the record: 3 when confirmed (the
// record then holds the new direction and twist), 0 otherwise.
int reper_dialog_run(VIEW_CAMERA* record, ReperRecord kind);
// Turns the current view to the record (its previous state kept in the
// view's history) and draws it again: 1, 0 for a record that is never
// applied, no current view or a record the view refuses.
int reper_apply_to_view(const VIEW_CAMERA* record);

// The axis cross for the angles into a rectangle of a surface: the axes
// pointing away first, then the near ones, each with its letter.
void reper_draw_axes(plat::Surface2D& surface, const plat::UiRect& rect, const REPER_ANGLES& angles);
// One axis (0 x, 1 y, 2 z) of the pass (1 far, 0 near); 1 when it was drawn.
// The line goes pixel by pixel through reper_axes_pixel.
int reper_draw_axis(plat::Surface2D& surface, const plat::UiRect& rect, int pass, int axis, const REPER_ANGLES& angles);
// Sets one pixel (0x00BBGGRR) of the preview picture being drawn, pixels
// outside the preview's rectangle (right and bottom inclusive) left out;
// always 1, so that a line goes on to its end.
int reper_axes_pixel(int x, int y, int colour);
