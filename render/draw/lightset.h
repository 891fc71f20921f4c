// The scene's light set: the back-end lights gathered while the scene is
// drawn, of which the renderer enables at most eight; the headlight that
// stands in when there are none; the light symbol and its marking in the
// views; and the old lamp markers turned into lights when a scene is read.
#pragma once

#include <cstdint>
#include <vector>

#include "core/containers/hlist.h"
#include "core/containers/rtab.h"
#include "geom/model/o_light.h"
#include "geom/model/o_list.h"

struct GL_LIGHT;

struct LIGHT_SET {
  float global_ambient[4] = {0.2f, 0.2f, 0.2f, 1.f};
  float fallback_ambient[4] = {0.5f, 0.5f, 0.5f, 1.f};
  const float* ambient = global_ambient;  // in effect after a collect
  const float* ambient_override = nullptr;  // set by the light commands
  // Entries numbered from 1 (index + 1) in chunks that never move, freed
  // slots reused; in_use lists the live ones in the order they were added.
  RTAB table{};
  HLIST in_use = nullptr;
  std::vector<LIGHT_BACKEND> editing;  // lights the light commands install while editing
  LIGHT_BACKEND headlight{};
  int headlight_used = 0;
  // The symbol: apex, axis end, twelve rim points; segments as point pairs.
  D_POINT symbol_points[14];
  std::uint8_t symbol_from[17], symbol_to[17];
};
// The process's light set; null before lightset_create.
LIGHT_SET* lightset_get();

int lightset_create();
void lightset_destroy();
void lightset_clear();
// Converts the light and adds it; its number from 1, 0 when it could not be stored.
int lightset_add(const LIGHT_DATA* light);
// The entry of the number while it is in use, else null.
const LIGHT_BACKEND* lightset_get(int number);

// The table itself. The symbol's unit points and edges (called once when the
// table is made).
void light_table_init_symbol(LIGHT_SET* table);
// Frees the entries and the list of those in use; the table can be added to again.
void light_table_free(LIGHT_SET* table);
// A copy of the entry in a freed slot or appended, listed as in use; its
// number through number_out. The stored entry, null when storing failed.
LIGHT_BACKEND* light_table_add(LIGHT_SET* table, const LIGHT_BACKEND* entry, std::int32_t* number_out);
// The entry of the number out of every list and its slot free for reuse; a
// number without an entry changes nothing.
void light_table_remove(LIGHT_SET* table, std::int32_t number);
// How many entries are in use.
int light_table_count(LIGHT_SET* table);
// The lights whose flags meet the mask, the table first; the headlight alone
// when none, and then the fallback ambient is in effect.
int lightset_collect(LIGHT_BACKEND* out, int capacity, std::uint32_t mask);
void lightset_set_viewer(const D_POINT* eye, const D_POINT* direction);
// The back end's hook: up to capacity lights as GL lights, the viewer set
// first, the ambient in effect copied out.
int lightset_collect_gl(GL_LIGHT* out, int capacity, int flag, const D_POINT* position, const D_POINT* direction,
                        float ambient[4]);

// Each segment of the light's symbol in world coordinates; 0 when the
// callback answered 0.
using LightSegmentFn = int (*)(const D_POINT* a, const D_POINT* b, void* user);
int light_symbol(const LIGHT_DATA* light, LightSegmentFn segment, void* user);
// The symbol (not for point lights) in colour 240 and a point marker at the
// position (242, 240) into the views of the mask (bit per view).
void light_mark_in_views(const LIGHT_DATA* light, int view_mask);
// The same as rubber-band items while the light is edited.
void light_rubber(const LIGHT_DATA* light);
// What the marking draws through: the auxiliary graphics' markers (filled
// by render/marks) and the rubber bands (filled by input/'s rubber bands,
// rubber_light_install). Empty: nothing.
struct LIGHT_MARK_SEAMS {
  void (*segment)(int view_mask, const D_POINT* a, const D_POINT* b, int colour) = nullptr;
  void (*marker)(int view_mask, const D_POINT* p, int size, int colour1, int colour2) = nullptr;
  void (*rubber_segment)(const D_POINT* a, const D_POINT* b) = nullptr;
  void (*rubber_marker)(const D_POINT* p, int colour1, int colour2) = nullptr;
};
extern LIGHT_MARK_SEAMS light_mark_seams;

// Circles carrying "$Lamps" become luminous (a point light attached); how
// many were converted.
int lights_from_lamp_markers(ENT_LIST* list, int slot, ENT_HEADER* first);
