// Allowance and edge band contours of panels: a panel outline moved element
// by element by the machining allowance or the band thickness its elements
// carry, the open ends of a run of elements shortened or lengthened, and the
// edge bodies (butts and bands) swept along the outline with their corners
// cut so that neighbouring bodies meet without gap or overlap.
//
// An element's property is the panel's treatment assignment on its item and
// side (the element's tag, item + 1000 x side): kind 1 butt, 2 band, 3
// allowance. It counts only when the treatment is of that kind. A band's or
// butt's treatment holds the 28-byte edge body record (factor, offset, flag
// word, section number) and its section outline; an allowance's holds the
// allowance (8 bytes). Offsets are signed: negative moves an element into
// the panel, positive out of it, whichever way the outline runs.
//
// Failures: an offset that gives no contour or several shows its message
// ("Эквидистанта для припуска не построена !", "Эквидистанта для кромки не
// построена !") and leaves the contour as it was; a corner or end that cannot
// be built drops that body only. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "geom/curves/contour.h"
#include "geom/curves/contour_prim.h"
#include "geom/model/o_list.h"

struct ENT_HEADER;
struct PNL_WORK;

// Property kinds the handlers read.
enum : std::int32_t { EDGE_PROP_BUTT = 1, EDGE_PROP_BAND = 2, EDGE_PROP_ALLOWANCE = 3 };
// Bits of a property's flag byte (the low byte of its record's flag word).
enum : std::uint8_t {
  EDGE_FLAG_INWARD = 0x01,      // a band offsets the outline inwards
  EDGE_FLAG_COPY_ITEM = 0x02,   // the attached item is copied into the result list
  EDGE_FLAG_OTHER_FACE = 0x04,  // the height is measured from the other face
  EDGE_FLAG_CUT_ITEM = 0x08,    // the attached item is cut by the item cuts
};

struct EDGE_PROP {
  std::int32_t id = 0;  // the treatment; 0 none
  std::uint8_t flags = 0;
  double value = 0;  // allowance, or how far the band's or butt's section stands out of the edge
};

// The edge body record of a band or butt treatment.
constexpr int EDGE_BODY_RECORD_BYTES = 28;
struct EDGE_BODY_RECORD {
  double factor = 0;  // height = factor x panel thickness + offset
  double offset = 0;
  std::int32_t flags = 0;
  std::int32_t section = 0;  // the treatment whose outline is the section; 0 the treatment itself
};

// One line or arc of an outline, in the outline's plane coordinates.
struct EDGE_ELEMENT {
  CNT_PRIM prim{};
  std::uint32_t code = 0;
  std::uint8_t attribute = 0;
};

// A corner between element i and i + 1: kind 0 none, 1 a body ending on a
// neighbour without one, 2 equal bodies mitred, 3 the second runs through, 4
// the first runs through, 5 unequal bodies mitred.
struct EDGE_CORNER {
  int take = 0;
  D_POINT point{}, direction{};  // the first element's end and end direction
  std::int32_t element = 0;      // the first element's index
  EDGE_PROP first, second;
  double angle = 0;  // between the two elements at the corner, signed; +-pi straight on
  std::int32_t kind = 0;
};

// A cut at an end of an edge body, in the panel plane: kind 1 along the line
// through the point at angle value (radians) from square to the direction,
// kind 2 square to the direction at value beyond the point; what lies
// beyond (along direction) goes. Kind 0: no cut.
struct EDGE_END_CUT {
  std::int32_t kind = 0;
  double value = 0;
  D_POINT point{}, direction{};
};

// Property reads: 1 with the property, else 0 and a cleared record.
int edge_prop_get(const PNL_WORK* panel, std::uint32_t code, std::int32_t kind, EDGE_PROP* out);
int edge_body_record_get(std::int32_t treatment, EDGE_BODY_RECORD* out);

// The per-element distance callbacks of the offsets.
using EdgeDistanceFn = double (*)(const PNL_WORK* panel, std::uint32_t code);
double AllowanceOffset(const PNL_WORK* panel, std::uint32_t code);
double EdgeOffsetInward(const PNL_WORK* panel, std::uint32_t code);
double EdgeOffsetOutward(const PNL_WORK* panel, std::uint32_t code);

// The contour offset element by element into a list of contour records (a
// block array of CONTOUR, initialised here); the pieces keep the code and
// attribute of the element they come from. The number of contours; -1 when
// the offset cannot be made. No element moving gives one plain copy.
std::int32_t edge_offset_by_element(const CONTOUR* c, BARR* out, const PNL_WORK* panel, EdgeDistanceFn distance);

