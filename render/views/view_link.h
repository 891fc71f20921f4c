// Linked views: two open views are linked along a screen direction when
// their device rectangles share that direction's extent (the same top and
// bottom edges: side by side, linked along y; the same left and right edges:
// one above the other, linked along x) and that screen axis of the one is
// the same axis, unit length and the same way, in the other (within 1e-6).
// Aligning puts the same window range (shifted by the offset between their
// origins along it) into the linked views; the linked zoom gives each group
// of linked views one scale, the largest any of them needs for the scene.
//
// A view whose window moved is drawn again and its history saved; for the
// others the pushed history is taken back. Main thread only.
#pragma once

// 1 when at least one view was aligned to view n; 0 for a closed view or
// when no view is linked to it (the zoom command then shows 13234).
int views_align_to(int n);
// Every open view zoomed to the scene extents, each linked group at one scale.
void views_zoom_linked();

// Whether views a and b are linked: 1 along x, 2 along y, 0 not; offset
// (may be null) is b's coordinate of a's origin along that axis.
int views_linked(int a, int b, double* offset);
