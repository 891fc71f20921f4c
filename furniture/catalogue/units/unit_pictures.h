// The pictures beside the units table and the set parameter table, both in
// the module folder:
// - "Custom/Custom.jpg", the active view of the scene (800 × 600), and, when
//   the module's pictures option asks for them and the picture mode is 2 or
//   3, "Custom/<NUnit>.jpg" for each unit of the scope: that unit drawn as it
//   is, the others in the renderer's override style;
// - "CustomM.dbf" (SetCode int, PName char(12), PType int, PValue
//   char(254)): the values of every set whose edited values the
//   parametric-object engine keeps in its query cache, in cache order.
//
// Failures are shown (13001 with text 5978 for the table and a scene picture);
// the table is not left half written. The folder is the export's: the module
// folder, else the scene's.
#pragma once

// The override style while the unit pictures are drawn (the other objects
// 0.9 transparent). Filled by the material organiser; empty: every object is
// drawn as it is.
struct UNIT_PICTURE_SEAMS {
  int (*install_override)(double transparency) = nullptr;  // 1 installed
  void (*remove_override)() = nullptr;
};
extern UNIT_PICTURE_SEAMS unit_picture_seams;

// Scope as for the units table. 1 when done or nothing was asked; 0 when the
// scene picture failed or NUnit is not defined.
int WriteUnitPictures(int scope);
// Rebuilds "CustomM.dbf" from the cache; says how it went.
void WriteSetParamTable();
// Fills the production export's slots of the unit pictures and the set
// parameter table (module start-up).
void unit_pictures_install();
