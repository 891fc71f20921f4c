// The materials and box meshes of the shaded views: a material record from a
// colour index of the views' palette or from a library material, and the
// mesh of a box (bounding and selection boxes drawn as solids) put into the
// display lists' mesh buffers (dl_mesh, render/displist/displist.h).
//
// Nothing here fails; an index outside the palette reads its low byte.
#pragma once

#include <cstdint>

#include "geom/kernel/mat4.h"

// Colours as red, green, blue, alpha, in the order the material is handed to
// the drawing back end.
struct SHADE_MATERIAL {
  float ambient[4];   // A
  float diffuse[4];   // B
  float specular[4];  // C
  float emission[4];  // D
  float shininess;
};
static_assert(sizeof(SHADE_MATERIAL) == 68);

// What is read of a library material.
struct SHADE_LIBRARY_MATERIAL {
  float diffuse[3], ambient[3], specular[3], emission[3];
  float shininess;
  float transparency;  // 0 opaque
};

// A light grey, B's alpha 0, shininess 128.
void shade_material_default(SHADE_MATERIAL* out);
// The palette entry as R·f, G·f, B·f and alpha 0, with f = intensity / 255.
void shade_colour_rgba(int index, float out[4], float intensity);
// B the palette colour with alpha t; A 0.8 of it brought to a largest
// component of 1 (0.3 grey for a colour darker than 0.1) with alpha 1 - t;
// C grey at half the largest component (0.5 for dark ones); D black.
void shade_material_from_colour(int index, SHADE_MATERIAL* out, float transparency = 0.0f);
// The library material's colours; the transparency is the larger of the
// material's and the argument's.
void shade_material_from_record(const SHADE_LIBRARY_MATERIAL* material, SHADE_MATERIAL* out,
                                float transparency = 0.0f);
// A transparency above B's alpha becomes B's alpha, and A's alpha 1 - t.
void shade_material_raise_transparency(SHADE_MATERIAL* out, float t);
float shade_rgb_max(const float colour[4]);
// Every colour grey at the level of its largest component; alphas kept.
void shade_material_grey(SHADE_MATERIAL* out);

// The program-wide two-sided drawing switch the box mesh carries.
extern int shade_two_sided;
// The box between the two corners (in any order), moved to its lowest corner
// and then by the matrix (null: none), into the mesh buffers: 8 positions, 6
// normals, 24 textured corners, 12 triangles in 6 parts, 12 edges.
void shade_box_mesh(const D_POINT* corner1, const D_POINT* corner2, const MAT4* matrix);
