// The style table that objects' extension records point into is the texture
// mapper registry: a style number is a mapper code, its index the mapper's
// list position, its part count the mapper's variant count less one.
#pragma once

// Fills model_seams' style slots from the registry; the uninstall empties them.
void style_table_install();
void style_table_uninstall();
