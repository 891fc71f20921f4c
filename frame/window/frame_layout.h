// The frame's layout: its client area below the separator line, shared by the
// panel areas and the MDI client.
#pragma once

// Lays the frame out again: the panel areas take their share of the client
// area, the MDI client the rest, and every child is drawn anew.
void frame_layout();
