// The production export "artexport": the whole production file set of the
// scene in the module's root folder (the unit table and the report outputs,
// the production and prototype tables, the scene file, the view pictures with
// their list "CUSTOM.EXM", the model database "NewCustom.MDB") and the marker
// "ORDEL.MPR" naming the set, then the post-processing macro and the outside
// database's export function. Paths are Windows-1251.
#pragma once

// The module's root folder is ArtExportRootFolder (project_files.h).
#include "furniture/elements/project_files.h"

// The command handler: 3 when the set was written, 0 when it was refused,
// cancelled or failed.
int ArtExport();
