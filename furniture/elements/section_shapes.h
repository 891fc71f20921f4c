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
// points (the arc's centre line at the arc's start, 100 along the axis, and
// the centre's foot on the panel), the arc length ratio (the arc's angle) and
// the radius. The rise decides the side: below -0.1 the panel bends
// downward. Shape 4 is an arc of the chord and rise; shape 5 the same arc
// after a straight run of the first run's length (its direction by whether
// the arc turns less than half round). Other shapes, or a rise under 0.1,
// give 0.
struct PanelBent;
struct MAT4;
struct D_POINT;
struct PNL_WORK;
int BendAxis(double thickness, const MAT4* matrix, D_POINT points[3], const PanelBent* record, double* ratio,
             double* radius);
// The way a bent panel's material runs round its bend (the size that is
// developed: the width along x, or the height along y with the axis flag),
// 100 long; the bend axis lies square to it.
D_POINT BendRunDirection(const PanelBent* record);
// The mat4_scale_axis axis that mirrors a bend of runs across its bend axis
// (along the run, which swaps the runs' sides).
int BendMirrorScaleAxis(const PanelBent* record);
// Radius and developed length of the arc of a bent panel (shapes 4 and 5)
// from its chord and rise; 0 when the rise is within 0.1 of none or the chord
// is not positive.
int PanelBentSizes(const PanelBent* record, double* radius, double* developed);
// The bend record (PanelBendRecord) and its axis as BendAxis gives it; 1 or 0.
int BendAxisOfItem(PNL_WORK* work, const MAT4* matrix, D_POINT points[3], PanelBent* record, double* ratio,
                   double* radius);
// The body generator of item kind 100, run on the built Panel object (first)
// of the record: the Panel's flat bodies bent round the bend axis (through
// the curve and body conversions), moved down by the thickness when bent
// downward, turned about the axis by half the arc's angle, mirrored across it
// for shape 5 with its option; they replace the flat ones. 0, with the
// Panel as it was, when the axis cannot be had or a body cannot be bent.
int BendBody100(void* work, void* panel, void* corners, int mode);
// The treatment carrying a bend record, named "ObPanBend#..." and made once
// per record; its id, 0 for shapes other than 4 and 5.
std::int32_t panel_bend_item(const PanelBent* bend);

// The module settings record (132 bytes) the macro built-ins read.
constexpr int ELEM_SETTINGS_BYTES = 132;
extern std::uint8_t elem_module_settings[ELEM_SETTINGS_BYTES];

// Registers the shape generators and the bend body generator (kind 100, data
// of 44 bytes), fills the settings record, makes the current panel
// description anew and fills the straight profile builder.
void ElemModuleSetUp();
