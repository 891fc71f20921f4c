// The macro built-ins of the model database: 1245 writes the model database
// of the scene into a new file (path [, prices > 0]) and gives the writer's
// 1 or 0; "Renumerate" (1250, [flag]) numbers the furniture elements, a
// nonzero flag only clearing the old numbers, and gives 1 or 0. A path that
// is not a text, or a flag that is not a number, fails the built-in.
#pragma once

int model_db_builtin(int code, int count, void* arguments);
int renumerate_builtin(int code, int count, void* arguments);

// The single production tables: 1216 "KonstrMod" (mode 0 or 1) writes
// "STDET.dbf" beside the scene and gives 1 (any other mode, or a failing
// writer, fails the built-in); 1217 and 1218 write the units' and the long
// elements' table into the catalogue's folder under the given name (".dbf"
// added without an extension) and give 1 with message 12560, else 0.
int ProductionTableBuiltin(int code, int count, void* arguments);
