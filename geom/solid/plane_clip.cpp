#include "geom/solid/plane_clip.h"

int cntr_clip_edges_by_planes(CNTR*, const CNTR_PLANE*, int) { return 0; }
int cntr_clip_faces_by_planes(CNTR*, const CNTR_PLANE*, int) { return 0; }
int cntr_cut_face_by_plane(CNTR*, const CNTR_PLANE*, CNTR_CROSS_LIST*) { return 0; }
int cntr_add_cut_edges(CNTR*, CNTR_CROSS_LIST*) { return 0; }
void cntr_drop_deleted_edges(CNTR*) {}
int cntr_delete_faces_below_plane(CNTR*, const CNTR_PLANE*) { return 0; }
