// Slots of the views that a later layer fills at its start-up.
#pragma once

struct RENDER_VIEW_SEAMS {
  // Whether the magnifier is active: it divides the pick aperture by its factor. Empty: never.
  int (*view_loupe_active)() = nullptr;
  // The UCS axis (0, 1, 2) the work plane is normal to when none is stored.
  // Empty: 2, the z axis.
  int (*view_ucs_axis)() = nullptr;
  // Called for each view with an OpenGL panel when a clearing init runs. Empty: nothing.
  void (*view_hist_reset_display)(int view) = nullptr;
};
extern RENDER_VIEW_SEAMS render_view_seams;
