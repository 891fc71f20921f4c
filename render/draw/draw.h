// Redraw batches and object drawing: commands wrap their changes in batches,
// objects are drawn into the views' lists and the render list through the
// method table's draw row, and the shaded views are drawn by playing the
// render list (an opaque pass, then the transparent objects farthest first in
// two passes). Picking in shaded views and the back end's pictures go through
// the same play. Process-wide state, main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "geom/kernel/mat4.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_list.h"

struct SHADE_LIBRARY_MATERIAL;

struct OMOD_TYPESET;
struct PIC_REQUEST;

// Visibility of the current object in a play.
enum : int { DRAW_OUTSIDE = 0, DRAW_INSIDE = 1, DRAW_CROSSING = 2 };

struct DRAW_STATE {
  int suppressed = 0;  // drawing and batching do nothing and answer success
  int offscreen = 0;   // a caller's own view record and list: drawing runs under suppression
  int quiet = 0;       // no progress display; list drawing ends at a break
  std::int32_t depth = 0;
  std::uint8_t marks[4] = {};
  int erase_mode = 0;
  int cancelled = 0;
  int include_hidden = 0;  // objects with flags bit 0x100 are played too
  int wire_filter = 0, light_filter = 0;
  int visibility = DRAW_CROSSING;
  int play_errors = 0;  // broken lists met (each reported once a pass)
  // The pen of the object being drawn: its colour, 252 when highlighted.
  std::uint8_t pen = 7;
  // The walk flags and line weight of the object being drawn.
  std::uint32_t walk_flags = 0;
  std::uint8_t weight = 0;
  // A write into a list failed during the current draw.
  int write_failed = 0;
  std::uint32_t changes = 0;  // objects drawn into or taken off the lists
  int wire_bodies = 0;        // the play draws meshes as their edges (a plain view's picture)
};
extern DRAW_STATE draw_state;

// Message and text ids.
enum : int {
  MSG_DRAW_MESH_ERRORS = 13402,
  MSG_DRAW_FAILED = 13403,
  TXT_DRAW_PROGRESS = 5192,
  TXT_DRAW_BAD_OBJECTS = 5389,
};

// What drawing asks of the layers above; an empty slot does as its line says.
// Filled: the progress display (views_layer_init), the break poll, the edge
// pass setting (draw_fill_seams); the others wait for their owners.
struct DRAW_SEAMS {
  // The progress display of a list drawing. Empty: none.
  void (*progress_begin)(const char* text, std::int32_t total) = nullptr;
  void (*progress_step)() = nullptr;
  void (*progress_end)() = nullptr;
  // A user break (redraw control's wnd_poll_break); 1 stop. Empty: the
  // core's break check.
  int (*poll_break)() = nullptr;
  // The view layer's plain redraw of an object a broken list drawing left
  // (not built). Empty: nothing.
  void (*plain_redraw)(ENT_HEADER* object) = nullptr;
  // The edge kinds the construction tools' drawing settings show (not built).
  // Empty: 0x1F.
  std::uint16_t (*edge_kinds)() = nullptr;
  // The drafting layer's line patterns (not built): 1 when it drew the line.
  // Empty: 0.
  int (*pattern_line)(ENT_HEADER* object, const D_POINT* a, const D_POINT* b, std::uint8_t colour) = nullptr;
  // The drafting layer's edge pass before an object's filled faces, in a
  // colour (not built). Empty: the back end's own edges of the mesh.
  void (*edge_pass)(int colour) = nullptr;
  // The user setting Screen.bHlTypeStrong and Screen.ClrIdxHlStrong. Empty: 1, 7.
  int (*edge_type)() = nullptr;
  int (*edge_colour)() = nullptr;
  // The object's material record: its first slot's transparency, its
  // transparency kind, its edge mode and edge colour; with override the
  // material organiser's. 0 when the object has none. The materials' part,
  // not built. Empty: none.
  int (*material_of)(ENT_HEADER* object, int override, float* transparency, std::uint8_t* kind,
                     std::uint8_t* edge_mode, std::uint8_t* edge_colour) = nullptr;
  // The material library's look of a slot: its colour's alpha, texture
  // size, offsets and material code; 0 when the library has no look (the
  // colour's material list is used). The material library, not built.
  // Empty: 0.
  int (*slot_look)(ENT_HEADER* object, int slot, float* alpha, int* width, int* height, float offset[2],
                   int* code) = nullptr;
  // The colours of a slot's library material (render/draw/shade.h); 0 when
  // its look has no material. Empty: 0 (the slot shows its colour's material).
  int (*slot_colours)(ENT_HEADER* object, int slot, SHADE_LIBRARY_MATERIAL* out) = nullptr;
  // The slot's mapping record (25 bytes), from the material library.
  // Empty: zeros (m = 0, k = 0, scales 1).
  int (*slot_mapping)(ENT_HEADER* object, int slot, std::uint8_t record[25]) = nullptr;
  // A section clipping in force for the view (the section command, not
  // built). Empty: none.
  int (*section_active)(int view) = nullptr;
  // Whether the material organiser's override is active (not built).
  // Empty: none.
  int (*override_active)() = nullptr;
};
extern DRAW_SEAMS draw_seams;

