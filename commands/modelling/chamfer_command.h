// The command chamfer: two lines joined by a line across their corner, given
// by two distances from the corner or by a distance and an angle, the lines
// optionally trimmed to it; and its options dialog.
#pragma once

// The settings, kept for the run.
struct CHAMFER_SETTINGS {
  double first = 2.0;
  double second = 2.0;
  double angle_distance = 2.0;
  double angle = 0.78539816339744830962;  // radians
  int angle_mode = 0;
  int trim = 0;
};
extern CHAMFER_SETTINGS chamfer_settings;

int cmd_chamfer();
// The dialog "ChamferOptions": 3 accepted (the values stored), 0 cancelled.
int chamfer_options_dialog();

void chamfer_set_handlers();
