#include "ui/prompts/arc_dialogue.h"

ARC_CONS* arc_cons = nullptr;
int arc_clockwise = 0;
ARC_SEAMS arc_seams{};

void arc_cons_reset(ARC_CONS* c) { *c = {}; }
int arc_dialogue(int*, ARC_DATA*, int*) { return 0; }
int arc_build(const D_POINT*, const D_POINT*, int, int*, ARC_DATA*, int*, D_POINT*, int*) { return 0; }
int arc_build_final(const D_POINT*, const D_POINT*, int*, ARC_DATA*) { return 0; }
int arc_measure(const D_POINT*, std::uint16_t, ARC_DATA*) { return 0; }
int arc_value_radius(const D_POINT*, double*) { return 0; }
int arc_value_chord(const D_POINT*, double*) { return 0; }
int arc_value_angle(const D_POINT*, double*) { return 0; }
int arc_preview(int, int) { return 1; }
void cstep_set_kind(int, std::uint16_t) {}
int cstep_plane_check(int, std::int16_t, const D_POINT*, ARC_PLANE*, const LINE_STAGE*, int*) { return 0; }
void preview_add_segment(const D_POINT*, int*, D_POINT*, const D_POINT*) {}
void option_list_direction(std::int32_t*) {}
void option_list_direction2(std::int32_t*) {}
