#include "geom/solid/bool_classify.h"

int bool_keep_rule(int, int, int) { return 0; }
int bool_side_keep(int, int, int) { return 0; }
int bool_face_finish(BOOL_FACE*) { return 0; }
int face_point_class(const BOOL_FACE&, const D_POINT&, double) { return 1; }
int bool_face_inner_point(const BOOL_FACE&, double, D_POINT*) { return 0; }
int body_point_class(const D_POINT&, const BOOL_BODY&, double, D_POINT*) { return 1; }
int bool_face_side_class(const BOOL_FACE&, const D_POINT&, const BOOL_BODY&, double) { return 0; }
int body_faces_connected(CNTR*) { return 0; }
void face_split_plane(const BOOL_FACE&, CNTR_PLANE* out) { *out = CNTR_PLANE{1, 0, 0, 0}; }
