/*
 * Holds the shared seam table, with every slot starting empty.
 */
#include "frame/window/window_seams.h"

FRAME_WINDOW_SEAMS frame_window_seams{};
