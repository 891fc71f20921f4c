#include "geom/model/path_joints.h"

PATH_JOINT_STATE path_joint_state;

int cntr_collect_from_tree(ENT_HEADER*) { return 0; }
int path_joint_visit(ENT_HEADER*, OMOD_WALK*) { return 0; }
void path_joint_mark(const D_POINT*, int, PATH_JOINT_STATE*, ENT_HEADER*) {}
int path_elem_ends(int, const void*, D_POINT*, D_POINT*) { return 0; }
void path_elem_point(int, int, D_POINT* out, const void*) { *out = D_POINT{0, 0, 0}; }
int cntr_from_curves(ENT_HEADER*, ENT_HEADER*) { return 0; }
int curve_collect_points(ENT_HEADER*, BARR*, int*) { return 0; }
int bool_piece_ends(ENT_HEADER*, D_POINT*, D_POINT*) { return 0; }
