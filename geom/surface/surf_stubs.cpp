// Placeholders until the builders land.
#include "geom/curves/contour_point_inside.h"
#include "geom/surface/coons_pipe.h"
#include "geom/surface/prim_make.h"
#include "geom/surface/screw_revolve.h"
#include "geom/surface/skin.h"
#include "geom/surface/surf_collect.h"

void prim_out_free(PRIM_OUT* out) { *out = PRIM_OUT{}; }
int prim_cylinder(PRIM_OUT*, const double*, int, const std::uint8_t*) { return 0; }
int prim_sphere(PRIM_OUT*, const double*, const std::uint8_t*) { return 0; }
int prim_cone(PRIM_OUT*, const double*, int, const std::uint8_t*) { return 0; }
int prim_torus(PRIM_OUT*, const double*, const std::uint8_t*) { return 0; }
int prim_ellipsoid(PRIM_OUT*, const double*, const std::uint8_t*) { return 0; }
int prim_sphere_band(PRIM_OUT*, const double*, const std::uint8_t*) { return 0; }
ENT_HEADER* prim_band_arc(double, double, double) { return nullptr; }
int prim_revolve_profile(double, double, double, double, const std::uint8_t*, int, SURF_GRID*) { return 0; }
int prim_point_ring(SURF_GRID*, double, std::uint16_t, std::uint8_t, int, const D_POINT*) { return 0; }
int prim_link_cap_borders(CNTR*) { return 0; }
int prim_dimension_bytes(int) { return 0; }
int prim_face_byte_count(int) { return 0; }
ENT_HEADER* prim_create_body(int, const double*, const std::uint8_t*) { return nullptr; }
int prim_fill_data(PRIM_OUT*, int, const double*, const std::uint8_t*) { return 0; }
const std::uint8_t* prim_body_blob(const ENT_HEADER*) { return nullptr; }
int coons_make_body(const BARR*, const BARR*, const BARR*, const BARR*, int, int, int, int, ENT_HEADER** out) {
  *out = nullptr;
  return 0;
}
int coons_fill_grid(int, int, SURF_GRID*, const BARR*, const BARR*, const BARR*, const BARR*, int, int) { return 0; }
int pipe_make_body(double, double, int, ENT_HEADER*, ENT_HEADER** out) {
  *out = nullptr;
  return 0;
}
int pipe_make_grid(double, int, ENT_HEADER*, SURF_GRID*) { return 0; }
int screw_make_body(ENT_HEADER* const*, int, const D_POINT*, const D_POINT*, double, double, int, int,
                    ENT_HEADER** out) {
  *out = nullptr;
  return 0;
}
int screw_fill_grid(int, ENT_HEADER*, const D_POINT*, SURF_GRID*, const D_POINT*, double, double, int*) { return 0; }
int revolve_make_body(REVOLVE_REC* rec) {
  rec->out = nullptr;
  return 0;
}
int revolve_fill_grid(SURF_GRID*, double, const BARR*) { return 0; }
int curve_orientation(ENT_HEADER*, const D_POINT*) { return -2; }
SECT_SAMPLER sect_sampler{};
int sect_sample(ENT_HEADER*, int) { return 0; }
int sect_count_elements(ENT_HEADER*) { return -1; }
ENT_HEADER* c_skin1(ENT_HEADER*, const BARR*, int) { return nullptr; }
int skin_fill_grid(ENT_HEADER* const*, int, const BARR*, SURF_GRID*) { return 0; }
int skin_make_body(ENT_HEADER* const*, int, const BARR*, int, int, ENT_HEADER** out) {
  *out = nullptr;
  return 0;
}
int obj_collect_curves(ENT_HEADER*, BARR*, const MAT4*) { return 0; }
int geo_curve_endpoints(ENT_HEADER*, std::uint16_t*) { return 0; }
int geo_curve_point_at(ENT_HEADER*, D_POINT*, double) { return 0; }
int contour_point_inside(ENT_HEADER*, ENT_HEADER*, const D_POINT*) { return 0; }
