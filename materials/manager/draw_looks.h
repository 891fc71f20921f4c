// What the render list's material setup asks of the materials: an object's
// render record, and the look and texture mapping of each material slot of
// its mesh (a slot is a part key; a part without its own takes part 0's).
#pragma once

#include <cstdint>

struct ENT_HEADER;
struct SHADE_LIBRARY_MATERIAL;

// The object's render record: transparency, its kind (selector 12), the edge
// mode (switch 17 off: none; on: the object's colour, or the record's colour
// index 3 when one is set) and that colour. 0 when the object has none.
int matlib_material_of(ENT_HEADER* object, int override, float* transparency, std::uint8_t* kind,
                       std::uint8_t* edge_mode, std::uint8_t* edge_colour);
// The slot's look: its diffuse alpha, the material's tile size in
// millimetres when it has a texture (0 x 0 without), its shift and the slot
// as the plane code. 0 when the slot has no look the manager knows.
int matlib_slot_look(ENT_HEADER* object, int slot, float* alpha, int* width, int* height, float offset[2], int* code);
// The slot's texture mapping as the 25-byte record the renderer reads.
// The colours of the slot's library material; 0 when its look has none.
int matlib_slot_colours(ENT_HEADER* object, int slot, SHADE_LIBRARY_MATERIAL* out);
int matlib_slot_mapping(ENT_HEADER* object, int slot, std::uint8_t record[25]);

struct RT_MATERIAL;
// The colours of the object's first look for the ray tracer (its preview's
// while the material dialog runs); 0 when it has no material look.
int matlib_ray_look(ENT_HEADER* object, RT_MATERIAL* material);

void matlib_draw_looks_install();

struct EXT_WORK;
// The material dialog's live preview: until it is cleared (or set again) the
// three answers above show each listed object as its record would leave it
// (ext_merge_work); the objects themselves are not changed.
void matlib_preview_set(ENT_HEADER* const* objects, const EXT_WORK* const* records, int count);
void matlib_preview_clear();
// The objects previewed now.
int matlib_preview_count();
