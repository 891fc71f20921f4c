#include "furniture/room/wall_body.h"

#include <cmath>

#include "geom/kernel/vec.h"

void ClampBorder(ParamSet* r) {
  if (r->HWall - 2 <= r->BorderPlace) {
    r->BorderPlace = r->HWall - 2;
    r->BorderHeight = 1;
  }
  if (r->BorderHeight + r->BorderPlace >= r->HWall) r->BorderHeight = r->HWall - r->BorderPlace - 1;
  if (std::fabs(r->BorderHeight) <= geo_tolerance) r->BorderHeight = 1;
  if (std::fabs(r->BorderPlace) <= geo_tolerance) r->BorderPlace = 1;
}

int BayLugFaceCode(const ParamSet* r, const WALL_OPENING* item, int band) {
  if (band < 1 || band > 3) return 1;
  bool far_side;
  if (item->kind == RK_BAY) {
    const double t = r->Thickness;
    const double near = r->SidePlace == 1 ? -t / 2 : r->SidePlace == 2 ? -t : 0.0;
    far_side = item->offset != near;
  } else if (item->kind == RK_LUG) {
    far_side = !(item->offset < 0);
  } else {
    return 1;
  }
  return far_side ? 8 - band : 5 - band;
}
