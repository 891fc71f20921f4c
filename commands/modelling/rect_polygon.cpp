#include "commands/modelling/rect_polygon.h"

#include "frame/commands/cmdreg.h"

std::int16_t polygon_sides = 6;
int polygon_mode = 0;

int cmd_rectangle() { return 0; }
int cmd_polygon() { return 0; }
void rect_polygon_set_handlers() {}

ENT_HEADER* rect_path_build(double, double, const D_POINT*, const D_POINT*, const D_POINT*, std::uint8_t) {
  return nullptr;
}
ENT_HEADER* polygon_path_build(std::int16_t, double, const D_POINT*, const D_POINT*, const D_POINT*, std::uint8_t) {
  return nullptr;
}
int polygon_point_input(int, std::int16_t*, D_POINT*, D_POINT*, int, int) { return 0; }
ENT_HEADER* path_add_line(const D_POINT*, const D_POINT*, ENT_LIST*) { return nullptr; }
RECT_PARAM* param_rect_attach(ENT_HEADER*, double, double) { return nullptr; }
POLYGON_PARAM* param_polygon_attach(ENT_HEADER*, std::int16_t, double) { return nullptr; }
int polygon_preview_alloc(int, D_POINT**, std::uint16_t**) { return 0; }
void polygon_preview_free(D_POINT**, std::uint16_t**) {}
