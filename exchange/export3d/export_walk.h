// What every 3D writer shares: the list it writes (the scene's objects or
// the selection), a progress level over it, the selection unmarked object by
// object, and the options kept as settings blocks.
#pragma once

#include <cstdint>

struct ENT_HEADER;

// Writes the objects of the scene (whole_scene 1) or of the selection (0)
// with write(object, user), one progress step each under the title. On the
// scene list the first failure ends the walk; on the selection every object
// is unmarked and redrawn before it is written, and after a failure the walk
// goes on unmarking without writing. 1, or 0 when an object failed.
int exp3d_write_list(int whole_scene, const char* title, int (*write)(ENT_HEADER* object, void* user),
                     void* user);
// The number of objects exp3d_write_list walks.
std::int32_t exp3d_list_count(int whole_scene);

// Export options, kept with the program's stored settings as settings
// blocks: a 16-bit or 32-bit integer and a double by block id.
std::int32_t exp3d_option(std::int16_t id);
void exp3d_option_set(std::int16_t id, std::int32_t value);
double exp3d_option_real(std::int16_t id);
void exp3d_option_real_set(std::int16_t id, double value);
// The start values of the export options (a stored configuration read later replaces them).
void exp3d_options_defaults();

// Block ids of the options.
enum : std::int16_t {
  EXP_DXF_BINARY = 1018,
  EXP_DXF_ALL = 1019,
  EXP_DXF_NORMALS_UP = 1020,
  EXP_DXF_RELEASE = 1021,  // 16-bit
  EXP_DECIMALS = 1022,     // 16-bit, shared with every number the text exports write
  EXP_STL_VALUE = 1036,
  EXP_STL_ALL = 1037,
  EXP_STL_TOLERANCE_MESH = 1038,
  EXP_STL_CHORD = 1039,    // double
  EXP_STL_MESH_FLAG = 1040,
};
