// Five commands that make or test surfaces and bodies from existing objects:
// face (1038) fills a closed planar curve and its closed holes with a flat
// face; sew (1026) joins picked surface bodies into one body and deletes them
// only when it comes back; equidistant (1027) offsets a surface or body by a
// remembered distance (10.0 at start) with a remembered flag; check (1017)
// tests a body and replaces it by the corrected one when it is repaired;
// square (1030) reports the area of picked objects in square metres (model
// units read as millimetres) and stores it into the macro's output variable.
// Each makes its result in one undo step of its number; a failure or a
// cancel leaves the scene as it was. The length tolerance equidistant and
// check set from the body's extents is put back on every way out.
#pragma once

// The remembered answers of equidistant, kept for the run.
struct OFFSET_SETTINGS {
  double distance = 10.0;
  int flag = 0;
};
extern OFFSET_SETTINGS offset_settings;

int cmd_face();
int cmd_sew();
int cmd_equidistant();
int cmd_check();
int cmd_square();

struct ENT_HEADER;
// Pick filters: BRep objects whose kind is 1 (surfaces), and those whose kind is not 2.
ENT_HEADER* sel_filter_surface_body(ENT_HEADER* object);
ENT_HEADER* sel_filter_body_check(ENT_HEADER* object);

void face_commands_set_handlers();
