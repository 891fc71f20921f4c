// The material setup of one object for the play.
#pragma once

#include <cstdint>

struct ENT_HEADER;
struct MESH_MATERIAL;

struct MATERIAL_SETUP_IN {
  const std::uint8_t* slots = nullptr;  // the material slots the mesh uses
  int slot_count = 0;
  const float (*bounds)[4] = nullptr;   // each slot's texture bounds, or null
  const double* mapping_box = nullptr;  // null: none valid
  int colour = 0;                       // the object's current colour
  int pass = 0;                         // 0 first, else a transparency pass
  bool view_v = false;                  // the view's 0x80
  bool outlined = false;
  bool no_material = false;             // bits 0x20, 0x80
};
struct MATERIAL_SETUP_OUT {
  int used = 0;  // the slots were set up (else the object draws in its colour)
  MESH_MATERIAL* const* slot_table = nullptr;
  int transparent_slots = 0;
  std::uint8_t kind = 0;  // the transparency kind to hand over, 0 none
  int edge_colour = -1;   // the edge pass's colour, -1 none
};
// 1 when the slots were set up.
int material_setup(ENT_HEADER* object, const MATERIAL_SETUP_IN& in, MATERIAL_SETUP_OUT* out);
