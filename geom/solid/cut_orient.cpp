#include "geom/solid/cut_orient.h"

std::int16_t cntr_cur_face = 0;
std::int16_t cntr_sort_axis = 0;

int b_ort(const D_POINT**, const D_POINT**, const CNTR_PLANE*, const CNTR_PLANE*) { return 0; }
int b_ort_on(const CNTR*, int, const D_POINT**, const D_POINT**) { return 0; }
int b_add_face_cut_edge(CNTR*, const D_POINT*, const D_POINT*, CNTR_CROSS_LIST*, int, int) { return 0; }
int b_item_edge(const CNTR*, const CNTR_CROSS_LIST*, int) { return 0; }