// Batches.
int view_redraw_begin();
void view_redraw_end();
void view_mark_all_views();
void view_mark_all_for_redraw();
void view_mark_one(int view);

// Object drawing; results as the walk's: 1 drawn, 2 cancelled, 3 nothing, 0 failure.
int omod_draw_object(std::uint16_t draw_flags, ENT_HEADER* object);
int obj_redraw(ENT_HEADER* object, int erase_mode);
int obj_redraw_changed(ENT_HEADER* object);
int obj_redraw_render_only(ENT_HEADER* object);
int obj_list_redraw(ENT_LIST* list, int slot, ENT_HEADER* first, int render);
int obj_list_redraw0(ENT_LIST* list, ENT_HEADER* first, int render);
// The views with VIEW_RENDER_HIDDEN_LINES drawn again by the hidden-line drawing (the
// rebuild of the lists ends with it); 0 when one of them failed.
int draw_hidden_views();
int view_render_objects(ENT_LIST* list, int slot, ENT_HEADER* first, int skip_excluded);
int view_render_one(ENT_HEADER* object, int skip_excluded);
void obj_report_mesh_errors();
void obj_list_mark_override(ENT_LIST* list, int slot, ENT_HEADER* first, int set);
// The records of an object in every list stop counting: their headers get
// the hidden bit and the object forgets its positions.
void draw_discard_display(ENT_HEADER* object);
// The whole scene drawn afresh into every list (views' lists and the render
// list, the light set refilled); 1 when every object was drawn.
int draw_scene_rebuild();

// The views as the screen last showed them. views_changed: whether a shown
// view's camera, window or place, the current view, the scene's objects or
// their drawing changed since views_redraw_changed last drew. That one draws
// every shown view afresh when so: the lists from the scene, each plain view
// cleared to its background with its list replayed, each OpenGL view played;
// 1 when it drew. A call made while it draws answers 0.
// views_shown_reset forgets what was shown: nothing is shown until the next
// views_redraw_changed draws every view from the scene (a scene opened
// before the Scene window's first paint is drawn by it).
int views_changed();
// What the views hold is what the screen shows (a picture drawn from the
// lists by other means).
void views_shown_take();
int views_redraw_changed();
void views_shown_reset();
// A plain view's picture on the screen: its rectangle cleared to the view's
// background (the current view's or the others'), its grid and axes, then
// its list replayed.
void view_draw_plain(int view);

// The draw row's cells of Point, Line, Circle, Arc, Light and BRep, for the
// method table's build.
int draw_cells_provide();

// Playing the render list in the current view.
int render_list_play();
int render_list_play_sorted();
int render_list_sort();
// One object's records from a position (its render_pos); the play's visibility.
int render_play_object(DL_POS position);
// The texture mapping box (six doubles: minimum, maximum) of the next material setups.
void render_set_mapping_box(const double box[6]);
int render_material_setup_object(ENT_HEADER* object);
// Picking.
struct PICK_ITEM {
  ENT_HEADER* top;
  ENT_HEADER* hit;
  std::uint32_t key;
};
int render_pick(const OMOD_TYPESET* types);
int render_pick_object(ENT_HEADER* object, int* material);
int pick_count();
PICK_ITEM pick_get(int index);
// Pictures.
// Options: bit 2 leaves out the wire geometry, bit 1 the lights' symbols and markers.
int render_picture(PIC_REQUEST* request, int width, int height, int options);
int render_preview_box(const D_POINT* a, const D_POINT* b, const MAT4* m, int colour, int flag);
void render_lists_free();

// The texture rules, apart for their tests: the slot's scales and offsets
// (E, F, offset u, offset v) from the mapping record, the object's mapping
// box (min x, y, z, max x, y, z), the slot's texture bounds (u min, v min,
// u max, v max), the texture's size and offsets and its material code.
struct TEX_MAPPING {
  int m = 0, k = 0;
  float su = 1, sv = 1, ou = 0, ov = 0, rotation = 0;
};
TEX_MAPPING tex_mapping_read(const std::uint8_t record[25]);
void tex_transform(const TEX_MAPPING& map, const double box[6], const float bounds[4], int width, int height,
                   const float texture_offset[2], int code, float out[4]);
// The box chooser: 1, 3 or 5.
int tex_box_plane(const double box[6]);
// The edge pass before an object's faces: -1 none, else its colour index.
int draw_edge_pass_colour(int setting, int setting_colour, int current_colour, std::uint8_t own_colour,
                          std::uint8_t edge_mode, std::uint8_t edge_colour);
