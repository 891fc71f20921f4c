// Curves cut by a body: the points where an arc, a line or a spline passes
// through a BRep, the three curve cuts that split a curve there and keep the
// pieces by the class of their midpoints, and the classification of a whole
// entity (walked down to its elementary curves; the items of a Frame cut one
// by one and packed into new Frames).
//
// The body walks load pieces into the process-wide work record; the midpoint
// classes are asked afterwards, so no call here may run inside a walk that
// holds that record.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "geom/curves/spline.h"
#include "geom/kernel/elem_data.h"
#include "geom/model/o_model.h"
#include "geom/solid/arc_body.h"

struct OMOD_WALK;

// Modes of a classification.
enum GeoClassifyMode : std::int32_t {
  GEO_KEEP_INSIDE = 1,   // the parts inside the body or on its surface
  GEO_KEEP_OUTSIDE = 2,  // the parts outside
  GEO_COLLECT_POINTS = 5,  // nothing kept: the crossing points go to the point list
};

// The request, on the caller's stack.
struct GEO_CLASSIFY_REQ {
  ENT_HEADER* body;    // the cutting BRep
  BARR* points;        // ISECT_REC records (mode 5); initialised by the caller
  std::int32_t mode;   // GeoClassifyMode
  ENT_LIST* out;       // the pieces (modes 1 and 2); null in mode 5
  const ENT_HEADER* source;  // the entity whose attribute set the pieces share
};

// One element to cut: its type and drawing attributes (those of a Frame item:
// colour, line type, width = line-type scale, flag byte) and the request.
struct GEO_CUT_ELEM {
  std::int32_t type;
  std::int16_t colour;
  std::uint8_t line_type;
  float width;
  std::uint8_t flag;
  std::uint8_t layer;
  std::uint8_t line_width;
  GEO_CLASSIFY_REQ* request;
};

// The cuts (geometry in world coordinates). With an output list: the curve is
// split at its crossings with the body (sorted by isect_by_param_cmp), the
// midpoint of each piece is classified (brep_point_classify) and the pieces
// the mode keeps are appended as new objects with the element's attributes
// and the source's attribute set. Mode 5: the crossings are added to the
// point list, one per distinct point (length tolerance). 1, or 0 on failure.
int geo_cut_line_by_body(const GEO_CUT_ELEM* elem, const LINE_DATA* line);
// box: the arc's box. A full turn (sweep ±2π) is cut as a circle: its pieces
// start at the first crossing, so none runs over the seam.
int geo_cut_arc_by_body(const GEO_CUT_ELEM* elem, const ARC_DATA* arc, const D_POINT box[2]);
int geo_cut_spline_by_body(const GEO_CUT_ELEM* elem, const SPLINE_DATA* spline);

// The crossings of an arc and a BRep, records appended to out (element size
// sizeof(ISECT_REC)); box is the arc's box. 1 when the walk over the whole body succeeded;
// 0 for a body that is not a BRep (13001 with 5029), a user break (13003) or
// a failed piece, the records so far staying in out.
int geo_arc_body_intersections(const ARC_DATA* arc, const D_POINT box[2], ENT_HEADER* body, BARR* out);
// The per-piece callback of that walk; walk->user[0] holds its state.
int geo_arc_piece_cb(ENT_HEADER* object, OMOD_WALK* walk);

// Cuts the entity by the body in the mode (1, 2 or 5): 1 on success; 0 on
// failure, a user break or another mode. An entity whose box is apart from
// the body's: mode 2 copies it whole into out, modes 1 and 5 give nothing.
int geo_classify_and_copy_parts(ENT_HEADER* entity, ENT_HEADER* body, BARR* points, std::int32_t mode,
                                ENT_LIST* out);
// The per-element callback of that walk (walk->user[0] the request): 1 go on,
// 0 failure, 2 a user break.
int geo_classify_element_cb(ENT_HEADER* element, OMOD_WALK* walk);

// Gives a new object the walk's drawing attributes (layer, colour, line type,
// line-type scale and line width as the walk resolved them).
void geo_apply_walk_attrs(const OMOD_WALK* walk, ENT_HEADER* object);
