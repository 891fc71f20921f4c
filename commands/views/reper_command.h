// NewReper: the direction frame (a direction with a twist about it) set in
// the view direction dialog and shown in the current view. A developer
// command: registered only in developer mode.
#pragma once

#include <cstdint>

#include "geom/kernel/viewdef.h"

constexpr std::int32_t CMD_NEW_REPER = 237;

// The frame the command edits; it lives as long as the process.
extern VIEW_CAMERA reper_frame_record;

// 3 when the frame was confirmed (the current view then looks along it), 0
// when the dialog was cancelled.
int cmd_newreper();