// 1 when the contour was replaced by its offset; 0 with the message when
// none or several result, 0 silently when the contour cannot be read.
int OffsetByAllowance(CONTOUR* c, PNL_WORK* panel);
// Kind 1 offsets the inward bands, 2 the outward ones; after kind 1, unless
// the re-entry switch is set, the band bodies of every element are built
// into the panel's attached objects, which are then sorted bodies first.
int OffsetByEdgeBand(CONTOUR* c, PNL_WORK* panel, int kind);
// Set while the edge bodies of a panel are handed on; the band offset then
// builds no bodies of its own.
extern int edge_bodies_reentry;

// The elements of contour i (lines and arcs; a spline run is passed over).
std::vector<EDGE_ELEMENT> edge_elements_of(const CONTOUR* c, std::int32_t i);
// Start (a signed length for the start, one for the end): a length above the
// tolerance extends that end straight on (a line end moves, an arc gets a
// line), one below minus the tolerance shortens it, elements that end before
// the cut removed and the first that reaches it cut there. 0 when either end
// cannot be made (nothing left).
int ExtendOpenEnds(std::vector<EDGE_ELEMENT>* elements, double start, double end);

// The corners of consecutive elements (the last with the first when closed)
// for property kind k (1 or 2); sense 1 for a counter-clockwise outline, -1
// for a clockwise one.
std::vector<EDGE_CORNER> ClassifyCorners(const PNL_WORK* panel, const std::vector<EDGE_ELEMENT>& elements,
                                         int closed, std::int32_t k);

// The sweep and cuts of one body: the section placed square to the run at
// its start at the height, standing out on the outer side (sense), swept
// along the run and cut at both ends. Null when it cannot be made.
ENT_HEADER* EdgeBodyAlong(const CONTOUR* section, const std::vector<EDGE_ELEMENT>& run, int closed, double sense,
                          double height, const EDGE_END_CUT cuts[2]);
// Cuts the body at one end (kind 1 or 2) by a prism twice the size on the
// far side of the cut line; 1 when cut or no cut asked, 0 when the cut left
// no single body (the body stays).
int ApplyEndCut(ENT_HEADER** body, const EDGE_END_CUT* cut, double size);
// The body of a run from its property's edge body record: 0 without a
// record of 28 bytes or a section, else the body (moved by the matrix when
// given) appended to out; 1.
int EdgeBodyFromRecord(const EDGE_PROP* prop, std::vector<EDGE_ELEMENT> run, int closed, double sense,
                       double thickness, const double extend[2], const EDGE_END_CUT cuts[2], const MAT4* move,
                       std::int32_t k, ENT_LIST* out);
// The bodies of the runs between taken corners; their count.
std::int32_t BuildEdgeBodyRuns(const PNL_WORK* panel, const std::vector<EDGE_ELEMENT>& elements,
                               const std::vector<EDGE_CORNER>& corners, int closed, double sense, double thickness,
                               const MAT4* move, std::int32_t k, ENT_LIST* out);
// Consecutive lines running straight on joined into one (the last with the
// first when closed), each keeping the first one's code.
void edge_elements_gather(std::vector<EDGE_ELEMENT>* elements, int closed);
// The edge bodies of property kind k along contour i of the outline; their
// count. With gather a body along the whole contour (no corner taken) runs
// along its elements gathered into one new contour first, so a side split
// into pieces gives one face.
std::int32_t BuildEdgeBodies(const PNL_WORK* panel, const CONTOUR* outline, std::int32_t i, std::int32_t k,
                             double thickness, const MAT4* move, ENT_LIST* out, int gather = 0);
// Every contour of the panel outline, then every item that neither cuts nor
// adds (lying in the panel plane) whose outline meets the panel outline,
// along its own outline; kinds 1 and 2 (k 0) or the one kind. Such an item
// whose elements' properties have EDGE_FLAG_COPY_ITEM is also put into out,
// after its bodies, as a PolyLine of its outline (not counted). Any body made
// sets the re-entry switch, clears the pending command flag and leaves the
// 12-byte hand-on record (count, kind, 0) in the entry data buffer. The
// number of bodies.
std::int32_t BuildEdgeBodiesAll(PNL_WORK* panel, const CONTOUR* outline, std::int32_t k, const MAT4* move,
                                ENT_LIST* out, int gather = 0);
// Cuts the contour (kind other than 2) and each item whose flag has
// EDGE_FLAG_CUT_ITEM by every cut outline, each replaced by the single
// result; a cut that leaves none or several keeps that one as it was. The
// number of contours replaced.
struct EDGE_ITEM {
  CONTOUR outline{};
  std::uint8_t flags = 0;
};
std::int32_t ApplyItemCuts(CONTOUR* c, std::vector<EDGE_ITEM>* items, const std::vector<CONTOUR>& cuts, int kind);

// The panel build's routines: the butt bodies of class 1 (phase 1) and the
// allowance offset of class 3 (phase 1), filled into the body-class slots.
int butt_bodies_build(void* work, void* outline, void* corners, int mode);
int allowance_offset(void* work, void* outline, void* corners, int mode);
void edge_contours_install();
void edge_contours_uninstall();
