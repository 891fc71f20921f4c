// The furniture module's shape generators for panel items (slots and edge
// shapes), registered as shape kinds 600 to 603, and the module's set-up.
// Each takes a block of doubles and gives an outline in the item's plane, or
// null for a block too short or sizes below their limits.
#pragma once

#include <cstdint>

struct CONTOUR;

// 600: the circular segment of chord x and depth y below the x axis. A z
// beyond the tolerance adds shoulders of radius |z| joining the arc to the
// axis (outward for z > 0, inward for z < 0, within 5|z| of the chord's
// ends) and a strip 5 high above the axis between them. Blocks of 16 to 23
// bytes take z = 0.
CONTOUR* ShapeSegment600(std::int32_t size, const void* params, CONTOUR* out, std::int32_t* made);
// 601: an x by y rectangle below the x axis, centred on x = 0; z < 0 rounds
// its four corners by |z|, z > 0 its lower corners and opens its upper ones
// outward in quarter arcs, standing 5 above the axis over x + 2z.
CONTOUR* ShapeRect601(std::int32_t size, const void* params, CONTOUR* out, std::int32_t* made);
// 602: the rectangle from (-z, -y) to (x, 0) (panel slots).
CONTOUR* ShapeQuad602(std::int32_t size, const void* params, CONTOUR* out, std::int32_t* made);
// 603: an edge shape of width a and height b with inner radii c and d;
// every value at least 0.1 and c + d at most a - 0.1 and b - 0.1.
CONTOUR* ShapeEdge603(std::int32_t size, const void* params, CONTOUR* out, std::int32_t* made);

// The bend axis of a bent panel of thickness t placed by the matrix: three
// points (the arc's centre line at the panel's start, 100 along the axis, and
// the centre's foot on the panel), the arc length ratio and the radius. The
// rise decides the side: below -0.1 the panel bends downward. Arcs of shape 4
// only; other shapes (shape 5 included, not built yet) give 0.
struct PanelBent;
struct MAT4;
struct D_POINT;
int BendAxis(double thickness, const MAT4* matrix, D_POINT points[3], const PanelBent* record, double* ratio,
             double* radius);
// Radius and developed length of a bent panel of shape 4 from its chord and
// rise; 0 when the rise is within the tolerance of none or the chord is not
// positive.
int PanelBentSizes(const PanelBent* record, double* radius, double* developed);

// The module settings record (132 bytes) the macro built-ins read.
constexpr int ELEM_SETTINGS_BYTES = 132;
extern std::uint8_t elem_module_settings[ELEM_SETTINGS_BYTES];

// Registers the shape generators, fills the settings record and makes the
// current panel description anew.
void ElemModuleSetUp();
