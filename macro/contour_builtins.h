// The contour built-ins: a curve object seen as a contour.
//
// contstatus (442): the curve's kind bits (0x8, closed 0x10, 0x1000), its
// convexity when closed and a polyline's region bit, written as numbers into
// elements 1..5 as far as the array reaches; the count written, 0 for an
// object that is no curve.
// contnorm (424), contnormucs (425): the contour's normal turned towards the
// given direction (world or user coordinates) replaces it; the sign of their
// dot product, or 2 (no Path or PolyLine), 3 (not closed and flat), 4 (no
// plane) with nothing written.
#pragma once

int contour_builtin(int code, int count, void* arguments);
// Sets the handler on its three rows of the built-in table.
void mac_contour_builtins_install();
