// The material table, picture and rendering-by-attribute commands, and the
// material routines the furniture module calls by keyword: material data
// given to the selection by dialog, by parameters or from material sets, and
// copied face by face. Their dialogs and the operations on material data are
// reached through mat_seams; an empty slot says "not available" (5367) and
// changes nothing.
#pragma once

#include <cstdint>

#include "core/params/mapset.h"

constexpr std::int32_t CMD_MAT_TABLE = 245, CMD_REND_BY_ATTR = 246, CMD_PHOTO = 248;

struct MAT_SEAMS {
  // The material table's file operation on a path: connect a library or a
  // picture linked to its file (1), or load a picture held in memory (0);
  // 1 done, else 0 after its own message.
  int (*table_file)(const char* path, int library);
  // The scene's picture with the render settings dialog: 0 shown, 2 nothing
  // to show, else it failed.
  int (*render_picture)();
  // The rendering-by-attribute operation on the selection list (link slot 1).
  int (*render_by_attr)();
  // Material data given to the selection for one of the keywords (17721 the
  // object material dialog, 17733 by parameters, 17734 the material dialog,
  // 17922 the material sets): 3 applied, else the result.
  int (*assign)(std::int32_t keyword);
  // The face-by-face copy: a command result.
  int (*copy_by_faces)();
};
extern MAT_SEAMS mat_seams;

int cmd_mattable();
int cmd_photo();
int cmd_rendbyattr();
void mat_commands_set_handlers();

// Keywords 17721, 17733, 17734 and 17922 go to mat_assign_to_selection,
// 17923 to mat_copy_by_faces; others answer 0.
int mat_command_dispatch(std::int32_t keyword);
int mat_assign_to_selection(std::int32_t keyword);
int mat_copy_by_faces();

// Edits the record's material parameters by number until done (3; 0 when
// an answer cannot be taken): parameter 0 chooses the colour whose values
// follow (a negative value 255, a byte of 255 keeps the choice), 1 the
// material by its library number or name, 11 in percent, 16 ignored, the
// others set as they are.
int mat_edit_params(MAPSET_WORK* record);

struct ENT_HEADER;
// What may be rendered by its attributes: the object itself when its closure
// answer sets the flag (a body that is closed or open, a closed PolyLine),
// else null; the object when it or any part of it passes (Inserts' parts not
// looked into); that for an object's root.
ENT_HEADER* render_attr_test(ENT_HEADER* object);
ENT_HEADER* render_attr_find(ENT_HEADER* object);
ENT_HEADER* render_attr_root_filter(ENT_HEADER* object);

// Fills the mapping part of a work record from variant `slot` of the source
// (null: the record itself, read before it changes). Every change bit but
// 0x200, 0x20000 and 0x40000 with a mode, none without. Mode < 0: no
// variants. Index < 0: variant 0 takes the slot (code -1, set, its material
// and mapping), 255 empty ones follow (code 0x8000). Index >= 0: index + 1
// variants, the codes before index 0 and variant `index` the slot.
void mat_record_fill_slot(int mode, int index, MAPSET_WORK* record, const MAPSET_WORK* source, int slot);
