/*
 * Fills material records and builds box meshes for shaded drawing. A record starts from fixed
 * defaults, a palette colour or a library material, and can then be made more transparent or
 * turned grey. Transparency t is held twice, as t in the diffuse alpha and 1 - t in the ambient
 * alpha, and code that changes one must change the other. The box is put together from constant
 * tables, scaled by its sizes and placed by a matrix, in the shared dl_mesh, where it replaces the
 * mesh built before.
 */
#include "render/draw/shade.h"

#include <algorithm>
#include <cmath>

#include "render/displist/displist.h"
#include "render/palette/palette.h"

// Read at the moment a box mesh is built; a later change does not reach a mesh already in dl_mesh.
int shade_two_sided = 0;

namespace {

void set4(float out[4], float r, float g, float b, float a) {
  out[0] = r, out[1] = g, out[2] = b, out[3] = a;
}

// Offsets of the positions: bits (x, y, z), 1 the size on that axis.
constexpr std::uint8_t kCornerBits[8] = {0b000, 0b001, 0b011, 0b010, 0b100, 0b101, 0b111, 0b110};
// Opposite sides sit at i and 5 - i: entry 0 is -x, entry 5 is +x. kCorners and kTriangles refer
// to these by index, so the three tables must change together.
constexpr double kNormals[6][3] = {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
constexpr std::uint16_t kEdges[12][2] = {{0, 1}, {0, 3}, {0, 4}, {1, 2}, {1, 5}, {2, 3},
                                         {2, 6}, {3, 7}, {4, 5}, {4, 7}, {5, 6}, {6, 7}};
// Per corner: position, normal, texture code (high nibble u, low v: 0 none, 1 dx, 2 dy, 3 dz).
constexpr std::uint8_t kCorners[24][3] = {
    {1, 0, 0x03}, {0, 0, 0x00}, {2, 0, 0x23}, {3, 0, 0x20}, {0, 1, 0x00}, {1, 1, 0x03}, {4, 1, 0x10}, {5, 1, 0x13},
    {3, 2, 0x02}, {0, 2, 0x00}, {7, 2, 0x12}, {4, 2, 0x10}, {5, 3, 0x10}, {1, 3, 0x00}, {6, 3, 0x12}, {2, 3, 0x02},
    {6, 4, 0x13}, {2, 4, 0x03}, {7, 4, 0x10}, {3, 4, 0x00}, {7, 5, 0x20}, {4, 5, 0x00}, {6, 5, 0x23}, {5, 5, 0x03}};
// Three kCorners indexes, then the normal. The corners run counter-clockwise seen from outside:
// 16, 18, 19 are positions 6, 7, 3, at (1,1,1), (1,1,0), (0,1,0), whose cross product points to
// +y, normal 4. The two triangles of a side stay adjacent because the parts count them off in
// pairs.
constexpr std::uint16_t kTriangles[12][4] = {{16, 18, 19, 4}, {16, 19, 17, 4}, {4, 6, 7, 1},    {4, 7, 5, 1},
                                             {20, 22, 23, 5}, {20, 23, 21, 5}, {0, 2, 3, 0},    {0, 3, 1, 0},
                                             {12, 14, 15, 3}, {12, 15, 13, 3}, {8, 10, 11, 2},  {8, 11, 9, 2}};

}  // namespace

void shade_material_default(SHADE_MATERIAL* out) {
  set4(out->ambient, 0.8f, 0.8f, 0.8f, 1.0f);
  set4(out->diffuse, 0.8f, 0.8f, 0.8f, 0.0f);
  set4(out->specular, 0.5f, 0.5f, 0.5f, 1.0f);
  set4(out->emission, 0.0f, 0.0f, 0.0f, 1.0f);
  out->shininess = 128.0f;
}

void shade_colour_rgba(int index, float out[4], float intensity) {
  // Palette bytes lie blue, green, red, hence e[2] first. Intensity 1 turns a byte of 255 into
  // 1.0.
  const std::uint8_t* e = pal_state.pal_entries[index & 0xFF];
  const float f = intensity / 255.0f;
  set4(out, e[2] * f, e[1] * f, e[0] * f, 0.0f);
}

void shade_material_from_colour(int index, SHADE_MATERIAL* out, float transparency) {
  shade_colour_rgba(index, out->diffuse, 1.0f);
  out->diffuse[3] = transparency;
  const float m = shade_rgb_max(out->diffuse);
  // The threshold also keeps black out of the division below. Diffuse 0.5, 0.25, 0 has the largest
  // component 0.5, so ambient becomes 0.8, 0.4, 0 and specular 0.25.
  if (m <= 0.1f) {
    set4(out->ambient, 0.3f, 0.3f, 0.3f, 0.0f);
    set4(out->specular, 0.5f, 0.5f, 0.5f, 0.0f);
  } else {
    for (int i = 0; i < 3; ++i) out->ambient[i] = 0.8f * out->diffuse[i] / m;
    set4(out->specular, m / 2, m / 2, m / 2, 0.0f);
  }
  // Has to follow both branches: the loop leaves ambient[3] unwritten, and the set4 calls put 0
  // into the alphas.
  out->ambient[3] = 1.0f - transparency;
  out->specular[3] = 1.0f;
  set4(out->emission, 0.0f, 0.0f, 0.0f, 1.0f);
  out->shininess = 128.0f;
}

void shade_material_from_record(const SHADE_LIBRARY_MATERIAL* material, SHADE_MATERIAL* out, float transparency) {
  // The argument can add transparency but not take it away: 0.3 in the material and 0 here stay
  // 0.3, giving alphas 0.3 and 0.7.
  const float t = std::max(material->transparency, transparency);
  const float* d = material->diffuse;
  const float* a = material->ambient;
  const float* s = material->specular;
  const float* e = material->emission;
  set4(out->diffuse, d[0], d[1], d[2], t);
  set4(out->ambient, a[0], a[1], a[2], 1.0f - t);
  set4(out->specular, s[0], s[1], s[2], 1.0f);
  set4(out->emission, e[0], e[1], e[2], 1.0f);
  out->shininess = material->shininess;
}

void shade_material_raise_transparency(SHADE_MATERIAL* out, float t) {
  if (t <= out->diffuse[3]) return;
  out->diffuse[3] = t;
  out->ambient[3] = 1.0f - t;
}

float shade_rgb_max(const float colour[4]) { return std::max({colour[0], colour[1], colour[2]}); }

void shade_material_grey(SHADE_MATERIAL* out) {
  for (float* c : {out->ambient, out->diffuse, out->specular, out->emission}) {
    const float m = shade_rgb_max(c);
    c[0] = c[1] = c[2] = m;
  }
}

void shade_box_mesh(const D_POINT* corner1, const D_POINT* corner2, const MAT4* matrix) {
  // Lowest corner plus absolute sizes: x values 5 and 2 give lo 2 and size 3, whichever comes
  // first.
  const D_POINT lo{std::min(corner1->x, corner2->x), std::min(corner1->y, corner2->y),
                   std::min(corner1->z, corner2->z)};
  const double size[3] = {std::fabs(corner2->x - corner1->x), std::fabs(corner2->y - corner1->y),
                          std::fabs(corner2->z - corner1->z)};
  MAT4 full;
  mat4_identity(&full);
  mat4_translate(&full, &lo);
  if (matrix) mat4_premultiply(&full, matrix);
  DL_MESH_BUF& m = dl_mesh;
  m.flags = static_cast<std::uint8_t>(DL_MESH_TEXTURED | (shade_two_sided ? DL_MESH_TWO_SIDED : 0));
  m.n_pos = 8, m.n_norm = 6, m.n_corner = 24, m.n_tri = 12, m.n_edge = 12, m.n_cand = 0, m.n_part = 6;
  for (int i = 0; i < 8; ++i) {
    const D_POINT offset{kCornerBits[i] & 4 ? size[0] : 0, kCornerBits[i] & 2 ? size[1] : 0,
                         kCornerBits[i] & 1 ? size[2] : 0};
    D_POINT p;
    mat4_xform_point(&full, &offset, &p);
    m.pos[i][0] = static_cast<float>(p.x), m.pos[i][1] = static_cast<float>(p.y), m.pos[i][2] = static_cast<float>(p.z);
  }
  for (int i = 0; i < 6; ++i) {
    const D_POINT n{kNormals[i][0], kNormals[i][1], kNormals[i][2]};
    D_POINT t;
    mat4_xform_vector(&full, &n, &t);
    m.norm[i][0] = static_cast<float>(t.x), m.norm[i][1] = static_cast<float>(t.y), m.norm[i][2] = static_cast<float>(t.z);
  }
  for (int i = 0; i < 12; ++i) m.edge[i][0] = kEdges[i][0], m.edge[i][1] = kEdges[i][1];
  // Texture positions are lengths of the box before the matrix, not fractions. Code 0x23 reads
  // along[2] and along[3], so u is the y size and v the z size; nibble 0 reads the leading 0.
  const double along[4] = {0, size[0], size[1], size[2]};
  // Each of the 8 positions comes up three times, once per adjoining side, because normal and
  // texture position differ from side to side.
  for (int i = 0; i < 24; ++i) {
    m.corner_pos[i] = kCorners[i][0];
    m.corner_norm[i] = kCorners[i][1];
    m.uv[i][0] = static_cast<float>(along[kCorners[i][2] >> 4]);
    m.uv[i][1] = static_cast<float>(along[kCorners[i][2] & 0xF]);
  }
  m.tri.resize(36);
  m.tri_norm.resize(12);
  for (int i = 0; i < 12; ++i) {
    for (int k = 0; k < 3; ++k) m.tri[3 * i + k] = kTriangles[i][k];
    m.tri_norm[i] = kTriangles[i][3];
  }
  for (int p = 0; p < 6; ++p) m.part_tag[p] = static_cast<std::uint8_t>(p + 1), m.part_count[p] = 2;
}
