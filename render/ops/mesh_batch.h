// The draw-stream item and the batches that the object machinery collects and
// the batch slots (15 to 18) read; also the few results they write back.
#pragma once

#include <cstdint>

// A material record: own values or a palette material, transparency, a texture.
struct MESH_MATERIAL {
  int own_values = 0;
  float ambient[4] = {}, diffuse[4] = {}, specular[4] = {}, emission[4] = {};
  float shininess = 0;
  std::uint8_t index = 0;            // palette material when own_values is 0
  int transparent = 0;
  int textured = 0;
  std::uint32_t texture_id = 0;      // identifies the picture; 0 none
  std::uint32_t* texture_cell = nullptr;  // the texture name kept for the picture, or none
  int tex_width = 0, tex_height = 0;
  std::uint8_t* pixels = nullptr;    // blue, green, red rows padded to 4 bytes; freed once uploaded into a cell
  int smooth = 0, repeat = 0;
  std::uint8_t mode = 0;             // 0, 1 decal, 2 modulate, 3 blend
  float sx = 1, sy = 1, angle = 0, tx = 0, ty = 0;
};

struct MESH_GROUP {
  int triangles;
  std::uint8_t material;
};

enum : std::uint8_t { ITEM_LINE = 1, ITEM_MARKER = 2 };

struct MESH_BATCH {
  // The current draw-stream item.
  std::uint8_t item_kind = 0;
  float line[2][3] = {};
  int marker_code = 0;
  float marker_point[3] = {};
  // The segment batch: three-float positions, index pairs.
  const float* seg_positions = nullptr;
  const std::uint16_t* seg_indices = nullptr;
  int seg_count = 0;
  // The mesh batch: corners refer to positions and normals by index.
  const float* positions = nullptr;
  const float* normals = nullptr;
  const std::uint16_t* corner_position = nullptr;
  const std::uint16_t* corner_normal = nullptr;
  const float* texcoords = nullptr;          // two floats a corner
  int vertex_count = 0;                      // corners
  const std::uint16_t* triangles = nullptr;  // three corners each
  int triangle_count = 0;
  const MESH_GROUP* groups = nullptr;
  int group_count = 0;
  MESH_MATERIAL* const* materials = nullptr;  // by material byte
  const std::uint16_t* edges = nullptr;        // pairs of position indices
  int edge_count = 0;
  int position_count = 0;
  // Flags.
  std::uint8_t pick_mode = 0, group_pick = 0, stencil_mark = 0, no_mark = 0, two_sided = 0;
  std::uint8_t has_own_colour = 0, single_colour = 0;
  int own_colour = 0, running_colour = 0;
  std::uint8_t edges_wanted = 0;
  int edge_colour = 0;
  std::uint8_t show_normals = 0, normals_on = 0;
  int normal_colour = 0;
  float normal_length = 0;
  std::uint8_t transparent_pass = 0;
  std::uint8_t ccw = 0;                      // counter-clockwise front faces
  int current_colour = 0;                    // lines, segments and markers
  int flat_colour = 0;                       // pick and stencil passes
  // Results.
  std::uint32_t transparent_depth = 0;
  std::uint8_t transparent_seen = 0;
  std::uint32_t picked_depth = 0;
  std::uint8_t picked_material = 0, picked_seen = 0;
  std::uint32_t last_texture = 0;
};
extern MESH_BATCH mesh_batch;
