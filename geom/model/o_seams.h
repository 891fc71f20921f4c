// What the object machinery asks of the layers above it (layers, views,
// selection and undo, attribute values, styles, materials). Each slot is
// filled at start-up by its subsystem; while a slot is empty the machinery
// answers as for "absent", as each line says.
#pragma once

#include <cstdint>

#include "geom/kernel/vec.h"

struct ENT_HEADER;
struct FSM_MESH;

struct MODEL_SEAMS {
  // A layer's state word (1: not shown). Empty: 0.
  int (*layer_get_state)(int layer);
  // Fills what the layer supplies of colour, line type, width and line width. Empty: nothing.
  void (*layer_apply_defaults)(int layer, std::uint8_t* colour, std::uint8_t* line_type, float* width,
                               std::uint8_t* line_width);
  // 1 when the object or a part lies on a locked layer. Empty: 0.
  int (*ent_on_flagged_layer)(ENT_HEADER* object, int own_only);
  // Erases the object from the views; discards its display records only. Empty: nothing.
  void (*obj_erase)(ENT_HEADER* object);
  void (*draw_discard_display)(ENT_HEADER* object);
  // Releases the views' display data of an object being freed. Empty: nothing.
  void (*views_release_object)(ENT_HEADER* object);
  // Draws an object (mode 0: normal); 1 drawn. Empty: 1.
  int (*obj_redraw)(ENT_HEADER* object, int mode);
  // Removes an object being destroyed from the marked-object array when it
  // is there (the selection fills it). Empty: nothing.
  void (*marked_remove)(ENT_HEADER* object);
  // Takes a deleted object into the selection and undo bookkeeping. Empty: the
  // object leaves the selection and is destroyed.
  void (*sel_undo_handoff)(ENT_HEADER* object);
  // The object's extents; 1 with the box. The method table's build fills it
  // with obj_extents (o_extents.h). Empty: 0.
  int (*obj_extents)(ENT_HEADER* object, D_POINT* min, D_POINT* max);
  // Attribute values: finds or adds a value of a definition (1 with its id),
  // reads a value into a buffer of size bytes (1; 0 when it does not fit). Empty: 0.
  int (*attr_find_value)(std::int32_t definition, const char* text, std::int32_t* value);
  int (*attr_value_get)(std::int32_t value, void* buffer, std::int32_t size);
  // A definition's default value id; 1 when it has one. Empty: 0.
  int (*attr_def_default)(std::int32_t definition, std::int32_t* value);
  // The style table: the index of the entry with a number (-1 none), the
  // number at an index (0 none), the part count byte at an index (-1 none).
  // Filled at start-up from the texture mapper registry (frame/style_table.h).
  // Empty: none (an object keeps minus its style number).
  int (*style_find_by_number)(int number);
  int (*style_number_at)(int index);
  int (*style_part_count)(int index);
  // Material ids and numbers, releasing a material (the scene's material
  // table fills them), the library's id of a look number (the material
  // library); neither is built yet. Empty: ids are numbers, nothing to
  // release, no id (0).
  std::int32_t (*mat_id_to_number)(std::int32_t id);
  std::int32_t (*mat_number_to_id)(std::int32_t number);
  void (*mat_release)(std::int32_t id);
  std::int32_t (*matlib_resolve_look_id)(std::int32_t number);
  // Marks the scene modified. Empty: nothing.
  void (*mark_modified)();
  // The polygon tessellation's own start-up and shutdown with the work
  // memory; filled by the tessellation, which is not built yet. Empty: nothing.
  void (*tess_init)();
  void (*tess_free)();
  // Whether an object may be marked changed (the change hook of the
  // object-change event; nothing fills it yet). Empty: it may.
  int (*change_accept)(ENT_HEADER* object);
  // The attribute definition of a name; 1 with it. Empty: 0.
  int (*attr_def_by_name)(const char* name, std::int32_t* definition);
  // The display-mesh writers into the render display list: a piece's edges,
  // its edges with the face planes, its triangle mesh; 1 written. Empty: nothing written, 1.
  int (*fsm_write_edges)(const FSM_MESH* mesh);
  int (*fsm_write_edges_planes)(const FSM_MESH* mesh);
  int (*fsm_write_mesh)(const FSM_MESH* mesh);
  // Draws a piece's visible edges (as fsm_write_edges gets them) into each
  // shown view, inside error records when the piece had a defect; 1 drawn.
  // Empty: nothing drawn, 1.
  int (*fsm_view_edges)(const FSM_MESH* mesh);
};
extern MODEL_SEAMS model_seams;

inline void model_mark_modified() {
  if (model_seams.mark_modified) model_seams.mark_modified();
}
