#include "geom/solid/face_split.h"

int cntr_face_size(const CNTR*, int) { return -1; }
int cntr_find_oversized_loop(const CNTR*) { return 0; }
int cntr_merge_sorted_entries(CNTR*, BARR*) { return 0; }
int cntr_insert_cut_chords(CNTR*, int, CNTR_CROSS_LIST*, BARR*) { return 0; }
int cntr_split_long_loops(CNTR*, CNTR_SET*, std::int16_t*) { return 0; }
int cntr_copy_loop(CNTR*, int) { return 0; }
int cntr_regroup_rings(CNTR*, int, BARR*) { return 0; }
void cntr_renumber_loops_from(CNTR*, int) {}
int cntr_divide_face(CNTR*, int) { return 0; }
double tri_orientation_value(const CNTR*, int, int, int) { return 0; }
int ring_orientation_sign(const CNTR*, int) { return 1; }
int interval_overlap(double, double, double, double) { return 0; }
int segments_bbox_overlap(const D_POINT*, const D_POINT*, const D_POINT*, const D_POINT*) { return 0; }
int segment_intersection_3d(const D_POINT*, const D_POINT*, const D_POINT*, const D_POINT*, D_POINT*) { return 0; }
int nearer_vertex(const CNTR*, int, const D_POINT*, int v) { return v; }
