#include "geom/model/curve_cut.h"

int geo_cut_line_by_body(const GEO_CUT_ELEM*, const LINE_DATA*) { return 0; }
int geo_cut_arc_by_body(const GEO_CUT_ELEM*, const ARC_DATA*, const D_POINT*) { return 0; }
int geo_cut_spline_by_body(const GEO_CUT_ELEM*, const SPLINE_DATA*) { return 0; }
int geo_arc_body_intersections(const ARC_DATA*, const D_POINT*, ENT_HEADER*, BARR*) { return 0; }
int geo_arc_piece_cb(ENT_HEADER*, OMOD_WALK*) { return 0; }
int geo_classify_and_copy_parts(ENT_HEADER*, ENT_HEADER*, BARR*, std::int32_t, ENT_LIST*) { return 0; }
int geo_classify_element_cb(ENT_HEADER*, OMOD_WALK*) { return 0; }
void geo_apply_walk_attrs(const OMOD_WALK*, ENT_HEADER*) {}
