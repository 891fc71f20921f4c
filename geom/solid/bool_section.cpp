#include "geom/solid/bool_section.h"

int section_face_pair(const BOOL_FACE&, const BOOL_FACE&, double, std::vector<BOOL_SEG>*) { return 0; }
int face_insert_section(const BOOL_FACE&, const std::vector<BOOL_SEG>&, double, std::vector<BOOL_FACE>*) { return 0; }
int face_split_by_plane(const BOOL_FACE&, const CNTR_PLANE&, double, std::vector<BOOL_FACE>*) { return 0; }
