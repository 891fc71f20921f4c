/*
 * Holds the surface table's function pointer, empty until it is set.
 */
#include "input/snap/osnap_surface.h"

int (*osnap_surface_of)(const PICK_HIT* pick, OSNAP_SURFACE* out, MAT4* body_matrix) = nullptr;
