#include "ui/select/hover_pick.h"

HOVER_PICK_MODE hover_pick_mode{};
HOVER_PICKS hover_picks{};
int hover_highlight = 2;
int (*hover_picked_objects_hook)(int x, int y, ENT_HEADER** list, int count) = nullptr;

ENT_HEADER* hover_pick_one(int, int, int, int* sub) {
  *sub = -1;
  return nullptr;
}
int pick_list_add(ENT_HEADER*, int, int*) { return 0; }
int hover_pick_all(float*, int, int, float*) { return 0; }
int pick_walk_element(ENT_HEADER*, OMOD_WALK*) { return 1; }
int hover_show_picks(int, int) { return 1; }
int hover_show_pick(int, int) { return 1; }
int hover_point_filter(int, int) { return 1; }
