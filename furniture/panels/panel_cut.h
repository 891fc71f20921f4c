// The panels' side of the parametric-object engine's cut step.
#pragma once

// Fills the engine's panel slots (the cut step's panel read, contour
// operation, rebuild and material); uninstall empties them.
void panel_cut_install();
void panel_cut_uninstall();
